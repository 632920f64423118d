// The batch mode: the run without the options dialog, for scripts.
//
//   kestrin --lcd-dir DIR --zone ZONE
//   kestrin --lcd-csv FILE --zone ZONE [--units F|C] [--min-coverage PCT]
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "lcd/lcd_csv_reader.h"
#include "run/run_driver.h"
#include "text/output_file.h"

namespace kestrin {

/// Exit statuses of the program.
enum ExitStatus : int {
  kExitCompleted = 0,  // also a cancelled dialog, and an abandoned dialog run
  kExitUserEnded = 1,  // the user ended the program from the browse question
  kExitUsage = 2,      // bad arguments, directory not found, invalid zone
  kExitAbandoned = 3,  // batch run abandoned; the log says why
  kExitFatal = 4,      // fatal I/O error
  kExitLocked = 5,     // another run holds the directory; nothing was touched
};

inline constexpr std::int32_t kMinZoneId = 10010;
inline constexpr std::int32_t kMaxZoneId = 565000;

/// A zone identifier as typed on the command line: digits only, with a value
/// from 10010 to 565000 ("010010" and "10010" are the same zone).
bool ParseZoneArgument(std::string_view text, std::int32_t* zone);

struct CommandLine {
  enum class Action { kDialog, kHelp, kVersion, kBatch, kCsvBatch, kUsageError };
  Action action = Action::kDialog;
  std::string lcd_dir;
  std::string lcd_csv;  // for kCsvBatch: the LCD CSV file
  std::string zone_text;
  LcdCsvOptions csv_options;  // for kCsvBatch: --units, --min-coverage
  std::string error;          // for kUsageError: what is wrong, one line
};

/// Reads the arguments (without the program name). No arguments: kDialog.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string_view UsageText();
std::string_view VersionText();

/// Writes the fatal I/O error diagnostic for `failure` on the console.
void ReportFatalIoError(OutputFile& console, const Status& failure);

/// What `failure` says, in plain words for the user, starting with the file
/// and the line ("b.txt line 4: station 93823 differs from ..."). Empty for
/// Kind::kNone.
std::string DescribeRunFailure(const RunFailure& failure);

/// Reports how a batch run that wrote into `dir` ended and returns its exit
/// status, with one summary line on `err`:
/// - a fatal I/O error (kExitFatal), also on the console; where `failure`
///   tells of a text value the file cannot give, the line says where;
/// - an abandoned run (kExitAbandoned): what `failure` says, or where the
///   log is when it says nothing;
/// - a completed run (kExitCompleted): the file written, `source`, the months
///   filled and missing, followed by the MOVES import warnings.
int EndBatchRun(const Status& s, const RunFailure& failure, const MonthHourTable& table,
                const std::string& dir, const std::string& source, OutputFile& console,
                std::FILE* err);

/// Runs the batch mode for a parsed kBatch command line: checks the
/// directory and the zone (a failure writes one line on `err` and returns
/// kExitUsage with no file touched), makes the directory the run's
/// (ctx.directory), lists its LCD files, takes its run lock (TakeRunLock;
/// when another run holds it, writes RunLockRefusalText on `err` and returns
/// kExitLocked with no file touched), runs the conversion with `console` for
/// the run's console lines, releases the lock (both files are closed by
/// then), and writes a one-line summary on `err`. A directory that cannot be
/// listed is a fatal I/O error (kExitFatal); one without an LCD file is
/// refused like a missing one (kExitUsage, no file touched), with the line
/// naming the files there that may have been meant: ".txt" names in another
/// letter case, and LCD CSV files.
/// After a completed run, also writes the MOVES import warnings of the
/// table on `err` (CheckMovesImport); they change neither the output nor the
/// exit status.
/// Files and directories are reached through ctx.file_system.
int RunBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err);

/// Runs the batch mode for a parsed kCsvBatch command line: checks the zone
/// and that the file exists (a failure writes one line on `err` and returns
/// kExitUsage with no file touched), takes the run lock of the file's
/// directory as RunBatch does (kExitLocked when another run holds it),
/// converts the file into the two files of that directory
/// (RunLcdCsvConversion), and writes on `err` a one-line summary and, after a
/// completed run, the MOVES import warnings. A fatal I/O error is also
/// reported on `console`. The lock is released when both files are closed.
/// Files and directories are reached through ctx.file_system.
int RunCsvBatch(const CommandLine& command, LcdCsvRunContext& ctx, OutputFile& console,
                std::FILE* err);

}  // namespace kestrin
