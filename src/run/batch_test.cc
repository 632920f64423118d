/*
 * Table-driven tests of the two parsers behind the batch command line, ParseZoneArgument and
 * ParseCommandLine. Each parser has a case struct, a fixture parameterized on it, one test body
 * and one table of cases, so new behavior is covered by adding a row. The cases share no state and
 * touch no files, since both parsers work on text alone.
 */
#include "run/batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

using Action = CommandLine::Action;

struct ZoneCase {
  std::string text;
  bool valid;
  // Left at 0 in the rows for refused texts, where the test does not read it.
  std::int32_t zone = 0;
};

class ZoneArgumentTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneArgumentTest, DigitsOnlyFrom10010To565000) {
  const ZoneCase& c = GetParam();
  // No accepted zone can be -1, so finding it afterwards shows that a refused text left the output
  // unwritten.
  std::int32_t zone = -1;
  EXPECT_EQ(ParseZoneArgument(c.text, &zone), c.valid) << '"' << c.text << '"';
  EXPECT_EQ(zone, c.valid ? c.zone : -1) << '"' << c.text << '"';
}

// Both limits are tried from each side: 10009 and 565001 fail, 10010 and 565000 pass. Leading
// zeros must not count towards a length limit. The last two rows guard against overflow:
// 4294967296261620 is 2^32 times 1000000 plus 261620, so a value cut to 32 bits would pass as zone
// 261620.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneArgumentTest,
    ::testing::Values(ZoneCase{"261620", true, 261620}, ZoneCase{"10010", true, 10010},
                      ZoneCase{"010010", true, 10010}, ZoneCase{"565000", true, 565000},
                      ZoneCase{"0000000000261620", true, 261620}, ZoneCase{"10009", false},
                      ZoneCase{"565001", false}, ZoneCase{"0", false}, ZoneCase{"", false},
                      ZoneCase{"12a45", false}, ZoneCase{"-10010", false},
                      ZoneCase{"+10010", false}, ZoneCase{" 10010", false},
                      ZoneCase{"10010 ", false}, ZoneCase{"261620.0", false},
                      ZoneCase{"99999999999999999999", false},
                      ZoneCase{"4294967296261620", false}));

// Holds the expected fields after parsing, also for help and usage errors, where values read
// earlier stay set. The views in args point at string literals, which outlive the test.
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

// Reading stops at the first bad argument: the second --lcd-dir leaves "a" in place and the zone
// empty, as --zone comes later. A repeated option is refused even with an equal value. Missing
// options are reported only once the arguments themselves are sound, so a lone --lcd-dir complains
// about its value, not about --zone.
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
        CommandCase{{"lcd"}, Action::kUsageError, "", "", "unknown argument 'lcd'"},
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

}  // namespace
}  // namespace kestrin
