// Today's NCEI LCD CSV files (one station and one year of observations) in,
// the MOVES month-hour table out.
//
// Two layouts are read: the first CSV version (degrees F, STATION of 11
// digits) and version 2 (degrees C, STATION a GHCN identifier such as
// USW00014939). Columns are found by their header names; where a name
// repeats, the first column of that name counts. Only the routine hourly
// reports (REPORT_TYPE "FM-15") are used. Their DATE is local standard time
// "YYYY-MM-DDTHH:MM:SS": the report belongs to month MM and to MOVES hour
// HH + 1. Each hour of a month gets the mean of its dry-bulb temperatures
// (degrees F) and of its relative humidities; a value too large for the
// table's single-precision numbers counts as missing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lcd/csv_stream.h"
#include "lcd/run_failure.h"
#include "moves/month_hour_table.h"
#include "platform/file_system.h"
#include "text/fixed_text.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

enum class TemperatureUnits { kUnknown, kFahrenheit, kCelsius };

struct LcdCsvOptions {
  /// kUnknown: decided by the STATION identifier of the file.
  TemperatureUnits units = TemperatureUnits::kUnknown;
  /// Share of the days of a month, 0 to 100, on which each hour needs a
  /// temperature and a humidity.
  int min_coverage_percent = 75;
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
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the days of the month
  int hour = 0;   // 0 to 23
};

/// Reads "YYYY-MM-DDTHH:MM:SS" (the seconds may be left out). False unless
/// the date exists in the calendar and the time is within 00:00 to 23:59.
bool ParseLcdDate(std::string_view text, LcdDate* date);

/// Days of `month` (1 to 12) in `year` of the Gregorian calendar.
int DaysInMonth(int year, int month);

/// What one value (temperature or humidity) of one month and hour has had.
struct HourValueSums {
  double sum = 0;
  std::int32_t count = 0;
  std::uint32_t days = 0;  // bit d - 1 set: a value was used on day d
};

struct ValueCounts {
  std::int64_t used = 0;
  std::int64_t suspect = 0;
  std::int64_t missing = 0;
};

struct LcdCsvMonth {
  std::int64_t reports = 0;  // FM-15 rows of the month
  ValueCounts temperature;
  ValueCounts humidity;
  std::array<HourValueSums, kHoursPerDay> temperature_hours{};
  std::array<HourValueSums, kHoursPerDay> humidity_hours{};
};

/// Everything one read of an LCD CSV file gathers. Fixed size whatever the
/// file size.
struct LcdCsvState {
  FixedText<CsvStream::kFieldCapacity> station;         // of the first row
  int year = 0;                                         // of the first row; 0 before it
  TemperatureUnits units = TemperatureUnits::kUnknown;  // the units used
  std::array<LcdCsvMonth, kMonths> months{};
};

/// Reads the whole file from `in` (opened at its first byte) into `state`
/// (which must be as default-constructed), writing to `log` the units record
/// when the first row fixes the station.
/// Returns Ok after the last record; Abandoned after writing the record that
/// says why (also kept in `failure`, as a kCsvCheck): a column the reading
/// needs (STATION, DATE, REPORT_TYPE, HourlyDryBulbTemperature,
/// HourlyRelativeHumidity) is not in the header, a row names another station
/// or year than the first row, a DATE is not a date, the station identifier
/// implies no units and `options.units` gives none, or the file ends inside a
/// quoted field; an I/O failure otherwise.
Status ReadLcdCsv(CsvStream& in, const LcdCsvOptions& options, LcdCsvState& state, OutputFile& log,
                  RunFailure& failure);

/// Writes one log line for each month that has FM-15 rows, with its counts.
Status WriteLcdCsvMonthCounts(const LcdCsvState& state, OutputFile& log);

/// Checks that the file had FM-15 rows at all, and that every hour of every
/// month with FM-15 rows had a used temperature and a used humidity on at
/// least `min_coverage_percent` of the days of that month (and on at least
/// one day), months and hours in order, temperature before humidity. When
/// there is no FM-15 row, or on the first hour that falls short, it writes
/// the record that says so (and keeps it in `failure`, as a kCsvCheck) and
/// returns Abandoned with `table` unchanged. Otherwise fills the 24 rows of
/// each such month (monthID, hourID 1 to 24, the two means as single
/// precision) and returns Ok; the rows of other months and zoneID are kept.
Status FillTableFromLcdCsv(const LcdCsvState& state, int min_coverage_percent,
                           MonthHourTable& table, OutputFile& log, RunFailure& failure);

/// Everything one conversion of an LCD CSV file owns (about 90 KB): make one
/// per run, on the heap, and pass it by reference.
struct LcdCsvRunContext {
  /// Every file of the run is reached through `fs`, which must outlive the
  /// context.
  explicit LcdCsvRunContext(FileSystem& fs) : file_system(fs), csv(fs), output(fs), log(fs) {}

  FileSystem& file_system;
  MonthHourTable table;  // the zone is set before the run (SetZone)
  CsvStream csv;
  LcdCsvState state;
  OutputFile output;
  OutputFile log;
  RunFailure failure;  // why a check stopped the run, when one did
};

/// Converts the LCD CSV file at `csv_path` and writes "KESTRIN.Output.CSV"
/// and "KESTRIN.Logging.CSV" into the directory `out_dir`.
///
/// Opens (creating where missing) the output file and then the log. The
/// output is replaced whole when the table has been written (its old content
/// stays otherwise); an existing log keeps its content until this run writes
/// its first line to it. Writes the "Reading File: " record with the bare file name, reads the
/// file (ReadLcdCsv), the month counts, checks the coverage and fills the
/// table (FillTableFromLcdCsv), writes the table and closes both files.
/// Returns Ok when the table has been written; Abandoned when a check failed
/// (the log says why, and ctx.failure, naming the bare file name; the output
/// file has received nothing); an I/O failure that names the file otherwise.
Status RunLcdCsvConversion(LcdCsvRunContext& ctx, std::string_view csv_path,
                           std::string_view out_dir, const LcdCsvOptions& options);

}  // namespace kestrin
