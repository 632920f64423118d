// An area in one run of the built program, over the NCEI samples: the
// counties near Hartsfield-Jackson get the Atlanta sample's table, Lancaster
// County, NE gets Lincoln's, a county between them gets none and is named
// with its nearest station. Each county's files equal a single run's for
// its zone from its station's file; the area table holds every county's
// rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "geo/county_table.h"
#include "geo/geo_distance.h"
#include "geo/station_table.h"
#include "test_util.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::ReadFileBytes;
using test::RunKestrin;
using test::ScopedTempDir;
using test::SplitLines;

const fs::path kSamples = fs::path(KESTRIN_SOURCE_DIR) / "examples" / "lcd-csv";
constexpr const char* kAtlanta = "atlanta-2020-v1-partial.csv";
constexpr const char* kLincoln = "lincoln-2023-v2-partial.csv";
constexpr const char* kValdez = "valdez-2007-older-layout.csv";

// A directory of downloads (the three samples), and one for the files of
// the runs.
struct AreaDirs {
  ScopedTempDir in;
  ScopedTempDir out;
  AreaDirs() {
    for (const char* name : {kAtlanta, kLincoln, kValdez}) {
      fs::copy_file(kSamples / name, in.path() / name);
    }
  }
};

// The files a single run writes for `zone` from `csv`, into a directory of
// their own.
struct SingleRun {
  ScopedTempDir dir;
  ProgramRun run;
  SingleRun(const AreaDirs& area, const char* csv, const std::string& zone) {
    run = RunKestrin({"--lcd-csv", area.in.file(csv), "--zone", zone, "--out-dir", dir.text()});
  }
  std::string file(const char* name) const { return ReadFileBytes(dir.path() / name); }
};

// The bytes after the first line (CR LF ended) of `text`.
std::string AfterFirstLine(const std::string& text) {
  const std::size_t end = text.find("\r\n");
  return end == std::string::npos ? std::string() : text.substr(end + 2);
}

std::vector<std::string> WithoutAreaRecords(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (!line.starts_with("Area Run: ")) kept.push_back(line);
  }
  return kept;
}

// What a QA report draws from its table and month outcomes: the profile
// charts, the coverage map and the grids of the table (empty where a part
// is missing).
std::string Figures(const std::string& page) {
  std::string figures;
  const auto part = [&](const std::string& from, const std::string& to) {
    const std::size_t begin = page.find(from);
    const std::size_t end = begin == std::string::npos ? begin : page.find(to, begin);
    if (end != std::string::npos) figures += page.substr(begin, end + to.size() - begin);
  };
  part("<section id=\"profiles\">", "</section>");
  part("<figure id=\"coverage-map\">", "</figure>");
  part("<section id=\"table\">", "</section>");
  return figures;
}

const std::vector<std::string> kAtlantaZones = {"131210", "130630", "130890"};
constexpr const char* kLancaster = "311090";
constexpr const char* kBetween = "290950";  // Jackson County, MO

TEST(AreaRunTest, EachCountyGetsItsNearestStationsTable) {
  // The three Atlanta counties lie within 50 km of the airport (and Jackson
  // County, MO does not lie within 50 km of either station): what the test
  // area is made of.
  const LatLon airport = FindStationByWban(13874)->position;
  for (const std::string& zone : kAtlantaZones) {
    EXPECT_LE(DistanceToCountyKm(airport, *CountyForZone(std::stoi(zone))), 50) << zone;
  }
  EXPECT_GT(DistanceToCountyKm(airport, *CountyForZone(290950)), 50);
  EXPECT_GT(DistanceToCountyKm(LatLon{40.8508, -96.7475}, *CountyForZone(290950)), 50);

  AreaDirs area;
  const std::string zones = "131210,311090,290950,130630,130890";
  const ProgramRun run =
      RunKestrin({"--lcd-csv", area.in.text(), "--zones", zones, "--out-dir", area.out.text()});
  // Some counties got a table, one did not.
  EXPECT_EQ(run.exit_status, 6) << run.err;

  // The county between the stations: named with its nearest station and the
  // distance, no directory of its own.
  EXPECT_NE(run.err.find("kestrin: no table for 290950 = Jackson County, MO: no station within 50 "
                         "km gives a month that meets the coverage rule; the nearest is station "
                         "USW00014939 (LINCOLN AIRPORT, NE US), "),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(area.out.path() / kBetween));
  // The failed station is named, and the summary counts the counties.
  EXPECT_NE(run.err.find("kestrin: station WBAN:26442 (VALDEZ WEATHER SERVICE OFFICE AK US) gives "
                         "no month: "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("kestrin: area: 4 of 5 counties got a table; wrote "), std::string::npos);

  struct Served {
    std::string zone;
    const char* csv;
  };
  std::vector<Served> served;
  for (const std::string& zone : kAtlantaZones) served.push_back({zone, kAtlanta});
  served.push_back({kLancaster, kLincoln});
  std::string rows;
  for (const Served& s : served) {
    SCOPED_TRACE(s.zone);
    const SingleRun single(area, s.csv, s.zone);
    ASSERT_EQ(single.run.exit_status, 0) << single.run.err;
    const fs::path county = area.out.path() / s.zone;
    const std::string table = ReadFileBytes(county / "KESTRIN.Output.CSV");
    EXPECT_EQ(table, single.file("KESTRIN.Output.CSV"));
    // The log is the single run's, with the records of the choice added.
    const std::vector<std::string> log = SplitLines(ReadFileBytes(county / "KESTRIN.Logging.CSV"));
    EXPECT_EQ(WithoutAreaRecords(log), SplitLines(single.file("KESTRIN.Logging.CSV")));
    EXPECT_LT(WithoutAreaRecords(log).size(), log.size());
    // The report draws the county's own table: the counties of one station
    // share its figures, and they are those of the single run.
    const std::string figures = Figures(ReadFileBytes(county / "KESTRIN.Report.html"));
    EXPECT_NE(figures.find("<section id=\"table\">"), std::string::npos);
    EXPECT_EQ(figures, Figures(single.file("KESTRIN.Report.html")));
    rows += AfterFirstLine(table);
  }
  // Rows in the order the zones were given; the Lancaster table sits
  // between Fulton's and Clayton's.
  const std::string area_table = ReadFileBytes(area.out.path() / "KESTRIN.Area.CSV");
  const std::string fulton = ReadFileBytes(area.out.path() / "131210" / "KESTRIN.Output.CSV");
  const std::string lancaster = ReadFileBytes(area.out.path() / kLancaster / "KESTRIN.Output.CSV");
  const std::string header = fulton.substr(0, fulton.size() - AfterFirstLine(fulton).size());
  std::string ordered = header + AfterFirstLine(fulton) + AfterFirstLine(lancaster);
  for (const char* zone : {"130630", "130890"}) {
    ordered += AfterFirstLine(ReadFileBytes(area.out.path() / zone / "KESTRIN.Output.CSV"));
  }
  EXPECT_EQ(area_table, ordered);
  EXPECT_EQ(area_table.size(), header.size() + rows.size());

  const std::string area_log = ReadFileBytes(area.out.path() / "KESTRIN.Area.Logging.CSV");
  EXPECT_NE(area_log.find("No Table for Zone 290950 = Jackson County, MO"), std::string::npos);
  EXPECT_NE(area_log.find("Zone 311090 = Lancaster County, NE: table written from station "
                          "USW00014939 (LINCOLN AIRPORT, NE US)"),
            std::string::npos)
      << area_log;

  // The area's report, named by the summary: a shape and a table row for
  // each county given (the county that got none too), a link from each
  // county served to its station, and no script.
  EXPECT_NE(run.err.find("; report: " + area.out.text() + test::kSeparator + "KESTRIN.Area.html"),
            std::string::npos)
      << run.err;
  const std::string page = ReadFileBytes(area.out.path() / "KESTRIN.Area.html");
  for (const std::string zone : {"131210", "311090", "290950", "130630", "130890"}) {
    EXPECT_NE(page.find("data-zone=\"" + zone + "\""), std::string::npos) << zone;
    EXPECT_NE(page.find("<tr data-zone=\"" + zone + "\""), std::string::npos) << zone;
  }
  EXPECT_NE(page.find("<path class=\"county no-station\" data-zone=\"290950\""), std::string::npos);
  EXPECT_NE(page.find("<line class=\"link\" data-zone=\"311090\" data-station=\"USW00014939\""),
            std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(AreaRunTest, ExitStatusTellsAllFromNoneFromSome) {
  struct Case {
    std::vector<std::string> extra;
    int status;
    std::string err;  // a line the run writes on standard error
  };
  const Case cases[] = {
      {{"--zones", "131210,130630"}, 0, "kestrin: area: 2 of 2 counties got a table; wrote "},
      {{"--zones", "290950"}, 3, "kestrin: area: 0 of 1 counties got a table\n"},
      // A reach of 0 takes the stations inside each county alone.
      {{"--zones", "131210,130630", "--max-distance", "0"},
       6,
       "kestrin: area: 1 of 2 counties got a table"},
      {{"--zones", "290950", "--max-distance", "400"},
       0,
       "kestrin: area: 1 of 1 counties got a table"},
  };
  for (const Case& c : cases) {
    AreaDirs area;
    std::vector<std::string> args = {"--lcd-csv", area.in.file(kAtlanta),
                                     "--lcd-csv", area.in.file(kLincoln),
                                     "--out-dir", area.out.text()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProgramRun run = RunKestrin(args);
    EXPECT_EQ(run.exit_status, c.status) << run.err;
    EXPECT_NE(run.err.find(test::ConsoleText(c.err)), std::string::npos) << run.err;
    // No county's table, no rows in the area table (left empty, as a single
    // run leaves a table it never had); the area log says why.
    const std::string area_table = ReadFileBytes(area.out.path() / "KESTRIN.Area.CSV");
    EXPECT_EQ(area_table.empty(), c.status == 3) << area_table.size();
    EXPECT_TRUE(fs::exists(area.out.path() / "KESTRIN.Area.Logging.CSV"));
  }
}

TEST(AreaRunTest, RefusesBadZonesStatesAndDirectoriesTouchingNothing) {
  AreaDirs area;
  ScopedTempDir empty;
  const std::string zone_file = area.out.file("area.txt");
  {
    std::FILE* f = std::fopen(zone_file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("# the test area\n131210\n130630 # Clayton\n131210\n", f);
    std::fclose(f);
  }
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string in = area.in.text();
  const Case cases[] = {
      {{"--lcd-csv", in, "--zones", "131210,13063"},
       "kestrin: --zones: '13063' is not a zone of six digits (a county's FIPS code followed by "
       "0, as 131210)\n"},
      {{"--lcd-csv", in, "--zones", "131210,999990"}, "kestrin: --zones: 999990 names no county\n"},
      {{"--lcd-csv", in, "--zones", "131210,130630,131210"},
       "kestrin: --zones: 131210 is given twice (Fulton County, GA)\n"},
      {{"--lcd-csv", in, "--zones", zone_file},
       "kestrin: --zones file " + zone_file +
           " line 4: 131210 is given twice (Fulton County, GA)\n"},
      {{"--lcd-csv", in, "--zones", area.out.file("none.txt")},
       "kestrin: --zones: " + area.out.file("none.txt") +
           " is neither a list of zones (131210,130630) nor a file of zones\n"},
      {{"--lcd-csv", in, "--state", "QQ"},
       "kestrin: --state: 'QQ' is no state's two-letter postal code (GA, NE, DC); try 'kestrin "
       "--help'\n"},
      {{"--lcd-csv", empty.text(), "--state", "NE", "--out-dir", area.out.text()},
       "kestrin: no .csv file in " + empty.text() +
           "; --lcd-csv DIR reads every .csv file of the directory\n"},
  };
  const auto before_in = test::Snapshot(area.in.path());
  const auto before_out = test::Snapshot(area.out.path());
  for (const Case& c : cases) {
    const ProgramRun run = RunKestrin(c.args);
    EXPECT_EQ(run.exit_status, 2) << c.err;
    EXPECT_EQ(run.err, test::ConsoleText(c.err));
    EXPECT_EQ(test::Snapshot(area.in.path()), before_in) << c.err;
    EXPECT_EQ(test::Snapshot(area.out.path()), before_out) << c.err;
  }
}

TEST(AreaRunTest, FilesOfOneStationArePooledAsASingleRunPoolsThem) {
  // The Atlanta sample in two files (the header row in each), listed with
  // the Lincoln sample between them: the files are told apart by their
  // station, and Fulton County's table, log and report figures are those of
  // a single run of both parts.
  AreaDirs area;
  fs::remove(area.in.path() / kAtlanta);
  fs::remove(area.in.path() / kValdez);
  fs::rename(area.in.path() / kLincoln, area.in.path() / "b-lincoln.csv");
  const std::vector<std::string> lines = SplitLines(ReadFileBytes(kSamples / kAtlanta), "\n");
  ASSERT_GT(lines.size(), 100u);
  const std::size_t half = lines.size() / 2;
  std::string first = lines[0] + "\n";
  std::string second = lines[0] + "\n";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    (i < half ? first : second) += lines[i] + "\n";
  }
  test::WriteFileBytes(area.in.path() / "a-atlanta.csv", first);
  test::WriteFileBytes(area.in.path() / "c-atlanta.csv", second);

  const ProgramRun run = RunKestrin(
      {"--lcd-csv", area.in.text(), "--zones", "131210,311090", "--out-dir", area.out.text()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ScopedTempDir single_dir;
  const ProgramRun single = RunKestrin({"--lcd-csv", area.in.file("a-atlanta.csv"), "--lcd-csv",
                                        area.in.file("c-atlanta.csv"), "--zone", "131210",
                                        "--out-dir", single_dir.text()});
  ASSERT_EQ(single.exit_status, 0) << single.err;
  const fs::path county = area.out.path() / "131210";
  EXPECT_EQ(ReadFileBytes(county / "KESTRIN.Output.CSV"),
            ReadFileBytes(single_dir.path() / "KESTRIN.Output.CSV"));
  EXPECT_EQ(WithoutAreaRecords(SplitLines(ReadFileBytes(county / "KESTRIN.Logging.CSV"))),
            SplitLines(ReadFileBytes(single_dir.path() / "KESTRIN.Logging.CSV")));
  EXPECT_EQ(Figures(ReadFileBytes(county / "KESTRIN.Report.html")),
            Figures(ReadFileBytes(single_dir.path() / "KESTRIN.Report.html")));
  // Two stations, the Atlanta one with both its files.
  const std::string area_log = ReadFileBytes(area.out.path() / "KESTRIN.Area.Logging.CSV");
  EXPECT_NE(area_log.find("Area Run: 2 Counties, 2 Stations, Within 50 km"), std::string::npos)
      << area_log;
  EXPECT_NE(area_log.find("; Files " + area.in.file("a-atlanta.csv") + ", " +
                          area.in.file("c-atlanta.csv") + "; Months Written: 01"),
            std::string::npos)
      << area_log;
}

TEST(AreaRunTest, TheReadingOptionsApplyToEveryStation) {
  // Each county's outcome is that of a single run of its station's file with
  // the same option: the same table, or none where that run is abandoned.
  struct Case {
    std::vector<std::string> option;
    int status;
  };
  const Case cases[] = {
      // The Atlanta sample's February meets a coverage of 70 %, not 75 %.
      {{"--min-coverage", "70"}, 0},
      {{"--fill-gaps", "3"}, 0},
      // Units that contradict one station's file abandon that station alone.
      {{"--units", "C"}, 6},
      {{"--units", "F"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option[0] + " " + c.option[1]);
    AreaDirs area;
    std::vector<std::string> args = {
        "--lcd-csv", area.in.file(kAtlanta), "--lcd-csv", area.in.file(kLincoln),
        "--zones",   "131210,311090",        "--out-dir", area.out.text()};
    args.insert(args.end(), c.option.begin(), c.option.end());
    const ProgramRun run = RunKestrin(args);
    EXPECT_EQ(run.exit_status, c.status) << run.err;
    for (const auto& [zone, csv] : {std::pair{"131210", kAtlanta}, std::pair{"311090", kLincoln}}) {
      SCOPED_TRACE(zone);
      ScopedTempDir dir;
      std::vector<std::string> single = {"--lcd-csv", area.in.file(csv), "--zone",
                                         zone,        "--out-dir",       dir.text()};
      single.insert(single.end(), c.option.begin(), c.option.end());
      const ProgramRun alone = RunKestrin(single);
      const fs::path table = area.out.path() / zone / "KESTRIN.Output.CSV";
      if (alone.exit_status == 0) {
        EXPECT_EQ(ReadFileBytes(table), ReadFileBytes(dir.path() / "KESTRIN.Output.CSV"));
      } else {
        EXPECT_EQ(alone.exit_status, 3) << alone.err;
        EXPECT_FALSE(fs::exists(table));
        EXPECT_NE(run.err.find("kestrin: no table for " + std::string(zone)), std::string::npos)
            << run.err;
      }
    }
  }
  // The option changes what is written: February from the Atlanta sample.
  AreaDirs area;
  const ProgramRun run = RunKestrin({"--lcd-csv", area.in.file(kAtlanta), "--zones", "131210",
                                     "--min-coverage", "70", "--out-dir", area.out.text()});
  EXPECT_NE(run.err.find("months filled: 01 02;"), std::string::npos) << run.err;
}

// A second station at the centre of Lancaster County whose file is the
// Lincoln sample without its January: the county's station (the nearer to
// the centre of two inside), with January taken from the Lincoln airport.
// The months are the sample's, so the table is the Lincoln run's.
// Adds to `area` a station at the centre of Lancaster County, NE
// (USW00099998, TEST STATION) whose file is the Lincoln sample without
// January, and leaves out the Valdez sample.
void AddStationWithoutJanuary(const AreaDirs& area) {
  fs::remove(area.in.path() / kValdez);
  const LatLon centre = CountyForZone(311090)->centre;
  char at[64];
  std::snprintf(at, sizeof at, ",%.4f,%.4f,", centre.lat, centre.lon);
  std::string derived;
  for (const std::string& line : SplitLines(ReadFileBytes(kSamples / kLincoln), "\n")) {
    if (line.find(",2023-01-") != std::string::npos) continue;
    std::string row = line;
    if (row.starts_with("USW00014939,")) {
      row.replace(0, 11, "USW00099998");
      const std::size_t place = row.find(",40.8508,-96.7475,");
      ASSERT_NE(place, std::string::npos) << row;
      row.replace(place, 18, at);
      const std::size_t name = row.find("\"LINCOLN AIRPORT, NE US\"");
      ASSERT_NE(name, std::string::npos) << row;
      row.replace(name, 24, "\"TEST STATION, NE US\"");
    }
    derived += row + "\n";
  }
  test::WriteFileBytes(area.in.path() / "test-station.csv", derived);
}

TEST(AreaRunTest, AMonthTheNearestLacksComesFromTheNextAndIsNamed) {
  AreaDirs area;
  AddStationWithoutJanuary(area);
  const ProgramRun run = RunKestrin(
      {"--lcd-csv", area.in.text(), "--zones", kLancaster, "--out-dir", area.out.text()});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const std::string warning =
      "month 01 is taken from station USW00014939 (LINCOLN AIRPORT, NE US), 0.0 km (0.0 mi) from "
      "Lancaster County, NE: station USW00099998 (TEST STATION, NE US) does not write it";
  EXPECT_NE(run.err.find(test::ConsoleText("kestrin: warning: " + warning + "\n")),
            std::string::npos)
      << run.err;
  const fs::path county = area.out.path() / kLancaster;
  EXPECT_NE(ReadFileBytes(county / "KESTRIN.Logging.CSV").find("Warning: " + warning),
            std::string::npos);
  EXPECT_NE(ReadFileBytes(county / "KESTRIN.Report.html").find("month 01 is taken from station"),
            std::string::npos);
  EXPECT_NE(ReadFileBytes(area.out.path() / "KESTRIN.Area.Logging.CSV")
                .find("Zone 311090 = Lancaster County, NE: table written from station "
                      "USW00099998 (TEST STATION, NE US); months 01 from USW00014939"),
            std::string::npos);
  const SingleRun lincoln(area, kLincoln, kLancaster);
  ASSERT_EQ(lincoln.run.exit_status, 0) << lincoln.run.err;
  EXPECT_EQ(ReadFileBytes(county / "KESTRIN.Output.CSV"), lincoln.file("KESTRIN.Output.CSV"));
  EXPECT_EQ(Figures(ReadFileBytes(county / "KESTRIN.Report.html")),
            Figures(lincoln.file("KESTRIN.Report.html")));
}

TEST(AreaRunTest, CountiesOfOneStationWithOtherMonthsDrawTheirOwnTables) {
  // Gage County, NE lies south of Lancaster County: within reach of the test
  // station at Lancaster's centre but not of the Lincoln airport, so it gets
  // no January, where Lancaster takes Lincoln's. Both are served by the test
  // station; each report draws its county's own table.
  AreaDirs area;
  AddStationWithoutJanuary(area);
  const char* gage = "310670";
  const double to_test = DistanceToCountyKm(CountyForZone(311090)->centre, *CountyForZone(310670));
  const double to_lincoln = DistanceToCountyKm(LatLon{40.8508, -96.7475}, *CountyForZone(310670));
  ASSERT_LT(to_test + 2, to_lincoln);
  const std::string reach = std::to_string((to_test + to_lincoln) / 2);
  const ProgramRun run =
      RunKestrin({"--lcd-csv", area.in.text(), "--zones", std::string(kLancaster) + "," + gage,
                  "--max-distance", reach, "--out-dir", area.out.text()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string area_log = ReadFileBytes(area.out.path() / "KESTRIN.Area.Logging.CSV");
  EXPECT_NE(area_log.find("Zone 310670 = Gage County, NE: table written from station USW00099998 "
                          "(TEST STATION, NE US); months missing: 01 03"),
            std::string::npos)
      << area_log;

  struct Case {
    const char* zone;
    const char* csv;  // the single run that writes the same table
  };
  for (const Case& c : {Case{kLancaster, kLincoln}, Case{gage, "test-station.csv"}}) {
    SCOPED_TRACE(c.zone);
    const SingleRun single(area, c.csv, c.zone);
    ASSERT_EQ(single.run.exit_status, 0) << single.run.err;
    const fs::path county = area.out.path() / c.zone;
    EXPECT_EQ(ReadFileBytes(county / "KESTRIN.Output.CSV"), single.file("KESTRIN.Output.CSV"));
    EXPECT_EQ(Figures(ReadFileBytes(county / "KESTRIN.Report.html")),
              Figures(single.file("KESTRIN.Report.html")));
  }
}

}  // namespace
}  // namespace kestrin
