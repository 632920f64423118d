#include "app/batch.h"

#include <string>

#include "moves/moves_checks.h"
#include "moves/zone_id.h"
#include "options/lcd_listing.h"
#include "platform/path_rules.h"
#include "run/run_lock.h"

namespace kestrin {

namespace {

// "01 02 03" for the months whose rows a run filled, and for the others.
void ListMonths(const MonthHourTable& table, std::string* filled, std::string* missing) {
  for (int m = 1; m <= kMonths; ++m) {
    std::string& list = table.row(m, 1).month_id == m ? *filled : *missing;
    char text[4];
    std::snprintf(text, sizeof text, "%02d", m);
    if (!list.empty()) list += ' ';
    list += text;
  }
  if (filled->empty()) *filled = "none";
  if (missing->empty()) *missing = "none";
}

void WriteMovesWarnings(const MonthHourTable& table, std::FILE* err) {
  const std::string warnings = FormatMovesWarnings(CheckMovesImport(table));
  std::fwrite(warnings.data(), 1, warnings.size(), err);
}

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

// "b.txt line 4: " or "b.txt: ".
std::string Where(const RunFailure& f) {
  std::string where(f.file.trimmed());
  if (f.line > 0) where += " line " + std::to_string(f.line);
  return where + ": ";
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

const char* ValueName(int value) {
  switch (value) {
    case 1:
      return "value 1 (the hour)";
    case 4:
      return "value 4 (the temperature)";
    default:
      return "value 7 (the relative humidity)";
  }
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

std::string DescribeRunFailure(const RunFailure& f) {
  using Kind = RunFailure::Kind;
  const std::string first_file = "in the first file, " + std::string(f.other_file.trimmed()) +
                                 "; one run reads the files of one station and one year";
  const std::string text(f.text.trimmed());
  switch (f.kind) {
    case Kind::kNone:
      return {};
    case Kind::kNoMonth:
      return Where(f) + "header line 1 names no month: its first word " + Quoted(text) +
             " holds none of JANUARY to DECEMBER in capitals; is it an LCD file?";
    case Kind::kBadYear:
      if (text.empty()) {
        return Where(f) +
               "header line 1 gives no year after the month; lines 1 and 4 of an LCD file are "
               "in quotation marks";
      }
      return Where(f) + "the year " + Quoted(text) + " in header line 1 is not a whole number";
    case Kind::kBadStation:
      if (text.empty()) {
        return Where(f) +
               "header line 4 has no word 6, the station number; lines 1 and 4 of an LCD file "
               "are in quotation marks";
      }
      return Where(f) + "the station number " + Quoted(text) +
             " (word 6 of header line 4) is not a whole number";
    case Kind::kYearMismatch:
      return Where(f) + "year " + std::to_string(f.number) + " differs from " +
             std::to_string(f.other_number) + " " + first_file;
    case Kind::kCityMismatch:
      return Where(f) + "city " + Quoted(text) + " differs from " + Quoted(f.other_text.trimmed()) +
             " " + first_file;
    case Kind::kStationMismatch:
      return Where(f) + "station " + std::to_string(f.number) + " differs from " +
             std::to_string(f.other_number) + " " + first_file;
    case Kind::kEmptyFile:
      return Where(f) + "the file is empty";
    case Kind::kTooShort:
      return Where(f) + "the file has only " + std::to_string(f.number) +
             (f.number == 1 ? " line" : " lines") +
             ", too few for the header lines and the 24 lines of the hourly summary";
    case Kind::kTrailingEmptyLine:
      return Where(f) +
             "the file ends in an empty line; the 24th line of the hourly summary must be the "
             "last line of the file";
    case Kind::kHourOutOfPlace:
      return Where(f) + "summary line " + std::to_string(f.position) + " gives hour " +
             std::to_string(f.number) + ", not " + std::to_string(f.position) +
             "; the last 24 lines of an LCD file are its hourly summary, hours 1 to 24 in order";
    case Kind::kBadValue:
      if (text.empty()) {
        return Where(f) + ValueName(f.value) + " of summary line " + std::to_string(f.position) +
               " is missing";
      }
      return Where(f) + ValueName(f.value) + " of summary line " + std::to_string(f.position) +
             " is " + Quoted(text) + (f.value == 1 ? ", not a whole number" : ", not a number");
    case Kind::kValueTooLong:
      return Where(f) + "a text value that starts on this line is longer than 2049 characters";
    case Kind::kQuoteNotClosed:
      return Where(f) +
             "the quotation mark that opens a value on this line is not closed before the end "
             "of the file";
    case Kind::kCsvCheck:
      return Where(f) + text;
  }
  return {};
}

int EndBatchRun(const RunOutcome& outcome, const RunFailure& failure, const MonthHourTable& table,
                const std::string& dir, const std::string& source, OutputFile& console,
                std::FILE* err) {
  using Kind = RunFailure::Kind;
  using Ending = RunOutcome::Ending;
  const Status& s = outcome.status;
  if (outcome.ending == Ending::kFatalError) {
    ReportFatalIoError(console, s);
    // A text value the file cannot give is best shown where it starts.
    const bool text_value =
        failure.kind == Kind::kValueTooLong || failure.kind == Kind::kQuoteNotClosed;
    const std::string what = text_value ? DescribeRunFailure(failure) : s.ToString();
    if (s.file() == dir) {
      std::fprintf(err, "kestrin: fatal I/O error: %s\n", what.c_str());  // the directory itself
    } else {
      std::fprintf(err, "kestrin: fatal I/O error in %s: %s\n", dir.c_str(), what.c_str());
    }
    return BatchExitStatus(outcome.ending);
  }
  if (outcome.ending == Ending::kAbandoned) {
    std::string why = DescribeRunFailure(failure);
    if (why.empty()) why = "the reason is in " + JoinPath(dir, kLogFileName);
    std::fprintf(err, "kestrin: run abandoned: %s\n", why.c_str());
    return BatchExitStatus(outcome.ending);
  }
  std::string filled;
  std::string missing;
  ListMonths(table, &filled, &missing);
  std::fprintf(err, "kestrin: wrote %s from %s; months filled: %s; months missing: %s\n",
               JoinPath(dir, kOutputFileName).c_str(), source.c_str(), filled.c_str(),
               missing.c_str());
  WriteMovesWarnings(table, err);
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
  return EndBatchRun(outcome, ctx.failure, ctx.table, command.lcd_dir, source, console, err);
}

int RunCsvBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err) {
  std::int32_t zone = 0;
  if (!CheckZone(command.zone_text, &zone, err)) return kExitUsage;
  FileSystem& fs = ctx.file_system;
  const std::string& file = command.lcd_csv;
  if (file.empty() || !fs.IsRegularFile(file)) {
    std::fprintf(err, "kestrin: file not found: %s\n", file.c_str());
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
