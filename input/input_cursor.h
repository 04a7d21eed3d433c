// The forward-only reader of the input file, with its rules for line ends and the end mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/byte_scan.h"
#include "base/char_text.h"
#include "base/text.h"
#include "channel/channel.h"
#include "input/restored_line_ends.h"

namespace ledgrix {

/// Buffered byte cursor over a source. A byte 13 ends a line, a 10 directly after it belongs
/// to that line end. The bytes come through a RestoredLineEndSource, which puts back the 13
/// that a lone 10 lost: the cursor itself knows only 13 as the line end. The buffer size
/// changes no result.
///
/// The buffering contract: a line of up to 256 bytes and its line end always lie whole in the
/// buffer when a line is read (ReadLine), and a stream field of up to 254 bytes whole with
/// its stop (ReadRun): before the buffer is filled again, the bytes of the line or field read
/// so far are carried to its front. Each read then takes a view of the buffer.
///
/// The cursor owns its buffer; it keeps a pointer to `source`, which it does not own and
/// which must outlive it. Close closes the source; the destructor does not.
class InputCursor {
 public:
  /// `block_size`: the most bytes the source is asked for at once.
  explicit InputCursor(ByteSource* source, size_t block_size = 1 << 16);

  /// The next byte, moving past it; the end mark, without moving, when no byte is left.
  unsigned char ReadSourceChar() {
    if (pos_ == end_ && !Fill()) return kEndMark;
    return data_[pos_++];
  }

  /// Reads `n` bytes (1 or more) and returns the last, the same as n ReadSourceChar calls:
  /// where they lie in the buffer, in one step.
  unsigned char ReadSourceChars(int n) {
    if (end_ - pos_ >= static_cast<size_t>(n)) {
      pos_ += static_cast<size_t>(n);
      return data_[pos_ - 1];
    }
    unsigned char c = 0;
    for (int i = 0; i < n; ++i) c = ReadSourceChar();
    return c;
  }

  /// The byte reader: reads on until a byte equal to `stop_a` or `stop_b` has been read and
  /// returns it, or until no byte is left and returns the end mark; appends the bytes read
  /// before that to `field` as far as it has room. The same as single ReadSourceChar calls.
  unsigned char ReadUntil(unsigned char stop_a, unsigned char stop_b, Text& field);

  /// Reads on while the bytes read are `repeated`, and then one byte more (the end mark, not
  /// moving, at the end of the data), which goes to `stop`; returns how many were read, that
  /// last one included. The same as single ReadSourceChar calls.
  int64_t ReadWhile(unsigned char repeated, unsigned char& stop) {
    int64_t count = 1;
    for (;;) {
      if (pos_ == end_ && !Fill()) {
        stop = kEndMark;
        return count;
      }
      size_t from = pos_;
      pos_ += CountRepeated(data_ + pos_, end_ - pos_, repeated);
      count += static_cast<int64_t>(pos_ - from);
      if (pos_ != end_) {
        stop = data_[pos_++];
        return count;
      }
    }
  }

  /// A stream field: `first`, the byte read last, and the bytes after it up to the next
  /// `stop_a` or `stop_b`, which the cursor moves past and which goes to `stop`; with
  /// `keep_stop_a` a stop `stop_a` ends the field as its last byte. The same bytes as
  /// `first` followed by ReadUntil, cut to 255: a view of the buffer where `first` is the
  /// byte before the cursor and the stop comes within 254 bytes, wherever the block ends;
  /// otherwise (a longer field, one that runs to the end of the data, a `first` other than
  /// the byte read last) the byte reader fills `spare`. The view lasts until the next read.
  std::string_view ReadRun(CharText first, unsigned char stop_a, unsigned char stop_b,
                           bool keep_stop_a, Text& spare, unsigned char& stop) {
    if (!first.empty() && pos_ > 0 && data_[pos_ - 1] == first.Byte()) {
      size_t most = end_ - pos_ < kLongestRun ? end_ - pos_ : kLongestRun;
      size_t run = FindEither(data_ + pos_, most, stop_a, stop_b);
      if (run < most) return TakeRun(run, stop_a, keep_stop_a, stop);
    }
    return ReadRunOtherwise(first, stop_a, stop_b, keep_stop_a, spare, stop);
  }

  /// The byte read last and the bytes held after it in the buffer, as a view of the buffer,
  /// for a reader that looks at a whole line before it takes it; empty before the first
  /// read. Moves nothing; lasts until the next read.
  std::string_view BufferFromLastByte() const {
    if (pos_ == 0) return {};
    return std::string_view(reinterpret_cast<const char*>(data_ + pos_ - 1), end_ - pos_ + 1);
  }
  /// Moves past `n` bytes held in the buffer, the same as n ReadSourceChar calls: at most the
  /// bytes that BufferFromLastByte gave behind its first.
  void PassInBuffer(size_t n) { pos_ += n; }

  /// The first 255 bytes of the line, up to and not including its 13 or a 26, as a view of
  /// the buffer that lasts until the next read; the cursor then stands at the start of the
  /// next line, past the 13 and a 10 right after it, or before the 26. The rest of a longer
  /// line is passed over.
  std::string_view ReadLine() {
    const unsigned char* from = data_ + pos_;
    size_t length = FindEitherInLongRun(from, end_ - pos_, kCarriageReturn, kEndMark);
    // Inline where the 13 and the byte after it lie in the buffer.
    if (pos_ + length + 1 < end_ && from[length] == kCarriageReturn) {
      pos_ += length + 1;
      if (data_[pos_] == kLineFeed) ++pos_;
      return std::string_view(reinterpret_cast<const char*>(from),
                              length < Text::kMax ? length : Text::kMax);
    }
    return ReadLineOtherwise();
  }
  /// ReadLine without the line: one scan to its 13 where that and the byte after it lie in the
  /// buffer.
  void SkipLine() {
    size_t length = FindEitherInLongRun(data_ + pos_, end_ - pos_, kCarriageReturn, kEndMark);
    if (pos_ + length + 1 < end_ && data_[pos_ + length] == kCarriageReturn) {
      pos_ += length + 1;
      if (data_[pos_] == kLineFeed) ++pos_;
      return;
    }
    ReadLineOtherwise();
  }

  /// True when no byte is left or the next byte is 26.
  bool AtEnd() {
    if (pos_ == end_ && !Fill()) return true;
    return data_[pos_] == kEndMark;
  }
  /// True when the next byte is a 26 of the data (not the end of the data).
  bool StandsOnEndMark() {
    if (pos_ == end_ && !Fill()) return false;
    return data_[pos_] == kEndMark;
  }

  /// How many of the file's own bytes the cursor has moved past: the 13s put back before a
  /// 10 are not among them.
  uint64_t BytesPassed() const { return source_.OwnBytesBefore(offset_ + pos_); }

  /// What lies behind a 26 that ended the reading.
  struct UnreadRest {
    uint64_t bytes = 0;       ///< the file's own bytes after the 26
    bool holds_data = false;  ///< one of them is other than 26, 13 and 10
  };
  /// With the cursor on a 26 of the data (StandsOnEndMark): reads to the end of the data and
  /// tells what came after that 26. The cursor is then at the end.
  UnreadRest ReadPastEndMark();

  void Close() { source_.Close(); }

 private:
  // The most bytes after `first` that a view of ReadRun takes, its stop not counted: with
  // `first` and a kept stop, a full text.
  static constexpr size_t kLongestRun = Text::kMax - 1;
  // Room in front of each block for what is carried: a line's first 255 bytes, or a field of
  // at most 255 bytes.
  static constexpr size_t kCarried = Text::kMax + 1;

  // Reads the next block behind the bytes from `from` on, carried to `to` (at most
  // kCarried of them); the cursor moves with its byte. False, with the bytes carried, at the
  // end of the data. The bytes before `to` are the caller's.
  bool Refill(size_t from, size_t to);
  // Refill where the buffer is used up, keeping the byte read last for ReadRun.
  bool Fill();

  // The view of ReadRun: `first` and `run` bytes after it, the stop behind them.
  std::string_view TakeRun(size_t run, unsigned char stop_a, bool keep_stop_a,
                           unsigned char& stop) {
    std::string_view taken(reinterpret_cast<const char*>(data_ + pos_ - 1), run + 1);
    pos_ += run;
    stop = data_[pos_++];
    if (keep_stop_a && stop == stop_a) taken = std::string_view(taken.data(), run + 2);
    return taken;
  }
  // ReadRun where the stop does not lie in the bytes held behind `first`.
  std::string_view ReadRunOtherwise(CharText first, unsigned char stop_a, unsigned char stop_b,
                                    bool keep_stop_a, Text& spare, unsigned char& stop);
  // ReadLine where the line runs up to or past the end of the bytes held.
  std::string_view ReadLineOtherwise();

  RestoredLineEndSource source_;
  size_t block_size_;
  std::unique_ptr<unsigned char[]> buffer_;
  unsigned char* data_;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t offset_ = 0;  // where data_[0] stands in the source's bytes (from pos_ on)
  bool exhausted_ = false;
};

}  // namespace ledgrix
