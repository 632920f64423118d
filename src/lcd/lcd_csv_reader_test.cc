#include "lcd/lcd_csv_reader.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lcd/lcd_csv_input.h"
#include "run/run_driver.h"
#include "run/run_log.h"
#include "test_util.h"

namespace kestrin {
namespace {

using test::ReadFileBytes;
using test::ScopedTempDir;
using test::SplitLines;
using test::WriteFileBytes;
namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures-csv";
const fs::path kSamples = fs::path(KESTRIN_SAMPLES);
// The expected rows spell this number out as " 131210", and the memory test passes it as the
// --zone argument, so a change here must be made in those literals too.
constexpr std::int32_t kZone = 131210;

// Expects text whose lines end in LF alone: "a\n" becomes "a\r\n", but a CR already there would be
// doubled.
std::string ToCrLf(std::string_view lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Drops each CR wherever it stands, not just one before an LF, so it suits text that has no CR
// inside its values.
std::string ToLf(std::string_view crlf) {
  std::string out;
  for (char c : crlf) {
    if (c != '\r') out += c;
  }
  return out;
}

// What one run left behind, copied into strings and values so that tests can look at it after the
// run's directory and context have gone out of scope.
struct Conversion {
  Status status;
  // Empty as well when the run wrote no file, which is how tests see that an abandoned run
  // produced no table.
  std::string output;            // the bytes of KESTRIN.Output.CSV
  std::vector<std::string> log;  // the lines of KESTRIN.Logging.CSV
  std::string log_bytes;
  TemperatureUnits units = TemperatureUnits::kUnknown;
  // Copied from the context after the run; tests read it where they expect an abandoned run.
  RunFailure failure;
};

// Converts the file at `csv_path`, writing the two files into a fresh
// directory; `old_output`, when given, is there as KESTRIN.Output.CSV before.
Conversion ConvertFile(const std::string& csv_path, LcdCsvOptions options = {},
                       std::string_view old_output = {}) {
  ScopedTempDir out;
  if (!old_output.empty()) WriteFileBytes(out.path() / "KESTRIN.Output.CSV", old_output);
  auto ctx = std::make_unique<RunContext>(SystemFileSystem());
  SetZone(ctx->table, kZone);
  ctx->directory = out.directory();
  ctx->display_directory = ctx->directory;
  const auto input = std::make_unique<LcdCsvInput>(ctx->file_system, csv_path, options);
  test::CapturedConsole console;
  Conversion c;
  c.status = RunConversion(*ctx, *input, console.console);
  c.units = input->units();
  c.failure = ctx->failure;
  if (fs::exists(out.path() / "KESTRIN.Output.CSV")) {
    c.output = ReadFileBytes(out.path() / "KESTRIN.Output.CSV");
  }
  if (fs::exists(out.path() / "KESTRIN.Logging.CSV")) {
    c.log_bytes = ReadFileBytes(out.path() / "KESTRIN.Logging.CSV");
    c.log = SplitLines(c.log_bytes);
  }
  return c;
}

// The name station.csv is part of the contract with the tests, since expected log records and
// failures quote it. `in` stays in scope until ConvertFile has returned, so the file is there for
// the whole run.
Conversion ConvertText(std::string_view csv, LcdCsvOptions options = {},
                       std::string_view old_output = {}) {
  ScopedTempDir in;
  WriteFileBytes(in.path() / "station.csv", csv);
  return ConvertFile(in.file("station.csv"), options, old_output);
}

// Even at 0 percent an hour needs one day with a value: the expected records then say "Short of 1
// of 30 Days". Tests on a single day therefore still give a report for each of the 24 hours.
LcdCsvOptions Coverage(int percent) {
  LcdCsvOptions options;
  options.min_coverage_percent = percent;
  return options;
}

// Line `hour` (1 to 24) of `month` in a written MOVES CSV.
std::string OutputRow(const std::string& output, int month, int hour) {
  const std::vector<std::string> lines = SplitLines(output);
  const std::size_t at = static_cast<std::size_t>((month - 1) * 24 + hour);
  return at < lines.size() ? lines[at] : std::string("<no row>");
}

// ---------------------------------------------------------------------------
// Small files made in the test: only the five columns the reading needs.

constexpr std::string_view kHeader =
    "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,HourlyRelativeHumidity\n";

// Joins the values in the column order of kHeader and quotes nothing, so a value with a comma or a
// quote would shift or break the row. Callers pass "SOD  " with its blanks to show that types are
// trimmed before they are counted.
std::string Row(std::string_view station, std::string_view date, std::string_view temperature,
                std::string_view humidity, std::string_view type = "FM-15") {
  std::string row(station);
  row += ',';
  row += date;
  row += ',';
  row += type;
  row += ',';
  row += temperature;
  row += ',';
  row += humidity;
  row += '\n';
  return row;
}

// Writes the DATE of today's layout. The default minute matters to tests with several reports in
// one hour: two calls that leave it out name the same minute, and the second report then counts as
// already read.
std::string Date(int year, int month, int day, int hour, int minute = 52) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", year, month, day, hour, minute);
  return text;
}

// One report at hh:52 of every hour of days 1 to `days` of the month, with
// the temperature 40 + hour and the humidity 60 + hour.
std::string MonthRows(std::string_view station, int year, int month, int days) {
  std::string rows;
  for (int d = 1; d <= days; ++d) {
    for (int h = 0; h < 24; ++h) {
      rows += Row(station, Date(year, month, d, h), std::to_string(40 + h), std::to_string(60 + h));
    }
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Values, dates, units.

TEST(LcdCsvValuesTest, ClassifiesHourlyValues) {
  // `number` is compared for used values alone; the zeros of the other kinds are fillers and say
  // nothing about what the classifier stores then.
  struct Case {
    std::string text;
    ValueKind kind;
    double number;
  };
  // ".5" and "+4." need digits on just one side of the point, while "-" and "s" have none and are
  // missing. A single "s" right after a number makes it suspect, but "33ss" is no longer a number
  // with one mark and counts as missing.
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

// The expected dates leave the minute at 0 and the loop doesn't compare it, even for 23:59; the
// test of the older layout compares minutes.
TEST(LcdCsvValuesTest, ParsesLocalStandardTimeDates) {
  struct Case {
    std::string text;
    bool ok;
    LcdDate date;
  };
  // 1900 is divisible by 100 but not by 400 and so has no 29 February, whereas 2000 has one. Other
  // refused cases have one digit too few, a blank in place of the T, or a character after the
  // seconds.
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
    // A refused text ends the check here: what the parser leaves in `date` after returning false
    // is not part of what is tested.
    if (!c.ok) continue;
    EXPECT_EQ(date.year, c.date.year) << c.text;
    EXPECT_EQ(date.month, c.date.month) << c.text;
    EXPECT_EQ(date.day, c.date.day) << c.text;
    EXPECT_EQ(date.hour, c.date.hour) << c.text;
  }
}

// The refused identifiers each break one part of the rule: 10 or 12 digits instead of 11, small
// letters, a digit as the first character, or a hyphen among the last nine.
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

// ---------------------------------------------------------------------------
// Whole files.

TEST(LcdCsvConversionTest, FixturesGiveTheirExpectedOutputAndLog) {
  // v1-two-days: first version, LF, a repeated REPORT_TYPE column, suspect
  // and missing values, FM-16 and FM-12 rows with other values, a quoted
  // remark over two lines. v2-two-months: version 2, CR LF, degrees C, the
  // quoted NAME "LINCOLN AIRPORT, NE US" before the used columns, reports at
  // 00:00 and 23:59.
  for (const std::string name : {"v1-two-days", "v2-two-months"}) {
    // With Coverage(0) one day with a temperature and a humidity is enough for an hour, so a
    // fixture of a few days can still fill its months.
    const Conversion c = ConvertFile(test::Utf8(kFixtures / (name + ".csv")), Coverage(0));
    ASSERT_TRUE(c.status.ok()) << name << ": " << c.status.ToString();
    // The comparison is byte for byte, so the line ends and the padding of the expected files
    // count as well as the numbers.
    EXPECT_EQ(c.output, ReadFileBytes(kFixtures / (name + ".expected-output.csv"))) << name;
    EXPECT_EQ(c.log_bytes, ReadFileBytes(kFixtures / (name + ".expected-log.csv"))) << name;
  }
}

TEST(LcdCsvConversionTest, LineEndsDoNotChangeTheResult) {
  struct Case {
    std::string name;
    std::string (*convert)(std::string_view);
  };
  // Each fixture is turned into the line ends it doesn't have: the first from LF to CR LF, the
  // second from CR LF to LF.
  for (const Case& c : {Case{"v1-two-days", ToCrLf}, Case{"v2-two-months", ToLf}}) {
    const std::string original = ReadFileBytes(kFixtures / (c.name + ".csv"));
    const std::string other = c.convert(original);
    // Without this check a fixture already stored with the other line ends would make the test
    // compare a file with itself and pass for no reason.
    ASSERT_NE(other, original);
    ScopedTempDir dir;
    // The copy keeps the fixture's file name, because the log quotes that name and the log is
    // compared byte for byte with the expected one.
    WriteFileBytes(dir.path() / (c.name + ".csv"), other);
    const Conversion result = ConvertFile(dir.file(c.name + ".csv"), Coverage(0));
    ASSERT_TRUE(result.status.ok()) << c.name;
    EXPECT_EQ(result.output, ReadFileBytes(kFixtures / (c.name + ".expected-output.csv")))
        << c.name;
    EXPECT_EQ(result.log_bytes, ReadFileBytes(kFixtures / (c.name + ".expected-log.csv")))
        << c.name;
  }
}

// Shows that units given in the options win over those the station identifier implies, in both
// directions. kHeader has no dew point column, so the check of the units by dew points has nothing
// to object to when the two disagree.
TEST(LcdCsvConversionTest, UnitsFromTheStationOrAsGiven) {
  struct Case {
    std::string station;
    TemperatureUnits given;
    std::string units_record;  // empty: the run is abandoned
    std::string first_row;
  };
  // The same text "10.0" tells the units apart in the table: read as degrees F it is written as
  // 10.0, read as degrees C it becomes 10 * 1.8 + 32 = 50.0.
  const Case cases[] = {
      {"72219013874", TemperatureUnits::kUnknown,
       "Units: degrees F (station 72219013874, first CSV version)", "01, 131210,01,10.0, 50."},
      {"USW00014939", TemperatureUnits::kUnknown,
       "Units: degrees C converted to degrees F (station USW00014939, version 2)",
       "01, 131210,01,50.0, 50."},
      {"USW00014939", TemperatureUnits::kFahrenheit,
       "Units: degrees F (station USW00014939, as given by --units F)", "01, 131210,01,10.0, 50."},
      {"72219013874", TemperatureUnits::kCelsius,
       "Units: degrees C converted to degrees F (station 72219013874, as given by --units C)",
       "01, 131210,01,50.0, 50."},
      {"KATL", TemperatureUnits::kFahrenheit,
       "Units: degrees F (station KATL, as given by --units F)", "01, 131210,01,10.0, 50."},
      {"KATL", TemperatureUnits::kUnknown, "", ""},
  };
  for (const Case& c : cases) {
    std::string csv(kHeader);
    // An hour without a value would leave January out even at 0 percent, so the day has a report
    // in each of its 24 hours.
    for (int h = 0; h < 24; ++h) csv += Row(c.station, Date(2021, 1, 1, h), "10.0", "50");
    LcdCsvOptions options = Coverage(0);
    options.units = c.given;
    const Conversion result = ConvertText(csv, options);
    const std::string label = c.station + " given " + std::to_string(static_cast<int>(c.given));
    // Guards the uses of log[1] and log.back() below; the units record stands second, after the
    // record that names the file.
    ASSERT_GE(result.log.size(), 2u) << label;
    if (c.units_record.empty()) {
      EXPECT_TRUE(result.status.abandoned()) << label;
      EXPECT_EQ(result.log.back(),
                "Error: Station 'KATL' Is Neither 11 Digits Nor a GHCN Identifier. Give --units "
                "F or C");
      continue;
    }
    ASSERT_TRUE(result.status.ok()) << label;
    EXPECT_EQ(result.log[1], c.units_record) << label;
    EXPECT_EQ(OutputRow(result.output, 1, 1), c.first_row) << label;
  }
}

TEST(LcdCsvConversionTest, HourIdIsTheReportHourPlusOne) {
  // 00:00 to 00:59 is MOVES hour 1, 23:00 to 23:59 hour 24; the minutes do
  // not move a report into another hour.
  std::string csv(kHeader);
  // Each hour gets two reports with the same temperature and with humidities 50 and 70, so its
  // mean of 60 shows that both the first and the last minute landed in it. Had 00:59 moved on to
  // hour 2, that hour's temperature would be off as well.
  for (int h = 0; h < 24; ++h) {
    csv += Row("72219013874", Date(2021, 3, 1, h, 0), std::to_string(h), "50");
    csv += Row("72219013874", Date(2021, 3, 1, h, 59), std::to_string(h), "70");
  }
  const Conversion c = ConvertText(csv, Coverage(0));
  ASSERT_TRUE(c.status.ok()) << c.status.ToString();
  EXPECT_EQ(OutputRow(c.output, 3, 1), "03, 131210,01, 0.0, 60.");
  EXPECT_EQ(OutputRow(c.output, 3, 2), "03, 131210,02, 1.0, 60.");
  EXPECT_EQ(OutputRow(c.output, 3, 24), "03, 131210,24,23.0, 60.");
  EXPECT_EQ(c.log.back(),
            "Month 03: 48 FM-15 Reports; Temperature 48 Used, 0 Suspect, 0 Missing; Humidity 48 "
            "Used, 0 Suspect, 0 Missing");
}

TEST(LcdCsvConversionTest, SuspectAndMissingValuesAreLeftOutAndCounted) {
  // Hour 1 of two days: one value of each kind a day besides a used one.
  std::string csv(kHeader);
  // The used values of the first hour are 50 and 61, mean 55.5, and 40 and 52, mean 46; taking in
  // "90s" or "99s" would shift them. Of the other temperatures one is suspect and two are missing,
  // and the same holds for the humidities.
  csv += Row("72219013874", Date(2021, 5, 1, 0), "50", "40");
  csv += Row("72219013874", Date(2021, 5, 2, 0), "90s", "M");
  csv += Row("72219013874", Date(2021, 5, 3, 0), "", "99s");
  csv += Row("72219013874", Date(2021, 5, 4, 0), "*", "abc");
  csv += Row("72219013874", Date(2021, 5, 5, 0), "61", "52");
  // The other 23 hours need a value or May would be left out. They also complete the counts: 5 +
  // 23 = 28 reports and 2 + 23 = 25 used values of each kind.
  for (int h = 1; h < 24; ++h) csv += Row("72219013874", Date(2021, 5, 1, h), "70", "80");
  const Conversion c = ConvertText(csv, Coverage(0));
  ASSERT_TRUE(c.status.ok()) << c.status.ToString();
  EXPECT_EQ(OutputRow(c.output, 5, 1), "05, 131210,01,55.5, 46.");
  EXPECT_EQ(c.log.back(),
            "Month 05: 28 FM-15 Reports; Temperature 25 Used, 1 Suspect, 2 Missing; Humidity 25 "
            "Used, 1 Suspect, 2 Missing");
}

TEST(LcdCsvConversionTest, AbandonsWithTheRecordThatSaysWhy) {
  const std::string january = MonthRows("72219013874", 2021, 1, 1);
  struct Case {
    std::string name;
    std::string csv;
    std::string record;
  };
  const Case cases[] = {
      {"another station",
       std::string(kHeader) + january + Row("72219013875", Date(2021, 1, 2, 0), "1", "1"),
       "Error: >1 Stations in File 72219013875 72219013874 at Line 26. Only One Station "
       "Allowed"},
      {"another station in a daily summary",
       std::string(kHeader) + january + Row("USW00014939", Date(2021, 1, 1, 23, 59), "", "", "SOD"),
       "Error: >1 Stations in File USW00014939 72219013874 at Line 26. Only One Station "
       "Allowed"},
      {"another year",
       std::string(kHeader) + Row("72219013874", Date(2021, 12, 31, 23), "1", "1") +
           Row("72219013874", Date(2022, 1, 1, 0), "1", "1"),
       "Error: Multiple Years in File 2022 2021 at Line 3. Only One Year Allowed"},
      {"a date that is not one",
       std::string(kHeader) + january + Row("72219013874", "2021-02-30T01:52:00", "1", "1"),
       "Error: Bad DATE '2021-02-30T01:52:00' at Line 26. Expected YYYY-MM-DDTHH:MM:SS"},
      {"no humidity column",
       "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,HourlyRelativeHumidit\n" + january,
       "Error: Column HourlyRelativeHumidity Not in File Header"},
      {"empty file", "", "Error: Column STATION Not in File Header"},
      {"quote left open",
       std::string(kHeader) + january + "72219013874,\"2021-01-02T00:52:00,FM-15,1,1\n" + january,
       "Error: Quoted Field Not Closed at End of File. Its Record Starts at Line 26"},
      // Nothing to make a table of: no FM-15 row at all.
      {"header only", std::string(kHeader),
       "Error: No FM-15 Report in File. Only Routine Hourly Reports Are Used"},
      {"only daily and other reports",
       std::string(kHeader) + Row("72219013874", Date(2021, 1, 1, 23, 59), "", "", "SOD  ") +
           Row("72219013874", Date(2021, 1, 2, 0, 52), "1", "1", "FM-16"),
       "Error: No FM-15 Report in File. Only Routine Hourly Reports Are Used"},
  };
  const std::string old_output = "an earlier output\r\n";
  for (const Case& c : cases) {
    const Conversion result = ConvertText(c.csv, Coverage(0), old_output);
    EXPECT_TRUE(result.status.abandoned()) << c.name << ": " << result.status.ToString();
    ASSERT_FALSE(result.log.empty()) << c.name;
    EXPECT_EQ(result.log.front().substr(0, 25), "Reading File: station.csv") << c.name;
    EXPECT_EQ(result.log.back(), c.record) << c.name;
    EXPECT_EQ(result.output, old_output) << c.name;
    // The run's summary gets the same record, with the bare file name.
    EXPECT_EQ(result.failure.file.trimmed(), "station.csv") << c.name;
    EXPECT_EQ(CsvCheckRecord(result.failure).view(), c.record) << c.name;
  }
}

TEST(LcdCsvConversionTest, EveryHourNeedsBothValuesOnEnoughDays) {
  // Every hour of every day has both values, except that hour `short_hour`
  // has its `short_value` only on days 1 to `days` (the other days "M"); the
  // short hour has two reports a day, which still count as one day.
  struct Case {
    int year;
    int month;
    int percent;
    int short_hour;  // 0 to 23
    bool humidity;   // which value is short
    int days;
    std::string record;  // empty: the run completes
  };
  const Case cases[] = {
      {2021, 1, 75, 5, false, 24, ""},
      {2021, 1, 75, 5, false, 23,
       "Error: Month 01 Hour 06 Temperature on 23 of 31 Days. At Least 75% Required"},
      {2021, 1, 75, 23, true, 23,
       "Error: Month 01 Hour 24 Humidity on 23 of 31 Days. At Least 75% Required"},
      {2020, 2, 75, 0, false, 22, ""},
      {2020, 2, 75, 0, false, 21,
       "Error: Month 02 Hour 01 Temperature on 21 of 29 Days. At Least 75% Required"},
      {2021, 2, 75, 0, true, 21, ""},
      {2021, 2, 75, 0, true, 20,
       "Error: Month 02 Hour 01 Humidity on 20 of 28 Days. At Least 75% Required"},
      {2021, 4, 100, 12, false, 30, ""},
      {2021, 4, 100, 12, false, 29,
       "Error: Month 04 Hour 13 Temperature on 29 of 30 Days. At Least 100% Required"},
      {2021, 4, 50, 12, false, 15, ""},
      {2021, 4, 50, 12, false, 14,
       "Error: Month 04 Hour 13 Temperature on 14 of 30 Days. At Least 50% Required"},
      {2021, 4, 0, 12, true, 1, ""},
      {2021, 4, 0, 12, true, 0,
       "Error: Month 04 Hour 13 Humidity on 0 of 30 Days. No Value to "
       "Average"},
  };
  for (const Case& c : cases) {
    const int days_in_month = DaysInMonth(c.year, c.month);
    std::string csv(kHeader);
    for (int d = 1; d <= days_in_month; ++d) {
      for (int h = 0; h < 24; ++h) {
        std::string t = "40";
        std::string rh = "60";
        if (h == c.short_hour && d > c.days) (c.humidity ? rh : t) = "M";
        const int reports = h == c.short_hour ? 2 : 1;
        for (int r = 0; r < reports; ++r) {
          csv += Row("72219013874", Date(c.year, c.month, d, h, 10 + 40 * r), t, rh);
        }
      }
    }
    const Conversion result = ConvertText(csv, Coverage(c.percent));
    const std::string label = std::to_string(c.month) + "/" + std::to_string(c.year) + " " +
                              std::to_string(c.days) + " days at " + std::to_string(c.percent);
    ASSERT_FALSE(result.log.empty()) << label;
    if (c.record.empty()) {
      EXPECT_TRUE(result.status.ok()) << label << ": " << result.log.back();
      char row[64];
      std::snprintf(row, sizeof row, "%02d, 131210,%02d,40.0, 60.", c.month, c.short_hour + 1);
      EXPECT_EQ(OutputRow(result.output, c.month, c.short_hour + 1), row) << label;
    } else {
      EXPECT_TRUE(result.status.abandoned()) << label;
      EXPECT_EQ(result.log.back(), c.record) << label;
      EXPECT_TRUE(result.output.empty()) << label;
    }
  }
}

TEST(LcdCsvConversionTest, OnlyMonthsWithHourlyReportsAreFilled) {
  // March has only a daily summary: it keeps its initial rows.
  const std::string csv = std::string(kHeader) + MonthRows("72219013874", 2021, 2, 28) +
                          Row("72219013874", Date(2021, 3, 1, 23, 59), "", "", "SOD  ");
  const Conversion c = ConvertText(csv);
  ASSERT_TRUE(c.status.ok()) << c.status.ToString();
  EXPECT_EQ(OutputRow(c.output, 2, 24), "02, 131210,24,63.0, 83.");
  EXPECT_EQ(OutputRow(c.output, 3, 1), "00, 131210,00, 0.0,  0.");
  EXPECT_EQ(c.log.size(), 3u);
}

// ---------------------------------------------------------------------------
// The real samples.

// Splits one line of a CSV file whose quoted fields hold no line ends.
std::vector<std::string> SplitSampleLine(std::string_view line) {
  // Starts with one empty field, so even an empty line gives one field and fields.back() can be
  // used from the first character on.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Two quotes in a row inside a quoted field stand for one quote character. The second is
    // skipped, or it would be taken for the end of the field.
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      // A comma outside quotes opens the next field, so a line that ends in a comma has an empty
      // last field and keeps the same number of fields as the header.
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// The first index is the hour of the report, 0 to 23, one less than the MOVES hour. Days index
// their arrays directly as 1 to 31, which is why there are 32 places and place 0 stays false.
struct SampleHours {
  std::array<double, 24> temperature_sum{};
  std::array<double, 24> humidity_sum{};
  std::array<int, 24> temperature_count{};
  std::array<int, 24> humidity_count{};
  std::array<std::array<bool, 32>, 24> temperature_day{};
  std::array<std::array<bool, 32>, 24> humidity_day{};
};

// Sums of the FM-15 reports of `month` in a sample file, read without the
// reader under test.
SampleHours SumSampleMonth(const fs::path& file, int month, bool celsius) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = SplitSampleLine(line);
  std::map<std::string, std::size_t> column;
  // emplace leaves an existing entry alone, so a column name that repeats keeps its first
  // position, the same rule the reader follows.
  for (std::size_t i = 0; i < header.size(); ++i) column.emplace(header[i], i);
  SampleHours sums;
  char wanted[4];
  std::snprintf(wanted, sizeof wanted, "%02d", month);
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitSampleLine(line);
    EXPECT_EQ(f.size(), header.size()) << line;
    // The check above only records a failure and goes on; this keeps a row with too few fields
    // from being indexed past its end.
    if (f.size() != header.size()) continue;
    std::string type = f[column.at("REPORT_TYPE")];
    while (!type.empty() && type.back() == ' ') type.pop_back();
    const std::string& date = f[column.at("DATE")];
    // Takes the month by position: in "2020-01-15T07:52:00" characters 5 and 6 are the month, 8
    // and 9 the day, 11 and 12 the hour.
    if (type != "FM-15" || date.substr(5, 2) != wanted) continue;
    const auto hour = static_cast<std::size_t>(std::stoi(date.substr(11, 2)));
    const auto day = static_cast<std::size_t>(std::stoi(date.substr(8, 2)));
    // The whole text must be read as a number: for "33s" strtod stops at the s, so a suspect value
    // is refused like "M" or "*". The empty text needs its own test, since there strtod stops at
    // the end at once.
    auto number = [](const std::string& text, double* value) {
      char* end = nullptr;
      *value = std::strtod(text.c_str(), &end);
      return !text.empty() && *end == '\0';
    };
    double t = 0;
    if (number(f[column.at("HourlyDryBulbTemperature")], &t)) {
      // Each value is converted before it is added, so the sum is in degrees F like the table:
      // -3.3 degrees C adds 26.06.
      sums.temperature_sum[hour] += celsius ? t * 1.8 + 32 : t;
      ++sums.temperature_count[hour];
      sums.temperature_day[hour][day] = true;
    }
    double rh = 0;
    if (number(f[column.at("HourlyRelativeHumidity")], &rh)) {
      sums.humidity_sum[hour] += rh;
      ++sums.humidity_count[hour];
      sums.humidity_day[hour][day] = true;
    }
  }
  return sums;
}

TEST(LcdCsvSamplesTest, JanuaryEqualsTheMeansOfTheReports) {
  struct Sample {
    std::string file;
    bool celsius;
  };
  for (const Sample& s : {Sample{"atlanta-2020-v1-partial.csv", false},
                          Sample{"lincoln-2023-v2-partial.csv", true}}) {
    const fs::path path = kSamples / s.file;
    ASSERT_TRUE(fs::exists(path)) << path;
    const SampleHours sums = SumSampleMonth(path, 1, s.celsius);
    // The whole file; February of the samples is short of days.
    const Conversion c = ConvertFile(test::Utf8(path), Coverage(0));
    ASSERT_TRUE(c.status.ok()) << s.file << ": " << c.status.ToString();
    EXPECT_EQ(c.units, s.celsius ? TemperatureUnits::kCelsius : TemperatureUnits::kFahrenheit);
    for (int h = 1; h <= 24; ++h) {
      const auto at = static_cast<std::size_t>(h - 1);
      // An hour without temperatures would divide by 0 below; it would also mean that the sample
      // can't test this hour.
      ASSERT_GT(sums.temperature_count[at], 0) << s.file;
      const double t = sums.temperature_sum[at] / sums.temperature_count[at];
      const double rh = sums.humidity_sum[at] / sums.humidity_count[at];
      const std::vector<std::string> f = SplitSampleLine(OutputRow(c.output, 1, h));
      ASSERT_EQ(f.size(), 5u) << s.file << " hour " << h;
      EXPECT_EQ(std::stoi(f[0]), 1);
      // The zone is written with a blank before it, which stoi skips.
      EXPECT_EQ(std::stoi(f[1]), kZone);
      EXPECT_EQ(std::stoi(f[2]), h);
      // The layout shows one decimal of the temperature and none of the
      // humidity: the written value is the mean rounded there.
      EXPECT_NEAR(std::stod(f[3]), t, 0.05 + 1e-4) << s.file << " hour " << h;
      EXPECT_NEAR(std::stod(f[4]), rh, 0.5 + 1e-4) << s.file << " hour " << h;
    }
  }
}

TEST(LcdCsvSamplesTest, ShortFebruaryAbandonsAtItsFirstShortHour) {
  const fs::path path = kSamples / "atlanta-2020-v1-partial.csv";
  ASSERT_TRUE(fs::exists(path)) << path;
  // The first hour of February 2020 (29 days) whose temperature or humidity
  // is on fewer than 75 % of the days, counted here from the file.
  const SampleHours sums = SumSampleMonth(path, 2, false);
  std::string expected;
  for (std::size_t h = 0; h < 24 && expected.empty(); ++h) {
    for (const auto& [name, days] : {std::pair{"Temperature", &sums.temperature_day[h]},
                                     {"Humidity", &sums.humidity_day[h]}}) {
      int count = 0;
      for (bool b : *days) count += b ? 1 : 0;
      if (count * 100 < 75 * 29 && expected.empty()) {
        char record[128];
        std::snprintf(record, sizeof record,
                      "Error: Month 02 Hour %02zu %s on %d of 29 Days. At Least 75%% Required",
                      h + 1, name, count);
        expected = record;
      }
    }
  }
  ASSERT_FALSE(expected.empty()) << "the sample's February is complete";
  const Conversion c = ConvertFile(test::Utf8(path));
  EXPECT_TRUE(c.status.abandoned());
  ASSERT_FALSE(c.log.empty());
  EXPECT_EQ(c.log.back(), expected);
  EXPECT_TRUE(c.output.empty());
}

// ---------------------------------------------------------------------------
// Memory.

// The peak memory of a child process comes from wait4 (POSIX only).
#ifndef _WIN32

// Writes a year of first-version reports (one FM-15 report an hour, each
// with a remark of `remark_bytes`) and, when `huge_field_bytes` is not 0,
// one daily summary whose quoted remark of that size holds commas, doubled
// quotes and line ends.
void WriteYearFile(const std::string& path, std::size_t remark_bytes,
                   std::size_t huge_field_bytes) {
  // ASSERT_NE returns from this function alone, which for that reason must return void; a caller
  // goes on and meets the failure in its own checks.
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  // REPORT_TYPE stands in the header twice, and each row repeats its type at the end; the first of
  // the two columns is the one that counts.
  std::fputs(
      "STATION,DATE,REPORT_TYPE,SOURCE,HourlyDryBulbTemperature,"
      "HourlyRelativeHumidity,REM,REPORT_TYPE\n",
      out);
  const std::string remark(remark_bytes, 'r');
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= DaysInMonth(2021, month); ++day) {
      for (int hour = 0; hour < 24; ++hour) {
        // Temperature and humidity depend on month and hour and not on the size of the remark, so
        // files of very different sizes must give the same table.
        std::fprintf(out, "72219013874,%s,FM-15,7,%d,%d,\"%s\",FM-15\n",
                     Date(2021, month, day, hour).c_str(), 20 + month + hour, 40 + hour,
                     remark.c_str());
      }
      // The large field comes in the middle of the year, so the reader has to find its way back to
      // the hourly rows after it. As part of a daily summary it adds nothing to the table.
      if (month == 6 && day == 1 && huge_field_bytes > 0) {
        std::fputs("72219013874,2021-06-01T23:59:00,SOD  ,6,,,\"", out);
        const std::string piece = "text, \"\"quoted\"\"\r\nmore ";
        // Writes whole pieces until the size is reached, so the field can be longer than asked for
        // by less than one piece, and a doubled quote is not cut in half.
        for (std::size_t n = 0; n < huge_field_bytes; n += piece.size())
          std::fputs(piece.c_str(), out);
        std::fputs("\",SOD  \n", out);
      }
    }
  }
  // Output is buffered, so a full disk may show up no sooner than at the close; without this check
  // a cut file could be measured.
  ASSERT_EQ(std::fclose(out), 0);
}

struct ChildRun {
  // Stays -1 when the fork or the wait fails or a signal ends the child, so the test's comparison
  // with 0 catches these cases too.
  int exit_status = -1;
  long max_rss_kb = 0;
};

// Runs the program on `csv` and measures the peak resident memory of that
// child alone.
ChildRun RunProgramMeasured(const std::string& csv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The program's console output would otherwise mix with the test's own.
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    // execv takes pointers to characters that are not const, so the arguments are held in strings
    // whose data() can be passed. The list has to end with a null pointer. If the program can't be
    // started, the child leaves at once with status 127 and doesn't run on as a second copy of the
    // tests.
    std::string binary = KESTRIN_BINARY;
    std::string a1 = "--lcd-csv", a2 = csv, a3 = "--zone", a4 = "131210";
    char* argv[] = {binary.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  ChildRun run;
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of the one child it waited for, so the second measurement is not raised
  // by the first. On Linux ru_maxrss counts kilobytes.
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    run.max_rss_kb = usage.ru_maxrss;
  }
  return run;
}

TEST(LcdCsvMemoryTest, HundredMegabytesTakeNoMoreMemoryThanOne) {
  // The program puts its table beside the input file, so two directories are needed to keep both
  // tables for the comparison.
  ScopedTempDir small_dir;
  ScopedTempDir large_dir;
  const std::string small = small_dir.file("small.csv");
  const std::string large = large_dir.file("large.csv");
  // One report an hour for 365 days makes 8760 rows of about 115 bytes with this remark, roughly 1
  // MB.
  WriteYearFile(small, 60, 0);
  // About 60 MB of hourly reports and one field of 40 MB.
  WriteYearFile(large, 6800, 40u << 20);
  const auto small_size = fs::file_size(small);
  const auto large_size = fs::file_size(large);
  // The sizes are checked first because the result rests on them: with files of similar size,
  // equal memory would say nothing.
  ASSERT_GT(small_size, 900'000u);
  ASSERT_LT(small_size, 1'200'000u);
  ASSERT_GT(large_size, 100'000'000u);

  const ChildRun small_run = RunProgramMeasured(small);
  const ChildRun large_run = RunProgramMeasured(large);
  ASSERT_EQ(small_run.exit_status, 0);
  ASSERT_EQ(large_run.exit_status, 0);
  // Both read the same year: the same table.
  EXPECT_EQ(ReadFileBytes(small_dir.path() / "KESTRIN.Output.CSV"),
            ReadFileBytes(large_dir.path() / "KESTRIN.Output.CSV"));
  std::printf("peak resident memory: %ld KB for %ju bytes, %ld KB for %ju bytes\n",
              small_run.max_rss_kb, static_cast<std::uintmax_t>(small_size), large_run.max_rss_kb,
              static_cast<std::uintmax_t>(large_size));
  // Both figures are in kilobytes, so 8 MB more is allowed. A reader that kept the 40 MB field,
  // let alone the whole file, in memory would go far beyond that.
  EXPECT_LT(large_run.max_rss_kb - small_run.max_rss_kb, 8 * 1024);
}

#endif  // _WIN32

}  // namespace
}  // namespace kestrin
