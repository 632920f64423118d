#include "text/output_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using testing::JoinLines;
using testing::ReadFileBytes;
using testing::ScopedTempDir;
using testing::SplitLines;
using testing::WriteFileBytes;

std::string Letters(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

struct FreeTextCase {
  std::size_t length;
  std::vector<std::size_t> line_lengths;
};

class WriteFreeTextTest : public ::testing::TestWithParam<FreeTextCase> {};

TEST_P(WriteFreeTextTest, BlankThenAtMost78CharactersPerLine) {
  const FreeTextCase& c = GetParam();
  ScopedTempDir dir;
  const std::string text = Letters(c.length);
  {
    OutputFile out;
    ASSERT_TRUE(out.open_for_writing(dir.file("f"), "f", OutputFile::Flush::kEachLine).ok());
    ASSERT_TRUE(out.write_free_text(text).ok());
    ASSERT_TRUE(out.close_file().ok());
  }
  const std::vector<std::string> lines = SplitLines(ReadFileBytes(dir.file("f")));
  ASSERT_EQ(lines.size(), c.line_lengths.size());
  std::string rejoined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), c.line_lengths[i]) << "line " << i + 1;
    ASSERT_FALSE(lines[i].empty());
    EXPECT_EQ(lines[i][0], ' ');
    rejoined += lines[i].substr(1);
  }
  EXPECT_EQ(rejoined, text);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFreeTextTest,
                         ::testing::Values(FreeTextCase{0, {1}}, FreeTextCase{49, {50}},
                                           FreeTextCase{78, {79}}, FreeTextCase{79, {79, 2}},
                                           FreeTextCase{156, {79, 79}},
                                           FreeTextCase{200, {79, 79, 45}}));

TEST(OutputFileTest, FirstLineDropsTheOldContentOfALongerFile) {
  ScopedTempDir dir;
  std::vector<std::string> old_lines(300, "an old line of an earlier and longer run");
  WriteFileBytes(dir.file("out.csv"), JoinLines(old_lines));
  std::vector<std::string> new_lines;
  for (int i = 1; i <= 289; ++i) new_lines.push_back("row " + std::to_string(i));
  OutputFile out;
  ASSERT_TRUE(
      out.open_for_writing(dir.file("out.csv"), "out.csv", OutputFile::Flush::kWhenFull).ok());
  for (const std::string& line : new_lines) ASSERT_TRUE(out.write_line(line).ok());
  ASSERT_TRUE(out.close_file().ok());
  EXPECT_EQ(ReadFileBytes(dir.file("out.csv")), JoinLines(new_lines));
}

TEST(OutputFileTest, FileThatReceivesNoLineKeepsItsContent) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("log.csv"), "old log\r\nkept\r\n");
  OutputFile out;
  ASSERT_TRUE(
      out.open_for_writing(dir.file("log.csv"), "log.csv", OutputFile::Flush::kEachLine).ok());
  ASSERT_TRUE(out.close_file().ok());
  EXPECT_EQ(ReadFileBytes(dir.file("log.csv")), "old log\r\nkept\r\n");
}

TEST(OutputFileTest, MissingFileIsCreatedEmpty) {
  ScopedTempDir dir;
  OutputFile out;
  ASSERT_TRUE(
      out.open_for_writing(dir.file("new.csv"), "new.csv", OutputFile::Flush::kEachLine).ok());
  ASSERT_TRUE(out.close_file().ok());
  EXPECT_EQ(ReadFileBytes(dir.file("new.csv")), "");
}

TEST(OutputFileTest, EachLineFlushReachesTheFileBeforeClose) {
  ScopedTempDir dir;
  OutputFile out;
  ASSERT_TRUE(out.open_for_writing(dir.file("log"), "log", OutputFile::Flush::kEachLine).ok());
  ASSERT_TRUE(out.write_line("first").ok());
  ASSERT_TRUE(out.write_free_text("second").ok());
  // Read while still open: a run that ends early keeps what it wrote.
  EXPECT_EQ(ReadFileBytes(dir.file("log")), "first\r\n second\r\n");
}

TEST(OutputFileTest, AttachedConsoleUsesItsOwnLineEnd) {
  testing::CapturedConsole captured;
  ASSERT_TRUE(captured.console.write_line("File: x").ok());
  ASSERT_TRUE(captured.console.write_free_text("Out of memory").ok());
  EXPECT_EQ(captured.text(), "File: x\n Out of memory\n");
}

TEST(OutputFileTest, OpenFailuresNameTheFile) {
  ScopedTempDir dir;
  OutputFile out;
  Status s = out.open_for_writing(dir.file("no/such/dir/out.csv"), "out.csv",
                                  OutputFile::Flush::kEachLine);
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "out.csv");
  EXPECT_NE(s.ToString().find("out.csv: cannot open for writing"), std::string::npos)
      << s.ToString();

  std::filesystem::create_directory(dir.file("KESTRIN.Output.CSV"));
  s = out.open_for_writing(dir.file("KESTRIN.Output.CSV"), "KESTRIN.Output.CSV",
                           OutputFile::Flush::kEachLine);
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "KESTRIN.Output.CSV");
}

TEST(OutputFileTest, WriteFailureIsAnIoErrorOfThatFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  OutputFile out;
  ASSERT_TRUE(out.open_for_writing("/dev/full", "full.csv", OutputFile::Flush::kEachLine).ok());
  const Status s = out.write_line("a line");
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "full.csv");
  EXPECT_NE(s.what().find("write failed"), std::string::npos) << s.what();
}

TEST(OutputFileTest, BufferedWriteFailureShowsAtClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  OutputFile out;
  ASSERT_TRUE(out.open_for_writing("/dev/full", "out.csv", OutputFile::Flush::kWhenFull).ok());
  ASSERT_TRUE(out.write_line("a line").ok());
  const Status s = out.close_file();
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "out.csv");
}

}  // namespace
}  // namespace kestrin
