// What the program says when it refuses an input or cannot finish: each
// message names the file and says what to do, compared whole on both
// streams, with the exit status, and no NUL byte anywhere.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using test::ConsoleText;
using test::InDirectory;
using test::LcdFileShape;
using test::MakeLcdText;
using test::ProgramRun;
using test::RunKestrin;
using test::ScopedTempDir;
using test::Snapshot;
using test::WriteFileBytes;
namespace fs = std::filesystem;

// `text` in UTF-16 little-endian, after its byte-order mark.
std::string Utf16(std::string_view text) {
  std::string out = "\xFF\xFE";
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// The MOVES warning of a table that has January alone.
constexpr std::string_view kOnlyJanuaryWarning =
    "kestrin: warning: no data for month(s) 02 03 04 05 06 07 08 09 10 11 12 (rows with monthID "
    "00, which MOVES loads with the warning \"monthID 0 is not used\"); selecting one of these "
    "months in a MOVES run is an error\n";

struct MessageCase {
  std::string name;
  // Makes the files of the case in the directory and returns the path that
  // "{PATH}" stands for in `args`, `err` and `out`; "{DIR}" is the
  // directory itself.
  std::function<std::string(const ScopedTempDir&)> setup;
  std::vector<std::string> args;
  int exit_status;
  std::string err;
  // Standard output, where the case pins it; otherwise it is only checked
  // for NUL bytes.
  std::optional<std::string> out;
  // Whether the directory must be left as it was.
  bool untouched = false;
};

std::string Expand(std::string text, const std::string& path, const std::string& dir) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{PATH}", path},
                                   std::pair<std::string, std::string>{"{DIR}", dir}}) {
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

// A file of `bytes` named `name`, given as the path.
std::function<std::string(const ScopedTempDir&)> File(std::string name, std::string bytes) {
  return [=](const ScopedTempDir& dir) {
    WriteFileBytes(dir.file(name), bytes);
    return dir.file(name);
  };
}

// The LCD file `name` of January, and the directory as the path.
std::function<std::string(const ScopedTempDir&)> LcdDirectory(std::string name, std::string bytes) {
  return [=](const ScopedTempDir& dir) {
    WriteFileBytes(dir.file(name), bytes);
    return dir.text();
  };
}

std::string January(std::string eol = "\r\n") {
  LcdFileShape shape;
  shape.eol = std::move(eol);
  return MakeLcdText(shape);
}

const std::string kRerun = "; save it again as comma-separated UTF-8 and run again\n";

std::vector<MessageCase> Cases() {
  std::vector<MessageCase> cases = {
      {"DirectoryPathTooLong",
       [](const ScopedTempDir& dir) {
         // Two levels, so that no one name is over the system's limit.
         const std::size_t room = 300 - dir.text().size() - 2;
         const std::string path = InDirectory(InDirectory(dir.text(), std::string(room / 2, 'a')),
                                              std::string(room - room / 2, 'b'));
         fs::create_directories(test::FromUtf8(path));
         WriteFileBytes(InDirectory(path, "LCD_14933_201201.txt"), January());
         return path;
       },
       {"--lcd-dir", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: the directory path is too long: 300 characters, at most 254 are allowed; move "
       "the files to a directory with a shorter path: {PATH}\n",
       "",
       true},
      {"DirectoryThatIsACsvFile",
       File("station.csv", "STATION,DATE\n"),
       {"--lcd-dir", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is a file, not a directory; for an LCD CSV file run: kestrin --lcd-csv "
       "{PATH} --zone 191530\n",
       "",
       true},
      {"DirectoryThatIsAnLcdFile",
       File("LCD_14933_201201.txt", January()),
       {"--lcd-dir", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is a file, not a directory; give the directory that holds the LCD files: "
       "kestrin --lcd-dir {DIR} --zone 191530\n",
       "",
       true},
      {"CsvFileThatIsEmpty",
       File("station.csv", ""),
       {"--lcd-csv", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is empty; download the LCD CSV file again\n",
       "",
       true},
      {"CsvFileThatIsAnLcdFile",
       File("LCD_14933_201201.txt", "\xEF\xBB\xBF" + January()),
       {"--lcd-csv", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is an LCD ASCII file, not an LCD CSV file; for the monthly .txt files "
       "run: kestrin --lcd-dir {DIR} --zone 191530\n",
       "",
       true},
      {"CsvFileInUtf16",
       File("station.csv", Utf16("\"STATION\",\"DATE\",\"REPORT_TYPE\"\r\n")),
       {"--lcd-csv", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is in UTF-16, not UTF-8" + kRerun,
       "",
       true},
      {"CsvFileCompressedWithGzip",
       File("station.csv.gz", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10)),
       {"--lcd-csv", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is compressed with gzip; unpack it first (gunzip {PATH}) and give the "
       "unpacked file to --lcd-csv\n",
       "",
       true},
      // Each file of the run is checked, not the first alone.
      {"SecondCsvFileCompressedWithGzip",
       [](const ScopedTempDir& dir) {
         WriteFileBytes(dir.file("first.csv"),
                        "\"STATION\",\"DATE\",\"REPORT_TYPE\"\r\n\"72219013874\","
                        "\"2020-01-01T00:52:00\",\"FM-15\"\r\n");
         return File("station.csv.gz",
                     std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10))(dir);
       },
       {"--lcd-csv", "{DIR}/first.csv", "--lcd-csv", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is compressed with gzip; unpack it first (gunzip {PATH}) and give the "
       "unpacked file to --lcd-csv\n",
       "",
       true},
      {"CsvFileWithSemicolons",
       File("station.csv",
            "\"STATION\";\"DATE\";\"REPORT_TYPE\"\r\n\"72219013874\";\"2020-01-01T00:52:00\";"
            "\"FM-15\"\r\n"),
       {"--lcd-csv", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} separates its fields with semicolons, not commas" + kRerun,
       "",
       true},
      {"LcdFileInUtf16",
       LcdDirectory("LCD_14933_201201.txt", Utf16(January())),
       {"--lcd-dir", "{PATH}", "--zone", "191530"},
       3,
       "kestrin: run abandoned: LCD_14933_201201.txt: the file is in UTF-16, not ASCII or UTF-8; "
       "save it again as UTF-8\n",
       std::nullopt},
      {"LcdFileWithCarriageReturnsAlone",
       LcdDirectory("LCD_14933_201201.txt", January("\r")),
       {"--lcd-dir", "{PATH}", "--zone", "191530"},
       3,
       "kestrin: run abandoned: LCD_14933_201201.txt: no line ends were found, only carriage "
       "returns; save the file again with line feeds (LF or CR LF) as line ends\n",
       std::nullopt},
      {"LcdFileNamedInCapitals",
       [](const ScopedTempDir& dir) {
         WriteFileBytes(dir.file("LCD_14933_201201.txt"), January());
         LcdFileShape april;
         april.line1 = "\"APRIL 2012 SPRINGFIELD IL\"";
         WriteFileBytes(dir.file("LCD_14933_201204.TXT"), MakeLcdText(april));
         return dir.text();
       },
       {"--lcd-dir", "{PATH}", "--zone", "191530"},
       0,
       "kestrin: LCD_14933_201204.TXT is not read: rename it to end in lower-case \".txt\"\n"
       "kestrin: wrote {DIR}" +
           std::string(1, test::kSeparator) +
           "KESTRIN.Output.CSV from 1 file(s); months filled: 01; months missing: 02 03 04 05 06 "
           "07 08 09 10 11 12; zone 191530 = Polk County, IA; station 357.6 km (222.2 mi) "
           "from the county; report: {DIR}" +
           std::string(1, test::kSeparator) +
           "KESTRIN.Report.html\n"
           // Station 93822 (Springfield, Illinois) of the files, for Polk County, Iowa.
           "kestrin: warning: station 93822 (SPRINGFIELDIL) lies 357.6 km (222.2 mi) outside "
           "Polk County, IA, in Sangamon County, IL (another state): is zone 191530 right?\n" +
           std::string(kOnlyJanuaryWarning),
       std::nullopt},
      {"DirectoryOptionWithoutItsValue",
       LcdDirectory("LCD_14933_201201.txt", January()),
       {"--lcd-dir", "--zone", "191530"},
       2,
       "kestrin: --lcd-dir needs a directory: --lcd-dir DIR; try 'kestrin --help'\n",
       "",
       true},
  };
#ifndef _WIN32
  // A FIFO that no one reads in place of one of the two files: refused
  // with the same one line on both streams.
  for (const char* name : {"KESTRIN.Output.CSV", "KESTRIN.Logging.CSV"}) {
    const std::string line = std::string("kestrin: fatal I/O error in {DIR}: ") + name +
                             ": cannot open for writing: it is not a regular file but a FIFO or "
                             "a device; remove it and run again\n";
    cases.push_back({std::string("FifoAs") + (name[8] == 'O' ? "Output" : "Log"),
                     [name](const ScopedTempDir& dir) {
                       WriteFileBytes(dir.file("LCD_14933_201201.txt"), January());
                       EXPECT_EQ(::mkfifo(dir.file(name).c_str(), 0600), 0);
                       return dir.text();
                     },
                     {"--lcd-dir", "{PATH}", "--zone", "191530"},
                     4,
                     line,
                     line});
  }
#endif
  return cases;
}

class MessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTest, SaysWhatToDo) {
  const MessageCase& c = GetParam();
  ScopedTempDir dir;
  const std::string path = c.setup(dir);
  const auto before = Snapshot(dir.path());
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(Expand(arg, path, dir.text()));

  const ProgramRun run = RunKestrin(args);

  EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
  EXPECT_EQ(run.err, ConsoleText(Expand(c.err, path, dir.text())));
  if (c.out) {
    EXPECT_EQ(run.out, ConsoleText(Expand(*c.out, path, dir.text())));
  }
  if (c.untouched) {
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
  EXPECT_EQ(run.out.find('\0'), std::string::npos);
  EXPECT_EQ(run.err.find('\0'), std::string::npos);
  for (const char* written : {"KESTRIN.Output.CSV", "KESTRIN.Logging.CSV"}) {
    const fs::path file = dir.path() / written;
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(test::ReadFileBytes(file).find('\0'), std::string::npos) << written;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, MessageTest, ::testing::ValuesIn(Cases()), test::CaseName{});

}  // namespace
}  // namespace kestrin
