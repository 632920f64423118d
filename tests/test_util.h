// Helpers shared by the tests: temporary directories, reading and writing
// file bytes, capturing the console, building small LCD files, and running
// the built program.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

extern char** environ;

namespace kestrin::test {

namespace fs = std::filesystem;

/// Names the cases of a parameterized test after their `name` field.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& p) const {
    return p.param.name;
  }
};

/// A fresh directory of mode 700 under `parent` (by default the system's
/// temporary directory), removed with everything in it when the object goes.
class ScopedTempDir {
 public:
  explicit ScopedTempDir(const fs::path& parent = fs::temp_directory_path()) {
    std::string pattern = (parent / "kestrin-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScopedTempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const fs::path& path() const { return path_; }
  /// The full name of `name` inside the directory.
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  /// The directory as a run's LCD directory: its path with the final
  /// separator.
  std::string directory() const { return path_.string() + "/"; }

 private:
  fs::path path_;
};

/// The whole content of a file; throws when it cannot be read.
inline std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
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

/// A console whose lines (ended by a line feed, as the program's console) go
/// to an unnamed temporary file that text() reads back.
class CapturedConsole {
 public:
  CapturedConsole() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
    console.attach(::fileno(file_), "console", "\n");
  }
  ~CapturedConsole() { std::fclose(file_); }
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  std::string text() {
    (void)console.flush();
    std::string out;
    char chunk[4096];
    off_t at = 0;
    for (;;) {
      const ssize_t n = ::pread(::fileno(file_), chunk, sizeof chunk, at);
      if (n <= 0) break;
      out.append(chunk, static_cast<std::size_t>(n));
      at += n;
    }
    return out;
  }

  OutputFile console{SystemFileSystem()};

 private:
  std::FILE* file_;
};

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

struct ProgramRun {
  int exit_status = -1;  // -1 when the program did not end normally
  std::string out;       // standard output
  std::string err;       // standard error
};

/// Runs build/kestrin with `args` and waits for it. The program starts in
/// `work_dir` when one is given, in the directory of the tests otherwise.
inline ProgramRun RunKestrin(const std::vector<std::string>& args, const fs::path& work_dir = {}) {
  ScopedTempDir capture;
  const std::string out_path = capture.file("stdout");
  const std::string err_path = capture.file("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!work_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  std::vector<std::string> argv_text = {KESTRIN_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " KESTRIN_BINARY);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  ProgramRun run;
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  run.out = ReadFileBytes(out_path);
  run.err = ReadFileBytes(err_path);
  return run;
}

/// The names in a directory and the bytes of each regular file, to show that
/// a run changed nothing.
inline std::vector<std::pair<std::string, std::string>> Snapshot(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    items.emplace_back(e.path().filename().string(),
                       e.is_regular_file() ? ReadFileBytes(e.path()) : std::string("<not a file>"));
  }
  std::sort(items.begin(), items.end());
  return items;
}

}  // namespace kestrin::test
