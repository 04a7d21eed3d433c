// The file's bytes with the 13 put back before each 10 whose 13 was lost on the way: the
// source the input cursor reads through, so that every line it holds ends with a 13.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/byte_io.h"

namespace ledgrix {

/// A file whose first line ends with a lone 10 (its first 10 comes before any 13) lost its
/// 13s: a 13 is put before every 10 that has no 13 right before it. In any other file a lone
/// 10 gets its 13 back when the line before it, since its last line end, holds an even number
/// of double quotes: every quoted field is closed, so that one 13 was lost; with an odd number
/// the 10 is an ordinary character of the open quoted field and stays as it is.
///
/// The offsets of what Read delivered map back to the file's own bytes (OwnBytesBefore): the
/// error log's bound and the line on the bytes after an end mark count those. Keeps a pointer
/// to `file`, which it does not own; Close closes it.
class RestoredLineEndSource {
 public:
  RestoredLineEndSource(ByteSource* file, size_t block_size);

  /// Fills up to `room` bytes (1 or more) with the next bytes, each lost 13 put back; 0 at
  /// the end of the file. Reads the file only when none of its bytes read before is left.
  size_t Read(unsigned char* into, size_t room);

  /// How many of the file's own bytes come before the byte at `offset` of all that Read
  /// delivered (the end of it included): the 13s put back are not among them. For offsets
  /// from the last ForgetBefore on.
  uint64_t OwnBytesBefore(uint64_t offset) const;
  /// No offset below `offset` is asked for again: what was noted for them goes.
  void ForgetBefore(uint64_t offset);
  /// The file's own bytes read so far.
  uint64_t OwnBytesRead() const { return own_read_; }

  void Close() { file_->Close(); }

 private:
  // Read where bytes wait in raw_ or the file lost its 13s: through raw_, each 13 put back.
  size_t ReadThroughCopy(unsigned char* into, size_t room);
  // Reads the next block of the file into raw_; false at its end.
  bool ReadBlock();
  // A block of the file read: counted, and its first line end decides the file's kind.
  void BeginBlock(const unsigned char* bytes, size_t length);
  // A block used up: the state of its last line goes on into the next.
  void EndBlock(const unsigned char* bytes, size_t length);
  // The index in the block `bytes` of the first 10 of [from, to) whose 13 was lost, or `to`.
  size_t FindLostCarriageReturn(const unsigned char* bytes, size_t from, size_t to);

  ByteSource* file_;
  size_t block_size_;
  std::unique_ptr<unsigned char[]> raw_;
  size_t raw_length_ = 0;
  size_t raw_pos_ = 0;  // the next byte of raw_ to deliver
  bool exhausted_ = false;
  uint64_t own_read_ = 0;
  uint64_t delivered_ = 0;
  bool line_feed_pending_ = false;           // a 13 put back was delivered without the 10 behind it
  bool lost_carriage_return_first_ = false;  // raw_[raw_pos_] is a 10 known to have lost its 13

  bool line_ends_decided_ = false;
  bool lone_line_feeds_end_lines_ = false;  // the file lost its 13s
  bool block_before_ended_with_cr_ = false;
  // Files of the other kind: whether an odd number of double quotes stands in the line since
  // its last line end, up to index quotes_at_ of the block being read.
  bool quotes_odd_ = false;
  size_t quotes_at_ = 0;

  // The offsets at which a 13 was put back, from the first not yet forgotten (added_head_)
  // on; added_forgotten_ counts those before it. Never more than the cursor holds.
  std::vector<uint64_t> added_;
  size_t added_head_ = 0;
  uint64_t added_forgotten_ = 0;
};

}  // namespace ledgrix
