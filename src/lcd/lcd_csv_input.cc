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
class NamingReporter final : public LcdReadReporter {
 public:
  // `set_aside`, where given, gathers the station pressures of the year
  // months set aside, which the run's mean leaves out.
  NamingReporter(LcdReadReporter& to, std::string name, StationPressureSums* set_aside = nullptr)
      : to_(to), name_(std::move(name)), set_aside_(set_aside) {}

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
  Status UnitsChecked(const UnitsCheckFigures& figures) override {
    return to_.UnitsChecked(figures);
  }
  Status UnitsUnchecked(const LcdCsvUnitsUnchecked& unchecked) override {
    return to_.UnitsUnchecked(unchecked);
  }
  Status MonthCounts(int month, const LcdCsvMonth& counts) override {
    return to_.MonthCounts(month, counts);
  }
  Status YearMonthSetAside(const LcdCsvSetAside& set_aside) override {
    if (set_aside_ != nullptr) {
      set_aside_->sum += set_aside.pressure.sum;
      set_aside_->used += set_aside.pressure.used;
      set_aside_->suspect += set_aside.pressure.suspect;
    }
    return to_.YearMonthSetAside(set_aside);
  }
  Status RepeatedReports(const LcdCsvRepeat& repeat) override {
    return to_.RepeatedReports(repeat);
  }
  Status MonthLeftOut(int month, const MonthOutcome& outcome) override {
    return to_.MonthLeftOut(month, outcome);
  }
  Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) override {
    return to_.ValueFilled(value, outcome);
  }
  Status Failed(const LcdReadFailure& failure) override {
    failure_ = failure;
    if (failure_.file.trimmed().empty()) failure_.file.store(name_);
    return to_.Failed(failure_);
  }

 private:
  LcdReadReporter& to_;
  std::string name_;
  StationPressureSums* set_aside_;
  LcdReadFailure failure_;
};

}  // namespace

Status LcdCsvInput::Fill(MonthHourTable& table, MonthOutcomes& months, LcdInputReporter& reporter) {
  LcdWordingReporter words(reporter);
  return Read(table, months, words);
}

Status LcdCsvInput::Read(MonthHourTable& table, MonthOutcomes& months, LcdReadReporter& reporter) {
  months = MonthOutcomes{};
  months.has_day_counts = true;
  ResetLcdCsvState(state_);
  set_aside_pressure_ = StationPressureSums{};
  files_read_.clear();
  for (const std::string& path : paths_) {
    const std::string_view bare_name = BareName(path);
    NamingReporter named(reporter, std::string(bare_name));
    Status s = stream_.open_existing(path, path);
    if (!s.ok()) return s;
    s = named.ReadingFile(FileNameText(bare_name));
    if (s.ok()) s = ReadLcdCsv(stream_, bare_name, options_, state_, named);
    stream_.close_file();
    if (!s.ok()) return s;
    const LcdCsvFileCounts& counts = state_.file;
    files_read_.push_back({std::string(bare_name), counts.reports,
                           std::string(counts.first_date.trimmed()),
                           std::string(counts.last_date.trimmed())});
  }
  for (const LcdCsvRepeat& repeat : state_.repeats) {
    Status s = reporter.RepeatedReports(repeat);
    if (!s.ok()) return s;
  }
  std::string name(paths_.empty() ? std::string_view() : BareName(paths_.front()));
  if (paths_.size() > 1) name += " and " + std::to_string(paths_.size() - 1) + " more";
  NamingReporter named(reporter, name, &set_aside_pressure_);
  Status s = CheckLcdCsvUnits(state_, named);
  if (s.ok()) s = ReportLcdCsvMonthCounts(state_, named);
  if (s.ok()) s = FillTableFromLcdCsv(state_, options_, table, months, filled_, named);
  // The CSV input counts the days behind each hour, whatever the outcome.
  months.has_day_counts = true;
  return s;
}

namespace {

// hPa per inch of mercury (at 0 degrees C and standard gravity).
constexpr double kHectopascalsPerInchOfMercury = 33.8638866667;

// The pressures of the run's reports, less those of the year months set
// aside: the mean rests on the reports that gave the table.
StationPressureFacts DescribePressure(const LcdCsvState& state,
                                      const StationPressureSums& set_aside) {
  StationPressureFacts p;
  StationPressureSums sums = state.pressure;
  sums.sum -= set_aside.sum;
  sums.used -= set_aside.used;
  sums.suspect -= set_aside.suspect;
  p.reports = sums.used;
  p.suspect = sums.suspect;
  if (!sums.column) {
    p.not_available = "the file has no station pressure column";
  } else if (sums.used == 0) {
    p.not_available = "no FM-15 report of the file gives a station pressure";
  } else {
    p.available = true;
    p.mean_inhg = sums.sum / static_cast<double>(sums.used);
    // Version 2 (a GHCN identifier) gives hectopascals; the first CSV
    // version and the older layout inches of mercury.
    if (state.layout == LcdCsvLayout::kCurrent &&
        UnitsOfStation(state.station.trimmed()) == TemperatureUnits::kCelsius) {
      p.mean_inhg /= kHectopascalsPerInchOfMercury;
    }
  }
  return p;
}

}  // namespace

InputDescription LcdCsvInput::Describe() const {
  // A completed run has FM-15 rows, hence units.
  const char* units_text =
      state_.units == TemperatureUnits::kCelsius ? "degrees C converted to F" : "degrees F";
  std::string source;
  for (const std::string& path : paths_) source += (source.empty() ? "" : ", ") + path;
  InputDescription d;
  d.source = source + " (" + units_text + ")";
  d.station_id = std::string(state_.station.trimmed());
  d.station_name = std::string(state_.description.name.trimmed());
  d.latitude = std::string(state_.description.latitude.trimmed());
  d.longitude = std::string(state_.description.longitude.trimmed());
  d.elevation = std::string(state_.description.elevation.trimmed());
  d.position_from = "the file";
  for (int i = 0; i < state_.year_count; ++i) {
    d.years.push_back(state_.years[static_cast<std::size_t>(i)].year);
  }
  d.units = state_.units == TemperatureUnits::kCelsius ? "degrees C, converted to degrees F"
                                                       : "degrees F";
  d.files = files_read_;
  d.pressure = DescribePressure(state_, set_aside_pressure_);
  for (int m = 1; m <= kMonths; ++m) {
    const LcdCsvMonth& month = state_.months[static_cast<std::size_t>(m - 1)];
    if (month.reports == 0) continue;
    const auto counts = [](const ValueCounts& c) {
      return InputValueCounts{c.used, c.suspect, c.missing};
    };
    d.month_reports.push_back(
        {m, month.reports, counts(month.temperature), counts(month.humidity)});
  }
  if (state_.units != TemperatureUnits::kUnknown) d.units_check = state_.units_check.Figures();
  for (const std::string& path : paths_) {
    std::string full;
    if (!fs_.FullPath(path, &full).ok()) full = path;
    d.repeat_input.insert(d.repeat_input.end(), {"--lcd-csv", full});
  }
  if (options_.units == TemperatureUnits::kFahrenheit) d.repeat_options = {"--units", "F"};
  if (options_.units == TemperatureUnits::kCelsius) d.repeat_options = {"--units", "C"};
  d.repeat_options.insert(d.repeat_options.end(),
                          {"--min-coverage", std::to_string(options_.min_coverage_percent)});
  if (options_.fill_gaps > 0) {
    d.repeat_options.insert(d.repeat_options.end(),
                            {"--fill-gaps", std::to_string(options_.fill_gaps)});
  }
  d.min_coverage_percent = options_.min_coverage_percent;
  d.fill_gaps = options_.fill_gaps;
  return d;
}

}  // namespace kestrin
