// The dialogue of old: the banner and a key, the checks of the two names in their order, the
// overwrite question and the three questions, and what the screen shows at each end.
#include "run/dialogue.h"

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/terminal.h"
#include "run/exit_status.h"
#include "run/file_policy.h"
#include "run/screen_text.h"

namespace ledgrix {
namespace {

// Holds the conversation of one conversion over a single Console. Agree comes first, while no file
// of the job is open: it shows the banner, waits for a key, runs the checks and questions through
// AgreeOnRun and leaves the replies in job.answers. After that the caller reports a late refusal
// through Refuse or the results through Summarize. A failure or an interrupt that leaves the steps
// as an exception ends in Fail or Interrupted, which put the terminal back, close the files and
// give the exit status.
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

// A refusal of the dialogue: its line and the empty line that ends it.
int RefuseOnScreen(Console& console, const std::string& line) {
  console.WriteLine(line);
  console.WriteLine("");
  // A refusal counts as a normal end here, so callers can pass this value straight on as the run's
  // status.
  return kExitNormal;
}

// The checks and questions of the dialogue; false when the run is to end here with `status`.
bool AgreeOnRun(Console& console, ExportJob& job, const ParsedArguments& args, int& status) {
  const RunOptions& o = args.options;
  Answers& answers = job.answers;
  // The checks go on after a refusal instead of returning, so that the line about an existing
  // output still appears. This flag keeps the later checks from adding a second refusal.
  bool proceed = true;
  status = kExitNormal;
  if (args.form == ArgumentForm::kDefault && !args.both_names_given) {
    console.WriteLine("Missing one or both parameters");
    console.WriteLine("Format is \"LEDGRIX inputfile outputfile\"");
    console.WriteLine("File spec should include drive, path, name, & ext.");
    console.WriteLine("");
    proceed = false;
  }
  if (!FileExists(job.input) && proceed) {
    status = RefuseOnScreen(console, "Input file " + Quoted(job.input) + " does not exist");
    proceed = false;
  }
  // An output that cannot be read is still there to be destroyed: existence is what lstat sees.
  bool output_exists = OutputExists(job.output);
  if (output_exists) console.WriteLine("Output file " + Quoted(job.output) + " already exists");
  if (proceed) {
    // This stands before the overwrite question: if input and output are the same file, the user
    // sees that the output exists and then the refusal, and is never asked to agree to the
    // overwriting.
    std::string unsafe =
        CheckFilesAreSafe(job.input, job.output, job.log, "remove it or convert in another folder");
    if (!unsafe.empty()) {
      status = RefuseOnScreen(console, unsafe);
      proceed = false;
    }
  }
  // The option has three states: true skips this block and goes on, false ends the run without a
  // question, and unset asks.
  if (output_exists && proceed && !o.overwrite.value_or(false)) {
    // Refused by --no-overwrite, else asked.
    proceed = !o.overwrite.has_value() && AskYesNo(console, "Overwrite (Y/N) ? ", false);
  }
  if (!proceed) return false;
  answers.line_mode = AskYesNo(console, "Are you using MYM 9.0 or higher?", true);
  // An option that was given, even as a no, replaces its question. The question is put whatever
  // the answer about 9.0 was.
  answers.version10 =
      o.mym10.has_value() ? *o.mym10 : AskYesNo(console, "Are you using MYM 10.0?", true);
  // Only a set option skips the question; an unset one means that the user is asked, not that
  // splits are kept.
  answers.bypass_splits =
      o.bypass_splits ||
      AskYesNo(console, "Do you wish to bypass creation of splits within a txn?", true);
  return true;
}

// The code is padded to three digits, so 5 shows as 005, and the channel and operation to four
// hexadecimal digits. With 32-bit values at their widest the line takes 49 characters and its end
// mark, which fits the buffer.
void ReportFailure(const RunFailure& failure) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", failure.code,
                static_cast<unsigned>(failure.channel), static_cast<unsigned>(failure.operation));
  WriteStandardOutputQuietly(line);
}

// Until the conversion exists the lines go through the console kept here; Summarize writes through
// the console of the conversion itself.
class Dialogue : public RunVoice {
 public:
  explicit Dialogue(ByteSink* screen) : console_(screen) {}

  // Only the end of the keys is handled here. A failure or an interrupt passes through to the
  // caller, whose handlers call Fail or Interrupted, and these restore the terminal.
  bool Agree(ExportJob& job, const ParsedArguments& args, int& status) override {
    try {
      for (const char* line : kBanner) console_.WriteLine(line);
      // The key's value is dropped: it only holds the banner on the screen.
      ReadKey();
      bool agreed = AgreeOnRun(console_, job, args, status);
      EndKeyMode();
      return agreed;
    } catch (const KeyboardEnded&) {
      RestoreTerminal();
      WriteStandardOutputQuietly("Keyboard input ended\r\n");
      status = kExitKeyboardEnded;
      return false;
    }
  }

  ConsoleForm Form(const RunOptions&) const override { return ConsoleForm::kDialogue; }

  // No question asks about reconciling, so the option alone turns it on.
  bool Reconciles(const RunOptions& options) const override { return options.reconcile; }

  int Refuse(const std::string& line) override { return RefuseOnScreen(console_, line); }

  // Needs the Conversion that CreateJobFiles makes, so it cannot follow a refusal. Without
  // reconciliation the list of lines is empty and nothing is shown for it.
  void Summarize(ExportJob& job) override {
    Conversion& run = *job.files.run;
    if (!job.options.charset.empty()) {
      run.console.WriteLine(std::to_string(job.totals.unmapped_bytes) + " bytes not in " +
                            ShownValue(job.options.charset, false) + " were written as U+FFFD");
    }
    for (const std::string& line : job.reconciled) run.console.WriteLine(line);
  }

  int Fail(std::vector<ExportJob>& jobs, const RunFailure& failure) override {
    RestoreTerminal();
    // The list may be empty, or hold a job whose files were never opened; CloseAfterStop does
    // nothing for such a job.
    for (ExportJob& job : jobs) job.files.CloseAfterStop();
    ReportFailure(failure);
    return failure.code;
  }

  int Interrupted(std::vector<ExportJob>& jobs) override {
    RestoreTerminal();
    WriteStandardOutputQuietly("^C\r\n");
    for (ExportJob& job : jobs) job.files.CloseAfterStop();
    return kExitInterrupted;
  }

 private:
  Console console_;
};

}  // namespace

bool AskYesNo(Console& console, const char* prompt, bool end_line) {
  console.Write(prompt);
  if (end_line) console.Write("\r\n");
  unsigned char shown = ReadKey();
  // Folding to upper case serves both the echo and the comparison: y is 121, and 121 - 97 + 65
  // gives 89, which is Y.
  if (shown >= 'a' && shown <= 'z') shown = static_cast<unsigned char>(shown - 'a' + 'A');
  console.WriteLine(KeyEcho(shown));
  return shown == 'Y';
}

std::unique_ptr<RunVoice> MakeDialogue(ByteSink* screen) {
  return std::make_unique<Dialogue>(screen);
}

}  // namespace ledgrix
