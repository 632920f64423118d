// The dialog platform on Win32: the options dialog from the program's
// resources (kestrin.rc) run with DialogBoxParamW, the common file-open
// dialog and message boxes.
#pragma once

#include <windows.h>
// windows.h names DialogBoxW "DialogBox"; here that is the interface.
#undef DialogBox

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options/dialog_platform.h"

namespace kestrin {

/// The options dialog of template 101 in the resources of `module` (the
/// program itself by default).
///
/// The dialog window exists only inside RunModal. What is written before
/// (texts, text lengths, enabled states) is kept and applied, in order, when
/// the dialog opens; afterwards a control reads as it was when the dialog
/// closed. Before the first run a control reads as the last text written
/// into it, or as empty.
class Win32DialogBox final : public DialogBox {
 public:
  explicit Win32DialogBox(HINSTANCE module = ::GetModuleHandleW(nullptr));
  Win32DialogBox(const Win32DialogBox&) = delete;
  Win32DialogBox& operator=(const Win32DialogBox&) = delete;

  void SetText(int id, std::string_view text) override;
  void SetTextLength(int id, std::size_t length) override;
  void Enable(int id, bool enabled) override;
  std::string ReadText(int id) const override;
  void AttachHandler(int id, Handler handler) override;
  /// Shows the dialog at 0, 0 with the focus on Cancel and runs it.
  /// kDialogNotShown when the module has no template 101 or the dialog
  /// cannot be created.
  int RunModal() override;
  void End(int result) override;

  /// The dialog window while RunModal runs, else null: for tests and
  /// pictures, which drive it from another thread.
  HWND window() const { return window_; }

 private:
  // A write made before the dialog opened, replayed in WM_INITDIALOG.
  struct PendingWrite {
    enum class Kind { kText, kLength, kEnable } kind;
    int id;
    std::string text;
    std::size_t length;
    bool enabled;
  };

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void Open(HWND window);
  void OnCommand(int id, int code, HWND control);
  void Dispatch(int id);
  // Texts of all controls, kept when the dialog closes.
  void KeepTexts();
  // Writes into a control of the open dialog; the change events it raises
  // are not the user's and are dropped.
  void WriteText(int id, std::string_view text);

  HINSTANCE module_;
  HWND window_ = nullptr;
  int programmatic_writes_ = 0;  // > 0 while this program writes a control
  std::vector<PendingWrite> pending_;
  std::map<int, std::string> kept_texts_;  // what controls read while closed
  std::map<int, Handler> handlers_;
};

/// The command id of the end-of-run box's button that opens the report.
inline constexpr int kOpenReportButtonId = 1001;

/// GetOpenFileNameW, MessageBoxW and, for the end of a run,
/// TaskDialogIndirect (OK, and an "Open QA Report" button when the summary
/// names a report), owned by the active window (the options dialog while it
/// runs).
class Win32UserPrompts final : public UserPrompts {
 public:
  /// The dialog accepts existing files only and hides the read-only box.
  std::optional<std::string> ChooseFile(const OpenFileRequest& request) override;
  bool AskYesNo(const YesNoQuestion& question) override;
  bool ShowRunSummary(const RunSummary& summary) override;
  bool OpenInDefaultProgram(const std::string& path) override;
  /// MessageBoxW with a warning icon and OK.
  void ShowNotice(const Notice& notice) override;
};

/// Text for a Win32 control or message box: UTF-16 with CR LF line ends,
/// where `text` ends its lines with CR, LF or CR LF.
std::wstring WindowsText(std::string_view text);

}  // namespace kestrin
