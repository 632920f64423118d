#include "moves/moves_checks.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace kestrin {

namespace {

// `value` as the CSV row shows it: rounded to `decimals` (0 or 1) places
// as FormatMovesCsvRow rounds it, the exact binary value with ties to even.
// A float times 10 is exact in a double, so nearbyint (which rounds ties to
// even in the default rounding mode) rounds as the row does. NaN for a
// value the row cannot show as a number.
double ShownValue(float value, int decimals) {
  const double scale = decimals == 0 ? 1.0 : 10.0;
  const double scaled = static_cast<double>(value) * scale;
  if (!std::isfinite(scaled)) return std::numeric_limits<double>::quiet_NaN();
  return std::nearbyint(scaled) / scale;
}

void Note(MovesValueFinding& finding, const MonthHourRow& row, double value) {
  if (finding.count++ == 0) {
    finding.month = row.month_id;
    finding.hour = row.hour_id;
    finding.value = value;
  }
}

bool Outside(double value, double low, double high) {
  return !(value >= low && value <= high);  // NaN is outside
}

// "N rows with a WHAT (first: month MM hour HH, VALUE); CONSEQUENCE".
std::string ValueLine(const char* what, const MovesValueFinding& finding, int decimals,
                      const char* consequence) {
  char line[320];
  std::snprintf(line, sizeof line,
                "kestrin: warning: %d row%s with a %s (first: month %02d hour %02d, %.*f); %s\n",
                finding.count, finding.count == 1 ? "" : "s", what, finding.month, finding.hour,
                decimals, finding.value, consequence);
  return line;
}

}  // namespace

MovesImportFindings CheckMovesImport(const MonthHourTable& table) {
  MovesImportFindings findings;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const MonthHourRow& row = table.rows[i];
    if (row.zone_id % 10 != 0 && !findings.zone_not_ending_in_zero) {
      findings.zone_not_ending_in_zero = true;
      findings.zone_id = row.zone_id;
    }
    if (row.month_id == 0) {
      findings.month_without_data[i / kHoursPerDay] = true;
      continue;
    }
    const double temperature = ShownValue(row.temperature, 1);
    const double humidity = ShownValue(row.rel_humidity, 0);
    if (Outside(temperature, kMovesMinTemperature, kMovesMaxTemperature)) {
      Note(findings.temperature, row, temperature);
    }
    if (humidity < kMovesMinHumidity) {
      Note(findings.humidity_below, row, humidity);
    } else if (Outside(humidity, kMovesMinHumidity, kMovesMaxHumidity)) {
      Note(findings.humidity_above, row, humidity);
    }
  }
  return findings;
}

std::string FormatMovesWarnings(const MovesImportFindings& findings) {
  std::string text;
  std::string months;
  for (int m = 1; m <= kMonths; ++m) {
    if (!findings.month_without_data[static_cast<std::size_t>(m - 1)]) continue;
    char number[4];
    std::snprintf(number, sizeof number, " %02d", m);
    months += number;
  }
  if (!months.empty()) {
    text += "kestrin: warning: no data for month(s)";
    text += months;
    text +=
        " (rows with monthID 00, which MOVES loads with the warning \"monthID 0 is not used\"); "
        "selecting one of these months in a MOVES run is an error\n";
  }
  if (findings.temperature.count > 0) {
    text += ValueLine("temperature outside -80 to 150 F", findings.temperature, 1,
                      "the MOVES importer has no temperature range check, but the NEI QA "
                      "checks flag such values");
  }
  if (findings.humidity_above.count > 0) {
    text += ValueLine("relative humidity above 100", findings.humidity_above, 0,
                      "the MOVES importer rejects such values with an error that blocks the run");
  }
  if (findings.humidity_below.count > 0) {
    text += ValueLine("relative humidity below 0", findings.humidity_below, 0,
                      "the MOVES importer gives only a warning for such values");
  }
  if (findings.zone_not_ending_in_zero) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "kestrin: warning: zone %06d does not end in 0; MOVES zones are the county "
                  "FIPS code times 10\n",
                  static_cast<int>(findings.zone_id));
    text += line;
  }
  return text;
}

}  // namespace kestrin
