// End-to-end runs of the built program in batch mode: fixture directories
// whose expected output, log and console bytes are committed, and the
// command line's own outcomes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <set>
#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::ConsoleText;
using test::kConsoleLineEnd;
using test::LcdFileShape;
using test::MakeLcdText;
using test::ProgramRun;
using test::ReadFileBytes;
using test::RunKestrin;
using test::ScopedTempDir;
using test::Snapshot;
using test::SplitLines;
using test::WriteFileBytes;

const fs::path kFixtures = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures";

// Copies the input directory `from` into `dir`.
void CopyInput(const fs::path& from, const fs::path& dir) {
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    fs::copy_file(e.path(), dir / e.path().filename());
  }
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.insert(test::Utf8(e.path().filename()));
  }
  return names;
}

struct FixtureCase {
  std::string name;      // tests/fixtures/<name>/input
  std::string expected;  // tests/fixtures/<expected>/expected
  std::string zone;
  int exit_status;
  std::string summary;     // a part of the batch summary on standard error
  std::string input = {};  // in place of tests/fixtures/<name>/input: a directory of the repository
};

class FixtureRunTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureRunTest, FilesAndConsoleMatchByteForByte) {
  const FixtureCase& c = GetParam();
  ScopedTempDir dir;
  CopyInput(c.input.empty() ? kFixtures / c.name / "input" : fs::path(KESTRIN_SOURCE_DIR) / c.input,
            dir.path());
  std::set<std::string> names = Names(dir.path());

  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", c.zone});
  EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
  EXPECT_NE(run.err.find(c.summary), std::string::npos) << run.err;

  const fs::path expected = kFixtures / c.expected / "expected";
  for (const fs::directory_entry& e : fs::directory_iterator(expected)) {
    const std::string file = e.path().filename().string();
    // "{DIR}" in an expected file stands for the directory as the command
    // line names it (a warning of the log tells the user to move a file
    // out of it).
    std::string want = ReadFileBytes(e.path());
    for (std::size_t at = 0; (at = want.find("{DIR}", at)) != std::string::npos;) {
      want.replace(at, 5, dir.text());
    }
    if (file == "stdout.txt") {
      EXPECT_EQ(run.out, ConsoleText(want)) << "standard output";
      continue;
    }
    names.insert(file);
    ASSERT_TRUE(fs::exists(dir.path() / file)) << file;
    EXPECT_EQ(ReadFileBytes(dir.path() / file), want) << file;
  }
  // A completed run also writes its QA report beside the table (its bytes
  // hold the paths and the time of the run, so the fixtures do not keep
  // them); nothing else is left behind in the directory but the run lock's
  // file, which a run that went ahead made.
  if (c.exit_status == 0) names.insert("KESTRIN.Report.html");
  if (c.exit_status != 2) names.insert(std::string(kLockFileName));
  EXPECT_EQ(Names(dir.path()), names);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureRunTest,
    ::testing::Values(
        // March, January and February in files x1, x2, x3: each fills its own month.
        FixtureCase{"three_months", "three_months", "191530", 0,
                    "months filled: 01 02 03; months missing: 04 05 06 07 08 09 10 11 12"},
        // b.txt names another station: log up to the mismatch, output untouched.
        FixtureCase{"abandoned_second_file", "abandoned_second_file", "191530", 3, "run abandoned"},
        FixtureCase{"same_month_twice", "same_month_twice", "261620", 0,
                    "from 2 file(s); months filled: 01;"},
        FixtureCase{"partial_year", "partial_year", "0191530", 0, "months filled: 03 06 07 09 12;"},
        FixtureCase{"longer_old_output", "longer_old_output", "191530", 0, "months filled: 04;"},
        FixtureCase{"line_ends_crlf", "line_ends_crlf", "191530", 0, "months filled: 11;"},
        // LF line ends and no line end after the last line: the same files.
        FixtureCase{"line_ends_lf", "line_ends_crlf", "191530", 0, "months filled: 11;"},
        FixtureCase{"hot_cold", "hot_cold", "261620", 0, "months filled: 01 07;"},
        // No LCD file: refused like a missing directory, nothing touched.
        FixtureCase{"empty_directory", "empty_directory", "191530", 2,
                    "kestrin: no .txt LCD file in "},
        FixtureCase{"hourly_read_error", "hourly_read_error", "191530", 3, "run abandoned"},
        // The last 24 body lines are no hourly summary: their first "hour" is
        // the station number.
        FixtureCase{"april_cut_short", "april_cut_short", "191530", 3,
                    "summary line 1 gives hour 14933, not 1"},
        // The bundled example year; the Windows build's tests compare their
        // runs with the same expected files.
        FixtureCase{"example_year", "example_year", "191530", 0,
                    "from 12 file(s); months filled: 01 02 03 04 05 06 07 08 09 10 11 12; "
                    "months missing: none",
                    "examples/lcd"}),
    test::CaseName());

// Two files of one month: the warning that names them, and the directory
// as the command line names it, is a line of the summary and of the
// report's outcome (the log's record is in the fixture).
TEST(FixtureRunTest, SameMonthTwiceIsWarnedOfOnStandardErrorAndInTheReport) {
  ScopedTempDir dir;
  CopyInput(kFixtures / "same_month_twice" / "input", dir.path());
  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "261620"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string warning =
      "warning: two files of month 01: jan_a.txt was not used, jan_b.txt was (the later in name "
      "order); move the file that is not wanted out of " +
      dir.text() + " and run again";
  const std::vector<std::string> err = SplitLines(run.err, test::kConsoleLineEnd);
  ASSERT_GE(err.size(), 2u) << run.err;
  EXPECT_EQ(err[1], "kestrin: " + warning);
  const std::string report = ReadFileBytes(dir.path() / "KESTRIN.Report.html");
  EXPECT_NE(report.find(warning), std::string::npos);
}

TEST(FixtureFilesTest, OutputsHaveTheTableShape) {
  // Guards the committed expectations themselves: a header and 288 rows of
  // 23 characters (or wider where a number does not fit), CR LF line ends.
  for (const char* fixture : {"three_months", "same_month_twice", "partial_year",
                              "longer_old_output", "line_ends_crlf", "example_year"}) {
    const std::string bytes =
        ReadFileBytes(kFixtures / fixture / "expected" / "KESTRIN.Output.CSV");
    const std::vector<std::string> lines = SplitLines(bytes);
    ASSERT_EQ(lines.size(), 289u) << fixture;
    EXPECT_EQ(lines[0], " monthID, zoneID, hourID, temperature, relHumidity") << fixture;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].size(), 23u) << fixture << " line " << i + 1;
    }
  }
}

// ---------------------------------------------------------------------------
// The command line

TEST(BatchCommandTest, HelpAndVersion) {
  ProgramRun run = RunKestrin({"--help"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out.rfind("Usage: kestrin", 0), 0u) << run.out;
  // Every option of both batch modes is listed.
  for (const char* option : {"--lcd-dir DIR", "--lcd-csv FILE", "--zone ZONE", "--units F|C",
                             "--min-coverage PCT", "--fill-gaps N"}) {
    EXPECT_NE(run.out.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  // And every file a run leaves in its directory, by its name.
  for (const char* file :
       {"KESTRIN.Output.CSV", "KESTRIN.Logging.CSV", "KESTRIN.Report.html", "KESTRIN.Lock"}) {
    EXPECT_NE(run.out.find(file), std::string::npos) << file;
  }
  EXPECT_EQ(run.err, "");
  run = RunKestrin({"--version"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, ConsoleText("kestrin 1.0.0\n"));
  EXPECT_EQ(run.err, "");
}

struct RefusedCase {
  std::string name;
  std::vector<std::string> args;  // "{dir}" stands for the LCD directory
  std::string message;            // a part of the one line on standard error
};

class RefusedCommandTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandTest, OneLineOnStandardErrorExit2AndNoFileTouched) {
  const RefusedCase& c = GetParam();
  ScopedTempDir dir;
  WriteFileBytes(dir.file("LCD_93822_201201.txt"), MakeLcdText(LcdFileShape{}));
  WriteFileBytes(dir.file("not_a_directory"), "");
  const auto before = Snapshot(dir.path());
  std::vector<std::string> args;
  for (std::string arg : c.args) {
    const std::size_t at = arg.find("{dir}");
    if (at != std::string::npos) arg.replace(at, 5, dir.text());
    args.push_back(arg);
  }
  const ProgramRun run = RunKestrin(args);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(SplitLines(run.err, kConsoleLineEnd).size(), 1u) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandTest,
    ::testing::Values(
        RefusedCase{"UnknownOption",
                    {"--lcd-dir", "{dir}", "--zone", "261620", "--bogus"},
                    "unknown argument '--bogus'"},
        RefusedCase{
            "MissingValue", {"--zone", "261620", "--lcd-dir"}, "--lcd-dir needs a directory"},
        RefusedCase{"MissingZone", {"--lcd-dir", "{dir}"}, "--zone"},
        RefusedCase{"MissingDirectory",
                    {"--lcd-dir", "{dir}/nope", "--zone", "261620"},
                    "directory not found"},
        RefusedCase{"NotADirectory",
                    {"--lcd-dir", "{dir}/not_a_directory", "--zone", "261620"},
                    "is a file, not a directory"},
        RefusedCase{
            "ZoneTooSmall", {"--lcd-dir", "{dir}", "--zone", "10009"}, "invalid zone '10009'"},
        RefusedCase{
            "ZoneTooLarge", {"--lcd-dir", "{dir}", "--zone", "565001"}, "invalid zone '565001'"},
        RefusedCase{
            "ZoneNotDigits", {"--lcd-dir", "{dir}", "--zone", "12a45"}, "invalid zone '12a45'"},
        RefusedCase{"ZoneEmpty", {"--lcd-dir={dir}", "--zone="}, "invalid zone ''"}),
    test::CaseName());

TEST(BatchRunTest, OutputNameThatIsADirectoryIsAFatalIoError) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("LCD_93822_201201.txt"), MakeLcdText(LcdFileShape{}));
  fs::create_directory(dir.file("KESTRIN.Output.CSV"));
  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "261620"});
  EXPECT_EQ(run.exit_status, 4);
  const std::vector<std::string> out = SplitLines(run.out, kConsoleLineEnd);
  ASSERT_EQ(out.size(), 1u) << run.out;
  EXPECT_EQ(out[0].rfind("kestrin: fatal I/O error in " + dir.text() + ": KESTRIN.Output.CSV: ", 0),
            0u)
      << run.out;
  // The output is opened before the log: no log was created.
  EXPECT_FALSE(fs::exists(dir.file("KESTRIN.Logging.CSV")));
}

TEST(BatchRunTest, UnreadableLcdFileIsAFatalIoErrorNamingIt) {
  // The second file holds a value of 3000 characters, more than a text value
  // may have.
  ScopedTempDir dir;
  WriteFileBytes(dir.file("KESTRIN.Output.CSV"), "old output\r\n");
  WriteFileBytes(dir.file("a.txt"), MakeLcdText(LcdFileShape{}));
  LcdFileShape second;
  second.line1 = "\"FEBRUARY 2012 SPRINGFIELD IL\"";
  WriteFileBytes(dir.file("b.txt"), MakeLcdText(second) + std::string(3000, 'z') + "\r\n");
  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "261620"});
  EXPECT_EQ(run.exit_status, 4);
  EXPECT_EQ(run.out.rfind("kestrin: fatal I/O error in " + dir.text() + ": b.txt line ", 0), 0u)
      << run.out;
  EXPECT_EQ(SplitLines(run.out, kConsoleLineEnd).size(), 1u) << run.out;
  EXPECT_EQ(ReadFileBytes(dir.file("KESTRIN.Output.CSV")), "old output\r\n");
  // The log keeps what was written: file 1 whole, then file 2 up to the failure.
  const std::vector<std::string> log = SplitLines(ReadFileBytes(dir.file("KESTRIN.Logging.CSV")));
  ASSERT_EQ(log.size(), 27u + 3u);
  EXPECT_EQ(log[27], "Reading File: b.txt" + std::string(250, ' '));
  EXPECT_EQ(log[29], " HOURLY_OBSERVATIONS_TABLE");
}

TEST(BatchRunTest, MoreThan100FilesReadsTheFirst100AndSaysSo) {
  ScopedTempDir dir;
  for (int i = 1; i <= 101; ++i) {
    LcdFileShape shape;
    shape.summary = test::StandardSummary(i % 50);
    char name[32];
    std::snprintf(name, sizeof name, "jan_%03d.txt", i);
    WriteFileBytes(dir.file(name), MakeLcdText(shape));
  }
  const ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "261620"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, ConsoleText(" Only the first 100 of 101 LCD files are read\n"
                                 " The first not read is jan_101.txt\n"));
  // jan_100.txt is the last one read: its hour 1 is 0 + 1 + 0.5 degrees.
  const std::vector<std::string> out = SplitLines(ReadFileBytes(dir.file("KESTRIN.Output.CSV")));
  ASSERT_EQ(out.size(), 289u);
  EXPECT_EQ(out[1], "01, 261620,01, 1.5, 41.");
  const std::string log = ReadFileBytes(dir.file("KESTRIN.Logging.CSV"));
  EXPECT_NE(log.find("Reading File: jan_100.txt"), std::string::npos);
  EXPECT_EQ(log.find("jan_101.txt"), std::string::npos);
}

// The QA report belongs with the table: a completed run replaces it whole,
// a run that writes no table leaves it as it was, and a report that cannot
// be written is a fatal I/O error that names it.
TEST(BatchRunTest, QaReportIsReplacedWithTheTableAndOnlyWithIt) {
  ScopedTempDir dir;
  CopyInput(fs::path(KESTRIN_SOURCE_DIR) / "examples" / "lcd", dir.path());
  WriteFileBytes(dir.file("KESTRIN.Report.html"), std::string(300000, 'x'));
  ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "191530"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string report = ReadFileBytes(dir.file("KESTRIN.Report.html"));
  EXPECT_EQ(report.rfind("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n", 0), 0u);
  EXPECT_EQ(report.find('x' + std::string(100, 'x')), std::string::npos);  // nothing of the old
  EXPECT_EQ(report.substr(report.size() - 9), "</html>\r\n");
  EXPECT_NE(report.find("<code class=\"command\"><span class=\"arg\">kestrin</span> <span "
                        "class=\"arg\">--lcd-dir</span> "),
            std::string::npos);
  EXPECT_NE(report.find("<tr><th>Station</th><td>14933</td></tr>\r\n"
                        "<tr><th>Name</th><td>DES MOINES INTL AIRPORT 14933</td></tr>\r\n"
                        "<tr><th>Location</th><td>latitude 41.53, longitude -93.65</td></tr>"),
            std::string::npos);
  EXPECT_NE(report.find("<p id=\"verdict\" class=\"verdict good\">Complete: all 12 months are in "
                        "the table."),
            std::string::npos);
  EXPECT_NE(report.find("<p class=\"files\">Input files (12): LCD_14933_201201.txt, "
                        "LCD_14933_201202.txt, "),
            std::string::npos);
  EXPECT_NE(run.err.find("; report: " + test::InDirectory(dir.text(), "KESTRIN.Report.html") +
                         std::string(kConsoleLineEnd)),
            std::string::npos)
      << run.err;

  // A file that fails a check: no table, so the report stays.
  const std::string table = ReadFileBytes(dir.file("KESTRIN.Output.CSV"));
  WriteFileBytes(dir.file("zz.txt"), "Notes about the data\r\n");
  run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "261620"});
  EXPECT_EQ(run.exit_status, 3) << run.err;
  EXPECT_EQ(ReadFileBytes(dir.file("KESTRIN.Report.html")), report);
  EXPECT_EQ(ReadFileBytes(dir.file("KESTRIN.Output.CSV")), table);

  // A directory in the report's place.
  fs::remove(dir.path() / "zz.txt");
  fs::remove(dir.path() / "KESTRIN.Report.html");
  fs::create_directory(dir.path() / "KESTRIN.Report.html");
  run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "191530"});
  EXPECT_EQ(run.exit_status, 4) << run.err;
  EXPECT_NE(run.err.find("KESTRIN.Report.html: "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kestrin
