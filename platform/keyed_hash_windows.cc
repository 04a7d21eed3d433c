// The process's hash key from the system's random numbers.
#include <windows.h>

#include "platform/hash_key_source.h"
// After windows.h, which it needs.
#include <bcrypt.h>

namespace ledgrix {

bool FillFromSystemRandom(HashKey& key) {
  return BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(key.words), sizeof key.words,
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

uint64_t FallbackSeed() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  int on_stack = 0;
  return static_cast<uint64_t>(counter.QuadPart) ^
         (uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) * 1000000007u ^
         uint64_t { GetCurrentProcessId() } << 40 ^ reinterpret_cast<uintptr_t>(&on_stack) ^
         reinterpret_cast<uintptr_t>(&FallbackSeed) << 7;
}

}  // namespace ledgrix
