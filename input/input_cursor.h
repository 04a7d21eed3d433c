// The forward-only reader of the input file, with its rules for line ends and the end mark.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/channel.h"
#include "run/text.h"

namespace ledgrix {

/// The end mark: what a character read yields at the end of the data; a byte 26 in the data
/// stops the line reads and the end test.
constexpr unsigned char kEndMark = 26;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;

/// Buffered byte cursor over a source. A byte 13 ends a line, a 10 directly after it belongs
/// to that line end, a lone 10 is ordinary. The buffer size changes no result.
class InputCursor {
 public:
  explicit InputCursor(ByteSource* source, size_t buffer_size = 1 << 16);

  /// The next byte, moving past it; the end mark, without moving, when no byte is left.
  unsigned char ReadSourceChar() {
    if (pos_ == end_ && !Fill()) {
      last_read_found_end_ = true;
      return kEndMark;
    }
    last_read_found_end_ = false;
    return buffer_[pos_++];
  }
  /// True when the latest ReadSourceChar found no byte left.
  bool LastReadFoundEnd() const { return last_read_found_end_; }

  /// Reads on until a byte equal to `stop_a` or `stop_b` has been read and returns it, or
  /// until no byte is left and returns the end mark; appends the bytes read before that to
  /// `field` as far as it has room. The same as single ReadSourceChar calls.
  unsigned char ReadUntil(unsigned char stop_a, unsigned char stop_b, Text& field);

  /// The bytes up to, not including, the next 13 or 26, at most 255; moves past them only.
  void ReadRest(Text& rest);
  /// Moves past the next 13 and a 10 right after it; stops before a 26 and at the end.
  void SkipLine();
  /// True when no byte is left or the next byte is 26.
  bool AtEnd() {
    if (pos_ == end_ && !Fill()) return true;
    return buffer_[pos_] == kEndMark;
  }

  void Close() { source_->Close(); }

 private:
  // Refills an empty buffer; false at the end of the data.
  bool Fill();

  ByteSource* source_;
  std::unique_ptr<unsigned char[]> buffer_;
  size_t capacity_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool exhausted_ = false;
  bool last_read_found_end_ = false;
};

}  // namespace ledgrix
