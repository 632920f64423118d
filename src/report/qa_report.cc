#include "report/qa_report.h"

#include <array>
#include <charconv>
#include <optional>

#include "moves/moves_checks.h"
#include "moves/zone_id.h"
#include "report/page_style.h"
#include "report/place_map.h"
#include "report/svg_chart.h"
#include "text/output_file.h"

namespace kestrin {

const char* const kMonthColors[kMonths] = {
    "#1f4e9c",  // January: navy blue
    "#1c9bc4",  // February: sky blue
    "#139a80",  // March: teal
    "#2f9e2f",  // April: green
    "#86b300",  // May: yellow green
    "#c99a00",  // June: gold
    "#f07800",  // July: orange
    "#d62728",  // August: red
    "#b0175f",  // September: crimson
    "#7f4f24",  // October: brown
    "#a150a8",  // November: orchid
    "#5b3a9e",  // December: violet
};

const char* const kMonthDashes[kMonths] = {"", "", "5 3", "", "", "5 3",
                                           "", "", "5 3", "", "", "5 3"};

namespace {

constexpr std::array<std::string_view, kMonths> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Meant for 0 to 99: 7 becomes "07" and 12 stays "12". Months written this way serve as the
// data-month values and the ids of the chart lines.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// `m` must be 1 to 12, as it indexes the names unchecked; 7 gives "07 July".
std::string MonthLabel(int m) { return TwoDigits(m) + " " + std::string(kMonthNames[m - 1]); }

// The temperature and humidity of a row as the CSV writes them.
struct WrittenValues {
  std::string temperature;
  std::string humidity;
};

// Takes off blanks only, not tabs. The test for empty comes first in both loops because front()
// and back() need a character; a text of blanks alone ends up empty.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Formats the row with the CSV's own formatter and cuts the line at its commas, so the page shows
// the same digits as the file. Fields 3 and 4, counted from 0, are the temperature and the
// humidity.
WrittenValues ValuesAsWritten(const MonthHourRow& row) {
  char buffer[kMovesRowMax];
  std::string_view line = FormatMovesCsvRow(row, buffer);
  std::array<std::string_view, 5> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t comma = line.find(',');
    fields[i] = Trimmed(line.substr(0, comma));
    // The last field has no comma after it. Without this test npos + 1 would wrap to 0 and the
    // same text would be read again; with it, further fields come out empty.
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
  }
  // The fields may be views into `buffer`, which ends with this call, so they are copied into
  // strings.
  return {std::string(fields[3]), std::string(fields[4])};
}

// Gives a number only if the whole text is one: an empty text or a character left over gives
// nullopt. from_chars skips no leading blanks, so the text must come trimmed. A final point is
// accepted, so "101." gives 101.
std::optional<double> ParseWritten(std::string_view text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Looks at the row of hour 1 alone, which relies on a month's 24 rows being filled together. A row
// left at month_id 0 never matches, as `m` starts at 1.
bool MonthWritten(const MonthHourTable& table, int m) { return table.row(m, 1).month_id == m; }

// An hour is only as well covered as the scarcer of its two values: 21 days with a temperature and
// 28 with a humidity count as 21.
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
    // Neighbouring short hours with the same days go together: "18-24 (21)".
    std::string hours;
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const int days = ShortestDays(o.hours[h - 1]);
      if (days >= o.days_needed) continue;
      int last = h;
      while (last < kHoursPerDay && ShortestDays(o.hours[last]) == days) ++last;
      if (!hours.empty()) hours += ", ";
      hours += TwoDigits(h) + (last > h ? "-" + TwoDigits(last) : std::string()) + " (" +
               std::to_string(days) + ")";
      h = last;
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

// The last month of the run of months left out for the same reason that
// starts at `first`, which is left out: months without a report (or a file)
// go together, a month short of days stands alone.
int LastOfRun(const MonthHourTable& table, const MonthOutcomes& outcomes, int first) {
  if (outcomes.month(first).state == MonthOutcome::State::kShort) return first;
  int last = first;
  while (last < kMonths && !MonthWritten(table, last + 1) &&
         outcomes.month(last + 1).state != MonthOutcome::State::kShort) {
    ++last;
  }
  return last;
}

// The months left out, one item per month or run of months without data
// ("03 March to 12 December"; data-month and data-to name its first and last
// month).
std::string LeftOutList(const MonthHourTable& table, const MonthOutcomes& outcomes) {
  std::string list;
  for (int m = 1; m <= kMonths; ++m) {
    if (MonthWritten(table, m)) continue;
    const int last = LastOfRun(table, outcomes, m);
    list += "<li data-month=\"" + TwoDigits(m) + "\"" +
            (last > m ? " data-to=\"" + TwoDigits(last) + "\">" + MonthLabel(m) + " to " +
                            MonthLabel(last)
                      : ">" + MonthLabel(m)) +
            ": " + EscapeMarkup(WhyLeftOut(outcomes, m)) + "</li>\n";
    m = last;
  }
  return list;
}

// One item per value filled: the value, its hour, and the hours and means
// it was filled from.
std::string FilledList(const std::vector<FilledValue>& filled) {
  std::string list;
  for (const FilledValue& f : filled) {
    const bool humidity = f.value == JudgedValue::kHumidity;
    auto value = [humidity](double v) {
      return humidity ? FormatFixed(v, 0) + " %"
                      : FormatFixed(v, 1) +
                            " \xC2\xB0"
                            "F";
    };
    list += "<li data-month=\"" + TwoDigits(f.month) + "\" data-hour=\"" + TwoDigits(f.hour) +
            "\">" + MonthLabel(f.month) + ", hour " + TwoDigits(f.hour) + ": " +
            (humidity ? "humidity " : "temperature ") + value(f.result) + ", from hour " +
            TwoDigits(f.before_hour) + " (" + value(f.before_mean) + ") and hour " +
            TwoDigits(f.after_hour) + " (" + value(f.after_mean) + ")</li>\n";
  }
  return list;
}

// "January, hour 05, and 2 more" style names of the values filled, for the
// verdict: each value where there are a few, the months and their counts
// otherwise.
std::string FilledInWords(const std::vector<FilledValue>& filled) {
  const std::size_t n = filled.size();
  if (n == 0) return "No value was filled.";
  std::string words =
      n == 1 ? std::string("1 value was filled") : std::to_string(n) + " values were filled";
  words += " from the neighbouring hours: ";
  std::string items;
  if (n <= 4) {
    for (const FilledValue& f : filled) {
      items += (items.empty() ? "" : ", ") + std::string(kMonthNames[f.month - 1]) + " hour " +
               TwoDigits(f.hour) +
               (f.value == JudgedValue::kHumidity ? " humidity" : " temperature");
    }
  } else {
    std::array<int, kMonths> per_month{};
    for (const FilledValue& f : filled) ++per_month[static_cast<std::size_t>(f.month - 1)];
    for (int m = 1; m <= kMonths; ++m) {
      const int count = per_month[static_cast<std::size_t>(m - 1)];
      if (count == 0) continue;
      items += (items.empty() ? "" : ", ") + std::string(kMonthNames[m - 1]) + " (" +
               std::to_string(count) + ")";
    }
  }
  return words + items + ".";
}

// What MOVES, its importer or the NEI QA checks would say of the table, in
// plain words.
std::string MovesInWords(const MonthHourTable& table, bool* objects) {
  const MovesImportFindings found = CheckMovesImport(table);
  std::vector<std::string> said;
  int without = 0;
  for (const bool m : found.month_without_data) without += m ? 1 : 0;
  if (without > 0) {
    said.push_back(std::string(without == 1 ? "the month" : "the months") +
                   " left out would load as rows with monthID 0, with a warning, and a MOVES "
                   "run that selects " +
                   (without == 1 ? "it" : "one of them") + " fails");
  }
  auto where = [](const MovesValueFinding& f, int decimals) {
    return std::to_string(f.count) + " value" + (f.count == 1 ? "" : "s") + ", the first " +
           std::string(kMonthNames[f.month - 1]) + " hour " + TwoDigits(f.hour) + ": " +
           FormatFixed(f.value, decimals);
  };
  if (found.humidity_above.count > 0) {
    said.push_back("the importer refuses a humidity above 100 (" + where(found.humidity_above, 0) +
                   ")");
  }
  if (found.humidity_below.count > 0) {
    said.push_back("the importer warns of a humidity below 0 (" + where(found.humidity_below, 0) +
                   ")");
  }
  if (found.temperature.count > 0) {
    said.push_back(
        "the NEI QA checks flag a temperature outside -80 to 150 \xC2\xB0"
        "F (" +
        where(found.temperature, 1) + ")");
  }
  if (found.zone_not_ending_in_zero) {
    said.push_back("zone " + ZoneIdDigits(found.zone_id) +
                   " does not end in 0, as MOVES zones do (the county FIPS code times 10)");
  }
  *objects = !said.empty();
  if (said.empty()) return "MOVES would take the table as it is.";
  std::string words = "MOVES: ";
  for (std::size_t i = 0; i < said.size(); ++i) words += (i == 0 ? "" : "; ") + said[i];
  return words + ".";
}

// The verdict line: whether the table is complete, the months left out and
// why, the values filled, and what MOVES would object to.
std::string Verdict(const MonthHourTable& table, const MonthOutcomes& outcomes,
                    const std::vector<FilledValue>& filled) {
  int written = 0;
  std::string left_out;
  for (int m = 1; m <= kMonths; ++m) {
    if (MonthWritten(table, m)) {
      ++written;
      continue;
    }
    const int last = LastOfRun(table, outcomes, m);
    const MonthOutcome& o = outcomes.month(m);
    const char* why = o.state == MonthOutcome::State::kShort ? "short of days"
                      : outcomes.has_day_counts              ? "no report"
                                                             : "no file";
    left_out += (left_out.empty() ? "" : ", ") + std::string(kMonthNames[m - 1]) +
                (last > m ? " to " + std::string(kMonthNames[last - 1]) : std::string()) + " (" +
                why + ")";
    m = last;
  }
  bool objects = false;
  const std::string moves = MovesInWords(table, &objects);
  const bool complete = written == kMonths;
  std::string words = complete ? "Complete: all 12 months are in the table. "
                               : "Incomplete: " + std::to_string(written) +
                                     " of 12 months are in the table; left out: " + left_out + ". ";
  words += FilledInWords(filled) + " " + moves;
  return std::string("<p id=\"verdict\" class=\"") +
         (complete && !objects ? "verdict good" : "verdict short") + "\">" + EscapeMarkup(words) +
         "</p>\n";
}

LineChart ProfileChart(const MonthHourTable& table, const MonthOutcomes& outcomes, bool humidity) {
  LineChart chart;
  chart.title = humidity ? "Relative humidity (%) by hour, one line per month"
                         : "Temperature (\xC2\xB0"
                           "F) by hour, one line per month";
  chart.y_label = humidity ? "Relative humidity (%)"
                           : "Temperature (\xC2\xB0"
                             "F)";
  chart.x_label = "Hour of the day (hourID)";
  // The humidity lines of a year cross more: their chart is taller.
  chart.height = humidity ? 280 : 230;
  for (int m = 1; m <= kMonths; ++m) {
    if (!MonthWritten(table, m)) continue;
    ChartSeries s;
    s.name = MonthLabel(m);
    s.id = TwoDigits(m);
    s.color = kMonthColors[m - 1];
    s.dash = kMonthDashes[m - 1];
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const MonthHourRow& row = table.row(m, h);
      const HourCoverage& c = outcomes.month(m).hours[h - 1];
      s.values.push_back(humidity ? row.rel_humidity : row.temperature);
      s.marked.push_back(humidity ? c.humidity_filled : c.temperature_filled);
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
        cell.text = std::to_string(days);
        const bool filled = c.temperature_filled || c.humidity_filled;
        // A written month's short hours were all filled; a month left out
        // has its short hours crossed.
        if (filled) {
          cell.mark = HeatCell::Mark::kRing;
        } else if (days < o.days_needed) {
          cell.mark = HeatCell::Mark::kCross;
        }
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
  map.title = outcomes.has_day_counts ? "Days with a temperature and a humidity, by month and hour"
                                      : "Months with a file";
  if (outcomes.has_day_counts) map.scale_label = "Shade: share of the month's days";
  map.legend = outcomes.has_day_counts
                   ? "Number: days with both values; grey: no report; red cross: short, its "
                     "month left out; blue ring: filled"
                   : "Green: the month had a file; grey: no file (the input counts no days)";
  return map;
}

// One of the two grids of the table, as written.
std::string TableGrid(const MonthHourTable& table, const MonthOutcomes& outcomes, bool humidity) {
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
      const HourCoverage& c = outcomes.month(m).hours[h - 1];
      const bool filled =
          row.month_id != 0 && (humidity ? c.humidity_filled : c.temperature_filled);
      html += out && filled ? "<td class=\"out filled\">"
              : out         ? "<td class=\"out\">"
              : filled      ? "<td class=\"filled\">"
                            : "<td>";
      html += EscapeMarkup(text) + "</td>";
    }
    html += "</tr>\n";
  }
  html += "</table>\n";
  return html;
}

// The reports of each month and what their values were, as the log counts
// them.
std::string CountsTable(const std::vector<ReportMonthCounts>& counts) {
  std::string html =
      "<table class=\"counts\" id=\"month-counts\">\n<caption>FM-15 reports of each month "
      "and their values</caption>\n<tr><th rowspan=\"2\">Month</th><th rowspan=\"2\">Reports</th>"
      "<th colspan=\"3\">Temperature</th><th colspan=\"3\">Humidity</th></tr>\n"
      "<tr><th>used</th><th>suspect</th><th>missing</th><th>used</th><th>suspect</th>"
      "<th>missing</th></tr>\n";
  for (const ReportMonthCounts& c : counts) {
    html += "<tr data-month=\"" + TwoDigits(c.month) + "\"><th>" + MonthLabel(c.month) + "</th>";
    for (const std::int64_t n :
         {c.reports, c.temperature.used, c.temperature.suspect, c.temperature.missing,
          c.humidity.used, c.humidity.suspect, c.humidity.missing}) {
      html += "<td>" + std::to_string(n) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

// What the dew points said of the units, in the log's figures.
std::string UnitsCheckText(const UnitsCheckFigures& f) {
  using Verdict = UnitsCheckFigures::Verdict;
  std::string text =
      std::to_string(f.reports) + " FM-15 reports with temperature, dew point and humidity";
  if (f.reports > 0) {
    text += "; median humidity difference " + FormatFixed(f.fahrenheit_median_tenths / 10.0, 1) +
            " points as degrees F, " + FormatFixed(f.celsius_median_tenths / 10.0, 1) +
            " as degrees C";
  }
  switch (f.verdict()) {
    case Verdict::kTooFew:
      text += "; too few to tell the units (" + std::to_string(kUnitsCheckMinReports) + " needed)";
      break;
    case Verdict::kFahrenheit:
      text += ": degrees F";
      break;
    case Verdict::kCelsius:
      text += ": degrees C";
      break;
    case Verdict::kUnclear:
      text += ": the units are not clear";
      break;
  }
  return text;
}

// The command as code whose lines break only between its arguments: each
// argument (a quoted one whole) in a span that the page keeps on one line.
std::string CommandMarkup(std::string_view command) {
  std::string html = "<code class=\"command\">";
  std::string word;
  bool first = true;
  auto flush = [&]() {
    if (word.empty()) return;
    html += std::string(first ? "" : " ") + "<span class=\"arg\">" + EscapeMarkup(word) + "</span>";
    first = false;
    word.clear();
  };
  char quote = 0;        // the quote open, if any
  bool escaped = false;  // the character before was a backslash outside quotes
  for (const char c : command) {
    if (quote == 0 && !escaped && c == ' ') {
      flush();
      continue;
    }
    if (escaped) {
      escaped = false;
    } else if (quote == 0 && c == '\\') {
      escaped = true;
    } else if (quote == 0 && (c == '\'' || c == '"')) {
      quote = c;
    } else if (c == quote) {
      quote = 0;
    }
    word += c;
  }
  flush();
  return html + "</code>";
}

// Adds one row to the facts table, or nothing for an empty value, so callers need not test for it.
// `value` is escaped here and must come in plain; `name` goes in as it is and must already be
// valid markup.
void Fact(std::string& html, std::string_view name, const std::string& value) {
  if (value.empty()) return;
  html += "<tr><th>" + std::string(name) + "</th><td>" + EscapeMarkup(value) + "</td></tr>\n";
}

// The rules of this page, after the opening of the style element that
// both reports share (kPageStyleStart).
constexpr std::string_view kStyle =
    R"(table.facts th { text-align: left; padding-right: 10px; vertical-align: top; font-weight: bold; white-space: nowrap; }
table.facts td { overflow-wrap: anywhere; }
table.facts td, table.facts th, table.files td, table.files th { padding: 1px 4px; }
table.files, table.counts { border-collapse: collapse; }
table.files th, table.files td { border: 1px solid #ccc; text-align: left; overflow-wrap: anywhere; }
table.files td.n { text-align: right; }
table.counts { font-size: 8.5pt; margin-top: 4px; }
table.counts caption { text-align: left; font-weight: bold; font-size: 9pt; }
table.counts th, table.counts td { border: 1px solid #ccc; padding: 0 4px; }
table.counts td { text-align: right; }
table.counts tr[data-month] th { text-align: left; font-weight: normal; }
code { font-family: "Liberation Mono", "Courier New", monospace; font-size: 8.5pt; }
code.command span.arg { display: inline-block; max-width: 100%; overflow-wrap: anywhere; }
ul { margin: 2px 0; padding-left: 18px; }
figure { margin: 4px 0; }
#converted { display: flow-root; }
#place-map { float: right; margin: 0 0 4px 12px; width: 220px; max-width: 40%; }
#place-map svg { max-width: 100%; height: auto; }
figcaption { font-size: 9pt; }
table.grid { border-collapse: collapse; font-size: 7pt; margin-bottom: 8px; }
table.grid caption { text-align: left; font-weight: bold; font-size: 9pt; }
table.grid th, table.grid td { border: 1px solid #ccc; padding: 0 2px; text-align: right; }
table.grid tr.no-data td { color: #888; }
table.grid td.out { background: #ffd24d; font-weight: bold; }
table.grid td.filled { background: #cfe0ff; color: #0d47a1; font-style: italic; }
@page { margin: 8mm 10mm; }
@media print {
  body { margin: 0; font-size: 9pt; max-width: none; }
  h1 { font-size: 13pt; }
  p.verdict { font-size: 9.5pt; }
  svg.line-chart { width: 420px; height: auto; flex: none; }
  #place-map { width: 160px; }
  #profiles figure { display: flex; align-items: flex-end; gap: 12px; }
  p { margin: 4px 0; }
  ul.left-out, ul.filled { columns: 2; }
  h2 { margin-top: 8px; }
  #coverage h2 { break-after: avoid; }
  figure, table.grid, table.counts, svg { break-inside: avoid; }
}
</style>
)";

}  // namespace

QaReportFigures BuildQaReportFigures(const MonthHourTable& table, const MonthOutcomes& outcomes) {
  QaReportFigures f;
  f.temperature_chart = DrawLineChart(ProfileChart(table, outcomes, false));
  f.humidity_chart = DrawLineChart(ProfileChart(table, outcomes, true));
  f.coverage_map = DrawHeatMap(CoverageMap(table, outcomes));
  f.grids = TableGrid(table, outcomes, false);
  f.grids += TableGrid(table, outcomes, true);
  return f;
}

std::string BuildQaReport(const RunFacts& facts, const MonthHourTable& table,
                          const MonthOutcomes& outcomes) {
  return BuildQaReport(facts, table, outcomes, BuildQaReportFigures(table, outcomes));
}

std::string BuildQaReport(const RunFacts& facts, const MonthHourTable& table,
                          const MonthOutcomes& outcomes, const QaReportFigures& figures) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>KESTRIN QA report: zone " +
      EscapeMarkup(facts.zone) + ", " + EscapeMarkup(facts.years) + "</title>\n";
  html += kPageStyleStart;
  html += kStyle;
  html += "</head>\n<body>\n<h1>KESTRIN QA report: zone " + EscapeMarkup(facts.zone) + ", " +
          EscapeMarkup(facts.years) + "</h1>\n";
  html += Verdict(table, outcomes, facts.filled);

  // What was converted.
  // The small map of the zone's county stands beside the facts, and the
  // county, the station's position and the pressure close them.
  html += "<section id=\"converted\">\n<h2>What was converted</h2>\n" +
          PlaceMapFigureHtml(facts.place) + "<table class=\"facts\">\n";
  Fact(html, "Zone", facts.zone);
  Fact(html, "Station", facts.station_id);
  Fact(html, "Name", facts.station_name);
  std::string location;
  if (!facts.latitude.empty()) location = "latitude " + facts.latitude;
  if (!facts.longitude.empty())
    location += (location.empty() ? "" : ", ") + ("longitude " + facts.longitude);
  if (!facts.elevation.empty())
    location += (location.empty() ? "" : ", ") + ("elevation " + facts.elevation);
  Fact(html, "Location", location);
  Fact(html, facts.years.find(' ') == std::string::npos ? "Year" : "Years", facts.years);
  Fact(html, "Units read", facts.units);
  if (facts.units_check) Fact(html, "Units check", UnitsCheckText(*facts.units_check));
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
    html += "<tr><th>Repeat with</th><td>" + CommandMarkup(facts.command) + "</td></tr>\n";
  }
  html += PlaceFactRowsHtml(facts.place);
  html += "</table>\n";
  html += PlaceWarningsHtml(facts.place);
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
  const std::string filled = FilledList(facts.filled);
  html += "<p>Filled values" +
          std::string(filled.empty() ? ": none.</p>\n"
                                     : " (interpolated linearly between the nearest hours on "
                                       "each side that had enough days):</p>\n"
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
  html += "<figure id=\"temperature-chart\">\n" + figures.temperature_chart + "\n" + caption +
          "</figure>\n";
  html += "<figure id=\"humidity-chart\">\n" + figures.humidity_chart + "\n" + caption +
          "</figure>\n</section>\n";

  // Coverage.
  html += "<section id=\"coverage\">\n<h2>Coverage</h2>\n<figure id=\"coverage-map\">\n" +
          figures.coverage_map + "\n</figure>\n";
  if (!facts.month_counts.empty()) html += CountsTable(facts.month_counts);
  html += "</section>\n";

  // The table.
  html += "<section id=\"table\">\n<h2>The table as written</h2>\n";
  html += figures.grids;
  html +=
      "<p>Yellow, bold: a temperature outside -80 to 150 \xC2\xB0"
      "F (NEI QA checks), or a humidity above 100 or below 0 (MOVES importer). "
      "Blue, italic: a value filled from the neighbouring hours.</p>\n";
  html += "</section>\n</body>\n</html>\n";
  return html;
}

Status WriteQaReportInto(OutputFile& out, std::string_view directory,
                         std::string_view display_directory, std::string_view page) {
  const std::string path = std::string(directory) + std::string(kReportFileName);
  const std::string name = std::string(display_directory) + std::string(kReportFileName);
  Status s = out.open_for_replacing(path, name);
  while (s.ok() && !page.empty()) {
    const std::size_t end = page.find('\n');
    s = out.write_line(page.substr(0, end));
    page = end == std::string_view::npos ? std::string_view() : page.substr(end + 1);
  }
  if (!s.ok()) out.discard();
  return s;
}

Status WriteQaReport(FileSystem& fs, std::string_view directory, std::string_view display_directory,
                     std::string_view page) {
  // Runs make their temporary report here only while they hold the lock.
  (void)RemoveReplacementTemporaries(fs, directory, kReportFileName);
  OutputFile out(fs);
  Status s = WriteQaReportInto(out, directory, display_directory, page);
  if (s.ok()) return out.close_file();
  return s;
}

}  // namespace kestrin
