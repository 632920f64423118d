// Every way a batch run can end, each with the exact lines it leaves on
// standard error: what went wrong in plain words, the file and, where there
// is one, the line. The inputs are small files made here (and the April
// file of tests/fixtures/april_cut_short); the built program runs on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::LcdFileShape;
using test::MakeLcdText;
using test::ProgramRun;
using test::RunKestrin;
using test::ScopedTempDir;
using test::Snapshot;
using test::StandardSummary;
using test::SummaryLine;
using test::WriteFileBytes;

// Names and bytes; a name that ends in "/" is made a directory.
using Files = std::vector<std::pair<std::string, std::string>>;

// Runs the built program once for each row of a table and compares its exit status and its whole
// standard error with what the row expects. A row's files are written into a fresh directory,
// "{dir}" in its arguments and expected text is replaced by that directory, and only then does the
// program start. In the rows below, status 0 is a completed run, 2 a refused one, 3 an abandoned
// one and 4 a fatal I/O error. Most rows start from the standard January file of Lcd() and change
// one thing, so the line number in the message follows from that file's fixed layout.
struct RunEndCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // A function, not a value, so that the bytes are made inside the running test: a fixture that
  // cannot be read then fails its own case and not the setting up of the table.
  std::function<Files()> files;   // written into the directory before the run
  std::vector<std::string> args;  // "{dir}" stands for the directory
  // Status 2 also makes the test check that the directory is unchanged.
  int exit_status;
  // The whole of standard error, lines ended by "\n"; "{dir}" stands for the
  // directory, and "{dir}/" for the directory and the system's separator.
  std::string err;
};

// Test names show the case's name, not its bytes.
void PrintTo(const RunEndCase& c, std::ostream* os) { *os << c.name; }

// The zone and the station of the LCD files these cases make: station
// 93822 (Springfield, Illinois), placed by the station history, converted
// for zone 191530 (Polk County, Iowa).
const std::string kPlace =
    "; zone 191530 = Polk County, IA; station 357.6 km (222.2 mi) from the county";
const std::string kPlaceWarning =
    "kestrin: warning: station 93822 (SPRINGFIELD ABRAHAM LINCOLN CAPITAL 93822) lies 357.6 km "
    "(222.2 mi) outside Polk "
    "County, IA, in Sangamon County, IL (another state): is zone 191530 right?\n";

// The zone comes back in one expected message, the suggested --lcd-csv command of
// OnlyUpperCaseTxtAndCsv, so a change here must be made there too.
const std::vector<std::string> kDirArgs = {"--lcd-dir", "{dir}", "--zone", "191530"};
// A case that uses these arguments has to create x.csv itself.
const std::vector<std::string> kCsvArgs = {"--lcd-csv", "{dir}/x.csv", "--zone", "131210"};

// Replaces each occurrence of `placeholder`, working from left to right. The placeholder must not
// be empty: find would match at every position and the loop would not end.
std::string Replace(std::string text, std::string_view placeholder, const std::string& value) {
  for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;) {
    text.replace(at, placeholder.size(), value);
    // Steps over the text just put in, so a value that itself holds the placeholder is not
    // expanded again. With "/tmp/x" for "{dir}", "{dir}/a {dir}" becomes "/tmp/x/a {dir}" and the
    // search goes on from position 6, finding the second one at 9.
    at += value.size();
  }
  return text;
}

// An argument as given: "{dir}" is the directory.
std::string Argument(const std::string& arg, const std::string& dir) {
  // Only the placeholder changes: the "/" in "{dir}/x.csv" stays a "/" on Windows too, unlike in
  // the expected messages.
  return Replace(arg, "{dir}", dir);
}

// Standard error as the program writes it, where it joins a name to the
// directory itself.
std::string Console(const std::string& err, const std::string& dir) {
  // The longer placeholder goes first. If "{dir}" were replaced first, no "{dir}/" would be left
  // to find, and on Windows the expected path would keep a "/" where the program writes a
  // backslash. ConsoleText comes last and turns each "\n" into the console's line end.
  return test::ConsoleText(Replace(Replace(err, "{dir}/", dir + test::kSeparator), "{dir}", dir));
}

// An LCD file of January 2012 as `change` leaves the standard shape; its 24
// summary lines are lines 9 to 32.
std::string Lcd(const std::function<void(LcdFileShape&)>& change = {}) {
  LcdFileShape shape;
  // The default argument is an empty function, and calling one throws std::bad_function_call.
  if (change) change(shape);
  return MakeLcdText(shape);
}

std::string February(const std::function<void(LcdFileShape&)>& change = {}) {
  return Lcd([&change](LcdFileShape& shape) {
    shape.line1 = "\"FEBRUARY 2012 SPRINGFIELD IL\"";
    if (change) change(shape);
  });
}

// For runs that fill month 01 alone. The list stands twice in such a run's text, in the summary
// and in the warning; cases that also fill 02 write out their own shorter list.
const std::string kMissingMonths = "02 03 04 05 06 07 08 09 10 11 12";

class RunEndTest : public ::testing::TestWithParam<RunEndCase> {};

// The order matters: the files are made, the directory is recorded, the program runs, and the
// results are compared. The directory and all in it go when `dir` leaves scope, also after a
// failed check.
TEST_P(RunEndTest, SummaryOnStandardErrorSaysWhatAndWhere) {
  const RunEndCase& c = GetParam();
  ScopedTempDir dir;
  for (const auto& [name, bytes] : c.files()) {
    // The bytes of such an entry are not used. The directory is there to stand in the way of a
    // file that the program wants to write.
    if (name.ends_with('/')) {
      fs::create_directory(dir.file(name));
    } else {
      WriteFileBytes(dir.file(name), bytes);
    }
  }
  // Taken after the case's own files are written and before the run, so that any difference later
  // is the program's doing. It covers names and file contents, not time stamps or what lies inside
  // subdirectories.
  const auto before = Snapshot(dir.path());
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(Argument(arg, dir.text()));

  const ProgramRun run = RunKestrin(args);
  // RunKestrin gives -1 for a run ended by a signal and -2 for one killed after the time limit; no
  // case expects either, so both fail here. Standard output is shown with the failure to help find
  // the cause.
  EXPECT_EQ(run.exit_status, c.exit_status) << run.out;
  // The whole text is compared, so a warning too many, a missing line end or another order of
  // messages fails the case.
  EXPECT_EQ(run.err, Console(c.err, dir.text()));
  // A refused run touches nothing.
  if (c.exit_status == 2) {
    // Checked for status 2 alone, since a completed run does write its table and report into the
    // directory.
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunEndTest,
    ::testing::Values(
        // ---- Completed.
        RunEndCase{
            "Completed",
            [] {
              return Files{{"a.txt", Lcd()}};
            },
            kDirArgs, 0,
            "kestrin: wrote {dir}/KESTRIN.Output.CSV from 1 file(s); months filled: 01; "
            "months missing: " +
                kMissingMonths + kPlace + "; report: {dir}/KESTRIN.Report.html\n" + kPlaceWarning +
                "kestrin: warning: no data for month(s) " + kMissingMonths +
                " (rows with monthID 00, which MOVES loads with the warning \"monthID 0 is not "
                "used\"); selecting one of these months in a MOVES run is an error\n"},
        // A byte-order mark before header line 1 is passed over.
        RunEndCase{
            "ByteOrderMark",
            [] {
              return Files{{"a.txt", "\xEF\xBB\xBF" + Lcd()}};
            },
            kDirArgs, 0,
            "kestrin: wrote {dir}/KESTRIN.Output.CSV from 1 file(s); months filled: 01; "
            "months missing: " +
                kMissingMonths + kPlace + "; report: {dir}/KESTRIN.Report.html\n" + kPlaceWarning +
                "kestrin: warning: no data for month(s) " + kMissingMonths +
                " (rows with monthID 00, which MOVES loads with the warning \"monthID 0 is not "
                "used\"); selecting one of these months in a MOVES run is an error\n"},

        // Two files of one month: the later in name order fills it, and the
        // summary names both.
        RunEndCase{
            "TwoFilesOfOneMonth",
            [] {
              return Files{{"LCD_201201.txt", Lcd()},
                           {"LCD_201201_old.txt", Lcd()},
                           {"LCD_201202.txt", February()},
                           {"LCD_201202_copy.txt", February()}};
            },
            kDirArgs, 0,
            "kestrin: wrote {dir}/KESTRIN.Output.CSV from 4 file(s); months filled: 01 02; "
            "months missing: 03 04 05 06 07 08 09 10 11 12" +
                kPlace +
                "; report: {dir}/KESTRIN.Report.html\n"
                "kestrin: warning: two files of month 01: LCD_201201.txt was not used, "
                "LCD_201201_old.txt was (the later in name order); move the file that is not "
                "wanted out of {dir} and run again\n"
                "kestrin: warning: two files of month 02: LCD_201202.txt was not used, "
                "LCD_201202_copy.txt was (the later in name order); move the file that is not "
                "wanted out of {dir} and run again\n" +
                kPlaceWarning +
                "kestrin: warning: no data for month(s) 03 04 05 06 07 08 09 10 11 12 (rows "
                "with monthID 00, which MOVES loads with the warning \"monthID 0 is not "
                "used\"); selecting one of these months in a MOVES run is an error\n"},
        // A value split by a comma makes 14 values: the table is written from
        // the first 13, and the summary names the line.
        RunEndCase{
            "SummaryLineWith14Values",
            [] {
              return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                              shape.summary[4] =
                                  "5, 29.50, 15.1, 45,8, 18.9, 8.2, 72, 4.1, 300, 8.8, "
                                  "21.0, 290, 0.00";
                              shape.summary[9] = "10" + shape.summary[4].substr(1);
                            })},
                           {"b.txt", February()}};
            },
            kDirArgs, 0,
            "kestrin: wrote {dir}/KESTRIN.Output.CSV from 2 file(s); months filled: 01 02; "
            "months missing: 03 04 05 06 07 08 09 10 11 12" +
                kPlace +
                "; report: {dir}/KESTRIN.Report.html\n"
                "kestrin: warning: a.txt line 13: summary line 5 has 14 values, not 13 (and 1 "
                "more line(s)); LCD files have 13 values per summary line: a value split in two "
                "by a comma (45,8 for 45.8) moves every value after it; correct the line and "
                "run again\n" +
                kPlaceWarning +
                "kestrin: warning: no data for month(s) 03 04 05 06 07 08 09 10 11 12 (rows "
                "with monthID 00, which MOVES loads with the warning \"monthID 0 is not "
                "used\"); selecting one of these months in a MOVES run is an error\n"},
        // A value left out makes 12 values: the temperature and the humidity
        // would be read from other columns, so the run stops at the line.
        RunEndCase{"SummaryLineWith12Values",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     shape.summary[4] =
                                         "5, 29.50, 15.1, 18.9, 8.2, 72, 4.1, 300, 8.8, 21.0, "
                                         "290, 0.00";
                                   })},
                                  {"b.txt", February()}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 13: summary line 5 has 12 values, not 13; "
                   "a value left out moves the temperature (value 4) and the relative humidity "
                   "(value 7) to other columns: add the missing value (two commas in a row for an "
                   "empty one) and run again\n"},

        // ---- Refused: nothing to convert.
        RunEndCase{"NoFileAtAll", [] { return Files{}; }, kDirArgs, 2,
                   "kestrin: no .txt LCD file in {dir}\n"},
        RunEndCase{"OnlyUpperCaseTxtAndCsv",
                   [] {
                     return Files{{"NOTES.TXT", Lcd()},
                                  {"z.csv", ""},
                                  {"station.csv", ""},
                                  {"KESTRIN.Logging.CSV", "an old log\r\n"},
                                  {"KESTRIN.Output.CSV", "an old table\r\n"}};
                   },
                   kDirArgs, 2,
                   "kestrin: no .txt LCD file in {dir}; NOTES.TXT is not read: rename it to end "
                   "in lower-case \".txt\"; for an LCD CSV file run: kestrin --lcd-csv "
                   "{dir}/station.csv --zone 191530\n"},
        RunEndCase{"SeveralNamesInAnotherLetterCase",
                   [] {
                     return Files{{"b.Txt", Lcd()}, {"A.TXT", Lcd()}, {"notes.md", ""}};
                   },
                   kDirArgs, 2,
                   "kestrin: no .txt LCD file in {dir}; A.TXT and 1 more are not read: rename "
                   "them to end in lower-case \".txt\"\n"},

        // ---- Abandoned in the header pass.
        RunEndCase{"NoMonthName",
                   [] {
                     return Files{{"README.txt", "Notes about the data\r\nMore notes\r\n"}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: README.txt line 1: header line 1 names no month: its "
                   "first word \"Notes\" holds none of JANUARY to DECEMBER in capitals; is it an "
                   "LCD file?\n"},
        // The files of several months joined into one ("cat *.txt > all.txt").
        RunEndCase{"MonthsJoinedInOneFile",
                   [] {
                     return Files{{"all.txt", Lcd() + February() + Lcd([](LcdFileShape& shape) {
                                                shape.line1 = "\"MARCH 2012 SPRINGFIELD IL\"";
                                              })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: all.txt line 33: a second header line 1, \"FEBRUARY "
                   "2012 SPRINGFIELD IL\", starts another month in the body of the file; a run "
                   "reads one file per month: split the file into its months\n"},
        RunEndCase{"YearDiffersFromTheFirstFile",
                   [] {
                     return Files{{"a.txt", Lcd()}, {"b.txt", Lcd([](LcdFileShape& shape) {
                                                       shape.line1 =
                                                           "\"FEBRUARY 2013 SPRINGFIELD IL\"";
                                                     })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: b.txt line 1: year 2013 differs from 2012 in the "
                   "first file, a.txt; one run reads the files of one station and one year\n"},
        RunEndCase{"CityDiffersFromTheFirstFile",
                   [] {
                     return Files{{"a.txt", Lcd()}, {"b.txt", Lcd([](LcdFileShape& shape) {
                                                       shape.line1 =
                                                           "\"FEBRUARY 2012 SPRINGFIELD MO\"";
                                                     })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: b.txt line 1: city \"SPRINGFIELDMO\" differs from "
                   "\"SPRINGFIELDIL\" in the first file, a.txt; one run reads the files of one "
                   "station and one year\n"},
        RunEndCase{"StationDiffersFromTheFirstFile",
                   [] {
                     return Files{{"a.txt", Lcd()}, {"b.txt", February([](LcdFileShape& shape) {
                                                       shape.line4 =
                                                           "\"STATION SPRINGFIELD ABRAHAM LINCOLN "
                                                           "CAPITAL 93823\"";
                                                     })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: b.txt line 4: station 93823 differs from 93822 in the "
                   "first file, a.txt; one run reads the files of one station and one year\n"},
        RunEndCase{"YearNotAWholeNumber",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     shape.line1 = "\"JANUARY 2012X SPRINGFIELD IL\"";
                                   })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 1: the year \"2012X\" in header line 1 is "
                   "not a whole number\n"},
        RunEndCase{"YearMissingFromAnUnquotedLine1",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     shape.line1 = "JANUARY 2012 SPRINGFIELD IL";
                                   })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 1: header line 1 gives no year after the "
                   "month; lines 1 and 4 of an LCD file are in quotation marks\n"},
        RunEndCase{"StationNotAWholeNumber",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     shape.line4 =
                                         "\"STATION SPRINGFIELD ABRAHAM LINCOLN "
                                         "CAPITAL 9382Z\"";
                                   })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 4: the station number \"9382Z\" (word 6 of "
                   "header line 4) is not a whole number\n"},
        RunEndCase{"StationMissing",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     shape.line4 = "\"STATION SPRINGFIELD\"";
                                   })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 4: header line 4 has no word 6, the "
                   "station number; lines 1 and 4 of an LCD file are in quotation marks\n"},

        // ---- Abandoned in the hourly pass.
        RunEndCase{"EmptyFile",
                   [] {
                     return Files{{"a.txt", Lcd()}, {"b.txt", ""}};
                   },
                   kDirArgs, 3, "kestrin: run abandoned: b.txt: the file is empty\n"},
        RunEndCase{"OnlyAByteOrderMark",
                   [] {
                     return Files{{"a.txt", "\xEF\xBB\xBF"}};
                   },
                   kDirArgs, 3, "kestrin: run abandoned: a.txt: the file is empty\n"},
        RunEndCase{
            "TooShortForAHeaderAndTheSummary",
            [] {
              return Files{{"a.txt", Lcd([](LcdFileShape& shape) { shape.summary.resize(10); })}};
            },
            kDirArgs, 3,
            "kestrin: run abandoned: a.txt: the file has only 18 lines, too few for the "
            "header lines and the 24 lines of the hourly summary\n"},
        RunEndCase{"EmptyLineAfterTheSummary",
                   [] {
                     return Files{{"a.txt", Lcd() + "\r\n"}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 33: the file ends in an empty line; the "
                   "24th line of the hourly summary must be the last line of the file\n"},
        RunEndCase{"LineAfterTheSummary",
                   [] {
                     return Files{{"a.txt", Lcd() + "END OF DATA\r\n"}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 10: summary line 1 gives hour 2, not 1; "
                   "the last 24 lines of an LCD file are its hourly summary, hours 1 to 24 in "
                   "order\n"},
        RunEndCase{"HoursNumbered0To23",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     for (int h = 0; h < 24; ++h) {
                                       shape.summary[static_cast<std::size_t>(h)] =
                                           SummaryLine(h, "20.5", "50");
                                     }
                                   })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 9: summary line 1 gives hour 0, not 1; the "
                   "last 24 lines of an LCD file are its hourly summary, hours 1 to 24 in order\n"},
        RunEndCase{"HourRepeated",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     shape.summary[5] = SummaryLine(5, "25.5", "45");
                                   })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 14: summary line 6 gives hour 5, not 6; "
                   "the last 24 lines of an LCD file are its hourly summary, hours 1 to 24 in "
                   "order\n"},
        RunEndCase{"AprilFileCutShort",
                   [] {
                     const fs::path april = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures" /
                                            "april_cut_short" / "input" / "LCD_14933_201204.txt";
                     return Files{{"LCD_14933_201204.txt", test::ReadFileBytes(april)}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: LCD_14933_201204.txt line 702: summary line 1 gives "
                   "hour 14933, not 1; the last 24 lines of an LCD file are its hourly summary, "
                   "hours 1 to 24 in order\n"},
        RunEndCase{"TemperatureNotANumber",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     shape.summary[4] = "5,1,1,xx,1,1,80,1,1,1,1,1,1";
                                   })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 13: value 4 (the temperature) of summary "
                   "line 5 is \"xx\", not a number\n"},
        RunEndCase{"HumidityMissing",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     shape.summary[11] = "12, 1, 1, 35, 1, 1";
                                   })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 20: value 7 (the relative humidity) of "
                   "summary line 12 is missing\n"},
        RunEndCase{"HourNotAWholeNumber",
                   [] {
                     return Files{{"a.txt", Lcd([](LcdFileShape& shape) {
                                     shape.summary[23] = "24.0, 1, 1, 35, 1, 1, 80";
                                   })}};
                   },
                   kDirArgs, 3,
                   "kestrin: run abandoned: a.txt line 32: value 1 (the hour) of summary line 24 "
                   "is \"24.0\", not a whole number\n"},

        // ---- Fatal I/O errors.
        RunEndCase{"QuotedValueOver2049Characters",
                   [] {
                     std::string text = Lcd();
                     text.insert(text.find("93822,"), "\"" + std::string(2050, 'q') + "\"\r\n");
                     return Files{{"a.txt", text}};
                   },
                   kDirArgs, 4,
                   "kestrin: fatal I/O error in {dir}: a.txt line 6: a text value that starts on "
                   "this line is longer than 2049 characters\n"},
        RunEndCase{"QuotationMarkNotClosed",
                   [] {
                     std::string text = Lcd();
                     text.insert(text.find("93822,"), "'open\r\n");
                     return Files{{"a.txt", text}};
                   },
                   kDirArgs, 4,
                   "kestrin: fatal I/O error in {dir}: a.txt line 6: the quotation mark that opens "
                   "a value on this line is not closed before the end of the file\n"},
        RunEndCase{"OutputCannotBeOpened",
                   [] {
                     return Files{{"a.txt", Lcd()}, {"KESTRIN.Output.CSV/", ""}};
                   },
                   kDirArgs, 4,
                   "kestrin: fatal I/O error in {dir}: KESTRIN.Output.CSV: cannot open for "
                   "writing: " +
                       test::Expected(test::Failure::kDirectoryWritten).text + "\n"},

        // ---- The LCD CSV input.
        RunEndCase{"CsvWithoutHourlyReports",
                   [] {
                     return Files{{"x.csv",
                                   "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,"
                                   "HourlyRelativeHumidity\n"
                                   "72219013874,2021-01-01T23:59:00,SOD  ,,\n"}};
                   },
                   kCsvArgs, 3,
                   "kestrin: run abandoned: x.csv: Error: No FM-15 Report in File. Report Types "
                   "Found: SOD: 1. KESTRIN Averages Only the Routine Hourly Reports (FM-15) That "
                   "US Stations Send\n"},
        RunEndCase{"CsvHeaderOnly",
                   [] {
                     return Files{{"x.csv",
                                   "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature,"
                                   "HourlyRelativeHumidity\r\n"}};
                   },
                   kCsvArgs, 3,
                   "kestrin: run abandoned: x.csv: Error: No FM-15 Report in File. Report Types "
                   "Found: none. KESTRIN Averages Only the Routine Hourly Reports (FM-15) That US "
                   "Stations Send\n"},
        RunEndCase{"CsvCheckFailed",
                   [] {
                     return Files{{"x.csv",
                                   "STATION,DATE,REPORT_TYPE,HourlyDryBulbTemperature\n"
                                   "72219013874,2021-01-01T00:52:00,FM-15,1\n"}};
                   },
                   kCsvArgs, 3,
                   "kestrin: run abandoned: x.csv: Error: Column HourlyRelativeHumidity Not in "
                   "File Header\n"}),
    [](const ::testing::TestParamInfo<RunEndCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace kestrin
