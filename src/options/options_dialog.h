// The options dialog: where the user names the directory of the LCD files and
// enters the MOVES zone identifier. It returns how it ended; the program's
// entry (app/dialog_start.h) runs the conversion when the user confirmed.
#pragma once

#include <string>
#include <string_view>

#include "options/dialog_platform.h"
#include "run/run_driver.h"
#include "text/status.h"

namespace kestrin {

// Texts the dialog shows.
inline constexpr std::string_view kZonePromptText =
    "MOVES ZoneID (i.e., FIPS State/Cty Code plus '0') (Sample: 261610)";
inline constexpr std::string_view kZoneValidText = "Valid ZoneID Entry";
inline constexpr std::string_view kZoneInvalidText =
    "INVALID ZoneID. Form= XXnnn0 (FIPS Code + \"O\"). Sample 261620. Note: May require leading "
    "zero.";
inline constexpr std::string_view kDirectoryExistsText = "Directory Exists";
inline constexpr std::string_view kDirectoryNotFoundText = "Directory Not Found!!";
inline constexpr std::string_view kDirectoryTooLongText = "Directory Too Long!!";
inline constexpr std::string_view kDirectoryUnreadableText = "Directory Unreadable!!";
inline constexpr std::string_view kLcdCsvFileText = "LCD CSV File";

// The browse's file-open dialog and its question when no file was chosen.
inline constexpr std::string_view kBrowseTitle = "Open: Select File for Unit 49";
inline constexpr std::string_view kBrowseFilterDescription = "LCD ASCII Files(*.txt)";
inline constexpr std::string_view kBrowseFilterPattern = "*.txt";
inline constexpr std::string_view kBrowseCsvFilterDescription = "LCD CSV Files(*.csv)";
inline constexpr std::string_view kBrowseCsvFilterPattern = "*.csv";
inline constexpr std::string_view kNoFileCaption = "File Open Error";
inline constexpr std::string_view kNoFileText = "A File Must be Selected\r\rTerminate Program?";

/// How the options dialog ended.
enum class DialogEnding {
  kAccepted,      // OK
  kCancelled,     // Cancel, Escape, the close box, or the dialog could not be shown
  kProgramEnded,  // the user answered Yes to the browse's "Terminate Program?"
  kFatalError,    // a chosen file could not be opened, or the console failed
};

/// The outcome of ShowOptionsDialog. The LCD file names are in the run
/// context's file table, the zone in its month-hour table, and the full path
/// of the LCD directory in its `directory`.
struct RunOptions {
  bool cancelled = true;  // false only when the dialog ended with OK
  DialogEnding ending = DialogEnding::kCancelled;
  Status failure;  // for kFatalError: what failed
  // The full path of the LCD CSV file the directory box named last, when
  // its last check found one; empty when it found a directory (or nothing).
  std::string lcd_csv_file;
};

/// Shows the options dialog `box` (already loaded from its template) until
/// the user ends it.
///
/// While it is open, the user's edits and clicks do the option work in place:
/// - zone box: the first six characters are the zone identifier; a whole
///   number from 10010 to 565000 is valid and is written at once into the
///   zoneID field of every row of ctx.table (the last valid one stays when
///   the entry turns invalid).
/// - directory box: the typed directory is checked (CheckLcdDirectory; a
///   relative one is taken against the last directory found, at first the
///   process's directory) and, when it exists, becomes ctx.directory and its
///   LCD files are listed into ctx.files; a failed check leaves ctx.files
///   empty and ctx.directory as it was. A directory that can be entered but
///   not listed counts as not found: the status label reads
///   kDirectoryUnreadableText, the console line
///   "kestrin: DIR: cannot list the directory: REASON" says why, and
///   ctx.files stays empty.
///   A text that names an existing regular file whose name ends in ".csv"
///   (any letter case; a relative one taken as a directory is) is an LCD
///   CSV file instead: the status label reads kLcdCsvFileText, the check
///   counts as found, ctx.files is left empty, ctx.directory and the base of
///   relative texts stay as they were, and RunOptions::lcd_csv_file names
///   it if the dialog ends with OK.
/// - browse button: the file-open dialog, offering the LCD ASCII files
///   (selected at start), then the LCD CSV files. The chosen file's
///   directory is shown, checked and listed as for a typed one; a chosen
///   file whose name ends in ".csv" (any letter case) is shown by its full
///   path and taken as a typed LCD CSV file is. No file chosen asks
///   "Terminate Program?": Yes ends the dialog with kProgramEnded, No shows
///   the file-open dialog again. A chosen file that cannot be opened ends the
///   dialog with kFatalError.
/// OK is enabled exactly when the last directory check succeeded and the zone
/// box holds a valid zone identifier.
/// A non-empty `start_path` (the path the program was started with) is put
/// into the directory box before the dialog opens and checked as if typed:
/// the status label shows the verdict from the start, the zone box starts
/// as usual.
/// Files and directories are reached through ctx.file_system.
RunOptions ShowOptionsDialog(DialogBox& box, DialogServices& services, RunContext& ctx,
                             std::string_view start_path = {});

}  // namespace kestrin
