// The system's file system, on every platform the program is built for: the
// same cases run on POSIX and, cross-built, on Windows.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Offsets are 64-bit on every platform, also where off_t has 32 bits.
static_assert(std::is_same_v<decltype(&FileSystem::ReadAt),
                             SystemError (FileSystem::*)(const FileHandle&, std::int64_t, char*,
                                                         std::size_t, std::size_t*)>);

using test::FromUtf8;
using test::kSeparator;
using test::ReadFileBytes;
using test::Utf8;
using test::WriteFileBytes;

class FileSystemTest : public ::testing::Test {
 protected:
  FileSystem& fs_ = SystemFileSystem();
  test::ScopedTempDir dir_;

  // The bytes from `offset` to the end, read in pieces of `piece` bytes.
  std::string ReadFrom(const FileHandle& file, std::int64_t offset, std::size_t piece) {
    std::string text;
    std::vector<char> buffer(piece);
    for (;;) {
      std::size_t got = 0;
      const SystemError e = fs_.ReadAt(file, offset, buffer.data(), buffer.size(), &got);
      EXPECT_TRUE(e.ok()) << fs_.ErrorText(e);
      if (!e.ok() || got == 0) return text;
      text.append(buffer.data(), got);
      offset += static_cast<std::int64_t>(got);
    }
  }

  // Writes `bytes` into `path` through the file system under test.
  void WriteThrough(const std::string& path, std::string_view bytes) {
    FileHandle file;
    bool regular = false;
    ASSERT_TRUE(fs_.OpenForWriting(path, &file, &regular).ok());
    ASSERT_TRUE(fs_.WriteAll(file, bytes.data(), bytes.size()).ok());
    ASSERT_TRUE(fs_.Close(&file).ok());
  }
};

TEST_F(FileSystemTest, ReadsAtOffsetsUpToTheEnd) {
  WriteFileBytes(dir_.path() / "data.bin", std::string("line 1\r\nline 2\n\0tail", 20));
  FileHandle file;
  ASSERT_TRUE(fs_.OpenForReading(dir_.file("data.bin"), &file).ok());

  char buffer[8] = {};
  std::size_t got = 99;
  ASSERT_TRUE(fs_.ReadAt(file, 8, buffer, 6, &got).ok());
  EXPECT_EQ(std::string_view(buffer, got), "line 2");
  // Reads need not be in order: the offset alone says where.
  ASSERT_TRUE(fs_.ReadAt(file, 0, buffer, 4, &got).ok());
  EXPECT_EQ(std::string_view(buffer, got), "line");
  // Line ends and NUL bytes come through as they are; a short read at the
  // end, then 0 at and past the end.
  EXPECT_EQ(ReadFrom(file, 0, 3), std::string("line 1\r\nline 2\n\0tail", 20));
  ASSERT_TRUE(fs_.ReadAt(file, 18, buffer, 8, &got).ok());
  EXPECT_EQ(std::string_view(buffer, got), "il");
  for (const std::int64_t end : {std::int64_t{20}, std::int64_t{21}, std::int64_t{1} << 33}) {
    got = 99;
    EXPECT_TRUE(fs_.ReadAt(file, end, buffer, 8, &got).ok()) << end;
    EXPECT_EQ(got, 0u) << end;
  }
  EXPECT_FALSE(fs_.ReadAt(file, -1, buffer, 8, &got).ok());
  EXPECT_TRUE(fs_.Close(&file).ok());
  EXPECT_FALSE(file.open());
}

TEST_F(FileSystemTest, OpenForReadingRefusesDirectoriesAndMissingFiles) {
  FileHandle file;
  const SystemError directory = fs_.OpenForReading(Utf8(dir_.path()), &file);
  EXPECT_EQ(directory.kind, SystemError::Kind::kIsDirectory);
  EXPECT_NE(directory.code, 0);
  EXPECT_FALSE(file.open());

  const SystemError missing = fs_.OpenForReading(dir_.file("missing.txt"), &file);
  EXPECT_EQ(missing.kind, SystemError::Kind::kNotFound);
  const SystemError missing_dir = fs_.OpenForReading(dir_.file("no-dir/x.txt"), &file);
  EXPECT_EQ(missing_dir.kind, SystemError::Kind::kNotFound);
  EXPECT_FALSE(file.open());
  EXPECT_FALSE(fs_.OpenForReading("", &file).ok());
}

TEST_F(FileSystemTest, OpenForWritingKeepsTheOldBytesUntilTruncated) {
  const std::string path = dir_.file("out.csv");
  WriteFileBytes(path, "old content\r\n");
  FileHandle file;
  bool regular = false;
  ASSERT_TRUE(fs_.OpenForWriting(path, &file, &regular).ok());
  EXPECT_TRUE(regular);
  EXPECT_EQ(ReadFileBytes(path), "old content\r\n");  // opening does not empty it

  // Writes start at the beginning; Truncate empties the file and goes back
  // to its start. Binary: "\n" stays one byte, "\r\n" two.
  ASSERT_TRUE(fs_.WriteAll(file, "NEW", 3).ok());
  EXPECT_EQ(ReadFileBytes(path), "NEW content\r\n");
  ASSERT_TRUE(fs_.Truncate(file).ok());
  EXPECT_EQ(ReadFileBytes(path), "");
  ASSERT_TRUE(fs_.WriteAll(file, "a\r\nb\nc", 6).ok());
  ASSERT_TRUE(fs_.Flush(file).ok());
  ASSERT_TRUE(fs_.Close(&file).ok());
  EXPECT_EQ(ReadFileBytes(path), "a\r\nb\nc");

  // A missing file is created, empty.
  const std::string fresh = dir_.file("fresh.csv");
  ASSERT_TRUE(fs_.OpenForWriting(fresh, &file, &regular).ok());
  EXPECT_TRUE(regular);
  ASSERT_TRUE(fs_.Close(&file).ok());
  EXPECT_TRUE(fs::is_regular_file(FromUtf8(fresh)));
  EXPECT_EQ(fs::file_size(FromUtf8(fresh)), 0u);

  // A directory cannot be opened for writing, nor a file in a missing one.
  EXPECT_FALSE(fs_.OpenForWriting(Utf8(dir_.path()), &file, &regular).ok());
  EXPECT_EQ(fs_.OpenForWriting(dir_.file("no-dir/out.csv"), &file, &regular).kind,
            SystemError::Kind::kNotFound);
  EXPECT_FALSE(file.open());
}

TEST_F(FileSystemTest, WritesAllOfALargeBuffer) {
  // More than one pipe or cache page, with every byte value.
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 256);
  WriteThrough(dir_.file("big.bin"), bytes);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "big.bin"), bytes);
}

TEST_F(FileSystemTest, TemporaryFileBesideTheTargetReplacesIt) {
  const std::string target = dir_.file("KESTRIN.Output.CSV");
  WriteFileBytes(target, "old\r\n");

  std::string temp;
  FileHandle file;
  ASSERT_TRUE(fs_.CreateTemporaryBeside(target, &temp, &file).ok());
  // The target's full name, ".~kestrin-", six characters and ".tmp", in the
  // same directory.
  std::string full_target;
  ASSERT_TRUE(fs_.FullPath(target, &full_target).ok());
  ASSERT_EQ(temp.size(), full_target.size() + 20) << temp;
  EXPECT_EQ(temp.substr(0, full_target.size() + 10), full_target + ".~kestrin-");
  EXPECT_EQ(temp.substr(temp.size() - 4), ".tmp");
  EXPECT_EQ(fs::path(FromUtf8(temp)).parent_path(), fs::path(FromUtf8(full_target)).parent_path());
  EXPECT_TRUE(fs::is_regular_file(FromUtf8(temp)));
  EXPECT_EQ(fs::file_size(FromUtf8(temp)), 0u);

  // A second one gets another name.
  std::string other;
  FileHandle other_file;
  ASSERT_TRUE(fs_.CreateTemporaryBeside(target, &other, &other_file).ok());
  EXPECT_NE(other, temp);
  ASSERT_TRUE(fs_.Close(&other_file).ok());
  ASSERT_TRUE(fs_.Remove(other).ok());
  EXPECT_FALSE(fs::exists(FromUtf8(other)));
  EXPECT_EQ(fs_.Remove(other).kind, SystemError::Kind::kNotFound);

  ASSERT_TRUE(fs_.WriteAll(file, "new\r\n", 5).ok());
  ASSERT_TRUE(fs_.Flush(file).ok());
  ASSERT_TRUE(fs_.Close(&file).ok());
  EXPECT_EQ(ReadFileBytes(target), "old\r\n");
  ASSERT_TRUE(fs_.Replace(temp, target).ok());
  EXPECT_EQ(ReadFileBytes(target), "new\r\n");
  EXPECT_FALSE(fs::exists(FromUtf8(temp)));

  // Again over the file just written: replacing never needs the target gone.
  ASSERT_TRUE(fs_.CreateTemporaryBeside(target, &temp, &file).ok());
  ASSERT_TRUE(fs_.WriteAll(file, "third\r\n", 7).ok());
  ASSERT_TRUE(fs_.Close(&file).ok());
  ASSERT_TRUE(fs_.Replace(temp, target).ok());
  EXPECT_EQ(ReadFileBytes(target), "third\r\n");

  std::vector<std::string> names;
  ASSERT_TRUE(fs_.ListNames(Utf8(dir_.path()),
                            [&](const FileSystem::ListedName& n) { names.emplace_back(n.name); })
                  .ok());
  EXPECT_EQ(names, std::vector<std::string>{"KESTRIN.Output.CSV"});
}

TEST_F(FileSystemTest, TemporaryFileIsRemovedUnlessItsWriterHoldsIt) {
  const std::string target = dir_.file("KESTRIN.Output.CSV");
  WriteFileBytes(target, "old\r\n");
  std::string temp;
  FileHandle file;
  ASSERT_TRUE(fs_.CreateTemporaryBeside(target, &temp, &file).ok());
  ASSERT_TRUE(fs_.WriteAll(file, "part\r\n", 6).ok());
  // Held open by its writer: another open of it cannot take the lock.
  EXPECT_EQ(fs_.RemoveUnlessHeld(temp).kind, SystemError::Kind::kLocked);
  EXPECT_EQ(ReadFileBytes(FromUtf8(temp)), "part\r\n");
  ASSERT_TRUE(fs_.Close(&file).ok());
  // Let go of: removed.
  EXPECT_TRUE(fs_.RemoveUnlessHeld(temp).ok());
  EXPECT_FALSE(fs::exists(FromUtf8(temp)));
  EXPECT_EQ(fs_.RemoveUnlessHeld(temp).kind, SystemError::Kind::kNotFound);
  // Anything but a regular file stays.
  fs::create_directory(dir_.path() / "sub");
  EXPECT_FALSE(fs_.RemoveUnlessHeld(dir_.file("sub")).ok());
  EXPECT_TRUE(fs::is_directory(dir_.path() / "sub"));
  EXPECT_EQ(ReadFileBytes(target), "old\r\n");
}

TEST_F(FileSystemTest, TemporaryFileAndReplaceFailures) {
  std::string temp;
  FileHandle file;
  EXPECT_EQ(fs_.CreateTemporaryBeside(dir_.file("missing.csv"), &temp, &file).kind,
            SystemError::Kind::kNotFound);
  EXPECT_FALSE(file.open());
  WriteFileBytes(dir_.path() / "target.csv", "kept");
  EXPECT_EQ(fs_.Replace(dir_.file("missing.tmp"), dir_.file("target.csv")).kind,
            SystemError::Kind::kNotFound);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "target.csv"), "kept");
}

// The directory of a county in an area run: made once, found there on
// the next run; a file of that name or a missing parent is no directory.
TEST_F(FileSystemTest, MakesADirectoryOrFindsItThere) {
  const std::string county = dir_.file("131210");
  ASSERT_TRUE(fs_.MakeDirectory(county).ok());
  EXPECT_TRUE(fs_.IsDirectory(county));
  WriteFileBytes(fs::path(FromUtf8(county)) / "KESTRIN.Output.CSV", "kept");
  EXPECT_TRUE(fs_.MakeDirectory(county).ok());
  EXPECT_EQ(ReadFileBytes(fs::path(FromUtf8(county)) / "KESTRIN.Output.CSV"), "kept");

  WriteFileBytes(dir_.path() / "130630", "a file");
  const SystemError in_the_way = fs_.MakeDirectory(dir_.file("130630"));
  EXPECT_FALSE(in_the_way.ok());
  EXPECT_EQ(ReadFileBytes(dir_.path() / "130630"), "a file");
  EXPECT_EQ(fs_.MakeDirectory(dir_.file("none") + kSeparator + "130890").kind,
            SystemError::Kind::kNotFound);
  EXPECT_FALSE(fs_.Exists(dir_.file("none")));
}

TEST_F(FileSystemTest, ListsEveryNameOnce) {
  WriteFileBytes(dir_.path() / "a.txt", "");
  WriteFileBytes(dir_.path() / "B.TXT", "");
  WriteFileBytes(dir_.path() / FromUtf8("Grüße-ŁÓDŹ-東京.txt"), "");
  WriteFileBytes(dir_.path() / ".hidden.txt", "");
  fs::create_directory(dir_.path() / "sub.txt");

  std::vector<std::pair<std::string, bool>> listed;
  const SystemError e = fs_.ListNames(Utf8(dir_.path()), [&](const FileSystem::ListedName& n) {
    listed.emplace_back(std::string(n.name), n.regular_file);
  });
  ASSERT_TRUE(e.ok()) << fs_.ErrorText(e);
  std::sort(listed.begin(), listed.end());
  const std::vector<std::pair<std::string, bool>> expected = {
      {".hidden.txt", true}, {"B.TXT", true},    {"Grüße-ŁÓDŹ-東京.txt", true},
      {"a.txt", true},       {"sub.txt", false},
  };
  EXPECT_EQ(listed, expected);

  // With a trailing separator the same names.
  std::size_t count = 0;
  ASSERT_TRUE(
      fs_.ListNames(Utf8(dir_.path()) + kSeparator, [&](const FileSystem::ListedName&) { ++count; })
          .ok());
  EXPECT_EQ(count, expected.size());

  const SystemError missing =
      fs_.ListNames(dir_.file("missing"), [](const FileSystem::ListedName&) {});
  EXPECT_EQ(missing.kind, SystemError::Kind::kNotFound);
}

TEST_F(FileSystemTest, DirectoryRemovedWhileItIsListedIsNotFound) {
  // rm -r removes the files and then the directory: a listing already under
  // way then reads on in an empty directory that no longer exists.
  const fs::path gone = dir_.path() / "gone";
  fs::create_directory(gone);
  WriteFileBytes(gone / "notes.doc", "");
  std::vector<std::string> listed;
  const SystemError e = fs_.ListNames(Utf8(gone), [&](const FileSystem::ListedName& n) {
    listed.emplace_back(n.name);
    std::error_code ignored;
    fs::remove_all(gone, ignored);
  });
  if (fs::exists(gone)) {
    // Windows keeps a directory that is being listed: the listing is whole.
    EXPECT_TRUE(e.ok()) << fs_.ErrorText(e);
    EXPECT_EQ(listed, std::vector<std::string>{"notes.doc"});
    return;
  }
  EXPECT_EQ(e.kind, SystemError::Kind::kNotFound) << fs_.ErrorText(e);
  EXPECT_EQ(listed, std::vector<std::string>{"notes.doc"});
}

TEST_F(FileSystemTest, NonAsciiNamesWorkEverywhere) {
  const fs::path sub = dir_.path() / FromUtf8("Météo-Ørsted-天気");
  fs::create_directory(sub);
  const std::string sub_name = Utf8(sub);
  const std::string file_name = sub_name + kSeparator + "Ünïcödé.txt";
  WriteThrough(file_name, "bytes");
  EXPECT_EQ(ReadFileBytes(sub / FromUtf8("Ünïcödé.txt")), "bytes");
  EXPECT_TRUE(fs_.IsDirectory(sub_name));
  EXPECT_TRUE(fs_.IsRegularFile(file_name));

  FileHandle file;
  ASSERT_TRUE(fs_.OpenForReading(file_name, &file).ok());
  EXPECT_EQ(ReadFrom(file, 0, 64), "bytes");

  std::string full;
  ASSERT_TRUE(fs_.FullPath(file_name, &full).ok());
  EXPECT_EQ(full, file_name);

  std::vector<std::string> names;
  ASSERT_TRUE(
      fs_.ListNames(sub_name, [&](const FileSystem::ListedName& n) { names.emplace_back(n.name); })
          .ok());
  EXPECT_EQ(names, std::vector<std::string>{"Ünïcödé.txt"});
}

struct KindCase {
  const char* name;
  const char* path;  // inside the scratch directory
  bool directory;
  bool regular_file;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class FileKindTest : public FileSystemTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FileKindTest, TellsDirectoriesFromFiles) {
  fs::create_directory(dir_.path() / "lcd");
  WriteFileBytes(dir_.path() / "lcd" / "jan.txt", "x");
  const KindCase& c = GetParam();
  const std::string path = std::string(c.path).empty() ? "" : dir_.file(c.path);
  EXPECT_EQ(fs_.IsDirectory(path), c.directory);
  EXPECT_EQ(fs_.IsRegularFile(path), c.regular_file);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileKindTest,
                         ::testing::Values(KindCase{"Directory", "lcd", true, false},
                                           KindCase{"DirectoryWithSeparator", "lcd/", true, false},
                                           KindCase{"File", "lcd/jan.txt", false, true},
                                           KindCase{"Missing", "lcd/feb.txt", false, false},
                                           KindCase{"InMissingDirectory", "no/jan.txt", false,
                                                    false},
                                           KindCase{"Empty", "", false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FileSystemTest, FullPathIsFormedFromTheTextAlone) {
  const std::string base = Utf8(dir_.path());
  std::string full;
  // "." and ".." and doubled separators go; nothing needs to exist.
  ASSERT_TRUE(fs_.FullPath(base + "/missing/../x/./y.txt", &full).ok());
  EXPECT_EQ(full, base + kSeparator + "x" + kSeparator + "y.txt");
  ASSERT_TRUE(fs_.FullPath(base + "//a", &full).ok());
  EXPECT_EQ(full, base + kSeparator + "a");
  // A trailing separator stays.
  ASSERT_TRUE(fs_.FullPath(base + "/lcd/", &full).ok());
  EXPECT_EQ(full, base + kSeparator + "lcd" + kSeparator);

  // A relative name is taken against the current directory.
  std::string cwd;
  ASSERT_TRUE(fs_.FullPath(Utf8(fs::current_path()), &cwd).ok());
  ASSERT_TRUE(fs_.FullPath("rel.txt", &full).ok());
  EXPECT_EQ(full, (cwd.back() == kSeparator ? cwd : cwd + kSeparator) + "rel.txt");

  EXPECT_FALSE(fs_.FullPath("", &full).ok());
}

TEST_F(FileSystemTest, ErrorTextIsOneLineOfTheSystemsWords) {
  FileHandle file;
  const SystemError missing = fs_.OpenForReading(dir_.file("missing.txt"), &file);
  ASSERT_FALSE(missing.ok());
  const std::string text = fs_.ErrorText(missing);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << text;
  // The text names the failure, not only its number.
  EXPECT_EQ(text.find(std::to_string(missing.code)), std::string::npos) << text;
  // Different failures, different words.
  const SystemError directory = fs_.OpenForReading(Utf8(dir_.path()), &file);
  ASSERT_FALSE(directory.ok());
  EXPECT_NE(fs_.ErrorText(directory), text);
  // A file that another program holds: the program's words, which say what
  // to do, whatever the code behind it.
  for (const int code : {missing.code, 32}) {
    EXPECT_EQ(fs_.ErrorText(SystemError{SystemError::Kind::kHeldByAnotherProgram, code}),
              "another program has the file open; close it there and run again");
  }
}

TEST_F(FileSystemTest, StandardOutputTakesWritesAndStaysOpen) {
  // Not this object's to close: it lets the handle go.
  FileHandle out(fs_.StandardOutput());
  ASSERT_TRUE(out.open());
  const std::string line = "kestrin file system test: standard output\n";
  EXPECT_TRUE(fs_.WriteAll(out, line.data(), line.size()).ok());
  (void)out.release();
  FileHandle again(fs_.StandardOutput());
  EXPECT_TRUE(fs_.WriteAll(again, line.data(), line.size()).ok());
  (void)again.release();
}

// The lock is tried from child processes: gtest's death tests, which on
// Windows (and here on POSIX too, "threadsafe") start the test program
// again and run the test from its start up to the death test's statement.
// The child finds the parent's directory in the environment and skips the
// parent's own steps.
constexpr const char* kLockDirVariable = "KESTRIN_TEST_LOCK_DIR";

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

// Exit codes of the child that tries the lock.
constexpr int kChildTookLock = 0;
constexpr int kChildFoundLocked = 3;
constexpr int kChildFailed = 4;

[[noreturn]] void TryLockAndExit() {
  FileHandle lock;
  const SystemError e = SystemFileSystem().LockDirectory(std::getenv(kLockDirVariable), &lock);
  std::exit(e.ok()                                 ? kChildTookLock
            : e.kind == SystemError::Kind::kLocked ? kChildFoundLocked
                                                   : kChildFailed);
}

std::vector<std::string> ListedNames(const std::string& dir) {
  std::vector<std::string> names;
  const SystemError e = SystemFileSystem().ListNames(
      dir, [&](const FileSystem::ListedName& n) { names.emplace_back(n.name); });
  EXPECT_TRUE(e.ok());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileSystemLockTest, ADirectoryIsLockedByOneProcessAtATime) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* inherited = std::getenv(kLockDirVariable);
  const bool child = inherited != nullptr && *inherited != '\0';
  std::unique_ptr<test::ScopedTempDir> scratch;
  std::string dir;
  FileSystem& fs = SystemFileSystem();
  FileHandle lock;
  if (!child) {
    scratch = std::make_unique<test::ScopedTempDir>();
    dir = Utf8(scratch->path());
    SetEnvironment(kLockDirVariable, dir);
    WriteFileBytes(scratch->path() / "jan.txt", "");
    const SystemError taken = fs.LockDirectory(dir, &lock);
    ASSERT_TRUE(taken.ok()) << fs.ErrorText(taken);
    EXPECT_TRUE(lock.open());
  }
  EXPECT_EXIT(TryLockAndExit(), ::testing::ExitedWithCode(kChildFoundLocked), "");

  if (!child) {
    // Whatever the lock needs, a listing of LCD files takes none of it:
    // no other name holds ".txt", in any letter case.
    for (const std::string& name : ListedNames(dir)) {
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
      EXPECT_TRUE(name == "jan.txt" || lower.find(".txt") == std::string::npos) << name;
    }
    ASSERT_TRUE(fs.Close(&lock).ok());
  }
  // Released, another process can take it, and nothing is left behind.
  EXPECT_EXIT(TryLockAndExit(), ::testing::ExitedWithCode(kChildTookLock), "");
  if (child) return;
  // The lock file stays, for the next run to lock.
  EXPECT_EQ(ListedNames(dir), (std::vector<std::string>{"KESTRIN.Lock", "jan.txt"}));
  // A process that held the lock and ended has let go of it.
  ASSERT_TRUE(fs.LockDirectory(dir, &lock).ok());
  ASSERT_TRUE(fs.Close(&lock).ok());

  EXPECT_EQ(fs.LockDirectory(dir + kSeparator + "missing", &lock).kind,
            SystemError::Kind::kNotFound);
  EXPECT_FALSE(lock.open());
  SetEnvironment(kLockDirVariable, "");
}

}  // namespace
}  // namespace kestrin
