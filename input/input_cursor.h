// The forward-only reader of the input file, with its rules for line ends and the end mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/byte_scan.h"
#include "base/text.h"
#include "channel/channel.h"

namespace ledgrix {

/// Buffered byte cursor over a source. A byte 13 ends a line, a 10 directly after it belongs
/// to that line end. A file whose first line ends with a lone 10 (its first 10 comes before
/// any 13) lost its 13s on the way: it is read as if a 13 stood before every 10 that has no
/// 13 right before it, by every operation alike. In any other file a lone 10 is read so too
/// when the line before it, since its last line end, holds an even number of double quotes:
/// every quoted field is closed, so that one 13 was lost; with an odd number the 10 is an
/// ordinary character of the open quoted field. The buffer size changes no result.
///
/// The cursor owns its block buffer; it keeps a pointer to `source`, which it does not own
/// and which must outlive it. Close closes the source; the destructor does not.
class InputCursor {
 public:
  explicit InputCursor(ByteSource* source, size_t buffer_size = 1 << 16);

  /// The next byte, moving past it; the end mark, without moving, when no byte is left.
  unsigned char ReadSourceChar() {
    if (pos_ == end_ && !Fill()) return kEndMark;
    return data_[pos_++];
  }

  /// Reads `n` bytes (1 or more) and returns the last, the same as n ReadSourceChar calls:
  /// where they lie in the current segment, in one step.
  unsigned char ReadSourceChars(int n) {
    if (end_ - pos_ >= static_cast<size_t>(n)) {
      pos_ += static_cast<size_t>(n);
      return data_[pos_ - 1];
    }
    unsigned char c = 0;
    for (int i = 0; i < n; ++i) c = ReadSourceChar();
    return c;
  }

  /// Reads on until a byte equal to `stop_a` or `stop_b` has been read and returns it, or
  /// until no byte is left and returns the end mark; appends the bytes read before that to
  /// `field` as far as it has room. The same as single ReadSourceChar calls.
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

  /// The byte read last, `last`, and the bytes after it up to the next `stop_a` or `stop_b`,
  /// as a view of the buffer: where all of them and the stop lie in the current segment and
  /// they are fewer than 255 (room for one byte more in a text). The cursor then moves past
  /// the stop, which goes to `stop`; the view, and the stop right behind it, last until the
  /// next read. Otherwise an empty view, nothing moves, and ReadUntil is the way on.
  std::string_view TakeRunFromLastByte(unsigned char last, unsigned char stop_a,
                                       unsigned char stop_b, unsigned char& stop) {
    if (pos_ == 0 || data_ == kAddedLineEnd || data_[pos_ - 1] != last) return {};
    size_t most = end_ - pos_ < Text::kMax - 1 ? end_ - pos_ : Text::kMax - 1;
    size_t run = FindEither(data_ + pos_, most, stop_a, stop_b);
    if (run == most) return {};
    std::string_view taken(reinterpret_cast<const char*>(data_ + pos_ - 1), run + 1);
    pos_ += run;
    stop = data_[pos_++];
    return taken;
  }

  /// The byte read last and the bytes after it to the end of the current segment, as a view
  /// of the buffer, for a reader that looks at a whole line before it takes it; empty where
  /// the byte read last does not lie in the segment. Moves nothing; lasts until the next read.
  std::string_view SegmentFromLastByte() const {
    if (pos_ == 0 || data_ == kAddedLineEnd) return {};
    return std::string_view(reinterpret_cast<const char*>(data_ + pos_ - 1), end_ - pos_ + 1);
  }
  /// Moves past `n` bytes of the current segment, the same as n ReadSourceChar calls: at
  /// most the bytes that SegmentFromLastByte gave behind its first.
  void PassInSegment(size_t n) { pos_ += n; }

  /// The bytes up to, not including, the next 13 or 26, at most 255; moves past them only.
  void ReadRest(Text& rest);
  /// Moves past the next 13 and a 10 right after it; stops before a 26 and at the end.
  void SkipLine();
  /// The pair ReadRest, SkipLine in one: the first 255 bytes of the line without its line
  /// end, the cursor at the start of the next line. Where the line lies whole in the input
  /// buffer the bytes are a view into it, otherwise a copy in `spare`; either way they stay
  /// as they are until the next read of this cursor or the next change of `spare`.
  /// Inline where the line, its 13 and the byte after it lie in the current segment.
  std::string_view ReadLine(Text& spare) {
    if (pos_ < end_) {
      const unsigned char* from = data_ + pos_;
      size_t length = FindEitherInLongRun(from, end_ - pos_, kCarriageReturn, kEndMark);
      if (pos_ + length + 1 < end_ && from[length] == kCarriageReturn) {
        pos_ += length + 1;
        if (data_[pos_] == kLineFeed) ++pos_;
        return std::string_view(reinterpret_cast<const char*>(from),
                                length < Text::kMax ? length : Text::kMax);
      }
    }
    return ReadLineOtherwise(spare);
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

  /// How many of the file's own bytes the cursor has moved past: the 13 that an LF-only file
  /// is read with before a 10 is not one of them.
  uint64_t BytesPassed() const {
    if (data_ == kAddedLineEnd) return segment_offset_ + (pos_ == 2 ? 1 : 0);
    return segment_offset_ + pos_;
  }

  /// What lies behind a 26 that ended the reading.
  struct UnreadRest {
    uint64_t bytes = 0;       ///< the file's own bytes after the 26
    bool holds_data = false;  ///< one of them is other than 26, 13 and 10
  };
  /// With the cursor on a 26 of the data (StandsOnEndMark): reads to the end of the data and
  /// tells what came after that 26. The cursor is then at the end.
  UnreadRest ReadPastEndMark();

  void Close() { source_->Close(); }

 private:
  // The bytes 13 10 that an LF-only file is read with in place of a 10 alone.
  static const unsigned char kAddedLineEnd[2];

  // Makes the next segment of the block current, reading a new block when the block is used
  // up; false at the end of the data. Called only when the current segment is used up.
  bool Fill();
  // Reads the next block from the source; false at the end of the data. While no 10 or 13
  // has been met, each new block is looked at for the first of them to decide the line ends.
  bool ReadBlock();
  // The next segment of the block from `block_next_` on: the rest of the block, or in an
  // LF-only file the bytes up to the next 10 without a 13 before it, or that 10 read as 13 10.
  void NextSegment();
  bool IsLoneLineFeed(size_t at) const;
  // NextSegment in a file whose first line does not end with a lone 10: the rest of the
  // block, or the bytes up to the next lone 10 that ends a line, or that 10 read as 13 10.
  void NextSegmentEndingAtLostCarriageReturns();
  // ReadLine where the line stops at a 26 or at the segment's end, or reaches the next one.
  std::string_view ReadLineOtherwise(Text& spare);

  ByteSource* source_;
  size_t capacity_;
  // The block last read from the source, and what of it is already in segments.
  std::unique_ptr<unsigned char[]> block_;
  size_t block_length_ = 0;
  size_t block_next_ = 0;
  uint64_t block_offset_ = 0;  // file offset of the block's first byte
  bool block_before_ended_with_cr_ = false;
  bool exhausted_ = false;
  bool line_ends_decided_ = false;
  bool lone_line_feeds_end_lines_ = false;
  // Files of the other kind: an odd number of double quotes since the last line end, before
  // block_next_.
  bool quotes_odd_ = false;
  // The current segment: the bytes the operations take, in the block or kAddedLineEnd.
  const unsigned char* data_ = nullptr;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t segment_offset_ = 0;  // file offset of data_[0]; for kAddedLineEnd, of its 10
};

}  // namespace ledgrix
