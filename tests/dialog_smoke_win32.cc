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
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "options/options_dialog.h"
// Brings windows.h without its DialogBox macro, and dialog_platform.h.
#include "options/win32_dialog_platform.h"
#include "platform/utf16_win32.h"
#include "run/run_summary.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// Generous: the first window of a Wine program can take long to show on a
// busy machine.
constexpr seconds kWindowTimeout{90};
constexpr seconds kReactionTimeout{15};
constexpr seconds kRunTimeout{120};
// How long a message to the other process may take.
constexpr UINT kMessageTimeoutMs = 10000;
// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

std::wstring Utf8ToWideText(std::string_view text) {
  std::wstring wide;
  Utf8ToWide(text, &wide);
  return wide;
}

// A path of the build machine as the program sees it: under Wine a POSIX
// path is turned into its DOS name (Z:\...) by Wine itself; any other path
// is taken as it is.
fs::path NativePath(const std::string& path) {
  if (path.empty() || path.front() != '/') return fs::path(Utf8ToWideText(path));
  using ToDos = LPWSTR(CDECL*)(LPCSTR);
  const auto to_dos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (to_dos == nullptr) return fs::path(Utf8ToWideText(path));
  const LPWSTR dos = to_dos(path.c_str());
  if (dos == nullptr) return fs::path(Utf8ToWideText(path));
  fs::path result(dos);
  ::HeapFree(::GetProcessHeap(), 0, dos);
  return result;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Calls `done` every 50 ms until it holds or `timeout` has passed.
bool WaitUntil(seconds timeout, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    ::Sleep(50);
  }
  return true;
}

// The text of a window of the other process (WM_GETTEXT is carried across
// processes by the system).
std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (window == nullptr || !::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG,
                                                  kMessageTimeoutMs, &length)) {
    return std::string();
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kMessageTimeoutMs, &got);
  text.resize(got);
  return WideToUtf8(text);
}

std::string ControlText(HWND dialog, int id) { return TextOf(::GetDlgItem(dialog, id)); }

bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR ignored = 0;
  return window != nullptr && ::SendMessageTimeoutW(window, message, wparam, lparam,
                                                    SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored);
}

// The visible top-level window of process `pid` captioned `caption`, or null.
HWND FindWindowOf(DWORD pid, std::wstring_view caption) {
  struct Search {
    DWORD pid;
    std::wstring_view caption;
    HWND found = nullptr;
  } search{pid, caption};
  ::EnumWindows(
      [](HWND window, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid || !::IsWindowVisible(window)) return TRUE;
        wchar_t text[256] = {};
        ::GetWindowTextW(window, text, 256);
        if (s->caption != text) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The program under test, killed when the test ends before it did.
class Program {
 public:
  explicit Program(const fs::path& exe) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // No arguments: the dialog mode, as a double-click starts it.
    std::wstring command_line = L"\"" + exe.wstring() + L"\"";
    started_ = ::CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, &startup, &info_) != 0;
  }
  ~Program() {
    if (!started_) return;
    if (!ended()) {
      ::TerminateProcess(info_.hProcess, 99);
      ::WaitForSingleObject(info_.hProcess, 10000);
    }
    ::CloseHandle(info_.hThread);
    ::CloseHandle(info_.hProcess);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return started_; }
  DWORD pid() const { return info_.dwProcessId; }
  bool ended() const { return ::WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }
  // The exit status once the program has ended within `timeout`.
  std::optional<DWORD> Wait(seconds timeout) const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    if (::WaitForSingleObject(info_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD status = 0;
    ::GetExitCodeProcess(info_.hProcess, &status);
    return status;
  }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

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

// The text of a message box: its text control, else every static text in it.
std::string MessageBoxText(HWND box) {
  if (const HWND text = ::GetDlgItem(box, kMessageBoxTextId)) return TextOf(text);
  std::vector<HWND> statics;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM p) -> BOOL {
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        if (::lstrcmpiW(name, L"Static") == 0)
          reinterpret_cast<std::vector<HWND>*>(p)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&statics));
  std::string text;
  for (const HWND s : statics) text += TextOf(s);
  return text;
}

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
                      "07 08 09 10 11 12; months missing: none");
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
}

}  // namespace
}  // namespace kestrin
