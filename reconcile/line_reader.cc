// The lines of the export and of the QIF file, each read once through one buffer.
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  marks_at_ = kNoMarks;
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

// Sixteen bytes a round, each compared with 13 and with 10 at once, where the machine has
// such vectors; one bit per byte either way.
uint64_t LineEndMarks(const unsigned char* bytes) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  uint64_t marks = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
    marks |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hit))) << (16 * k);
  }
  return marks;
#else
  uint64_t marks = 0;
  for (int k = 0; k < 64; ++k) {
    marks |= static_cast<uint64_t>(bytes[k] == kCr || bytes[k] == kLf) << k;
  }
  return marks;
#endif
}

void LineReader::MarkFrom(size_t at) {
  marks_at_ = at;
  if (size_ - at >= 64) {
    marks_ = LineEndMarks(buffer_.get() + at);
    return;
  }
  // The last bytes held: a copy with bytes 0 behind them, so that no byte past them is read.
  unsigned char last[64] = {};
  std::memcpy(last, buffer_.get() + at, size_ - at);
  marks_ = LineEndMarks(last);
}

size_t LineReader::FindExportLineEnd(size_t at, bool& quotes_odd) {
  const unsigned char* bytes = buffer_.get();
  for (;;) {
    size_t found = FindCrOrLf(at);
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
    passed_line_feed_ = true;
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
      line.passed_line_feed = passed_line_feed_;
      passed_line_feed_ = false;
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
      line.passed_line_feed = passed_line_feed_;
      passed_line_feed_ = false;
      pos_ = size_;
      return true;
    }
    at = start + offset;
  }
}

}  // namespace ledgrix::reconcile
