// The run lock: one run at a time in a directory, for both batch inputs.
#include "run/run_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "options/platform.h"
#include "run/batch.h"
#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using testing::CapturedConsole;
using testing::LcdFileShape;
using testing::MakeLcdText;
using testing::ReadFileBytes;
using testing::RunKestrin;
using testing::ScopedChdir;
using testing::ScopedTempDir;
using testing::Snapshot;
using testing::WriteFileBytes;
using Result = DirectoryLock::Result;

const fs::path kCsvFixtures = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures-csv";
constexpr std::string_view kLeftover = "KESTRIN.Output.CSV.Zq81Tm";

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
  WriteFileBytes(dir.file("KESTRIN.Logging.CSV.Zq81Tm"), "not the output's\r\n");
  auto expected = Snapshot(dir.path());
  std::erase_if(expected, [](const auto& item) { return item.first == kLeftover; });

  PosixDirectoryLock lock;
  Status failure;
  EXPECT_EQ(TakeRunLock(lock, SystemFileSystem(), dir.path().string(), "DIR", &failure),
            Result::kTaken);
  EXPECT_TRUE(failure.ok());
  EXPECT_EQ(Snapshot(dir.path()), expected);
}

TEST(TakeRunLockTest, LockHeldByAnotherRunTouchesNothing) {
  ScopedTempDir dir;
  FillRunDirectory(dir);
  const auto before = Snapshot(dir.path());
  PosixDirectoryLock other_run;
  Status failure;
  ASSERT_EQ(other_run.TryLock(dir.path().string(), &failure), Result::kTaken);

  PosixDirectoryLock lock;
  EXPECT_EQ(TakeRunLock(lock, SystemFileSystem(), dir.path().string(), "DIR", &failure),
            Result::kBusy);
  EXPECT_TRUE(failure.ok());
  // The leftover may belong to the run that holds the lock.
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(TakeRunLockTest, FailureNamesTheDirectoryAsTheUserKnowsIt) {
  ScopedTempDir dir;
  ScopedChdir in(dir.path());
  PosixDirectoryLock lock;
  Status failure;
  EXPECT_EQ(TakeRunLock(lock, SystemFileSystem(), "missing", "/data/lcd/missing", &failure),
            Result::kFailed);
  EXPECT_EQ(failure.ToString(),
            "/data/lcd/missing: cannot open the directory to lock it: No such file or directory");
}

// ---------------------------------------------------------------------------
// The batch runs take the lock before they touch a file and give it up at
// the end.

// The system's lock, watched: what the directory held when the lock was
// asked for, and whether it is still held.
class WatchedLock final : public DirectoryLock {
 public:
  explicit WatchedLock(fs::path dir) : dir_(std::move(dir)) {}
  Result TryLock(std::string_view directory, Status* failure) override {
    ++tries;
    at_lock = Snapshot(dir_);
    const Result result = real_.TryLock(directory, failure);
    held = result == Result::kTaken;
    return result;
  }
  void Release() override {
    real_.Release();
    held = false;
  }

  int tries = 0;
  bool held = false;
  std::vector<std::pair<std::string, std::string>> at_lock;

 private:
  fs::path dir_;
  PosixDirectoryLock real_;
};

// A lock that the system refuses, as a file system without locks does.
class RefusedLock final : public DirectoryLock {
 public:
  Result TryLock(std::string_view directory, Status* failure) override {
    *failure = Status::IoError(directory, "cannot lock the directory: No locks available");
    return Result::kFailed;
  }
  void Release() override {}
};

// Standard error as a temporary file.
class CapturedErr {
 public:
  CapturedErr() : file_(std::tmpfile()) {}
  ~CapturedErr() { std::fclose(file_); }
  CapturedErr(const CapturedErr&) = delete;
  CapturedErr& operator=(const CapturedErr&) = delete;
  std::FILE* get() { return file_; }
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string out;
    char chunk[1024];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) out.append(chunk, n);
    return out;
  }

 private:
  std::FILE* file_;
};

struct BatchInput {
  const char* name;
  bool csv;
};

void PrintTo(const BatchInput& input, std::ostream* os) { *os << input.name; }

class BatchRunLockTest : public ::testing::TestWithParam<BatchInput> {
 protected:
  void SetUp() override { FillRunDirectory(dir_); }
  // The batch run of the input under test with `lock`, in this process.
  int Run(DirectoryLock& lock) {
    ScopedChdir stay(fs::current_path());  // --lcd-dir makes DIR current
    const std::string dir = dir_.path().string();
    if (GetParam().csv) {
      const CommandLine command = ParseCommandLine(std::vector<std::string_view>{
          "--lcd-csv", csv_path_, "--zone", "131210", "--min-coverage", "0"});
      auto ctx = std::make_unique<LcdCsvRunContext>(SystemFileSystem());
      return RunCsvBatch(command, lock, *ctx, console_.console, err_.get());
    }
    const CommandLine command =
        ParseCommandLine(std::vector<std::string_view>{"--lcd-dir", dir, "--zone", "191530"});
    PosixDirectoryPlatform platform;
    auto ctx = std::make_unique<RunContext>(SystemFileSystem());
    return RunBatch(command, platform, lock, *ctx, console_.console, err_.get());
  }

  ScopedTempDir dir_;
  std::string csv_path_ = dir_.file("v1-two-days.csv");
  CapturedConsole console_;
  CapturedErr err_;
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
  PosixDirectoryLock next;
  Status failure;
  EXPECT_EQ(next.TryLock(dir_.path().string(), &failure), Result::kTaken);
}

TEST_P(BatchRunLockTest, LockThatCannotBeTakenIsAFatalIoErrorAndTouchesNothing) {
  const auto before = Snapshot(dir_.path());
  RefusedLock lock;
  EXPECT_EQ(Run(lock), kExitFatal);
  const std::string dir = dir_.path().string();
  EXPECT_EQ(console_.text(), "kestrin: fatal I/O error: " + dir +
                                 ": cannot lock the directory: No locks available\n");
  EXPECT_NE(err_.text().find(dir + ": cannot lock the directory: No locks available"),
            std::string::npos)
      << err_.text();
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BatchRunLockTest,
                         ::testing::Values(BatchInput{"LcdDir", false}, BatchInput{"LcdCsv", true}),
                         testing::CaseName());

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
  const auto before = Snapshot(dir.path());
  {
    // This test process is the run that holds the directory.
    PosixDirectoryLock other_run;
    Status failure;
    ASSERT_EQ(other_run.TryLock(dir.path().string(), &failure), Result::kTaken);
    const testing::ProgramRun run = RunKestrin(c.args(dir));
    EXPECT_EQ(run.exit_status, kExitLocked);
    EXPECT_EQ(run.err, "kestrin: another run holds " + c.named(dir) +
                           "; nothing was touched, run again once it has ended\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
  // Once the other run has ended, the same run goes ahead, and removes what
  // a killed run left.
  const testing::ProgramRun run = RunKestrin(c.args(dir));
  EXPECT_EQ(run.exit_status, kExitCompleted) << run.err;
  EXPECT_FALSE(fs::exists(dir.path() / kLeftover));
  EXPECT_NE(ReadFileBytes(dir.path() / kOutputFileName), "old output\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedRunTest,
    ::testing::Values(
        RefusedRunCase{
            "LcdDir",
            [](const ScopedTempDir& d) {
              return std::vector<std::string>{"--lcd-dir", d.path().string(), "--zone", "191530"};
            },
            [](const ScopedTempDir& d) { return d.path().string(); }},
        // The directory named as typed, with its final separator.
        RefusedRunCase{"LcdDirWithSeparator",
                       [](const ScopedTempDir& d) {
                         return std::vector<std::string>{"--lcd-dir", d.path().string() + "/",
                                                         "--zone", "191530"};
                       },
                       [](const ScopedTempDir& d) { return d.path().string() + "/"; }},
        RefusedRunCase{"LcdCsv",
                       [](const ScopedTempDir& d) {
                         return std::vector<std::string>{"--lcd-csv", d.file("v1-two-days.csv"),
                                                         "--zone", "131210", "--min-coverage=0"};
                       },
                       [](const ScopedTempDir& d) { return d.path().string(); }}),
    testing::CaseName());

}  // namespace
}  // namespace kestrin
