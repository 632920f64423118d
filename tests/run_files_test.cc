// The three files of a run (the table, the log and the QA report) are
// either all the previous run's or all this run's: a failure of any call
// that writes, closes, moves or removes one of them, or a process killed at
// any of those calls, never leaves a report or a log beside a table it does
// not describe. A file system wrapper fails (or kills the process at) one
// call of a completed run, each in turn.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/batch.h"
#include "platform/file_system.h"
#include "report/qa_report.h"
#include "run/run_driver.h"
#include "test_util.h"
#include "text/output_file.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScopedTempDir;
using test::SplitLines;
using test::WriteFileBytes;

const std::string kTable(kOutputFileName);
const std::string kLog(kLogFileName);
const std::string kReport(kReportFileName);

// One call of the run to a file of its own.
struct Step {
  std::string call;  // "open", "create", "write", "flush", "close", "remove", or a move
  std::string file;  // kTable, kLog or kReport (also for their temporary files)
};

std::ostream& operator<<(std::ostream& os, const Step& step) {
  return os << step.call << " " << step.file;
}

// The file whose name `path` ends in: one of the three, or a temporary
// file of one of them; empty for any other.
std::string RunFileOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const std::string& file : {kTable, kLog, kReport}) {
    if (name == file || IsReplacementTemporaryName(name, file)) return file;
  }
  return {};
}

bool IsTemporary(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return !RunFileOf(path).empty() && RunFileOf(path) != name;
}

// A move as the run makes it: an old content to a temporary name, a new
// file onto an old content under its temporary name, or into its place.
std::string MoveCall(std::string_view from, std::string_view to) {
  if (!IsTemporary(from)) return "move aside";
  return IsTemporary(to) ? "move onto the old content" : "move into place";
}

// What the wrapper does at the step it is given.
enum class Fault { kNone, kFail, kKill };

// Counts the calls of a run to its own three files, and fails the step
// numbered `at` (from 1), or kills the process there. The failure of a move
// is that of a file held open by another program; any other call fails as
// with a broken disk.
class FaultAtStep final : public FileSystemWrapper {
 public:
  FaultAtStep(Fault fault, int at)
      : FileSystemWrapper(SystemFileSystem()), fault_(fault), at_(at) {}

  SystemError OpenForWriting(std::string_view path, FileHandle* file, bool* regular) override {
    if (const auto e = Check({"open", RunFileOf(path)}, false); !e.ok()) return e;
    const SystemError e = target().OpenForWriting(path, file, regular);
    if (e.ok()) files_[file->value()] = RunFileOf(path);
    return e;
  }
  SystemError CreateTemporaryBeside(std::string_view path, std::string* temp_path,
                                    FileHandle* file) override {
    if (const auto e = Check({"create", RunFileOf(path)}, false); !e.ok()) return e;
    const SystemError e = target().CreateTemporaryBeside(path, temp_path, file);
    if (e.ok()) files_[file->value()] = RunFileOf(path);
    return e;
  }
  SystemError WriteAll(const FileHandle& file, const char* data, std::size_t size) override {
    if (const auto e = Check({"write", FileOf(file)}, false); !e.ok()) return e;
    return target().WriteAll(file, data, size);
  }
  SystemError Flush(const FileHandle& file) override {
    if (const auto e = Check({"flush", FileOf(file)}, false); !e.ok()) return e;
    return target().Flush(file);
  }
  SystemError Close(FileHandle* file) override {
    const std::string name = FileOf(*file);
    files_.erase(file->value());
    if (const auto e = Check({"close", name}, false); !e.ok()) {
      (void)target().Close(file);  // the handle is gone, as after a failed close
      return e;
    }
    return target().Close(file);
  }
  SystemError Replace(std::string_view from, std::string_view to) override {
    if (const auto e = Check({MoveCall(from, to), RunFileOf(from)}, true); !e.ok()) return e;
    return target().Replace(from, to);
  }
  SystemError Remove(std::string_view path) override {
    if (const auto e = Check({"remove", RunFileOf(path)}, false); !e.ok()) return e;
    return target().Remove(path);
  }

  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::string FileOf(const FileHandle& file) const {
    const auto it = files_.find(file.value());
    return it == files_.end() ? std::string() : it->second;
  }
  SystemError Check(Step step, bool move) {
    if (step.file.empty()) return {};
    steps_.push_back(std::move(step));
    if (static_cast<int>(steps_.size()) != at_) return {};
#ifndef _WIN32
    if (fault_ == Fault::kKill) ::kill(::getpid(), SIGKILL);
#endif
    if (fault_ != Fault::kFail) return {};
    if (move) return SystemError{SystemError::Kind::kHeldByAnotherProgram, 0};
    return SystemError{SystemError::Kind::kOther, test::Expected(test::Failure::kDeviceError).code};
  }

  Fault fault_;
  int at_;
  std::vector<Step> steps_;
  std::map<std::intptr_t, std::string> files_;
};

// What a file in place holds after a run: the previous run's bytes, this
// run's, or nothing.
enum class Held { kOld, kNew, kMissing };

std::ostream& operator<<(std::ostream& os, Held held) {
  return os << (held == Held::kOld ? "old" : held == Held::kNew ? "new" : "missing");
}

struct InPlace {
  Held table;
  Held log;
  Held report;
  bool operator==(const InPlace&) const = default;
};

std::ostream& operator<<(std::ostream& os, const InPlace& p) {
  return os << "table " << p.table << ", log " << p.log << ", report " << p.report;
}

// A directory as a second run finds it: an LCD file and the three files of
// the previous run; or, on a first run, the LCD file alone.
class RunDirectory {
 public:
  explicit RunDirectory(bool first_run) : first_run_(first_run) {
    WriteFileBytes(dir_.file("LCD_201201.txt"), test::MakeLcdText(test::LcdFileShape{}));
    if (first_run) return;
    for (const std::string& file : {kTable, kLog, kReport}) {
      WriteFileBytes(dir_.file(file), Old(file));
    }
  }

  // The batch run of the directory through `fs`; its exit status, and the
  // console and standard error in `console`.
  int Run(FileSystem& fs, std::string* console = nullptr) {
    test::CapturedConsole out;
    test::CapturedStream err;
    const std::string dir = dir_.text();
    const CommandLine command =
        ParseCommandLine(std::vector<std::string_view>{"--lcd-dir", dir, "--zone", "191530"});
    auto ctx = std::make_unique<RunContext>(fs);
    const int status = RunBatch(command, *ctx, out.console, err.get());
    if (console != nullptr) *console = out.text() + err.text();
    return status;
  }

  InPlace Files() const { return {HeldBy(kTable), HeldBy(kLog), HeldBy(kReport)}; }

  // The names in the directory that are temporary files of the three.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path())) {
      const std::string name = test::Utf8(e.path().filename());
      if (IsTemporary(name)) names.push_back(name);
    }
    return names;
  }

  const ScopedTempDir& dir() const { return dir_; }

 private:
  static std::string Old(const std::string& file) { return "the previous run's " + file + "\r\n"; }
  // On a first run, what stands in for a file not yet written is an empty
  // file (or nothing, kMissing).
  Held HeldBy(const std::string& file) const {
    const fs::path path = dir_.path() / file;
    if (!fs::exists(path)) return Held::kMissing;
    const std::string bytes = ReadFileBytes(path);
    if (first_run_ ? bytes.empty() : bytes == Old(file)) return Held::kOld;
    // This run's files are whole: the table has its 289 lines, the report
    // ends its page.
    if (file == kTable) {
      EXPECT_EQ(SplitLines(bytes).size(), 289u);
    }
    if (file == kReport) {
      EXPECT_TRUE(bytes.ends_with("</html>\r\n")) << bytes.size();
    }
    return Held::kNew;
  }

  bool first_run_;
  ScopedTempDir dir_;
};

// The calls of a completed run to its three files, in order.
std::vector<Step> StepsOfACompletedRun(bool first_run) {
  RunDirectory dir(first_run);
  FaultAtStep recorder(Fault::kNone, 0);
  EXPECT_EQ(dir.Run(recorder), kExitCompleted);
  EXPECT_EQ(dir.Files(), (InPlace{Held::kNew, Held::kNew, Held::kNew}));
  return recorder.steps();
}

// The report and the log describe the table beside them: with the previous
// table, the previous report and log (or none); with this run's, this run's
// (or none).
void ExpectOneRun(const InPlace& p, const Step& step) {
  const Held other = p.table == Held::kNew ? Held::kOld : Held::kNew;
  EXPECT_NE(p.report, other) << p << " after " << step;
  EXPECT_NE(p.log, other) << p << " after " << step;
}

class RunFilesTest : public ::testing::TestWithParam<bool> {};

TEST_P(RunFilesTest, FailureAtAnyStepLeavesOneRunsFilesAndSaysWhich) {
  const bool first_run = GetParam();
  const std::vector<Step> steps = StepsOfACompletedRun(first_run);
  // Every file is written, closed and put in place.
  for (const std::string& file : {kTable, kLog, kReport}) {
    for (const char* call : {"write", "flush", "close", "move into place"}) {
      EXPECT_NE(std::find_if(steps.begin(), steps.end(),
                             [&](const Step& s) { return s.call == call && s.file == file; }),
                steps.end())
          << call << " " << file;
    }
  }
  for (std::size_t at = 1; at <= steps.size(); ++at) {
    const Step& step = steps[at - 1];
    RunDirectory dir(first_run);
    FaultAtStep failing(Fault::kFail, static_cast<int>(at));
    std::string console;
    const int status = dir.Run(failing, &console);
    const InPlace p = dir.Files();
    ExpectOneRun(p, step);
    if (status == kExitCompleted) {
      // A failure the run may pass over: removing a temporary file, or
      // closing a file it has just made only to have the name.
      const bool closing_what_was_made =
          step.call == "close" && at > 1 && steps[at - 2].call == "create";
      EXPECT_TRUE(step.call == "remove" || closing_what_was_made) << step;
      EXPECT_EQ(p, (InPlace{Held::kNew, Held::kNew, Held::kNew})) << step;
    } else {
      EXPECT_EQ(status, kExitFatal) << step << "\n" << console;
      // The message names the file that failed.
      EXPECT_NE(console.find(": " + step.file + ": "), std::string::npos) << step << "\n"
                                                                          << console;
      const bool half_way = p.table == Held::kNew;
      if (half_way) {
        // Only the moves into place after the table's come this late.
        EXPECT_NE(step.file, kTable) << step;
        EXPECT_NE(console.find(kTable + " and "), std::string::npos) << console;
        EXPECT_NE(console.find(step.file + " is missing"), std::string::npos) << console;
      } else {
        // Everything as it was (on a first run, nothing of this run's).
        if (!first_run) {
          EXPECT_EQ(p, (InPlace{Held::kOld, Held::kOld, Held::kOld})) << step;
        }
        EXPECT_NE(p.log, Held::kNew) << step;
        EXPECT_NE(p.report, Held::kNew) << step;
        EXPECT_EQ(console.find(" missing"), std::string::npos) << console;
      }
    }
    // The next run finds nothing in its way and removes what is left.
    FaultAtStep clean(Fault::kNone, 0);
    EXPECT_EQ(dir.Run(clean), kExitCompleted) << step;
    EXPECT_EQ(dir.Files(), (InPlace{Held::kNew, Held::kNew, Held::kNew})) << step;
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{}) << step;
  }
}

#ifndef _WIN32
TEST_P(RunFilesTest, RunKilledAtAnyStepLeavesOneRunsFiles) {
  const bool first_run = GetParam();
  const std::vector<Step> steps = StepsOfACompletedRun(first_run);
  for (std::size_t at = 1; at <= steps.size(); ++at) {
    const Step& step = steps[at - 1];
    RunDirectory dir(first_run);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FaultAtStep killing(Fault::kKill, static_cast<int>(at));
      (void)dir.Run(killing);
      ::_exit(0);
    }
    ASSERT_EQ(test::WaitForExit(pid, std::chrono::seconds(60)), -1) << step;
    ExpectOneRun(dir.Files(), step);
    FaultAtStep clean(Fault::kNone, 0);
    EXPECT_EQ(dir.Run(clean), kExitCompleted) << step;
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{}) << step;
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(Runs, RunFilesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return std::string(param.param ? "FirstRun" : "SecondRun");
                         });

// The failures a user meets, each with the files it leaves and the words
// that say so.
struct NamedFault {
  const char* name;
  Step step;          // the first call of this kind to this file fails
  InPlace in_place;   // what the files hold afterwards
  std::string words;  // the end of the message, after "FILE: "
};

void PrintTo(const NamedFault& c, std::ostream* os) { *os << c.name; }

class NamedFaultTest : public ::testing::TestWithParam<NamedFault> {};

TEST_P(NamedFaultTest, LeavesTheFilesAsTheMessageSays) {
  const NamedFault& c = GetParam();
  const std::vector<Step> steps = StepsOfACompletedRun(false);
  const auto it = std::find_if(steps.begin(), steps.end(), [&](const Step& s) {
    return s.call == c.step.call && s.file == c.step.file;
  });
  ASSERT_NE(it, steps.end()) << c.step;
  RunDirectory dir(false);
  FaultAtStep failing(Fault::kFail, static_cast<int>(it - steps.begin()) + 1);
  std::string console;
  EXPECT_EQ(dir.Run(failing, &console), kExitFatal);
  EXPECT_EQ(dir.Files(), c.in_place);
  // The captured console and standard error end their lines in a line feed
  // on every system (the program's own console ends them as the system
  // does).
  const std::string line = "kestrin: fatal I/O error in " + dir.dir().text() + ": " + c.step.file +
                           ": " + c.words + "\n";
  // The line on the console, and the same as the summary on standard error.
  EXPECT_TRUE(console.starts_with(line)) << console;
  EXPECT_TRUE(console.ends_with(line)) << console;
  EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
}

const std::string kHeld = "cannot replace the file: " + std::string(kHeldText);

INSTANTIATE_TEST_SUITE_P(
    Faults, NamedFaultTest,
    ::testing::Values(
        // The disk fills while the report is written: nothing is replaced.
        NamedFault{"ReportWriteFails",
                   {"write", kReport},
                   {Held::kOld, Held::kOld, Held::kOld},
                   "write failed: " + test::Expected(test::Failure::kDeviceError).text},
        // A viewer holds the old report, or an editor the old log: they
        // cannot go aside, and nothing is replaced.
        NamedFault{
            "OldReportHeld", {"move aside", kReport}, {Held::kOld, Held::kOld, Held::kOld}, kHeld},
        NamedFault{"OldLogHeld", {"move aside", kLog}, {Held::kOld, Held::kOld, Held::kOld}, kHeld},
        // A spreadsheet holds the table: the old report and log come back.
        NamedFault{
            "TableHeld", {"move into place", kTable}, {Held::kOld, Held::kOld, Held::kOld}, kHeld},
        // Half way: the table is new, and the file that cannot follow it is
        // gone rather than left to describe the previous table.
        NamedFault{
            "ReportCannotFollowTheTable",
            {"move into place", kReport},
            {Held::kNew, Held::kNew, Held::kMissing},
            kHeld + "; " + kTable + " and " + kLog + " are this run's, " + kReport + " is missing"},
        NamedFault{"LogCannotFollowTheTable",
                   {"move onto the old content", kLog},
                   {Held::kNew, Held::kMissing, Held::kNew},
                   kHeld + "; " + kTable + " and " + kReport + " are this run's, " + kLog +
                       " is missing"}),
    test::CaseName());

}  // namespace
}  // namespace kestrin
