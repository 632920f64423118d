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
#include "moves/month_hour_table.h"
#include "run/run_driver.h"
#include "run/run_lock.h"
#include "test_util.h"

namespace kestrin {
namespace {

constexpr std::string_view kDir = "/data/lcd";
// The two files in kDir, as the summary names them: joined by the system's
// separator.
const std::string kOutputPath = test::InDirectory(kDir, "KESTRIN.Output.CSV");
const std::string kLogPath = test::InDirectory(kDir, "KESTRIN.Logging.CSV");

// What a run left for its summary.
struct RunEnd {
  Status status;
  RunFailure failure;
  MonthHourTable table;
};

struct SummaryCase {
  const char* name;
  std::function<void(RunEnd&)> make;
  std::string source;
  int exit_status;
  std::string err;  // the whole of the batch mode's standard error
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

// Months `first` to `last` filled with mild values in zone `zone`.
void FillMonths(MonthHourTable& table, int first, int last, std::int32_t zone = 191530) {
  SetZone(table, zone);
  for (int m = first; m <= last; ++m) {
    MonthValues values;
    for (int h = 1; h <= kHoursPerDay; ++h) values[h - 1] = {h, 50.0F, 60.0F};
    FillMonth(table, m, values);
  }
}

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
    {"AbandonedWithAReason",
     [](RunEnd& r) {
       FillMonths(r.table, 1, 1);  // a run abandoned in its second file
       r.status = Status::Abandoned();
       r.failure.kind = RunFailure::Kind::kStationMismatch;
       r.failure.file.store("b.txt");
       r.failure.other_file.store("a.txt");
       r.failure.line = 4;
       r.failure.number = 93823;
       r.failure.other_number = 93822;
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
       r.failure.kind = RunFailure::Kind::kQuoteNotClosed;
       r.failure.file.store("a.txt");
       r.failure.line = 6;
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
    EXPECT_TRUE(words.starts_with("kestrin: ")) << line;
    words.remove_prefix(std::string_view("kestrin: ").size());
    if (!text.empty()) text += '\n';
    text.append(words);
  }
  return text;
}

std::string Written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

class RunSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(RunSummaryTest, BoxSaysWhatTheBatchModeWritesOnStandardError) {
  const SummaryCase& c = GetParam();
  RunEnd end;
  c.make(end);
  const RunOutcome outcome = RunOutcome::Of(end.status);
  const std::string dir(kDir);

  test::CapturedConsole console;
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(EndBatchRun(outcome, end.failure, end.table, dir, c.source, console.console, err),
            c.exit_status);
  EXPECT_EQ(Written(err), c.err);
  std::fclose(err);
  // Only a fatal I/O error is told on the console too, in the summary's
  // words.
  EXPECT_EQ(console.text(), c.exit_status == kExitFatal ? c.err : "") << console.text();

  const RunSummary box = RunSummaryMessage(outcome, end.failure, end.table, kDir, c.source);
  EXPECT_EQ(box.caption, "Kestrin");
  EXPECT_EQ(box.text, Untagged(c.err));
  EXPECT_EQ(box.failed, c.exit_status != kExitCompleted);
}

INSTANTIATE_TEST_SUITE_P(Endings, RunSummaryTest, ::testing::ValuesIn(kCases), test::CaseName());

TEST(RunSummaryMessageTest, BoxOfACompletedRunWithMissingMonths) {
  MonthHourTable table;
  FillMonths(table, 1, 10);
  const RunSummary box =
      RunSummaryMessage(RunOutcome::Of(Status::Ok()), RunFailure{}, table, kDir, "10 file(s)");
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
  const RunOutcome locked{RunOutcome::Ending::kLocked, Status::Ok()};
  MonthHourTable table;
  EXPECT_EQ(RunSummaryLines(locked, RunFailure{}, table, kDir, "12 file(s)"),
            std::vector<std::string>{RunLockRefusalText(kDir)});
  const RunSummary box = RunSummaryMessage(locked, RunFailure{}, table, kDir, "12 file(s)");
  EXPECT_EQ(box.text,
            "another run holds /data/lcd; nothing was touched, run again once it has ended");
  EXPECT_TRUE(box.failed);
}

}  // namespace
}  // namespace kestrin
