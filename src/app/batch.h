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

#include "app/command_line.h"
#include "app/exit_status.h"
#include "run/run_driver.h"
#include "text/output_file.h"

namespace kestrin {

/// Reports how a batch run that wrote into `dir` ended and returns its exit
/// status (BatchExitStatus): writes the lines of RunSummaryLines on `err`,
/// each with a line end (a fatal I/O error, an abandoned run, or the file
/// written with the months filled and missing and the MOVES import
/// warnings); a fatal I/O error is also reported on the console.
/// REQUIRES: the outcome is not kLocked (the lock's refusal is the line).
/// A completed run that wrote its QA report names it (`report_path`, as the
/// user knows it) at the end of the first line: "; report: PATH".
int EndBatchRun(const RunOutcome& outcome, const RunFailure& failure, const MonthHourTable& table,
                const MonthOutcomes& months, const FilledValues& filled, const std::string& dir,
                const std::string& source, OutputFile& console, std::FILE* err,
                std::string_view report_path = {});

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
/// - --out-dir: the directory must exist (otherwise one line naming it on
///   `err` and kExitUsage, no file touched); the two files go there in
///   place of the input's directory, and the run lock is taken on it.
/// Then takes the run lock of that directory (TakeRunLock; when another run
/// holds it, writes RunLockRefusalText on `err` and returns kExitLocked with
/// no file touched), runs the conversion with `console` for the run's
/// console lines, releases the lock (both files are closed by then), and
/// writes a one-line summary on `err` (EndBatchRun). After a completed run,
/// also writes the MOVES import warnings of the table on `err`
/// (CheckMovesImport); they change neither the output nor the exit status.
/// A completed run writes its QA report (KESTRIN.Report.html) beside the
/// table while it holds the lock (ReportAfterRun), and the summary line
/// names it; a run that writes no table leaves the report as it was.
/// Files and directories are reached through ctx.file_system.
int RunBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err);

}  // namespace kestrin
