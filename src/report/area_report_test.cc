// The area report: the map draws each county's real shape shaded by its
// distance, each station as a point and each county joined to its station;
// the table says where each county's months came from; every text is
// escaped.
// g++ 12 warns wrongly that std::regex's automaton may use an uninitialized
// std::function when it inlines it under the sanitizers (GCC bug 105562).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "report/area_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "geo/county_table.h"

namespace kestrin {
namespace {

constexpr const char* kAtlanta = "72219013874";
constexpr const char* kPeachtree = "72219653863";
constexpr const char* kFultonAirport = "72219603888";
constexpr const char* kLincoln = "72551014939";
constexpr const char* kAnchorage = "70273026451";

std::array<std::string, kMonths> AllFrom(const std::string& id) {
  std::array<std::string, kMonths> months;
  months.fill(id);
  return months;
}

AreaCounty Reached(int zone, const std::string& station, const std::string& name, double km,
                   double inhg) {
  AreaCounty c;
  c.zone_text = std::to_string(zone);
  c.county = CountyForZone(zone);
  c.station_id = station;
  c.station_name = name;
  c.distance_km = km;
  c.month_station = AllFrom(station);
  c.pressure_inhg = inhg;
  c.pressure_available = true;
  c.outcome = "table written";
  return c;
}

// Three counties around Hartsfield-Jackson, DeKalb taking March from
// Peachtree-DeKalb and leaving December out; Lancaster, NE from Lincoln;
// Douglas, KS, which no station reached. The Fulton County airport gives no
// county a month but lies within the map; Anchorage lies far off it.
AreaReportInput TestArea() {
  AreaReportInput in;
  in.area_name = "5 counties";
  in.counties.push_back(Reached(131210, kAtlanta, "ATLANTA HARTSFIELD", 1.5, 29.05));
  in.counties.push_back(Reached(130630, kAtlanta, "ATLANTA HARTSFIELD", 0, 29.05));
  AreaCounty dekalb = Reached(130890, kAtlanta, "ATLANTA HARTSFIELD", 14.2, 29.06);
  dekalb.month_station[2] = kPeachtree;
  dekalb.month_station[11].clear();
  dekalb.outcome = "table written; 1 month left out";
  in.counties.push_back(dekalb);
  in.counties.push_back(Reached(311090, kLincoln, "LINCOLN MUNICIPAL AP", 0, 28.65));
  AreaCounty douglas;
  douglas.zone_text = "200450";
  douglas.county = CountyForZone(200450);
  douglas.distance_km = 61.4;
  douglas.outcome = "no station within 50 km: nearest LINCOLN MUNICIPAL AP 261.4 km";
  in.counties.push_back(douglas);
  in.stations = {{kAtlanta, "ATLANTA HARTSFIELD", {33.6301, -84.4418}},
                 {kPeachtree, "PEACHTREE-DEKALB", {33.8756, -84.3020}},
                 {kFultonAirport, "FULTON CO AIRPORT", {33.7789, -84.5214}},
                 {kLincoln, "LINCOLN MUNICIPAL AP", {40.8310, -96.7648}},
                 {kAnchorage, "ANCHORAGE INTL AP", {61.1689, -150.0278}}};
  return in;
}

std::string Attr(const std::string& element, const std::string& name) {
  std::smatch m;
  const std::regex re("\\s" + name + "=\"([^\"]*)\"");
  return std::regex_search(element, m, re) ? m[1].str() : std::string();
}

double Num(const std::string& element, const std::string& name) {
  return std::stod(Attr(element, name));
}

// The start tags of the elements `tag` whose class begins with `cls`.
std::vector<std::string> Elements(const std::string& page, const std::string& tag,
                                  const std::string& cls) {
  std::vector<std::string> found;
  const std::regex re("<" + tag + " (?:[^>]* )?class=\"" + cls + "[^>]*>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), re); it != std::sregex_iterator();
       ++it) {
    found.push_back(it->str());
  }
  return found;
}

std::vector<std::string> ElementsWith(const std::vector<std::string>& all, const std::string& attr,
                                      const std::string& value) {
  std::vector<std::string> found;
  for (const std::string& e : all) {
    if (Attr(e, attr) == value) found.push_back(e);
  }
  return found;
}

// The points of a path's d attribute, and its subpaths.
struct PathPoints {
  std::vector<std::pair<double, double>> points;
  int subpaths = 0;
};

PathPoints ReadPath(const std::string& d) {
  PathPoints p;
  const std::regex re("([ML])(-?[0-9.]+),(-?[0-9.]+)");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), re); it != std::sregex_iterator(); ++it) {
    if ((*it)[1] == "M") ++p.subpaths;
    p.points.emplace_back(std::stod((*it)[2]), std::stod((*it)[3]));
  }
  return p;
}

TEST(AreaReportTest, EachCountyIsItsOwnShapeShadedByItsDistance) {
  const AreaReportInput in = TestArea();
  const std::string page = BuildAreaReport(in);
  const std::string svg = Elements(page, "svg", "area-map").at(0);
  const double width = Num(svg, "width");
  const double height = Num(svg, "height");
  const std::vector<std::string> shapes = Elements(page, "path", "county");
  const std::vector<std::string> legend = Elements(page, "g", "legend-entry");
  // The legend's swatch for each bin, by its data-bin.
  std::map<std::string, std::string> swatch;
  const std::regex entry(
      "<g class=\"legend-entry\" data-bin=\"([^\"]+)\"><rect [^>]*fill=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), entry);
       it != std::sregex_iterator(); ++it) {
    swatch[(*it)[1]] = (*it)[2];
  }
  EXPECT_EQ(swatch.size(), static_cast<std::size_t>(kAreaDistanceBins + 1)) << page;

  struct Case {
    int zone;
    std::string bin;  // "none": no station reached it
  } cases[] = {{131210, "1"}, {130630, "0"}, {130890, "2"}, {311090, "0"}, {200450, "none"}};
  EXPECT_EQ(shapes.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::vector<std::string> mine = ElementsWith(shapes, "data-zone", std::to_string(c.zone));
    ASSERT_EQ(mine.size(), 1u);
    const std::string& shape = mine[0];
    EXPECT_EQ(Attr(shape, "class") == "county no-station", c.bin == "none") << shape.substr(0, 80);
    EXPECT_EQ(Attr(shape, "data-bin"), c.bin == "none" ? "" : c.bin);
    EXPECT_EQ(Attr(shape, "fill"), swatch[c.bin]);
    // The county's own outline: a subpath per ring, a point per point of its
    // rings, all within the picture.
    const std::vector<GeoRing> rings = CountyOutline(*CountyForZone(c.zone));
    std::size_t points = 0;
    for (const GeoRing& r : rings) points += r.size();
    const PathPoints drawn = ReadPath(Attr(shape, "d"));
    EXPECT_EQ(drawn.subpaths, static_cast<int>(rings.size()));
    EXPECT_EQ(drawn.points.size(), points);
    for (const auto& [x, y] : drawn.points) {
      ASSERT_TRUE(x >= 0 && x <= width && y >= 0 && y <= height) << x << "," << y;
    }
  }
  // The counties are drawn to one scale and in their places: the widths
  // and heights of Fulton's and Lancaster's drawings stand as those of
  // their boxes in degrees, DeKalb lies east of Fulton and Lancaster
  // north-west of both.
  struct Extent {
    double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  };
  auto extent = [&](int zone) {
    Extent e;
    for (const auto& [x, y] :
         ReadPath(Attr(ElementsWith(shapes, "data-zone", std::to_string(zone)).at(0), "d"))
             .points) {
      e.min_x = std::min(e.min_x, x);
      e.max_x = std::max(e.max_x, x);
      e.min_y = std::min(e.min_y, y);
      e.max_y = std::max(e.max_y, y);
    }
    return e;
  };
  const Extent fulton = extent(131210), lancaster = extent(311090), dekalb = extent(130890);
  const GeoBounds fb = CountyForZone(131210)->bounds, lb = CountyForZone(311090)->bounds;
  EXPECT_NEAR((fulton.max_x - fulton.min_x) / (lancaster.max_x - lancaster.min_x),
              (fb.max_lon - fb.min_lon) / (lb.max_lon - lb.min_lon), 0.03);
  EXPECT_NEAR((fulton.max_y - fulton.min_y) / (lancaster.max_y - lancaster.min_y),
              (fb.max_lat - fb.min_lat) / (lb.max_lat - lb.min_lat), 0.03);
  EXPECT_GT(dekalb.max_x, fulton.max_x);
  EXPECT_LT(lancaster.max_x, fulton.min_x);
  EXPECT_LT(lancaster.max_y, fulton.min_y);
}

TEST(AreaReportTest, StationsArePointsAndEachCountyIsJoinedToItsStation) {
  const std::string page = BuildAreaReport(TestArea());
  // The points: each station that gives a month, and the unused one within
  // the map; Anchorage is named under the map instead.
  std::map<std::string, std::pair<double, double>> point;
  const std::regex station(
      "<g class=\"(station[^\"]*)\" data-station=\"([^\"]+)\"><circle cx=\"([0-9.-]+)\" "
      "cy=\"([0-9.-]+)\"[^>]*>.*?</circle><text[^>]*>([^<]*)</text></g>");
  std::map<std::string, std::string> classes, labels;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), station);
       it != std::sregex_iterator(); ++it) {
    point[(*it)[2]] = {std::stod((*it)[3]), std::stod((*it)[4])};
    classes[(*it)[2]] = (*it)[1];
    labels[(*it)[2]] = (*it)[5];
  }
  EXPECT_EQ(classes, (std::map<std::string, std::string>{{kAtlanta, "station"},
                                                         {kPeachtree, "station"},
                                                         {kLincoln, "station"},
                                                         {kFultonAirport, "station unused"}}));
  EXPECT_EQ(labels[kLincoln], "LINCOLN MUNICIPAL AP");
  EXPECT_NE(page.find("Off the map: ANCHORAGE INTL AP."), std::string::npos);

  // Each line starts inside its county's box and ends on its station's
  // point; the station of another month is joined by a dashed line.
  const std::vector<std::string> shapes = Elements(page, "path", "county");
  const std::vector<std::string> links = Elements(page, "line", "link");
  struct Case {
    int zone;
    std::vector<std::pair<std::string, std::string>> links;  // station, class
  } cases[] = {
      {131210, {{kAtlanta, "link"}}},
      {130630, {{kAtlanta, "link"}}},
      {130890, {{kAtlanta, "link"}, {kPeachtree, "link other"}}},
      {311090, {{kLincoln, "link"}}},
      {200450, {}},
  };
  std::size_t all = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::vector<std::string> mine = ElementsWith(links, "data-zone", std::to_string(c.zone));
    all += mine.size();
    ASSERT_EQ(mine.size(), c.links.size());
    const PathPoints outline =
        ReadPath(Attr(ElementsWith(shapes, "data-zone", std::to_string(c.zone)).at(0), "d"));
    double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
    for (const auto& [x, y] : outline.points) {
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
    for (std::size_t i = 0; i < mine.size(); ++i) {
      EXPECT_EQ(Attr(mine[i], "data-station"), c.links[i].first);
      EXPECT_EQ(Attr(mine[i], "class"), c.links[i].second);
      EXPECT_TRUE(Num(mine[i], "x1") > min_x && Num(mine[i], "x1") < max_x &&
                  Num(mine[i], "y1") > min_y && Num(mine[i], "y1") < max_y)
          << mine[i];
      const auto at = point.at(c.links[i].first);
      EXPECT_EQ(Num(mine[i], "x2"), at.first);
      EXPECT_EQ(Num(mine[i], "y2"), at.second);
    }
  }
  EXPECT_EQ(all, links.size());
}

// The cells of the table's row for `zone`, by their class.
std::map<std::string, std::string> Row(const std::string& page, const std::string& zone) {
  std::map<std::string, std::string> cells;
  const std::size_t start = page.find("<tr data-zone=\"" + zone + "\"");
  if (start == std::string::npos) return cells;
  const std::string row = page.substr(start, page.find("</tr>", start) - start);
  const std::regex cell("<td class=\"([a-z]+)\">(?:<span[^>]*></span>)?([^<]*)</td>");
  for (auto it = std::sregex_iterator(row.begin(), row.end(), cell); it != std::sregex_iterator();
       ++it) {
    cells[(*it)[1]] = (*it)[2];
  }
  return cells;
}

TEST(AreaReportTest, TableSaysWhereEachCountysMonthsCameFrom) {
  AreaReportInput in = TestArea();
  AreaCounty custom;  // a zone that names no county
  custom.zone_text = "999990";
  custom.distance_km = 3;
  custom.station_id = kAtlanta;
  custom.month_station = AllFrom(kAtlanta);
  custom.outcome = "table written";
  in.counties.push_back(custom);
  const std::string page = BuildAreaReport(in);
  struct Case {
    std::string zone;
    std::map<std::string, std::string> cells;
  } cases[] = {
      {"131210",
       {{"county", "131210 Fulton County, GA"},
        {"station", "ATLANTA HARTSFIELD (72219013874)"},
        {"distance", "1.5 km (0.9 mi)"},
        {"months", "all 12 from 72219013874"},
        {"pressure", "29.05 inHg"},
        {"outcome", "table written"}}},
      {"130630",
       {{"county", "130630 Clayton County, GA"},
        {"station", "ATLANTA HARTSFIELD (72219013874)"},
        {"distance", "inside the county"},
        {"months", "all 12 from 72219013874"},
        {"pressure", "29.05 inHg"},
        {"outcome", "table written"}}},
      {"130890",
       {{"county", "130890 DeKalb County, GA"},
        {"station", "ATLANTA HARTSFIELD (72219013874)"},
        {"distance", "14.2 km (8.8 mi)"},
        {"months",
         "January, February, April to November from 72219013874; March from 72219653863; "
         "December left out"},
        {"pressure", "29.06 inHg"},
        {"outcome", "table written; 1 month left out"}}},
      {"311090",
       {{"county", "311090 Lancaster County, NE"},
        {"station", "LINCOLN MUNICIPAL AP (72551014939)"},
        {"distance", "inside the county"},
        {"months", "all 12 from 72551014939"},
        {"pressure", "28.65 inHg"},
        {"outcome", "table written"}}},
      {"200450",
       {{"county", "200450 Douglas County, KS"},
        {"station", "none within reach"},
        {"distance", "nearest station 61.4 km (38.2 mi)"},
        {"months", "none"},
        {"pressure", "not available"},
        {"outcome", "no station within 50 km: nearest LINCOLN MUNICIPAL AP 261.4 km"}}},
      {"999990",
       {{"county", "999990 (no county)"},
        {"station", "72219013874"},
        {"distance", "3.0 km (1.9 mi)"},
        {"months", "all 12 from 72219013874"},
        {"pressure", "not available"},
        {"outcome", "table written"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Row(page, c.zone), c.cells) << c.zone;
  }
  // Each row names the station of each month, for readers of the page.
  const std::string a(kAtlanta), p(kPeachtree);
  EXPECT_NE(page.find("<tr data-zone=\"130890\" data-station=\"" + a + "\" data-months=\"" + a +
                      "," + a + "," + p + "," + a + "," + a + "," + a + "," + a + "," + a + "," +
                      a + "," + a + "," + a + ",\">"),
            std::string::npos);
  EXPECT_NE(page.find("<tr data-zone=\"200450\" data-station=\"\" data-months=\",,,,,,,,,,,\" "
                      "class=\"no-station\">"),
            std::string::npos);
  // In input order, and the zone with no county has no shape.
  const std::regex row("<tr data-zone=\"(\\d+)\"");
  std::vector<std::string> order;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator();
       ++it) {
    order.push_back((*it)[1]);
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"131210", "130630", "130890", "311090", "200450", "999990"}));
  EXPECT_EQ(page.find("<path class=\"county\" data-zone=\"999990\""), std::string::npos);
}

TEST(AreaReportTest, MonthsAreGroupedByStationOwnStationFirst) {
  struct Case {
    std::string name;
    std::string own;
    std::string months;  // a letter per month, '-' for a month left out
    std::string want;
  } cases[] = {
      {"all own", "A", "AAAAAAAAAAAA", "all 12 from A"},
      {"one from another", "A", "AABAAAAAAAAA",
       "January, February, April to December from A; "
       "March from B"},
      {"another first", "A", "BBAAAAAAAAAA", "March to December from A; January, February from B"},
      {"left out at both ends", "A", "-AAAAAAAAAA-",
       "February to November from A; January, "
       "December left out"},
      {"runs of one and two", "A", "A-A--AABBA-A",
       "January, March, June, July, October, December from A; August, September from B; "
       "February, April, May, November left out"},
      {"all left out", "A", "------------", "none"},
  };
  for (const Case& c : cases) {
    AreaCounty county;
    county.station_id = c.own;
    for (std::size_t m = 0; m < c.months.size(); ++m) {
      county.month_station[m] = c.months[m] == '-' ? std::string() : std::string(1, c.months[m]);
    }
    EXPECT_EQ(AreaMonthsText(county), c.want) << c.name;
  }
}

TEST(AreaReportTest, VerdictSaysWhichCountiesGotNoTable) {
  const AreaReportInput area = TestArea();
  AreaReportInput all = area;
  all.counties = {area.counties[0], area.counties[1], area.counties[3]};
  AreaReportInput none = area;
  none.counties = {area.counties[4]};
  AreaReportInput empty;
  empty.area_name = "XX";
  struct Case {
    std::string name;
    const AreaReportInput* input;
    std::string verdict;
  } cases[] = {
      {"all", &all, "<p id=\"verdict\" class=\"verdict good\">All 3 counties got a table.</p>"},
      {"some", &area,
       "<p id=\"verdict\" class=\"verdict short\">4 of 5 counties got a table; no station within "
       "reach of 200450 Douglas County, KS. 1 county takes months from a station other than its "
       "own. 1 county has months left out (monthID 0 rows in its table).</p>"},
      {"none", &none,
       "<p id=\"verdict\" class=\"verdict short\">No county got a table: no station lies within "
       "reach of it.</p>"},
      {"no county", &empty,
       "<p id=\"verdict\" class=\"verdict short\">The area has no county.</p>"},
  };
  for (const Case& c : cases) {
    const std::string page = BuildAreaReport(*c.input);
    // The verdict comes right under the title.
    const std::size_t title_end = page.find("</h1>\n");
    ASSERT_NE(title_end, std::string::npos);
    EXPECT_EQ(page.substr(title_end + 6, c.verdict.size()), c.verdict) << c.name;
  }
  EXPECT_NE(BuildAreaReport(empty).find("No county of the area has a shape to draw."),
            std::string::npos);
}

TEST(AreaReportTest, EveryTextIsEscapedAndThePageFetchesNothing) {
  AreaReportInput in = TestArea();
  const std::string evil = "<script>alert(\"x\")</script> & 'y'";
  const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39;";
  in.area_name = evil;
  in.counties[0].zone_text = "13121\"0";
  in.counties[0].station_name = evil;
  in.counties[0].outcome = evil;
  in.counties[4].outcome = evil;
  in.stations[0].name = evil;
  in.stations[1].id = "<b>";
  in.counties[2].month_station[2] = "<b>";
  in.stations[4].name = evil;  // named under the map
  const std::string page = BuildAreaReport(in);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("13121\"0"), std::string::npos);
  EXPECT_NE(page.find("data-zone=\"13121&quot;0\""), std::string::npos);
  EXPECT_NE(page.find("data-station=\"&lt;b&gt;\""), std::string::npos);
  EXPECT_NE(page.find("<title>KESTRIN area report: " + escaped + "</title>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"outcome\">" + escaped + "</td>"), std::string::npos);
  EXPECT_NE(page.find("Off the map: " + escaped), std::string::npos);
  EXPECT_NE(page.find("March from &lt;b&gt;"), std::string::npos);
  // Nothing to fetch: the only address is the SVG namespace.
  const std::regex address("(https?:|src=|href=|url\\(|@import)");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), address);
       it != std::sregex_iterator(); ++it) {
    found.push_back(page.substr(static_cast<std::size_t>(it->position()), 30));
  }
  EXPECT_EQ(found, std::vector<std::string>{"http://www.w3.org/2000/svg\" cl"});
}

TEST(AreaReportTest, DistanceBins) {
  struct Case {
    double km;
    int bin;
  } cases[] = {{0, 0},    {0.05, 1}, {10, 1},   {10.1, 2}, {25, 2},
               {49.9, 3}, {50, 3},   {50.1, 4}, {300, 4}};
  for (const Case& c : cases) EXPECT_EQ(AreaDistanceBin(c.km), c.bin) << c.km;
}

}  // namespace
}  // namespace kestrin
