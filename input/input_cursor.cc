// Buffered reading of the input: character reads, rest-of-line reads, line skips, end test.
#include "input/input_cursor.h"

#include <cstring>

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

namespace {

// The first 13 or 26 in [from, to), or `to`: where a line read stops.
const unsigned char* FindLineStop(const unsigned char* from, const unsigned char* to) {
  const void* cr = std::memchr(from, kCarriageReturn, static_cast<size_t>(to - from));
  const unsigned char* stop = cr ? static_cast<const unsigned char*>(cr) : to;
  const void* mark = std::memchr(from, kEndMark, static_cast<size_t>(stop - from));
  return mark ? static_cast<const unsigned char*>(mark) : stop;
}

}  // namespace

unsigned char InputCursor::ReadUntil(unsigned char stop_a, unsigned char stop_b, Text& field) {
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      last_read_found_end_ = true;
      return kEndMark;
    }
    const unsigned char* from = buffer_.get() + pos_;
    const unsigned char* to = buffer_.get() + end_;
    const unsigned char* stop = from;
    while (stop != to && *stop != stop_a && *stop != stop_b) ++stop;
    field.Append(std::string_view(reinterpret_cast<const char*>(from), stop - from));
    pos_ += static_cast<size_t>(stop - from);
    if (stop != to) {
      last_read_found_end_ = false;
      return buffer_[pos_++];
    }
  }
}

void InputCursor::ReadRest(Text& rest) {
  rest.Clear();
  while (rest.size() < Text::kMax) {
    if (pos_ == end_ && !Fill()) return;
    size_t room = static_cast<size_t>(Text::kMax - rest.size());
    const unsigned char* from = buffer_.get() + pos_;
    const unsigned char* to = from + (end_ - pos_ < room ? end_ - pos_ : room);
    const unsigned char* stop = FindLineStop(from, to);
    rest.Append(std::string_view(reinterpret_cast<const char*>(from), stop - from));
    pos_ += static_cast<size_t>(stop - from);
    if (stop != to) return;
  }
}

void InputCursor::SkipLine() {
  for (;;) {
    if (pos_ == end_ && !Fill()) return;
    const unsigned char* from = buffer_.get() + pos_;
    const unsigned char* stop = FindLineStop(from, buffer_.get() + end_);
    pos_ += static_cast<size_t>(stop - from);
    if (pos_ == end_) continue;
    if (*stop == kEndMark) return;
    ++pos_;  // the 13
    if ((pos_ < end_ || Fill()) && buffer_[pos_] == kLineFeed) ++pos_;
    return;
  }
}

}  // namespace ledgrix
