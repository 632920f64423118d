#include "app/run_report.h"

#include <algorithm>
#include <utility>

#include "app/command_line.h"
#include "moves/zone_id.h"
#include "platform/path_rules.h"
#include "run/run_summary.h"

namespace kestrin {

namespace {

// Appended piece by piece: g++ 12 at -O2 warns wrongly (-Wrestrict) on a
// literal + string temporary.
std::string TwoDigits(int n) {
  std::string text = n < 10 ? "0" : "";
  text += std::to_string(n);
  return text;
}

std::string ZoneText(const MonthHourTable& table) { return ZoneIdDigits(table.rows[0].zone_id); }

}  // namespace

std::string CommandWord(std::string_view word) {
  bool plain = !word.empty();
  for (const char c : word) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '\\' || c == '.' || c == '_' || c == '-' || c == ':' ||
                      c == '+' || c == ',';
    plain = plain && safe;
  }
  if (plain) return std::string(word);
#ifdef _WIN32
  return "\"" + std::string(word) + "\"";
#else
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
#endif
}

namespace {

// What the reader counted and filled: the reports of each month and the
// units check as the input describes them, and the values filled as the run
// kept them.
void AddReadFigures(const RunContext& ctx, const InputDescription& input, RunFacts& facts) {
  for (const InputMonthReports& m : input.month_reports) {
    facts.month_counts.push_back(
        {m.month,
         m.reports,
         {m.temperature.used, m.temperature.suspect, m.temperature.missing},
         {m.humidity.used, m.humidity.suspect, m.humidity.missing}});
  }
  facts.units_check = input.units_check;
  facts.filled.assign(ctx.filled.values.begin(), ctx.filled.values.begin() + ctx.filled.count);
}

}  // namespace

std::string RunTimeText(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Rounding down, not towards zero, keeps the time of day within 0 to 86399 seconds before 1970
  // too: one second before the epoch is day -1 at 23:59:59.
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

std::string RepeatCommandText(FileSystem& fs, const RunContext& ctx, const RunRequest& request,
                              const InputDescription& input) {
  std::string command = "kestrin";
  for (const std::string& word : input.repeat_input) {
    command += ' ';
    command += CommandWord(word);
  }
  if (!request.out_dir.empty()) {
    std::string full;
    if (!fs.FullPath(request.out_dir, &full).ok()) full = request.out_dir;
    command += " --out-dir ";
    command += CommandWord(WithoutFinalSeparator(full));
  }
  command += " --zone " + ZoneText(ctx.table);
  for (const std::string& word : input.repeat_options) {
    command += ' ';
    command += CommandWord(word);
  }
  return command;
}

RunFacts FactsOfRun(const RunContext& ctx, const InputDescription& input, const RunRequest& request,
                    std::string_view dir_name, std::string_view run_time) {
  RunFacts facts;
  facts.zone = ZoneText(ctx.table);
  facts.station_id = input.station_id;
  facts.station_name = input.station_name;
  facts.latitude = input.latitude;
  facts.longitude = input.longitude;
  facts.elevation = input.elevation;
  std::vector<int> years = input.years;
  std::sort(years.begin(), years.end());
  for (const int year : years) {
    facts.years += (facts.years.empty() ? "" : ", ") + std::to_string(year);
  }
  facts.units = input.units;
  facts.min_coverage_percent = input.min_coverage_percent;
  facts.fill_gaps = input.fill_gaps;
  for (const InputFileFacts& f : input.files) {
    facts.files.push_back({f.name, f.reports, f.first_date, f.last_date});
  }
  AddReadFigures(ctx, input, facts);
  facts.run_time = std::string(run_time);
  std::string version(VersionText());
  while (!version.empty() && version.back() == '\n') version.pop_back();
  facts.version = version;
  facts.command = RepeatCommandText(ctx.file_system, ctx, request, input);
  facts.place = ctx.place;
  const RunOutcome completed{RunOutcome::Ending::kCompleted, Status::Ok()};
  for (std::string line : RunSummaryLines(completed, ctx.failure, ctx.table, ctx.months, ctx.filled,
                                          dir_name, input.source, &ctx.warnings, &ctx.place)) {
    if (line.starts_with(kProgramTag)) line.erase(0, kProgramTag.size());
    facts.summary_lines.push_back(std::move(line));
  }
  return facts;
}

Status ReportAfterRun::TableWritten(RunContext& ctx, const LcdInput& input, OutputFile& file) {
  const RunFacts facts = FactsOfRun(ctx, input.Describe(), request_, dir_name_, run_time_);
  std::string page;
  if (shared_figures_ == nullptr) {
    page = BuildQaReport(facts, ctx.table, ctx.months);
  } else {
    if (!shared_figures_->has_value())
      *shared_figures_ = BuildQaReportFigures(ctx.table, ctx.months);
    page = BuildQaReport(facts, ctx.table, ctx.months, **shared_figures_);
  }
  Status s = WriteQaReportInto(file, ctx.directory, ctx.display_directory, page);
  written_ = s.ok();
  return s;
}

std::string ReportAfterRun::path() const { return JoinPath(dir_name_, kReportFileName); }

}  // namespace kestrin
