/*
 * Runs CheckMovesImport over small tables and compares its findings, or the text
 * FormatMovesWarnings makes of them, with exact expectations. Each test builds its own table,
 * mostly the clean FullTable with a few cells overwritten, so a warning can come only from those
 * cells. The test at the limits takes its expectation from the CSV writer instead:
 * FormatMovesCsvRow writes the row, WrittenNumber reads one field back, and the check must agree
 * with that number. A change to the rounding in either the writer or the check therefore shows up
 * here.
 */
#include "moves/moves_checks.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace kestrin {
namespace {

// A table of 12 filled months: 50.0 degrees and 60 percent, zone 261620.
MonthHourTable FullTable() {
  MonthHourTable table;
  SetZone(table, 261620);
  for (int m = 1; m <= kMonths; ++m) {
    for (int h = 1; h <= kHoursPerDay; ++h) {
      // The month must not be 0: CheckMovesImport skips the range checks for a row with month 0,
      // and its temperature and humidity would go unjudged.
      table.row(m, h) = {m, 261620, h, 50.0f, 60.0f};
    }
  }
  return table;
}

TEST(MovesChecksTest, AFullTableInRangeGivesNoWarning) {
  EXPECT_EQ(FormatMovesWarnings(CheckMovesImport(FullTable())), "");
}

// Each case changes month 3 hour 7 alone, so the position in the expected text stays the same.
// 150.04 times 10 is 1500.4, which rounds to 1500 and shows as 150.0, in range; 150.06 gives 1501,
// shown as 150.1 and reported.
TEST(MovesChecksTest, ValuesAreJudgedAsTheCsvShowsThem) {
  struct Case {
    float temperature;
    float humidity;
    std::string warnings;
  };
  // -0.4 and -0.5 round to negative zero, which does not compare below 0, so neither gives a
  // finding.
  const Case cases[] = {
      {150.0f, 100.0f, ""},
      {-80.0f, 0.0f, ""},
      {150.04f, 100.4f, ""},  // written 150.0 and 100.
      {-80.04f, -0.4f, ""},   // written -80.0 and 0.
      {150.06f, 60.0f,
       "kestrin: warning: 1 row with a temperature outside -80 to 150 F (first: month 03 hour 07, "
       "150.1); the MOVES importer has no temperature range check, but the NEI QA checks flag "
       "such values\n"},
      {-80.5f, 60.0f,
       "kestrin: warning: 1 row with a temperature outside -80 to 150 F (first: month 03 hour 07, "
       "-80.5); the MOVES importer has no temperature range check, but the NEI QA checks flag "
       "such values\n"},
      {50.0f, 100.6f,
       "kestrin: warning: 1 row with a relative humidity above 100 (first: month 03 hour 07, "
       "101); the MOVES importer rejects such values with an error that blocks the run\n"},
      // Halves round to the even neighbour, as the row shows them.
      {50.0f, 100.5f, ""},  // written 100.
      {50.0f, 101.5f,
       "kestrin: warning: 1 row with a relative humidity above 100 (first: month 03 hour 07, "
       "102); the MOVES importer rejects such values with an error that blocks the run\n"},
      {50.0f, -0.5f, ""},  // written 0.
      {50.0f, -0.6f,       // written -1.
       "kestrin: warning: 1 row with a relative humidity below 0 (first: month 03 hour 07, -1); "
       "the MOVES importer gives only a warning for such values\n"},
  };
  for (const Case& c : cases) {
    MonthHourTable table = FullTable();
    table.row(3, 7).temperature = c.temperature;
    table.row(3, 7).rel_humidity = c.humidity;
    EXPECT_EQ(FormatMovesWarnings(CheckMovesImport(table)), c.warnings)
        << c.temperature << " " << c.humidity;
  }
}

// Field `index` of a written row read back as a number, as the importer
// reads the CSV; NaN when it is none.
double WrittenNumber(std::string_view row, int index) {
  // The index counts from 0, and the row must hold at least that many commas.
  for (int i = 0; i < index; ++i) row.remove_prefix(row.find(',') + 1);
  // For the last field find returns npos, and substr then keeps the rest of the row.
  row = row.substr(0, row.find(','));
  while (!row.empty() && row.front() == ' ') row.remove_prefix(1);
  double value = 0;
  // from_chars does not skip leading blanks, hence the loop above. The test of `end` refuses a
  // field that is a number only in part.
  const auto [end, error] = std::from_chars(row.data(), row.data() + row.size(), value);
  if (error != std::errc() || end != row.data() + row.size()) return std::nan("");
  return value;
}

TEST(MovesChecksTest, ValuesAtTheLimitsAreJudgedAsTheWrittenRowReadsBack) {
  // The 2000 floats on either side of each place where the written value
  // steps across a limit (or rounds a half): the check must find exactly
  // the values whose written row reads back outside the range, and report
  // the value the row shows.
  const auto around = [](float edge, const auto& check) {
    // Both start on the edge, so the first round checks it twice before they move apart.
    float up = edge;
    float down = edge;
    for (int i = 0; i < 2000; ++i) {
      check(up);
      check(down);
      // The second argument only sets the direction. Near 150 one step is about 0.000015, so 2000
      // steps cover some 0.03, enough to cross 150.05 but not to reach it from 150.0.
      up = std::nextafter(up, 1e9f);
      down = std::nextafter(down, -1e9f);
    }
  };
  char buffer[kMovesRowMax];
  const auto check_temperature = [&](float v) {
    MonthHourTable table = FullTable();
    table.row(5, 9).temperature = v;
    const double written = WrittenNumber(FormatMovesCsvRow(table.row(5, 9), buffer), 3);
    const MovesImportFindings findings = CheckMovesImport(table);
    const bool outside = written < kMovesMinTemperature || written > kMovesMaxTemperature;
    // A failed ASSERT leaves only this lambda; the loop in `around` goes on with the next float.
    ASSERT_EQ(findings.temperature.count, outside ? 1 : 0) << v;
    if (outside) {
      // Exact equality holds because 1501 / 10 and the text 150.1 both give the double nearest to
      // 150.1.
      ASSERT_EQ(findings.temperature.value, written) << v;
    }
  };
  const auto check_humidity = [&](float v) {
    MonthHourTable table = FullTable();
    table.row(5, 9).rel_humidity = v;
    const double written = WrittenNumber(FormatMovesCsvRow(table.row(5, 9), buffer), 4);
    const MovesImportFindings findings = CheckMovesImport(table);
    // Both counts are checked for every value, so one below 0 must not also count as above 100.
    ASSERT_EQ(findings.humidity_above.count, written > kMovesMaxHumidity ? 1 : 0) << v;
    ASSERT_EQ(findings.humidity_below.count, written < kMovesMinHumidity ? 1 : 0) << v;
    if (written > kMovesMaxHumidity) {
      ASSERT_EQ(findings.humidity_above.value, written) << v;
    }
    if (written < kMovesMinHumidity) {
      ASSERT_EQ(findings.humidity_below.value, written) << v;
    }
  };
  for (float edge : {150.05f, 150.0f, 150.15f, -80.05f, -80.0f, -80.15f}) {
    around(edge, check_temperature);
  }
  // Only 100.5 and -0.5 separate accepted from reported values; around the others the rounded
  // value changes but the verdict does not.
  for (float edge : {100.5f, 101.5f, 99.5f, -0.5f, -1.5f, 0.5f}) around(edge, check_humidity);
}

TEST(MovesChecksTest, EachKindOfFindingIsOneLine) {
  MonthHourTable table = FullTable();
  SetZone(table, 261625);
  for (int h = 1; h <= kHoursPerDay; ++h) {
    // Month 0 hides these zeros from the range checks. The month is taken from the row's position:
    // the rows of month 2 have indexes 24 to 47, and divided by 24 they give slot 1, printed as
    // 02.
    table.row(2, h) = {0, 261625, 0, 0.0f, 0.0f};
    table.row(11, h) = {0, 261625, 0, 0.0f, 0.0f};
  }
  table.row(7, 15).temperature = 151.0f;
  table.row(8, 14).temperature = 152.0f;
  table.row(1, 5).rel_humidity = 104.0f;
  // Humidities below 0 are a kind of their own: MOVES only warns about them.
  table.row(4, 9).rel_humidity = -3.0f;
  // The finding keeps the first value in table order, not the most extreme, so -3 from month 4 is
  // reported although -8 follows.
  table.row(12, 1).rel_humidity = -7.0f;
  table.row(12, 2).rel_humidity = -8.0f;
  const MovesImportFindings findings = CheckMovesImport(table);
  EXPECT_EQ(findings.temperature.count, 2);
  EXPECT_EQ(findings.humidity_above.count, 1);
  EXPECT_EQ(findings.humidity_below.count, 3);
  // Lines follow the fixed order of kinds in FormatMovesWarnings, not table order: the humidity of
  // month 1 comes after the temperature of month 7.
  EXPECT_EQ(FormatMovesWarnings(findings),
            "kestrin: warning: no data for month(s) 02 11 (rows with monthID 00, which MOVES "
            "loads with the warning \"monthID 0 is not used\"); selecting one of these months in "
            "a MOVES run is an error\n"
            "kestrin: warning: 2 rows with a temperature outside -80 to 150 F (first: month 07 "
            "hour 15, 151.0); the MOVES importer has no temperature range check, but the NEI QA "
            "checks flag such values\n"
            "kestrin: warning: 1 row with a relative humidity above 100 (first: month 01 hour 05, "
            "104); the MOVES importer rejects such values with an error that blocks the run\n"
            "kestrin: warning: 3 rows with a relative humidity below 0 (first: month 04 hour 09, "
            "-3); the MOVES importer gives only a warning for such values\n"
            "kestrin: warning: zone 261625 does not end in 0; MOVES zones are the county FIPS "
            "code times 10\n");
}

// The zone is tested before rows with month 0 are skipped, so it counts even here; 10010 ends in 0
// and adds no line.
TEST(MovesChecksTest, AnEmptyTableLacksEveryMonth) {
  MonthHourTable table;
  SetZone(table, 10010);
  EXPECT_EQ(FormatMovesWarnings(CheckMovesImport(table)),
            "kestrin: warning: no data for month(s) 01 02 03 04 05 06 07 08 09 10 11 12 (rows "
            "with monthID 00, which MOVES loads with the warning \"monthID 0 is not used\"); "
            "selecting one of these months in a MOVES run is an error\n");
}

}  // namespace
}  // namespace kestrin
