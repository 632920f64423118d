// What an area run decided, as the record that its area report is made
// from, and the file of that report put in place with the area table.
#include "app/area_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/exit_status.h"
#include "run/run_place.h"
#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(KESTRIN_SOURCE_DIR) / "examples" / "lcd-csv";

// Writes a one-line file named KESTRIN.Area.html from the record it is
// given, and keeps the record; or fails as a device would.
class RecordingCompletion final : public AreaCompletion {
 public:
  bool fail = false;
  AreaOutcome seen;
  int calls = 0;

  Status AreaWritten(const AreaOutcome& outcome, const std::string& out_dir,
                     OutputFile& file) override {
    ++calls;
    seen = outcome;
    if (fail) return Status::IoError(out_dir + "KESTRIN.Area.html", "cannot write", "disk full");
    Status s = file.open_for_replacing(out_dir + "KESTRIN.Area.html", "KESTRIN.Area.html");
    if (s.ok()) s = file.write_line(std::to_string(outcome.counties.size()) + " counties");
    return s;
  }
  std::string FileName() const override { return "KESTRIN.Area.html"; }
};

struct AreaRun {
  test::ScopedTempDir in;
  test::ScopedTempDir out;
  int status = -1;
  std::string err;
  AreaOutcome decided;

  AreaRun(const std::string& zones, AreaCompletion* completion) {
    for (const char* name : {"atlanta-2020-v1-partial.csv", "lincoln-2023-v2-partial.csv"}) {
      fs::copy_file(kSamples / name, in.path() / name);
    }
    const std::string in_dir = in.text();
    const std::string out_dir = out.text();
    const std::vector<std::string_view> args = {"--lcd-csv", in_dir,      "--zones",
                                                zones,       "--out-dir", out_dir};
    test::CapturedConsole console;
    test::CapturedStream stream;
    status = RunAreaBatch(ParseCommandLine(args), SystemFileSystem(), console.console, stream.get(),
                          &decided, completion);
    err = stream.text();
  }
};

TEST(AreaOutcomeTest, NamesEachCountysStationsMonthsAndOutcome) {
  RecordingCompletion completion;
  const AreaRun run("131210,290950,311090", &completion);
  ASSERT_EQ(run.status, kExitAreaPartial) << run.err;
  const AreaOutcome& a = run.decided;
  EXPECT_EQ(a.max_distance_km, 50);

  // The stations, in the order their files were listed.
  ASSERT_EQ(a.stations.size(), 2u);
  EXPECT_EQ(a.stations[0].id, "72219013874");
  EXPECT_EQ(a.stations[0].name, "HARTSFIELD-JACKSON ATLANTA INTL AP");
  EXPECT_EQ(a.stations[1].id, "USW00014939");
  EXPECT_EQ(a.stations[1].name, "LINCOLN AIRPORT, NE US");
  EXPECT_EQ(a.stations[1].files,
            std::vector<std::string>{run.in.file("lincoln-2023-v2-partial.csv")});
  for (const AreaStationOutcome& s : a.stations) {
    EXPECT_TRUE(s.placed) << s.id;
    EXPECT_TRUE(s.pressure.available) << s.id;
    EXPECT_EQ(s.failure, "") << s.id;
  }
  EXPECT_NEAR(a.stations[1].position.lat, 40.8508, 1e-9);
  EXPECT_NEAR(a.stations[1].position.lon, -96.7475, 1e-9);
  // The single runs' summaries give these figures.
  EXPECT_EQ(PressureText(a.stations[0].pressure.mean_inhg), "29.05 inHg");
  EXPECT_EQ(PressureText(a.stations[1].pressure.mean_inhg), "28.77 inHg");

  struct Want {
    std::string zone;
    int fips;
    int station;
    int nearest;
    std::string distance;
    std::vector<int> months;  // the station of January, February, ...; the rest none
    bool written;
    std::string outcome;
  };
  const Want want[] = {
      {"131210",
       13121,
       0,
       0,
       "1.5 km (0.9 mi)",
       {0},
       true,
       "table written from station 72219013874 (HARTSFIELD-JACKSON ATLANTA INTL AP); months "
       "missing: 02 03 04 05 06 07 08 09 10 11 12"},
      {"290950",
       29095,
       -1,
       1,
       "265.5 km (165.0 mi)",
       {},
       false,
       "no table: no station within 50 km gives a month that meets the coverage rule; the nearest "
       "is station USW00014939 (LINCOLN AIRPORT, NE US), 265.5 km (165.0 mi) away"},
      {"311090",
       31109,
       1,
       1,
       "0.0 km (0.0 mi)",
       {1, 1},
       true,
       "table written from station USW00014939 (LINCOLN AIRPORT, NE US); months missing: 03 04 05 "
       "06 07 08 09 10 11 12"},
  };
  ASSERT_EQ(a.counties.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const AreaCountyOutcome& c = a.counties[i];
    const Want& w = want[i];
    SCOPED_TRACE(w.zone);
    EXPECT_EQ(c.zone_text, w.zone);
    EXPECT_EQ(c.county, FindCounty(w.fips));
    EXPECT_EQ(c.station, w.station);
    EXPECT_EQ(c.nearest, w.nearest);
    EXPECT_EQ(DistanceText(c.distance_km), w.distance);
    for (int m = 1; m <= kMonths; ++m) {
      const std::size_t at = static_cast<std::size_t>(m - 1);
      EXPECT_EQ(c.month_station[at], at < w.months.size() ? w.months[at] : -1) << m;
    }
    EXPECT_EQ(c.written, w.written);
    EXPECT_EQ(c.pressure.available, w.written);
    EXPECT_EQ(c.outcome, w.outcome);
  }

  // The area report gets the same record, and is put in place beside the
  // area table.
  EXPECT_EQ(completion.calls, 1);
  EXPECT_EQ(completion.seen.counties.size(), 3u);
  EXPECT_EQ(test::ReadFileBytes(run.out.path() / "KESTRIN.Area.html"), "3 counties\r\n");
  EXPECT_FALSE(test::ReadFileBytes(run.out.path() / "KESTRIN.Area.CSV").empty());
}

TEST(AreaOutcomeTest, AReportThatCannotBeWrittenKeepsTheAreaFilesOut) {
  RecordingCompletion completion;
  completion.fail = true;
  const AreaRun run("131210", &completion);
  EXPECT_EQ(run.status, kExitFatal);
  EXPECT_NE(run.err.find("kestrin: fatal I/O error: " + run.out.text()), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("KESTRIN.Area.html: cannot write: disk full"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(run.out.path() / "KESTRIN.Area.html"));
  // Neither the area table's rows nor the area log are put in place.
  for (const char* name : {"KESTRIN.Area.CSV", "KESTRIN.Area.Logging.CSV"}) {
    const fs::path path = run.out.path() / name;
    EXPECT_EQ(fs::exists(path) ? test::ReadFileBytes(path) : std::string(), "") << name;
  }
}

}  // namespace
}  // namespace kestrin
