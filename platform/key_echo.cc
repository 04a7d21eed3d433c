// How a key read from a terminal or console is shown, alike on every system.
#include "platform/key_echo.h"

namespace ledgrix {

std::string TerminalKeyEcho(unsigned char key) {
  if (key == 127) return "^?";
  if (key >= 128) return "?";
  if (key < 32 && key != 9 && key != 10 && key != 13) {
    return std::string{'^', static_cast<char>(key + 64)};
  }
  return std::string(1, static_cast<char>(key));
}

}  // namespace ledgrix
