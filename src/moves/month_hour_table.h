// The MOVES zone-month-hour temperature and humidity table, and its CSV form.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

struct MonthHourRow {
  std::int32_t month_id = 0;
  std::int32_t zone_id = 0;
  std::int32_t hour_id = 0;
  float temperature = 0;
  float rel_humidity = 0;
};

inline constexpr int kMonths = 12;
inline constexpr int kHoursPerDay = 24;

/// 12 x 24 rows, month by month, hour varying fastest. All fields start at
/// zero; a month that no file fills keeps monthID 0, hourID 0 and zero values.
struct MonthHourTable {
  std::array<MonthHourRow, kMonths * kHoursPerDay> rows{};

  /// REQUIRES: 1 <= month <= 12, 1 <= hour <= 24.
  MonthHourRow& row(int month, int hour) { return rows[(month - 1) * kHoursPerDay + hour - 1]; }
  const MonthHourRow& row(int month, int hour) const {
    return rows[(month - 1) * kHoursPerDay + hour - 1];
  }
};

/// Writes `zone_id` into the zoneID field of all 288 rows.
void SetZone(MonthHourTable& table, std::int32_t zone_id);

/// What one hour of a month puts into the table.
struct HourValues {
  std::int32_t hour_id = 0;
  float temperature = 0;
  float rel_humidity = 0;
};

/// The hours of one month, hour 1 first.
using MonthValues = std::array<HourValues, kHoursPerDay>;

/// Copies values[h - 1] (hourID, temperature, relative humidity) into row
/// (month, h) for h = 1..24 and sets those rows' monthID to `month`, as they
/// are: no conversion, no rounding, no range check. zoneID is kept.
/// REQUIRES: 1 <= month <= 12.
void FillMonth(MonthHourTable& table, int month, const MonthValues& values);

/// The header line of the MOVES CSV, without its leading blank.
inline constexpr std::string_view kMovesCsvHeader =
    "monthID, zoneID, hourID, temperature, relHumidity";

/// Room for the longest row: three int32 and two float fields in full.
inline constexpr std::size_t kMovesRowMax = 160;

/// Formats one row: "01, 261620,01,52.3, 67." (23 characters while every
/// number fits its field; a number that does not is written in full).
std::string_view FormatMovesCsvRow(const MonthHourRow& row, char (&buffer)[kMovesRowMax]);

/// Writes the header line and the 288 rows, month 1 hour 1 first.
Status WriteCsv(const MonthHourTable& table, OutputFile& out);

/// The two parts of WriteCsv: the header line, and the 288 rows (for a
/// table of several zones, one header and every zone's rows).
Status WriteCsvHeader(OutputFile& out);
Status WriteCsvRows(const MonthHourTable& table, OutputFile& out);

}  // namespace kestrin
