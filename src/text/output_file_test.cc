#include "text/output_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using test::JoinLines;
using test::ReadFileBytes;
using test::ScopedTempDir;
using test::Snapshot;
using test::SplitLines;
using test::WriteFileBytes;

// Repeats the alphabet, so Letters(28) ends in "ab". The text holds no blank, which means a blank
// at the start of an output line can come from write_free_text alone.
std::string Letters(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// The lengths in line_lengths include the leading blank but not the CR LF.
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
    OutputFile out(SystemFileSystem());
    ASSERT_TRUE(out.open_for_writing(dir.file("f"), "f", OutputFile::Flush::kEachLine).ok());
    ASSERT_TRUE(out.write_free_text(text).ok());
    ASSERT_TRUE(out.close_file().ok());
  }
  const std::vector<std::string> lines = SplitLines(ReadFileBytes(dir.file("f")));
  // This has to stop the test on a mismatch, since the loop below indexes c.line_lengths by the
  // line number.
  ASSERT_EQ(lines.size(), c.line_lengths.size());
  std::string rejoined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), c.line_lengths[i]) << "line " << i + 1;
    // Also fatal for a reason: substr(1) below throws on an empty string.
    ASSERT_FALSE(lines[i].empty());
    EXPECT_EQ(lines[i][0], ' ');
    rejoined += lines[i].substr(1);
  }
  EXPECT_EQ(rejoined, text);
}

// Both sides of each limit: 78 characters fill one line of 79, and one more spills over as a blank
// and a letter. 156 is exactly two takes of 78 and must not leave a third, blank line. 200 splits
// into 78, 78 and 44, hence 79, 79 and 45. An empty text still gives one line, because the loop in
// write_free_text runs its body before it tests for the end.
INSTANTIATE_TEST_SUITE_P(Cases, WriteFreeTextTest,
                         ::testing::Values(FreeTextCase{0, {1}}, FreeTextCase{49, {50}},
                                           FreeTextCase{78, {79}}, FreeTextCase{79, {79, 2}},
                                           FreeTextCase{156, {79, 79}},
                                           FreeTextCase{200, {79, 79, 45}}));

TEST(OutputFileTest, FirstLineDropsTheOldContentOfALongerFile) {
  ScopedTempDir dir;
  // The old file has to be the longer one: 300 lines of 40 characters and a line end, against new
  // rows of at most 7 characters. Without the truncation in write_line, the tail of the old lines
  // would remain behind the new rows.
  std::vector<std::string> old_lines(300, "an old line of an earlier and longer run");
  WriteFileBytes(dir.file("out.csv"), JoinLines(old_lines));
  std::vector<std::string> new_lines;
  for (int i = 1; i <= 289; ++i) new_lines.push_back("row " + std::to_string(i));
  OutputFile out(SystemFileSystem());
  ASSERT_TRUE(
      out.open_for_writing(dir.file("out.csv"), "out.csv", OutputFile::Flush::kWhenFull).ok());
  // All the rows together fit in the 16 KiB buffer, so their bytes reach the file in close_file.
  // The old content is already dropped at the first of these calls.
  for (const std::string& line : new_lines) ASSERT_TRUE(out.write_line(line).ok());
  ASSERT_TRUE(out.close_file().ok());
  EXPECT_EQ(ReadFileBytes(dir.file("out.csv")), JoinLines(new_lines));
}

TEST(OutputFileTest, FileThatReceivesNoLineKeepsItsContent) {
  ScopedTempDir dir;
  WriteFileBytes(dir.file("log.csv"), "old log\r\nkept\r\n");
  OutputFile out(SystemFileSystem());
  ASSERT_TRUE(
      out.open_for_writing(dir.file("log.csv"), "log.csv", OutputFile::Flush::kEachLine).ok());
  // No write_line has run, so written_ is still false, nothing was truncated and the buffer is
  // empty: closing leaves the bytes alone.
  ASSERT_TRUE(out.close_file().ok());
  EXPECT_EQ(ReadFileBytes(dir.file("log.csv")), "old log\r\nkept\r\n");
}

TEST(OutputFileTest, MissingFileIsCreatedEmpty) {
  ScopedTempDir dir;
  OutputFile out(SystemFileSystem());
  ASSERT_TRUE(
      out.open_for_writing(dir.file("new.csv"), "new.csv", OutputFile::Flush::kEachLine).ok());
  ASSERT_TRUE(out.close_file().ok());
  EXPECT_EQ(ReadFileBytes(dir.file("new.csv")), "");
}

TEST(OutputFileTest, EachLineFlushReachesTheFileBeforeClose) {
  ScopedTempDir dir;
  // Declared after dir and so destroyed before it: the file, still open at the end of this test,
  // is closed before dir is destroyed.
  OutputFile out(SystemFileSystem());
  ASSERT_TRUE(out.open_for_writing(dir.file("log"), "log", OutputFile::Flush::kEachLine).ok());
  ASSERT_TRUE(out.write_line("first").ok());
  ASSERT_TRUE(out.write_free_text("second").ok());
  // Read while still open: a run that ends early keeps what it wrote.
  EXPECT_EQ(ReadFileBytes(dir.file("log")), "first\r\n second\r\n");
}

TEST(OutputFileTest, AttachedConsoleUsesItsOwnLineEnd) {
  test::CapturedConsole captured;
  ASSERT_TRUE(captured.console.write_line("File: x").ok());
  ASSERT_TRUE(captured.console.write_free_text("Out of memory").ok());
  // Bare line feeds, where a file opened by path would get CR LF. The blank before "Out" is the
  // one write_free_text adds.
  EXPECT_EQ(captured.text(), "File: x\n Out of memory\n");
}

TEST(OutputFileTest, OpenFailuresNameTheFile) {
  ScopedTempDir dir;
  OutputFile out(SystemFileSystem());
  // The display name differs from the path here, which shows that the failure reports the former.
  // open_for_writing stores it before it tries to open, so it is set even when the open fails.
  Status s = out.open_for_writing(dir.file("no/such/dir/out.csv"), "out.csv",
                                  OutputFile::Flush::kEachLine);
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "out.csv");
  EXPECT_NE(s.ToString().find("out.csv: cannot open for writing"), std::string::npos)
      << s.ToString();

  std::filesystem::create_directory(dir.file("KESTRIN.Output.CSV"));
  // The same object can be used again after a failed open: no file was taken over, so the close at
  // the start of open_for_writing does nothing.
  s = out.open_for_writing(dir.file("KESTRIN.Output.CSV"), "KESTRIN.Output.CSV",
                           OutputFile::Flush::kEachLine);
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "KESTRIN.Output.CSV");
}

// A device that is always full (/dev/full) exists on POSIX only.
#ifndef _WIN32
TEST(OutputFileTest, WriteFailureIsAnIoErrorOfThatFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  OutputFile out(SystemFileSystem());
  ASSERT_TRUE(out.open_for_writing("/dev/full", "full.csv", OutputFile::Flush::kEachLine).ok());
  // With kEachLine the flush happens inside write_line, so the device's refusal comes back from
  // this very call.
  const Status s = out.write_line("a line");
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "full.csv");
  EXPECT_NE(s.what().find("write failed"), std::string::npos) << s.what();
}

TEST(OutputFileTest, BufferedWriteFailureShowsAtClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  OutputFile out(SystemFileSystem());
  ASSERT_TRUE(out.open_for_writing("/dev/full", "out.csv", OutputFile::Flush::kWhenFull).ok());
  // Succeeds although the device is full: the 8 bytes, line end included, just go into the buffer.
  // The error appears when close_file flushes, so callers that buffer must check the status of the
  // close.
  ASSERT_TRUE(out.write_line("a line").ok());
  const Status s = out.close_file();
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "out.csv");
}
#endif  // _WIN32

// ---------------------------------------------------------------------------
// Temporary files that killed writers left behind.

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "KESTRIN.Output.CSV";

// Sorted because directory_iterator gives names in no specified order; the tests compare the
// result with whole vectors.
std::vector<std::string> NamesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.push_back(test::Utf8(e.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacementTemporariesTest, RemovesExactlyTheTemporaryFilesOfTheTarget) {
  struct Name {
    const char* name;
    bool removed;
  };
  // The names are chosen to fail at different checks of IsReplacementTemporaryName. What follows
  // the target's name must be 20 characters long, so five or seven random characters fail on
  // length. "a1-2c3" has the right length and fails in the character loop, ".TMX" fails on the
  // end, and "~kestrin_" on the mark.
  const std::vector<Name> files = {
      {"KESTRIN.Output.CSV.~kestrin-a1B2c3.tmp", true},
      {"KESTRIN.Output.CSV.~kestrin-XXXXXX.tmp", true},  // letters mkostemps may also make
      {"KESTRIN.Output.CSV.~kestrin-000000.tmp", true},
      {"KESTRIN.Output.CSV.~kestrin-zZ9aA0.tmp", true},
      {"KESTRIN.Output.CSV", false},                       // the output itself
      {"KESTRIN.Logging.CSV", false},                      // the log
      {"KESTRIN.Logging.CSV.~kestrin-a1B2c3.tmp", false},  // not the output's
      // A user's copies of the output, whatever they are called.
      {"KESTRIN.Output.CSV.backup", false},
      {"KESTRIN.Output.CSV.2012v1", false},
      {"KESTRIN.Output.CSV.orig12", false},
      {"KESTRIN.Output.CSV.ORIGIN", false},
      {"KESTRIN.Output.CSV.a1B2c3", false},
      {"KESTRIN.Output.CSV.~kestrin-a1B2c.tmp", false},    // five characters
      {"KESTRIN.Output.CSV.~kestrin-a1B2c3d.tmp", false},  // seven
      {"KESTRIN.Output.CSV.~kestrin-a1B2c3.tmp.txt", false},
      {"KESTRIN.Output.CSV.~kestrin-a1B2c3", false},  // no end
      {"KESTRIN.Output.CSV.~kestrin-a1B2c3.TMX", false},
      {"KESTRIN.Output.CSV.~kestrin-a1-2c3.tmp", false},  // not a letter or digit
      {"KESTRIN.Output.CSV.~kestrin-a1 2c3.tmp", false},
      {"KESTRIN.Output.CSV.~kestrin-a1_2c3.tmp", false},
      {"KESTRIN.Output.CSV.~kestrin_a1B2c3.tmp", false},
      {"KESTRIN.Output.CSV~kestrin-a1B2c3.tmp", false},  // no point
#ifndef _WIN32
      // Windows takes names that differ in letter case alone for one file.
      {"KESTRIN.Output.csv.~kestrin-a1B2c3.tmp", false},  // another letter case
      {"kestrin.output.csv.~kestrin-a1B2c3.tmp", false},
#endif
      {"x.KESTRIN.Output.CSV.~kestrin-a1B2c3.tmp", false},
      {"LCD_201201.txt", false},
      {"notes.csv", false},
  };
  ScopedTempDir dir;
  std::vector<std::string> kept;
  for (const Name& f : files) {
    // Each file holds its own name, so the check further down can tell whether a kept file still
    // has its own content.
    WriteFileBytes(dir.file(f.name), std::string(f.name) + "\r\n");
    if (!f.removed) kept.push_back(f.name);
  }
  // Of the form, but not a file that mkostemp made: a directory, and a link
  // (to a file that must stay too; Wine cannot make links).
  fs::create_directory(dir.path() / "KESTRIN.Output.CSV.~kestrin-dir123.tmp");
  // The name passes the check, six letters or digits included; what spares the directory is the
  // regular_file test.
  kept.push_back("KESTRIN.Output.CSV.~kestrin-dir123.tmp");
#ifndef _WIN32
  fs::create_symlink(dir.path() / "notes.csv",
                     dir.path() / "KESTRIN.Output.CSV.~kestrin-lnk123.tmp");
  // Here the symbolic_link test matters, since the link leads to a regular file.
  kept.push_back("KESTRIN.Output.CSV.~kestrin-lnk123.tmp");
#endif
  std::sort(kept.begin(), kept.end());

  // Four is the number of entries marked true above.
  EXPECT_EQ(RemoveReplacementTemporaries(SystemFileSystem(), dir.text(), kTarget), 4);
  EXPECT_EQ(NamesIn(dir.path()), kept);
  for (const Name& f : files) {
    if (!f.removed) {
      EXPECT_EQ(ReadFileBytes(dir.file(f.name)), std::string(f.name) + "\r\n");
    }
  }
  // Nothing left to remove the second time.
  EXPECT_EQ(RemoveReplacementTemporaries(SystemFileSystem(), dir.text(), kTarget), 0);
  EXPECT_EQ(NamesIn(dir.path()), kept);
}

// Counts the listings, to show that several targets share one.
class ListingCounter : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  SystemError ListNames(std::string_view directory,
                        const std::function<void(const ListedName&)>& visit) override {
    ++listings;
    return target().ListNames(directory, visit);
  }
  int listings = 0;
};

TEST(ReplacementTemporariesTest, SeveralTargetsFromOneListing) {
  ScopedTempDir dir;
  const std::vector<std::string> files = {
      "KESTRIN.Output.CSV.~kestrin-a1B2c3.tmp",   // removed
      "KESTRIN.Log.txt.~kestrin-d4E5f6.tmp",      // removed
      "KESTRIN.Report.html.~kestrin-g7H8i9.tmp",  // not asked for: kept
      "KESTRIN.Log.txt.~kestrin-short.tmp",       // not of the form: kept
      "KESTRIN.Output.CSV",
  };
  for (const std::string& name : files) WriteFileBytes(dir.file(name), name);
  ListingCounter counter(SystemFileSystem());
  const std::string_view targets[] = {"KESTRIN.Output.CSV", "KESTRIN.Log.txt"};
  EXPECT_EQ(RemoveReplacementTemporaries(counter, dir.text(), targets), 2);
  EXPECT_EQ(counter.listings, 1);
  EXPECT_EQ(NamesIn(dir.path()),
            (std::vector<std::string>{"KESTRIN.Log.txt.~kestrin-short.tmp", "KESTRIN.Output.CSV",
                                      "KESTRIN.Report.html.~kestrin-g7H8i9.tmp"}));
}

TEST(ReplacementTemporariesTest, FileOfALiveWriterIsKeptUntilItLetsGo) {
  ScopedTempDir dir;
  const std::string target = dir.file(std::string(kTarget));
  WriteFileBytes(target, "old table\r\n");
  // Another writer of the same file, still at work (a run of another
  // computer would hold it the same way).
  OutputFile writer(SystemFileSystem());
  ASSERT_TRUE(writer.open_for_replacing(target, kTarget).ok());
  ASSERT_TRUE(writer.write_line("new row").ok());
  ASSERT_TRUE(writer.flush().ok());
  const std::vector<std::string> live = NamesIn(dir.path());
  ASSERT_EQ(live.size(), 2u);
  // Picks whichever of the two names is not the target, without relying on the sort order.
  EXPECT_TRUE(IsReplacementTemporaryName(live[0] == kTarget ? live[1] : live[0], kTarget));

  // The name matches, but RemoveUnlessHeld does not succeed while the writer has the file open, so
  // nothing is counted.
  EXPECT_EQ(RemoveReplacementTemporaries(SystemFileSystem(), dir.text(), kTarget), 0);
  EXPECT_EQ(NamesIn(dir.path()), live);
  // The commit still works after the attempted cleanup: the temporary file is moved over the
  // target, leaving one name with the new content.
  ASSERT_TRUE(writer.close_file().ok());
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{std::string(kTarget)});
  EXPECT_EQ(ReadFileBytes(target), "new row\r\n");
}

// The writer is a child process made by fork (POSIX only).
#ifndef _WIN32
TEST(ReplacementTemporariesTest, FileOfAKilledWriterIsRemovedAndTheTargetKept) {
  ScopedTempDir dir;
  const std::string target = dir.file(std::string(kTarget));
  WriteFileBytes(target, "old table\r\n");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A writer killed between its lines and close_file.
    OutputFile out(SystemFileSystem());
    // The child leaves through _exit, not through a gtest assertion or a return, so it does not
    // run the destructor of its copy of dir or go on with the parent's tests. SIGKILL likewise
    // runs no destructor, so discard cannot remove the temporary file.
    if (!out.open_for_replacing(target, kTarget).ok()) ::_exit(1);
    if (!out.write_line("new row").ok() || !out.flush().ok()) ::_exit(1);
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  // Waiting comes before the cleanup: once the child has ended, the system has closed its files
  // and nothing holds the leftover any more.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child whose open or write failed exits with 1 and is caught here, before the directory is
  // examined.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::vector<std::string> after_kill = NamesIn(dir.path());
  ASSERT_EQ(after_kill.size(), 2u);
  const std::string leftover = after_kill[0] == kTarget ? after_kill[1] : after_kill[0];
  EXPECT_TRUE(IsReplacementTemporaryName(leftover, kTarget)) << leftover;

  EXPECT_EQ(RemoveReplacementTemporaries(SystemFileSystem(), dir.text(), kTarget), 1);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{std::string(kTarget)});
  // The target is untouched because the move over it happens in close_file, which the child did
  // not reach.
  EXPECT_EQ(ReadFileBytes(target), "old table\r\n");
}
#endif  // _WIN32

TEST(ReplacementTemporariesTest, DirectoryThatCannotBeReadIsLeftAsItIs) {
  ScopedTempDir dir;
  EXPECT_EQ(RemoveReplacementTemporaries(SystemFileSystem(), dir.file("missing"), kTarget), 0);
  const std::string leftover = "KESTRIN.Output.CSV.~kestrin-a1B2c3.tmp";
  WriteFileBytes(dir.file(leftover), "x");
  const auto before = Snapshot(dir.path());
  // A file in place of the directory.
  EXPECT_EQ(RemoveReplacementTemporaries(SystemFileSystem(), dir.file(leftover), kTarget), 0);
  EXPECT_EQ(Snapshot(dir.path()), before);
}

}  // namespace
}  // namespace kestrin
