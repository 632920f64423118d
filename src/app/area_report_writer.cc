#include "app/area_report_writer.h"

#include <cstddef>
#include <string_view>
#include <utility>

namespace kestrin {

AreaReportInput AreaReportFacts(const AreaOutcome& outcome, const std::string& area_name) {
  AreaReportInput input;
  input.area_name = area_name.empty() ? std::to_string(outcome.counties.size()) +
                                            (outcome.counties.size() == 1 ? " county" : " counties")
                                      : area_name;
  for (const AreaStationOutcome& s : outcome.stations) {
    if (s.placed) input.stations.push_back({s.id, s.name, s.position});
  }
  const auto station_id = [&](int place) {
    return place >= 0 && static_cast<std::size_t>(place) < outcome.stations.size()
               ? outcome.stations[static_cast<std::size_t>(place)].id
               : std::string();
  };
  for (const AreaCountyOutcome& c : outcome.counties) {
    AreaCounty county;
    county.zone_text = c.zone_text;
    county.county = c.county;
    if (c.station >= 0) {
      const AreaStationOutcome& s = outcome.stations[static_cast<std::size_t>(c.station)];
      county.station_id = s.id;
      county.station_name = s.name;
    }
    county.distance_km = c.distance_km;
    for (std::size_t m = 0; m < c.month_station.size(); ++m) {
      county.month_station[m] = station_id(c.month_station[m]);
    }
    county.pressure_available = c.pressure.available;
    county.pressure_inhg = c.pressure.mean_inhg;
    county.outcome = c.outcome;
    input.counties.push_back(std::move(county));
  }
  return input;
}

Status AreaReportWriter::AreaWritten(const AreaOutcome& outcome, const std::string& out_dir,
                                     OutputFile& file) {
  const std::string page = BuildAreaReport(AreaReportFacts(outcome, area_name_));
  Status s = file.open_for_replacing(out_dir + std::string(kAreaReportFileName),
                                     out_dir + std::string(kAreaReportFileName));
  std::string_view rest = page;
  while (s.ok() && !rest.empty()) {
    const std::size_t end = rest.find('\n');
    s = file.write_line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  if (!s.ok()) file.discard();
  return s;
}

}  // namespace kestrin
