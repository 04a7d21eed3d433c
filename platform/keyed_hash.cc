// The multilinear hash of short texts under the process's key; the key's random numbers come
// from the file of each system.
#include "platform/keyed_hash.h"

#include <cstring>

#include "platform/hash_key_source.h"

namespace ledgrix {
namespace {

// The 0 to 7 bytes after the last whole 8, little-endian, loaded in pieces of a fixed size
// that may overlap (no loop over the bytes): two 4-byte loads, or the first, middle and last
// byte of a shorter rest.
uint64_t Rest(const char* p, size_t left) {
  if (left >= 4) {
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + left - 4, 4);
    return uint64_t{low} | uint64_t{high} << 8 * (left - 4);
  }
  if (left == 0) return 0;
  auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])} << 8 * i; };
  return byte(0) | byte(left / 2) | byte(left - 1);
}

// splitmix64: spreads the few bits of the fallback's seed over the whole key.
uint64_t NextMixed(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15);
  z = (z ^ z >> 30) * 0xbf58476d1ce4e5b9;
  z = (z ^ z >> 27) * 0x94d049bb133111eb;
  return z ^ z >> 31;
}

HashKey DrawKey() {
  HashKey key;
  if (FillFromSystemRandom(key)) return key;
  uint64_t state = FallbackSeed();
  for (uint64_t& word : key.words) word = NextMixed(state);
  return key;
}

}  // namespace

const HashKey& ProcessHashKey() {
  static const HashKey key = DrawKey();
  return key;
}

uint32_t KeyedHash(const HashKey& key, std::string_view bytes) {
  constexpr size_t kPieces = HashKey::kWords - 2;
  const uint64_t* piece_words = key.words + 2;
  uint64_t sum = key.words[0] + key.words[1] * bytes.size();
  const char* p = bytes.data();
  size_t left = bytes.size();
  size_t place = 0;
  // Eight bytes are two pieces.
  for (; left >= 8; p += 8, left -= 8, place = (place + 2) % kPieces) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    sum += piece_words[place] * (word & 0xffffffff) + piece_words[place + 1] * (word >> 32);
  }
  if (left > 0) {
    uint64_t word = Rest(p, left);
    sum += piece_words[place] * (word & 0xffffffff) + piece_words[place + 1] * (word >> 32);
  }
  return static_cast<uint32_t>(sum >> 32);
}

}  // namespace ledgrix
