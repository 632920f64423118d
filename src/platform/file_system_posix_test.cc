// What only the POSIX file system shows: its directory lock between
// processes (fork, a killed holder, a program the holder starts), links,
// permissions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "as_nobody.h"
#include "platform/file_system.h"
#include "test_util.h"

extern char** environ;

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScopedTempDir;
using test::Snapshot;
using test::WriteFileBytes;
using Clock = std::chrono::steady_clock;
using Kind = SystemError::Kind;

// A child process that takes the lock of a directory and holds it until the
// parent closes the pipe, or for at most 10 seconds: so that a lock that
// waits instead of failing at once makes the parent's LockDirectory slow
// and successful, not a hang.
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
      FileHandle lock;
      const char taken = SystemFileSystem().LockDirectory(dir, &lock).ok() ? 'y' : 'n';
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

// A lock that waits would wait for ever in the tests that hold it
// themselves: SIGALRM ends the test program instead.
class PosixLockTest : public ::testing::Test {
 protected:
  void SetUp() override { ::alarm(60); }
  void TearDown() override { ::alarm(0); }

  Kind Lock(const std::string& dir, FileHandle* lock) { return fs_.LockDirectory(dir, lock).kind; }

  FileSystem& fs_ = SystemFileSystem();
};

TEST_F(PosixLockTest, SecondHolderInTheSameProcessIsRefusedUntilRelease) {
  ScopedTempDir dir;
  const std::string path = dir.text();
  FileHandle first;
  FileHandle second;
  ASSERT_EQ(Lock(path, &first), Kind::kNone);
  EXPECT_EQ(Lock(path, &second), Kind::kLocked);
  EXPECT_FALSE(second.open());
  // The same directory under another name is the same lock.
  EXPECT_EQ(Lock(path + "/.", &second), Kind::kLocked);
  ASSERT_TRUE(fs_.Close(&first).ok());
  EXPECT_EQ(Lock(path, &second), Kind::kNone);
  EXPECT_EQ(Lock(path, &first), Kind::kLocked);
}

TEST_F(PosixLockTest, DestroyedHandleReleasesTheLock) {
  ScopedTempDir dir;
  const std::string path = dir.text();
  {
    FileHandle held;
    ASSERT_EQ(Lock(path, &held), Kind::kNone);
  }
  FileHandle next;
  EXPECT_EQ(Lock(path, &next), Kind::kNone);
}

TEST_F(PosixLockTest, LocksOfTwoDirectoriesAreIndependent) {
  ScopedTempDir a;
  ScopedTempDir b;
  FileHandle lock_a;
  FileHandle lock_b;
  EXPECT_EQ(Lock(a.path().string(), &lock_a), Kind::kNone);
  EXPECT_EQ(Lock(b.path().string(), &lock_b), Kind::kNone);
}

TEST_F(PosixLockTest, LockHeldByAnotherProcessIsRefusedAtOnce) {
  ScopedTempDir dir;
  LockHoldingChild child(dir.text());
  ASSERT_TRUE(child.holds());
  FileHandle lock;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(Lock(dir.text(), &lock), Kind::kLocked);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST_F(PosixLockTest, LockOfAKilledProcessIsReleasedBySystem) {
  ScopedTempDir dir;
  LockHoldingChild child(dir.text());
  ASSERT_TRUE(child.holds());
  FileHandle lock;
  ASSERT_EQ(Lock(dir.text(), &lock), Kind::kLocked);
  child.Kill();
  EXPECT_EQ(Lock(dir.text(), &lock), Kind::kNone);
}

TEST_F(PosixLockTest, ProgramStartedByTheHolderDoesNotKeepTheLock) {
  ScopedTempDir dir;
  const std::string path = dir.text();
  FileHandle held;
  ASSERT_EQ(Lock(path, &held), Kind::kNone);
  std::vector<std::string> argv_text = {"/bin/sleep", "10"};
  std::vector<char*> argv = {argv_text[0].data(), argv_text[1].data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  ASSERT_TRUE(fs_.Close(&held).ok());
  FileHandle next;
  EXPECT_EQ(Lock(path, &next), Kind::kNone);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST_F(PosixLockTest, LockAddsOnlyItsLockFileWhichStays) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("LCD_201201.txt"), "a\r\n");
  auto expected = Snapshot(dir.path());
  expected.emplace(expected.begin(), "KESTRIN.Lock", "");
  FileHandle lock;
  ASSERT_EQ(Lock(dir.text(), &lock), Kind::kNone);
  EXPECT_EQ(Snapshot(dir.path()), expected);
  ASSERT_TRUE(fs_.Close(&lock).ok());
  EXPECT_EQ(Snapshot(dir.path()), expected);
  // Every user who runs in the directory can open it to take the lock.
  EXPECT_EQ(fs::status(dir.path() / "KESTRIN.Lock").permissions(), fs::perms(0666));
}

TEST_F(PosixLockTest, LockIsTheByteRangeLockThatWindowsProgramsTakeToo) {
  // A byte-range lock of the kind that Wine and Samba take for a Windows
  // program (a classic fcntl lock, owned by a process) on the same byte of
  // the same file keeps the run out, and the run's lock keeps it out.
  ScopedTempDir dir;
  const std::string lock_file = dir.file("KESTRIN.Lock");
  const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  struct flock byte {};
  byte.l_type = F_WRLCK;
  byte.l_whence = SEEK_SET;
  byte.l_start = static_cast<off_t>(kLockByteOffset);
  byte.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_SETLK, &byte), 0);
  FileHandle lock;
  EXPECT_EQ(Lock(dir.text(), &lock), Kind::kLocked);
  byte.l_type = F_UNLCK;
  ASSERT_EQ(::fcntl(fd, F_SETLK, &byte), 0);
  ASSERT_EQ(Lock(dir.text(), &lock), Kind::kNone);
  byte.l_type = F_WRLCK;
  EXPECT_EQ(::fcntl(fd, F_SETLK, &byte), -1);
  EXPECT_TRUE(errno == EAGAIN || errno == EACCES) << errno;
  ::close(fd);
}

TEST_F(PosixLockTest, DirectoryThatCannotBeOpenedIsNotFound) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("file.txt"), "a\r\n");
  for (const std::string& path : {dir.file("missing"), dir.file("file.txt")}) {
    FileHandle lock;
    const SystemError e = fs_.LockDirectory(path, &lock);
    EXPECT_EQ(e.kind, Kind::kNotFound) << path;
    EXPECT_NE(e.code, 0) << path;
    EXPECT_FALSE(lock.open()) << path;
  }
}

// ---------------------------------------------------------------------------
// Links and permissions

TEST(PosixFileSystemTest, ListingTellsLinksFromWhatTheyLeadTo) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("file.csv"), "x");
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink("file.csv", dir.path() / "to-file");
  fs::create_symlink("sub", dir.path() / "to-sub");
  fs::create_symlink("nowhere", dir.path() / "dangling");
  struct Listed {
    std::string name;
    bool regular_file;
    bool symbolic_link;
    bool operator==(const Listed&) const = default;
    bool operator<(const Listed& other) const { return name < other.name; }
  };
  std::vector<Listed> listed;
  ASSERT_TRUE(
      SystemFileSystem()
          .ListNames(dir.text(),
                     [&](const FileSystem::ListedName& n) {
                       listed.push_back({std::string(n.name), n.regular_file, n.symbolic_link});
                     })
          .ok());
  std::sort(listed.begin(), listed.end());
  const std::vector<Listed> expected = {{"dangling", false, true},
                                        {"file.csv", true, false},
                                        {"sub", false, false},
                                        {"to-file", true, true},
                                        {"to-sub", false, true}};
  EXPECT_EQ(listed, expected);
}

TEST(PosixFileSystemTest, DirectoryThatCannotBeEnteredIsNoDirectoryToUse) {
  // Mode 666: its names can be listed, but no file reached through them.
  // Root enters it all the same: the check runs as "nobody".
  ScopedTempDir dir{std::filesystem::path(test::kDirectoryForAllUsers)};
  fs::permissions(dir.path(), fs::perms(0755));
  fs::create_directory(dir.path() / "closed");
  fs::permissions(dir.path() / "closed", fs::perms(0666));
  const std::optional<std::string> closed = test::AsNobody([&] {
    return SystemFileSystem().IsDirectory(dir.file("closed")) ? std::string("a directory to use")
                                                              : std::string("none");
  });
  fs::permissions(dir.path() / "closed", fs::perms(0755));
  if (!closed) GTEST_SKIP() << "cannot run as the user nobody here";
  EXPECT_EQ(*closed, "none");
  EXPECT_TRUE(SystemFileSystem().IsDirectory(dir.file("closed")));
}

TEST(PosixFileSystemTest, ReplacedFileKeepsItsPermissions) {
  ScopedTempDir dir;
  FileSystem& fs = SystemFileSystem();
  const std::string target = dir.file("KESTRIN.Output.CSV");
  WriteFileBytes(target, "old\r\n");
  fs::permissions(target, fs::perms(0604));
  std::string temp;
  FileHandle file;
  ASSERT_TRUE(fs.CreateTemporaryBeside(target, &temp, &file).ok());
  // Private while it is written.
  EXPECT_EQ(fs::status(temp).permissions(), fs::perms(0600));
  ASSERT_TRUE(fs.WriteAll(file, "new\r\n", 5).ok());
  ASSERT_TRUE(fs.Close(&file).ok());
  ASSERT_TRUE(fs.Replace(temp, target).ok());
  EXPECT_EQ(ReadFileBytes(target), "new\r\n");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0604));
}

}  // namespace
}  // namespace kestrin
