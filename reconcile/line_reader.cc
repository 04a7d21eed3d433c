// Lines of the export and of the QIF file, read a block at a time, each kept to a fixed length.
#include <cstdint>
#include <cstring>

#include "reconcile/readers.h"

namespace ledgrix::reconcile {
namespace {

constexpr size_t kBlockSize = 1 << 16;
// Behind the data: the 13 that stops every search, and zeros for the last word read.
constexpr size_t kPadding = 16;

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
