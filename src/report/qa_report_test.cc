// The QA report: what each part of the page shows for a table and its month
// outcomes, and how the page is written beside the table.
// g++ 12 warns wrongly that std::regex's automaton may use an uninitialized
// std::function when it inlines it under the sanitizers (GCC bug 105562).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "report/qa_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"
#include "test_util.h"

namespace kestrin {
namespace {

std::vector<std::string> AllMatches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    found.push_back(it->size() > 1 ? (*it)[1].str() : (*it)[0].str());
  }
  return found;
}

// The part of the page between `from` and the next `to`.
std::string Part(const std::string& page, const std::string& from, const std::string& to) {
  const std::size_t start = page.find(from);
  if (start == std::string::npos) return {};
  return page.substr(start, page.find(to, start) - start);
}

// A year whose months 02 (short) and 03 (no report) were left out; month 01
// hour 5 was filled; month 07 has a humidity above 100 and month 12 a
// temperature below -80.
struct Year {
  MonthHourTable table;
  MonthOutcomes outcomes;
  RunFacts facts;

  Year() {
    SetZone(table, 131210);
    outcomes.has_day_counts = true;
    for (int m = 1; m <= kMonths; ++m) {
      MonthOutcome& o = outcomes.month(m);
      o.days_possible = m == 2 ? 29 : 31;
      o.days_needed = m == 2 ? 22 : 24;
      if (m == 3) continue;  // no report
      o.state = m == 2 ? MonthOutcome::State::kShort : MonthOutcome::State::kWritten;
      for (int h = 1; h <= kHoursPerDay; ++h) {
        o.hours[h - 1].temperature_days = o.days_possible;
        o.hours[h - 1].humidity_days = o.days_possible - 1;
      }
      if (m == 2) {
        MonthOutcome& feb = o;
        feb.hours[17].temperature_days = 21;  // hour 18
        feb.hours[18].humidity_days = 20;     // hour 19
        feb.fill_gaps_needed = 2;
        continue;
      }
      MonthValues values;
      for (int h = 1; h <= kHoursPerDay; ++h) {
        values[h - 1] = {h, static_cast<float>(30 + m * 4) + static_cast<float>(h % 12) * 0.5f,
                         static_cast<float>(80 - h)};
      }
      if (m == 7) values[13].rel_humidity = 101;
      if (m == 12) values[2].temperature = -81.4f;
      FillMonth(table, m, values);
    }
    outcomes.month(1).hours[4].temperature_filled = true;
    outcomes.month(1).hours[4].temperature_days = 20;
    facts.input = RunFacts::Input::kLcdCsvFile;
    facts.zone = "131210";
    facts.station_id = "72219013874";
    facts.station_name = "ATLANTA HARTSFIELD INTERNATIONAL AIRPORT, GA US";
    facts.latitude = "33.6301";
    facts.years = "2020";
    facts.files = {{"atlanta.csv", 1265, "2020-01-01", "2020-02-29"}};
    facts.run_time = "2026-12-17 05:30:00 UTC";
    facts.version = "kestrin 1.0.0";
    facts.command = "kestrin --lcd-csv /data/a&b.csv --zone 131210";
    facts.summary_lines = {"wrote /data/KESTRIN.Output.CSV from ...",
                           "warning: 1 rows with a relative humidity above 100"};
  }
};

TEST(QaReportTest, ChartsHaveOneLineOfTwentyFourPointsPerMonthWritten) {
  const Year year;
  const std::string page = BuildQaReport(year.facts, year.table, year.outcomes);
  for (const char* chart :
       {"<figure id=\"temperature-chart\">", "<figure id=\"humidity-chart\">"}) {
    const std::string part = Part(page, chart, "</figure>");
    const std::vector<std::string> lines =
        AllMatches(part, "<polyline class=\"series\" data-series=\"(\\d\\d)\"");
    EXPECT_EQ(lines, (std::vector<std::string>{"01", "04", "05", "06", "07", "08", "09", "10", "11",
                                               "12"}))
        << chart;
    for (const std::string& points : AllMatches(part, "points=\"([^\"]*)\"")) {
      EXPECT_EQ(AllMatches(points, "[-0-9.]+,[-0-9.]+").size(), 24u) << chart;
    }
    EXPECT_EQ(AllMatches(part, "<g class=\"legend-entry\" data-series=\"(\\d\\d)\""), lines);
    EXPECT_NE(part.find("<figcaption class=\"chart-missing\">Months left out: 02 February, "
                        "03 March.</figcaption>"),
              std::string::npos)
        << part;
  }
}

TEST(QaReportTest, OutcomeNamesMonthsLeftOutWithTheirShortHoursAndFilledValues) {
  const Year year;
  const std::string page = BuildQaReport(year.facts, year.table, year.outcomes);
  EXPECT_NE(page.find("<ul class=\"left-out\">\n"
                      "<li data-month=\"02\">02 February: short of days: 22 of 29 days needed; "
                      "hours short (days with values): 18 (21), 19 (20); gap filling of 2 "
                      "hour(s) would have written it</li>\n"
                      "<li data-month=\"03\">03 March: no report</li>\n</ul>"),
            std::string::npos)
      << Part(page, "<section id=\"outcome\">", "</section>");
  EXPECT_NE(page.find("<li data-month=\"01\">01 January: hours 05 (temperature)</li>"),
            std::string::npos);
  EXPECT_NE(page.find("<li>warning: 1 rows with a relative humidity above 100</li>"),
            std::string::npos);
  // The facts, escaped.
  EXPECT_NE(page.find("<code>kestrin --lcd-csv /data/a&amp;b.csv --zone 131210</code>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>atlanta.csv</td><td class=\"n\">1265</td><td>2020-01-01</td>"
                      "<td>2020-02-29</td></tr>"),
            std::string::npos);
  // Only the parts of the location the file gave.
  EXPECT_NE(page.find("<tr><th>Location</th><td>latitude 33.6301</td></tr>"), std::string::npos);
  // Nothing a browser would run or fetch.
  for (const char* absent : {"<script", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
}

TEST(QaReportTest, CoverageMapMarksShortAndFilledHours) {
  const Year year;
  const std::string page = BuildQaReport(year.facts, year.table, year.outcomes);
  const std::string map = Part(page, "<figure id=\"coverage-map\">", "</figure>");
  EXPECT_EQ(AllMatches(map, "<rect class=\"cell\"").size(), 288u);
  // Marked: January hour 5 (filled and below), February hours 18 and 19.
  EXPECT_EQ(AllMatches(map, "<path class=\"mark\"").size(), 3u);
  EXPECT_NE(map.find("<title>02 February, hour 18: 21 of 29 days, below the days needed</title>"),
            std::string::npos);
  EXPECT_NE(map.find("<title>01 January, hour 05: 20 of 31 days, below the days needed, "
                     "filled</title>"),
            std::string::npos);
  EXPECT_EQ(AllMatches(map, "fill=\"#bbb\" stroke=\"#fff\"><title>03 March, hour \\d\\d: no report")
                .size(),
            24u);

  // Without day counts the map only tells which months were written.
  MonthOutcomes ascii;
  const std::string plain = Part(BuildQaReport(year.facts, year.table, ascii),
                                 "<figure id=\"coverage-map\">", "</figure>");
  EXPECT_EQ(AllMatches(plain, "<path class=\"mark\"").size(), 0u);
  EXPECT_EQ(
      AllMatches(
          plain,
          "fill=\"rgb\\(0,109,44\\)\" stroke=\"#fff\"><title>\\d\\d \\w+, hour \\d\\d: a file")
          .size(),
      240u);
  EXPECT_EQ(
      AllMatches(plain, "fill=\"#bbb\" stroke=\"#fff\"><title>\\d\\d \\w+, hour \\d\\d: no file")
          .size(),
      48u);
}

TEST(QaReportTest, GridsHoldTheValuesAsWrittenAndHighlightOutOfRange) {
  const Year year;
  const std::string page = BuildQaReport(year.facts, year.table, year.outcomes);
  for (const bool humidity : {false, true}) {
    const std::string grid =
        Part(page, humidity ? "id=\"humidity-grid\"" : "id=\"temperature-grid\"", "</table>");
    const std::vector<std::string> cells = AllMatches(grid, "<td[^>]*>([^<]*)</td>");
    ASSERT_EQ(cells.size(), 288u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      char buffer[kMovesRowMax];
      const std::string row(FormatMovesCsvRow(year.table.rows[i], buffer));
      // The last two fields of the CSV row, blanks trimmed.
      const std::string written = AllMatches(row, humidity ? ", *([^, ]*)$" : ",([^,]*),[^,]*$")[0];
      EXPECT_EQ(cells[i], written.substr(written.find_first_not_of(' '))) << i << " " << row;
    }
    const std::vector<std::string> out = AllMatches(grid, "<td class=\"out\">([^<]*)</td>");
    EXPECT_EQ(out, (std::vector<std::string>{humidity ? "101." : "-81.4"}));
  }
  // The months left out are written as zero rows, dimmed.
  EXPECT_EQ(AllMatches(page, "<tr class=\"no-data\">").size(), 4u);
}

TEST(QaReportTest, ReportReplacesTheOldFileWholeWithCrLfLines) {
  test::ScopedTempDir dir;
  test::WriteFileBytes(dir.file("KESTRIN.Report.html"), std::string(100000, 'x'));
  // Files named like the report, a user's backups say, are never touched.
  test::WriteFileBytes(dir.file("KESTRIN.Report.html.Ab12Cd"), "a user's copy");
  test::WriteFileBytes(dir.file("KESTRIN.Output.CSV.Ab12Cd"), "not the report's");
  // The temporary report of a killed run, which no one holds, goes.
  test::WriteFileBytes(dir.file("KESTRIN.Report.html.~kestrin-a1B2c3.tmp"), "left by a killed run");
  ASSERT_TRUE(
      WriteQaReport(SystemFileSystem(), dir.directory(), "", "<p>one</p>\n<p>two</p>\n").ok());
  EXPECT_EQ(test::ReadFileBytes(dir.file("KESTRIN.Report.html")), "<p>one</p>\r\n<p>two</p>\r\n");
  EXPECT_EQ(test::ReadFileBytes(dir.file("KESTRIN.Report.html.Ab12Cd")), "a user's copy");
  EXPECT_EQ(test::ReadFileBytes(dir.file("KESTRIN.Output.CSV.Ab12Cd")), "not the report's");
  // Nothing else is left: no temporary file of the report.
  std::vector<std::string> names;
  for (const auto& entry : test::fs::directory_iterator(dir.path())) {
    names.push_back(test::Utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KESTRIN.Output.CSV.Ab12Cd", "KESTRIN.Report.html",
                                             "KESTRIN.Report.html.Ab12Cd"}));

  // A directory in the report's place: the failure names the file.
  test::ScopedTempDir other;
  test::fs::create_directory(other.path() / "KESTRIN.Report.html");
  const Status s = WriteQaReport(SystemFileSystem(), other.directory(), "DIR/", "<p/>\n");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.ToString().find("DIR/KESTRIN.Report.html"), std::string::npos) << s.ToString();
}

}  // namespace
}  // namespace kestrin
