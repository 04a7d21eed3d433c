// The export and the QIF file read a block at a time, each block ending with a whole line.
#include <cstdint>
#include <cstring>

#include "reconcile/readers.h"

namespace ledgrix::reconcile {
namespace {

constexpr size_t kBlockSize = 1 << 16;
// The most of an unfinished line that is carried into the next block.
constexpr size_t kCarriedAtMost = kKeptBytes + 1;
// A carried line, a block read behind it and the 13 put behind a last line without a line end;
// then what readers may read behind the last line end: a key compared there, a word loaded.
constexpr size_t kCapacity = kCarriedAtMost + kBlockSize + 1;
constexpr size_t kPadding = kKeptBytes + 16;

}  // namespace

LineBlocks::LineBlocks(ByteSource* source, LineEnds ends)
    : source_(source),
      // Zeroed once, so that whatever a reader reads behind the data is no line end.
      block_(new unsigned char[kCapacity + kPadding]()),
      // A QIF line ends at either byte, whatever the first line end is.
      ends_decided_(ends == LineEnds::kQif) {}

bool LineBlocks::Next() {
  Carry();
  for (;;) {
    if (!Read()) {
      if (size_ == begin_) return false;
      // A last line without a line end: a 13 ends it here.
      block_[size_++] = kCr;
      block_[size_] = 0;
      end_ = size_;
      return true;
    }
    end_ = EndOfWholeLines();
    if (end_ > begin_) return true;
    Carry();
  }
}

void LineBlocks::Carry() {
  size_t carried = size_ - end_;
  if (carried > kCarriedAtMost) {
    carried = kCarriedAtMost;
    dropping_ = true;
  }
  std::memmove(block_.get(), block_.get() + end_, carried);
  begin_ = 0;
  end_ = 0;
  size_ = carried;
}

bool LineBlocks::Read() {
  while (!exhausted_) {
    size_t from = size_;
    size_t got = source_->Read(block_.get() + from, kBlockSize);
    if (got == 0) {
      exhausted_ = true;
      break;
    }
    size_ += got;
    // No 10 stands directly after a 13 that ends the bytes held.
    block_[size_] = 0;
    if (after_cr_) {
      // Nothing was carried: the block before ended with a whole line.
      after_cr_ = false;
      if (block_[from] == kLf) begin_ = ++from;
    }
    if (dropping_ && !DropRestOfCutLine(from)) continue;
    if (!ends_decided_) DecideLineEnds();
    return true;
  }
  return false;
}

void LineBlocks::DecideLineEnds() {
  for (size_t at = begin_; at < size_; ++at) {
    if (block_[at] == kCr || block_[at] == kLf) {
      ends_decided_ = true;
      lf_ends_ = block_[at] == kLf;
      return;
    }
  }
}

bool LineBlocks::DropRestOfCutLine(size_t from) {
  size_t at = from;
  while (at < size_ && !IsLineEnd(block_[at])) ++at;
  if (at == size_) {
    size_ = from;
    block_[size_] = 0;
    return false;
  }
  std::memmove(block_.get() + from, block_.get() + at, size_ - at);
  size_ -= at - from;
  block_[size_] = 0;
  dropping_ = false;
  return true;
}

size_t LineBlocks::EndOfWholeLines() {
  size_t at = size_;
  while (at > begin_ && !IsLineEnd(block_[at - 1])) --at;
  if (at == begin_) return begin_;
  if (block_[at - 1] == kCr) {
    if (at == size_) {
      after_cr_ = true;
    } else if (block_[at] == kLf) {
      // Only where a bare 10 is an ordinary byte can a 10 follow the last line end.
      ++at;
    }
  }
  return at;
}

}  // namespace ledgrix::reconcile
