// Fuzz target: LCD CSV files through the CSV field reader, the reading of
// the observations and the filling of the month-hour table.
//
// The input is the CSV file. Checked besides crashes: the field reader ends
// after at most one field per byte (plus one), keeps at most its capacity
// of characters, a table filled from a file holds finite numbers that every
// row shows without asterisks, and the file read twice in one run (as two
// files that overlap wholly) gives the same table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_read_reporter.h"
#include "memory_file_system.h"
#include "moves/month_hour_table.h"
#include "run/run_log.h"
#include "text/csv_stream.h"
#include "text/output_file.h"

namespace {

struct Scratch {
  // The CSV file and the log live in memory.
  kestrin::test::MemoryFileSystem fs;
  kestrin::CsvStream stream{fs};
  kestrin::OutputFile log{fs};
  kestrin::LcdCsvState state;
  kestrin::MonthHourTable table;
  kestrin::MonthHourTable twice_table;
  kestrin::RunFailure failure;
  kestrin::MonthOutcomes outcomes;
  kestrin::FilledValues filled;
  kestrin::FilledValues reported;  // as the run's reporter keeps them
  std::vector<std::string> warnings;
  kestrin::MonthOutcomes twice_outcomes;
  kestrin::FilledValues twice_filled;

  Scratch() {
    FUZZ_CHECK(log.open_for_writing("out/log", "log", kestrin::OutputFile::Flush::kEachLine).ok());
  }
};

void CheckFields(Scratch& s, std::size_t size) {
  FUZZ_CHECK(s.stream.open_existing("in/fuzz.csv", "fuzz.csv").ok());
  std::size_t fields = 0;
  for (;;) {
    kestrin::CsvField field;
    const kestrin::ReadResult r = s.stream.read_field(&field);
    if (r != kestrin::ReadResult::ok) {
      // A regular file fails only by ending inside a quoted field.
      if (r == kestrin::ReadResult::error) FUZZ_CHECK(s.stream.unclosed_quote());
      break;
    }
    ++fields;
    FUZZ_CHECK(fields <= size + 1);
    FUZZ_CHECK(field.text.size() <= kestrin::CsvStream::kFieldCapacity);
    FUZZ_CHECK(s.stream.record_line() >= 1);
  }
  s.stream.close_file();
}

// Reads the input `times` times over, as that many files of one run, into
// s.state and fills `table`, `outcomes` and `filled` from it. Returns how
// the run would end.
kestrin::Status Convert(Scratch& s, const kestrin::LcdCsvOptions& options, int times,
                        kestrin::MonthHourTable& table, kestrin::MonthOutcomes& outcomes,
                        kestrin::FilledValues& filled) {
  kestrin::ResetLcdCsvState(s.state);
  table = kestrin::MonthHourTable{};
  s.reported.count = 0;
  s.warnings.clear();
  kestrin::RunLogReporter run_reporter(s.log, s.log, s.failure, s.reported, s.warnings);
  kestrin::LcdWordingReporter reporter(run_reporter);
  kestrin::Status status;
  for (int i = 0; i < times && status.ok(); ++i) {
    FUZZ_CHECK(s.stream.open_existing("in/fuzz.csv", "fuzz.csv").ok());
    status = kestrin::ReadLcdCsv(s.stream, "fuzz.csv", options, s.state, reporter);
    s.stream.close_file();
    FUZZ_CHECK(!status.io_error());
  }
  if (!status.ok()) return status;
  // The units check reads every report once; its medians are tenths of a
  // point from 0 to 100, or -1 without a report.
  const kestrin::UnitsCheckFigures figures = s.state.units_check.Figures();
  for (const std::int32_t median :
       {figures.fahrenheit_median_tenths, figures.celsius_median_tenths}) {
    FUZZ_CHECK(figures.reports == 0 ? median == -1 : median >= 0 && median <= 1000);
  }
  status = kestrin::CheckLcdCsvUnits(s.state, reporter);
  FUZZ_CHECK(!status.io_error());
  if (!status.ok()) return status;
  FUZZ_CHECK(kestrin::ReportLcdCsvMonthCounts(s.state, reporter).ok());
  status = kestrin::FillTableFromLcdCsv(s.state, options, table, outcomes, filled, reporter);
  FUZZ_CHECK(!status.io_error());
  // Abandoned exactly when no month was written.
  FUZZ_CHECK(status.ok() == (kestrin::MonthsWritten(outcomes) > 0));
  // Every value filled was reported, once.
  FUZZ_CHECK(s.reported.count == filled.count);
  return status;
}

void CheckConversion(Scratch& s, kestrin::TemperatureUnits units, int coverage, int fill_gaps) {
  kestrin::LcdCsvOptions options;
  options.units = units;
  options.min_coverage_percent = coverage;
  options.fill_gaps = fill_gaps;
  const kestrin::Status once = Convert(s, options, 1, s.table, s.outcomes, s.filled);
  if (!once.ok()) return;
  char buffer[kestrin::kMovesRowMax];
  for (const kestrin::MonthHourRow& row : s.table.rows) {
    FUZZ_CHECK(std::isfinite(row.temperature));
    FUZZ_CHECK(std::isfinite(row.rel_humidity));
    const std::string_view text = kestrin::FormatMovesCsvRow(row, buffer);
    FUZZ_CHECK(text.size() < sizeof buffer);
    FUZZ_CHECK(text.find('*') == std::string_view::npos);
  }
  // A file given twice (two downloads that overlap wholly) repeats every
  // report: the second reading adds nothing, so the run ends the same way
  // with the same table.
  const kestrin::Status twice =
      Convert(s, options, 2, s.twice_table, s.twice_outcomes, s.twice_filled);
  FUZZ_CHECK(twice.ok() == once.ok() && twice.abandoned() == once.abandoned());
  for (std::size_t i = 0; i < s.table.rows.size(); ++i) {
    const kestrin::MonthHourRow& a = s.table.rows[i];
    const kestrin::MonthHourRow& b = s.twice_table.rows[i];
    FUZZ_CHECK(a.month_id == b.month_id && a.hour_id == b.hour_id);
    FUZZ_CHECK(a.temperature == b.temperature && a.rel_humidity == b.rel_humidity);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto scratch = std::make_unique<Scratch>();
  Scratch& s = *scratch;
  s.fs.AddFile("in/fuzz.csv", std::string_view(reinterpret_cast<const char*>(data), size));
  s.fs.AddFile("out/log", "");  // the log of the last input only
  CheckFields(s, size);
  // Units from the station, and forced; the default coverage without
  // filling, and none with runs of up to 1 to 3 hours filled.
  CheckConversion(s, kestrin::TemperatureUnits::kUnknown, 75, 0);
  CheckConversion(
      s,
      size % 2 == 0 ? kestrin::TemperatureUnits::kCelsius : kestrin::TemperatureUnits::kFahrenheit,
      0, 1 + static_cast<int>(size % 3));
  return 0;
}
