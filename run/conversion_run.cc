// The run: banner, argument checks, questions, files, conversion, totals, close, and the
// one place where a failure, an interrupt or the end of the keys is turned into an exit.
#include "run/conversion_run.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "platform/files.h"
#include "platform/terminal.h"
#include "run/conversion.h"

namespace ledgrix {
namespace {

constexpr const char* kErrLogName = "errfile.txt";

constexpr const char* kBanner[] = {
    "LEDGRIX v2.01 - Data Conversion Program",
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
bool AskYesNo(Console& console, ConversionState& s, const char* prompt, bool end_line) {
  console.Write(prompt);
  if (end_line) console.Write("\r\n");
  s.CurChar = ReadKey();
  unsigned char shown = s.CurChar;
  if (shown >= 'a' && shown <= 'z') shown = static_cast<unsigned char>(shown - 'a' + 'A');
  console.WriteLine(KeyEcho(shown));
  return shown == 'Y';
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The checks and questions; false when the run is to end here with status 0.
bool AgreeOnRun(Console& console, ConversionState& s, const std::string& input,
                const std::string& output, bool both_given) {
  bool proceed = true;
  if (!both_given) {
    console.WriteLine("Missing one or both parameters");
    console.WriteLine("Format is \"LEDGRIX inputfile outputfile\"");
    console.WriteLine("File spec should include drive, path, name, & ext.");
    console.WriteLine("");
    proceed = false;
  }
  if (!FileExists(input) && proceed) {
    console.WriteLine("Input file " + Quoted(input) + " does not exist");
    console.WriteLine("");
    proceed = false;
  }
  bool output_exists = FileExists(output);
  if (output_exists) console.WriteLine("Output file " + Quoted(output) + " already exists");
  // Creating the output or the log over the input, or over each other, would destroy it.
  if (proceed && (SameFile(input, output) || SameFile(input, kErrLogName) ||
                  SameFile(output, kErrLogName))) {
    console.WriteLine("Input file, output file and errfile.txt must be three different files");
    console.WriteLine("");
    proceed = false;
  }
  if (output_exists && proceed) proceed = AskYesNo(console, s, "Overwrite (Y/N) ? ", false);
  if (!proceed) return false;
  s.LineMode = AskYesNo(console, s, "Are you using MYM 9.0 or higher?", true);
  s.Version10 = AskYesNo(console, s, "Are you using MYM 10.0?", true);
  s.BypassSplits =
      AskYesNo(console, s, "Do you wish to bypass creation of splits within a txn?", true);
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
  std::unique_ptr<ByteSource> input;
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

}  // namespace

bool FileExists(const std::string& name) { return CanOpenForReading(name); }

int ConversionRun(int argc, char** argv) {
  InstallSignalHandlers();
  std::unique_ptr<ByteSink> screen = StandardOutput();
  Console console(screen.get());
  ConversionState dialogue;
  dialogue.FirstLine = true;
  std::string input = argc > 1 ? argv[1] : "";
  std::string output = argc > 2 ? argv[2] : "";
  RunFiles files;
  try {
    for (const char* line : kBanner) console.WriteLine(line);
    dialogue.CurChar = ReadKey();
    bool agreed = AgreeOnRun(console, dialogue, input, output, argc > 2);
    EndKeyMode();
    if (!agreed) return kExitNormal;

    files.input = OpenForReading(input, Channel::kInFile);
    files.output = CreateForWriting(output, Channel::kOutFile);
    files.error_log = CreateForWriting(kErrLogName, Channel::kErrLog);
    files.run = std::make_unique<Conversion>(files.input.get(), files.output.get(),
                                             files.error_log.get(), screen.get());
    Conversion& run = *files.run;
    run.state = dialogue;
    ConvertExport(run);
    run.in.Close();
    run.out.Close();
    run.log.Close();
    RestoreTerminal();
    return kExitNormal;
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
