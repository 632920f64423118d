// A county's input in an area run: its months put together from the
// stations the choice gave them, with the records of the county's own
// station and of the choice.
#include "run/area_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "geo/geo_distance.h"

namespace kestrin {
namespace {

// Says every report as one line.
class LinesReporter final : public LcdInputReporter {
 public:
  std::vector<std::string> lines;

  Status Record(std::string_view line) override { return Add("Record " + std::string(line)); }
  Status FreeFormRecord(std::string_view text) override {
    return Add("FreeForm " + std::string(text));
  }
  Status MonthLeftOut(int month, const MonthOutcome& outcome) override {
    return Add("MonthLeftOut " + std::to_string(month) + " state " +
               std::to_string(static_cast<int>(outcome.state)));
  }
  Status ValueFilled(const FilledValue& value, const MonthOutcome& outcome) override {
    return Add("ValueFilled " + std::to_string(value.month) + " hour " +
               std::to_string(value.hour) + " reports " + std::to_string(outcome.reports));
  }
  Status Warning(std::string_view text) override { return Add("Warning " + std::string(text)); }
  Status Failed(const RunFailure& failure) override { return Add("Failed " + failure.summary); }

 private:
  Status Add(std::string line) {
    lines.push_back(std::move(line));
    return Status::Ok();
  }
};

constexpr int kFulton = 13121;

std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// A station read at `east` km east of Fulton County's centre whose months
// `written` are written, each hour h of month m holding m * 100 + h degrees.
StationRead MakeRead(const std::string& id, double east, std::vector<int> written) {
  StationRead r;
  r.paths = {id + ".csv"};
  r.status = Status::Ok();
  r.description.station_id = id;
  r.description.station_name = "STATION " + id;
  const LatLon c = FindCounty(kFulton)->centre;
  r.description.latitude = Degrees(c.lat);
  r.description.longitude = Degrees(c.lon + east / 92.6);  // about 92.6 km a degree there
  r.description.source = id + ".csv (degrees F)";
  r.place = PlaceRun(0, r.description);
  for (const int m : written) {
    for (int h = 1; h <= kHoursPerDay; ++h) {
      r.table.row(m, h) = {m, 0, h, static_cast<float>(m * 100 + h), 50};
    }
    r.months.month(m).state = MonthOutcome::State::kWritten;
    r.months.month(m).reports = 1000 * m;
  }
  return r;
}

ReadRecord Text(ReadRecord::Kind kind, std::string text) {
  ReadRecord r;
  r.kind = kind;
  r.text = std::move(text);
  return r;
}

ReadRecord Filled(int month, int hour, std::int64_t reports) {
  ReadRecord r;
  r.kind = ReadRecord::Kind::kValueFilled;
  r.value.month = month;
  r.value.hour = hour;
  r.outcome.reports = reports;
  return r;
}

TEST(AreaCountyInputTest, PutsTheMonthsTogetherFromTheirStations) {
  std::vector<StationRead> reads;
  // The county's own station: January written, February short.
  reads.push_back(MakeRead("OWN", 0, {1}));
  reads[0].months.month(2).state = MonthOutcome::State::kShort;
  reads[0].records = {Text(ReadRecord::Kind::kRecord, "Reading File: own.csv"),
                      Text(ReadRecord::Kind::kFreeForm, "free text"),
                      Filled(1, 3, 1000),
                      {},
                      Text(ReadRecord::Kind::kWarning, "a warning")};
  reads[0].records[3].kind = ReadRecord::Kind::kMonthLeftOut;
  reads[0].records[3].month = 2;
  reads[0].records[3].outcome.state = MonthOutcome::State::kShort;
  // Farther: January (not taken, the own station has it), February, March.
  reads.push_back(MakeRead("NEXT", 40, {1, 2, 3}));
  reads[1].records = {Text(ReadRecord::Kind::kRecord, "Reading File: next.csv"), Filled(1, 4, 1000),
                      Filled(2, 5, 2000), Filled(3, 7, 3000)};
  std::vector<AreaStation> stations = {AreaStationOf(reads[0]), AreaStationOf(reads[1])};
  const County* const counties[] = {FindCounty(kFulton)};
  const CountyPlan plan = PlanArea(counties, stations, 50)[0];
  ASSERT_EQ(plan.station, 0);

  AreaCountyInput input(plan, reads, 50);
  MonthHourTable table;
  SetZone(table, 131210);
  MonthOutcomes months;
  LinesReporter reporter;
  ASSERT_TRUE(input.Fill(table, months, reporter).ok());

  for (int m = 1; m <= kMonths; ++m) {
    for (int h = 1; h <= kHoursPerDay; ++h) {
      const MonthHourRow& row = table.row(m, h);
      EXPECT_EQ(row.zone_id, 131210);
      const bool written = m <= 3;
      EXPECT_EQ(row.month_id, written ? m : 0) << m << " " << h;
      EXPECT_EQ(row.hour_id, written ? h : 0) << m << " " << h;
      EXPECT_EQ(row.temperature, written ? static_cast<float>(m * 100 + h) : 0) << m;
    }
  }
  EXPECT_EQ(months.month(1).reports, 1000);  // the own station's January
  EXPECT_EQ(months.month(2).state, MonthOutcome::State::kWritten);
  EXPECT_EQ(months.month(2).reports, 2000);
  EXPECT_EQ(months.month(3).reports, 3000);
  EXPECT_EQ(months.month(4).state, MonthOutcome::State::kNoData);

  const double next_km = DistanceToCountyKm(reads[1].place.station, *counties[0]);
  char distance[64];
  std::snprintf(distance, sizeof distance, "%.1f km (%.1f mi)", next_km, next_km / 1.609344);
  std::vector<std::string> want = {
      "Record Reading File: own.csv",
      "FreeForm free text",
      "ValueFilled 1 hour 3 reports 1000",
      "MonthLeftOut 2 state 2",
      "Warning a warning",
      // Only the values filled in the months taken from the next station.
      "ValueFilled 2 hour 5 reports 2000",
      "ValueFilled 3 hour 7 reports 3000",
      "Record Area Run: Fulton County, GA Served by station OWN (STATION OWN), 0.0 km (0.0 mi) "
      "from the County, the Nearest Within 50 km Whose Months Meet the Coverage Rule",
      "Record Area Run: Months 04 05 06 07 08 09 10 11 12 Left Out: No Station Within 50 km "
      "Gives Them",
      "Warning month 02 is taken from station NEXT (STATION NEXT), " + std::string(distance) +
          " from Fulton County, GA: station OWN (STATION OWN) does not write it",
      "Warning month 03 is taken from station NEXT (STATION NEXT), " + std::string(distance) +
          " from Fulton County, GA: station OWN (STATION OWN) does not write it",
  };
  EXPECT_EQ(reporter.lines, want);
  EXPECT_EQ(input.Describe().station_id, "OWN");
}

TEST(AreaCountyInputTest, AStationThatFailedMeetsNoMonth) {
  StationRead failed = MakeRead("BAD", 0, {1, 2});
  failed.status = Status::Abandoned();
  const AreaStation s = AreaStationOf(failed);
  EXPECT_TRUE(s.placed);
  for (const bool meets : s.months_meet) EXPECT_FALSE(meets);
  const AreaStation good = AreaStationOf(MakeRead("GOOD", 0, {1, 2}));
  EXPECT_TRUE(good.months_meet[0]);
  EXPECT_TRUE(good.months_meet[1]);
  EXPECT_FALSE(good.months_meet[2]);
}

}  // namespace
}  // namespace kestrin
