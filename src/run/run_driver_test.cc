#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lcd/lcd_ascii_input.h"
#include "platform/path_rules.h"
#include "run/run_place.h"
#include "test_util.h"

namespace kestrin {
namespace {

using test::LcdFileShape;
using test::MakeLcdText;
using test::ReadFileBytes;
using test::ScopedTempDir;
using test::Snapshot;
using test::SplitLines;
using test::StandardSummary;
using test::WriteFileBytes;

const std::string kHeader = " monthID, zoneID, hourID, temperature, relHumidity";
// A row that no report has filled: month and hour stay 00, while the zone is the one the fixture
// sets. The uneven spaces are part of the compared text.
const std::string kEmptyRow = "00, 191530,00, 0.0,  0.";

class RunDriverTest : public ::testing::Test {
 protected:
  // The zone must be in the table before RunConversion is called. display_directory stays empty,
  // so a failure of the output or the log names the bare file.
  RunDriverTest() {
    ctx_->directory = dir_.directory();
    SetZone(ctx_->table, 191530);
  }

  // With `listed` false only the bytes are written, which replaces the content of a file already
  // listed without having it read twice.
  void AddFile(const std::string& name, const std::string& bytes, bool listed = true) {
    WriteFileBytes(dir_.file(name), bytes);
    if (listed) List(name);
  }
  void List(const std::string& name) {
    // Fills the slot at `count` and then moves on, so names keep the order of the calls. The file
    // itself need not exist.
    files_->names[static_cast<std::size_t>(files_->count++)].store(name);
  }
  std::string Month(int month, int base) {
    // Only months 1 to 3 have a name here, so `month` must stay in that range.
    static const char* const kNames[] = {"JANUARY", "FEBRUARY", "MARCH"};
    LcdFileShape shape;
    shape.line1 = "\"" + std::string(kNames[month - 1]) + " 2012 SPRINGFIELD IL\"";
    shape.summary = StandardSummary(base);
    return MakeLcdText(shape);
  }
  Status Run() {
    // Each run gets a new reader but shares the context and the listing, so a second Run in one
    // test meets whatever the first left in the context.
    const auto input = std::make_unique<LcdAsciiInput>(ctx_->file_system, ctx_->directory, *files_);
    return RunConversion(*ctx_, *input, console_.console);
  }
  std::string Output() { return ReadFileBytes(dir_.file("KESTRIN.Output.CSV")); }
  std::vector<std::string> LogLines() {
    return SplitLines(ReadFileBytes(dir_.file("KESTRIN.Logging.CSV")));
  }

  // Declared first and so destroyed last: the context with its two files is gone before the
  // directory object is.
  ScopedTempDir dir_;
  std::unique_ptr<RunContext> ctx_ = std::make_unique<RunContext>(SystemFileSystem());
  std::unique_ptr<LcdFileTable> files_ = std::make_unique<LcdFileTable>();  // the listing
  test::CapturedConsole console_;
};

// The 27 log lines of a file that passes.
std::vector<std::string> FileRecords(const std::string& name, int base) {
  // The name is padded with spaces to a width of 255. These three records and the summary lines,
  // each logged behind one space, make up the 27.
  std::vector<std::string> lines = {"Reading File: " + name + std::string(255 - name.size(), ' '),
                                    " UNEDITED", " HOURLY_OBSERVATIONS_TABLE"};
  for (const std::string& line : StandardSummary(base)) lines.push_back(" " + line);
  return lines;
}

// Only the temperature depends on `base`: Row(3, 2, 30) is "03, 191530,02,32.5, 42.", and the
// humidity is always 40 plus the hour. It is therefore the temperature that tells two files of one
// month apart.
std::string Row(int month, int hour, int base) {
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(month) + ", 191530," + two(hour) + "," + std::to_string(base + hour) + ".5, " +
         std::to_string(40 + hour) + ".";
}

TEST_F(RunDriverTest, NoFilesGivesTheInitialTableAndLeavesTheLogAlone) {
  WriteFileBytes(dir_.file("KESTRIN.Logging.CSV"), "an old log\r\n");
  ASSERT_TRUE(Run().ok());
  // Twelve months of 24 hours make 288 rows; the header brings the file to 289 lines.
  const std::vector<std::string> rows(288, kEmptyRow);
  std::vector<std::string> want = {kHeader};
  want.insert(want.end(), rows.begin(), rows.end());
  EXPECT_EQ(SplitLines(Output()), want);
  EXPECT_EQ(ReadFileBytes(dir_.file("KESTRIN.Logging.CSV")), "an old log\r\n");
}

TEST_F(RunDriverTest, NewLogStaysEmptyWithoutFiles) {
  ASSERT_TRUE(Run().ok());
  EXPECT_EQ(ReadFileBytes(dir_.file("KESTRIN.Logging.CSV")), "");
  EXPECT_EQ(SplitLines(Output()).size(), 289u);
}

TEST_F(RunDriverTest, FilesAreReadInTableOrderAndTheLaterOfOneMonthWins) {
  // The table order, not the names, decides: b.txt first, a.txt later.
  AddFile("b.txt", Month(1, 10));
  AddFile("c.txt", Month(3, 30));
  AddFile("a.txt", Month(1, 50));
  ASSERT_TRUE(Run().ok());

  std::vector<std::string> log = FileRecords("b.txt", 10);
  for (const auto& [name, base] : {std::pair{"c.txt", 30}, std::pair{"a.txt", 50}}) {
    const std::vector<std::string> more = FileRecords(name, base);
    log.insert(log.end(), more.begin(), more.end());
  }
  // Once every file is read, the warning of the month read twice.
  log.push_back(
      "Warning: two files of month 01: b.txt was not used, a.txt was (the later in name "
      "order); move the file that is not wanted out of " +
      std::string(WithoutFinalSeparator(ctx_->directory)) + " and run again");
  // The run's records of the zone and the station end the log.
  const std::vector<std::string> place = PlaceLogRecords(ctx_->place);
  ASSERT_EQ(place.size(), 4u);
  EXPECT_EQ(place[0], "Zone 191530 = Polk County, IA");
  log.insert(log.end(), place.begin(), place.end());
  EXPECT_EQ(LogLines(), log);

  const std::vector<std::string> out = SplitLines(Output());
  ASSERT_EQ(out.size(), 289u);
  for (int h = 1; h <= 24; ++h) {
    EXPECT_EQ(out[static_cast<std::size_t>(h)], Row(1, h, 50));
    EXPECT_EQ(out[static_cast<std::size_t>(24 + h)], kEmptyRow);
    EXPECT_EQ(out[static_cast<std::size_t>(48 + h)], Row(3, h, 30));
  }
  EXPECT_EQ(console_.text(), "");
}

TEST_F(RunDriverTest, MissingFileIsAnIoErrorAfterTheRecordsOfTheFilesBeforeIt) {
  WriteFileBytes(dir_.file("KESTRIN.Output.CSV"), "old output\r\n");
  AddFile("a.txt", Month(1, 10));
  List("gone.txt");
  AddFile("c.txt", Month(2, 20));
  // Taken before the run, so a temporary file left behind would show up as a difference.
  const auto before = Snapshot(dir_.path());

  const Status s = Run();
  ASSERT_TRUE(s.io_error()) << s.ToString();
  EXPECT_EQ(s.file(), "gone.txt");
  // No ReadingFileRecord for the file that could not be opened.
  EXPECT_EQ(LogLines(), FileRecords("a.txt", 10));
  // The run had already read a.txt into the table, but a failed run discards its output, so none
  // of that reaches the file.
  EXPECT_EQ(Output(), "old output\r\n");
  // Nothing else appeared or changed in the directory but the log.
  auto after = Snapshot(dir_.path());
  // The log is new in this directory, so it is removed from the later snapshot only.
  std::erase_if(after, [](const auto& item) { return item.first == "KESTRIN.Logging.CSV"; });
  EXPECT_EQ(after, before);
}

TEST_F(RunDriverTest, AbandonedRunReadsNoLaterFileAndKeepsTheOldOutput) {
  WriteFileBytes(dir_.file("KESTRIN.Output.CSV"), "old output\r\n");
  AddFile("a.txt", Month(1, 10));
  LcdFileShape other;
  other.line1 = "\"FEBRUARY 2012 SPRINGFIELD IL\"";
  other.line4 = "\"STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL 14933\"";
  AddFile("b.txt", MakeLcdText(other));
  List("gone.txt");  // opening it would be an I/O error

  EXPECT_TRUE(Run().abandoned());
  std::vector<std::string> log = FileRecords("a.txt", 10);
  log.push_back("Reading File: b.txt" + std::string(250, ' '));
  log.push_back(" UNEDITED");
  log.push_back(" HOURLY_OBSERVATIONS_TABLE");
  log.push_back("Error: >1 WBAN Stations in Run 14933 93822. Only One Station Allowed");
  const std::string error = log.back();
  // A run abandoned for its data still places what it read.
  const std::vector<std::string> place = PlaceLogRecords(ctx_->place);
  ASSERT_FALSE(place.empty());
  EXPECT_EQ(place[0], "Zone 191530 = Polk County, IA");
  log.insert(log.end(), place.begin(), place.end());
  EXPECT_EQ(LogLines(), log);
  EXPECT_EQ(Output(), "old output\r\n");
  // The run's failure names both files and the line of b.txt.
  EXPECT_EQ(ctx_->failure.summary,
            "b.txt line 4: station 14933 differs from 93822 in the first file, a.txt; one run "
            "reads the files of one station and one year");
  EXPECT_EQ(ctx_->failure.log_lines, std::vector<std::string>{error});
}

TEST_F(RunDriverTest, EachRunStartsWithoutAFailure) {
  // A context used for a second run says nothing of the first one's end.
  LcdFileShape bad;
  bad.line1 = "\"Month 2012 SPRINGFIELD IL\"";
  AddFile("a.txt", MakeLcdText(bad));
  EXPECT_TRUE(Run().abandoned());
  EXPECT_EQ(ctx_->failure.summary,
            "a.txt line 1: header line 1 names no month: its first word \"Month\" holds none of "
            "JANUARY to DECEMBER in capitals; is it an LCD file?");
  EXPECT_EQ(ctx_->failure.console_lines.size(), 4u);
  AddFile("a.txt", Month(1, 10), false);
  ASSERT_TRUE(Run().ok());
  EXPECT_TRUE(ctx_->failure.summary.empty());
  EXPECT_TRUE(ctx_->failure.console_lines.empty());
  EXPECT_TRUE(ctx_->failure.log_lines.empty());
}

TEST_F(RunDriverTest, AbandonedRunLeavesANewOutputEmpty) {
  LcdFileShape bad;
  bad.line1 = "\"Month 2012 SPRINGFIELD IL\"";
  AddFile("a.txt", MakeLcdText(bad));
  EXPECT_TRUE(Run().abandoned());
  EXPECT_EQ(Output(), "");
  // The ReadingFileRecord and the report, then the zone, the station that
  // could not be placed and the pressure.
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[4], "Zone 191530 = Polk County, IA");
  EXPECT_TRUE(log[5].starts_with("Station: cannot be placed")) << log[5];
  EXPECT_EQ(SplitLines(console_.text(), "\n").size(), 4u);
}

TEST_F(RunDriverTest, UnopenableOutputIsAnIoErrorOfThatFile) {
  // A directory under the output's name makes the opening fail, so the run ends before a.txt is
  // read.
  std::filesystem::create_directory(dir_.file("KESTRIN.Output.CSV"));
  AddFile("a.txt", Month(1, 10));
  const Status s = Run();
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "KESTRIN.Output.CSV");
  // The log is opened after the output: it was never created.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("KESTRIN.Logging.CSV")));
}

TEST_F(RunDriverTest, UnopenableLogIsAnIoErrorOfThatFile) {
  // The output is already open when the log fails, so this covers dropping a table that was begun:
  // the old content must survive.
  std::filesystem::create_directory(dir_.file("KESTRIN.Logging.CSV"));
  WriteFileBytes(dir_.file("KESTRIN.Output.CSV"), "old output\r\n");
  AddFile("a.txt", Month(1, 10));
  const Status s = Run();
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "KESTRIN.Logging.CSV");
  EXPECT_EQ(Output(), "old output\r\n");
}

TEST_F(RunDriverTest, LcdNameThatIsADirectoryIsAnIoError) {
  // Unlike a missing file, this name exists in the directory, yet it must end in the same kind of
  // error.
  std::filesystem::create_directory(dir_.file("x.txt"));
  List("x.txt");
  const Status s = Run();
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "x.txt");
}

}  // namespace
}  // namespace kestrin
