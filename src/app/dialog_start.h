// The dialog mode of the program: the options dialog, then the run the user
// confirmed.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "lcd/lcd_file_table.h"
#include "options/dialog_platform.h"
#include "run/run_driver.h"
#include "text/output_file.h"

namespace kestrin {

/// The options dialog (ShowOptionsDialog, opened on `start_path` when it is
/// not empty), then, when it ended with OK, the conversion in ctx.directory
/// while holding its run lock (RunHoldingLock); or, when the dialog named an
/// LCD CSV file, the conversion of that file with the defaults of
/// `--lcd-csv FILE --zone ZONE` (LcdCsvInput): its files go beside it, and
/// the summary box names the file and its units as the batch mode does.
/// A fatal I/O error (from the dialog, the lock or the run) is reported on
/// services.console; so is the refusal
/// (RunLockRefusalText, naming the full path of the directory) when another
/// run holds the lock. Once the run has ended and released the lock, with
/// both files closed, shows the summary box (services.prompts
/// ShowRunSummary, RunSummaryMessage over the full path of the directory and
/// "N file(s)"): the batch mode's summary lines, or the refusal; the program
/// goes on when the user closes it. A dialog that ends without OK shows no
/// box. When the user chose "Open QA Report" and the report could not be
/// opened, a console line and a notice (ReportNotOpenedNotice) say where it
/// is.
/// Returns the exit status: kExitCompleted after a completed, cancelled or
/// abandoned run, kExitUserEnded when the user ended the program from the
/// browse, kExitFatal after a fatal I/O error, kExitLocked when another run
/// held the directory (no file was touched).
/// The dialog lists the LCD files of a directory into `files`, which the
/// run then reads. Files and directories are reached through ctx.file_system.
int RunDialogMode(DialogBox& box, DialogServices& services, RunContext& ctx, LcdFileTable& files,
                  std::string_view start_path = {});

/// The path the options dialog opens on, chosen from the paths the program
/// was started with, or why none is.
struct DialogStart {
  std::string path;     // RunDialogMode's start_path; empty for none
  std::string refusal;  // when not empty: the one line, without its line end, that
                        // says what the path must be; the dialog is not shown
};

/// Chooses the dialog's path from `paths` (files are reached through `fs`):
/// - none: none;
/// - one that names a regular file whose name does not end in ".csv" in any
///   letter case (an LCD .txt file): the full path of its directory, as
///   choosing that file with the browse button gives; any other path as it
///   stands (a directory, an LCD CSV file, a name the dialog does not find);
/// - several regular files ending in ".txt" in any letter case, all of one
///   directory (LCD files dropped together): the full path of that
///   directory. Any other set of several paths is refused: several LCD CSV
///   files with the command that converts them together, others with what
///   the one path must be.
DialogStart ChooseDialogStart(FileSystem& fs, std::span<const std::string> paths);

/// What the box says when "Open QA Report" could not open the report; the
/// report's full path follows on a line of its own.
inline constexpr std::string_view kReportNotOpenedText =
    "The QA report could not be opened in a browser. Open this file by hand:";

/// The box shown when "Open QA Report" could not open the report at
/// `report_path` (a full path).
Notice ReportNotOpenedNotice(std::string_view report_path);

/// The console lines that say the dialog cannot be shown.
inline constexpr std::string_view kNoDisplayText =
    "kestrin: no display is available, so the options dialog cannot be shown.";
inline constexpr std::string_view kBatchHintText =
    "To convert without the dialog, run: kestrin --lcd-dir DIR --zone ZONE "
    "(or, for an LCD CSV file: kestrin --lcd-csv FILE --zone ZONE)";

/// The dialog mode on the real platform: starts the dialog toolkit (program
/// name `argv0`) and runs RunDialogMode over `fs`, with `console` for every
/// console line. When no display can be opened it writes kNoDisplayText and
/// kBatchHintText on the console and ends as a cancelled dialog. Returns the
/// exit status. `start_path`: as for RunDialogMode. Each build brings its
/// own: dialog_start_win32.cc on Windows; on POSIX dialog_start_posix.cc,
/// which loads the Qt dialog (dialog_start_qt.cc) from its module and, when
/// the module cannot be loaded, says why on standard error, prints the
/// usage there and returns kExitUsage; dialog_start_none.cc where the build
/// has no dialog, which prints the usage and returns kExitUsage.
int RunDialogProgram(char* argv0, FileSystem& fs, OutputFile& console, std::string_view start_path);

}  // namespace kestrin
