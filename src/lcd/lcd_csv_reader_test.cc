#include "lcd/lcd_csv_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

TEST(LcdCsvValuesTest, ClassifiesHourlyValues) {
  struct Case {
    std::string text;
    ValueKind kind;
    double number;
  };
  const Case cases[] = {
      {"72", ValueKind::kUsed, 72},     {"-3.3", ValueKind::kUsed, -3.3},
      {" 35 ", ValueKind::kUsed, 35},   {".5", ValueKind::kUsed, 0.5},
      {"+4.", ValueKind::kUsed, 4},     {"-0.6", ValueKind::kUsed, -0.6},
      {"33s", ValueKind::kSuspect, 0},  {"-1.7s", ValueKind::kSuspect, 0},
      {"M", ValueKind::kMissing, 0},    {"", ValueKind::kMissing, 0},
      {"*", ValueKind::kMissing, 0},    {"s", ValueKind::kMissing, 0},
      {"T", ValueKind::kMissing, 0},    {"12V", ValueKind::kMissing, 0},
      {"1e3", ValueKind::kMissing, 0},  {"1.2.3", ValueKind::kMissing, 0},
      {"nan", ValueKind::kMissing, 0},  {"-", ValueKind::kMissing, 0},
      {"33ss", ValueKind::kMissing, 0}, {"3 3", ValueKind::kMissing, 0},
  };
  for (const Case& c : cases) {
    double number = 0;
    EXPECT_EQ(ClassifyLcdValue(c.text, &number), c.kind) << '"' << c.text << '"';
    if (c.kind == ValueKind::kUsed) {
      EXPECT_DOUBLE_EQ(number, c.number) << c.text;
    }
  }
}

TEST(LcdCsvValuesTest, ParsesLocalStandardTimeDates) {
  struct Case {
    std::string text;
    bool ok;
    LcdDate date;
  };
  const Case cases[] = {
      {"2020-01-01T00:52:00", true, {2020, 1, 1, 0}},
      {"2023-12-31T23:59:00", true, {2023, 12, 31, 23}},
      {"2020-02-29T12:00", true, {2020, 2, 29, 12}},
      {"2021-02-29T12:00:00", false, {}},
      {"1900-02-29T12:00:00", false, {}},
      {"2000-02-29T12:00:00", true, {2000, 2, 29, 12}},
      {"2020-04-31T12:00:00", false, {}},
      {"2020-13-01T00:00:00", false, {}},
      {"2020-01-01T24:00:00", false, {}},
      {"2020-01-01T23:60:00", false, {}},
      {"2020-01-01 00:52:00", false, {}},
      {"2020-1-01T00:52:00", false, {}},
      {"2020-01-01T00:52:00Z", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    LcdDate date;
    ASSERT_EQ(ParseLcdDate(c.text, &date), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(date.year, c.date.year) << c.text;
    EXPECT_EQ(date.month, c.date.month) << c.text;
    EXPECT_EQ(date.day, c.date.day) << c.text;
    EXPECT_EQ(date.hour, c.date.hour) << c.text;
  }
}

TEST(LcdCsvValuesTest, StationIdentifierGivesTheUnits) {
  struct Case {
    std::string station;
    TemperatureUnits units;
  };
  const Case cases[] = {
      {"72219013874", TemperatureUnits::kFahrenheit}, {"USW00014939", TemperatureUnits::kCelsius},
      {"CA006158355", TemperatureUnits::kCelsius},    {"7221901387", TemperatureUnits::kUnknown},
      {"722190138745", TemperatureUnits::kUnknown},   {"usw00014939", TemperatureUnits::kUnknown},
      {"1SW00014939", TemperatureUnits::kUnknown},    {"USW0001493-", TemperatureUnits::kUnknown},
      {"KATL", TemperatureUnits::kUnknown},           {"", TemperatureUnits::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitsOfStation(c.station), c.units) << c.station;
}

TEST(LcdCsvValuesTest, OlderLayoutDatesHaveABlankAndNoSeconds) {
  struct Case {
    std::string text;
    LcdCsvLayout layout;
    bool ok;
    LcdDate date;
  };
  const Case cases[] = {
      {"2007-03-06 16:53", LcdCsvLayout::kOlder, true, {2007, 3, 6, 16, 53}},
      {"2007-03-06 16:53:00", LcdCsvLayout::kOlder, true, {2007, 3, 6, 16, 53}},
      {"2008-02-29 23:59", LcdCsvLayout::kOlder, true, {2008, 2, 29, 23, 59}},
      {"2007-02-29 12:00", LcdCsvLayout::kOlder, false, {}},
      {"2007-03-06T16:53", LcdCsvLayout::kOlder, false, {}},
      {"2007-03-06 16:53", LcdCsvLayout::kCurrent, false, {}},
      {"2007-03-06T16:53:00", LcdCsvLayout::kCurrent, true, {2007, 3, 6, 16, 53}},
      {"2007-03-06 24:00", LcdCsvLayout::kOlder, false, {}},
      {"2007-03-06 16:5", LcdCsvLayout::kOlder, false, {}},
  };
  for (const Case& c : cases) {
    LcdDate date;
    ASSERT_EQ(ParseLcdDate(c.text, &date, c.layout), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(date.year, c.date.year) << c.text;
    EXPECT_EQ(date.month, c.date.month) << c.text;
    EXPECT_EQ(date.day, c.date.day) << c.text;
    EXPECT_EQ(date.hour, c.date.hour) << c.text;
    EXPECT_EQ(date.minute, c.date.minute) << c.text;
  }
}

}  // namespace
}  // namespace kestrin
