#include "run/lcd_listing.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "test_util.h"

namespace kestrin {
namespace {

using test::Failure;
using test::ScopedTempDir;
using test::WriteFileBytes;

// A scripted directory: names in the order given, then an end (`ok`, or a
// failure with the system's error code); everything else the system's.
class FakeListing final : public FileSystemWrapper {
 public:
  FakeListing() : FileSystemWrapper(SystemFileSystem()) {}
  SystemError ListNames(std::string_view directory,
                        const std::function<void(const ListedName&)>& visit) override {
    listed.emplace_back(directory);
    for (const auto& [name, regular] : names) visit(ListedName{name, regular, false});
    if (end_code == 0) return SystemError{};
    return SystemError{SystemError::Kind::kOther, end_code};
  }

  std::vector<std::pair<std::string, bool>> names;  // name, regular file
  int end_code = 0;
  std::vector<std::string> listed;  // the directories listed
};

std::vector<std::string> Entries(const LcdFileTable& table) {
  std::vector<std::string> out;
  for (int i = 1; i <= table.count; ++i) out.emplace_back(table.entry(i).trimmed());
  return out;
}

struct ListingCase {
  std::string name;
  std::vector<std::pair<std::string, bool>> listed;
  int end_code;  // 0, or the system's error code the listing fails with
  std::vector<std::string> taken;
  std::string failure = "ok";  // the returned status, as text
};

// A listing of `listed` that ends with `failure`, after which `taken` are in
// the table.
ListingCase FailedListing(std::string name, std::vector<std::pair<std::string, bool>> listed,
                          Failure failure, std::vector<std::string> taken) {
  const test::SystemFailure f = test::Expected(failure);
  return ListingCase{std::move(name), std::move(listed), f.code, std::move(taken),
                     "lcd: cannot list the directory: " + f.text};
}

class ListLcdFilesTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListLcdFilesTest, TakesRegularTxtFilesInByteOrder) {
  const ListingCase& c = GetParam();
  FakeListing fs;
  fs.names = c.listed;
  fs.end_code = c.end_code;
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  EXPECT_EQ(ListLcdFiles(fs, "/data/lcd/", *table, console.console, "lcd").ToString(), c.failure);
  EXPECT_EQ(fs.listed, std::vector<std::string>{"/data/lcd/"});
  EXPECT_EQ(Entries(*table), c.taken);
  EXPECT_EQ(console.text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListLcdFilesTest,
    ::testing::Values(
        ListingCase{"Nothing", {}, 0, {}},
        ListingCase{
            "ByteOrder",
            {{"b.txt", true},
             {"a0.txt", true},
             {"B.txt", true},
             {"a.txt", true},
             {"a_b.txt", true},
             {"\xc3\xa9t\xc3\xa9.txt", true},
             {"z.txt", true}},
            0,
            {"B.txt", "a.txt", "a0.txt", "a_b.txt", "b.txt", "z.txt", "\xc3\xa9t\xc3\xa9.txt"}},
        // A name that begins with another one comes after it, whatever byte follows.
        ListingCase{"PrefixFirst",
                    {{"a.txt\t.txt", true}, {"a.txt", true}, {"a.txt .txt", true}},
                    0,
                    {"a.txt", "a.txt\t.txt", "a.txt .txt"}},
        // The pattern matches any letter case; the name must hold ".txt".
        ListingCase{
            "LetterCase",
            {{"UPPER.TXT", true}, {"Mixed.Txt", true}, {"both.txt.TXT", true}, {"lower.txt", true}},
            0,
            {"both.txt.TXT", "lower.txt"}},
        ListingCase{"OnlyRegularFiles", {{"x.txt", false}, {"y.txt", true}}, 0, {"y.txt"}},
        ListingCase{"NameMustEndInTxt",
                    {{"a.txt.bak", true}, {"a.txtx", true}, {"txt", true}, {"b.txt", true}},
                    0,
                    {"b.txt"}},
        // A listing that fails is an I/O failure of the directory: a table
        // that misses names must not be run as if it were whole.
        FailedListing("OutOfMemoryKeepsWhatWasTaken", {{"b.txt", true}, {"a.txt", true}},
                      Failure::kOutOfMemory, {"a.txt", "b.txt"}),
        FailedListing("PermissionDenied", {}, Failure::kAccessDenied, {}),
        FailedListing("FailurePartOfTheWay", {{"a.txt", true}}, Failure::kDeviceError, {"a.txt"})),
    test::CaseName());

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

TEST(ListLcdFilesTest, MoreThan100NamesTakesTheFirst100InByteOrder) {
  FakeListing fs;
  fs.names = ManyNames(150);
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  ASSERT_TRUE(ListLcdFiles(fs, "/data/lcd/", *table, console.console, "lcd").ok());
  ASSERT_EQ(table->count, 100);
  EXPECT_EQ(table->entry(1).trimmed(), "f001.txt");
  EXPECT_EQ(table->entry(100).trimmed(), "f100.txt");
  EXPECT_TRUE(std::is_sorted(
      table->names.begin(), table->names.end(),
      [](const FileNameText& a, const FileNameText& b) { return a.view() < b.view(); }));
  EXPECT_EQ(console.text(),
            " Only the first 100 of 150 LCD files are read\n"
            " The first not read is f101.txt\n");
}

TEST(ListLcdFilesTest, Exactly100NamesNeedNoMessage) {
  FakeListing fs;
  fs.names = ManyNames(100);
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  ASSERT_TRUE(ListLcdFiles(fs, "/data/lcd/", *table, console.console, "lcd").ok());
  EXPECT_EQ(table->count, 100);
  EXPECT_EQ(console.text(), "");
}

TEST(ListLcdFilesTest, AppendsAfterTheEntriesAlreadyCounted) {
  FakeListing fs;
  fs.names = {{"d.txt", true}, {"c.txt", true}};
  auto table = std::make_unique<LcdFileTable>();
  table->names[0].store("z.txt");
  table->count = 1;
  test::CapturedConsole console;
  ASSERT_TRUE(ListLcdFiles(fs, "/data/lcd/", *table, console.console, "lcd").ok());
  EXPECT_EQ(Entries(*table), (std::vector<std::string>{"z.txt", "c.txt", "d.txt"}));
}

// ---------------------------------------------------------------------------
// The directory check

// `path` with each "/" turned into the separator of the system's full paths.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', test::kSeparator);
  return path;
}

TEST(CheckLcdDirectoryTest, GivesTheFullPathWithItsSeparator) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir.path() / "lcd" / "sub");
  WriteFileBytes(dir.file("lcd/jan.txt"), "x\n");
  FileSystem& fs = SystemFileSystem();
  const std::string base = dir.directory();
  const std::string lcd = base + Native("lcd/");
#ifdef _WIN32
  // "/" is the root of the process's drive.
  const std::string root = test::Utf8(std::filesystem::current_path().root_name()) + "\\";
  // Windows takes ".." by the text: the name before it need not exist.
  const std::string through_missing = lcd;
#else
  const std::string root = "/";
  const std::string through_missing;  // every directory on the way must exist
#endif
  struct Case {
    std::string typed;
    std::string found;  // empty: not found
  };
  const Case cases[] = {
      {dir.file("lcd"), lcd},
      {dir.file("lcd") + "/", lcd},
      {dir.file("lcd") + "   ", lcd},  // trailing blanks do not count
      {"lcd", lcd},                    // relative: against the base
      {"lcd/sub/..//./sub", base + Native("lcd/sub/")},
      {"lcd/../lcd", lcd},
      {"/", root},
      {"missing", ""},
      {"missing/../lcd", through_missing},
      {"lcd/jan.txt", ""},  // a file is no directory
      {"   lcd", ""},       // leading blanks are part of the name
      {"", ""},
      {"    ", ""},
  };
  for (const Case& c : cases) {
    std::string directory = "unchanged";
    EXPECT_EQ(CheckLcdDirectory(fs, base, c.typed, &directory), !c.found.empty()) << c.typed;
    EXPECT_EQ(directory, c.found.empty() ? "unchanged" : c.found) << c.typed;
  }
  // The process's own directory stays where it was.
  EXPECT_NE(std::filesystem::current_path(), dir.path() / "lcd");
}

TEST(CheckLcdDirectoryTest, WithoutABaseARelativeTextIsTakenAgainstTheProcessDirectory) {
  FileSystem& fs = SystemFileSystem();
  std::string directory;
  ASSERT_TRUE(CheckLcdDirectory(fs, "", ".", &directory));
  EXPECT_EQ(directory, test::Utf8(std::filesystem::current_path()) + test::kSeparator);
}

TEST(CheckLcdDirectoryTest, OnlyTheFirst255CharactersCount) {
  // A directory whose path is 255 characters long, and one of 256 whose
  // first 255 name the first.
  ScopedTempDir dir;
  const std::string base = dir.directory();
  ASSERT_LT(base.size(), 200u);
  const std::string first = base + std::string(255 - base.size(), 'd');
  std::filesystem::create_directory(test::FromUtf8(first));
  std::filesystem::create_directory(test::FromUtf8(first + "e"));
  FileSystem& fs = SystemFileSystem();
  std::string directory;
  ASSERT_TRUE(CheckLcdDirectory(fs, base, first + "e", &directory));
  EXPECT_EQ(directory, first + test::kSeparator);
  ASSERT_TRUE(CheckLcdDirectory(fs, base, first + "/", &directory));
  EXPECT_EQ(directory, first + test::kSeparator);
}

// Permission bits are POSIX's.
#ifndef _WIN32
TEST(CheckLcdDirectoryTest, DirectoryThatCannotBeEnteredIsNotFound) {
  // Mode 666: the names can be listed, but no file reached through them.
  // Root enters it all the same: the check runs as "nobody".
  ScopedTempDir dir{std::filesystem::path(test::kDirectoryForAllUsers)};
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  std::filesystem::create_directory(dir.file("closed"));
  std::filesystem::permissions(dir.file("closed"), std::filesystem::perms(0666));
  const std::optional<std::string> found = test::AsNobody([&] {
    std::string directory;
    return CheckLcdDirectory(SystemFileSystem(), dir.directory(), "closed", &directory)
               ? "found " + directory
               : std::string("not found");
  });
  std::filesystem::permissions(dir.file("closed"), std::filesystem::perms(0755));
  if (!found) GTEST_SKIP() << "cannot run as the user nobody here";
  EXPECT_EQ(*found, "not found");
}
#endif  // _WIN32

// ---------------------------------------------------------------------------
// The system's listing of a temporary directory

TEST(SystemListingTest, RegularFilesAndLinksToThemInByteOrder) {
  ScopedTempDir dir;
  for (const char* name : {"b.txt", "a.txt", "C.TXT", "d.Txt", "e.txt.TXT", "target.dat",
                           "notes.md", "f.txt.bak", ".hidden.txt"}) {
    WriteFileBytes(dir.file(name), "x\n");
  }
  std::filesystem::create_directory(dir.file("x.txt"));
  std::vector<std::string> taken = {".hidden.txt", "a.txt", "b.txt", "e.txt.TXT"};
#ifndef _WIN32
  // Links: Wine cannot make them.
  std::filesystem::create_symlink("target.dat", dir.file("link.txt"));
  std::filesystem::create_symlink("nowhere.dat", dir.file("dangling.txt"));
  std::filesystem::create_directory_symlink("x.txt", dir.file("dirlink.txt"));
  taken.push_back("link.txt");
#endif

  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  ASSERT_TRUE(
      ListLcdFiles(SystemFileSystem(), dir.directory(), *table, console.console, "lcd").ok());
  EXPECT_EQ(Entries(*table), taken);
  EXPECT_EQ(console.text(), "");
}

// Permission bits are POSIX's.
#ifndef _WIN32
TEST(SystemListingTest, DirectoryWithoutReadPermissionIsAnIoError) {
  // Mode 333: the directory can be entered and written, not listed. Root
  // lists it all the same: the listing runs as "nobody".
  ScopedTempDir dir{std::filesystem::path(test::kDirectoryForAllUsers)};
  WriteFileBytes(dir.file("a.txt"), "x\n");
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0333));
  const std::optional<std::string> listed = test::AsNobody([&] {
    auto table = std::make_unique<LcdFileTable>();
    test::CapturedConsole console;
    const Status s =
        ListLcdFiles(SystemFileSystem(), dir.directory(), *table, console.console, "the/dir");
    return s.ToString() + "; " + std::to_string(table->count) + " taken; console \"" +
           console.text() + "\"";
  });
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  if (!listed) GTEST_SKIP() << "cannot run as the user nobody here";
  EXPECT_EQ(*listed,
            "the/dir: cannot list the directory: Permission denied; 0 taken; console \"\"");
}
#endif  // _WIN32

TEST(SystemListingTest, MoreThan100Files) {
  ScopedTempDir dir;
  for (const auto& [name, regular] : ManyNames(101)) WriteFileBytes(dir.file(name), "");
  auto table = std::make_unique<LcdFileTable>();
  test::CapturedConsole console;
  ASSERT_TRUE(
      ListLcdFiles(SystemFileSystem(), dir.directory(), *table, console.console, "lcd").ok());
  EXPECT_EQ(table->count, 100);
  EXPECT_EQ(table->entry(100).trimmed(), "f100.txt");
  EXPECT_EQ(console.text(),
            " Only the first 100 of 101 LCD files are read\n"
            " The first not read is f101.txt\n");
}

TEST(EndsWithIgnoringCaseTest, AsciiLettersInAnyCase) {
  EXPECT_TRUE(EndsWithIgnoringCase("a.txt", ".txt"));
  EXPECT_TRUE(EndsWithIgnoringCase("A.TXT", ".txt"));
  EXPECT_TRUE(EndsWithIgnoringCase(".tXt", ".txt"));
  EXPECT_FALSE(EndsWithIgnoringCase("txt", ".txt"));
  EXPECT_FALSE(EndsWithIgnoringCase("a.txt ", ".txt"));
  EXPECT_FALSE(EndsWithIgnoringCase("a_txt", ".txt"));
  EXPECT_TRUE(EndsWithIgnoringCase("x.CSV", ".csv"));
  EXPECT_TRUE(EndsWithIgnoringCase("anything", ""));
}

}  // namespace
}  // namespace kestrin
