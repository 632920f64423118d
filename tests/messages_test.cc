// What the program says when it refuses an input or cannot finish: each
// message names the file and says what to do, compared whole on both
// streams, with the exit status, and no NUL byte anywhere.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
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
using namespace std::string_view_literals;

// `text` in UTF-16 little-endian, after its byte-order mark.
std::string Utf16(std::string_view text) {
  // Each byte of the text is followed by a zero high byte, which is correct for ASCII alone: "A"
  // becomes 41 00. A UTF-8 character of several bytes would come out as several wrong characters,
  // so pass plain ASCII here.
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

// One row of the table. The temporary directory exists only while the test body runs, so a row
// cannot hold real paths: it holds a function that makes the files, and texts with placeholders
// that are filled in afterwards.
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

// Replaces each placeholder wherever it stands, "{PATH}" in a first pass and "{DIR}" in a second.
// With the directory "/tmp/x", "{DIR}/first.csv" becomes "/tmp/x/first.csv". A text without
// placeholders comes back as it was.
std::string Expand(std::string text, const std::string& path, const std::string& dir) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{PATH}", path},
                                   std::pair<std::string, std::string>{"{DIR}", dir}}) {
    // The search goes on behind the text just put in. Starting again at the same place would never
    // end if a value held its own key.
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

// A file of `bytes` named `name`, given as the path.
std::function<std::string(const ScopedTempDir&)> File(std::string name, std::string bytes) {
  // Captured by copy: the function is kept in a MessageCase and called from the test body, long
  // after the parameters of File are gone.
  return [=](const ScopedTempDir& dir) {
    WriteFileBytes(dir.file(name), bytes);
    return dir.file(name);
  };
}

// The LCD file `name` of January, and the directory as the path.
std::function<std::string(const ScopedTempDir&)> LcdDirectory(std::string name, std::string bytes) {
  // Since the directory is returned, "{PATH}" and "{DIR}" stand for the same text in the rows that
  // use this.
  return [=](const ScopedTempDir& dir) {
    WriteFileBytes(dir.file(name), bytes);
    return dir.text();
  };
}

// The line end is a parameter so that a row can break it: with "\r" the text has no line feed
// between its lines, and the program must say so instead of reading one long line.
std::string January(std::string eol = "\r\n") {
  LcdFileShape shape;
  shape.eol = std::move(eol);
  return MakeLcdText(shape);
}

// A std::string and not a literal, because the rows append it to a literal with +, which needs a
// std::string on one side.
const std::string kRerun = "; save it again as comma-separated UTF-8 and run again\n";

// The system's separator, as the program puts it between a directory and a
// name.
std::string Sep() { return std::string(1, test::kSeparator); }

// The command that the refusal of a gzip file gives to unpack `in` into
// `out`: gunzip, which unpacks a name ending in ".gz" beside it
// (`named_csv` false) and writes any other to standard output; PowerShell on
// Windows, which has no gunzip.
std::string Unpack(const std::string& in, const std::string& out, bool named_csv) {
#ifdef _WIN32
  (void)named_csv;
  return "powershell -NoProfile -Command \"$g=New-Object IO.Compression.GZipStream("
         "[IO.File]::OpenRead('" +
         in + "'),'Decompress');$o=[IO.File]::Create('" + out +
         "');$g.CopyTo($o);$o.Close();$g.Close()\"";
#else
  return named_csv ? "gunzip -c " + in + " > " + out : "gunzip " + in;
#endif
}

// "\"STATION\",\"DATE\"\r\n" compressed with gzip.
constexpr std::string_view kGzipCsv =
    "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\xFF\x53\x0A\x0E\x71\x0C\xF1\xF4\xF7\x53\xD2\x51\x72"
    "\x71\x0C\x71\x55\xE2\xE5\x02\x00\x23\xD1\x8F\x64\x12\x00\x00\x00"sv;

// An LCD CSV file of two January days in UTF-8, with a NUL byte in a
// remark (a column the reader does not use) within its first 4 KB.
std::string CsvWithANulByte() {
  std::string bytes = test::ReadFileBytes(fs::path(KESTRIN_SOURCE_DIR) / "tests" / "fixtures-csv" /
                                          "v1-two-days.csv");
  bytes.insert(bytes.find("METAR"), 1, '\0');
  return bytes;
}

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
      // The advice is a command that unpacks the file as it is named
      // (GzipAdviceUnpacksTheFile runs it).
      // Without its byte-order mark, told by the NUL bytes beside its
      // letters.
      {"CsvFileInUtf16WithoutItsMark",
       File("station.csv", Utf16("\"STATION\",\"DATE\",\"REPORT_TYPE\"\r\n").substr(2)),
       {"--lcd-csv", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is in UTF-16, not UTF-8" + kRerun,
       "",
       true},
      {"CsvFileCompressedWithGzip",
       File("station.csv.gz", std::string(kGzipCsv)),
       {"--lcd-csv", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is compressed with gzip; unpack it first (" +
           Unpack("{PATH}", "{DIR}" + Sep() + "station.csv", false) + ") and give {DIR}" + Sep() +
           "station.csv to --lcd-csv\n",
       "",
       true},
      // gunzip refuses a name without ".gz": the bytes go to a file of
      // their own.
      {"CsvFileNamedCsvCompressedWithGzip",
       File("station.csv", std::string(kGzipCsv)),
       {"--lcd-csv", "{PATH}", "--zone", "191530"},
       2,
       "kestrin: {PATH} is compressed with gzip; unpack it first (" +
           Unpack("{PATH}", "{DIR}" + Sep() + "station-unpacked.csv", true) + ") and give {DIR}" +
           Sep() + "station-unpacked.csv to --lcd-csv\n",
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
       "kestrin: {PATH} is compressed with gzip; unpack it first (" +
           Unpack("{PATH}", "{DIR}" + Sep() + "station.csv", false) + ") and give {DIR}" + Sep() +
           "station.csv to --lcd-csv\n",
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
       "kestrin: wrote {DIR}" + std::string(1, test::kSeparator) +
           "KESTRIN.Output.CSV from 1 file(s); months filled: 01; months missing: 02 03 04 05 06 "
           "07 08 09 10 11 12; zone 191530 = Polk County, IA; station 357.6 km (222.2 mi) "
           "from the county; report: {DIR}" +
           std::string(1, test::kSeparator) +
           "KESTRIN.Report.html\n"
           "kestrin: warning: LCD_14933_201204.TXT is not read: rename it to end in lower-case "
           "\".txt\"\n"
           // Station 93822 (Springfield, Illinois) of the files, for Polk County, Iowa.
           "kestrin: warning: station 93822 (SPRINGFIELD ABRAHAM LINCOLN CAPITAL 93822) lies 357.6 "
           "km (222.2 mi) outside "
           "Polk County, IA, in Sangamon County, IL (another state): is zone 191530 right?\n" +
           std::string(kOnlyJanuaryWarning),
       std::nullopt},
      // An empty --out-dir is no directory: taken as none, the files
      // would go beside the input without a word.
      {"OutDirThatIsEmpty",
       LcdDirectory("LCD_14933_201201.txt", January()),
       {"--lcd-dir", "{PATH}", "--zone", "191530", "--out-dir", ""},
       2,
       "kestrin: --out-dir must name a directory, not ''; try 'kestrin --help'\n",
       "",
       true},
      // A NUL byte in a UTF-8 file is no sign of UTF-16: the reader reads
      // the file.
      {"CsvFileInUtf8WithANulByte",
       File("station.csv", CsvWithANulByte()),
       {"--lcd-csv", "{PATH}", "--zone", "131210", "--min-coverage", "0"},
       0,
       "kestrin: wrote {DIR}" + Sep() +
           "KESTRIN.Output.CSV from {PATH} (degrees F); months "
           "filled: 01; months missing: 02 03 04 05 06 07 08 09 10 11 12: no reports; zone "
           "131210 = Fulton County, GA; station 1.5 km (0.9 mi) from the county; report: "
           "{DIR}" +
           Sep() +
           "KESTRIN.Report.html\n"
           "kestrin: warning: the temperature units could not be checked: only 44 FM-15 reports "
           "have a temperature, a dew point and a humidity, 100 needed; the temperatures were "
           "read in degrees F, as station 72219013874 implies; if the station reports degrees C, "
           "run again with --units C\n" +
           std::string(kOnlyJanuaryWarning),
       std::nullopt},
      // Three files of one month: the warning names the one used and no
      // other as used.
      {"ThreeFilesOfOneMonth",
       [](const ScopedTempDir& dir) {
         for (const char* name : {"LCD_a.txt", "LCD_b.txt", "LCD_c.txt"}) {
           WriteFileBytes(dir.file(name), January());
         }
         return dir.text();
       },
       {"--lcd-dir", "{PATH}", "--zone", "191530"},
       0,
       "kestrin: wrote {DIR}" + Sep() +
           "KESTRIN.Output.CSV from 3 file(s); months filled: 01; months missing: 02 03 04 05 06 "
           "07 08 09 10 11 12; zone 191530 = Polk County, IA; station 357.6 km (222.2 mi) "
           "from the county; report: {DIR}" +
           Sep() +
           "KESTRIN.Report.html\n"
           "kestrin: warning: 3 files of month 01: LCD_a.txt and LCD_b.txt were not used, "
           "LCD_c.txt "
           "was (the last in name order); move the files that are not wanted out of {DIR} and "
           "run again\n"
           "kestrin: warning: station 93822 (SPRINGFIELD ABRAHAM LINCOLN CAPITAL 93822) lies "
           "357.6 km (222.2 mi) outside Polk County, IA, in Sangamon County, IL (another state): "
           "is zone 191530 right?\n" +
           std::string(kOnlyJanuaryWarning),
       std::nullopt},
      // No month written: the two options that would write more.
      {"CsvFileWithoutAWrittenMonth",
       File("v1-two-days.csv", test::ReadFileBytes(fs::path(KESTRIN_SOURCE_DIR) / "tests" /
                                                   "fixtures-csv" / "v1-two-days.csv")),
       {"--lcd-csv", "{PATH}", "--zone", "131210"},
       3,
       "kestrin: run abandoned: v1-two-days.csv: Error: No Month Written. Every Hour of a Month "
       "Needs a Temperature and a Humidity on At Least 75% of Its Days; months missing: 01: hours "
       "01-24 on 1-2 of 31 days (24 needed); 02 03 04 05 06 07 08 09 10 11 12: no reports; to "
       "write months that fall short, run again with --min-coverage below 75 or with --fill-gaps "
       "up to 3\n",
       std::nullopt},
      // Paths alone open the dialog; those that name no one start are
      // refused before it shows.
      {"DialogOnLcdFilesOfTwoDirectories",
       [](const ScopedTempDir& dir) {
         fs::create_directory(dir.path() / "b");
         WriteFileBytes(dir.file("LCD_14933_201201.txt"), January());
         WriteFileBytes(dir.file("b/LCD_14933_201202.txt"), January());
         return dir.file("b/LCD_14933_201202.txt");
       },
       {"{DIR}/LCD_14933_201201.txt", "{PATH}"},
       2,
       "kestrin: the dialog opens on one path, not 2: the directory of the LCD files, one of its "
       ".txt files, or an LCD CSV file (.txt files dropped together must be of one directory)\n",
       "",
       true},
      {"DialogOnTwoCsvFiles",
       [](const ScopedTempDir& dir) {
         WriteFileBytes(dir.file("a.csv"), "\"STATION\",\"DATE\"\r\n");
         return File("b.csv", "\"STATION\",\"DATE\"\r\n")(dir);
       },
       {"{DIR}/a.csv", "{PATH}"},
       2,
       "kestrin: the dialog converts one LCD CSV file; to convert these 2 together, run: kestrin "
       "--lcd-csv {DIR}/a.csv --lcd-csv {PATH} --zone ZONE\n",
       "",
       true},
      {"DirectoryOptionWithoutItsValue",
       LcdDirectory("LCD_14933_201201.txt", January()),
       {"--lcd-dir", "--zone", "191530"},
       2,
       "kestrin: --lcd-dir needs a directory: --lcd-dir DIR; try 'kestrin --help'\n",
       "",
       true},
  };
#ifndef _WIN32
  // Something else than a regular file under the lock file's name: the run
  // cannot lock the directory, and names the file in the way.
  const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> in_the_way = {
      {"a symbolic link",
       [](const std::string& lock) { EXPECT_EQ(::symlink("elsewhere", lock.c_str()), 0); }},
      {"a directory", [](const std::string& lock) { fs::create_directory(lock); }},
      {"not a regular file but a FIFO, a socket or a device",
       [](const std::string& lock) { EXPECT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
  };
  for (const auto& entry : in_the_way) {
    // A copy for the lambda: clang 14 captures no structured binding.
    const std::string& what = entry.first;
    const std::function<void(const std::string&)> make = entry.second;
    const std::string line =
        "kestrin: fatal I/O error: {DIR}: cannot lock the directory: its lock file KESTRIN.Lock "
        "is " +
        what + "; remove it and run again\n";
    cases.push_back({"LockFileThatIs" + std::string(what == "a directory" ? "ADirectory"
                                                    : what[0] == 'a'      ? "ASymbolicLink"
                                                                          : "AFifo"),
                     [make](const ScopedTempDir& dir) {
                       WriteFileBytes(dir.file("LCD_14933_201201.txt"), January());
                       make(dir.file("KESTRIN.Lock"));
                       return dir.text();
                     },
                     {"--lcd-dir", "{PATH}", "--zone", "191530"},
                     4,
                     line,
                     line,
                     true});
  }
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
  // Taken after the setup, so that the files of the case itself do not count as changes.
  const auto before = Snapshot(dir.path());
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(Expand(arg, path, dir.text()));

  const ProgramRun run = RunKestrin(args);

  EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
  // The placeholders are filled in first, so that the paths go through ConsoleText with the rest
  // of the message.
  EXPECT_EQ(run.err, ConsoleText(Expand(c.err, path, dir.text())));
  // An empty string is a value too: it demands that nothing was printed, while nullopt skips the
  // comparison.
  if (c.out) {
    EXPECT_EQ(run.out, ConsoleText(Expand(*c.out, path, dir.text())));
  }
  if (c.untouched) {
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
  EXPECT_EQ(run.out.find('\0'), std::string::npos);
  EXPECT_EQ(run.err.find('\0'), std::string::npos);
  // A refused run may have written neither file, and in the FIFO rows one of them is no regular
  // file. Reading a FIFO that has no writer would block the test, so both are passed over.
  for (const char* written : {"KESTRIN.Output.CSV", "KESTRIN.Logging.CSV"}) {
    const fs::path file = dir.path() / written;
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(test::ReadFileBytes(file).find('\0'), std::string::npos) << written;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, MessageTest, ::testing::ValuesIn(Cases()), test::CaseName{});

#ifndef _WIN32
// The advice for a file compressed with gzip is a command that works: run
// by the shell as written, it unpacks the file into the one the message
// gives to --lcd-csv, with the file left as it was, also where the name
// holds a blank, a quote or a character the shell would expand.
TEST(GzipAdviceTest, UnpacksTheFile) {
  for (const char* name : {"station.csv.gz", "station.csv", "station.CSV", "download",
                           "my station.csv", "Bob's station.csv.gz", "$HOME (1).csv"}) {
    ScopedTempDir dir;
    const std::string path = dir.file(name);
    WriteFileBytes(path, kGzipCsv);
    const ProgramRun run = RunKestrin({"--lcd-csv", path, "--zone", "131210"});
    ASSERT_EQ(run.exit_status, 2) << run.err;
    const std::size_t open = run.err.find("unpack it first (");
    const std::size_t close = run.err.find(") and give ");
    const std::size_t to = run.err.find(" to --lcd-csv");
    ASSERT_NE(open, std::string::npos) << run.err;
    ASSERT_NE(close, std::string::npos) << run.err;
    ASSERT_NE(to, std::string::npos) << run.err;
    const std::string command = run.err.substr(open + 17, close - open - 17);
    const std::string unpacked = run.err.substr(close + 11, to - close - 11);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(test::ReadFileBytes(unpacked), "\"STATION\",\"DATE\"\r\n") << command;
    if (fs::exists(path)) {
      EXPECT_EQ(test::ReadFileBytes(path), kGzipCsv) << command;
    }
  }
}
#endif

}  // namespace
}  // namespace kestrin
