// Where each system's build draws the hash key from: its random numbers, and for want of them a
// seed made of what differs from run to run. platform/keyed_hash.cc makes the key of them.
#pragma once

#include <cstdint>

#include "platform/keyed_hash.h"

namespace ledgrix {

/// Fills `key` from the system's generator of random numbers; false when it gives none.
bool FillFromSystemRandom(HashKey& key);

/// A seed for the fallback key: the clocks, the process id and where the system placed the
/// stack and the program, mixed into one word.
uint64_t FallbackSeed();

}  // namespace ledgrix
