// The process's hash key from the system's random numbers.
#include "platform/keyed_hash.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

namespace ledgrix {
namespace {

// splitmix64: spreads the few bits of the fallback over the whole key.
uint64_t NextMixed(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15);
  z = (z ^ z >> 30) * 0xbf58476d1ce4e5b9;
  z = (z ^ z >> 27) * 0x94d049bb133111eb;
  return z ^ z >> 31;
}

HashKey DrawKey() {
  HashKey key;
  if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(key.words), sizeof key.words,
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0) {
    return key;
  }
  // Without the system's generator: the clock, the process and where the system placed the
  // stack and the program.
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  int on_stack = 0;
  uint64_t state = static_cast<uint64_t>(counter.QuadPart) ^
                   (uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) * 1000000007u ^
                   uint64_t { GetCurrentProcessId() } << 40 ^
                   reinterpret_cast<uintptr_t>(&on_stack) ^
                   reinterpret_cast<uintptr_t>(&DrawKey) << 7;
  for (uint64_t& word : key.words) word = NextMixed(state);
  return key;
}

}  // namespace

const HashKey& ProcessHashKey() {
  static const HashKey key = DrawKey();
  return key;
}

}  // namespace ledgrix
