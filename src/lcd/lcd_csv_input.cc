#include "lcd/lcd_csv_input.h"

#include "platform/path_rules.h"

namespace kestrin {

namespace {

// The name of the file at `path`, without its directory.
std::string_view BareName(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
  return path.substr(start);
}

// Passes every report on, naming the file in a failure: the CSV reading
// itself does not know the file's name.
class NamingReporter final : public LcdInputReporter {
 public:
  NamingReporter(LcdInputReporter& to, std::string_view name) : to_(to), name_(name) {}

  Status ReadingFile(const FileNameText& entry) override { return to_.ReadingFile(entry); }
  Status HeaderLineEcho(std::string_view line_text) override {
    return to_.HeaderLineEcho(line_text);
  }
  Status SummaryLineEcho(std::string_view line_text) override {
    return to_.SummaryLineEcho(line_text);
  }
  Status Units(std::string_view station, TemperatureUnits units, bool given) override {
    return to_.Units(station, units, given);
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
    failure_.file.store(name_);
    return to_.Failed(failure_);
  }

 private:
  LcdInputReporter& to_;
  std::string_view name_;
  RunFailure failure_;
};

}  // namespace

Status LcdCsvInput::Fill(MonthHourTable& table, MonthOutcomes& months, LcdInputReporter& reporter) {
  months = MonthOutcomes{};
  months.has_day_counts = true;
  state_ = LcdCsvState{};
  const std::string_view bare_name = BareName(path_);
  NamingReporter named(reporter, bare_name);
  Status s = stream_.open_existing(path_, path_);
  if (!s.ok()) return s;
  s = named.ReadingFile(FileNameText(bare_name));
  if (s.ok()) s = ReadLcdCsv(stream_, options_, state_, named);
  stream_.close_file();
  if (s.ok()) s = ReportLcdCsvMonthCounts(state_, named);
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
  description.source = path_ + " (" + units_text + ")";
  return description;
}

}  // namespace kestrin
