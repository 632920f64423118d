// The zone's county, the station set against it and the mean station
// pressure, as a whole run of the built program shows them: the summary on
// standard error, the records of the log and the place section of the QA
// report. The pressures are checked against a mean computed here from the
// sample itself, by a reading of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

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
const fs::path kExampleYear = fs::path(KESTRIN_SOURCE_DIR) / "examples" / "lcd";

// Runs the program over a copy of a sample CSV file (`csv` set; its text
// passed through `edit` where given) or of the example year's directory,
// for `zone`.
struct PlacedRun {
  ProgramRun run;
  std::vector<std::string> log;
  std::string report;
  std::vector<std::string> output;  // the lines of KESTRIN.Output.CSV
};

PlacedRun RunFor(const std::string& csv, const std::string& zone,
                 const std::function<std::string(const std::string&)>& edit = {}) {
  ScopedTempDir dir;
  std::vector<std::string> args;
  if (!csv.empty()) {
    if (edit) {
      test::WriteFileBytes(dir.path() / csv, edit(ReadFileBytes(kSamples / csv)));
    } else {
      fs::copy_file(kSamples / csv, dir.path() / csv);
    }
    args = {"--lcd-csv", dir.file(csv), "--zone", zone};
  } else {
    for (const fs::directory_entry& e : fs::directory_iterator(kExampleYear)) {
      fs::copy_file(e.path(), dir.path() / e.path().filename());
    }
    args = {"--lcd-dir", dir.text(), "--zone", zone};
  }
  PlacedRun r;
  r.run = RunKestrin(args);
  r.log = SplitLines(ReadFileBytes(dir.file("KESTRIN.Logging.CSV")));
  // A run that writes no table writes no report either.
  if (fs::exists(dir.path() / "KESTRIN.Report.html")) {
    r.report = ReadFileBytes(dir.file("KESTRIN.Report.html"));
  }
  if (fs::exists(dir.path() / "KESTRIN.Output.CSV")) {
    r.output = SplitLines(ReadFileBytes(dir.file("KESTRIN.Output.CSV")));
  }
  return r;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct PlaceCase {
  std::string name;
  std::string csv;  // empty: the example year (LCD ASCII files)
  std::string zone;
  std::string county;   // what the summary and the log name for the zone
  std::string station;  // the log's station record, whole
  // Whether the run writes a table: the Valdez sample's two FM-15 reports
  // fill no month, and a run abandoned for its data has no report and a
  // summary of one line, but its log places the station all the same.
  bool completes = true;
};

class PlaceRunTest : public ::testing::TestWithParam<PlaceCase> {};

// Each bundled input lies in the county it is converted for: the zone
// names it, and the distance is 0 everywhere it is shown, with no warning
// of the place (the Valdez sample's too few reports leave its units
// unchecked, which is warned of).
TEST_P(PlaceRunTest, TheZoneNamesTheCountyTheStationLiesIn) {
  const PlaceCase& c = GetParam();
  const PlacedRun r = RunFor(c.csv, c.zone);
  EXPECT_TRUE(HasLine(r.log, "Zone " + c.zone + " = " + c.county));
  EXPECT_TRUE(HasLine(r.log, c.station)) << r.log.size();
  for (const std::string& line : r.log) {
    EXPECT_FALSE(line.starts_with("Warning:") &&
                 !line.starts_with("Warning: the temperature units could not be checked"))
        << line;
  }
  EXPECT_FALSE(Contains(r.run.err, "warning: station")) << r.run.err;
  EXPECT_FALSE(Contains(r.run.err, "warning: zone")) << r.run.err;
  if (!c.completes) {
    EXPECT_EQ(r.run.exit_status, 3) << r.run.err;
    EXPECT_TRUE(r.report.empty());
    return;
  }
  ASSERT_EQ(r.run.exit_status, 0) << r.run.err;
  EXPECT_TRUE(Contains(r.run.err, "; zone " + c.zone + " = " + c.county +
                                      "; station 0.0 km (0.0 mi) from the county"))
      << r.run.err;
  EXPECT_TRUE(Contains(r.report, "<figure id=\"place-map\">"));
  EXPECT_TRUE(
      Contains(r.report, "<tr><th>County</th><td>" + c.zone + " = " + c.county + "</td></tr>"));
  EXPECT_TRUE(Contains(r.report,
                       "<tr><th>Distance to the county</th><td>0.0 km (0.0 mi): "
                       "inside the county</td></tr>"));
  // The map: the county filled, its neighbours, the station's dot; no script.
  EXPECT_TRUE(Contains(r.report, "<path class=\"county\" d=\"M"));
  EXPECT_TRUE(Contains(r.report, "<path class=\"neighbour\" d=\"M"));
  EXPECT_TRUE(Contains(r.report, "<circle class=\"station\""));
  EXPECT_FALSE(Contains(r.report, "<script"));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, PlaceRunTest,
    ::testing::Values(
        // The first CSV version carries no position: NOAA's station history
        // gives it from the USAF and WBAN numbers.
        PlaceCase{"atlanta_v1", "atlanta-2020-v1-partial.csv", "130630", "Clayton County, GA",
                  "Station 72219013874 (HARTSFIELD-JACKSON ATLANTA INTL AP) at 33.6300, -84.4420 "
                  "(NOAA station history), in Clayton County, GA; 0.0 km (0.0 mi) from Clayton "
                  "County, GA"},
        PlaceCase{"lincoln_v2", "lincoln-2023-v2-partial.csv", "311090", "Lancaster County, NE",
                  "Station USW00014939 (LINCOLN AIRPORT, NE US) at 40.8508, -96.7475 (the file), "
                  "in Lancaster County, NE; 0.0 km (0.0 mi) from Lancaster County, NE"},
        PlaceCase{"valdez_older", "valdez-2007-older-layout.csv", "022610",
                  "Valdez-Cordova Census Area, AK",
                  "Station WBAN:26442 (VALDEZ WEATHER SERVICE OFFICE AK US) at 61.1303, "
                  "-146.3517 (the file), in Valdez-Cordova Census Area, AK; 0.0 km (0.0 mi) from "
                  "Valdez-Cordova Census Area, AK",
                  false},
        PlaceCase{"example_year", "", "191530", "Polk County, IA",
                  "Station 14933 (DES MOINES INTL AIRPORT 14933) at 41.5300, -93.6500 (the station "
                  "line), in "
                  "Polk County, IA; 0.0 km (0.0 mi) from Polk County, IA"}),
    [](const ::testing::TestParamInfo<PlaceCase>& case_info) { return case_info.param.name; });

// The Atlanta sample converted for Polk County, Iowa: the run completes
// with its usual exit status, and warns once in the summary, the log and
// the report, naming both counties and the distance.
TEST(PlaceWarningTest, AStationInAnotherStateWarnsAndNamesBoth) {
  const PlacedRun r = RunFor("atlanta-2020-v1-partial.csv", "191530");
  EXPECT_EQ(r.run.exit_status, 0) << r.run.err;
  const std::string warning_start =
      "warning: station 72219013874 (HARTSFIELD-JACKSON ATLANTA INTL AP) lies ";
  const std::string warning_end =
      " outside Polk County, IA, in Clayton County, GA (another state): is zone 191530 right?";
  std::size_t at = r.run.err.find("kestrin: " + warning_start);
  ASSERT_NE(at, std::string::npos) << r.run.err;
  const std::size_t end = r.run.err.find(warning_end, at);
  ASSERT_NE(end, std::string::npos) << r.run.err;
  // "1046.2 km (650.1 mi)": km and miles of the same distance.
  const std::string distance =
      r.run.err.substr(at + 9 + warning_start.size(), end - at - 9 - warning_start.size());
  double km = 0;
  double mi = 0;
  ASSERT_EQ(std::sscanf(distance.c_str(), "%lf km (%lf mi)", &km, &mi), 2) << distance;
  // Des Moines lies about 1,180 km from Atlanta; Polk County's border a
  // little nearer.
  EXPECT_GT(km, 1000);
  EXPECT_LT(km, 1200);
  EXPECT_NEAR(mi, km / 1.609344, 0.06);
  EXPECT_TRUE(Contains(
      r.run.err, "; zone 191530 = Polk County, IA; station " + distance + " from the county"));
  EXPECT_TRUE(HasLine(r.log, "Warning: " + warning_start.substr(9) + distance + warning_end));
  EXPECT_TRUE(Contains(r.report, "<li>Warning: station 72219013874"));
  // The station is far off the map, which says so.
  EXPECT_FALSE(Contains(r.report, "<circle class=\"station\""));
  EXPECT_TRUE(Contains(r.report, "the station lies " + distance + " away, off the map"));
}

// A zone that names no county is converted all the same, with a warning
// that says what a county zone looks like; the station is placed without a
// distance.
TEST(PlaceWarningTest, AZoneThatNamesNoCountyIsConvertedWithAWarning) {
  const PlacedRun r = RunFor("lincoln-2023-v2-partial.csv", "311100");
  EXPECT_EQ(r.run.exit_status, 0) << r.run.err;
  EXPECT_TRUE(Contains(r.run.err, "; zone 311100 (no county)")) << r.run.err;
  EXPECT_TRUE(Contains(r.run.err,
                       "kestrin: warning: zone 311100 names no county; a county zone is the "
                       "county's five-digit FIPS code followed by 0 (191530: Polk County, IA)"))
      << r.run.err;
  EXPECT_TRUE(HasLine(r.log, "Zone 311100 (no county)"));
  EXPECT_TRUE(HasLine(r.log,
                      "Station USW00014939 (LINCOLN AIRPORT, NE US) at 40.8508, -96.7475 "
                      "(the file), in Lancaster County, NE"));
  EXPECT_FALSE(Contains(r.report, "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"place-map\""));
}

// A station that neither its file nor the station history places: the
// Atlanta sample under an identifier NOAA never gave (the first CSV version
// carries no position). The run says so once in the log, the summary and the
// report, draws no warning of the place and keeps its exit status; the map
// shows the county without a station.
TEST(PlaceWarningTest, AStationThatCannotBePlacedIsSaidSoOnceWithoutAWarning) {
  const auto unknown_station = [](const std::string& text) {
    std::string out = text;
    for (std::size_t at = out.find("72219013874"); at != std::string::npos;
         at = out.find("72219013874", at)) {
      out.replace(at, 11, "99999999999");
    }
    return out;
  };
  const PlacedRun r = RunFor("atlanta-2020-v1-partial.csv", "131210", unknown_station);
  EXPECT_EQ(r.run.exit_status, 0) << r.run.err;
  EXPECT_TRUE(Contains(r.run.err,
                       "; zone 131210 = Fulton County, GA; station 99999999999 cannot be placed; "
                       "station pressure"))
      << r.run.err;
  EXPECT_FALSE(Contains(r.run.err, "warning: station")) << r.run.err;
  EXPECT_FALSE(Contains(r.run.err, "warning: zone")) << r.run.err;
  int said = 0;
  for (const std::string& line : r.log) {
    if (Contains(line, "cannot be placed")) ++said;
    EXPECT_FALSE(line.starts_with("Warning: station")) << line;
  }
  EXPECT_EQ(said, 1);
  EXPECT_TRUE(HasLine(r.log,
                      "Station 99999999999: cannot be placed; the input gives no position and "
                      "NOAA station history has no such station"));
  EXPECT_TRUE(Contains(r.report,
                       "<tr><th>Station position</th><td>cannot be placed: the input gives no "
                       "position and NOAA station history has no such station"));
  EXPECT_FALSE(Contains(r.report, "<tr><th>Distance to the county</th>"));
  EXPECT_FALSE(Contains(r.report, "<li>Warning: station"));
  EXPECT_TRUE(Contains(r.report, "<path class=\"county\" d=\"M"));
  EXPECT_FALSE(Contains(r.report, "<circle class=\"station\""));
}

// ---------------------------------------------------------------------------
// The mean station pressure, recomputed from the sample.

// The fields of one CSV line; quotes group a field that holds commas.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

int ColumnOf(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return static_cast<int>(i);
  }
  return -1;
}

struct MeanPressure {
  double inhg = 0;
  long reports = 0;
};

// The mean of the pressure column over the FM-15 rows, each DATE once,
// values marked "s" (suspect) and anything not a number left out.
MeanPressure MeanOf(const std::string& csv, const std::string& type_column,
                    const std::string& pressure_column, double to_inhg) {
  const std::vector<std::string> lines = SplitLines(ReadFileBytes(kSamples / csv), "\n");
  const std::vector<std::string> header = Fields(lines.at(0));
  const int date = ColumnOf(header, "DATE");
  const int type = ColumnOf(header, type_column);
  const int pressure = ColumnOf(header, pressure_column);
  EXPECT_GE(pressure, 0) << pressure_column;
  std::set<std::string> dates;
  double sum = 0;
  MeanPressure m;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    if (static_cast<int>(f.size()) <= pressure || f[static_cast<std::size_t>(type)] != "FM-15") {
      continue;
    }
    if (!dates.insert(f[static_cast<std::size_t>(date)]).second) continue;
    const std::string& v = f[static_cast<std::size_t>(pressure)];
    char* end = nullptr;
    const double value = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0') continue;
    sum += value;
    ++m.reports;
  }
  if (m.reports > 0) m.inhg = sum / static_cast<double>(m.reports) / to_inhg;
  return m;
}

struct PressureCase {
  std::string csv;
  std::string zone;
  std::string type_column;
  std::string pressure_column;
  double to_inhg;  // the file's unit per inch of mercury
  bool completes = true;
};

TEST(StationPressureTest, MeanOfEachSampleIsTheMeanOfItsFm15Reports) {
  const std::vector<PressureCase> cases = {
      {"atlanta-2020-v1-partial.csv", "130630", "REPORT_TYPE", "HourlyStationPressure", 1},
      {"lincoln-2023-v2-partial.csv", "311090", "REPORT_TYPE", "HourlyStationPressure",
       33.8638866667},
      {"valdez-2007-older-layout.csv", "022610", "REPORTTPYE", "HOURLYStationPressure", 1, false},
  };
  for (const PressureCase& c : cases) {
    SCOPED_TRACE(c.csv);
    const MeanPressure want = MeanOf(c.csv, c.type_column, c.pressure_column, c.to_inhg);
    if (want.reports == 0) {
      // The Valdez sample's two FM-15 rows leave the pressure empty.
      const PlacedRun r = RunFor(c.csv, c.zone);
      EXPECT_TRUE(
          HasLine(r.log, "Station Pressure: no FM-15 report of the file gives a station pressure"));
      continue;
    }
    // Every sample station lies between sea level and 1,200 ft.
    EXPECT_GT(want.inhg, 28);
    EXPECT_LT(want.inhg, 30.5);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f inHg", want.inhg);
    const std::string mean = text;
    const PlacedRun r = RunFor(c.csv, c.zone);
    const std::string record = "Station Pressure: " + mean + ", mean of " +
                               std::to_string(want.reports) + " FM-15 Reports";
    bool found = false;
    for (const std::string& line : r.log) found = found || line.starts_with(record);
    EXPECT_TRUE(found) << record;
    if (!c.completes) continue;  // no summary line of it, no report
    ASSERT_EQ(r.run.exit_status, 0) << r.run.err;
    EXPECT_TRUE(Contains(r.run.err, "; station pressure " + mean + " (" +
                                        std::to_string(want.reports) + " reports)"))
        << r.run.err;
    EXPECT_TRUE(Contains(r.report, "<tr><th>Mean station pressure</th><td>" + mean + ", from " +
                                       std::to_string(want.reports) + " FM-15 reports</td></tr>"));
    // The MOVES table keeps its five columns.
    ASSERT_EQ(r.output.size(), 289u);
    EXPECT_EQ(r.output[0], " monthID, zoneID, hourID, temperature, relHumidity");
  }
}

TEST(StationPressureTest, AMonthSetAsideGivesNoPressure) {
  // A download that also holds the first day of the next year: that
  // January is set aside, and its reports leave the mean as they leave the
  // table.
  const std::string csv = "atlanta-2020-v1-partial.csv";
  const PlacedRun alone = RunFor(csv, "130630");
  ASSERT_EQ(alone.run.exit_status, 0) << alone.run.err;
  std::string pressure_record;
  for (const std::string& line : alone.log) {
    if (line.starts_with("Station Pressure: ")) pressure_record = line;
  }
  ASSERT_FALSE(pressure_record.empty());
  int added = 0;
  const PlacedRun sliver = RunFor(csv, "130630", [&](const std::string& bytes) {
    std::string out = bytes;
    for (const std::string& line : SplitLines(bytes, "\n")) {
      const std::string day = "72219013874,2020-01-01T";
      if (!line.starts_with(day) || line.find(",FM-15,") == std::string::npos) continue;
      // The same report a year on.
      std::string row = line;
      row.replace(row.find("2020-01-01T"), 4, "2021");
      out += row;
      out += '\n';
      ++added;
    }
    return out;
  });
  ASSERT_GT(added, 0);
  ASSERT_EQ(sliver.run.exit_status, 0) << sliver.run.err;
  bool set_aside = false;
  for (const std::string& line : sliver.log) {
    set_aside = set_aside ||
                (line.starts_with("Warning: month 01 of 2021") && Contains(line, "was set aside"));
  }
  EXPECT_TRUE(set_aside);
  EXPECT_TRUE(HasLine(sliver.log, pressure_record)) << pressure_record;
  EXPECT_EQ(sliver.output, alone.output);
}

TEST(StationPressureTest, LcdAsciiFilesSayThePressureIsNotAvailable) {
  const PlacedRun r = RunFor("", "191530");
  ASSERT_EQ(r.run.exit_status, 0) << r.run.err;
  EXPECT_TRUE(HasLine(r.log,
                      "Station Pressure: not available from LCD ASCII files: the reader takes only "
                      "the temperature and the humidity of their summary lines"));
  EXPECT_FALSE(Contains(r.run.err, "station pressure"));
  EXPECT_TRUE(Contains(r.report,
                       "<tr><th>Mean station pressure</th><td>not available from LCD "
                       "ASCII files"));
}

}  // namespace
}  // namespace kestrin
