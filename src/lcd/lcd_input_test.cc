// The two readers behind LcdInput, over a file system in memory, with every
// report they make compared in order.
#include "lcd/lcd_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lcd/lcd_ascii_input.h"
#include "lcd/lcd_csv_input.h"
#include "memory_file_system.h"
#include "recording_reporter.h"

namespace kestrin {
namespace {

using test::MemoryFileSystem;
using test::RecordingReporter;

constexpr std::string_view kHeader =
    "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,HourlyRelativeHumidity\n";

// One FM-15 report of station 72219013874 on 5 March 2021 for every hour,
// with the temperature `temperature` and the humidity 60.
std::string MarchDay(std::string_view temperature) {
  std::string rows;
  for (int h = 0; h < 24; ++h) {
    char date[32];
    std::snprintf(date, sizeof date, "2021-03-05T%02d:52:00", h);
    rows += "72219013874," + std::string(date) + ",FM-15," + std::string(temperature) + ",60\n";
  }
  return rows;
}

std::string Failed(RunFailure::Kind kind, std::string_view file, int line, std::string_view text) {
  return "Failed kind " + std::to_string(static_cast<int>(kind)) + " file " + std::string(file) +
         " line " + std::to_string(line) + " text " + std::string(text);
}

TEST(LcdCsvInputTest, ReportsInOrderAndNamesTheFileOnce) {
  using Kind = RunFailure::Kind;
  const std::string reading = "ReadingFile station.csv";
  const std::string units = "Units 72219013874 F";
  using State = MonthOutcome::State;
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
      reading, units, "CsvFileCounts station.csv rows 23 reports 23 already read 0",
      "MonthCounts 3 reports 23 temperature 23 humidity 23"};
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
       {reading, units, "CsvFileCounts station.csv rows 24 reports 24 already read 0",
        "MonthCounts 3 reports 24 temperature 24 humidity 24"}},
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
       {reading, units, "CsvFileCounts station.csv rows 1 reports 0 already read 0",
        Failed(Kind::kCsvNoHourlyReport, "station.csv", 0, "SOD: 1")}},
      {"one hour short", without_hour_24, 0, false, State::kShort, short_march},
      // Hour 24 lies between hour 23 (50) and hour 1 (50).
      {"one hour short, filled",
       without_hour_24,
       1,
       true,
       State::kWritten,
       {reading, units, "CsvFileCounts station.csv rows 23 reports 23 already read 0",
        "MonthCounts 3 reports 23 temperature 23 humidity 23",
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
    const Status s = input->Fill(table, months, reporter);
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
  ASSERT_TRUE(input->Fill(table, months, reporter).ok()) << reporter.lines.back();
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

TEST(LcdAsciiInputTest, EachFileIsNamedBeforeItIsRead) {
  using Kind = RunFailure::Kind;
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
  Status s = input->Fill(table, months, reporter);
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
  RecordingReporter second;
  s = input->Fill(table, months, second);
  EXPECT_TRUE(s.io_error()) << s.ToString();
  EXPECT_EQ(s.file(), "b.txt");
  EXPECT_TRUE(second.lines.empty());
}

}  // namespace
}  // namespace kestrin
