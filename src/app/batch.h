// The batch start: the run without the options dialog, for scripts, for
// both inputs.
//
//   kestrin --lcd-dir DIR --zone ZONE
//   kestrin --lcd-csv FILE --zone ZONE [--units F|C] [--min-coverage PCT]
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
/// written with the months filled and missing and the MOVES import
/// warnings); the line of a fatal I/O error also goes to the console.
/// REQUIRES: the outcome is not kLocked (the lock's refusal is the line).
int EndBatchRun(const RunOutcome& outcome, const RunFailure& failure, const MonthHourTable& table,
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
/// (RunHoldingLock), and writes on `err` a one-line summary and, after a
/// completed run, the MOVES import warnings. A fatal I/O error is also
/// reported on `console`. The lock is released when both files are closed.
/// Files and directories are reached through ctx.file_system.
int RunCsvBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err);

}  // namespace kestrin
