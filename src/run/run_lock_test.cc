// The run lock: one run at a time in a directory, for both batch inputs.
#include "run/run_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/batch.h"
#include "platform/file_system.h"
#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::CapturedConsole;
using test::Failure;
using test::LcdFileShape;
using test::MakeLcdText;
using test::ReadFileBytes;
using test::RunKestrin;
using test::ScopedTempDir;
using test::Snapshot;
using test::WriteFileBytes;

const fs::path kCsvFixtures = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures-csv";
constexpr std::string_view kLeftover = "KESTRIN.Output.CSV.~kestrin-Zq81Tm.tmp";
constexpr std::string_view kLogLeftover = "KESTRIN.Logging.CSV.~kestrin-Ab12Cd.tmp";

// A directory as a run finds it: an LCD file, an LCD CSV file, the two files
// of an earlier run and the temporary file of a killed one.
void FillRunDirectory(const ScopedTempDir& dir) {
  WriteFileBytes(dir.file("LCD_201201.txt"), MakeLcdText(LcdFileShape{}));
  fs::copy_file(kCsvFixtures / "v1-two-days.csv", dir.path() / "v1-two-days.csv");
  WriteFileBytes(dir.file(std::string(kOutputFileName)), "old output\r\n");
  WriteFileBytes(dir.file(std::string(kLogFileName)), "old log\r\n");
  WriteFileBytes(dir.file(std::string(kLeftover)), "part of a table\r\n");
}

// ---------------------------------------------------------------------------
// TakeRunLock

TEST(TakeRunLockTest, TakenLockRemovesTheLeftoversOfKilledRunsOnly) {
  ScopedTempDir dir;
  FillRunDirectory(dir);
  WriteFileBytes(dir.file(std::string(kLogLeftover)), "part of a log\r\n");
  // A user's copies of the two files.
  for (const char* copy :
       {"KESTRIN.Output.CSV.backup", "KESTRIN.Output.CSV.2012v1", "KESTRIN.Output.CSV.orig12",
        "KESTRIN.Output.CSV.ORIGIN", "KESTRIN.Logging.CSV.backup", "KESTRIN.Output.CSV.Zq81Tm"}) {
    WriteFileBytes(dir.file(copy), std::string(copy) + "\r\n");
  }
  auto expected = Snapshot(dir.path());
  std::erase_if(expected, [](const auto& item) {
    return item.first == kLeftover || item.first == kLogLeftover;
  });
  // The lock file, which stays for the next run.
  expected.emplace_back("KESTRIN.Lock", "");
  std::sort(expected.begin(), expected.end());

  FileHandle lock;
  Status failure;
  EXPECT_EQ(TakeRunLock(SystemFileSystem(), dir.text(), "DIR", &lock, &failure),
            RunLockResult::kTaken);
  EXPECT_TRUE(failure.ok());
  EXPECT_TRUE(lock.open());
  // Once let go, the lock leaves nothing behind either.
  lock = FileHandle();
  EXPECT_EQ(Snapshot(dir.path()), expected);
}

TEST(TakeRunLockTest, LockHeldByAnotherRunTouchesNothing) {
  ScopedTempDir dir;
  FillRunDirectory(dir);
  FileSystem& fs = SystemFileSystem();
  FileHandle other_run;
  ASSERT_TRUE(fs.LockDirectory(dir.text(), &other_run).ok());
  // The directory as the other run holds it (on Windows its lock is a file).
  const auto before = Snapshot(dir.path());

  FileHandle lock;
  Status failure;
  EXPECT_EQ(TakeRunLock(fs, dir.text(), "DIR", &lock, &failure), RunLockResult::kBusy);
  EXPECT_TRUE(failure.ok());
  EXPECT_FALSE(lock.open());
  // The leftover may belong to the run that holds the lock.
  EXPECT_EQ(Snapshot(dir.path()), before);
}

// A file system that will not lock directories, as one without locks.
class RefusingLocks final : public FileSystemWrapper {
 public:
  RefusingLocks() : FileSystemWrapper(SystemFileSystem()) {}
  SystemError LockDirectory(std::string_view, FileHandle*) override {
    return SystemError{SystemError::Kind::kCannotLock, test::Expected(Failure::kNoLocks).code};
  }
};

// What the system says of a lock it will not give (on Windows it names the
// lock file).
std::string CannotLockText() {
  return SystemFileSystem().ErrorText(
      SystemError{SystemError::Kind::kCannotLock, test::Expected(Failure::kNoLocks).code});
}

TEST(TakeRunLockTest, FailureNamesTheDirectoryAsTheUserKnowsItAndWhatFailed) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("file.txt"), "a\r\n");
  RefusingLocks refusing;
  struct Case {
    FileSystem& fs;
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {SystemFileSystem(), dir.file("missing"),
       "/data/lcd: cannot open the directory to lock it: " +
           test::Expected(Failure::kNoSuchDirectory).text},
      {SystemFileSystem(), dir.file("file.txt"),
       "/data/lcd: cannot open the directory to lock it: " +
           test::Expected(Failure::kNotADirectory).text},
      {refusing, dir.text(), "/data/lcd: cannot lock the directory: " + CannotLockText()},
  };
  for (const Case& c : cases) {
    const auto before = Snapshot(dir.path());
    FileHandle lock;
    Status failure;
    EXPECT_EQ(TakeRunLock(c.fs, c.path, "/data/lcd", &lock, &failure), RunLockResult::kFailed)
        << c.path;
    EXPECT_EQ(failure.ToString(), c.message);
    EXPECT_FALSE(lock.open());
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

// ---------------------------------------------------------------------------
// The batch runs take the lock before they touch a file and give it up at
// the end.

// The system's lock, watched: what the directory held when the lock was
// asked for, and whether it is still held.
class WatchedLock final : public FileSystemWrapper {
 public:
  explicit WatchedLock(fs::path dir)
      : FileSystemWrapper(SystemFileSystem()), dir_(std::move(dir)) {}
  SystemError LockDirectory(std::string_view directory, FileHandle* lock) override {
    ++tries;
    at_lock = Snapshot(dir_);
    const SystemError e = target().LockDirectory(directory, lock);
    held = e.ok();
    if (held) lock_value_ = lock->value();
    return e;
  }
  SystemError Close(FileHandle* file) override {
    if (held && file->value() == lock_value_) held = false;
    return target().Close(file);
  }

  int tries = 0;
  bool held = false;
  std::vector<std::pair<std::string, std::string>> at_lock;

 private:
  fs::path dir_;
  std::intptr_t lock_value_ = FileHandle::kNone;
};

struct BatchInput {
  const char* name;
  bool csv;
};

void PrintTo(const BatchInput& input, std::ostream* os) { *os << input.name; }

class BatchRunLockTest : public ::testing::TestWithParam<BatchInput> {
 protected:
  void SetUp() override { FillRunDirectory(dir_); }
  // The batch run of the input under test with the files of `fs`, in this
  // process.
  int Run(FileSystem& fs) {
    const std::string dir = dir_.text();
    if (GetParam().csv) {
      const CommandLine command = ParseCommandLine(std::vector<std::string_view>{
          "--lcd-csv", csv_path_, "--zone", "131210", "--min-coverage", "0"});
      auto ctx = std::make_unique<RunContext>(fs);
      return RunBatch(command, *ctx, console_.console, err_.get());
    }
    const CommandLine command =
        ParseCommandLine(std::vector<std::string_view>{"--lcd-dir", dir, "--zone", "191530"});
    auto ctx = std::make_unique<RunContext>(fs);
    return RunBatch(command, *ctx, console_.console, err_.get());
  }

  ScopedTempDir dir_;
  std::string csv_path_ = dir_.file("v1-two-days.csv");
  CapturedConsole console_;
  test::CapturedStream err_;
};

TEST_P(BatchRunLockTest, LockIsTakenBeforeAnyFileIsTouchedAndReleasedAtTheEnd) {
  const auto before = Snapshot(dir_.path());
  WatchedLock lock(dir_.path());
  EXPECT_EQ(Run(lock), kExitCompleted) << err_.text();
  EXPECT_EQ(lock.tries, 1);
  EXPECT_EQ(lock.at_lock, before);
  EXPECT_FALSE(lock.held);
  EXPECT_FALSE(fs::exists(dir_.path() / kLeftover));
  EXPECT_NE(ReadFileBytes(dir_.path() / kOutputFileName), "old output\r\n");
  // Released: the next run gets it.
  FileHandle next;
  EXPECT_TRUE(SystemFileSystem().LockDirectory(dir_.text(), &next).ok());
}

TEST_P(BatchRunLockTest, LockThatCannotBeTakenIsAFatalIoErrorAndTouchesNothing) {
  const auto before = Snapshot(dir_.path());
  RefusingLocks refusing;
  EXPECT_EQ(Run(refusing), kExitFatal);
  const std::string dir = dir_.text();
  const std::string failure = dir + ": cannot lock the directory: " + CannotLockText();
  EXPECT_EQ(console_.text(), "kestrin: fatal I/O error: " + failure + "\n");
  EXPECT_NE(err_.text().find(failure), std::string::npos) << err_.text();
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BatchRunLockTest,
                         ::testing::Values(BatchInput{"LcdDir", false}, BatchInput{"LcdCsv", true}),
                         test::CaseName());

// ---------------------------------------------------------------------------
// The program, refused while another process holds the directory.

struct RefusedRunCase {
  const char* name;
  std::function<std::vector<std::string>(const ScopedTempDir&)> args;
  // The directory as the refusal names it.
  std::function<std::string(const ScopedTempDir&)> named;
};

// Test names show the case's name, not its bytes.
void PrintTo(const RefusedRunCase& c, std::ostream* os) { *os << c.name; }

class RefusedRunTest : public ::testing::TestWithParam<RefusedRunCase> {};

TEST_P(RefusedRunTest, SecondRunRefusesAtOnceAndTouchesNothing) {
  const RefusedRunCase& c = GetParam();
  ScopedTempDir dir;
  FillRunDirectory(dir);
  {
    // This test process is the run that holds the directory.
    FileHandle other_run;
    ASSERT_TRUE(SystemFileSystem().LockDirectory(dir.text(), &other_run).ok());
    const auto before = Snapshot(dir.path());
    const test::ProgramRun run = RunKestrin(c.args(dir));
    EXPECT_EQ(run.exit_status, kExitLocked);
    EXPECT_EQ(run.err, test::ConsoleText("kestrin: another run holds " + c.named(dir) +
                                         "; nothing was touched, run again once it has ended\n"));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
  // Once the other run has ended, the same run goes ahead, and removes what
  // a killed run left.
  const test::ProgramRun run = RunKestrin(c.args(dir));
  EXPECT_EQ(run.exit_status, kExitCompleted) << run.err;
  EXPECT_FALSE(fs::exists(dir.path() / kLeftover));
  EXPECT_NE(ReadFileBytes(dir.path() / kOutputFileName), "old output\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedRunTest,
    ::testing::Values(
        RefusedRunCase{"LcdDir",
                       [](const ScopedTempDir& d) {
                         return std::vector<std::string>{"--lcd-dir", d.text(), "--zone", "191530"};
                       },
                       [](const ScopedTempDir& d) { return d.text(); }},
        // The directory named as typed, with its final separator.
        RefusedRunCase{
            "LcdDirWithSeparator",
            [](const ScopedTempDir& d) {
              return std::vector<std::string>{"--lcd-dir", d.text() + "/", "--zone", "191530"};
            },
            [](const ScopedTempDir& d) { return d.text() + "/"; }},
        RefusedRunCase{"LcdCsv",
                       [](const ScopedTempDir& d) {
                         return std::vector<std::string>{"--lcd-csv", d.file("v1-two-days.csv"),
                                                         "--zone", "131210", "--min-coverage=0"};
                       },
                       [](const ScopedTempDir& d) { return d.text(); }}),
    test::CaseName());

}  // namespace
}  // namespace kestrin
