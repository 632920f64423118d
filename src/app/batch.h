// The batch start: the run without the options dialog, for scripts, for
// both inputs.
//
//   kestrin --lcd-dir DIR --zone ZONE [--out-dir OUT]
//   kestrin --lcd-csv FILE [--lcd-csv FILE...] --zone ZONE [--units F|C]
//           [--min-coverage PCT] [--fill-gaps N] [--out-dir OUT]
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "lcd/lcd_ascii_input.h"
#include "run/run_driver.h"
#include "text/output_file.h"

namespace kestrin {

/// Reports how a batch run that wrote into `dir` ended and returns its exit
/// status (BatchExitStatus): writes the lines of RunSummaryLines on `err`,
/// each with a line end (a fatal I/O error, an abandoned run, or the file
/// written with the months filled and missing, the warnings of `warnings`
/// (what the input warned of), and the MOVES import warnings); the line of a
/// fatal I/O error also goes to the console.
/// REQUIRES: the outcome is not kLocked (the lock's refusal is the line).
/// A completed run that wrote its QA report names it (`report_path`, as the
/// user knows it) at the end of the first line: "; report: PATH". `place`
/// (ctx.place) adds the zone's county, the station and the pressure.
int EndBatchRun(const RunOutcome& outcome, const RunFailure& failure, const MonthHourTable& table,
                const MonthOutcomes& months, const FilledValues& filled, const std::string& dir,
                const std::string& source, OutputFile& console, std::FILE* err,
                const std::vector<std::string>* warnings = nullptr,
                std::string_view report_path = {}, const RunPlace* place = nullptr);

/// The one line that refuses `file` as an input of --lcd-csv before any
/// file is touched: not found, not a regular file, or plainly no LCD CSV
/// file (empty, compressed, UTF-16, an LCD ASCII file, semicolons); empty
/// for a file that may be one.
std::string CsvFileRefusal(FileSystem& fs, const std::string& file, const CommandLine& command);

/// The .csv files of the directory `dir` (as given), each joined to it, in
/// byte order of their names, the program's own files (KESTRIN.*) left out;
/// `listed` gets the failure to list it.
std::vector<std::string> CsvFilesOf(FileSystem& fs, const std::string& dir, Status* listed);

/// A month whose file is named in capitals would be missing without a
/// word: has `input` warn, before it reads, of the names in `directory`
/// that end in ".txt" in another letter case, which the listing passes over.
void WarnOfLcdNamesNotRead(FileSystem& fs, std::string_view directory, LcdAsciiInput& input);

/// The refusal of a directory given to --lcd-csv that holds no .csv file.
std::string NoCsvFileText(const std::string& dir);

/// Runs the batch mode for a parsed kBatch `command`: checks the zone and
/// the input (--lcd-dir: the LCD ASCII files of the directory; --lcd-csv:
/// the LCD CSV files, whose first one's directory gets the two files, or
/// the directory of --out-dir, which must exist), runs the conversion under
/// that directory's run lock (RunHoldingLock) and reports how it ended
/// (EndBatchRun). A completed run writes its QA report (KESTRIN.Report.html)
/// beside the table while it holds the lock, and the summary line names it;
/// a run that writes no table leaves the report as it was. Returns the exit
/// status: kExitUsage, after one line on `err` and with no file touched,
/// for a zone or an input refused before the run; kExitLocked, after
/// RunLockRefusalText on `err`, when another run holds the directory;
/// BatchExitStatus of the run's ending otherwise. The run's console lines
/// go to `console`; files are reached through ctx.file_system. REQUIRES:
/// command.action is kBatch.
int RunBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err);

}  // namespace kestrin
