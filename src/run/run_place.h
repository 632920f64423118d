// Where a run's weather comes from, set against the zone it is for: the
// county that the zone names, where the station stands and how far it is
// from that county, and the mean station pressure of the reports read. The
// run records it in the log after the input's records, and the summary line
// and the report show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/county_table.h"
#include "lcd/lcd_input.h"

namespace kestrin {

/// A station farther than this outside the zone's county draws a warning.
inline constexpr double kFarStationKm = 50;
/// A mean station pressure outside this range, inches of mercury, draws a
/// warning: no station of the United States reads so low or so high.
inline constexpr double kLowestPressureInHg = 20;
inline constexpr double kHighestPressureInHg = 33;

struct RunPlace {
  /// False until a run has read its input and placed it.
  bool known = false;
  std::int32_t zone = 0;
  std::string zone_text;           // six digits, with its leading zero ("010010")
  const County* county = nullptr;  // the county the zone names, if any
  std::string station_id;          // as the input names it
  std::string station_name;
  /// Whether the station's position is known, and from where: "the file",
  /// "the station line" of an LCD ASCII header, or "NOAA station history".
  bool station_placed = false;
  LatLon station;
  std::string position_source;
  /// The county the station lies in (nullptr at sea or abroad), and its
  /// state: that county's, else the station history's; empty if neither.
  const County* station_county = nullptr;
  std::string station_state;
  /// With a county and a placed station: the distance from the station to
  /// the county (0 inside), and whether it lies too far or in another state.
  double distance_km = 0;
  bool too_far = false;
  bool other_state = false;
  StationPressureFacts pressure;

  bool pressure_out_of_range() const {
    return pressure.available &&
           (pressure.mean_inhg < kLowestPressureInHg || pressure.mean_inhg > kHighestPressureInHg);
  }
};

/// Places the station that `input` describes against the county of `zone`.
/// The position is the input's latitude and longitude where both are
/// numbers; otherwise that of the station history's row for an 11-digit
/// identifier (USAF then WBAN number), or for a WBAN number of up to 5
/// digits (LCD ASCII files), or for the WBAN number that ends a GHCN
/// identifier of a US station ("USW00014939").
RunPlace PlaceRun(std::int32_t zone, const InputDescription& input);

/// "191530 = Polk County, IA", or "999990 (no county)".
std::string ZoneWithCounty(const RunPlace& place);

/// The records of the log, in order: the zone and its county, the station
/// and its distance, the station pressure, then each warning ("Warning: "
/// and a warning of PlaceWarnings).
std::vector<std::string> PlaceLogRecords(const RunPlace& place);

/// What the first summary line adds, from "; zone ...".
std::string PlaceSummaryText(const RunPlace& place);

/// The warnings, each a sentence that starts in lower case: a zone that
/// names no county, a station far from the county or in another state, a
/// pressure out of range.
std::vector<std::string> PlaceWarnings(const RunPlace& place);

/// "12.3 km (7.6 mi)".
std::string DistanceText(double km);

/// "28.96 inHg".
std::string PressureText(double inhg);

}  // namespace kestrin
