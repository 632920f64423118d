// The two readers behind LcdInput, over a file system in memory, with every
// report they make compared in order.
#include "lcd/lcd_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lcd/lcd_ascii_input.h"
#include "lcd/lcd_csv_input.h"
#include "memory_file_system.h"
#include "recording_reporter.h"
#include "test_util.h"

namespace kestrin {
namespace {

using test::MemoryFileSystem;
using test::RecordingReporter;

// Names its columns in the order MarchDay writes its values. It has no dew point column and none
// of the station's name or position, so the tests that use it expect no units comparison and an
// empty description.
constexpr std::string_view kHeader =
    "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,HourlyRelativeHumidity\n";

// One FM-15 report of station 72219013874 on 5 March 2021 for every hour,
// with the temperature `temperature` and the humidity 60.
std::string MarchDay(std::string_view temperature) {
  // The report of 00:52 counts for hour 1 of the table and the one of 23:52 for hour 24, so the
  // last row is the one to cut off when a test wants hour 24 missing.
  std::string rows;
  for (int h = 0; h < 24; ++h) {
    char date[32];
    std::snprintf(date, sizeof date, "2021-03-05T%02d:52:00", h);
    rows += "72219013874," + std::string(date) + ",FM-15," + std::string(temperature) + ",60\n";
  }
  return rows;
}

std::string Failed(LcdReadFailure::Kind kind, std::string_view file, int line,
                   std::string_view text) {
  return "Failed kind " + std::to_string(static_cast<int>(kind)) + " file " + std::string(file) +
         " line " + std::to_string(line) + " text " + std::string(text);
}

TEST(LcdCsvInputTest, ReportsInOrderAndNamesTheFileOnce) {
  using Kind = LcdReadFailure::Kind;
  const std::string reading = "ReadingFile station.csv";
  const std::string units = "Units 72219013874 F";
  using State = MonthOutcome::State;
  // No dew point column: nothing for the units check, and the units read
  // in stand unchecked.
  const std::string units_check = "UnitsChecked reports 0 F -1 C -1";
  const std::string unchecked = "UnitsUnchecked reports 0 F no dew point column";
  struct Case {
    const char* name;
    std::string csv;
    int fill_gaps;
    bool completes;
    State march;
    std::vector<std::string> lines;
  };
  // The day without its hour 24: March is short, and no month is written;
  // every month says why, then the failure.
  std::vector<std::string> short_march = {
      reading,     units,     "CsvFileCounts station.csv rows 23 reports 23 already read 0",
      units_check, unchecked, "MonthCounts 3 reports 23 temperature 23 humidity 23"};
  for (int m = 1; m <= 12; ++m) {
    short_march.push_back(
        "MonthLeftOut " + std::to_string(m) + " state " +
        std::to_string(static_cast<int>(m == 3 ? State::kShort : State::kNoData)) + " fill-gaps " +
        (m == 3 ? "1" : "0"));
  }
  short_march.push_back(Failed(Kind::kCsvNoMonthWritten, "station.csv", 0, ""));
  const std::string without_hour_24 =
      std::string(kHeader) + MarchDay("50").substr(0, MarchDay("50").rfind("7221"));
  const std::vector<Case> cases = {
      {"a whole day of March",
       std::string(kHeader) + MarchDay("50"),
       0,
       true,
       State::kWritten,
       {reading, units, "CsvFileCounts station.csv rows 24 reports 24 already read 0", units_check,
        unchecked, "MonthCounts 3 reports 24 temperature 24 humidity 24"}},
      {"a column missing",
       "STATION,DATE,HourlyDryBulbTemperature,HourlyRelativeHumidity\n" + MarchDay("50"),
       0,
       false,
       State::kNoData,
       {reading, Failed(Kind::kCsvColumnMissing, "station.csv", 0, "REPORT_TYPE")}},
      {"a second station on line 3",
       std::string(kHeader) + "72219013874,2021-12-31T23:52:00,FM-15,1,1\n" +
           "72219013875,2022-01-01T00:52:00,FM-15,1,1\n",
       0,
       false,
       State::kNoData,
       {reading, units, Failed(Kind::kCsvSecondStation, "station.csv", 3, "72219013875")}},
      {"no FM-15 report",
       std::string(kHeader) + "72219013874,2021-01-01T23:59:00,SOD  ,,\n",
       0,
       false,
       State::kNoData,
       {reading, units, "CsvFileCounts station.csv rows 1 reports 0 already read 0", units_check,
        unchecked, Failed(Kind::kCsvNoHourlyReport, "station.csv", 0, "SOD: 1")}},
      {"one hour short", without_hour_24, 0, false, State::kShort, short_march},
      // Hour 24 lies between hour 23 (50) and hour 1 (50).
      {"one hour short, filled",
       without_hour_24,
       1,
       true,
       State::kWritten,
       {reading, units, "CsvFileCounts station.csv rows 23 reports 23 already read 0", units_check,
        unchecked, "MonthCounts 3 reports 23 temperature 23 humidity 23",
        "ValueFilled 3 hour 24 temperature 50.000000", "ValueFilled 3 hour 24 humidity 60.000000"}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("in/station.csv", c.csv);
    LcdCsvOptions options;
    options.min_coverage_percent = 0;
    options.fill_gaps = c.fill_gaps;
    auto input =
        std::make_unique<LcdCsvInput>(fs, std::vector<std::string>{"in/station.csv"}, options);
    RecordingReporter reporter;
    MonthHourTable table;
    MonthOutcomes months;
    const Status s = input->Read(table, months, reporter);
    EXPECT_EQ(s.ok(), c.completes) << c.name << ": " << s.ToString();
    EXPECT_EQ(s.abandoned(), !c.completes) << c.name;
    EXPECT_EQ(reporter.lines, c.lines) << c.name;
    EXPECT_TRUE(months.has_day_counts) << c.name;
    // Only a completed read fills the table and marks its months written.
    EXPECT_EQ(months.month(3).state, c.march) << c.name;
    EXPECT_EQ(table.row(3, 24).month_id, c.completes ? 3 : 0) << c.name;
    EXPECT_EQ(months.month(4).state, MonthOutcome::State::kNoData) << c.name;
  }
}

TEST(LcdCsvInputTest, WrittenMonthsCarryTheirReportsAndDays) {
  MemoryFileSystem fs;
  // The same hours on a second day, with another temperature.
  std::string second = MarchDay("70");
  for (std::size_t at = second.find("-05T"); at != std::string::npos;
       at = second.find("-05T", at)) {
    second.replace(at, 4, "-06T");
  }
  fs.AddFile("in/station.csv", std::string(kHeader) + MarchDay("50") + second);
  LcdCsvOptions options;
  options.min_coverage_percent = 5;  // 5 % of 31 days: 2 days
  auto input =
      std::make_unique<LcdCsvInput>(fs, std::vector<std::string>{"in/station.csv"}, options);
  RecordingReporter reporter;
  MonthHourTable table;
  MonthOutcomes months;
  ASSERT_TRUE(input->Read(table, months, reporter).ok()) << reporter.lines.back();
  const MonthOutcome& march = months.month(3);
  EXPECT_EQ(march.state, MonthOutcome::State::kWritten);
  EXPECT_EQ(march.reports, 48);
  EXPECT_EQ(march.days_possible, 31);
  EXPECT_EQ(march.days_needed, 2);
  for (const HourCoverage& hour : march.hours) {
    EXPECT_EQ(hour.temperature_days, 2);
    EXPECT_EQ(hour.humidity_days, 2);
    EXPECT_FALSE(hour.temperature_filled);
  }
  EXPECT_FLOAT_EQ(table.row(3, 1).temperature, 60.0f);
  EXPECT_FLOAT_EQ(table.row(3, 24).rel_humidity, 60.0f);
  EXPECT_EQ(input->Describe().source, "in/station.csv (degrees F)");
}

// What a CSV run read, for a description of the run: the station as the
// first row of the run describes it in either layout, the years in the
// order met, and each file with the reports taken from it and the DATE of
// its first and last row.
TEST(LcdCsvInputTest, DescribesTheStationTheYearsAndEachFile) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, content
    InputDescription want;
  };
  const std::string v2_header =
      "STATION,DATE,LATITUDE,LONGITUDE,ELEVATION,NAME,REPORT_TYPE,HourlyDryBulbTemperature,"
      "HourlyRelativeHumidity\n";
  const std::string older_header =
      "STATION,STATION_NAME,ELEVATION,LATITUDE,LONGITUDE,DATE,REPORTTPYE,HOURLYDRYBULBTEMPF,"
      "HOURLYDRYBULBTEMPC,HOURLYRelativeHumidity\n";
  const std::vector<Case> cases = {
      {"two files of version 2, the second a year earlier, one report read twice",
       {{"in/2023.csv", v2_header + "USW00014939,2023-01-01T00:54:00,40.8486,-96.7525,362.1,"
                                    "\"LINCOLN AIRPORT, NE US\",FM-15,-1.1,80\n"
                                    "USW00014939,2023-01-01T01:00:00,40.8486,-96.7525,362.1,"
                                    "\"LINCOLN AIRPORT, NE US\",SOD,,\n"},
        {"in/2022.csv", v2_header +
                            "USW00014939,2022-12-31T23:54:00, 40.8 ,-96.7,362.1,OTHER NAME,FM-15,"
                            "2,70\n"
                            "USW00014939,2023-01-01T00:54:00,40.8,-96.7,362.1,OTHER NAME,FM-15,"
                            "-1.1,80\n"}},
       {"in/2023.csv, in/2022.csv (degrees C converted to F)",
        "USW00014939",
        "LINCOLN AIRPORT, NE US",
        "40.8486",
        "-96.7525",
        "362.1",
        {2023, 2022},
        "degrees C, converted to degrees F",
        {{"2023.csv", 1, "2023-01-01T00:54:00", "2023-01-01T01:00:00"},
         {"2022.csv", 1, "2022-12-31T23:54:00", "2023-01-01T00:54:00"}},
        {},
        {},
        "the file",
        {},
        {"--lcd-csv", "in/2023.csv", "--lcd-csv", "in/2022.csv"},
        {"--min-coverage", "75"},
        75,
        0}},
      {"the older layout names the station in STATION_NAME",
       {{"valdez.csv", older_header +
                           "WBAN:26442,VALDEZ WSO AK US,9.1,61.13333,-146.35,2007-03-06 16:53,"
                           "FM-15,40,4.4,80\n"}},
       {"valdez.csv (degrees F)",
        "WBAN:26442",
        "VALDEZ WSO AK US",
        "61.13333",
        "-146.35",
        "9.1",
        {2007},
        "degrees F",
        {{"valdez.csv", 1, "2007-03-06 16:53", "2007-03-06 16:53"}},
        {},
        {},
        "the file",
        {},
        {"--lcd-csv", "valdez.csv"},
        {"--min-coverage", "75"},
        75,
        0}},
      {"a file without the description columns",
       {{"in/station.csv", std::string(kHeader) + MarchDay("50")}},
       {"in/station.csv (degrees F)",
        "72219013874",
        "",
        "",
        "",
        "",
        {2021},
        "degrees F",
        {{"station.csv", 24, "2021-03-05T00:52:00", "2021-03-05T23:52:00"}},
        {},
        {},
        "the file",
        {},
        {"--lcd-csv", "in/station.csv"},
        {"--min-coverage", "75"},
        75,
        0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    std::vector<std::string> paths;
    for (const auto& [path, content] : c.files) {
      fs.AddFile(path, content);
      paths.push_back(path);
    }
    auto input = std::make_unique<LcdCsvInput>(fs, paths, LcdCsvOptions{});
    RecordingReporter reporter;
    MonthHourTable table;
    MonthOutcomes months;
    // Whether a month is written does not matter here.
    (void)input->Read(table, months, reporter);
    const InputDescription d = input->Describe();
    EXPECT_EQ(d.source, c.want.source);
    EXPECT_EQ(d.station_id, c.want.station_id);
    EXPECT_EQ(d.station_name, c.want.station_name);
    EXPECT_EQ(d.latitude, c.want.latitude);
    EXPECT_EQ(d.longitude, c.want.longitude);
    EXPECT_EQ(d.elevation, c.want.elevation);
    EXPECT_EQ(d.years, c.want.years);
    EXPECT_EQ(d.units, c.want.units);
    EXPECT_EQ(d.position_from, c.want.position_from);
    ASSERT_EQ(d.files.size(), c.want.files.size());
    for (std::size_t i = 0; i < d.files.size(); ++i) {
      EXPECT_EQ(d.files[i].name, c.want.files[i].name) << i;
      EXPECT_EQ(d.files[i].reports, c.want.files[i].reports) << i;
      EXPECT_EQ(d.files[i].first_date, c.want.files[i].first_date) << i;
      EXPECT_EQ(d.files[i].last_date, c.want.files[i].last_date) << i;
    }
    // What repeats the run: each file in the order read, and the options.
    EXPECT_EQ(d.repeat_input, c.want.repeat_input);
    EXPECT_EQ(d.repeat_options, c.want.repeat_options);
    EXPECT_EQ(d.min_coverage_percent, c.want.min_coverage_percent);
    EXPECT_EQ(d.fill_gaps, c.want.fill_gaps);
  }
}

// `days` days of March 2021 of station `station`, an FM-15 report every
// hour, whose temperatures and dew points are in `celsius` or degrees F and
// whose humidity is what they give, rounded to a whole percent as NCEI
// writes it.
std::string MarchWithDewPoints(std::string_view station, bool celsius, int days) {
  // The dew point comes before the temperature; the row below must print its values in that order.
  std::string rows =
      "STATION,DATE,REPORT_TYPE,HourlyDewPointTemperature,HourlyDryBulbTemperature,"
      "HourlyRelativeHumidity\n";
  for (int d = 1; d <= days; ++d) {
    for (int h = 0; h < 24; ++h) {
      // Between 35 and 81 F (2 to 27 C), 2 to 25 degrees F above the dew
      // point.
      const double t_f = 35.0 + 2.0 * h;
      // The remainder runs from 0 to 23, which spreads the gap over 2 to 25 degrees. On day 1 at
      // hour 0 the temperature is 35 and the dew point 35 - 2 - 3 = 30.
      const double td_f = t_f - 2.0 - (h * 7 + d * 3) % 24;
      const double t = celsius ? (t_f - 32.0) * 5.0 / 9.0 : t_f;
      const double td = celsius ? (td_f - 32.0) * 5.0 / 9.0 : td_f;
      // Computed from degrees C whatever the file is written in, and before the temperatures are
      // rounded to tenths, so a file in F and one in C carry the same humidity.
      const double rh = MagnusRelativeHumidity((t_f - 32.0) * 5.0 / 9.0, (td_f - 32.0) * 5.0 / 9.0);
      char row[160];
      std::snprintf(row, sizeof row, "%s,2021-03-%02dT%02d:52:00,FM-15,%.1f,%.1f,%.0f\n",
                    std::string(station).c_str(), d, h, td, t, rh);
      rows += row;
    }
  }
  return rows;
}

TEST(LcdCsvInputTest, DewPointsRefuseTheWrongUnits) {
  using Kind = LcdReadFailure::Kind;
  using Units = TemperatureUnits;
  struct Case {
    const char* name;
    std::string_view station;
    bool file_celsius;
    int days;
    Units given;
    bool completes;
  };
  const std::vector<Case> cases = {
      {"F as the station says", "72219013874", false, 5, Units::kUnknown, true},
      {"C as the station says", "USW00014939", true, 5, Units::kUnknown, true},
      {"F given on a file in C", "USW00014939", true, 5, Units::kFahrenheit, false},
      {"C given on a file in F", "72219013874", false, 5, Units::kCelsius, false},
      {"a station that implies F on a file in C", "72219013874", true, 5, Units::kUnknown, false},
      {"the right units given", "72219013874", true, 5, Units::kCelsius, true},
      // 4 days: 96 reports, too few to tell; today's run goes on.
      {"too few reports to tell", "72219013874", false, 4, Units::kCelsius, true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("in/station.csv", MarchWithDewPoints(c.station, c.file_celsius, c.days));
    LcdCsvOptions options;
    options.units = c.given;
    options.min_coverage_percent = 0;
    auto input = std::make_unique<LcdCsvInput>(fs, "in/station.csv", options);
    RecordingReporter reporter;
    MonthHourTable table;
    MonthOutcomes months;
    const Status s = input->Read(table, months, reporter);
    EXPECT_EQ(s.ok(), c.completes) << c.name << ": " << s.ToString();
    ASSERT_GE(reporter.lines.size(), 4u) << c.name;
    // The check counts every report; the reading in the file's units is
    // within half a point (the rounding of the humidity), the other far off.
    const std::string& check = reporter.lines[3];
    int reports = 0;
    int f_tenths = 0;
    int c_tenths = 0;
    ASSERT_EQ(std::sscanf(check.c_str(), "UnitsChecked reports %d F %d C %d", &reports, &f_tenths,
                          &c_tenths),
              3)
        << c.name << ": " << check;
    EXPECT_EQ(reports, c.days * 24) << c.name;
    EXPECT_LE(c.file_celsius ? c_tenths : f_tenths, 5) << c.name;
    EXPECT_GT(c.file_celsius ? f_tenths : c_tenths, 30) << c.name;
    if (c.completes) {
      EXPECT_EQ(reporter.failure.kind, Kind::kNone) << c.name;
      EXPECT_EQ(table.row(3, 1).month_id, 3) << c.name;
      continue;
    }
    EXPECT_TRUE(s.abandoned()) << c.name;
    EXPECT_EQ(reporter.lines.size(), 5u) << c.name;  // the failure follows the check
    const LcdReadFailure& f = reporter.failure;
    EXPECT_EQ(f.kind, Kind::kCsvWrongUnits) << c.name;
    EXPECT_EQ(f.file.trimmed(), "station.csv") << c.name;
    EXPECT_EQ(f.text.trimmed(), c.station) << c.name;
    EXPECT_EQ(f.units_celsius, !c.file_celsius) << c.name;
    EXPECT_EQ(f.units_given, c.given != Units::kUnknown) << c.name;
    EXPECT_EQ(f.units_check.fahrenheit_median_tenths, f_tenths) << c.name;
    EXPECT_EQ(f.units_check.celsius_median_tenths, c_tenths) << c.name;
    EXPECT_EQ(table.row(3, 1).month_id, 0) << c.name;
  }
}

TEST(LcdAsciiInputTest, DescribesTheStationAsHeaderLine4NamesIt) {
  struct Case {
    std::string line4;
    std::string name;
    std::string latitude;
    std::string longitude;
  };
  const std::vector<Case> cases = {
      {"\"STATION DES MOINES INTL AIRPORT 14933 LAT 41.53 LON -93.65\"",
       "DES MOINES INTL AIRPORT 14933", "41.53", "-93.65"},
      // Runs of blanks between the words are one blank in the name; a line
      // without LAT and LON gives no location.
      {"\"STATION  DES MOINES   INTERNATIONAL AIRPORT 14933\"",
       "DES MOINES INTERNATIONAL AIRPORT 14933", "", ""},
      {"\"STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL 14933 LAT 39.84\"",
       "SPRINGFIELD ABRAHAM LINCOLN CAPITAL 14933", "39.84", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line4);
    MemoryFileSystem fs;
    test::LcdFileShape shape;
    shape.line1 = "\"JANUARY 2012 DES MOINES IA\"";
    shape.line4 = c.line4;
    fs.AddFile("lcd/a.txt", test::MakeLcdText(shape));
    // The second file's header names the station otherwise: the first
    // file's stands.
    shape.line1 = "\"FEBRUARY 2012 DES MOINES IA\"";
    shape.line4 = "\"STATION OTHER NAME HERE TODAY 14933 LAT 1 LON 2\"";
    fs.AddFile("lcd/b.txt", test::MakeLcdText(shape));
    LcdFileTable files;
    files.names[0].store("a.txt");
    files.names[1].store("b.txt");
    files.count = 2;
    auto input = std::make_unique<LcdAsciiInput>(fs, "lcd/", files);
    RecordingReporter reporter;
    MonthHourTable table;
    MonthOutcomes months;
    ASSERT_TRUE(input->Read(table, months, reporter).ok());
    const InputDescription d = input->Describe();
    EXPECT_EQ(d.station_id, "14933");
    EXPECT_EQ(d.station_name, c.name);
    EXPECT_EQ(d.latitude, c.latitude);
    EXPECT_EQ(d.longitude, c.longitude);
    EXPECT_EQ(d.units, "degrees F");
    EXPECT_EQ(d.years, std::vector<int>{2012});
  }
}

TEST(LcdAsciiInputTest, EachFileIsNamedBeforeItIsRead) {
  using Kind = LcdReadFailure::Kind;
  MemoryFileSystem fs;
  fs.AddFile("lcd/a.txt", "");
  const std::string directory = "lcd/";
  LcdFileTable files;
  files.names[0].store("a.txt");
  files.names[1].store("b.txt");  // not there
  files.count = 2;
  auto input = std::make_unique<LcdAsciiInput>(fs, directory, files);
  RecordingReporter reporter;
  MonthHourTable table;
  MonthOutcomes months;
  // An empty first file ends the run with one report about it.
  Status s = input->Read(table, months, reporter);
  EXPECT_TRUE(s.abandoned()) << s.ToString();
  EXPECT_EQ(reporter.lines, (std::vector<std::string>{"ReadingFile a.txt",
                                                      Failed(Kind::kEmptyFile, "a.txt", 0, "")}));
  EXPECT_EQ(reporter.failure.hour, 1);
  EXPECT_FALSE(months.has_day_counts);
  EXPECT_EQ(input->Describe().source, "2 file(s)");

  // A file that cannot be opened is an I/O failure that names it, before
  // any report about it.
  files.names[0].store("b.txt");
  files.count = 1;
  input = std::make_unique<LcdAsciiInput>(fs, directory, files);  // it keeps a copy
  RecordingReporter second;
  s = input->Read(table, months, second);
  EXPECT_TRUE(s.io_error()) << s.ToString();
  EXPECT_EQ(s.file(), "b.txt");
  EXPECT_TRUE(second.lines.empty());
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

// The mean station pressure: FM-15 reports only, each DATE once, suspect
// and missing values left out; hectopascals of version 2 in inches of
// mercury.
TEST(LcdCsvInputTest, MeanStationPressureOfTheFm15Reports) {
  struct Case {
    const char* name;
    std::string csv;
    bool available;
    double mean_inhg;
    std::int64_t reports;
    std::int64_t suspect;
    std::string not_available;
  };
  const std::string v1 =
      "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,HourlyRelativeHumidity,"
      "HourlyStationPressure\n";
  const std::string v2 =
      "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,HourlyRelativeHumidity,"
      "HourlyStationPressure\n";
  const std::string older =
      "STATION,DATE,REPORTTPYE,HOURLYDRYBULBTEMPF,HOURLYRelativeHumidity,"
      "HOURLYStationPressure\n";
  const std::vector<Case> cases = {
      {"first version: inches of mercury",
       v1 + "72219013874,2021-03-05T00:52:00,FM-15,50,60,29.10\n"
            "72219013874,2021-03-05T00:52:00,FM-15,50,60,30.00\n"  // the same DATE again
            "72219013874,2021-03-05T01:52:00,FM-15,50,60,29.50s\n"
            "72219013874,2021-03-05T02:52:00,FM-15,50,60,M\n"
            "72219013874,2021-03-05T03:00:00,SOD,50,60,25.00\n"
            "72219013874,2021-03-05T03:52:00,FM-15,50,60, 29.20 \n",
       true, 29.15, 2, 1, ""},
      {"version 2: hectopascals",
       v2 + "USW00014939,2023-01-01T00:54:00,FM-15,-1.1,80,1013.25\n"
            "USW00014939,2023-01-01T01:54:00,FM-15,-1.1,80,1013.25\n",
       true, 29.9213, 2, 0, ""},
      {"older layout: inches of mercury", older + "WBAN:26442,2007-03-06 16:53,FM-15,40,80,29.80\n",
       true, 29.80, 1, 0, ""},
      {"no pressure column", std::string(kHeader) + MarchDay("50"), false, 0, 0, 0,
       "the file has no station pressure column"},
      {"the column, but no value",
       v1 + "72219013874,2021-03-05T00:52:00,FM-15,50,60,\n"
            "72219013874,2021-03-05T01:52:00,FM-15,50,60,29.5s\n",
       false, 0, 0, 1, "no FM-15 report of the file gives a station pressure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    fs.AddFile("in/p.csv", c.csv);
    auto input =
        std::make_unique<LcdCsvInput>(fs, std::vector<std::string>{"in/p.csv"}, LcdCsvOptions{});
    RecordingReporter reporter;
    MonthHourTable table;
    MonthOutcomes months;
    (void)input->Read(table, months, reporter);
    const StationPressureFacts p = input->Describe().pressure;
    EXPECT_EQ(p.available, c.available);
    EXPECT_NEAR(p.mean_inhg, c.mean_inhg, 5e-5);
    EXPECT_EQ(p.reports, c.reports);
    EXPECT_EQ(p.suspect, c.suspect);
    EXPECT_EQ(p.not_available, c.not_available);
  }
}

}  // namespace
}  // namespace kestrin
