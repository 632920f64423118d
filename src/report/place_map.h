// The small map of the report's place section: the zone's county, its
// neighbours and the station, as inline SVG; and the drawing of counties and
// points in a frame of degrees that it shares with the area report.
#pragma once

#include <string>

#include "geo/county_table.h"
#include "run/run_place.h"

namespace kestrin {

/// Degrees to the pixels of an SVG map: x grows east from the box's west
/// edge, y grows south from its north edge.
struct MapFrame {
  GeoBounds box;
  double x_scale = 0;  // pixels per degree of longitude
  double y_scale = 0;  // pixels per degree of latitude
  double height = 0;   // of the picture, pixels

  double x(LatLon p) const { return (p.lon - box.min_lon) * x_scale; }
  double y(LatLon p) const { return (box.max_lat - p.lat) * y_scale; }
};

/// The frame that draws `box` `width` pixels wide, keeping the proportions
/// at its middle latitude (a degree of longitude is shorter than one of
/// latitude by its cosine); a box that would then be taller than
/// `max_height` is scaled down to that height, and drawn narrower.
MapFrame FitMapFrame(const GeoBounds& box, double width, double max_height);

/// A coordinate as the maps write it: one decimal ("12.3").
std::string MapNumber(double v);

/// "x,y" of `p` in the frame.
std::string MapPoint(const MapFrame& frame, LatLon p);

/// The d attribute of an SVG path that draws the county's outline: one
/// closed subpath per ring (fill it with fill-rule="evenodd").
std::string CountyPathData(const MapFrame& frame, const County& county);

/// An <svg> element (no script, nothing fetched) that shows the county of
/// `place` filled, its neighbours outlined and named by their titles, and
/// the station as a dot where it lies within the map's frame: the county's
/// box widened by half its size on each side, and by what the station needs
/// when it lies within 150 km of the county. Empty when the zone names no
/// county. The same place gives the same bytes on every system.
std::string DrawPlaceMap(const RunPlace& place);

/// The place of a run in the report's "What was converted": the map, as a
/// <figure id="place-map"> with its caption (empty when the zone names no
/// county); the rows of its facts table (the zone's county, or that it
/// names none; where the station stands and where its position comes from,
/// its distance to the county in km and miles, or that it cannot be placed;
/// the mean station pressure with its count of reports, or why there is
/// none); and the warnings of PlaceWarnings as a list. Each is empty when
/// the run was not placed (place.known false).
std::string PlaceMapFigureHtml(const RunPlace& place);
std::string PlaceFactRowsHtml(const RunPlace& place);
std::string PlaceWarningsHtml(const RunPlace& place);

/// Whether the station of `place` is on the map that DrawPlaceMap draws.
bool StationOnPlaceMap(const RunPlace& place);

}  // namespace kestrin
