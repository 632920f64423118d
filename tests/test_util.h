// Helpers shared by the tests: temporary directories, reading and writing
// file bytes, capturing the console, building small LCD files, running the
// built program, and what the console and the system's messages look like on
// the system the tests run on. The system calls behind ScopedTempDir and
// RunKestrin are in test_util_posix.cc and test_util_win32.cc.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "text/output_file.h"

namespace kestrin::test {

namespace fs = std::filesystem;

/// Names the cases of a parameterized test after their `name` field.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& p) const {
    return p.param.name;
  }
};

// ---------------------------------------------------------------------------
// Paths and console text on this system.

/// The separator the program puts into the paths it builds for messages.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

/// `name` in the directory `dir`, as the program writes such a path in a
/// message: the two with the system's separator between them.
inline std::string InDirectory(std::string_view dir, std::string_view name) {
  std::string path(dir);
  path += kSeparator;
  path += name;
  return path;
}

/// The program's texts are UTF-8; std::filesystem's narrow strings are in
/// the system's code page on Windows, so paths cross as u8string.
inline std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline fs::path FromUtf8(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

/// The line end of the program's console (standard output and standard
/// error): CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kConsoleLineEnd = "\r\n";
#else
inline constexpr std::string_view kConsoleLineEnd = "\n";
#endif

/// `text`, whose lines end in LF, as the program's console shows it.
inline std::string ConsoleText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += kConsoleLineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

/// A system failure that a test scripts into a FileSystem or meets for
/// real: the system's code (errno, or GetLastError() on Windows) and the
/// words the system has for it.
struct SystemFailure {
  int code = 0;
  std::string text;
};

enum class Failure {
  kAccessDenied,      // the system refused access
  kOutOfMemory,       // the system ran out of memory
  kDeviceError,       // the device failed
  kNoSuchFile,        // a file opened for reading is not there
  kNoSuchDirectory,   // a directory is not there
  kNotADirectory,     // a file named where a directory is needed
  kNoLocks,           // the system will not lock
  kDirectoryWritten,  // a directory opened for writing
};

/// How this system reports `failure`. On POSIX the texts are those of
/// strerror, written out; on Windows they are the system's own, which
/// depend on its language, so they are asked for
/// (FileSystem::ErrorText; its own tests check that it gives them).
SystemFailure Expected(Failure failure);

// ---------------------------------------------------------------------------
// Files and directories.

/// A fresh private directory under `parent` (by default the system's
/// temporary directory), removed with everything in it when the object goes.
/// On Windows its path is in the long form (never an 8.3 short name), so
/// that it reads as the program shows it.
class ScopedTempDir {
 public:
  explicit ScopedTempDir(const fs::path& parent = fs::temp_directory_path());
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const fs::path& path() const { return path_; }
  /// The path of the directory, UTF-8.
  std::string text() const { return Utf8(path_); }
  /// The full name of `name` (UTF-8, "/" may separate) inside the directory.
  std::string file(std::string_view name) const { return Utf8(path_ / FromUtf8(name)); }
  /// The directory as a run's LCD directory: its path with the final
  /// separator.
  std::string directory() const { return text() + kSeparator; }

 private:
  fs::path path_;
};

/// The whole content of a file; throws when it cannot be read.
inline std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Utf8(path));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline std::string ReadFileBytes(const std::string& utf8_path) {
  return ReadFileBytes(FromUtf8(utf8_path));
}
inline std::string ReadFileBytes(const char* utf8_path) {
  return ReadFileBytes(FromUtf8(utf8_path));
}

inline void WriteFileBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Utf8(path));
}
inline void WriteFileBytes(const std::string& utf8_path, std::string_view bytes) {
  WriteFileBytes(FromUtf8(utf8_path), bytes);
}

/// Splits `bytes` into lines that each end in `eol`; a last piece without
/// `eol` is returned as a line too, so a missing line end shows in a compare.
inline std::vector<std::string> SplitLines(std::string_view bytes, std::string_view eol = "\r\n") {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t at = bytes.find(eol);
    if (at == std::string_view::npos) {
      lines.emplace_back(std::string(bytes) + "<no line end>");
      break;
    }
    lines.emplace_back(bytes.substr(0, at));
    bytes.remove_prefix(at + eol.size());
  }
  return lines;
}

/// The lines joined, each followed by `eol`.
inline std::string JoinLines(const std::vector<std::string>& lines, std::string_view eol = "\r\n") {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += eol;
  }
  return out;
}

/// A console whose lines (ended by a line feed) go to a file in a
/// temporary directory that text() reads back.
class CapturedConsole {
 public:
  CapturedConsole() {
    bool regular = false;
    const SystemError e = SystemFileSystem().OpenForWriting(dir_.file("console"), &file_, &regular);
    if (!e.ok()) throw std::runtime_error("cannot open the captured console");
    console.attach(file_.value(), "console", "\n");
  }
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  std::string text() {
    (void)console.flush();
    return ReadFileBytes(dir_.file("console"));
  }

 private:
  ScopedTempDir dir_;
  FileHandle file_;  // closed after `console` lets go of it

 public:
  OutputFile console{SystemFileSystem()};
};

/// A stdio stream over a file in a temporary directory, in place of the
/// standard error that the batch runs write to; text() reads back what was
/// written. (tmpfile() would put its file into the root of the drive on
/// Windows.)
class CapturedStream {
 public:
  CapturedStream() {
#ifdef _WIN32
    file_ = ::_wfopen(FromUtf8(dir_.file("stream")).c_str(), L"w+b");
#else
    file_ = std::fopen(dir_.file("stream").c_str(), "w+b");
#endif
    if (file_ == nullptr) throw std::runtime_error("cannot open the captured stream");
  }
  ~CapturedStream() { std::fclose(file_); }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* get() { return file_; }
  std::string text() {
    std::fflush(file_);
    return ReadFileBytes(dir_.file("stream"));
  }

 private:
  ScopedTempDir dir_;
  std::FILE* file_ = nullptr;
};

/// The names in a directory and the bytes of each regular file, to show that
/// a run changed nothing. A file that another handle holds without sharing
/// (on Windows the run lock of a run in progress) shows as held.
inline std::vector<std::pair<std::string, std::string>> Snapshot(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::string content = "<not a file>";
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      content = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<held>";
    }
    items.emplace_back(Utf8(e.path().filename()), std::move(content));
  }
  std::sort(items.begin(), items.end());
  return items;
}

// ---------------------------------------------------------------------------
// Small LCD files.

/// One hourly summary line of 13 values; value 4 is `temperature`, value 7
/// `humidity`, both written as given.
inline std::string SummaryLine(int hour, std::string_view temperature, std::string_view humidity) {
  std::string line = std::to_string(hour);
  line += ", 29.50, 15.1, ";
  line += temperature;
  line += ", 18.9, 8.2, ";
  line += humidity;
  line += ", 4.1, 300, 8.8, 21.0, 290, 0.00";
  return line;
}

/// 24 summary lines, hours 1 to 24, temperature `base` + hour (one decimal,
/// ".5") and humidity 40 + hour.
inline std::vector<std::string> StandardSummary(int base) {
  std::vector<std::string> lines;
  for (int h = 1; h <= 24; ++h) {
    lines.push_back(SummaryLine(h, std::to_string(base + h) + ".5", std::to_string(40 + h)));
  }
  return lines;
}

inline constexpr std::string_view kLine2 = "UNEDITED LOCAL CLIMATOLOGICAL DATA";
inline constexpr std::string_view kLine3 = "HOURLY_OBSERVATIONS_TABLE";

struct LcdFileShape {
  std::string line1 = "\"JANUARY 2012 SPRINGFIELD IL\"";
  std::string line4 = "\"STATION SPRINGFIELD ABRAHAM LINCOLN CAPITAL 93822 LAT 39.84\"";
  std::vector<std::string> summary = StandardSummary(20);
  std::string eol = "\r\n";
  bool final_eol = true;
};

/// Header lines 1 to 4, a short body of observations, a caption, and the
/// summary lines.
inline std::string MakeLcdText(const LcdFileShape& shape) {
  std::vector<std::string> lines = {shape.line1,
                                    std::string(kLine2),
                                    std::string(kLine3),
                                    shape.line4,
                                    "WBAN,Date,Time,DryBulbFarenheit,RelativeHumidity",
                                    "93822,20120101,0054,21,80",
                                    "93822,20120101,0154,20,82",
                                    "HOURLY SUMMARY"};
  lines.insert(lines.end(), shape.summary.begin(), shape.summary.end());
  std::string text = JoinLines(lines, shape.eol);
  if (!shape.final_eol) text.resize(text.size() - shape.eol.size());
  return text;
}

// ---------------------------------------------------------------------------
// The built program.

struct ProgramRun {
  // The program's exit status; -1 when it was ended by a signal (on Windows
  // an exception ends it with a negative NTSTATUS code), -2 when it was
  // killed after the time limit.
  int exit_status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

/// Runs the built program (KESTRIN_BINARY) with `args` (UTF-8) and waits for
/// it, at most two minutes: a run that takes longer hangs and is killed.
/// The program starts in `work_dir` when one is given, in the directory of
/// the tests otherwise. Its standard output and error go to files, read
/// back whole; standard input is empty.
ProgramRun RunKestrin(const std::vector<std::string>& args, const fs::path& work_dir = {});

#ifndef _WIN32
/// Waits for the child process `pid` to end, at most `limit`; one that is
/// still running then is killed. Returns its exit status, -2 when it was
/// killed for taking too long, -1 when it ended by a signal.
int WaitForExit(int pid, std::chrono::seconds limit);

/// A directory that every user can reach whatever the TMPDIR of the tests:
/// /tmp itself is open to all.
inline constexpr std::string_view kDirectoryForAllUsers = "/tmp";

/// A copy of build/kestrin that every user may run, in a fresh directory of
/// mode 755 under /tmp; the directory goes with the object. Another user
/// cannot reach the built program itself when the build tree sits below a
/// directory of mode 700 (root's home, a directory made by `mktemp -d`).
class ProgramCopyForAllUsers {
 public:
  ProgramCopyForAllUsers() : dir_(fs::path(kDirectoryForAllUsers)), path_(dir_.path() / "kestrin") {
    fs::permissions(dir_.path(), fs::perms(0755));
    fs::copy_file(KESTRIN_BINARY, path_);
    fs::permissions(path_, fs::perms(0755));
  }

  const fs::path& directory() const { return dir_.path(); }
  const fs::path& path() const { return path_; }

 private:
  ScopedTempDir dir_;
  fs::path path_;
};
#endif

}  // namespace kestrin::test
