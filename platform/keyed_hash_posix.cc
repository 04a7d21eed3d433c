// The process's hash key from the kernel's random numbers.
#include "platform/keyed_hash.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace ledgrix {
namespace {

// splitmix64: spreads the few bits of the fallback over the whole key.
uint64_t NextMixed(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15);
  z = (z ^ z >> 30) * 0xbf58476d1ce4e5b9;
  z = (z ^ z >> 27) * 0x94d049bb133111eb;
  return z ^ z >> 31;
}

bool FillFromKernel(HashKey& key) {
  unsigned char* at = reinterpret_cast<unsigned char*>(key.words);
  size_t left = sizeof key.words;
  while (left > 0) {
    ssize_t n = getrandom(at, left, GRND_NONBLOCK);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

HashKey DrawKey() {
  HashKey key;
  if (FillFromKernel(key)) return key;
  struct timespec real {
  }, since_boot{};
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_MONOTONIC, &since_boot);
  int on_stack = 0;
  uint64_t clock =
      static_cast<uint64_t>(real.tv_sec) * 1000000007u + static_cast<uint64_t>(real.tv_nsec);
  uint64_t state = clock ^ static_cast<uint64_t>(since_boot.tv_nsec) << 20 ^
                   static_cast<uint64_t>(getpid()) << 40 ^ reinterpret_cast<uintptr_t>(&on_stack) ^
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
