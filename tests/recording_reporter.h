// A reporter for reader tests: records each report as one line of text, so
// that a test compares the whole sequence of what a reader said.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_input.h"

namespace kestrin::test {

class RecordingReporter final : public LcdInputReporter {
 public:
  std::vector<std::string> lines;
  RunFailure failure;  // the last Failed report

  Status ReadingFile(const FileNameText& entry) override {
    return Record("ReadingFile " + std::string(entry.trimmed()));
  }
  Status HeaderLineEcho(std::string_view line_text) override {
    return Record("HeaderLineEcho " + std::string(trimmed(line_text)));
  }
  Status SummaryLineEcho(std::string_view line_text) override {
    return Record("SummaryLineEcho " + std::string(trimmed(line_text)));
  }
  Status Units(std::string_view station, TemperatureUnits units, bool given) override {
    const char* unit = units == TemperatureUnits::kCelsius      ? "C"
                       : units == TemperatureUnits::kFahrenheit ? "F"
                                                                : "?";
    return Record("Units " + std::string(station) + " " + unit + (given ? " given" : ""));
  }
  Status MonthCounts(int month, const LcdCsvMonth& counts) override {
    return Record("MonthCounts " + std::to_string(month) + " reports " +
                  std::to_string(counts.reports) + " temperature " +
                  std::to_string(counts.temperature.used) + " humidity " +
                  std::to_string(counts.humidity.used));
  }
  Status Failed(const RunFailure& f) override {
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
