// Reading the command line with getopt_long, and the texts of --help and --version.
#include "run/options.h"

#include <getopt.h>

#include <cstring>
#include <string_view>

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
    {"check", no_argument, nullptr, kCheckOption},
    {nullptr, 0, nullptr, 0},
};

// The options that --check refuses: it reads the two files and writes nothing, so an option
// about writing or replacing them, or another check, has no place beside it.
constexpr OptionId kRefusedWithCheck[] = {kOverwriteOption, kNoOverwriteOption, kReconcileOption};

// The account types of a !Type: line, as they are written.
constexpr const char* kAccountTypes[] = {"Bank", "Cash", "CCard", "Oth A", "Oth L"};

constexpr const char* kHelp[] = {
    "Usage: ledgrix [OPTION]... INPUT OUTPUT",
    "       ledgrix --check [OPTION]... INPUT OUTPUT",
    "Converts the MYM text export INPUT into the QIF file OUTPUT; errfile.txt lists",
    "what could not be converted cleanly. Without options it asks its questions.",
    "A value follows \"=\" (--layout=auto); a first name that begins with - needs --.",
    "",
    "  -h, --help                 show this text",
    "      --version              show the name and version",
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
    "  2, 3, 4, 5, 100, 101, 203  a file-system failure: \"Runtime error NNN at ...\"",
    "  255  Ctrl-C, or the keys ran out before every question was answered",
    "",
    "Documentation: the manual page ledgrix(1) and /usr/share/doc/ledgrix/.",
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
      for (const char* type : kAccountTypes) {
        if (SameIgnoringCase(given, type)) {
          options.account_type = type;
          return "";
        }
      }
      return "Unknown account type " + ShownValue(given) +
             ": use Bank, Cash, CCard, Oth A or Oth L";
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
  }
  return "";
}

}  // namespace

ParsedArguments ParseArguments(int argc, char** argv, CharsetCheck charset_check) {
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

std::span<const char* const> HelpLines() { return kHelp; }

}  // namespace ledgrix
