#include "app/area_batch.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/batch.h"
#include "app/exit_status.h"
#include "app/run_report.h"
#include "lcd/csv_input_kind.h"
#include "platform/path_rules.h"
#include "run/area_run.h"
#include "run/lcd_listing.h"
#include "run/run_driver.h"
#include "run/run_lock.h"
#include "run/run_summary.h"
#include "text/output_file.h"

namespace kestrin {

namespace {

// The largest file of zones read: a zone a line, every county of the
// country takes under 30 KB.
constexpr std::size_t kZoneFileLimit = 1 << 20;

void Line(std::FILE* err, const std::string& line) { std::fprintf(err, "%s\n", line.c_str()); }

std::string ZoneText(const County& county) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d0", static_cast<int>(county.fips));
  return text;
}

// The counties of --zones or --state; false after one line on `err`.
bool ChooseCounties(const CommandLine& command, FileSystem& fs, std::FILE* err,
                    std::vector<const County*>* counties) {
  if (!command.state.empty()) {
    for (const County& c : CountiesOfState(command.state)) counties->push_back(&c);
    return true;
  }
  std::string error;
  if (IsZoneList(command.zones)) {
    error = ParseZones(command.zones, {}, counties);
  } else if (!fs.IsRegularFile(command.zones)) {
    error = "--zones: " + command.zones +
            " is neither a list of zones (131210,130630) nor a file of zones";
  } else {
    std::string text;
    const Status s = ReadFileHead(fs, command.zones, command.zones, &text, kZoneFileLimit);
    error = s.ok() ? ParseZones(text, command.zones, counties) : s.ToString();
  }
  if (error.empty()) return true;
  Line(err, "kestrin: " + error);
  return false;
}

// The files of one station, in the order given.
struct StationFiles {
  std::string station;  // of their first rows; empty where a file's start does not tell
  std::vector<std::string> paths;
};

// The input files grouped by station, and the directory of the first
// input; kExitUsage or kExitFatal after one line on `err`, -1 when all is
// well.
int ChooseFiles(const CommandLine& command, FileSystem& fs, std::FILE* err,
                std::vector<StationFiles>* stations, std::string* first_dir) {
  std::vector<std::string> files;
  for (const std::string& given : command.lcd_csv) {
    if (!given.empty() && fs.IsDirectory(given)) {
      if (first_dir->empty()) *first_dir = given;
      Status listed;
      std::vector<std::string> found = CsvFilesOf(fs, given, &listed);
      if (!listed.ok()) {
        Line(err, "kestrin: fatal I/O error: " + listed.ToString());
        return kExitFatal;
      }
      if (found.empty()) {
        Line(err, NoCsvFileText(given));
        return kExitUsage;
      }
      files.insert(files.end(), found.begin(), found.end());
      continue;
    }
    const std::string refusal = CsvFileRefusal(fs, given, command);
    if (!refusal.empty()) {
      Line(err, refusal);
      return kExitUsage;
    }
    if (first_dir->empty()) *first_dir = std::string(DirectoryOf(given));
    files.push_back(given);
  }
  for (const std::string& file : files) {
    std::string head;
    const Status s = ReadFileHead(fs, file, file, &head, kCsvStationHeadSize);
    if (!s.ok()) {
      Line(err, "kestrin: fatal I/O error: " + s.ToString());
      return kExitFatal;
    }
    const std::string station = CsvHeadStation(head);
    auto same = std::ranges::find_if(
        *stations, [&](const StationFiles& f) { return !station.empty() && f.station == station; });
    if (same == stations->end()) {
      stations->push_back({station, {}});
      same = stations->end() - 1;
    }
    same->paths.push_back(file);
  }
  return -1;
}

std::string JoinedNames(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& p : paths) text += (text.empty() ? "" : ", ") + p;
  return text;
}

std::string MonthsMeetingText(const StationRead& read) {
  std::string text;
  for (int m = 1; m <= kMonths; ++m) {
    if (read.status.ok() && read.months.month(m).state == MonthOutcome::State::kWritten) {
      char month[4];
      std::snprintf(month, sizeof month, "%02d", m);
      if (!text.empty()) text += ' ';
      text += month;
    }
  }
  return text.empty() ? "none" : text;
}

// The area log's record of a station read.
std::string StationRecord(const StationRead& read) {
  std::string record = "Area Station: " + StationOfReadText(read);
  if (read.place.station_placed) {
    char at[64];
    std::snprintf(at, sizeof at, " at %.4f, %.4f", read.place.station.lat, read.place.station.lon);
    record += at;
  } else {
    record += " (cannot be placed)";
  }
  record += "; Files ";
  record += JoinedNames(read.paths);
  record += "; Months Written: ";
  record += MonthsMeetingText(read);
  if (!read.status.ok()) record += "; " + read.failure.summary;
  return record;
}

AreaStationOutcome StationOutcomeOf(const StationRead& read) {
  AreaStationOutcome s;
  s.id = read.description.station_id;
  s.name = read.place.station_name;
  s.placed = read.place.station_placed;
  s.position = read.place.station;
  s.files = read.paths;
  s.pressure = read.description.pressure;
  if (!read.status.ok()) s.failure = read.failure.summary;
  return s;
}

// The outcome line of a county that got a table.
std::string WrittenOutcome(const CountyPlan& plan, const std::vector<StationRead>& reads) {
  std::string text =
      "table written from " + StationOfReadText(reads[static_cast<std::size_t>(plan.station)]);
  std::string others;
  std::string missing;
  for (int m = 1; m <= kMonths; ++m) {
    char month[4];
    std::snprintf(month, sizeof month, "%02d", m);
    const int from = plan.month_station[static_cast<std::size_t>(m - 1)];
    if (plan.month_from_other(m)) {
      others += (others.empty() ? "" : ", ") + std::string(month) + " from " +
                reads[static_cast<std::size_t>(from)].description.station_id;
    } else if (from < 0) {
      if (!missing.empty()) missing += ' ';
      missing += month;
    }
  }
  if (!others.empty()) text += "; months " + others;
  if (!missing.empty()) text += "; months missing: " + missing;
  return text;
}

}  // namespace

int AreaExitStatus(int counties, int written) {
  if (written == counties) return kExitCompleted;
  return written == 0 ? kExitAbandoned : kExitAreaPartial;
}

int RunAreaBatch(const CommandLine& command, FileSystem& fs, OutputFile& console, std::FILE* err,
                 AreaOutcome* decided, AreaCompletion* completion) {
  std::vector<const County*> counties;
  if (!ChooseCounties(command, fs, err, &counties)) return kExitUsage;
  std::vector<StationFiles> groups;
  std::string out = command.out_dir;
  std::string first_dir;
  if (const int refused = ChooseFiles(command, fs, err, &groups, &first_dir); refused >= 0) {
    return refused;
  }
  if (out.empty()) out = first_dir;
  if (!fs.IsDirectory(out)) {
    Line(err, "kestrin: --out-dir directory not found: " + out);
    return kExitUsage;
  }
  const std::string out_dir = WithFinalSeparator(out);

  // The lock's clean-up also removes what an area run killed before it put
  // its own files in place left under temporary names.
  const std::string report_name = completion != nullptr ? completion->FileName() : "";
  const std::string_view area_targets[] = {kAreaTableFileName, kAreaLogFileName, report_name};
  FileHandle lock;
  Status s;
  switch (
      TakeRunLock(fs, out, out, &lock, &s,
                  std::span<const std::string_view>(area_targets, completion != nullptr ? 3 : 2))) {
    case RunLockResult::kTaken:
      break;
    case RunLockResult::kBusy:
      Line(err, RunLockRefusalText(out));
      return kExitLocked;
    case RunLockResult::kFailed:
      Line(err, "kestrin: fatal I/O error: " + s.ToString());
      return kExitFatal;
  }
  const auto fatal = [&](const Status& failure) {
    const std::string line = "kestrin: fatal I/O error: " + failure.ToString();
    (void)console.write_line(line);
    Line(err, line);
    return kExitFatal;
  };

  // Each station's files, read once.
  std::vector<StationRead> reads(groups.size());
  std::vector<AreaStation> stations;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    s = ReadStation(fs, groups[i].paths, command.csv_options, &reads[i]);
    if (!s.ok() && !s.abandoned()) return fatal(s);
    if (s.abandoned()) {
      Line(err, "kestrin: " + StationOfReadText(reads[i]) +
                    " gives no month: " + reads[i].failure.summary);
    } else if (!reads[i].place.station_placed) {
      Line(err, "kestrin: " + StationOfReadText(reads[i]) + " (" + JoinedNames(groups[i].paths) +
                    ") cannot be placed: its files give no position and NOAA station history "
                    "has no such station; it serves no county");
    }
    stations.push_back(AreaStationOf(reads[i]));
  }
  const std::vector<CountyPlan> plans = PlanArea(counties, stations, command.max_distance_km);

  AreaOutcome outcome;
  outcome.max_distance_km = command.max_distance_km;
  for (const StationRead& read : reads) outcome.stations.push_back(StationOutcomeOf(read));

  OutputFile table(fs);
  OutputFile log(fs);
  s = table.open_for_replacing(out_dir + std::string(kAreaTableFileName),
                               out_dir + std::string(kAreaTableFileName));
  if (s.ok()) {
    s = log.open_for_replacing(out_dir + std::string(kAreaLogFileName),
                               out_dir + std::string(kAreaLogFileName));
  }
  if (s.ok()) s = WriteCsvHeader(table);
  char reach[96];
  std::snprintf(reach, sizeof reach, "Area Run: %zu Counties, %zu Stations, Within %g km",
                counties.size(), reads.size(), command.max_distance_km);
  if (s.ok()) s = log.write_line(reach);
  for (std::size_t i = 0; s.ok() && i < reads.size(); ++i) {
    s = log.write_line(StationRecord(reads[i]));
  }
  const std::string run_time = RunTimeText(std::chrono::system_clock::now());
  // The figures of the report of the last county that each station served,
  // with the months it took from each station: the counties served by the
  // same months have the same table but for the zone, and share them. One
  // set a station, so that the memory does not grow with the counties.
  struct SharedFigures {
    std::array<int, kMonths> month_station{};
    std::optional<QaReportFigures> figures;
  };
  std::vector<SharedFigures> figures(reads.size());
  int written = 0;
  for (const CountyPlan& plan : plans) {
    if (!s.ok()) break;
    AreaCountyOutcome county;
    county.zone_text = ZoneText(*plan.county);
    county.county = plan.county;
    county.station = plan.station;
    county.nearest = plan.nearest;
    county.distance_km = plan.has_table() ? plan.station_km : plan.nearest_km;
    county.month_station = plan.month_station;
    if (!plan.has_table()) {
      const std::string why = NoTableText(plan, reads, command.max_distance_km);
      Line(err, "kestrin: no table for " + why);
      county.outcome = "no table: " + why.substr(why.find(": ") + 2);
      s = log.write_line("No Table for Zone " + why);
      outcome.counties.push_back(std::move(county));
      continue;
    }
    const StationRead& own = reads[static_cast<std::size_t>(plan.station)];
    county.pressure = own.description.pressure;
    const std::string dir = JoinPath(out, county.zone_text);
    if (const SystemError made = fs.MakeDirectory(dir); !made.ok()) {
      s = Status::IoError(dir, "cannot make the directory", fs.ErrorText(made));
      break;
    }
    auto ctx = std::make_unique<RunContext>(fs);
    ctx->directory = WithFinalSeparator(dir);
    ctx->display_directory = ctx->directory;
    SetZone(ctx->table, plan.county->fips * 10);
    AreaCountyInput input(plan, reads, command.max_distance_km);
    ReportAfterRun report(dir, run_time, RunRequest{dir});
    SharedFigures& shared = figures[static_cast<std::size_t>(plan.station)];
    if (shared.month_station != plan.month_station) {
      shared.month_station = plan.month_station;
      shared.figures.reset();
    }
    report.ShareFigures(&shared.figures);
    const RunOutcome ran = RunHoldingLock(dir, dir, *ctx, input, console, &report);
    if (ran.ending == RunOutcome::Ending::kLocked) {
      Line(err, RunLockRefusalText(dir));
      county.outcome = "not written: another run holds " + dir;
      s = log.write_line("Zone " + county.zone_text + ": Not Written: Another Run Holds " + dir);
      outcome.counties.push_back(std::move(county));
      continue;
    }
    const InputDescription description = input.Describe();
    (void)EndBatchRun(ran, ctx->failure, ctx->table, ctx->months, ctx->filled, dir,
                      description.source, console, err, &ctx->warnings,
                      report.written() ? report.path() : std::string(), &ctx->place);
    if (ran.ending != RunOutcome::Ending::kCompleted) {
      // Only an I/O failure ends a county that got a table: its months were
      // read already.
      s = ran.status.ok() ? Status::IoError(dir, "the run was abandoned") : ran.status;
      break;
    }
    ++written;
    county.written = true;
    county.outcome = WrittenOutcome(plan, reads);
    s = WriteCsvRows(ctx->table, table);
    if (s.ok()) s = log.write_line("Zone " + ZoneWithCounty(ctx->place) + ": " + county.outcome);
    outcome.counties.push_back(std::move(county));
  }

  if (s.ok()) {
    const int status = AreaExitStatus(static_cast<int>(counties.size()), written);
    std::string summary = "kestrin: area: " + std::to_string(written) + " of " +
                          std::to_string(counties.size()) + " counties got a table";
    if (written > 0) {
      summary += "; wrote " + out_dir + std::string(kAreaTableFileName);
      if (completion != nullptr) summary += "; report: " + out_dir + completion->FileName();
      OutputFile described(fs);
      if (completion != nullptr) s = completion->AreaWritten(outcome, out_dir, described);
      if (s.ok()) {
        OutputFile* const files[] = {&table, &log, &described};
        s = PutInPlaceTogether(files);
      }
    } else {
      // No county's rows: the previous area table stays, and the log says
      // why.
      table.discard();
      s = log.close_file();
    }
    if (s.ok()) {
      Line(err, summary);
      if (decided != nullptr) *decided = std::move(outcome);
      return status;
    }
  }
  table.discard();
  log.discard();
  return fatal(s);
}

}  // namespace kestrin
