// The area run: the LCD CSV files of several stations converted for every
// county of an area in one run.
//
//   kestrin --lcd-csv FILE|DIR [...] --zones LIST|FILE [--max-distance KM]
//           [--units F|C] [--min-coverage PCT] [--fill-gaps N] [--out-dir OUT]
//   kestrin --lcd-csv FILE|DIR [...] --state XX [...]
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "run/area_plan.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

/// The exit status of an area run from how many of its counties got a
/// table: kExitCompleted for all, kExitAbandoned for none, kExitAreaPartial
/// for some.
int AreaExitStatus(int counties, int written);

/// Writes a file that describes the whole area (the area's QA report) from
/// what the run decided, while the run holds OUT's lock; it is put in place
/// together with KESTRIN.Area.CSV and the area log.
class AreaCompletion {
 public:
  virtual ~AreaCompletion() = default;
  /// Opens `file` with OutputFile::open_for_replacing in `out_dir` (with
  /// its final separator) and writes it, leaving it open. Returns Ok, or
  /// the I/O failure that ends the run as a fatal error.
  virtual Status AreaWritten(const AreaOutcome& outcome, const std::string& out_dir,
                             OutputFile& file) = 0;
  /// The name of that file in OUT, for the run's summary line.
  virtual std::string FileName() const = 0;
};

/// Runs an area run for a parsed kBatch `command` with command.area():
/// reads the counties (--zones, a list or a file, or --state), lists the
/// input (each --lcd-csv FILE, and every .csv file of each --lcd-csv DIR in
/// name order, the program's own files left out), groups the files by the
/// station of their first row and reads each station's files once (pooled
/// as a single run pools them). Then, holding OUT's run lock (OUT: --out-dir,
/// else the directory of the first input), chooses each county's station
/// month by month (PlanArea) and writes each county that gets a table into
/// OUT/ZONE (made where missing) as a single run does, under that
/// directory's lock, with its report; names on `err` each county that gets
/// none, with its nearest station; and writes OUT/KESTRIN.Area.CSV (one
/// header, then every written county's 288 rows in the order given) and
/// OUT/KESTRIN.Area.Logging.CSV, put in place together (with the file of
/// `completion`, when given). Returns kExitUsage with one line and no file
/// touched for a bad zone entry, an empty directory or a file refused as a
/// single run refuses it; kExitLocked when another run holds OUT;
/// kExitFatal on an I/O failure; else AreaExitStatus. `decided` (when
/// given) gets what the run decided.
int RunAreaBatch(const CommandLine& command, FileSystem& fs, OutputFile& console, std::FILE* err,
                 AreaOutcome* decided = nullptr, AreaCompletion* completion = nullptr);

inline constexpr std::string_view kAreaTableFileName = "KESTRIN.Area.CSV";
inline constexpr std::string_view kAreaLogFileName = "KESTRIN.Area.Logging.CSV";

}  // namespace kestrin
