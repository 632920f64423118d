#include "geo/geo_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <vector>

#include "geo/county_table.h"
#include "geo/station_table.h"

namespace kestrin {
namespace {

// The distance between two points by the haversine formula, written apart
// from the code under test.
double HaversineKm(LatLon a, LatLon b) {
  const double k = std::numbers::pi / 180;
  const double dlat = (b.lat - a.lat) * k;
  const double dlon = (b.lon - a.lon) * k;
  const double h =
      std::sin(dlat / 2) * std::sin(dlat / 2) +
      std::cos(a.lat * k) * std::cos(b.lat * k) * std::sin(dlon / 2) * std::sin(dlon / 2);
  return 2 * 6371.0088 * std::asin(std::sqrt(h));
}

// The distance to the nearest corner of the county's outline: never less
// than the distance to its border.
double NearestCornerKm(LatLon p, const County& county) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const GeoRing& ring : CountyOutline(county)) {
    for (const LatLon& corner : ring) nearest = std::min(nearest, HaversineKm(p, corner));
  }
  return nearest;
}

// The distance to the border found the slow way: 200 points along each edge
// (straight in degrees), the nearest by the haversine formula. Good to a
// fraction of a kilometre on edges of a few tens of kilometres.
double SampledBorderKm(LatLon p, const County& county) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const GeoRing& ring : CountyOutline(county)) {
    for (std::size_t i = 1; i < ring.size(); ++i) {
      for (int step = 0; step <= 200; ++step) {
        const double t = step / 200.0;
        const LatLon q{ring[i - 1].lat + t * (ring[i].lat - ring[i - 1].lat),
                       ring[i - 1].lon + t * (ring[i].lon - ring[i - 1].lon)};
        nearest = std::min(nearest, HaversineKm(p, q));
      }
    }
  }
  return nearest;
}

const LatLon kAtlantaAirport{33.6301, -84.4418};

TEST(GreatCircleTest, AgreesWithTheHaversineFormula) {
  const struct {
    LatLon a, b;
    double km;  // < 0: only against the haversine formula
  } cases[] = {
      // A degree of latitude on the mean sphere: pi / 180 * 6371.0088 km.
      {{40, -93}, {41, -93}, 111.1950},
      {{0, 0}, {0, 90}, 10007.557},  // a quarter of the equator
      {{0, 0}, {0, 0}, 0},
      {kAtlantaAirport, {41.534, -93.653}, -1},        // Atlanta to Des Moines
      {{52.712, 174.114}, {51.878, -176.646}, -1},     // across the 180th meridian
      {{33.6301, -84.4418}, {33.6302, -84.4418}, -1},  // 11 m
  };
  for (const auto& c : cases) {
    const double km = GreatCircleKm(c.a, c.b);
    EXPECT_NEAR(km, HaversineKm(c.a, c.b), 1e-6) << c.a.lat << "," << c.a.lon;
    if (c.km >= 0) {
      EXPECT_NEAR(km, c.km, 0.05) << c.a.lat << "," << c.a.lon;
    }
  }
  EXPECT_NEAR(GreatCircleKm({52.712, 174.114}, {51.878, -176.646}), 650, 50);
  EXPECT_DOUBLE_EQ(KmToMiles(1.609344), 1.0);
  EXPECT_NEAR(KmToMiles(100), 62.137, 0.001);
}

struct PlaceCase {
  const char* what;
  LatLon point;
  std::int32_t fips;
  bool inside;
  double km;         // the distance to the county's border
  double tolerance;  // km
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class DistanceToCountyTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DistanceToCountyTest, ZeroInsideElseToTheNearestBorder) {
  const PlaceCase& c = GetParam();
  const County* county = FindCounty(c.fips);
  ASSERT_NE(county, nullptr) << c.what;
  EXPECT_EQ(CountyContains(*county, c.point), c.inside) << c.what;
  const double km = DistanceToCountyKm(c.point, *county);
  if (c.inside) {
    EXPECT_EQ(km, 0) << c.what;
    return;
  }
  EXPECT_NEAR(km, c.km, c.tolerance) << c.what;
  // Never more than the distance to the nearest corner, and what sampling
  // the border finds.
  EXPECT_LE(km, NearestCornerKm(c.point, *county) + 1e-6) << c.what;
  EXPECT_NEAR(km, SampledBorderKm(c.point, *county), 0.3) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DistanceToCountyTest,
    ::testing::Values(
        // The airport straddles Fulton and Clayton; its station's position lies
        // in Clayton on these shapes, 1.5 km from Fulton.
        PlaceCase{"Atlanta airport, Clayton GA", kAtlantaAirport, 13063, true, 0, 0},
        PlaceCase{"Atlanta airport, Fulton GA", kAtlantaAirport, 13121, false, 1.5, 0.1},
        PlaceCase{"Lincoln airport, Lancaster NE", {40.848, -96.765}, 31109, true, 0, 0},
        PlaceCase{"Des Moines airport, Polk IA", {41.534, -93.653}, 19153, true, 0, 0},
        // Polk's south-east corner is the nearest to Atlanta.
        PlaceCase{"Atlanta airport, Polk IA", kAtlantaAirport, 19153, false, 1172.3, 0.1},
        // North of Worth IA's straight northern border, the Minnesota line at
        // 43.5 degrees: 0.1 degree of latitude, in the middle of an edge whose
        // corners are some 20 km away.
        PlaceCase{"Minnesota, north of Worth IA", {43.6, -93.2}, 19195, false, 11.18, 0.05},
        // Charlottesville is a hole in Albemarle VA.
        PlaceCase{"Charlottesville", {38.0293, -78.4767}, 51540, true, 0, 0},
        PlaceCase{"Charlottesville, Albemarle VA", {38.0293, -78.4767}, 51003, false, 1.24, 0.05},
        PlaceCase{"Albemarle VA", {38.0, -78.60}, 51003, true, 0, 0},
        // Aleutians West lies on both sides of the 180th meridian.
        PlaceCase{"Attu, Aleutians West AK", {52.85, 173.1}, 2016, true, 0, 0},
        PlaceCase{"Adak, Aleutians West AK", {51.878, -176.646}, 2016, true, 0, 0},
        PlaceCase{"Honolulu, Aleutians West AK", {21.318, -157.922}, 2016, false, 3627.8, 0.1},
        // Falls Church VA is a line in the atlas, with no inside.
        PlaceCase{"Falls Church VA", {38.8823, -77.1711}, 51610, false, 0.78, 0.05}));

// Each point lies in one county only: the shapes neither overlap nor leave
// a gap where they meet.
TEST(CountyContainsTest, AStationLiesInOneCountyOnly) {
  const struct {
    std::int32_t wban;
    std::int32_t fips;
  } cases[] = {{13874, 13063}, {14939, 31109}, {14933, 19153}, {14819, 17031}, {23174, 6037},
               {14739, 25025}, {12960, 48201}, {27502, 2185},  {22521, 15003}};
  for (const auto& c : cases) {
    const Station* station = FindStationByWban(c.wban);
    ASSERT_NE(station, nullptr) << c.wban;
    std::vector<std::int32_t> found;
    for (const County& county : AllCounties()) {
      if (CountyContains(county, station->position)) found.push_back(county.fips);
    }
    EXPECT_EQ(found, std::vector<std::int32_t>{c.fips}) << c.wban << " " << station->name;
  }
}

// The centre of a county of the plains lies inside it, near the middle of
// its box; the distance to it is the distance to that point.
TEST(CountyCentreTest, TheCentreOfAnIowaCountyIsInside) {
  for (const County& county : CountiesOfState("IA")) {
    EXPECT_TRUE(CountyContains(county, county.centre)) << county.fips;
    EXPECT_NEAR(county.centre.lat, (county.bounds.min_lat + county.bounds.max_lat) / 2, 0.15);
    EXPECT_NEAR(county.centre.lon, (county.bounds.min_lon + county.bounds.max_lon) / 2, 0.2);
  }
  const County& polk = *FindCounty(19153);
  EXPECT_NEAR(DistanceToCountyCentreKm({41.534, -93.653}, polk),
              HaversineKm({41.534, -93.653}, polk.centre), 1e-6);
}

}  // namespace
}  // namespace kestrin
