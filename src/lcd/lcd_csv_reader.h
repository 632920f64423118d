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
// table's single-precision numbers counts as missing. The reader writes no
// file: it reports what it meets through the LcdInputReporter it is given,
// and a check that fails as one RunFailure (reporter.Failed) whose `file` is
// left blank for the caller to name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lcd/csv_stream.h"
#include "lcd/lcd_input.h"
#include "moves/month_hour_table.h"
#include "platform/file_system.h"
#include "text/fixed_text.h"
#include "text/status.h"

namespace kestrin {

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
/// (which must be as default-constructed), reporting the units when the
/// first row fixes the station.
/// Returns Ok after the last record; Abandoned after reporting the check
/// that failed (reporter.Failed): a column the reading needs (STATION, DATE, REPORT_TYPE,
/// HourlyDryBulbTemperature, HourlyRelativeHumidity) is not in the header,
/// a row names another station or year than the first row, a DATE is not a
/// date, the station identifier implies no units and `options.units` gives
/// none, or the file ends inside a quoted field; an I/O failure otherwise.
Status ReadLcdCsv(CsvStream& in, const LcdCsvOptions& options, LcdCsvState& state,
                  LcdInputReporter& reporter);

/// Reports the counts of each month that has FM-15 rows, in month order.
Status ReportLcdCsvMonthCounts(const LcdCsvState& state, LcdInputReporter& reporter);

/// Checks that the file had FM-15 rows at all, and that every hour of every
/// month with FM-15 rows had a used temperature and a used humidity on at
/// least `min_coverage_percent` of the days of that month (and on at least
/// one day), months and hours in order, temperature before humidity. When
/// there is no FM-15 row, or on the first hour that falls short, it reports
/// so and returns Abandoned with `table` unchanged. Otherwise fills the 24
/// rows of each such month (monthID, hourID 1 to 24, the two means as single
/// precision) and returns Ok; the rows of other months and zoneID are kept.
Status FillTableFromLcdCsv(const LcdCsvState& state, int min_coverage_percent,
                           MonthHourTable& table, LcdInputReporter& reporter);

}  // namespace kestrin
