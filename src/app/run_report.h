// The QA report of a run, started from the batch mode or the dialog: the
// facts of the run gathered from what the run and its reader leave in the
// run context, and the report written beside the table while the run still
// holds the directory.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_input.h"
#include "report/qa_report.h"
#include "run/run_driver.h"

namespace kestrin {

/// How a run was asked for, beyond what its input says of itself
/// (InputDescription::repeat_input): what the batch command that repeats it
/// adds.
struct RunRequest {
  /// --out-dir as given; empty: the two files go beside the input.
  std::string out_dir;
};

/// "2026-12-17 05:10:42 UTC".
std::string RunTimeText(std::chrono::system_clock::time_point when);

/// `word` as one word of a command line typed into the system's shell: as
/// it is where it holds only letters, digits and / \ . _ - : + , (and is
/// not empty), else quoted (single quotes on POSIX, a quote within written
/// '\'', double quotes on Windows).
std::string CommandWord(std::string_view word);

/// The batch command that repeats the run: "kestrin", the arguments that
/// name the input again (`input.repeat_input`), "--out-dir" with the full
/// path of the output directory when the request gave one, "--zone" with
/// the zone of the table, and the arguments of the input's options
/// (`input.repeat_options`). A word with characters a shell would take
/// apart is quoted (single quotes on POSIX, double quotes on Windows).
std::string RepeatCommandText(FileSystem& fs, const RunContext& ctx, const RunRequest& request,
                              const InputDescription& input);

/// The facts of a completed run for its report: the zone, what `input`
/// says it read (station, years, files, units), `run_time`, the version,
/// the command that repeats the run, and the summary lines (the completed
/// run's RunSummaryLines over `dir_name`, without "kestrin: ").
RunFacts FactsOfRun(const RunContext& ctx, const InputDescription& input, const RunRequest& request,
                    std::string_view dir_name, std::string_view run_time);

/// Writes KESTRIN.Report.html into the run's directory once its table is
/// written, under the same lock, to be put in place together with the
/// table and the log (RunHoldingLock's completion).
class ReportAfterRun : public RunCompletion {
 public:
  /// `dir_name` is the directory as the run's summary names it; `run_time`
  /// goes into the report (RunTimeText); `request` is how the run was asked
  /// for.
  ReportAfterRun(std::string dir_name, std::string run_time, RunRequest request)
      : dir_name_(std::move(dir_name)),
        run_time_(std::move(run_time)),
        request_(std::move(request)) {}

  /// Builds the report from ctx.table, ctx.months and what `input` read,
  /// and writes it into `file`, for ctx.directory (WriteQaReportInto).
  Status TableWritten(RunContext& ctx, const LcdInput& input, OutputFile& file) override;
  std::string_view FileName() const override { return kReportFileName; }

  /// Lets runs whose tables and month outcomes are equal but for the zone
  /// (the counties of an area served by the same months) draw the report's
  /// figures once: where `*figures` holds them they are used as they are,
  /// else they are built from this run's table and left in `*figures`.
  /// REQUIRES: every run given the same `*figures` has such a table;
  /// `figures` outlives TableWritten.
  void ShareFigures(std::optional<QaReportFigures>* figures) { shared_figures_ = figures; }

  /// Whether this run wrote the report (the run ended completed: it is in
  /// place with the table).
  bool written() const { return written_; }
  /// The report's path as the summary names it (dir_name joined with
  /// kReportFileName).
  std::string path() const;

 private:
  std::string dir_name_;
  std::string run_time_;
  RunRequest request_;
  bool written_ = false;
  std::optional<QaReportFigures>* shared_figures_ = nullptr;
};

}  // namespace kestrin
