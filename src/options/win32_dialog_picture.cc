// Shows the Win32 options dialog as a user sees it after typing a directory
// (or an LCD CSV file) and a zone, for a screenshot
// (scripts/windows-dialog-picture.sh).
//
//   kestrin_win32_dialog_picture STOP_FILE PATH ZONE [SHOWN]
//
// The options logic runs as in the program; a second thread types into the
// dialog as a user does. SHOWN, when given, is typed in place of PATH: the
// dialog reaches PATH under that name, so that the picture shows a path of
// no one's machine and the verdicts the dialog gives for PATH. PATH is a
// full path, without a final separator, and should exist.
//
// Prints "window X Y WIDTH HEIGHT" on standard output once the dialog is
// drawn with what was typed, then keeps it open until STOP_FILE exists (at
// most 60 s). Fails, without that line, when the dialog does not accept
// what was typed (its OK stays disabled): the picture is meant to show a
// dialog ready to run.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

// Brings windows.h without its DialogBox macro, and dialog_platform.h.
#include "options/win32_dialog_platform.h"
#include "platform/utf16_win32.h"
// Then the headers that name DialogBox.
#include "options/options_dialog.h"
#include "platform/shown_path_file_system.h"

namespace {

// The visible window of thread `gui_thread`, waited for up to 10 s.
HWND WaitForDialog(DWORD gui_thread) {
  HWND dialog = nullptr;
  for (int i = 0; i < 1000 && dialog == nullptr; ++i) {
    ::EnumThreadWindows(
        gui_thread,
        [](HWND w, LPARAM found) -> BOOL {
          if (!::IsWindowVisible(w)) return TRUE;
          *reinterpret_cast<HWND*>(found) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) ::Sleep(10);
  }
  return dialog;
}

// The text of a control of the dialog (WM_GETTEXT is sent to its thread).
std::wstring BoxText(HWND control) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(control, text, 1024);
  return text;
}

// Gives the edit box `id` the focus (which selects the blanks it starts
// with) and types `text` over what is selected, key by key. The keys are
// posted, so that they come after the selection the dialog posts to itself
// when the box gets the focus. True once the box shows `text` (within 5 s).
bool TypeInto(HWND dialog, int id, std::string_view text) {
  const HWND box = ::GetDlgItem(dialog, id);
  ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
  ::PostMessageW(box, EM_SETSEL, 0, -1);
  std::wstring wide;
  kestrin::Utf8ToWide(text, &wide);
  for (const wchar_t c : wide) ::PostMessageW(box, WM_CHAR, c, 1);
  for (int i = 0; i < 500; ++i) {
    if (BoxText(box) == wide) return true;
    ::Sleep(10);
  }
  return false;
}

std::string ControlText(HWND dialog, int id) {
  return kestrin::WideToUtf8(BoxText(::GetDlgItem(dialog, id)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("usage: kestrin_win32_dialog_picture STOP_FILE PATH ZONE [SHOWN]\n", stderr);
    return 2;
  }
  const std::filesystem::path stop_file = argv[1];
  const std::string path = kestrin::WideToUtf8(argv[2]);
  const std::string zone = kestrin::WideToUtf8(argv[3]);
  const std::string shown = argc == 5 ? kestrin::WideToUtf8(argv[4]) : path;

  kestrin::ShownPathFileSystem fs(kestrin::SystemFileSystem(), shown, path);
  auto ctx = std::make_unique<kestrin::RunContext>(fs);
  kestrin::Win32UserPrompts prompts;
  kestrin::OutputFile console(fs);
  console.attach(fs.StandardOutput(), "standard output", "\n");
  kestrin::DialogServices services{prompts, console};
  kestrin::Win32DialogBox box;

  const DWORD gui_thread = ::GetCurrentThreadId();
  bool accepted = false;
  std::thread user([&] {
    const HWND dialog = WaitForDialog(gui_thread);
    if (dialog == nullptr) return;
    accepted = TypeInto(dialog, kestrin::kDirectoryBox, shown) &&
               TypeInto(dialog, kestrin::kZoneBox, zone) &&
               ::IsWindowEnabled(::GetDlgItem(dialog, kestrin::kOkButton)) != FALSE;
    if (!accepted) {
      std::fprintf(stderr,
                   "kestrin_win32_dialog_picture: the dialog does not accept %s and %s: %s; %s\n",
                   shown.c_str(), zone.c_str(), ControlText(dialog, kestrin::kStatusLabel).c_str(),
                   ControlText(dialog, kestrin::kZoneMessageLabel).c_str());
      ::PostMessageW(dialog, WM_CLOSE, 0, 0);
      return;
    }
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::Sleep(500);  // let the X server draw it
    RECT r{};
    ::GetWindowRect(dialog, &r);
    RECT client{};
    ::GetClientRect(dialog, &client);
    RECT base{0, 0, 4, 8};  // one average character in dialog units
    ::MapDialogRect(dialog, &base);
    std::printf("window %ld %ld %ld %ld\nclient %ld %ld\nbase units %ld %ld\n", r.left, r.top,
                r.right - r.left, r.bottom - r.top, client.right, client.bottom, base.right,
                base.bottom);
    std::fflush(stdout);
    for (int i = 0; i < 600 && !std::filesystem::exists(stop_file); ++i) ::Sleep(100);
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  const auto files = std::make_unique<kestrin::LcdFileTable>();
  const kestrin::RunOptions options = kestrin::ShowOptionsDialog(box, services, *ctx, *files);
  user.join();
  return accepted && options.ending == kestrin::DialogEnding::kCancelled ? 0 : 1;
}
