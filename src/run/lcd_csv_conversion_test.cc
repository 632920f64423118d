// LCD CSV files read into the month-hour table through the run's own
// reporter: the table and the records of the log that the reading gives,
// compared whole. The reader's checks alone, without the log, are in
// lcd/lcd_input_test.cc.
#include <gtest/gtest.h>

#include "lcd/lcd_csv_reader.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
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
#include "run/run_place.h"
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
constexpr std::int32_t kZone = 131210;

std::string ToCrLf(std::string_view lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string ToLf(std::string_view crlf) {
  std::string out;
  for (char c : crlf) {
    if (c != '\r') out += c;
  }
  return out;
}

struct Conversion {
  Status status;
  std::string output;            // the bytes of KESTRIN.Output.CSV
  std::vector<std::string> log;  // the lines of KESTRIN.Logging.CSV
  std::string log_bytes;
  std::vector<std::string> place_records;  // the records that end the log (PlaceLogRecords)
  TemperatureUnits units = TemperatureUnits::kUnknown;
  RunFailure failure;
};

// Converts the files at `csv_paths`, in that order, writing the two files
// into a fresh directory; `old_output`, when given, is there as
// KESTRIN.Output.CSV before.
Conversion ConvertFiles(const std::vector<std::string>& csv_paths, LcdCsvOptions options = {},
                        std::string_view old_output = {}) {
  ScopedTempDir out;
  if (!old_output.empty()) WriteFileBytes(out.path() / "KESTRIN.Output.CSV", old_output);
  auto ctx = std::make_unique<RunContext>(SystemFileSystem());
  SetZone(ctx->table, kZone);
  ctx->directory = out.directory();
  ctx->display_directory = ctx->directory;
  const auto input = std::make_unique<LcdCsvInput>(ctx->file_system, csv_paths, options);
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
  // The run's own records of the zone, the station and the pressure end the
  // log of every run that read its file: they must be there, whole, and are
  // kept apart so that the records of the reading can be compared alone.
  if (ctx->place.known) {
    const std::vector<std::string> place = PlaceLogRecords(ctx->place);
    const bool at_end = c.log.size() >= place.size() &&
                        std::equal(place.begin(), place.end(),
                                   c.log.end() - static_cast<std::ptrdiff_t>(place.size()));
    EXPECT_TRUE(at_end) << "the log does not end with the place records";
    if (at_end) {
      c.place_records = place;
      c.log.resize(c.log.size() - place.size());
    }
  }
  return c;
}

Conversion ConvertFile(const std::string& csv_path, LcdCsvOptions options = {},
                       std::string_view old_output = {}) {
  return ConvertFiles({csv_path}, options, old_output);
}

Conversion ConvertText(std::string_view csv, LcdCsvOptions options = {},
                       std::string_view old_output = {}) {
  ScopedTempDir in;
  WriteFileBytes(in.path() / "station.csv", csv);
  return ConvertFile(in.file("station.csv"), options, old_output);
}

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

// ---------------------------------------------------------------------------
// Whole files.

TEST(LcdCsvConversionTest, FixturesGiveTheirExpectedOutputAndLog) {
  // v1-two-days: first version, LF, a repeated REPORT_TYPE column, suspect
  // and missing values, FM-16 and FM-12 rows with other values, a quoted
  // remark over two lines. v2-two-months: version 2, CR LF, degrees C, the
  // quoted NAME "LINCOLN AIRPORT, NE US" before the used columns, reports at
  // 00:00 and 23:59.
  for (const std::string name : {"v1-two-days", "v2-two-months"}) {
    const Conversion c = ConvertFile(test::Utf8(kFixtures / (name + ".csv")), Coverage(0));
    ASSERT_TRUE(c.status.ok()) << name << ": " << c.status.ToString();
    EXPECT_EQ(c.output, ReadFileBytes(kFixtures / (name + ".expected-output.csv"))) << name;
    EXPECT_EQ(c.log_bytes, ReadFileBytes(kFixtures / (name + ".expected-log.csv"))) << name;
  }
}

TEST(LcdCsvConversionTest, LineEndsDoNotChangeTheResult) {
  struct Case {
    std::string name;
    std::string (*convert)(std::string_view);
  };
  for (const Case& c : {Case{"v1-two-days", ToCrLf}, Case{"v2-two-months", ToLf}}) {
    const std::string original = ReadFileBytes(kFixtures / (c.name + ".csv"));
    const std::string other = c.convert(original);
    ASSERT_NE(other, original);
    ScopedTempDir dir;
    WriteFileBytes(dir.path() / (c.name + ".csv"), other);
    const Conversion result = ConvertFile(dir.file(c.name + ".csv"), Coverage(0));
    ASSERT_TRUE(result.status.ok()) << c.name;
    EXPECT_EQ(result.output, ReadFileBytes(kFixtures / (c.name + ".expected-output.csv")))
        << c.name;
    EXPECT_EQ(result.log_bytes, ReadFileBytes(kFixtures / (c.name + ".expected-log.csv")))
        << c.name;
  }
}

TEST(LcdCsvConversionTest, UnitsFromTheStationOrAsGiven) {
  struct Case {
    std::string station;
    TemperatureUnits given;
    std::string units_record;  // empty: the run is abandoned
    std::string first_row;
  };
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
    for (int h = 0; h < 24; ++h) csv += Row(c.station, Date(2021, 1, 1, h), "10.0", "50");
    LcdCsvOptions options = Coverage(0);
    options.units = c.given;
    const Conversion result = ConvertText(csv, options);
    const std::string label = c.station + " given " + std::to_string(static_cast<int>(c.given));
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
  csv += Row("72219013874", Date(2021, 5, 1, 0), "50", "40");
  csv += Row("72219013874", Date(2021, 5, 2, 0), "90s", "M");
  csv += Row("72219013874", Date(2021, 5, 3, 0), "", "99s");
  csv += Row("72219013874", Date(2021, 5, 4, 0), "*", "abc");
  csv += Row("72219013874", Date(2021, 5, 5, 0), "61", "52");
  for (int h = 1; h < 24; ++h) csv += Row("72219013874", Date(2021, 5, 1, h), "70", "80");
  const Conversion c = ConvertText(csv, Coverage(0));
  ASSERT_TRUE(c.status.ok()) << c.status.ToString();
  EXPECT_EQ(OutputRow(c.output, 5, 1), "05, 131210,01,55.5, 46.");
  EXPECT_EQ(c.log.back(),
            "Month 05: 28 FM-15 Reports; Temperature 25 Used, 1 Suspect, 2 Missing; Humidity 25 "
            "Used, 1 Suspect, 2 Missing");
}

// One FM-15 report on 1 January of each of `years` years from 1975 on.
std::string ManyYears(int years) {
  std::string csv(kHeader);
  for (int y = 0; y < years; ++y) csv += Row("72219013874", Date(1975 + y, 1, 1, 0), "1", "1");
  return csv;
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
      {"reports of one year more than the run can keep", ManyYears(kMaxLcdCsvYears + 1),
       "Error: Reports of More Than 50 Years: 2025 at Line 52. At Most 50 Years Allowed"},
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
       "Error: No FM-15 Report in File. Report Types Found: none. KESTRIN Averages Only the "
       "Routine Hourly Reports (FM-15) That US Stations Send"},
      {"only daily and other reports",
       std::string(kHeader) + Row("72219013874", Date(2021, 1, 1, 23, 59), "", "", "SOD  ") +
           Row("72219013874", Date(2021, 1, 2, 0, 52), "1", "1", "FM-16") +
           Row("72219013874", Date(2021, 1, 2, 1, 52), "1", "1", "FM-16"),
       "Error: No FM-15 Report in File. Report Types Found: SOD: 1, FM-16: 2. KESTRIN Averages "
       "Only the Routine Hourly Reports (FM-15) That US Stations Send"},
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
    EXPECT_EQ(result.failure.summary, "station.csv: " + c.record) << c.name;
    EXPECT_EQ(result.failure.log_lines, std::vector<std::string>{c.record}) << c.name;
    EXPECT_TRUE(result.failure.console_lines.empty()) << c.name;
  }
}

TEST(LcdCsvConversionTest, EveryHourNeedsBothValuesOnEnoughDays) {
  // Every hour of every day of one month has both values, except that hour
  // `short_hour` has its `short_value` only on days 1 to `days` (the other
  // days "M"); the short hour has two reports a day, which still count as
  // one day. A short hour leaves the month out, the only month of the file:
  // the run is abandoned; with --fill-gaps 1 the hour is filled from its
  // neighbours.
  struct Case {
    int year;
    int month;
    int percent;
    int short_hour;  // 0 to 23
    bool humidity;   // which value is short
    int days;
    std::string record;  // the month's record; empty: the month is written
  };
  const Case cases[] = {
      {2021, 1, 75, 5, false, 24, ""},
      {2021, 1, 75, 5, false, 23,
       "Month 01 Left Out: Hours Short of 24 of 31 Days: 06 (Temperature 23). --fill-gaps 1 "
       "Would Write It"},
      {2021, 1, 75, 23, true, 23,
       "Month 01 Left Out: Hours Short of 24 of 31 Days: 24 (Humidity 23). --fill-gaps 1 Would "
       "Write It"},
      {2020, 2, 75, 0, false, 22, ""},
      {2020, 2, 75, 0, false, 21,
       "Month 02 Left Out: Hours Short of 22 of 29 Days: 01 (Temperature 21). --fill-gaps 1 "
       "Would Write It"},
      {2021, 2, 75, 0, true, 21, ""},
      {2021, 2, 75, 0, true, 20,
       "Month 02 Left Out: Hours Short of 21 of 28 Days: 01 (Humidity 20). --fill-gaps 1 Would "
       "Write It"},
      {2021, 4, 100, 12, false, 30, ""},
      {2021, 4, 100, 12, false, 29,
       "Month 04 Left Out: Hours Short of 30 of 30 Days: 13 (Temperature 29). --fill-gaps 1 "
       "Would Write It"},
      {2021, 4, 50, 12, false, 15, ""},
      {2021, 4, 50, 12, false, 14,
       "Month 04 Left Out: Hours Short of 15 of 30 Days: 13 (Temperature 14). --fill-gaps 1 "
       "Would Write It"},
      {2021, 4, 0, 12, true, 1, ""},
      {2021, 4, 0, 12, true, 0,
       "Month 04 Left Out: Hours Short of 1 of 30 Days: 13 (Humidity 0). --fill-gaps 1 Would "
       "Write It"},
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
    const std::string label = std::to_string(c.month) + "/" + std::to_string(c.year) + " " +
                              std::to_string(c.days) + " days at " + std::to_string(c.percent);
    char row[64];
    std::snprintf(row, sizeof row, "%02d, 131210,%02d,40.0, 60.", c.month, c.short_hour + 1);
    LcdCsvOptions options = Coverage(c.percent);
    const Conversion result = ConvertText(csv, options);
    ASSERT_FALSE(result.log.empty()) << label;
    if (c.record.empty()) {
      EXPECT_TRUE(result.status.ok()) << label << ": " << result.log.back();
      EXPECT_EQ(OutputRow(result.output, c.month, c.short_hour + 1), row) << label;
      continue;
    }
    EXPECT_TRUE(result.status.abandoned()) << label;
    // Counts of the file, the units check and its warning (no dew point
    // column) and the month's counts, then every month's reason in month
    // order.
    ASSERT_EQ(result.log.size(), 6u + 12u + 1u) << label;
    EXPECT_EQ(result.log[5u + static_cast<std::size_t>(c.month)], c.record) << label;
    EXPECT_EQ(result.log[c.month == 1 ? 7 : 6], c.month == 1
                                                    ? "Month 02 Left Out: No FM-15 Reports"
                                                    : "Month 01 Left Out: No FM-15 Reports")
        << label;
    EXPECT_EQ(result.log.back(),
              "Error: No Month Written. Every Hour of a Month Needs a Temperature and a Humidity "
              "on At Least " +
                  std::to_string(c.percent) + "% of Its Days")
        << label;
    EXPECT_TRUE(result.output.empty()) << label;

    options.fill_gaps = 1;
    const Conversion filled = ConvertText(csv, options);
    EXPECT_TRUE(filled.status.ok()) << label;
    EXPECT_EQ(OutputRow(filled.output, c.month, c.short_hour + 1), row) << label;
    ASSERT_EQ(filled.log.size(), 7u) << label;
    const int hour = c.short_hour + 1;
    const std::string value = c.humidity ? "60.00" : "40.00";
    char record[160];
    std::snprintf(record, sizeof record,
                  "Month %02d Hour %02d %s on %d of %d Days (%d Needed): Filled with %s from Hour "
                  "%02d (%s) and Hour %02d (%s)",
                  c.month, hour, c.humidity ? "Humidity" : "Temperature", c.days, days_in_month,
                  std::stoi(c.record.substr(c.record.find("Short of ") + 9)), value.c_str(),
                  hour == 1 ? 24 : hour - 1, value.c_str(), hour == 24 ? 1 : hour + 1,
                  value.c_str());
    EXPECT_EQ(filled.log.back(), record) << label;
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
  // Reading File, Units, File, Units Check, its warning (no dew point
  // column) and one month's counts.
  EXPECT_EQ(c.log.size(), 6u);
}

// ---------------------------------------------------------------------------
// The older layout.

// One observation, to be written in either layout.
struct Report {
  int day;
  int hour;
  int minute;
  std::string temperature;  // degrees F, as written
  std::string humidity;
  std::string type;
};

// The reports of a full January 2007: one FM-15 report an hour with values
// that vary by day and hour, some suspect or missing, a special report now
// and then, and a daily summary at the end of each day.
std::vector<Report> JanuaryReports() {
  std::vector<Report> reports;
  for (int d = 1; d <= 31; ++d) {
    for (int h = 0; h < 24; ++h) {
      std::string t = std::to_string(20 + (d * 7 + h * 3) % 23);
      std::string rh = std::to_string(40 + (d * 5 + h) % 57);
      if ((d + h) % 17 == 0) t = "M";
      if ((d * h) % 29 == 3) rh += "s";
      reports.push_back({d, h, 53, t, rh, "FM-15"});
      if (h % 6 == 2) reports.push_back({d, h, 20, "99", "99", "FM-16"});
    }
    reports.push_back({d, 23, 59, "", "", "SOD  "});
  }
  return reports;
}

// `reports` as today's first CSV version: the needed columns among others.
std::string InCurrentLayout(const std::vector<Report>& reports) {
  std::string csv =
      "STATION,DATE,REPORT_TYPE,SOURCE,HourlyDryBulbTemperature,HourlyDewPointTemperature,"
      "HourlyRelativeHumidity\n";
  for (const Report& r : reports) {
    csv += "72219026442," + Date(2007, 1, r.day, r.hour, r.minute) + "," + r.type + ",7," +
           r.temperature + ",20," + r.humidity + "\n";
  }
  return csv;
}

// `reports` as the older layout writes them, with the columns around the
// needed ones that it has (the degrees C beside the degrees F).
std::string InOlderLayout(const std::vector<Report>& reports) {
  std::string csv =
      "STATION,STATION_NAME,ELEVATION,LATITUDE,LONGITUDE,DATE,REPORTTPYE,HOURLYSKYCONDITIONS,"
      "HOURLYDRYBULBTEMPF,HOURLYDRYBULBTEMPC,HOURLYDewPointTempF,HOURLYRelativeHumidity,"
      "DAILYAverageDryBulbTemp\n";
  for (const Report& r : reports) {
    char date[32];
    std::snprintf(date, sizeof date, "2007-01-%02d %02d:%02d", r.day, r.hour, r.minute);
    csv += "WBAN:26442,\"VALDEZ, AK US\",29,61.1303,-146.3517," + std::string(date) + "," + r.type +
           ",FEW:02 35," + r.temperature + ",-1.1,20," + r.humidity + ",\n";
  }
  return csv;
}

TEST(LcdCsvOlderLayoutTest, GivesTheSameTableAsTheSameReportsInTodaysLayout) {
  const std::vector<Report> reports = JanuaryReports();
  const Conversion current = ConvertText(InCurrentLayout(reports));
  const Conversion older = ConvertText(InOlderLayout(reports));
  ASSERT_TRUE(current.status.ok()) << current.log.back();
  ASSERT_TRUE(older.status.ok()) << older.log.back();
  EXPECT_EQ(older.output, current.output);
  EXPECT_NE(OutputRow(older.output, 1, 1), "00, 131210,00, 0.0,  0.");
  // The same records, but for the units, which name the layout, here and
  // in the warning that the units could not be checked.
  ASSERT_EQ(older.log.size(), current.log.size());
  EXPECT_EQ(older.log[1],
            "Units: degrees F (station WBAN:26442, older CSV layout, HOURLYDRYBULBTEMPF)");
  EXPECT_EQ(current.log[1], "Units: degrees F (station 72219026442, first CSV version)");
  for (std::size_t i = 2; i < older.log.size(); ++i) {
    std::string expected = current.log[i];
    // The file record quotes the DATE as the file writes it.
    for (std::size_t at = 0; (at = expected.find('T', at)) != std::string::npos;) {
      if (at > 0 && std::isdigit(static_cast<unsigned char>(expected[at - 1]))) {
        expected.replace(at, 1, " ");
        expected.erase(at + 6, 3);  // ":00"
      }
      ++at;
    }
    const std::string implied = "as station 72219026442 implies";
    if (const std::size_t at = expected.find(implied); at != std::string::npos) {
      expected.replace(at, implied.size(), "as the older layout's column HOURLYDRYBULBTEMPF is");
    }
    EXPECT_EQ(older.log[i], expected);
  }
  EXPECT_EQ(older.log[2],
            "File station.csv: 899 Rows from 2007-01-01 00:53 to 2007-01-31 23:59; 744 FM-15 "
            "Reports Used, 0 Already Read");
}

TEST(LcdCsvOlderLayoutTest, ChecksAsTodaysLayoutDoes) {
  const std::string header =
      "STATION,DATE,REPORTTPYE,HOURLYDRYBULBTEMPF,HOURLYDRYBULBTEMPC,HOURLYRelativeHumidity\n";
  struct Case {
    std::string name;
    std::string csv;
    std::string record;
  };
  const Case cases[] = {
      {"today's DATE in the older layout",
       header + "WBAN:26442,2007-03-06T16:53:00,FM-15,37,3,75\n",
       "Error: Bad DATE '2007-03-06T16:53:00' at Line 2. Expected YYYY-MM-DD HH:MM"},
      {"no humidity column",
       "STATION,DATE,REPORTTPYE,HOURLYDRYBULBTEMPF,HOURLYRelativeHumidit\n"
       "WBAN:26442,2007-03-06 16:53,FM-15,37,75\n",
       "Error: Column HOURLYRelativeHumidity Not in File Header"},
      {"the degrees C column alone",
       "STATION,DATE,REPORTTPYE,HOURLYDRYBULBTEMPC,HOURLYRelativeHumidity\n"
       "WBAN:26442,2007-03-06 16:53,FM-15,3,75\n",
       "Error: Column HOURLYDRYBULBTEMPF Not in File Header"},
      {"another station",
       header + "WBAN:26442,2007-03-06 16:53,FM-15,37,3,75\n" +
           "WBAN:26443,2007-03-06 17:53,FM-15,37,3,75\n",
       "Error: >1 Stations in File WBAN:26443 WBAN:26442 at Line 3. Only One Station Allowed"},
  };
  for (const Case& c : cases) {
    const Conversion result = ConvertText(c.csv, Coverage(0));
    EXPECT_TRUE(result.status.abandoned()) << c.name;
    ASSERT_FALSE(result.log.empty()) << c.name;
    EXPECT_EQ(result.log.back(), c.record) << c.name;
  }
}

TEST(LcdCsvOlderLayoutTest, TheValdezSampleHasTooFewReports) {
  // Three months of daily summaries, with two FM-15 reports on 6 March.
  const Conversion c = ConvertFile(test::Utf8(kSamples / "valdez-2007-older-layout.csv"));
  EXPECT_TRUE(c.status.abandoned());
  // The counts, then every month's reason, then the end: no month written.
  ASSERT_EQ(c.log.size(), 6u + 12u + 1u) << c.log_bytes;
  EXPECT_EQ(c.log[1],
            "Units: degrees F (station WBAN:26442, older CSV layout, HOURLYDRYBULBTEMPF)");
  EXPECT_EQ(c.log[2],
            "File valdez-2007-older-layout.csv: 92 Rows from 2007-01-01 23:59 to 2007-03-31 "
            "23:59; 2 FM-15 Reports Used, 0 Already Read");
  // Its dew point column is read; two reports cannot tell the units.
  EXPECT_EQ(c.log[3],
            "Units Check: 2 FM-15 Reports with Temperature, Dew Point and Humidity; Median "
            "Humidity Difference 0.4 Points as Degrees F, 7.4 as Degrees C; Too Few to Tell the "
            "Units, 100 Needed");
  // The layout's own column gives the units, which stand unchecked.
  EXPECT_EQ(c.log[4],
            "Warning: the temperature units could not be checked: only 2 FM-15 reports have a "
            "temperature, a dew point and a humidity, 100 needed; the temperatures were read in "
            "degrees F, as the older layout's column HOURLYDRYBULBTEMPF is; if the station "
            "reports degrees C, run again with --units C");
  EXPECT_EQ(c.log[5],
            "Month 03: 2 FM-15 Reports; Temperature 2 Used, 0 Suspect, 0 Missing; Humidity 2 "
            "Used, 0 Suspect, 0 Missing");
  EXPECT_EQ(c.log[6], "Month 01 Left Out: No FM-15 Reports");
  EXPECT_EQ(c.log[8].substr(0, 79),
            "Month 03 Left Out: Hours Short of 24 of 31 Days: 01 (Temperature 0, Humidity 0)");
  EXPECT_EQ(c.log.back(),
            "Error: No Month Written. Every Hour of a Month Needs a Temperature and a Humidity on "
            "At Least 75% of Its Days");
  // Its two reports, 37 F at 75 % and 37 F at 70 %, are hours 17 and 18:
  // even at no coverage the other hours of March have no value to average.
  const Conversion all =
      ConvertFile(test::Utf8(kSamples / "valdez-2007-older-layout.csv"), Coverage(0));
  EXPECT_TRUE(all.status.abandoned());
  ASSERT_EQ(all.log.size(), c.log.size());
  EXPECT_NE(all.log[8].find(", 16 (Temperature 0, Humidity 0), 19 ("), std::string::npos)
      << all.log[8];
}

// ---------------------------------------------------------------------------
// Several files.

std::vector<std::string> SplitSampleLine(std::string_view line);

// The lines of `text`, each with its line end.
std::vector<std::string> LinesWithEnds(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

TEST(LcdCsvSeveralFilesTest, OverlappingPartsGiveTheTableOfTheWholeFile) {
  const fs::path whole = kSamples / "lincoln-2023-v2-partial.csv";
  const std::vector<std::string> lines = LinesWithEnds(ReadFileBytes(whole));
  ASSERT_GT(lines.size(), 1900u);
  // Rows 1 to 1200 and 801 to the end: 400 rows in both.
  ScopedTempDir dir;
  std::string first = lines[0];
  std::string second = lines[0];
  std::int64_t overlap_reports = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (i <= 1200) first += lines[i];
    if (i > 800) second += lines[i];
    if (i > 800 && i <= 1200 && lines[i].find(",FM-15,") != std::string::npos) ++overlap_reports;
  }
  ASSERT_GT(overlap_reports, 100);
  WriteFileBytes(dir.path() / "part-1.csv", first);
  WriteFileBytes(dir.path() / "part-2.csv", second);

  const Conversion one = ConvertFile(test::Utf8(whole), Coverage(0));
  ASSERT_TRUE(one.status.ok()) << one.log.back();
  // In either order.
  for (const auto& order : {std::vector<std::string>{"part-1.csv", "part-2.csv"},
                            std::vector<std::string>{"part-2.csv", "part-1.csv"}}) {
    const Conversion parts = ConvertFiles({dir.file(order[0]), dir.file(order[1])}, Coverage(0));
    ASSERT_TRUE(parts.status.ok()) << order[0] << ": " << parts.log.back();
    EXPECT_EQ(parts.output, one.output) << order[0];
    // The month records are those of the whole file.
    const auto months = [](const std::vector<std::string>& log) {
      std::vector<std::string> kept;
      for (const std::string& line : log) {
        if (line.starts_with("Month ")) kept.push_back(line);
      }
      return kept;
    };
    EXPECT_EQ(months(parts.log), months(one.log)) << order[0];
    // The second file's record counts the reports the first one had.
    std::string second_record;
    for (const std::string& line : parts.log) {
      if (line.starts_with("File " + order[1])) second_record = line;
    }
    EXPECT_TRUE(second_record.ends_with(" " + std::to_string(overlap_reports) + " Already Read"))
        << second_record;
  }
}

TEST(LcdCsvSeveralFilesTest, AReportCountsOnceWhereverItRepeats) {
  // 02:52 of 1 January comes twice in a.csv and again in b.csv; only its
  // first reading counts. 02:10 is another report of the same hour. b.csv
  // gives 02:52 with other values than a.csv, and so does a.csv's own
  // repeat: a warning for each, once every file is read.
  const std::string a = std::string(kHeader) + Row("72219013874", Date(2021, 1, 1, 2), "10", "40") +
                        Row("72219013874", Date(2021, 1, 1, 2), "90", "90");
  const std::string b = std::string(kHeader) + Row("72219013874", Date(2021, 1, 1, 2), "70", "70") +
                        Row("72219013874", Date(2021, 1, 1, 2, 10), "20", "50") +
                        Row("72219013874", Date(2021, 1, 1, 2), "", "", "SOD  ");
  ScopedTempDir dir;
  WriteFileBytes(dir.path() / "a.csv", a);
  WriteFileBytes(dir.path() / "b.csv", b);
  const Conversion c = ConvertFiles({dir.file("a.csv"), dir.file("b.csv")}, Coverage(0));
  // Hours without reports stop the run; the records before tell the counts.
  ASSERT_GE(c.log.size(), 10u);
  EXPECT_EQ(c.log[2],
            "File a.csv: 2 Rows from 2021-01-01T02:52:00 to 2021-01-01T02:52:00; 1 FM-15 Reports "
            "Used, 1 Already Read");
  EXPECT_EQ(c.log[3].substr(0, 25), "Reading File: b.csv      ");
  EXPECT_EQ(c.log[4],
            "File b.csv: 3 Rows from 2021-01-01T02:52:00 to 2021-01-01T02:52:00; 1 FM-15 Reports "
            "Used, 1 Already Read");
  EXPECT_EQ(c.log[5],
            "Warning: the report of 2021-01-01T02:52:00 is twice in a.csv, first (temperature 10, "
            "dew point none, humidity 40), then (temperature 90, dew point none, humidity 90); the "
            "values read first were used");
  EXPECT_EQ(c.log[6],
            "Warning: the report of 2021-01-01T02:52:00 is in a.csv (temperature 10, dew point "
            "none, humidity 40) and in b.csv (temperature 70, dew point none, humidity 70); the "
            "values of a.csv, read first, were used");
  EXPECT_EQ(c.log[9],
            "Month 01: 2 FM-15 Reports; Temperature 2 Used, 0 Suspect, 0 Missing; Humidity 2 Used, "
            "0 Suspect, 0 Missing");
}

TEST(LcdCsvSeveralFilesTest, EveryMinuteOfTheYearIsItsOwnReport) {
  // Two reports on each day of the year, the first and the last minute:
  // none is taken for another (the leap day, the first of each month), and
  // a second file that repeats them has all of them already read.
  struct Case {
    int year;
    int days;
  };
  const Case cases[] = {{2021, 365}, {2020, 366}, {1900, 365}, {2000, 366}};
  for (const Case& c : cases) {
    std::string rows;
    int day_count = 0;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(c.year, month); ++day) {
        rows += Row("72219013874", Date(c.year, month, day, 0, 0), "50", "60");
        rows += Row("72219013874", Date(c.year, month, day, 23, 59), "50", "60");
        ++day_count;
      }
    }
    ASSERT_EQ(day_count, c.days);
    ScopedTempDir dir;
    WriteFileBytes(dir.path() / "a.csv", std::string(kHeader) + rows);
    WriteFileBytes(dir.path() / "b.csv", std::string(kHeader) + rows);
    const Conversion run = ConvertFiles({dir.file("a.csv"), dir.file("b.csv")}, Coverage(0));
    const std::string n = std::to_string(2 * c.days);
    const std::string span =
        " Rows from " + Date(c.year, 1, 1, 0, 0) + " to " + Date(c.year, 12, 31, 23, 59) + "; ";
    ASSERT_GE(run.log.size(), 5u) << c.year;
    EXPECT_EQ(run.log[2], "File a.csv: " + n + span + n + " FM-15 Reports Used, 0 Already Read")
        << c.year;
    EXPECT_EQ(run.log[4],
              "File b.csv: " + n + span + "0 FM-15 Reports Used, " + n + " Already Read")
        << c.year;
  }
}

// A value of the reports of the three-year test: varies with year, day and
// hour, and is missing now and then.
std::string PooledValue(int base, int year, int day, int hour) {
  // Hour 6 (the one the cases make short) has all its values.
  if (hour != 5 && (year + day * 3 + hour) % 19 == 0) return "M";
  const int tenths = base * 10 + (year % 7) * 13 + (day * 11 + hour * 7) % 97;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

TEST(LcdCsvSeveralFilesTest, YearsArePooledMonthByMonth) {
  // Januaries 2019, 2020 and 2021, and February 2020 (29 days) and 2021
  // (28): 2019 in one file, 2020 and 2021 in another. Hour 6 of January
  // 2021 has its temperature on `days_2021` days only.
  struct Case {
    int days_2021;
    int percent;
    std::string record;  // empty: January is written; else January's record
  };
  const Case cases[] = {
      // 31 + 31 + 8 = 70 of 93 days is 75.3 %; 69 is 74.2 %.
      {8, 75, ""},
      {7, 75,
       "Month 01 Left Out: Hours Short of 70 of 93 Days: 06 (Temperature 69). --fill-gaps 1 Would "
       "Write It"},
      {0, 66, ""},
      {0, 67,
       "Month 01 Left Out: Hours Short of 63 of 93 Days: 06 (Temperature 62). --fill-gaps 1 Would "
       "Write It"},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    std::string files[2] = {std::string(kHeader), std::string(kHeader)};
    // Sums of the used values of each month and hour, made here.
    std::map<std::pair<int, int>, std::pair<double, int>> t_sums;
    std::map<std::pair<int, int>, std::pair<double, int>> rh_sums;
    for (int year : {2019, 2020, 2021}) {
      for (int month : {1, 2}) {
        if (month == 2 && year == 2019) continue;
        for (int d = 1; d <= DaysInMonth(year, month); ++d) {
          for (int h = 0; h < 24; ++h) {
            std::string t = PooledValue(30, year, d, h);
            const std::string rh = PooledValue(50, year, d + 1, h);
            if (year == 2021 && month == 1 && h == 5 && d > c.days_2021) t = "M";
            const auto add = [](const std::string& text, auto& sums, std::pair<int, int> key) {
              if (text == "M") return;
              sums[key].first += std::stod(text);
              ++sums[key].second;
            };
            add(t, t_sums, {month, h + 1});
            add(rh, rh_sums, {month, h + 1});
            files[year == 2019 ? 0 : 1] += Row("72219013874", Date(year, month, d, h), t, rh);
          }
        }
      }
    }
    WriteFileBytes(dir.path() / "2019.csv", files[0]);
    WriteFileBytes(dir.path() / "2020-2021.csv", files[1]);
    const Conversion result =
        ConvertFiles({dir.file("2019.csv"), dir.file("2020-2021.csv")}, Coverage(c.percent));
    const std::string label = std::to_string(c.days_2021) + " days at " + std::to_string(c.percent);
    ASSERT_FALSE(result.log.empty()) << label;
    ASSERT_TRUE(result.status.ok()) << label << ": " << result.log.back();
    if (!c.record.empty()) {
      // January is left out; February is written all the same.
      EXPECT_EQ(result.log.back(), c.record) << label;
      EXPECT_EQ(OutputRow(result.output, 1, 6), "00, 131210,00, 0.0,  0.") << label;
    }
    for (int month : {1, 2}) {
      if (month == 1 && !c.record.empty()) continue;
      for (int h = 1; h <= 24; ++h) {
        const auto& [t_sum, t_count] = t_sums[{month, h}];
        const auto& [rh_sum, rh_count] = rh_sums[{month, h}];
        const std::vector<std::string> f = SplitSampleLine(OutputRow(result.output, month, h));
        ASSERT_EQ(f.size(), 5u) << label;
        EXPECT_EQ(std::stoi(f[0]), month) << label;
        EXPECT_EQ(std::stoi(f[2]), h) << label;
        EXPECT_NEAR(std::stod(f[3]), t_sum / t_count, 0.05 + 1e-4)
            << label << " " << month << "/" << h;
        EXPECT_NEAR(std::stod(f[4]), rh_sum / rh_count, 0.5 + 1e-4)
            << label << " " << month << "/" << h;
      }
    }
    EXPECT_EQ(OutputRow(result.output, 3, 1), "00, 131210,00, 0.0,  0.") << label;
  }
}

TEST(LcdCsvSeveralFilesTest, AFewDaysOfAnotherYearDoNotKnockOutAMonthComplete) {
  // January 2021 in full, and a sliver of another year's January: pooled,
  // 32 of 62 days would leave January out. The sliver is set aside and
  // named; the table is the one of 2021 alone.
  const std::string station = "72219013874";
  const std::string full = MonthRows(station, 2021, 1, 31);
  struct Case {
    std::string name;
    std::string csv;
    std::string record;
  };
  const Case cases[] = {
      {"a download that ends on 1 January", full + MonthRows(station, 2022, 1, 1),
       "Warning: month 01 of 2022 (24 FM-15 reports, values on 1 of its 31 days) was set aside: "
       "no hour had values on the 24 days needed, and month 01 of 2021 is complete on its own; "
       "month 01 was judged without it"},
      {"one stray row of the year before", Row(station, Date(2020, 1, 31, 23), "99", "99") + full,
       "Warning: month 01 of 2020 (1 FM-15 report, values on 1 of its 31 days) was set aside: no "
       "hour had values on the 24 days needed, and month 01 of 2021 is complete on its own; month "
       "01 was judged without it"},
      {"23 days of the next year", full + MonthRows(station, 2022, 1, 23),
       "Warning: month 01 of 2022 (552 FM-15 reports, values on 23 of its 31 days) was set aside: "
       "no hour had values on the 24 days needed, and month 01 of 2021 is complete on its own; "
       "month 01 was judged without it"},
  };
  const Conversion alone = ConvertText(std::string(kHeader) + full);
  ASSERT_TRUE(alone.status.ok()) << alone.status.ToString();
  ASSERT_EQ(OutputRow(alone.output, 1, 24), "01, 131210,24,63.0, 83.");
  for (const Case& c : cases) {
    const Conversion result = ConvertText(std::string(kHeader) + c.csv);
    ASSERT_TRUE(result.status.ok()) << c.name << ": " << result.status.ToString();
    EXPECT_EQ(result.output, alone.output) << c.name;
    ASSERT_FALSE(result.log.empty()) << c.name;
    EXPECT_EQ(result.log.back(), c.record) << c.name;
    EXPECT_EQ(std::count(result.log.begin(), result.log.end(), c.record), 1) << c.name;
  }
  // 24 days of the next year, 10 degrees warmer, meet the rule at every
  // hour: pooled, as before, and nothing is set aside. Hour 24: (31 * 63 +
  // 24 * 73) / 55 = 67.36.
  std::string warmer = full;
  for (int d = 1; d <= 24; ++d) {
    for (int h = 0; h < 24; ++h) {
      warmer += Row(station, Date(2022, 1, d, h), std::to_string(50 + h), std::to_string(60 + h));
    }
  }
  const Conversion pooled = ConvertText(std::string(kHeader) + warmer);
  ASSERT_TRUE(pooled.status.ok());
  EXPECT_EQ(OutputRow(pooled.output, 1, 24), "01, 131210,24,67.4, 83.");
  for (const std::string& line : pooled.log) {
    EXPECT_EQ(line.find("set aside"), std::string::npos) << line;
  }
}

TEST(LcdCsvSeveralFilesTest, FilesOfAnotherStationAreRefused) {
  ScopedTempDir dir;
  WriteFileBytes(dir.path() / "a.csv", std::string(kHeader) + MonthRows("72219013874", 2021, 1, 1));
  WriteFileBytes(dir.path() / "b.csv",
                 std::string(kHeader) + "\n" + MonthRows("USW00014939", 2021, 1, 1));
  const Conversion c = ConvertFiles({dir.file("a.csv"), dir.file("b.csv")}, Coverage(0));
  EXPECT_TRUE(c.status.abandoned());
  ASSERT_FALSE(c.log.empty());
  const std::string record =
      "Error: >1 Stations in Run USW00014939 at b.csv Line 3, 72219013874 at a.csv Line 2. Only "
      "One Station Allowed";
  EXPECT_EQ(c.log.back(), record);
  // The run's summary names the file being read, then both files and lines.
  EXPECT_EQ(c.failure.summary, "b.csv: " + record);
  EXPECT_TRUE(c.output.empty());
}

TEST(LcdCsvSeveralFilesTest, AFileWithoutHourlyReportsSaysWhichTypesItHas) {
  // A station outside the US sends synoptic reports (FM-12), not FM-15.
  std::string csv(kHeader);
  int synoptic = 0;
  for (int d = 1; d <= 31; ++d) {
    for (int h = 0; h < 24; h += 3) {
      csv += Row("CA006158355", Date(2021, 1, d, h, 0), "-3.1", "80", "FM-12");
      ++synoptic;
    }
    csv += Row("CA006158355", Date(2021, 1, d, 23, 59), "", "", "SOD  ");
  }
  csv += Row("CA006158355", Date(2021, 1, 31, 23, 59), "", "", "SOM  ");
  const Conversion c = ConvertText(csv);
  EXPECT_TRUE(c.status.abandoned());
  ASSERT_FALSE(c.log.empty());
  EXPECT_EQ(c.log.back(), "Error: No FM-15 Report in File. Report Types Found: FM-12: " +
                              std::to_string(synoptic) +
                              ", SOD: 31, SOM: 1. KESTRIN Averages Only the Routine Hourly "
                              "Reports (FM-15) That US Stations Send");
  EXPECT_EQ(c.failure.summary, "station.csv: " + c.log.back());
  EXPECT_FALSE(c.failure.months_missing);
}

// ---------------------------------------------------------------------------
// The real samples.

// Splits one line of a CSV file whose quoted fields hold no line ends.
std::vector<std::string> SplitSampleLine(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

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
  for (std::size_t i = 0; i < header.size(); ++i) column.emplace(header[i], i);
  SampleHours sums;
  char wanted[4];
  std::snprintf(wanted, sizeof wanted, "%02d", month);
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitSampleLine(line);
    EXPECT_EQ(f.size(), header.size()) << line;
    if (f.size() != header.size()) continue;
    std::string type = f[column.at("REPORT_TYPE")];
    while (!type.empty() && type.back() == ' ') type.pop_back();
    const std::string& date = f[column.at("DATE")];
    if (type != "FM-15" || date.substr(5, 2) != wanted) continue;
    const auto hour = static_cast<std::size_t>(std::stoi(date.substr(11, 2)));
    const auto day = static_cast<std::size_t>(std::stoi(date.substr(8, 2)));
    auto number = [](const std::string& text, double* value) {
      char* end = nullptr;
      *value = std::strtod(text.c_str(), &end);
      return !text.empty() && *end == '\0';
    };
    double t = 0;
    if (number(f[column.at("HourlyDryBulbTemperature")], &t)) {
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
      ASSERT_GT(sums.temperature_count[at], 0) << s.file;
      const double t = sums.temperature_sum[at] / sums.temperature_count[at];
      const double rh = sums.humidity_sum[at] / sums.humidity_count[at];
      const std::vector<std::string> f = SplitSampleLine(OutputRow(c.output, 1, h));
      ASSERT_EQ(f.size(), 5u) << s.file << " hour " << h;
      EXPECT_EQ(std::stoi(f[0]), 1);
      EXPECT_EQ(std::stoi(f[1]), kZone);
      EXPECT_EQ(std::stoi(f[2]), h);
      // The layout shows one decimal of the temperature and none of the
      // humidity: the written value is the mean rounded there.
      EXPECT_NEAR(std::stod(f[3]), t, 0.05 + 1e-4) << s.file << " hour " << h;
      EXPECT_NEAR(std::stod(f[4]), rh, 0.5 + 1e-4) << s.file << " hour " << h;
    }
  }
}

TEST(LcdCsvSamplesTest, ShortFebruaryIsLeftOutNamingEveryShortHour) {
  const fs::path path = kSamples / "atlanta-2020-v1-partial.csv";
  ASSERT_TRUE(fs::exists(path)) << path;
  // Every hour of February 2020 (29 days, 22 needed at 75 %) whose
  // temperature or humidity is on fewer days, counted here from the file,
  // and the longest run of such hours round the clock.
  const SampleHours sums = SumSampleMonth(path, 2, false);
  std::string hours;
  std::array<std::array<bool, 24>, 2> short_hour{};
  for (std::size_t h = 0; h < 24; ++h) {
    std::string values;
    for (std::size_t v = 0; v < 2; ++v) {
      int count = 0;
      for (bool b : v == 0 ? sums.temperature_day[h] : sums.humidity_day[h]) count += b ? 1 : 0;
      if (count * 100 >= 75 * 29) continue;
      short_hour[v][h] = true;
      if (!values.empty()) values += ", ";
      values += (v == 0 ? "Temperature " : "Humidity ") + std::to_string(count);
    }
    if (values.empty()) continue;
    char hour[8];
    std::snprintf(hour, sizeof hour, "%02zu (", h + 1);
    hours += (hours.empty() ? "" : ", ") + std::string(hour) + values + ")";
  }
  ASSERT_FALSE(hours.empty()) << "the sample's February is complete";
  int longest = 0;
  for (const auto& value : short_hour) {
    for (std::size_t start = 0; start < 24; ++start) {
      int length = 0;
      while (length < 24 && value[(start + static_cast<std::size_t>(length)) % 24]) ++length;
      longest = std::max(longest, length);
    }
  }
  std::string record = "Month 02 Left Out: Hours Short of 22 of 29 Days: " + hours;
  if (longest <= 3) record += ". --fill-gaps " + std::to_string(longest) + " Would Write It";

  // January is written all the same.
  const Conversion c = ConvertFile(test::Utf8(path));
  EXPECT_TRUE(c.status.ok()) << c.status.ToString();
  ASSERT_EQ(c.log.size(), 7u);
  EXPECT_EQ(c.log.back(), record);
  EXPECT_EQ(OutputRow(c.output, 1, 24).substr(0, 14), "01, 131210,24,");
  EXPECT_EQ(OutputRow(c.output, 2, 1), "00, 131210,00, 0.0,  0.");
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
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs(
      "STATION,DATE,REPORT_TYPE,SOURCE,HourlyDryBulbTemperature,"
      "HourlyRelativeHumidity,REM,REPORT_TYPE\n",
      out);
  const std::string remark(remark_bytes, 'r');
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= DaysInMonth(2021, month); ++day) {
      for (int hour = 0; hour < 24; ++hour) {
        std::fprintf(out, "72219013874,%s,FM-15,7,%d,%d,\"%s\",FM-15\n",
                     Date(2021, month, day, hour).c_str(), 20 + month + hour, 40 + hour,
                     remark.c_str());
      }
      if (month == 6 && day == 1 && huge_field_bytes > 0) {
        std::fputs("72219013874,2021-06-01T23:59:00,SOD  ,6,,,\"", out);
        const std::string piece = "text, \"\"quoted\"\"\r\nmore ";
        for (std::size_t n = 0; n < huge_field_bytes; n += piece.size())
          std::fputs(piece.c_str(), out);
        std::fputs("\",SOD  \n", out);
      }
    }
  }
  ASSERT_EQ(std::fclose(out), 0);
}

struct ChildRun {
  int exit_status = -1;
  long max_rss_kb = 0;
};

// Runs the program on `csv` and measures the peak resident memory of that
// child alone.
ChildRun RunProgramMeasured(const std::string& csv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    std::string binary = KESTRIN_BINARY;
    std::string a1 = "--lcd-csv", a2 = csv, a3 = "--zone", a4 = "131210";
    char* argv[] = {binary.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  ChildRun run;
  int status = 0;
  struct rusage usage {};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    run.max_rss_kb = usage.ru_maxrss;
  }
  return run;
}

TEST(LcdCsvMemoryTest, HundredMegabytesTakeNoMoreMemoryThanOne) {
  ScopedTempDir small_dir;
  ScopedTempDir large_dir;
  const std::string small = small_dir.file("small.csv");
  const std::string large = large_dir.file("large.csv");
  WriteYearFile(small, 60, 0);
  // About 60 MB of hourly reports and one field of 40 MB.
  WriteYearFile(large, 6800, 40u << 20);
  const auto small_size = fs::file_size(small);
  const auto large_size = fs::file_size(large);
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
  EXPECT_LT(large_run.max_rss_kb - small_run.max_rss_kb, 8 * 1024);
}

#endif  // _WIN32

}  // namespace
}  // namespace kestrin
