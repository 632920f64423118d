// The dialog mode of the program: the options dialog, then the run the user
// confirmed.
#pragma once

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
/// box.
/// Returns the exit status: kExitCompleted after a completed, cancelled or
/// abandoned run, kExitUserEnded when the user ended the program from the
/// browse, kExitFatal after a fatal I/O error, kExitLocked when another run
/// held the directory (no file was touched).
/// The dialog lists the LCD files of a directory into `files`, which the
/// run then reads. Files and directories are reached through ctx.file_system.
int RunDialogMode(DialogBox& box, DialogServices& services, RunContext& ctx, LcdFileTable& files,
                  std::string_view start_path = {});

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
