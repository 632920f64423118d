// A reporter for reader tests: records each report as one line of text, so
// that a test compares the whole sequence of what a reader said.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_read_reporter.h"

namespace kestrin::test {

class RecordingReporter final : public LcdReadReporter {
 public:
  std::vector<std::string> lines;
  LcdReadFailure failure;  // the last Failed report

  Status ReadingFile(const FileNameText& entry) override {
    return Record("ReadingFile " + std::string(entry.trimmed()));
  }
  Status HeaderLineEcho(std::string_view line_text) override {
    return Record("HeaderLineEcho " + std::string(trimmed(line_text)));
  }
  Status SummaryLineEcho(std::string_view line_text) override {
    return Record("SummaryLineEcho " + std::string(trimmed(line_text)));
  }
  Status Units(std::string_view station, TemperatureUnits units, bool given,
               LcdCsvLayout layout) override {
    const char* unit = units == TemperatureUnits::kCelsius      ? "C"
                       : units == TemperatureUnits::kFahrenheit ? "F"
                                                                : "?";
    return Record("Units " + std::string(station) + " " + unit + (given ? " given" : "") +
                  (layout == LcdCsvLayout::kOlder ? " older" : ""));
  }
  Status CsvFileCounts(std::string_view file_name, const LcdCsvFileCounts& counts) override {
    return Record("CsvFileCounts " + std::string(file_name) + " rows " +
                  std::to_string(counts.rows) + " reports " + std::to_string(counts.reports) +
                  " already read " + std::to_string(counts.already_read));
  }
  Status UnitsChecked(const UnitsCheckFigures& figures) override {
    return Record("UnitsChecked reports " + std::to_string(figures.reports) + " F " +
                  std::to_string(figures.fahrenheit_median_tenths) + " C " +
                  std::to_string(figures.celsius_median_tenths));
  }
  Status UnitsUnchecked(const LcdCsvUnitsUnchecked& u) override {
    return Record("UnitsUnchecked reports " + std::to_string(u.figures.reports) +
                  (u.units == TemperatureUnits::kCelsius ? " C" : " F") +
                  (u.given ? " given" : "") + (u.dew_point_column ? "" : " no dew point column"));
  }
  Status MonthCounts(int month, const LcdCsvMonth& counts) override {
    return Record("MonthCounts " + std::to_string(month) + " reports " +
                  std::to_string(counts.reports) + " temperature " +
                  std::to_string(counts.temperature.used) + " humidity " +
                  std::to_string(counts.humidity.used));
  }
  Status YearMonthSetAside(const LcdCsvSetAside& a) override {
    return Record("YearMonthSetAside " + std::to_string(a.month) + "/" + std::to_string(a.year) +
                  " reports " + std::to_string(a.reports) + " days " +
                  std::to_string(a.days_with_values) + " of " + std::to_string(a.days) +
                  " needed " + std::to_string(a.days_needed) + " kept " +
                  std::to_string(a.kept_year));
  }
  Status RepeatedReports(const LcdCsvRepeat& r) override {
    return Record("RepeatedReports " + r.used_file + " " + r.other_file + " " + r.date + " " +
                  r.used_values[0] + "/" + r.used_values[1] + "/" + r.used_values[2] + " " +
                  r.other_values[0] + "/" + r.other_values[1] + "/" + r.other_values[2] + " x" +
                  std::to_string(r.count));
  }
  Status MonthLeftOut(int month, const MonthOutcome& outcome) override {
    return Record("MonthLeftOut " + std::to_string(month) + " state " +
                  std::to_string(static_cast<int>(outcome.state)) + " fill-gaps " +
                  std::to_string(outcome.fill_gaps_needed));
  }
  Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) override {
    (void)outcome;
    return Record("ValueFilled " + std::to_string(value.month) + " hour " +
                  std::to_string(value.hour) +
                  (value.value == JudgedValue::kTemperature ? " temperature " : " humidity ") +
                  std::to_string(value.result));
  }
  Status Failed(const LcdReadFailure& f) override {
    failure = f;
    return Record("Failed kind " + std::to_string(static_cast<int>(f.kind)) + " file " +
                  std::string(f.file.trimmed()) + " line " + std::to_string(f.line) + " text " +
                  std::string(f.text.trimmed()));
  }

 private:
  Status Record(std::string line) {
    lines.push_back(std::move(line));
    return Status::Ok();
  }
};

}  // namespace kestrin::test
