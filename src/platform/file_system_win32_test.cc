// What only Windows has: drive letters, "\" beside "/", network paths, and
// files that another program holds open.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/utf16_win32.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) { return WideToUtf8(path.native()); }

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Replaced(std::string text, char from, char to) {
  for (char& c : text) {
    if (c == from) c = to;
  }
  return text;
}

class Win32FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    for (;;) {
      dir_ = fs::temp_directory_path() / ("kestrin-win-" + std::to_string(random()));
      if (fs::create_directory(dir_)) break;
    }
    // The long form: the temporary directory may be named in 8.3 form.
    dir_ = fs::canonical(dir_);
    base_ = Utf8(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  FileSystem& fs_ = SystemFileSystem();
  fs::path dir_;
  std::string base_;  // "C:\...\kestrin-win-N"
};

TEST_F(Win32FileSystemTest, DriveLetterBackslashAndSlashPathsNameTheSameFile) {
  ASSERT_GE(base_.size(), 3u);
  ASSERT_EQ(base_.substr(1, 2), ":\\") << base_;
  fs::create_directory(dir_ / "lcd");

  // Written through "/", read through "\".
  const std::string slashed = Replaced(base_, '\\', '/') + "/lcd/jan.txt";
  FileHandle file;
  bool regular = false;
  ASSERT_TRUE(fs_.OpenForWriting(slashed, &file, &regular).ok());
  ASSERT_TRUE(fs_.WriteAll(file, "x\r\n", 3).ok());
  ASSERT_TRUE(fs_.Close(&file).ok());
  EXPECT_EQ(FileBytes(dir_ / "lcd" / "jan.txt"), "x\r\n");
  EXPECT_TRUE(fs_.IsRegularFile(base_ + "\\lcd\\jan.txt"));
  EXPECT_TRUE(fs_.IsRegularFile(base_ + "\\lcd/jan.txt"));

  // Full paths use "\" and keep the drive; the drive letter's case does not
  // matter for the file.
  std::string full;
  ASSERT_TRUE(fs_.FullPath(slashed, &full).ok());
  EXPECT_EQ(full, base_ + "\\lcd\\jan.txt");
  ASSERT_TRUE(fs_.FullPath(base_ + "\\lcd\\..\\lcd\\.\\jan.txt", &full).ok());
  EXPECT_EQ(full, base_ + "\\lcd\\jan.txt");
  std::string other_case = base_ + "\\lcd\\jan.txt";
  other_case[0] = static_cast<char>(other_case[0] ^ 0x20);
  EXPECT_TRUE(fs_.IsRegularFile(other_case));

  // "X:" alone is the current directory of that drive, "X:\" its root.
  ASSERT_TRUE(fs_.FullPath(base_.substr(0, 2) + "\\", &full).ok());
  EXPECT_EQ(full, base_.substr(0, 3));
  ASSERT_TRUE(fs_.FullPath(base_.substr(0, 2), &full).ok());
  EXPECT_EQ(full.substr(0, 3), base_.substr(0, 3));
  EXPECT_TRUE(fs_.IsDirectory(base_.substr(0, 3)));

  // A network path keeps its "\\server\share" and has no drive.
  ASSERT_TRUE(fs_.FullPath("\\\\server\\share\\lcd\\..\\x.txt", &full).ok());
  EXPECT_EQ(full, "\\\\server\\share\\x.txt");
  ASSERT_TRUE(fs_.FullPath("//server/share/lcd/", &full).ok());
  EXPECT_EQ(full, "\\\\server\\share\\lcd\\");
}

TEST_F(Win32FileSystemTest, ATrailingSeparatorNamesTheDirectory) {
  fs::create_directory(dir_ / "lcd");
  PutFile(dir_ / "lcd" / "jan.txt", "");
  for (const std::string& dir : {base_ + "\\lcd\\", base_ + "\\lcd/", base_ + "\\lcd"}) {
    EXPECT_TRUE(fs_.IsDirectory(dir)) << dir;
    EXPECT_FALSE(fs_.IsRegularFile(dir)) << dir;
    std::vector<std::string> names;
    ASSERT_TRUE(
        fs_.ListNames(dir, [&](const FileSystem::ListedName& n) { names.emplace_back(n.name); })
            .ok())
        << dir;
    // The lock of an earlier round left its file.
    std::erase(names, std::string(kLockFileName));
    EXPECT_EQ(names, std::vector<std::string>{"jan.txt"}) << dir;
    FileHandle lock;
    ASSERT_TRUE(fs_.LockDirectory(dir, &lock).ok()) << dir;
    EXPECT_TRUE(fs_.Close(&lock).ok());
  }
  std::string full;
  ASSERT_TRUE(fs_.FullPath(base_ + "\\lcd\\", &full).ok());
  EXPECT_EQ(full, base_ + "\\lcd\\");
}

TEST_F(Win32FileSystemTest, TemporaryNameFollowsTheTargetsLongName) {
  PutFile(dir_ / "KESTRIN.Output.CSV", "old");
  std::string temp;
  FileHandle file;
  // Through "/" and a ".." the temporary file is still named after the
  // target's own full name, with "\".
  const std::string roundabout = Replaced(base_, '\\', '/') + "/x/../KESTRIN.Output.CSV";
  fs::create_directory(dir_ / "x");
  ASSERT_TRUE(fs_.CreateTemporaryBeside(roundabout, &temp, &file).ok());
  EXPECT_EQ(temp.substr(0, temp.size() - 10), base_ + "\\KESTRIN.Output.CSV.~kestrin-") << temp;
  EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp") << temp;
  ASSERT_TRUE(fs_.Close(&file).ok());
  ASSERT_TRUE(fs_.Replace(temp, base_ + "\\KESTRIN.Output.CSV").ok());
  EXPECT_EQ(FileBytes(dir_ / "KESTRIN.Output.CSV"), "");
}

// A temporary file beside `target` holding `bytes`, closed.
std::string TemporaryWith(FileSystem& fs, const std::string& target, std::string_view bytes) {
  std::string temp;
  FileHandle file;
  EXPECT_TRUE(fs.CreateTemporaryBeside(target, &temp, &file).ok());
  EXPECT_TRUE(fs.WriteAll(file, bytes.data(), bytes.size()).ok());
  EXPECT_TRUE(fs.Close(&file).ok());
  return temp;
}

// How another program holds the output open.
struct HolderCase {
  const char* name;
  DWORD access;
  DWORD share;
};

void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

class HeldTargetTest : public Win32FileSystemTest,
                       public ::testing::WithParamInterface<HolderCase> {
 protected:
  HANDLE Hold(const fs::path& path) const {
    return ::CreateFileW(path.c_str(), GetParam().access, GetParam().share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
};

TEST_P(HeldTargetTest, FailsAfterABriefRetry) {
  const fs::path target = dir_ / "KESTRIN.Output.CSV";
  PutFile(target, "old\r\n");
  const std::string temp = TemporaryWith(fs_, Utf8(target), "new\r\n");
  const HANDLE holder = Hold(target);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  const auto start = std::chrono::steady_clock::now();
  const SystemError e = fs_.Replace(temp, Utf8(target));
  const auto waited = std::chrono::steady_clock::now() - start;
  ::CloseHandle(holder);

  EXPECT_EQ(e.kind, SystemError::Kind::kHeldByAnotherProgram);
  EXPECT_EQ(e.code, ERROR_SHARING_VIOLATION);
  // It waited for the other program, but not for long.
  EXPECT_GE(waited, std::chrono::milliseconds(500));
  EXPECT_LE(waited, std::chrono::seconds(5));
  // Nothing changed: the old bytes stay, the new ones wait in the temporary
  // file for the caller to remove.
  EXPECT_EQ(FileBytes(target), "old\r\n");
  EXPECT_EQ(FileBytes(fs::path(std::u8string(temp.begin(), temp.end()))), "new\r\n");
}

TEST_P(HeldTargetTest, SucceedsWhenLetGoDuringTheRetry) {
  const fs::path target = dir_ / "KESTRIN.Output.CSV";
  PutFile(target, "old\r\n");
  const std::string temp = TemporaryWith(fs_, Utf8(target), "new\r\n");
  const HANDLE holder = Hold(target);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The other program lets go a moment after the first attempt.
  std::thread letting_go([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::CloseHandle(holder);
  });
  const SystemError e = fs_.Replace(temp, Utf8(target));
  letting_go.join();
  EXPECT_TRUE(e.ok()) << fs_.ErrorText(e);
  EXPECT_EQ(FileBytes(target), "new\r\n");
}

// A file open in any way cannot be replaced on Windows: not even a reader
// that shares deleting (as this program's own reads do) lets the move pass.
INSTANTIATE_TEST_SUITE_P(
    Holders, HeldTargetTest,
    ::testing::Values(HolderCase{"Spreadsheet", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE},
                      HolderCase{"ExclusiveEditor", GENERIC_READ | GENERIC_WRITE, 0},
                      HolderCase{"ReaderSharingDelete", GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Win32FileSystemTest, AReplaceThatNoWaitingCanHelpFailsAtOnce) {
  // A directory in the target's place: refused, and not taken for a file
  // that another program holds.
  const fs::path target = dir_ / "KESTRIN.Output.CSV";
  fs::create_directory(target);
  PutFile(dir_ / "out.tmp", "new\r\n");

  const auto start = std::chrono::steady_clock::now();
  const SystemError e = fs_.Replace(Utf8(dir_ / "out.tmp"), Utf8(target));
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_FALSE(e.ok());
  EXPECT_NE(e.kind, SystemError::Kind::kHeldByAnotherProgram);
  EXPECT_LT(waited, std::chrono::milliseconds(300));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(FileBytes(dir_ / "out.tmp"), "new\r\n");
}

TEST_F(Win32FileSystemTest, ErrorTextsAreSingleLinesOfTheSystemsWords) {
  std::vector<std::string> texts;
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                           ERROR_DISK_FULL, ERROR_PATH_NOT_FOUND}) {
    const std::string text =
        fs_.ErrorText(SystemError{SystemError::Kind::kOther, static_cast<int>(code)});
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ') << text;
    EXPECT_EQ(text.find(std::to_string(code)), std::string::npos) << text;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 0) << text;
    texts.push_back(text);
  }
  // A code the system has no text for still says something.
  EXPECT_EQ(fs_.ErrorText(SystemError{SystemError::Kind::kOther, 0x2FFFFFFF}),
            "system error 805306367");
}

TEST(Utf16Test, ConvertsBothWaysAndRefusesWhatNoNameCanHold) {
  std::wstring wide;
  ASSERT_TRUE(
      Utf8ToWide("Gr\xC3\xBC\xC3\x9F"
                 "e \xE6\x9D\xB1 \xF0\x9F\x8C\xA7",
                 &wide));
  EXPECT_EQ(wide, L"Gr\u00FC\u00DFe \u6771 \U0001F327");
  EXPECT_EQ(WideToUtf8(wide),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE6\x9D\xB1 \xF0\x9F\x8C\xA7");
  ASSERT_TRUE(Utf8ToWide("", &wide));
  EXPECT_EQ(wide, L"");
  EXPECT_FALSE(Utf8ToWide("bad \xC3", &wide));
  EXPECT_EQ(wide, L"");
  EXPECT_FALSE(Utf8ToWide(std::string_view("a\0b", 3), &wide));
}

}  // namespace
}  // namespace kestrin
