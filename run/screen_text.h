// Names and option values as the lines of a run without questions and the usage errors show
// them: whole lines, with no byte that would end a line early or reach the terminal as a
// command.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ledgrix {

/// The most bytes of an option's value that a message shows.
constexpr size_t kShownValueBytes = 64;

/// True when `text` holds a byte below 32 or the byte 127.
bool HoldsControlByte(std::string_view text);

/// A name, whole. When it holds a control byte, in the shell's $'...' form: \n, \r, \t, \'
/// and \\ as such, the other bytes below 32 and 127 as \NNN in octal, all other bytes as they
/// are. Otherwise the name as it is, in double quotes when `quoted`.
std::string ShownName(std::string_view name, bool quoted = true);

/// An option's value (or a word of the command line): its first kShownValueBytes bytes and
/// "..." when it is longer, never cutting a UTF-8 character in two, then shown as ShownName
/// shows a name.
std::string ShownValue(std::string_view value, bool quoted = true);

/// A report of several lines as a terminal is to show it: every byte below 32 but the tab and
/// the line ends 13 and 10, and the byte 127, as \NNN in octal, so that a byte of an export or
/// a QIF file never reaches the terminal as a command. All other bytes as they are.
std::string ShownOnTerminal(std::string_view text);

}  // namespace ledgrix
