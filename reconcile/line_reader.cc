// The lines of the export and of the QIF file, each read once through one buffer.
#include <algorithm>
#include <bit>
#include <cstdint>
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

// The index of the first 13 or 10 in bytes[at, size), or size. Eight bytes at a time where
// eight are left: both bytes lie below 14, and the usual test for a zero byte, applied to the
// bytes minus 14, marks every byte below 14 (and perhaps bytes just above a marked one, which a
// borrow reaches), so each mark is checked from its lowest up.
size_t FindCrOrLf(const unsigned char* bytes, size_t at, size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  for (; at + 8 <= size; at += 8) {
    // The byte at the lowest address in the lowest bits, whatever the machine.
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&word, bytes + at, 8);
    } else {
      for (int k = 7; k >= 0; --k) word = word << 8 | bytes[at + k];
    }
    for (uint64_t marks = (word - kOnes * 14) & ~word & kHighs; marks != 0; marks &= marks - 1) {
      size_t found = at + static_cast<size_t>(std::countr_zero(marks)) / 8;
      if (bytes[found] == kCr || bytes[found] == kLf) return found;
    }
  }
  while (at < size && bytes[at] != kCr && bytes[at] != kLf) ++at;
  return at;
}

size_t LineReader::FindExportLineEnd(size_t at, bool& quotes_odd) {
  const unsigned char* bytes = buffer_.get();
  for (;;) {
    size_t found = FindCrOrLf(bytes, at, size_);
    if (!decided_) {
      if (found == size_) return found;
      // The file's first line end decides: a bare 10 there, and the file has LF line ends.
      decided_ = true;
      lf_ends_ = bytes[found] == kLf;
    }
    if (found < size_ && (lf_ends_ || bytes[found] == kCr)) return found;
    // A bare 10 of an export with CR LF line ends, or the end of the bytes held: the quotes
    // before it tell whether a quoted field is open.
    if (std::count(bytes + at, bytes + found, kQuote) % 2 != 0) quotes_odd = !quotes_odd;
    if (found == size_ || !quotes_odd) return found;
    at = found + 1;
  }
}

bool LineReader::NextAcrossReads(Line& line) {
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
    at = FindLineEnd(at, quotes_odd);
    if (at < size_) {
      size_t held = at - start;
      line.kept = std::string_view(reinterpret_cast<const char*>(buffer_.get() + start),
                                   held < kKeptBytes ? held : kKeptBytes);
      line.length = held + dropped;
      line.number = ++number_;
      PassLineEnd(at);
      return true;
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
