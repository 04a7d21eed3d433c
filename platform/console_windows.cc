// The Windows console: what its input records answer, its text output, its modes.
#include "platform/console_windows.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace ledgrix {
namespace {

constexpr DWORD kAltKeys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrlKeys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// The keys without a character that answer with a code: the function keys and the cursor
// and editing keys, of the cursor block or of the number pad without Num Lock (VK_CLEAR is
// its 5).
bool GivesCode(WORD virtual_key) {
  return (virtual_key >= VK_F1 && virtual_key <= VK_F24) ||
         (virtual_key >= VK_PRIOR && virtual_key <= VK_DOWN) || virtual_key == VK_INSERT ||
         virtual_key == VK_DELETE || virtual_key == VK_CLEAR;
}

// A key of the number pad, with Num Lock or without: with Alt held, it types a digit of a
// character's number, not a key of its own.
bool IsNumberPadKey(const KEY_EVENT_RECORD& key) {
  WORD vk = key.wVirtualKeyCode;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return true;
  bool cursor_key = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_CLEAR;
  return cursor_key && !(key.dwControlKeyState & ENHANCED_KEY);
}

// The first byte of the UTF-8 form of `c`; kNoKey for the second half of a surrogate pair,
// whose first half already answered.
int FirstUtf8Byte(wchar_t c) {
  unsigned unit = static_cast<unsigned>(c);
  if (unit < 0x80) return static_cast<int>(unit);
  if (unit < 0x800) return 0xC0 | static_cast<int>(unit >> 6);
  if (unit >= 0xDC00 && unit <= 0xDFFF) return kNoKey;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    unsigned code_point = 0x10000 + ((unit - 0xD800) << 10);
    return 0xF0 | static_cast<int>(code_point >> 18);
  }
  return 0xE0 | static_cast<int>(unit >> 12);
}

// How many bytes at the end of `text` begin a character that the next write completes.
size_t IncompleteTail(std::string_view text) {
  size_t limit = std::min<size_t>(3, text.size());
  for (size_t back = 1; back <= limit; ++back) {
    unsigned char byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    size_t length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// Per console stream: the first bytes of a character that the last write split.
struct ConsoleStream {
  DWORD handle_id;
  int is_console = -1;  // unknown until first asked
  std::string carried;
};
ConsoleStream console_streams[] = {{STD_OUTPUT_HANDLE, -1, {}}, {STD_ERROR_HANDLE, -1, {}}};

ConsoleStream& StreamOf(StandardStream stream) {
  return console_streams[stream == StandardStream::kOutput ? 0 : 1];
}

// The most UTF-16 units given to one WriteConsoleW: older consoles refuse large writes.
constexpr size_t kConsoleChunk = 8192;

bool WriteUnits(HANDLE console, const std::wstring& units, DWORD& error) {
  size_t done = 0;
  while (done < units.size()) {
    size_t count = std::min(kConsoleChunk, units.size() - done);
    // A surrogate pair stays in one write.
    if (done + count < units.size() && units[done + count - 1] >= 0xD800 &&
        units[done + count - 1] <= 0xDBFF)
      --count;
    DWORD written = 0;
    if (!WriteConsoleW(console, units.data() + done, static_cast<DWORD>(count), &written,
                       nullptr)) {
      error = GetLastError();
      return false;
    }
    if (written == 0) {
      error = ERROR_WRITE_FAULT;
      return false;
    }
    done += written;
  }
  return true;
}

// The output mode the standard output's console had before its escapes were turned on.
DWORD saved_output_mode = 0;
std::atomic<bool> output_mode_changed{false};

}  // namespace

int KeyOfRecord(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return kNoKey;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  wchar_t c = key.uChar.UnicodeChar;
  if (!key.bKeyDown) return key.wVirtualKeyCode == VK_MENU && c != 0 ? FirstUtf8Byte(c) : kNoKey;
  DWORD state = key.dwControlKeyState;
  // Right Alt with Ctrl is AltGr, which types characters.
  bool alt_alone = (state & kAltKeys) && !(state & kCtrlKeys);
  if (alt_alone && IsNumberPadKey(key)) return kNoKey;
  if (c != 0 && !alt_alone) return FirstUtf8Byte(c);
  if (c != 0 || GivesCode(key.wVirtualKeyCode)) return state & ENHANCED_KEY ? 0xE0 : 0;
  return kNoKey;
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool IsConsoleStream(StandardStream stream) {
  ConsoleStream& s = StreamOf(stream);
  if (s.is_console < 0) s.is_console = IsConsole(GetStdHandle(s.handle_id)) ? 1 : 0;
  return s.is_console == 1;
}

bool WriteConsoleText(StandardStream stream, std::string_view bytes, DWORD& error) {
  ConsoleStream& s = StreamOf(stream);
  std::string text = s.carried;
  text.append(bytes);
  size_t whole = text.size() - IncompleteTail(text);
  s.carried.assign(text, whole);
  if (whole == 0) return true;
  int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(whole), nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(whole), wide.data(), units);
  return WriteUnits(GetStdHandle(s.handle_id), wide, error);
}

bool StandardOutputTakesEscapes() {
  static const bool takes = [] {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    if (!IsConsole(out) || !GetConsoleMode(out, &mode)) return false;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    if (!SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    saved_output_mode = mode;
    output_mode_changed = true;
    return true;
  }();
  return takes;
}

void RestoreConsoleOutput() {
  if (output_mode_changed.exchange(false))
    SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), saved_output_mode);
}

void SetStandardStreamsBinary() {
  for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

}  // namespace ledgrix
