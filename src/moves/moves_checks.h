// Checks of a written MOVES table against what MOVES does with it: the
// meteorology importer refuses a relative humidity above 100, warns about
// one below 0, loads rows with monthID 0 with a warning, and a MOVES run
// that selects a month the table lacks is an error; the importer has no
// temperature range, but the NEI QA checks flag one outside -80 to 150 F.
// The findings are warnings: the table is written as it is either way.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "moves/month_hour_table.h"

namespace kestrin {

inline constexpr double kMovesMinTemperature = -80;  // degrees F, NEI QA checks
inline constexpr double kMovesMaxTemperature = 150;
inline constexpr double kMovesMinHumidity = 0;  // percent
inline constexpr double kMovesMaxHumidity = 100;

/// One value outside its range: where, and the value as the CSV shows it.
struct MovesValueFinding {
  int count = 0;  // rows with such a value
  int month = 0;  // monthID and hourID of the first of them
  int hour = 0;
  double value = 0;
};

struct MovesImportFindings {
  std::array<bool, kMonths> month_without_data{};  // some row of the month has monthID 0
  MovesValueFinding temperature;                   // outside -80 to 150 (or not a number)
  MovesValueFinding humidity_above;                // above 100 (or not a number)
  MovesValueFinding humidity_below;                // below 0
  bool zone_not_ending_in_zero = false;
  std::int32_t zone_id = 0;  // the first zoneID that does not end in 0
};

/// Checks the 288 rows as WriteCsv writes them: the values are compared as
/// rounded in the CSV (1 decimal for the temperature, none for the
/// humidity), and a finding keeps the value so rounded. Rows with monthID 0
/// count only as a month without data.
MovesImportFindings CheckMovesImport(const MonthHourTable& table);

/// One line per kind of finding, each starting "kestrin: warning: " and
/// ending in '\n'; empty when there is none.
std::string FormatMovesWarnings(const MovesImportFindings& findings);

}  // namespace kestrin
