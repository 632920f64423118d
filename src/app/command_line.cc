#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "lcd/month_judge.h"
#include "text/free_form.h"

namespace kestrin {

namespace {

constexpr std::string_view kUsage =
    "Usage: kestrin [PATH...]                        show the options dialog (on PATH,\n"
    "                                                an LCD directory, one of its .txt\n"
    "                                                files or a CSV file)\n"
    "       kestrin --lcd-dir DIR --zone ZONE [--out-dir OUT]   convert without the dialog\n"
    "       kestrin --lcd-csv FILE|DIR [--lcd-csv FILE|DIR...] --zone ZONE [--units F|C]\n"
    "               [--min-coverage PCT] [--fill-gaps N] [--out-dir OUT]\n"
    "       kestrin --lcd-csv FILE|DIR [--lcd-csv FILE|DIR...] --zones LIST|FILE\n"
    "               [--max-distance KM] [--units F|C] [--min-coverage PCT]\n"
    "               [--fill-gaps N] [--out-dir OUT]      an area, county by county\n"
    "       kestrin --lcd-csv FILE|DIR [...] --state XX [...]   every county of a state\n"
    "       kestrin --help | --version\n"
    "\n"
    "Reads the LCD ASCII files (*.txt) of DIR, or the LCD CSV files of NCEI,\n"
    "and writes KESTRIN.Output.CSV (the MOVES zone-month-hour temperature and\n"
    "humidity table), KESTRIN.Logging.CSV (the run log) and KESTRIN.Report.html\n"
    "(the QA report) into DIR, or into the directory of the first FILE, or\n"
    "into OUT. The three are put in place together once all three are\n"
    "complete; a run that fails leaves the previous three, except that a run\n"
    "stopped by its input (exit status 3, or an LCD file that cannot be read)\n"
    "puts its log in place, which says why.\n"
    "\n"
    "  --lcd-dir DIR       directory that holds one station's monthly LCD files\n"
    "  --lcd-csv FILE      LCD CSV file of one station (first CSV version in\n"
    "                      degrees F, version 2 in degrees C, or the older\n"
    "                      layout with REPORTTPYE, in degrees F); give it once\n"
    "                      for each file: parts of a year, even overlapping\n"
    "                      (a report in two files counts once), or several\n"
    "                      years, whose reports are pooled month by month\n"
    "  --zone ZONE         MOVES zone identifier, digits only, 10010 to 565000\n"
    "                      (county FIPS code followed by 0, e.g. 261620)\n"
    "  --units F|C         temperature units of the CSV files; by default taken\n"
    "                      from the STATION (11 digits: F; GHCN id: C) or the\n"
    "                      older layout (F)\n"
    "                      a run whose units the files' dew points and\n"
    "                      humidities clearly contradict is abandoned\n"
    "  --min-coverage PCT  share of a month's days, 0 to 100, on which every\n"
    "                      hour needs a temperature and a humidity (default 75);\n"
    "                      each month is judged on its own, and a month where\n"
    "                      an hour falls short is left out of the table\n"
    "  --fill-gaps N       fill a value of an hour that falls short from the\n"
    "                      hours on both sides that meet the coverage, where\n"
    "                      at most N (0 to 3, default 0) hours in a row fall\n"
    "                      short; the log and the summary name each filled value\n"
    "  --out-dir OUT       existing directory for the files of the run, in place\n"
    "                      of the input's (one station converted for several\n"
    "                      zones)\n"
    "\n"
    "An area run converts the LCD CSV files of several stations for several\n"
    "counties at once; the files of each station are pooled as above:\n"
    "  --lcd-csv DIR       every .csv file of DIR, in name order (the program's\n"
    "                      own KESTRIN.* files left out); a DIR without one is\n"
    "                      refused\n"
    "  --zones LIST|FILE   the counties' zones: a comma list (131210,130630), or\n"
    "                      a file of zones, one a line, '#' starts a comment\n"
    "  --state XX          every county of the state with postal code XX\n"
    "  --max-distance KM   how far from a county a station may lie (default 50)\n"
    "Each county and month gets the nearest station (0 km inside the county)\n"
    "whose month meets the coverage rule within KM; a month the nearest lacks\n"
    "comes from the next. OUT/ZONE/ gets each county's three files, OUT gets\n"
    "KESTRIN.Area.CSV (every county's rows), KESTRIN.Area.Logging.CSV and\n"
    "KESTRIN.Area.html (the area's map and table of stations).\n"
    "\n"
    "After a completed run, warnings on standard error name what MOVES would\n"
    "object to: months without data (an error in a MOVES run that selects\n"
    "them), humidities above 100 (an import error) or below 0 (an import\n"
    "warning), temperatures outside -80 to 150 F (flagged by the NEI QA\n"
    "checks, not by the importer), a zone that does not end in 0.\n"
    "\n"
    "Only one run at a time writes into a directory: a run started while\n"
    "another holds the directory ends at once and touches nothing. The lock\n"
    "is the file KESTRIN.Lock, which stays in the directory.\n"
    "\n"
    "Exit status: 0 completed, 2 bad arguments or nothing to convert, 3 run\n"
    "abandoned (standard error and the log say why; for an area: no county\n"
    "got a table), 4 fatal I/O error, 5 another run holds the directory,\n"
    "6 an area run where some counties got a table and some did not\n"
    "(standard error names those without).\n";

// The options of the batch modes.
enum Option {
  kLcdDirOption,
  kLcdCsvOption,
  kZoneOption,
  kUnitsOption,
  kCoverageOption,
  kFillGapsOption,
  kOutDirOption,
  kZonesOption,
  kStateOption,
  kMaxDistanceOption,
  // Must stay last: its value is the number of options, which sizes the arrays, and it doubles as
  // the "no such option" result of FindOption.
  kOptions
};

constexpr std::array<std::string_view, kOptions> kOptionNames = {
    "--lcd-dir",   "--lcd-csv", "--zone",  "--units", "--min-coverage",
    "--fill-gaps", "--out-dir", "--zones", "--state", "--max-distance"};

// What each option needs, and the form it takes, for the refusal of an option
// without its value.
constexpr std::array<std::string_view, kOptions> kOptionValues = {
    "a directory: --lcd-dir DIR",
    "a file: --lcd-csv FILE",
    "a zone: --zone ZONE",
    "F or C: --units F|C",
    "a percentage: --min-coverage PCT",
    "a number of hours: --fill-gaps N",
    "a directory: --out-dir OUT",
    "zones: --zones LIST|FILE",
    "a state: --state XX",
    "a distance: --max-distance KM"};

// Which options the arguments have given so far.
using GivenOptions = std::array<bool, kOptions>;

// The option named `name`, or kOptions for none.
Option FindOption(std::string_view name) {
  for (std::size_t i = 0; i < kOptionNames.size(); ++i) {
    // The whole name has to match, with its case: "--zon" and "--Zone" both end as kOptions.
    if (kOptionNames[i] == name) return static_cast<Option>(i);
  }
  return kOptions;
}

// One argument that names an option: "--name=value", or "--name" with the
// value in the next argument.
struct OptionArgument {
  // Both views point into the argument itself, so they last as long as the caller's argument list.
  std::string_view name;
  std::string_view value;
  // Tells "--zone=" (an empty value was given) from "--zone" (the value is still to come), which
  // the empty `value` alone could not.
  bool has_value = false;
};

OptionArgument SplitOptionArgument(std::string_view arg) {
  const std::size_t eq = arg.find('=');
  // The split is at the first "=", so a value may hold more of them: "--lcd-dir=a=b" gives
  // "--lcd-dir" and "a=b". An argument without the leading "--" stays whole, even with a "=" in
  // it.
  if (!arg.starts_with("--") || eq == std::string_view::npos) return {arg, {}, false};
  return {arg.substr(0, eq), arg.substr(eq + 1), true};
}

// The value of --min-coverage: a percentage, written with at most three
// digits (100 is the largest).
bool ParseCoverage(std::string_view value, int* percent) {
  std::int32_t number = 0;
  // "1000" fails on its length, "101" on the range. `*percent` is written on success alone, so a
  // refused value leaves the earlier setting in place.
  if (value.size() > 3 || !parse_digits(value, &number) || number > 100) return false;
  *percent = number;
  return true;
}

// The value of --fill-gaps: one digit, 0 to kMaxFillGaps.
bool ParseFillGaps(std::string_view value, int* hours) {
  std::int32_t number = 0;
  // The length test refuses "01" as well as an empty value. The refusal text in TakeOptionValue
  // spells the limit out as 3, so it has to follow a change of kMaxFillGaps.
  if (value.size() != 1 || !parse_digits(value, &number) || number > kMaxFillGaps) return false;
  *hours = number;
  return true;
}

// The value of --max-distance: a number of kilometres, 0 to 1000.
bool ParseMaxDistance(std::string_view value, double* km) {
  double number = 0;
  if (!is_decimal_number(value) || !parse_free_form_double(value, &number) || number < 0 ||
      number > 1000) {
    return false;
  }
  *km = number;
  return true;
}

// Stores `value` for `option`. Returns what is wrong with it, or nothing.
std::string TakeOptionValue(Option option, std::string_view value, CommandLine& command) {
  switch (option) {
    // An empty path would be "not found" without a name to say.
    case kLcdDirOption:
      if (value.empty()) return "--lcd-dir must name a directory, not ''";
      command.lcd_dir = std::string(value);
      break;
    case kLcdCsvOption:
      if (value.empty()) return "--lcd-csv must name a file or a directory, not ''";
      command.lcd_csv.emplace_back(value);
      break;
    case kZoneOption:
      command.zone_text = std::string(value);
      break;
    case kOutDirOption:
      // An empty one would leave the files beside the input without a word.
      if (value.empty()) return "--out-dir must name a directory, not ''";
      command.out_dir = std::string(value);
      break;
    case kUnitsOption:
      if (value == "F" || value == "f") {
        command.csv_options.units = TemperatureUnits::kFahrenheit;
      } else if (value == "C" || value == "c") {
        command.csv_options.units = TemperatureUnits::kCelsius;
      } else {
        return "--units must be F or C, not '" + std::string(value) + "'";
      }
      break;
    case kCoverageOption:
      if (!ParseCoverage(value, &command.csv_options.min_coverage_percent)) {
        return "--min-coverage must be a whole number from 0 to 100, not '" + std::string(value) +
               "'";
      }
      break;
    case kFillGapsOption:
      if (!ParseFillGaps(value, &command.csv_options.fill_gaps)) {
        return "--fill-gaps must be a whole number from 0 to 3, not '" + std::string(value) + "'";
      }
      break;
    case kZonesOption:
      if (value.empty()) return "--zones must name zones or a file of zones, not ''";
      command.zones = std::string(value);
      break;
    case kStateOption: {
      std::string state(value);
      for (char& c : state) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      if (CountiesOfState(state).empty()) {
        return "--state: '" + std::string(value) +
               "' is no state's two-letter postal code (GA, NE, DC)";
      }
      command.state = std::move(state);
      break;
    }
    case kMaxDistanceOption:
      if (!ParseMaxDistance(value, &command.max_distance_km)) {
        return "--max-distance must be a number of kilometres from 0 to 1000, not '" +
               std::string(value) + "'";
      }
      break;
    case kOptions:
      break;
  }
  return {};
}

// What is wrong with the options given together, or nothing.
std::string CheckOptionsTogether(const GivenOptions& given) {
  const bool dir = given[kLcdDirOption];
  const bool csv = given[kLcdCsvOption];
  const bool area = given[kZonesOption] || given[kStateOption];
  if (dir && csv) return "--lcd-dir and --lcd-csv exclude each other";
  if (!dir && !csv) return "--lcd-dir DIR or --lcd-csv FILE is required";
  if (given[kZonesOption] && given[kStateOption]) return "--zones and --state exclude each other";
  if (area && given[kZoneOption]) return "--zone and --zones or --state exclude each other";
  if (area && dir) return "--zones and --state go with --lcd-csv only";
  if (!area && given[kMaxDistanceOption]) return "--max-distance goes with --zones or --state only";
  if (area) return {};
  if (dir && (given[kUnitsOption] || given[kCoverageOption] || given[kFillGapsOption])) {
    return "--units, --min-coverage and --fill-gaps go with --lcd-csv only";
  }
  if (!given[kZoneOption]) return "--zone ZONE is required";
  return {};
}

// Takes the command by value so that callers can move it in; the fields read so far travel on with
// the new action.
CommandLine WithAction(CommandLine command, CommandLine::Action action) {
  command.action = action;
  return command;
}

// The action of "--help", "-h" or "--version", or kUsageError for any other
// argument.
CommandLine::Action ActionWord(std::string_view arg) {
  // Compared as a whole argument, so "--help=x" is no request for help and ends as an unknown
  // argument.
  if (arg == "--help" || arg == "-h") return CommandLine::Action::kHelp;
  if (arg == "--version") return CommandLine::Action::kVersion;
  return CommandLine::Action::kUsageError;
}

// The usage error `error`, unless an argument asks for the help or the
// version: those win wherever they stand, also after an argument that does
// not fit.
CommandLine UsageError(CommandLine command, std::string error,
                       std::span<const std::string_view> args) {
  // Scans the full list from the start, not from the argument that failed, and stops at the first
  // match: "lcd --version --help" gives the version.
  for (const std::string_view arg : args) {
    const CommandLine::Action action = ActionWord(arg);
    if (action != CommandLine::Action::kUsageError) return WithAction(std::move(command), action);
  }
  // Reached when no argument asked for help or version, so those two results carry no error text.
  command.error = std::move(error);
  return WithAction(std::move(command), CommandLine::Action::kUsageError);
}

// One entry of a zone list, blanks around it trimmed.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The county of one zone entry, or what is wrong with it.
std::string CountyOfEntry(std::string_view entry, const County** county) {
  std::int32_t zone = 0;
  if (entry.size() != 6 || !parse_digits(entry, &zone)) {
    std::string error = "'";
    error += entry;
    error += "' is not a zone of six digits (a county's FIPS code followed by 0, as 131210)";
    return error;
  }
  *county = CountyForZone(zone);
  if (*county == nullptr) return std::string(entry) + " names no county";
  return {};
}

}  // namespace

bool IsZoneList(std::string_view zones) {
  return std::ranges::all_of(zones,
                             [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == ' '; });
}

std::string ParseZones(std::string_view text, std::string_view file_name,
                       std::vector<const County*>* counties) {
  counties->clear();
  const bool file = !file_name.empty();
  const char separator = file ? '\n' : ',';
  const std::string where = file ? "--zones file " + std::string(file_name) : "--zones";
  int line = 0;
  while (!text.empty() || (!file && line == 0)) {
    ++line;
    const std::size_t end = text.find(separator);
    std::string_view entry = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (file) entry = entry.substr(0, entry.find('#'));
    entry = Trimmed(entry);
    if (file && entry.empty()) continue;
    const std::string at = file ? where + " line " + std::to_string(line) : where;
    const County* county = nullptr;
    const std::string error = CountyOfEntry(entry, &county);
    if (!error.empty()) {
      std::string message = at + ": ";
      return message.append(error);
    }
    if (std::ranges::find(*counties, county) != counties->end()) {
      return at + ": " + std::string(entry) + " is given twice (" + CountyDisplayName(*county) +
             ")";
    }
    counties->push_back(county);
  }
  if (counties->empty()) return where + " names no zone";
  return {};
}

// The view is of a string literal and stays valid for the life of the program.
std::string_view UsageText() { return kUsage; }
std::string_view VersionText() { return "kestrin 1.0.0\n"; }

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  using Action = CommandLine::Action;
  CommandLine command;
  if (args.empty()) return command;
  if (std::ranges::none_of(
          args, [](std::string_view arg) { return arg.empty() || arg.starts_with('-'); })) {
    // Files or a folder dropped on the program, or "Open with".
    command.start_paths.assign(args.begin(), args.end());
    return command;
  }
  GivenOptions given{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (ActionWord(arg) != Action::kUsageError)
      return WithAction(std::move(command), ActionWord(arg));
    OptionArgument taken = SplitOptionArgument(arg);
    const Option option = FindOption(taken.name);
    const std::string name(taken.name);
    if (option == kOptions)
      return UsageError(std::move(command), "unknown argument '" + std::string(arg) + "'", args);
    if (!taken.has_value) {
      // An option in place of the value means the value was left out
      // ("--lcd-dir --zone 191530"), not that "--zone" is the directory.
      if (i + 1 == args.size() || FindOption(SplitOptionArgument(args[i + 1]).name) != kOptions ||
          ActionWord(args[i + 1]) != Action::kUsageError) {
        return UsageError(std::move(command), name + " needs " + std::string(kOptionValues[option]),
                          args);
      }
      taken.value = args[++i];
    }
    if (given[option] && option != kLcdCsvOption) {
      return UsageError(std::move(command), name + " given twice", args);
    }
    given[option] = true;
    std::string error = TakeOptionValue(option, taken.value, command);
    if (!error.empty()) return UsageError(std::move(command), std::move(error), args);
  }
  std::string error = CheckOptionsTogether(given);
  if (!error.empty()) return UsageError(std::move(command), std::move(error), args);
  return WithAction(std::move(command), Action::kBatch);
}

}  // namespace kestrin
