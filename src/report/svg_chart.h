// A small SVG writer for the two kinds of chart the QA report draws: a line
// chart (axes with nice ticks, one line per series, a legend) and a heat map
// (a grid of cells shaded by a share from 0 to 1, some marked). The output is
// inline SVG text for an HTML page: no script, nothing fetched, and the same
// bytes on every system (numbers are written with std::to_chars).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

/// `value` with exactly `decimals` digits after the point ("-3.0", "12.25"),
/// rounded as std::to_chars rounds; "-0.0" is written "0.0".
std::string FormatFixed(double value, int decimals);

/// Text with the five characters that HTML and SVG treat as markup replaced
/// by their entities (& < > " ').
std::string EscapeMarkup(std::string_view text);

/// Ticks for an axis: `count` values start, start + step, ..., covering
/// [lo, hi], with step 1, 2 or 5 times a power of ten.
struct AxisTicks {
  double start = 0;
  double step = 1;
  int count = 0;
  double end() const { return start + step * (count - 1); }
  /// Digits after the point that show every tick exactly.
  int decimals() const;
};

/// About `wanted` (>= 2) nice ticks from a multiple of the step at or below
/// `lo` to one at or above `hi`. An empty range (lo == hi) is widened to one
/// unit either side, or to a thousandth of the value where that is more.
/// Values that are not finite, or lo > hi, give the ticks 0 and 1.
AxisTicks NiceTicks(double lo, double hi, int wanted);

/// One line of a line chart: a value at each x position 1..points.size(),
/// none where the series has no value.
struct ChartSeries {
  std::string name;   // in the legend
  std::string color;  // an SVG colour ("#1f77b4")
  std::string id;     // written as data-series, for readers of the page
  std::vector<std::optional<double>> values;
  std::string dash;          // stroke-dasharray ("5 3"); empty: a solid line
  std::vector<bool> marked;  // true at a position: its point gets a ring
};

struct LineChart {
  std::string title;    // the chart's accessible title
  std::string y_label;  // "Temperature (°F)"
  std::string x_label;  // "Hour"
  int x_count = 24;     // x positions 1..x_count, each one tick
  std::vector<ChartSeries> series;
  int width = 640;
  int height = 300;
};

/// The chart as one <svg> element: a frame, y ticks with grid lines and
/// labels, x ticks 1..x_count, the axis labels, one <polyline
/// class="series"> per series with values (a gap in the values breaks it in
/// two), a ring (<circle class="marked-point">) on each marked point that
/// has a value, and a legend (<g class="legend">) with one entry per series
/// in order, each right of the plot at the height of its line's last value,
/// moved apart just enough that no two overlap. With no value at all, the
/// y axis runs from 0 to 1.
std::string DrawLineChart(const LineChart& chart);

/// One cell of a heat map.
struct HeatCell {
  enum class Mark {
    kNone,
    kCross,  // a red cross (<path class="mark">)
    kRing,   // a blue ring (<circle class="ring">)
  };
  std::optional<double> share;  // 0 to 1; none: no data (drawn grey)
  Mark mark = Mark::kNone;
  std::string label;  // the cell's tooltip (<title>)
  std::string text;   // printed in the cell ("31"); empty: nothing
};

struct HeatMap {
  std::string title;
  std::vector<std::string> row_names;        // down the left
  std::vector<std::string> column_names;     // along the top
  std::vector<std::vector<HeatCell>> cells;  // [row][column]
  std::string legend;                        // one line of text under the map
  /// Where not empty, a scale under the map (<g class="scale">): this text,
  /// then a swatch for 0, 25, 50, 75 and 100 % with its share.
  std::string scale_label;
  int cell_width = 22;
  int cell_height = 16;
};

/// The map as one <svg> element: one <rect class="cell"> per cell, shaded
/// from white (0) to dark green (1), grey without data; its mark and its
/// text (<text class="cell-text">, white on a dark shade) drawn over it;
/// then the scale and the legend.
std::string DrawHeatMap(const HeatMap& map);

}  // namespace kestrin
