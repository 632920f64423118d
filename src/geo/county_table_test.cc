#include "geo/county_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace kestrin {
namespace {

struct ZoneCase {
  std::int32_t zone;
  std::string shown;  // CountyDisplayName; empty: the zone names no county
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.zone; }

class CountyForZoneTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(CountyForZoneTest, NamesTheCountyOfAZoneEndingInZero) {
  const ZoneCase& c = GetParam();
  const County* county = CountyForZone(c.zone);
  if (c.shown.empty()) {
    EXPECT_EQ(county, nullptr) << c.zone << ": " << CountyDisplayName(*county);
    return;
  }
  ASSERT_NE(county, nullptr) << c.zone;
  EXPECT_EQ(county->fips, c.zone / 10);
  EXPECT_EQ(CountyDisplayName(*county), c.shown) << c.zone;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountyForZoneTest,
    ::testing::Values(
        ZoneCase{191530, "Polk County, IA"}, ZoneCase{191350, "Monroe County, IA"},
        ZoneCase{131210, "Fulton County, GA"}, ZoneCase{10010, "Autauga County, AL"},
        ZoneCase{560450, "Weston County, WY"}, ZoneCase{220170, "Caddo Parish, LA"},
        ZoneCase{517600, "Richmond city, VA"}, ZoneCase{511590, "Richmond County, VA"},
        ZoneCase{245100, "Baltimore city, MD"}, ZoneCase{240050, "Baltimore County, MD"},
        ZoneCase{295100, "St. Louis city, MO"}, ZoneCase{325100, "Carson City, NV"},
        ZoneCase{110010, "District of Columbia, DC"},
        ZoneCase{21100, "Juneau City and Borough, AK"}, ZoneCase{21800, "Nome Census Area, AK"},
        ZoneCase{21220, "Kenai Peninsula Borough, AK"},
        ZoneCase{20200, "Anchorage Municipality, AK"},
        ZoneCase{485010, "Yoakum County, TX"},  // from 501 up, but not a city
        ZoneCase{720330, "Cata\xC3\xB1o Municipio, PR"},
        // No county: not ending in 0, no such FIPS code, out of range.
        ZoneCase{191531, ""}, ZoneCase{191520, ""}, ZoneCase{999990, ""}, ZoneCase{10, ""},
        ZoneCase{0, ""}, ZoneCase{-191530, ""}));

TEST(CountyTableTest, EveryCountyOnceInOrderOfFips) {
  const auto all = AllCounties();
  EXPECT_EQ(all.size(), 3231u);
  const auto out_of_order = std::adjacent_find(
      all.begin(), all.end(), [](const County& a, const County& b) { return a.fips >= b.fips; });
  EXPECT_EQ(out_of_order, all.end()) << out_of_order->fips;
  for (const County& c : all) {
    EXPECT_EQ(FindCounty(c.fips), &c) << c.fips;
    EXPECT_EQ(CountyForZone(c.fips * 10), &c) << c.fips;
  }
}

struct StateCase {
  std::string_view state;
  std::size_t count;
  std::int32_t first_fips, last_fips;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << '"' << c.state << '"'; }

class CountiesOfStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(CountiesOfStateTest, AllOfTheStateAndNoOther) {
  const StateCase& c = GetParam();
  const auto counties = CountiesOfState(c.state);
  ASSERT_EQ(counties.size(), c.count) << c.state;
  if (c.count == 0) return;
  EXPECT_EQ(counties.front().fips, c.first_fips);
  EXPECT_EQ(counties.back().fips, c.last_fips);
  for (const County& county : counties) EXPECT_EQ(county.state, c.state) << county.fips;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountiesOfStateTest,
    ::testing::Values(StateCase{"AL", 67, 1001, 1133}, StateCase{"GA", 159, 13001, 13321},
                      StateCase{"IA", 99, 19001, 19197}, StateCase{"LA", 64, 22001, 22127},
                      StateCase{"VA", 133, 51001, 51840}, StateCase{"DC", 1, 11001, 11001},
                      StateCase{"VI", 3, 78010, 78030}, StateCase{"ia", 0, 0, 0},
                      StateCase{"XX", 0, 0, 0}, StateCase{"", 0, 0, 0}));

std::vector<std::int32_t> NeighbourFips(const County& county) {
  std::vector<std::int32_t> fips;
  for (const County* n : CountyNeighbours(county)) fips.push_back(n->fips);
  return fips;
}

TEST(CountyNeighboursTest, TheCountiesAcrossItsBorder) {
  // Polk IA: Boone, Dallas, Jasper, Madison (a corner only), Marion, Story,
  // Warren.
  EXPECT_EQ(NeighbourFips(*FindCounty(19153)),
            (std::vector<std::int32_t>{19015, 19049, 19099, 19121, 19125, 19169, 19181}));
  // Richmond city, VA, borders Chesterfield and Henrico.
  EXPECT_EQ(NeighbourFips(*FindCounty(51760)), (std::vector<std::int32_t>{51041, 51087}));
  // Across a state line: Douglas NE (Omaha) borders Pottawattamie IA.
  const auto douglas = NeighbourFips(*FindCounty(31055));
  EXPECT_NE(std::find(douglas.begin(), douglas.end(), 19155), douglas.end());
  // Apache AZ and Montezuma CO meet at the Four Corners only.
  const auto apache = NeighbourFips(*FindCounty(4001));
  EXPECT_NE(std::find(apache.begin(), apache.end(), 8083), apache.end());
  // An island county borders nothing.
  EXPECT_TRUE(NeighbourFips(*FindCounty(25019)).empty());  // Nantucket MA
}

TEST(CountyNeighboursTest, EveryNeighbourHasTheCountyAsItsNeighbour) {
  for (const County& c : AllCounties()) {
    for (const County* n : CountyNeighbours(c)) {
      ASSERT_NE(n, &c);
      const auto back = CountyNeighbours(*n);
      EXPECT_NE(std::find(back.begin(), back.end(), &c), back.end()) << c.fips << " " << n->fips;
    }
  }
}

// Each ring is walked arc after arc, some of them backwards: every ring must
// come out closed, with at least three corners.
TEST(CountyOutlineTest, EveryRingIsClosed) {
  for (const County& c : AllCounties()) {
    const auto outline = CountyOutline(c);
    ASSERT_EQ(outline.size(), static_cast<std::size_t>(c.ring_count)) << c.fips;
    for (const GeoRing& ring : outline) {
      ASSERT_GE(ring.size(), 2u) << c.fips;
      EXPECT_EQ(ring.front().lat, ring.back().lat) << c.fips;
      EXPECT_EQ(ring.front().lon, ring.back().lon) << c.fips;
      // Falls Church VA is a line in the atlas, kept as it is drawn.
      if (c.fips != 51610) {
        EXPECT_GE(ring.size(), 4u) << c.fips;
      }
      for (const LatLon& p : ring) {
        EXPECT_TRUE(p.lat >= c.bounds.min_lat - 1e-9 && p.lat <= c.bounds.max_lat + 1e-9 &&
                    p.lon >= c.bounds.min_lon - 1e-9 && p.lon <= c.bounds.max_lon + 1e-9)
            << c.fips;
      }
    }
  }
}

}  // namespace
}  // namespace kestrin
