/*
 * Reads the CSV files of a run one after another into one shared state, then reports the month
 * counts and fills the table from that state. Reports pass through a NamingReporter, which adds a
 * file name to failures that lack one. Fill must run before Describe, which takes the units from
 * the state Fill leaves.
 */
#include "lcd/lcd_csv_input.h"

#include <string>
#include <utility>

#include "platform/path_rules.h"

namespace kestrin {

namespace {

// The name of the file at `path`, without its directory.
std::string_view BareName(std::string_view path) {
  // Walks back to the last separator: dir/a.csv gives a.csv, and a path that ends in a separator
  // gives an empty name. The result is a view into `path`.
  std::size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
  return path.substr(start);
}

// Passes every report on, naming the file in a failure that names none.
class NamingReporter final : public LcdInputReporter {
 public:
  NamingReporter(LcdInputReporter& to, std::string name) : to_(to), name_(std::move(name)) {}

  Status ReadingFile(const FileNameText& entry) override { return to_.ReadingFile(entry); }
  Status HeaderLineEcho(std::string_view line_text) override {
    return to_.HeaderLineEcho(line_text);
  }
  Status SummaryLineEcho(std::string_view line_text) override {
    return to_.SummaryLineEcho(line_text);
  }
  Status Units(std::string_view station, TemperatureUnits units, bool given,
               LcdCsvLayout layout) override {
    return to_.Units(station, units, given, layout);
  }
  Status CsvFileCounts(std::string_view file_name, const LcdCsvFileCounts& counts) override {
    return to_.CsvFileCounts(file_name, counts);
  }
  Status MonthCounts(int month, const LcdCsvMonth& counts) override {
    return to_.MonthCounts(month, counts);
  }
  Status MonthLeftOut(int month, const MonthOutcome& outcome) override {
    return to_.MonthLeftOut(month, outcome);
  }
  Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) override {
    return to_.ValueFilled(value, outcome);
  }
  Status Failed(const RunFailure& failure) override {
    failure_ = failure;
    // A name already in the failure is kept. The change is made to a copy, as the failure comes in
    // const.
    if (failure_.file.trimmed().empty()) failure_.file.store(name_);
    return to_.Failed(failure_);
  }

 private:
  LcdInputReporter& to_;
  std::string name_;
  RunFailure failure_;
};

}  // namespace

Status LcdCsvInput::Fill(MonthHourTable& table, MonthOutcomes& months, LcdInputReporter& reporter) {
  months = MonthOutcomes{};
  // Set here too, because a failed open or read returns before the end of the function.
  months.has_day_counts = true;
  // Reset once, before the loop, so that the rows of several files add up in the same state.
  ResetLcdCsvState(state_);
  for (const std::string& path : paths_) {
    const std::string_view bare_name = BareName(path);
    NamingReporter named(reporter, std::string(bare_name));
    Status s = stream_.open_existing(path, path);
    if (!s.ok()) return s;
    s = named.ReadingFile(FileNameText(bare_name));
    if (s.ok()) s = ReadLcdCsv(stream_, bare_name, options_, state_, named);
    // Closed before the status is looked at, so a failed read leaves no file open.
    stream_.close_file();
    if (!s.ok()) return s;
  }
  // What follows concerns the files together, so three paths give a name like "a.csv and 2 more".
  // The test for an empty list guards front().
  std::string name(paths_.empty() ? std::string_view() : BareName(paths_.front()));
  if (paths_.size() > 1) name += " and " + std::to_string(paths_.size() - 1) + " more";
  NamingReporter named(reporter, name);
  Status s = ReportLcdCsvMonthCounts(state_, named);
  if (s.ok()) s = FillTableFromLcdCsv(state_, options_, table, months, filled_, named);
  // The CSV input counts the days behind each hour, whatever the outcome.
  months.has_day_counts = true;
  return s;
}

InputDescription LcdCsvInput::Describe() const {
  // A completed run has FM-15 rows, hence units.
  const char* units_text =
      state_.units == TemperatureUnits::kCelsius ? "degrees C converted to F" : "degrees F";
  InputDescription description;
  for (const std::string& path : paths_) {
    // Two paths read in Fahrenheit give "a.csv, b.csv (degrees F)".
    if (!description.source.empty()) description.source += ", ";
    description.source += path;
  }
  description.source += std::string(" (") + units_text + ")";
  return description;
}

}  // namespace kestrin
