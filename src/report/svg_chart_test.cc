// The SVG writer: number texts, nice ticks, and the parts of the two charts
// that readers of the page (and the browser test) rely on.
// g++ 12 warns wrongly that std::regex's automaton may use an uninitialized
// std::function when it inlines it under the sanitizers (GCC bug 105562).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "report/svg_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {
namespace {

// The search resumes one character after each hit, so overlapping occurrences would be counted
// too.
int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The pair -0.04 and -0.06 lies on either side of the sign rule: the first rounds to zero and
// loses its minus, the second rounds to -0.1 and keeps it. 99.95 without decimals carries into a
// third digit.
TEST(SvgChartTest, FormatsFixedDecimalsWithoutNegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 1, "0.0"},     {-0.04, 1, "0.0"}, {-0.06, 1, "-0.1"},    {12.25, 2, "12.25"},
      {99.95, 0, "100"}, {-3, 1, "-3.0"},   {1e6, 1, "1000000.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  }
}

TEST(SvgChartTest, EscapesMarkup) {
  // The input holds all five special characters, and the "&" must come out escaped once, not
  // twice.
  EXPECT_EQ(EscapeMarkup("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;");
  EXPECT_EQ(EscapeMarkup("DES MOINES IA"), "DES MOINES IA");
}

// The row 0.12 to 0.47 takes the factor 10: raw is 0.07, normalized 7, so the step is 0.1. The
// equal pair 50, 50 becomes 49 to 51, where raw 0.4 rounds up to 0.5.
TEST(SvgChartTest, NiceTicksCoverTheRangeInStepsOfOneTwoOrFive) {
  struct Case {
    double lo, hi;
    int wanted;
    double start, step;
    int count;
    int decimals;
  } cases[] = {
      {0, 10, 6, 0, 2, 6, 0},           // exact fit
      {17.9, 88.4, 6, 0, 20, 6, 0},     // 70.5 / 5 = 14.1 -> 20
      {-12.3, 41.0, 6, -20, 20, 5, 0},  // below zero
      {30, 100, 6, 20, 20, 5, 0},       // 14 -> 20, start floors to 20
      {0.12, 0.47, 6, 0.1, 0.1, 5, 1},  // steps below one
      {50, 50, 6, 49, 0.5, 5, 1},       // empty range: one unit either side
      {-81, 151, 6, -100, 50, 7, 0},    // the NEI QA range
  };
  for (const Case& c : cases) {
    const AxisTicks t = NiceTicks(c.lo, c.hi, c.wanted);
    // Start and step are products of binary fractions, so they are compared with a tolerance;
    // count and digits must match exactly.
    EXPECT_NEAR(t.start, c.start, 1e-9) << c.lo << ".." << c.hi;
    EXPECT_NEAR(t.step, c.step, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_EQ(t.count, c.count) << c.lo << ".." << c.hi;
    EXPECT_EQ(t.decimals(), c.decimals) << c.lo << ".." << c.hi;
    // For an empty range the ticks have to reach the widened lower bound, one unit below the
    // value.
    EXPECT_LE(t.start, c.lo == c.hi ? c.lo - 1 : c.lo);
    EXPECT_GE(t.end() + 1e-9, c.hi);
  }
}

// Values where one unit is lost in the value's precision, or that are not
// finite, still give finite ticks that cover them, and a chart whose every
// coordinate is a number.
TEST(SvgChartTest, HugeOrEqualValuesGiveFiniteTicksAndCoordinates) {
  for (const double v : {1e20, -1e20, 3.4e38, 1e7}) {
    const AxisTicks t = NiceTicks(v, v, 6);
    EXPECT_TRUE(std::isfinite(t.step) && t.step > 0) << v;
    EXPECT_LE(t.start, v) << v;
    EXPECT_GE(t.end(), v) << v;
    EXPECT_GE(t.count, 2) << v;
    EXPECT_LE(t.count, 12) << v;

    LineChart chart;
    chart.x_count = 3;
    chart.series = {{"s", "#000", "s", {v, v, v}, "", {}}};
    const std::string svg = DrawLineChart(chart);
    EXPECT_EQ(svg.find("nan"), std::string::npos) << v << "\n" << svg;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << v << "\n" << svg;
    EXPECT_EQ(CountOf(svg, "<polyline"), 1) << v;
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [lo, hi] : {std::pair{0.0, inf}, std::pair{-inf, 0.0},
                               std::pair{std::nan(""), 1.0}, std::pair{2.0, 1.0}}) {
    const AxisTicks t = NiceTicks(lo, hi, 6);
    EXPECT_EQ(t.start, 0);
    EXPECT_EQ(t.step, 1);
    EXPECT_EQ(t.count, 2);
  }
}

TEST(SvgChartTest, LineChartPlacesPointsTicksAndLegend) {
  LineChart chart;
  chart.title = "T & H";
  chart.y_label = "Temperature";
  chart.x_label = "Hour";
  chart.x_count = 2;
  chart.width = 200;
  chart.height = 100;
  chart.series = {{"January", "#1f3f99", "01", {0.0, 10.0}, "", {}},
                  {"July <hot>", "#ff8c00", "07", {4.0, std::nullopt}, "", {}}};
  const std::string svg = DrawLineChart(chart);
  // Plot area: x 52..82, y 14..60; ticks 0, 2, ..., 10; x at 59.5 and 74.5.
  EXPECT_NE(svg.find("<polyline class=\"series\" data-series=\"01\" "
                     "points=\"59.5,60.0 74.5,14.0\" fill=\"none\" stroke=\"#1f3f99\""),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("data-series=\"07\" points=\"59.5,41.6\""), std::string::npos) << svg;
  EXPECT_EQ(CountOf(svg, "<polyline"), 2);
  for (const char* label : {">0</text>", ">2</text>", ">10</text>"}) {
    EXPECT_EQ(CountOf(svg, label), std::string(label) == ">2</text>" ? 2 : 1) << label;
  }
  EXPECT_EQ(CountOf(svg, "<g class=\"legend-entry\""), 2);
  EXPECT_NE(svg.find(">July &lt;hot&gt;</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title>T &amp; H</title>"), std::string::npos);
  EXPECT_EQ(svg.rfind("</svg>"), svg.size() - 6);
}

TEST(SvgChartTest, LineChartBreaksALineAtAGap) {
  LineChart chart;
  chart.x_count = 5;
  chart.series = {{"s", "#000", "s", {1.0, 2.0, std::nullopt, 4.0, 5.0}, "", {}}};
  const std::string svg = DrawLineChart(chart);
  const std::regex polyline("<polyline[^>]*points=\"([^\"]*)\"");
  std::vector<int> points_per_line;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), polyline);
       it != std::sregex_iterator(); ++it) {
    const std::string points = (*it)[1];
    points_per_line.push_back(CountOf(points, ","));
  }
  EXPECT_EQ(points_per_line, (std::vector<int>{2, 2}));
}

// Each name sits at the end of its line, moved apart from its neighbours
// only as far as needed, and stays inside the chart.
TEST(SvgChartTest, LegendNamesEachLineAtItsEnd) {
  using Values = std::vector<std::optional<double>>;
  struct Case {
    const char* name;
    std::vector<Values> series;
    std::vector<std::string> want_y;  // the legend line's y of each series
  };
  // The first series runs from 10 to 0 so that the axis is 0..10: the plot
  // runs from y 14 (value 10) to 60 (value 0) in a 200 x 100 chart.
  const std::vector<Case> cases = {
      {"far apart: each at its own value",
       {{10.0, 0.0}, {0.0, 10.0}, {0.0, 5.0}},
       {"60.0", "14.0", "37.0"}},
      {"close together: pushed down in the order of the values, 12 apart",
       {{10.0, 0.0, 5.0}, {0.0, 5.2}, {0.0, 4.9}},
       {"48.1", "36.1", "60.1"}},
      {"at the bottom: pushed up to stay inside the chart",
       {{10.0, 0.0}, {0.0, 0.1}, {0.0, 0.2}, {0.0, 0.3}},
       {"94.0", "82.0", "70.0", "58.0"}},
      {"the last value that there is counts; a line without values is named from the bottom of the "
       "plot",
       {{10.0, 0.0}, {8.0, std::nullopt}, {std::nullopt, std::nullopt}},
       {"60.0", "23.2", "72.0"}},
  };
  for (const Case& c : cases) {
    LineChart chart;
    chart.x_count = 3;
    chart.width = 200;
    chart.height = 100;
    for (std::size_t i = 0; i < c.series.size(); ++i) {
      chart.series.push_back({std::string("s").append(std::to_string(i)),
                              "#000",
                              std::to_string(i),
                              c.series[i],
                              "",
                              {}});
    }
    const std::string svg = DrawLineChart(chart);
    std::vector<std::string> ys;
    const std::regex entry(
        "<g class=\"legend-entry\" data-series=\"\\d+\"><line x1=\"[^\"]*\" y1=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), entry);
         it != std::sregex_iterator(); ++it) {
      ys.push_back((*it)[1]);
    }
    EXPECT_EQ(ys, c.want_y) << c.name << "\n" << svg;
  }
}

TEST(SvgChartTest, LineChartRingsMarkedPointsAndDashesLines) {
  LineChart chart;
  chart.x_count = 3;
  chart.width = 200;
  chart.height = 100;
  chart.series = {{"a", "#123456", "a", {0.0, 5.0, 10.0}, "5 3", {false, true, true}},
                  {"b", "#654321", "b", {1.0, std::nullopt, 2.0}, "", {true, true}}};
  const std::string svg = DrawLineChart(chart);
  // A ring on each marked point with a value: a's 2nd and 3rd, b's 1st (its
  // 2nd has no value).
  const std::regex ring(
      "<circle class=\"marked-point\" data-series=\"(\\w)\" cx=\"([^\"]*)\" "
      "cy=\"([^\"]*)\"[^>]*stroke=\"(#\\w+)\"");
  std::vector<std::string> rings;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), ring); it != std::sregex_iterator();
       ++it) {
    rings.push_back((*it)[1].str() + " " + (*it)[2].str() + "," + (*it)[3].str() + " " +
                    (*it)[4].str());
  }
  EXPECT_EQ(rings, (std::vector<std::string>{"a 67.0,37.0 #123456", "a 77.0,14.0 #123456",
                                             "b 57.0,55.4 #654321"}))
      << svg;
  // The dashes on the line and on its legend entry, and only on a's.
  EXPECT_EQ(CountOf(svg, "stroke-dasharray=\"5 3\""), 2);
  EXPECT_EQ(CountOf(svg, "stroke-dasharray"), 2);
}

TEST(SvgChartTest, HeatMapShadesAndMarksCells) {
  HeatMap map;
  map.title = "coverage";
  map.row_names = {"01"};
  map.column_names = {"1", "2", "3"};
  map.cells = {{HeatCell{1.0, HeatCell::Mark::kNone, "full", ""},
                HeatCell{0.0, HeatCell::Mark::kCross, "none", "0"}, HeatCell{}}};
  const std::string svg = DrawHeatMap(map);
  EXPECT_NE(svg.find("<rect class=\"cell\" x=\"34\" y=\"16\" width=\"22\" height=\"16\" "
                     "fill=\"rgb(0,109,44)\" stroke=\"#fff\"><title>full</title></rect>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("x=\"56\" y=\"16\" width=\"22\" height=\"16\" fill=\"rgb(255,255,255)\""),
            std::string::npos);
  EXPECT_NE(svg.find("x=\"78\" y=\"16\" width=\"22\" height=\"16\" fill=\"#bbb\""),
            std::string::npos);
  EXPECT_EQ(CountOf(svg, "<path class=\"mark\" d=\"M59 19l16 10m0 -10l-16 10\""), 1) << svg;
  EXPECT_EQ(CountOf(svg, "class=\"cell\""), 3);
  EXPECT_EQ(CountOf(svg,
                    "<text class=\"cell-text\" x=\"67\" y=\"27\" font-size=\"8\" "
                    "text-anchor=\"middle\" fill=\"#111\">0</text>"),
            1)
      << svg;
  EXPECT_EQ(CountOf(svg, "cell-text"), 1);

  // A ring in place of the cross; white text on a dark shade; the scale.
  map.cells = {{HeatCell{0.9, HeatCell::Mark::kRing, "filled", "28"}, HeatCell{},
                HeatCell{0.2, HeatCell::Mark::kNone, "", "6"}}};
  map.scale_label = "Shade";
  const std::string ringed = DrawHeatMap(map);
  EXPECT_EQ(CountOf(ringed, "<rect class=\"ring\" x=\"36\" y=\"18\" width=\"18\" height=\"12\""), 1)
      << ringed;
  EXPECT_EQ(CountOf(ringed, "class=\"mark\""), 0);
  EXPECT_EQ(CountOf(ringed, "fill=\"#fff\">28</text>"), 1);
  EXPECT_EQ(CountOf(ringed, "fill=\"#111\">6</text>"), 1);
  EXPECT_EQ(CountOf(ringed, "<g class=\"scale\""), 1);
  for (const char* share : {">0 %<", ">25 %<", ">50 %<", ">75 %<", ">100 %<"}) {
    EXPECT_EQ(CountOf(ringed, share), 1) << share;
  }
  EXPECT_EQ(CountOf(svg, "class=\"scale\""), 0);
}

}  // namespace
}  // namespace kestrin
