// kestrin.exe started as from Explorer, and driven from outside as a user
// drives it:
// - without arguments: the directory of a copy of the example year is
//   pasted into the "LCD Directory" box, the zone typed key by key into the
//   "ZoneID" box, OK clicked; then the end-of-run message box is read and
//   closed. The program must end with status 0 and leave the table and the
//   log of the Linux run of the same year
//   (tests/fixtures/example_year/expected);
// - with an LCD CSV file: named by its only argument (dropped on the
//   program), typed, or browsed to; the zone typed, OK clicked: the box
//   names the months filled and missing, and the files beside the CSV file
//   are those of the batch mode.
//
// Every wait has a time limit, and the program is killed when a check
// fails, so that the test never hangs. Runs under Wine on the session's X
// display (scripts/wine-env.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

// First: brings windows.h without its DialogBox macro.
#include "win32_driver.h"
// Then the headers that name DialogBox.
#include "app/dialog_start.h"
#include "options/options_dialog.h"
#include "run/run_summary.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using driver::ButtonWithText;
using driver::ControlText;
using driver::FindWindowOf;
using driver::MessageBoxText;
using driver::NativePath;
using driver::Program;
using driver::ReadBytes;
using driver::Send;
using driver::Utf8ToWideText;
using driver::WaitUntil;
using std::chrono::seconds;

// Generous: the first window of a Wine program can take long to show on a
// busy machine.
constexpr seconds kWindowTimeout{90};
constexpr seconds kReactionTimeout{15};
constexpr seconds kRunTimeout{120};

// A fresh directory under the system's temporary directory, removed with
// its content at the end.
class TempDirectory {
 public:
  TempDirectory() {
    const fs::path base = fs::temp_directory_path();
    for (unsigned i = 0; i < 100 && path_.empty(); ++i) {
      const fs::path p = base / ("kestrin-smoke-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                 std::to_string(::GetTickCount64() + i));
      std::error_code e;
      if (fs::create_directory(p, e)) path_ = p;
    }
  }
  ~TempDirectory() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(DialogSmokeTest, TypedDirectoryAndZoneThenOkWriteTheExampleTable) {
  const fs::path program = NativePath(KESTRIN_PROGRAM);
  const fs::path examples = NativePath(KESTRIN_SOURCE_DIR "/examples/lcd");
  const fs::path expected = NativePath(KESTRIN_SOURCE_DIR "/tests/fixtures/example_year/expected");
  ASSERT_TRUE(fs::exists(program)) << program.string();

  TempDirectory dir;
  ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
  int copied = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(examples)) {
    if (e.path().extension() != ".txt") continue;
    fs::copy_file(e.path(), dir.path() / e.path().filename());
    ++copied;
  }
  ASSERT_EQ(copied, 12);

  const Program kestrin(program);
  ASSERT_TRUE(kestrin.started()) << "CreateProcessW failed: " << ::GetLastError();

  HWND dialog = nullptr;
  ASSERT_TRUE(WaitUntil(kWindowTimeout, [&] {
    dialog = FindWindowOf(kestrin.pid(), L"Kestrin Options");
    return dialog != nullptr || kestrin.ended();
  }));
  ASSERT_NE(dialog, nullptr) << "the program ended without showing its dialog";
  const HWND ok = ::GetDlgItem(dialog, kOkButton);
  ASSERT_NE(ok, nullptr);

  // As it opens: the prompts, and OK disabled.
  EXPECT_EQ(ControlText(dialog, kZoneMessageLabel), kZonePromptText);
  EXPECT_EQ(ControlText(dialog, kZoneBox), "     ");
  EXPECT_FALSE(::IsWindowEnabled(ok));

  // The directory pasted after the box's blank: found, with a hint to
  // remove the blank.
  const std::wstring directory = dir.path().wstring();
  const std::wstring after_blank = L" " + directory;
  ASSERT_TRUE(Send(::GetDlgItem(dialog, kDirectoryBox), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(after_blank.c_str())));
  EXPECT_TRUE(
      WaitUntil(kReactionTimeout,
                [&] { return ControlText(dialog, kHintLabel) == kDirectoryBlanksHintText; }))
      << "hint: " << ControlText(dialog, kHintLabel);

  // The directory, pasted over the box's text: its change reaches the
  // dialog as the user's edit, and the hint goes.
  ASSERT_TRUE(Send(::GetDlgItem(dialog, kDirectoryBox), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(directory.c_str())));
  EXPECT_TRUE(WaitUntil(kReactionTimeout,
                        [&] { return ControlText(dialog, kStatusLabel) == kDirectoryExistsText; }))
      << "status: " << ControlText(dialog, kStatusLabel);
  EXPECT_FALSE(::IsWindowEnabled(ok)) << "OK before a zone was typed";

  EXPECT_EQ(ControlText(dialog, kHintLabel), "");

  // The zone typed key by key after the five blanks: invalid, and the hint
  // says why.
  const HWND zone_box = ::GetDlgItem(dialog, kZoneBox);
  ASSERT_TRUE(Send(zone_box, EM_SETSEL, 5, 5));
  for (const wchar_t c : std::wstring_view(L"191530")) ASSERT_TRUE(Send(zone_box, WM_CHAR, c, 1));
  EXPECT_TRUE(WaitUntil(kReactionTimeout,
                        [&] { return ControlText(dialog, kHintLabel) == kZoneBlanksHintText; }))
      << "hint: " << ControlText(dialog, kHintLabel);
  EXPECT_EQ(ControlText(dialog, kZoneMessageLabel), kZoneInvalidText);
  EXPECT_FALSE(::IsWindowEnabled(ok));

  // The zone, typed over the box's text key by key: the hint goes.
  ASSERT_TRUE(Send(zone_box, EM_SETSEL, 0, -1));
  for (const wchar_t c : std::wstring_view(L"191530")) ASSERT_TRUE(Send(zone_box, WM_CHAR, c, 1));
  EXPECT_TRUE(WaitUntil(kReactionTimeout,
                        [&] {
                          return ControlText(dialog, kZoneMessageLabel) ==
                                     "Valid ZoneID Entry: Polk County, IA" &&
                                 ::IsWindowEnabled(ok);
                        }))
      << "zone message: " << ControlText(dialog, kZoneMessageLabel);
  EXPECT_EQ(ControlText(dialog, kZoneBox), "191530");
  EXPECT_EQ(ControlText(dialog, kHintLabel), "");
  ASSERT_TRUE(::IsWindowEnabled(ok));

  ASSERT_TRUE(Send(ok, BM_CLICK, 0, 0));
  EXPECT_TRUE(WaitUntil(kReactionTimeout, [&] { return !::IsWindow(dialog); }))
      << "the dialog stayed open after OK";

  // The run, then the end-of-run box: the batch mode's summary line
  // without its "kestrin: ", naming the directory as typed.
  HWND summary = nullptr;
  ASSERT_TRUE(WaitUntil(kRunTimeout, [&] {
    summary = FindWindowOf(kestrin.pid(), Utf8ToWideText(kRunSummaryCaption));
    return summary != nullptr || kestrin.ended();
  })) << "neither an end-of-run box nor the program's end";
  ASSERT_NE(summary, nullptr) << "the program ended without an end-of-run box";
  const std::string text = MessageBoxText(summary);
  std::printf("end-of-run box: %s\n", text.c_str());
  RecordProperty("end_of_run_box", text);
  EXPECT_EQ(text, "wrote " + WideToUtf8(directory) +
                      "\\KESTRIN.Output.CSV from 12 file(s); months filled: 01 02 03 04 05 06 "
                      "07 08 09 10 11 12; months missing: none; zone 191530 = Polk County, IA; "
                      "station 0.0 km (0.0 mi) from the county; report: " +
                      WideToUtf8(directory) + "\\KESTRIN.Report.html");
  // Beside OK, the button that opens the report.
  EXPECT_NE(ButtonWithText(summary, L"Open QA Report"), nullptr) << "no Open QA Report button";
  ASSERT_NE(::GetDlgItem(summary, IDOK), nullptr);
  // The program waits for the box, whose run has already written the table.
  ::Sleep(500);
  EXPECT_FALSE(kestrin.ended()) << "the program ended while its box was open";
  EXPECT_EQ(ReadBytes(dir.path() / "KESTRIN.Output.CSV"),
            ReadBytes(expected / "KESTRIN.Output.CSV"))
      << "the table while the box is open";
  ASSERT_TRUE(Send(::GetDlgItem(summary, IDOK), BM_CLICK, 0, 0));

  const std::optional<DWORD> status = kestrin.Wait(kRunTimeout);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0u);
  for (const char* file : {"KESTRIN.Output.CSV", "KESTRIN.Logging.CSV"}) {
    ASSERT_TRUE(fs::exists(dir.path() / file)) << file;
    EXPECT_EQ(ReadBytes(dir.path() / file), ReadBytes(expected / file)) << file;
  }
  // A header and 288 rows.
  const std::string table = ReadBytes(dir.path() / "KESTRIN.Output.CSV");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 289);
  // The QA report is beside the table; nothing else is left but the run
  // lock's file, which stays hidden: no temporary file of the replaced table
  // or of the log.
  EXPECT_TRUE(fs::exists(dir.path() / "KESTRIN.Report.html"));
  std::vector<std::string> others;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
    const std::string name = WideToUtf8(e.path().filename().wstring());
    if (name == "KESTRIN.Lock") {
      const DWORD attributes = ::GetFileAttributesW(e.path().c_str());
      EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
      EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << "the lock file is not hidden";
      continue;
    }
    if (e.path().extension() != ".txt" && name != "KESTRIN.Output.CSV" &&
        name != "KESTRIN.Logging.CSV" && name != "KESTRIN.Report.html") {
      others.push_back(name);
    }
  }
  EXPECT_TRUE(others.empty()) << "left behind: " << ::testing::PrintToString(others);
}

// ---------------------------------------------------------------------------
// An LCD CSV file: named by the program's only argument (a file dropped on
// kestrin.exe), typed into the box, or chosen with the file-open dialog.

constexpr std::wstring_view kBrowseCaption = L"Open: Select File for Unit 49";
constexpr int kFileNameCombo = 0x47C;  // cmb13 of the file-open dialog
constexpr int kFileTypeCombo = 0x470;  // cmb1: its filter entries

// A message's result from a window of the other process.
LRESULT Ask(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG,
                             driver::kMessageTimeoutMs, &result)) {
    return -1;
  }
  return static_cast<LRESULT>(result);
}

// The top-level window `caption` of `program`, once shown; null if the
// program ended first or the wait ran out.
HWND WaitForWindow(const Program& program, std::wstring_view caption, seconds timeout) {
  HWND found = nullptr;
  WaitUntil(timeout, [&] {
    found = FindWindowOf(program.pid(), caption);
    return found != nullptr || program.ended();
  });
  return found;
}

// Chooses `file` in the file-open dialog that a click of the browse button
// opens. The click is posted: the dialog's handler runs the file-open dialog
// modally before it returns.
void BrowseTo(const Program& program, HWND dialog, const fs::path& file) {
  ASSERT_TRUE(::PostMessageW(::GetDlgItem(dialog, kBrowseButton), BM_CLICK, 0, 0));
  const HWND open = WaitForWindow(program, kBrowseCaption, kReactionTimeout);
  ASSERT_NE(open, nullptr) << "no file-open dialog";
  // Two filter entries, the LCD ASCII files selected.
  const HWND types = ::GetDlgItem(open, kFileTypeCombo);
  EXPECT_EQ(Ask(types, CB_GETCOUNT), 2);
  EXPECT_EQ(Ask(types, CB_GETCURSEL), 0);
  EXPECT_EQ(ControlText(open, kFileTypeCombo), "LCD ASCII Files(*.txt)");
  const std::wstring name = file.wstring();
  ASSERT_TRUE(Send(::GetDlgItem(open, kFileNameCombo), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(name.c_str())));
  ASSERT_TRUE(::PostMessageW(::GetDlgItem(open, IDOK), BM_CLICK, 0, 0));
  EXPECT_TRUE(WaitUntil(kReactionTimeout, [&] { return !::IsWindow(open); }))
      << "the file-open dialog stayed open";
}

enum class CsvNamed { kByArgument, kTyped, kBrowsed };

struct CsvCase {
  const char* name;
  CsvNamed how;
  // The zone box is clicked into and typed over without a selection made
  // first; the report is removed before "Open QA Report" is clicked.
  bool clicked_and_report_gone = false;
};

void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

class DialogCsvSmokeTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(DialogCsvSmokeTest, ZoneAndOkConvertTheCsvFileBesideIt) {
  const CsvNamed how = GetParam().how;
  const fs::path program = NativePath(KESTRIN_PROGRAM);
  const fs::path sample =
      NativePath(KESTRIN_SOURCE_DIR "/examples/lcd-csv/lincoln-2023-v2-partial.csv");
  const fs::path one_month = NativePath(KESTRIN_SOURCE_DIR "/examples/lcd/LCD_14933_201201.txt");
  ASSERT_TRUE(fs::exists(program)) << program.string();

  TempDirectory dir;
  ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
  const fs::path csv_dir = dir.path() / "csv";
  const fs::path txt_dir = dir.path() / "txt";
  const fs::path batch_dir = dir.path() / "batch";
  for (const fs::path& d : {csv_dir, txt_dir, batch_dir}) fs::create_directory(d);
  const fs::path csv = csv_dir / "lincoln.csv";
  fs::copy_file(sample, csv);
  fs::copy_file(sample, batch_dir / "lincoln.csv");
  fs::copy_file(one_month, txt_dir / one_month.filename());

  std::vector<std::wstring> args;
  if (how == CsvNamed::kByArgument) args.push_back(csv.wstring());
  const Program kestrin(program, args);
  ASSERT_TRUE(kestrin.started()) << "CreateProcessW failed: " << ::GetLastError();
  const HWND dialog = WaitForWindow(kestrin, L"Kestrin Options", kWindowTimeout);
  ASSERT_NE(dialog, nullptr) << "the program ended without showing its dialog";
  const HWND ok = ::GetDlgItem(dialog, kOkButton);
  const std::string csv_text = WideToUtf8(csv.wstring());

  switch (how) {
    case CsvNamed::kByArgument:
      // Checked as if typed, before the user does anything.
      EXPECT_EQ(ControlText(dialog, kDirectoryBox), csv_text);
      break;
    case CsvNamed::kTyped:
      ASSERT_TRUE(Send(::GetDlgItem(dialog, kDirectoryBox), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(csv.wstring().c_str())));
      break;
    case CsvNamed::kBrowsed:
      // A .txt file gives its directory, as ever; then the CSV file itself.
      BrowseTo(kestrin, dialog, txt_dir / one_month.filename());
      EXPECT_TRUE(
          WaitUntil(kReactionTimeout,
                    [&] { return ControlText(dialog, kStatusLabel) == kDirectoryExistsText; }))
          << "status: " << ControlText(dialog, kStatusLabel);
      EXPECT_EQ(ControlText(dialog, kDirectoryBox), WideToUtf8(txt_dir.wstring()) + "\\");
      BrowseTo(kestrin, dialog, csv);
      EXPECT_TRUE(WaitUntil(kReactionTimeout,
                            [&] { return ControlText(dialog, kDirectoryBox) == csv_text; }))
          << "box: " << ControlText(dialog, kDirectoryBox);
      break;
  }
  EXPECT_TRUE(WaitUntil(kReactionTimeout,
                        [&] { return ControlText(dialog, kStatusLabel) == kLcdCsvFileText; }))
      << "status: " << ControlText(dialog, kStatusLabel);
  // The box's label and the description name the CSV file.
  EXPECT_EQ(ControlText(dialog, kDirectoryLabel), kLcdCsvFileText);
  EXPECT_EQ(ControlText(dialog, kDescriptionLabel), kCsvDescriptionText);
  EXPECT_EQ(ControlText(dialog, kZoneBox), "     ");
  EXPECT_FALSE(::IsWindowEnabled(ok)) << "OK before a zone was typed";

  const bool report_gone = GetParam().clicked_and_report_gone;
  const HWND zone_box = ::GetDlgItem(dialog, kZoneBox);
  if (report_gone) {
    // A click at the right end of the blanks selects them all.
    RECT r{};
    ::GetClientRect(zone_box, &r);
    const LPARAM at = MAKELPARAM(r.right - 2, r.bottom / 2);
    ASSERT_TRUE(Send(zone_box, WM_LBUTTONDOWN, MK_LBUTTON, at));
    ASSERT_TRUE(Send(zone_box, WM_LBUTTONUP, 0, at));
    EXPECT_TRUE(
        WaitUntil(kReactionTimeout, [&] { return Ask(zone_box, EM_GETSEL) == MAKELONG(0, 5); }))
        << "selection: " << std::hex << Ask(zone_box, EM_GETSEL);
  } else {
    ASSERT_TRUE(Send(zone_box, EM_SETSEL, 0, -1));
  }
  for (const wchar_t c : std::wstring_view(L"311090")) ASSERT_TRUE(Send(zone_box, WM_CHAR, c, 1));
  EXPECT_TRUE(WaitUntil(kReactionTimeout, [&] { return ::IsWindowEnabled(ok) != FALSE; }))
      << "zone message: " << ControlText(dialog, kZoneMessageLabel);
  ASSERT_TRUE(Send(ok, BM_CLICK, 0, 0));

  const HWND summary = WaitForWindow(kestrin, Utf8ToWideText(kRunSummaryCaption), kRunTimeout);
  ASSERT_NE(summary, nullptr) << "the program ended without an end-of-run box";
  const std::string text = MessageBoxText(summary);
  std::printf("end-of-run box: %s\n", text.c_str());
  const std::string csv_dir_text = WideToUtf8(csv_dir.wstring());
  // The file, its units, the months filled and the months missing.
  const std::string head = "wrote " + csv_dir_text + "\\KESTRIN.Output.CSV from " + csv_text +
                           " (degrees C converted to F); months filled: 0";
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  const std::size_t missing = text.find("; months missing: ");
  ASSERT_NE(missing, std::string::npos) << text;
  EXPECT_NE(text.substr(missing + 18, 4), "none") << text;
  EXPECT_NE(text.find("warning: no data for month(s) "), std::string::npos) << text;
  if (report_gone) {
    // The system cannot open a report that is gone: a box names its full
    // path, so that the user can look for it.
    const std::string report = csv_dir_text + "\\KESTRIN.Report.html";
    ASSERT_TRUE(fs::remove(csv_dir / "KESTRIN.Report.html"));
    const HWND open = ButtonWithText(summary, L"Open QA Report");
    ASSERT_NE(open, nullptr) << "no Open QA Report button";
    ASSERT_TRUE(::PostMessageW(open, BM_CLICK, 0, 0));
    EXPECT_TRUE(WaitUntil(kReactionTimeout, [&] { return !::IsWindow(summary); }))
        << "the end-of-run box stayed open";
    const HWND notice = WaitForWindow(kestrin, L"Kestrin", kReactionTimeout);
    ASSERT_NE(notice, nullptr) << "no box after the report could not be opened";
    EXPECT_EQ(MessageBoxText(notice), std::string(kReportNotOpenedText) + "\r\n\r\n" + report);
    ::Sleep(300);
    EXPECT_FALSE(kestrin.ended()) << "the program ended while its box was open";
    ASSERT_TRUE(Send(::GetDlgItem(notice, IDOK), BM_CLICK, 0, 0));
  } else {
    ASSERT_TRUE(Send(::GetDlgItem(summary, IDOK), BM_CLICK, 0, 0));
  }
  const std::optional<DWORD> status = kestrin.Wait(kRunTimeout);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0u);

  // The table and the log, beside the CSV file, are those of
  // `kestrin.exe --lcd-csv FILE --zone 311090`.
  const Program batch(program,
                      {L"--lcd-csv", (batch_dir / "lincoln.csv").wstring(), L"--zone", L"311090"});
  ASSERT_TRUE(batch.started());
  const std::optional<DWORD> batch_status = batch.Wait(kRunTimeout);
  ASSERT_TRUE(batch_status.has_value());
  EXPECT_EQ(*batch_status, 0u);
  const std::string table = ReadBytes(csv_dir / "KESTRIN.Output.CSV");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 289);
  for (const char* file : {"KESTRIN.Output.CSV", "KESTRIN.Logging.CSV"}) {
    ASSERT_TRUE(fs::exists(csv_dir / file)) << file;
    EXPECT_EQ(ReadBytes(csv_dir / file), ReadBytes(batch_dir / file)) << file;
  }
  // The .txt browse ran nothing in its directory.
  EXPECT_FALSE(fs::exists(txt_dir / "KESTRIN.Output.CSV"));
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogCsvSmokeTest,
                         ::testing::Values(CsvCase{"ByArgument", CsvNamed::kByArgument},
                                           CsvCase{"Typed", CsvNamed::kTyped},
                                           CsvCase{"Browsed", CsvNamed::kBrowsed},
                                           CsvCase{"ClickedAndReportGone", CsvNamed::kTyped, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kestrin
