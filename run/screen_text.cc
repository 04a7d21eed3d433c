// The shell's $'...' form for names and values that hold control bytes, and the reports that
// quote the files' own bytes as a terminal shows them.
#include "run/screen_text.h"

namespace ledgrix {
namespace {

bool IsControl(unsigned char byte) { return byte < 32 || byte == 127; }

void AppendOctal(std::string& shown, unsigned char byte) {
  shown += '\\';
  shown += static_cast<char>('0' + (byte >> 6));
  shown += static_cast<char>('0' + ((byte >> 3) & 7));
  shown += static_cast<char>('0' + (byte & 7));
}

std::string DollarQuoted(std::string_view text) {
  std::string shown = "$'";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\'':
        shown += "\\'";
        break;
      case '\\':
        shown += "\\\\";
        break;
      default:
        if (IsControl(byte)) {
          AppendOctal(shown, byte);
        } else {
          shown += c;
        }
    }
  }
  shown += '\'';
  return shown;
}

}  // namespace

bool HoldsControlByte(std::string_view text) {
  for (char c : text) {
    if (IsControl(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

std::string ShownName(std::string_view name, bool quoted) {
  if (HoldsControlByte(name)) return DollarQuoted(name);
  std::string shown(name);
  return quoted ? "\"" + shown + "\"" : shown;
}

std::string ShownValue(std::string_view value, bool quoted) {
  if (value.size() <= kShownValueBytes) return ShownName(value, quoted);
  // Back to the start of a UTF-8 character that the cut would split (at most three
  // continuation bytes), so that the terminal gets no half character.
  size_t cut = kShownValueBytes;
  while (cut > kShownValueBytes - 3 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
    --cut;
  return ShownName(std::string(value.substr(0, cut)) + "...", quoted);
}

std::string ShownOnTerminal(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (IsControl(byte) && byte != '\t' && byte != '\n' && byte != '\r') {
      AppendOctal(shown, byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace ledgrix
