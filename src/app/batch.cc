#include "app/batch.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/run_report.h"
#include "lcd/csv_input_kind.h"
#include "lcd/lcd_ascii_input.h"
#include "lcd/lcd_csv_input.h"
#include "moves/zone_id.h"
#include "platform/path_rules.h"
#include "run/lcd_listing.h"
#include "run/run_lock.h"
#include "run/run_summary.h"
#include "text/fixed_text.h"

namespace kestrin {

namespace {

// Files in `directory` that a user may have meant for the run but the LCD
// listing does not take: names that end in ".txt" in another letter case,
// and CSV files (not the run's own two). The first of each in byte
// order, and how many there are.
struct OtherInputs {
  std::string txt;
  int txt_count = 0;
  std::string csv;
  int csv_count = 0;
};

OtherInputs FindOtherInputs(FileSystem& fs, std::string_view directory) {
  OtherInputs found;
  auto keep_first = [](std::string& first, int& count, std::string_view name) {
    if (count++ == 0 || name < std::string_view(first)) first = std::string(name);
  };
  // The listing only looks; one that fails gives no hint.
  (void)fs.ListNames(directory, [&](const FileSystem::ListedName& item) {
    if (!item.regular_file) return;
    // The listing takes the names that hold ".txt" in lower case.
    if (EndsWithIgnoringCase(item.name, ".txt") && find_text(item.name, ".txt") == 0) {
      keep_first(found.txt, found.txt_count, item.name);
    }
    if (EndsWithIgnoringCase(item.name, ".csv") && item.name != kOutputFileName &&
        item.name != kLogFileName) {
      keep_first(found.csv, found.csv_count, item.name);
    }
  });
  return found;
}

// "X.TXT is not read: rename it to end in lower-case ".txt"", for the
// ".txt" names in another letter case that the listing passed over.
std::string NotReadText(const OtherInputs& other) {
  std::string text = other.txt;
  if (other.txt_count > 1) {
    text += " and " + std::to_string(other.txt_count - 1) + " more are not read: rename them";
  } else {
    text += " is not read: rename it";
  }
  return text + " to end in lower-case \".txt\"";
}

// The refusal of a directory without an LCD file, and what to do instead.
std::string NoLcdFileMessage(const CommandLine& command, const OtherInputs& other) {
  std::string line = "kestrin: no .txt LCD file in " + command.lcd_dir;
  if (other.txt_count > 0) line += "; " + NotReadText(other);
  if (other.csv_count > 0) {
    line += "; for an LCD CSV file run: kestrin --lcd-csv " + JoinPath(command.lcd_dir, other.csv) +
            " --zone " + command.zone_text;
  }
  return line;
}

// Why the --lcd-dir of `command` cannot be the run's directory, and what to
// give instead. Called only after the directory check failed.
std::string DirectoryRefusal(FileSystem& fs, const CommandLine& command) {
  const std::string& dir = command.lcd_dir;
  if (fs.IsRegularFile(dir)) {
    std::string line = "kestrin: " + dir + " is a file, not a directory";
    if (EndsWithIgnoringCase(dir, ".csv")) {
      return line + "; for an LCD CSV file run: kestrin --lcd-csv " + dir + " --zone " +
             command.zone_text;
    }
    return line + "; give the directory that holds the LCD files: kestrin --lcd-dir " +
           std::string(DirectoryOf(dir)) + " --zone " + command.zone_text;
  }
  if (dir.size() >= FileNameText::kCapacity && fs.IsDirectory(dir)) {
    return "kestrin: the directory path is too long: " + std::to_string(dir.size()) +
           " characters, at most " + std::to_string(FileNameText::kCapacity - 1) +
           " are allowed; move the files to a directory with a shorter path: " + dir;
  }
  return "kestrin: directory not found: " + dir;
}

// The refusal of a file given to --lcd-csv that its first bytes show is no
// LCD CSV file, and what to do with it; empty for one that may be.
std::string CsvInputRefusal(CsvInputKind kind, const std::string& file,
                            const CommandLine& command) {
  const std::string resave = "; save it again as comma-separated UTF-8 and run again";
  switch (kind) {
    case CsvInputKind::kCsv:
      return {};
    case CsvInputKind::kEmpty:
      return "kestrin: " + file + " is empty; download the LCD CSV file again";
    case CsvInputKind::kGzip: {
      // gunzip unpacks a name ending in ".gz" beside it, without that end;
      // any other name it refuses ("unknown suffix"), so the advice writes
      // the unpacked bytes into a file of their own.
      std::string unpack;
      std::string unpacked;
      if (file.ends_with(".gz")) {
        unpacked = file.substr(0, file.size() - 3);
        unpack = "gunzip " + CommandWord(file);
      } else {
        const std::size_t stem = file.size() - (EndsWithIgnoringCase(file, ".csv") ? 4 : 0);
        unpacked = file.substr(0, stem) + "-unpacked.csv";
        unpack = "gunzip -c " + CommandWord(file) + " > " + CommandWord(unpacked);
      }
#ifdef _WIN32
      // Windows has no gunzip; its PowerShell unpacks with .NET's
      // GZipStream. A single quote of a path is doubled inside PowerShell's
      // quotes.
      const auto quoted = [](const std::string& path) {
        std::string q = "'";
        for (const char c : path) q += c == '\'' ? std::string("''") : std::string(1, c);
        return q + "'";
      };
      unpack =
          "powershell -NoProfile -Command \"$g=New-Object IO.Compression.GZipStream("
          "[IO.File]::OpenRead(" +
          quoted(file) + "),'Decompress');$o=[IO.File]::Create(" + quoted(unpacked) +
          ");$g.CopyTo($o);$o.Close();$g.Close()\"";
#endif
      return "kestrin: " + file + " is compressed with gzip; unpack it first (" + unpack +
             ") and give " + unpacked + " to --lcd-csv";
    }
    case CsvInputKind::kUtf16:
      return "kestrin: " + file + " is in UTF-16, not UTF-8" + resave;
    case CsvInputKind::kLcdText:
      return "kestrin: " + file +
             " is an LCD ASCII file, not an LCD CSV file; for the monthly .txt files run: "
             "kestrin --lcd-dir " +
             CommandWord(DirectoryOf(file)) + " --zone " + command.zone_text;
    case CsvInputKind::kSemicolons:
      return "kestrin: " + file + " separates its fields with semicolons, not commas" + resave;
  }
  return {};
}

// The zone of the command line; an invalid one is refused with one line.
bool CheckZone(const std::string& text, std::int32_t* zone, std::FILE* err) {
  if (ParseZoneId(text, ZoneIdText::kDigits, zone)) return true;
  std::fprintf(err,
               "kestrin: invalid zone '%s': digits only, from 10010 to 565000 "
               "(county FIPS code followed by 0)\n",
               text.c_str());
  return false;
}

// The one line of a run that found its directory held by another.
int RefuseLockedDirectory(const std::string& dir, std::FILE* err) {
  std::fprintf(err, "%s\n", RunLockRefusalText(dir).c_str());
  return kExitLocked;
}

}  // namespace

std::vector<std::string> CsvFilesOf(FileSystem& fs, const std::string& dir, Status* listed) {
  std::vector<std::string> names;
  const SystemError e = fs.ListNames(dir, [&](const FileSystem::ListedName& item) {
    if (item.regular_file && EndsWithIgnoringCase(item.name, ".csv") &&
        !item.name.starts_with("KESTRIN.")) {
      names.emplace_back(item.name);
    }
  });
  if (!e.ok()) *listed = Status::IoError(dir, "cannot list the directory", fs.ErrorText(e));
  std::ranges::sort(names);
  for (std::string& name : names) name = JoinPath(dir, name);
  return names;
}

void WarnOfLcdNamesNotRead(FileSystem& fs, std::string_view directory, LcdAsciiInput& input) {
  const OtherInputs other = FindOtherInputs(fs, directory);
  if (other.txt_count > 0) input.WarnBeforeReading(NotReadText(other));
}

std::string NoCsvFileText(const std::string& dir) {
  return "kestrin: no .csv file in " + dir +
         "; --lcd-csv DIR reads every .csv file of the directory";
}

std::string CsvFileRefusal(FileSystem& fs, const std::string& file, const CommandLine& command) {
  if (file.empty() || !fs.Exists(file)) return "kestrin: file not found: " + file;
  // A directory, a pipe, a device, or what a descriptor holds (/dev/stdin):
  // the two files would go into the directory of that name.
  if (!fs.IsRegularFile(file)) {
    return "kestrin: " + file +
           " is not a regular file; --lcd-csv reads an LCD CSV file saved in a directory, and "
           "writes the files of the run beside it";
  }
  // A file that is plainly something else is named for what it is, with
  // no file touched, before the reader would miss its columns.
  std::string head;
  if (const Status s = ReadFileHead(fs, file, file, &head); s.ok()) {
    return CsvInputRefusal(ClassifyCsvInput(head), file, command);
  }
  return {};
}

int EndBatchRun(const RunOutcome& outcome, const RunFailure& failure, const MonthHourTable& table,
                const MonthOutcomes& months, const FilledValues& filled, const std::string& dir,
                const std::string& source, OutputFile& console, std::FILE* err,
                const std::vector<std::string>* warnings, std::string_view report_path,
                const RunPlace* place) {
  std::vector<std::string> lines =
      RunSummaryLines(outcome, failure, table, months, filled, dir, source, warnings, place);
  // The console line of a fatal error is the summary line itself: one
  // message in one wording, whichever stream is read.
  if (outcome.ending == RunOutcome::Ending::kFatalError) (void)console.write_line(lines.front());
  if (outcome.ending == RunOutcome::Ending::kCompleted && !report_path.empty() && !lines.empty()) {
    lines.front() += "; report: " + std::string(report_path);
  }
  for (const std::string& line : lines) std::fprintf(err, "%s\n", line.c_str());
  return BatchExitStatus(outcome.ending);
}

namespace {

// The input a batch run reads, where it writes, and what stopped it before
// it began. The run starts only when `input` is set and `before` is ok.
struct BatchInput {
  std::unique_ptr<LcdInput> input;
  std::string lock_path;  // the directory whose run lock the run takes
  std::string dir;        // the same directory in the user's words
  Status before;          // a failure before the run: listing the directory
  int refused = -1;       // an exit status when refused with a line on `err`
};

// --lcd-dir: the LCD ASCII files of the directory.
BatchInput ChooseLcdFiles(const CommandLine& command, RunContext& ctx, OutputFile& console,
                          std::FILE* err) {
  BatchInput b;
  FileSystem& fs = ctx.file_system;
  if (command.lcd_dir.empty() || !fs.IsDirectory(command.lcd_dir) ||
      command.lcd_dir.size() >= FileNameText::kCapacity ||
      !CheckLcdDirectory(fs, {}, command.lcd_dir, &ctx.directory)) {
    std::fprintf(err, "%s\n", DirectoryRefusal(fs, command).c_str());
    b.refused = kExitUsage;
    return b;
  }
  const auto files = std::make_unique<LcdFileTable>();
  b.before = ListLcdFiles(fs, ctx.directory, *files, console, command.lcd_dir);
  if (b.before.ok() && files->count == 0) {
    // Nothing to convert: a table of initial rows is no answer.
    const std::string line = NoLcdFileMessage(command, FindOtherInputs(fs, ctx.directory));
    std::fprintf(err, "%s\n", line.c_str());
    b.refused = kExitUsage;
    return b;
  }
  // With --out-dir, the summary names the output directory: a failure of
  // an LCD file names it with the directory as given.
  const std::string display =
      command.out_dir.empty() ? std::string{} : WithFinalSeparator(command.lcd_dir);
  auto input = std::make_unique<LcdAsciiInput>(fs, ctx.directory, *files, display, command.lcd_dir);
  if (b.before.ok()) WarnOfLcdNamesNotRead(fs, ctx.directory, *input);
  b.input = std::move(input);
  b.lock_path = ctx.directory;
  b.dir = command.lcd_dir;
  return b;
}

// --lcd-csv: LCD CSV files of one station; the directory of the first gets
// the two files (unless --out-dir names another).
BatchInput ChooseLcdCsvFiles(const CommandLine& command, RunContext& ctx, std::FILE* err) {
  BatchInput b;
  // A directory given stands for its .csv files, in name order.
  std::vector<std::string> files;
  for (const std::string& given : command.lcd_csv) {
    if (!given.empty() && ctx.file_system.IsDirectory(given)) {
      Status listed;
      std::vector<std::string> found = CsvFilesOf(ctx.file_system, given, &listed);
      if (!listed.ok()) {
        std::fprintf(err, "kestrin: fatal I/O error: %s\n", listed.ToString().c_str());
        b.refused = kExitFatal;
        return b;
      }
      if (found.empty()) {
        std::fprintf(err, "%s\n", NoCsvFileText(given).c_str());
        b.refused = kExitUsage;
        return b;
      }
      files.insert(files.end(), found.begin(), found.end());
      continue;
    }
    files.push_back(given);
  }
  for (const std::string& file : files) {
    const std::string refusal = CsvFileRefusal(ctx.file_system, file, command);
    if (!refusal.empty()) {
      std::fprintf(err, "%s\n", refusal.c_str());
      b.refused = kExitUsage;
      return b;
    }
  }
  b.dir = std::string(DirectoryOf(files.front()));
  b.lock_path = b.dir;
  ctx.directory = WithFinalSeparator(b.dir);
  ctx.display_directory = ctx.directory;
  b.input = std::make_unique<LcdCsvInput>(ctx.file_system, std::move(files), command.csv_options);
  return b;
}

// --out-dir: the two files, and the run lock, go to the directory given in
// place of the input's. False, with one line on `err`, when it is no
// directory.
bool ChooseOutDir(const CommandLine& command, RunContext& ctx, BatchInput& b, std::FILE* err) {
  const std::string& dir = command.out_dir;
  if (!ctx.file_system.IsDirectory(dir)) {
    std::fprintf(err, "kestrin: --out-dir directory not found: %s\n", dir.c_str());
    return false;
  }
  b.dir = dir;
  b.lock_path = dir;
  ctx.directory = WithFinalSeparator(dir);
  // The failures of the two files name them as the input's choice does.
  if (!ctx.display_directory.empty()) ctx.display_directory = ctx.directory;
  return true;
}

}  // namespace

int RunBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err) {
  std::int32_t zone = 0;
  if (!CheckZone(command.zone_text, &zone, err)) return kExitUsage;
  ctx.failure = RunFailure{};
  SetZone(ctx.table, zone);
  // The one place where the command line chooses the reader.
  BatchInput b = command.lcd_csv.empty() ? ChooseLcdFiles(command, ctx, console, err)
                                         : ChooseLcdCsvFiles(command, ctx, err);
  if (b.refused >= 0) return b.refused;
  // The input names itself in the report's command; the request adds the
  // output directory.
  RunRequest request{command.out_dir};
  if (!command.out_dir.empty() && !ChooseOutDir(command, ctx, b, err)) return kExitUsage;
  // Listing the directory touched no file.
  RunOutcome outcome = RunOutcome::Of(b.before);
  ReportAfterRun report(b.dir, RunTimeText(std::chrono::system_clock::now()), std::move(request));
  if (b.before.ok()) {
    outcome = RunHoldingLock(b.lock_path, b.dir, ctx, *b.input, console, &report);
  }
  if (outcome.ending == RunOutcome::Ending::kLocked) return RefuseLockedDirectory(b.dir, err);
  const InputDescription description = b.input->Describe();
  return EndBatchRun(outcome, ctx.failure, ctx.table, ctx.months, ctx.filled, b.dir,
                     description.source, console, err, &ctx.warnings,
                     report.written() ? report.path() : std::string(), &ctx.place);
}

}  // namespace kestrin
