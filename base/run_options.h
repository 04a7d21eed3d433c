// What the options of the command line choose: the one value the program reads them into
// and hands to the conversion.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ledgrix {

/// The layout given with --layout; kAsk when the option is absent.
enum class LayoutChoice { kAsk, kLine, kStream, kAuto };

/// The answers and choices the options give. An answer left empty is asked for (or takes
/// its default in a run without questions).
struct RunOptions {
  LayoutChoice layout = LayoutChoice::kAsk;  ///< --layout
  std::optional<bool> mym10 = {};            ///< --mym10 (true) or --no-mym10 (false)
  bool bypass_splits = false;                ///< --bypass-splits answers the third question yes
  std::optional<bool> overwrite = {};        ///< --overwrite (true) or --no-overwrite (false)
  bool import_ready = false;                 ///< --import-ready
  std::string account_type = {};             ///< its TYPE as spelt in the help: "Bank" ... "Oth L"
  std::string account_name = {};             ///< --account: as given, never empty when given
  std::string charset = {};                  ///< --charset: as given; empty without the option
  bool full_categories = false;              ///< --full-categories
  bool reconcile = false;                    ///< --reconcile
  bool check = false;     ///< --check: reconcile an existing QIF file, convert nothing
  bool quiet = false;     ///< --quiet: nothing on standard output
  std::string log = {};   ///< --log: the log's name; empty for errfile.txt
  std::string into = {};  ///< --into: the folder of several accounts
  /// --type=NAME=TYPE, in the order given: the account type of the account NAME.
  std::vector<std::pair<std::string, std::string>> types = {};

  bool operator==(const RunOptions&) const = default;
};

}  // namespace ledgrix
