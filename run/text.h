// The byte string of at most 255 bytes that every field of a conversion is held in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "run/char_text.h"

namespace ledgrix {

/// The characters the readers and the converters look for.
constexpr unsigned char kQuote = 34;
constexpr unsigned char kComma = 44;
constexpr unsigned char kSpace = 32;
/// The end mark: what a character read yields at the end of the data; a byte 26 in the data
/// stops the line reads and the end test.
constexpr unsigned char kEndMark = 26;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;

/// A string of 0 to 255 bytes of any value, stored inline: no heap. Copying copies the used
/// bytes only (the copy constructor is the class's own, so the type is not trivially
/// copyable). Storing more than 255 bytes keeps the first 255.
class Text {
 public:
  static constexpr int kMax = 255;

  Text() = default;
  /// The first 255 bytes of `bytes`.
  explicit Text(std::string_view bytes) { Assign(bytes); }
  /// A one-character text.
  static Text Char(unsigned char c) {
    Text t;
    t.SetChar(c);
    return t;
  }

  Text(const Text& other) { CopyFrom(other); }
  Text& operator=(const Text& other) {
    CopyFrom(other);
    return *this;
  }

  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const unsigned char* data() const { return bytes_; }
  unsigned char operator[](int i) const { return bytes_[i]; }
  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_), size_);
  }

  void Clear() { size_ = 0; }
  void SetChar(unsigned char c) {
    bytes_[0] = c;
    size_ = 1;
  }
  void Assign(std::string_view bytes) {
    size_ = static_cast<uint8_t>(bytes.size() < kMax ? bytes.size() : kMax);
    if (size_ > 0) std::memcpy(bytes_, bytes.data(), size_);  // an empty view may be null
  }
  /// Appends one byte unless the text is full.
  void Append(unsigned char c) {
    if (size_ < kMax) bytes_[size_++] = c;
  }
  /// Appends as much of `bytes` as fits.
  void Append(std::string_view bytes) {
    size_t room = kMax - size_;
    size_t n = bytes.size() < room ? bytes.size() : room;
    if (n > 0) std::memcpy(bytes_ + size_, bytes.data(), n);
    size_ = static_cast<uint8_t>(size_ + n);
  }
  void Append(const Text& other) { Append(other.view()); }
  /// Appends the character, if any, unless the text is full.
  void Append(CharText c) {
    if (!c.empty()) Append(c.Byte());
  }
  /// Puts `c` in front, keeping the first 255 bytes: JoinText(Text::Char(c), *this) in
  /// place.
  void Prepend(unsigned char c) {
    int kept = size_ < kMax ? size_ : kMax - 1;
    std::memmove(bytes_ + 1, bytes_, static_cast<size_t>(kept));
    bytes_[0] = c;
    size_ = static_cast<uint8_t>(kept + 1);
  }
  /// Puts `c` in place of the byte at index `i` (0-based, below size()).
  void Replace(int i, unsigned char c) { bytes_[i] = c; }
  /// Keeps the first `n` bytes (n between 0 and size()).
  void Truncate(int n) { size_ = static_cast<uint8_t>(n); }

  /// True when the text is exactly the one character `c`.
  bool Is(unsigned char c) const { return size_ == 1 && bytes_[0] == c; }

 private:
  void CopyFrom(const Text& other) {
    size_ = other.size_;
    std::memcpy(bytes_, other.bytes_, size_);
  }

  uint8_t size_ = 0;
  unsigned char bytes_[kMax];
};

/// The characters from `start` on (1-based), at most `count` of them. A start below 1 counts
/// as 1, a start beyond the end gives the empty text, a negative count counts as 0.
Text Substring(const Text& text, int start, int count);

/// Substring of bytes that need not be a text, by the same rules, as a view into them.
inline std::string_view SubstringView(std::string_view text, int start, int count) {
  if (start < 1) start = 1;
  if (count < 0) count = 0;
  int size = static_cast<int>(text.size());
  if (start > size) return {};
  return text.substr(start - 1, count < size - start + 1 ? count : size - start + 1);
}

/// `a` followed by `b`, cut to 255 bytes.
Text JoinText(const Text& a, const Text& b);

/// Negative, zero or positive as `a` is smaller than, equal to or greater than `b`: bytes
/// compared unsigned from the left, a text before every longer text that begins with it.
int CompareText(const Text& a, const Text& b);

inline bool operator==(const Text& a, const Text& b) { return CompareText(a, b) == 0; }

}  // namespace ledgrix
