#include "run/batch.h"

#include <sys/stat.h>

#include <string>

#include "moves/moves_checks.h"
#include "options/lcd_listing.h"

namespace kestrin {

namespace {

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
    "Exit status: 0 completed, 2 bad arguments, 3 run abandoned (the log says\n"
    "why), 4 fatal I/O error.\n";

}  // namespace

std::string_view UsageText() { return kUsage; }
std::string_view VersionText() { return "kestrin 1.0.0\n"; }

bool ParseZoneArgument(std::string_view text, std::int32_t* zone) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // Leading zeros do not change the zone ("010010" is 10010); what is left
  // must be short enough not to overflow.
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > 9) return false;
  std::int32_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value < kMinZoneId || value > kMaxZoneId) return false;
  *zone = value;
  return true;
}

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine command;
  if (args.empty()) return command;
  auto usage_error = [&command](std::string message) {
    command.action = CommandLine::Action::kUsageError;
    command.error = std::move(message);
    return command;
  };
  bool have_dir = false;
  bool have_csv = false;
  bool have_zone = false;
  bool have_units = false;
  bool have_coverage = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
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
    const bool inline_value = arg.starts_with("--") && eq != std::string_view::npos;
    if (inline_value) {
      option = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (option != "--lcd-dir" && option != "--lcd-csv" && option != "--zone" &&
        option != "--units" && option != "--min-coverage") {
      return usage_error("unknown argument '" + std::string(arg) + "'");
    }
    if (!inline_value) {
      if (i + 1 == args.size()) return usage_error(std::string(option) + " needs a value");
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
      command.zone_text = std::string(value);
    }
  }
  if (have_dir && have_csv) return usage_error("--lcd-dir and --lcd-csv exclude each other");
  if (!have_dir && !have_csv) return usage_error("--lcd-dir DIR or --lcd-csv FILE is required");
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

// The zone of the command line; an invalid one is refused with one line.
bool CheckZone(const std::string& text, std::int32_t* zone, std::FILE* err) {
  if (ParseZoneArgument(text, zone)) return true;
  std::fprintf(err,
               "kestrin: invalid zone '%s': digits only, from 10010 to 565000 "
               "(county FIPS code followed by 0)\n",
               text.c_str());
  return false;
}

}  // namespace

void ReportFatalIoError(OutputFile& console, const Status& failure) {
  (void)console.write_line("kestrin: fatal I/O error: " + failure.ToString());
}

int EndBatchRun(const Status& s, const MonthHourTable& table, const std::string& dir,
                const std::string& source, OutputFile& console, std::FILE* err) {
  const char* sep = !dir.empty() && dir.back() == '/' ? "" : "/";
  if (s.io_error()) {
    ReportFatalIoError(console, s);
    std::fprintf(err, "kestrin: fatal I/O error in %s: %s\n", dir.c_str(), s.ToString().c_str());
    return kExitFatal;
  }
  if (s.abandoned()) {
    std::fprintf(err, "kestrin: run abandoned; the reason is in %s%s%s\n", dir.c_str(), sep,
                 std::string(kLogFileName).c_str());
    return kExitAbandoned;
  }
  std::string filled;
  std::string missing;
  ListMonths(table, &filled, &missing);
  std::fprintf(err, "kestrin: wrote %s%s%s from %s; months filled: %s; months missing: %s\n",
               dir.c_str(), sep, std::string(kOutputFileName).c_str(), source.c_str(),
               filled.c_str(), missing.c_str());
  WriteMovesWarnings(table, err);
  return kExitCompleted;
}

int RunBatch(const CommandLine& command, DirectoryPlatform& platform, RunContext& ctx,
             OutputFile& console, std::FILE* err) {
  std::int32_t zone = 0;
  if (!CheckZone(command.zone_text, &zone, err)) return kExitUsage;
  struct stat info {};
  if (command.lcd_dir.empty() || ::stat(command.lcd_dir.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode) || command.lcd_dir.size() >= FileNameText::kCapacity ||
      !CheckDirectoryText(platform, command.lcd_dir)) {
    std::fprintf(err, "kestrin: directory not found: %s\n", command.lcd_dir.c_str());
    return kExitUsage;
  }

  SetZone(ctx.table, zone);
  ctx.files.count = 0;
  Status s = ListLcdFiles(platform, ctx.files, console);
  if (s.ok()) s = RunConversion(ctx, console);
  const std::string source = std::to_string(ctx.files.count) + " file(s)";
  return EndBatchRun(s, ctx.table, command.lcd_dir, source, console, err);
}

int RunCsvBatch(const CommandLine& command, LcdCsvRunContext& ctx, OutputFile& console,
                std::FILE* err) {
  std::int32_t zone = 0;
  if (!CheckZone(command.zone_text, &zone, err)) return kExitUsage;
  const std::string& file = command.lcd_csv;
  struct stat info {};
  if (file.empty() || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fprintf(err, "kestrin: file not found: %s\n", file.c_str());
    return kExitUsage;
  }
  // The two files go beside the CSV file.
  const std::size_t slash = file.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : file.substr(0, slash);

  SetZone(ctx.table, zone);
  const Status s = RunLcdCsvConversion(ctx, file, dir, command.csv_options);
  const TemperatureUnits units = ctx.state.units;
  const char* units_text = units == TemperatureUnits::kCelsius      ? "degrees C converted to F"
                           : units == TemperatureUnits::kFahrenheit ? "degrees F"
                                                                    : "no data rows";
  const std::string source = file + " (" + units_text + ")";
  return EndBatchRun(s, ctx.table, dir, source, console, err);
}

}  // namespace kestrin
