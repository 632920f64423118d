#include "geo/geo_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geo/county_shape.h"

namespace kestrin {

namespace {

struct Vec3 {
  double x, y, z;
};

Vec3 UnitVector(LatLon p) {
  constexpr double kRad = std::numbers::pi / 180;
  const double lat = p.lat * kRad;
  const double lon = p.lon * kRad;
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Norm(Vec3 a) { return std::sqrt(Dot(a, a)); }

// The angle between two unit vectors, radians; atan2 keeps it exact for
// small angles, where acos of the dot product is not.
double Angle(Vec3 a, Vec3 b) { return std::atan2(Norm(Cross(a, b)), Dot(a, b)); }

// The angle from `p` to the nearest point of the great-circle arc from `a`
// to `b` (the shorter one), radians.
double AngleToArc(Vec3 p, Vec3 a, Vec3 b) {
  const double to_ends = std::min(Angle(p, a), Angle(p, b));
  const Vec3 n = Cross(a, b);
  const double n_norm = Norm(n);
  if (n_norm < 1e-15) return to_ends;  // a and b are one point
  const Vec3 unit = {n.x / n_norm, n.y / n_norm, n.z / n_norm};
  // The foot of the perpendicular from p on the great circle lies on the arc
  // when it is on the inner side of both ends.
  const double height = Dot(p, unit);
  const Vec3 foot = {p.x - height * unit.x, p.y - height * unit.y, p.z - height * unit.z};
  if (Dot(Cross(a, foot), unit) >= 0 && Dot(Cross(foot, b), unit) >= 0) {
    return std::min(to_ends, std::asin(std::min(1.0, std::abs(height))));
  }
  return to_ends;
}

}  // namespace

double GreatCircleKm(LatLon a, LatLon b) {
  return Angle(UnitVector(a), UnitVector(b)) * kEarthRadiusKm;
}

bool CountyContains(const County& county, LatLon point) {
  const GeoBounds& box = county.bounds;
  if (point.lat < box.min_lat || point.lat > box.max_lat || point.lon < box.min_lon ||
      point.lon > box.max_lon) {
    return false;
  }
  // Even-odd rule over every edge of every ring: a point in a hole, or in
  // no part, crosses the border an even number of times going east.
  bool inside = false;
  geo_data::ForEachEdge(county, [&](LatLon a, LatLon b) {
    if ((a.lat > point.lat) != (b.lat > point.lat)) {
      const double lon = a.lon + (point.lat - a.lat) * (b.lon - a.lon) / (b.lat - a.lat);
      if (point.lon < lon) inside = !inside;
    }
  });
  return inside;
}

double DistanceToCountyKm(LatLon point, const County& county) {
  if (CountyContains(county, point)) return 0;
  const Vec3 p = UnitVector(point);
  double nearest = std::numeric_limits<double>::infinity();
  geo_data::ForEachEdge(county, [&](LatLon a, LatLon b) {
    nearest = std::min(nearest, AngleToArc(p, UnitVector(a), UnitVector(b)));
  });
  return nearest * kEarthRadiusKm;
}

double DistanceToCountyCentreKm(LatLon point, const County& county) {
  return GreatCircleKm(point, county.centre);
}

}  // namespace kestrin
