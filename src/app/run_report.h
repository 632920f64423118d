// The QA report of a run, started from the batch mode or the dialog: the
// facts of the run gathered from what the run and its reader leave in the
// run context, and the report written beside the table while the run still
// holds the directory.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "moves/month_outcome.h"
#include "report/qa_report.h"
#include "run/run_driver.h"

namespace kestrin {

/// What the summary calls the input of a run: "12 file(s)" for the ASCII
/// files, the CSV file as the user named it and its units otherwise
/// (`ctx` after the run).
std::string RunSourceText(const RunContext& ctx, const RunInput& input);

/// How each month of the table in `ctx` came out, from the table and what
/// the reader left: for CSV input the reports and the days with a used
/// value of each hour, judged against the coverage rule of `input`; for
/// ASCII input only which months were written.
MonthOutcomes OutcomesOfRun(const RunContext& ctx, const RunInput& input);

/// "2026-12-17 05:10:42 UTC".
std::string RunTimeText(std::chrono::system_clock::time_point when);

/// The batch command that repeats the run of `input` over `ctx` (zone as
/// the table holds it): the full path of the directory or of the CSV file,
/// and the CSV options as given. A path with characters a shell would take
/// apart is quoted (single quotes on POSIX, double quotes on Windows).
std::string RepeatCommandText(FileSystem& fs, const RunContext& ctx, const RunInput& input);

/// The facts of a completed run for its report: the zone, the station and
/// year from the reader's state, the input files, `run_time`, the version,
/// the command that repeats the run, and the summary lines (the completed
/// run's RunSummaryLines over `dir_name`, without "kestrin: ").
RunFacts FactsOfRun(const RunContext& ctx, const RunInput& input, std::string_view dir_name,
                    std::string_view run_time);

/// Writes KESTRIN.Report.html into the run's directory once its table is
/// written, under the same lock (RunHoldingLock's completion).
class ReportAfterRun : public RunCompletion {
 public:
  /// `dir_name` is the directory as the run's summary names it; `run_time`
  /// goes into the report (RunTimeText).
  ReportAfterRun(std::string dir_name, std::string run_time)
      : dir_name_(std::move(dir_name)), run_time_(std::move(run_time)) {}

  Status TableWritten(RunContext& ctx, const RunInput& input) override;

  /// Whether the report was written by this run.
  bool written() const { return written_; }
  /// The report's path as the summary names it (dir_name joined with
  /// kReportFileName).
  std::string path() const;

 private:
  std::string dir_name_;
  std::string run_time_;
  bool written_ = false;
};

}  // namespace kestrin
