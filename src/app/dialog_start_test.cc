// The path the options dialog opens on, from the paths the program was
// started with (a folder or files dropped on it, "Open with", a command).
#include "app/dialog_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using test::ScopedTempDir;
using test::WriteFileBytes;

// What the system's shell takes a word with a blank between.
#ifdef _WIN32
constexpr char kQuote = '"';
#else
constexpr char kQuote = '\'';
#endif

TEST(ChooseDialogStartTest, FilesGiveTheirDirectoryAndSeveralPathsOnlyOneDirectory) {
  ScopedTempDir dir;
  test::fs::create_directories(dir.path() / "a");
  test::fs::create_directories(dir.path() / "b");
  for (const char* name : {"a/LCD_201201.txt", "a/LCD_201202.TXT", "a/notes.dat",
                           "b/LCD_201203.txt", "a/x.csv", "a/y.CSV", "a/z 2.csv"}) {
    WriteFileBytes(dir.file(name), "x\r\n");
  }
  const std::string a = dir.file("a");
  const std::string jan = dir.file("a/LCD_201201.txt");
  const std::string feb = dir.file("a/LCD_201202.TXT");
  const std::string mar = dir.file("b/LCD_201203.txt");
  const std::string x = dir.file("a/x.csv");
  const std::string y = dir.file("a/y.CSV");
  const std::string one_path =
      "kestrin: the dialog opens on one path, not 2: the directory of the LCD files, one of its "
      ".txt files, or an LCD CSV file (.txt files dropped together must be of one directory)";
  struct Case {
    std::vector<std::string> paths;
    std::string path;
    std::string refusal;
  };
  const Case cases[] = {
      {{}, "", ""},
      // A directory, an LCD CSV file and a name that is not there stand as
      // given: the dialog checks them as typed.
      {{a}, a, ""},
      {{x}, x, ""},
      {{y}, y, ""},
      {{dir.file("a/missing.txt")}, dir.file("a/missing.txt"), ""},
      // Any other file gives its directory, as the browse button takes it,
      // by its full path.
      {{jan}, a, ""},
      {{feb}, a, ""},
      {{dir.file("a/notes.dat")}, a, ""},
      {{dir.file("b/../a/LCD_201201.txt")}, a, ""},
      // LCD files dropped together.
      {{jan, feb}, a, ""},
      {{feb, dir.file("b/../a/LCD_201201.txt"), jan}, a, ""},
      {{jan, mar}, "", one_path},
      {{jan, a}, "", one_path},
      {{jan, x}, "", one_path},
      {{jan, dir.file("a/missing.txt")}, "", one_path},
      {{dir.file("a/notes.dat"), jan}, "", one_path},
      {{jan, feb, mar},
       "",
       "kestrin: the dialog opens on one path, not 3: the directory of the LCD files, one of its "
       ".txt files, or an LCD CSV file (.txt files dropped together must be of one directory)"},
      // Several LCD CSV files: the command that converts them together.
      {{x, y},
       "",
       "kestrin: the dialog converts one LCD CSV file; to convert these 2 together, run: kestrin "
       "--lcd-csv " +
           x + " --lcd-csv " + y + " --zone ZONE"},
      {{x, dir.file("a/missing.csv")}, "", one_path},
      // ... with each path one word of the command.
      {{x, dir.file("a/z 2.csv")},
       "",
       "kestrin: the dialog converts one LCD CSV file; to convert these 2 together, run: kestrin "
       "--lcd-csv " +
           x + " --lcd-csv " + kQuote + dir.file("a/z 2.csv") + kQuote + " --zone ZONE"},
  };
  for (const Case& c : cases) {
    const DialogStart start = ChooseDialogStart(SystemFileSystem(), c.paths);
    const std::string first = c.paths.empty() ? "" : c.paths.front();
    EXPECT_EQ(start.path, c.path) << first << " (" << c.paths.size() << " paths)";
    EXPECT_EQ(start.refusal, c.refusal) << first << " (" << c.paths.size() << " paths)";
  }
}

}  // namespace
}  // namespace kestrin
