// The path rules of both systems, on every system: they look at the text
// alone.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kestrin {
namespace {

constexpr PathStyle kPosix = PathStyle::kPosix;
constexpr PathStyle kWindows = PathStyle::kWindows;

// One row of a table: `path` goes in under `style`, and `expected` must come out exactly,
// separators included. The views point at string literals, so a row owns no text.
struct PathCase {
  PathStyle style;
  std::string_view path;
  std::string_view expected;
};

// The separator added is the style's own, but on Windows a final "/" already counts as one. An
// empty directory gives the bare name, since a separator there would move a relative path to the
// root. "C:" gets none on Windows because "C:\" is the root of the drive, another directory.
TEST(PathRulesTest, JoinAddsOneSeparatorWhereNoneIs) {
  const struct {
    PathStyle style;
    std::string_view directory;
    std::string_view expected;
  } cases[] = {
      {kPosix, "/data/lcd", "/data/lcd/KESTRIN.Output.CSV"},
      {kPosix, "/data/lcd/", "/data/lcd/KESTRIN.Output.CSV"},
      {kPosix, "lcd", "lcd/KESTRIN.Output.CSV"},
      {kPosix, ".", "./KESTRIN.Output.CSV"},
      {kPosix, "/", "/KESTRIN.Output.CSV"},
      {kPosix, "", "KESTRIN.Output.CSV"},
      {kPosix, "C:", "C:/KESTRIN.Output.CSV"},    // no drives on POSIX
      {kPosix, "a\\", "a\\/KESTRIN.Output.CSV"},  // "\" is a character of a name
      {kWindows, "C:\\LCD", "C:\\LCD\\KESTRIN.Output.CSV"},
      {kWindows, "C:\\LCD\\", "C:\\LCD\\KESTRIN.Output.CSV"},
      {kWindows, "C:/LCD/", "C:/LCD/KESTRIN.Output.CSV"},
      {kWindows, "C:", "C:KESTRIN.Output.CSV"},  // the drive's own directory
      {kWindows, "\\\\server\\share", "\\\\server\\share\\KESTRIN.Output.CSV"},
      {kWindows, "", "KESTRIN.Output.CSV"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinPath(c.directory, "KESTRIN.Output.CSV", c.style), c.expected) << c.directory;
  }
}

// A bare file name gives "." and not an empty text. A separator that is the root stays: "Z:\x.csv"
// gives "Z:\", because "Z:", the answer for "Z:x.csv", is a different directory.
TEST(PathRulesTest, DirectoryOfAFile) {
  const PathCase cases[] = {
      {kPosix, "data/x.csv", "data"},
      {kPosix, "/data/lcd/x.csv", "/data/lcd"},
      {kPosix, "/x.csv", "/"},
      {kPosix, "x.csv", "."},
      {kPosix, "a//x.csv", "a/"},  // the text before the last separator, as it is
      {kPosix, "a\\x.csv", "."},
      {kWindows, "Z:\\data\\x.csv", "Z:\\data"},
      {kWindows, "Z:/data/x.csv", "Z:/data"},
      {kWindows, "Z:\\x.csv", "Z:\\"},
      {kWindows, "Z:x.csv", "Z:"},
      {kWindows, "\\x.csv", "\\"},
      {kWindows, "\\\\server\\share\\x.csv", "\\\\server\\share"},
      {kWindows, "x.csv", "."},
  };
  for (const PathCase& c : cases) EXPECT_EQ(DirectoryOf(c.path, c.style), c.expected) << c.path;
}

// Adding leaves a path that already ends in a separator alone, so adding twice is the same as
// adding once. Taking spares a root: "C:\" cut to "C:" would name the drive's current directory.
TEST(PathRulesTest, FinalSeparatorAddedAndTaken) {
  EXPECT_EQ(WithFinalSeparator("/data/lcd", kPosix), "/data/lcd/");
  EXPECT_EQ(WithFinalSeparator("/data/lcd/", kPosix), "/data/lcd/");
  EXPECT_EQ(WithFinalSeparator("/", kPosix), "/");
  EXPECT_EQ(WithFinalSeparator("C:\\LCD", kWindows), "C:\\LCD\\");
  EXPECT_EQ(WithFinalSeparator("C:/LCD/", kWindows), "C:/LCD/");

  const PathCase cases[] = {
      {kPosix, "/data/lcd/", "/data/lcd"},
      {kPosix, "/data/lcd", "/data/lcd"},
      {kPosix, "/", "/"},  // the root keeps it
      {kWindows, "C:\\LCD\\", "C:\\LCD"},
      {kWindows, "C:\\", "C:\\"},
      {kWindows, "\\", "\\"},
      {kWindows, "\\\\server\\share\\", "\\\\server\\share"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(WithoutFinalSeparator(c.path, c.style), c.expected) << c.path;
  }
}

// On Windows a drive is enough to make a path not relative, even in "C:lcd", and so is a leading
// separator of either kind. On POSIX only the leading "/" does so.
TEST(PathRulesTest, RelativePathsHaveNoRootAndNoDrive) {
  EXPECT_TRUE(IsRelativePath("lcd", kPosix));
  EXPECT_TRUE(IsRelativePath("../lcd", kPosix));
  EXPECT_TRUE(IsRelativePath(" /lcd", kPosix));  // a blank is part of the name
  EXPECT_TRUE(IsRelativePath("C:\\lcd", kPosix));
  EXPECT_FALSE(IsRelativePath("/lcd", kPosix));
  EXPECT_TRUE(IsRelativePath("lcd\\2012", kWindows));
  EXPECT_FALSE(IsRelativePath("C:\\lcd", kWindows));
  EXPECT_FALSE(IsRelativePath("C:lcd", kWindows));  // the drive's own directory
  EXPECT_FALSE(IsRelativePath("\\lcd", kWindows));
  EXPECT_FALSE(IsRelativePath("/lcd", kWindows));
  EXPECT_FALSE(IsRelativePath("\\\\server\\share", kWindows));
}

// One row of the parameterised test. `name` becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores; `parts` is the expected split.
struct SplitCase {
  const char* name;
  PathStyle style;
  std::string_view full;
  PathParts parts;
};

class SplitFullPathTest : public ::testing::TestWithParam<SplitCase> {};

// The number returned is the length of the directory without the drive: "C:\LCD\2012\jan.txt" has
// the directory "\LCD\2012\" and gives 10, not 12.
TEST_P(SplitFullPathTest, DriveDirectoryNameAndExtension) {
  const SplitCase& c = GetParam();
  PathParts parts;
  // Stale text goes in first, so that the "Empty" case passes only if SplitFullPath clears what
  // was there.
  parts.base_name = "left over";
  EXPECT_EQ(SplitFullPath(c.full, &parts, c.style), c.parts.directory.size());
  EXPECT_EQ(parts.drive, c.parts.drive);
  EXPECT_EQ(parts.directory, c.parts.directory);
  EXPECT_EQ(parts.base_name, c.parts.base_name);
  EXPECT_EQ(parts.extension, c.parts.extension);
}

// The extension starts at the last dot of the name and keeps it, so "/a.b/c.d.txt" ends in "c.d"
// and ".txt". A network path has no drive; its server and share belong to the directory. In each
// row the four parts joined give the full path again.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFullPathTest,
    ::testing::Values(
        SplitCase{"PosixFile", kPosix, "/data/lcd/jan.txt", {"", "/data/lcd/", "jan", ".txt"}},
        SplitCase{"PosixTwoDots", kPosix, "/a.b/c.d.txt", {"", "/a.b/", "c.d", ".txt"}},
        SplitCase{"PosixNoExtension", kPosix, "/a/b", {"", "/a/", "b", ""}},
        SplitCase{"PosixBackslashIsAName", kPosix, "/a/b\\c.txt", {"", "/a/", "b\\c", ".txt"}},
        SplitCase{"PosixNoDirectory", kPosix, "jan.txt", {"", "", "jan", ".txt"}},
        SplitCase{"Empty", kPosix, "", {"", "", "", ""}},
        SplitCase{"WindowsDrive",
                  kWindows,
                  "C:\\LCD\\2012\\jan.txt",
                  {"C:", "\\LCD\\2012\\", "jan", ".txt"}},
        SplitCase{"WindowsSlashes", kWindows, "D:/lcd/jan.txt", {"D:", "/lcd/", "jan", ".txt"}},
        SplitCase{"WindowsNetwork",
                  kWindows,
                  "\\\\server\\share\\lcd\\jan.txt",
                  {"", "\\\\server\\share\\lcd\\", "jan", ".txt"}},
        SplitCase{"WindowsRoot", kWindows, "C:\\jan.txt", {"C:", "\\", "jan", ".txt"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kestrin
