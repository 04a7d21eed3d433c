// Category names that all share one value of the hash the registries of adjusted names used
// before they were keyed, and random names of the same shape to set beside them: the
// benchmark's exports and the test that the keyed table takes both alike. A keyed hash cannot
// be collided on purpose without its key, which is why these names are made against the
// former, unkeyed one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace colliding_names {

constexpr uint64_t kMultiplier = 0xbf58476d1ce4e5b9;
constexpr uint64_t kStart = 0x9e3779b97f4a7c15;

inline uint64_t Word(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

/// The former hash of a name of 16 bytes: one multiply and shift for each of its two words,
/// a last multiply, and the upper half of the result.
inline uint32_t FormerHash16(std::string_view name) {
  uint64_t h = kStart ^ name.size();
  for (int at = 0; at < 16; at += 8) {
    h = (h ^ Word(name.data() + at)) * kMultiplier;
    h ^= h >> 31;
  }
  h *= kMultiplier;
  return static_cast<uint32_t>(h >> 32);
}

/// The eight bytes after the prefix: printable, and neither a quote (which ends the name),
/// a colon nor a slash (which would bring in other adjustments): each name is only too long.
inline bool Allowed(unsigned char byte) {
  return byte > ' ' && byte < 127 && byte != '"' && byte != ':' && byte != '/';
}

/// The prefix every name begins with: its first word.
constexpr const char kPrefix[] = "Collide-";

/// `count` different names of 16 bytes, kPrefix and eight bytes of Allowed(), that all give
/// FormerHash16 the value `target`. Each round of the former hash can be undone (the
/// multiplier is odd, and h ^ h >> 31 is undone by taking it once more and h >> 62 besides):
/// so from each value the whole sum could have before its upper half was taken, the second
/// word that leads to it is worked out, and kept when its bytes are all allowed (about one in
/// 4,000).
inline std::vector<std::string> Colliding(size_t count, uint32_t target = 0x5eed1e55) {
  uint64_t inverse = kMultiplier;  // Newton's steps double the correct low bits each time
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMultiplier * inverse;
  uint64_t after_first = (kStart ^ 16) ^ Word(kPrefix);
  after_first *= kMultiplier;
  after_first ^= after_first >> 31;
  std::vector<std::string> names;
  names.reserve(count);
  for (uint64_t low = 0; names.size() < count && low <= 0xffffffff; ++low) {
    uint64_t mixed = (uint64_t{target} << 32 | low) * inverse;  // before the last multiply
    uint64_t product = mixed ^ mixed >> 31 ^ mixed >> 62;       // before h ^= h >> 31
    uint64_t word = (product * inverse) ^ after_first;          // h ^ word was multiplied
    if (word & 0x8080808080808080) continue;  // a byte from 128 up: most words end here
    bool allowed = true;
    for (int b = 0; b < 8 && allowed; ++b)
      allowed = Allowed(static_cast<unsigned char>(word >> 8 * b));
    if (!allowed) continue;
    std::string name(kPrefix, 8);
    name.append(8, ' ');
    std::memcpy(name.data() + 8, &word, 8);
    names.push_back(name);
  }
  return names;
}

/// `count` names of the same shape, kPrefix and eight allowed bytes drawn at random from
/// `seed`; different from each other.
inline std::vector<std::string> RandomOfTheSameShape(size_t count, uint64_t seed) {
  std::vector<std::string> names;
  names.reserve(count);
  std::string alphabet;
  for (int b = 0; b < 256; ++b) {
    if (Allowed(static_cast<unsigned char>(b))) alphabet += static_cast<char>(b);
  }
  for (size_t i = 0; i < count; ++i) {
    // The index in the first three of the eight bytes keeps the names different.
    std::string name = kPrefix;
    uint64_t rest = i;
    for (int b = 0; b < 3; ++b, rest /= alphabet.size()) name += alphabet[rest % alphabet.size()];
    for (int b = 3; b < 8; ++b) {
      seed += 0x9e3779b97f4a7c15;  // splitmix64
      uint64_t z = seed;
      z = (z ^ z >> 30) * 0xbf58476d1ce4e5b9;
      z = (z ^ z >> 27) * 0x94d049bb133111eb;
      name += alphabet[(z ^ z >> 31) % alphabet.size()];
    }
    names.push_back(name);
  }
  return names;
}

}  // namespace colliding_names
