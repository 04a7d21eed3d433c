// Runs of the real binary over POSIX processes and pipes, temporary folders and their
// snapshots, pseudo-terminal screens: the harness of the Linux tests only.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/harness.h"

namespace ledgrix::testing {
namespace {

// A run of the binary may end, or close its standard input, before it has read all the keys
// piped to it. Writing the rest must then fail with EPIPE, not end the whole test process.
[[maybe_unused]] const bool kPipeSignalIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}  // namespace

bool CloseStandardInput() { return close(STDIN_FILENO) == 0 || errno == EBADF; }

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
}  // namespace ledgrix::testing
