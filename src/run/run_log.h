// The reporter through which an input has its records written into the run
// log "KESTRIN.Logging.CSV" and its failure onto the console. The input words
// each record; the reporter writes it whole, and a failed write is returned
// as an I/O failure of that file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lcd/lcd_input.h"
#include "lcd/month_judge.h"
#include "lcd/run_failure.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

/// What an input reports, written as the records of the run: each record
/// and free-form record into the log, the months left out and the values
/// filled in the words of month_words (the values are also kept, in
/// `filled`), and a failure as the input words it: its console lines, then
/// its log records. The failure is also kept in `failure`, for the run's
/// summary. A warning is the log record "Warning: TEXT", and is kept in
/// `warnings` for the summary lines and the report.
class RunLogReporter final : public LcdInputReporter {
 public:
  /// `log`, `console`, `failure`, `filled` and `warnings` must outlive the
  /// reporter; `filled` and `warnings` are added to.
  RunLogReporter(OutputFile& log, OutputFile& console, RunFailure& failure, FilledValues& filled,
                 std::vector<std::string>& warnings)
      : log_(log), console_(console), failure_(failure), filled_(filled), warnings_(warnings) {}

  Status Record(std::string_view line) override;
  Status FreeFormRecord(std::string_view text) override;
  /// WriteMonthLeftOutRecord.
  Status MonthLeftOut(int month, const MonthOutcome& outcome) override;
  /// WriteFilledValueRecord, and keeps the value.
  Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) override;
  /// The record "Warning: TEXT", and keeps `text`.
  Status Warning(std::string_view text) override;
  Status Failed(const RunFailure& failure) override;

 private:
  OutputFile& log_;
  OutputFile& console_;
  RunFailure& failure_;
  FilledValues& filled_;
  std::vector<std::string>& warnings_;
};

}  // namespace kestrin
