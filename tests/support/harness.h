// What the tests share: conversions in memory, byte-exact comparison, and runs of the real
// binary in a temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "channel/channel.h"
#include "convert/conversion.h"
#include "platform/charset.h"

namespace ledgrix::testing {

/// Either layout, everything else as it is without options.
inline const ConversionOptions kLineMode{.LineMode = true};
inline const ConversionOptions kStreamMode{.LineMode = false};

/// What a conversion wrote to its three channels, and the bytes it wrote as U+FFFD to each
/// of the QIF file and the log.
struct Converted {
  std::string out;
  std::string log;
  std::string console;
  size_t out_unmapped = 0;
  size_t log_unmapped = 0;
};

/// Runs the whole conversion (first-line skip to report) over `input` in memory, the texts
/// written from `charset` when given.
Converted ConvertInMemory(std::string_view input, const ConversionOptions& options,
                          size_t buffer_size = 1 << 16, const CharsetTable* charset = nullptr);

/// A Conversion over `input` with the given options (the line layout when none are given)
/// and nothing read yet, for calling one converter at a time. The sinks collect what it
/// writes; `Flushed*` hands on the buffers.
class MemoryConversion {
 public:
  explicit MemoryConversion(std::string_view input, const ConversionOptions& options = kLineMode);
  Conversion& run() { return *run_; }
  ConversionState& state() { return run_->state; }
  /// Line mode: sets RecordLine and LinePos as the dispatcher would.
  void SetLine(std::string_view line, int line_pos);
  std::string FlushedOut();
  std::string FlushedLog();
  std::string Console() const { return console_.bytes(); }

 private:
  std::string input_;
  MemorySource source_;
  MemorySink out_, log_, console_;
  std::unique_ptr<Conversion> run_;
  Text line_;  ///< the line SetLine gives RecordLine a view of
};

/// Writes `text` as a QIF line of `code` through the writer the converters use for it: the
/// amount writer for T and $, the category writer for L and S, the text writer otherwise.
void WriteLineOfCode(Conversion& run, std::string_view code, std::string_view text);

/// Lines joined with 13 10 after each: Lines({"a", "b"}) is "a\r\nb\r\n".
std::string Lines(const std::vector<std::string>& lines);

/// Bytes with 13, 10, 26 and other control bytes escaped, for failure messages.
std::string Escape(std::string_view bytes);

/// Success when both are equal; otherwise names the first differing line, escaped.
::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual);

/// The result of one run of the real binary.
struct BinaryRun {
  int status = -1;      ///< exit status, or 128 + signal
  std::string stdout_;  ///< everything the program wrote to its standard output
  std::string stderr_;  ///< everything it wrote to its standard error
};

/// Runs the built binary with `args` in directory `dir`, `keys` piped on standard input.
BinaryRun RunBinary(const std::string& dir, const std::vector<std::string>& args,
                    std::string_view keys);

/// The same, with `in_child` run in the child after it has entered `dir` and before the
/// binary starts: limits, a lower user, a deeper folder. When it returns false the child
/// exits with status 126 without running the binary.
BinaryRun RunBinaryWith(const std::string& dir, const std::vector<std::string>& args,
                        std::string_view keys, const std::function<bool()>& in_child);

/// For RunBinaryWith: closes the child's standard input, as a script without a terminal starts
/// the program; it may be closed already when the tests run without one.
bool CloseStandardInput();

/// How long one wait for the program may take before a test gives up and kills it.
constexpr auto kPatience = std::chrono::seconds(30);

/// A run of the built binary that is still going: its process and the read ends of the
/// pipes that are its standard output and standard error.
struct RunningBinary {
  pid_t pid = -1;
  int output = -1;
  int errors = -1;
};

/// Starts the built binary as RunBinaryWith does, the keys written and their pipe closed at
/// once, without waiting for its end.
RunningBinary StartBinary(const std::string& dir, const std::vector<std::string>& args,
                          std::string_view keys, const std::function<bool()>& in_child = {});

/// Reads the rest of the output of `running`, waits for its end and closes the pipes.
BinaryRun FinishBinary(RunningBinary& running);

/// A fresh empty directory under the system's temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

/// Every entry under a folder, sub-folders included, by its name relative to the folder: a
/// regular file with its bytes; a symbolic link as "NAME -> TARGET", a folder as "NAME/",
/// anything else (a FIFO, a socket) as "NAME (special)", each with no bytes.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeFolder(const std::string& root);

/// Creates the files and folders of `files` in `dir` (a name ending in "/" is a folder).
void Lay(const TempDir& dir, const Snapshot& files);

/// The whole content of a file; fails the test when it cannot be read.
std::string ReadFile(const std::string& path);
/// Every byte the other side of a pseudo-terminal wrote, read from its master side `master`
/// until nothing holds the terminal open any more.
std::string ReadTerminalToEnd(int master);
void WriteFile(const std::string& path, std::string_view bytes);

}  // namespace ledgrix::testing
