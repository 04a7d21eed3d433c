// Buffered reading of the input: character reads, rest-of-line reads, line skips, end test.
#include "input/input_cursor.h"

namespace ledgrix {

InputCursor::InputCursor(ByteSource* source, size_t buffer_size)
    : source_(source), buffer_(new unsigned char[buffer_size]), capacity_(buffer_size) {}

bool InputCursor::Fill() {
  if (exhausted_) return false;
  pos_ = 0;
  end_ = source_->Read(buffer_.get(), capacity_);
  if (end_ == 0) exhausted_ = true;
  return end_ > 0;
}

void InputCursor::ReadRest(Text& rest) {
  rest.Clear();
  while (rest.size() < Text::kMax) {
    if (pos_ == end_ && !Fill()) return;
    unsigned char c = buffer_[pos_];
    if (c == kCarriageReturn || c == kEndMark) return;
    rest.Append(c);
    ++pos_;
  }
}

void InputCursor::SkipLine() {
  for (;;) {
    if (pos_ == end_ && !Fill()) return;
    unsigned char c = buffer_[pos_];
    if (c == kEndMark) return;
    ++pos_;
    if (c == kCarriageReturn) {
      if ((pos_ < end_ || Fill()) && buffer_[pos_] == kLineFeed) ++pos_;
      return;
    }
  }
}

}  // namespace ledgrix
