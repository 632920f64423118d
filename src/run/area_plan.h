// The choice of station for every county of an area, month by month, and
// what an area run decided: where each county's table came from. The
// choice is a pure function of the counties, the stations read and the
// distance allowed; it reads and writes no file.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "geo/county_table.h"
#include "lcd/lcd_input.h"
#include "moves/month_hour_table.h"

namespace kestrin {

/// One station of an area run as the choice sees it.
struct AreaStation {
  std::string id;  // as its files name it ("72219013874", "USW00014939")
  bool placed = false;
  LatLon position;  // where placed
  /// months_meet[m - 1]: month m of its files meets the coverage rule (is
  /// written in its table).
  std::array<bool, kMonths> months_meet{};
};

/// The choice for one county. Station numbers are places in the station
/// list given to PlanArea; -1 is none.
struct CountyPlan {
  const County* county = nullptr;
  /// The nearest placed station, whatever its distance, and that distance
  /// (km to the county's shape, 0 inside): what the user hears of a county
  /// that no station reaches.
  int nearest = -1;
  double nearest_km = 0;
  /// The county's station: the nearest within reach that gives any month
  /// (its months come first), and its distance.
  int station = -1;
  double station_km = 0;
  /// month_station[m - 1]: the station month m comes from, -1 for a month
  /// that no station in reach can give.
  std::array<int, kMonths> month_station{};

  bool has_table() const { return station >= 0; }
  /// Whether month m (1 to 12) comes from another station than the county's.
  bool month_from_other(int m) const {
    return month_station[m - 1] >= 0 && month_station[m - 1] != station;
  }
};

/// For each county of `counties`, in that order: the stations ordered by
/// their distance to the county's shape (0 inside), a tie broken by the
/// distance to its centre, then by their order in `stations`; each month
/// comes from the first station within `max_km` whose month meets the
/// rule. Stations that are not placed take no part.
std::vector<CountyPlan> PlanArea(std::span<const County* const> counties,
                                 std::span<const AreaStation> stations, double max_km);

// What an area run decided, for its report: a plain record, filled once
// every county has been written.

/// A station of the area, as its files describe it.
struct AreaStationOutcome {
  std::string id;
  std::string name;
  bool placed = false;
  LatLon position;
  std::vector<std::string> files;  // as the user named them
  StationPressureFacts pressure;
  /// Empty where its files were read; otherwise why they gave no month
  /// (the reader's failure, in its words).
  std::string failure;
};

/// One county of the area. Station numbers are places in
/// AreaOutcome::stations; -1 is none.
struct AreaCountyOutcome {
  std::string zone_text;  // six digits, "131210"
  const County* county = nullptr;
  int station = -1;        // the county's station (CountyPlan::station)
  int nearest = -1;        // the nearest placed station, in reach or not
  double distance_km = 0;  // to `station`, or to `nearest` where there is no station
  std::array<int, kMonths> month_station{};  // the station of each month, January first
  StationPressureFacts pressure;             // of `station`
  bool written = false;                      // OUT/ZONE/KESTRIN.Output.CSV is this run's
  /// One line: "table written", "months 02 03 from USW00014939", "no
  /// station within 50 km; nearest ...".
  std::string outcome;
};

struct AreaOutcome {
  double max_distance_km = 0;
  std::vector<AreaStationOutcome> stations;
  std::vector<AreaCountyOutcome> counties;  // in the order given
};

}  // namespace kestrin
