/*
 * Tests the choice of the LCD directory and the listing of its files at two levels. The first
 * tests run against a scripted platform, which hands over names in a set order and then an end
 * code, so that order, letter case, overflow and failures can be forced at will. The later ones
 * use the POSIX platform in a temporary directory, where links, file modes and the current
 * directory are real. In both, names pass from the platform through the listing's own filter into
 * a table, which is read back along with the returned status and the console text.
 */
#include "options/lcd_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using test::ScopedChdir;
using test::ScopedTempDir;
using test::WriteFileBytes;

// A scripted directory: names in the order given, then an end code.
class FakeDirectoryPlatform final : public DirectoryPlatform {
 public:
  // Zero is the "no full path" result that makes CheckDirectoryText stop before it changes
  // directory. An empty name gives it as well as the flag, since a blank text arrives here already
  // trimmed to nothing.
  std::size_t FullPath(std::string_view name, FileNameText& full) override {
    if (full_path_fails || name.empty()) return 0;
    full.store(name);
    return name.size();
  }
  // The attempt is recorded before the answer is given, so a refused directory shows up in
  // changed_to too.
  bool ChangeDirectory(std::string_view directory) override {
    changed_to.emplace_back(directory);
    return directory_exists;
  }
  // The pattern is recorded but not applied: the listed names reach the visitor whether they match
  // or not, which leaves the rejecting to ListLcdFiles. The end code comes only after the last
  // visit, so a failing listing has already filled part of the table.
  int ListNames(std::string_view pattern,
                const std::function<void(const ListedName&)>& visit) override {
    patterns.emplace_back(pattern);
    for (const auto& [name, regular] : names) visit(ListedName{name, regular});
    return end_code;
  }

  std::vector<std::pair<std::string, bool>> names;  // name, regular file
  int end_code = kListingNoMoreNames;
  bool full_path_fails = false;
  bool directory_exists = true;
  std::vector<std::string> changed_to;
  std::vector<std::string> patterns;
};

// entry() counts from 1 while the names array counts from 0, hence the loop bounds.
std::vector<std::string> Entries(const LcdFileTable& table) {
  std::vector<std::string> out;
  for (int i = 1; i <= table.count; ++i) out.emplace_back(table.entry(i).trimmed());
  return out;
}

struct ListingCase {
  std::string name;
  std::vector<std::pair<std::string, bool>> listed;
  int end_code;
  std::vector<std::string> taken;
  std::string failure = "ok";  // the returned status, as text
};

class ListLcdFilesTest : public ::testing::TestWithParam<ListingCase> {};

// The console must stay empty in the failing cases too: a failed listing is reported through the
// status alone, and no case here lists enough names for the overflow line.
TEST_P(ListLcdFilesTest, TakesRegularTxtFilesInByteOrder) {
  const ListingCase& c = GetParam();
  FakeDirectoryPlatform platform;
  platform.names = c.listed;
  platform.end_code = c.end_code;
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  EXPECT_EQ(ListLcdFiles(platform, *table, console.console, "/data/lcd").ToString(), c.failure);
  EXPECT_EQ(platform.patterns, std::vector<std::string>{"*.txt"});
  EXPECT_EQ(Entries(*table), c.taken);
  EXPECT_EQ(console.text(), "");
}

// ByteOrder relies on unsigned comparison: the byte 0xc3 is 195 and sorts after 'z' (122), but as
// a signed char it would be negative and come first. In PrefixFirst a tab (9) is below the blank
// (32), so comparing padded names would put "a.txt\t.txt" ahead of "a.txt".
INSTANTIATE_TEST_SUITE_P(
    Cases, ListLcdFilesTest,
    ::testing::Values(
        ListingCase{"Nothing", {}, kListingNoMoreNames, {}},
        ListingCase{
            "ByteOrder",
            {{"b.txt", true},
             {"a0.txt", true},
             {"B.txt", true},
             {"a.txt", true},
             {"a_b.txt", true},
             {"\xc3\xa9t\xc3\xa9.txt", true},
             {"z.txt", true}},
            kListingNoMoreNames,
            {"B.txt", "a.txt", "a0.txt", "a_b.txt", "b.txt", "z.txt", "\xc3\xa9t\xc3\xa9.txt"}},
        // A name that begins with another one comes after it, whatever byte follows.
        ListingCase{"PrefixFirst",
                    {{"a.txt\t.txt", true}, {"a.txt", true}, {"a.txt .txt", true}},
                    kListingNoMoreNames,
                    {"a.txt", "a.txt\t.txt", "a.txt .txt"}},
        // The pattern matches any letter case; the name must hold ".txt".
        ListingCase{
            "LetterCase",
            {{"UPPER.TXT", true}, {"Mixed.Txt", true}, {"both.txt.TXT", true}, {"lower.txt", true}},
            kListingNoMoreNames,
            {"both.txt.TXT", "lower.txt"}},
        ListingCase{"OnlyRegularFiles",
                    {{"x.txt", false}, {"y.txt", true}},
                    kListingNoMoreNames,
                    {"y.txt"}},
        ListingCase{"NameMustEndInTxt",
                    {{"a.txt.bak", true}, {"a.txtx", true}, {"txt", true}, {"b.txt", true}},
                    kListingNoMoreNames,
                    {"b.txt"}},
        // A listing that fails is an I/O failure of the directory: a table
        // that misses names must not be run as if it were whole.
        ListingCase{"OutOfMemoryKeepsWhatWasTaken",
                    {{"b.txt", true}, {"a.txt", true}},
                    kListingOutOfMemory,
                    {"a.txt", "b.txt"},
                    "/data/lcd: cannot list the directory: Cannot allocate memory"},
        ListingCase{"PermissionDenied",
                    {},
                    13,
                    {},
                    "/data/lcd: cannot list the directory: Permission denied"},
        ListingCase{"FailurePartOfTheWay",
                    {{"a.txt", true}},
                    5,
                    {"a.txt"},
                    "/data/lcd: cannot list the directory: Input/output error"}),
    test::CaseName());

// The three-digit padding makes byte order agree with number order, which holds up to 999. Listing
// downwards is the hardest order for the table, because each name must be inserted in front of
// those already taken.
std::vector<std::pair<std::string, bool>> ManyNames(int count) {
  std::vector<std::pair<std::string, bool>> names;
  // Listed from the last to the first in byte order.
  for (int i = count; i >= 1; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    names.emplace_back(name, true);
  }
  return names;
}

// The first 100 names visited, f150 down to f051, fill the table. Each of the next 50 goes in at
// the front and pushes the last one out, which leaves f001 to f100.
TEST(ListLcdFilesTest, MoreThan100NamesTakesTheFirst100InByteOrder) {
  FakeDirectoryPlatform platform;
  platform.names = ManyNames(150);
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  ASSERT_TRUE(ListLcdFiles(platform, *table, console.console, "lcd").ok());
  ASSERT_EQ(table->count, 100);
  EXPECT_EQ(table->entry(1).trimmed(), "f001.txt");
  EXPECT_EQ(table->entry(100).trimmed(), "f100.txt");
  EXPECT_TRUE(std::is_sorted(
      table->names.begin(), table->names.end(),
      [](const FileNameText& a, const FileNameText& b) { return a.view() < b.view(); }));
  // The leading blank and the newline come from write_free_text; the listing passes the bare
  // sentence.
  EXPECT_EQ(console.text(), " Only the first 100 of 150 LCD files are read\n");
}

// The boundary of the overflow test: 100 qualifying names are not more than the 100 free places.
TEST(ListLcdFilesTest, Exactly100NamesNeedNoMessage) {
  FakeDirectoryPlatform platform;
  platform.names = ManyNames(100);
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  ASSERT_TRUE(ListLcdFiles(platform, *table, console.console, "lcd").ok());
  EXPECT_EQ(table->count, 100);
  EXPECT_EQ(console.text(), "");
}

// Sorting covers only the names added by this call. "z.txt" therefore stays first although it
// sorts after both new names, and "c.txt" is moved ahead of "d.txt" behind it.
TEST(ListLcdFilesTest, AppendsAfterTheEntriesAlreadyCounted) {
  FakeDirectoryPlatform platform;
  platform.names = {{"d.txt", true}, {"c.txt", true}};
  auto table = std::make_unique<LcdFileTable>();
  table->names[0].store("z.txt");
  table->count = 1;
  test::CapturedConsole console;
  ASSERT_TRUE(ListLcdFiles(platform, *table, console.console, "lcd").ok());
  EXPECT_EQ(Entries(*table), (std::vector<std::string>{"z.txt", "c.txt", "d.txt"}));
}

TEST(CheckDirectoryTextTest, AddsTheSeparatorAndChangesDirectory) {
  FakeDirectoryPlatform platform;
  EXPECT_TRUE(CheckDirectoryText(platform, "/data/lcd"));
  EXPECT_TRUE(CheckDirectoryText(platform, "/data/lcd/"));
  EXPECT_TRUE(CheckDirectoryText(platform, "lcd   "));
  // 255 is the capacity of FileNameText, so there is no position left for a separator.
  const std::string full(255, 'd');
  EXPECT_TRUE(CheckDirectoryText(platform, full));            // no room left: unchanged
  EXPECT_TRUE(CheckDirectoryText(platform, full + "extra"));  // only 255 characters count
  // The directory changed to is the typed text, trimmed and ended with a separator, not the full
  // path: "lcd   " becomes "lcd/" and stays relative.
  EXPECT_EQ(platform.changed_to,
            (std::vector<std::string>{"/data/lcd/", "/data/lcd/", "lcd/", full, full}));
}

// A blank text has trimmed length 0, and the separator step looks at the character before that
// length. The return on a missing full path has to come first for that reason.
TEST(CheckDirectoryTextTest, NotFound) {
  FakeDirectoryPlatform platform;
  EXPECT_FALSE(CheckDirectoryText(platform, ""));
  EXPECT_FALSE(CheckDirectoryText(platform, "    "));
  EXPECT_TRUE(platform.changed_to.empty());  // no full path: nothing tried
  // From here the full path succeeds and the refusal comes from ChangeDirectory instead.
  platform.directory_exists = false;
  EXPECT_FALSE(CheckDirectoryText(platform, "/no/such"));
}

// ---------------------------------------------------------------------------
// The real platform in a temporary directory

TEST(PosixListingTest, RegularFilesAndLinksToThemInByteOrder) {
  // Locals are destroyed in reverse order, so cwd goes before the directory it points into. Keep
  // the two in this order.
  ScopedTempDir dir;
  ScopedChdir cwd(dir.path());
  for (const char* name : {"b.txt", "a.txt", "C.TXT", "d.Txt", "e.txt.TXT", "target.dat",
                           "notes.md", "f.txt.bak", ".hidden.txt"}) {
    WriteFileBytes(dir.file(name), "x\n");
  }
  // Each of these names would pass the name filter, so only the file type decides. Link targets
  // are relative to the directory holding the link: link.txt reaches a regular file and is taken,
  // while the others are a directory, a link to nothing and a link to a directory.
  std::filesystem::create_directory(dir.file("x.txt"));
  std::filesystem::create_symlink("target.dat", dir.file("link.txt"));
  std::filesystem::create_symlink("nowhere.dat", dir.file("dangling.txt"));
  std::filesystem::create_directory_symlink("x.txt", dir.file("dirlink.txt"));

  PosixDirectoryPlatform platform;
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  ASSERT_TRUE(ListLcdFiles(platform, *table, console.console, "lcd").ok());
  EXPECT_EQ(Entries(*table),
            (std::vector<std::string>{".hidden.txt", "a.txt", "b.txt", "e.txt.TXT", "link.txt"}));
  EXPECT_EQ(console.text(), "");
}

TEST(PosixListingTest, DirectoryWithoutReadPermissionIsAnIoError) {
  // Mode 333: the directory can be entered and written, not listed. Root
  // lists it all the same (the batch tests run this case as another user).
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  ScopedTempDir dir;
  WriteFileBytes(dir.file("a.txt"), "x\n");
  ScopedChdir cwd(dir.path());
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0333));
  PosixDirectoryPlatform platform;
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  const Status s = ListLcdFiles(platform, *table, console.console, "the/dir");
  // Restored before the checks, so that the directory can be listed again when it is cleaned up.
  // An ASSERT placed between the two permission calls could return early and leave the mode at
  // 333.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  // The message carries the name passed by the caller, not the real path of the directory.
  EXPECT_EQ(s.ToString(), "the/dir: cannot list the directory: Permission denied");
  EXPECT_EQ(table->count, 0);
  EXPECT_EQ(console.text(), "");
}

TEST(PosixListingTest, MoreThan100Files) {
  ScopedTempDir dir;
  ScopedChdir cwd(dir.path());
  // The files can be empty because the listing judges name and type, not content.
  for (const auto& [name, regular] : ManyNames(101)) WriteFileBytes(dir.file(name), "");
  PosixDirectoryPlatform platform;
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  ASSERT_TRUE(ListLcdFiles(platform, *table, console.console, "lcd").ok());
  EXPECT_EQ(table->count, 100);
  EXPECT_EQ(table->entry(100).trimmed(), "f100.txt");
  EXPECT_EQ(console.text(), " Only the first 100 of 101 LCD files are read\n");
}

TEST(PosixPlatformTest, CheckDirectoryTextMakesTheDirectoryCurrent) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.file("lcd"));
  ScopedChdir cwd(dir.path());
  PosixDirectoryPlatform platform;
  EXPECT_FALSE(CheckDirectoryText(platform, "missing"));
  // A failed check must leave the current directory as it was. The expected path is made canonical
  // because current_path() has its links resolved, which the temporary path may not.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
  // A relative text is resolved against the current directory.
  EXPECT_TRUE(CheckDirectoryText(platform, "lcd"));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()) / "lcd");
  EXPECT_TRUE(CheckDirectoryText(platform, dir.path().string()));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
}

TEST(PosixPlatformTest, FullPathResolvesAgainstTheCurrentDirectory) {
  ScopedTempDir dir;
  ScopedChdir cwd(dir.path());
  PosixDirectoryPlatform platform;
  FileNameText full;
  const std::string here = std::filesystem::current_path().string();
  // "/b/c" adds 4 characters to the current directory. None of a, b or c is created here, so the
  // dots are resolved without the parts having to exist.
  EXPECT_EQ(platform.FullPath("a/../b/./c", full), here.size() + 4);
  EXPECT_EQ(full.trimmed(), here + "/b/c");
  // The doubled slash shrinks to one but the final one is kept, giving 5 characters from 6.
  EXPECT_EQ(platform.FullPath("/x//y/", full), 5u);
  EXPECT_EQ(full.trimmed(), "/x/y/");
  EXPECT_EQ(platform.FullPath("", full), 0u);
}

}  // namespace
}  // namespace kestrin
