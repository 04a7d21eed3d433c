// The run: the command line, then the dialogue (banner, argument checks, questions, files,
// conversion, totals, close) or a run without questions; the one place where a failure, an
// interrupt or the end of the keys is turned into an exit.
#include "run/conversion_run.h"

#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "run/check_run.h"
#include "run/conversion.h"
#include "run/exit_status.h"
#include "run/export_job.h"
#include "run/options.h"
#include "run/screen_text.h"
#include "run/scripted_run.h"

namespace ledgrix {
namespace {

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

// A refusal of the dialogue: its line and the empty line that ends it; the run ends with 0.
int Refuse(Console& console, const std::string& line) {
  console.WriteLine(line);
  console.WriteLine("");
  return kExitNormal;
}

// Creating the output or errfile.txt over the input, or over each other, would destroy it; so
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
    if (s == Sameness::kSame) return NotThreeFiles(kErrLogName);
  }
  // The screen's lines would land in the middle of the QIF file or the log.
  if (StandardStreamIsOneOf({input, output, kErrLogName})) return kStandardStreamIsAFile;
  if (IsUnsafeLogFile(kErrLogName))
    return "errfile.txt is a link, a special file or a file with more than one name; it is "
           "left as it is: remove it or convert in another folder";
  return "";
}

// The checks and questions of the dialogue; false when the run is to end here with `status`.
bool AgreeOnRun(Console& console, Answers& answers, const ParsedArguments& args, int& status) {
  const RunOptions& o = args.options;
  bool proceed = true;
  status = kExitNormal;
  if (args.form == ArgumentForm::kDefault && !args.both_names_given) {
    console.WriteLine("Missing one or both parameters");
    console.WriteLine("Format is \"LEDGRIX inputfile outputfile\"");
    console.WriteLine("File spec should include drive, path, name, & ext.");
    console.WriteLine("");
    proceed = false;
  }
  if (!FileExists(args.input) && proceed) {
    status = Refuse(console, "Input file " + Quoted(args.input) + " does not exist");
    proceed = false;
  }
  // An output that cannot be read is still there to be destroyed: existence is what lstat sees.
  bool output_exists = OutputExists(args.output);
  if (output_exists) console.WriteLine("Output file " + Quoted(args.output) + " already exists");
  if (proceed) {
    std::string unsafe = CheckFilesAreSafe(args.input, args.output);
    if (!unsafe.empty()) {
      status = Refuse(console, unsafe);
      proceed = false;
    }
  }
  if (output_exists && proceed && !o.overwrite.value_or(false)) {
    // Refused by --no-overwrite, else asked.
    proceed = !o.overwrite.has_value() && AskYesNo(console, "Overwrite (Y/N) ? ", false);
  }
  if (!proceed) return false;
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

// The dialogue: banner, key, checks and questions, the conversion with its progress and total
// lines, and the reconciliation when --reconcile asks for it.
int DialogueRun(const ParsedArguments& args) {
  const RunOptions& options = args.options;
  CharsetResult charset;
  if (!options.charset.empty()) charset = BuildCharsetTable(options.charset);
  std::unique_ptr<ByteSink> screen = StandardOutput();
  Console console(screen.get());
  ExportJob job;
  job.input = args.input;
  job.output = args.output;
  job.log = kErrLogName;
  job.options = options;
  try {
    for (const char* line : kBanner) console.WriteLine(line);
    ReadKey();
    int status = kExitNormal;
    bool agreed = AgreeOnRun(console, job.answers, args, status);
    EndKeyMode();
    if (!agreed) return status;
    // errfile.txt is one per folder: a second run here would mix its log into this one.
    if (!LockFolder("."))
      return Refuse(console,
                    "Another conversion is running in this folder; try again when it has ended");
    OpenJobInput(job);
    CreateJobFiles(job, screen.get(),
                   charset.status == CharsetStatus::kReady ? &charset.table : nullptr,
                   ConsoleForm::kDialogue);
    ConvertJob(job, options.reconcile);
    Conversion& run = *job.files.run;
    if (!options.charset.empty()) {
      run.console.WriteLine(std::to_string(job.totals.unmapped_bytes) + " bytes not in " +
                            ShownValue(options.charset, false) + " were written as U+FFFD");
    }
    for (const std::string& line : job.reconciled) run.console.WriteLine(line);
    RestoreTerminal();
    return job.status;
  } catch (const FilesNotDistinct& found) {
    // Found only once the files were open, before either was emptied.
    RestoreTerminal();
    return Refuse(console,
                  found.standard_stream ? kStandardStreamIsAFile : NotThreeFiles(kErrLogName));
  } catch (const RunFailure& failure) {
    RestoreTerminal();
    job.files.CloseAfterStop();
    ReportFailure(failure);
    return failure.code;
  } catch (const RunInterrupted&) {
    RestoreTerminal();
    WriteStandardOutputQuietly("^C\r\n");
    job.files.CloseAfterStop();
    return kExitInterrupted;
  } catch (const KeyboardEnded&) {
    RestoreTerminal();
    WriteStandardOutputQuietly("Keyboard input ended\r\n");
    return kExitKeyboardEnded;
  } catch (const std::bad_alloc&) {
    RestoreTerminal();
    job.files.CloseAfterStop();
    RunFailure failure{kOutOfMemory, Channel::kMemory, Operation::kAllocate};
    ReportFailure(failure);
    return failure.code;
  }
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
      WriteLines(VersionLines());
      return kExitNormal;
    case ArgumentForm::kUsageError:
      WriteStandardErrorQuietly("ledgrix: " + args.error + "\n" + kUsageHint + "\n");
      return kExitUsage;
    case ArgumentForm::kDefault:
    case ArgumentForm::kOptions:
      break;
  }
  if (args.options.check) return CheckRun(args.input, args.output, args.options);
  if (args.options.layout == LayoutChoice::kAsk) return DialogueRun(args);
  return RunWithoutQuestions(args);
}

}  // namespace ledgrix
