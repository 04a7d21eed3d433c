// The command line as the kernel hands it over, and the C library's texts of errno.
#include "platform/system.h"

#include <cstring>

namespace ledgrix {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string SystemErrorText(int error_number) { return std::strerror(error_number); }

}  // namespace ledgrix
