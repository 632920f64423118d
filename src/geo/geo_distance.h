// Where a point lies against a county: inside or not, and how far from its
// border and from its centre. Distances are along the earth's surface (a
// sphere of the mean radius), to the nearest point of the county's
// simplified border; the shapes are good to about a kilometre.
#pragma once

#include "geo/county_table.h"

namespace kestrin {

/// The mean radius of the earth (IUGG), km.
inline constexpr double kEarthRadiusKm = 6371.0088;
inline constexpr double kKmPerMile = 1.609344;

constexpr double KmToMiles(double km) { return km / kKmPerMile; }

/// The great-circle distance between two points, km.
double GreatCircleKm(LatLon a, LatLon b);

/// True when `point` lies inside the county's shape: inside one of its
/// pieces and not in one of their holes. A point on the border may fall
/// either way.
bool CountyContains(const County& county, LatLon point);

/// 0 when `point` lies inside the county; otherwise the distance from it to
/// the nearest point of the county's border, km.
double DistanceToCountyKm(LatLon point, const County& county);

/// The distance from `point` to the county's centre, km (to order counties
/// that lie at the same distance).
double DistanceToCountyCentreKm(LatLon point, const County& county);

}  // namespace kestrin
