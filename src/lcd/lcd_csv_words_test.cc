#include "lcd/lcd_csv_words.h"

#include <gtest/gtest.h>

#include <string>

#include "lcd/lcd_csv_reader.h"

namespace kestrin {
namespace {

// The warning that the units stand unchecked says why the check could not
// tell them, which units were used and where they came from, and how to run
// with the other units.
TEST(UnitsUncheckedWarningTest, SaysWhyWhichUnitsFromWhereAndWhatElseToRun) {
  // 40 reports with all three values: too few.
  UnitsCheck few;
  for (int i = 0; i < 40; ++i) few.Add(50, 40, 69);
  struct Case {
    const char* name;
    LcdCsvUnitsUnchecked unchecked;
    std::string want;
  };
  LcdCsvUnitsUnchecked given_c;
  given_c.units = TemperatureUnits::kCelsius;
  given_c.given = true;
  given_c.dew_point_column = false;
  LcdCsvUnitsUnchecked older_few;
  older_few.units = TemperatureUnits::kFahrenheit;
  older_few.layout = LcdCsvLayout::kOlder;
  older_few.dew_point_column = true;
  older_few.figures = few.Figures();
  LcdCsvUnitsUnchecked older_no_column = older_few;
  older_no_column.dew_point_column = false;
  LcdCsvUnitsUnchecked implied_f;
  implied_f.units = TemperatureUnits::kFahrenheit;
  implied_f.dew_point_column = true;
  implied_f.figures = few.Figures();
  implied_f.station = "72219013874";
  const Case cases[] = {
      {"given, no dew point column", given_c,
       "the temperature units could not be checked: no file has the column "
       "HourlyDewPointTemperature; the temperatures were read in degrees C, as --units C gives; "
       "if the station reports degrees F, run again with --units F"},
      {"the older layout, too few reports", older_few,
       "the temperature units could not be checked: only 40 FM-15 reports have a temperature, a "
       "dew point and a humidity, 100 needed; the temperatures were read in degrees F, as the "
       "older layout's column HOURLYDRYBULBTEMPF is; if the station reports degrees C, run again "
       "with --units C"},
      {"the older layout's own dew point column", older_no_column,
       "the temperature units could not be checked: no file has the column HOURLYDewPointTempF; "
       "the temperatures were read in degrees F, as the older layout's column HOURLYDRYBULBTEMPF "
       "is; if the station reports degrees C, run again with --units C"},
      {"implied by the station", implied_f,
       "the temperature units could not be checked: only 40 FM-15 reports have a temperature, a "
       "dew point and a humidity, 100 needed; the temperatures were read in degrees F, as "
       "station 72219013874 implies; if the station reports degrees C, run again with --units "
       "C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnitsUncheckedWarning(c.unchecked), c.want) << c.name;
  }
}

// A value of the file quoted in a failure shows its control bytes (a NUL
// byte of a damaged download, a tab) as \xNN: written raw, a NUL byte cut
// the console's line short, and the log held it.
TEST(CsvCheckWordsTest, ControlBytesOfAQuotedValueAreShown) {
  using namespace std::string_literals;
  struct Case {
    LcdReadFailure::Kind kind;
    std::string text;
    std::string other_text;
    std::string record;
  };
  const Case cases[] = {
      {LcdReadFailure::Kind::kCsvBadDate,
       "2020-01-01T01:00:\0"s
       "00",
       "", "Error: Bad DATE '2020-01-01T01:00:\\x0000' at Line 3. Expected YYYY-MM-DDTHH:MM:SS"},
      {LcdReadFailure::Kind::kCsvStationWithoutUnits, "7221\t9013874", "",
       "Error: Station '7221\\x099013874' Is Neither 11 Digits Nor a GHCN Identifier. Give "
       "--units F or C"},
      {LcdReadFailure::Kind::kCsvSecondStation, "72219013874\x7F", "72219013874",
       "Error: >1 Stations in File 72219013874\\x7F 72219013874 at Line 3. Only One Station "
       "Allowed"},
      // Other bytes, UTF-8 included, stay as they are.
      {LcdReadFailure::Kind::kCsvBadDate, "2020-01-01\xC3\xA9", "",
       "Error: Bad DATE '2020-01-01\xC3\xA9' at Line 3. Expected YYYY-MM-DDTHH:MM:SS"},
  };
  for (const Case& c : cases) {
    LcdReadFailure f;
    f.kind = c.kind;
    f.file.store("x.csv");
    f.text.store(c.text);
    f.other_text.store(c.other_text);
    f.line = 3;
    const RunFailure words = WordLcdCsvFailure(f);
    ASSERT_EQ(words.log_lines.size(), 1u) << c.record;
    EXPECT_EQ(words.log_lines[0], c.record);
    EXPECT_EQ(words.summary, "x.csv: " + c.record);
  }
}

}  // namespace
}  // namespace kestrin
