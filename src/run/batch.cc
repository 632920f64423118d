#include "run/batch.h"

#include <sys/stat.h>

#include <string>

#include "options/lcd_listing.h"

namespace kestrin {

namespace {

constexpr std::string_view kUsage =
    "Usage: kestrin                                  show the options dialog\n"
    "       kestrin --lcd-dir DIR --zone ZONE        convert without the dialog\n"
    "       kestrin --help | --version\n"
    "\n"
    "Reads the LCD ASCII files (*.txt) of DIR and writes KESTRIN.Output.CSV\n"
    "(the MOVES zone-month-hour temperature and humidity table) and\n"
    "KESTRIN.Logging.CSV (the run log) into DIR.\n"
    "\n"
    "  --lcd-dir DIR   directory that holds one station's monthly LCD files\n"
    "  --zone ZONE     MOVES zone identifier, digits only, 10010 to 565000\n"
    "                  (county FIPS code followed by 0, e.g. 261620)\n"
    "\n"
    "Exit status: 0 completed, 2 bad arguments, 3 run abandoned (the log says\n"
    "why), 4 fatal I/O error.\n";

}  // namespace

std::string_view UsageText() { return kUsage; }
std::string_view VersionText() { return "kestrin 1.0.0\n"; }

bool ParseZoneArgument(std::string_view text, std::int32_t* zone) {
  if (text.empty() || text.size() > 9) return false;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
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
  bool have_zone = false;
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
    if (option != "--lcd-dir" && option != "--zone") {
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
    } else {
      if (have_zone) return usage_error("--zone given twice");
      have_zone = true;
      command.zone_text = std::string(value);
    }
  }
  if (!have_dir) return usage_error("--lcd-dir DIR is required");
  if (!have_zone) return usage_error("--zone ZONE is required");
  command.action = CommandLine::Action::kBatch;
  return command;
}

void ReportFatalIoError(OutputFile& console, const Status& failure) {
  (void)console.write_line("kestrin: fatal I/O error: " + failure.ToString());
}

int RunBatch(const CommandLine& command, DirectoryPlatform& platform, RunContext& ctx,
             OutputFile& console, std::FILE* err) {
  std::int32_t zone = 0;
  if (!ParseZoneArgument(command.zone_text, &zone)) {
    std::fprintf(err,
                 "kestrin: invalid zone '%s': digits only, from 10010 to 565000 "
                 "(county FIPS code followed by 0)\n",
                 command.zone_text.c_str());
    return kExitUsage;
  }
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
  const std::string& dir = command.lcd_dir;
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
  for (int m = 1; m <= kMonths; ++m) {
    std::string& list = ctx.table.row(m, 1).month_id == m ? filled : missing;
    char text[4];
    std::snprintf(text, sizeof text, "%02d", m);
    if (!list.empty()) list += ' ';
    list += text;
  }
  std::fprintf(err, "kestrin: wrote %s%s%s from %d file(s); months filled: %s; months missing: %s\n",
               dir.c_str(), sep, std::string(kOutputFileName).c_str(), ctx.files.count,
               filled.empty() ? "none" : filled.c_str(), missing.empty() ? "none" : missing.c_str());
  return kExitCompleted;
}

}  // namespace kestrin
