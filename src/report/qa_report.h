// The QA report that a completed run writes beside its table: one HTML page
// with inline SVG and CSS (no script, nothing fetched) that shows what was
// converted, how the run ended, the diurnal profiles of temperature and
// humidity month by month, how much data stood behind each hour, and the
// table itself. It reads a finished table, how each month came out, and the
// facts of the run that its caller gathers; the conversion does not know it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"
#include "platform/file_system.h"
#include "run/run_place.h"
#include "text/status.h"

namespace kestrin {

inline constexpr std::string_view kReportFileName = "KESTRIN.Report.html";

/// One input file of the run, as the report lists it.
struct ReportInputFile {
  std::string name;           // as the log's "Reading File: " record names it
  std::int64_t reports = -1;  // reports read from it; -1 where the input does not count them
  std::string first_date;     // the dates it covers ("2012-01-01"); empty where unknown
  std::string last_date;
};

/// The facts of a run beyond its table and month outcomes: plain texts, as
/// the report shows them. Empty texts are left out of the page.
struct RunFacts {
  enum class Input { kLcdFiles, kLcdCsvFile };
  Input input = Input::kLcdFiles;
  std::string zone;  // six digits, as in the table ("191530")
  // The station: for CSV input STATION, NAME, LATITUDE, LONGITUDE and
  // ELEVATION of the file; for ASCII input the WBAN and the city of header
  // line 1 (in station_id and station_name).
  std::string station_id;
  std::string station_name;
  std::string latitude;
  std::string longitude;
  std::string elevation;
  std::string years;              // "2012", or "2019, 2020"
  std::string units;              // CSV input: the units the temperatures were read in
  int min_coverage_percent = -1;  // CSV input: the coverage rule; -1 otherwise
  int fill_gaps = -1;             // CSV input: the longest run of short hours filled; -1 otherwise
  std::vector<ReportInputFile> files;
  std::string run_time;  // "2026-12-17 05:10:42 UTC"
  std::string version;   // "kestrin 1.0.0"
  std::string command;   // the batch command that repeats the run
  /// The run's summary line and its MOVES warnings, without "kestrin: ".
  std::vector<std::string> summary_lines;
  /// The zone's county, the station against it and the station pressure
  /// (a section of its own when known).
  RunPlace place;
};

/// The colour of each month's line, January first: blues in winter, greens
/// in spring, yellows and reds in summer, browns and purples in autumn.
extern const char* const kMonthColors[kMonths];

/// The page for a finished `table`, whose months came out as `outcomes`, of
/// the run that `facts` describe. Lines end in "\n". The same facts give the
/// same bytes on every system.
/// - The line charts have one line per month whose rows carry its monthID,
///   24 points each; every other month is named under them.
/// - The coverage map shows, for input that counts days, the smaller of the
///   temperature and humidity days of each hour as a share of the month's
///   days, marking hours below the days needed and filled hours; for other
///   input, which months were written.
/// - The two grids hold the temperature and humidity of the 288 rows, in
///   row order, as WriteCsv writes them; a value outside the NEI QA range
///   or the importer's humidity limits has class "out".
std::string BuildQaReport(const RunFacts& facts, const MonthHourTable& table,
                          const MonthOutcomes& outcomes);

/// Writes `page` as `directory` + kReportFileName, replacing the file whole
/// (OutputFile::open_for_replacing; lines end in CR LF). Temporary files
/// that a killed run left beside the report are removed first.
/// `directory` ends in a separator; `display_directory` is how failures
/// name it. REQUIRES: the caller holds the run lock of the directory.
Status WriteQaReport(FileSystem& fs, std::string_view directory, std::string_view display_directory,
                     std::string_view page);

}  // namespace kestrin
