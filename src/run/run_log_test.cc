// The records of the run log as an LCD reader's reports become them: each
// fact worded by the LCD input (LcdWordingReporter) and written by the run
// (RunLogReporter).
#include "run/run_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lcd/lcd_csv_words.h"
#include "lcd/lcd_read_reporter.h"
#include "test_util.h"

namespace kestrin {
namespace {

using test::ReadFileBytes;
using test::ScopedTempDir;
using Kind = LcdReadFailure::Kind;
using Report = std::function<Status(LcdReadReporter&)>;

// Makes the report `report` through the run's reporter over `log` and
// `console`.
Status ReportTo(OutputFile& log, OutputFile& console, const Report& report) {
  RunFailure failure;
  FilledValues filled;
  std::vector<std::string> warnings;
  RunLogReporter run(log, console, failure, filled, warnings);
  LcdWordingReporter words(run);
  return report(words);
}

// The bytes one report writes to a fresh log.
std::string LogBytes(const Report& report) {
  ScopedTempDir dir;
  OutputFile log(SystemFileSystem());
  EXPECT_TRUE(log.open_for_writing(dir.file("log"), "log", OutputFile::Flush::kEachLine).ok());
  EXPECT_TRUE(ReportTo(log, log, report).ok());
  EXPECT_TRUE(log.close_file().ok());
  return ReadFileBytes(dir.file("log"));
}

// A failure of two numbers: this file's and the first file's.
Report NumberMismatch(Kind kind, std::int64_t number, std::int64_t first) {
  return [=](LcdReadReporter& r) {
    LcdReadFailure f;
    f.kind = kind;
    f.number = number;
    f.other_number = first;
    return r.Failed(f);
  };
}

Report CityMismatch(std::string_view city_text, std::string_view first_text) {
  return [city = std::string(city_text), first = std::string(first_text)](LcdReadReporter& r) {
    LcdReadFailure f;
    f.kind = Kind::kCityMismatch;
    f.text.store(city);
    f.other_text.store(first);
    return r.Failed(f);
  };
}

// A read error at `hour` of the file `entry`, on the line `record`.
Report ReadError(std::string_view entry_text, std::int32_t hour, std::string_view record_text) {
  return [entry = std::string(entry_text), hour,
          record = std::string(record_text)](LcdReadReporter& r) {
    LcdReadFailure f;
    f.kind = Kind::kBadValue;
    f.file.store(entry);
    f.hour = hour;
    f.record.store(record);
    return r.Failed(f);
  };
}

TEST(RunLogTest, ReadingFileRecordKeepsTheWholeTableEntry) {
  for (const std::string name : {"LCD_93822_201201.txt", "a_name_of_exactly_30_chars.txt"}) {
    const std::string bytes =
        LogBytes([&](LcdReadReporter& r) { return r.ReadingFile(FileNameText(name)); });
    const std::string line = "Reading File: " + name + std::string(255 - name.size(), ' ');
    EXPECT_EQ(line.size(), 269u);
    EXPECT_EQ(bytes, line + "\r\n");
  }
}

// A warning is a record of the log and is kept, in order, for the summary
// lines and the report.
TEST(RunLogTest, WarningIsARecordAndIsKept) {
  ScopedTempDir dir;
  OutputFile log(SystemFileSystem());
  ASSERT_TRUE(log.open_for_writing(dir.file("log"), "log", OutputFile::Flush::kEachLine).ok());
  RunFailure failure;
  FilledValues filled;
  std::vector<std::string> warnings = {"from before"};
  RunLogReporter run(log, log, failure, filled, warnings);
  EXPECT_TRUE(run.Warning("two files of month 05: a.txt was not used").ok());
  EXPECT_TRUE(run.Record("Reading File: b.txt").ok());
  EXPECT_TRUE(run.Warning("").ok());
  ASSERT_TRUE(log.close_file().ok());
  EXPECT_EQ(ReadFileBytes(dir.file("log")),
            "Warning: two files of month 05: a.txt was not used\r\n"
            "Reading File: b.txt\r\n"
            "Warning: \r\n");
  EXPECT_EQ(warnings, (std::vector<std::string>{"from before",
                                                "two files of month 05: a.txt was not used", ""}));
  EXPECT_TRUE(failure.summary.empty());
  EXPECT_EQ(filled.count, 0);
}

TEST(RunLogTest, LcdLineEchoIsFreeFormWithoutTrailingBlanks) {
  const LineText text("\"quoted\", and more   ");
  EXPECT_EQ(LogBytes([&](LcdReadReporter& r) { return r.HeaderLineEcho(text.view()); }),
            " \"quoted\", and more\r\n");
  EXPECT_EQ(LogBytes([&](LcdReadReporter& r) { return r.SummaryLineEcho(LineText().view()); }),
            " \r\n");
  // A long line goes on over free-form lines of 79 characters.
  const std::string long_text(100, 'x');
  EXPECT_EQ(LogBytes([&](LcdReadReporter& r) { return r.SummaryLineEcho(long_text); }),
            std::string(1, ' ').append(78, 'x').append("\r\n ").append(22, 'x').append("\r\n"));
}

struct NumberRecordCase {
  std::string name;
  Report report;
  std::string line;
};

class NumberRecordTest : public ::testing::TestWithParam<NumberRecordCase> {};

TEST_P(NumberRecordTest, ExactLine) {
  EXPECT_EQ(LogBytes(GetParam().report), GetParam().line + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRecordTest,
    ::testing::Values(
        NumberRecordCase{"Year", NumberMismatch(Kind::kYearMismatch, 2013, 2012),
                         "Error: Multiple Years in Run 2013 2012. Only One Year Allowed"},
        NumberRecordCase{"ShortYear", NumberMismatch(Kind::kYearMismatch, 99, 2012),
                         "Error: Multiple Years in Run   99 2012. Only One Year Allowed"},
        NumberRecordCase{"Station", NumberMismatch(Kind::kStationMismatch, 1234, 1235),
                         "Error: >1 WBAN Stations in Run 1234 1235. Only One Station Allowed"},
        NumberRecordCase{"FiveDigitStations", NumberMismatch(Kind::kStationMismatch, 10001, 20002),
                         "Error: >1 WBAN Stations in Run 10001 20002. Only One Station Allowed"},
        NumberRecordCase{"FirstStationZero", NumberMismatch(Kind::kStationMismatch, 93822, 0),
                         "Error: >1 WBAN Stations in Run 93822    0. Only One Station Allowed"},
        NumberRecordCase{"City", CityMismatch("LAKEVIEWAB", "HILLTOPAB"),
                         "Error: Multiple Cities in Run LAKEVIEWAB HILLTOPAB. Only One City "
                         "Expected"},
        NumberRecordCase{"EmptyCity",
                         CityMismatch(FixedText<40>().view(), FixedText<40>("HILLTOPAB").view()),
                         "Error: Multiple Cities in Run  HILLTOPAB. Only One City Expected"},
        NumberRecordCase{"FirstCityEmpty", CityMismatch("HILLTOPAB", ""),
                         "Error: Multiple Cities in Run HILLTOPAB . Only One City Expected"},
        NumberRecordCase{"FortyCharacterCities",
                         CityMismatch(std::string(40, 'A'), std::string(40, 'B')),
                         "Error: Multiple Cities in Run " + std::string(40, 'A') + " " +
                             std::string(40, 'B') + ". Only One City Expected"}),
    test::CaseName());

TEST(RunLogTest, UnitsCheckRecords) {
  struct Case {
    std::int64_t reports;
    std::int32_t f;
    std::int32_t c;
    std::string line;
  };
  const std::string head = "Units Check: ";
  const std::string reports = " FM-15 Reports with Temperature, Dew Point and Humidity";
  const std::vector<Case> cases = {
      {1265, 3, 83,
       head + "1265" + reports +
           "; Median Humidity Difference 0.3 Points as Degrees F, 8.3 as Degrees C: Degrees F"},
      {1357, 84, 3,
       head + "1357" + reports +
           "; Median Humidity Difference 8.4 Points as Degrees F, 0.3 as Degrees C: Degrees C"},
      {100, 120, 101,
       head + "100" + reports +
           "; Median Humidity Difference 12.0 Points as Degrees F, 10.1 as Degrees C: Units Not "
           "Clear"},
      {43, 400, 1000,
       head + "43" + reports +
           "; Median Humidity Difference 40.0 Points as Degrees F, 100.0 as Degrees C; Too Few "
           "to Tell the Units, 100 Needed"},
      {0, -1, -1, head + "0" + reports + "; Too Few to Tell the Units, 100 Needed"},
  };
  for (const Case& c : cases) {
    UnitsCheckFigures figures;
    figures.reports = c.reports;
    figures.fahrenheit_median_tenths = c.f;
    figures.celsius_median_tenths = c.c;
    const std::string bytes = LogBytes([&](LcdReadReporter& r) { return r.UnitsChecked(figures); });
    EXPECT_EQ(bytes, c.line + "\r\n");
  }
}

TEST(RunLogTest, WrongUnitsRecordNamesBothReadingsAndTheOption) {
  struct Case {
    bool celsius;
    bool given;
    std::string line;
    bool older_layout = false;
  };
  const std::vector<Case> cases = {
      {true, true,
       "Error: Temperatures Are in Degrees F, Not C as Given by --units C: Median Humidity "
       "Difference 8.3 Points as Degrees C, 0.3 as Degrees F. Give --units F"},
      {false, true,
       "Error: Temperatures Are in Degrees C, Not F as Given by --units F: Median Humidity "
       "Difference 0.3 Points as Degrees F, 8.3 as Degrees C. Give --units C"},
      {false, false,
       "Error: Temperatures Are in Degrees C, Not F as Station 72219013874 Implies: Median "
       "Humidity Difference 0.3 Points as Degrees F, 8.3 as Degrees C. Give --units C"},
      {false, false,
       "Error: Temperatures Are in Degrees C, Not F as the Older CSV Layout's HOURLYDRYBULBTEMPF "
       "Implies: Median Humidity Difference 0.3 Points as Degrees F, 8.3 as Degrees C. Give "
       "--units C",
       true},
  };
  for (const Case& c : cases) {
    LcdReadFailure f;
    f.kind = Kind::kCsvWrongUnits;
    f.file.store("a.csv");
    f.text.store("72219013874");
    f.units_celsius = c.celsius;
    f.units_given = c.given;
    f.value = c.older_layout ? 1 : 0;
    f.units_check.reports = 1265;
    f.units_check.fahrenheit_median_tenths = 3;
    f.units_check.celsius_median_tenths = 83;
    EXPECT_EQ(CsvCheckRecord(f), c.line);
    // The log gets the record itself.
    EXPECT_EQ(LogBytes([&](LcdReadReporter& r) { return r.Failed(f); }), c.line + "\r\n");
  }
}

TEST(RunLogTest, ReadErrorReportFourConsoleLinesThreeLogLines) {
  ScopedTempDir dir;
  OutputFile log(SystemFileSystem());
  ASSERT_TRUE(log.open_for_writing(dir.file("log"), "log", OutputFile::Flush::kEachLine).ok());
  test::CapturedConsole console;
  ASSERT_TRUE(ReportTo(log, console.console,
                       ReadError("LCD_93822_201203.txt", 3, "13,1,1,xx,1,1,80,1,1,1,1,1,1"))
                  .ok());
  ASSERT_TRUE(log.close_file().ok());

  EXPECT_EQ(console.text(), "File: LCD_93822_201203.txt" + std::string(235, ' ') +
                                "\n"
                                " LCD Read Error at Hour:  3\n"
                                " File: LCD_93822_201203.txt\n"
                                " LCD Record: 13,1,1,xx,1,1,80,1,1,1,1,1,1\n");
  EXPECT_EQ(ReadFileBytes(dir.file("log")),
            " LCD Read Error at Hour:  3\r\n"
            " File: LCD_93822_201203.txt\r\n"
            " LCD Record: 13,1,1,xx,1,1,80,1,1,1,1,1,1\r\n");
}

TEST(RunLogTest, ReadErrorReportHourThirteenAndEmptyRecord) {
  ScopedTempDir dir;
  OutputFile log(SystemFileSystem());
  ASSERT_TRUE(log.open_for_writing(dir.file("log"), "log", OutputFile::Flush::kEachLine).ok());
  test::CapturedConsole console;
  ASSERT_TRUE(ReportTo(log, console.console, ReadError("x.txt", 13, "    ")).ok());
  ASSERT_TRUE(log.close_file().ok());
  EXPECT_EQ(ReadFileBytes(dir.file("log")),
            " LCD Read Error at Hour: 13\r\n File: x.txt\r\n LCD Record: \r\n");
}

// A device that is always full (/dev/full) exists on POSIX only.
#ifndef _WIN32
TEST(RunLogTest, FailedLogWriteIsReturned) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  OutputFile log(SystemFileSystem());
  ASSERT_TRUE(
      log.open_for_writing("/dev/full", "KESTRIN.Logging.CSV", OutputFile::Flush::kEachLine).ok());
  test::CapturedConsole console;
  const Status s = ReportTo(log, console.console, ReadError("x.txt", 1, "line"));
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "KESTRIN.Logging.CSV");
  EXPECT_TRUE(ReportTo(log, console.console, NumberMismatch(Kind::kYearMismatch, 1, 2)).io_error());
}

#endif  // _WIN32

}  // namespace
}  // namespace kestrin
