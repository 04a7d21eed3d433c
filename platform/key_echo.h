// How a key read from a terminal or console is shown, alike on every system.
#pragma once

#include <string>

namespace ledgrix {

/// A key from a terminal or console shown as the dialogue echoes it: a control byte other
/// than 9, 10 and 13 as ^ and a letter (^[ for 27), 127 as ^?, a byte from 128 up as ?, any
/// other byte as itself.
std::string TerminalKeyEcho(unsigned char key);

}  // namespace ledgrix
