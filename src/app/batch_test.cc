#include "app/batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using Action = CommandLine::Action;
namespace fs = std::filesystem;

struct CommandCase {
  std::vector<std::string_view> args;
  Action action;
  std::string lcd_dir;
  std::string zone;
  std::string error;
};

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, Parse) {
  const CommandCase& c = GetParam();
  const CommandLine command = ParseCommandLine(c.args);
  EXPECT_EQ(command.action, c.action);
  EXPECT_EQ(command.lcd_dir, c.lcd_dir);
  EXPECT_EQ(command.zone_text, c.zone);
  EXPECT_EQ(command.error, c.error);
}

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
        CommandCase{{"-x"}, Action::kUsageError, "", "", "unknown argument '-x'"},
        CommandCase{{"--lcd-dir"}, Action::kUsageError, "", "", "--lcd-dir needs a value"},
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

TEST(CommandLineTest, OnePathAloneOpensTheDialogOnIt) {
  // As Explorer passes a file or folder dropped on the program, and as the
  // desktop entry's %f does.
  struct Case {
    std::vector<std::string_view> args;
    Action action;
    std::string start_path;
  };
  const Case cases[] = {
      {{}, Action::kDialog, ""},
      {{"lcd"}, Action::kDialog, "lcd"},
      {{"C:\\LCD\\atlanta 2020.csv"}, Action::kDialog, "C:\\LCD\\atlanta 2020.csv"},
      {{"/home/user/LCD/lincoln.CSV"}, Action::kDialog, "/home/user/LCD/lincoln.CSV"},
      {{"does-not-exist"}, Action::kDialog, "does-not-exist"},
      {{""}, Action::kUsageError, ""},
      {{"a.csv", "b.csv"}, Action::kUsageError, ""},
      {{"--lcd-csv", "a.csv"}, Action::kUsageError, ""},
  };
  for (const Case& c : cases) {
    const CommandLine command = ParseCommandLine(c.args);
    const std::string first = c.args.empty() ? "" : std::string(c.args[0]);
    EXPECT_EQ(command.action, c.action) << first;
    EXPECT_EQ(command.start_path, c.start_path) << first;
  }
}

// ---------------------------------------------------------------------------
// A directory that cannot be listed

// The system's file system, but a listing that names `names` and then fails
// with `code`.
class FailingListing final : public FileSystemWrapper {
 public:
  FailingListing() : FileSystemWrapper(SystemFileSystem()) {}
  SystemError ListNames(std::string_view,
                        const std::function<void(const ListedName&)>& visit) override {
    for (const std::string& name : names) visit(ListedName{name, true, false});
    return SystemError{SystemError::Kind::kOther, code};
  }

  std::vector<std::string> names;
  int code = 0;
};

TEST(RunBatchTest, DirectoryThatCannotBeListedIsAFatalIoErrorAndTouchesNothing) {
  // Also when the listing fails after it has named some files: a run over
  // part of the directory would look like a run over all of it.
  using test::Failure;
  struct Case {
    std::vector<std::string> names;
    test::SystemFailure failure;
  };
  const Case cases[] = {{{}, test::Expected(Failure::kAccessDenied)},
                        {{"a.txt"}, test::Expected(Failure::kDeviceError)},
                        {{"a.txt"}, test::Expected(Failure::kOutOfMemory)}};
  for (const Case& c : cases) {
    test::ScopedTempDir dir;
    test::WriteFileBytes(dir.file("a.txt"), test::MakeLcdText(test::LcdFileShape{}));
    const auto before = test::Snapshot(dir.path());
    FailingListing listing;
    listing.names = c.names;
    listing.code = c.failure.code;
    const std::string path = dir.text();
    const std::vector<std::string_view> args = {"--lcd-dir", path, "--zone", "191530"};
    auto ctx = std::make_unique<RunContext>(listing);
    test::CapturedConsole console;
    test::CapturedStream err;

    EXPECT_EQ(RunBatch(ParseCommandLine(args), *ctx, console.console, err.get()), kExitFatal);
    const std::string line = "kestrin: fatal I/O error: " + path +
                             ": cannot list the directory: " + c.failure.text + "\n";
    EXPECT_EQ(err.text(), line);
    EXPECT_EQ(console.text(), line);
    EXPECT_EQ(test::Snapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace kestrin
