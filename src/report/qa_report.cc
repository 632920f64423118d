#include "report/qa_report.h"

#include <array>
#include <charconv>
#include <optional>

#include "moves/moves_checks.h"
#include "report/place_map.h"
#include "report/svg_chart.h"
#include "text/output_file.h"

namespace kestrin {

const char* const kMonthColors[kMonths] = {
    "#1f3f99",  // January: deep blue
    "#3b7dd8",  // February: blue
    "#17a2b8",  // March: teal
    "#2e9e3e",  // April: green
    "#8ac926",  // May: light green
    "#c9b400",  // June: gold
    "#ff8c00",  // July: orange
    "#d62728",  // August: red
    "#a0522d",  // September: sienna
    "#6b4226",  // October: brown
    "#9467bd",  // November: purple
    "#4b2a7b",  // December: dark purple
};

namespace {

constexpr std::array<std::string_view, kMonths> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string MonthLabel(int m) { return TwoDigits(m) + " " + std::string(kMonthNames[m - 1]); }

// The temperature and humidity of a row as the CSV writes them.
struct WrittenValues {
  std::string temperature;
  std::string humidity;
};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

WrittenValues ValuesAsWritten(const MonthHourRow& row) {
  char buffer[kMovesRowMax];
  std::string_view line = FormatMovesCsvRow(row, buffer);
  std::array<std::string_view, 5> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t comma = line.find(',');
    fields[i] = Trimmed(line.substr(0, comma));
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
  }
  return {std::string(fields[3]), std::string(fields[4])};
}

std::optional<double> ParseWritten(std::string_view text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

bool MonthWritten(const MonthHourTable& table, int m) { return table.row(m, 1).month_id == m; }

int ShortestDays(const HourCoverage& h) {
  return h.temperature_days < h.humidity_days ? h.temperature_days : h.humidity_days;
}

// Why a month is not in the table, in a few words.
std::string WhyLeftOut(const MonthOutcomes& outcomes, int m) {
  const MonthOutcome& o = outcomes.month(m);
  if (o.state != MonthOutcome::State::kShort) {
    return outcomes.has_day_counts ? "no report" : "no file";
  }
  std::string why = "short of days";
  if (outcomes.has_day_counts) {
    std::string hours;
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const HourCoverage& c = o.hours[h - 1];
      if (ShortestDays(c) >= o.days_needed) continue;
      if (!hours.empty()) hours += ", ";
      hours += TwoDigits(h) + " (" + std::to_string(ShortestDays(c)) + ")";
    }
    why += ": " + std::to_string(o.days_needed) + " of " + std::to_string(o.days_possible) +
           " days needed; hours short (days with values): " + hours;
  }
  if (o.fill_gaps_needed > 0) {
    why +=
        "; gap filling of " + std::to_string(o.fill_gaps_needed) + " hour(s) would have written it";
  }
  return why;
}

// The months left out, one per item, or "none".
std::string LeftOutList(const MonthHourTable& table, const MonthOutcomes& outcomes) {
  std::string list;
  for (int m = 1; m <= kMonths; ++m) {
    if (MonthWritten(table, m)) continue;
    list += "<li data-month=\"" + TwoDigits(m) + "\">" + MonthLabel(m) + ": " +
            EscapeMarkup(WhyLeftOut(outcomes, m)) + "</li>\n";
  }
  return list;
}

std::string FilledList(const MonthHourTable& table, const MonthOutcomes& outcomes) {
  std::string list;
  for (int m = 1; m <= kMonths; ++m) {
    if (!MonthWritten(table, m)) continue;
    std::string hours;
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const HourCoverage& c = outcomes.month(m).hours[h - 1];
      if (!c.temperature_filled && !c.humidity_filled) continue;
      if (!hours.empty()) hours += ", ";
      hours += TwoDigits(h);
      if (!c.temperature_filled) hours += " (humidity)";
      if (!c.humidity_filled) hours += " (temperature)";
    }
    if (!hours.empty()) {
      list += "<li data-month=\"" + TwoDigits(m) + "\">" + MonthLabel(m) + ": hours " + hours +
              "</li>\n";
    }
  }
  return list;
}

LineChart ProfileChart(const MonthHourTable& table, bool humidity) {
  LineChart chart;
  chart.title = humidity ? "Relative humidity (%) by hour, one line per month"
                         : "Temperature (\xC2\xB0"
                           "F) by hour, one line per month";
  chart.y_label = humidity ? "Relative humidity (%)"
                           : "Temperature (\xC2\xB0"
                             "F)";
  chart.x_label = "Hour of the day (hourID)";
  chart.height = 260;
  for (int m = 1; m <= kMonths; ++m) {
    if (!MonthWritten(table, m)) continue;
    ChartSeries s;
    s.name = MonthLabel(m);
    s.id = TwoDigits(m);
    s.color = kMonthColors[m - 1];
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const MonthHourRow& row = table.row(m, h);
      s.values.push_back(humidity ? row.rel_humidity : row.temperature);
    }
    chart.series.push_back(std::move(s));
  }
  return chart;
}

HeatMap CoverageMap(const MonthHourTable& table, const MonthOutcomes& outcomes) {
  HeatMap map;
  for (int h = 1; h <= kHoursPerDay; ++h) map.column_names.push_back(std::to_string(h));
  for (int m = 1; m <= kMonths; ++m) {
    map.row_names.push_back(TwoDigits(m));
    const MonthOutcome& o = outcomes.month(m);
    std::vector<HeatCell> row;
    for (int h = 1; h <= kHoursPerDay; ++h) {
      HeatCell cell;
      const HourCoverage& c = o.hours[h - 1];
      const std::string where = MonthLabel(m) + ", hour " + TwoDigits(h) + ": ";
      if (!outcomes.has_day_counts) {
        if (MonthWritten(table, m)) cell.share = 1.0;
        cell.label = where + (MonthWritten(table, m) ? "a file" : "no file");
      } else if (o.days_possible > 0 && o.state != MonthOutcome::State::kNoData) {
        const int days = ShortestDays(c);
        cell.share = static_cast<double>(days) / o.days_possible;
        const bool filled = c.temperature_filled || c.humidity_filled;
        cell.marked = days < o.days_needed || filled;
        cell.label = where + std::to_string(days) + " of " + std::to_string(o.days_possible) +
                     " days" + (days < o.days_needed ? ", below the days needed" : "") +
                     (filled ? ", filled" : "");
      } else {
        cell.label = where + "no report";
      }
      row.push_back(std::move(cell));
    }
    map.cells.push_back(std::move(row));
  }
  map.title = outcomes.has_day_counts
                  ? "Share of days with a temperature and a humidity, by month and hour"
                  : "Months with a file";
  map.legend = outcomes.has_day_counts
                   ? "White: no day; dark green: every day; grey: no report; "
                     "crossed: below the days needed, or filled"
                   : "Green: the month had a file; grey: no file (the input counts no days)";
  return map;
}

// One of the two grids of the table, as written.
std::string TableGrid(const MonthHourTable& table, bool humidity) {
  std::string html = std::string("<table class=\"grid\" id=\"") +
                     (humidity ? "humidity-grid" : "temperature-grid") + "\">\n<caption>" +
                     (humidity ? "relHumidity (%)"
                               : "temperature (\xC2\xB0"
                                 "F)") +
                     "</caption>\n<tr><th>month</th>";
  for (int h = 1; h <= kHoursPerDay; ++h) html += "<th>" + std::to_string(h) + "</th>";
  html += "</tr>\n";
  for (int m = 1; m <= kMonths; ++m) {
    const bool written = MonthWritten(table, m);
    html += written ? "<tr>" : "<tr class=\"no-data\">";
    html += "<th>" + TwoDigits(m) + "</th>";
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const MonthHourRow& row = table.row(m, h);
      const WrittenValues values = ValuesAsWritten(row);
      const std::string& text = humidity ? values.humidity : values.temperature;
      const std::optional<double> v = ParseWritten(text);
      bool out = false;
      if (row.month_id != 0) {
        out = !v || (humidity ? *v < kMovesMinHumidity || *v > kMovesMaxHumidity
                              : *v < kMovesMinTemperature || *v > kMovesMaxTemperature);
      }
      html += out ? "<td class=\"out\">" : "<td>";
      html += EscapeMarkup(text) + "</td>";
    }
    html += "</tr>\n";
  }
  html += "</table>\n";
  return html;
}

void Fact(std::string& html, std::string_view name, const std::string& value) {
  if (value.empty()) return;
  html += "<tr><th>" + std::string(name) + "</th><td>" + EscapeMarkup(value) + "</td></tr>\n";
}

constexpr std::string_view kStyle = R"(<style>
body { font-family: "Liberation Sans", Arial, Helvetica, sans-serif; font-size: 10pt; color: #111; margin: 16px; max-width: 760px; }
h1 { font-size: 15pt; margin: 0 0 6px; }
h2 { font-size: 11.5pt; margin: 12px 0 4px; border-bottom: 1px solid #999; }
table.facts th { text-align: left; padding-right: 10px; vertical-align: top; font-weight: bold; }
table.facts td, table.facts th, table.files td, table.files th { padding: 1px 4px; }
table.files { border-collapse: collapse; }
table.files th, table.files td { border: 1px solid #ccc; text-align: left; }
table.files td.n { text-align: right; }
code { font-family: "Liberation Mono", "Courier New", monospace; font-size: 8.5pt; word-break: break-all; }
ul { margin: 2px 0; padding-left: 18px; }
figure { margin: 4px 0; }
figcaption { font-size: 9pt; }
table.grid { border-collapse: collapse; font-size: 7pt; margin-bottom: 8px; }
table.grid caption { text-align: left; font-weight: bold; font-size: 9pt; }
table.grid th, table.grid td { border: 1px solid #ccc; padding: 0 2px; text-align: right; }
table.grid tr.no-data td { color: #888; }
table.grid td.out { background: #ffd24d; font-weight: bold; }
@page { margin: 12mm; }
@media print {
  body { margin: 0; font-size: 9pt; }
  svg.line-chart { width: 480px; height: auto; }
  ul.left-out { columns: 2; }
  h2 { margin-top: 8px; }
  #coverage { break-before: page; }
  figure, table.grid, svg { break-inside: avoid; }
}
</style>
)";

}  // namespace

std::string BuildQaReport(const RunFacts& facts, const MonthHourTable& table,
                          const MonthOutcomes& outcomes) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>KESTRIN QA report: zone " +
      EscapeMarkup(facts.zone) + ", " + EscapeMarkup(facts.years) + "</title>\n";
  html += kStyle;
  html += "</head>\n<body>\n<h1>KESTRIN QA report: zone " + EscapeMarkup(facts.zone) + ", " +
          EscapeMarkup(facts.years) + "</h1>\n";

  // What was converted.
  html += "<section id=\"converted\">\n<h2>What was converted</h2>\n<table class=\"facts\">\n";
  Fact(html, "Zone", facts.zone);
  const bool csv = facts.input == RunFacts::Input::kLcdCsvFile;
  Fact(html, csv ? "Station" : "Station (WBAN)", facts.station_id);
  Fact(html, csv ? "Name" : "City", facts.station_name);
  std::string location;
  if (!facts.latitude.empty()) location = "latitude " + facts.latitude;
  if (!facts.longitude.empty())
    location += (location.empty() ? "" : ", ") + ("longitude " + facts.longitude);
  if (!facts.elevation.empty())
    location += (location.empty() ? "" : ", ") + ("elevation " + facts.elevation);
  Fact(html, "Location", location);
  Fact(html, facts.years.find(' ') == std::string::npos ? "Year" : "Years", facts.years);
  Fact(html, "Units read", facts.units);
  if (facts.min_coverage_percent >= 0) {
    Fact(html, "Coverage rule",
         "each hour needs a temperature and a humidity on " +
             std::to_string(facts.min_coverage_percent) + " % of the days of its month");
  }
  if (facts.fill_gaps > 0) {
    Fact(html, "Gap filling",
         "runs of up to " + std::to_string(facts.fill_gaps) +
             " short hour(s) filled from the hours on both sides");
  }
  Fact(html, "Run", facts.run_time + (facts.version.empty() ? "" : ", " + facts.version));
  if (!facts.command.empty()) {
    html +=
        "<tr><th>Repeat with</th><td><code>" + EscapeMarkup(facts.command) + "</code></td></tr>\n";
  }
  html += "</table>\n";
  // Files with counts and dates get a table; names alone go on one line.
  bool counted = false;
  for (const ReportInputFile& f : facts.files) counted = counted || f.reports >= 0;
  if (counted) {
    html +=
        "<table class=\"files\">\n<tr><th>Input file</th><th>Reports</th>"
        "<th>From</th><th>To</th></tr>\n";
    for (const ReportInputFile& f : facts.files) {
      html += "<tr><td>" + EscapeMarkup(f.name) + "</td><td class=\"n\">" +
              (f.reports < 0 ? std::string("-") : std::to_string(f.reports)) + "</td><td>" +
              EscapeMarkup(f.first_date) + "</td><td>" + EscapeMarkup(f.last_date) + "</td></tr>\n";
    }
    html += "</table>\n";
  } else {
    html += "<p class=\"files\">Input files (" + std::to_string(facts.files.size()) + "): ";
    for (std::size_t i = 0; i < facts.files.size(); ++i) {
      html += (i == 0 ? "" : ", ") + EscapeMarkup(facts.files[i].name);
    }
    html += "</p>\n";
  }
  html += "</section>\n";

  html += PlaceSectionHtml(facts.place);

  // The outcome.
  html += "<section id=\"outcome\">\n<h2>Outcome</h2>\n<ul class=\"summary\">\n";
  for (const std::string& line : facts.summary_lines) {
    html += "<li>" + EscapeMarkup(line) + "</li>\n";
  }
  html += "</ul>\n";
  const std::string left_out = LeftOutList(table, outcomes);
  html += "<p>Months left out" +
          std::string(left_out.empty() ? ": none.</p>\n"
                                       : ":</p>\n<ul class=\"left-out\">\n" + left_out + "</ul>\n");
  const std::string filled = FilledList(table, outcomes);
  html += "<p>Filled values" +
          std::string(filled.empty() ? ": none.</p>\n"
                                     : " (interpolated from the neighbouring hours):</p>\n"
                                       "<ul class=\"filled\">\n" +
                                           filled + "</ul>\n");
  html += "</section>\n";

  // The two charts, each naming the months it lacks.
  std::string missing_names;
  for (int m = 1; m <= kMonths; ++m) {
    if (MonthWritten(table, m)) continue;
    if (!missing_names.empty()) missing_names += ", ";
    missing_names += MonthLabel(m);
  }
  const std::string caption = "<figcaption class=\"chart-missing\">Months left out: " +
                              (missing_names.empty() ? std::string("none") : missing_names) +
                              ".</figcaption>\n";
  html += "<section id=\"profiles\">\n<h2>Diurnal profiles</h2>\n";
  html += "<figure id=\"temperature-chart\">\n" + DrawLineChart(ProfileChart(table, false)) + "\n" +
          caption + "</figure>\n";
  html += "<figure id=\"humidity-chart\">\n" + DrawLineChart(ProfileChart(table, true)) + "\n" +
          caption + "</figure>\n</section>\n";

  // Coverage.
  html += "<section id=\"coverage\">\n<h2>Coverage</h2>\n<figure id=\"coverage-map\">\n" +
          DrawHeatMap(CoverageMap(table, outcomes)) + "\n</figure>\n</section>\n";

  // The table.
  html += "<section id=\"table\">\n<h2>The table as written</h2>\n";
  html += TableGrid(table, false);
  html += TableGrid(table, true);
  html +=
      "<p>Highlighted: a temperature outside -80 to 150 \xC2\xB0"
      "F (NEI QA checks), or a humidity above 100 or below 0 (MOVES importer).</p>\n";
  html += "</section>\n</body>\n</html>\n";
  return html;
}

Status WriteQaReport(FileSystem& fs, std::string_view directory, std::string_view display_directory,
                     std::string_view page) {
  // Runs make their temporary report here only while they hold the lock.
  (void)RemoveReplacementTemporaries(fs, directory, kReportFileName);
  OutputFile out(fs);
  const std::string path = std::string(directory) + std::string(kReportFileName);
  const std::string name = std::string(display_directory) + std::string(kReportFileName);
  Status s = out.open_for_replacing(path, name);
  while (s.ok() && !page.empty()) {
    const std::size_t end = page.find('\n');
    s = out.write_line(page.substr(0, end));
    page = end == std::string_view::npos ? std::string_view() : page.substr(end + 1);
  }
  if (s.ok()) return out.close_file();
  out.discard();
  return s;
}

}  // namespace kestrin
