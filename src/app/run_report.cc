#include "app/run_report.h"

#include <bit>
#include <utility>

#include "app/command_line.h"
#include "platform/path_rules.h"
#include "run/run_summary.h"

namespace kestrin {

namespace {

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string DateText(const LcdDate& d) {
  if (d.year == 0) return {};
  return std::to_string(d.year) + "-" + TwoDigits(d.month) + "-" + TwoDigits(d.day);
}

std::string ZoneText(const MonthHourTable& table) {
  const std::string digits = std::to_string(table.rows[0].zone_id);
  return digits.size() < 6 ? std::string(6 - digits.size(), '0') + digits : digits;
}

// `path` as one word of a command line.
std::string Quoted(std::string_view path) {
  bool plain = !path.empty();
  for (const char c : path) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '\\' || c == '.' || c == '_' || c == '-' || c == ':' ||
                      c == '+' || c == ',';
    plain = plain && safe;
  }
  if (plain) return std::string(path);
#ifdef _WIN32
  return "\"" + std::string(path) + "\"";
#else
  std::string quoted = "'";
  for (const char c : path) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
#endif
}

}  // namespace

std::string RunSourceText(const RunContext& ctx, const RunInput& input) {
  if (input.kind == RunInput::Kind::kLcdFiles) return std::to_string(ctx.files.count) + " file(s)";
  const char* units_text =
      ctx.csv_state.units == TemperatureUnits::kCelsius ? "degrees C converted to F" : "degrees F";
  return input.csv_path + " (" + units_text + ")";
}

MonthOutcomes OutcomesOfRun(const RunContext& ctx, const RunInput& input) {
  MonthOutcomes outcomes;
  const bool csv = input.kind == RunInput::Kind::kLcdCsvFile;
  outcomes.has_day_counts = csv;
  for (int m = 1; m <= kMonths; ++m) {
    MonthOutcome& o = outcomes.month(m);
    const bool written = ctx.table.row(m, 1).month_id == m;
    o.state = written ? MonthOutcome::State::kWritten : MonthOutcome::State::kNoData;
    if (!csv) continue;
    const LcdCsvMonth& month = ctx.csv_state.months[static_cast<std::size_t>(m - 1)];
    o.reports = month.reports;
    if (month.reports == 0) continue;
    if (!written) o.state = MonthOutcome::State::kShort;
    o.days_possible = DaysInMonth(ctx.csv_state.year, m);
    // The coverage rule: days * 100 >= percent * days of the month, and at
    // least one day.
    const int percent = input.csv_options.min_coverage_percent;
    o.days_needed = (percent * o.days_possible + 99) / 100;
    if (o.days_needed < 1) o.days_needed = 1;
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const auto at = static_cast<std::size_t>(h - 1);
      o.hours[at].temperature_days = std::popcount(month.temperature_hours[at].days);
      o.hours[at].humidity_days = std::popcount(month.humidity_hours[at].days);
    }
  }
  return outcomes;
}

std::string RunTimeText(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto seconds_now = floor<seconds>(when);
  const auto day = floor<days>(seconds_now);
  const year_month_day ymd(day);
  const hh_mm_ss<seconds> time(seconds_now - day);
  return std::to_string(static_cast<int>(ymd.year())) + "-" +
         TwoDigits(static_cast<int>(static_cast<unsigned>(ymd.month()))) + "-" +
         TwoDigits(static_cast<int>(static_cast<unsigned>(ymd.day()))) + " " +
         TwoDigits(static_cast<int>(time.hours().count())) + ":" +
         TwoDigits(static_cast<int>(time.minutes().count())) + ":" +
         TwoDigits(static_cast<int>(time.seconds().count())) + " UTC";
}

std::string RepeatCommandText(FileSystem& fs, const RunContext& ctx, const RunInput& input) {
  const std::string zone = ZoneText(ctx.table);
  if (input.kind == RunInput::Kind::kLcdFiles) {
    return "kestrin --lcd-dir " + Quoted(WithoutFinalSeparator(ctx.directory)) + " --zone " + zone;
  }
  std::string file;
  if (!fs.FullPath(input.csv_path, &file).ok()) file = input.csv_path;
  std::string command = "kestrin --lcd-csv " + Quoted(file) + " --zone " + zone;
  if (input.csv_options.units == TemperatureUnits::kFahrenheit) command += " --units F";
  if (input.csv_options.units == TemperatureUnits::kCelsius) command += " --units C";
  command += " --min-coverage " + std::to_string(input.csv_options.min_coverage_percent);
  return command;
}

RunFacts FactsOfRun(const RunContext& ctx, const RunInput& input, std::string_view dir_name,
                    std::string_view run_time) {
  RunFacts facts;
  facts.zone = ZoneText(ctx.table);
  if (input.kind == RunInput::Kind::kLcdFiles) {
    facts.input = RunFacts::Input::kLcdFiles;
    facts.station_id = std::to_string(ctx.reader.identity.wban);
    facts.station_name = std::string(ctx.reader.identity.city.trimmed());
    facts.years = std::to_string(ctx.reader.identity.year);
    for (int i = 1; i <= ctx.files.count && i <= kMaxLcdFiles; ++i) {
      facts.files.push_back({std::string(ctx.files.entry(i).trimmed()), -1, {}, {}});
    }
  } else {
    const LcdCsvState& state = ctx.csv_state;
    facts.input = RunFacts::Input::kLcdCsvFile;
    facts.station_id = std::string(state.station.trimmed());
    facts.station_name = std::string(state.description.name.trimmed());
    facts.latitude = std::string(state.description.latitude.trimmed());
    facts.longitude = std::string(state.description.longitude.trimmed());
    facts.elevation = std::string(state.description.elevation.trimmed());
    facts.years = std::to_string(state.year);
    facts.units = state.units == TemperatureUnits::kCelsius ? "degrees C, converted to degrees F"
                                                            : "degrees F";
    facts.min_coverage_percent = input.csv_options.min_coverage_percent;
    std::int64_t reports = 0;
    for (const LcdCsvMonth& month : state.months) reports += month.reports;
    const std::string_view path = input.csv_path;
    std::size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    facts.files.push_back({std::string(path.substr(start)), reports, DateText(state.first_report),
                           DateText(state.last_report)});
  }
  facts.run_time = std::string(run_time);
  std::string version(VersionText());
  while (!version.empty() && version.back() == '\n') version.pop_back();
  facts.version = version;
  facts.command = RepeatCommandText(ctx.file_system, ctx, input);
  const RunOutcome completed{RunOutcome::Ending::kCompleted, Status::Ok()};
  for (std::string line :
       RunSummaryLines(completed, ctx.failure, ctx.table, dir_name, RunSourceText(ctx, input))) {
    if (line.starts_with(kProgramTag)) line.erase(0, kProgramTag.size());
    facts.summary_lines.push_back(std::move(line));
  }
  return facts;
}

Status ReportAfterRun::TableWritten(RunContext& ctx, const RunInput& input) {
  const RunFacts facts = FactsOfRun(ctx, input, dir_name_, run_time_);
  const std::string page = BuildQaReport(facts, ctx.table, OutcomesOfRun(ctx, input));
  Status s = WriteQaReport(ctx.file_system, ctx.directory, ctx.display_directory, page);
  written_ = s.ok();
  return s;
}

std::string ReportAfterRun::path() const { return JoinPath(dir_name_, kReportFileName); }

}  // namespace kestrin
