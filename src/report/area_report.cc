#include "report/area_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "report/page_style.h"
#include "report/place_map.h"
#include "report/svg_chart.h"
#include "run/run_place.h"

namespace kestrin {

namespace {

constexpr std::array<std::string_view, kMonths> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

constexpr double kMapWidth = 720;
constexpr double kMapMaxHeight = 560;
constexpr double kLegendHeight = 26;
constexpr double kLegendWidth = 560;

// Near is dark green, far is orange; a county no station reached is grey.
constexpr std::array<const char*, kAreaDistanceBins> kBinColors = {"#1a9850", "#91cf60", "#d9ef8b",
                                                                   "#fee08b", "#fc8d59"};
constexpr std::array<const char*, kAreaDistanceBins> kBinNames = {
    "station inside the county", "up to 10 km", "10 to 25 km", "25 to 50 km", "over 50 km"};
constexpr const char* kNoStationColor = "#d0d0d0";

const AreaReportStation* FindAreaStation(const AreaReportInput& input, const std::string& id) {
  for (const AreaReportStation& s : input.stations) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

// The stations that give `county` a month, its own first, then the others
// in the order of the first month each gives.
std::vector<std::string> StationsOf(const AreaCounty& county) {
  std::vector<std::string> ids;
  if (!county.station_id.empty()) ids.push_back(county.station_id);
  for (const std::string& id : county.month_station) {
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

// "January to March, May, July" for the months marked in `months`: a run of
// three or more months as its first and last.
std::string MonthRuns(const std::array<bool, kMonths>& months) {
  std::string text;
  for (std::size_t m = 0; m < months.size(); ++m) {
    if (!months[m]) continue;
    std::size_t last = m;
    while (last + 1 < months.size() && months[last + 1]) ++last;
    if (!text.empty()) text += ", ";
    text += std::string(kMonthNames[m]);
    if (last >= m + 2) {
      text += " to " + std::string(kMonthNames[last]);
      m = last;
    }
  }
  return text;
}

std::string StationText(const AreaCounty& c) {
  if (c.station_id.empty()) return "none within reach";
  return c.station_name.empty() ? c.station_id : c.station_name + " (" + c.station_id + ")";
}

std::string DistanceCell(const AreaCounty& c) {
  if (c.station_id.empty()) return "nearest station " + DistanceText(c.distance_km);
  return c.distance_km <= 0 ? "inside the county" : DistanceText(c.distance_km);
}

std::string CountyText(const AreaCounty& c) {
  return c.zone_text + " " + (c.county != nullptr ? CountyDisplayName(*c.county) : "(no county)");
}

bool Reached(const AreaCounty& c) { return !c.station_id.empty(); }

bool AllFromOwnStation(const AreaCounty& c) {
  return std::all_of(c.month_station.begin(), c.month_station.end(),
                     [&](const std::string& id) { return id == c.station_id; });
}

// The box of the counties that have a shape and of the stations that give a
// month, widened a little so that no point lies on its edge; false when
// there is nothing to draw.
bool MapBox(const AreaReportInput& input, GeoBounds* box) {
  bool any = false;
  auto take = [&](GeoBounds b) {
    if (!any) {
      *box = b;
    } else {
      box->min_lat = std::min(box->min_lat, b.min_lat);
      box->min_lon = std::min(box->min_lon, b.min_lon);
      box->max_lat = std::max(box->max_lat, b.max_lat);
      box->max_lon = std::max(box->max_lon, b.max_lon);
    }
    any = true;
  };
  for (const AreaCounty& c : input.counties) {
    if (c.county == nullptr) continue;
    take(c.county->bounds);
    for (const std::string& id : StationsOf(c)) {
      if (const AreaReportStation* s = FindAreaStation(input, id)) {
        take({s->position.lat, s->position.lon, s->position.lat, s->position.lon});
      }
    }
  }
  if (!any) return false;
  const double pad_lat = std::max(0.05, (box->max_lat - box->min_lat) * 0.04);
  const double pad_lon = std::max(0.05, (box->max_lon - box->min_lon) * 0.04);
  box->min_lat -= pad_lat;
  box->max_lat += pad_lat;
  box->min_lon -= pad_lon;
  box->max_lon += pad_lon;
  return true;
}

bool InFrame(const MapFrame& f, LatLon p) {
  return p.lat >= f.box.min_lat && p.lat <= f.box.max_lat && p.lon >= f.box.min_lon &&
         p.lon <= f.box.max_lon;
}

std::string LinkLine(const MapFrame& f, const AreaCounty& c, const AreaReportStation& s,
                     bool other) {
  return std::string("<line class=\"") + (other ? "link other" : "link") + "\" data-zone=\"" +
         EscapeMarkup(c.zone_text) + "\" data-station=\"" + EscapeMarkup(s.id) + "\" x1=\"" +
         MapNumber(f.x(c.county->centre)) + "\" y1=\"" + MapNumber(f.y(c.county->centre)) +
         "\" x2=\"" + MapNumber(f.x(s.position)) + "\" y2=\"" + MapNumber(f.y(s.position)) +
         "\" stroke=\"#333333\" stroke-width=\"" + (other ? "0.8" : "1.2") + "\"" +
         (other ? " stroke-dasharray=\"4 3\"" : "") + "/>\n";
}

// The map of the area as one <svg>, and under it in `caption` what it
// could not draw.
std::string DrawAreaMap(const AreaReportInput& input, std::string* caption) {
  GeoBounds box;
  if (!MapBox(input, &box)) {
    *caption = "No county of the area has a shape to draw.";
    return {};
  }
  const MapFrame f = FitMapFrame(box, kMapWidth, kMapMaxHeight);
  // A tall area is drawn narrower than the page; the picture is as wide as
  // the drawing, or as the legend where that is wider.
  const double drawn = std::round((box.max_lon - box.min_lon) * f.x_scale);
  const std::string width = MapNumber(std::max(drawn, kLegendWidth));
  const std::string height = MapNumber(f.height + kLegendHeight);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"area-map\" width=\"" +
                    width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
                    "\" role=\"img\" aria-label=\"The counties of " +
                    EscapeMarkup(input.area_name) + " and their stations\">\n";
  svg +=
      "<rect width=\"" + width + "\" height=\"" + MapNumber(f.height) + "\" fill=\"#eef4f8\"/>\n";

  // The counties, shaded by their distance.
  for (const AreaCounty& c : input.counties) {
    if (c.county == nullptr) continue;
    const bool reached = Reached(c);
    const int bin = AreaDistanceBin(c.distance_km);
    svg += "<path class=\"county" + std::string(reached ? "" : " no-station") + "\" data-zone=\"" +
           EscapeMarkup(c.zone_text) + "\"" +
           (reached ? " data-bin=\"" + std::to_string(bin) + "\"" : std::string()) + " d=\"" +
           CountyPathData(f, *c.county) + "\" fill=\"" +
           (reached ? kBinColors[static_cast<std::size_t>(bin)] : kNoStationColor) +
           "\" stroke=\"" + (reached ? "#555555" : "#c62828") + "\" stroke-width=\"" +
           (reached ? "0.8" : "1.2") + "\"" + (reached ? "" : " stroke-dasharray=\"3 2\"") +
           " fill-rule=\"evenodd\"><title>" +
           EscapeMarkup(CountyDisplayName(*c.county) + ": " +
                        (reached ? StationText(c) + ", " + DistanceCell(c)
                                 : "no station within reach, " + DistanceCell(c))) +
           "</title></path>\n";
  }

  // Each county joined to its station, and by a dashed line to each other
  // station that gave it a month.
  std::vector<std::string> used;
  std::vector<std::string> unplaced;
  for (const AreaCounty& c : input.counties) {
    const std::vector<std::string> ids = StationsOf(c);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (std::find(used.begin(), used.end(), ids[i]) == used.end()) used.push_back(ids[i]);
      const AreaReportStation* s = FindAreaStation(input, ids[i]);
      if (s == nullptr) {
        if (std::find(unplaced.begin(), unplaced.end(), ids[i]) == unplaced.end()) {
          unplaced.push_back(ids[i]);
        }
        continue;
      }
      if (c.county != nullptr) svg += LinkLine(f, c, *s, i > 0 || !Reached(c));
    }
  }

  // The stations that fall within the frame, which holds every station that
  // gave a county with a shape a month.
  std::vector<std::string> off_map;
  for (const AreaReportStation& s : input.stations) {
    const bool gives = std::find(used.begin(), used.end(), s.id) != used.end();
    if (!InFrame(f, s.position)) {
      off_map.push_back(s.name.empty() ? s.id : s.name);
      continue;
    }
    const double x = f.x(s.position);
    const double y = f.y(s.position);
    const bool right_half = x > std::max(drawn, kLegendWidth) / 2;
    svg += "<g class=\"station" + std::string(gives ? "" : " unused") + "\" data-station=\"" +
           EscapeMarkup(s.id) + "\"><circle cx=\"" + MapNumber(x) + "\" cy=\"" + MapNumber(y) +
           "\" r=\"4\" fill=\"" + (gives ? "#c0392b" : "#8a8a8a") +
           "\" stroke=\"#ffffff\" stroke-width=\"1\"><title>station " +
           EscapeMarkup(s.id + (s.name.empty() ? "" : " " + s.name)) +
           "</title></circle><text class=\"station-label\" x=\"" +
           MapNumber(right_half ? x - 6 : x + 6) + "\" y=\"" + MapNumber(y - 5) +
           "\" font-size=\"9\" stroke=\"#ffffff\" stroke-width=\"2.5\" paint-order=\"stroke\" "
           "text-anchor=\"" +
           (right_half ? "end" : "start") + "\">" + EscapeMarkup(s.name.empty() ? s.id : s.name) +
           "</text></g>\n";
  }

  // The legend, one swatch per bin and one for the counties no station
  // reached, in a row under the map.
  svg += "<g class=\"legend\" font-size=\"9\">\n";
  double x = 4;
  const double y = f.height + 8;
  for (int b = 0; b <= kAreaDistanceBins; ++b) {
    const bool none = b == kAreaDistanceBins;
    const std::string name =
        none ? "no station within reach" : kBinNames[static_cast<std::size_t>(b)];
    svg += "<g class=\"legend-entry\" data-bin=\"" +
           (none ? std::string("none") : std::to_string(b)) + "\"><rect x=\"" + MapNumber(x) +
           "\" y=\"" + MapNumber(y) + "\" width=\"12\" height=\"10\" fill=\"" +
           (none ? kNoStationColor : kBinColors[static_cast<std::size_t>(b)]) + "\" stroke=\"" +
           (none ? "#c62828" : "#555555") + "\" stroke-width=\"0.8\"/><text x=\"" +
           MapNumber(x + 15) + "\" y=\"" + MapNumber(y + 9) + "\">" + name + "</text></g>\n";
    x += 24 + 4.2 * static_cast<double>(name.size());
  }
  svg += "</g>\n</svg>";

  *caption =
      "Each county is shaded by its distance to its station and joined to it by a line; a "
      "dashed line joins it to a station that gave it other months.";
  if (!off_map.empty()) {
    std::string names;
    for (const std::string& n : off_map) names += (names.empty() ? "" : ", ") + n;
    *caption += " Off the map: " + names + ".";
  }
  if (!unplaced.empty()) {
    std::string names;
    for (const std::string& n : unplaced) names += (names.empty() ? "" : ", ") + n;
    *caption += " Not drawn, its position unknown: " + names + ".";
  }
  return svg;
}

std::string Verdict(const AreaReportInput& input) {
  const std::size_t total = input.counties.size();
  std::size_t reached = 0;
  std::size_t other = 0;
  std::size_t short_of_months = 0;
  std::string none;
  for (const AreaCounty& c : input.counties) {
    if (!Reached(c)) {
      none += (none.empty() ? "" : ", ") + CountyText(c);
      continue;
    }
    ++reached;
    bool from_other = false;
    bool left_out = false;
    for (const std::string& id : c.month_station) {
      from_other = from_other || (!id.empty() && id != c.station_id);
      left_out = left_out || id.empty();
    }
    other += from_other ? 1 : 0;
    short_of_months += left_out ? 1 : 0;
  }
  auto counties = [](std::size_t n) {
    return std::to_string(n) + (n == 1 ? " county" : " counties");
  };
  std::string words;
  if (total == 0) {
    words = "The area has no county.";
  } else if (reached == total) {
    words = total == 1 ? "The county got a table." : "All " + counties(total) + " got a table.";
  } else if (reached == 0) {
    words = "No county got a table: no station lies within reach of " +
            std::string(total == 1 ? "it" : "any of the " + counties(total)) + ".";
  } else {
    words = std::to_string(reached) + " of " + counties(total) +
            " got a table; no station within " + "reach of " + none + ".";
  }
  if (other > 0) {
    words += " " + counties(other) + (other == 1 ? " takes" : " take") +
             " months from a station other than its own.";
  }
  if (short_of_months > 0) {
    words += " " + counties(short_of_months) + (short_of_months == 1 ? " has" : " have") +
             " months left out (monthID 0 rows in its table).";
  }
  const bool good = total > 0 && reached == total && short_of_months == 0;
  return std::string("<p id=\"verdict\" class=\"") + (good ? "verdict good" : "verdict short") +
         "\">" + EscapeMarkup(words) + "</p>\n";
}

std::string CountyTable(const AreaReportInput& input) {
  std::string html =
      "<table class=\"area\" id=\"area-counties\">\n<tr><th>County</th><th>Station</th>"
      "<th>Distance</th><th>Months</th><th>Station pressure</th><th>Outcome</th></tr>\n";
  for (const AreaCounty& c : input.counties) {
    const bool reached = Reached(c);
    std::string months;
    for (std::size_t m = 0; m < c.month_station.size(); ++m) {
      months += (m == 0 ? "" : ",") + c.month_station[m];
    }
    html += "<tr data-zone=\"" + EscapeMarkup(c.zone_text) + "\" data-station=\"" +
            EscapeMarkup(c.station_id) + "\" data-months=\"" + EscapeMarkup(months) + "\"" +
            (reached ? "" : " class=\"no-station\"") + ">";
    const char* shade = reached
                            ? kBinColors[static_cast<std::size_t>(AreaDistanceBin(c.distance_km))]
                            : kNoStationColor;
    html +=
        "<td class=\"county\"><span class=\"swatch\" style=\"background: " + std::string(shade) +
        "\"></span>" + EscapeMarkup(CountyText(c)) + "</td>";
    html += "<td class=\"station\">" + EscapeMarkup(StationText(c)) + "</td>";
    html += "<td class=\"distance\">" + EscapeMarkup(DistanceCell(c)) + "</td>";
    html += "<td class=\"months\">" + EscapeMarkup(reached ? AreaMonthsText(c) : "none") + "</td>";
    html += "<td class=\"pressure\">" +
            EscapeMarkup(c.pressure_available ? PressureText(c.pressure_inhg) : "not available") +
            "</td>";
    html += "<td class=\"outcome\">" + EscapeMarkup(c.outcome) + "</td></tr>\n";
  }
  return html + "</table>\n";
}

// The rules of this page, after the opening of the style element that
// both reports share (kPageStyleStart).
constexpr std::string_view kStyle = R"(figure { margin: 4px 0; }
figcaption { font-size: 9pt; }
svg.area-map { max-width: 100%; height: auto; }
table.area { border-collapse: collapse; font-size: 8.5pt; width: 100%; }
table.area th, table.area td { border: 1px solid #ccc; padding: 1px 4px; text-align: left; vertical-align: top; overflow-wrap: anywhere; }
table.area tr.no-station td { background: #fff3e0; }
table.area td.distance, table.area td.pressure { white-space: nowrap; }
span.swatch { display: inline-block; width: 9px; height: 9px; margin-right: 4px; border: 1px solid #555; }
@page { margin: 10mm 12mm; }
@media print {
  body { margin: 0; font-size: 9pt; max-width: none; }
  h1 { font-size: 13pt; }
  p.verdict { font-size: 9.5pt; }
  svg.area-map { max-width: 100%; max-height: 125mm; }
  table.area { font-size: 7pt; }
  table.area th, table.area td { padding: 0 3px; }
  table.area tr { break-inside: avoid; }
  figure, svg { break-inside: avoid; }
}
</style>
)";

}  // namespace

int AreaDistanceBin(double km) {
  for (std::size_t b = 0; b < kAreaDistanceBinsKm.size(); ++b) {
    if (km <= kAreaDistanceBinsKm[b]) return static_cast<int>(b);
  }
  return kAreaDistanceBins - 1;
}

std::string AreaMonthsText(const AreaCounty& county) {
  if (!county.station_id.empty() && AllFromOwnStation(county)) {
    return "all 12 from " + county.station_id;
  }
  std::string text;
  for (const std::string& id : StationsOf(county)) {
    std::array<bool, kMonths> months{};
    bool any = false;
    for (std::size_t m = 0; m < months.size(); ++m) {
      months[m] = county.month_station[m] == id;
      any = any || months[m];
    }
    if (!any) continue;
    text += (text.empty() ? "" : "; ") + MonthRuns(months) + " from " + id;
  }
  std::array<bool, kMonths> left_out{};
  bool any_left_out = false;
  for (std::size_t m = 0; m < left_out.size(); ++m) {
    left_out[m] = county.month_station[m].empty();
    any_left_out = any_left_out || left_out[m];
  }
  if (any_left_out) {
    if (text.empty()) return "none";
    text += "; " + MonthRuns(left_out) + " left out";
  }
  return text;
}

std::string BuildAreaReport(const AreaReportInput& input) {
  const std::string title = "KESTRIN area report: " + EscapeMarkup(input.area_name);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
      "</title>\n";
  html += kPageStyleStart;
  html += kStyle;
  html += "</head>\n<body>\n<h1>" + title + "</h1>\n";
  html += Verdict(input);
  std::string caption;
  const std::string map = DrawAreaMap(input, &caption);
  html += "<section id=\"map\">\n<h2>Counties and stations</h2>\n<figure id=\"area-map\">\n";
  if (!map.empty()) html += map + "\n";
  html += "<figcaption>" + EscapeMarkup(caption) + "</figcaption>\n</figure>\n</section>\n";
  html += "<section id=\"counties\">\n<h2>Each county</h2>\n" + CountyTable(input) +
          "<p>Months: the station each month of the county's table came from; a month left out "
          "has monthID 0 rows. Station pressure: the mean of the FM-15 reports the table was "
          "made from.</p>\n</section>\n";
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace kestrin
