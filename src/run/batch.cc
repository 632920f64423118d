/*
 * Runs a conversion from the command line and turns its outcome into messages and an exit status.
 * ParseCommandLine only sorts the arguments into a CommandLine; RunBatch and RunCsvBatch then
 * check zone and input, take the directory's run lock, convert, release the lock and hand the
 * status to EndBatchRun. Arguments and input are checked before the lock, so a refused command
 * does not start a conversion. The caller's context carries the table and the failure details from
 * the conversion to the final report. DescribeRunFailure puts those details into words.
 */
#include "run/batch.h"

#include <string>

#include "moves/moves_checks.h"
#include "options/lcd_listing.h"
#include "platform/path_rules.h"
#include "run/run_lock.h"

namespace kestrin {

namespace {

// Option names, zone limits and exit statuses are repeated here by hand, so a change to them in
// the code needs the same change in this text.
constexpr std::string_view kUsage =
    "Usage: kestrin                                  show the options dialog\n"
    "       kestrin --lcd-dir DIR --zone ZONE        convert without the dialog\n"
    "       kestrin --lcd-csv FILE --zone ZONE [--units F|C] [--min-coverage PCT]\n"
    "       kestrin --help | --version\n"
    "\n"
    "Reads the LCD ASCII files (*.txt) of DIR, or one LCD CSV file of NCEI,\n"
    "and writes KESTRIN.Output.CSV (the MOVES zone-month-hour temperature and\n"
    "humidity table) and KESTRIN.Logging.CSV (the run log) into DIR, or into\n"
    "the directory of FILE.\n"
    "\n"
    "  --lcd-dir DIR       directory that holds one station's monthly LCD files\n"
    "  --lcd-csv FILE      LCD CSV file of one station and one year (first CSV\n"
    "                      version in degrees F, or version 2 in degrees C)\n"
    "  --zone ZONE         MOVES zone identifier, digits only, 10010 to 565000\n"
    "                      (county FIPS code followed by 0, e.g. 261620)\n"
    "  --units F|C         temperature units of the CSV file; by default taken\n"
    "                      from its STATION (11 digits: F; GHCN id: C)\n"
    "  --min-coverage PCT  share of a month's days, 0 to 100, on which every\n"
    "                      hour needs a temperature and a humidity (default 75)\n"
    "\n"
    "After a completed run, warnings on standard error name what MOVES would\n"
    "object to: months without data (an error in a MOVES run that selects\n"
    "them), humidities above 100 (an import error) or below 0 (an import\n"
    "warning), temperatures outside -80 to 150 F (flagged by the NEI QA\n"
    "checks, not by the importer), a zone that does not end in 0.\n"
    "\n"
    "Only one run at a time writes into a directory: a run started while\n"
    "another holds the directory ends at once and touches nothing.\n"
    "\n"
    "Exit status: 0 completed, 2 bad arguments or nothing to convert, 3 run\n"
    "abandoned (standard error and the log say why), 4 fatal I/O error,\n"
    "5 another run holds the directory.\n";

}  // namespace

std::string_view UsageText() { return kUsage; }
std::string_view VersionText() { return "kestrin 1.0.0\n"; }

// Writes `*zone` only on success; on false the caller's value is untouched.
bool ParseZoneArgument(std::string_view text, std::int32_t* zone) {
  if (text.empty()) return false;
  for (char c : text) {
    // Signs, blanks and decimal points are refused here, so the conversion below meets digits
    // only.
    if (c < '0' || c > '9') return false;
  }
  // Leading zeros do not change the zone ("010010" is 10010); what is left
  // must be short enough not to overflow.
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  // Nine digits reach at most 999999999, which fits in 32 bits; ten might not. The test follows
  // the removal of zeros, so padding does not count towards the length.
  if (text.size() > 9) return false;
  std::int32_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value < kMinZoneId || value > kMaxZoneId) return false;
  *zone = value;
  return true;
}

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine command;
  // No arguments leave the default action in place; the usage text promises the options dialog for
  // this case.
  if (args.empty()) return command;
  // Returns a copy of the command, including whatever was parsed before the error.
  auto usage_error = [&command](std::string message) {
    command.action = CommandLine::Action::kUsageError;
    command.error = std::move(message);
    return command;
  };
  // Flags, not empty strings, record what was given: "--zone=" has an empty value but still counts
  // as given, and a second --zone is then refused.
  bool have_dir = false;
  bool have_csv = false;
  bool have_zone = false;
  bool have_units = false;
  bool have_coverage = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Arguments are taken in order: help ends the parse even if errors would follow, but a bad
    // argument before it is reported first.
    if (arg == "--help" || arg == "-h") {
      command.action = CommandLine::Action::kHelp;
      return command;
    }
    if (arg == "--version") {
      command.action = CommandLine::Action::kVersion;
      return command;
    }
    std::string_view value;
    std::string_view option = arg;
    const std::size_t eq = arg.find('=');
    // Only the first "=" separates, so "--lcd-csv=a=b.csv" names the file "a=b.csv".
    const bool inline_value = arg.starts_with("--") && eq != std::string_view::npos;
    if (inline_value) {
      option = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // The name is checked before a value is fetched, so an unknown last argument is called
    // unknown, not short of a value. It also means that the final else below can only be --zone.
    if (option != "--lcd-dir" && option != "--lcd-csv" && option != "--zone" &&
        option != "--units" && option != "--min-coverage") {
      return usage_error("unknown argument '" + std::string(arg) + "'");
    }
    if (!inline_value) {
      if (i + 1 == args.size()) return usage_error(std::string(option) + " needs a value");
      // The next argument is taken as it stands, even if it begins with dashes: "--zone --help"
      // makes "--help" the zone text.
      value = args[++i];
    }
    if (option == "--lcd-dir") {
      if (have_dir) return usage_error("--lcd-dir given twice");
      have_dir = true;
      command.lcd_dir = std::string(value);
    } else if (option == "--lcd-csv") {
      if (have_csv) return usage_error("--lcd-csv given twice");
      have_csv = true;
      command.lcd_csv = std::string(value);
    } else if (option == "--units") {
      if (have_units) return usage_error("--units given twice");
      have_units = true;
      if (value == "F" || value == "f") {
        command.csv_options.units = TemperatureUnits::kFahrenheit;
      } else if (value == "C" || value == "c") {
        command.csv_options.units = TemperatureUnits::kCelsius;
      } else {
        return usage_error("--units must be F or C, not '" + std::string(value) + "'");
      }
    } else if (option == "--min-coverage") {
      if (have_coverage) return usage_error("--min-coverage given twice");
      have_coverage = true;
      int percent = 0;
      // Three characters at most keep percent below 1000. Once `digits` is false it stays false,
      // so "7x5" is refused; "075" is read as 75.
      bool digits = !value.empty() && value.size() <= 3;
      for (char c : value) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) percent = percent * 10 + (c - '0');
      }
      if (!digits || percent > 100) {
        return usage_error("--min-coverage must be a whole number from 0 to 100, not '" +
                           std::string(value) + "'");
      }
      command.csv_options.min_coverage_percent = percent;
    } else {
      if (have_zone) return usage_error("--zone given twice");
      have_zone = true;
      // Kept as text; both run functions check it later through CheckZone, which can then quote it
      // as typed.
      command.zone_text = std::string(value);
    }
  }
  // Rules between options wait until the loop is done, so the options may come in any order.
  if (have_dir && have_csv) return usage_error("--lcd-dir and --lcd-csv exclude each other");
  if (!have_dir && !have_csv) return usage_error("--lcd-dir DIR or --lcd-csv FILE is required");
  // Refused rather than ignored, because RunBatch does not use csv_options.
  if (have_dir && (have_units || have_coverage)) {
    return usage_error("--units and --min-coverage go with --lcd-csv only");
  }
  if (!have_zone) return usage_error("--zone ZONE is required");
  command.action = have_csv ? CommandLine::Action::kCsvBatch : CommandLine::Action::kBatch;
  return command;
}

namespace {

// "01 02 03" for the months whose rows a run filled, and for the others.
void ListMonths(const MonthHourTable& table, std::string* filled, std::string* missing) {
  for (int m = 1; m <= kMonths; ++m) {
    // The row of hour 1 stands for the whole month: it carries the month's own number once filled.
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
  // The text is written by length, not used as a format, so a percent sign in it is harmless.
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
    // The count test lets the first name in, as no name sorts before the empty initial text. After
    // that the smaller name wins, whatever order the directory is listed in: "B.TXT" then "A.TXT"
    // leaves "A.TXT" and 2.
    if (count++ == 0 || name < std::string_view(first)) first = std::string(name);
  };
  // The listing only looks; one that fails gives no hint.
  (void)fs.ListNames(directory, [&](const FileSystem::ListedName& item) {
    if (!item.regular_file) return;
    if (EndsWithIgnoringCase(item.name, ".txt")) keep_first(found.txt, found.txt_count, item.name);
    // The run's own files are excluded, or an earlier run's output would be suggested as input.
    if (EndsWithIgnoringCase(item.name, ".csv") && item.name != kOutputFileName &&
        item.name != kLogFileName) {
      keep_first(found.csv, found.csv_count, item.name);
    }
  });
  return found;
}

// The refusal of a directory without an LCD file, and what to do instead.
std::string NoLcdFileMessage(const CommandLine& command, const OtherInputs& other) {
  // Both hints can appear in one line. With three candidates, the first "A.TXT", it says "A.TXT
  // and 2 more are not read: rename them".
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
    // The zone is repeated as typed; RunBatch has already accepted it by this point.
    line += "; for an LCD CSV file run: kestrin --lcd-csv " + JoinPath(command.lcd_dir, other.csv) +
            " --zone " + command.zone_text;
  }
  return line;
}

// "b.txt line 4: " or "b.txt: ".
std::string Where(const RunFailure& f) {
  std::string where(f.file.trimmed());
  // A line number of 0 means that the failure concerns the file as a whole.
  if (f.line > 0) where += " line " + std::to_string(f.line);
  return where + ": ";
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The default covers every number except 1 and 4, so another kind of value would need its own
// case.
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
  if (ParseZoneArgument(text, zone)) return true;
  std::fprintf(err,
               "kestrin: invalid zone '%s': digits only, from 10010 to 565000 "
               "(county FIPS code followed by 0)\n",
               text.c_str());
  return false;
}

// Takes the run lock of the directory at `path` (named `dir` on the
// command line) into `*lock`. False when another run holds it: the refusal
// has been written on `err`. Otherwise `*s` is Ok, or the failure to take
// the lock.
bool LockRunDirectory(FileSystem& fs, std::string_view path, const std::string& dir,
                      FileHandle* lock, std::FILE* err, Status* s) {
  // True does not mean that the lock is held: taking it may have failed, so callers must test `*s`
  // before they convert.
  if (TakeRunLock(fs, path, dir, lock, s) != RunLockResult::kBusy) return true;
  std::fprintf(err, "%s\n", RunLockRefusalText(dir).c_str());
  return false;
}

}  // namespace

void ReportFatalIoError(OutputFile& console, const Status& failure) {
  (void)console.write_line("kestrin: fatal I/O error: " + failure.ToString());
}

// Returns an empty text for kNone, which EndBatchRun takes as the sign to point to the log
// instead.
std::string DescribeRunFailure(const RunFailure& f) {
  using Kind = RunFailure::Kind;
  // Put together for every kind, but used by the three mismatch messages alone.
  const std::string first_file = "in the first file, " + std::string(f.other_file.trimmed()) +
                                 "; one run reads the files of one station and one year";
  // For a bad year, station or value, an empty text means that it was missing and gets a different
  // message from one that could not be read.
  const std::string text(f.text.trimmed());
  // Without a default, compilers can warn when a new kind has no case here.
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
      // Value 1, the hour, has to be a whole number; the other values may have a fraction.
      return Where(f) + ValueName(f.value) + " of summary line " + std::to_string(f.position) +
             " is " + Quoted(text) + (f.value == 1 ? ", not a whole number" : ", not a number");
    case Kind::kValueTooLong:
      return Where(f) + "a text value that starts on this line is longer than 2049 characters";
    case Kind::kQuoteNotClosed:
      return Where(f) +
             "the quotation mark that opens a value on this line is not closed before the end "
             "of the file";
    case Kind::kCsvCheck:
      // For this kind the text is already a complete message and only needs its place in front.
      return Where(f) + text;
  }
  return {};
}

// The outcomes are tested in order: I/O error, abandoned, completed. `table` and `source` are read
// for a completed run only, so they need not be meaningful after a failure.
int EndBatchRun(const Status& s, const RunFailure& failure, const MonthHourTable& table,
                const std::string& dir, const std::string& source, OutputFile& console,
                std::FILE* err) {
  using Kind = RunFailure::Kind;
  if (s.io_error()) {
    ReportFatalIoError(console, s);
    // A text value the file cannot give is best shown where it starts.
    const bool text_value =
        failure.kind == Kind::kValueTooLong || failure.kind == Kind::kQuoteNotClosed;
    const std::string what = text_value ? DescribeRunFailure(failure) : s.ToString();
    // When the failure is about the directory itself, the line leaves out "in DIR" so as not to
    // name it twice.
    if (s.file() == dir) {
      std::fprintf(err, "kestrin: fatal I/O error: %s\n", what.c_str());  // the directory itself
    } else {
      std::fprintf(err, "kestrin: fatal I/O error in %s: %s\n", dir.c_str(), what.c_str());
    }
    return kExitFatal;
  }
  if (s.abandoned()) {
    std::string why = DescribeRunFailure(failure);
    // A failure without details still gives the user somewhere to look.
    if (why.empty()) why = "the reason is in " + JoinPath(dir, kLogFileName);
    std::fprintf(err, "kestrin: run abandoned: %s\n", why.c_str());
    return kExitAbandoned;
  }
  std::string filled;
  std::string missing;
  ListMonths(table, &filled, &missing);
  std::fprintf(err, "kestrin: wrote %s from %s; months filled: %s; months missing: %s\n",
               JoinPath(dir, kOutputFileName).c_str(), source.c_str(), filled.c_str(),
               missing.c_str());
  // The warnings do not change the exit status; the run counts as completed.
  WriteMovesWarnings(table, err);
  return kExitCompleted;
}

// A wrong zone, directory or empty listing returns kExitUsage before the lock is taken.
int RunBatch(const CommandLine& command, RunContext& ctx, OutputFile& console, std::FILE* err) {
  std::int32_t zone = 0;
  if (!CheckZone(command.zone_text, &zone, err)) return kExitUsage;
  FileSystem& fs = ctx.file_system;
  // The order matters: the length is tested before CheckLcdDirectory is given ctx.directory to
  // fill. A path as long as the capacity is already refused.
  if (command.lcd_dir.empty() || !fs.IsDirectory(command.lcd_dir) ||
      command.lcd_dir.size() >= FileNameText::kCapacity ||
      !CheckLcdDirectory(fs, {}, command.lcd_dir, &ctx.directory)) {
    std::fprintf(err, "kestrin: directory not found: %s\n", command.lcd_dir.c_str());
    return kExitUsage;
  }

  SetZone(ctx.table, zone);
  // The context belongs to the caller, so the count and failure of an earlier run are cleared
  // before the listing fills them.
  ctx.files.count = 0;
  ctx.failure = RunFailure{};
  Status s = ListLcdFiles(fs, ctx.directory, ctx.files, console, command.lcd_dir);
  // An empty listing is refused only if the listing itself succeeded; a failed one goes on to
  // EndBatchRun as an error.
  if (s.ok() && ctx.files.count == 0) {
    // Nothing to convert: a table of initial rows is no answer.
    const std::string line = NoLcdFileMessage(command, FindOtherInputs(fs, ctx.directory));
    std::fprintf(err, "%s\n", line.c_str());
    return kExitUsage;
  }
  // Listing the directory touches no file.
  FileHandle lock;
  // After a failed listing the lock is not tried, so `s` keeps the listing's error. Otherwise `s`
  // now holds the result of taking the lock.
  if (s.ok() && !LockRunDirectory(fs, ctx.directory, command.lcd_dir, &lock, err, &s)) {
    return kExitLocked;
  }
  // Converts only with a good listing and the lock held. The lock is closed before the report,
  // which works from the context alone.
  if (s.ok()) s = RunConversion(ctx, console);
  (void)fs.Close(&lock);
  const std::string source = std::to_string(ctx.files.count) + " file(s)";
  return EndBatchRun(s, ctx.failure, ctx.table, command.lcd_dir, source, console, err);
}

// Follows the same course as RunBatch for one CSV file, but has nothing to list: the lock comes
// right after the file check.
int RunCsvBatch(const CommandLine& command, LcdCsvRunContext& ctx, OutputFile& console,
                std::FILE* err) {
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
  Status s;
  FileHandle lock;
  // A busy directory returns before the context is touched. `dir` serves both as the path to lock
  // and as the name in messages.
  if (!LockRunDirectory(fs, dir, dir, &lock, err, &s)) return kExitLocked;

  SetZone(ctx.table, zone);
  if (s.ok()) s = RunLcdCsvConversion(ctx, file, dir, command.csv_options);
  (void)fs.Close(&lock);
  // A completed run has FM-15 rows, hence units.
  const char* units_text =
      ctx.state.units == TemperatureUnits::kCelsius ? "degrees C converted to F" : "degrees F";
  const std::string source = file + " (" + units_text + ")";
  return EndBatchRun(s, ctx.failure, ctx.table, dir, source, console, err);
}

}  // namespace kestrin
