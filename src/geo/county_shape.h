// Walking a county's shape in the tables of county_table_data.h: the points
// of its arcs and the edges of its rings, read in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geo/county_table.h"
#include "geo/county_table_data.h"

namespace kestrin::geo_data {

/// Point `index` of kArcPointRows in degrees.
inline LatLon ArcPoint(std::int32_t index) {
  const std::size_t at = 2 * static_cast<std::size_t>(index);
  return {kArcPointRows[at + 1] * kCountyGrid.scale_y + kCountyGrid.translate_y,
          kArcPointRows[at] * kCountyGrid.scale_x + kCountyGrid.translate_x};
}

/// The arc that entry `ref` of kRingArcRows walks (~i walks arc i backwards).
inline std::int32_t ArcOf(std::int32_t ref) { return ref >= 0 ? ref : ~ref; }

/// Calls `edge(a, b)` for every edge of every ring of the county. The
/// direction of an edge is that of its arc, not of its ring: what the
/// callers compute does not depend on it.
template <typename EdgeFn>
void ForEachEdge(const County& county, EdgeFn&& edge) {
  for (std::int32_t r = county.first_ring; r < county.first_ring + county.ring_count; ++r) {
    const ShapeRange ring = kRingRows[static_cast<std::size_t>(r)];
    for (std::int32_t k = ring.first; k < ring.first + ring.count; ++k) {
      const auto arc = static_cast<std::size_t>(ArcOf(kRingArcRows[static_cast<std::size_t>(k)]));
      const std::int32_t end = kArcStartRows[arc + 1];
      LatLon a = ArcPoint(kArcStartRows[arc]);
      for (std::int32_t p = kArcStartRows[arc] + 1; p < end; ++p) {
        const LatLon b = ArcPoint(p);
        edge(a, b);
        a = b;
      }
    }
  }
}

}  // namespace kestrin::geo_data
