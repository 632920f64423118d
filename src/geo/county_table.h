// The counties of the United States, carried in the program: FIPS code,
// state, name and shape of each of the 3,231 counties and county
// equivalents of the Census Bureau's 2017 cartographic boundary files
// (1:10,000,000; from the us-atlas package 3.0.1, remade by
// scripts/make-counties.py). A MOVES zone of a county-scale run is a county:
// zone 191530 is county 19153, Polk County, Iowa.
//
// The table is constant data; every lookup here reads it and allocates
// nothing, except the outline and the neighbours, which build a list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

/// A position in degrees: latitude north, longitude east (west negative).
struct LatLon {
  double lat = 0;
  double lon = 0;
};

/// The corners of a box in degrees. A county that lies on both sides of the
/// 180th meridian (Aleutians West, Alaska) has a box from -180 to 180.
struct GeoBounds {
  double min_lat = 0;
  double min_lon = 0;
  double max_lat = 0;
  double max_lon = 0;
};

struct County {
  /// The five-digit FIPS code as a number: state code times 1000 plus the
  /// county's (19153).
  std::int32_t fips = 0;
  /// The state's postal code ("IA").
  std::string_view state;
  /// The name as the boundary files give it ("Polk", "Caddo", "Richmond").
  std::string_view name;
  /// The name with its kind, as the Census Bureau writes it: "Polk County",
  /// "Caddo Parish", "Richmond city" (Virginia's independent cities, and
  /// Baltimore and St. Louis), "Juneau City and Borough", "Nome Census Area";
  /// the name alone where it is whole (District of Columbia, Carson City).
  /// UTF-8 (Puerto Rico's municipios: "Cataño Municipio").
  std::string_view full_name;
  GeoBounds bounds;
  /// The centre of its area (the middle of its points for a county whose
  /// shape has no area).
  LatLon centre;
  /// Its rings in the shape table (county_table.cc).
  std::int32_t first_ring = 0;
  std::int32_t ring_count = 0;
};

/// Every county, by FIPS code.
std::span<const County> AllCounties();

/// The counties of the state with postal code `state` ("GA", upper case), by
/// FIPS code; empty for a code that names no state of the table.
std::span<const County> CountiesOfState(std::string_view state);

/// The county with FIPS code `fips`, or nullptr.
const County* FindCounty(std::int32_t fips);

/// The county that a MOVES zone names: a zone that ends in 0 and whose other
/// digits are a county's FIPS code (191530: 19153). nullptr for any other
/// zone (MOVES allows custom zones).
const County* CountyForZone(std::int32_t zone);

/// "Polk County, IA": the full name and the state's postal code.
std::string CountyDisplayName(const County& county);

/// The counties that share a stretch of border or a corner with `county`,
/// by FIPS code. Counties that only face it across water are not among them.
std::vector<const County*> CountyNeighbours(const County& county);

/// One closed ring of a county's shape: the last point repeats the first.
using GeoRing = std::vector<LatLon>;

/// The county's shape as its rings: the outer ring of each piece and the
/// rings of its holes, in no particular order and direction (what is inside
/// follows from the even-odd rule).
std::vector<GeoRing> CountyOutline(const County& county);

}  // namespace kestrin
