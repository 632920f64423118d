// Weather stations by WBAN number and by USAF number: where the stations
// of LCD files stand. From NOAA's station history of the Integrated Surface
// Database (isd-history.csv, 2023-04-19), remade by
// scripts/make-stations.py: the stations of the United States and its
// territories that have a WBAN number and a position.
//
// An LCD CSV file of the first version names its station by 11 digits, the
// USAF number then the WBAN number (72219013874); an LCD ASCII file names its
// WBAN number (13874). Files of the second version carry their position.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "geo/county_table.h"

namespace kestrin {

struct Station {
  /// Six characters ("722190"; "999999" for the years before a station got
  /// a USAF number; a few begin with a letter: "A00032").
  std::string_view usaf;
  std::int32_t wban = 0;
  /// As NOAA writes it: "HARTSFIELD-JACKSON ATLANTA INTL AP" (UTF-8).
  std::string_view name;
  /// The state's postal code; empty for some stations (platforms at sea,
  /// Puerto Rico).
  std::string_view state;
  LatLon position;
  /// The first and the last day of its data, yyyymmdd.
  std::int32_t begin = 0;
  std::int32_t end = 0;
};

/// Every station, by WBAN number, then USAF number.
std::span<const Station> AllStations();

/// The station with WBAN number `wban`. Where the number has several rows
/// (a station renamed or renumbered), the one whose data ends last, and of
/// those the one whose data begins last. nullptr when there is none.
const Station* FindStationByWban(std::int32_t wban);

/// The station that 11 characters name, its USAF number then its WBAN
/// number ("72219013874"). nullptr when the text is not 11 characters or
/// names no station of the table.
const Station* FindStationById(std::string_view id);

}  // namespace kestrin
