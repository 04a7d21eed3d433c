// The current character of a conversion: one byte, or none where a step ran off the line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ledgrix {

/// A text of at most one character: a byte, or none (a line-mode step beyond the end of
/// RecordLine). Held as one number, so that testing it against a character, as every step
/// of a converter does, is one comparison.
class CharText {
 public:
  CharText() = default;
  explicit CharText(unsigned char c) : value_(c) {}
  /// The first byte of `one`, or none when it is empty.
  explicit CharText(std::string_view one)
      : value_(one.empty() ? kNone : static_cast<unsigned char>(one[0])) {}

  bool empty() const { return value_ == kNone; }
  /// True when the text is exactly the one character `c`.
  bool Is(unsigned char c) const { return value_ == c; }
  /// The character; only for a text that is not empty.
  unsigned char Byte() const { return static_cast<unsigned char>(value_); }
  /// The text as bytes: one or none.
  std::string_view view() const {
    if (empty()) return {};
    return std::string_view(&kAllBytes[Byte()], 1);
  }

  void SetChar(unsigned char c) { value_ = c; }
  void Clear() { value_ = kNone; }

  bool operator==(const CharText&) const = default;

 private:
  static constexpr int16_t kNone = -1;
  // Every byte value at its own index, for view().
  static constexpr std::array<char, 256> kAllBytes = [] {
    std::array<char, 256> bytes{};
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    return bytes;
  }();

  int16_t value_ = kNone;
};

}  // namespace ledgrix
