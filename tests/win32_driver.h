// Drives the windows of another Windows program as a user would, for the
// tests and pictures that start kestrin.exe: finds its top-level windows,
// reads and writes its controls through messages the system carries across
// processes, and starts and ends the program. Every wait has a time limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Brings windows.h without its DialogBox macro, and dialog_platform.h.
#include "options/win32_dialog_platform.h"
#include "platform/utf16_win32.h"

namespace kestrin::driver {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// How long a message to the other process may take.
inline constexpr UINT kMessageTimeoutMs = 10000;
// The static control that holds a message box's text.
inline constexpr int kMessageBoxTextId = 0xFFFF;

inline std::wstring Utf8ToWideText(std::string_view text) {
  std::wstring wide;
  Utf8ToWide(text, &wide);
  return wide;
}

// A path of the build machine as the program sees it: under Wine a POSIX
// path is turned into its DOS name (Z:\...) by Wine itself; any other path
// is taken as it is.
inline fs::path NativePath(const std::string& path) {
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

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Calls `done` every 50 ms until it holds or `timeout` has passed.
inline bool WaitUntil(seconds timeout, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    ::Sleep(50);
  }
  return true;
}

// The text of a window of the other process (WM_GETTEXT is carried across
// processes by the system).
inline std::string TextOf(HWND window) {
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

inline std::string ControlText(HWND dialog, int id) { return TextOf(::GetDlgItem(dialog, id)); }

inline bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR ignored = 0;
  return window != nullptr && ::SendMessageTimeoutW(window, message, wparam, lparam,
                                                    SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored);
}

// The visible top-level window of process `pid` captioned `caption`, or null.
inline HWND FindWindowOf(DWORD pid, std::wstring_view caption) {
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

// A program started without arguments (the dialog mode, as a double-click
// starts it), or with `args` (each quoted, as Explorer passes a file dropped
// on the program), killed when the object goes before the program ended.
class Program {
 public:
  explicit Program(const fs::path& exe, const std::vector<std::wstring>& args = {}) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command_line = L"\"" + exe.wstring() + L"\"";
    for (const std::wstring& arg : args) command_line += L" \"" + arg + L"\"";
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

// The text of a message box: its text control, else every static text in it.
inline std::string MessageBoxText(HWND box) {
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

// The button of `box` (a window of any process) whose text is `text`;
// nullptr when it has none.
inline HWND ButtonWithText(HWND box, std::wstring_view text) {
  struct Search {
    std::wstring_view text;
    HWND found = nullptr;
  } search{text};
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        if (::lstrcmpiW(name, L"Button") == 0 && Utf8ToWideText(TextOf(child)) == s->text) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace kestrin::driver
