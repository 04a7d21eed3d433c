// Buffered reading of the input: character reads, field and line reads, the end test, and
// the carrying of a line or field to the front of the buffer before each refill.
#include "input/input_cursor.h"

#include <cstring>

#include "base/byte_scan.h"

namespace ledgrix {

InputCursor::InputCursor(ByteSource* source, size_t block_size)
    : source_(source, block_size),
      block_size_(block_size),
      buffer_(new unsigned char[kCarried + block_size]),
      data_(buffer_.get()) {}

bool InputCursor::Refill(size_t from, size_t to) {
  size_t carried = end_ - from;
  if (carried > 0 && from != to) std::memmove(data_ + to, data_ + from, carried);
  offset_ += from - to;
  pos_ = to + (pos_ - from);
  end_ = to + carried;
  // The cursor never goes back: no offset before it is asked for again.
  source_.ForgetBefore(offset_ + pos_);
  if (exhausted_) return false;
  size_t got = source_.Read(data_ + end_, block_size_);
  if (got == 0) {
    exhausted_ = true;
    return false;
  }
  end_ += got;
  return true;
}

bool InputCursor::Fill() { return Refill(pos_ > 0 ? pos_ - 1 : 0, 0); }

namespace {

// The first 13 or 26 in [from, to), or `to`: where a line read stops. One scan for both.
size_t FindLineStop(const unsigned char* from, const unsigned char* to) {
  return FindEitherInLongRun(from, static_cast<size_t>(to - from), kCarriageReturn, kEndMark);
}

// True when a byte of [from, to) is other than 26, 13 and 10.
bool HoldsData(const unsigned char* from, const unsigned char* to) {
  for (; from != to; ++from) {
    if (*from != kEndMark && *from != kCarriageReturn && *from != kLineFeed) return true;
  }
  return false;
}

}  // namespace

unsigned char InputCursor::ReadUntil(unsigned char stop_a, unsigned char stop_b, Text& field) {
  for (;;) {
    if (pos_ == end_ && !Fill()) return kEndMark;
    const unsigned char* from = data_ + pos_;
    const unsigned char* to = data_ + end_;
    const unsigned char* stop =
        from + FindEither(from, static_cast<size_t>(to - from), stop_a, stop_b);
    field.Append(std::string_view(reinterpret_cast<const char*>(from), stop - from));
    pos_ += static_cast<size_t>(stop - from);
    if (stop != to) return data_[pos_++];
  }
}

std::string_view InputCursor::ReadRunOtherwise(CharText first, unsigned char stop_a,
                                               unsigned char stop_b, bool keep_stop_a, Text& spare,
                                               unsigned char& stop) {
  if (!first.empty() && pos_ > 0 && data_[pos_ - 1] == first.Byte()) {
    // The field reaches the end of the bytes held: it goes to the front with them, and the
    // stop is looked for in the block read behind it.
    while (end_ - pos_ < kLongestRun && Refill(pos_ - 1, 0)) {
      size_t most = end_ - pos_ < kLongestRun ? end_ - pos_ : kLongestRun;
      size_t run = FindEither(data_ + pos_, most, stop_a, stop_b);
      if (run < most) return TakeRun(run, stop_a, keep_stop_a, stop);
    }
  }
  spare.Clear();
  spare.Append(first);
  stop = ReadUntil(stop_a, stop_b, spare);
  if (keep_stop_a && stop == stop_a) spare.Append(stop_a);
  return spare.view();
}

std::string_view InputCursor::ReadLineOtherwise() {
  size_t start = pos_;
  size_t at = pos_;  // the bytes before `at` hold no 13 and no 26
  for (;;) {
    size_t stop = at + FindLineStop(data_ + at, data_ + end_);
    if (stop < end_) {
      size_t length = stop - start < Text::kMax ? stop - start : Text::kMax;
      if (data_[stop] == kEndMark) {
        pos_ = stop;
        return std::string_view(reinterpret_cast<const char*>(data_ + start), length);
      }
      pos_ = stop + 1;
      if (pos_ == end_) {
        // The 13 is the last byte held: the line goes to the front, and a 10 right after
        // the 13 is looked for in the next block.
        if (start != 0) std::memmove(data_, data_ + start, length);
        start = 0;
        Refill(end_, length);
      }
      if (pos_ < end_ && data_[pos_] == kLineFeed) ++pos_;
      return std::string_view(reinterpret_cast<const char*>(data_ + start), length);
    }
    // The line goes on past the bytes held: its first 255 bytes go to the front, the rest of
    // them is passed over, and the next block is read behind them.
    size_t kept = end_ - start < Text::kMax ? end_ - start : Text::kMax;
    if (start != 0) std::memmove(data_, data_ + start, kept);
    start = 0;
    pos_ = end_;
    if (!Refill(end_, kept)) {
      // The data ends with this line.
      return std::string_view(reinterpret_cast<const char*>(data_), kept);
    }
    at = kept;
  }
}

InputCursor::UnreadRest InputCursor::ReadPastEndMark() {
  UnreadRest rest;
  uint64_t after_mark = source_.OwnBytesBefore(offset_ + pos_ + 1);
  rest.holds_data = HoldsData(data_ + pos_ + 1, data_ + end_);
  pos_ = end_;
  while (Refill(end_, 0)) {
    if (!rest.holds_data) rest.holds_data = HoldsData(data_ + pos_, data_ + end_);
    pos_ = end_;
  }
  rest.bytes = source_.OwnBytesRead() - after_mark;
  return rest;
}

}  // namespace ledgrix
