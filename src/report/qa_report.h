// The QA report that a completed run writes beside its table: one HTML page
// with inline SVG and CSS (no script, nothing fetched) that shows what was
// converted, how the run ended, the diurnal profiles of temperature and
// humidity month by month, how much data stood behind each hour, and the
// table itself. It reads a finished table, how each month came out, and the
// facts of the run that its caller gathers; the conversion does not know it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lcd/month_judge.h"
#include "lcd/units_check.h"
#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"
#include "platform/file_system.h"
#include "run/run_place.h"
#include "text/output_file.h"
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

/// What one value (temperature or humidity) of a month's reports was.
struct ReportValueCounts {
  std::int64_t used = 0;
  std::int64_t suspect = 0;
  std::int64_t missing = 0;
};

/// The reports of one month, as the reader counted them.
struct ReportMonthCounts {
  int month = 0;             // 1 to 12
  std::int64_t reports = 0;  // FM-15 reports of the month, over every year
  ReportValueCounts temperature;
  ReportValueCounts humidity;
};

/// The facts of a run beyond its table and month outcomes: plain texts, as
/// the report shows them. Empty texts are left out of the page.
struct RunFacts {
  std::string zone;  // six digits, as in the table ("191530")
  // The station: for CSV input STATION, NAME, LATITUDE, LONGITUDE and
  // ELEVATION of the file; for ASCII input the WBAN, the station as header
  // line 4 names it, and its latitude and longitude.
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
  /// The reports of each month that had any, in month order; empty where
  /// the input does not count them.
  std::vector<ReportMonthCounts> month_counts;
  /// What the dew points said of the temperature units, where they were
  /// checked.
  std::optional<UnitsCheckFigures> units_check;
  /// The values filled from the neighbouring hours, in table order.
  std::vector<FilledValue> filled;
  std::string run_time;  // "2026-12-17 05:10:42 UTC"
  std::string version;   // "kestrin 1.0.0"
  std::string command;   // the batch command that repeats the run
  /// The run's summary line and its MOVES warnings, without "kestrin: ".
  std::vector<std::string> summary_lines;
  /// The zone's county, the station against it and the station pressure
  /// (a section of its own when known).
  RunPlace place;
};

/// The colour of each month's line, January first, round the year: blues in
/// winter, teals and greens in spring, golds, oranges and reds in summer,
/// crimsons, browns and purples in autumn, so that neighbouring months have
/// neighbouring hues; the first month of each season (March, June,
/// September, December) is also dashed (kMonthDashes), which tells it from
/// the month before.
extern const char* const kMonthColors[kMonths];
extern const char* const kMonthDashes[kMonths];

/// The page for a finished `table`, whose months came out as `outcomes`, of
/// the run that `facts` describe. Lines end in "\n". The same facts give the
/// same bytes on every system.
/// - The verdict (<p id="verdict">) comes first: whether all 12 months were
///   written and which were left out and why, the values filled, and what
///   MOVES or its QA checks would object to (CheckMovesImport).
/// - The line charts have one line per month whose rows carry its monthID,
///   24 points each, a ring on each filled value, and the month named at
///   the line's end; every other month is named under them.
/// - The coverage map shows, for input that counts days, the smaller of the
///   temperature and humidity days of each hour, printed in the cell and
///   shaded as a share of the month's days on a scale; a short hour of a
///   month left out is crossed, a filled hour ringed; for other input, which
///   months were written.
/// - The two grids hold the temperature and humidity of the 288 rows, in
///   row order, as WriteCsv writes them; a value outside the NEI QA range
///   or the importer's humidity limits has class "out", a filled value
///   class "filled".
std::string BuildQaReport(const RunFacts& facts, const MonthHourTable& table,
                          const MonthOutcomes& outcomes);

/// The parts of the page that come from the table's values and its months'
/// outcomes alone, not from its zone or the facts of the run: the two
/// profile charts, the coverage map and the two grids. Tables that differ
/// only in their zone (the counties of an area served by the same months)
/// share them, and the page is built without drawing them again.
struct QaReportFigures {
  std::string temperature_chart;
  std::string humidity_chart;
  std::string coverage_map;
  std::string grids;
};

QaReportFigures BuildQaReportFigures(const MonthHourTable& table, const MonthOutcomes& outcomes);

/// The same page as BuildQaReport(facts, table, outcomes), its figures
/// taken from `figures`. REQUIRES: `figures` is
/// BuildQaReportFigures(table, outcomes), or that of a table and outcomes
/// that differ from these only in the zone.
std::string BuildQaReport(const RunFacts& facts, const MonthHourTable& table,
                          const MonthOutcomes& outcomes, const QaReportFigures& figures);

/// Opens `directory` + kReportFileName in `out` to be replaced whole
/// (OutputFile::open_for_replacing) and writes `page` into it, lines ending
/// in CR LF, leaving it open: the caller puts it in place (close_file, or
/// PutInPlaceTogether with the table it describes). `directory` ends in a
/// separator; `display_directory` is how failures name it.
/// REQUIRES: the caller holds the run lock of the directory and has removed
/// the temporary files that a killed run left beside the report (as
/// TakeRunLock does when told the report's name).
Status WriteQaReportInto(OutputFile& out, std::string_view directory,
                         std::string_view display_directory, std::string_view page);

/// Writes `page` as `directory` + kReportFileName, replacing the file whole
/// (OutputFile::open_for_replacing; lines end in CR LF). Temporary files
/// that a killed run left beside the report are removed first.
/// `directory` ends in a separator; `display_directory` is how failures
/// name it. REQUIRES: the caller holds the run lock of the directory.
Status WriteQaReport(FileSystem& fs, std::string_view directory, std::string_view display_directory,
                     std::string_view page);

}  // namespace kestrin
