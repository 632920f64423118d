// Shows the message box that ends a dialog run of kestrin.exe, for a
// screenshot (scripts/windows-end-of-run-picture.sh): starts the program
// without arguments, types LCD_DIRECTORY and ZONE into its dialog as a user
// does, clicks OK and waits for the end-of-run box.
//
//   kestrin_end_of_run_picture_win32 KESTRIN_EXE LCD_DIRECTORY ZONE STOP_FILE
//
// Prints "window X Y WIDTH HEIGHT" and "text ..." on standard output once
// the box is drawn, keeps it open until STOP_FILE exists (at most 60 s),
// then presses its OK and waits for the program to end. Exit status 0 when
// the box was shown and the program ended with 0.
#include <cstdio>
#include <filesystem>
#include <string>

// First: brings windows.h without its DialogBox macro.
#include "win32_driver.h"
// Then the headers that name DialogBox.
#include "options/dialog_platform.h"
#include "run/run_summary.h"

namespace {

namespace fs = std::filesystem;
namespace driver = kestrin::driver;
using std::chrono::seconds;

int Fail(const char* what) {
  std::fprintf(stderr, "kestrin_end_of_run_picture_win32: %s\n", what);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fputs("usage: kestrin_end_of_run_picture_win32 KESTRIN_EXE LCD_DIRECTORY ZONE STOP_FILE\n",
               stderr);
    return 2;
  }
  const std::wstring directory = argv[2];
  const std::wstring zone = argv[3];
  const fs::path stop_file = argv[4];

  const driver::Program kestrin{fs::path(argv[1])};
  if (!kestrin.started()) return Fail("cannot start the program");
  HWND dialog = nullptr;
  driver::WaitUntil(seconds(90), [&] {
    dialog = driver::FindWindowOf(kestrin.pid(), L"Kestrin Options");
    return dialog != nullptr || kestrin.ended();
  });
  if (dialog == nullptr) return Fail("the dialog did not show");

  // As a user: the directory pasted, the zone typed over the blanks, OK.
  driver::Send(::GetDlgItem(dialog, kestrin::kDirectoryBox), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(directory.c_str()));
  const HWND zone_box = ::GetDlgItem(dialog, kestrin::kZoneBox);
  driver::Send(zone_box, EM_SETSEL, 0, -1);
  for (const wchar_t c : zone) driver::Send(zone_box, WM_CHAR, c, 1);
  const HWND ok = ::GetDlgItem(dialog, kestrin::kOkButton);
  if (!driver::WaitUntil(seconds(15), [&] { return ::IsWindowEnabled(ok) != FALSE; })) {
    return Fail("OK stayed disabled: the directory or the zone was not accepted");
  }
  driver::Send(ok, BM_CLICK, 0, 0);

  HWND box = nullptr;
  driver::WaitUntil(seconds(120), [&] {
    box = driver::FindWindowOf(kestrin.pid(), driver::Utf8ToWideText(kestrin::kRunSummaryCaption));
    return box != nullptr || kestrin.ended();
  });
  if (box == nullptr) return Fail("no end-of-run box");
  ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::Sleep(500);  // let the X server draw it
  RECT r{};
  ::GetWindowRect(box, &r);
  std::printf("window %ld %ld %ld %ld\ntext %s\n", r.left, r.top, r.right - r.left,
              r.bottom - r.top, driver::MessageBoxText(box).c_str());
  std::fflush(stdout);

  driver::WaitUntil(seconds(60), [&] { return fs::exists(stop_file); });
  driver::Send(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  const std::optional<DWORD> status = kestrin.Wait(seconds(30));
  if (!status.has_value()) return Fail("the program did not end after the box");
  return *status == 0 ? 0 : Fail("the program ended with a status other than 0");
}
