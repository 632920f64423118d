// kestrin.exe started without arguments, as from Explorer, and driven from
// outside as a user drives it: the directory of a copy of the example year
// is pasted into the "LCD Directory" box, the zone typed key by key into the
// "ZoneID" box, OK clicked; then the end-of-run message box is read and
// closed. The program must end with status 0 and
// leave the table and the log of the Linux run of the same year
// (tests/fixtures/example_year/expected).
//
// Every wait has a time limit, and the program is killed when a check
// fails, so that the test never hangs. Runs under Wine on the session's X
// display (scripts/wine-env.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// First: brings windows.h without its DialogBox macro.
#include "win32_driver.h"
// Then the headers that name DialogBox.
#include "options/options_dialog.h"
#include "run/run_summary.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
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

  // The directory, pasted over the box's blank: its change reaches the
  // dialog as the user's edit.
  const std::wstring directory = dir.path().wstring();
  ASSERT_TRUE(Send(::GetDlgItem(dialog, kDirectoryBox), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(directory.c_str())));
  EXPECT_TRUE(WaitUntil(kReactionTimeout,
                        [&] { return ControlText(dialog, kStatusLabel) == kDirectoryExistsText; }))
      << "status: " << ControlText(dialog, kStatusLabel);
  EXPECT_FALSE(::IsWindowEnabled(ok)) << "OK before a zone was typed";

  // The zone, typed over the five blanks key by key.
  const HWND zone_box = ::GetDlgItem(dialog, kZoneBox);
  ASSERT_TRUE(Send(zone_box, EM_SETSEL, 0, -1));
  for (const wchar_t c : std::wstring_view(L"191530")) ASSERT_TRUE(Send(zone_box, WM_CHAR, c, 1));
  EXPECT_TRUE(WaitUntil(kReactionTimeout,
                        [&] {
                          return ControlText(dialog, kZoneMessageLabel) == kZoneValidText &&
                                 ::IsWindowEnabled(ok);
                        }))
      << "zone message: " << ControlText(dialog, kZoneMessageLabel);
  EXPECT_EQ(ControlText(dialog, kZoneBox), "191530");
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
                      "07 08 09 10 11 12; months missing: none; report: " +
                      WideToUtf8(directory) + "\\KESTRIN.Report.html");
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
  // The QA report is beside the table; nothing else is left: neither the
  // run lock's hidden file nor a temporary file of the replaced table.
  EXPECT_TRUE(fs::exists(dir.path() / "KESTRIN.Report.html"));
  std::vector<std::string> others;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
    const std::string name = WideToUtf8(e.path().filename().wstring());
    if (e.path().extension() != ".txt" && name != "KESTRIN.Output.CSV" &&
        name != "KESTRIN.Logging.CSV" && name != "KESTRIN.Report.html") {
      others.push_back(name);
    }
  }
  EXPECT_TRUE(others.empty()) << "left behind: " << ::testing::PrintToString(others);
}

}  // namespace
}  // namespace kestrin
