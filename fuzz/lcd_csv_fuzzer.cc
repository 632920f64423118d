// Fuzz target: LCD CSV files through the CSV field reader, the reading of
// the observations and the filling of the month-hour table.
//
// The input is the CSV file. Checked besides crashes: the field reader ends
// after at most one field per byte (plus one), keeps at most its capacity
// of characters, and a table filled from a file holds finite numbers that
// every row shows without asterisks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz_check.h"
#include "lcd/csv_stream.h"
#include "lcd/lcd_csv_reader.h"
#include "memory_file.h"
#include "moves/month_hour_table.h"
#include "run/run_log.h"
#include "text/output_file.h"

namespace {

struct Scratch {
  MemoryFile csv;
  kestrin::CsvStream stream{kestrin::SystemFileSystem()};
  kestrin::OutputFile log{kestrin::SystemFileSystem()};
  kestrin::LcdCsvState state;
  kestrin::MonthHourTable table;
  kestrin::RunFailure failure;

  Scratch() {
    FUZZ_CHECK(
        log.open_for_writing("/dev/null", "log", kestrin::OutputFile::Flush::kEachLine).ok());
  }
};

void CheckFields(Scratch& s, std::size_t size) {
  FUZZ_CHECK(s.stream.open_existing(s.csv.path(), "fuzz.csv").ok());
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

void CheckConversion(Scratch& s, kestrin::TemperatureUnits units, int coverage) {
  s.state = kestrin::LcdCsvState{};
  s.table = kestrin::MonthHourTable{};
  FUZZ_CHECK(s.stream.open_existing(s.csv.path(), "fuzz.csv").ok());
  kestrin::LcdCsvOptions options;
  options.units = units;
  options.min_coverage_percent = coverage;
  kestrin::RunLogReporter reporter(s.log, s.log, s.failure);
  kestrin::Status status = kestrin::ReadLcdCsv(s.stream, options, s.state, reporter);
  s.stream.close_file();
  FUZZ_CHECK(!status.io_error());
  if (!status.ok()) return;
  // The units check reads every report once; its medians are tenths of a
  // point from 0 to 100, or -1 without a report.
  const kestrin::UnitsCheckFigures figures = s.state.units_check.Figures();
  for (const std::int32_t median :
       {figures.fahrenheit_median_tenths, figures.celsius_median_tenths}) {
    FUZZ_CHECK(figures.reports == 0 ? median == -1 : median >= 0 && median <= 1000);
  }
  status = kestrin::CheckLcdCsvUnits(s.state, reporter);
  FUZZ_CHECK(!status.io_error());
  if (!status.ok()) return;
  FUZZ_CHECK(kestrin::ReportLcdCsvMonthCounts(s.state, reporter).ok());
  status = kestrin::FillTableFromLcdCsv(s.state, coverage, s.table, reporter);
  FUZZ_CHECK(!status.io_error());
  char buffer[kestrin::kMovesRowMax];
  for (const kestrin::MonthHourRow& row : s.table.rows) {
    FUZZ_CHECK(std::isfinite(row.temperature));
    FUZZ_CHECK(std::isfinite(row.rel_humidity));
    const std::string_view text = kestrin::FormatMovesCsvRow(row, buffer);
    FUZZ_CHECK(text.size() < sizeof buffer);
    FUZZ_CHECK(text.find('*') == std::string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto scratch = std::make_unique<Scratch>();
  Scratch& s = *scratch;
  s.csv.Store(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckFields(s, size);
  // Units from the station, and forced; the default coverage, and none.
  CheckConversion(s, kestrin::TemperatureUnits::kUnknown, 75);
  CheckConversion(
      s,
      size % 2 == 0 ? kestrin::TemperatureUnits::kCelsius : kestrin::TemperatureUnits::kFahrenheit,
      0);
  return 0;
}
