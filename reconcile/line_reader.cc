// Lines of the export and of the QIF file, read a block at a time, each kept to a fixed length.
#include <bit>
#include <cstdint>
#include <cstring>

#include "reconcile/readers.h"

namespace ledgrix::reconcile {
namespace {

constexpr size_t kBlockSize = 1 << 16;
constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;

}  // namespace

LineReader::LineReader(ByteSource* source, LineEnds ends)
    : source_(source), block_(new unsigned char[kBlockSize]), ends_(ends) {}

bool LineReader::Fill() {
  if (exhausted_) return false;
  pos_ = 0;
  end_ = source_->Read(block_.get(), kBlockSize);
  if (end_ == 0) exhausted_ = true;
  return end_ > 0;
}

size_t LineReader::FindEnd(size_t from) {
  const unsigned char* block = block_.get();
  if (ends_ == LineEnds::kExport && ends_decided_ && !bare_lf_ends_) {
    const void* cr = std::memchr(block + from, kCr, end_ - from);
    return cr ? static_cast<size_t>(static_cast<const unsigned char*>(cr) - block) : end_;
  }
  // Lines that end at either byte are short (QIF lines): eight bytes at a time rather than two
  // searches. A byte is a 13 or a 10 when it is zero after XOR with one of them; the usual test
  // for a zero byte marks it, and it is the lowest byte marked.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  size_t at = from;
  for (; at + 8 <= end_; at += 8) {
    uint64_t word;
    std::memcpy(&word, block + at, 8);
    uint64_t cr = word ^ (kOnes * kCr);
    uint64_t lf = word ^ (kOnes * kLf);
    uint64_t marks = ((cr - kOnes) & ~cr & kHighs) | ((lf - kOnes) & ~lf & kHighs);
    if (marks == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      return at + static_cast<size_t>(std::countr_zero(marks)) / 8;
    }
    break;
  }
  while (at < end_ && block[at] != kCr && block[at] != kLf) ++at;
  return at;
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
    // Only the export's first line end decides anything: a QIF line ends at either byte.
    ends_decided_ = true;
    bare_lf_ends_ = ending == kLf;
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

bool LineReader::Next() {
  if (after_cr_) {
    after_cr_ = false;
    if ((pos_ < end_ || Fill()) && block_[pos_] == kLf) ++pos_;
  }
  size_t from = pos_;
  size_t stop = from < end_ ? FindEnd(from) : end_;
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
