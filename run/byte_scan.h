// Finding the first of two byte values in a run of bytes, eight bytes at a time: the scan
// behind every field, name and line that is taken up to its stop byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ledgrix {

/// The index of the first byte of [bytes, bytes + size) that is `a` or `b`; `size` when
/// there is none. Reads only those bytes.
inline size_t FindEither(const unsigned char* bytes, size_t size, unsigned char a,
                         unsigned char b) {
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighBits = 0x8080808080808080;
    const uint64_t all_a = kOnes * a;
    const uint64_t all_b = kOnes * b;
    for (; at + 8 <= size; at += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      // A byte equal to a (or b) is a zero byte of word ^ all_a (or all_b); the lowest high
      // bit of the zero-byte test marks the first of them exactly.
      uint64_t xa = word ^ all_a;
      uint64_t xb = word ^ all_b;
      uint64_t found = (((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb)) & kHighBits;
      if (found != 0) return at + static_cast<size_t>(std::countr_zero(found)) / 8;
    }
  }
  for (; at < size; ++at) {
    if (bytes[at] == a || bytes[at] == b) return at;
  }
  return size;
}

inline size_t FindEither(const char* bytes, size_t size, unsigned char a, unsigned char b) {
  return FindEither(reinterpret_cast<const unsigned char*>(bytes), size, a, b);
}

}  // namespace ledgrix
