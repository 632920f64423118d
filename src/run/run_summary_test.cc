// The words that end a run: the batch mode's lines on standard error and the
// dialog's summary box, for every way a run ends. Each case gives the exact
// standard error of the batch mode; the box must say the same, line for
// line, without the program's tag.
#include "run/run_summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch.h"
#include "app/exit_status.h"
#include "lcd/lcd_ascii_words.h"
#include "lcd/lcd_csv_words.h"
#include "lcd/month_judge.h"
#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"
#include "run/run_driver.h"
#include "run/run_lock.h"
#include "test_util.h"

namespace kestrin {
namespace {

// Serves only as text in the expected words; the tests create no such directory.
constexpr std::string_view kDir = "/data/lcd";
// The two files in kDir, as the summary names them: joined by the system's
// separator.
const std::string kOutputPath = test::InDirectory(kDir, "KESTRIN.Output.CSV");
// The paths must stay above kCases: globals of one file are initialised in the order of their
// definition, and the cases build their strings from them.
const std::string kLogPath = test::InDirectory(kDir, "KESTRIN.Logging.CSV");

// What a run left for its summary.
struct RunEnd {
  Status status;
  RunFailure failure;
  MonthHourTable table;
  MonthOutcomes months;  // judged where has_day_counts is set (a CSV run)
  FilledValues filled;
  std::vector<std::string> warnings;  // as the input gave them
};

// `make` changes a default RunEnd into the state of the case, and `source` is handed on to both
// the batch mode and the box.
struct SummaryCase {
  const char* name;
  std::function<void(RunEnd&)> make;
  std::string source;
  // 0 for completed, 3 for abandoned, 4 for a fatal I/O error. It also decides whether the console
  // must show the words and whether the box must be marked as failed.
  int exit_status;
  std::string err;  // the whole of the batch mode's standard error
};

// GoogleTest finds this function by the argument's type and prints the name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

// Months `first` to `last` filled with mild values in zone `zone`.
void FillMonths(MonthHourTable& table, int first, int last, std::int32_t zone = 191530) {
  // The default zone ends in 0, so it draws no warning; the case that wants the zone warning
  // passes 191531.
  SetZone(table, zone);
  for (int m = first; m <= last; ++m) {
    MonthValues values;
    // Hours 1 to 24 go into slots 0 to 23. 50 degrees and 60% lie well inside the checked ranges,
    // so a filled month adds no warning of its own.
    for (int h = 1; h <= kHoursPerDay; ++h) values[h - 1] = {h, 50.0F, 60.0F};
    FillMonth(table, m, values);
  }
}

// A CSV run's months: January, March and April written, hour 5 of January filled,
// February short in hours 5 and 6 (none) and hour 18 (humidity), May short
// in every hour, June to December without reports.
void JudgedPartialYear(RunEnd& r) {
  // Two calls, so that February gets no rows; the zone is simply set twice.
  FillMonths(r.table, 1, 1, 131210);
  FillMonths(r.table, 3, 4, 131210);
  MonthOutcomes& months = r.months;
  // Makes the summary give a reason for each missing month rather than just its number.
  months.has_day_counts = true;
  // Months 1 to 5 start out written, with every hour covered on every day, and the lines after the
  // loop take coverage away. June to December keep their default state, which is described as "no
  // reports".
  for (int m = 1; m <= 5; ++m) {
    MonthOutcome& month = months.month(m);
    month.state = MonthOutcome::State::kWritten;
    month.days_possible = m == 2 ? 29 : 31;
    // The days needed are 75% of the days possible, rounded up: 21.75 of 29 gives 22, and 23.25 of
    // 31 gives 24.
    month.days_needed = m == 2 ? 22 : 24;
    // The first two numbers of an hour count its days with a temperature and its days with a
    // humidity.
    for (HourCoverage& h : month.hours)
      h = {month.days_possible, month.days_possible, false, false};
  }
  // Slot 4 is hour 5. It has no temperature on any day, but the flag says that one was filled, so
  // January stays written.
  months.month(1).hours[4] = {0, 31, true, false};
  MonthOutcome& february = months.month(2);
  february.state = MonthOutcome::State::kShort;
  // Brings the hint "--fill-gaps 2 would write it"; May leaves this unset and gets no hint.
  february.fill_gaps_needed = 2;
  // Hours 5 and 6 lack both values alike, so the summary joins them as "hours 05-06 on 0" without
  // naming a value.
  february.hours[4] = {0, 0, false, false};
  february.hours[5] = {0, 0, false, false};
  // The temperature's 29 days meet the 22 needed and the humidity's 21 do not, so only the
  // humidity is named for hour 18.
  february.hours[17] = {29, 21, false, false};
  MonthOutcome& may = months.month(5);
  may.state = MonthOutcome::State::kShort;
  // The temperature has 13 days in odd hours and 14 in even ones, the humidity 13 throughout. As
  // every hour is short, they fold into "hours 01-24 on 13-14".
  for (int h = 0; h < kHoursPerDay; ++h) may.hours[h] = {13 + h % 2, 13, false, false};
  // The temperature of month 1, hour 5, filled from 40.5 at hour 4 and 41.5 at hour 6; 41 lies
  // halfway.
  r.filled.values[0] = {1, 5, JudgedValue::kTemperature, 4, 40.5, 6, 41.5, 41};
  // The summary mentions filled values only when this count is above 0.
  r.filled.count = 1;
}

// A CSV run without a report in any month, abandoned with no month written
// at --min-coverage `percent` and --fill-gaps `fill_gaps`.
void NoMonthWritten(RunEnd& r, int percent, int fill_gaps) {
  r.months.has_day_counts = true;
  r.status = Status::Abandoned();
  LcdReadFailure f;
  f.kind = LcdReadFailure::Kind::kCsvNoMonthWritten;
  f.file.store("x.csv");
  f.percent = percent;
  f.number = fill_gaps;
  r.failure = WordLcdCsvFailure(f);
}

// The end of the warning about months without data, which follows the list of months and closes
// the line.
const std::string kNoDataWarning =
    " (rows with monthID 00, which MOVES loads with the warning \"monthID 0 is not used\"); "
    "selecting one of these months in a MOVES run is an error\n";

const SummaryCase kCases[] = {
    {"CompletedWithMissingMonths", [](RunEnd& r) { FillMonths(r.table, 1, 3); }, "3 file(s)", 0,
     "kestrin: wrote " + kOutputPath +
         " from 3 file(s); months filled: 01 02 03; "
         "months missing: 04 05 06 07 08 09 10 11 12\n"
         "kestrin: warning: no data for month(s) 04 05 06 07 08 09 10 11 12" +
         kNoDataWarning},
    // Data of the LCD files that the table does not show: named after the
    // first line, before the MOVES warnings; past the twelve kept of each
    // kind, only counted.
    {"CompletedWithReadWarnings",
     [](RunEnd& r) {
       FillMonths(r.table, 1, 12);
       // The LCD ASCII input's warnings in its words, then two more.
       RunWarnings read;
       read.AddReplaced(5, FileNameText("LCD_14933_201205.txt"),
                        FileNameText("LCD_14933_201205_old.txt"));
       // Three files of March, then four of July, taken in name order:
       // only the last of each was used.
       read.AddReplaced(3, FileNameText("m1.txt"), FileNameText("m2.txt"));
       read.AddReplaced(3, FileNameText("m2.txt"), FileNameText("m3.txt"));
       read.AddReplaced(7, FileNameText("j1.txt"), FileNameText("j2.txt"));
       read.AddReplaced(7, FileNameText("j2.txt"), FileNameText("j3.txt"));
       read.AddReplaced(7, FileNameText("j3.txt"), FileNameText("j4.txt"));
       read.AddLongLines(FileNameText("a.txt"), 13, 5, 14, 1);
       read.AddLongLines(FileNameText("b.txt"), 40, 24, 15, 3);
       for (int i = 0; i < 12; ++i) read.AddLongLines(FileNameText("c.txt"), 9, 1, 14, 1);
       r.warnings = LcdAsciiWarnings(read, kDir);
       r.warnings.push_back("the reader's first");
       r.warnings.push_back("the reader's second");
     },
     "12 file(s)", 0,
     "kestrin: wrote " + kOutputPath +
         " from 12 file(s); months filled: 01 02 03 04 05 06 07 08 09 10 11 12; months missing: "
         "none\n"
         "kestrin: warning: two files of month 05: LCD_14933_201205.txt was not used, "
         "LCD_14933_201205_old.txt was (the later in name order); move the file that is not "
         "wanted out of /data/lcd and run again\n"
         "kestrin: warning: 3 files of month 03: m1.txt and m2.txt were not used, m3.txt was "
         "(the last in name order); move the files that are not wanted out of /data/lcd and run "
         "again\n"
         "kestrin: warning: 4 files of month 07: j1.txt, j3.txt and 1 more between them were not "
         "used, j4.txt was "
         "(the last in name order); move the files that are not wanted out of /data/lcd and run "
         "again\n"
         "kestrin: warning: a.txt line 13: summary line 5 has 14 values, not 13; LCD files have "
         "13 values per summary line: a value split in two by a comma (45,8 for 45.8) moves "
         "every value after it; correct the line and run again\n"
         "kestrin: warning: b.txt line 40: summary line 24 has 15 values, not 13 (and 2 more "
         "line(s)); LCD files have 13 values per summary line: a value split in two by a comma "
         "(45,8 for 45.8) moves every value after it; correct the line and run again\n" +
         [] {
           std::string c_lines;
           for (int i = 0; i < 10; ++i) {
             c_lines +=
                 "kestrin: warning: c.txt line 9: summary line 1 has 14 values, not 13; LCD "
                 "files have 13 values per summary line: a value split in two by a comma (45,8 "
                 "for 45.8) moves every value after it; correct the line and run again\n";
           }
           return c_lines;
         }() +
         "kestrin: warning: 2 more warning(s) of this kind\n"
         "kestrin: warning: the reader's first\n"
         "kestrin: warning: the reader's second\n"},
    {"CompletedWholeYear", [](RunEnd& r) { FillMonths(r.table, 1, 12); }, "12 file(s)", 0,
     "kestrin: wrote " + kOutputPath +
         " from 12 file(s); months filled: 01 02 03 04 05 "
         "06 07 08 09 10 11 12; months missing: none\n"},
    {"CompletedWithWarnings",
     [](RunEnd& r) {
       FillMonths(r.table, 1, 12, 191531);
       r.table.row(2, 5).rel_humidity = 104.4F;
       r.table.row(7, 15).temperature = 151.2F;
     },
     "/data/lcd/x.csv (degrees C converted to F)", 0,
     "kestrin: wrote " + kOutputPath +
         " from /data/lcd/x.csv (degrees C converted to "
         "F); months filled: 01 02 03 04 05 06 07 08 09 10 11 12; months missing: none\n"
         "kestrin: warning: 1 row with a temperature outside -80 to 150 F (first: month 07 hour "
         "15, "
         "151.2); the MOVES importer has no temperature range check, but the NEI QA checks flag "
         "such values\n"
         "kestrin: warning: 1 row with a relative humidity above 100 (first: month 02 hour 05, "
         "104); "
         "the MOVES importer rejects such values with an error that blocks the run\n"
         "kestrin: warning: zone 191531 does not end in 0; MOVES zones are the county FIPS code "
         "times 10\n"},
    {"CompletedCsvMonthByMonth", JudgedPartialYear, "/data/lcd/x.csv (degrees F)", 0,
     "kestrin: wrote " + kOutputPath +
         " from /data/lcd/x.csv (degrees F); months filled: 01 03 04; months missing: 02: "
         "hours 05-06 on 0, hour 18 humidity on 21 of 29 days (22 needed; --fill-gaps 2 would "
         "write it); 05: hours 01-24 on 13-14 of 31 days (24 needed); 06 07 08 09 10 11 12: no "
         "reports; filled: 01 h05 temperature\n"
         "kestrin: warning: no data for month(s) 02 05 06 07 08 09 10 11 12" +
         kNoDataWarning},
    {"AbandonedCsvWithoutAMonth",
     [](RunEnd& r) {
       JudgedPartialYear(r);
       r.table = MonthHourTable{};
       r.filled.count = 0;
       for (int m = 1; m <= 4; ++m) {
         r.months.month(m).state = MonthOutcome::State::kShort;
         r.months.month(m).hours[23].humidity_days = 3;
       }
       r.months.month(3).hours[0].humidity_days = 3;
       r.months.month(3).fill_gaps_needed = 2;
       r.months.month(1).hours[4] = {0, 31, false, false};
       r.months.month(1).fill_gaps_needed = 1;
       r.status = Status::Abandoned();
       LcdReadFailure f;
       f.kind = LcdReadFailure::Kind::kCsvNoMonthWritten;
       f.file.store("x.csv");
       f.percent = 75;
       r.failure = WordLcdCsvFailure(f);
     },
     "/data/lcd/x.csv (degrees F)", 3,
     "kestrin: run abandoned: x.csv: Error: No Month Written. Every Hour of a Month Needs a "
     "Temperature and a Humidity on At Least 75% of Its Days; months missing: 01: hour 05 "
     "temperature on 0, hour 24 humidity on 3 of 31 days (24 needed; --fill-gaps 1 would write "
     "it); 02: hours 05-06 on 0, hour 18 humidity on 21, hour 24 humidity on 3 of 29 days (22 "
     "needed; --fill-gaps 2 would write it); 03: hour 01 humidity on 3, hour 24 humidity on 3 of "
     "31 days (24 needed; --fill-gaps 2 would write it); 04: hour 24 humidity on 3 of 31 days (24 "
     "needed); 05: hours 01-24 on 13-14 of 31 days (24 needed); 06 07 08 09 10 11 12: no "
     "reports; to write months that fall short, run again with --min-coverage below 75 or with "
     "--fill-gaps up to 3\n"},
    // The options named are those the run left room in.
    {"AbandonedCsvWithoutAMonthAtTheMostFilling",
     [](RunEnd& r) { NoMonthWritten(r, 60, kMaxFillGaps); }, "/data/lcd/x.csv (degrees F)", 3,
     "kestrin: run abandoned: x.csv: Error: No Month Written. Every Hour of a Month Needs a "
     "Temperature and a Humidity on At Least 60% of Its Days (Runs of Up to 3 Short Hours "
     "Filled); months missing: 01 02 03 04 05 06 07 08 09 10 11 12: no reports; to write months "
     "that fall short, run again with --min-coverage below 60\n"},
    {"AbandonedCsvWithoutAMonthAtTheLeastCoverage", [](RunEnd& r) { NoMonthWritten(r, 0, 1); },
     "/data/lcd/x.csv (degrees F)", 3,
     "kestrin: run abandoned: x.csv: Error: No Month Written. Every Hour of a Month Needs a "
     "Temperature and a Humidity on At Least 0% of Its Days (Runs of Up to 1 Short Hours "
     "Filled); months missing: 01 02 03 04 05 06 07 08 09 10 11 12: no reports; to write months "
     "that fall short, run again with --fill-gaps up to 3\n"},
    {"AbandonedCsvWithoutAMonthWithNoRoomLeft",
     [](RunEnd& r) { NoMonthWritten(r, 0, kMaxFillGaps); }, "/data/lcd/x.csv (degrees F)", 3,
     "kestrin: run abandoned: x.csv: Error: No Month Written. Every Hour of a Month Needs a "
     "Temperature and a Humidity on At Least 0% of Its Days (Runs of Up to 3 Short Hours "
     "Filled); months missing: 01 02 03 04 05 06 07 08 09 10 11 12: no reports\n"},
    {"AbandonedWithAReason",
     [](RunEnd& r) {
       FillMonths(r.table, 1, 1);  // a run abandoned in its second file
       r.status = Status::Abandoned();
       LcdReadFailure f;
       f.kind = LcdReadFailure::Kind::kStationMismatch;
       f.file.store("b.txt");
       f.other_file.store("a.txt");
       f.line = 4;
       f.number = 93823;
       f.other_number = 93822;
       r.failure = WordLcdAsciiFailure(f);
     },
     "2 file(s)", 3,
     "kestrin: run abandoned: b.txt line 4: station 93823 differs from 93822 in the first file, "
     "a.txt; one run reads the files of one station and one year\n"},
    {"AbandonedWithoutAReason", [](RunEnd& r) { r.status = Status::Abandoned(); }, "1 file(s)", 3,
     "kestrin: run abandoned: the reason is in " + kLogPath + "\n"},
    {"FatalIoErrorOfAFile",
     [](RunEnd& r) {
       r.status =
           Status::IoError("KESTRIN.Output.CSV", "cannot open for writing", "Is a directory");
     },
     "12 file(s)", 4,
     "kestrin: fatal I/O error in /data/lcd: KESTRIN.Output.CSV: cannot open for writing: Is a "
     "directory\n"},
    {"FatalIoErrorOfTheDirectory",
     [](RunEnd& r) {
       r.status = Status::IoError(kDir, "cannot open the directory", "Stale handle");
     },
     "12 file(s)", 4,
     "kestrin: fatal I/O error: /data/lcd: cannot open the directory: Stale handle\n"},
    {"FatalTextValueNotClosed",
     [](RunEnd& r) {
       r.status = Status::IoError("a.txt", "a quoted value is not closed");
       LcdReadFailure f;
       f.kind = LcdReadFailure::Kind::kQuoteNotClosed;
       f.file.store("a.txt");
       f.line = 6;
       r.failure = WordLcdAsciiFailure(f);
     },
     "1 file(s)", 4,
     "kestrin: fatal I/O error in /data/lcd: a.txt line 6: the quotation mark that opens a value "
     "on this line is not closed before the end of the file\n"},
};

// The console lines `err` without their "kestrin: " tag, one a line, with no
// line end after the last.
std::string Untagged(std::string_view err) {
  std::string text;
  for (const std::string& line : test::SplitLines(err, "\n")) {
    std::string_view words = line;
    // The tag is written out here instead of taken from kProgramTag, so a change of the constant
    // makes the test fail.
    EXPECT_TRUE(words.starts_with("kestrin: ")) << line;
    words.remove_prefix(std::string_view("kestrin: ").size());
    if (!text.empty()) text += '\n';
    text.append(words);
  }
  return text;
}

std::string Written(std::FILE* file) {
  // A stream that was written to must be flushed or repositioned before it is read; the rewind
  // then starts the reading at the first byte.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  // `c` is an int, so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

class RunSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

// Both ways of telling the end get the same RunEnd, and the text expected in the box is derived
// from the batch mode's expected text, so the two cannot drift apart unnoticed.
TEST_P(RunSummaryTest, BoxSaysWhatTheBatchModeWritesOnStandardError) {
  const SummaryCase& c = GetParam();
  RunEnd end;
  c.make(end);
  const RunOutcome outcome = RunOutcome::Of(end.status);
  const std::string dir(kDir);

  test::CapturedConsole console;
  std::FILE* err = std::tmpfile();
  // ASSERT, because the calls below cannot go on without a stream.
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(EndBatchRun(outcome, end.failure, end.table, end.months, end.filled, dir, c.source,
                        console.console, err, &end.warnings),
            c.exit_status);
  EXPECT_EQ(Written(err), c.err);
  // Closing also removes the temporary file, so its text is read before.
  std::fclose(err);
  // Only a fatal I/O error is told on the console too, in the summary's
  // words.
  EXPECT_EQ(console.text(), c.exit_status == kExitFatal ? c.err : "") << console.text();

  const RunSummary box = RunSummaryMessage(outcome, end.failure, end.table, end.months, end.filled,
                                           kDir, c.source, &end.warnings);
  EXPECT_EQ(box.caption, "Kestrin");
  EXPECT_EQ(box.text, Untagged(c.err));
  EXPECT_EQ(box.failed, c.exit_status != kExitCompleted);
}

INSTANTIATE_TEST_SUITE_P(Endings, RunSummaryTest, ::testing::ValuesIn(kCases), test::CaseName());

// Leaves the read warnings at their default of null, as a caller without any may do, and spells
// out the text of the box in full rather than deriving it from the console's.
TEST(RunSummaryMessageTest, BoxOfACompletedRunWithMissingMonths) {
  MonthHourTable table;
  FillMonths(table, 1, 10);
  const RunSummary box = RunSummaryMessage(RunOutcome::Of(Status::Ok()), RunFailure{}, table,
                                           MonthOutcomes{}, FilledValues{}, kDir, "10 file(s)");
  EXPECT_EQ(
      box.text,
      "wrote " + kOutputPath +
          " from 10 file(s); months filled: 01 02 03 04 05 06 "
          "07 08 09 10; months missing: 11 12\n"
          "warning: no data for month(s) 11 12 (rows with monthID 00, which MOVES loads with "
          "the warning \"monthID 0 is not used\"); selecting one of these months in a MOVES run "
          "is an error");
  EXPECT_FALSE(box.failed);
}

TEST(RunSummaryMessageTest, RefusedRunShowsTheRefusalAsAFailure) {
  // Built by hand with an Ok status, which shows that the ending alone decides both the words and
  // the failure mark.
  const RunOutcome locked{RunOutcome::Ending::kLocked, Status::Ok()};
  MonthHourTable table;
  const MonthOutcomes months;
  const FilledValues filled;
  // The refusal has to be the only line, without a list of months from the empty table.
  EXPECT_EQ(RunSummaryLines(locked, RunFailure{}, table, months, filled, kDir, "12 file(s)"),
            std::vector<std::string>{RunLockRefusalText(kDir)});
  const RunSummary box =
      RunSummaryMessage(locked, RunFailure{}, table, months, filled, kDir, "12 file(s)");
  EXPECT_EQ(box.text,
            "another run holds /data/lcd; nothing was touched, run again once it has ended");
  EXPECT_TRUE(box.failed);
}

}  // namespace
}  // namespace kestrin
