// The dialog platform on Qt 6 Widgets: the options dialog loaded from its
// Designer template, the file-open dialog and the message box, and the start
// of Qt with its check for a display.
#pragma once

#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "options/dialog_platform.h"
#include "text/output_file.h"

class QApplication;
class QDialog;
class QObject;
class QWidget;

namespace Ui {
class OptionsDialog;
}

namespace kestrin {

/// The options dialog of template options_dialog.ui: its controls are named
/// "control<id>". Loading needs a QApplication; without one nothing is
/// loaded, every operation does nothing and RunModal returns kDialogNotShown.
class QtDialogBox final : public DialogBox {
 public:
  QtDialogBox();
  ~QtDialogBox() override;
  QtDialogBox(const QtDialogBox&) = delete;
  QtDialogBox& operator=(const QtDialogBox&) = delete;

  void SetText(int id, std::string_view text) override;
  void SetTextLength(int id, std::size_t length) override;
  void Enable(int id, bool enabled) override;
  std::string ReadText(int id) const override;
  void AttachHandler(int id, Handler handler) override;
  /// Places the dialog at 0, 0 with the focus on Cancel, then runs it.
  int RunModal() override;
  void End(int result) override;

  /// The dialog widget, for tests and pictures; null when nothing was loaded.
  QDialog* widget() const { return dialog_.get(); }
  /// The control with `id`, or null.
  QWidget* control(int id) const;

 private:
  // Calls the control's handler; a push button without one ends the dialog
  // with its id.
  void Dispatch(int id);

  std::unique_ptr<QDialog> dialog_;
  std::unique_ptr<Ui::OptionsDialog> ui_;
  std::unique_ptr<QObject> digits_only_;    // key filter of the zone box
  std::unique_ptr<QObject> select_blanks_;  // focus filter of both boxes
  std::map<int, Handler> handlers_;
};

/// The name filters of Qt's file-open dialog for `request`, in its order:
/// the first is the one selected when the dialog opens. A description that
/// does not end in its pattern in parentheses gets " (PATTERN)" appended.
QStringList QtNameFilters(const OpenFileRequest& request);

/// The file-open dialog and the message box of Qt Widgets, shown over the
/// active modal dialog.
class QtUserPrompts final : public UserPrompts {
 public:
  /// `opener` is the program that opens a file in the user's default
  /// program for it, run with the file's path as its one argument: an exit
  /// status other than 0 is a failure, and one still running after
  /// `opener_wait` has started that program in its place, which counts as
  /// opened. Where `opener` cannot be started at all, Qt's own launcher
  /// (QDesktopServices) is asked instead.
  explicit QtUserPrompts(std::string opener = "xdg-open",
                         std::chrono::milliseconds opener_wait = std::chrono::seconds(2))
      : opener_(std::move(opener)), opener_wait_(opener_wait) {}

  /// Qt's file-open dialog accepts existing files only.
  std::optional<std::string> ChooseFile(const OpenFileRequest& request) override;
  bool AskYesNo(const YesNoQuestion& question) override;
  bool ShowRunSummary(const RunSummary& summary) override;
  bool OpenInDefaultProgram(const std::string& path) override;
  /// A warning box with OK; its text can be selected with the mouse.
  void ShowNotice(const Notice& notice) override;

 private:
  std::string opener_;
  std::chrono::milliseconds opener_wait_;
};

/// Which Qt platforms to try, judged from the environment before Qt starts.
struct DisplayChoice {
  bool available = false;         // some platform of the list can show windows
  std::string platforms;          // for QApplication's -platform: the wanted ones, then "offscreen"
  bool offscreen_wanted = false;  // "offscreen" is among the wanted ones
};

/// `getenv` reads one environment variable (null when unset). A platform
/// named by QT_QPA_PLATFORM ("a;b" tries a, then b) is taken as it is,
/// except that "xcb" needs DISPLAY and the "wayland" platforms need
/// WAYLAND_DISPLAY; with QT_QPA_PLATFORM unset, xcb is wanted when DISPLAY is
/// set and wayland when WAYLAND_DISPLAY is. "offscreen" ends every list, so
/// that a display that cannot be opened does not make Qt abort the process.
DisplayChoice ChooseDisplay(const std::function<const char*(const char*)>& getenv);

/// Qt started for the options dialog: the process's QApplication, on the
/// platform ChooseDisplay picks from the environment. The dialog box and the
/// prompts work while it lives.
class QtDialogApplication {
 public:
  /// Starts Qt (program name `argv0`). Null when no display can be opened:
  /// none is named in the environment, or the one named failed and only the
  /// offscreen platform started.
  static std::unique_ptr<QtDialogApplication> Start(char* argv0);
  ~QtDialogApplication();
  QtDialogApplication(const QtDialogApplication&) = delete;
  QtDialogApplication& operator=(const QtDialogApplication&) = delete;

 private:
  explicit QtDialogApplication(char* argv0, std::string platforms);

  // Qt keeps argc and argv for the application's lifetime.
  std::string platform_option_ = "-platform";
  std::string platforms_;
  std::vector<char*> args_;
  int argc_ = 3;
  std::unique_ptr<QApplication> app_;
};

}  // namespace kestrin
