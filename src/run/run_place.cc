#include "run/run_place.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "geo/geo_distance.h"
#include "geo/station_table.h"
#include "moves/zone_id.h"
#include "text/free_form.h"

namespace kestrin {

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A latitude or longitude as the files write it ("33.6301", "-84.4418").
bool ParseDegrees(std::string_view text, double limit, double* value) {
  double v = 0;
  if (!is_decimal_number(text) || !parse_free_form_double(text, &v)) return false;
  if (v < -limit || v > limit) return false;
  *value = v;
  return true;
}

// The station history's row for the identifier of an input.
const Station* StationOf(std::string_view id) {
  if (id.size() == 11 && AllDigits(id)) return FindStationById(id);
  if (id.size() <= 5 && AllDigits(id)) return FindStationByWban(std::stoi(std::string(id)));
  // GHCN identifiers of US stations with a WBAN number: "USW000" + 5 digits.
  if (id.size() == 11 && id.starts_with("USW") && AllDigits(id.substr(3))) {
    return FindStationByWban(std::stoi(std::string(id.substr(6))));
  }
  // The older layout: "WBAN:26442".
  if (id.starts_with("WBAN:") && id.size() <= 10 && AllDigits(id.substr(5))) {
    return FindStationByWban(std::stoi(std::string(id.substr(5))));
  }
  return nullptr;
}

const County* CountyAt(LatLon p) {
  for (const County& c : AllCounties()) {
    const GeoBounds& b = c.bounds;
    if (p.lat < b.min_lat || p.lat > b.max_lat || p.lon < b.min_lon || p.lon > b.max_lon) {
      continue;
    }
    if (CountyContains(c, p)) return &c;
  }
  return nullptr;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string StationWords(const RunPlace& p) {
  std::string words = "station " + p.station_id;
  if (!p.station_name.empty()) words += " (" + p.station_name + ")";
  return words;
}

}  // namespace

RunPlace PlaceRun(std::int32_t zone, const InputDescription& input) {
  RunPlace p;
  p.known = true;
  p.zone = zone;
  p.zone_text = ZoneIdDigits(zone);
  p.county = CountyForZone(zone);
  p.station_id = input.station_id;
  p.station_name = input.station_name;
  p.pressure = input.pressure;
  const Station* known = StationOf(input.station_id);
  LatLon at;
  if (ParseDegrees(input.latitude, 90, &at.lat) && ParseDegrees(input.longitude, 180, &at.lon)) {
    p.station_placed = true;
    p.station = at;
    p.position_source = input.position_from.empty() ? "the file" : input.position_from;
  } else if (known != nullptr) {
    p.station_placed = true;
    p.station = known->position;
    p.position_source = "NOAA station history";
  }
  if (p.station_name.empty() && known != nullptr) p.station_name = std::string(known->name);
  if (!p.station_placed) return p;
  p.station_county = CountyAt(p.station);
  if (p.station_county != nullptr) {
    p.station_state = std::string(p.station_county->state);
  } else if (known != nullptr) {
    p.station_state = std::string(known->state);
  }
  if (p.county != nullptr) {
    p.distance_km = p.station_county == p.county ? 0.0 : DistanceToCountyKm(p.station, *p.county);
    p.too_far = p.distance_km > kFarStationKm;
    p.other_state = !p.station_state.empty() && p.station_state != p.county->state;
  }
  return p;
}

std::string DistanceText(double km) {
  return Fixed(km, 1) + " km (" + Fixed(KmToMiles(km), 1) + " mi)";
}

std::string PressureText(double inhg) { return Fixed(inhg, 2) + " inHg"; }

std::string ZoneWithCounty(const RunPlace& p) {
  if (p.county == nullptr) return p.zone_text + " (no county)";
  return p.zone_text + " = " + CountyDisplayName(*p.county);
}

std::vector<std::string> PlaceWarnings(const RunPlace& p) {
  std::vector<std::string> w;
  if (!p.known) return w;
  // A zone that does not end in 0 has the MOVES import warning that says so.
  if (p.county == nullptr && p.zone % 10 == 0) {
    w.push_back("zone " + p.zone_text +
                " names no county; a county zone is the county's five-digit FIPS code followed by "
                "0 (191530: Polk County, IA); the table was written for the zone as given");
  }
  if (p.county != nullptr && p.station_placed && (p.too_far || p.other_state)) {
    std::string where = DistanceText(p.distance_km) + " outside " + CountyDisplayName(*p.county);
    if (p.station_county != nullptr) {
      where += ", in " + CountyDisplayName(*p.station_county);
    } else if (!p.station_state.empty()) {
      where += ", in " + p.station_state;
    }
    if (p.other_state) where += " (another state)";
    w.push_back(StationWords(p) + " lies " + where + ": is zone " + p.zone_text + " right?");
  }
  if (p.pressure_out_of_range()) {
    w.push_back("mean station pressure " + PressureText(p.pressure.mean_inhg) + " is outside " +
                Fixed(kLowestPressureInHg, 0) + " to " + Fixed(kHighestPressureInHg, 0) +
                " inHg; check the pressure column of the file");
  }
  return w;
}

std::vector<std::string> PlaceLogRecords(const RunPlace& p) {
  std::vector<std::string> records;
  if (!p.known) return records;
  records.push_back("Zone " + ZoneWithCounty(p));
  std::string station = "Station";
  if (!p.station_id.empty()) station += " " + p.station_id;
  if (!p.station_name.empty()) station += " (" + p.station_name + ")";
  if (!p.station_placed) {
    station +=
        ": cannot be placed; the input gives no position and NOAA station history has no "
        "such station";
  } else {
    station += " at " + Fixed(p.station.lat, 4) + ", " + Fixed(p.station.lon, 4) + " (" +
               p.position_source + ")";
    if (p.station_county != nullptr) {
      station += ", in " + CountyDisplayName(*p.station_county);
    } else if (!p.station_state.empty()) {
      station += ", " + p.station_state;
    }
    if (p.county != nullptr) {
      station += "; " + DistanceText(p.distance_km) + " from " + CountyDisplayName(*p.county);
    }
  }
  records.push_back(station);
  if (p.pressure.available) {
    std::string line = "Station Pressure: " + PressureText(p.pressure.mean_inhg) + ", mean of " +
                       std::to_string(p.pressure.reports) + " FM-15 Reports";
    if (p.pressure.suspect > 0) {
      line += ", " + std::to_string(p.pressure.suspect) + " Suspect Left Out";
    }
    records.push_back(line);
  } else {
    records.push_back("Station Pressure: " + p.pressure.not_available);
  }
  for (const std::string& warning : PlaceWarnings(p)) records.push_back("Warning: " + warning);
  return records;
}

std::string PlaceSummaryText(const RunPlace& p) {
  if (!p.known) return {};
  std::string text = "; zone " + ZoneWithCounty(p);
  if (!p.station_placed) {
    text += "; station " + (p.station_id.empty() ? "" : p.station_id + " ") + "cannot be placed";
  } else if (p.county != nullptr) {
    text += "; station " + DistanceText(p.distance_km) + " from the county";
  }
  if (p.pressure.available) {
    text += "; station pressure " + PressureText(p.pressure.mean_inhg) + " (" +
            std::to_string(p.pressure.reports) + " reports)";
  }
  return text;
}

}  // namespace kestrin
