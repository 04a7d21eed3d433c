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

#if defined(__GNUC__)
/// Sixteen bytes compared at once: each lane all ones where the comparison holds, else zero.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));

/// True, with `lane` the first lane of `hit` that is all ones, when there is one. False with
/// `lane` 16 when there is none, and with `lane` 0 when there is one but the machine's byte
/// order does not tell which: the caller's byte loop then finds it among these 16 bytes.
inline bool FirstLaneOf(Bytes16 hit, size_t& lane) {
  uint64_t low, high;
  std::memcpy(&low, &hit, 8);
  std::memcpy(&high, reinterpret_cast<const unsigned char*>(&hit) + 8, 8);
  lane = 16;
  if ((low | high) == 0) return false;
  lane = 0;
  if constexpr (std::endian::native == std::endian::little) {
    lane = low != 0 ? static_cast<size_t>(std::countr_zero(low)) / 8
                    : 8 + static_cast<size_t>(std::countr_zero(high)) / 8;
    return true;
  }
  return false;
}
#endif

/// FindEither for runs that are long as a rule, such as the rest of a line: sixteen bytes a
/// round where the compiler has vectors of them, then FindEither for the rest.
inline size_t FindEitherInLongRun(const unsigned char* bytes, size_t size, unsigned char a,
                                  unsigned char b) {
  size_t at = 0;
#if defined(__GNUC__)
  // Each byte of `hit` is all ones where the byte is a or b.
  size_t lane;
  for (; at + 16 <= size; at += 16) {
    Bytes16 v;
    std::memcpy(&v, bytes + at, 16);
    Bytes16 hit = (Bytes16)((v == a) | (v == b));
    if (FirstLaneOf(hit, lane)) return at + lane;
    if (lane == 0) break;  // FindEither finds it among these 16 bytes
  }
#endif
  return at + FindEither(bytes + at, size - at, a, b);
}

/// The index of the first 10 of [bytes, bytes + size) that has no 13 right before it, the
/// byte before the first one being a 13 when `after_cr`; `size` when there is none: where a
/// line end may have lost its 13. Sixteen bytes a round, with the bytes one place back.
inline size_t FindLoneLineFeed(const unsigned char* bytes, size_t size, bool after_cr) {
  if (size == 0) return 0;
  if (bytes[0] == 10 && !after_cr) return 0;
  size_t at = 1;
#if defined(__GNUC__)
  size_t lane;
  for (; at + 16 <= size; at += 16) {
    Bytes16 v, before;
    std::memcpy(&v, bytes + at, 16);
    std::memcpy(&before, bytes + at - 1, 16);
    Bytes16 hit = (Bytes16)((v == 10) & (before != 13));
    if (FirstLaneOf(hit, lane)) return at + lane;
    if (lane == 0) break;  // the byte loop finds it among these 16 bytes
  }
#endif
  for (; at < size; ++at) {
    if (bytes[at] == 10 && bytes[at - 1] != 13) return at;
  }
  return size;
}

/// How many of the bytes [bytes, bytes + size) from the first on are `repeated`: a stream
/// line's indent of a dozen spaces is passed in two words.
inline size_t CountRepeated(const unsigned char* bytes, size_t size, unsigned char repeated) {
  size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Unsigned: as a signed long the product overflows for a value from 128 up.
    const uint64_t all = uint64_t{0x0101010101010101} * repeated;
    for (; at + 8 <= size; at += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      // The lowest byte that differs is the lowest nonzero byte of word ^ all.
      uint64_t differs = word ^ all;
      if (differs != 0) return at + static_cast<size_t>(std::countr_zero(differs)) / 8;
    }
  }
  while (at < size && bytes[at] == repeated) ++at;
  return at;
}

inline size_t FindEither(const char* bytes, size_t size, unsigned char a, unsigned char b) {
  return FindEither(reinterpret_cast<const unsigned char*>(bytes), size, a, b);
}

}  // namespace ledgrix
