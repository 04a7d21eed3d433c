// Lines of the export and of the QIF file, read a block at a time, each kept to a fixed length.
#include <bit>
#include <cstdint>
#include <cstring>

#include "reconcile/readers.h"

namespace ledgrix::reconcile {
namespace {

constexpr size_t kBlockSize = 1 << 16;
// Behind the data: the 13 that stops every search, and zeros for the last word read.
constexpr size_t kPadding = 16;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;
// One more than the larger of the two line-ending bytes.
constexpr uint64_t kBelowLineEnds = 14;

// Eight bytes with the one at the lowest address in the lowest bits, whatever the machine.
uint64_t LoadLittleEndian(const unsigned char* at) {
  uint64_t word;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, at, 8);
  } else {
    word = 0;
    for (int k = 7; k >= 0; --k) word = word << 8 | at[k];
  }
  return word;
}

}  // namespace

LineReader::LineReader(ByteSource* source, LineEnds ends)
    : source_(source),
      block_(new unsigned char[kBlockSize + kPadding]),
      ends_(ends),
      // A QIF line ends at either byte, whatever the first line end is.
      ends_decided_(ends == LineEnds::kQif) {
  block_[0] = kCr;
  std::memset(block_.get() + 1, 0, kPadding - 1);
}

bool LineReader::Fill() {
  if (exhausted_) return false;
  pos_ = 0;
  end_ = source_->Read(block_.get(), kBlockSize);
  block_[end_] = kCr;
  std::memset(block_.get() + end_ + 1, 0, kPadding - 1);
  if (end_ == 0) exhausted_ = true;
  return end_ > 0;
}

size_t LineReader::FindEnd(size_t from) const {
  const unsigned char* block = block_.get();
  if (!lf_ends_) {
    // Export lines are long and end at one byte: the library's search.
    return static_cast<size_t>(
        static_cast<const unsigned char*>(std::memchr(block + from, kCr, end_ + 1 - from)) - block);
  }
  // Lines that end at either byte are short (QIF lines): eight bytes at a time rather than two
  // searches. Both bytes lie below 14: the usual test for a zero byte, applied to the bytes
  // minus 14, marks every byte below 14, and perhaps bytes just above a marked one (a borrow
  // carries into them), so each mark is checked from its lowest up. The 13 behind the data ends
  // the loop.
  for (size_t at = from;; at += 8) {
    uint64_t word = LoadLittleEndian(block + at);
    uint64_t marks = (word - kOnes * kBelowLineEnds) & ~word & kHighs;
    for (; marks != 0; marks &= marks - 1) {
      size_t found = at + static_cast<size_t>(std::countr_zero(marks)) / 8;
      if (block[found] == kCr || block[found] == kLf) return found;
    }
  }
}

void LineReader::Keep(const unsigned char* from, size_t n) {
  size_t room = kKeptBytes - kept_size_;
  size_t take = n < room ? n : room;
  std::memcpy(kept_ + kept_size_, from, take);
  kept_size_ += take;
  length_ += n;
}

void LineReader::PassLineEnd() {
  unsigned char ending = block_[pos_++];
  if (!ends_decided_) {
    // The export's first line end decides whether a bare 10 ends its lines.
    ends_decided_ = true;
    lf_ends_ = ending == kLf;
  }
  if (ending == kCr) {
    if (pos_ == end_) {
      after_cr_ = true;
    } else if (block_[pos_] == kLf) {
      ++pos_;
    }
  }
  ++number_;
}

bool LineReader::NextAcross() {
  if (after_cr_) {
    after_cr_ = false;
    if ((pos_ < end_ || Fill()) && block_[pos_] == kLf) ++pos_;
  }
  size_t from = pos_;
  size_t stop = FindEnd(from);
  if (stop < end_) {
    // The usual case: the whole line lies in the block and is seen there.
    length_ = stop - from;
    line_ = block_.get() + from;
    line_size_ = length_ < kKeptBytes ? length_ : kKeptBytes;
    pos_ = stop;
    PassLineEnd();
    return true;
  }
  // The line goes on past the block: its kept bytes are copied as the blocks pass.
  kept_size_ = 0;
  length_ = 0;
  Keep(block_.get() + from, end_ - from);
  pos_ = end_;
  line_ = kept_;
  for (;;) {
    if (!Fill()) {
      if (length_ == 0) return false;
      line_size_ = kept_size_;
      ++number_;
      return true;
    }
    stop = FindEnd(0);
    Keep(block_.get(), stop);
    pos_ = stop;
    if (stop < end_) {
      line_size_ = kept_size_;
      PassLineEnd();
      return true;
    }
  }
}

}  // namespace ledgrix::reconcile
