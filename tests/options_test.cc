// The command line: the default form as it always read, each option and its value, the
// usage errors with their messages, and the help and version texts.
#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ledgrix {
namespace {

// argv for ParseArguments: the program name, then `args`; the copies live as long as this.
class Argv {
 public:
  // The program name goes in before any pointer is taken: inserting at the front shifts the
  // strings and may reallocate them, which would leave earlier pointers dangling. For the same
  // reason `strings_` must not change after this constructor.
  explicit Argv(std::vector<std::string> args) : strings_(std::move(args)) {
    strings_.insert(strings_.begin(), "ledgrix");
    for (std::string& s : strings_) pointers_.push_back(s.data());
    // Ends the array with a null pointer, as the argv of main has at argv[argc]. It is not counted
    // by argc(), which takes its number from `strings_`.
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(strings_.size()); }
  // Hands out the array itself, not a copy, so whatever a parser reorders in it stays visible to
  // the caller. LeavesArgvAsItWas relies on that.
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  // Points into the strings of this same object. Moving an Argv keeps them valid, since a moved
  // vector hands over its elements where they are; a copied Argv would still point into the
  // original, so move these objects and do not copy them.
  std::vector<char*> pointers_;
};

// Runs every row's arguments through one parser, in order, so that each reading also shows
// that getopt_long was started afresh after the one before.
template <typename Case, typename Check>
void ForEachCase(const std::vector<Case>& cases, Check check) {
  // `Case` needs a `name` and an `args` member. The vector may move its elements while it grows,
  // which leaves their pointers good, and it outlives all the parsing, so each argv stays alive
  // while its result is checked.
  std::vector<Argv> argvs;
  for (const Case& c : cases) argvs.emplace_back(c.args);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The result is a temporary that lives until `check` returns; a check must not keep a
    // reference to it.
    check(cases[i], ParseArguments(argvs[i].argc(), argvs[i].argv()));
  }
}

// `both_names_given` is kept apart from the two strings because an empty name is still a name:
// {"", "out.qif"} expects an empty input and true, while no arguments at all expect an empty input
// and false.
struct DefaultFormCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string output;
  bool both_names_given;
};

// These rows hold no option that is acted on, so the form stays kDefault and, unlike the form with
// options, missing or surplus names are no error. Once a first name has been read, a single dash
// no longer starts an option: "in.txt -old.qif" gives two names, while "-old.txt out.qif" is a
// usage error in UsageErrorsSayWhatIsWrong.
TEST(ParseArguments, DefaultFormReadsItsNamesAsBefore) {
  const std::vector<DefaultFormCase> cases = {
      {"no argument: both names empty", {}, "", "", false},
      {"one name: the output empty", {"in.txt"}, "in.txt", "", false},
      {"two names", {"in.txt", "out.qif"}, "in.txt", "out.qif", true},
      {"names after the second are ignored, a single dash after the first is a name",
       {"in.txt", "out.qif", "x", "-y"},
       "in.txt",
       "out.qif",
       true},
      {"a dashed second name: reading stopped at the first",
       {"in.txt", "-old.qif"},
       "in.txt",
       "-old.qif",
       true},
      {"an empty first name still counts as given", {"", "out.qif"}, "", "out.qif", true},
      {"-- before a dashed first name", {"--", "-in.txt", "out.qif"}, "-in.txt", "out.qif", true},
      {"-- alone: no names", {"--"}, "", "", false},
      {"a lone - is a name", {"-", "out.qif"}, "-", "out.qif", true},
  };
  ForEachCase(cases, [](const DefaultFormCase& c, const ParsedArguments& parsed) {
    // A failed ASSERT returns from this lambda only: the remaining checks of the row, which mean
    // little for another form, are skipped, and the loop goes on with the next row.
    ASSERT_EQ(parsed.form, ArgumentForm::kDefault);
    EXPECT_EQ(parsed.input, c.input);
    EXPECT_EQ(parsed.output, c.output);
    EXPECT_EQ(parsed.both_names_given, c.both_names_given);
  });
}

struct HelpVersionCase {
  const char* name;
  std::vector<std::string> args;
  ArgumentForm form;
};

// Whichever of help, version or a usage error comes first decides the form. So "--help --foo" is
// help, "--version --help" is version, and "--foo --help", among the usage errors below, is an
// error.
TEST(ParseArguments, HelpAndVersionEndTheReading) {
  const std::vector<HelpVersionCase> cases = {
      {"-h", {"-h"}, ArgumentForm::kHelp},
      {"--help with names after it", {"--help", "in.txt", "out.qif", "x"}, ArgumentForm::kHelp},
      {"--help after another option", {"--layout=line", "--help"}, ArgumentForm::kHelp},
      {"--help before an unknown option", {"--help", "--foo"}, ArgumentForm::kHelp},
      {"-h leading a group of short options", {"-hx"}, ArgumentForm::kHelp},
      {"--help abbreviated", {"--he"}, ArgumentForm::kHelp},
      {"--version", {"--version"}, ArgumentForm::kVersion},
      {"--version before --help", {"--version", "--help"}, ArgumentForm::kVersion},
  };
  ForEachCase(cases, [](const HelpVersionCase& c, const ParsedArguments& parsed) {
    // Only the form is compared; what the names and options hold after help or version is left
    // open here.
    EXPECT_EQ(parsed.form, c.form);
  });
}

// Expected options: the defaults with one answer set.
RunOptions Layout(LayoutChoice layout) {
  RunOptions o;
  o.layout = layout;
  return o;
}
RunOptions Mym10(bool yes) {
  RunOptions o;
  o.mym10 = yes;
  return o;
}
RunOptions Overwrite(bool yes) {
  RunOptions o;
  o.overwrite = yes;
  return o;
}
RunOptions BypassSplits() {
  RunOptions o;
  o.bypass_splits = true;
  return o;
}
// `type` is the spelling the parser is expected to store, not the one typed:
// "--import-ready=ccard" is compared with "CCard". An empty `account` stands for a command line
// without --account, which no given value can produce, as an empty name is refused.
RunOptions ImportReady(const std::string& type, const std::string& account = "") {
  RunOptions o;
  o.import_ready = true;
  o.account_type = type;
  o.account_name = account;
  return o;
}
// Unlike an account type, the name is expected exactly as typed: "cp850" stays in lower case.
RunOptions Charset(const std::string& name) {
  RunOptions o;
  o.charset = name;
  return o;
}
RunOptions FullCategories() {
  RunOptions o;
  o.full_categories = true;
  return o;
}
RunOptions Reconcile() {
  RunOptions o;
  o.reconcile = true;
  return o;
}
// The counterpart of the row "every option at once" in EachOptionSetsItsAnswer. The values must
// match that row one by one, such as "Wallet" for --account and false for --no-mym10, so change
// the two together.
RunOptions Everything() {
  RunOptions o = ImportReady("Cash", "Wallet");
  o.layout = LayoutChoice::kAuto;
  o.mym10 = false;
  o.bypass_splits = true;
  o.overwrite = true;
  o.charset = "CP1252";
  o.full_categories = true;
  o.reconcile = true;
  return o;
}

// The two names have defaults because nearly all rows end in "in.txt" and "out.qif"; a row spells
// them out only where it tests how the names themselves are read.
struct OptionsCase {
  const char* name;
  std::vector<std::string> args;
  RunOptions options;
  std::string input = "in.txt";
  std::string output = "out.qif";
};

// One option anywhere before a "--" is enough to make the form kOptions, even after both names:
// "in.txt out.qif --mym10" sets the answer and still finds its two names. Options may be shortened
// as long as they stay unambiguous, so "--bypass" works while "--no", which could be --no-mym10 or
// --no-overwrite, is an error in the next table.
TEST(ParseArguments, EachOptionSetsItsAnswer) {
  const std::vector<OptionsCase> cases = {
      {"--layout=line", {"--layout=line", "in.txt", "out.qif"}, Layout(LayoutChoice::kLine)},
      {"--layout=stream", {"--layout=stream", "in.txt", "out.qif"}, Layout(LayoutChoice::kStream)},
      {"--layout=auto", {"--layout=auto", "in.txt", "out.qif"}, Layout(LayoutChoice::kAuto)},
      {"--mym10", {"--mym10", "in.txt", "out.qif"}, Mym10(true)},
      {"--no-mym10", {"--no-mym10", "in.txt", "out.qif"}, Mym10(false)},
      {"the last of two contradicting answers counts",
       {"--mym10", "--no-mym10", "in.txt", "out.qif"},
       Mym10(false)},
      {"--bypass-splits", {"--bypass-splits", "in.txt", "out.qif"}, BypassSplits()},
      {"--overwrite", {"--overwrite", "in.txt", "out.qif"}, Overwrite(true)},
      {"--no-overwrite", {"--no-overwrite", "in.txt", "out.qif"}, Overwrite(false)},
      {"--full-categories", {"--full-categories", "in.txt", "out.qif"}, FullCategories()},
      {"--reconcile", {"--reconcile", "in.txt", "out.qif"}, Reconcile()},
      {"--charset: the name as given", {"--charset=cp850", "in.txt", "out.qif"}, Charset("cp850")},
      {"an abbreviated option", {"--bypass", "in.txt", "out.qif"}, BypassSplits()},

      // --import-ready and its TYPE, taken in any case and kept as spelt.
      {"--import-ready: Bank", {"--import-ready", "in.txt", "out.qif"}, ImportReady("Bank")},
      {"--import-ready=bank", {"--import-ready=bank", "in.txt", "out.qif"}, ImportReady("Bank")},
      {"--import-ready=CASH", {"--import-ready=CASH", "in.txt", "out.qif"}, ImportReady("Cash")},
      {"--import-ready=ccard", {"--import-ready=ccard", "in.txt", "out.qif"}, ImportReady("CCard")},
      {"--import-ready=oth a", {"--import-ready=oth a", "in.txt", "out.qif"}, ImportReady("Oth A")},
      {"--import-ready=OTH L", {"--import-ready=OTH L", "in.txt", "out.qif"}, ImportReady("Oth L")},
      {"--import-ready abbreviated, with a value",
       {"--import=Cash", "in.txt", "out.qif"},
       ImportReady("Cash")},
      {"--account before --import-ready",
       {"--account=Checking 1", "--import-ready=CCard", "in.txt", "out.qif"},
       ImportReady("CCard", "Checking 1")},

      // The names after the options.
      {"a dashed output name after the first name",
       {"--import-ready", "in.txt", "-old.qif"},
       ImportReady("Bank"),
       "in.txt",
       "-old.qif"},
      {"-- before a dashed first name",
       {"--import-ready", "--", "-in.txt", "out.qif"},
       ImportReady("Bank"),
       "-in.txt",
       "out.qif"},
      {"an option after the names", {"in.txt", "out.qif", "--mym10"}, Mym10(true)},
      {"an option between the names", {"in.txt", "--bypass-splits", "out.qif"}, BypassSplits()},
      {"-- after the names' options, then a dashed output name",
       {"in.txt", "--import-ready", "--", "--old.qif"},
       ImportReady("Bank"),
       "in.txt",
       "--old.qif"},

      {"every option at once",
       {"--layout=auto", "--no-mym10", "--bypass-splits", "--overwrite", "--import-ready=Cash",
        "--account=Wallet", "--charset=CP1252", "--full-categories", "--reconcile", "in.txt",
        "out.qif"},
       Everything()},
  };
  ForEachCase(cases, [](const OptionsCase& c, const ParsedArguments& parsed) {
    // The parser's own message is printed on failure, which tells why a row that should have been
    // accepted was refused.
    ASSERT_EQ(parsed.form, ArgumentForm::kOptions) << parsed.error;
    EXPECT_EQ(parsed.input, c.input);
    EXPECT_EQ(parsed.output, c.output);
    // Compares the whole struct with one that started from the defaults, so a row also fails when
    // its option changes an answer it should leave alone. The comparison is written out with ==,
    // so a failure does not show which member differs.
    EXPECT_TRUE(parsed.options == c.options);
  });
}

// Holds no names or options, since a usage error is judged by its form and message alone.
struct UsageErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::string error;
};

// Each message is compared as a whole, so a change of wording in the parser must be made here too.
// A value counts only when joined by "=": in "--import-ready Cash in.txt out.qif" the type stays
// at its default, "Cash" becomes the input, "in.txt" the output, and "out.qif" is the third name
// that the message reports. A message names the option in full even if it was shortened, as
// "--over=1" shows, but repeats a wrong value as it was typed.
TEST(ParseArguments, UsageErrorsSayWhatIsWrong) {
  const std::vector<UsageErrorCase> cases = {
      // Unknown options.
      {"unknown long option", {"--foo", "in.txt", "out.qif"}, "Unknown option --foo"},
      {"unknown long option with a value", {"--foo=bar", "in", "out"}, "Unknown option --foo"},
      {"unknown short option", {"-x", "in.txt", "out.qif"}, "Unknown option -x"},
      {"a dashed first name without --", {"-old.txt", "out.qif"}, "Unknown option -old.txt"},
      {"an unknown short option in a group", {"-xq", "in.txt", "out.qif"}, "Unknown option -xq"},
      // getopt_long stopped inside "-xq": a reading that did not start afresh would go on
      // with its "q" and never reach --mym11.
      {"an unknown option after a good one",
       {"--mym10", "--mym11", "in", "out"},
       "Unknown option --mym11"},
      {"an ambiguous abbreviation", {"--no", "in.txt", "out.qif"}, "Ambiguous option --no"},
      {"the first usage error ends the reading", {"--foo", "--help"}, "Unknown option --foo"},

      // Bad values.
      {"a value for an option without one",
       {"--mym10=yes", "in", "out"},
       "Option --mym10 takes no value"},
      {"an abbreviated option named in full",
       {"--over=1", "in", "out"},
       "Option --overwrite takes no value"},
      {"an unknown layout",
       {"--layout=Line", "in", "out"},
       "Unknown layout \"Line\": use line, stream or auto"},
      {"--layout without a value",
       {"--layout", "in", "out"},
       "Option --layout needs a value: --layout=line, --layout=stream or --layout=auto"},
      {"a value after a space is not taken",
       {"--layout", "line", "in", "out"},
       "Option --layout needs a value: --layout=line, --layout=stream or --layout=auto"},
      {"an unknown account type",
       {"--import-ready=Savings", "in", "out"},
       "Unknown account type \"Savings\": use Bank, Cash, CCard, Oth A or Oth L"},
      {"an empty account type",
       {"--import-ready=", "in", "out"},
       "Unknown account type \"\": use Bank, Cash, CCard, Oth A or Oth L"},
      {"an account type with two spaces",
       {"--import-ready=Oth  A", "in", "out"},
       "Unknown account type \"Oth  A\": use Bank, Cash, CCard, Oth A or Oth L"},
      {"--account without --import-ready",
       {"--account=Checking", "in", "out"},
       "Option --account needs --import-ready"},
      {"--account without a name",
       {"--import-ready", "--account", "in", "out"},
       "Option --account needs a name: --account=NAME"},
      {"--account with an empty name",
       {"--import-ready", "--account=", "in", "out"},
       "Option --account needs a name: --account=NAME"},
      {"an account name with a line end",
       {"--import-ready", "--account=A\nB", "in", "out"},
       "The account name must not hold a line end"},
      {"--charset without a name",
       {"--charset", "in", "out"},
       "Option --charset needs a name: --charset=NAME"},

      // With options, exactly two names.
      {"options and no name", {"--layout=line"}, "Missing the input and output file names"},
      {"options and one name", {"--layout=line", "in.txt"}, "Missing the output file name"},
      {"options and one name after --",
       {"--layout=line", "--", "-in.txt"},
       "Missing the output file name"},
      {"options and a third name",
       {"--layout=line", "in.txt", "out.qif", "extra"},
       "Unexpected argument \"extra\" after the output file name"},
      {"a value after a space becomes a name",
       {"--import-ready", "Cash", "in.txt", "out.qif"},
       "Unexpected argument \"out.qif\" after the output file name"},
      {"an option after a lone -- is a third name",
       {"--mym10", "in", "out", "--", "--overwrite"},
       "Unexpected argument \"--overwrite\" after the output file name"},
      {"a single-dash option after the first name is a name",
       {"--mym10", "in", "-h", "out"},
       "Unexpected argument \"out\" after the output file name"},
      {"- as a name of a run without questions",
       {"--layout=auto", "-", "out.qif"},
       "\"-\" is no file name here: ledgrix reads and writes named files only, and reads both "
       "again to reconcile them"},
      {"--quiet in the dialogue", {"--quiet", "in", "out"}, "Option --quiet needs --layout"},
      {"--log in the dialogue", {"--log=x.log", "in", "out"}, "Option --log needs --layout"},
      {"--log without its file",
       {"--layout=auto", "--log=", "in", "out"},
       "Option --log needs a file name: --log=FILE"},
  };
  ForEachCase(cases, [](const UsageErrorCase& c, const ParsedArguments& parsed) {
    // Stops the row here if the arguments were accepted, as there would then be no message worth
    // comparing.
    ASSERT_EQ(parsed.form, ArgumentForm::kUsageError);
    EXPECT_EQ(parsed.error, c.error);
  });
}

TEST(ParseArguments, LeavesArgvAsItWas) {
  Argv args({"--overwrite", "--import-ready=cash", "in.txt", "out.qif"});
  // Copies the text of each argument, not the pointers, so a later change cannot reach `before`,
  // and both a changed character and a changed order would show. The range stops at argc because a
  // std::string cannot be built from the null pointer that follows.
  std::vector<std::string> before(args.argv(), args.argv() + args.argc());
  ParseArguments(args.argc(), args.argv());
  std::vector<std::string> after(args.argv(), args.argv() + args.argc());
  EXPECT_EQ(before, after);
}

// Refuses the multi-byte sets, as the character set check of the run does.
std::string RefuseUtf8(const std::string& name) {
  // The answer is an error message, and an empty one means the name is accepted. What is returned
  // for a refused name is expected word for word in the `error` of the parsed arguments.
  return name == "UTF-8" ? "Not a single-byte character set: " + name : "";
}

TEST(ParseArguments, CharsetCheckAsTheOptionIsMet) {
  // An accepted name passes through the check unchanged: the check only judges it, and the option
  // stores it as typed.
  Argv good({"--charset=CP850", "in.txt", "out.qif"});
  ParsedArguments parsed = ParseArguments(good.argc(), good.argv(), RefuseUtf8);
  ASSERT_EQ(parsed.form, ArgumentForm::kOptions);
  EXPECT_EQ(parsed.options.charset, "CP850");

  // Two arguments are wrong here, and the order matters: the character set comes before --foo. Its
  // message can win only if the check runs when the option is met; a check made after all options
  // were read would let "Unknown option --foo" come first.
  Argv refused({"--charset=UTF-8", "--foo", "in.txt", "out.qif"});
  parsed = ParseArguments(refused.argc(), refused.argv(), RefuseUtf8);
  ASSERT_EQ(parsed.form, ArgumentForm::kUsageError);
  EXPECT_EQ(parsed.error, "Not a single-byte character set: UTF-8");

  // Without a check any name is stored for the caller to judge.
  parsed = ParseArguments(refused.argc(), refused.argv());
  // The same arguments again, now without the check: the reading passes UTF-8 and ends at --foo
  // instead, which shows that the earlier message came from the check alone.
  ASSERT_EQ(parsed.form, ArgumentForm::kUsageError);
  EXPECT_EQ(parsed.error, "Unknown option --foo");
}

}  // namespace
}  // namespace ledgrix
