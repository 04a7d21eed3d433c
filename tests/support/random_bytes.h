// Random buffers for the tests of the word-wide byte scans: the bytes a scan looks for, placed
// densely or sparsely among bytes right beside them in value, at every alignment, each buffer
// at the end of an allocation of its own so that AddressSanitizer sees a read past its end.
// Fixed seeds: every run tries the same buffers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace ledgrix::testing {

/// How often a byte looked for stands in a buffer: one byte in `one_in` (0: never).
struct Density {
  const char* name;
  unsigned one_in;
};
inline constexpr Density kDensities[] = {{"none", 0}, {"sparse", 61}, {"dense", 2}, {"all", 1}};

/// The lengths tried: each up to five words of eight and three rounds of sixteen and a few
/// beyond, then lengths about a line's 255 bytes and a block of 4096.
inline std::vector<size_t> ScanSizes() {
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 80; ++n) sizes.push_back(n);
  for (size_t n : {95, 96, 97, 127, 128, 129, 254, 255, 256, 257, 300, 1000, 4097})
    sizes.push_back(n);
  return sizes;
}
inline const std::vector<size_t> kSizes = ScanSizes();

class RandomBytes {
 public:
  explicit RandomBytes(uint64_t seed) : engine_(seed) {}

  unsigned Below(unsigned n) { return static_cast<unsigned>(engine_() % n); }

  /// A byte beside `value`: one below or above it, or it with its lowest or its highest bit
  /// changed; never `value` itself.
  unsigned char Near(unsigned char value) {
    switch (Below(4)) {
      case 0:
        return static_cast<unsigned char>(value - 1);
      case 1:
        return static_cast<unsigned char>(value + 1);
      case 2:
        return static_cast<unsigned char>(value ^ 1);
      default:
        return static_cast<unsigned char>(value ^ 0x80);
    }
  }

  /// `size` bytes, each one of `sought` with the chance of `density`; every other byte is
  /// none of them: half the time any byte, half the time a byte beside one of them.
  std::vector<unsigned char> Sought(size_t size, const std::vector<unsigned char>& sought,
                                    Density density) {
    auto is_sought = [&](unsigned char c) {
      return std::find(sought.begin(), sought.end(), c) != sought.end();
    };
    std::vector<unsigned char> bytes(size);
    for (unsigned char& c : bytes) {
      if (density.one_in != 0 && Below(density.one_in) == 0) {
        c = sought[Below(static_cast<unsigned>(sought.size()))];
        continue;
      }
      do {
        c = Below(2) == 0 ? static_cast<unsigned char>(Below(256))
                          : Near(sought[Below(static_cast<unsigned>(sought.size()))]);
      } while (is_sought(c));
    }
    return bytes;
  }

 private:
  std::mt19937_64 engine_;
};

/// `bytes` at `offset` into an allocation that ends right behind them: the offset sets their
/// alignment (the allocation's own is 16), and a read or write past the last byte is one
/// past the allocation. The bytes before them hold 0xA5.
class ExactBuffer {
 public:
  ExactBuffer(size_t offset, const std::vector<unsigned char>& bytes)
      : storage_(new unsigned char[offset + bytes.size()]), offset_(offset), size_(bytes.size()) {
    std::memset(storage_.get(), 0xA5, offset);
    if (!bytes.empty()) std::memcpy(data(), bytes.data(), bytes.size());
  }
  unsigned char* data() { return storage_.get() + offset_; }
  const unsigned char* data() const { return storage_.get() + offset_; }
  std::vector<unsigned char> bytes() const { return {data(), data() + size_}; }
  /// True when the bytes before `data()` still hold 0xA5.
  bool FrontUntouched() const {
    return std::all_of(storage_.get(), storage_.get() + offset_,
                       [](unsigned char c) { return c == 0xA5; });
  }

 private:
  std::unique_ptr<unsigned char[]> storage_;
  size_t offset_;
  size_t size_;
};

}  // namespace ledgrix::testing
