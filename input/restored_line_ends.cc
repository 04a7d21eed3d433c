// Putting back the 13s that an export's lone 10s lost, on the way from the file to the cursor.
#include "input/restored_line_ends.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/byte_scan.h"
#include "base/text.h"

namespace ledgrix {
namespace {

// Whether the bytes [from, to) of a line leave an odd number of double quotes behind the last
// 13 among them, or, without a 13, an odd number together with `odd_before`, the count of the
// same line before `from`.
bool OddQuotesAfter(const unsigned char* from, const unsigned char* to, bool odd_before) {
  if (from == to) return odd_before;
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

RestoredLineEndSource::RestoredLineEndSource(ByteSource* file, size_t block_size)
    : file_(file), block_size_(block_size), raw_(new unsigned char[block_size]) {
  // At most one 13 put back for every two bytes the cursor holds: no growth once running.
  added_.reserve(block_size / 2 + 512);
}

void RestoredLineEndSource::BeginBlock(const unsigned char* bytes, size_t length) {
  own_read_ += length;
  if (line_ends_decided_) return;
  // The file's first 10 or 13 decides, wherever it stands; a block without either reads the
  // same in both ways.
  const void* lf = std::memchr(bytes, kLineFeed, length);
  size_t before_lf =
      lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - bytes) : length;
  if (std::memchr(bytes, kCarriageReturn, before_lf)) {
    line_ends_decided_ = true;
  } else if (lf) {
    line_ends_decided_ = true;
    lone_line_feeds_end_lines_ = true;
  }
}

void RestoredLineEndSource::EndBlock(const unsigned char* bytes, size_t length) {
  block_before_ended_with_cr_ = bytes[length - 1] == kCarriageReturn;
  if (!lone_line_feeds_end_lines_) {
    quotes_odd_ = OddQuotesAfter(bytes + quotes_at_, bytes + length, quotes_odd_);
  }
  quotes_at_ = 0;
}

bool RestoredLineEndSource::ReadBlock() {
  if (exhausted_) return false;
  if (raw_length_ > 0) EndBlock(raw_.get(), raw_length_);
  raw_pos_ = 0;
  raw_length_ = file_->Read(raw_.get(), block_size_);
  if (raw_length_ == 0) {
    exhausted_ = true;
    return false;
  }
  BeginBlock(raw_.get(), raw_length_);
  return true;
}

size_t RestoredLineEndSource::FindLostCarriageReturn(const unsigned char* bytes, size_t from,
                                                     size_t to) {
  for (;;) {
    bool after_cr = from > 0 ? bytes[from - 1] == kCarriageReturn : block_before_ended_with_cr_;
    size_t at = from + FindLoneLineFeed(bytes + from, to - from, after_cr);
    if (at == to || lone_line_feeds_end_lines_) return at;
    bool odd = OddQuotesAfter(bytes + quotes_at_, bytes + at, quotes_odd_);
    quotes_at_ = at + 1;
    quotes_odd_ = odd;
    // Every quoted field closed: the 13 before this 10 was lost. Otherwise the 10 is a
    // character of the open quoted field.
    if (!odd) return at;
    from = at + 1;
  }
}

size_t RestoredLineEndSource::Read(unsigned char* into, size_t room) {
  if (line_feed_pending_ || raw_pos_ < raw_length_ || lone_line_feeds_end_lines_ || exhausted_)
    return ReadThroughCopy(into, room);
  // Where no 13 is lost, as in most files, the file's bytes go straight to `into`.
  if (raw_length_ > 0) {
    EndBlock(raw_.get(), raw_length_);
    raw_pos_ = raw_length_ = 0;
  }
  size_t length = file_->Read(into, room < block_size_ ? room : block_size_);
  if (length == 0) {
    exhausted_ = true;
    return 0;
  }
  BeginBlock(into, length);
  size_t at = FindLostCarriageReturn(into, 0, length);
  if (at == length) {
    EndBlock(into, length);
    delivered_ += length;
    return length;
  }
  // The bytes from the 10 that lost its 13 on wait in raw_, and go through the copy.
  std::memcpy(raw_.get(), into + at, length - at);
  raw_length_ = length - at;
  lost_carriage_return_first_ = true;
  quotes_at_ = lone_line_feeds_end_lines_ ? 0 : quotes_at_ - at;
  delivered_ += at;
  if (at > 0) return at;
  return ReadThroughCopy(into, room);
}

size_t RestoredLineEndSource::ReadThroughCopy(unsigned char* into, size_t room) {
  size_t out = 0;
  if (line_feed_pending_) {
    into[out++] = kLineFeed;
    line_feed_pending_ = false;
  }
  while (out < room) {
    if (raw_pos_ == raw_length_ && (out > 0 || !ReadBlock())) break;
    size_t at = raw_pos_;
    if (!lost_carriage_return_first_) {
      size_t to = raw_pos_ + std::min(raw_length_ - raw_pos_, room - out);
      at = FindLostCarriageReturn(raw_.get(), raw_pos_, to);
      std::memcpy(into + out, raw_.get() + raw_pos_, at - raw_pos_);
      out += at - raw_pos_;
      raw_pos_ = at;
      if (at == to) continue;
    }
    lost_carriage_return_first_ = false;
    // The 10 at `at` lost its 13: the 13 first, then the 10, in the next Read if no room.
    added_.push_back(delivered_ + out);
    into[out++] = kCarriageReturn;
    if (out < room) {
      into[out++] = kLineFeed;
    } else {
      line_feed_pending_ = true;
    }
    ++raw_pos_;
  }
  delivered_ += out;
  return out;
}

uint64_t RestoredLineEndSource::OwnBytesBefore(uint64_t offset) const {
  auto first = added_.begin() + static_cast<std::ptrdiff_t>(added_head_);
  auto added_before = std::lower_bound(first, added_.end(), offset) - first;
  return offset - added_forgotten_ - static_cast<uint64_t>(added_before);
}

void RestoredLineEndSource::ForgetBefore(uint64_t offset) {
  while (added_head_ < added_.size() && added_[added_head_] < offset) {
    ++added_head_;
    ++added_forgotten_;
  }
  // Drop the forgotten ones once they are the larger part, so that the room is reused.
  if (added_head_ > 0 && 2 * added_head_ >= added_.size()) {
    added_.erase(added_.begin(), added_.begin() + static_cast<std::ptrdiff_t>(added_head_));
    added_head_ = 0;
  }
}

}  // namespace ledgrix
