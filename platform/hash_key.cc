// The process's hash key from the kernel's random numbers.
#include "platform/hash_key.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace ledgrix {
namespace {

// A mixer of full avalanche, for the fallback key.
uint64_t Mix(uint64_t x) {
  // Each step can be undone (xor-shift, odd multiplier), so different inputs give different
  // results; 0 stays 0.
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9;
  x ^= x >> 27;
  x *= 0x94d049bb133111eb;
  return x ^ (x >> 31);
}

HashKey DrawKey() {
  HashKey key;
  unsigned char bytes[16];
  // GRND_NONBLOCK makes the call fail rather than wait for entropy; -1 or a short count falls
  // through to the clocks.
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bytes)) {
    std::memcpy(&key.k0, bytes, 8);
    std::memcpy(&key.k1, bytes + 8, 8);
    return key;
  }
  struct timespec real {
  }, since_boot{};
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_MONOTONIC, &since_boot);
  int on_stack = 0;
  uint64_t clock = static_cast<uint64_t>(real.tv_sec) * 1000000007u + real.tv_nsec;
  key.k0 = Mix(clock ^ reinterpret_cast<uintptr_t>(&on_stack));
  // The shift binds before ^; tv_nsec is below 2^30, so the process id in the upper half does not
  // overlap it.
  key.k1 = Mix((static_cast<uint64_t>(since_boot.tv_nsec) ^ static_cast<uint64_t>(getpid()) << 32) ^
               reinterpret_cast<uintptr_t>(&DrawKey) ^ key.k0);
  return key;
}

}  // namespace

const HashKey& ProcessHashKey() {
  // Initialised once even if threads race here; the others wait until the key is complete.
  static const HashKey key = DrawKey();
  return key;
}

}  // namespace ledgrix
