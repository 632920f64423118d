// The choice of station for each county and month, over stations set at
// made-up places around real county shapes.
#include "run/area_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geo/geo_distance.h"

namespace kestrin {
namespace {

constexpr int kFulton = 13121;     // Fulton County, GA (Atlanta)
constexpr int kLancaster = 31109;  // Lancaster County, NE (Lincoln)
constexpr int kJackson = 29095;    // Jackson County, MO, between the two

// A point `north` and `east` km from the centre of county `fips`.
LatLon Near(int fips, double north, double east) {
  const LatLon c = FindCounty(fips)->centre;
  constexpr double kKmPerDegree = kEarthRadiusKm * 3.14159265358979 / 180;
  return {c.lat + north / kKmPerDegree,
          c.lon + east / (kKmPerDegree * std::cos(c.lat * 3.14159265358979 / 180))};
}

struct StationGiven {
  std::string id;
  int fips;  // placed near this county's centre; 0: not placed
  double north = 0;
  double east = 0;
  std::vector<int> lacks = {};  // months whose coverage falls short; {0}: every month
};

AreaStation MakeStation(const StationGiven& given) {
  AreaStation s;
  s.id = given.id;
  s.placed = given.fips != 0;
  if (s.placed) s.position = Near(given.fips, given.north, given.east);
  s.months_meet.fill(true);
  for (const int m : given.lacks) {
    if (m == 0) s.months_meet.fill(false);
    if (m > 0) s.months_meet[static_cast<std::size_t>(m - 1)] = false;
  }
  return s;
}

struct PlanCase {
  const char* name;
  std::vector<StationGiven> stations;
  int county;
  double max_km;
  std::string station;  // "" for none
  std::string nearest;
  // Each month's station, where it is not `station` ("-" for none).
  std::vector<std::pair<int, std::string>> other_months = {};
};

TEST(AreaPlanTest, ChoosesTheNearestStationWhoseMonthHolds) {
  const PlanCase cases[] = {
      {"InsideBeatsOutside", {{"B", kFulton, 0, 60}, {"A", kFulton, 1, 0}}, kFulton, 50, "A", "A"},
      {"MonthsTheNearestLacksComeFromTheNext",
       {{"A", kFulton, 0, 0, {2, 3}}, {"B", kFulton, 0, 40}, {"C", kFulton, 0, 45}},
       kFulton,
       50,
       "A",
       "A",
       {{2, "B"}, {3, "B"}}},
      {"AMonthNoStationInReachGivesIsLeftOut",
       {{"A", kFulton, 0, 0, {5}}, {"B", kFulton, 0, 40, {5, 6}}, {"Far", kLancaster, 0, 0}},
       kFulton,
       50,
       "A",
       "A",
       {{5, "-"}}},
      // Both lie inside (0 km): the one nearer the county's centre wins.
      {"TieInsideGoesToTheNearerCentre",
       {{"A", kFulton, 6, 0}, {"B", kFulton, 2, 0}},
       kFulton,
       50,
       "B",
       "B"},
      {"NoStationInReachGivesNoTable",
       {{"Lincoln", kLancaster, 0, 0}, {"Atlanta", kFulton, 0, 0}},
       kJackson,
       50,
       "",
       "Lincoln",
       {{1, "-"}, {7, "-"}, {12, "-"}}},
      {"AWiderReachGivesOne",
       {{"Lincoln", kLancaster, 0, 0}, {"Atlanta", kFulton, 0, 0}},
       kJackson,
       400,
       "Lincoln",
       "Lincoln"},
      // A station without a position takes no part, wherever it stands in
      // the list.
      {"UnplacedStationsTakeNoPart",
       {{"Nowhere", 0}, {"A", kFulton, 0, 0, {1}}},
       kFulton,
       50,
       "A",
       "A",
       {{1, "-"}}},
      // The nearest gives no month at all (its files failed): the next one
      // in reach is the county's station; the nearest stays the nearest.
      {"ANearestWithoutMonthsIsPassedOver",
       {{"Broken", kFulton, 0, 0, {0}}, {"B", kFulton, 0, 30}},
       kFulton,
       50,
       "B",
       "Broken"},
      // A station beyond the reach never gives a month, even one that every
      // station in reach lacks.
      {"BeyondTheReachGivesNothing",
       {{"A", kFulton, 0, 0, {8}}, {"Far", kFulton, 0, 90}},
       kFulton,
       50,
       "A",
       "A",
       {{8, "-"}}},
      {"ZeroReachTakesOnlyStationsInside",
       {{"Out", kFulton, 0, 40}, {"In", kFulton, 3, 3, {4}}},
       kFulton,
       0,
       "In",
       "In",
       {{4, "-"}}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AreaStation> stations;
    for (const StationGiven& given : c.stations) stations.push_back(MakeStation(given));
    const County* const counties[] = {FindCounty(c.county)};
    const std::vector<CountyPlan> plans = PlanArea(counties, stations, c.max_km);
    ASSERT_EQ(plans.size(), 1u);
    const CountyPlan& plan = plans[0];
    EXPECT_EQ(plan.county, counties[0]);
    const auto id = [&](int i) { return i < 0 ? std::string() : stations[i].id; };
    EXPECT_EQ(id(plan.station), c.station);
    EXPECT_EQ(plan.has_table(), !c.station.empty());
    EXPECT_EQ(id(plan.nearest), c.nearest);
    for (int m = 1; m <= kMonths; ++m) {
      std::string want = c.station.empty() ? "-" : c.station;
      for (const auto& [month, from] : c.other_months) {
        if (month == m) want = from;
      }
      const int got = plan.month_station[static_cast<std::size_t>(m - 1)];
      EXPECT_EQ(got < 0 ? "-" : id(got), want) << "month " << m;
      EXPECT_EQ(plan.month_from_other(m), want != "-" && want != c.station) << "month " << m;
    }
    if (plan.has_table()) {
      EXPECT_EQ(plan.station_km,
                DistanceToCountyKm(stations[static_cast<std::size_t>(plan.station)].position,
                                   *counties[0]));
    }
  }
}

TEST(AreaPlanTest, DistancesAreToTheShapeAndEachCountyHasItsOwn) {
  // One station inside Fulton, one inside Lancaster: each county gets its
  // own at 0 km, and the county between them learns how far the nearest is.
  std::vector<AreaStation> stations = {MakeStation({"Atlanta", kFulton, 0, 0}),
                                       MakeStation({"Lincoln", kLancaster, 0, 0})};
  const County* const counties[] = {FindCounty(kLancaster), FindCounty(kJackson),
                                    FindCounty(kFulton)};
  const std::vector<CountyPlan> plans = PlanArea(counties, stations, 50);
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].station, 1);
  EXPECT_EQ(plans[0].station_km, 0);
  EXPECT_EQ(plans[2].station, 0);
  EXPECT_EQ(plans[2].station_km, 0);
  EXPECT_FALSE(plans[1].has_table());
  EXPECT_EQ(plans[1].nearest, 1);  // Kansas City lies nearer Lincoln than Atlanta
  const double to_lincoln = DistanceToCountyKm(stations[1].position, *counties[1]);
  EXPECT_EQ(plans[1].nearest_km, to_lincoln);
  // To the shape, so less than to the centre, and well beyond the reach.
  EXPECT_LT(to_lincoln, GreatCircleKm(stations[1].position, counties[1]->centre));
  EXPECT_GT(to_lincoln, 200);
}

}  // namespace
}  // namespace kestrin
