// What the operating system hands the program at its start and says of a failed call, and
// where the system keeps the documentation: the command line's words as UTF-8, the text of a
// system error number, the last line of --help.
#pragma once

#include <string>
#include <vector>

namespace ledgrix {

/// The words of the command line, the program's name first, each in UTF-8. On Linux they are
/// argv as it is; on Windows the command line is read in UTF-16 and converted, so that a name
/// such as Café.txt reaches the program whatever the console's code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// The text that follows a failure's "cannot open NAME: ", for the error number a RunFailure
/// carries (errno on Linux, the system's error code on Windows). Where a Windows error has a
/// Linux counterpart the text is Linux's own, so that both programs report a failure alike.
std::string SystemErrorText(int error_number);

/// The last line of --help: where the documentation is installed on this system.
const char* DocumentationLine();

}  // namespace ledgrix
