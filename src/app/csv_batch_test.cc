// The batch mode for LCD CSV files, and the MOVES import warnings of both
// batch modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/batch.h"
#include "test_util.h"

namespace kestrin {
namespace {

// The repeat command as the report writes it: each argument in a span of
// its own, one blank between them.
std::string CommandCode(const std::vector<std::string>& args) {
  std::string code = "<code class=\"command\">";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) code += ' ';
    code += "<span class=\"arg\">";
    code += args[i];
    code += "</span>";
  }
  return code + "</code>";
}

using test::ConsoleText;
using test::InDirectory;
using test::ReadFileBytes;
using test::RunKestrin;
using test::ScopedTempDir;
using test::Snapshot;
using test::SplitLines;
using test::WriteFileBytes;
namespace fs = std::filesystem;

// KESTRIN_SOURCE_DIR is a macro the build has to supply. The tests read from this directory and
// run the program on copies, because a run without --out-dir writes beside its input.
const fs::path kFixtures = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures-csv";

// A copy of a fixture in a fresh directory.
struct CopiedFixture {
  // The copy keeps the fixture's file name, which some of the expected messages contain.
  explicit CopiedFixture(const std::string& name) : path(dir.file(name)) {
    fs::copy_file(kFixtures / name, path);
  }
  // Must stay declared before `path`: members are initialized in this order, and `path` is built
  // from `dir`.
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
                                 "missing: 01 02 03 04 05 06 09 10 11 12: no reports; zone "
                                 "131215 (no county); report: " +
                                 InDirectory(v2.dir.text(), "KESTRIN.Report.html") +
                                 "\n"
                                 "kestrin: warning: the temperature units could not be checked: "
                                 "only 48 FM-15 reports have a temperature, a dew point and a "
                                 "humidity, 100 needed; the temperatures were read in degrees C, "
                                 "as station USW00014939 implies; if the station reports degrees "
                                 "F, run again with --units F\n"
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
  // The reading's seven records (the units check's warning among them),
  // then the zone, the station and the pressure.
  const std::vector<std::string> log =
      SplitLines(ReadFileBytes(v2.dir.path() / "KESTRIN.Logging.CSV"));
  ASSERT_EQ(log.size(), 10u);
  EXPECT_TRUE(log[4].starts_with("Warning: the temperature units could not be checked")) << log[4];
  EXPECT_EQ(log[7], "Zone 131215 (no county)");
}

TEST(CsvBatchTest, BareFileNameWritesIntoTheCurrentDirectory) {
  CopiedFixture v1("v1-two-days.csv");
  // The file is given without a directory and the run starts in the fixture's directory, so the
  // output directory has to come from the current one, not from the argument.
  const test::ProgramRun run = RunKestrin(
      {"--lcd-csv", "v1-two-days.csv", "--zone", "131210", "--min-coverage=0"}, v1.dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(v1.dir.path() / "KESTRIN.Output.CSV"),
            ReadFileBytes(kFixtures / "v1-two-days.expected-output.csv"));
  EXPECT_EQ(ReadFileBytes(v1.dir.path() / "KESTRIN.Logging.CSV"),
            ReadFileBytes(kFixtures / "v1-two-days.expected-log.csv"));
}

TEST(CsvBatchTest, SeveralFilesWriteIntoTheDirectoryOfTheFirst) {
  // The two days of v1-two-days.csv, as two overlapping parts in two
  // directories: the table of the whole file, beside the first part only.
  const std::string whole = ReadFileBytes(kFixtures / "v1-two-days.csv");
  const std::vector<std::string> lines = SplitLines(whole, "\n");
  ASSERT_GT(lines.size(), 40u);
  std::string first = lines[0] + "\n";
  std::string second = lines[0] + "\n";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    (i < 30 ? first : second) += lines[i] + "\n";
    if (i >= 20 && i < 30) second += lines[i] + "\n";
  }
  ASSERT_NE(whole.find('"'), std::string::npos);
  ScopedTempDir a;
  ScopedTempDir b;
  WriteFileBytes(a.path() / "part-1.csv", first);
  WriteFileBytes(b.path() / "part-2.csv", second);
  const auto b_before = Snapshot(b.path());
  const test::ProgramRun run =
      RunKestrin({"--lcd-csv", a.file("part-1.csv"), "--lcd-csv", b.file("part-2.csv"), "--zone",
                  "131210", "--min-coverage", "0"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(a.path() / "KESTRIN.Output.CSV"),
            ReadFileBytes(kFixtures / "v1-two-days.expected-output.csv"));
  EXPECT_EQ(Snapshot(b.path()), b_before);
  const std::vector<std::string> err = SplitLines(run.err, test::kConsoleLineEnd);
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err[0], "kestrin: wrote " + InDirectory(a.text(), "KESTRIN.Output.CSV") + " from " +
                        a.file("part-1.csv") + ", " + b.file("part-2.csv") +
                        " (degrees F); months filled: 01; months missing: 02 03 04 05 06 07 08 "
                        "09 10 11 12: no reports; zone 131210 = Fulton County, GA; station 1.5 km "
                        "(0.9 mi) from the county; report: " +
                        InDirectory(a.text(), "KESTRIN.Report.html"));
  // The reports the two parts share have the same values: nothing to warn of.
  EXPECT_EQ(run.err.find("the report of"), std::string::npos) << run.err;
}

// A directory stands for its .csv files in name order: the table of the
// two parts of one download, in the directory, and the run named by the
// files it read.
TEST(CsvBatchTest, DirectoryStandsForItsCsvFiles) {
  const std::string whole = ReadFileBytes(kFixtures / "v1-two-days.csv");
  const std::vector<std::string> lines = SplitLines(whole, "\n");
  ASSERT_GT(lines.size(), 40u);
  std::string first = lines[0] + "\n";
  std::string second = lines[0] + "\n";
  for (std::size_t i = 1; i < lines.size(); ++i) (i < 30 ? first : second) += lines[i] + "\n";
  ScopedTempDir dir;
  // Written in the other order: the names decide.
  WriteFileBytes(dir.path() / "b.csv", second);
  WriteFileBytes(dir.path() / "a.csv", first);
  WriteFileBytes(dir.path() / "notes.txt", "not read\n");
  const test::ProgramRun run =
      RunKestrin({"--lcd-csv", dir.text(), "--zone", "131210", "--min-coverage", "0"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / "KESTRIN.Output.CSV"),
            ReadFileBytes(kFixtures / "v1-two-days.expected-output.csv"));
  const std::vector<std::string> err = SplitLines(run.err, test::kConsoleLineEnd);
  ASSERT_FALSE(err.empty());
  EXPECT_NE(err[0].find(" from " + InDirectory(dir.text(), "a.csv") + ", " +
                        InDirectory(dir.text(), "b.csv") + " (degrees F); "),
            std::string::npos)
      << err[0];
  // A second run finds its own files in the directory and leaves them out.
  const test::ProgramRun again =
      RunKestrin({"--lcd-csv", dir.text(), "--zone", "131210", "--min-coverage", "0"});
  EXPECT_EQ(again.exit_status, 0) << again.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / "KESTRIN.Output.CSV"),
            ReadFileBytes(kFixtures / "v1-two-days.expected-output.csv"));
}

TEST(CsvBatchTest, ReportGivenTwiceWithOtherValuesIsWarnedOfOnce) {
  // Two downloads of v1-two-days.csv that overlap by ten reports, two of
  // which the second download gives with other values: the first values
  // are used, and one warning names the file or files, the first DATE and
  // both sets of values, in the log, on standard error and in the report.
  // As two files, and as one file that holds both downloads' rows.
  const std::vector<std::string> lines =
      SplitLines(ReadFileBytes(kFixtures / "v1-two-days.csv"), "\n");
  ASSERT_GT(lines.size(), 40u);
  ASSERT_NE(lines[20].find("2020-01-01T16:52:00,FM-15,7,,28,46,0.00,66,"), std::string::npos);
  ASSERT_NE(lines[21].find("2020-01-01T17:52:00,FM-15,7,,28,47,0.00,67,"), std::string::npos);
  std::string first = lines[0] + "\n";
  std::string second_rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (i < 30) first += lines[i] + "\n";
    if (i < 20) continue;
    std::string line = lines[i];
    if (i == 20) line.replace(line.find(",28,46,0.00,66,"), 15, ",28,50,0.00,64,");
    if (i == 21) line.replace(line.find(",28,47,0.00,67,"), 15, ",28,47,0.00,70,");
    second_rows += line + "\n";
  }
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string warning;
  };
  const Case cases[] = {
      {{{"part-1.csv", first}, {"part-2.csv", lines[0] + "\n" + second_rows}},
       "the report of 2020-01-01T16:52:00 is in part-1.csv (temperature 46, dew point 28, "
       "humidity 66) and in part-2.csv (temperature 50, dew point 28, humidity 64); the values "
       "of part-1.csv, read first, were used; 1 more report(s) differ between the two files"},
      {{{"joined.csv", first + second_rows}},
       "the report of 2020-01-01T16:52:00 is twice in joined.csv, first (temperature 46, dew "
       "point 28, humidity 66), then (temperature 50, dew point 28, humidity 64); the values read "
       "first were used; 1 more report(s) of the file are repeated with other values"},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    std::vector<std::string> args;
    for (const auto& [name, bytes] : c.files) {
      WriteFileBytes(dir.path() / name, bytes);
      args.push_back("--lcd-csv");
      args.push_back(dir.file(name));
    }
    for (const char* arg : {"--zone", "131210", "--min-coverage", "0"}) args.emplace_back(arg);
    const test::ProgramRun run = RunKestrin(args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.path() / "KESTRIN.Output.CSV"),
              ReadFileBytes(kFixtures / "v1-two-days.expected-output.csv"));
    const std::vector<std::string> err = SplitLines(run.err, test::kConsoleLineEnd);
    ASSERT_GE(err.size(), 2u) << run.err;
    EXPECT_EQ(err[1], "kestrin: warning: " + c.warning);
    EXPECT_EQ(run.err.find("the report of", run.err.find(c.warning) + 1), std::string::npos);
    const std::vector<std::string> log =
        SplitLines(ReadFileBytes(dir.path() / "KESTRIN.Logging.CSV"));
    // After the records of every file, before the units check.
    const std::size_t at = c.files.size() == 2 ? 5 : 3;
    ASSERT_GE(log.size(), at + 2);
    EXPECT_EQ(log[at - 1].rfind("File " + c.files.back().first + ": ", 0), 0u) << log[at - 1];
    EXPECT_EQ(log[at], "Warning: " + c.warning);
    EXPECT_EQ(log[at + 1].rfind("Units Check: ", 0), 0u) << log[at + 1];
    const std::string report = ReadFileBytes(dir.path() / "KESTRIN.Report.html");
    EXPECT_NE(report.find("warning: " + c.warning.substr(0, 60)), std::string::npos);
  }
}

TEST(CsvBatchTest, UsageErrorsTouchNoFile) {
  CopiedFixture v1("v1-two-days.csv");
  const ScopedTempDir empty;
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
      {{"--lcd-csv", empty.text(), "--zone", "131210"},
       "kestrin: no .csv file in " + empty.text() +
           "; --lcd-csv DIR reads every .csv file of the directory\n"},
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

TEST(CsvBatchTest, RunWithoutAWrittenMonthEndsWithStatus3AndEveryMonthsReason) {
  // Two days of January are far from 75 % of its days.
  CopiedFixture v1("v1-two-days.csv");
  const test::ProgramRun run = RunKestrin({"--lcd-csv", v1.path, "--zone", "131210"});
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.err,
            ConsoleText("kestrin: run abandoned: v1-two-days.csv: Error: No Month Written. Every "
                        "Hour of a Month Needs a Temperature and a Humidity on At Least 75% of "
                        "Its Days; months missing: 01: hours 01-24 on 1-2 of 31 days (24 "
                        "needed); 02 03 04 05 06 07 08 09 10 11 12: no reports; to write "
                        "months that fall short, run again with --min-coverage below 75 or "
                        "with --fill-gaps up to 3\n"));
  const std::vector<std::string> log =
      SplitLines(ReadFileBytes(v1.dir.path() / "KESTRIN.Logging.CSV"));
  // The counts, the file's record, the units check and its warning, one
  // record for each month, the reason the run ends, then the zone, the
  // station and the pressure.
  ASSERT_EQ(log.size(), 6u + 12u + 1u + 3u);
  EXPECT_EQ(log[19], "Zone 131210 = Fulton County, GA");
  EXPECT_TRUE(log[4].starts_with("Warning: the temperature units could not be checked")) << log[4];
  EXPECT_EQ(log[6].substr(0, 50), "Month 01 Left Out: Hours Short of 24 of 31 Days: 0");
  for (int m = 2; m <= 12; ++m) {
    char record[64];
    std::snprintf(record, sizeof record, "Month %02d Left Out: No FM-15 Reports", m);
    EXPECT_EQ(log[5 + static_cast<std::size_t>(m)], record);
  }
  EXPECT_EQ(log[18],
            "Error: No Month Written. Every Hour of a Month Needs a Temperature and a Humidity on "
            "At Least 75% of Its Days");
  EXPECT_EQ(ReadFileBytes(v1.dir.path() / "KESTRIN.Output.CSV"), "");
}

// A download from 1 January to 14 May 2020, read at --min-coverage 5 (every
// hour needs 2 days of each month): January lacks hour 05 (04:00 to 04:59)
// on both its days; February has hours 21-24 on one day and the humidity of
// hour 10 on one day; March and April are complete; May has one day.
struct PartialYearCase {
  // Shown by SCOPED_TRACE with each failure, since all cases run through the same checks.
  std::string name;
  std::vector<std::string> options;  // after --lcd-csv FILE --zone 131210 --min-coverage 5
  std::string expected;              // tests/fixtures-csv/<expected>.expected-*.csv
  std::string summary;               // the summary line after "from FILE (degrees F); "
};

TEST(CsvBatchTest, PartialYearWritesItsCompleteMonthsAndNamesEveryShortHour) {
  const std::string february =
      "02: hour 10 humidity on 1, hours 21-24 on 1 of 29 days (2 needed); ";
  const std::string may = "05: hours 01-24 on 1 of 31 days (2 needed); ";
  const PartialYearCase cases[] = {
      {"without filling",
       {},
       "v1-partial-year",
       "months filled: 03 04; months missing: 01: hour 05 on 0 of 31 days (2 needed; "
       "--fill-gaps 1 would write it); " +
           february + may + "06 07 08 09 10 11 12: no reports"},
      {"runs of one hour filled",
       {"--fill-gaps", "1"},
       "v1-partial-year.fill-gaps-1",
       "months filled: 01 03 04; months missing: " + february + may +
           "06 07 08 09 10 11 12: no reports; filled: 01 h05 temperature, 01 h05 humidity"},
      // A run of four hours is beyond every setting: February stays out.
      {"runs of three hours filled",
       {"--fill-gaps=3"},
       "v1-partial-year.fill-gaps-1",
       "months filled: 01 03 04; months missing: " + february + may +
           "06 07 08 09 10 11 12: no reports; filled: 01 h05 temperature, 01 h05 humidity"},
  };
  for (const PartialYearCase& c : cases) {
    SCOPED_TRACE(c.name);
    CopiedFixture csv("v1-partial-year.csv");
    std::vector<std::string> args = {"--lcd-csv", csv.path,         "--zone",
                                     "131210",    "--min-coverage", "5"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::ProgramRun run = RunKestrin(args);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> err = SplitLines(run.err, test::kConsoleLineEnd);
    ASSERT_EQ(err.size(), 3u) << run.err;
    EXPECT_EQ(err[0], "kestrin: wrote " + InDirectory(csv.dir.text(), "KESTRIN.Output.CSV") +
                          " from " + csv.path + " (degrees F); " + c.summary +
                          "; zone 131210 = Fulton County, GA; station 1.5 km (0.9 mi) from the "
                          "county; report: " +
                          InDirectory(csv.dir.text(), "KESTRIN.Report.html"));
    // The file has no dew point column: the units stand unchecked.
    EXPECT_EQ(err[1],
              "kestrin: warning: the temperature units could not be checked: no file has the "
              "column HourlyDewPointTemperature; the temperatures were read in degrees F, as "
              "station 72219013874 implies; if the station reports degrees C, run again with "
              "--units C");
    EXPECT_TRUE(err[2].starts_with("kestrin: warning: no data for month(s) ")) << err[2];
    const std::string output = ReadFileBytes(csv.dir.path() / "KESTRIN.Output.CSV");
    EXPECT_EQ(output, ReadFileBytes(kFixtures / (c.expected + ".expected-output.csv")));
    EXPECT_EQ(ReadFileBytes(csv.dir.path() / "KESTRIN.Logging.CSV"),
              ReadFileBytes(kFixtures / (c.expected + ".expected-log.csv")));
    // The rows, checked by hand: the temperature of day d, hour h (0 to 23)
    // of month m is 30 + 5 m + h / 2 + d, the humidity 50 + h + 2 d; the
    // two days average to d = 1.5. Hour 05 of January is filled, if at
    // all, halfway between hours 04 and 06: (38.0 + 39.0) / 2, (56 + 58) / 2.
    const std::vector<std::string> rows = SplitLines(output);
    ASSERT_EQ(rows.size(), 289u);
    EXPECT_EQ(rows[4], c.options.empty() ? "00, 131210,00, 0.0,  0." : "01, 131210,04,38.0, 56.");
    EXPECT_EQ(rows[5], c.options.empty() ? "00, 131210,00, 0.0,  0." : "01, 131210,05,38.5, 57.");
    EXPECT_EQ(rows[2 * 24 + 24], "03, 131210,24,58.0, 76.");
    EXPECT_EQ(rows[2 * 24 + 1], "03, 131210,01,46.5, 53.");
    // April's hour 01 has a suspect temperature on day 3, left out, and
    // that day's humidity 99: (52 + 54 + 99) / 3 = 68.3.
    EXPECT_EQ(rows[3 * 24 + 1], "04, 131210,01,51.5, 68.");
    EXPECT_EQ(rows[1 * 24 + 1], "00, 131210,00, 0.0,  0.");
    EXPECT_EQ(rows[4 * 24 + 1], "00, 131210,00, 0.0,  0.");
  }
}

TEST(CsvBatchTest, UnwritableOutputIsAFatalError) {
  CopiedFixture v1("v1-two-days.csv");
  // A directory of that name stands where the table should go, so opening it as a file fails for
  // every user, whatever their permissions.
  fs::create_directory(v1.dir.path() / "KESTRIN.Output.CSV");
  const test::ProgramRun run =
      RunKestrin({"--lcd-csv", v1.path, "--zone", "131210", "--min-coverage", "0"});
  EXPECT_EQ(run.exit_status, 4);
  // This message is looked for in standard output, not in standard error as in the other tests,
  // and as a part of the text, so that more may stand around it.
  EXPECT_NE(
      run.out.find("kestrin: fatal I/O error in " + v1.dir.text() + ": " +
                   InDirectory(v1.dir.text(), "KESTRIN.Output.CSV") + ": cannot open for writing"),
      std::string::npos)
      << run.out;
}

TEST(CsvBatchTest, WrongUnitsOnTheRealSamplesEndWithStatus3) {
  // The Atlanta sample is in degrees F, the Lincoln one in degrees C; each
  // run with the other --units is refused, naming the option and both
  // medians.
  struct Case {
    std::string file;
    std::string units;
    std::string check;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"atlanta-2020-v1-partial.csv", "C",
       "Units Check: 1265 FM-15 Reports with Temperature, Dew Point and Humidity; Median "
       "Humidity Difference 0.3 Points as Degrees F, 8.3 as Degrees C: Degrees F",
       "Error: Temperatures Are in Degrees F, Not C as Given by --units C: Median Humidity "
       "Difference 8.3 Points as Degrees C, 0.3 as Degrees F. Give --units F"},
      {"lincoln-2023-v2-partial.csv", "F",
       "Units Check: 1357 FM-15 Reports with Temperature, Dew Point and Humidity; Median "
       "Humidity Difference 8.4 Points as Degrees F, 0.3 as Degrees C: Degrees C",
       "Error: Temperatures Are in Degrees C, Not F as Given by --units F: Median Humidity "
       "Difference 8.4 Points as Degrees F, 0.3 as Degrees C. Give --units C"},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    const std::string path = dir.file(c.file);
    fs::copy_file(fs::path(KESTRIN_SOURCE_DIR) / "examples" / "lcd-csv" / c.file, path);
    const test::ProgramRun run = RunKestrin(
        {"--lcd-csv", path, "--zone", "131210", "--units", c.units, "--min-coverage", "0"});
    EXPECT_EQ(run.exit_status, 3) << c.file;
    EXPECT_EQ(run.err, ConsoleText("kestrin: run abandoned: " + c.file + ": " + c.error + "\n"));
    const std::vector<std::string> log =
        SplitLines(ReadFileBytes(dir.path() / "KESTRIN.Logging.CSV"));
    // The reading's records up to the error, then the zone, the station
    // and the pressure (and a warning where the sample's station lies
    // outside Fulton County).
    ASSERT_GE(log.size(), 8u) << c.file;
    EXPECT_EQ(log[5], "Zone 131210 = Fulton County, GA") << c.file;
    EXPECT_EQ(log[3], c.check);
    EXPECT_EQ(log[4], c.error);
    EXPECT_EQ(ReadFileBytes(dir.path() / "KESTRIN.Output.CSV"), "");
    // Without --units the same file converts.
    EXPECT_EQ(
        RunKestrin({"--lcd-csv", path, "--zone", "131210", "--min-coverage", "0"}).exit_status, 0)
        << c.file;
  }
}

TEST(CsvBatchTest, OutDirHoldsTheFilesOfOneZoneEach) {
  // One CSV file converted for two zones, side by side; the input's
  // directory keeps only the input.
  CopiedFixture v2("v2-two-months.csv");
  ScopedTempDir out;
  fs::create_directory(out.path() / "z1");
  fs::create_directory(out.path() / "z2");
  const auto input_before = Snapshot(v2.dir.path());
  for (const std::string zone : {"131210", "131220"}) {
    const std::string dir = out.file(zone == "131210" ? "z1" : "z2");
    const test::ProgramRun run =
        RunKestrin({"--lcd-csv", v2.path, "--zone", zone, "--min-coverage", "0", "--out-dir", dir});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(SplitLines(run.err, test::kConsoleLineEnd).at(0),
              "kestrin: wrote " + InDirectory(dir, "KESTRIN.Output.CSV") + " from " + v2.path +
                  " (degrees C converted to F); months filled: 07 08; months missing: 01 02 03 04 "
                  "05 06 09 10 11 12: no reports; zone " +
                  (zone == "131210" ? "131210 = Fulton County, GA; station 1319.1 km (819.7 mi) "
                                      "from the county"
                                    : "131220 (no county)") +
                  "; report: " + InDirectory(dir, "KESTRIN.Report.html"));
    // The report is beside its table, and repeats the run into the same
    // directory.
    const std::string report = ReadFileBytes(fs::path(dir) / "KESTRIN.Report.html");
    EXPECT_NE(report.find(CommandCode({"kestrin", "--lcd-csv", v2.path, "--out-dir", dir, "--zone",
                                       zone, "--min-coverage", "0"})),
              std::string::npos)
        << report;
  }
  EXPECT_EQ(Snapshot(v2.dir.path()), input_before);
  std::string expected = ReadFileBytes(kFixtures / "v2-two-months.expected-output.csv");
  EXPECT_EQ(ReadFileBytes(out.path() / "z1" / "KESTRIN.Output.CSV"), expected);
  for (std::size_t at = 0; (at = expected.find("131210", at)) != std::string::npos;) {
    expected.replace(at, 6, "131220");
  }
  EXPECT_EQ(ReadFileBytes(out.path() / "z2" / "KESTRIN.Output.CSV"), expected);
  // The records of the reading are the fixture's; the zone's records follow,
  // for the zone of this run.
  const std::string z2_log = ReadFileBytes(out.path() / "z2" / "KESTRIN.Logging.CSV");
  const std::string fixture_log = ReadFileBytes(kFixtures / "v2-two-months.expected-log.csv");
  const std::size_t reading = fixture_log.find("Zone 131210 = Fulton County, GA\r\n");
  ASSERT_NE(reading, std::string::npos);
  EXPECT_EQ(z2_log.substr(0, reading), fixture_log.substr(0, reading));
  EXPECT_EQ(z2_log.substr(reading, 25), "Zone 131220 (no county)\r\n");

  // The LCD ASCII files of a directory go the same way.
  ScopedTempDir lcd;
  fs::copy_file(fs::path(KESTRIN_SOURCE_DIR) / "examples" / "lcd" / "LCD_14933_201201.txt",
                lcd.path() / "LCD_14933_201201.txt");
  const auto lcd_before = Snapshot(lcd.path());
  const std::string z3 = out.file("z3");
  fs::create_directory(z3);
  const test::ProgramRun run =
      RunKestrin({"--lcd-dir", lcd.text(), "--zone", "191530", "--out-dir", z3});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Snapshot(lcd.path()), lcd_before);
  const std::string table = ReadFileBytes(fs::path(z3) / "KESTRIN.Output.CSV");
  EXPECT_EQ(table.rfind(" monthID, zoneID, hourID, temperature, relHumidity\r\n01, 191530,01,", 0),
            0u)
      << table;
  const std::string report = ReadFileBytes(fs::path(z3) / "KESTRIN.Report.html");
  EXPECT_NE(report.find(CommandCode(
                {"kestrin", "--lcd-dir", lcd.text(), "--out-dir", z3, "--zone", "191530"})),
            std::string::npos)
      << report;
}

TEST(CsvBatchTest, OutDirMustExist) {
  CopiedFixture v1("v1-two-days.csv");
  const auto before = Snapshot(v1.dir.path());
  // A path inside the fixture's directory that is not created, so the snapshot at the end would
  // also show a directory made by the run.
  const std::string missing = v1.dir.file("none");
  const std::string file = v1.path;  // a file is no directory either
  // Both kinds of input are tried with both bad values, four runs in all. The example directory is
  // used in place and not copied, as a refused run writes nothing.
  for (const std::vector<std::string>& input :
       {std::vector<std::string>{"--lcd-csv", v1.path},
        std::vector<std::string>{"--lcd-dir",
                                 (fs::path(KESTRIN_SOURCE_DIR) / "examples" / "lcd").string()}}) {
    for (const std::string& out : {missing, file}) {
      std::vector<std::string> args = input;
      args.insert(args.end(), {"--zone", "131210", "--out-dir", out});
      const test::ProgramRun run = RunKestrin(args);
      EXPECT_EQ(run.exit_status, 2) << out;
      // The same message for a missing path and for a file, with the path as it was given.
      EXPECT_EQ(run.err, ConsoleText("kestrin: --out-dir directory not found: " + out + "\n"));
    }
  }
  EXPECT_EQ(Snapshot(v1.dir.path()), before);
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
                        "09 10 11 12; zone 191535 (no county); report: " +
                        InDirectory(dir.text(), "KESTRIN.Report.html"));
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
