// The two passes over LCD ASCII files through the run's own reporter: the
// state they fill and the log and console records they give, compared whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lcd/lcd_reader.h"
#include "run/run_log.h"
#include "test_util.h"

namespace kestrin {
namespace {

using test::CaseName;
using test::LcdFileShape;
using test::MakeLcdText;
using test::ReadFileBytes;
using test::ScopedTempDir;
using test::SplitLines;
using test::StandardSummary;
using test::SummaryLine;
using test::WriteFileBytes;
using Kind = LcdReadFailure::Kind;

// ---------------------------------------------------------------------------
// The two passes over real files

constexpr std::string_view kFirstName = "LCD_93822_201201.txt";
constexpr std::string_view kSecondName = "LCD_93822_201202.txt";

class LcdPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(log_.open_for_writing(dir_.file("log"), "log", OutputFile::Flush::kEachLine).ok());
  }

  // Reads `bytes` as entry `index` named `name`: the header pass and, when it
  // completes, the hourly pass.
  Status Read(std::string_view name, std::string_view bytes, int index) {
    WriteFileBytes(dir_.file(name), bytes);
    Status s = file_->open_existing(dir_.file(name), name);
    if (!s.ok()) return s;
    const FileNameText entry(name);
    *failure_ = LcdReadFailure{};
    s = ReadLcdHeader(*file_, index, entry, *state_, reporter_, *failure_);
    if (s.ok()) s = ReadHourlySummary(*file_, entry, *state_, reporter_, *failure_);
    file_->close_file();
    return s;
  }

  // Reads a standard first file and forgets its log lines.
  void ReadGoodFirstFile() {
    ASSERT_TRUE(Read(kFirstName, MakeLcdText(LcdFileShape{}), 1).ok());
    log_lines_seen_ = SplitLines(ReadFileBytes(dir_.file("log"))).size();
  }

  std::vector<std::string> NewLogLines() {
    std::vector<std::string> lines = SplitLines(ReadFileBytes(dir_.file("log")));
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(log_lines_seen_));
    return lines;
  }

  ScopedTempDir dir_;
  std::unique_ptr<LcdReadState> state_ = std::make_unique<LcdReadState>();
  std::unique_ptr<InputFile> file_ = std::make_unique<InputFile>(SystemFileSystem());
  std::unique_ptr<LcdReadFailure> failure_ = std::make_unique<LcdReadFailure>();
  OutputFile log_{SystemFileSystem()};
  test::CapturedConsole console_;
  // The run's own reporter, given the reader's reports in the LCD input's
  // words: the tests compare the records it writes.
  std::unique_ptr<FilledValues> filled_ = std::make_unique<FilledValues>();
  RunFailure run_failure_;
  std::vector<std::string> warnings_;
  RunLogReporter run_reporter_{log_, console_.console, run_failure_, *filled_, warnings_};
  LcdWordingReporter reporter_{run_reporter_};
  std::size_t log_lines_seen_ = 0;
};

std::vector<std::string> Echoes(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(" " + line);
  return out;
}

// The three log lines of a read-error report.
std::vector<std::string> ReportLines(std::string_view hour, std::string_view name,
                                     std::string_view record) {
  return {" LCD Read Error at Hour: " + std::string(hour), " File: " + std::string(name),
          " LCD Record: " + std::string(record)};
}

// Its four console lines.
std::string ReportConsole(std::string_view hour, std::string_view name, std::string_view record) {
  return "File: " + std::string(FileNameText(name).view()) + "\n" +
         test::JoinLines(ReportLines(hour, name, record), "\n");
}

TEST_F(LcdPassTest, GoodFileFillsHeaderIdentityAndRecords) {
  LcdFileShape shape;
  shape.line1 = "\"JANUARY 2012 SAINT PAUL MN USA\"";
  // Blank lines before the first value are not counted.
  const std::string bytes = "\r\n   \r\n" + MakeLcdText(shape);
  ASSERT_TRUE(Read(kFirstName, bytes, 1).ok());
  EXPECT_EQ(state_->header.month, 1);
  EXPECT_EQ(state_->header.year, 2012);
  EXPECT_EQ(state_->header.wban, 93822);
  EXPECT_EQ(state_->header.city.trimmed(), "SAINTPAUL");
  EXPECT_EQ(state_->identity.year, 2012);
  EXPECT_EQ(state_->identity.wban, 93822);
  EXPECT_EQ(state_->identity.city.trimmed(), "SAINTPAUL");
  for (int h = 1; h <= 24; ++h) {
    const HourlyRecord& r = state_->hours[static_cast<std::size_t>(h - 1)];
    EXPECT_EQ(r.hour, h);
    EXPECT_EQ(r.temperature(), static_cast<float>(20 + h) + 0.5f);
    EXPECT_EQ(r.rel_humidity(), static_cast<float>(40 + h));
  }
  // Header lines 2 and 3, then the 24 summary lines in file order.
  std::vector<std::string> want = {" UNEDITED", " HOURLY_OBSERVATIONS_TABLE"};
  for (const std::string& line : Echoes(StandardSummary(20))) want.push_back(line);
  EXPECT_EQ(NewLogLines(), want);
  EXPECT_EQ(console_.text(), "");
  EXPECT_EQ(failure_->kind, LcdReadFailure::Kind::kNone);
}

TEST_F(LcdPassTest, ByteOrderMarkBeforeHeaderLine1IsNoPartOfIt) {
  // Windows editors put EF BB BF before the first line; the summary is read
  // back from the end as without it.
  for (const std::string eol : {"\r\n", "\n"}) {
    LcdFileShape shape;
    shape.eol = eol;
    ASSERT_TRUE(Read(kFirstName, "\xEF\xBB\xBF" + MakeLcdText(shape), 1).ok()) << console_.text();
    EXPECT_EQ(state_->header.month, 1);
    EXPECT_EQ(state_->header.year, 2012);
    EXPECT_EQ(state_->header.wban, 93822);
    EXPECT_EQ(state_->hours[0].hour, 1);
    EXPECT_EQ(state_->hours[23].hour, 24);
    EXPECT_EQ(state_->hours[23].temperature(), 44.5f);
  }
}

TEST_F(LcdPassTest, CityIsWords3And4CutTo40) {
  LcdFileShape shape;
  shape.line1 = "\"MAY 2012 " + std::string(30, 'C') + " " + std::string(30, 'D') + "\"";
  ASSERT_TRUE(Read(kFirstName, MakeLcdText(shape), 1).ok());
  EXPECT_EQ(state_->header.month, 5);
  EXPECT_EQ(state_->header.city.view(), std::string(30, 'C') + std::string(10, 'D'));
}

TEST_F(LcdPassTest, EmptyHeaderValueIsEchoedAsAnEmptyText) {
  LcdFileShape shape;
  const std::string bytes = MakeLcdText(shape);
  // Header line 2 begins with a comma: an empty value, not line 1 again.
  const std::string changed = std::string(bytes).replace(bytes.find("UNEDITED"), 8, ",UNEDITED");
  ASSERT_TRUE(Read(kFirstName, changed, 1).ok());
  const std::vector<std::string> log = NewLogLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], " ");
  EXPECT_EQ(log[1], " HOURLY_OBSERVATIONS_TABLE");
}

TEST_F(LcdPassTest, LeadingZerosInTheStationAreTheSameStation) {
  ReadGoodFirstFile();
  LcdFileShape shape;
  shape.line1 = "\"FEBRUARY 2012 SPRINGFIELD IL\"";
  shape.line4 = "\"STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL 093822\"";
  EXPECT_TRUE(Read(kSecondName, MakeLcdText(shape), 2).ok());
  EXPECT_EQ(state_->header.month, 2);
  EXPECT_EQ(state_->identity.city.trimmed(), "SPRINGFIELDIL");
}

struct HeaderFailureCase {
  std::string name;
  std::string line1;
  std::string line4;
  std::string hour;    // as the report shows it
  std::string record;  // the line text the report shows
  bool after_echoes;   // header lines 2 and 3 were echoed before the failure
  LcdReadFailure::Kind kind;
  std::string word;  // the word the failure names
};

HeaderFailureCase Line1Failure(std::string name, std::string line1, std::string hour,
                               std::string record, LcdReadFailure::Kind kind, std::string word) {
  return {std::move(name),
          std::move(line1),
          LcdFileShape{}.line4,
          std::move(hour),
          std::move(record),
          false,
          kind,
          std::move(word)};
}

HeaderFailureCase Line4Failure(std::string name, std::string line4, std::string record,
                               std::string word) {
  return {std::move(name),
          LcdFileShape{}.line1,
          std::move(line4),
          " 1",
          std::move(record),
          true,
          LcdReadFailure::Kind::kBadStation,
          std::move(word)};
}

class HeaderFailureTest : public LcdPassTest,
                          public ::testing::WithParamInterface<HeaderFailureCase> {};

TEST_P(HeaderFailureTest, ReadErrorReportOnConsoleAndLog) {
  const HeaderFailureCase& c = GetParam();
  LcdFileShape shape;
  shape.line1 = c.line1;
  shape.line4 = c.line4;
  EXPECT_TRUE(Read(kFirstName, MakeLcdText(shape), 1).abandoned());
  std::vector<std::string> want;
  if (c.after_echoes) want = {" UNEDITED", " HOURLY_OBSERVATIONS_TABLE"};
  for (const std::string& line : ReportLines(c.hour, kFirstName, c.record)) want.push_back(line);
  EXPECT_EQ(NewLogLines(), want);
  EXPECT_EQ(console_.text(), ReportConsole(c.hour, kFirstName, c.record));
  // The failure names the file, the line the header value starts on, and
  // the word that failed.
  EXPECT_EQ(failure_->kind, c.kind);
  EXPECT_EQ(failure_->file.trimmed(), kFirstName);
  EXPECT_EQ(failure_->line, c.after_echoes ? 4 : 1);
  EXPECT_EQ(failure_->text.trimmed(), c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderFailureTest,
    ::testing::Values(
        Line1Failure("NoMonth", "\"January 2012 SPRINGFIELD IL\"", "13",
                     "January 2012 SPRINGFIELD IL", Kind::kNoMonth, "January"),
        Line1Failure("EmptyLine1", ", 2012", "13", "", Kind::kNoMonth, ""),
        Line1Failure("SlashLine1", "/", "13", "", Kind::kNoMonth, ""),
        // Unquoted, line 1 supplies its first word only: the year is missing.
        Line1Failure("YearMissing", "MAY 2012 SPRINGFIELD IL", " 5", "MAY", Kind::kBadYear, ""),
        Line1Failure("YearNotWhole", "\"MARCH 2012X SPRINGFIELD IL\"", " 3",
                     "MARCH 2012X SPRINGFIELD IL", Kind::kBadYear, "2012X"),
        Line1Failure("YearReal", "\"DECEMBER 2012.0 SPRINGFIELD IL\"", "12",
                     "DECEMBER 2012.0 SPRINGFIELD IL", Kind::kBadYear, "2012.0"),
        Line1Failure("YearEmpty", "\"APRIL , SPRINGFIELD IL\"", " 4", "APRIL , SPRINGFIELD IL",
                     Kind::kBadYear, ","),
        Line4Failure("StationMissing", "STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL 93822",
                     "STATION", ""),
        Line4Failure("StationShortLine", "\"STATION SPRINGFIELD 93822\"",
                     "STATION SPRINGFIELD 93822", ""),
        Line4Failure("StationNotWhole", "\"STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL 9382Z\"",
                     "STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL 9382Z", "9382Z"),
        Line4Failure("StationEmptyValue", ",", "", "")),
    CaseName());

TEST_F(LcdPassTest, HeaderLineNumbersCountBlankLinesAndQuotedLineEnds) {
  // Header line 1 is the first value after two blank lines, and it runs
  // over two lines of the file; header line 4 is then line 7.
  LcdFileShape shape;
  shape.line1 = "\"January 2012\r\nSPRINGFIELD IL\"";
  EXPECT_TRUE(Read(kFirstName, "\r\n  \r\n" + MakeLcdText(shape), 1).abandoned());
  EXPECT_EQ(failure_->kind, Kind::kNoMonth);
  EXPECT_EQ(failure_->line, 3);
  shape.line1 = "\"JANUARY 2012 \r\nSPRINGFIELD IL\"";
  shape.line4 = "\"STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL\"";
  EXPECT_TRUE(Read(kFirstName, "\r\n  \r\n" + MakeLcdText(shape), 1).abandoned());
  EXPECT_EQ(failure_->kind, Kind::kBadStation);
  EXPECT_EQ(failure_->line, 7);
}

TEST_F(LcdPassTest, WordsAnEarlierLineHadAreNeverUsed) {
  // Line 1 has six words; line 4 has one. Word 6 of line 4 is missing,
  // whatever line 1 left in the field table.
  LcdFileShape shape;
  shape.line1 = "\"JANUARY 2012 SPRINGFIELD IL USA 93822\"";
  shape.line4 = "STATION";
  EXPECT_TRUE(Read(kFirstName, MakeLcdText(shape), 1).abandoned());
  EXPECT_EQ(NewLogLines().back(), " LCD Record: STATION");
}

TEST_F(LcdPassTest, WordsAnEarlierFileHadAreNeverUsed) {
  ReadGoodFirstFile();
  LcdFileShape shape;
  shape.line1 = "FEBRUARY 2012 SPRINGFIELD IL";  // unquoted: one word
  EXPECT_TRUE(Read(kSecondName, MakeLcdText(shape), 2).abandoned());
  EXPECT_EQ(NewLogLines(), ReportLines(" 2", kSecondName, "FEBRUARY"));
}

struct MismatchCase {
  std::string name;
  std::string line1;
  std::string line4;
  std::vector<std::string> log;  // what the second file adds to the log
  // What the failure says: the kind, the line of the second file, and
  // this file's value against the first file's (numbers or texts).
  LcdReadFailure::Kind kind;
  std::int64_t line;
  std::string these;
  std::string first;
};

class MismatchTest : public LcdPassTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(MismatchTest, SecondFileAgainstTheFirst) {
  const MismatchCase& c = GetParam();
  ReadGoodFirstFile();
  LcdFileShape shape;
  shape.line1 = c.line1;
  shape.line4 = c.line4;
  EXPECT_TRUE(Read(kSecondName, MakeLcdText(shape), 2).abandoned());
  EXPECT_EQ(NewLogLines(), c.log);
  // Mismatches go to the log only.
  EXPECT_EQ(console_.text(), "");
  EXPECT_EQ(state_->identity.year, 2012);
  EXPECT_EQ(state_->identity.wban, 93822);
  EXPECT_EQ(failure_->kind, c.kind);
  EXPECT_EQ(failure_->file.trimmed(), kSecondName);
  EXPECT_EQ(failure_->other_file.trimmed(), kFirstName);
  EXPECT_EQ(failure_->line, c.line);
  if (c.kind == LcdReadFailure::Kind::kCityMismatch) {
    EXPECT_EQ(failure_->text.trimmed(), c.these);
    EXPECT_EQ(failure_->other_text.trimmed(), c.first);
  } else {
    EXPECT_EQ(std::to_string(failure_->number), c.these);
    EXPECT_EQ(std::to_string(failure_->other_number), c.first);
  }
}

const std::string kStation = LcdFileShape{}.line4;
const std::string kOtherStation = "\"STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL 93823 LAT\"";

INSTANTIATE_TEST_SUITE_P(
    Cases, MismatchTest,
    ::testing::Values(
        MismatchCase{"Year",
                     "\"FEBRUARY 2013 SPRINGFIELD IL\"",
                     kStation,
                     {"Error: Multiple Years in Run 2013 2012. Only One Year Allowed"},
                     Kind::kYearMismatch,
                     1,
                     "2013",
                     "2012"},
        MismatchCase{"YearBeforeCityAndStation",
                     "\"FEBRUARY 2013 SPRINGFIELD MO\"",
                     kOtherStation,
                     {"Error: Multiple Years in Run 2013 2012. Only One Year Allowed"},
                     Kind::kYearMismatch,
                     1,
                     "2013",
                     "2012"},
        MismatchCase{"YearShownInFull",
                     "\"FEBRUARY 12012 SPRINGFIELD IL\"",
                     kStation,
                     {"Error: Multiple Years in Run 12012 2012. Only One Year Allowed"},
                     Kind::kYearMismatch,
                     1,
                     "12012",
                     "2012"},
        MismatchCase{"CityLetterCase",
                     "\"FEBRUARY 2012 Springfield IL\"",
                     kStation,
                     {"Error: Multiple Cities in Run SpringfieldIL SPRINGFIELDIL. Only One City "
                      "Expected"},
                     Kind::kCityMismatch,
                     1,
                     "SpringfieldIL",
                     "SPRINGFIELDIL"},
        MismatchCase{"CityBeforeStation",
                     "\"FEBRUARY 2012 SPRINGFIELD MO\"",
                     kOtherStation,
                     {"Error: Multiple Cities in Run SPRINGFIELDMO SPRINGFIELDIL. Only One City "
                      "Expected"},
                     Kind::kCityMismatch,
                     1,
                     "SPRINGFIELDMO",
                     "SPRINGFIELDIL"},
        MismatchCase{"CityMissing",
                     "\"FEBRUARY 2012\"",
                     kStation,
                     {"Error: Multiple Cities in Run  SPRINGFIELDIL. Only One City Expected"},
                     Kind::kCityMismatch,
                     1,
                     "",
                     "SPRINGFIELDIL"},
        MismatchCase{"Station",
                     "\"FEBRUARY 2012 SPRINGFIELD IL\"",
                     kOtherStation,
                     {" UNEDITED", " HOURLY_OBSERVATIONS_TABLE",
                      "Error: >1 WBAN Stations in Run 93823 93822. Only One Station Allowed"},
                     Kind::kStationMismatch,
                     4,
                     "93823",
                     "93822"}),
    CaseName());

TEST_F(LcdPassTest, LaterFileReplacesEveryRecord) {
  ReadGoodFirstFile();
  LcdFileShape shape;
  shape.line1 = "\"JANUARY 2012 SPRINGFIELD IL\"";
  shape.summary = StandardSummary(50);
  shape.summary[6] = "7, M, 31, 28.4, 11, 9, 65";
  ASSERT_TRUE(Read(kSecondName, MakeLcdText(shape), 2).ok());
  const HourlyRecord& r7 = state_->hours[6];
  EXPECT_EQ(r7.hour, 7);
  EXPECT_EQ(r7.temperature(), 28.4f);
  EXPECT_EQ(r7.rel_humidity(), 65.0f);
  EXPECT_EQ(r7.reals[0], 0.0f);   // "M": nothing of the first file
  EXPECT_EQ(r7.reals[11], 0.0f);  // not on the line
  EXPECT_EQ(state_->hours[0].temperature(), 51.5f);
  EXPECT_EQ(NewLogLines()[2 + 6], " 7, M, 31, 28.4, 11, 9, 65");
}

struct HourlyFailureCase {
  std::string name;
  int k;             // position of the bad line among the last 24
  std::string line;  // replaces summary line k
  // What the failure says: kHourOutOfPlace with the hour the line gives,
  // kTooFewValues with the values the line holds, or kBadValue with the
  // value that failed and its text.
  LcdReadFailure::Kind kind;
  int number_or_value;
  std::string text = "";
};

class HourlyFailureTest : public LcdPassTest,
                          public ::testing::WithParamInterface<HourlyFailureCase> {};

TEST_P(HourlyFailureTest, ReportAtThePositionOfTheLineWhichIsNotEchoed) {
  const HourlyFailureCase& c = GetParam();
  LcdFileShape shape;
  shape.summary[static_cast<std::size_t>(c.k - 1)] = c.line;
  EXPECT_TRUE(Read(kFirstName, MakeLcdText(shape), 1).abandoned());
  const std::string hour = (c.k < 10 ? " " : "") + std::to_string(c.k);
  std::vector<std::string> want = {" UNEDITED", " HOURLY_OBSERVATIONS_TABLE"};
  for (int k = 1; k < c.k; ++k) {
    want.push_back(" " + shape.summary[static_cast<std::size_t>(k - 1)]);
  }
  for (const std::string& line : ReportLines(hour, kFirstName, c.line)) want.push_back(line);
  EXPECT_EQ(NewLogLines(), want);
  EXPECT_EQ(console_.text(), ReportConsole(hour, kFirstName, c.line));
  // The summary starts on line 9 of the file.
  EXPECT_EQ(failure_->kind, c.kind);
  EXPECT_EQ(failure_->file.trimmed(), kFirstName);
  EXPECT_EQ(failure_->line, 8 + c.k);
  EXPECT_EQ(failure_->position, c.k);
  if (c.kind == LcdReadFailure::Kind::kHourOutOfPlace ||
      c.kind == LcdReadFailure::Kind::kTooFewValues) {
    EXPECT_EQ(failure_->number, c.number_or_value);
  } else {
    EXPECT_EQ(failure_->value, c.number_or_value);
    EXPECT_EQ(failure_->text.trimmed(), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HourlyFailureTest,
    ::testing::Values(
        HourlyFailureCase{"XxTemperature", 5, "13,1,1,xx,1,1,80,1,1,1,1,1,1", Kind::kBadValue, 4,
                          "xx"},
        HourlyFailureCase{"HourEmpty", 1, ",1,1,35,1,1,80", Kind::kBadValue, 1},
        HourlyFailureCase{"HourNotWhole", 24, "24.0, 1, 1, 35, 1, 1, 80", Kind::kBadValue, 1,
                          "24.0"},
        HourlyFailureCase{"HumidityMissing", 12, "12, 1, 1, 35, 1, 1", Kind::kBadValue, 7},
        HourlyFailureCase{"SlashBeforeHumidity", 3, "3, 1, 1, 35 / 1, 1, 80", Kind::kBadValue, 7},
        HourlyFailureCase{"TemperatureEmpty", 7, "7, 1, 1,, 1, 1, 80", Kind::kBadValue, 4},
        HourlyFailureCase{"HumidityNotANumber", 9, "9, 1, 1, 35, 1, 1, nan, 1", Kind::kBadValue, 7,
                          "nan"},
        HourlyFailureCase{"TemperatureBeyondAFloat", 10, "10,1,1,4E38,1,1,80", Kind::kBadValue, 4,
                          "4E38"},
        HourlyFailureCase{"EmptyLine", 15, "", Kind::kBadValue, 1},
        // 8 to 12 values: one or more lost where it cannot be told, which
        // may have moved values 4 and 7.
        HourlyFailureCase{"TwelveValues", 5,
                          "5, 29.50, 15.1, 18.9, 8.2, 72, 4.1, 300, 8.8, 21.0, "
                          "290, 0.00",
                          Kind::kTooFewValues, 12},
        HourlyFailureCase{"TwelveWithAnEmptyOne", 20,
                          "20,,15.1,35,18.9,8.2,72,4.1,300,8.8,21.0,290", Kind::kTooFewValues, 12},
        HourlyFailureCase{"EightValues", 24, "24 1 1 35 1 1 80 1", Kind::kTooFewValues, 8},
        HourlyFailureCase{"RepeatCountMakesNine", 2, "2,1,1,35,1,1,80,2*1", Kind::kTooFewValues, 9},
        // Summary line k must give the hour k.
        HourlyFailureCase{"HourZero", 1, SummaryLine(0, "20.5", "41"), Kind::kHourOutOfPlace, 0},
        HourlyFailureCase{"HourRepeated", 6, SummaryLine(5, "25.5", "45"), Kind::kHourOutOfPlace,
                          5},
        HourlyFailureCase{"HourSkipped", 12, SummaryLine(13, "33.5", "53"), Kind::kHourOutOfPlace,
                          13},
        HourlyFailureCase{"Hour25", 24, SummaryLine(25, "44.5", "64"), Kind::kHourOutOfPlace, 25},
        HourlyFailureCase{"HourNegative", 3, SummaryLine(-3, "23.5", "43"), Kind::kHourOutOfPlace,
                          -3}),
    CaseName());

TEST_F(LcdPassTest, SummaryLinesOf7Or13ValuesOrEndedByASlashAreRead) {
  // 7 values end after the humidity; a slash ends the values on purpose; 13
  // with empty ones and 14 (warned of, not refused) are read too.
  LcdFileShape shape;
  shape.summary[0] = "1 1 1 35 1 1 80";
  shape.summary[1] = "2,1,1,36,1,1,81,1,1/";
  shape.summary[2] = "3,,,37,,,82,,,,,,,";
  shape.summary[3] = "4,2*1,38,2*1,83,1,1/ 9";
  shape.summary[4] = "5,1,1,39,1,1,84,1,1,1,1,1,1,1";
  ASSERT_TRUE(Read(kFirstName, MakeLcdText(shape), 1).ok());
  for (int k = 1; k <= 5; ++k) {
    const HourlyRecord& r = state_->hours[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(r.hour, k);
    EXPECT_EQ(r.temperature(), static_cast<float>(34 + k)) << k;
    EXPECT_EQ(r.rel_humidity(), static_cast<float>(79 + k)) << k;
  }
  EXPECT_EQ(state_->long_lines.count, 1);
  EXPECT_EQ(state_->long_lines.first_position, 5);
}

TEST_F(LcdPassTest, EmptyLineAfterTheSummaryShiftsItSoThatLine1IsHour2) {
  const std::string bytes = MakeLcdText(LcdFileShape{}) + "\r\n";
  EXPECT_TRUE(Read(kFirstName, bytes, 1).abandoned());
  const std::vector<std::string> summary = StandardSummary(20);
  // The first of the last 24 lines is summary line 2: reported, not echoed.
  std::vector<std::string> want = {" UNEDITED", " HOURLY_OBSERVATIONS_TABLE"};
  for (const std::string& line : ReportLines(" 1", kFirstName, summary[1])) want.push_back(line);
  EXPECT_EQ(NewLogLines(), want);
  // The cause is the empty line at the end, line 33.
  EXPECT_EQ(failure_->kind, Kind::kTrailingEmptyLine);
  EXPECT_EQ(failure_->line, 33);
}

TEST_F(LcdPassTest, TrailerAfterTheSummaryIsAnHourOutOfPlace) {
  const std::string bytes = MakeLcdText(LcdFileShape{}) + "END OF DATA\r\n";
  EXPECT_TRUE(Read(kFirstName, bytes, 1).abandoned());
  EXPECT_EQ(NewLogLines().back(), " LCD Record: " + StandardSummary(20)[1]);
  EXPECT_EQ(failure_->kind, Kind::kHourOutOfPlace);
  EXPECT_EQ(failure_->line, 10);
  EXPECT_EQ(failure_->position, 1);
  EXPECT_EQ(failure_->number, 2);
}

TEST_F(LcdPassTest, FileWithoutTextReportsHourOneAndIsEmpty) {
  // No byte, a byte-order mark alone, blank lines only: no header line 1,
  // and the report at hour 1 shows an empty line.
  for (const std::string bytes : {"", "\xEF\xBB\xBF", "\xEF\xBB\xBF\r\n", "\r\n   \r\n\r\n"}) {
    log_lines_seen_ = SplitLines(ReadFileBytes(dir_.file("log"))).size();
    const std::string console_before = console_.text();
    EXPECT_TRUE(Read(kFirstName, bytes, 1).abandoned()) << ::testing::PrintToString(bytes);
    EXPECT_EQ(NewLogLines(), ReportLines(" 1", kFirstName, ""));
    EXPECT_EQ(console_.text().substr(console_before.size()), ReportConsole(" 1", kFirstName, ""));
    EXPECT_EQ(failure_->kind, Kind::kEmptyFile);
    EXPECT_EQ(failure_->line, 0);
  }
}

TEST_F(LcdPassTest, FileOfFewerThan24LinesAfterItsHeaderIsTooShort) {
  // 8 lines before the summary and 10 summary lines: the hourly pass starts
  // at header line 1.
  LcdFileShape shape;
  shape.summary.resize(10);
  EXPECT_TRUE(Read(kFirstName, MakeLcdText(shape), 1).abandoned());
  EXPECT_EQ(NewLogLines().back(), " LCD Record: " + shape.line1);
  EXPECT_EQ(failure_->kind, Kind::kTooShort);
  EXPECT_EQ(failure_->number, 18);
  // Without a line end after the last line, the same.
  shape.final_eol = false;
  EXPECT_TRUE(Read(kFirstName, MakeLcdText(shape), 1).abandoned());
  EXPECT_EQ(failure_->kind, Kind::kTooShort);
  EXPECT_EQ(failure_->number, 18);
}

TEST_F(LcdPassTest, ShortFileIsReadFromItsFirstLine) {
  // Twenty good summary lines and nothing else: the hourly pass reads all of
  // them and reports the missing 21st, showing the last line read. Stepping
  // back stops at the first line, not at a byte-order mark before it.
  std::vector<std::string> lines = StandardSummary(20);
  lines.resize(20);
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    log_lines_seen_ = SplitLines(ReadFileBytes(dir_.file("log"))).size();
    const std::string console_before = console_.text();
    WriteFileBytes(dir_.file(kFirstName), mark + test::JoinLines(lines));
    ASSERT_TRUE(file_->open_existing(dir_.file(kFirstName), kFirstName).ok());
    LineText text;
    while (file_->read_whole_line(text) == ReadResult::ok) {
    }
    state_->header.values = 4;  // as a header pass would leave it
    EXPECT_TRUE(ReadHourlySummary(*file_, FileNameText(kFirstName), *state_, reporter_, *failure_)
                    .abandoned());
    std::vector<std::string> want = Echoes(lines);
    for (const std::string& line : ReportLines("21", kFirstName, lines.back())) {
      want.push_back(line);
    }
    EXPECT_EQ(NewLogLines(), want) << mark.size();
    EXPECT_EQ(console_.text().substr(console_before.size()),
              ReportConsole("21", kFirstName, lines.back()));
    EXPECT_EQ(failure_->kind, Kind::kTooShort);
    EXPECT_EQ(failure_->number, 20);
  }
}

TEST_F(LcdPassTest, OverlongValueIsAnIoErrorOfTheFile) {
  const std::string bytes = MakeLcdText(LcdFileShape{}) + std::string(3000, 'z') + "\r\n";
  const Status s = Read(kFirstName, bytes, 1);
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), kFirstName);
  // The value starts on the line after the summary.
  EXPECT_EQ(failure_->kind, Kind::kValueTooLong);
  EXPECT_EQ(failure_->file.trimmed(), kFirstName);
  EXPECT_EQ(failure_->line, 33);
}

TEST_F(LcdPassTest, UnclosedQuotationIsAnIoErrorOfTheFile) {
  LcdFileShape shape;
  shape.line1 = "\"JANUARY 2012 SPRINGFIELD IL";
  shape.line4 = "STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL 93822";  // no mark to close it
  const Status s = Read(kFirstName, "\r\n" + MakeLcdText(shape), 1);
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), kFirstName);
  EXPECT_EQ(failure_->kind, Kind::kQuoteNotClosed);
  EXPECT_EQ(failure_->line, 2);
}

// A device that fails every read (/proc/self/mem) and one that is always full
// (/dev/full) exist on POSIX only.
#ifndef _WIN32
TEST_F(LcdPassTest, DeviceFailureIsAnIoErrorWithoutAReport) {
  if (!file_->open_existing("/proc/self/mem", kFirstName).ok()) {
    GTEST_SKIP() << "no /proc/self/mem to fail reads";
  }
  const Status s =
      ReadLcdHeader(*file_, 1, FileNameText(kFirstName), *state_, reporter_, *failure_);
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), kFirstName);
  EXPECT_EQ(NewLogLines(), std::vector<std::string>{});
  EXPECT_EQ(console_.text(), "");
  // The message of the failure says what it was.
  EXPECT_EQ(failure_->kind, Kind::kNone);
}

TEST_F(LcdPassTest, FailedLogWriteIsAnIoErrorOfTheLog) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ASSERT_TRUE(
      log_.open_for_writing("/dev/full", "KESTRIN.Logging.CSV", OutputFile::Flush::kEachLine).ok());
  WriteFileBytes(dir_.file(kFirstName), MakeLcdText(LcdFileShape{}));
  ASSERT_TRUE(file_->open_existing(dir_.file(kFirstName), kFirstName).ok());
  const FileNameText entry(kFirstName);
  // The echo of header line 2 fails.
  Status s = ReadLcdHeader(*file_, 1, entry, *state_, reporter_, *failure_);
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "KESTRIN.Logging.CSV");
  // The echo of the first summary line fails.
  LineText text;
  while (file_->read_whole_line(text) == ReadResult::ok) {
  }
  s = ReadHourlySummary(*file_, entry, *state_, reporter_, *failure_);
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "KESTRIN.Logging.CSV");
}

#endif  // _WIN32

}  // namespace
}  // namespace kestrin
