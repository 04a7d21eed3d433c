// The lines of the export and of the QIF file, each read once through one buffer.
#include <cstring>

#include "reconcile/readers.h"

namespace ledgrix::reconcile {
namespace {

constexpr size_t kBlockSize = 1 << 16;
constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kQuote = '"';

}  // namespace

LineReader::LineReader(ByteSource* source, LineEnds ends)
    : source_(source),
      ends_(ends),
      // Room for the kept start of an unfinished line and a block read behind it.
      buffer_(new unsigned char[kKeptBytes + kBlockSize]) {
  if (ends_ == LineEnds::kQif) {
    // QIF readers end a line at either byte.
    decided_ = true;
    lf_ends_ = true;
  }
}

bool LineReader::Refill(size_t& from) {
  size_t carried = size_ - from;
  std::memmove(buffer_.get(), buffer_.get() + from, carried);
  from = 0;
  size_ = carried;
  pos_ = 0;
  while (!exhausted_) {
    size_t got = source_->Read(buffer_.get() + size_, kKeptBytes + kBlockSize - size_);
    if (got > 0) {
      size_ += got;
      return true;
    }
    exhausted_ = true;
  }
  return false;
}

bool LineReader::EndsLine(unsigned char c, bool quotes_odd) {
  if (!decided_) {
    // The file's first line end decides: a bare 10 there, and the file has LF line ends.
    decided_ = true;
    lf_ends_ = c == kLf;
    return true;
  }
  if (c == kCr) return true;
  // A bare 10 where every quoted field is closed: the 13 before it was lost.
  return lf_ends_ || !quotes_odd;
}

bool LineReader::Next(Line& line) {
  if (after_cr_) {
    // The 10 of a 13 10 pair that the last read cut apart belongs to the line before.
    after_cr_ = false;
    if (pos_ == size_ && !Refill(pos_)) return false;
    if (buffer_[pos_] == kLf) ++pos_;
  }
  size_t start = pos_;
  if (start == size_ && !Refill(start)) return false;
  size_t at = start;
  uint64_t dropped = 0;  // bytes of the line past its kept ones, no longer held
  bool quotes_odd = false;
  for (;;) {
    for (; at < size_; ++at) {
      unsigned char c = buffer_[at];
      if ((c == kCr || c == kLf) && EndsLine(c, quotes_odd)) {
        size_t held = at - start;
        line.kept = std::string_view(reinterpret_cast<const char*>(buffer_.get() + start),
                                     held < kKeptBytes ? held : kKeptBytes);
        line.length = held + dropped;
        line.number = ++number_;
        pos_ = at + 1;
        if (c == kCr) {
          if (pos_ < size_) {
            if (buffer_[pos_] == kLf) ++pos_;
          } else {
            after_cr_ = true;
          }
        }
        return true;
      }
      if (c == kQuote) quotes_odd = !quotes_odd;
    }
    // The line goes on past the bytes held: only its kept bytes are carried.
    if (at - start > kKeptBytes) {
      dropped += at - start - kKeptBytes;
      at = start + kKeptBytes;
      size_ = at;
    }
    size_t offset = at - start;
    if (!Refill(start)) {
      // A last line without a line end.
      line.kept = std::string_view(reinterpret_cast<const char*>(buffer_.get()), offset);
      line.length = offset + dropped;
      line.number = ++number_;
      pos_ = size_;
      return true;
    }
    at = start + offset;
  }
}

}  // namespace ledgrix::reconcile
