#include "text/directory_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "test_util.h"

extern char** environ;

namespace kestrin {
namespace {

using test::ScopedTempDir;
using test::Snapshot;
using test::WriteFileBytes;
using Result = DirectoryLock::Result;
using Clock = std::chrono::steady_clock;

// A child process that takes the lock of a directory with its own
// PosixDirectoryLock and holds it until the parent closes the pipe, or for
// at most 10 seconds: so that a lock that waits instead of failing at once
// makes the parent's TryLock slow and successful, not a hang.
class LockHoldingChild {
 public:
  explicit LockHoldingChild(const std::string& dir) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      PosixDirectoryLock lock;
      Status failure;
      const char taken = lock.TryLock(dir, &failure) == Result::kTaken ? 'y' : 'n';
      (void)!::write(ready[1], &taken, 1);
      // Waits for the parent's end of the pipe to close; SIGALRM ends the
      // wait after 10 seconds.
      ::alarm(10);
      char c;
      (void)!::read(release[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char taken = 'n';
    if (::read(ready[0], &taken, 1) != 1) taken = 'n';
    ::close(ready[0]);
    holds_ = taken == 'y';
  }
  ~LockHoldingChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (release_ >= 0) ::close(release_);
  }
  LockHoldingChild(const LockHoldingChild&) = delete;
  LockHoldingChild& operator=(const LockHoldingChild&) = delete;

  bool holds() const { return holds_; }
  // Ends the child with SIGKILL, as a killed run ends, and waits for it.
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  void Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int release_ = -1;
  bool holds_ = false;
};

// A TryLock that waits for the lock would wait for ever in the tests that
// hold it themselves: SIGALRM ends the test program instead.
class PosixDirectoryLockTest : public ::testing::Test {
 protected:
  void SetUp() override { ::alarm(60); }
  void TearDown() override { ::alarm(0); }
};

Result TryLock(DirectoryLock& lock, const std::string& dir) {
  Status failure;
  return lock.TryLock(dir, &failure);
}

TEST_F(PosixDirectoryLockTest, SecondHolderInTheSameProcessIsRefusedUntilRelease) {
  ScopedTempDir dir;
  const std::string path = dir.path().string();
  PosixDirectoryLock first;
  PosixDirectoryLock second;
  ASSERT_EQ(TryLock(first, path), Result::kTaken);
  EXPECT_EQ(TryLock(second, path), Result::kBusy);
  // The same directory under another name is the same lock.
  EXPECT_EQ(TryLock(second, path + "/."), Result::kBusy);
  first.Release();
  EXPECT_EQ(TryLock(second, path), Result::kTaken);
  EXPECT_EQ(TryLock(first, path), Result::kBusy);
}

TEST_F(PosixDirectoryLockTest, DestroyedLockIsReleased) {
  ScopedTempDir dir;
  const std::string path = dir.path().string();
  {
    PosixDirectoryLock held;
    ASSERT_EQ(TryLock(held, path), Result::kTaken);
  }
  PosixDirectoryLock next;
  EXPECT_EQ(TryLock(next, path), Result::kTaken);
}

TEST_F(PosixDirectoryLockTest, LocksOfTwoDirectoriesAreIndependent) {
  ScopedTempDir a;
  ScopedTempDir b;
  PosixDirectoryLock lock_a;
  PosixDirectoryLock lock_b;
  EXPECT_EQ(TryLock(lock_a, a.path().string()), Result::kTaken);
  EXPECT_EQ(TryLock(lock_b, b.path().string()), Result::kTaken);
}

TEST_F(PosixDirectoryLockTest, LockHeldByAnotherProcessIsRefusedAtOnce) {
  ScopedTempDir dir;
  LockHoldingChild child(dir.path().string());
  ASSERT_TRUE(child.holds());
  PosixDirectoryLock lock;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(TryLock(lock, dir.path().string()), Result::kBusy);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST_F(PosixDirectoryLockTest, LockOfAKilledProcessIsReleasedBySystem) {
  ScopedTempDir dir;
  LockHoldingChild child(dir.path().string());
  ASSERT_TRUE(child.holds());
  PosixDirectoryLock lock;
  ASSERT_EQ(TryLock(lock, dir.path().string()), Result::kBusy);
  child.Kill();
  EXPECT_EQ(TryLock(lock, dir.path().string()), Result::kTaken);
}

TEST_F(PosixDirectoryLockTest, ProgramStartedByTheHolderDoesNotKeepTheLock) {
  ScopedTempDir dir;
  const std::string path = dir.path().string();
  PosixDirectoryLock held;
  ASSERT_EQ(TryLock(held, path), Result::kTaken);
  std::vector<std::string> argv_text = {"/bin/sleep", "10"};
  std::vector<char*> argv = {argv_text[0].data(), argv_text[1].data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  held.Release();
  PosixDirectoryLock next;
  EXPECT_EQ(TryLock(next, path), Result::kTaken);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST_F(PosixDirectoryLockTest, LockAddsNoFile) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("LCD_201201.txt"), "a\r\n");
  const auto before = Snapshot(dir.path());
  PosixDirectoryLock lock;
  ASSERT_EQ(TryLock(lock, dir.path().string()), Result::kTaken);
  EXPECT_EQ(Snapshot(dir.path()), before);
  lock.Release();
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST_F(PosixDirectoryLockTest, FailureNamesTheDirectoryAndWhatFailed) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("file.txt"), "a\r\n");
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {dir.file("missing"),
       dir.file("missing") + ": cannot open the directory to lock it: No such file or directory"},
      {dir.file("file.txt"),
       dir.file("file.txt") + ": cannot open the directory to lock it: Not a directory"},
  };
  for (const Case& c : cases) {
    PosixDirectoryLock lock;
    Status failure;
    EXPECT_EQ(lock.TryLock(c.path, &failure), Result::kFailed) << c.path;
    EXPECT_EQ(failure.ToString(), c.message);
    EXPECT_TRUE(failure.io_error());
  }
}

}  // namespace
}  // namespace kestrin
