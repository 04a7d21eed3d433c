// Tables that turn each byte of a single-byte character set into its UTF-8 form, filled once
// from the C library's iconv, for writing an export's texts in UTF-8.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ledgrix {

/// One byte's UTF-8 form, 1 to 4 bytes; U+FFFD when the set does not map the byte.
struct CharsetEntry {
  unsigned char bytes[4];
  unsigned char size;
  bool unmapped;
  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(bytes), size);
  }
};

/// The UTF-8 form of every byte of one single-byte set; each form is exactly one character.
struct CharsetTable {
  std::array<CharsetEntry, 256> entries;
  const CharsetEntry& operator[](unsigned char byte) const { return entries[byte]; }
};

/// Whether a table could be built, and why not.
enum class CharsetStatus {
  kReady,          ///< the table is filled
  kUnknownName,    ///< iconv knows no set of that name
  kNotSingleByte,  ///< some single byte is not a whole character in the set
  kNotAscii,       ///< some byte from 0 to 127 is not the ASCII character of that value
};

/// The code point of a byte that the set does not map.
constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

/// The outcome of BuildCharsetTable.
struct CharsetResult {
  CharsetStatus status = CharsetStatus::kUnknownName;
  /// kNotSingleByte: the first byte that is not a whole character on its own; kNotAscii: the
  /// first byte below 128 that is not its ASCII character.
  unsigned char byte = 0;
  /// kNotAscii: the code point of that byte in the set; kNoCodePoint when it maps none.
  char32_t code_point = 0;
  /// kReady: the table; otherwise unspecified.
  CharsetTable table{};
};

/// Fills the table of the set `name` (any name iconv accepts, in any case) by converting each
/// of the 256 bytes alone to UTF-8. A byte that the set does not map is given U+FFFD and
/// marked unmapped; a byte that is only part of a character (a lead byte of UTF-8 or
/// Shift JIS, a shift byte of a stateful set) refuses the set, and so does a set that does
/// not extend ASCII (ISO646-DE, EBCDIC): the export's quotes, commas, digits and the @ of a
/// slash are ASCII bytes and must stay what they are. An empty name is unknown: it must not
/// mean the locale's set.
CharsetResult BuildCharsetTable(const std::string& name);

}  // namespace ledgrix
