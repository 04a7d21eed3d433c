// Copying a QIF line's text into the output buffer while noting, on the way, whether it may
// hold a 13 or a 10: the inner step of every QIF line written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ledgrix::line_copy {

inline uint64_t Load(const char* p, size_t n) {
  uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

inline void Store(unsigned char* p, uint64_t word, size_t n) { std::memcpy(p, &word, n); }

/// The bytes of the word that are below 14 (13 and 10 among them; almost no byte of a QIF
/// line is), as their high bits: exact for whether there is one, not for which.
inline uint64_t BytesBelow14(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  return (word - kOnes * 14) & ~word & kHighBits;
}

/// Copies `n` bytes to `to` and tells whether one of them may be a 13 or a 10. Eight bytes
/// at a time (the last word overlapping the one before) and four at a time below eight,
/// reading and writing only the n bytes. Inline in every writer of a line.
[[gnu::always_inline]] inline bool CopyNotingLineEnds(unsigned char* to, const char* from,
                                                      size_t n) {
  if (n >= 8) {
    uint64_t low = 0;
    for (size_t at = 0; at + 8 < n; at += 8) {
      uint64_t word = Load(from + at, 8);
      Store(to + at, word, 8);
      low |= BytesBelow14(word);
    }
    uint64_t last = Load(from + n - 8, 8);
    Store(to + n - 8, last, 8);
    return (low | BytesBelow14(last)) != 0;
  }
  if (n >= 4) {
    uint64_t head = Load(from, 4);
    uint64_t tail = Load(from + n - 4, 4);
    Store(to, head, 4);
    Store(to + n - 4, tail, 4);
    return BytesBelow14(head | tail << 32) != 0;
  }
  bool low = false;
  for (size_t i = 0; i < n; ++i) {
    to[i] = static_cast<unsigned char>(from[i]);
    low |= to[i] < 14;
  }
  return low;
}

}  // namespace ledgrix::line_copy
