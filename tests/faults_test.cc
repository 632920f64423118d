// Faults from outside the program: output files that cannot be created or
// written, LCD files that vanish before they are read or are not text at
// all. Every run must end with its documented result (a log record and exit
// status 3, or a fatal I/O error that names the file and exit status 4),
// never a crash or a hang, and never with part of a table in the output file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/batch.h"
#include "lcd/lcd_ascii_input.h"
#include "moves/month_hour_table.h"
#include "platform/file_system.h"
#include "report/qa_report.h"
#include "run/lcd_listing.h"
#include "run/run_driver.h"
#include "test_util.h"
#include "text/line_layout.h"
#include "text/output_file.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::JoinLines;
using test::LcdFileShape;
using test::MakeLcdText;
using test::ReadFileBytes;
using test::ScopedTempDir;
using test::Snapshot;
using test::SplitLines;
using test::WriteFileBytes;

constexpr std::string_view kZone = "191530";

struct ChildRun {
  int exit_status = -1;  // -1: ended by a signal; -2: killed after the time limit
  std::string out;
  std::string err;
};

#ifndef _WIN32
// The program runs as another user or with a file size limit: POSIX only.

// What the child process is given besides its arguments.
struct ChildSetup {
  bool drop_to_nobody = false;       // run as the unprivileged user "nobody"
  rlim_t file_size = RLIM_INFINITY;  // largest file the child may write
  // Standard output and error go into a pipe whose reader is gone (as in
  // "kestrin ... | true").
  bool closed_console = false;
  std::string input;  // a file for standard input, empty for none
};

constexpr int kCannotDropPrivileges = 125;

uid_t NobodyUid() {
  const passwd* entry = ::getpwnam("nobody");
  return entry != nullptr ? entry->pw_uid : 65534;
}

// Runs build/kestrin with `args`; a run that takes longer than the limit is
// a hang and is killed.
ChildRun RunProgram(const std::vector<std::string>& args, const ChildSetup& setup = {}) {
  ScopedTempDir capture;
  const std::string out_path = capture.file("stdout");
  const std::string err_path = capture.file("stderr");
  // "nobody" runs a copy of the program that it can reach, from the copy's
  // directory.
  std::optional<test::ProgramCopyForAllUsers> copy;
  if (setup.drop_to_nobody) copy.emplace();
  const std::string program = copy ? copy->path().string() : std::string(KESTRIN_BINARY);
  const std::string work_dir = copy ? copy->directory().string() : std::string();
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const uid_t nobody = NobodyUid();

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    if (!setup.input.empty()) {
      const int in = ::open(setup.input.c_str(), O_RDONLY);
      if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) ::_exit(126);
    }
    int gone[2];
    if (setup.closed_console &&
        (::pipe(gone) != 0 || ::close(gone[0]) != 0 || ::dup2(gone[1], STDOUT_FILENO) < 0 ||
         ::dup2(gone[1], STDERR_FILENO) < 0)) {
      ::_exit(126);
    }
    if (setup.file_size != RLIM_INFINITY) {
      // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{setup.file_size, setup.file_size};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (setup.drop_to_nobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
      ::_exit(kCannotDropPrivileges);
    }
    if (!work_dir.empty() && ::chdir(work_dir.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) throw std::runtime_error("fork failed");

  ChildRun run;
  run.exit_status = test::WaitForExit(pid, std::chrono::seconds(120));
  run.out = ReadFileBytes(out_path);
  run.err = ReadFileBytes(err_path);
  return run;
}
#else
// Runs kestrin.exe with `args`; a run that takes longer than the limit is a
// hang and is killed.
ChildRun RunProgram(const std::vector<std::string>& args) {
  test::ProgramRun run = test::RunKestrin(args);
  return ChildRun{run.exit_status, std::move(run.out), std::move(run.err)};
}
#endif  // _WIN32

std::vector<std::string> BatchArgs(const ScopedTempDir& dir) {
  return {"--lcd-dir", dir.text(), "--zone", std::string(kZone)};
}

// Names in `dir` that start with `file` and a point: temporary files that
// a run left behind.
std::vector<std::string> LeftoverTemporaryFiles(const fs::path& dir,
                                                std::string_view file = kOutputFileName) {
  std::vector<std::string> names;
  const std::string prefix = std::string(file) + ".";
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

std::string OldOutput() {
  return JoinLines(std::vector<std::string>(300, "old row of an earlier run, kept whole"));
}

std::string MonthFile(std::string_view month) {
  LcdFileShape shape;
  shape.line1 = "\"" + std::string(month) + " 2012 SPRINGFIELD IL\"";
  return MakeLcdText(shape);
}

// The diagnostic of a fatal I/O error: console line and exit status. The
// console's last line is the summary line of standard error, word for word.
void ExpectFatalIoError(const ChildRun& run, std::string_view file, std::string_view what = {}) {
  EXPECT_EQ(run.exit_status, kExitFatal) << run.out << run.err;
  EXPECT_TRUE(run.err.starts_with("kestrin: fatal I/O error in ")) << run.err;
  EXPECT_TRUE(run.out.ends_with(run.err)) << run.out << run.err;
  const std::string head = ": " + std::string(file) + ": ";
  EXPECT_NE(run.out.find(head), std::string::npos) << run.out;
  if (!what.empty()) {
    EXPECT_NE(run.out.find(what), std::string::npos) << run.out;
  }
}

// ---------------------------------------------------------------------------
// The output file and the log cannot be created or written.

struct FileFault {
  const char* name;
  const char* faulty_file;                       // the file the error names
  std::function<void(const fs::path&)> arrange;  // makes the fault in the directory
  std::string what;                              // part of the diagnostic
};

// Test names show the case's name, not its bytes.
void PrintTo(const FileFault& fault, std::ostream* os) { *os << fault.name; }

class FileFaultTest : public ::testing::TestWithParam<FileFault> {};

TEST_P(FileFaultTest, FatalIoErrorNamesTheFileAndKeepsTheOldOutput) {
  const FileFault& fault = GetParam();
  ScopedTempDir dir;
  WriteFileBytes(dir.file("LCD_201201.txt"), MonthFile("JANUARY"));
  const bool output_faulty = std::string_view(fault.faulty_file) == kOutputFileName;
  if (!output_faulty) WriteFileBytes(dir.file(std::string(kOutputFileName)), OldOutput());
  fault.arrange(dir.path());

  const ChildRun run = RunProgram(BatchArgs(dir));
  ExpectFatalIoError(run, fault.faulty_file, fault.what);
  EXPECT_NE(run.err.find(fault.faulty_file), std::string::npos) << run.err;
  if (!output_faulty) {
    EXPECT_EQ(ReadFileBytes(dir.file(std::string(kOutputFileName))), OldOutput());
  }
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path()).empty());
}

void MakeDirectory(const fs::path& path) { fs::create_directory(path); }
#ifndef _WIN32
void LinkToFull(const fs::path& path) { fs::create_symlink("/dev/full", path); }
void MakePipe(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }
#endif

std::vector<FileFault> FileFaults() {
  const std::string directory_opened =
      "cannot open for writing: " + test::Expected(test::Failure::kDirectoryWritten).text;
  return {
      FileFault{"OutputIsADirectory", "KESTRIN.Output.CSV",
                [](const fs::path& d) { MakeDirectory(d / kOutputFileName); }, directory_opened},
      FileFault{"LogIsADirectory", "KESTRIN.Logging.CSV",
                [](const fs::path& d) { MakeDirectory(d / kLogFileName); }, directory_opened},
#ifndef _WIN32
      // A device that is always full and a named pipe: POSIX only.
      FileFault{"OutputOnAFullDevice", "KESTRIN.Output.CSV",
                [](const fs::path& d) { LinkToFull(d / kOutputFileName); },
                "write failed: No space left on device"},
      FileFault{"LogOnAFullDevice", "KESTRIN.Logging.CSV",
                [](const fs::path& d) { LinkToFull(d / kLogFileName); },
                "write failed: No space left on device"},
      // A pipe nobody reads: the open must fail at once, not wait.
      FileFault{"LogIsAPipeWithoutReader", "KESTRIN.Logging.CSV",
                [](const fs::path& d) { MakePipe(d / kLogFileName); }, "cannot open for writing"},
#endif
  };
}

INSTANTIATE_TEST_SUITE_P(Faults, FileFaultTest, ::testing::ValuesIn(FileFaults()),
                         [](const ::testing::TestParamInfo<FileFault>& param) {
                           return std::string(param.param.name);
                         });

#ifndef _WIN32
// Permission bits, the user "nobody" and a file size limit are POSIX's.

// A directory the user may not write to. Root may write anywhere, so as
// root the program runs as the user "nobody".
class ReadOnlyDirectoryTest : public ::testing::Test {
 protected:
  // Under /tmp, so that "nobody" can reach it whatever TMPDIR says.
  ReadOnlyDirectoryTest() : dir_(fs::path(test::kDirectoryForAllUsers)) {}
  void SetUp() override {
    WriteFileBytes(dir_.file("LCD_201201.txt"), MonthFile("JANUARY"));
    if (::geteuid() == 0) {
      setup_.drop_to_nobody = true;
      ASSERT_EQ(::chown(dir_.path().c_str(), NobodyUid(), static_cast<gid_t>(-1)), 0);
    }
  }
  // Without write permission the directory could not be emptied at the end.
  void TearDown() override { fs::permissions(dir_.path(), fs::perms(0755)); }
  void Seal() { fs::permissions(dir_.path(), fs::perms(0555)); }
  // False when the program could not be run as "nobody" here.
  bool Run(ChildRun* run) {
    *run = RunProgram(BatchArgs(dir_), setup_);
    return run->exit_status != kCannotDropPrivileges;
  }

  ScopedTempDir dir_;
  ChildSetup setup_;
};

TEST_F(ReadOnlyDirectoryTest, MissingOutputCannotBeCreated) {
  Seal();
  ChildRun run;
  if (!Run(&run)) GTEST_SKIP() << "cannot run as the user nobody here";
  ExpectFatalIoError(run, kOutputFileName, "Permission denied");
  EXPECT_FALSE(fs::exists(dir_.path() / kOutputFileName));
  EXPECT_FALSE(fs::exists(dir_.path() / kLogFileName));
}

TEST_F(ReadOnlyDirectoryTest, WritableOutputIsNotReplacedWithoutATemporaryFile) {
  // The output file itself may be written, but the whole table can only
  // replace it by way of a new file in the directory.
  const std::string output = dir_.file(std::string(kOutputFileName));
  WriteFileBytes(output, OldOutput());
  fs::permissions(output, fs::perms(0666));
  Seal();
  ChildRun run;
  if (!Run(&run)) GTEST_SKIP() << "cannot run as the user nobody here";
  ExpectFatalIoError(run, kOutputFileName, "cannot create a temporary file beside it");
  EXPECT_EQ(ReadFileBytes(output), OldOutput());
}

// A run lock file that another user's run made and this user may not write
// (mode 644, owned by root): a run of this user could take no lock that
// keeps that user's runs out, so it refuses, with or without such a run
// going on, and names the lock file and what to do.
TEST(LockFileOfAnotherUserTest, RunRefusesAndTouchesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file that nobody may write";
  ScopedTempDir dir{fs::path(test::kDirectoryForAllUsers)};
  fs::permissions(dir.path(), fs::perms(0777));
  WriteFileBytes(dir.file("LCD_201201.txt"), MonthFile("JANUARY"));
  WriteFileBytes(dir.file(std::string(kOutputFileName)), OldOutput());
  WriteFileBytes(dir.file(std::string(kLogFileName)), "the previous log\r\n");
  for (const std::string_view file : {kOutputFileName, kLogFileName}) {
    fs::permissions(dir.path() / file, fs::perms(0666));
  }
  const std::string lock_file = dir.file(std::string(kLockFileName));
  WriteFileBytes(lock_file, "");
  fs::permissions(lock_file, fs::perms(0644));
  const auto before = Snapshot(dir.path());
  ChildSetup setup;
  setup.drop_to_nobody = true;
  const std::string line = "kestrin: fatal I/O error: " + dir.text() +
                           ": cannot lock the directory: its lock file " + lock_file +
                           " cannot be opened for writing (Permission denied); another user's "
                           "run may have made it: remove it, or ask its owner to let every user "
                           "write it, and run again\n";
  for (const bool other_run : {false, true}) {
    // The other user's run, when there is one, holds the lock meanwhile.
    FileHandle held;
    if (other_run) {
      ASSERT_TRUE(SystemFileSystem().LockDirectory(dir.text(), &held).ok());
    }
    const ChildRun run = RunProgram(BatchArgs(dir), setup);
    if (run.exit_status == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as the user nobody";
    EXPECT_EQ(run.exit_status, kExitFatal) << other_run;
    EXPECT_EQ(run.err, line);
    EXPECT_EQ(run.out, line);
    EXPECT_EQ(Snapshot(dir.path()), before) << other_run;
  }
  // Once the user may write it, the run goes ahead.
  fs::permissions(lock_file, fs::perms(0666));
  const ChildRun run = RunProgram(BatchArgs(dir), setup);
  EXPECT_EQ(run.exit_status, kExitCompleted) << run.err;
  EXPECT_EQ(SplitLines(ReadFileBytes(dir.file(std::string(kOutputFileName)))).size(), 289u);
}

// A directory that can be entered but not listed (mode 333). Root may list
// any directory, so as root the program runs as the user "nobody".
TEST(UnlistableDirectoryTest, IsAFatalIoErrorThatNamesTheDirectory) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("LCD_201201.txt"), MonthFile("JANUARY"));
  ChildSetup setup;
  setup.drop_to_nobody = ::geteuid() == 0;
  fs::permissions(dir.path(), fs::perms(0333));
  const ChildRun run = RunProgram(BatchArgs(dir), setup);
  fs::permissions(dir.path(), fs::perms(0755));
  if (run.exit_status == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as the user nobody";
  const std::string reason =
      "kestrin: fatal I/O error: " + dir.text() + ": cannot list the directory: ";
  EXPECT_EQ(run.exit_status, kExitFatal) << run.out << run.err;
  EXPECT_EQ(run.out, reason + "Permission denied\n");
  EXPECT_EQ(run.err, reason + "Permission denied\n");
  // Nothing was written.
  EXPECT_EQ(Snapshot(dir.path()).size(), 1u);
}

// An LCD file that cannot be read (mode 000). Root reads any file, so as root
// the program runs as the user "nobody", in a directory it may write.
TEST(BatchRunTest, LcdFileWithoutReadPermissionIsAFatalIoError) {
  ScopedTempDir dir{fs::path(test::kDirectoryForAllUsers)};
  fs::permissions(dir.path(), fs::perms(0777));
  WriteFileBytes(dir.file("a.txt"), MonthFile("JANUARY"));
  fs::permissions(dir.file("a.txt"), fs::perms::none);
  ChildSetup setup;
  setup.drop_to_nobody = ::geteuid() == 0;
  const ChildRun run = RunProgram(BatchArgs(dir), setup);
  if (run.exit_status == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as the user nobody";
  const std::string line =
      "kestrin: fatal I/O error in " + dir.text() + ": a.txt: cannot open for reading: ";
  EXPECT_EQ(run.exit_status, kExitFatal) << run.out << run.err;
  EXPECT_EQ(run.out, line + "Permission denied\n");
  EXPECT_EQ(run.err, line + "Permission denied\n");
  EXPECT_EQ(ReadFileBytes(dir.file("KESTRIN.Logging.CSV")), "");
}

// ---------------------------------------------------------------------------
// The output table appears whole or not at all.

TEST(WholeOrNothingOutput, WriteFailureInTheTableKeepsTheOldOutput) {
  // A file size limit of 4 KB lets the log of one file through (about
  // 2 KB) and stops the table (about 7 KB) part of the way.
  // The previous log and report stay beside the previous table, and on a
  // first run nothing of this run's is left.
  for (const bool first_run : {false, true}) {
    ScopedTempDir dir;
    WriteFileBytes(dir.file("LCD_201201.txt"), MonthFile("JANUARY"));
    const std::string old_log = "the previous run's log\r\n";
    const std::string old_report = "<html>the previous run's report</html>\r\n";
    if (!first_run) {
      WriteFileBytes(dir.file(std::string(kOutputFileName)), OldOutput());
      WriteFileBytes(dir.file(std::string(kLogFileName)), old_log);
      WriteFileBytes(dir.file(std::string(kReportFileName)), old_report);
    }
    ChildSetup setup;
    setup.file_size = 4096;
    const ChildRun run = RunProgram(BatchArgs(dir), setup);
    ExpectFatalIoError(run, kOutputFileName, "File too large");
    EXPECT_TRUE(LeftoverTemporaryFiles(dir.path()).empty());
    for (const auto& [name, bytes] : {std::pair{std::string(kOutputFileName), OldOutput()},
                                      std::pair{std::string(kLogFileName), old_log},
                                      std::pair{std::string(kReportFileName), old_report}}) {
      if (first_run) {
        // A table or log opened is created empty, as before any run.
        EXPECT_TRUE(!fs::exists(dir.path() / name) || fs::file_size(dir.path() / name) == 0)
            << name;
      } else {
        EXPECT_EQ(ReadFileBytes(dir.file(name)), bytes) << name;
      }
    }
  }
}

// A console whose reader has gone: the run goes on and writes its files.
struct ClosedConsoleCase {
  const char* name;
  std::string summary_line;  // summary line 5 of the January file
  int exit_status;
  bool table_written;
};

void PrintTo(const ClosedConsoleCase& c, std::ostream* os) { *os << c.name; }

class ClosedConsoleTest : public ::testing::TestWithParam<ClosedConsoleCase> {};

TEST_P(ClosedConsoleTest, RunEndsAsWithAConsoleAndWritesItsFiles) {
  const ClosedConsoleCase& c = GetParam();
  ScopedTempDir dir;
  LcdFileShape january;
  january.summary[4] = c.summary_line;
  WriteFileBytes(dir.file("LCD_201201.txt"), MakeLcdText(january));
  WriteFileBytes(dir.file("LCD_201202.txt"), MonthFile("FEBRUARY"));
  WriteFileBytes(dir.file(std::string(kOutputFileName)), OldOutput());
  ChildSetup setup;
  setup.closed_console = true;
  const ChildRun run = RunProgram(BatchArgs(dir), setup);
  EXPECT_EQ(run.exit_status, c.exit_status);
  const std::string table = ReadFileBytes(dir.file(std::string(kOutputFileName)));
  EXPECT_EQ(table != OldOutput(), c.table_written);
  EXPECT_EQ(SplitLines(table).size(), c.table_written ? 289u : 300u);
  const std::vector<std::string> log =
      SplitLines(ReadFileBytes(dir.file(std::string(kLogFileName))));
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log[0].starts_with("Reading File: LCD_201201.txt"));
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path()).empty());
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path(), kLogFileName).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ClosedConsoleTest,
    ::testing::Values(
        // Only the summary goes to the console.
        ClosedConsoleCase{"Completed", test::SummaryLine(5, "25.5", "45"), kExitCompleted, true},
        // The read-error report goes to standard output first.
        ClosedConsoleCase{"ReadError", test::SummaryLine(5, "xx", "45"), kExitAbandoned, false}),
    test::CaseName());

// An LCD CSV input that is not a regular file of a directory.
struct NotAFileCase {
  const char* name;
  std::function<std::string(const ScopedTempDir&)> path;
  // A directory stands for its .csv files: one that holds none is refused
  // for that.
  bool directory = false;
};

void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }

class NotAFileTest : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFileTest, IsRefusedWithStatus2AndNothingWritten) {
  ScopedTempDir dir;
  const fs::path csv = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures-csv" / "v1-two-days.csv";
  fs::copy_file(csv, dir.path() / "v1-two-days.csv");
  fs::create_directory(dir.path() / "year.csv");
  ASSERT_EQ(::mkfifo(dir.file("fifo.csv").c_str(), 0600), 0);
  const auto before = Snapshot(dir.path());
  const std::string path = GetParam().path(dir);
  ChildSetup setup;
  // Standard input is the CSV file, as in "kestrin --lcd-csv /dev/stdin < x.csv".
  setup.input = dir.file("v1-two-days.csv");
  const ChildRun run = RunProgram({"--lcd-csv", path, "--zone", "131210"}, setup);
  EXPECT_EQ(run.exit_status, kExitUsage);
  EXPECT_EQ(run.err, GetParam().directory
                         ? "kestrin: no .csv file in " + path +
                               "; --lcd-csv DIR reads every .csv file of the directory\n"
                         : "kestrin: " + path +
                               " is not a regular file; --lcd-csv reads an LCD CSV file saved in "
                               "a directory, and writes the files of the run beside it\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NotAFileTest,
    ::testing::Values(
        NotAFileCase{"DirectoryWithoutCsvFile",
                     [](const ScopedTempDir& d) { return d.file("year.csv"); }, true},
        NotAFileCase{"Fifo", [](const ScopedTempDir& d) { return d.file("fifo.csv"); }},
        NotAFileCase{"StandardInput",
                     [](const ScopedTempDir&) { return std::string("/dev/stdin"); }},
        NotAFileCase{"DescriptorDirectory",
                     [](const ScopedTempDir&) { return std::string("/dev/fd/0"); }},
        NotAFileCase{"ProcessDescriptor",
                     [](const ScopedTempDir&) { return std::string("/proc/self/fd/0"); }}),
    test::CaseName());

// A file system that kills the process when the run reads the file `name`:
// a run killed while it reads, at a known point.
class KilledWhileReading final : public FileSystemWrapper {
 public:
  explicit KilledWhileReading(std::string name)
      : FileSystemWrapper(SystemFileSystem()), name_(std::move(name)) {}
  SystemError OpenForReading(std::string_view path, FileHandle* file) override {
    if (path.ends_with(name_)) ::kill(::getpid(), SIGKILL);
    return target().OpenForReading(path, file);
  }

 private:
  std::string name_;
};

TEST(WholeOrNothingOutput, RunKilledWhileReadingLeavesTheOldTableAndLogTogether) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("LCD_201201.txt"), MonthFile("JANUARY"));
  WriteFileBytes(dir.file("LCD_201202.txt"), MonthFile("FEBRUARY"));
  const std::string old_log = "Reading File: the run that made the old table\r\n";
  WriteFileBytes(dir.file(std::string(kOutputFileName)), OldOutput());
  WriteFileBytes(dir.file(std::string(kLogFileName)), old_log);
  const std::string dir_text = dir.text();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The first file is read and logged; the run dies at the second.
    KilledWhileReading file_system("LCD_201202.txt");
    auto ctx = std::make_unique<RunContext>(file_system);
    OutputFile console(file_system);
    std::FILE* err = std::tmpfile();
    const CommandLine command =
        ParseCommandLine(std::vector<std::string_view>{"--lcd-dir", dir_text, "--zone", kZone});
    (void)RunBatch(command, *ctx, console, err);
    ::_exit(0);
  }
  ASSERT_EQ(test::WaitForExit(pid, std::chrono::seconds(60)), -1);
  EXPECT_EQ(ReadFileBytes(dir.file(std::string(kOutputFileName))), OldOutput());
  EXPECT_EQ(ReadFileBytes(dir.file(std::string(kLogFileName))), old_log);

  // The next run removes what the killed one left, and writes both files.
  const ChildRun run = RunProgram(BatchArgs(dir));
  EXPECT_EQ(run.exit_status, kExitCompleted) << run.err;
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path()).empty());
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path(), kLogFileName).empty());
  const std::vector<std::string> log =
      SplitLines(ReadFileBytes(dir.file(std::string(kLogFileName))));
  // Two files' records, then the zone, the station, the pressure and the
  // warning that the station lies in another state.
  ASSERT_EQ(log.size(), 2u * (1u + 2u + 24u) + 4u);
  EXPECT_TRUE(log[27].starts_with("Reading File: LCD_201202.txt"));
  EXPECT_TRUE(log[54].starts_with("Zone "));
}

TEST(WholeOrNothingOutput, CompletedRunReplacesTheFileAndKeepsItsPermissions) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("LCD_201201.txt"), MonthFile("JANUARY"));
  const std::string output = dir.file(std::string(kOutputFileName));
  WriteFileBytes(output, OldOutput());
  fs::permissions(output, fs::perms(0604));
  const ChildRun run = RunProgram(BatchArgs(dir));
  ASSERT_EQ(run.exit_status, kExitCompleted) << run.out << run.err;
  const std::vector<std::string> rows = SplitLines(ReadFileBytes(output));
  ASSERT_EQ(rows.size(), 289u);
  EXPECT_EQ(rows[1], "01, 191530,01,21.5, 41.");
  EXPECT_EQ(fs::status(output).permissions(), fs::perms(0604));
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path()).empty());
}

TEST(WholeOrNothingOutput, OutputThatLinksToAFileReplacesThatFile) {
  ScopedTempDir dir;
  ScopedTempDir elsewhere;
  WriteFileBytes(dir.file("LCD_201201.txt"), MonthFile("JANUARY"));
  const std::string target = elsewhere.file("moves_input.csv");
  WriteFileBytes(target, OldOutput());
  const fs::path link = dir.path() / kOutputFileName;
  fs::create_symlink(target, link);
  const ChildRun run = RunProgram(BatchArgs(dir));
  ASSERT_EQ(run.exit_status, kExitCompleted) << run.out << run.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(SplitLines(ReadFileBytes(target)).size(), 289u);
  EXPECT_TRUE(LeftoverTemporaryFiles(elsewhere.path()).empty());
}
#endif  // _WIN32

// The same rules at the level of the file: until close_file, the target
// keeps what it held; discard and a failed write leave it as it was.
TEST(WholeOrNothingOutput, ReplacedFileChangesOnlyWhenClosed) {
  ScopedTempDir dir;
  const std::string path = dir.file("out.csv");
  WriteFileBytes(path, OldOutput());
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) lines.push_back("new line " + std::to_string(i));

  OutputFile out(SystemFileSystem());
  ASSERT_TRUE(out.open_for_replacing(path, "out.csv").ok());
  for (const std::string& line : lines) ASSERT_TRUE(out.write_line(line).ok());
  EXPECT_EQ(ReadFileBytes(path), OldOutput());  // 26 KB written, more than the buffer
  out.discard();
  EXPECT_EQ(ReadFileBytes(path), OldOutput());
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path(), "out.csv").empty());

  ASSERT_TRUE(out.open_for_replacing(path, "out.csv").ok());
  for (const std::string& line : lines) ASSERT_TRUE(out.write_line(line).ok());
  ASSERT_TRUE(out.close_file().ok());
  EXPECT_EQ(ReadFileBytes(path), JoinLines(lines));
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path(), "out.csv").empty());
}

TEST(WholeOrNothingOutput, FileThatReceivesNoLineIsCreatedEmptyOrKept) {
  ScopedTempDir dir;
  {
    OutputFile out(SystemFileSystem());
    ASSERT_TRUE(out.open_for_replacing(dir.file("new.csv"), "new.csv").ok());
    ASSERT_TRUE(out.close_file().ok());
  }
  EXPECT_EQ(ReadFileBytes(dir.file("new.csv")), "");
  WriteFileBytes(dir.file("old.csv"), OldOutput());
  {
    OutputFile out(SystemFileSystem());
    ASSERT_TRUE(out.open_for_replacing(dir.file("old.csv"), "old.csv").ok());
    ASSERT_TRUE(out.close_file().ok());
  }
  EXPECT_EQ(ReadFileBytes(dir.file("old.csv")), OldOutput());
  {
    // Dropped without close_file: the destructor keeps nothing.
    OutputFile out(SystemFileSystem());
    ASSERT_TRUE(out.open_for_replacing(dir.file("old.csv"), "old.csv").ok());
    ASSERT_TRUE(out.write_line("part of a table").ok());
  }
  EXPECT_EQ(ReadFileBytes(dir.file("old.csv")), OldOutput());
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path(), "old.csv").empty());
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path(), "new.csv").empty());
}

// ---------------------------------------------------------------------------
// LCD files that vanish or are not text.

TEST(LcdFileFaults, FileRemovedBetweenTheListingAndTheRunIsAFatalIoError) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("a.txt"), MonthFile("JANUARY"));
  WriteFileBytes(dir.file("b.txt"), MonthFile("FEBRUARY"));
  WriteFileBytes(dir.file("c.txt"), MonthFile("MARCH"));
  WriteFileBytes(dir.file(std::string(kOutputFileName)), OldOutput());
  auto ctx = std::make_unique<RunContext>(SystemFileSystem());
  ctx->directory = dir.directory();
  test::CapturedConsole console;
  const auto files = std::make_unique<LcdFileTable>();
  ASSERT_TRUE(ListLcdFiles(ctx->file_system, ctx->directory, *files, console.console, "lcd").ok());
  ASSERT_EQ(files->count, 3);
  fs::remove(dir.path() / "b.txt");
  SetZone(ctx->table, 191530);

  const auto input = std::make_unique<LcdAsciiInput>(ctx->file_system, ctx->directory, *files);
  const Status s = RunConversion(*ctx, *input, console.console);
  ASSERT_TRUE(s.io_error()) << s.ToString();
  EXPECT_EQ(s.file(), "b.txt");
  EXPECT_EQ(s.what(),
            "cannot open for reading: " + test::Expected(test::Failure::kNoSuchFile).text);
  EXPECT_EQ(ReadFileBytes(dir.file(std::string(kOutputFileName))), OldOutput());
  // The log holds the records of the file before it, and nothing of b.txt.
  const std::string log = ReadFileBytes(dir.file(std::string(kLogFileName)));
  EXPECT_TRUE(log.starts_with("Reading File: a.txt "));
  EXPECT_EQ(SplitLines(log).size(), 1u + 2u + 24u);
  EXPECT_EQ(log.find("b.txt"), std::string::npos);
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path()).empty());
}

struct NotTextCase {
  const char* name;
  std::function<std::string()> content;
  int exit_status;
  std::vector<std::string> console;  // pieces of the console output
};

void PrintTo(const NotTextCase& c, std::ostream* os) { *os << c.name; }

class NotTextTest : public ::testing::TestWithParam<NotTextCase> {};

TEST_P(NotTextTest, EndsWithTheDocumentedResult) {
  const NotTextCase& c = GetParam();
  ScopedTempDir dir;
  WriteFileBytes(dir.file("LCD_201201.txt"), MonthFile("JANUARY"));
  WriteFileBytes(dir.file("LCD_201202.txt"), c.content());
  WriteFileBytes(dir.file(std::string(kOutputFileName)), OldOutput());

  const ChildRun run = RunProgram(BatchArgs(dir));
  ASSERT_EQ(run.exit_status, c.exit_status) << run.out.substr(0, 2000) << run.err;
  for (const std::string& piece : c.console) {
    EXPECT_NE(run.out.find(test::ConsoleText(piece)), std::string::npos) << piece << "\n"
                                                                         << run.out.substr(0, 2000);
  }
  const std::string output = ReadFileBytes(dir.file(std::string(kOutputFileName)));
  if (c.exit_status == kExitCompleted) {
    EXPECT_EQ(SplitLines(output).size(), 289u);
  } else {
    EXPECT_EQ(output, OldOutput());
  }
  if (c.exit_status == kExitAbandoned) {
    // The log holds the report, naming the file.
    const std::string log = ReadFileBytes(dir.file(std::string(kLogFileName)));
    EXPECT_NE(log.find("\r\n File: LCD_201202.txt\r\n"), std::string::npos);
  }
  EXPECT_TRUE(LeftoverTemporaryFiles(dir.path()).empty());
}

constexpr std::size_t kHundredMegabytes = 100u << 20;

std::string AllBytes() {
  std::string bytes;
  for (int round = 0; round < 1000; ++round) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

// 100 MB of `pattern` over and over, without a line end.
std::string LongLine(std::string_view pattern) {
  std::string line;
  line.reserve(kHundredMegabytes);
  while (line.size() + pattern.size() <= kHundredMegabytes) line += pattern;
  return line;
}

std::string WithSummaryLine(int hour, std::string_view line) {
  LcdFileShape shape;
  shape.line1 = "\"FEBRUARY 2012 SPRINGFIELD IL\"";
  shape.summary[static_cast<std::size_t>(hour - 1)] = line;
  return MakeLcdText(shape);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NotTextTest,
    ::testing::Values(
        // The first value runs from the NUL byte to the tab: no month name.
        NotTextCase{"BinaryBytes",
                    AllBytes,
                    kExitAbandoned,
                    {" LCD Read Error at Hour: 13\n", " File: LCD_201202.txt\n"}},
        NotTextCase{"NulBytesOnly",
                    [] { return std::string(1u << 20, '\0'); },
                    kExitFatal,
                    {": LCD_201202.txt line 1: a text value that starts on this line is longer "
                     "than 2049 characters\n"}},
        NotTextCase{"NulByteInASummaryLine",
                    [] { return WithSummaryLine(5, std::string("5\0, 1, 1, 1, 1, 1, 1", 20)); },
                    kExitAbandoned,
                    {" LCD Read Error at Hour:  5\n", " File: LCD_201202.txt\n"}},
        NotTextCase{"NulBytesInTheBody",
                    [] {
                      std::string text = MonthFile("FEBRUARY");
                      const std::size_t body = text.find("93822,20120101");
                      text.insert(body + 6, std::string(5000, '\0'));
                      return text;
                    },
                    kExitCompleted,
                    {}},
        NotTextCase{"HundredMegabyteLineWithoutLineEnd",
                    [] { return std::string(kHundredMegabytes, 'x'); },
                    kExitFatal,
                    {": LCD_201202.txt line 1: a text value that starts on this line is longer "
                     "than 2049 characters\n"}},
        // Words of nine letters: the header pass takes the first and passes
        // over the rest; the line is the last of the file, so the summary
        // lines are one place early and the first of the last 24 lines
        // gives hour 2.
        NotTextCase{"HundredMegabyteLastLineWithoutLineEnd",
                    [] { return MonthFile("FEBRUARY") + LongLine("xxxxxxxxx "); },
                    kExitAbandoned,
                    {" LCD Read Error at Hour:  1\n",
                     " LCD Record: " + test::StandardSummary(20)[1] + "\n"}},
        // In the body a long observation line is passed over like any other.
        NotTextCase{"HundredMegabyteLineInTheBody",
                    [] {
                      std::string text = MonthFile("FEBRUARY");
                      const std::size_t body = text.find("93822,20120101");
                      text.insert(body, LongLine("93822,M,") + "\r\n");
                      return text;
                    },
                    kExitCompleted,
                    {}}),
    [](const ::testing::TestParamInfo<NotTextCase>& param) {
      return std::string(param.param.name);
    });

// ---------------------------------------------------------------------------
// Findings of the fuzz targets.

TEST(FuzzFindings, FreeTextOfAnEmptyViewWithoutBuffer) {
  // An empty std::string_view may carry a null pointer; copying from it
  // was undefined behaviour (fuzz target line_layout, empty input).
  ScopedTempDir dir;
  OutputFile out(SystemFileSystem());
  ASSERT_TRUE(out.open_for_writing(dir.file("f"), "f", OutputFile::Flush::kEachLine).ok());
  ASSERT_TRUE(out.write_free_text(std::string_view()).ok());
  ASSERT_TRUE(out.close_file().ok());
  EXPECT_EQ(ReadFileBytes(dir.file("f")), " \r\n");
}

struct TinyRealCase {
  float value;
  int width;
  int decimals;
  std::string_view shown;
};

TEST(FuzzFindings, ValueBelowOneKeepsADigitWhenItDoesNotFit) {
  // A value that rounds to "0." in a field of one column was written as a
  // lone "." (fuzz target line_layout); the zero may only go when a decimal
  // follows the point.
  const TinyRealCase cases[] = {
      {5.827e-10f, 1, 0, "0."}, {-0.4f, 1, 0, "0."}, {0.5f, 2, 1, ".5"}, {-0.5f, 3, 1, "-.5"}};
  for (const TinyRealCase& c : cases) {
    LineLayout line;
    line.fixed_real(c.value, c.width, c.decimals);
    EXPECT_EQ(line.view(), c.shown) << c.value << " width " << c.width;
  }
}

// One day of hourly reports of an LCD CSV file; `extra` rows follow them.
std::string OneDayOfCsv(std::string_view hour6_humidity, std::string_view extra) {
  std::string csv = "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,HourlyRelativeHumidity\r\n";
  for (int h = 0; h < 24; ++h) {
    char row[96];
    std::snprintf(row, sizeof row, "72219013874,2020-01-01T%02d:52:00,FM-15,%d,", h, 30 + h);
    csv += row;
    csv += h == 5 ? std::string(hour6_humidity) : std::to_string(50 + h);
    csv += "\r\n";
  }
  return csv + std::string(extra);
}

TEST(FuzzFindings, CsvValueBeyondTheFloatRangeCountsAsMissing) {
  // A humidity of 88 digits is a finite double but no float: the hour's
  // mean reached the table as infinity and the output as "inf" (fuzz
  // target lcd_csv). Such a value now counts as missing.
  const std::string huge = "1" + std::string(87, '1');
  ScopedTempDir dir;
  const std::string csv = dir.file("lcd.csv");
  const std::vector<std::string> args = {"--lcd-csv",      csv, "--zone", std::string(kZone),
                                         "--min-coverage", "0"};

  // Beside a usable value of the same hour, it changes nothing.
  WriteFileBytes(csv,
                 OneDayOfCsv("55", "72219013874,2020-01-01T05:20:00,FM-15,35," + huge + "\r\n"));
  ChildRun run = RunProgram(args);
  ASSERT_EQ(run.exit_status, kExitCompleted) << run.out << run.err;
  const std::vector<std::string> rows =
      SplitLines(ReadFileBytes(dir.file(std::string(kOutputFileName))));
  ASSERT_EQ(rows.size(), 289u);
  EXPECT_EQ(rows[6], "01, 191530,06,35.0, 55.");

  // Alone, it leaves its hour without a value: the month, the only one, is
  // left out and the run is abandoned.
  WriteFileBytes(csv, OneDayOfCsv(huge, ""));
  run = RunProgram(args);
  EXPECT_EQ(run.exit_status, kExitAbandoned) << run.out << run.err;
  EXPECT_NE(ReadFileBytes(dir.file(std::string(kLogFileName)))
                .find("Month 01 Left Out: Hours Short of 1 of 31 Days: 06 (Humidity 0)."),
            std::string::npos);
  EXPECT_EQ(SplitLines(ReadFileBytes(dir.file(std::string(kOutputFileName)))), rows);
}

}  // namespace
}  // namespace kestrin
