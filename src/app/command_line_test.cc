// The command line: what each argument list asks for, and the one-line
// refusal of one that does not fit.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {
namespace {

using Action = CommandLine::Action;

// One argument list and what must come of it. The views in `args` are of string literals, so the
// cases can outlive the statement that builds them.
struct CommandCase {
  std::vector<std::string_view> args;
  Action action;
  // Also filled in for refused lists: what was read before the refusal is kept, so this field and
  // `zone` show how far the reading came.
  std::string lcd_dir;
  std::string zone;
  // Empty for the lists that are accepted or ask for help or version, which proves that no stray
  // message is left in the result.
  std::string error;
};

// GoogleTest runs the instantiated cases under the suite name "Cases/CommandLineTest". The plain
// TEST further down shares the second half of that name but does not use this class.
class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

// Compares the fields that CommandCase has; `start_path` and the CSV options are left to the tests
// below.
TEST_P(CommandLineTest, Parse) {
  const CommandCase& c = GetParam();
  const CommandLine command = ParseCommandLine(c.args);
  EXPECT_EQ(command.action, c.action);
  EXPECT_EQ(command.lcd_dir, c.lcd_dir);
  EXPECT_EQ(command.zone_text, c.zone);
  EXPECT_EQ(command.error, c.error);
}

// The kept values pin the order of the checks. In "--lcd-dir a --lcd-dir b --zone 261620" the
// reading ends at the second "--lcd-dir", so the directory is "a" and the zone is empty; in
// "--zone 261620 lcd" the zone is read before the stray path.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandCase{{}, Action::kDialog, "", "", ""},
        CommandCase{{"--help"}, Action::kHelp, "", "", ""},
        CommandCase{{"-h"}, Action::kHelp, "", "", ""},
        CommandCase{{"--version"}, Action::kVersion, "", "", ""},
        CommandCase{{"--lcd-dir", "lcd", "--zone", "261620"}, Action::kBatch, "lcd", "261620", ""},
        CommandCase{{"--zone=10010", "--lcd-dir=/data/lcd files"},
                    Action::kBatch,
                    "/data/lcd files",
                    "10010",
                    ""},
        // The zone is checked when the run starts, not here.
        CommandCase{{"--lcd-dir", "lcd", "--zone", "12a45"}, Action::kBatch, "lcd", "12a45", ""},
        CommandCase{{"--lcd-dir", "lcd", "--zone", "1", "--help"}, Action::kHelp, "lcd", "1", ""},
        CommandCase{{"--bogus"}, Action::kUsageError, "", "", "unknown argument '--bogus'"},
        // A path alone opens the dialog on it (below); among options it is
        // no argument of theirs.
        CommandCase{
            {"lcd", "--zone", "261620"}, Action::kUsageError, "", "", "unknown argument 'lcd'"},
        CommandCase{{"--zone", "261620", "lcd"},
                    Action::kUsageError,
                    "",
                    "261620",
                    "unknown argument 'lcd'"},
        CommandCase{{"--lcd-dir"},
                    Action::kUsageError,
                    "",
                    "",
                    "--lcd-dir needs a directory: --lcd-dir DIR"},
        // An option where the value should be: the value was left out.
        CommandCase{{"--lcd-dir", "--zone", "191530"},
                    Action::kUsageError,
                    "",
                    "",
                    "--lcd-dir needs a directory: --lcd-dir DIR"},
        CommandCase{{"--lcd-dir", "lcd", "--zone", "--lcd-csv=x.csv"},
                    Action::kUsageError,
                    "lcd",
                    "",
                    "--zone needs a zone: --zone ZONE"},
        CommandCase{{"--lcd-csv", "--units", "F"},
                    Action::kUsageError,
                    "",
                    "",
                    "--lcd-csv needs a file: --lcd-csv FILE"},
        // "--help" and "--version" win wherever they stand: after an
        // argument that does not fit, and where a value should be.
        CommandCase{{"--bogus", "--help"}, Action::kHelp, "", "", ""},
        CommandCase{{"--lcd-dir", "--help"}, Action::kHelp, "", "", ""},
        CommandCase{{"--zone", "191530", "--lcd-dir", "-h"}, Action::kHelp, "", "191530", ""},
        CommandCase{
            {"--lcd-dir", "a", "--lcd-dir", "b", "--version"}, Action::kVersion, "a", "", ""},
        CommandCase{{"lcd", "--version", "--help"}, Action::kVersion, "", "", ""},
        CommandCase{
            {"--lcd-dir", "lcd"}, Action::kUsageError, "lcd", "", "--zone ZONE is required"},
        CommandCase{{"--zone", "261620"},
                    Action::kUsageError,
                    "",
                    "261620",
                    "--lcd-dir DIR or --lcd-csv FILE is required"},
        CommandCase{{"--lcd-dir", "a", "--lcd-dir", "b", "--zone", "261620"},
                    Action::kUsageError,
                    "a",
                    "",
                    "--lcd-dir given twice"},
        CommandCase{{"--lcd-dir", "a", "--zone", "261620", "--zone", "261620"},
                    Action::kUsageError,
                    "a",
                    "261620",
                    "--zone given twice"}));

TEST(CommandLineTest, PathsAloneOpenTheDialogOnThem) {
  // As Explorer passes the files or the folder dropped on the program, and
  // as the desktop entry's %F does; the dialog's start chooses among them.
  struct Case {
    std::vector<std::string_view> args;
    Action action;
    std::vector<std::string> start_paths;
  };
  const Case cases[] = {
      {{}, Action::kDialog, {}},
      {{"lcd"}, Action::kDialog, {"lcd"}},
      {{"C:\\LCD\\atlanta 2020.csv"}, Action::kDialog, {"C:\\LCD\\atlanta 2020.csv"}},
      {{"/home/user/LCD/lincoln.CSV"}, Action::kDialog, {"/home/user/LCD/lincoln.CSV"}},
      {{"does-not-exist"}, Action::kDialog, {"does-not-exist"}},
      {{"a.csv", "b.csv"}, Action::kDialog, {"a.csv", "b.csv"}},
      {{"lcd/LCD_201201.txt", "lcd/LCD_201202.txt", "lcd/LCD_201203.txt"},
       Action::kDialog,
       {"lcd/LCD_201201.txt", "lcd/LCD_201202.txt", "lcd/LCD_201203.txt"}},
      {{""}, Action::kUsageError, {}},
      {{"a.txt", ""}, Action::kUsageError, {}},
      {{"a.txt", "-h"}, Action::kHelp, {}},
      {{"--lcd-csv", "a.csv"}, Action::kUsageError, {}},
  };
  for (const Case& c : cases) {
    const CommandLine command = ParseCommandLine(c.args);
    const std::string first = c.args.empty() ? "" : std::string(c.args[0]);
    EXPECT_EQ(command.action, c.action) << first << " (" << c.args.size() << " args)";
    EXPECT_EQ(command.start_paths, c.start_paths) << first << " (" << c.args.size() << " args)";
  }
}

TEST(CommandLineTest, EmptyPathOptionsAreRefused) {
  // An empty --out-dir, taken as none, would put the files beside the input
  // without a word; an empty input would be "not found" with no name.
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--lcd-dir", "lcd", "--zone", "191530", "--out-dir", ""},
       "--out-dir must name a directory, not ''"},
      {{"--out-dir=", "--lcd-csv", "x.csv", "--zone", "191530"},
       "--out-dir must name a directory, not ''"},
      {{"--lcd-dir", "", "--zone", "191530"}, "--lcd-dir must name a directory, not ''"},
      {{"--lcd-dir=", "--zone", "191530"}, "--lcd-dir must name a directory, not ''"},
      {{"--lcd-csv", "a.csv", "--lcd-csv", "", "--zone", "191530"},
       "--lcd-csv must name a file or a directory, not ''"},
  };
  for (const Case& c : cases) {
    const CommandLine command = ParseCommandLine(c.args);
    EXPECT_EQ(command.action, Action::kUsageError) << c.error;
    EXPECT_EQ(command.error, c.error);
  }
}

// Lets the tests write a braced list: the vector parameter holds it for the length of the call and
// converts to the span that ParseCommandLine takes.
CommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(CsvBatchCommandLineTest, ReadsTheCsvOptions) {
  CommandLine c = Parse({"--lcd-csv", "a/b.csv", "--zone", "131210"});
  // Stops the test when the list was refused and prints the parser's reason, which says more than
  // the wrong fields would.
  ASSERT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
  EXPECT_EQ(c.lcd_csv, std::vector<std::string>{"a/b.csv"});
  EXPECT_EQ(c.zone_text, "131210");
  // The three options not given keep their defaults; 75 and 0 are also the numbers that the help
  // text promises.
  EXPECT_EQ(c.csv_options.units, TemperatureUnits::kUnknown);
  EXPECT_EQ(c.csv_options.min_coverage_percent, 75);
  EXPECT_EQ(c.csv_options.fill_gaps, 0);

  // The full accepted range; 4 is refused in the next test.
  for (const char* hours : {"0", "1", "2", "3"}) {
    c = Parse({"--lcd-csv", "x.csv", "--fill-gaps", hours, "--zone", "131210"});
    ASSERT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
    // Turns the digit into its number: for "2", '2' - '0' is 2.
    EXPECT_EQ(c.csv_options.fill_gaps, hours[0] - '0');
  }

  // Mixes both ways of giving a value and puts the input last. The coverage 0 is the lower limit,
  // and since it differs from the default 75 it shows that the value was really stored.
  c = Parse({"--units=c", "--min-coverage", "0", "--zone=131210", "--lcd-csv=x.csv"});
  ASSERT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
  EXPECT_EQ(c.csv_options.units, TemperatureUnits::kCelsius);
  EXPECT_EQ(c.csv_options.min_coverage_percent, 0);

  // The other end of the range: 100 is the one accepted coverage above 99 and needs all three
  // digits.
  c = Parse({"--lcd-csv", "x.csv", "--zone", "131210", "--units", "F", "--min-coverage=100"});
  ASSERT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
  EXPECT_EQ(c.csv_options.units, TemperatureUnits::kFahrenheit);
  EXPECT_EQ(c.csv_options.min_coverage_percent, 100);

  // One --lcd-csv for each file, in the order given.
  c = Parse(
      {"--lcd-csv", "b/2.csv", "--zone", "131210", "--lcd-csv=a/1.csv", "--lcd-csv", "2.csv"});
  ASSERT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
  // The files are deliberately not in alphabetical order, so a parser that sorted them would fail
  // here.
  EXPECT_EQ(c.lcd_csv, (std::vector<std::string>{"b/2.csv", "a/1.csv", "2.csv"}));

  // The directory mode is as it was.
  c = Parse({"--lcd-dir", "d", "--zone", "131210"});
  EXPECT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
  // Empty stands for "the input's directory", not for the current one.
  EXPECT_EQ(c.out_dir, "");

  // --out-dir goes with both inputs, and --help lists it.
  for (const std::string_view input : {"--lcd-dir", "--lcd-csv"}) {
    // "x" serves as a directory and as a file name, since the parser does not look at the disk.
    c = Parse({input, "x", "--zone", "131210", "--out-dir", "z1"});
    ASSERT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
    EXPECT_EQ(c.out_dir, "z1");
  }
  // The line break and the two spaces find the option's own entry in the list, not the "[--out-dir
  // OUT]" of the usage lines at the top.
  EXPECT_NE(UsageText().find("\n  --out-dir OUT "), std::string_view::npos);
}

TEST(CommandLineTest, HelpNamesTheFilesARunWritesAndHowTheyGoInPlace) {
  // The words run over lines of the text: compared with its line ends as
  // blanks.
  std::string help(UsageText());
  for (char& c : help) {
    if (c == '\n') c = ' ';
  }
  for (const std::string_view words :
       {"KESTRIN.Output.CSV (the MOVES", "KESTRIN.Logging.CSV (the run log)",
        "KESTRIN.Report.html (the QA report)",
        "The three are put in place together once all three are complete",
        "a run that fails leaves the previous three", "puts its log in place, which says why",
        "The lock is the file KESTRIN.Lock"}) {
    EXPECT_NE(help.find(words), std::string::npos) << words;
  }
}

// Each list must give kUsageError with exactly this text, so a reworded message has to be changed
// here too.
TEST(CsvBatchCommandLineTest, RefusesWhatDoesNotFit) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  // Close cases take different paths. "7.5" has three characters, so it passes the length limit
  // and fails on the point. "-1" is no option name, so it is taken as the value and refused as a
  // number. An empty string is a value that was given and gets the range message, while no
  // argument at all gets "needs".
  const Case cases[] = {
      {{"--lcd-csv", "x.csv", "--lcd-dir", "d", "--zone", "131210"},
       "--lcd-dir and --lcd-csv exclude each other"},
      {{"--zone", "131210"}, "--lcd-dir DIR or --lcd-csv FILE is required"},
      {{"--lcd-csv", "x.csv"}, "--zone ZONE is required"},
      // --lcd-csv alone may be repeated (one for each file).
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--zone=131210"}, "--zone given twice"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--units", "K"},
       "--units must be F or C, not 'K'"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--units", "F", "--units", "C"},
       "--units given twice"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--min-coverage", "101"},
       "--min-coverage must be a whole number from 0 to 100, not '101'"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--min-coverage", "7.5"},
       "--min-coverage must be a whole number from 0 to 100, not '7.5'"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--min-coverage", ""},
       "--min-coverage must be a whole number from 0 to 100, not ''"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--min-coverage"},
       "--min-coverage needs a percentage: --min-coverage PCT"},
      {{"--lcd-csv", "x.csv", "--units", "--zone", "131210"}, "--units needs F or C: --units F|C"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--fill-gaps"},
       "--fill-gaps needs a number of hours: --fill-gaps N"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--fill-gaps", "4"},
       "--fill-gaps must be a whole number from 0 to 3, not '4'"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--fill-gaps=01"},
       "--fill-gaps must be a whole number from 0 to 3, not '01'"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--fill-gaps", "-1"},
       "--fill-gaps must be a whole number from 0 to 3, not '-1'"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--fill-gaps", ""},
       "--fill-gaps must be a whole number from 0 to 3, not ''"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--fill-gaps", "1", "--fill-gaps=2"},
       "--fill-gaps given twice"},
      {{"--lcd-dir", "d", "--zone", "131210", "--out-dir", "a", "--out-dir=b"},
       "--out-dir given twice"},
      {{"--lcd-csv", "x.csv", "--zone", "131210", "--out-dir"},
       "--out-dir needs a directory: --out-dir OUT"},
      {{"--lcd-dir", "d", "--zone", "131210", "--units", "F"},
       "--units, --min-coverage and --fill-gaps go with --lcd-csv only"},
      {{"--lcd-dir", "d", "--zone", "131210", "--min-coverage", "50"},
       "--units, --min-coverage and --fill-gaps go with --lcd-csv only"},
      {{"--lcd-dir", "d", "--zone", "131210", "--fill-gaps", "1"},
       "--units, --min-coverage and --fill-gaps go with --lcd-csv only"},
  };
  for (const Case& c : cases) {
    const CommandLine command = Parse(c.args);
    // The expected message names the case when the action is wrong.
    EXPECT_EQ(command.action, CommandLine::Action::kUsageError) << c.error;
    EXPECT_EQ(command.error, c.error);
  }
}

TEST(AreaCommandLineTest, ReadsTheAreaOptions) {
  CommandLine c = Parse({"--lcd-csv", "downloads", "--zones", "131210,130630"});
  ASSERT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
  EXPECT_TRUE(c.area());
  EXPECT_EQ(c.zones, "131210,130630");
  EXPECT_EQ(c.max_distance_km, 50);

  c = Parse({"--lcd-csv", "a.csv", "--lcd-csv", "b", "--state=ga", "--max-distance", "12.5",
             "--min-coverage", "60", "--out-dir", "out"});
  ASSERT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
  EXPECT_EQ(c.state, "GA");
  EXPECT_EQ(c.max_distance_km, 12.5);
  EXPECT_EQ(c.lcd_csv, (std::vector<std::string>{"a.csv", "b"}));
  EXPECT_EQ(c.csv_options.min_coverage_percent, 60);
  EXPECT_EQ(c.out_dir, "out");

  c = Parse({"--lcd-csv", "d", "--zones", "area.txt", "--max-distance=0"});
  ASSERT_EQ(c.action, CommandLine::Action::kBatch) << c.error;
  EXPECT_EQ(c.max_distance_km, 0);
  EXPECT_FALSE(Parse({"--lcd-csv", "d", "--zone", "131210"}).area());

  for (const std::string_view word :
       {"\n  --zones LIST|FILE ", "\n  --state XX ", "\n  --max-distance KM ", "6 an area run",
        "KESTRIN.Area.html", "for an area: no county\ngot a table"}) {
    EXPECT_NE(UsageText().find(word), std::string_view::npos) << word;
  }
}

TEST(AreaCommandLineTest, RefusesWhatDoesNotFit) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--lcd-csv", "d", "--zones", "131210", "--state", "GA"},
       "--zones and --state exclude each other"},
      {{"--lcd-csv", "d", "--zones", "131210", "--zone", "131210"},
       "--zone and --zones or --state exclude each other"},
      {{"--lcd-dir", "d", "--state", "NE"}, "--zones and --state go with --lcd-csv only"},
      {{"--lcd-csv", "d", "--zone", "131210", "--max-distance", "10"},
       "--max-distance goes with --zones or --state only"},
      {{"--lcd-csv", "d", "--state", "XX"},
       "--state: 'XX' is no state's two-letter postal code (GA, NE, DC)"},
      {{"--lcd-csv", "d", "--state", "Georgia"},
       "--state: 'Georgia' is no state's two-letter postal code (GA, NE, DC)"},
      {{"--lcd-csv", "d", "--state", ""},
       "--state: '' is no state's two-letter postal code (GA, NE, DC)"},
      {{"--lcd-csv", "d", "--zones", ""}, "--zones must name zones or a file of zones, not ''"},
      {{"--lcd-csv", "d", "--zones"}, "--zones needs zones: --zones LIST|FILE"},
      {{"--lcd-csv", "d", "--zones", "131210", "--zones", "130630"}, "--zones given twice"},
      {{"--lcd-csv", "d", "--state", "GA", "--max-distance", "-5"},
       "--max-distance must be a number of kilometres from 0 to 1000, not '-5'"},
      {{"--lcd-csv", "d", "--state", "GA", "--max-distance", "50km"},
       "--max-distance must be a number of kilometres from 0 to 1000, not '50km'"},
      {{"--lcd-csv", "d", "--state", "GA", "--max-distance", "1000.5"},
       "--max-distance must be a number of kilometres from 0 to 1000, not '1000.5'"},
  };
  for (const Case& c : cases) {
    const CommandLine command = Parse(c.args);
    EXPECT_EQ(command.action, CommandLine::Action::kUsageError) << c.error;
    EXPECT_EQ(command.error, c.error);
  }
}

TEST(ZoneListTest, ReadsListsAndFilesOfZones) {
  struct Case {
    std::string_view text;
    std::string_view file;  // empty: a comma list
    std::vector<std::int32_t> fips;
    std::string error;
  };
  const Case cases[] = {
      {"131210,130630, 130890", "", {13121, 13063, 13089}, ""},
      // A FIPS code with a leading zero in place of the zone's final one.
      {"031109", "", {}, "--zones: 031109 names no county"},
      {"311090,010010", "", {31109, 1001}, ""},
      {"131210,13063", "", {}, "--zones: '13063' is not a zone of six digits"},
      {"131210,,130630", "", {}, "--zones: '' is not a zone of six digits"},
      {"1312100", "", {}, "--zones: '1312100' is not a zone of six digits"},
      {"999990", "", {}, "--zones: 999990 names no county"},
      {"131211", "", {}, "--zones: 131211 names no county"},
      {"131210,130630,131210", "", {}, "--zones: 131210 is given twice (Fulton County, GA)"},
      {"# Atlanta\n131210  # Fulton\n\n130630\r\n", "area.txt", {13121, 13063}, ""},
      {"131210\n\n13063x\n", "area.txt", {}, "--zones file area.txt line 3: '13063x' is not"},
      {"131210\n131210\n", "area.txt", {}, "--zones file area.txt line 2: 131210 is given twice"},
      {"# nothing\n\n", "area.txt", {}, "--zones file area.txt names no zone"},
  };
  for (const Case& c : cases) {
    std::vector<const County*> counties;
    const std::string error = ParseZones(c.text, c.file, &counties);
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.text;
      std::vector<std::int32_t> fips;
      for (const County* county : counties) fips.push_back(county->fips);
      EXPECT_EQ(fips, c.fips) << c.text;
    } else {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
  }
  // The list form is told from a file name by its characters alone.
  EXPECT_TRUE(IsZoneList("131210, 130630"));
  EXPECT_FALSE(IsZoneList("area.txt"));
  EXPECT_FALSE(IsZoneList("zones/131210"));
}

}  // namespace
}  // namespace kestrin
