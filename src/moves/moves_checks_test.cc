#include "moves/moves_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

// A table of 12 filled months: 50.0 degrees and 60 percent, zone 261620.
MonthHourTable FullTable() {
  MonthHourTable table;
  SetZone(table, 261620);
  for (int m = 1; m <= kMonths; ++m) {
    for (int h = 1; h <= kHoursPerDay; ++h) {
      table.row(m, h) = {m, 261620, h, 50.0f, 60.0f};
    }
  }
  return table;
}

TEST(MovesChecksTest, AFullTableInRangeGivesNoWarning) {
  EXPECT_EQ(FormatMovesWarnings(CheckMovesImport(FullTable())), "");
}

TEST(MovesChecksTest, ValuesAreJudgedAsTheCsvShowsThem) {
  struct Case {
    float temperature;
    float humidity;
    std::string warnings;
  };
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
      {50.0f, -0.6f,  // written -1.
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

TEST(MovesChecksTest, EachKindOfFindingIsOneLine) {
  MonthHourTable table = FullTable();
  SetZone(table, 261625);
  for (int h = 1; h <= kHoursPerDay; ++h) {
    table.row(2, h) = {0, 261625, 0, 0.0f, 0.0f};
    table.row(11, h) = {0, 261625, 0, 0.0f, 0.0f};
  }
  table.row(7, 15).temperature = 151.0f;
  table.row(8, 14).temperature = 152.0f;
  table.row(1, 5).rel_humidity = 104.0f;
  // Humidities below 0 are a kind of their own: MOVES only warns about them.
  table.row(4, 9).rel_humidity = -3.0f;
  table.row(12, 1).rel_humidity = -7.0f;
  table.row(12, 2).rel_humidity = -8.0f;
  const MovesImportFindings findings = CheckMovesImport(table);
  EXPECT_EQ(findings.temperature.count, 2);
  EXPECT_EQ(findings.humidity_above.count, 1);
  EXPECT_EQ(findings.humidity_below.count, 3);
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
