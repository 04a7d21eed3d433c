// The secret key of the process's hash tables, so that no export can be written to make its
// names collide.
#pragma once

#include <cstdint>

namespace ledgrix {

/// 128 bits of key.
struct HashKey {
  uint64_t k0 = 0;
  uint64_t k1 = 0;
};

/// The key of this process: drawn from getrandom at the first call, the same from then on.
/// Without getrandom (an old kernel, or no entropy yet at boot) it is made of the clocks,
/// the process id and where the system placed the stack and the program.
const HashKey& ProcessHashKey();

}  // namespace ledgrix
