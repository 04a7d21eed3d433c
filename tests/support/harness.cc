// Conversions in memory, byte comparison with escaped output, and runs of the real binary.
#include "tests/support/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/qif_writer.h"

namespace ledgrix::testing {
namespace {

// A run of the binary may end, or close its standard input, before it has read all the keys
// piped to it. Writing the rest must then fail with EPIPE, not end the whole test process.
[[maybe_unused]] const bool kPipeSignalIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;

}  // namespace

Converted ConvertInMemory(std::string_view input, const ConversionOptions& options,
                          size_t buffer_size, const CharsetTable* charset) {
  MemorySource source(input);
  MemorySink out, log, console;
  Conversion run(options, &source, &out, &log, &console, buffer_size);
  SetUpConversion(run, charset);
  ConvertExport(run);
  run.out.Close();
  run.log.Close();
  return {out.bytes(), log.bytes(), console.bytes(), run.out.UnmappedCount(),
          run.log.UnmappedCount()};
}

MemoryConversion::MemoryConversion(std::string_view input, const ConversionOptions& options)
    : input_(input), source_(input_) {
  run_ = std::make_unique<Conversion>(options, &source_, &out_, &log_, &console_);
  SetUpConversion(*run_, nullptr);
}

void MemoryConversion::SetLine(std::string_view line, int line_pos) {
  line_ = Text(line);
  run_->state.RecordLine = line_.view();
  run_->state.LinePos = line_pos;
}

std::string MemoryConversion::FlushedOut() {
  run_->out.Flush();
  return out_.bytes();
}

std::string MemoryConversion::FlushedLog() {
  run_->log.Flush();
  return log_.bytes();
}

void WriteLineOfCode(Conversion& run, std::string_view code, std::string_view text) {
  if (code == "T") {
    WriteAmountLine<'T'>(run.out, run.options, text);
  } else if (code == "$") {
    WriteAmountLine<'$'>(run.out, run.options, text);
  } else if (code == "L") {
    WriteCategoryLine<'L'>(run.out, run.options, text);
  } else if (code == "S") {
    WriteCategoryLine<'S'>(run.out, run.options, text);
  } else {
    WriteTextLine(run.out, code, text);
  }
}

bool CloseStandardInput() { return close(STDIN_FILENO) == 0 || errno == EBADF; }

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\r\n";
  return all;
}

std::string Escape(std::string_view bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\\') {
      shown += "\\\\";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  // Find the first line (ended by 10) in which they differ.
  size_t line_start = 0;
  int line_number = 1;
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) {
    if (expected[i] == '\n') {
      line_start = i + 1;
      ++line_number;
    }
    ++i;
  }
  auto line_of = [line_start](std::string_view bytes) {
    size_t end = bytes.find('\n', line_start);
    return bytes.substr(line_start, end == std::string_view::npos ? end : end + 1 - line_start);
  };
  return ::testing::AssertionFailure()
         << "first difference in line " << line_number << " (byte " << i << ")\n"
         << "  expected: \"" << Escape(line_of(expected)) << "\"\n"
         << "  actual:   \"" << Escape(line_of(actual)) << "\"\n"
         << "  (expected " << expected.size() << " bytes, actual " << actual.size() << ")";
}

BinaryRun RunBinary(const std::string& dir, const std::vector<std::string>& args,
                    std::string_view keys) {
  RunningBinary running = StartBinary(dir, args, keys);
  return FinishBinary(running);
}

BinaryRun RunBinaryWith(const std::string& dir, const std::vector<std::string>& args,
                        std::string_view keys, const std::function<bool()>& in_child) {
  RunningBinary running = StartBinary(dir, args, keys, in_child);
  return FinishBinary(running);
}

RunningBinary StartBinary(const std::string& dir, const std::vector<std::string>& args,
                          std::string_view keys, const std::function<bool()>& in_child) {
  int to_child[2], from_child[2], errors[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0 || pipe(errors) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1], errors[0], errors[1]})
      close(fd);
    // An ignored signal stays ignored across execv: the binary starts as a shell starts it.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.c_str()) != 0 || (in_child && !in_child())) _exit(126);
    std::vector<char*> argv;
    std::string binary = LEDGRIX_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  close(errors[1]);
  // The keys are few; a pipe buffer holds them, so writing before reading cannot block.
  // EPIPE: the binary has ended or closed its standard input, and takes no more keys.
  std::string_view rest = keys;
  while (!rest.empty()) {
    ssize_t n = write(to_child[1], rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(to_child[1]);
  return {pid, from_child[0], errors[0]};
}

BinaryRun FinishBinary(RunningBinary& running) {
  BinaryRun result;
  // Both outputs at once, so that neither pipe fills while the other is read.
  struct pollfd open_ends[2] = {{running.output, POLLIN, 0}, {running.errors, POLLIN, 0}};
  std::string* into[2] = {&result.stdout_, &result.stderr_};
  int left = 2;
  char buffer[65536];
  while (left > 0) {
    if (poll(open_ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (open_ends[i].fd < 0 || open_ends[i].revents == 0) continue;
      ssize_t n = read(open_ends[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(open_ends[i].fd);
        open_ends[i].fd = -1;
        --left;
      }
    }
  }
  for (const pollfd& end : open_ends)
    if (end.fd >= 0) close(end.fd);
  running.output = running.errors = -1;
  int status = 0;
  waitpid(running.pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/ledgrix-test-XXXXXX";
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : "";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, std::string_view bytes) const {
  WriteFile(File(name), bytes);
}

std::string TempDir::Read(const std::string& name) const { return ReadFile(File(name)); }

bool TempDir::Exists(const std::string& name) const {
  struct stat st;
  return lstat(File(name).c_str(), &st) == 0;
}

Snapshot TakeFolder(const std::string& root) {
  namespace fs = std::filesystem;
  Snapshot files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(e.path(), root).string();
    if (e.is_symlink()) {
      files[name + " -> " + fs::read_symlink(e.path()).string()] = "";
    } else if (e.is_directory()) {
      files[name + "/"] = "";
    } else if (!e.is_regular_file()) {
      files[name + " (special)"] = "";
    } else {
      files[name] = ReadFile(e.path().string());
    }
  }
  return files;
}

void Lay(const TempDir& dir, const Snapshot& files) {
  for (const auto& [name, bytes] : files) {
    if (name.back() == '/') {
      std::filesystem::create_directories(dir.File(name));
    } else {
      dir.Write(name, bytes);
    }
  }
}

std::string ReadTerminalToEnd(int master) {
  std::string screen;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      screen.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return screen;  // EIO once nothing holds the terminal open any more
    }
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(file.good()) << "cannot write " << path;
}

}  // namespace ledgrix::testing
