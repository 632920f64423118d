// The Windows program from the outside: the paths a Windows user types
// (drive letters, backslashes, a trailing separator, names outside ASCII),
// an output that another program holds open, and a directory deeper than the
// options dialog's 255 characters. Built in the Windows build only.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h names DialogBoxW "DialogBox"; here that is the dialog interface.
#undef DialogBox

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/dialog_start.h"
#include "app/exit_status.h"
#include "options/options_dialog.h"
#include "platform/utf16_win32.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::ConsoleText;
using test::ProgramRun;
using test::ReadFileBytes;
using test::RunKestrin;
using test::ScopedTempDir;
using test::SplitLines;
using test::WriteFileBytes;

const fs::path kFixtures = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures";
const fs::path kCsvFixtures = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures-csv";

// The fixture of three monthly files (March, January, February in x1, x2,
// x3) and what a run of it writes: its summary names the zone's county and
// how far the files' station lies from it.
constexpr const char* kFixture = "three_months";
constexpr const char* kSummary =
    "from 3 file(s); months filled: 01 02 03; months missing: 04 05 06 07 08 09 10 11 12; "
    "zone 191530 = Polk County, IA; station 358.2 km (222.6 mi) from the county";
// The fixture's NOTES.TXT is warned of after the summary line: a ".TXT"
// name is not read, in any letter case of the system.
constexpr const char* kNotesNotRead =
    "kestrin: warning: NOTES.TXT is not read: rename it to end in lower-case \".txt\"";

void CopyInput(const fs::path& dir) {
  for (const fs::directory_entry& e : fs::directory_iterator(kFixtures / kFixture / "input")) {
    fs::copy_file(e.path(), dir / e.path().filename());
  }
}

std::string ExpectedFile(std::string_view name) {
  return ReadFileBytes(kFixtures / kFixture / "expected" / name);
}

// A directory on drive Z:, the build machine's file system under Wine: the
// build directory (where the program is) is there.
fs::path DriveZ() { return fs::path(KESTRIN_BINARY).parent_path(); }

std::string Replaced(std::string text, char from, char to) {
  for (char& c : text) {
    if (c == from) c = to;
  }
  return text;
}

// `name` in the directory `typed` as the program joins them: a backslash
// between them unless `typed` ends in a separator.
std::string Joined(const std::string& typed, std::string_view name) {
  const bool ends_in_separator = !typed.empty() && (typed.back() == '\\' || typed.back() == '/');
  return typed + (ends_in_separator ? "" : "\\") + std::string(name);
}

// Names in `dir` that start with the output's or the log's name and a point:
// temporary files that a run left behind. (The lock file stays.)
std::vector<std::string> Leftovers(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = test::Utf8(e.path().filename());
    if (name.starts_with(std::string(kOutputFileName) + ".") ||
        name.starts_with(std::string(kLogFileName) + ".")) {
      names.push_back(name);
    }
  }
  return names;
}

// ---------------------------------------------------------------------------
// A second run replaces the output of the first.

TEST(WindowsOutputTest, SecondRunReplacesAnOlderLongerOutputByteForByte) {
  ScopedTempDir dir(DriveZ());
  CopyInput(dir.path());
  const std::vector<std::string> args = {"--lcd-dir", dir.text(), "--zone", "191530"};
  const fs::path output = dir.path() / kOutputFileName;
  const fs::path log = dir.path() / kLogFileName;

  ProgramRun run = RunKestrin(args);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(output), ExpectedFile(kOutputFileName));

  // An older table and log of a longer run: 400 lines each, a day old.
  const std::string old_lines =
      test::JoinLines(std::vector<std::string>(400, "01, 191530,01, 99.9, 99.  an older row"));
  WriteFileBytes(output, old_lines);
  WriteFileBytes(log, old_lines);
  const auto day_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(output, day_ago);

  run = RunKestrin(args);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<std::string> err = SplitLines(run.err, test::kConsoleLineEnd);
  ASSERT_GE(err.size(), 2u) << run.err;
  EXPECT_EQ(err[0], "kestrin: wrote " + Joined(dir.text(), kOutputFileName) + " " + kSummary +
                        "; report: " + Joined(dir.text(), "KESTRIN.Report.html"));
  EXPECT_EQ(err[1], kNotesNotRead);
  EXPECT_EQ(ReadFileBytes(output), ExpectedFile(kOutputFileName));
  EXPECT_EQ(ReadFileBytes(log), ExpectedFile(kLogFileName));
  EXPECT_GT(fs::last_write_time(output), day_ago);
  EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// The directory as a Windows user writes it.

struct TypedDirectoryCase {
  const char* name;
  // The --lcd-dir argument for the directory `dir` (a full path with a drive
  // letter and backslashes) whose parent is `parent`; the program starts in
  // `parent`.
  std::function<std::string(const std::string& dir, const std::string& parent)> typed;
};

void PrintTo(const TypedDirectoryCase& c, std::ostream* os) { *os << c.name; }

class TypedDirectoryTest : public ::testing::TestWithParam<TypedDirectoryCase> {};

TEST_P(TypedDirectoryTest, RunWritesTheFixturesFilesAndNamesThemAsTyped) {
  ScopedTempDir parent(DriveZ());
  const fs::path dir = parent.path() / "LCD 2012";
  fs::create_directory(dir);
  CopyInput(dir);
  const std::string typed = GetParam().typed(test::Utf8(dir), parent.text());

  const ProgramRun run = RunKestrin({"--lcd-dir", typed, "--zone", "191530"}, parent.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir / kOutputFileName), ExpectedFile(kOutputFileName));
  EXPECT_EQ(ReadFileBytes(dir / kLogFileName), ExpectedFile(kLogFileName));
  EXPECT_EQ(run.out, ConsoleText(ExpectedFile("stdout.txt")));
  const std::vector<std::string> err = SplitLines(run.err, test::kConsoleLineEnd);
  ASSERT_GE(err.size(), 2u) << run.err;
  EXPECT_EQ(err[0], "kestrin: wrote " + Joined(typed, kOutputFileName) + " " + kSummary +
                        "; report: " + Joined(typed, "KESTRIN.Report.html"));
  EXPECT_EQ(err[1], kNotesNotRead);
  // Nothing went into the directory the program started in.
  EXPECT_EQ(test::Snapshot(parent.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TypedDirectoryTest,
    ::testing::Values(
        TypedDirectoryCase{"DriveAndBackslashes",
                           [](const std::string& dir, const std::string&) { return dir; }},
        TypedDirectoryCase{
            "ForwardSlashes",
            [](const std::string& dir, const std::string&) { return Replaced(dir, '\\', '/'); }},
        TypedDirectoryCase{"TrailingBackslash",
                           [](const std::string& dir, const std::string&) { return dir + "\\"; }},
        TypedDirectoryCase{"ForwardSlashesAndATrailingBackslash",
                           [](const std::string& dir, const std::string&) {
                             return Replaced(dir, '\\', '/') + "\\";
                           }},
        TypedDirectoryCase{"LowerCaseDrive",
                           [](const std::string& dir, const std::string&) {
                             return static_cast<char>(dir[0] - 'A' + 'a') + dir.substr(1);
                           }},
        // From the root of the drive the program started on.
        TypedDirectoryCase{"WithoutTheDrive", [](const std::string& dir,
                                                 const std::string&) { return dir.substr(2); }},
        // Against the directory the program started in.
        TypedDirectoryCase{
            "Relative",
            [](const std::string&, const std::string&) { return std::string(".\\LCD 2012\\"); }},
        // Against the current directory of drive Z:, where the program
        // started.
        TypedDirectoryCase{
            "DriveRelative",
            [](const std::string&, const std::string&) { return std::string("Z:LCD 2012"); }},
        TypedDirectoryCase{"ThroughTheParent",
                           [](const std::string&, const std::string& parent) {
                             const std::string name = parent.substr(parent.rfind('\\') + 1);
                             return "..\\" + name + "\\LCD 2012";
                           }}),
    test::CaseName());

TEST(WindowsPathTest, NonAsciiDirectoryAndFileNamesPassThroughTheCommandLine) {
  ScopedTempDir parent;
  // "Données-2012\気象", one name of the Latin script and one of the CJK
  // script, and a file name with an accent.
  const std::string typed = parent.file(
      "Donn\xC3\xA9"
      "es-2012\\\xE6\xB0\x97\xE8\xB1\xA1");
  const fs::path dir = test::FromUtf8(typed);
  fs::create_directories(dir);
  CopyInput(dir);
  const std::string accented = "\xC3\xA9t\xC3\xA9.txt";  // "été.txt"
  fs::rename(dir / "x1.txt", dir / test::FromUtf8(accented));

  const ProgramRun run = RunKestrin({"--lcd-dir", typed, "--zone", "191530"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // The months do not depend on the names: the same table.
  EXPECT_EQ(ReadFileBytes(dir / kOutputFileName), ExpectedFile(kOutputFileName));
  const std::string log = ReadFileBytes(dir / kLogFileName);
  EXPECT_NE(log.find("\r\nReading File: " + accented + " "), std::string::npos) << log;
  // Standard error shows the directory in UTF-8, as it was given.
  const std::vector<std::string> err = SplitLines(run.err, test::kConsoleLineEnd);
  ASSERT_GE(err.size(), 2u) << run.err;
  EXPECT_EQ(err[0], "kestrin: wrote " + Joined(typed, kOutputFileName) + " " + kSummary +
                        "; report: " + Joined(typed, "KESTRIN.Report.html"));
  EXPECT_EQ(err[1], kNotesNotRead);
}

TEST(WindowsPathTest, CsvFileGivenWithTheDriveGetsBothFilesBesideIt) {
  ScopedTempDir csv_dir(DriveZ());
  ScopedTempDir start_dir;  // on drive C:
  fs::copy_file(kCsvFixtures / "v1-two-days.csv", csv_dir.path() / "v1-two-days.csv");
  for (const std::string& csv :
       {csv_dir.file("v1-two-days.csv"), Replaced(csv_dir.file("v1-two-days.csv"), '\\', '/')}) {
    fs::remove(csv_dir.path() / kOutputFileName);
    fs::remove(csv_dir.path() / kLogFileName);
    const ProgramRun run =
        RunKestrin({"--lcd-csv", csv, "--zone", "131210", "--min-coverage=0"}, start_dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(csv_dir.path() / kOutputFileName),
              ReadFileBytes(kCsvFixtures / "v1-two-days.expected-output.csv"))
        << csv;
    EXPECT_EQ(ReadFileBytes(csv_dir.path() / kLogFileName),
              ReadFileBytes(kCsvFixtures / "v1-two-days.expected-log.csv"))
        << csv;
    const std::string dir = csv.substr(0, csv.find_last_of("\\/"));
    EXPECT_TRUE(run.err.starts_with("kestrin: wrote " + Joined(dir, kOutputFileName) + " from " +
                                    csv + " (degrees F); "))
        << run.err;
    EXPECT_TRUE(fs::is_empty(start_dir.path())) << csv;
  }
}

// ---------------------------------------------------------------------------
// Files that another program holds open.

// How another program holds a file open.
struct HolderCase {
  const char* name;
  DWORD share;       // what the other program lets others do meanwhile
  const char* what;  // what the run could not do
};

void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

// The file at `path`, opened for reading and writing by "another program"
// until the object goes.
class HeldFile {
 public:
  HeldFile(const fs::path& path, DWORD share)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (held()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// What the program says of a file that another program holds, whatever the
// system's words for it.
std::string HeldText() { return "another program has the file open; close it there and run again"; }

class HeldOutputTest : public ::testing::TestWithParam<HolderCase> {};

TEST_P(HeldOutputTest, IsAFatalIoErrorThatNamesItAndKeepsItsContent) {
  ScopedTempDir dir;
  CopyInput(dir.path());
  const std::string old_output = "an output open in another program\r\n";
  WriteFileBytes(dir.path() / kOutputFileName, old_output);
  HeldFile holder(dir.path() / kOutputFileName, GetParam().share);
  ASSERT_TRUE(holder.held());

  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "191530"});
  holder.Release();
  EXPECT_EQ(run.exit_status, kExitFatal) << run.out << run.err;
  const std::string what = std::string(GetParam().what) + ": " + HeldText();
  const std::string line =
      "kestrin: fatal I/O error in " + dir.text() + ": KESTRIN.Output.CSV: " + what + "\n";
  EXPECT_EQ(run.out, ConsoleText(line));
  // The run ended before the input was read: no warning of it.
  EXPECT_EQ(run.err, ConsoleText(line));
  EXPECT_EQ(ReadFileBytes(dir.path() / kOutputFileName), old_output);
  EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldOutputTest,
                         ::testing::Values(
                             // An editor that shares nothing: the output cannot even be opened.
                             HolderCase{"WithoutSharing", 0, "cannot open for writing"},
                             // A spreadsheet that lets others read and write: the run writes its
                             // table beside it, and the replace waits a moment for it in vain.
                             HolderCase{"SharingReadAndWrite", FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        "cannot replace the file"}),
                         test::CaseName());

// A viewer holds the previous report, or an editor the previous log, while
// letting others read and write: the new table must not go in beside them.
// Nothing is replaced, and the message names the file held.
class HeldRunFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HeldRunFileTest, KeepsThePreviousTableReportAndLogTogether) {
  ScopedTempDir dir;
  CopyInput(dir.path());
  const std::vector<std::string> files = {std::string(kOutputFileName), std::string(kLogFileName),
                                          "KESTRIN.Report.html"};
  for (const std::string& file : files) {
    WriteFileBytes(dir.path() / file, "the previous run's " + file + "\r\n");
  }
  const std::string held = GetParam();
  HeldFile holder(dir.path() / held, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(holder.held());

  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "191530"});
  holder.Release();
  EXPECT_EQ(run.exit_status, kExitFatal) << run.out << run.err;
  const std::string line = "kestrin: fatal I/O error in " + dir.text() + ": " + held +
                           ": cannot replace the file: " + HeldText() + "\n";
  EXPECT_EQ(run.out, ConsoleText(line));
  // The fatal line stands alone: the warning of NOTES.TXT went to the log
  // of this run, which was not put in place, and only a completed run's
  // summary is followed by its warnings.
  EXPECT_EQ(run.err, ConsoleText(line));
  for (const std::string& file : files) {
    EXPECT_EQ(ReadFileBytes(dir.path() / file), "the previous run's " + file + "\r\n") << file;
  }
  EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});

  // Let go, the next run replaces all three.
  const ProgramRun next = RunKestrin({"--lcd-dir", dir.text(), "--zone", "191530"});
  EXPECT_EQ(next.exit_status, 0) << next.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / kOutputFileName), ExpectedFile(kOutputFileName));
  EXPECT_EQ(ReadFileBytes(dir.path() / kLogFileName), ExpectedFile(kLogFileName));
  EXPECT_TRUE(ReadFileBytes(dir.path() / "KESTRIN.Report.html").starts_with("<!DOCTYPE html>"));
}

INSTANTIATE_TEST_SUITE_P(Files, HeldRunFileTest,
                         ::testing::Values("KESTRIN.Report.html", "KESTRIN.Logging.CSV"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.index == 0 ? "Report" : "Log");
                         });

// Where POSIX tests an LCD file without read permission: one that another
// program holds without sharing.
TEST(HeldLcdFileTest, IsAFatalIoErrorThatNamesIt) {
  ScopedTempDir dir;
  WriteFileBytes(dir.path() / "a.txt", test::MakeLcdText(test::LcdFileShape{}));
  HeldFile holder(dir.path() / "a.txt", 0);
  ASSERT_TRUE(holder.held());
  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "261620"});
  holder.Release();
  EXPECT_EQ(run.exit_status, kExitFatal) << run.err;
  EXPECT_EQ(run.out, ConsoleText("kestrin: fatal I/O error in " + dir.text() +
                                 ": a.txt: cannot open for reading: " + HeldText() + "\n"));
  EXPECT_EQ(ReadFileBytes(dir.path() / kLogFileName), "");
}

// ---------------------------------------------------------------------------
// A directory deeper than the dialog's 255 characters, through the options
// dialog's own logic with a scripted dialog box.

// A dialog box whose controls are texts in memory; the test acts as the user.
class ScriptedDialogBox final : public DialogBox {
 public:
  // What the user does while the dialog runs; returns the button that ends it.
  std::function<int(ScriptedDialogBox&)> user;

  void SetText(int id, std::string_view text) override { texts_[id] = std::string(text); }
  void SetTextLength(int id, std::size_t length) override { texts_[id].resize(length, ' '); }
  void Enable(int id, bool enabled) override { enabled_[id] = enabled; }
  std::string ReadText(int id) const override {
    const auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
  }
  void AttachHandler(int id, Handler handler) override { handlers_[id] = std::move(handler); }
  int RunModal() override { return user(*this); }
  void End(int result) override { ended_ = result; }

  // The user replaces the text of an edit box.
  void Type(int id, std::string_view text) {
    texts_[id] = std::string(text);
    if (handlers_[id]) handlers_[id](id);
  }
  void Click(int id) {
    if (handlers_[id]) handlers_[id](id);
  }
  bool enabled(int id) const {
    const auto it = enabled_.find(id);
    return it != enabled_.end() && it->second;
  }
  std::optional<int> ended() const { return ended_; }

 private:
  std::map<int, std::string> texts_;
  std::map<int, bool> enabled_;
  std::map<int, Handler> handlers_;
  std::optional<int> ended_;
};

// The file-open dialog answers with the names given; no question is asked.
class ScriptedPrompts final : public UserPrompts {
 public:
  std::deque<std::string> files;
  std::vector<RunSummary> summaries;

  std::optional<std::string> ChooseFile(const OpenFileRequest&) override {
    if (files.empty()) return std::nullopt;
    std::string file = files.front();
    files.pop_front();
    return file;
  }
  bool AskYesNo(const YesNoQuestion&) override { return true; }
  bool ShowRunSummary(const RunSummary& summary) override {
    summaries.push_back(summary);
    return false;
  }
  bool OpenInDefaultProgram(const std::string&) override { return false; }
  void ShowNotice(const Notice& notice) override { notices.push_back(notice); }
  std::vector<Notice> notices;
};

// `path` with the "\\?\" prefix, which lifts the limit of 260 characters
// off a full path.
std::wstring Unlimited(const std::string& path) {
  return L"\\\\?\\" + test::FromUtf8(path).wstring();
}

// The 8.3 short form of an existing path; empty when the system has none.
std::string ShortForm(const std::string& path) {
  std::wstring buffer(32768, L'\0');
  const DWORD n = ::GetShortPathNameW(Unlimited(path).c_str(), buffer.data(),
                                      static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return {};
  buffer.resize(n);
  std::wstring_view shown = buffer;
  if (shown.starts_with(L"\\\\?\\")) shown.remove_prefix(4);
  return WideToUtf8(shown);
}

// Removes the directory `path` ("\\?\" form) with everything in it: the C
// runtime behind std::filesystem takes no path that long.
bool RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(child);
      } else {
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  return ::RemoveDirectoryW(path.c_str()) != FALSE;
}

TEST(DeepDirectoryDialogTest, TakenByItsShortNameAndRunThroughTheDialog) {
  // A directory whose full path is about 340 characters, made one name at a
  // time through "\\?\".
  ScopedTempDir base;
  std::string deep = base.text();
  for (int level = 1; level <= 10; ++level) {
    deep += "\\monthly-lcd-files-level-" + std::to_string(100 + level);
    ASSERT_TRUE(::CreateDirectoryW(Unlimited(deep).c_str(), nullptr)) << ::GetLastError();
  }
  ASSERT_GT(deep.size(), 300u);
  // The box's first 255 characters end inside a name.
  ASSERT_NE(deep[254], '\\');
  ASSERT_NE(deep[255], '\\');
  for (const fs::directory_entry& e : fs::directory_iterator(kFixtures / kFixture / "input")) {
    ASSERT_TRUE(::CopyFileW(
        e.path().c_str(), Unlimited(deep + "\\" + test::Utf8(e.path().filename())).c_str(), TRUE));
  }
  const std::string short_deep = ShortForm(deep);
  if (short_deep.empty()) GTEST_SKIP() << "the file system keeps no short names";
  ASSERT_LT(short_deep.size(), 200u) << short_deep;

  auto ctx = std::make_unique<RunContext>(SystemFileSystem());
  const auto listed = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  ScriptedPrompts prompts;
  prompts.files = {short_deep + "\\x2.txt"};
  DialogServices services{prompts, console.console};
  ScriptedDialogBox box;
  box.user = [&](ScriptedDialogBox& b) {
    b.Type(kZoneBox, "191530");
    // The whole path does not fit the box: its first 255 characters name no
    // directory.
    b.Type(kDirectoryBox, deep);
    EXPECT_EQ(b.ReadText(kStatusLabel), kDirectoryNotFoundText);
    EXPECT_FALSE(b.enabled(kOkButton));
    // Its short form does.
    b.Type(kDirectoryBox, short_deep);
    EXPECT_EQ(b.ReadText(kStatusLabel), kDirectoryExistsText);
    EXPECT_EQ(ctx->directory, short_deep + "\\");
    // So does a file of it chosen by its short name.
    b.Click(kBrowseButton);
    EXPECT_EQ(b.ReadText(kStatusLabel), kDirectoryExistsText);
    EXPECT_EQ(b.ReadText(kDirectoryBox), short_deep + "\\");
    EXPECT_EQ(listed->count, 3);
    EXPECT_TRUE(b.enabled(kOkButton));
    return b.ended().value_or(kOkButton);
  };

  EXPECT_EQ(RunDialogMode(box, services, *ctx, *listed), kExitCompleted) << console.text();
  EXPECT_EQ(console.text(), ExpectedFile("stdout.txt"));
  // The run wrote into the deep directory, past 260 characters.
  EXPECT_EQ(ReadFileBytes(fs::path(Unlimited(deep + "\\" + std::string(kOutputFileName)))),
            ExpectedFile(kOutputFileName));
  // The log is the batch run's, byte for byte: the dialog's run warns of
  // the fixture's NOTES.TXT as a batch run does.
  EXPECT_EQ(ReadFileBytes(fs::path(Unlimited(deep + "\\" + std::string(kLogFileName)))),
            ExpectedFile(kLogFileName));
  ctx.reset();
  EXPECT_TRUE(RemoveTree(Unlimited(base.text() + "\\monthly-lcd-files-level-101")));
}

// ---------------------------------------------------------------------------
// Paths over 260 characters.

// The manifest that kestrin.exe carries.
std::string ManifestOfProgram() {
  const HMODULE exe = ::LoadLibraryExW(fs::path(KESTRIN_BINARY).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (exe == nullptr) return {};
  std::string text;
  const HRSRC found = ::FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (found != nullptr) {
    const HGLOBAL loaded = ::LoadResource(exe, found);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes != nullptr) {
      text.assign(static_cast<const char*>(bytes), ::SizeofResource(exe, found));
    }
  }
  ::FreeLibrary(exe);
  return text;
}

TEST(LongPathTest, ProgramDeclaresLongPathsAndReadsACsvFileDeeperThan260Characters) {
  const std::string manifest = ManifestOfProgram();
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                          "WindowsSettings\">true</longPathAware>"),
            std::string::npos)
      << manifest;

  ScopedTempDir base;
  std::string deep = base.text();
  for (int level = 1; level <= 8; ++level) {
    deep += "\\station-csv-files-level-" + std::to_string(100 + level);
    ASSERT_TRUE(::CreateDirectoryW(Unlimited(deep).c_str(), nullptr)) << ::GetLastError();
  }
  const std::string csv = deep + "\\v1-two-days.csv";
  ASSERT_GT(csv.size(), 260u);
  ASSERT_TRUE(
      ::CopyFileW((kCsvFixtures / "v1-two-days.csv").c_str(), Unlimited(csv).c_str(), TRUE));
  const ProgramRun run = RunKestrin({"--lcd-csv", csv, "--zone", "131210", "--min-coverage=0"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(fs::path(Unlimited(deep + "\\" + std::string(kOutputFileName)))),
            ReadFileBytes(kCsvFixtures / "v1-two-days.expected-output.csv"));
  EXPECT_TRUE(RemoveTree(Unlimited(base.text() + "\\station-csv-files-level-101")));
}

// A directory named as the run lock's file: the run cannot lock, and says
// which name is in the way.
TEST(WindowsLockTest, DirectoryNamedAsTheLockFileIsNamedInTheMessage) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("a.txt"), test::MakeLcdText(test::LcdFileShape{}));
  fs::create_directory(dir.path() / "KESTRIN.Lock");
  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "191530"});
  EXPECT_EQ(run.exit_status, 4);
  const std::string denied = SystemFileSystem().ErrorText(
      SystemError{SystemError::Kind::kOther, static_cast<int>(ERROR_ACCESS_DENIED)});
  const std::string line = "kestrin: fatal I/O error: " + dir.text() +
                           ": cannot lock the directory: its lock file KESTRIN.Lock cannot be "
                           "opened (" +
                           denied + "); if a file or directory of that name is there, remove it\n";
  EXPECT_EQ(run.err, ConsoleText(line));
  EXPECT_EQ(run.out, ConsoleText(line));
}

// A lock file this user may not open for writing (read-only here, as one
// of another user's): no weaker lock is taken; the run refuses and says
// what to do.
TEST(WindowsLockTest, ReadOnlyLockFileIsRefusedWithWhatToDo) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("a.txt"), test::MakeLcdText(test::LcdFileShape{}));
  const fs::path lock = dir.path() / "KESTRIN.Lock";
  WriteFileBytes(lock, "");
  ASSERT_TRUE(::SetFileAttributesW(lock.c_str(), FILE_ATTRIBUTE_READONLY));
  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "191530"});
  ::SetFileAttributesW(lock.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(run.exit_status, kExitFatal);
  const std::string denied = SystemFileSystem().ErrorText(
      SystemError{SystemError::Kind::kOther, static_cast<int>(ERROR_ACCESS_DENIED)});
  const std::string line =
      "kestrin: fatal I/O error: " + dir.text() + ": cannot lock the directory: its lock file " +
      Joined(dir.text(), "KESTRIN.Lock") + " cannot be opened for writing (" + denied +
      "); another user's run may have made it: remove it, or ask its owner "
      "to let every user write it, and run again\n";
  EXPECT_EQ(run.err, ConsoleText(line));
  EXPECT_EQ(run.out, ConsoleText(line));
  EXPECT_FALSE(fs::exists(dir.path() / kOutputFileName));
}

}  // namespace
}  // namespace kestrin
