// The batch mode for LCD CSV files, and the MOVES import warnings of both
// batch modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch.h"
#include "test_util.h"

namespace kestrin {
namespace {

using test::ConsoleText;
using test::InDirectory;
using test::ReadFileBytes;
using test::RunKestrin;
using test::ScopedTempDir;
using test::Snapshot;
using test::SplitLines;
namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures-csv";

// A copy of a fixture in a fresh directory.
struct CopiedFixture {
  explicit CopiedFixture(const std::string& name) : path(dir.file(name)) {
    fs::copy_file(kFixtures / name, path);
  }
  ScopedTempDir dir;
  std::string path;
};

TEST(CsvBatchTest, CompletedRunWritesBesideTheFileAndWarns) {
  CopiedFixture v2("v2-two-months.csv");
  const test::ProgramRun run =
      RunKestrin({"--lcd-csv", v2.path, "--zone", "131215", "--min-coverage", "0"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string output = InDirectory(v2.dir.text(), "KESTRIN.Output.CSV");
  EXPECT_EQ(run.err, ConsoleText("kestrin: wrote " + output + " from " + v2.path +
                                 " (degrees C converted to F); months filled: 07 08; months "
                                 "missing: 01 02 03 04 05 06 09 10 11 12\n"
                                 "kestrin: warning: no data for month(s) 01 02 03 04 05 06 09 10 "
                                 "11 12 (rows with monthID 00, which MOVES loads with the warning "
                                 "\"monthID 0 is not used\"); selecting one of these months in a "
                                 "MOVES run is an error\n"
                                 "kestrin: warning: zone 131215 does not end in 0; MOVES zones are "
                                 "the county FIPS code times 10\n"));
  EXPECT_EQ(run.out, "");
  // The warnings change nothing in the output: the expected table with the
  // zone given.
  std::string expected = ReadFileBytes(kFixtures / "v2-two-months.expected-output.csv");
  for (std::size_t at = 0; (at = expected.find("131210", at)) != std::string::npos;) {
    expected.replace(at, 6, "131215");
  }
  EXPECT_EQ(ReadFileBytes(v2.dir.path() / "KESTRIN.Output.CSV"), expected);
  EXPECT_EQ(SplitLines(ReadFileBytes(v2.dir.path() / "KESTRIN.Logging.CSV")).size(), 4u);
}

TEST(CsvBatchTest, BareFileNameWritesIntoTheCurrentDirectory) {
  CopiedFixture v1("v1-two-days.csv");
  const test::ProgramRun run = RunKestrin(
      {"--lcd-csv", "v1-two-days.csv", "--zone", "131210", "--min-coverage=0"}, v1.dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(v1.dir.path() / "KESTRIN.Output.CSV"),
            ReadFileBytes(kFixtures / "v1-two-days.expected-output.csv"));
  EXPECT_EQ(ReadFileBytes(v1.dir.path() / "KESTRIN.Logging.CSV"),
            ReadFileBytes(kFixtures / "v1-two-days.expected-log.csv"));
}

TEST(CsvBatchTest, UsageErrorsTouchNoFile) {
  CopiedFixture v1("v1-two-days.csv");
  const auto before = Snapshot(v1.dir.path());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--lcd-csv", v1.path, "--zone", "131"},
       "kestrin: invalid zone '131': digits only, from 10010 to 565000 (county FIPS code "
       "followed by 0)\n"},
      {{"--lcd-csv", v1.dir.file("none.csv"), "--zone", "131210"},
       "kestrin: file not found: " + v1.dir.file("none.csv") + "\n"},
      {{"--lcd-csv", v1.dir.text(), "--zone", "131210"},
       "kestrin: file not found: " + v1.dir.text() + "\n"},
      {{"--lcd-csv", v1.path, "--zone", "131210", "--units", "K"},
       "kestrin: --units must be F or C, not 'K'; try 'kestrin --help'\n"},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = RunKestrin(c.args);
    EXPECT_EQ(run.exit_status, 2) << c.err;
    EXPECT_EQ(run.err, ConsoleText(c.err));
    EXPECT_EQ(Snapshot(v1.dir.path()), before) << c.err;
  }
}

TEST(CsvBatchTest, AbandonedRunEndsWithStatus3AndNoWarnings) {
  // Two days of January are far from 75 % of its days.
  CopiedFixture v1("v1-two-days.csv");
  const test::ProgramRun run = RunKestrin({"--lcd-csv", v1.path, "--zone", "131210"});
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.err, ConsoleText("kestrin: run abandoned: v1-two-days.csv: Error: Month 01 Hour 01 "
                                 "Temperature on 1 of 31 Days. At Least 75% Required\n"));
  const std::vector<std::string> log =
      SplitLines(ReadFileBytes(v1.dir.path() / "KESTRIN.Logging.CSV"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(),
            "Error: Month 01 Hour 01 Temperature on 1 of 31 Days. At Least 75% "
            "Required");
  EXPECT_EQ(ReadFileBytes(v1.dir.path() / "KESTRIN.Output.CSV"), "");
}

TEST(CsvBatchTest, UnwritableOutputIsAFatalError) {
  CopiedFixture v1("v1-two-days.csv");
  fs::create_directory(v1.dir.path() / "KESTRIN.Output.CSV");
  const test::ProgramRun run =
      RunKestrin({"--lcd-csv", v1.path, "--zone", "131210", "--min-coverage", "0"});
  EXPECT_EQ(run.exit_status, 4);
  EXPECT_NE(
      run.out.find("kestrin: fatal I/O error in " + v1.dir.text() + ": " +
                   InDirectory(v1.dir.text(), "KESTRIN.Output.CSV") + ": cannot open for writing"),
      std::string::npos)
      << run.out;
}

TEST(CsvBatchTest, DirectoryRunWarnsAfterItsSummary) {
  // Three months of the example year, with a zone that does not end in 0.
  ScopedTempDir dir;
  for (const char* name :
       {"LCD_14933_201201.txt", "LCD_14933_201202.txt", "LCD_14933_201203.txt"}) {
    fs::copy_file(fs::path(KESTRIN_SOURCE_DIR) / "examples" / "lcd" / name, dir.path() / name);
  }
  const test::ProgramRun run = RunKestrin({"--lcd-dir", dir.text(), "--zone", "191535"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<std::string> err = SplitLines(run.err, test::kConsoleLineEnd);
  ASSERT_EQ(err.size(), 3u) << run.err;
  EXPECT_EQ(err[0], "kestrin: wrote " + InDirectory(dir.text(), "KESTRIN.Output.CSV") +
                        " from 3 file(s); months filled: 01 02 03; months missing: 04 05 06 07 08 "
                        "09 10 11 12");
  EXPECT_EQ(err[1],
            "kestrin: warning: no data for month(s) 04 05 06 07 08 09 10 11 12 (rows with monthID "
            "00, which MOVES loads with the warning \"monthID 0 is not used\"); selecting one of "
            "these months in a MOVES run is an error");
  EXPECT_EQ(err[2],
            "kestrin: warning: zone 191535 does not end in 0; MOVES zones are the county FIPS "
            "code times 10");
}

}  // namespace
}  // namespace kestrin
