// A hash of short texts under a key drawn afresh in each run, so that no export can be
// written to make its names share hash values: the registries' table stays fast on any input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ledgrix {

/// The key: one random 64-bit word for the start, one for the length, and one for each
/// 4 bytes of a text of up to 256 bytes (a Text holds at most 255).
struct HashKey {
  static constexpr size_t kWords = 2 + 256 / 4;
  uint64_t words[kWords] = {};
};

/// The key of this process: drawn from getrandom at the first call, the same from then on.
/// Without getrandom (an old kernel, or no entropy yet at boot) it is made from the clocks,
/// the process id and where the system placed the stack and the program.
const HashKey& ProcessHashKey();

/// The multilinear hash of `bytes`: the start word, plus the length times its word, plus each
/// 4-byte piece of the text (little-endian, the last one filled up with zeros) times the word
/// of its place, all modulo 2^64; the upper 32 bits of that sum. For random words this family
/// is strongly universal (Lemire and Kaser, "Strongly universal string hashing is fast",
/// 2014): whatever two different texts are given, they share a value with chance 2^-32, and
/// the bits of the value are evenly spread, however the texts were chosen, as long as that was
/// without the key. Texts beyond 256 bytes take the words of their places again from the start
/// and lose that guarantee.
uint32_t KeyedHash(const HashKey& key, std::string_view bytes);

}  // namespace ledgrix
