// Reading the command line with getopt_long, and the texts of --help and --version.
#include "run/options.h"

#include <getopt.h>

#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "run/screen_text.h"

namespace ledgrix {
namespace {

// Values of the long options; above every character so that none is taken for a short one.
enum OptionId : int {
  kHelpOption = 'h',
  kVersionOption = 256,
  kLayoutOption,
  kMym10Option,
  kNoMym10Option,
  kBypassSplitsOption,
  kOverwriteOption,
  kNoOverwriteOption,
  kImportReadyOption,
  kAccountOption,
  kCharsetOption,
  kFullCategoriesOption,
  kReconcileOption,
  kQuietOption,
  kLogOption,
  kIntoOption,
  kTypeOption,
  kCheckOption,
  kOptionsEnd,
};

// Options with a value take it as optional_argument: getopt_long then accepts it only after
// "=", never from the next argument, which stays a name.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {"layout", optional_argument, nullptr, kLayoutOption},
    {"mym10", no_argument, nullptr, kMym10Option},
    {"no-mym10", no_argument, nullptr, kNoMym10Option},
    {"bypass-splits", no_argument, nullptr, kBypassSplitsOption},
    {"overwrite", no_argument, nullptr, kOverwriteOption},
    {"no-overwrite", no_argument, nullptr, kNoOverwriteOption},
    {"import-ready", optional_argument, nullptr, kImportReadyOption},
    {"account", optional_argument, nullptr, kAccountOption},
    {"charset", optional_argument, nullptr, kCharsetOption},
    {"full-categories", no_argument, nullptr, kFullCategoriesOption},
    {"reconcile", no_argument, nullptr, kReconcileOption},
    {"quiet", no_argument, nullptr, kQuietOption},
    {"log", optional_argument, nullptr, kLogOption},
    {"into", optional_argument, nullptr, kIntoOption},
    {"type", optional_argument, nullptr, kTypeOption},
    {"check", no_argument, nullptr, kCheckOption},
    {nullptr, 0, nullptr, 0},
};

// The options that --check refuses: it reads the two files and writes nothing, so an option
// about writing or replacing them, a log or a folder to write into, or another check, has no
// place beside it.
constexpr OptionId kRefusedWithCheck[] = {kOverwriteOption, kNoOverwriteOption, kReconcileOption,
                                          kLogOption, kIntoOption};

// The account types of a !Type: line, as they are written.
constexpr const char* kAccountTypes[] = {"Bank", "Cash", "CCard", "Oth A", "Oth L"};

constexpr const char* kHelp[] = {
    "Usage: ledgrix [OPTION]... INPUT OUTPUT",
    "  or:  ledgrix --layout=LAYOUT --import-ready --into=DIR [OPTION]... EXPORT...",
    "  or:  ledgrix --check [OPTION]... INPUT OUTPUT",
    "Converts the MYM text export INPUT into the QIF file OUTPUT; errfile.txt lists",
    "what could not be converted cleanly. Without options it asks its questions.",
    "A value follows \"=\" (--layout=auto). Options may come before, between or",
    "after the names; after a lone -- every argument is a name (-- -in.txt out.qif).",
    "",
    "  -h, --help                 show this text",
    "      --version              show the name, version and copyright",
    "      --layout=LAYOUT        line (MYM 9.0 on), stream or auto; no questions",
    "      --mym10                the export is from MYM 10.0",
    "      --no-mym10             the export is not from MYM 10.0",
    "      --bypass-splits        bypass creation of splits within a transaction",
    "      --overwrite            replace an existing output file",
    "      --no-overwrite         refuse an existing output file",
    "      --import-ready[=TYPE]  importable; TYPE Bank, Cash, CCard, Oth A, Oth L",
    "      --account=NAME         with --import-ready: the transactions go to NAME",
    "      --charset=NAME         the export's code page, such as CP850 or CP1252",
    "      --full-categories      category names whole, their colons kept",
    "      --reconcile            check the QIF file against the export",
    "      --quiet                with --layout or --check: no standard output",
    "      --log=FILE             with --layout: the log in FILE, not errfile.txt",
    "      --into=DIR             each EXPORT to DIR/NAME.qif and DIR/NAME.log, all",
    "                             of them to DIR/all.qif; NAME is the account",
    "      --type=NAME=TYPE       with --into: the account NAME is of TYPE",
    "      --check                only check the QIF file OUTPUT against INPUT; the",
    "                             form options say how OUTPUT was written",
    "",
    "Exit status:",
    "  0    converted; or, with questions, stopped by a check or a no; with --check,",
    "       the QIF file holds the export",
    "  1    refused by a check in a run with --layout (no file created or emptied);",
    "       with --check, a file that does not exist or cannot be opened",
    "  64   a usage error",
    "  65   the reconciliation (or --check) found records that need a look",
    "  2, 3, 4, 5, 100, 101, 203  a file-system failure: \"ledgrix: cannot ...\" on",
    "       standard error, or \"Runtime error NNN at ...\" in the dialogue",
    "  130  Ctrl-C in a run with --layout or --check (the run ends by the interrupt)",
    "  255  Ctrl-C in the dialogue, or the keys ran out before the last question",
    "",
    // The last line, where the documentation is, is the system's: HelpLines adds it.
};

constexpr const char* kVersion[] = {
    "ledgrix " LEDGRIX_VERSION,
    "Copyright (C) 2026 the ledgrix developers",
    "All rights reserved.",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The long option that `element` (from "--" on, up to any "=") names.
std::string_view LongName(const char* element) {
  std::string_view name(element + 2);
  return name.substr(0, name.find('='));
}

// How many long options begin with `name`: more than one and it is ambiguous.
int OptionsBeginningWith(std::string_view name) {
  int found = 0;
  for (const option* o = kLongOptions; o->name; ++o) {
    if (std::string_view(o->name).starts_with(name)) ++found;
  }
  return found;
}

const char* FullName(int id) {
  for (const option* o = kLongOptions; o->name; ++o) {
    if (o->val == id) return o->name;
  }
  return "";
}

constexpr const char* kNamedFilesOnly =
    "\"-\" is no file name here: ledgrix reads and writes named files only, and reads both "
    "again to reconcile them";

ParsedArguments UsageError(std::string message) {
  ParsedArguments parsed;
  parsed.form = ArgumentForm::kUsageError;
  parsed.error = std::move(message);
  return parsed;
}

// The message for getopt_long's "?" on the argument `element`.
std::string RejectedOption(const char* element) {
  bool long_form = std::strncmp(element, "--", 2) == 0;
  // getopt_long names the option in optopt when a long option without a value was given one;
  // that of --help is 'h', below the values of the other long options.
  if (optopt >= kVersionOption || (long_form && optopt == kHelpOption)) {
    return std::string("Option --") + FullName(optopt) + " takes no value";
  }
  if (long_form) {
    std::string name(LongName(element));
    if (OptionsBeginningWith(name) > 1) return "Ambiguous option " + ShownValue("--" + name, false);
    return "Unknown option " + ShownValue("--" + name, false);
  }
  return "Unknown option " + ShownValue(element, false);
}

// The account type `given` as spelt in the help, in any case; empty when it is none.
std::string AccountType(std::string_view given) {
  for (const char* type : kAccountTypes) {
    if (SameIgnoringCase(given, type)) return type;
  }
  return "";
}

const std::string kUnknownTypeEnd = ": use Bank, Cash, CCard, Oth A or Oth L";

// Reads the value of one option into `options`; a message when the value is wrong.
std::string TakeValue(int id, const char* value, RunOptions& options, CharsetCheck check) {
  std::string given = value ? value : "";
  switch (id) {
    case kLayoutOption:
      if (given == "line") {
        options.layout = LayoutChoice::kLine;
      } else if (given == "stream") {
        options.layout = LayoutChoice::kStream;
      } else if (given == "auto") {
        options.layout = LayoutChoice::kAuto;
      } else if (!value) {
        return "Option --layout needs a value: --layout=line, --layout=stream or --layout=auto";
      } else {
        return "Unknown layout " + ShownValue(given) + ": use line, stream or auto";
      }
      return "";
    case kImportReadyOption:
      options.import_ready = true;
      if (!value) {
        options.account_type = kAccountTypes[0];
        return "";
      }
      options.account_type = AccountType(given);
      if (options.account_type.empty())
        return "Unknown account type " + ShownValue(given) + kUnknownTypeEnd;
      return "";
    case kAccountOption:
      if (given.empty()) return "Option --account needs a name: --account=NAME";
      // The name is a line of the QIF file of its own.
      if (given.find_first_of("\r\n") != std::string::npos) {
        return "The account name must not hold a line end";
      }
      options.account_name = given;
      return "";
    case kCharsetOption:
      if (given.empty()) return "Option --charset needs a name: --charset=NAME";
      if (check) {
        std::string refused = check(given);
        if (!refused.empty()) return refused;
      }
      options.charset = given;
      return "";
    case kLogOption:
      if (given.empty()) return "Option --log needs a file name: --log=FILE";
      options.log = given;
      return "";
    case kIntoOption:
      if (given.empty()) return "Option --into needs a folder: --into=DIR";
      options.into = given;
      return "";
    case kTypeOption: {
      size_t equals = given.rfind('=');
      if (equals == std::string::npos || equals == 0)
        return "Option --type needs an account and its type: --type=NAME=TYPE";
      std::string type = AccountType(std::string_view(given).substr(equals + 1));
      if (type.empty())
        return "Unknown account type " + ShownValue(given.substr(equals + 1)) + kUnknownTypeEnd;
      options.types.emplace_back(given.substr(0, equals), type);
      return "";
    }
  }
  return "";
}

// The arguments in the order getopt_long reads them, which is options up to the first name:
// every option, then "--", then every name. An argument that begins with "--" is an option
// wherever it stands up to a lone "--"; one with a single "-" only before the first name.
std::vector<char*> OptionsFirst(int argc, char** argv) {
  static char end_of_options[] = "--";
  std::vector<char*> options = {argv[0]}, names;
  bool names_begun = false, options_ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (options_ended) {
      names.push_back(argv[i]);
    } else if (a == "--") {
      options_ended = true;
    } else if (a.starts_with("--") || (!names_begun && a.size() > 1 && a[0] == '-')) {
      options.push_back(argv[i]);
    } else {
      names.push_back(argv[i]);
      names_begun = true;
    }
  }
  options.push_back(end_of_options);
  options.insert(options.end(), names.begin(), names.end());
  options.push_back(nullptr);
  return options;
}

}  // namespace

std::string AccountOfExport(std::string_view path) {
  size_t slash = path.find_last_of('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
  return std::string(file);
}

namespace {

// The checks of a run with --into that the names alone allow; empty when all is well.
std::string CheckAccounts(const RunOptions& options, const std::vector<std::string>& exports) {
  if (!options.import_ready) return "Option --into needs --import-ready";
  if (!options.account_name.empty())
    return "Options --into and --account exclude each other: each account is named after its "
           "export";
  if (!options.log.empty())
    return "Options --into and --log exclude each other: each account's log is DIR/NAME.log";
  if (exports.empty()) return "Missing the export file names";
  std::vector<std::string> accounts;
  for (const std::string& path : exports) {
    std::string name = AccountOfExport(path);
    if (name.empty()) return "The export " + ShownName(path) + " gives no account name";
    if (name == "all")
      return "The export " + ShownName(path) +
             " gives the account name \"all\", which all.qif takes";
    for (unsigned char c : name) {
      if (c < 32)
        return "The account name " + ShownName(name) + " of " + ShownName(path) +
               " holds a control character: rename the export";
    }
    for (const std::string& seen : accounts) {
      if (seen == name) return "Two exports give the account name " + ShownName(name);
    }
    accounts.push_back(name);
  }
  for (const auto& [account, type] : options.types) {
    bool found = false;
    for (const std::string& name : accounts) found = found || name == account;
    if (!found)
      return "Option --type names " + ShownValue(account) + ", which is no export's account";
  }
  return "";
}

}  // namespace

ParsedArguments ParseArguments(int argc, char** argv, CharsetCheck charset_check) {
  std::vector<char*> ordered = OptionsFirst(argc, argv);
  argc = static_cast<int>(ordered.size()) - 1;
  argv = ordered.data();
  // optind 0 starts glibc's getopt afresh, forgetting any half-read group of short options.
  optind = 0;
  opterr = 0;
  RunOptions options;
  int options_seen = 0;
  bool seen[kOptionsEnd] = {};
  for (;;) {
    int element = optind == 0 ? 1 : optind;
    int id = getopt_long(argc, argv, "+h", kLongOptions, nullptr);
    if (id == -1) break;
    ++options_seen;
    if (id >= 0 && id < kOptionsEnd) seen[id] = true;
    std::string refused;
    switch (id) {
      case kHelpOption: {
        ParsedArguments parsed;
        parsed.form = ArgumentForm::kHelp;
        return parsed;
      }
      case kVersionOption: {
        ParsedArguments parsed;
        parsed.form = ArgumentForm::kVersion;
        return parsed;
      }
      case kMym10Option:
        options.mym10 = true;
        break;
      case kNoMym10Option:
        options.mym10 = false;
        break;
      case kBypassSplitsOption:
        options.bypass_splits = true;
        break;
      case kOverwriteOption:
        options.overwrite = true;
        break;
      case kNoOverwriteOption:
        options.overwrite = false;
        break;
      case kFullCategoriesOption:
        options.full_categories = true;
        break;
      case kReconcileOption:
        options.reconcile = true;
        break;
      case kQuietOption:
        options.quiet = true;
        break;
      case kCheckOption:
        options.check = true;
        break;
      case '?':
        return UsageError(RejectedOption(argv[element]));
      default:
        refused = TakeValue(id, optarg, options, charset_check);
        if (!refused.empty()) return UsageError(refused);
        break;
    }
  }

  ParsedArguments parsed;
  int names = argc - optind;
  if (options_seen == 0) {
    // The default form, read as it always was: a missing name is empty, extras are ignored.
    parsed.form = ArgumentForm::kDefault;
    if (names >= 1) parsed.input = argv[optind];
    if (names >= 2) parsed.output = argv[optind + 1];
    parsed.both_names_given = names >= 2;
    return parsed;
  }
  if (!options.account_name.empty() && !options.import_ready) {
    return UsageError("Option --account needs --import-ready");
  }
  if (options.check) {
    for (OptionId id : kRefusedWithCheck) {
      if (seen[id])
        return UsageError(std::string("Option --") + FullName(id) +
                          " cannot be given with --check");
    }
  }
  // --check asks nothing either: it is a run without questions.
  bool asks = options.layout == LayoutChoice::kAsk && !options.check;
  // Only a run without questions has a summary to quieten and a log to name.
  if (asks && options.quiet) return UsageError("Option --quiet needs --layout");
  if (asks && !options.log.empty()) return UsageError("Option --log needs --layout");
  if (asks && !options.into.empty()) return UsageError("Option --into needs --layout");
  if (options.into.empty() && !options.types.empty())
    return UsageError("Option --type needs --into");
  if (!asks) {
    // The reconciliation opens both files again by name, and a log needs a file of its own.
    for (int i = optind; i < argc; ++i) {
      if (std::string_view(argv[i]) == "-") return UsageError(kNamedFilesOnly);
    }
    if (options.log == "-") return UsageError(kNamedFilesOnly);
  }
  if (!options.into.empty()) {
    std::vector<std::string> exports(argv + optind, argv + argc);
    std::string refused = CheckAccounts(options, exports);
    if (!refused.empty()) return UsageError(refused);
    parsed.form = ArgumentForm::kOptions;
    parsed.exports = std::move(exports);
    parsed.options = std::move(options);
    return parsed;
  }
  if (names == 0) return UsageError("Missing the input and output file names");
  if (names == 1) return UsageError("Missing the output file name");
  if (names > 2) {
    return UsageError("Unexpected argument " + ShownValue(argv[optind + 2]) +
                      " after the output file name");
  }
  parsed.form = ArgumentForm::kOptions;
  parsed.input = argv[optind];
  parsed.output = argv[optind + 1];
  parsed.options = std::move(options);
  return parsed;
}

std::span<const char* const> HelpLines() {
  static const std::vector<const char*> lines = [] {
    std::vector<const char*> all(std::begin(kHelp), std::end(kHelp));
    all.push_back(DocumentationLine());
    return all;
  }();
  return lines;
}

std::span<const char* const> VersionLines() { return kVersion; }

}  // namespace ledgrix
