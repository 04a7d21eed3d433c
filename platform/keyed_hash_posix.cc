// The process's hash key from the kernel's random numbers.
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/hash_key_source.h"

namespace ledgrix {

bool FillFromSystemRandom(HashKey& key) {
  unsigned char* at = reinterpret_cast<unsigned char*>(key.words);
  size_t left = sizeof key.words;
  // The key is 528 bytes, and getrandom may return fewer than asked above 256, so the loop fetches
  // the rest.
  while (left > 0) {
    ssize_t n = getrandom(at, left, GRND_NONBLOCK);
    if (n < 0 && errno == EINTR) continue;
    // On failure the key may already be partly filled.
    if (n <= 0) return false;
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

uint64_t FallbackSeed() {
  struct timespec real {
  }, since_boot{};
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_MONOTONIC, &since_boot);
  int on_stack = 0;
  // Nanoseconds stay below the factor, so different readings give different sums.
  uint64_t clock =
      static_cast<uint64_t>(real.tv_sec) * 1000000007u + static_cast<uint64_t>(real.tv_nsec);
  // Shifts bind before ^: the nanoseconds, below 2^30, land in bits 20 to 49.
  return clock ^ static_cast<uint64_t>(since_boot.tv_nsec) << 20 ^
         static_cast<uint64_t>(getpid()) << 40 ^ reinterpret_cast<uintptr_t>(&on_stack) ^
         reinterpret_cast<uintptr_t>(&FallbackSeed) << 7;
}

}  // namespace ledgrix
