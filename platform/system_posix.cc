// The command line as the kernel hands it over, the C library's texts of errno, and the
// documentation where the Debian package installs it.
#include "platform/system.h"

#include <cstring>

namespace ledgrix {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string SystemErrorText(int error_number) { return std::strerror(error_number); }

const char* DocumentationLine() {
  return "Documentation: the manual page ledgrix(1) and /usr/share/doc/ledgrix/.";
}

}  // namespace ledgrix
