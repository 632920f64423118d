#include "options/win32_dialog_platform.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <climits>
#include <cstdint>
#include <utility>

#include "options/win32_resources.h"
#include "platform/utf16_win32.h"

namespace kestrin {

namespace {

// The end-of-run box's width in dialog units.
constexpr UINT kRunSummaryWidth = 360;

// Controls without an id of their own (labels, the group box) have this one.
constexpr int kNoControlId = 0xFFFF;

// UTF-8 to UTF-16 for display: a byte that is not UTF-8 shows as U+FFFD
// instead of losing the whole text.
std::wstring DisplayWide(std::string_view text) {
  std::wstring wide;
  // The Win32 call takes its length as an int, so a text longer than INT_MAX gives an empty
  // result, as an empty one does.
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return wide;
  const int size = static_cast<int>(text.size());
  // The first call measures and the second fills. Because the size is passed explicitly, n counts
  // no terminating NUL and the string needs no trimming.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return wide;
  wide.resize(static_cast<std::size_t>(n));
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::wstring WindowTextOf(HWND window) {
  const int n = ::GetWindowTextLengthW(window);
  if (n <= 0) return std::wstring();
  // GetWindowTextW writes a terminating NUL but leaves it out of its count. For "abc", n is 3, the
  // buffer holds 4, got is 3, and the final resize drops the NUL.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(window, text.data(), n + 1);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

bool HasClass(HWND control, std::wstring_view name) {
  wchar_t buffer[32] = {};
  const int n = ::GetClassNameW(control, buffer, 32);
  return n > 0 && ::lstrcmpiW(buffer, std::wstring(name).c_str()) == 0;
}

bool IsPushButton(HWND control) {
  if (control == nullptr || !HasClass(control, L"Button")) return false;
  // Check boxes, radio buttons and group boxes also have the class "Button"; the type bits of the
  // style tell them from push buttons.
  const LONG_PTR type = ::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// `text` cut to `length` UTF-16 units, or padded with blanks to it.
std::wstring WithLength(std::wstring text, std::size_t length) {
  // With length 6, "1915" becomes "1915" and two blanks; with length 2 it becomes "19".
  text.resize(length, L' ');
  return text;
}

}  // namespace

std::wstring WindowsText(std::string_view text) {
  const std::wstring wide = DisplayWide(text);
  std::wstring out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    if (c == L'\r') {
      out += L"\r\n";
      // Skips the LF of a CR LF pair, which would otherwise give a second line end: "a\r\nb" stays
      // one break, while "a\n\rb" becomes two.
      if (i + 1 < wide.size() && wide[i + 1] == L'\n') ++i;
    } else if (c == L'\n') {
      out += L"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

Win32DialogBox::Win32DialogBox(HINSTANCE module) : module_(module) {}

void Win32DialogBox::SetText(int id, std::string_view text) {
  // Recorded in both states, so that ReadText finds the text before the first run. KeepTexts
  // replaces it with the control's real content on closing.
  kept_texts_[id] = std::string(text);
  if (window_ != nullptr) {
    WriteText(id, text);
  } else {
    pending_.push_back(PendingWrite{PendingWrite::Kind::kText, id, std::string(text), 0, false});
  }
}

void Win32DialogBox::SetTextLength(int id, std::size_t length) {
  if (window_ != nullptr) {
    const HWND control = ::GetDlgItem(window_, id);
    if (control == nullptr) return;
    const std::wstring text = WithLength(WindowTextOf(control), length);
    // An edit control sends EN_CHANGE to its parent before SetWindowTextW returns, so raising the
    // counter around the call is enough for OnCommand to recognise the change. A counter, unlike a
    // flag, also stays right when writes nest.
    ++programmatic_writes_;
    ::SetWindowTextW(control, text.c_str());
    --programmatic_writes_;
    return;
  }
  const auto kept = kept_texts_.find(id);
  // The kept text is cut or padded in UTF-16 units, as an open control's would be, so ReadText
  // agrees before and after opening. An id without a kept text still gets its queued write.
  if (kept != kept_texts_.end()) {
    kept->second = WideToUtf8(WithLength(DisplayWide(kept->second), length));
  }
  pending_.push_back(PendingWrite{PendingWrite::Kind::kLength, id, std::string(), length, false});
}

void Win32DialogBox::Enable(int id, bool enabled) {
  if (window_ != nullptr) {
    if (const HWND control = ::GetDlgItem(window_, id)) ::EnableWindow(control, enabled);
  } else {
    pending_.push_back(PendingWrite{PendingWrite::Kind::kEnable, id, std::string(), 0, enabled});
  }
}

std::string Win32DialogBox::ReadText(int id) const {
  if (window_ != nullptr) {
    const HWND control = ::GetDlgItem(window_, id);
    return control == nullptr ? std::string() : WideToUtf8(WindowTextOf(control));
  }
  const auto kept = kept_texts_.find(id);
  return kept == kept_texts_.end() ? std::string() : kept->second;
}

void Win32DialogBox::AttachHandler(int id, Handler handler) {
  // An empty handler removes the entry, so an id found in handlers_ has a callable handler;
  // OnCommand relies on this when it tests count alone.
  if (handler) {
    handlers_[id] = std::move(handler);
  } else {
    handlers_.erase(id);
  }
}

int Win32DialogBox::RunModal() {
  if (::FindResourceW(module_, MAKEINTRESOURCEW(KESTRIN_DIALOG_RESOURCE), RT_DIALOG) == nullptr) {
    return kDialogNotShown;
  }
  // Blocks until EndDialog is called. The last argument arrives as lparam of WM_INITDIALOG, which
  // is how the static DialogProc finds this object.
  const INT_PTR result = ::DialogBoxParamW(module_, MAKEINTRESOURCEW(KESTRIN_DIALOG_RESOURCE),
                                           nullptr, &DialogProc, reinterpret_cast<LPARAM>(this));
  // From here on writes are queued again for a later run, and reads use the texts KeepTexts saved.
  window_ = nullptr;
  if (result == -1) return kDialogNotShown;
  return static_cast<int>(result);
}

void Win32DialogBox::End(int result) {
  // EndDialog only marks the dialog for closing; it is destroyed after the current message has
  // been handled. A handler that calls End can therefore still read and write controls before it
  // returns.
  if (window_ != nullptr) ::EndDialog(window_, result);
}

INT_PTR CALLBACK Win32DialogBox::DialogProc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Win32DialogBox*>(lparam);
    ::SetWindowLongPtrW(window, DWLP_USER, lparam);
    self->Open(window);
    return FALSE;  // Open has placed the focus
  }
  auto* self = reinterpret_cast<Win32DialogBox*>(::GetWindowLongPtrW(window, DWLP_USER));
  // Windows sends some messages, WM_SETFONT for one, before WM_INITDIALOG. The user slot is still
  // zero then, and they get default handling.
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      self->OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return TRUE;
    case WM_CLOSE:
      // The close box, as Cancel.
      ::EndDialog(window, kCancelButton);
      return TRUE;
    case WM_DESTROY:
      // At WM_DESTROY the child controls still exist, so their texts can still be read; once
      // DialogBoxParamW has returned they are gone.
      self->KeepTexts();
      return FALSE;
    default:
      return FALSE;
  }
}

void Win32DialogBox::Open(HWND window) {
  // Must come before the replay: SetTextLength and Enable look at window_ and would put their
  // writes back into the queue if it were null.
  window_ = window;
  const auto icon = [this](int size) {
    return ::LoadImageW(module_, MAKEINTRESOURCEW(KESTRIN_ICON_RESOURCE), IMAGE_ICON, size, size,
                        LR_DEFAULTCOLOR);
  };
  if (HANDLE big = icon(::GetSystemMetrics(SM_CXICON))) {
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  }
  if (HANDLE small = icon(::GetSystemMetrics(SM_CXSMICON))) {
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
  ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  // What was written before the dialog opened, in order, without events.
  std::vector<PendingWrite> writes;
  // Emptying the queue makes each write apply to one run. A later run starts from the template and
  // what was written since.
  writes.swap(pending_);
  for (const PendingWrite& w : writes) {
    switch (w.kind) {
      case PendingWrite::Kind::kText:
        WriteText(w.id, w.text);
        break;
      case PendingWrite::Kind::kLength:
        SetTextLength(w.id, w.length);
        break;
      case PendingWrite::Kind::kEnable:
        Enable(w.id, w.enabled);
        break;
    }
  }
  if (const HWND cancel = ::GetDlgItem(window, kCancelButton)) ::SetFocus(cancel);
}

void Win32DialogBox::OnCommand(int id, int code, HWND control) {
  if (code == EN_SETFOCUS && control != nullptr && HasClass(control, L"Edit")) {
    // A box of blanks is selected whole, so that typing replaces them. Tab
    // selects by itself; a click places the caret once the focus has
    // arrived, so the selection is posted to come after it.
    const std::wstring text = WindowTextOf(control);
    if (!text.empty() && text.find_first_not_of(L' ') == std::wstring::npos) {
      ::PostMessageW(control, EM_SETSEL, 0, -1);
    }
    return;
  }
  if (code == EN_CHANGE && control != nullptr && HasClass(control, L"Edit")) {
    // Only the user's edits are events.
    if (programmatic_writes_ == 0 && handlers_.count(id) != 0) Dispatch(id);
    return;
  }
  if (code != BN_CLICKED) return;
  // Escape and Enter arrive as clicks of IDCANCEL and of the default
  // button; Enter on a disabled default button does nothing.
  if (control == nullptr) control = ::GetDlgItem(window_, id);
  if (control != nullptr && !::IsWindowEnabled(control)) return;
  if (handlers_.count(id) != 0) {
    Dispatch(id);
  } else if (IsPushButton(control) || id == kCancelButton) {
    ::EndDialog(window_, id);
  }
}

// Callers check that the id has a handler first; the lookup with [] would otherwise insert an
// empty one, and calling that throws.
void Win32DialogBox::Dispatch(int id) {
  // A copy: the handler may detach itself.
  const Handler handler = handlers_[id];
  handler(id);
}

void Win32DialogBox::KeepTexts() {
  ::EnumChildWindows(
      window_,
      [](HWND child, LPARAM self) -> BOOL {
        const int id = ::GetDlgCtrlID(child);
        // GetDlgCtrlID gives 0 on failure. The shared id is skipped because several controls would
        // overwrite one another under it.
        if (id != 0 && id != kNoControlId) {
          reinterpret_cast<Win32DialogBox*>(self)->kept_texts_[id] =
              WideToUtf8(WindowTextOf(child));
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
}

// Line ends are converted here, at the control, so queued and kept texts stay as the caller wrote
// them. An id without a control is ignored.
void Win32DialogBox::WriteText(int id, std::string_view text) {
  const HWND control = ::GetDlgItem(window_, id);
  if (control == nullptr) return;
  ++programmatic_writes_;
  ::SetWindowTextW(control, WindowsText(text).c_str());
  --programmatic_writes_;
}

std::optional<std::string> Win32UserPrompts::ChooseFile(const OpenFileRequest& request) {
  // Pairs of description and pattern, each ending with a NUL, and one more
  // NUL at the end (the string's own).
  std::wstring filter = DisplayWide(request.filter_description);
  // The NUL is appended as a character, so it becomes part of the string. Description "Data" with
  // pattern "*.csv" gives "Data", NUL, "*.csv", NUL, and c_str() supplies the closing one.
  filter += L'\0';
  filter += DisplayWide(request.filter_pattern);
  filter += L'\0';
  for (const FileFilter& more : request.further_filters) {
    filter += DisplayWide(more.description);
    filter += L'\0';
    filter += DisplayWide(more.pattern);
    filter += L'\0';
  }
  const std::wstring title = DisplayWide(request.title);
  // Room for the longest name the system can give, so that a long one is
  // refused below rather than cut.
  std::wstring name(32768, L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = ::GetActiveWindow();
  dialog.lpstrFilter = filter.c_str();
  // Filter indexes count from 1, so this selects the request's main filter.
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrTitle = title.c_str();
  dialog.Flags =
      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // Cancelling and a failure of the dialog both end here and look the same to the caller.
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
  name.resize(name.find(L'\0'));
  std::string chosen = WideToUtf8(name);
  // The limit is compared with the UTF-8 length in bytes, not characters: "Ä.csv" has 5 characters
  // but counts as 6.
  if (chosen.empty() || chosen.size() > request.max_name_length) return std::nullopt;
  return chosen;
}

// No is the default button, so a hasty Enter declines. A box that cannot be shown returns 0 and so
// also counts as No.
bool Win32UserPrompts::AskYesNo(const YesNoQuestion& question) {
  const std::wstring text = WindowsText(question.text);
  const std::wstring caption = DisplayWide(question.caption);
  return ::MessageBoxW(::GetActiveWindow(), text.c_str(), caption.c_str(),
                       MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | MB_TASKMODAL) == IDYES;
}

bool Win32UserPrompts::ShowRunSummary(const RunSummary& summary) {
  const std::wstring text = WindowsText(summary.text);
  const std::wstring caption = DisplayWide(summary.caption);
  const std::wstring open_text = DisplayWide(kOpenReportButtonText);
  // A task dialog: OK, and beside it a button that opens the report.
  const TASKDIALOG_BUTTON open_button{kOpenReportButtonId, open_text.c_str()};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = ::GetActiveWindow();
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = caption.c_str();
  config.pszMainIcon = summary.failed ? TD_ERROR_ICON : TD_INFORMATION_ICON;
  config.pszContent = text.c_str();
  config.nDefaultButton = IDOK;
  // Wide enough for a full path on one line: a narrower box breaks a path
  // at its first punctuation ("C:"), where it cannot be read as one.
  config.cxWidth = kRunSummaryWidth;
  if (!summary.report_path.empty()) {
    config.pButtons = &open_button;
    config.cButtons = 1;
  }
  int chosen = 0;
  if (SUCCEEDED(::TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) {
    return chosen == kOpenReportButtonId;
  }
  // No task dialog (out of memory): the words at least, with OK alone.
  ::MessageBoxW(::GetActiveWindow(), text.c_str(), caption.c_str(),
                MB_OK | (summary.failed ? MB_ICONERROR : MB_ICONINFORMATION) | MB_TASKMODAL |
                    MB_SETFOREGROUND);
  return false;
}

bool Win32UserPrompts::OpenInDefaultProgram(const std::string& path) {
  std::wstring wide;
  // Uses the conversion that can fail instead of DisplayWide, whose replacement characters could
  // name a different file.
  if (!Utf8ToWide(path, &wide)) return false;
  const auto result = reinterpret_cast<std::intptr_t>(
      ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a number dressed as a handle: above 32 means success, while a value such
  // as 2 (file not found) is an error.
  return result > 32;
}

void Win32UserPrompts::ShowNotice(const Notice& notice) {
  const std::wstring text = WindowsText(notice.text);
  const std::wstring caption = DisplayWide(notice.caption);
  ::MessageBoxW(::GetActiveWindow(), text.c_str(), caption.c_str(),
                MB_OK | MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace kestrin
