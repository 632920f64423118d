#include "app/batch.h"

#include <string>

#include "moves/zone_id.h"
#include "options/lcd_listing.h"
#include "platform/path_rules.h"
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
                const std::string& dir, const std::string& source, OutputFile& console,
                std::FILE* err, const RunWarnings* warnings) {
  if (outcome.ending == RunOutcome::Ending::kFatalError)
    ReportFatalIoError(console, outcome.status);
  for (const std::string& line : RunSummaryLines(outcome, failure, table, dir, source, warnings)) {
    std::fprintf(err, "%s\n", line.c_str());
  }
  return BatchExitStatus(outcome.ending);
}

int RunBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err) {
  std::int32_t zone = 0;
  if (!CheckZone(command.zone_text, &zone, err)) return kExitUsage;
  FileSystem& fs = ctx.file_system;
  if (command.lcd_dir.empty() || !fs.IsDirectory(command.lcd_dir) ||
      command.lcd_dir.size() >= FileNameText::kCapacity ||
      !CheckLcdDirectory(fs, {}, command.lcd_dir, &ctx.directory)) {
    std::fprintf(err, "kestrin: directory not found: %s\n", command.lcd_dir.c_str());
    return kExitUsage;
  }

  SetZone(ctx.table, zone);
  ctx.files.count = 0;
  ctx.failure = RunFailure{};
  Status s = ListLcdFiles(fs, ctx.directory, ctx.files, console, command.lcd_dir);
  if (s.ok() && ctx.files.count == 0) {
    // Nothing to convert: a table of initial rows is no answer.
    const std::string line = NoLcdFileMessage(command, FindOtherInputs(fs, ctx.directory));
    std::fprintf(err, "%s\n", line.c_str());
    return kExitUsage;
  }
  // Listing the directory touched no file.
  RunOutcome outcome = RunOutcome::Of(s);
  if (s.ok()) outcome = RunHoldingLock(ctx.directory, command.lcd_dir, ctx, RunInput{}, console);
  if (outcome.ending == RunOutcome::Ending::kLocked) {
    return RefuseLockedDirectory(command.lcd_dir, err);
  }
  const std::string source = std::to_string(ctx.files.count) + " file(s)";
  return EndBatchRun(outcome, ctx.failure, ctx.table, command.lcd_dir, source, console, err,
                     &ctx.warnings);
}

int RunCsvBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err) {
  std::int32_t zone = 0;
  if (!CheckZone(command.zone_text, &zone, err)) return kExitUsage;
  FileSystem& fs = ctx.file_system;
  const std::string& file = command.lcd_csv;
  if (file.empty() || !fs.Exists(file)) {
    std::fprintf(err, "kestrin: file not found: %s\n", file.c_str());
    return kExitUsage;
  }
  // A directory, a pipe, a device, or what a descriptor holds (/dev/stdin):
  // the two files would go into the directory of that name.
  if (!fs.IsRegularFile(file)) {
    std::fprintf(err,
                 "kestrin: %s is not a regular file; --lcd-csv reads an LCD CSV file saved in a "
                 "directory, and writes the two files beside it\n",
                 file.c_str());
    return kExitUsage;
  }
  // The two files go beside the CSV file.
  const std::string dir(DirectoryOf(file));
  SetZone(ctx.table, zone);
  RunInput input;
  input.kind = RunInput::Kind::kLcdCsvFile;
  input.csv_path = file;
  input.csv_options = command.csv_options;
  ctx.directory = WithFinalSeparator(dir);
  ctx.display_directory = ctx.directory;
  const RunOutcome outcome = RunHoldingLock(dir, dir, ctx, input, console);
  if (outcome.ending == RunOutcome::Ending::kLocked) return RefuseLockedDirectory(dir, err);
  // A completed run has FM-15 rows, hence units.
  const char* units_text =
      ctx.csv_state.units == TemperatureUnits::kCelsius ? "degrees C converted to F" : "degrees F";
  const std::string source = file + " (" + units_text + ")";
  return EndBatchRun(outcome, ctx.failure, ctx.table, dir, source, console, err);
}

}  // namespace kestrin
