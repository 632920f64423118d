// The system part of the tests' helpers on POSIX: private temporary
// directories from mkdtemp, and the built program started with posix_spawn.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "test_util.h"

extern char** environ;

namespace kestrin::test {

SystemFailure Expected(Failure failure) {
  switch (failure) {
    case Failure::kAccessDenied:
      return {EACCES, "Permission denied"};
    case Failure::kOutOfMemory:
      return {ENOMEM, "Cannot allocate memory"};
    case Failure::kDeviceError:
      return {EIO, "Input/output error"};
    case Failure::kNoSuchFile:
    case Failure::kNoSuchDirectory:
      return {ENOENT, "No such file or directory"};
    case Failure::kNotADirectory:
      return {ENOTDIR, "Not a directory"};
    case Failure::kNoLocks:
      return {ENOLCK, "No locks available"};
    case Failure::kDirectoryWritten:
      return {EISDIR, "Is a directory"};
  }
  return {};
}

ScopedTempDir::ScopedTempDir(const fs::path& parent) {
  // Mode 700.
  std::string pattern = (parent / "kestrin-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

ProgramRun RunKestrin(const std::vector<std::string>& args, const fs::path& work_dir) {
  ScopedTempDir capture;
  const std::string out_path = capture.file("stdout");
  const std::string err_path = capture.file("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!work_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  std::vector<std::string> argv_text = {KESTRIN_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " KESTRIN_BINARY);

  ProgramRun run;
  run.exit_status = WaitForExit(pid, std::chrono::minutes(2));
  run.out = ReadFileBytes(out_path);
  run.err = ReadFileBytes(err_path);
  return run;
}

int WaitForExit(int pid, std::chrono::seconds limit) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kestrin::test
