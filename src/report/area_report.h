// The report of an area run, KESTRIN.Area.html: one HTML page with inline
// SVG and CSS (no script, nothing fetched) that shows which station each
// county of the area got its table from, on a map and in a table. It is
// built from the plain facts below, which the area run gathers; it reads no
// file and knows nothing of how the stations were chosen.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "geo/county_table.h"
#include "moves/month_hour_table.h"

namespace kestrin {

inline constexpr std::string_view kAreaReportFileName = "KESTRIN.Area.html";

/// A station of the area run, where it stands.
struct AreaReportStation {
  std::string id;  // as its files name it ("72219013874")
  std::string name;
  LatLon position;
};

/// One county of the area and how its table came out.
struct AreaCounty {
  std::string zone_text;           // six digits ("131210")
  const County* county = nullptr;  // the county the zone names; nullptr draws no shape
  /// The station the county's table comes from, the nearest that served
  /// it; both empty when no station reached the county.
  std::string station_id;
  std::string station_name;
  /// km to that station, 0 when it stands inside the county; to the
  /// nearest station when none reached the county.
  double distance_km = 0;
  /// For months 1 to 12 ([0] is January): the id of the station the month
  /// came from; empty for a month left out.
  std::array<std::string, kMonths> month_station;
  /// The mean station pressure of the reports the table was made from.
  double pressure_inhg = 0;
  bool pressure_available = false;
  /// How the county came out, in words ("table written", "no station
  /// within 50 km: nearest ATLANTA HARTSFIELD 80.2 km").
  std::string outcome;
};

struct AreaReportInput {
  std::string area_name;  // "GA", "3 counties"
  std::vector<AreaCounty> counties;
  /// The stations that the counties name, and any others the run read.
  std::vector<AreaReportStation> stations;
};

/// The bins of distance that shade a county on the map, by their upper
/// bounds in km: the station inside the county (0), up to 10, 25 and 50 km;
/// a fifth bin holds the farther ones (a run given a greater reach).
inline constexpr std::array<double, 4> kAreaDistanceBinsKm = {0, 10, 25, 50};
inline constexpr int kAreaDistanceBins = 5;

/// The bin of `km`, 0 to kAreaDistanceBins - 1.
int AreaDistanceBin(double km);

/// The page for `input`. Lines end in "\n"; the same input gives the same
/// bytes on every system. Every text of the input is escaped.
/// - The verdict (<p id="verdict">) comes first: how many counties got a
///   table, and which got none.
/// - The map (<svg class="area-map">) draws each county that has a County
///   as one <path class="county" data-zone>, shaded by its distance bin
///   (class "no-station" and unshaded where no station reached it), a
///   legend of the bins, a <line class="link" data-zone data-station> from
///   the centre of each county with a station to that station, a dashed
///   <line class="link other"> to each other station that gave it a month,
///   and each station that gives a county a month as a labelled
///   <circle class="station" data-station>; other stations only where they
///   fall within the frame of the counties and those stations.
/// - The table (<table id="area-counties">) has one row per county, in
///   input order: county, station, distance, the months and the stations
///   they came from, the mean station pressure and the outcome.
std::string BuildAreaReport(const AreaReportInput& input);

/// "all 12 from 72219013874", or the months by station in the order each
/// station first gives one ("01 January to 06 June, 08 August from A;
/// 07 July from B; 09 September to 12 December left out"); "none" when
/// every month was left out. Months are named with `station_id` first.
std::string AreaMonthsText(const AreaCounty& county);

}  // namespace kestrin
