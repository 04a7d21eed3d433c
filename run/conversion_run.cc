// The run: banner, argument checks, questions, files, conversion, totals, close, and the
// one place where a failure, an interrupt or the end of the keys is turned into an exit.
#include "run/conversion_run.h"

#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "input/layout_guess.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "reconcile/reconcile.h"
#include "run/check_run.h"
#include "run/conversion.h"
#include "run/options.h"
#include "run/screen_text.h"

namespace ledgrix {
namespace {

constexpr const char* kErrLogName = "errfile.txt";

constexpr const char* kBanner[] = {
    "LEDGRIX v" LEDGRIX_VERSION " - Data Conversion Program",
    "",
    "Converts the text export of a MYM account into a QIF file for your accounting program.",
    "",
    "It reads nothing but the input file and writes only the output file and errfile.txt.",
    "",
    "Each question is answered with a single key: Y for yes, any other key for no.",
    "Whatever could not be converted cleanly is listed in errfile.txt.",
    "",
    "The documentation is the manual page ledgrix(1) and the README.md that comes",
    "with the program; both describe the questions, errfile.txt and the exit statuses.",
    "Ctrl-C stops the program at its next question or message.",
    "",
    "Read the Documentation file for full operating instructions",
    "",
    "Press any key to continue",
};

/// One question answered by a single key, echoed in upper case; true for Y and y.
bool AskYesNo(Console& console, const char* prompt, bool end_line) {
  console.Write(prompt);
  if (end_line) console.Write("\r\n");
  unsigned char shown = ReadKey();
  if (shown >= 'a' && shown <= 'z') shown = static_cast<unsigned char>(shown - 'a' + 'A');
  console.WriteLine(KeyEcho(shown));
  return shown == 'Y';
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

constexpr const char* kNotThreeFiles =
    "Input file, output file and errfile.txt must be three different files";
constexpr const char* kStandardStreamIsAFile =
    "Standard output or standard error is one of the files: redirect it elsewhere";

// Where the checks write their lines and what status a refusal ends with: the console and 0
// in the dialogue; standard error and 1 in a run without questions, so that a script can
// tell a refusal from a conversion.
class Checks {
 public:
  Checks(Console& console, bool asks) : console_(console), asks_(asks) {}
  bool asks() const { return asks_; }
  /// A file name in a check's line: the dialogue's lines keep their bytes; a run without
  /// questions shows a name with control bytes in the shell's $'...' form.
  std::string Name(const std::string& name) const { return asks_ ? Quoted(name) : ShownName(name); }
  void Line(const std::string& line) {
    if (asks_) {
      console_.WriteLine(line);
    } else {
      WriteStandardErrorQuietly(line + "\n");
    }
  }
  /// A refusal's line and the empty line that ends it; gives the status the run ends with.
  int Refuse(const std::string& line) {
    Line(line);
    if (asks_) Line("");
    return asks_ ? kExitNormal : kExitRefused;
  }

 private:
  Console& console_;
  bool asks_;
};

// Creating the output or the log over the input, or over each other, would destroy it; so
// would writing the log through a link or into a special file. Empty when all is well, else
// the refusal.
std::string CheckFilesAreSafe(const std::string& input, const std::string& output) {
  Sameness pairs[] = {CompareFiles(input, output), CompareFiles(input, kErrLogName),
                      CompareFiles(output, kErrLogName)};
  for (Sameness s : pairs) {
    if (s == Sameness::kUnknown)
      return "Cannot tell whether input file, output file and errfile.txt are three different "
             "files";
  }
  for (Sameness s : pairs) {
    if (s == Sameness::kSame) return kNotThreeFiles;
  }
  // The screen's lines would land in the middle of the QIF file or the log.
  if (StandardStreamIsOneOf({input, output, kErrLogName})) return kStandardStreamIsAFile;
  if (IsUnsafeLogFile(kErrLogName))
    return "errfile.txt is a link, a special file or a file with more than one name; it is "
           "left as it is: remove it or convert in another folder";
  return "";
}

// What the command line and the answers decide for one run.
struct RunPlan {
  std::string input, output;
  bool both_given = true;
  RunOptions options;
  bool asks = true;  // the dialogue: banner, key and the questions no option answers
};

// The checks and questions; false when the run is to end here with `status`.
bool AgreeOnRun(Console& console, Checks& checks, Answers& answers, const RunPlan& plan,
                int& status) {
  const RunOptions& o = plan.options;
  bool proceed = true;
  status = kExitNormal;
  if (!plan.both_given) {
    console.WriteLine("Missing one or both parameters");
    console.WriteLine("Format is \"LEDGRIX inputfile outputfile\"");
    console.WriteLine("File spec should include drive, path, name, & ext.");
    console.WriteLine("");
    proceed = false;
  }
  if (!FileExists(plan.input) && proceed) {
    status = checks.Refuse("Input file " + checks.Name(plan.input) + " does not exist");
    proceed = false;
  }
  // An output that cannot be read is still there to be destroyed: existence is what lstat sees.
  bool output_exists = OutputExists(plan.output);
  bool replace_unasked = o.overwrite.value_or(false);
  if (output_exists && (checks.asks() || !replace_unasked))
    checks.Line("Output file " + checks.Name(plan.output) + " already exists");
  if (proceed) {
    std::string unsafe = CheckFilesAreSafe(plan.input, plan.output);
    if (!unsafe.empty()) {
      status = checks.Refuse(unsafe);
      proceed = false;
    }
  }
  if (output_exists && proceed && !replace_unasked) {
    if (o.overwrite.has_value() || !checks.asks()) {
      // Refused by --no-overwrite, or by a run that asks nothing and was not told to replace.
      if (!checks.asks()) checks.Line("Give --overwrite to replace it");
      status = checks.asks() ? kExitNormal : kExitRefused;
      proceed = false;
    } else {
      proceed = AskYesNo(console, "Overwrite (Y/N) ? ", false);
    }
  }
  if (!proceed) return false;
  if (!checks.asks()) {
    // A run without questions: MYM 10.0 yes (it takes dates of both forms), splits kept.
    answers.line_mode = o.layout == LayoutChoice::kLine;
    answers.version10 = o.mym10.value_or(true);
    answers.bypass_splits = o.bypass_splits;
    return true;
  }
  answers.line_mode = AskYesNo(console, "Are you using MYM 9.0 or higher?", true);
  answers.version10 =
      o.mym10.has_value() ? *o.mym10 : AskYesNo(console, "Are you using MYM 10.0?", true);
  answers.bypass_splits =
      o.bypass_splits ||
      AskYesNo(console, "Do you wish to bypass creation of splits within a txn?", true);
  return true;
}

void ReportFailure(const RunFailure& failure) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", failure.code,
                static_cast<unsigned>(failure.channel), static_cast<unsigned>(failure.operation));
  WriteStandardOutputQuietly(line);
}

// The files of one run; the Conversion exists once all three are open.
struct RunFiles {
  std::unique_ptr<ByteSource> file;   // the input file itself
  std::unique_ptr<ByteSource> input;  // what the conversion reads: the file, or its start
                                      // looked at for the layout and then the rest of it
  std::unique_ptr<ByteSink> output;
  std::unique_ptr<ByteSink> error_log;
  std::unique_ptr<Conversion> run;

  // On the way out early: the input and output are closed, so that the output keeps what
  // was written before; the log is flushed but not closed.
  void CloseAfterStop() {
    if (!run) return;
    try {
      run->in.Close();
    } catch (const RunFailure&) {
    }
    run->out.CloseQuietly();
    run->log.FlushQuietly();
  }
};

std::string CharsetProblem(const std::string& name) {
  CharsetResult result = BuildCharsetTable(name);
  switch (result.status) {
    case CharsetStatus::kReady:
      return "";
    case CharsetStatus::kUnknownName:
      return "Unknown character set " + ShownValue(name);
    case CharsetStatus::kNotSingleByte:
      return "The character set " + ShownValue(name) +
             " is not a single-byte set: each byte of the export must be one character";
    case CharsetStatus::kNotAscii: {
      char found[64];
      if (result.code_point == kNoCodePoint) {
        std::snprintf(found, sizeof found, "byte 0x%02X has no character", result.byte);
      } else {
        std::snprintf(found, sizeof found, "byte 0x%02X is U+%04X", result.byte,
                      static_cast<unsigned>(result.code_point));
      }
      return "The character set " + ShownValue(name) + " does not extend ASCII: " + found;
    }
  }
  return "";
}

void WriteLines(std::span<const char* const> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  WriteStandardOutputQuietly(text);
}

const char* LayoutName(bool line_mode) { return line_mode ? "line" : "stream"; }

// Reads the QIF file and the export once more with the reconciliation's own readers; its
// section goes to the end of errfile.txt, its console lines into `lines`. Gives the status.
// What it expects comes from the command line and the answers, not from the conversion.
int ReconcileRun(Conversion& run, const RunPlan& plan, const Answers& answers,
                 const CharsetTable* charset, std::vector<std::string>& lines) {
  std::unique_ptr<ByteSource> qif = ReopenRegularFile(plan.output, Channel::kOutFile);
  if (!qif) {
    lines.push_back("Not reconciled: the QIF file " + ShownName(plan.output) +
                    " cannot be read again");
    return kExitNormal;
  }
  std::unique_ptr<ByteSource> input = ReopenRegularFile(plan.input, Channel::kInFile);
  ReconcileOptions options = CheckOptions(
      plan.options, answers.line_mode ? ExportLayout::kLine : ExportLayout::kStream, charset);
  options.splits_bypassed = answers.bypass_splits;
  ReconcileResult result = Reconcile(input.get(), qif.get(), options);
  qif->Close();
  if (input) input->Close();
  run.log.PutRaw(ErrfileSection(result, charset));
  for (const std::string& line : ConsoleLines(result)) lines.push_back(line);
  return ReconcileExitStatus(result);
}

// The end of a run without questions, in place of the two total lines.
void WriteSummary(Conversion& run, const RunPlan& plan, const Totals& totals) {
  std::string text;
  text += "Converted " + std::to_string(totals.transactions) + " transactions (" +
          std::to_string(totals.category_lines) + " L lines, " +
          std::to_string(totals.split_lines) + " S lines) in the " +
          LayoutName(run.state.LineMode) + " layout\n";
  text += "QIF file: " + ShownName(AbsolutePath(plan.output), false) + "\n";
  if (run.log.BytesHandedOn() > 0) {
    text += "errfile.txt holds entries to look at: " + ShownName(AbsolutePath(kErrLogName), false) +
            "\n";
  } else {
    text += "errfile.txt is empty\n";
  }
  if (!plan.options.charset.empty()) {
    text += std::to_string(totals.unmapped_bytes) + " bytes not in " +
            ShownValue(plan.options.charset, false) + " were written as U+FFFD\n";
  }
  if (totals.transactions == 0 && totals.data_after_title) {
    text += "Warning: no transaction was found after the title line; check the layout (" +
            std::string("--layout=line or --layout=stream)\n");
  }
  run.console.Write(text);
}

}  // namespace

bool FileExists(const std::string& name) { return CanOpenForReading(name); }

int ConversionRun(int argc, char** argv) {
  InstallSignalHandlers();
  ParsedArguments args = ParseArguments(argc, argv, CharsetProblem);
  switch (args.form) {
    case ArgumentForm::kHelp:
      WriteLines(HelpLines());
      return kExitNormal;
    case ArgumentForm::kVersion:
      WriteStandardOutputQuietly(std::string(kVersionLine) + "\n");
      return kExitNormal;
    case ArgumentForm::kUsageError:
      WriteStandardErrorQuietly("ledgrix: " + args.error + "\n" + kUsageHint + "\n");
      return kExitUsage;
    case ArgumentForm::kDefault:
    case ArgumentForm::kOptions:
      break;
  }
  if (args.options.check) return CheckRun(args.input, args.output, args.options);
  RunPlan plan;
  plan.input = args.input;
  plan.output = args.output;
  plan.both_given = args.form == ArgumentForm::kOptions || args.both_names_given;
  plan.options = args.options;
  plan.asks = plan.options.layout == LayoutChoice::kAsk;
  CharsetResult charset;
  if (!plan.options.charset.empty()) charset = BuildCharsetTable(plan.options.charset);

  std::unique_ptr<ByteSink> screen = StandardOutput();
  Console console(screen.get());
  if (!plan.asks) console.SetLineEnd("\n");
  Checks checks(console, plan.asks);
  Answers answers;
  RunFiles files;
  try {
    if (plan.asks) {
      for (const char* line : kBanner) console.WriteLine(line);
      ReadKey();
    } else {
      console.WriteLine(kBanner[0]);
      QuietenControlEcho();
    }
    int status = kExitNormal;
    bool agreed = AgreeOnRun(console, checks, answers, plan, status);
    EndKeyMode();
    if (!agreed) return status;
    // errfile.txt is one per folder: a second run here would mix its log into this one.
    if (!LockCurrentFolder())
      return checks.Refuse(
          "Another conversion is running in this folder; try again when it has ended");

    InputFile input = OpenInputFile(plan.input);
    files.file = std::move(input.source);
    if (plan.options.layout == LayoutChoice::kAuto) {
      std::string head;
      ReadExportHead(*files.file, head);
      LayoutGuess guess = GuessLayout(head);
      if (guess == LayoutGuess::kUnknown)
        return checks.Refuse(
            "Cannot tell the layout of " + ShownName(plan.input) +
            " from its lines: give --layout=line (MYM 9.0 and later) or --layout=stream");
      answers.line_mode = guess == LayoutGuess::kLine;
      files.input = std::make_unique<PrefixedSource>(std::move(head), files.file.get());
    }
    OutputFiles outputs = CreateOutputFiles(input.id, plan.output, kErrLogName);
    files.output = std::move(outputs.output);
    files.error_log = std::move(outputs.error_log);
    files.run =
        std::make_unique<Conversion>(files.input ? files.input.get() : files.file.get(),
                                     files.output.get(), files.error_log.get(), screen.get());
    Conversion& run = *files.run;
    SetUpConversion(run, answers, plan.options,
                    charset.status == CharsetStatus::kReady ? &charset.table : nullptr);
    if (!plan.asks) {
      run.console.SetLineEnd("\n");
      run.console_form = StandardOutputIsTerminal() ? ConsoleForm::kInPlace : ConsoleForm::kQuiet;
    }
    Totals totals = ConvertExport(run);
    run.in.Close();
    run.out.Close();
    // A run without questions is checked for scripts that cannot look; --reconcile asks for it.
    bool reconcile = !plan.asks || plan.options.reconcile;
    std::vector<std::string> reconciled;
    status = kExitNormal;
    if (reconcile) {
      status = ReconcileRun(run, plan, answers,
                            charset.status == CharsetStatus::kReady ? &charset.table : nullptr,
                            reconciled);
    }
    run.log.Close();
    if (!plan.asks) {
      WriteSummary(run, plan, totals);
    } else if (!plan.options.charset.empty()) {
      run.console.WriteLine(std::to_string(totals.unmapped_bytes) + " bytes not in " +
                            ShownValue(plan.options.charset, false) + " were written as U+FFFD");
    }
    for (const std::string& line : reconciled) run.console.WriteLine(line);
    RestoreTerminal();
    return status;
  } catch (const FilesNotDistinct& found) {
    // Found only once the files were open, before either was emptied.
    RestoreTerminal();
    return checks.Refuse(found.standard_stream ? kStandardStreamIsAFile : kNotThreeFiles);
  } catch (const RunFailure& failure) {
    RestoreTerminal();
    files.CloseAfterStop();
    ReportFailure(failure);
    return failure.code;
  } catch (const RunInterrupted&) {
    RestoreTerminal();
    WriteStandardOutputQuietly("^C\r\n");
    files.CloseAfterStop();
    return kExitInterrupted;
  } catch (const KeyboardEnded&) {
    RestoreTerminal();
    WriteStandardOutputQuietly("Keyboard input ended\r\n");
    return kExitKeyboardEnded;
  } catch (const std::bad_alloc&) {
    RestoreTerminal();
    files.CloseAfterStop();
    RunFailure failure{kOutOfMemory, Channel::kMemory, Operation::kAllocate};
    ReportFailure(failure);
    return failure.code;
  }
}

}  // namespace ledgrix
