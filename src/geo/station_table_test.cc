#include "geo/station_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

namespace kestrin {
namespace {

struct StationCase {
  const char* what;
  bool by_wban;           // look up by WBAN number (else by the 11 characters)
  std::int32_t wban;      // by_wban: the number
  std::string_view id;    // !by_wban: the text
  std::string_view usaf;  // the station found; empty: none
  std::string_view name;
  std::string_view state;
  double lat, lon;
};

void PrintTo(const StationCase& c, std::ostream* os) { *os << c.what; }

class StationLookupTest : public ::testing::TestWithParam<StationCase> {};

TEST_P(StationLookupTest, FindsTheRowOrNone) {
  const StationCase& c = GetParam();
  const Station* s = c.by_wban ? FindStationByWban(c.wban) : FindStationById(c.id);
  if (c.usaf.empty()) {
    EXPECT_EQ(s, nullptr) << c.what;
    return;
  }
  ASSERT_NE(s, nullptr) << c.what;
  EXPECT_EQ(s->usaf, c.usaf) << c.what;
  EXPECT_EQ(s->name, c.name) << c.what;
  EXPECT_EQ(s->state, c.state) << c.what;
  EXPECT_DOUBLE_EQ(s->position.lat, c.lat) << c.what;
  EXPECT_DOUBLE_EQ(s->position.lon, c.lon) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationLookupTest,
    ::testing::Values(
        // WBAN 13874 has two rows: 999999 (1945-1972) and 722190 (1973-2023);
        // the number alone finds the one whose data ends last.
        StationCase{"Atlanta by WBAN",
                    true,
                    13874,
                    {},
                    "722190",
                    "HARTSFIELD-JACKSON ATLANTA INTL AP",
                    "GA",
                    33.630,
                    -84.442},
        StationCase{"Atlanta by id", false, 0, "72219013874", "722190",
                    "HARTSFIELD-JACKSON ATLANTA INTL AP", "GA", 33.630, -84.442},
        StationCase{"Atlanta before 1973 by id", false, 0, "99999913874", "999999",
                    "ATLANTA HARTSFIELD INTL AP", "GA", 33.630, -84.442},
        // Four rows for Dyess AFB: 690190 (to 1997), 720965 (2005-2023),
        // 722665 (1973-1988), 999999 (1971).
        StationCase{"Dyess by WBAN",
                    true,
                    13910,
                    {},
                    "720965",
                    "DYESS AIR FORCE BASE",
                    "TX",
                    32.433,
                    -99.850},
        StationCase{"Dyess 1973-1988 by id", false, 0, "72266513910", "722665", "ABILENE DYESS AFB",
                    "TX", 32.433, -99.850},
        // A USAF number with a letter.
        StationCase{"Atka by id", false, 0, "A0003225715", "A00032", "ATKA AIRPORT", "AK", 52.220,
                    -174.206},
        // The old Lincoln row stood elsewhere (40.851, -96.748).
        StationCase{"Lincoln by WBAN",
                    true,
                    14939,
                    {},
                    "725510",
                    "LINCOLN MUNICIPAL AIRPORT",
                    "NE",
                    40.848,
                    -96.765},
        StationCase{"Des Moines by WBAN",
                    true,
                    14933,
                    {},
                    "725460",
                    "DES MOINES INTERNATIONAL AIRPORT",
                    "IA",
                    41.534,
                    -93.653},
        // A name outside ASCII stays as NOAA writes it, in UTF-8.
        StationCase{"Utqiagvik",
                    true,
                    27516,
                    {},
                    "999999",
                    "UTQIA\xC4\xA0VIK FORMERLY BARROW 4 ENE",
                    "AK",
                    71.321,
                    -156.611},
        StationCase{"no such WBAN", true, 99999, {}, {}, {}, {}, 0, 0},
        StationCase{"WBAN 0", true, 0, {}, {}, {}, {}, 0, 0},
        StationCase{"a USAF number of another WBAN", false, 0, "72219014933", {}, {}, {}, 0, 0},
        StationCase{"ten characters", false, 0, "7221901387", {}, {}, {}, 0, 0},
        StationCase{"twelve characters", false, 0, "722190138740", {}, {}, {}, 0, 0},
        StationCase{"a letter in the WBAN", false, 0, "7221901387X", {}, {}, {}, 0, 0},
        StationCase{"a sign in the WBAN", false, 0, "722190+3874", {}, {}, {}, 0, 0},
        StationCase{"empty", false, 0, "", {}, {}, {}, 0, 0}));

// The lookups search the table by halves: it must be in order of WBAN
// number, then USAF number, with no pair twice.
TEST(StationTableTest, InOrderOfWbanThenUsafWithoutRepeats) {
  const auto rows = AllStations();
  ASSERT_GT(rows.size(), 3000u);
  const auto out_of_order = std::adjacent_find(rows.begin(), rows.end(), [](auto& a, auto& b) {
    return std::tie(a.wban, a.usaf) >= std::tie(b.wban, b.usaf);
  });
  EXPECT_EQ(out_of_order, rows.end()) << out_of_order->wban << " " << out_of_order->usaf;
  for (const Station& s : rows) {
    EXPECT_EQ(FindStationById(std::string(s.usaf) + std::to_string(s.wban + 100000).substr(1)), &s)
        << s.usaf << " " << s.wban;
  }
}

}  // namespace
}  // namespace kestrin
