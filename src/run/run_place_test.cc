#include "run/run_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geo/geo_distance.h"

namespace kestrin {
namespace {

InputDescription Described(std::string id, std::string lat = {}, std::string lon = {}) {
  InputDescription d;
  d.station_id = std::move(id);
  d.latitude = std::move(lat);
  d.longitude = std::move(lon);
  d.position_from = "the file";
  d.pressure.not_available = "none here";
  return d;
}

struct SourceCase {
  const char* name;
  InputDescription input;
  std::int32_t zone;
  bool placed;
  const char* source;          // where the position came from
  const char* station_county;  // "" when none
};

// Where the position comes from, and which county it falls in.
TEST(PlaceRunTest, PositionFromTheFileOrTheStationHistory) {
  const std::vector<SourceCase> cases = {
      {"both numbers in the file", Described("X", "40.8508", "-96.7475"), 311090, true, "the file",
       "Lancaster County, NE"},
      {"first CSV version: USAF + WBAN", Described("72219013874"), 131210, true,
       "NOAA station history", "Clayton County, GA"},
      {"ASCII: the WBAN number", Described("14933"), 191530, true, "NOAA station history",
       "Polk County, IA"},
      {"version 2 without position: WBAN of the GHCN id", Described("USW00014933"), 191530, true,
       "NOAA station history", "Polk County, IA"},
      {"older layout without position", Described("WBAN:14933"), 191530, true,
       "NOAA station history", "Polk County, IA"},
      {"the file wins over the history", Described("14933", "33.63", "-84.44"), 191530, true,
       "the file", "Clayton County, GA"},
      {"a latitude that is no number", Described("14933", "M", "-93.65"), 191530, true,
       "NOAA station history", "Polk County, IA"},
      {"a latitude out of range", Described("14933", "141.5", "-93.65"), 191530, true,
       "NOAA station history", "Polk County, IA"},
      {"unknown 11 digits, no position", Described("99999999999"), 191530, false, "", ""},
      {"no identifier at all", Described(""), 191530, false, "", ""},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunPlace p = PlaceRun(c.zone, c.input);
    EXPECT_TRUE(p.known);
    EXPECT_EQ(p.station_placed, c.placed);
    EXPECT_EQ(p.position_source, c.source);
    EXPECT_EQ(p.station_county ? CountyDisplayName(*p.station_county) : "", c.station_county);
  }
}

struct WarningCase {
  const char* name;
  InputDescription input;
  std::int32_t zone;
  double min_km;  // the distance lies in [min_km, max_km]
  double max_km;
  std::vector<std::string> warnings;  // how each starts
};

TEST(PlaceRunTest, WarnsOfAFarStationAnotherStateNoCountyAndAnOddPressure) {
  InputDescription low = Described("14933");
  low.pressure = {true, 19.99, 10, 0, {}};
  InputDescription high = Described("14933");
  high.pressure = {true, 33.01, 10, 0, {}};
  InputDescription normal = Described("14933");
  normal.pressure = {true, 28.99, 10, 0, {}};
  const std::vector<WarningCase> cases = {
      {"inside", normal, 191530, 0, 0, {}},
      // Dallas County borders Polk County on the west: near, no warning.
      {"a neighbour, near", Described("14933"), 190490, 0.5, kFarStationKm, {}},
      // Scott County (Davenport) lies on the other side of Iowa.
      {"far in the same state",
       Described("14933"),
       191630,
       200,
       400,
       {"station 14933 (DES MOINES INTERNATIONAL AIRPORT) lies 2"}},
      {"another state",
       Described("72219013874"),
       191530,
       1000,
       1200,
       {"station 72219013874 (HARTSFIELD-JACKSON ATLANTA INTL AP) lies 1"}},
      // Omaha's airport lies in Nebraska, across the Missouri from
      // Pottawattamie County, Iowa: near, but in another state.
      {"another state, near",
       Described("14942"),
       191550,
       0.1,
       10,
       {"station 14942 (EPPLEY AIRFIELD AIRPORT) lies 0"}},
      {"a zone that names no county",
       Described("14933"),
       191540,
       0,
       0,
       {"zone 191540 names no county"}},
      // The MOVES import warning speaks of a zone that does not end in 0.
      {"a zone that does not end in 0", Described("14933"), 191531, 0, 0, {}},
      {"no county and unplaced", Described(""), 999990, 0, 0, {"zone 999990 names no county"}},
      {"unplaced: said once, no warning", Described("99999999999"), 191530, 0, 0, {}},
      {"pressure too low", low, 191530, 0, 0, {"mean station pressure 19.99 inHg is outside"}},
      {"pressure too high", high, 191530, 0, 0, {"mean station pressure 33.01 inHg is outside"}},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunPlace p = PlaceRun(c.zone, c.input);
    EXPECT_GE(p.distance_km, c.min_km);
    EXPECT_LE(p.distance_km, c.max_km);
    const std::vector<std::string> warnings = PlaceWarnings(p);
    ASSERT_EQ(warnings.size(), c.warnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_TRUE(warnings[i].starts_with(c.warnings[i])) << warnings[i];
    }
    // Each warning is also a record of the log.
    const std::vector<std::string> records = PlaceLogRecords(p);
    ASSERT_EQ(records.size(), 3 + warnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      EXPECT_EQ(records[3 + i], "Warning: " + warnings[i]);
    }
  }
}

TEST(PlaceRunTest, RecordsAndSummaryInWords) {
  InputDescription d = Described("14933");
  d.station_name = "DES MOINES IA";
  d.pressure = {true, 28.987, 8000, 3, {}};
  RunPlace p = PlaceRun(191630, d);
  const std::string km = DistanceText(p.distance_km);
  EXPECT_EQ(PlaceLogRecords(p),
            (std::vector<std::string>{
                "Zone 191630 = Scott County, IA",
                "Station 14933 (DES MOINES IA) at 41.5340, -93.6530 (NOAA station history), in "
                "Polk County, IA; " +
                    km + " from Scott County, IA",
                "Station Pressure: 28.99 inHg, mean of 8000 FM-15 Reports, 3 Suspect Left Out",
                "Warning: station 14933 (DES MOINES IA) lies " + km +
                    " outside Scott County, IA, in Polk County, IA: is zone 191630 right?"}));
  EXPECT_EQ(PlaceSummaryText(p),
            "; zone 191630 = Scott County, IA; station " + km +
                " from the county; station pressure 28.99 inHg (8000 reports)");
  // The zone keeps its leading zero.
  p = PlaceRun(10010, Described(""));
  EXPECT_EQ(ZoneWithCounty(p), "010010 = Autauga County, AL");
  EXPECT_EQ(PlaceSummaryText(p), "; zone 010010 = Autauga County, AL; station cannot be placed");
  EXPECT_EQ(PlaceLogRecords(p)[1],
            "Station: cannot be placed; the input gives no position and NOAA station history "
            "has no such station");
  EXPECT_EQ(DistanceText(16.09344), "16.1 km (10.0 mi)");
  EXPECT_EQ(PressureText(29.995), "30.00 inHg");
}

}  // namespace
}  // namespace kestrin
