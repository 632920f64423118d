// Shows the Win32 options dialog as a user sees it after typing a directory
// (or an LCD CSV file, a PATH that ends in ".csv") and a zone, for a
// screenshot (scripts/windows-dialog-picture.sh).
//
//   kestrin_win32_dialog_picture STOP_FILE [PATH ZONE]
//
// Prints "window X Y WIDTH HEIGHT" on standard output once the dialog is
// drawn, then keeps it open until STOP_FILE exists (at most 60 s).
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

// Brings windows.h without its DialogBox macro, and dialog_platform.h.
#include "options/win32_dialog_platform.h"
#include "platform/utf16_win32.h"
// Then the headers that name DialogBox.
#include "options/options_dialog.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 4) {
    std::fputs("usage: kestrin_win32_dialog_picture STOP_FILE [PATH ZONE]\n", stderr);
    return 2;
  }
  const std::filesystem::path stop_file = argv[1];
  const std::string directory = argc == 4 ? kestrin::WideToUtf8(argv[2]) : "C:\\LCD\\2012";
  const std::string zone = argc == 4 ? kestrin::WideToUtf8(argv[3]) : "191530";

  // The texts the options logic shows after a directory (or an LCD CSV
  // file) that exists and a valid zone were typed.
  kestrin::Win32DialogBox box;
  box.SetText(kestrin::kDirectoryBox, directory);
  const bool csv =
      directory.size() > 4 && (directory.ends_with(".csv") || directory.ends_with(".CSV"));
  box.SetText(kestrin::kStatusLabel,
              csv ? kestrin::kLcdCsvFileText : kestrin::kDirectoryExistsText);
  box.SetText(kestrin::kZoneBox, zone);
  box.SetText(kestrin::kZoneMessageLabel, "Valid ZoneID Entry");
  box.Enable(kestrin::kOkButton, true);

  const DWORD gui_thread = ::GetCurrentThreadId();
  std::thread watcher([&] {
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
    if (dialog == nullptr) return;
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
  const int result = box.RunModal();
  watcher.join();
  return result == kestrin::kDialogNotShown ? 1 : 0;
}
