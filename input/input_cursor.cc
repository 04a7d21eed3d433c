// Buffered reading of the input: character reads, rest-of-line reads, line skips, end test,
// and the reading of LF-only files.
#include "input/input_cursor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/byte_scan.h"

namespace ledgrix {

const unsigned char InputCursor::kAddedLineEnd[2] = {kCarriageReturn, kLineFeed};

InputCursor::InputCursor(ByteSource* source, size_t buffer_size)
    : source_(source), capacity_(buffer_size), block_(new unsigned char[buffer_size]) {
  data_ = block_.get();
}

bool InputCursor::ReadBlock() {
  if (exhausted_) return false;
  block_before_ended_with_cr_ = block_length_ > 0 && block_[block_length_ - 1] == kCarriageReturn;
  block_offset_ += block_length_;
  block_next_ = 0;
  block_length_ = source_->Read(block_.get(), capacity_);
  if (block_length_ == 0) {
    exhausted_ = true;
    return false;
  }
  if (!line_ends_decided_) {
    // The file's first 10 or 13 decides, wherever it stands; a block without either reads
    // the same in both ways.
    const unsigned char* from = block_.get();
    const void* lf = std::memchr(from, kLineFeed, block_length_);
    size_t before_lf =
        lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - from) : block_length_;
    if (std::memchr(from, kCarriageReturn, before_lf)) {
      line_ends_decided_ = true;
    } else if (lf) {
      line_ends_decided_ = true;
      lone_line_feeds_end_lines_ = true;
    }
  }
  return true;
}

bool InputCursor::IsLoneLineFeed(size_t at) const {
  if (block_[at] != kLineFeed) return false;
  bool after_cr = at > 0 ? block_[at - 1] == kCarriageReturn : block_before_ended_with_cr_;
  return !after_cr;
}

namespace {

// Whether the bytes [from, to) of a line leave an odd number of double quotes behind the last
// 13 among them, or, without a 13, an odd number together with `odd_before`, the count of the
// same line before `from`.
bool OddQuotesAfter(const unsigned char* from, const unsigned char* to, bool odd_before) {
  // Backwards to the last 13: the bytes after it; memrchr is the GNU C library's alone.
  auto last_cr =
      std::find(std::make_reverse_iterator(to), std::make_reverse_iterator(from), kCarriageReturn);
  if (last_cr.base() != from) {
    from = last_cr.base();
    odd_before = false;
  }
  size_t quotes = 0;
  for (; from != to; ++from) quotes += *from == kQuote;
  return odd_before != ((quotes & 1) != 0);
}

}  // namespace

void InputCursor::NextSegmentEndingAtLostCarriageReturns() {
  const unsigned char* block = block_.get();
  size_t from = block_next_;
  // The quote count is known at `known`; a lone 10 is looked at only where it stands.
  size_t known = from;
  bool odd_known = quotes_odd_;
  size_t search = from;
  for (;;) {
    bool after_cr = search > 0 ? block[search - 1] == kCarriageReturn : block_before_ended_with_cr_;
    size_t at = search + FindLoneLineFeed(block + search, block_length_ - search, after_cr);
    if (at == block_length_) {
      quotes_odd_ = OddQuotesAfter(block + known, block + block_length_, odd_known);
      data_ = block + from;
      end_ = block_length_ - from;
      block_next_ = block_length_;
      return;
    }
    search = at + 1;
    bool odd = OddQuotesAfter(block + known, block + at, odd_known);
    if (odd) {
      // Inside an open quoted field: an ordinary character of it.
      known = at + 1;
      odd_known = true;
      continue;
    }
    // Every quoted field is closed: the 13 before this 10 was lost.
    quotes_odd_ = false;
    if (at == from) {
      data_ = kAddedLineEnd;
      end_ = 2;
      block_next_ = at + 1;
    } else {
      data_ = block + from;
      end_ = at - from;
      block_next_ = at;
    }
    return;
  }
}

void InputCursor::NextSegment() {
  pos_ = 0;
  size_t from = block_next_;
  segment_offset_ = block_offset_ + from;
  if (!lone_line_feeds_end_lines_) {
    NextSegmentEndingAtLostCarriageReturns();
    return;
  }
  if (IsLoneLineFeed(from)) {
    data_ = kAddedLineEnd;
    end_ = 2;
    block_next_ = from + 1;
    return;
  }
  // Up to the next lone 10, which then comes as a segment of its own.
  size_t to = from;
  for (;;) {
    const void* lf = std::memchr(block_.get() + to, kLineFeed, block_length_ - to);
    if (!lf) {
      to = block_length_;
      break;
    }
    to = static_cast<size_t>(static_cast<const unsigned char*>(lf) - block_.get());
    if (IsLoneLineFeed(to)) break;
    ++to;
  }
  data_ = block_.get() + from;
  end_ = to - from;
  block_next_ = to;
}

bool InputCursor::Fill() {
  if (block_next_ == block_length_ && !ReadBlock()) return false;
  NextSegment();
  return true;
}

namespace {

// The first 13 or 26 in [from, to), or `to`: where a line read stops. One scan for both.
const unsigned char* FindLineStop(const unsigned char* from, const unsigned char* to) {
  return from +
         FindEitherInLongRun(from, static_cast<size_t>(to - from), kCarriageReturn, kEndMark);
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

void InputCursor::ReadRest(Text& rest) {
  rest.Clear();
  while (rest.size() < Text::kMax) {
    if (pos_ == end_ && !Fill()) return;
    size_t room = static_cast<size_t>(Text::kMax - rest.size());
    const unsigned char* from = data_ + pos_;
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
    const unsigned char* from = data_ + pos_;
    const unsigned char* stop = FindLineStop(from, data_ + end_);
    pos_ += static_cast<size_t>(stop - from);
    if (pos_ == end_) continue;
    if (*stop == kEndMark) return;
    ++pos_;  // the 13
    if ((pos_ < end_ || Fill()) && data_[pos_] == kLineFeed) ++pos_;
    return;
  }
}

std::string_view InputCursor::ReadLineOtherwise(Text& spare) {
  if (pos_ < end_) {
    const unsigned char* from = data_ + pos_;
    const unsigned char* to = data_ + end_;
    const unsigned char* stop = FindLineStop(from, to);
    size_t length = static_cast<size_t>(stop - from);
    std::string_view line(reinterpret_cast<const char*>(from),
                          length < Text::kMax ? length : Text::kMax);
    if (stop != to) {
      if (*stop == kEndMark) {
        pos_ += length;
        return line;
      }
      // The 13, and the byte after it that SkipLine looks at, lie in the segment too.
      if (stop + 1 != to) {
        pos_ += length + 1;
        if (data_[pos_] == kLineFeed) ++pos_;
        return line;
      }
    } else if (data_ != kAddedLineEnd && block_next_ < block_length_) {
      // An LF-only file: the segment ends before a lone 10 of the same block, which comes
      // next as the line end 13 10 without a new block being read.
      pos_ = end_;
      SkipLine();
      return line;
    }
  }
  ReadRest(spare);
  SkipLine();
  return spare.view();
}

InputCursor::UnreadRest InputCursor::ReadPastEndMark() {
  UnreadRest rest;
  // A 26 is never an added byte: it stands in the block, and what follows it there is the
  // file's own bytes.
  size_t from = static_cast<size_t>(segment_offset_ + pos_ + 1 - block_offset_);
  const unsigned char* block = block_.get();
  for (;;) {
    rest.bytes += block_length_ - from;
    if (!rest.holds_data) rest.holds_data = HoldsData(block + from, block + block_length_);
    block_next_ = block_length_;
    if (!ReadBlock()) break;
    from = 0;
  }
  data_ = block;
  pos_ = end_ = 0;
  segment_offset_ = block_offset_;
  return rest;
}

}  // namespace ledgrix
