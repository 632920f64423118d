// The table behind station_table.h, written by scripts/make-stations.py into
// station_table_data.cc.
#pragma once

#include <span>

#include "geo/station_table.h"

namespace kestrin::geo_data {

/// The stations, by WBAN number, then USAF number.
extern const std::span<const Station> kStationRows;

}  // namespace kestrin::geo_data
