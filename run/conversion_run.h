// The whole run from banner to exit status.
#pragma once

#include <string>

namespace ledgrix {

/// Shows the banner, checks the arguments, asks the questions, converts the input file into
/// the output file with the log errfile.txt, and gives the exit status: 0 at the normal end
/// and after the checks or a no, the failure code after a file-system failure, 255 after an
/// interrupt or the end of the keys.
int ConversionRun(int argc, char** argv);

/// True when `name` is not empty and names a file that can be opened for reading.
bool FileExists(const std::string& name);

}  // namespace ledgrix
