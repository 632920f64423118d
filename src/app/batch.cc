#include "app/batch.h"

#include <memory>
#include <string>

#include "lcd/lcd_ascii_input.h"
#include "lcd/lcd_csv_input.h"
#include "moves/zone_id.h"
#include "platform/path_rules.h"
#include "run/lcd_listing.h"
#include "run/run_lock.h"
#include "run/run_summary.h"

namespace kestrin {

namespace {

// Files in `directory` that a user may have meant for the run
// when the LCD listing took none: names that end in ".txt" in another letter
// case, and CSV files (not the run's own two). The first of each in byte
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
    if (EndsWithIgnoringCase(item.name, ".txt")) keep_first(found.txt, found.txt_count, item.name);
    if (EndsWithIgnoringCase(item.name, ".csv") && item.name != kOutputFileName &&
        item.name != kLogFileName) {
      keep_first(found.csv, found.csv_count, item.name);
    }
  });
  return found;
}

// The refusal of a directory without an LCD file, and what to do instead.
std::string NoLcdFileMessage(const CommandLine& command, const OtherInputs& other) {
  std::string line = "kestrin: no .txt LCD file in " + command.lcd_dir;
  if (other.txt_count > 0) {
    line += "; " + other.txt;
    if (other.txt_count > 1) {
      line += " and " + std::to_string(other.txt_count - 1) + " more are not read: rename them";
    } else {
      line += " is not read: rename it";
    }
    line += " to end in lower-case \".txt\"";
  }
  if (other.csv_count > 0) {
    line += "; for an LCD CSV file run: kestrin --lcd-csv " + JoinPath(command.lcd_dir, other.csv) +
            " --zone " + command.zone_text;
  }
  return line;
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

int EndBatchRun(const RunOutcome& outcome, const RunFailure& failure, const MonthHourTable& table,
                const MonthOutcomes& months, const FilledValues& filled, const std::string& dir,
                const std::string& source, OutputFile& console, std::FILE* err,
                const RunWarnings* warnings) {
  if (outcome.ending == RunOutcome::Ending::kFatalError)
    ReportFatalIoError(console, outcome.status);
  for (const std::string& line :
       RunSummaryLines(outcome, failure, table, months, filled, dir, source, warnings)) {
    std::fprintf(err, "%s\n", line.c_str());
  }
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
    std::fprintf(err, "kestrin: directory not found: %s\n", command.lcd_dir.c_str());
    b.refused = kExitUsage;
    return b;
  }
  ctx.files.count = 0;
  b.before = ListLcdFiles(fs, ctx.directory, ctx.files, console, command.lcd_dir);
  if (b.before.ok() && ctx.files.count == 0) {
    // Nothing to convert: a table of initial rows is no answer.
    const std::string line = NoLcdFileMessage(command, FindOtherInputs(fs, ctx.directory));
    std::fprintf(err, "%s\n", line.c_str());
    b.refused = kExitUsage;
    return b;
  }
  b.input = std::make_unique<LcdAsciiInput>(fs, ctx.directory, ctx.files);
  b.lock_path = ctx.directory;
  b.dir = command.lcd_dir;
  return b;
}

// --lcd-csv: one LCD CSV file, whose directory gets the two files.
BatchInput ChooseLcdCsvFile(const CommandLine& command, RunContext& ctx, std::FILE* err) {
  BatchInput b;
  const std::string& file = command.lcd_csv;
  if (file.empty() || !ctx.file_system.Exists(file)) {
    std::fprintf(err, "kestrin: file not found: %s\n", file.c_str());
    b.refused = kExitUsage;
    return b;
  }
  // A directory, a pipe, a device, or what a descriptor holds (/dev/stdin):
  // the two files would go into the directory of that name.
  if (!ctx.file_system.IsRegularFile(file)) {
    std::fprintf(err,
                 "kestrin: %s is not a regular file; --lcd-csv reads an LCD CSV file saved in a "
                 "directory, and writes the two files beside it\n",
                 file.c_str());
    b.refused = kExitUsage;
    return b;
  }
  b.dir = std::string(DirectoryOf(file));
  b.lock_path = b.dir;
  ctx.directory = WithFinalSeparator(b.dir);
  ctx.display_directory = ctx.directory;
  b.input = std::make_unique<LcdCsvInput>(ctx.file_system, file, command.csv_options);
  return b;
}

}  // namespace

int RunBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err) {
  std::int32_t zone = 0;
  if (!CheckZone(command.zone_text, &zone, err)) return kExitUsage;
  ctx.failure = RunFailure{};
  SetZone(ctx.table, zone);
  // The one place where the command line chooses the reader.
  const BatchInput b = command.lcd_csv.empty() ? ChooseLcdFiles(command, ctx, console, err)
                                               : ChooseLcdCsvFile(command, ctx, err);
  if (b.refused >= 0) return b.refused;
  // Listing the directory touched no file.
  RunOutcome outcome = RunOutcome::Of(b.before);
  if (b.before.ok()) outcome = RunHoldingLock(b.lock_path, b.dir, ctx, *b.input, console);
  if (outcome.ending == RunOutcome::Ending::kLocked) return RefuseLockedDirectory(b.dir, err);
  const InputDescription description = b.input->Describe();
  return EndBatchRun(outcome, ctx.failure, ctx.table, ctx.months, ctx.filled, b.dir,
                     description.source, console, err, &description.warnings);
}

}  // namespace kestrin
