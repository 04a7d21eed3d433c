// Keys and the interrupt on Windows: the key of each kind of console input record; piped keys,
// Ctrl-C and Ctrl-Break through the console's control handler; and, when the tests run in a
// console (under Wine: on a pseudo-terminal), keys put into the console's input.
#include "platform/terminal_windows.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/failure.h"
#include "gtest/gtest.h"
#include "platform/terminal.h"

namespace ledgrix {
namespace {

// Starts from a zeroed record, so the scan code and all else not set here stays 0. EventType has
// to be KEY_EVENT for the KeyEvent member of the union to be the one that counts.
INPUT_RECORD KeyRecord(bool down, WORD virtual_key, wchar_t c, DWORD state = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = c;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

INPUT_RECORD Press(WORD virtual_key, wchar_t c, DWORD state = 0) {
  return KeyRecord(true, virtual_key, c, state);
}

struct KeyCase {
  const char* what;
  INPUT_RECORD record;
  int key;
};

// Enhanced keys tell the two blocks apart: VK_UP with ENHANCED_KEY is the cursor block's and gives
// 0xE0, without it the number pad's and gives 0. Characters beyond ASCII answer with the first
// byte of their UTF-8 form: U+00E9 is C3 A9, so 0xC3; U+20AC is E2 82 AC, so 0xE2. A surrogate
// pair arrives as two records; the first half answers 0xF0 and the second nothing, which keeps it
// one key. Alt with number pad digits composes a character that comes only with Alt's release, so
// the digits themselves give kNoKey.
TEST(KeyOfRecord, AnswersEachPressWithOneKeyAndNothingElseWithAKey) {
  INPUT_RECORD mouse{};
  mouse.EventType = MOUSE_EVENT;
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  const KeyCase cases[] = {
      {"y", Press('Y', L'y'), 'y'},
      {"Shift-Y", Press('Y', L'Y', SHIFT_PRESSED), 'Y'},
      {"the release of y", KeyRecord(false, 'Y', L'y'), kNoKey},
      {"Enter", Press(VK_RETURN, L'\r'), 13},
      {"Escape", Press(VK_ESCAPE, 27), 27},
      {"Ctrl-Z", Press('Z', 26, LEFT_CTRL_PRESSED), 26},
      {"Ctrl-C with processed input off", Press('C', 3, LEFT_CTRL_PRESSED), 3},
      {"F1", Press(VK_F1, 0), 0},
      {"Shift-F6, whose second code is Y", Press(VK_F6, 0, SHIFT_PRESSED), 0},
      {"F12", Press(VK_F12, 0), 0},
      {"Up of the cursor block", Press(VK_UP, 0, ENHANCED_KEY), 0xE0},
      {"Delete of the cursor block", Press(VK_DELETE, 0, ENHANCED_KEY), 0xE0},
      {"Up of the number pad without Num Lock", Press(VK_UP, 0), 0},
      {"5 of the number pad without Num Lock", Press(VK_CLEAR, 0), 0},
      {"Alt-Y", Press('Y', L'y', LEFT_ALT_PRESSED), 0},
      {"AltGr-Q typing @", Press('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), '@'},
      {"Shift alone", Press(VK_SHIFT, 0, SHIFT_PRESSED), kNoKey},
      {"Ctrl alone", Press(VK_CONTROL, 0, LEFT_CTRL_PRESSED), kNoKey},
      {"Caps Lock", Press(VK_CAPITAL, 0, CAPSLOCK_ON), kNoKey},
      {"a dead key", Press(VK_OEM_7, 0), kNoKey},
      {"the Windows key", Press(VK_LWIN, 0, ENHANCED_KEY), kNoKey},
      {"e acute", Press('E', L'\u00e9'), 0xC3},
      {"the euro sign", Press('E', L'\u20ac', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), 0xE2},
      {"the first half of U+1F600", Press(0, static_cast<wchar_t>(0xD83D)), 0xF0},
      {"the second half of U+1F600", Press(0, static_cast<wchar_t>(0xDE00)), kNoKey},
      {"Alt with 1 of the number pad", Press(VK_NUMPAD1, 0, LEFT_ALT_PRESSED), kNoKey},
      {"Alt with End of the number pad", Press(VK_END, 0, LEFT_ALT_PRESSED), kNoKey},
      {"Alt with End of the cursor block", Press(VK_END, 0, LEFT_ALT_PRESSED | ENHANCED_KEY), 0xE0},
      {"the release of Alt after Alt 0233", KeyRecord(false, VK_MENU, L'\u00e9'), 0xC3},
      {"the release of Alt after Alt-Y", KeyRecord(false, VK_MENU, 0), kNoKey},
      {"a mouse event", mouse, kNoKey},
      {"a focus event", focus, kNoKey},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(KeyOfRecord(c.record), c.key) << c.what;
}

// Standard input replaced by the read end of a pipe for one test.
class PipedKeys {
 public:
  PipedKeys() {
    saved_ = GetStdHandle(STD_INPUT_HANDLE);
    CreatePipe(&read_, &write_, nullptr, 0);
    SetStdHandle(STD_INPUT_HANDLE, read_);
  }
  // Standard input is put back before the read end is closed, so it never names a closed handle.
  // EndKeys does nothing when the test has already ended the keys.
  ~PipedKeys() {
    SetStdHandle(STD_INPUT_HANDLE, saved_);
    CloseHandle(read_);
    EndKeys();
  }
  // The test reads on the same thread that writes, so keep the bytes few: a write into a full pipe
  // waits for a reader.
  void Type(const std::string& bytes) {
    DWORD put = 0;
    WriteFile(write_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  }
  // With the only write end closed, a reader first gets the bytes still in the pipe and then its
  // end. Clearing write_ makes a second call harmless.
  void EndKeys() {
    if (write_) CloseHandle(write_);
    write_ = nullptr;
  }

 private:
  // saved_ is only borrowed, to be put back, and is never closed here; the two pipe ends are
  // owned.
  HANDLE saved_, read_ = nullptr, write_ = nullptr;
};

TEST(PipedKeys, AreOneByteEachAsTheyCameThenEnd) {
  PipedKeys keys;
  // The length is given because the last key is a zero byte, at which a string built from the bare
  // literal would stop: 1A 0D 0A 79 C3 A9 00 makes 7.
  keys.Type(
      std::string("\x1a\r\n"
                  "y\xc3\xa9\0",
                  7));
  // Without this the eighth read below would wait for more keys instead of meeting the end.
  keys.EndKeys();
  std::vector<int> read;
  for (int i = 0; i < 7; ++i) read.push_back(ReadKey());
  EXPECT_EQ(read, (std::vector<int>{26, 13, 10, 'y', 0xC3, 0xA9, 0}));
  EXPECT_EQ(KeyEcho(26), "\x1a") << "piped keys are echoed as they are";
  EXPECT_EQ(KeyEcho(0xC3), "\xc3");
  EXPECT_THROW(ReadKey(), KeyboardEnded);
}

// An interrupt stays noted for the rest of the process: each of these runs in a process of its
// own, which ends with one of these statuses.
constexpr int kInterrupted = 42;
// The three statuses differ from each other and from the 1 and 2 used below, so a failed case
// shows which way the read went.
constexpr int kKeysEnded = 43;
constexpr int kGotKey = 44;

// Turns the outcome of one ReadKey into an exit status. _Exit runs no destructors or exit
// handlers, so the caller's PipedKeys is not taken down first.
[[noreturn]] void ReadKeyAndExit() {
  try {
    ReadKey();
    std::_Exit(kGotKey);
  } catch (const RunInterrupted&) {
    std::_Exit(kInterrupted);
  } catch (const KeyboardEnded&) {
    std::_Exit(kKeysEnded);
  }
}

// Thread body that carries the event's number in its pointer argument. The pause gives the main
// thread time to be waiting in ReadKey. The handler is called directly, so no real event goes to
// other processes on the console.
DWORD WINAPI BreakSoon(LPVOID event) {
  Sleep(200);
  HandleConsoleControl(static_cast<DWORD>(reinterpret_cast<uintptr_t>(event)));
  return 0;
}

// The write end stays open and empty, so the read can get neither a key nor the end; only the
// interrupt can finish it with kInterrupted.
TEST(InterruptDeathTest, CtrlBreakAndCtrlCWakeAReadOfPipedKeysThatWaits) {
  for (DWORD event : {DWORD{CTRL_BREAK_EVENT}, DWORD{CTRL_C_EVENT}}) {
    EXPECT_EXIT(
        {
          PipedKeys keys;  // open, and nothing typed
          InstallSignalHandlers();
          CreateThread(nullptr, 0, BreakSoon, reinterpret_cast<LPVOID>(uintptr_t{event}), 0,
                       nullptr);
          ReadKeyAndExit();
        },
        ::testing::ExitedWithCode(kInterrupted), "")
        << "event " << event;
  }
}

// Status 1 means the handler did not take the event, 2 that ActOnInterrupt did not throw, and
// kGotKey that the y was read in spite of the interrupt.
TEST(InterruptDeathTest, IsActedOnAtTheNextKeyOrWriteAndNotBefore) {
  EXPECT_EXIT(
      {
        PipedKeys keys;
        keys.Type("y");
        InstallSignalHandlers();
        ActOnInterrupt();  // nothing noted yet: no throw
        if (HandleConsoleControl(CTRL_C_EVENT) != TRUE) std::_Exit(1);
        try {
          ActOnInterrupt();
        } catch (const RunInterrupted&) {
          // The first throw does not use up the interrupt: ReadKey has to throw again, though a y
          // is ready in the pipe.
          ReadKeyAndExit();  // the key waiting is not read
        }
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(kInterrupted), "");
}

// No interrupt is noted beforehand; the status comes from the argument alone.
TEST(InterruptDeathTest, EndsARunWithoutQuestionsWithTheStatusGiven) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        EndByInterrupt(130);
      },
      ::testing::ExitedWithCode(130), "");
}

// FALSE passes the event on to the next handler. This runs in the test process itself, which works
// only because none of these events is noted as an interrupt.
TEST(Interrupt, ClosingTheConsoleIsNoInterruptAndLeftToTheSystem) {
  for (DWORD event :
       {DWORD{CTRL_CLOSE_EVENT}, DWORD{CTRL_LOGOFF_EVENT}, DWORD{CTRL_SHUTDOWN_EVENT}}) {
    EXPECT_EQ(HandleConsoleControl(event), FALSE) << "event " << event;
    EXPECT_NO_THROW(ActOnInterrupt()) << "event " << event;
  }
}

// The tests below need a console: under Wine, a run of the tests on a pseudo-terminal, which
// sets LEDGRIX_NEED_CONSOLE. Elsewhere they are skipped.
bool InConsole() {
  // The call fails for a pipe or a file, so its success is the answer; the mode itself is not
  // used.
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

// A macro because FAIL and GTEST_SKIP return from the function they stand in; inside a helper they
// would leave only the helper and the test would go on. For the same reason it fits only functions
// returning void.
#define SKIP_WITHOUT_CONSOLE()                                                         \
  if (!InConsole()) {                                                                  \
    if (std::getenv("LEDGRIX_NEED_CONSOLE")) FAIL() << "standard input is no console"; \
    GTEST_SKIP() << "standard input is no console";                                    \
  }

// A failed ASSERT_EQ leaves only this helper; the calling test is marked failed but carries on.
void PutIntoConsole(const std::vector<INPUT_RECORD>& records) {
  DWORD put = 0;
  WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records.data(),
                     static_cast<DWORD>(records.size()), &put);
  ASSERT_EQ(put, records.size());
}

// Ten records hold six keys: y, Shift-F6, e acute, Ctrl-Z, Up and n. Releases and Shift alone are
// passed over. Five keys are read, which leaves the n for EndKeyMode to discard.
TEST(ConsoleKeys, AreOnePressEachAndTheModeComesBackWithoutTheKeysTypedAhead) {
  SKIP_WITHOUT_CONSOLE();
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  // Taken before the first ReadKey, so that it is the mode EndKeyMode has to bring back.
  DWORD before = 0;
  GetConsoleMode(input, &before);
  PutIntoConsole({
      Press('Y', L'y'), KeyRecord(false, 'Y', L'y'), Press(VK_SHIFT, 0, SHIFT_PRESSED),
      Press(VK_F6, 0, SHIFT_PRESSED), KeyRecord(false, VK_F6, 0, SHIFT_PRESSED),
      KeyRecord(false, VK_SHIFT, 0), Press('E', L'\u00e9'), Press('Z', 26, LEFT_CTRL_PRESSED),
      Press(VK_UP, 0, ENHANCED_KEY), Press('N', L'n'),  // typed ahead, never read
  });
  std::vector<int> read;
  std::vector<std::string> shown;
  // Each key is echoed right after it is read, while the console is still in use for keys. Byte 26
  // shows as ^Z here, whereas from a pipe it is echoed unchanged.
  for (int i = 0; i < 4; ++i) {
    read.push_back(ReadKey());
    shown.push_back(KeyEcho(static_cast<unsigned char>(read.back())));
  }
  EXPECT_EQ(read, (std::vector<int>{'y', 0, 0xC3, 26}));
  EXPECT_EQ(shown, (std::vector<std::string>{"y", "^@", "?", "^Z"}));
  // Up is a single 0xE0 with no second code after it.
  EXPECT_EQ(ReadKey(), 0xE0);
  EXPECT_EQ(KeyEcho(0xE0), "?");
  EndKeyMode();
  DWORD after = 0, waiting = 0;
  GetConsoleMode(input, &after);
  GetNumberOfConsoleInputEvents(input, &waiting);
  EXPECT_EQ(after, before);
  EXPECT_EQ(waiting, 0u) << "the n typed ahead is discarded";
}

// The test's own process shares the console with the process of each case: a Ctrl-C put into
// the console's input reaches it too, and must not end it.
BOOL WINAPI KeepRunning(DWORD event) { return event == CTRL_C_EVENT; }

// With processed input on, the console turns Ctrl-C into a control event; with it off, the press
// stays in the input as a key record with character 3. Both have to end in RunInterrupted.
TEST(ConsoleKeysDeathTest, CtrlCIsTheInterruptAsTheConsolesEventOrAsKeyThree) {
  SKIP_WITHOUT_CONSOLE();
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  GetConsoleMode(input, &mode);
  // Set before any case starts, since returning TRUE for Ctrl-C keeps the default handler from
  // ending this process.
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  for (bool processed : {true, false}) {
    // Only the processed input bit differs between the cases; the other bits stay as found.
    DWORD case_mode = processed ? mode | ENABLE_PROCESSED_INPUT : mode & ~ENABLE_PROCESSED_INPUT;
    EXPECT_EXIT(
        {
          SetConsoleMode(input, case_mode);
          FlushConsoleInputBuffer(input);
          InstallSignalHandlers();
          PutIntoConsole({Press('C', 3, LEFT_CTRL_PRESSED)});
          ReadKeyAndExit();
        },
        ::testing::ExitedWithCode(kInterrupted), "")
        << (processed ? "as the console's event" : "as key 3");
  }
  // The mode belongs to the console's input buffer, which the case's process shares, so its change
  // outlasts that process and is undone here.
  SetConsoleMode(input, mode);
  SetConsoleCtrlHandler(KeepRunning, FALSE);
}

// The input is emptied first and BreakSoon puts no record into it, so the read has to be woken by
// the interrupt itself; a leftover key would end the process with kGotKey.
TEST(ConsoleKeysDeathTest, CtrlBreakWakesAKeyReadThatWaitsOnTheConsole) {
  SKIP_WITHOUT_CONSOLE();
  EXPECT_EXIT(
      {
        FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
        InstallSignalHandlers();
        CreateThread(nullptr, 0, BreakSoon, reinterpret_cast<LPVOID>(uintptr_t{CTRL_BREAK_EVENT}),
                     0, nullptr);
        ReadKeyAndExit();
      },
      ::testing::ExitedWithCode(kInterrupted), "");
}

}  // namespace
}  // namespace ledgrix
