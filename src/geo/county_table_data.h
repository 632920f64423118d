// The tables behind county_table.h, written by scripts/make-counties.py into
// county_table_data.cc. Only county_table.cc and geo_distance.cc read them.
#pragma once

#include <cstdint>
#include <span>

#include "geo/county_table.h"

namespace kestrin::geo_data {

/// The atlas's grid: a point (x, y) of kArcPointRows is at longitude
/// x * scale_x + translate_x and latitude y * scale_y + translate_y.
struct GridTransform {
  double scale_x = 0;
  double scale_y = 0;
  double translate_x = 0;
  double translate_y = 0;
};

/// A run of rows in another table: the first and how many.
struct ShapeRange {
  std::int32_t first = 0;
  std::int32_t count = 0;
};

extern const GridTransform kCountyGrid;
/// The counties, by FIPS code.
extern const std::span<const County> kCountyRows;
/// Per ring: its run of entries in kRingArcRows.
extern const std::span<const ShapeRange> kRingRows;
/// The arcs of each ring in order: i is arc i, ~i is arc i walked backwards.
extern const std::span<const std::int32_t> kRingArcRows;
/// Per arc: its first point in kArcPointRows (pairs x, y); one entry more
/// ends the last arc.
extern const std::span<const std::int32_t> kArcStartRows;
/// Per county: its first entry in kNeighbourRows; one entry more ends the
/// last.
extern const std::span<const std::int32_t> kNeighbourStartRows;
/// The neighbours of each county (indexes in kCountyRows), in order.
extern const std::span<const std::int16_t> kNeighbourRows;
/// x, y on the grid of kCountyGrid, the points of all arcs one after the
/// other.
extern const std::span<const std::int32_t> kArcPointRows;

}  // namespace kestrin::geo_data
