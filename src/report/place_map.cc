#include "report/place_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "geo/county_table.h"
#include "report/svg_chart.h"

namespace kestrin {

namespace {

// The station is brought into the frame when it lies this close.
constexpr double kStationInFrameKm = 150;
constexpr double kMapWidth = 360;
constexpr double kMapMaxHeight = 480;

MapFrame FrameOf(const RunPlace& place) {
  GeoBounds b = place.county->bounds;
  const double pad_lat = std::max(0.1, (b.max_lat - b.min_lat) / 2);
  const double pad_lon = std::max(0.1, (b.max_lon - b.min_lon) / 2);
  b.min_lat -= pad_lat;
  b.max_lat += pad_lat;
  b.min_lon -= pad_lon;
  b.max_lon += pad_lon;
  if (StationOnPlaceMap(place)) {
    const LatLon s = place.station;
    b.min_lat = std::min(b.min_lat, s.lat - 0.05);
    b.max_lat = std::max(b.max_lat, s.lat + 0.05);
    b.min_lon = std::min(b.min_lon, s.lon - 0.05);
    b.max_lon = std::max(b.max_lon, s.lon + 0.05);
  }
  return FitMapFrame(b, kMapWidth, kMapMaxHeight);
}

}  // namespace

MapFrame FitMapFrame(const GeoBounds& box, double width, double max_height) {
  MapFrame f;
  f.box = box;
  // A degree of longitude is shorter than one of latitude by the cosine of
  // the latitude: the map keeps the counties' proportions at its middle.
  const double mid = (box.min_lat + box.max_lat) / 2 * std::numbers::pi / 180;
  const double lon_span = (box.max_lon - box.min_lon) * std::cos(mid);
  const double lat_span = box.max_lat - box.min_lat;
  const double per_degree = width / std::max(lon_span, 1e-6);
  f.x_scale = per_degree * std::cos(mid);
  f.y_scale = per_degree;
  f.height = std::min(max_height, std::round(lat_span * per_degree));
  if (lat_span * per_degree > max_height) {
    // A tall box: scale down to fit the height.
    const double k = max_height / (lat_span * per_degree);
    f.x_scale *= k;
    f.y_scale *= k;
  }
  return f;
}

std::string MapNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

std::string MapPoint(const MapFrame& f, LatLon p) {
  return MapNumber(f.x(p)) + "," + MapNumber(f.y(p));
}

std::string CountyPathData(const MapFrame& f, const County& county) {
  std::string d;
  for (const GeoRing& ring : CountyOutline(county)) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      d += i == 0 ? 'M' : 'L';
      d += MapPoint(f, ring[i]);
    }
    d += "Z";
  }
  return d;
}

bool StationOnPlaceMap(const RunPlace& place) {
  return place.county != nullptr && place.station_placed && place.distance_km <= kStationInFrameKm;
}

std::string DrawPlaceMap(const RunPlace& place) {
  if (place.county == nullptr) return {};
  const MapFrame f = FrameOf(place);
  const std::string width = MapNumber(kMapWidth);
  const std::string height = MapNumber(f.height);
  const std::string name = CountyDisplayName(*place.county);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"place-map\" width=\"" +
                    width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
                    "\" role=\"img\" aria-label=\"" + EscapeMarkup(name) +
                    " and its neighbours\">\n";
  svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"#eef4f8\"/>\n";
  for (const County* n : CountyNeighbours(*place.county)) {
    svg += "<path class=\"neighbour\" d=\"" + CountyPathData(f, *n) +
           "\" fill=\"#ffffff\" stroke=\"#8a8a8a\" stroke-width=\"0.8\" fill-rule=\"evenodd\">"
           "<title>" +
           EscapeMarkup(CountyDisplayName(*n)) + "</title></path>\n";
  }
  svg += "<path class=\"county\" d=\"" + CountyPathData(f, *place.county) +
         "\" fill=\"#f6d68b\" stroke=\"#7a5200\" stroke-width=\"1.5\" fill-rule=\"evenodd\">"
         "<title>" +
         EscapeMarkup(name) + "</title></path>\n";
  if (StationOnPlaceMap(place)) {
    svg += "<circle class=\"station\" cx=\"" + MapNumber(f.x(place.station)) + "\" cy=\"" +
           MapNumber(f.y(place.station)) +
           "\" r=\"4\" fill=\"#c0392b\" stroke=\"#ffffff\" stroke-width=\"1\"><title>station " +
           EscapeMarkup(place.station_id) + "</title></circle>\n";
  }
  svg += "</svg>";
  return svg;
}

namespace {

void PlaceFact(std::string& html, std::string_view name, const std::string& value) {
  html += "<tr><th>" + std::string(name) + "</th><td>" + EscapeMarkup(value) + "</td></tr>\n";
}

std::string Degrees(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

}  // namespace

std::string PlaceMapFigureHtml(const RunPlace& place) {
  if (!place.known) return {};
  const std::string map = DrawPlaceMap(place);
  if (map.empty()) return {};
  std::string html = "<figure id=\"place-map\">\n" + map + "\n<figcaption>" +
                     EscapeMarkup(CountyDisplayName(*place.county)) +
                     " (filled) and its neighbours";
  if (StationOnPlaceMap(place)) {
    html += "; the dot is the station";
  } else if (place.station_placed) {
    html += "; the station lies " + EscapeMarkup(DistanceText(place.distance_km)) +
            " away, off the map";
  }
  html += ".</figcaption>\n</figure>\n";
  return html;
}

std::string PlaceFactRowsHtml(const RunPlace& place) {
  if (!place.known) return {};
  std::string html;
  PlaceFact(html, "County",
            place.county != nullptr ? ZoneWithCounty(place)
                                    : place.zone_text +
                                          ": no county (a county zone is the county's five-digit "
                                          "FIPS code followed by 0)");
  if (place.station_placed) {
    std::string at = Degrees(place.station.lat) + ", " + Degrees(place.station.lon) + " (from " +
                     place.position_source + ")";
    if (place.station_county != nullptr) {
      at += ", in " + CountyDisplayName(*place.station_county);
    } else if (!place.station_state.empty()) {
      at += ", " + place.station_state;
    }
    PlaceFact(html, "Station position", at);
    if (place.county != nullptr) {
      PlaceFact(html, "Distance to the county",
                place.distance_km == 0 ? DistanceText(0) + ": inside the county"
                                       : DistanceText(place.distance_km));
    }
  } else {
    PlaceFact(html, "Station position",
              "cannot be placed: the input gives no position and NOAA station history has no "
              "such station");
  }
  if (place.pressure.available) {
    PlaceFact(html, "Mean station pressure",
              PressureText(place.pressure.mean_inhg) + ", from " +
                  std::to_string(place.pressure.reports) + " FM-15 reports");
  } else {
    PlaceFact(html, "Mean station pressure", place.pressure.not_available);
  }
  return html;
}

std::string PlaceWarningsHtml(const RunPlace& place) {
  if (!place.known) return {};
  const std::vector<std::string> warnings = PlaceWarnings(place);
  if (warnings.empty()) return {};
  std::string html = "<ul class=\"place-warnings\">\n";
  for (const std::string& w : warnings) html += "<li>Warning: " + EscapeMarkup(w) + "</li>\n";
  html += "</ul>\n";
  return html;
}

}  // namespace kestrin
