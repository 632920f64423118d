#include "geo/county_table.h"

#include <algorithm>
#include <cstddef>

#include "geo/county_shape.h"
#include "geo/county_table_data.h"

namespace kestrin {

using geo_data::kCountyRows;

std::span<const County> AllCounties() { return kCountyRows; }

std::span<const County> CountiesOfState(std::string_view state) {
  // The counties are in order of FIPS code, whose first two digits are the
  // state's: a state's counties are one run of rows.
  const auto first = std::find_if(kCountyRows.begin(), kCountyRows.end(),
                                  [state](const County& c) { return c.state == state; });
  const auto last =
      std::find_if(first, kCountyRows.end(), [state](const County& c) { return c.state != state; });
  return {first, last};
}

const County* FindCounty(std::int32_t fips) {
  const auto it = std::lower_bound(kCountyRows.begin(), kCountyRows.end(), fips,
                                   [](const County& c, std::int32_t f) { return c.fips < f; });
  return it != kCountyRows.end() && it->fips == fips ? &*it : nullptr;
}

const County* CountyForZone(std::int32_t zone) {
  if (zone <= 0 || zone % 10 != 0) return nullptr;
  return FindCounty(zone / 10);
}

std::string CountyDisplayName(const County& county) {
  std::string text(county.full_name);
  text += ", ";
  text += county.state;
  return text;
}

std::vector<const County*> CountyNeighbours(const County& county) {
  using namespace geo_data;
  const auto self = static_cast<std::size_t>(&county - kCountyRows.data());
  std::vector<const County*> neighbours;
  for (std::int32_t k = kNeighbourStartRows[self]; k < kNeighbourStartRows[self + 1]; ++k) {
    neighbours.push_back(
        &kCountyRows[static_cast<std::size_t>(kNeighbourRows[static_cast<std::size_t>(k)])]);
  }
  return neighbours;
}

std::vector<GeoRing> CountyOutline(const County& county) {
  using namespace geo_data;
  std::vector<GeoRing> rings;
  rings.reserve(static_cast<std::size_t>(county.ring_count));
  for (std::int32_t r = county.first_ring; r < county.first_ring + county.ring_count; ++r) {
    const ShapeRange ring = kRingRows[static_cast<std::size_t>(r)];
    GeoRing& points = rings.emplace_back();
    for (std::int32_t k = ring.first; k < ring.first + ring.count; ++k) {
      const std::int32_t ref = kRingArcRows[static_cast<std::size_t>(k)];
      const auto arc = static_cast<std::size_t>(ArcOf(ref));
      const std::int32_t first = kArcStartRows[arc];
      const std::int32_t last = kArcStartRows[arc + 1] - 1;
      // Each arc begins where the one before it ended: that point once.
      const bool skip_first = !points.empty();
      if (ref >= 0) {
        for (std::int32_t p = first + (skip_first ? 1 : 0); p <= last; ++p) {
          points.push_back(ArcPoint(p));
        }
      } else {
        for (std::int32_t p = last - (skip_first ? 1 : 0); p >= first; --p) {
          points.push_back(ArcPoint(p));
        }
      }
    }
  }
  return rings;
}

}  // namespace kestrin
