// Writes the area report of an area described in a text file, for
// tests/area_report_in_browser.py, which loads the page in chromium and
// checks it against the same description.
//
// usage: kestrin_area_report_page AREA.tsv PAGE.html
//        kestrin_area_report_page --zones-of STATE   (the state's zones, one a line)
//
// AREA.tsv holds tab-separated lines:
//   area     NAME
//   station  ID  NAME  LAT  LON
//   county   ZONE  STATION_ID  STATION_NAME  KM  MONTHS  INHG  OUTCOME
// MONTHS is 12 station ids separated by commas, an empty one for a month
// left out; INHG is "-" where no pressure is available.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "geo/county_table.h"
#include "report/area_report.h"

namespace {

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(separator, start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

bool Read(const char* path, kestrin::AreaReportInput* in) {
  std::ifstream file(path);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    const std::vector<std::string> f = Split(line, '\t');
    if (f[0] == "area" && f.size() == 2) {
      in->area_name = f[1];
    } else if (f[0] == "station" && f.size() == 5) {
      in->stations.push_back({f[1], f[2], {std::stod(f[3]), std::stod(f[4])}});
    } else if (f[0] == "county" && f.size() == 8) {
      kestrin::AreaCounty c;
      c.zone_text = f[1];
      c.county = kestrin::CountyForZone(std::stoi(f[1]));
      c.station_id = f[2];
      c.station_name = f[3];
      c.distance_km = std::stod(f[4]);
      const std::vector<std::string> months = Split(f[5], ',');
      if (months.size() != c.month_station.size()) return false;
      for (std::size_t m = 0; m < months.size(); ++m) c.month_station[m] = months[m];
      c.pressure_available = f[6] != "-";
      if (c.pressure_available) c.pressure_inhg = std::stod(f[6]);
      c.outcome = f[7];
      in->counties.push_back(c);
    } else if (!line.empty()) {
      std::cerr << "cannot read the line: " << line << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--zones-of") {
    for (const kestrin::County& c : kestrin::CountiesOfState(argv[2])) {
      std::printf("%06d\n", static_cast<int>(c.fips) * 10);
    }
    return 0;
  }
  kestrin::AreaReportInput in;
  if (argc != 3 || !Read(argv[1], &in)) {
    std::cerr << "usage: kestrin_area_report_page AREA.tsv PAGE.html\n";
    return 2;
  }
  std::ofstream page(argv[2], std::ios::binary);
  page << kestrin::BuildAreaReport(in);
  return page.good() ? 0 : 1;
}
