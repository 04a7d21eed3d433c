// The command line: the default form of two names, or GNU-style options before them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/run_options.h"

namespace ledgrix {

/// The hint written after every usage error message.
constexpr const char* kUsageHint = "Try 'ledgrix --help'";

/// What the command line asks for.
enum class ArgumentForm {
  kDefault,     ///< no option: the dialogue of old, names in `input` and `output`
  kOptions,     ///< options and exactly two names (one or more exports with --into)
  kHelp,        ///< -h or --help: the help text, status 0
  kVersion,     ///< --version: the version line, status 0
  kUsageError,  ///< `error` says what is wrong; status kExitUsage
};

/// The result of reading the command line.
struct ParsedArguments {
  ArgumentForm form = ArgumentForm::kDefault;
  /// kDefault and kOptions: the two names; in the default form a missing one is empty.
  std::string input;
  std::string output;
  /// kDefault: true when both names were given (either may still be the empty name).
  bool both_names_given = false;
  /// kOptions with --into: the exports, in the order given (`input` and `output` empty).
  std::vector<std::string> exports;
  /// kOptions: what the options set.
  RunOptions options;
  /// kUsageError: one line, without line end; kUsageHint follows it.
  std::string error;
};

/// Tells whether a character set name can be used: empty when it can, otherwise the usage
/// error message (one line, without line end).
using CharsetCheck = std::string (*)(const std::string& name);

/// Reads the command line (argv[0] is the program). An argument that begins with "--" is an
/// option wherever it stands, up to a lone "--", after which every argument is a name; one
/// that begins with a single "-" is an option only before the first name, and a lone "-" is
/// a name. A list of no option at all is the default form. Options take their values after
/// "=" only; the last of two contradicting options counts; the first usage error, --help or
/// --version ends the reading. `charset_check`, when given, is applied to the value of --charset as
/// it is met; without it the name is only stored. Does no input or output and may be called any
/// number of times: getopt_long is started afresh on each call. Leaves argv as it was.
ParsedArguments ParseArguments(int argc, char** argv, CharsetCheck charset_check = nullptr);

/// NAME of an export given to --into: its file name without its folder and its last extension.
std::string AccountOfExport(std::string_view path);

/// The lines of the --help text, without line ends.
std::span<const char* const> HelpLines();

/// The lines of the --version text, without line ends; the first names LEDGRIX_VERSION, the
/// project's version in CMakeLists.txt.
std::span<const char* const> VersionLines();

}  // namespace ledgrix
