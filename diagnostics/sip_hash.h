// SipHash, a keyed hash of short texts: without the key, no one can write texts that share a
// hash, which keeps the registries' table fast on any export.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/hash_key.h"

namespace ledgrix {
namespace sip {

inline uint64_t Rotate(uint64_t x, int bits) { return x << bits | x >> (64 - bits); }

struct State {
  uint64_t v0, v1, v2, v3;
  void Round() {
    v0 += v1;
    v1 = Rotate(v1, 13) ^ v0;
    v0 = Rotate(v0, 32);
    v2 += v3;
    v3 = Rotate(v3, 16) ^ v2;
    v0 += v3;
    v3 = Rotate(v3, 21) ^ v0;
    v2 += v1;
    v1 = Rotate(v1, 17) ^ v2;
    v2 = Rotate(v2, 32);
  }
};

}  // namespace sip

/// SipHash with `C` rounds per 8 bytes and `D` rounds at the end, its words read little-endian
/// as the machine stores them (x86-64, AArch64): SipHash-1-3 for the registries; SipHash-2-4,
/// the one with published test values, checks the rounds.
template <int C, int D>
uint64_t SipHash(const HashKey& key, std::string_view bytes) {
  sip::State s{key.k0 ^ 0x736f6d6570736575, key.k1 ^ 0x646f72616e646f6d,
               key.k0 ^ 0x6c7967656e657261, key.k1 ^ 0x7465646279746573};
  auto take = [&s](uint64_t word) {
    s.v3 ^= word;
    for (int i = 0; i < C; ++i) s.Round();
    s.v0 ^= word;
  };
  const char* p = bytes.data();
  size_t left = bytes.size();
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    take(word);
  }
  uint64_t last = uint64_t{bytes.size() & 0xff} << 56;
  for (size_t i = 0; i < left; ++i) last |= uint64_t{static_cast<unsigned char>(p[i])} << 8 * i;
  take(last);
  s.v2 ^= 0xff;
  for (int i = 0; i < D; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace ledgrix
