// The options dialog: where the user names the directory of the LCD files and
// enters the MOVES zone identifier. It returns how it ended; the program's
// entry (app/dialog_start.h) runs the conversion when the user confirmed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lcd/lcd_file_table.h"
#include "options/dialog_platform.h"
#include "run/run_driver.h"
#include "text/status.h"

namespace kestrin {

// Texts the dialog shows.
inline constexpr std::string_view kZonePromptText =
    "MOVES ZoneID (i.e., FIPS State/Cty Code plus '0') (Sample: 261610)";
inline constexpr std::string_view kZoneValidText = "Valid ZoneID Entry";
/// The zone message for a valid `zone`: kZoneValidText, then the county
/// the zone names ("Valid ZoneID Entry: Polk County, IA"), or that it names
/// none ("Valid ZoneID Entry: no county (custom zone)").
std::string ZoneValidMessage(std::int32_t zone);
inline constexpr std::string_view kZoneInvalidText =
    "INVALID ZoneID. Form= XXnnn0 (FIPS Code + \"O\"). Sample 261620. Note: May require leading "
    "zero.";
inline constexpr std::string_view kDirectoryExistsText = "Directory Exists";
inline constexpr std::string_view kDirectoryNotFoundText = "Directory Not Found!!";
inline constexpr std::string_view kDirectoryTooLongText = "Directory Too Long!!";
inline constexpr std::string_view kDirectoryUnreadableText = "Directory Unreadable!!";
inline constexpr std::string_view kLcdCsvFileText = "LCD CSV File";
inline constexpr std::string_view kDirectoryLabelText = "LCD Directory";
inline constexpr std::string_view kDescriptionText =
    "Program reads the NCDC Unedited Hourly Local Climatological Data (LCD) ASCII data and "
    "converts it to MOVES Temperature/RH CSV Input Format.";
// While the directory box names an LCD CSV file, its label is kLcdCsvFileText
// and the description is this one.
inline constexpr std::string_view kCsvDescriptionText =
    "Program reads the NCDC Unedited Hourly Local Climatological Data (LCD) CSV file and "
    "converts it to MOVES Temperature/RH CSV Input Format.";
// Shown beneath the zone box while blanks around a value spoil an entry.
inline constexpr std::string_view kZoneBlanksHintText = "Remove the blanks around the ZoneID.";
inline constexpr std::string_view kDirectoryBlanksHintText =
    "Remove the blanks around the directory.";
inline constexpr std::string_view kBothBlanksHintText =
    "Remove the blanks around the directory and the ZoneID.";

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
  DialogEnding ending = DialogEnding::kCancelled;
  Status failure;  // for kFatalError: what failed
  // The full path of the LCD CSV file the directory box named last, when
  // its last check found one; empty when it found a directory (or nothing).
  std::string lcd_csv_file;
};

/// Runs the options dialog `box` (already loaded from its template)
/// modally until the user ends it, and returns how it ended. Borrows `box`,
/// `services` and `ctx` for the call; files are reached through
/// ctx.file_system.
/// While it runs, what the user enters takes effect at once: a valid zone is
/// written into the zoneID of every row of ctx.table (the last valid one
/// stays); a directory found (CheckLcdDirectory, a relative one against the
/// last found) becomes ctx.directory and its LCD files are listed into
/// `files`, and one that cannot be listed counts as not found, with the
/// reason on services.console. A failure to write the console, or to open a
/// browsed file, ends the dialog with kFatalError and `failure`.
/// kAccepted is returned only with a valid zone and a found input: a
/// directory (`lcd_csv_file` empty) or an LCD CSV file (`lcd_csv_file` its
/// full path, `files` empty, ctx.directory as it was). A non-empty
/// `start_path` is checked as if typed into the directory box.
/// A typed path of an existing ".txt" file (any letter case) is taken as
/// its directory, as a browsed file is; the box keeps the text typed.
/// While the directory box names an LCD CSV file, its label and the
/// description say so (kLcdCsvFileText, kCsvDescriptionText). The hint label
/// asks to remove the blanks around a value while they spoil it: blanks
/// before a directory that is not found, blanks before a zone, and blanks
/// around a zone that is not valid.
RunOptions ShowOptionsDialog(DialogBox& box, DialogServices& services, RunContext& ctx,
                             LcdFileTable& files, std::string_view start_path = {});

}  // namespace kestrin
