// The checks, the lock and the opening of the files, for every form of run.
#include "run/file_policy.h"

#include <memory>

#include "input/layout_guess.h"
#include "platform/files.h"
#include "run/screen_text.h"

namespace ledgrix {

// Guards the files of a conversion, first by name and then by opening them. The checks come first,
// then LockLogFolder, OpenJobInput and CreateJobFiles in that order, since the last needs the
// input's id and the settled layout that OpenJobInput leaves in the job. The steps answer with
// text: empty means go on, anything else is a refusal for the caller to show. FileExists tests
// opening for reading, so an input that cannot be read counts as missing.
bool FileExists(const std::string& name) { return CanOpenForReading(name); }

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string LogShown(const std::string& log) {
  return log == kErrLogName ? std::string(kErrLogName) : "the log " + ShownName(log);
}

std::string NotThreeFiles(const std::string& log) {
  return "Input file, output file and " + LogShown(log) + " must be three different files";
}

std::string CheckFilesAreSafe(const std::string& input, const std::string& output,
                              const std::string& log, const std::string& remedy) {
  // All three pairs are needed: an output that is also the log would be spoilt just as an input
  // that is also the output.
  Sameness pairs[] = {CompareFiles(input, output), CompareFiles(input, log),
                      CompareFiles(output, log)};
  bool unknown = false, same = false;
  for (Sameness s : pairs) {
    unknown = unknown || s == Sameness::kUnknown;
    same = same || s == Sameness::kSame;
  }
  // Doubt outranks a match: if one pair is the same file and another cannot be compared, the
  // message is that it cannot be told.
  if (unknown)
    return "Cannot tell whether input file, output file and " + LogShown(log) +
           " are three different files";
  if (same) return NotThreeFiles(log);
  // The screen's lines would land in the middle of the QIF file or the log.
  if (StandardStreamIsOneOf({input, output, log})) return kStandardStreamIsAFile;
  if (IsUnsafeLogFile(log))
    return LogShown(log) +
           " is a link, a special file or a file with more than one name; it is left as it "
           "is: " +
           remedy;
  return "";
}

// Gathers the refusals instead of stopping at the first, so a missing input and an existing output
// are told together. No question is possible here, so an unset overwrite option counts as a no.
std::vector<std::string> CheckJobFiles(const ExportJob& job, const std::string& remedy) {
  std::vector<std::string> refusals;
  bool input_exists = FileExists(job.input);
  if (!input_exists) refusals.push_back("Input file " + ShownName(job.input) + " does not exist");
  // An output that cannot be read is still there to be destroyed: existence is what lstat sees.
  if (OutputExists(job.output) && !job.options.overwrite.value_or(false)) {
    refusals.push_back("Output file " + ShownName(job.output) +
                       " already exists: give --overwrite to replace it");
  }
  if (!input_exists) return refusals;
  std::string unsafe = CheckFilesAreSafe(job.input, job.output, job.log, remedy);
  if (!unsafe.empty()) refusals.push_back(unsafe);
  return refusals;
}

std::string LockLogFolder(const ExportJob& job) {
  // The lock is on the folder, not on the log's name: two runs whose logs are a.txt and b.txt in
  // one folder still exclude each other.
  if (LockFolder(FolderOf(job.log))) return "";
  if (job.options.log.empty())
    return "Another conversion is running in this folder; try again when it has ended";
  return "Another conversion is running in the folder of " + LogShown(job.log) +
         "; try again when it has ended";
}

std::string OpenJobInput(ExportJob& job) {
  InputFile input = OpenInputFile(job.input);
  job.files.file = std::move(input.source);
  job.files.input_id = input.id;
  // With a layout already chosen nothing is read ahead; files.input stays null and CreateJobFiles
  // gives the conversion the file itself.
  if (job.options.layout != LayoutChoice::kAuto) return "";
  std::string head;
  ReadExportHead(*job.files.file, head);
  LayoutGuess guess = GuessLayout(head);
  if (guess == LayoutGuess::kUnknown)
    return "Cannot tell the layout of " + ShownName(job.input) +
           " from its lines: give --layout=line (MYM 9.0 and later) or --layout=stream";
  // Must be set before CreateJobFiles, which settles the options from the answers.
  job.answers.line_mode = guess == LayoutGuess::kLine;
  // The guess has used up the start of the file, so the conversion gets that start again, followed
  // by the rest. The source only points to files.file, which must therefore stay open and in
  // place.
  job.files.input = std::make_unique<PrefixedSource>(std::move(head), job.files.file.get());
  return "";
}

std::string CreateJobFiles(ExportJob& job, ByteSink* screen, const CharsetTable* charset,
                           ConsoleForm form) {
  RunFiles& files = job.files;
  job.charset = charset;
  try {
    // Two of the files can still turn out to be one here although the check by name let them pass;
    // the refusal then uses the same words.
    OutputFiles outputs = CreateOutputFiles(files.input_id, job.output, job.log);
    files.output = std::move(outputs.output);
    files.error_log = std::move(outputs.error_log);
  } catch (const FilesNotDistinct& found) {
    return found.standard_stream ? kStandardStreamIsAFile : NotThreeFiles(job.log);
  }
  // The Conversion borrows these pointers and RunFiles owns what they point to. It is declared
  // last there, so it is destroyed before the files it uses.
  files.run = std::make_unique<Conversion>(SettleOptions(job.answers, job.options),
                                           files.input ? files.input.get() : files.file.get(),
                                           files.output.get(), files.error_log.get(), screen);
  SetUpConversion(*files.run, charset);
  files.run->console_form = form;
  if (form != ConsoleForm::kDialogue) files.run->console.SetLineEnd("\n");
  return "";
}

}  // namespace ledgrix
