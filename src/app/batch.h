// The batch start: the run without the options dialog, for scripts, for
// both inputs.
//
//   kestrin --lcd-dir DIR --zone ZONE
//   kestrin --lcd-csv FILE [--lcd-csv FILE...] --zone ZONE [--units F|C]
//           [--min-coverage PCT] [--fill-gaps N]
#pragma once

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "run/run_driver.h"
#include "text/output_file.h"

namespace kestrin {

/// Reports how a batch run that wrote into `dir` ended and returns its exit
/// status (BatchExitStatus): writes the lines of RunSummaryLines on `err`,
/// each with a line end (a fatal I/O error, an abandoned run, or the file
/// written with the months filled and missing, the warnings of `warnings`
/// and the MOVES import warnings); the line of a fatal I/O error also goes
/// to the console.
/// REQUIRES: the outcome is not kLocked (the lock's refusal is the line).
int EndBatchRun(const RunOutcome& outcome, const RunFailure& failure, const MonthHourTable& table,
                const MonthOutcomes& months, const FilledValues& filled, const std::string& dir,
                const std::string& source, OutputFile& console, std::FILE* err,
                const RunWarnings* warnings = nullptr);

/// Runs the batch mode for a parsed kBatch command line, whose input is the
/// LCD ASCII files of --lcd-dir or the LCD CSV file of --lcd-csv. Checks the
/// zone, then the input (a failure writes one line on `err` and returns
/// kExitUsage with no file touched):
/// - --lcd-dir: the directory must exist; it becomes the run's
///   (ctx.directory) and its LCD files are listed. A directory that cannot
///   be listed is a fatal I/O error (kExitFatal); one without an LCD file is
///   refused like a missing one, with the line naming the files there that
///   may have been meant: ".txt" names in another letter case, and LCD CSV
///   files. The run reads them (LcdAsciiInput).
/// - --lcd-csv: the file must exist; the two files go into its directory.
///   The run reads it (LcdCsvInput, with --units and --min-coverage).
/// Then takes the run lock of that directory (TakeRunLock; when another run
/// holds it, writes RunLockRefusalText on `err` and returns kExitLocked with
/// no file touched), runs the conversion with `console` for the run's
/// console lines, releases the lock (both files are closed by then), and
/// writes a one-line summary on `err` (EndBatchRun). After a completed run,
/// also writes the MOVES import warnings of the table on `err`
/// (CheckMovesImport); they change neither the output nor the exit status.
/// Files and directories are reached through ctx.file_system.
int RunBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err);

}  // namespace kestrin
