// The small map of the report's place section: the zone's county, its
// neighbours and the station, as inline SVG.
#pragma once

#include <string>

#include "run/run_place.h"

namespace kestrin {

/// An <svg> element (no script, nothing fetched) that shows the county of
/// `place` filled, its neighbours outlined and named by their titles, and
/// the station as a dot where it lies within the map's frame: the county's
/// box widened by half its size on each side, and by what the station needs
/// when it lies within 150 km of the county. Empty when the zone names no
/// county. The same place gives the same bytes on every system.
std::string DrawPlaceMap(const RunPlace& place);

/// The report's section id="place": the zone and its county (or that it
/// names none), the station and where its position comes from, its
/// distance to the county in km and miles (or that it cannot be placed),
/// the mean station pressure with its count of reports (or why there is
/// none), the warnings of PlaceWarnings, and the map. Empty when the run
/// was not placed (place.known false).
std::string PlaceSectionHtml(const RunPlace& place);

/// Whether the station of `place` is on the map that DrawPlaceMap draws.
bool StationOnPlaceMap(const RunPlace& place);

}  // namespace kestrin
