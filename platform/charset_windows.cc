// The byte-to-UTF-8 tables of the single-byte code pages that MYM's exports were written in,
// made by the system's MultiByteToWideChar one byte at a time.
#include "platform/charset.h"

#include <windows.h>

#include <cstring>
#include <string_view>

namespace ledgrix {
namespace {

constexpr unsigned char kReplacement[] = {0xEF, 0xBF, 0xBD};  // U+FFFD

// The names the program takes, each with its code page; 0 for a set of more than one byte,
// with the first byte that begins a longer character there (as Linux's iconv finds it).
struct NamedSet {
  std::string_view name;
  UINT code_page;
  unsigned char first_partial = 0;
};
constexpr NamedSet kSets[] = {
    {"CP437", 437},         {"IBM437", 437},        {"CP850", 850},        {"IBM850", 850},
    {"CP1252", 1252},       {"WINDOWS-1252", 1252}, {"ISO-8859-1", 28591}, {"LATIN1", 28591},
    {"ISO-8859-15", 28605}, {"LATIN-9", 28605},     {"KOI8-R", 20866},     {"UTF-8", 0, 0xC2},
    {"SHIFT_JIS", 0, 0x81}, {"UTF-16", 0, 0x00},
};

// The bytes that code page 1252 leaves undefined: Windows gives them the control characters
// of the same value, the C library of Linux gives them none; the table follows Linux.
bool UndefinedIn1252(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

bool SameNameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// The UTF-8 form of one code point below U+10000 (a single-byte set holds no other).
void Encode(char16_t code, CharsetEntry& entry) {
  if (code < 0x80) {
    entry.bytes[0] = static_cast<unsigned char>(code);
    entry.size = 1;
  } else if (code < 0x800) {
    entry.bytes[0] = static_cast<unsigned char>(0xC0 | code >> 6);
    entry.bytes[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    entry.size = 2;
  } else {
    entry.bytes[0] = static_cast<unsigned char>(0xE0 | code >> 12);
    entry.bytes[1] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    entry.bytes[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    entry.size = 3;
  }
  entry.unmapped = false;
}

void Unmapped(CharsetEntry& entry) {
  std::memcpy(entry.bytes, kReplacement, sizeof kReplacement);
  entry.size = sizeof kReplacement;
  entry.unmapped = true;
}

void FillTable(UINT code_page, CharsetTable& table) {
  for (int b = 0; b < 256; ++b) {
    unsigned char byte = static_cast<unsigned char>(b);
    CharsetEntry& entry = table.entries[byte];
    char in = static_cast<char>(byte);
    wchar_t out[4];
    int made = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, &in, 1, out, 4);
    // A byte that is no character, or becomes a surrogate or several, has no place here.
    bool one = made == 1 && (out[0] < 0xD800 || out[0] > 0xDFFF);
    if (!one || (code_page == 1252 && UndefinedIn1252(byte))) {
      Unmapped(entry);
    } else {
      Encode(static_cast<char16_t>(out[0]), entry);
    }
  }
}

}  // namespace

CharsetResult BuildCharsetTable(const std::string& name) {
  CharsetResult result;
  for (const NamedSet& set : kSets) {
    if (!SameNameWithoutCase(name, set.name)) continue;
    if (set.code_page == 0) {
      result.status = CharsetStatus::kNotSingleByte;
      result.byte = set.first_partial;
      return result;
    }
    result.status = CharsetStatus::kReady;
    FillTable(set.code_page, result.table);
    return result;
  }
  return result;
}

}  // namespace ledgrix
