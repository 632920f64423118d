// What the options dialog needs from the windowing system: a dialog-box
// facility that addresses controls by id, the system's file-open dialog and
// its message boxes. Each is an interface, so that tests can answer the
// file-open dialog and the message boxes from a script. Files and
// directories are the FileSystem's (platform/file_system.h).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_summary.h"
#include "text/output_file.h"

namespace kestrin {

/// Control ids of the options dialog template (resource 101).
enum ControlId : int {
  kOkButton = 1,
  kCancelButton = 2,
  kPicture = 103,
  kDirectoryBox = 1001,
  kDirectoryLabel = 1004,
  kBrowseButton = 1007,
  kTitleLabel = 1010,
  kStatusLabel = 1012,
  kZoneLabel = 1015,
  kZoneBox = 1016,
  kZoneMessageLabel = 1017,
  kHelpLabel = 1018,
  kDescriptionLabel = 1019,  // what the program reads, above the group box
  kHintLabel = 1020,         // below the zone box: how to mend an entry
};

/// Results of DialogBox::RunModal besides the id of the push button that
/// ended the dialog.
inline constexpr int kDialogNotShown = -1;

/// The dialog-box facility: one loaded dialog whose controls are addressed by
/// their ids. Destroying the object releases the dialog.
///
/// Writes made before the dialog runs, and writes made by a handler, never
/// raise change events: handlers see only the user's own edits and clicks,
/// so a handler never triggers another.
///
/// An edit box that holds only blanks (as both boxes do when the dialog
/// opens) has its whole text selected when it gets the focus, by a click or
/// by Tab, so that what the user types replaces the blanks.
class DialogBox {
 public:
  /// Called with the id of the control whose default event happened.
  using Handler = std::function<void(int control_id)>;

  virtual ~DialogBox() = default;

  /// Shows `text` in the control (edit box text, label or button caption).
  virtual void SetText(int id, std::string_view text) = 0;
  /// Cuts the edit box's current text to `length` characters, or pads it
  /// with blanks to that length.
  virtual void SetTextLength(int id, std::size_t length) = 0;
  /// A disabled push button cannot be clicked and raises no event.
  virtual void Enable(int id, bool enabled) = 0;
  /// The control's current text, whole.
  virtual std::string ReadText(int id) const = 0;
  /// Attaches `handler` to the control's default event: every change of an
  /// edit box's text made by the user, every click of an enabled push button.
  /// A push button with a handler no longer ends the dialog by itself. An
  /// empty handler detaches the control's handler.
  virtual void AttachHandler(int id, Handler handler) = 0;
  /// Runs the dialog modally until it ends, and returns how it ended: the id
  /// of the push button without a handler that was clicked (1 for OK), 2 for
  /// Cancel, the Escape key and the close box, the code given to End, or
  /// kDialogNotShown when the dialog cannot be shown.
  virtual int RunModal() = 0;
  /// From inside a handler: ends the running dialog once the handler
  /// returns; RunModal then returns `result`. REQUIRES: `result` is below -1
  /// (the other values are taken).
  virtual void End(int result) = 0;
};

/// One entry of the file-open dialog's filter list.
struct FileFilter {
  std::string description;  // "LCD CSV Files(*.csv)"
  std::string pattern;      // "*.csv"
};

/// The system's file-open dialog.
struct OpenFileRequest {
  std::string title;                        // caption of the dialog
  std::string filter_description;           // the first filter entry, selected at start
  std::string filter_pattern;               // its pattern, "*.txt"
  std::vector<FileFilter> further_filters;  // offered after it, in this order
  std::size_t max_name_length = 0;          // longest full name that can be returned
};

/// The yes/no question with an exclamation icon; No is the default button.
struct YesNoQuestion {
  std::string caption;
  std::string text;  // "\r" starts a new line
};

/// A message box with an OK button and a warning icon.
struct Notice {
  std::string caption;
  std::string text;  // "\n" starts a new line
};

/// The caption of the end-of-run box's button that opens the QA report.
inline constexpr const char* kOpenReportButtonText = "Open QA Report";

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  /// Shows the file-open dialog modally. Returns the full name of the chosen
  /// file, or nothing when the user closed the dialog without a file (also
  /// when the chosen name is longer than `max_name_length`, which the
  /// dialog's name buffer could not hold). Hides any read-only option, and
  /// leaves the current directory as it was.
  virtual std::optional<std::string> ChooseFile(const OpenFileRequest& request) = 0;
  /// Asks the question modally. True for Yes.
  virtual bool AskYesNo(const YesNoQuestion& question) = 0;
  /// Shows the summary of a run (RunSummary, run/run_summary.h) modally,
  /// with an OK button, as plain text, until the user closes it. Where
  /// summary.report_path is set, the box also has a button that opens the
  /// report: true when the user chose it (which closes the box as OK does),
  /// false otherwise.
  virtual bool ShowRunSummary(const RunSummary& summary) = 0;
  /// Opens the file at `path` (full path, UTF-8) in the system's default
  /// program for it, a browser for an HTML page, without waiting for it.
  /// False when the system could not start one, or the program it started
  /// to open the file reported a failure.
  virtual bool OpenInDefaultProgram(const std::string& path) = 0;
  /// Shows `notice` modally until the user closes it. Its text is shown as
  /// it is (a "<" is no markup) and can be selected and copied.
  virtual void ShowNotice(const Notice& notice) = 0;
};

/// What the option checks reach outside the dialog box besides the run's
/// files: the file-open dialog and message boxes, and the console for the
/// listing's messages.
struct DialogServices {
  UserPrompts& prompts;
  OutputFile& console;
};

}  // namespace kestrin
