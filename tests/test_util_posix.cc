// The system part of the tests' helpers on POSIX: private temporary
// directories from mkdtemp, and the built program started with posix_spawn.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "as_nobody.h"
#include "test_util.h"

// Supplies the failure values, temporary directories and child processes that tests use on POSIX.
// A program run sends its output to files in a temporary directory of its own, waits under a time
// limit, then reads the files back. A check that must not run as root is forked instead and
// returns its text through a pipe. Both paths reap their child through WaitForExit, whose negative
// results stand apart from real exit statuses.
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
  // mkdtemp replaces the X's inside the buffer itself, so the string must be writable, and path_
  // is set only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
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
  // File actions run in the order they were added, so the capture files are opened before the
  // directory changes.
  if (!work_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  std::vector<std::string> argv_text = {KESTRIN_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text, which must not grow or go away before the spawn.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " KESTRIN_BINARY);

  ProgramRun run;
  // Waiting comes before reading, so the files hold all that the program itself wrote. After a
  // timeout (-2) the partial output is still returned.
  run.exit_status = WaitForExit(pid, std::chrono::minutes(2));
  run.out = ReadFileBytes(out_path);
  run.err = ReadFileBytes(err_path);
  return run;
}

// Polls so that the limit can be enforced: exit(3) gives 3, death by a signal gives -1, and
// passing the limit gives -2 once the child is killed and reaped.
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

// As root, `body` runs in a forked child, so only its returned string comes back; changes it makes
// to memory are lost. Otherwise it runs in this process. Returns nullopt when the child cannot
// give up root.
std::optional<std::string> AsNobody(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  const passwd* entry = ::getpwnam("nobody");
  const uid_t uid = entry != nullptr ? entry->pw_uid : 65534;
  const gid_t gid = entry != nullptr ? entry->pw_gid : 65534;
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  constexpr int kCannotDrop = 125;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The user goes last: after setuid the process would lack the right to change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
      ::_exit(kCannotDrop);
    }
    std::string result;
    try {
      result = body();
    } catch (...) {
      ::_exit(1);
    }
    // A write may take only part: if 4096 of 10000 bytes go, the next pass sends the remaining
    // 5904.
    for (std::size_t at = 0; at < result.size();) {
      const ssize_t n = ::write(fds[1], result.data() + at, result.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(1);
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  if (pid < 0) throw std::runtime_error("fork failed");
  ::close(fds[1]);
  std::string result;
  char buffer[4096];
  // Drains the pipe before waiting, since a child with a result larger than the pipe's buffer
  // would block in write and never exit. End of file arrives only because the parent's own write
  // end is closed above.
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  const int status = WaitForExit(pid, std::chrono::minutes(2));
  if (status == kCannotDrop) return std::nullopt;
  if (status != 0) throw std::runtime_error("the check run as nobody failed");
  return result;
}

}  // namespace kestrin::test
