// NCEI LCD CSV files (observations of one station) in, the MOVES
// month-hour table out.
//
// Three layouts are read. Today's two: the first CSV version (degrees F,
// STATION of 11 digits) and version 2 (degrees C, STATION a GHCN identifier
// such as USW00014939), with the columns STATION, DATE, REPORT_TYPE,
// HourlyDryBulbTemperature and HourlyRelativeHumidity and a DATE of
// "YYYY-MM-DDTHH:MM:SS". And the layout Climate Data Online used before
// them: STATION ("WBAN:26442"), DATE ("2007-03-06 16:53"), REPORTTPYE (so
// spelled), HOURLYDRYBULBTEMPF (degrees F) and HOURLYRelativeHumidity. The
// header tells the layout. Columns are found by their header names; where a
// name repeats, the first column of that name counts. Only the routine
// hourly reports (report type "FM-15") are used. Their DATE is local
// standard time: the report belongs to its month and to MOVES hour HH + 1.
// Each hour of a month gets the mean of its dry-bulb temperatures (degrees
// F) and of its relative humidities, pooled over every year and every file
// read; a value too large for the table's single-precision numbers counts
// as missing. The reader writes no file: it reports what it meets through
// the LcdReadReporter it is given, and a check that fails as one
// LcdReadFailure (reporter.Failed) whose `file` is left blank for the caller to
// name, unless it is another file of the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lcd/lcd_read_reporter.h"
#include "lcd/month_judge.h"
#include "lcd/units_check.h"
#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"
#include "platform/file_system.h"
#include "text/csv_stream.h"
#include "text/fixed_text.h"
#include "text/status.h"

namespace kestrin {

struct LcdCsvOptions {
  /// kUnknown: decided by the STATION identifier of the file.
  TemperatureUnits units = TemperatureUnits::kUnknown;
  /// Share of the days of a month, 0 to 100, on which each hour needs a
  /// temperature and a humidity.
  int min_coverage_percent = 75;
  /// Runs of up to this many short hours (0 to kMaxFillGaps) are filled
  /// from the hours on both sides; 0 fills nothing.
  int fill_gaps = 0;
};

/// The units that a STATION identifier implies: kFahrenheit for 11 digits
/// (first CSV version), kCelsius for a GHCN identifier (two capital letters,
/// then 9 letters or digits: version 2), kUnknown for anything else.
TemperatureUnits UnitsOfStation(std::string_view station);

enum class ValueKind { kUsed, kSuspect, kMissing };

/// Classifies one HourlyDryBulbTemperature or HourlyRelativeHumidity value,
/// blanks around it ignored: a decimal number ("-3.3", "72", ".5") is used
/// and stored in `*number`; a number followed by "s" is suspect; anything
/// else ("M", "*", an empty field, "12V", "1e3") is missing.
ValueKind ClassifyLcdValue(std::string_view text, double* number);

struct LcdDate {
  int year = 0;
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to the days of the month
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
};

/// Reads "YYYY-MM-DDTHH:MM:SS" (the seconds may be left out) for kCurrent,
/// "YYYY-MM-DD HH:MM" (the seconds may be given) for kOlder. False unless
/// the date exists in the calendar, the year is 1 to 9999 and the time is
/// within 00:00 to 23:59.
bool ParseLcdDate(std::string_view text, LcdDate* date,
                  LcdCsvLayout layout = LcdCsvLayout::kCurrent);

/// Days of `month` (1 to 12) in `year` of the Gregorian calendar.
int DaysInMonth(int year, int month);

/// What one value (temperature or humidity) of one month and hour has had,
/// over every year.
struct HourValueSums {
  double sum = 0;
  std::int32_t count = 0;
};

struct ValueCounts {
  std::int64_t used = 0;
  std::int64_t suspect = 0;
  std::int64_t missing = 0;
};

struct LcdCsvMonth {
  std::int64_t reports = 0;  // FM-15 reports of the month, over every year
  ValueCounts temperature;
  ValueCounts humidity;
  std::array<HourValueSums, kHoursPerDay> temperature_hours{};
  std::array<HourValueSums, kHoursPerDay> humidity_hours{};
};

/// How many distinct years the reports of one run may come from. Every
/// year takes a fixed place in LcdCsvState (about 77 KB).
inline constexpr int kMaxLcdCsvYears = 50;
/// Minutes of a leap year: the places of the bitmap that tells which FM-15
/// reports of a year were already read.
inline constexpr int kMinutesPerLeapYear = 366 * 24 * 60;

/// The station pressures of the FM-15 reports of a run (each DATE once), as
/// the files give them: inches of mercury in the first CSV version and the
/// older layout, hectopascals in version 2.
struct StationPressureSums {
  double sum = 0;            // of the used values
  std::int64_t used = 0;     // reports with a value
  std::int64_t suspect = 0;  // reports whose value is marked suspect, left out
  bool column = false;       // a file of the run has the column
};

/// One month of one year: on which days each hour had a used value (bit
/// d - 1 set: on day d), the sums of those values, the month's FM-15
/// reports (0: none) and their station pressures.
struct LcdCsvYearMonth {
  std::array<std::uint32_t, kHoursPerDay> temperature_days{};
  std::array<std::uint32_t, kHoursPerDay> humidity_days{};
  std::array<HourValueSums, kHoursPerDay> temperature_hours{};
  std::array<HourValueSums, kHoursPerDay> humidity_hours{};
  std::int64_t reports = 0;
  bool has_reports = false;
  StationPressureSums pressure;  // `column` unused: the run's sums say it
};

/// A month of one year that was set aside before the years were pooled
/// (SetAsideYears): no hour of it had values on the days the rule needs,
/// while the same month of `kept_year` would be written on its own.
struct LcdCsvSetAside {
  int year = 0;
  int month = 0;             // 1 to 12
  std::int64_t reports = 0;  // FM-15 reports of the year's month
  int days_with_values = 0;  // days with a used temperature or humidity
  int days = 0;              // days of the year's month
  int days_needed = 0;       // of them, for each hour (DaysNeeded)
  int kept_year = 0;
  StationPressureSums pressure;  // of the year's month: the run's mean leaves them out
};

/// One year that the reports come from.
struct LcdCsvYear {
  int year = 0;
  std::array<LcdCsvYearMonth, kMonths> months{};
  /// Bit (minute of the year) set: an FM-15 report of that DATE was read.
  /// The station is one for the run, so the minute alone tells a report
  /// read before (two files that overlap) from a new one.
  std::array<std::uint64_t, (kMinutesPerLeapYear + 63) / 64> minutes_read{};
};

/// The report types of a run and how many rows each had: the answer to a
/// file without FM-15 reports. Fixed size; the types beyond its capacity
/// are counted together.
struct ReportTypeCounts {
  static constexpr int kCapacity = 16;
  struct Entry {
    FixedText<12> type;  // trimmed; a longer type counts in `others`
    std::int64_t rows = 0;
  };
  std::array<Entry, kCapacity> entries{};
  int count = 0;            // entries in use, in the order first met
  std::int64_t others = 0;  // rows of types that have no entry
};

/// What one file gave: for the record that lists the files of a run.
struct LcdCsvFileCounts {
  std::int64_t rows = 0;          // records after the header, blank lines left out
  std::int64_t reports = 0;       // FM-15 reports taken from this file
  std::int64_t already_read = 0;  // FM-15 reports an earlier file (or line) gave
  FixedText<CsvStream::kFieldCapacity> first_date;  // DATE of the first row, as written
  FixedText<CsvStream::kFieldCapacity> last_date;   // DATE of the last row, as written
};

/// An FM-15 report that was taken: the file that gave it (its place among
/// the files read) and its temperature, dew point and relative humidity as
/// the file writes them.
struct LcdCsvTakenReport {
  int file = 0;
  std::array<std::string, 3> values;
};

/// Reports of one DATE in two files with different values, or twice in one
/// file (`used_file` and `other_file` the same): the report read later was
/// not used. The first such DATE, with both reports' temperature, dew point
/// and relative humidity as written, and how many DATEs of the pair differ.
struct LcdCsvRepeat {
  std::string used_file;  // the file read first, whose report was used
  std::string other_file;
  std::string date;  // as the later file writes it
  std::array<std::string, 3> used_values;
  std::array<std::string, 3> other_values;
  std::int64_t count = 0;
};

/// How the files describe their station, from the first row of the run:
/// the columns NAME (STATION_NAME in the older layout), LATITUDE, LONGITUDE
/// and ELEVATION, as they stand with blanks trimmed; empty where the file
/// lacks the column.
struct LcdCsvStationDescription {
  FixedText<CsvStream::kFieldCapacity> name;
  FixedText<32> latitude;
  FixedText<32> longitude;
  FixedText<32> elevation;
};

/// Everything the reading of one run's LCD CSV files gathers. Fixed size
/// whatever the files' sizes (about 4 MB, most of it the minutes of
/// kMaxLcdCsvYears years): keep it in a context on the heap, and start
/// each run with ResetLcdCsvState.
struct LcdCsvState {
  FixedText<CsvStream::kFieldCapacity> station;         // of the first row
  FileNameText station_file;                            // the file of that row
  std::int64_t station_line = 0;                        // and its line
  LcdCsvStationDescription description;                 // of that row
  TemperatureUnits units = TemperatureUnits::kUnknown;  // the units used
  bool units_given = false;                             // by the options
  LcdCsvLayout layout = LcdCsvLayout::kCurrent;         // of the file being read
  std::array<LcdCsvMonth, kMonths> months{};
  std::array<LcdCsvYear, kMaxLcdCsvYears> years{};
  int year_count = 0;  // entries of `years` in use, in the order first met
  ReportTypeCounts types;
  LcdCsvFileCounts file;  // of the file being read, or read last
  /// The FM-15 reports with a used temperature, dew point and humidity,
  /// their numbers as the files give them.
  UnitsCheck units_check;
  StationPressureSums pressure;
  std::vector<std::string> file_names;  // the files read, in order
  /// Each report taken, by year and minute (year * 1000000 + minute of the
  /// year): what a report of the same DATE in a later file is compared with.
  std::unordered_map<std::int64_t, LcdCsvTakenReport> taken;
  /// Reports given again with different values by a later file: one entry
  /// per pair of files, in the order met.
  std::vector<LcdCsvRepeat> repeats;
  bool dew_point_column = false;  // some file's header has the dew point column
};

/// Empties `state` for a new run, in place (it is too large for a copy on
/// the stack).
void ResetLcdCsvState(LcdCsvState& state);

/// The tally of `month` (1 to 12) of what `state` has read: its reports
/// and, for each hour and value, the sum and count of the used values and
/// the days that had one, over every year with reports in the month.
/// `days_possible` is the days of the month summed over those years (three
/// Januaries: 93).
MonthTally TallyLcdCsvMonth(const LcdCsvState& state, int month);

/// Reads the whole file `file_name` (its bare name, for the records) from
/// `in` (opened at its first byte) into `state`, which holds what the
/// earlier files of the run gave (ResetLcdCsvState before the first).
/// The first row of the run fixes the station and the units. An FM-15
/// report whose DATE an earlier report of the run had already is counted in
/// state.file.already_read and not used again; where an earlier file gave
/// it with another temperature, dew point or humidity, state.repeats
/// counts it for the pair of files. After the last record,
/// reports state.file (FileCounts).
/// Returns Ok after the last record; Abandoned after reporting the check
/// that failed (reporter.Failed): a column the reading needs is not in the header, a row
/// names another station than the first row of the run, a DATE is not a
/// date of the layout, a row brings one year more than kMaxLcdCsvYears, the
/// station identifier implies no units and neither `options.units` nor the
/// layout gives any, or the file ends inside a quoted field; an I/O failure
/// otherwise.
Status ReadLcdCsv(CsvStream& in, std::string_view file_name, const LcdCsvOptions& options,
                  LcdCsvState& state, LcdReadReporter& reporter);

/// What the units of a run were read in when the check could not tell them
/// (UnitsCheckFigures::kTooFew or kUnclear), and why it could not.
struct LcdCsvUnitsUnchecked {
  UnitsCheckFigures figures;
  TemperatureUnits units = TemperatureUnits::kUnknown;  // the units used
  bool given = false;                                   // by --units
  LcdCsvLayout layout = LcdCsvLayout::kCurrent;
  bool dew_point_column = false;  // false: no file had one
  std::string_view station;       // of the first row
};

/// Reports what the dew points say of the units (reporter.UnitsChecked)
/// once a row has fixed them; where they cannot tell the units, reports
/// that the units used were not checked (reporter.UnitsUnchecked). Where the check tells the files'
/// units (UnitsCheckFigures::verdict) and they are not the units used, reports so (kCsvWrongUnits)
/// and returns Abandoned. Files with too few reports with all three values, or without a dew point
/// column, pass.
Status CheckLcdCsvUnits(const LcdCsvState& state, LcdReadReporter& reporter);

/// Reports the counts of each month that has FM-15 rows, in month order.
Status ReportLcdCsvMonthCounts(const LcdCsvState& state, LcdReadReporter& reporter);

/// The tally of each month that the judging of the months sees
/// (TallyLcdCsvMonth of each).
void TallyLcdCsvMonths(const LcdCsvState& state, MonthTallies& tallies);

/// The tally of `month` (1 to 12) of the year at `year_index` of
/// state.years alone.
MonthTally TallyLcdCsvYearMonth(const LcdCsvState& state, int year_index, int month);

/// Fills the table month by month. When the file had no FM-15 row, reports
/// the failure kCsvNoHourlyReport and returns Abandoned, with `outcomes` and
/// `filled` as new (the months unjudged: has_day_counts false). Otherwise,
/// for each month with reports of several years, sets aside the years whose
/// month has no hour with values on enough days while another year's month
/// would be written on its own (SetAsideYears), reporting each
/// (YearMonthSetAside) and pooling the other years alone; then judges the
/// months (JudgeMonths, with options.min_coverage_percent and
/// options.fill_gaps), which fills `table`, `outcomes` and `filled`, and
/// reports month by month: each month left out for short hours
/// (MonthLeftOut) and each value filled (ValueFilled). Ok when at least one
/// month was written; otherwise the months without reports are reported
/// left out too, in their place, then the failure kCsvNoMonthWritten, and
/// it returns Abandoned. The rows of months not written and zoneID are kept.
Status FillTableFromLcdCsv(const LcdCsvState& state, const LcdCsvOptions& options,
                           MonthHourTable& table, MonthOutcomes& outcomes, FilledValues& filled,
                           LcdReadReporter& reporter);

}  // namespace kestrin
