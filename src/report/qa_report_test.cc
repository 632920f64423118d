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
#include <array>
#include <cmath>
#include <cstdlib>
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
// hour 5's temperature was filled; month 07 has a humidity above 100 and
// month 12 a temperature below -80.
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
    facts.filled = {{1, 5, JudgedValue::kTemperature, 4, 35.5, 6, 37.0, 36.3f}};
    table.row(1, 5).temperature = 36.3f;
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

// The CIE L*a*b* coordinates of an sRGB colour written "#rrggbb" (D65).
std::array<double, 3> Lab(const std::string& hex) {
  std::array<double, 3> rgb{};
  for (int i = 0; i < 3; ++i) {
    const double c =
        static_cast<double>(std::strtol(hex.substr(1 + 2 * i, 2).c_str(), nullptr, 16)) / 255.0;
    rgb[static_cast<std::size_t>(i)] = c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
  }
  const auto [r, g, b] = rgb;
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// Twelve lines in one chart are told apart by colour: every two months'
// colours lie far apart (a CIE76 difference of 2.3 is just noticeable; 20
// is plainly another colour), December and January as well, and each
// month's line and legend entry are drawn in its colour and dashes.
TEST(QaReportTest, EveryMonthHasAColourOfItsOwn) {
  for (int a = 0; a < kMonths; ++a) {
    for (int b = a + 1; b < kMonths; ++b) {
      const std::array<double, 3> la = Lab(kMonthColors[a]);
      const std::array<double, 3> lb = Lab(kMonthColors[b]);
      const double difference = std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
      EXPECT_GE(difference, 20.0) << "months " << a + 1 << " and " << b + 1 << ": "
                                  << kMonthColors[a] << ", " << kMonthColors[b];
    }
  }
  // The first month of each season is dashed, the months beside it are not,
  // so that a season's first month differs from its neighbours in both.
  for (const int first : {3, 6, 9, 12}) {
    EXPECT_STRNE(kMonthDashes[first - 1], "") << first;
    EXPECT_STREQ(kMonthDashes[first - 2], "") << first - 1;
    EXPECT_STREQ(kMonthDashes[first % kMonths], "") << first % kMonths + 1;
  }
  const Year year;
  const std::string page = BuildQaReport(year.facts, year.table, year.outcomes);
  const std::string chart = Part(page, "<figure id=\"temperature-chart\">", "</figure>");
  for (const int m : {1, 4, 9, 10, 12}) {
    const std::string month = (m < 10 ? "0" : "") + std::to_string(m);
    const std::string colour = "stroke=\"" + std::string(kMonthColors[m - 1]) + "\"";
    const std::string dash = kMonthDashes[m - 1];
    for (const std::string& drawn :
         {Part(chart, "<polyline class=\"series\" data-series=\"" + month, ">"),
          Part(chart, "<g class=\"legend-entry\" data-series=\"" + month, "</g>")}) {
      EXPECT_NE(drawn.find(colour), std::string::npos) << drawn;
      EXPECT_EQ(drawn.find("stroke-dasharray=\"" + dash + "\"") != std::string::npos, !dash.empty())
          << drawn;
    }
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
  // Each value filled, with the hours it was filled from.
  EXPECT_NE(page.find("<ul class=\"filled\">\n<li data-month=\"01\" data-hour=\"05\">01 January, "
                      "hour 05: temperature 36.3 \xC2\xB0"
                      "F, from hour 04 (35.5 \xC2\xB0"
                      "F) and hour 06 (37.0 \xC2\xB0"
                      "F)</li>\n</ul>"),
            std::string::npos)
      << Part(page, "<section id=\"outcome\">", "</section>");
  EXPECT_NE(page.find("<li>warning: 1 rows with a relative humidity above 100</li>"),
            std::string::npos);
  // The facts, escaped.
  EXPECT_NE(page.find("<code class=\"command\"><span class=\"arg\">kestrin</span> <span "
                      "class=\"arg\">--lcd-csv</span> <span class=\"arg\">/data/a&amp;b.csv</span> "
                      "<span class=\"arg\">--zone</span> <span class=\"arg\">131210</span></code>"),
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

// February and March of the test year written too (50 degrees F, 60 %
// humidity at every hour), so that all 12 months are in the table.
void WriteFebruaryAndMarch(Year& y) {
  for (int m = 2; m <= 3; ++m) {
    MonthValues values;
    for (int h = 1; h <= kHoursPerDay; ++h) values[h - 1] = {h, 50.0f, 60.0f};
    FillMonth(y.table, m, values);
    y.outcomes.month(m).state = MonthOutcome::State::kWritten;
  }
}

// The verdict line: whether the table is complete, which months were left
// out, which values were filled, and what MOVES would object to.
TEST(QaReportTest, VerdictComesFirstInPlainWords) {
  struct Case {
    const char* name;
    void (*change)(Year&);
    std::string want;
  };
  const std::vector<Case> cases = {
      {"the year as it is", [](Year&) {},
       "<p id=\"verdict\" class=\"verdict short\">Incomplete: 10 of 12 months are in the table; "
       "left out: February (short of days), March (no report). 1 value was filled from the "
       "neighbouring hours: January hour 05 temperature. MOVES: the months left out would load "
       "as rows with monthID 0, with a warning, and a MOVES run that selects one of them fails; "
       "the importer refuses a humidity above 100 (1 value, the first July hour 14: 101); the "
       "NEI QA checks flag a temperature outside -80 to 150 \xC2\xB0"
       "F (1 value, the first December hour 03: -81.4).</p>\n"},
      {"every month written, nothing filled, every value in range",
       [](Year& y) {
         WriteFebruaryAndMarch(y);
         y.table.row(7, 14).rel_humidity = 99;
         y.table.row(12, 3).temperature = 10;
         y.facts.filled.clear();
       },
       "<p id=\"verdict\" class=\"verdict good\">Complete: all 12 months are in the table. No "
       "value was filled. MOVES would take the table as it is.</p>\n"},
      {"a humidity below 0, and a zone of five digits that does not end in 0",
       [](Year& y) {
         WriteFebruaryAndMarch(y);
         y.table.row(7, 14).rel_humidity = -2;
         y.table.row(12, 3).temperature = 10;
         y.facts.filled.clear();
         SetZone(y.table, 10011);
       },
       "<p id=\"verdict\" class=\"verdict short\">Complete: all 12 months are in the table. No "
       "value was filled. MOVES: the importer warns of a humidity below 0 (1 value, the first "
       "July hour 14: -2); zone 010011 does not end in 0, as MOVES zones do (the county FIPS code "
       "times 10).</p>\n"},
      {"months without reports named as one run; many values filled counted by month",
       [](Year& y) {
         for (int m = 4; m <= 12; ++m) {
           for (MonthHourRow& row : y.table.rows) {
             if (row.month_id == m) row = MonthHourRow{0, row.zone_id, 0, 0, 0};
           }
           y.outcomes.month(m) = MonthOutcome{};
         }
         y.outcomes.month(4).state = MonthOutcome::State::kShort;
         y.facts.filled.clear();
         for (int h = 1; h <= 5; ++h) {
           y.facts.filled.push_back({h < 5 ? 1 : 4, h, JudgedValue::kHumidity, 24, 0, 2, 0, 0});
         }
       },
       "<p id=\"verdict\" class=\"verdict short\">Incomplete: 1 of 12 months are in the table; "
       "left out: February (short of days), March (no report), April (short of days), May to "
       "December (no report). 5 values were filled from the neighbouring hours: January (4), "
       "April (1). MOVES: the months left out would load as rows with monthID 0, with a warning, "
       "and a MOVES run that selects one of them fails.</p>\n"},
  };
  for (const Case& c : cases) {
    Year year;
    c.change(year);
    const std::string page = BuildQaReport(year.facts, year.table, year.outcomes);
    // Right under the title, before anything else.
    const std::size_t title_end = page.find("</h1>\n");
    ASSERT_NE(title_end, std::string::npos) << c.name;
    EXPECT_EQ(page.substr(title_end + 6, c.want.size()), c.want) << c.name;
  }
}

// The reports of each month and the units check, with the figures the log
// gives them.
TEST(QaReportTest, CountsAndUnitsCheckArePrinted) {
  Year year;
  year.facts.month_counts = {{1, 744, {740, 1, 3}, {739, 0, 5}},
                             {2, 610, {600, 2, 8}, {601, 0, 9}}};
  std::string page = BuildQaReport(year.facts, year.table, year.outcomes);
  const std::string counts = Part(page, "<table class=\"counts\"", "</table>");
  EXPECT_EQ(AllMatches(counts, "<tr data-month=\"(\\d\\d)\">"),
            (std::vector<std::string>{"01", "02"}));
  EXPECT_NE(counts.find("<tr data-month=\"02\"><th>02 February</th><td>610</td><td>600</td>"
                        "<td>2</td><td>8</td><td>601</td><td>0</td><td>9</td></tr>"),
            std::string::npos)
      << counts;
  // In the coverage part, which prints with the map.
  EXPECT_NE(Part(page, "<section id=\"coverage\">", "</section>").find("id=\"month-counts\""),
            std::string::npos);
  EXPECT_EQ(page.find("Units check"), std::string::npos);

  struct Case {
    UnitsCheckFigures figures;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{1265, 3, 83},
       "1265 FM-15 reports with temperature, dew point and humidity; median humidity difference "
       "0.3 points as degrees F, 8.3 as degrees C: degrees F"},
      {{400, 91, 12},
       "400 FM-15 reports with temperature, dew point and humidity; median humidity difference "
       "9.1 points as degrees F, 1.2 as degrees C: degrees C"},
      {{400, 20, 25},
       "400 FM-15 reports with temperature, dew point and humidity; median humidity difference "
       "2.0 points as degrees F, 2.5 as degrees C: the units are not clear"},
      {{0, -1, -1},
       "0 FM-15 reports with temperature, dew point and humidity; too few to tell the units (100 "
       "needed)"},
  };
  for (const Case& c : cases) {
    year.facts.units_check = c.figures;
    page = BuildQaReport(year.facts, year.table, year.outcomes);
    EXPECT_NE(page.find("<tr><th>Units check</th><td>" + c.want + "</td></tr>"), std::string::npos)
        << c.want;
  }
  // Without counts, no table.
  year.facts.month_counts.clear();
  EXPECT_EQ(BuildQaReport(year.facts, year.table, year.outcomes).find("class=\"counts\""),
            std::string::npos);
}

// The command breaks only between its arguments: a quoted path is one.
TEST(QaReportTest, RepeatCommandKeepsEachArgumentWhole) {
  struct Case {
    std::string command;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"kestrin --lcd-csv '/data/my files/a b.csv' --zone 131210",
       {"kestrin", "--lcd-csv", "&#39;/data/my files/a b.csv&#39;", "--zone", "131210"}},
      {"kestrin --lcd-dir '/data/it'\\''s here' --zone 191530",
       {"kestrin", "--lcd-dir", "&#39;/data/it&#39;\\&#39;&#39;s here&#39;", "--zone", "191530"}},
      {"kestrin --lcd-csv \"C:\\LCD data\\a.csv\" --out-dir C:\\out --zone 131210",
       {"kestrin", "--lcd-csv", "&quot;C:\\LCD data\\a.csv&quot;", "--out-dir", "C:\\out", "--zone",
        "131210"}},
  };
  for (const Case& c : cases) {
    Year year;
    year.facts.command = c.command;
    const std::string page = BuildQaReport(year.facts, year.table, year.outcomes);
    const std::string code = Part(page, "<code class=\"command\">", "</code>");
    EXPECT_EQ(AllMatches(code, "<span class=\"arg\">([^<]*)</span>"), c.args) << code;
    // One blank between the arguments, none inside the code elsewhere.
    EXPECT_EQ(AllMatches(code, "</span> <span").size(), c.args.size() - 1) << code;
  }
}

TEST(QaReportTest, CoverageMapMarksShortAndFilledHours) {
  const Year year;
  const std::string page = BuildQaReport(year.facts, year.table, year.outcomes);
  const std::string map = Part(page, "<figure id=\"coverage-map\">", "</figure>");
  EXPECT_EQ(AllMatches(map, "<rect class=\"cell\"").size(), 288u);
  // Each cell's mark follows its rect: crossed are the short hours of the
  // month left out (February 18 and 19), ringed the filled hour (January 5).
  const std::vector<std::string> crossed =
      AllMatches(map, "<title>([^<]*)</title></rect><path class=\"mark\"");
  EXPECT_EQ(crossed, (std::vector<std::string>{
                         "02 February, hour 18: 21 of 29 days, below the days needed",
                         "02 February, hour 19: 20 of 29 days, below the days needed"}));
  const std::vector<std::string> ringed =
      AllMatches(map, "<title>([^<]*)</title></rect><rect class=\"ring\"");
  EXPECT_EQ(ringed, (std::vector<std::string>{
                        "01 January, hour 05: 20 of 31 days, below the days needed, filled"}));
  EXPECT_EQ(AllMatches(map, "class=\"mark\"").size(), 2u);
  EXPECT_EQ(AllMatches(map, "class=\"ring\"").size(), 1u);
  // The days are printed in every cell of a month with reports, and the
  // shade has its scale.
  const std::vector<std::string> days = AllMatches(map, "<text class=\"cell-text\"[^>]*>(\\d+)<");
  ASSERT_EQ(days.size(), 11u * 24u);
  EXPECT_EQ(days[4], "20");        // January hour 05
  EXPECT_EQ(days[0], "30");        // January hour 01: 31 temperature, 30 humidity days
  EXPECT_EQ(days[24 + 17], "21");  // February hour 18
  EXPECT_EQ(days[24 + 18], "20");  // February hour 19
  EXPECT_EQ(days[2 * 24], "30");   // April hour 01: March has no cell text
  EXPECT_EQ(AllMatches(map, "<g class=\"scale\"").size(), 1u);
  EXPECT_EQ(AllMatches(map, ">(\\d+) %</text>"),
            (std::vector<std::string>{"0", "25", "50", "75", "100"}));
  EXPECT_EQ(AllMatches(map, "fill=\"#bbb\" stroke=\"#fff\"><title>03 March, hour \\d\\d: no report")
                .size(),
            24u);

  // Without day counts the map only tells which months were written.
  MonthOutcomes ascii;
  const std::string plain = Part(BuildQaReport(year.facts, year.table, ascii),
                                 "<figure id=\"coverage-map\">", "</figure>");
  EXPECT_EQ(AllMatches(plain, "<path class=\"mark\"").size(), 0u);
  EXPECT_EQ(AllMatches(plain, "class=\"ring\"|class=\"cell-text\"|class=\"scale\"").size(), 0u);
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
    // The filled temperature of January hour 05, and nothing in humidity.
    const std::vector<std::string> filled = AllMatches(grid, "<td class=\"filled\">([^<]*)</td>");
    EXPECT_EQ(filled, humidity ? std::vector<std::string>{} : std::vector<std::string>{"36.3"});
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
