// The byte-to-UTF-8 tables of single-byte character sets, made by iconv one byte at a time.
#include "platform/charset.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>

namespace ledgrix {
namespace {

constexpr unsigned char kReplacement[] = {0xEF, 0xBF, 0xBD};  // U+FFFD

// The number of characters in well-formed UTF-8: the bytes that are not continuation bytes.
int CharacterCount(const unsigned char* bytes, size_t size) {
  int count = 0;
  for (size_t i = 0; i < size; ++i) count += (bytes[i] & 0xC0) != 0x80;
  return count;
}

enum class ByteOutcome { kCharacter, kUnmapped, kPartial };

// Converts the byte alone, with the converter back in its initial state before and after, so
// that a stateful set cannot carry a shift from one byte into the next.
ByteOutcome ConvertByte(iconv_t cd, unsigned char byte, CharsetEntry& entry) {
  char in = static_cast<char>(byte);
  char* in_at = &in;
  size_t in_left = 1;
  char out[16];
  char* out_at = out;
  size_t out_left = sizeof out;
  size_t done = iconv(cd, &in_at, &in_left, &out_at, &out_left);
  int error = errno;
  // Hands on a character held back for a combining mark that might follow (CP1255, TCVN).
  size_t flushed = iconv(cd, nullptr, nullptr, &out_at, &out_left);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (done == static_cast<size_t>(-1)) {
    return error == EILSEQ ? ByteOutcome::kUnmapped : ByteOutcome::kPartial;
  }
  size_t size = static_cast<size_t>(out_at - out);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(out);
  // A byte that gives no character (a shift byte) or more than one is not a character of its
  // own; the report's columns count one character per byte.
  if (flushed == static_cast<size_t>(-1) || size > sizeof entry.bytes ||
      CharacterCount(bytes, size) != 1) {
    return ByteOutcome::kPartial;
  }
  std::memcpy(entry.bytes, bytes, size);
  entry.size = static_cast<unsigned char>(size);
  entry.unmapped = false;
  return ByteOutcome::kCharacter;
}

// The code point of one well-formed UTF-8 character.
char32_t CodePointOf(const CharsetEntry& entry) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = entry.bytes[0] & kLeadBits[entry.size];
  for (int i = 1; i < entry.size; ++i) code = code << 6 | (entry.bytes[i] & 0x3F);
  return code;
}

// Whether each byte below 128 is its ASCII character; refuses the set at the first that is not.
void CheckExtendsAscii(CharsetResult& result) {
  for (int b = 0; b < 128; ++b) {
    const CharsetEntry& entry = result.table.entries[b];
    char32_t code = entry.unmapped ? kNoCodePoint : CodePointOf(entry);
    if (code == static_cast<char32_t>(b)) continue;
    result.status = CharsetStatus::kNotAscii;
    result.byte = static_cast<unsigned char>(b);
    result.code_point = code;
    return;
  }
}

}  // namespace

CharsetResult BuildCharsetTable(const std::string& name) {
  CharsetResult result;
  if (name.empty()) return result;
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return result;
  result.status = CharsetStatus::kReady;
  for (int b = 0; b < 256; ++b) {
    unsigned char byte = static_cast<unsigned char>(b);
    CharsetEntry& entry = result.table.entries[byte];
    ByteOutcome outcome = ConvertByte(cd, byte, entry);
    if (outcome == ByteOutcome::kPartial) {
      result.status = CharsetStatus::kNotSingleByte;
      result.byte = byte;
      break;
    }
    if (outcome == ByteOutcome::kUnmapped) {
      std::memcpy(entry.bytes, kReplacement, sizeof kReplacement);
      entry.size = sizeof kReplacement;
      entry.unmapped = true;
    }
  }
  iconv_close(cd);
  if (result.status == CharsetStatus::kReady) CheckExtendsAscii(result);
  return result;
}

}  // namespace ledgrix
