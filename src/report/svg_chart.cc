#include "report/svg_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace kestrin {

std::string FormatFixed(double value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // std::to_chars writes no terminating null, so the length has to come from result.ptr.
  std::string text(buffer, result.ptr);
  // A value that rounds to zero is written without its sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the "&" of an entity just written is not escaped again. Text that
  // already holds "&amp;" comes out as "&amp;amp;" and is displayed as it was given.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Shifts the step left one decimal place at a time until it is whole: 0.5 becomes 5 after one
// shift, so 1 digit; 20 is whole at once, so 0. The start is a multiple of the step and needs no
// more digits than it.
int AxisTicks::decimals() const {
  // Only + - * / and floor: the same result on every system.
  int digits = 0;
  double scaled = step;
  // Adding 1e-9 before floor lets a product that lands just below a whole number count as whole.
  // The limit of 6 ends the loop for steps that never come out whole.
  while (digits < 6 && std::fabs(scaled - std::floor(scaled + 1e-9)) > 1e-9) {
    scaled *= 10;
    ++digits;
  }
  return digits;
}

AxisTicks NiceTicks(double lo, double hi, int wanted) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) return AxisTicks{0, 1, 2};
  if (hi <= lo) {
    // One unit either side, or a thousandth of the value where one unit is
    // lost in its precision (a value of 1E20 minus 1 is 1E20 again, and a
    // zero step would make every tick NaN).
    const double pad = std::max(1.0, std::fabs(lo) * 1e-3);
    lo -= pad;
    hi += pad;
  }
  if (wanted < 2) wanted = 2;
  const double raw = (hi - lo) / (wanted - 1);
  if (!std::isfinite(raw) || raw <= 0) return AxisTicks{0, 1, 2};
  double magnitude = 1;
  while (magnitude * 10 <= raw) magnitude *= 10;
  while (magnitude > raw) magnitude /= 10;
  const double normalized = raw / magnitude;
  const double factor = normalized <= 1 ? 1 : normalized <= 2 ? 2 : normalized <= 5 ? 5 : 10;
  AxisTicks ticks;
  ticks.step = factor * magnitude;
  const double first = std::floor(lo / ticks.step + 1e-9);
  const double last = std::ceil(hi / ticks.step - 1e-9);
  ticks.start = first * ticks.step;
  ticks.count = static_cast<int>(last - first) + 1;
  return ticks;
}

namespace {

std::string Num(double value) { return FormatFixed(value, 1); }

// Appends an SVG line from (x1, y1) to (x2, y2), coordinates as written, in
// colour `stroke`.
void AppendLine(std::string& svg, std::string_view x1, std::string_view y1, std::string_view x2,
                std::string_view y2, std::string_view stroke) {
  // The parts are appended unescaped, so callers pass only number texts and fixed colours.
  for (const std::string_view part :
       {std::string_view("<line x1=\""), x1, std::string_view("\" y1=\""), y1,
        std::string_view("\" x2=\""), x2, std::string_view("\" y2=\""), y2,
        std::string_view("\" stroke=\""), stroke, std::string_view("\"/>")}) {
    svg += part;
  }
}

// The plot area of a line chart, in SVG units.
struct Plot {
  // SVG y grows downward, so top is the smaller number.
  double left, right, top, bottom;
};

}  // namespace

std::string DrawLineChart(const LineChart& chart) {
  constexpr double kLegendWidth = 110;
  const Plot plot{52, chart.width - kLegendWidth - 8, 14, chart.height - 40.0};

  bool any = false;
  double lo = 0;
  double hi = 0;
  for (const ChartSeries& s : chart.series) {
    for (const auto& v : s.values) {
      if (!v) continue;
      if (!any || *v < lo) lo = *v;
      if (!any || *v > hi) hi = *v;
      any = true;
    }
  }
  const AxisTicks ticks = any ? NiceTicks(lo, hi, 6) : AxisTicks{0, 1, 2};
  const double y_lo = ticks.start;
  const double y_hi = ticks.end();
  auto y_of = [&](double v) {
    return plot.bottom - (v - y_lo) / (y_hi - y_lo) * (plot.bottom - plot.top);
  };
  const double x_step = (plot.right - plot.left) / chart.x_count;
  auto x_of = [&](int i) { return plot.left + (i - 0.5) * x_step; };

  const std::string w = std::to_string(chart.width);
  const std::string h = std::to_string(chart.height);
  std::string svg = "<svg class=\"line-chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
                    "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                    "\" role=\"img\" aria-label=\"" + EscapeMarkup(chart.title) + "\">\n";
  svg += "<title>" + EscapeMarkup(chart.title) + "</title>\n";

  // Y axis: grid lines and labels.
  svg += "<g class=\"y-axis\" font-size=\"10\" text-anchor=\"end\">\n";
  for (int i = 0; i < ticks.count; ++i) {
    const double v = ticks.start + ticks.step * i;
    const std::string y = Num(y_of(v));
    AppendLine(svg, Num(plot.left), y, Num(plot.right), y, "#ddd");
    svg += "<text x=\"" + Num(plot.left - 4) + "\" y=\"" + Num(y_of(v) + 3.5) + "\">" +
           FormatFixed(v, ticks.decimals()) + "</text>\n";
  }
  svg += "</g>\n";

  // X axis: one tick per position.
  svg += "<g class=\"x-axis\" font-size=\"10\" text-anchor=\"middle\">\n";
  for (int i = 1; i <= chart.x_count; ++i) {
    const std::string x = Num(x_of(i));
    AppendLine(svg, x, Num(plot.bottom), x, Num(plot.bottom + 4), "#333");
    svg += "<text x=\"" + x + "\" y=\"" + Num(plot.bottom + 15) + "\">" + std::to_string(i) +
           "</text>\n";
  }
  svg += "</g>\n";

  // The frame and the axis labels.
  svg += "<rect x=\"" + Num(plot.left) + "\" y=\"" + Num(plot.top) + "\" width=\"" +
         Num(plot.right - plot.left) + "\" height=\"" + Num(plot.bottom - plot.top) +
         "\" fill=\"none\" stroke=\"#333\"/>\n";
  svg += "<text class=\"x-label\" x=\"" + Num((plot.left + plot.right) / 2) + "\" y=\"" +
         Num(chart.height - 6.0) + "\" font-size=\"11\" text-anchor=\"middle\">" +
         EscapeMarkup(chart.x_label) + "</text>\n";
  svg += "<text class=\"y-label\" x=\"12\" y=\"" + Num((plot.top + plot.bottom) / 2) +
         "\" font-size=\"11\" text-anchor=\"middle\" transform=\"rotate(-90 12 " +
         Num((plot.top + plot.bottom) / 2) + ")\">" + EscapeMarkup(chart.y_label) + "</text>\n";

  // The lines: a gap in the values breaks a line.
  for (const ChartSeries& s : chart.series) {
    const std::string stroke =
        "\" fill=\"none\" stroke=\"" + EscapeMarkup(s.color) + "\" stroke-width=\"1.5\"" +
        (s.dash.empty() ? std::string() : " stroke-dasharray=\"" + EscapeMarkup(s.dash) + "\"") +
        "/>\n";
    std::string points;
    auto flush = [&]() {
      if (points.empty()) return;
      svg += "<polyline class=\"series\" data-series=\"" + EscapeMarkup(s.id) + "\" points=\"";
      svg += points;
      svg += stroke;
      points.clear();
    };
    for (int i = 1; i <= static_cast<int>(s.values.size()); ++i) {
      const auto& v = s.values[i - 1];
      if (!v) {
        flush();
        continue;
      }
      if (!points.empty()) points += ' ';
      points += Num(x_of(i)) + "," + Num(y_of(*v));
    }
    flush();
    for (int i = 1; i <= static_cast<int>(s.values.size()); ++i) {
      const std::size_t at = static_cast<std::size_t>(i - 1);
      if (at >= s.marked.size() || !s.marked[at] || !s.values[at]) continue;
      svg += "<circle class=\"marked-point\" data-series=\"" + EscapeMarkup(s.id) + "\" cx=\"" +
             Num(x_of(i)) + "\" cy=\"" + Num(y_of(*s.values[at])) +
             "\" r=\"3.5\" fill=\"#fff\" stroke=\"" + EscapeMarkup(s.color) +
             "\" stroke-width=\"1.5\"/>\n";
    }
  }

  // The legend: each name at the height of its line's last value, the
  // names moved apart where they would overlap, and kept within the chart.
  constexpr double kLegendLine = 12;  // the height of one name
  const std::size_t n = chart.series.size();
  std::vector<double> wanted(n, plot.bottom);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& values = chart.series[i].values;
    for (auto v = values.rbegin(); v != values.rend(); ++v) {
      if (*v) {
        wanted[i] = y_of(**v);
        break;
      }
    }
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
  std::vector<double> placed(n, 0);
  double below = -1e9;  // the lowest name placed so far
  for (const std::size_t i : order) {
    placed[i] = std::max(wanted[i], below + kLegendLine);
    below = placed[i];
  }
  // Names pushed below the chart move up, and those above them with them.
  double above = chart.height - 6.0 + kLegendLine;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    placed[*it] = std::min(placed[*it], above - kLegendLine);
    above = placed[*it];
  }
  svg += "<g class=\"legend\" font-size=\"10\">\n";
  const double legend_x = plot.right + 4;
  for (std::size_t i = 0; i < n; ++i) {
    const ChartSeries& s = chart.series[i];
    const double y = placed[i];
    svg += "<g class=\"legend-entry\" data-series=\"" + EscapeMarkup(s.id) + "\"><line x1=\"" +
           Num(legend_x) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(legend_x + 18) + "\" y2=\"" +
           Num(y) + "\" stroke=\"" + EscapeMarkup(s.color) + "\" stroke-width=\"2.5\"" +
           (s.dash.empty() ? std::string() : " stroke-dasharray=\"" + EscapeMarkup(s.dash) + "\"") +
           "/><text x=\"" + Num(legend_x + 22) + "\" y=\"" + Num(y + 3.5) + "\" fill=\"" +
           EscapeMarkup(s.color) + "\">" + EscapeMarkup(s.name) + "</text></g>\n";
  }
  svg += "</g>\n</svg>";
  return svg;
}

namespace {

// White at 0, dark green at 1.
std::string ShadeOf(double share) {
  // Clamping keeps the colour channels between 0 and 255.
  if (share < 0) share = 0;
  if (share > 1) share = 1;
  // Moves one channel from 255 towards `full` in proportion to the share. A share of 0.5 gives
  // rgb(128,182,150).
  auto mix = [share](int full) {
    return std::to_string(static_cast<int>(std::lround(255 - share * (255 - full))));
  };
  return "rgb(" + mix(0) + "," + mix(109) + "," + mix(44) + ")";
}

}  // namespace

std::string DrawHeatMap(const HeatMap& map) {
  constexpr int kLabelWidth = 34;
  constexpr int kHeaderHeight = 16;
  constexpr int kScaleHeight = 30;
  const int columns = static_cast<int>(map.column_names.size());
  const int rows = static_cast<int>(map.row_names.size());
  const int width = kLabelWidth + columns * map.cell_width + 2;
  const int cells_bottom = kHeaderHeight + rows * map.cell_height;
  const int scale_top = cells_bottom + 6;
  const int height =
      cells_bottom + (map.scale_label.empty() ? 0 : kScaleHeight) + (map.legend.empty() ? 2 : 20);
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  std::string svg = "<svg class=\"heat-map\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
                    "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                    "\" role=\"img\" aria-label=\"" + EscapeMarkup(map.title) + "\">\n";
  svg += "<title>" + EscapeMarkup(map.title) + "</title>\n";
  svg += "<g font-size=\"9\" text-anchor=\"middle\">";
  for (int c = 0; c < columns; ++c) {
    svg += "<text x=\"" + std::to_string(kLabelWidth + c * map.cell_width + map.cell_width / 2) +
           "\" y=\"11\">" + EscapeMarkup(map.column_names[c]) + "</text>";
  }
  svg += "</g>\n";
  for (int r = 0; r < rows; ++r) {
    const int y = kHeaderHeight + r * map.cell_height;
    svg += "<text x=\"" + std::to_string(kLabelWidth - 4) + "\" y=\"" +
           std::to_string(y + map.cell_height - 4) + "\" font-size=\"9\" text-anchor=\"end\">" +
           EscapeMarkup(map.row_names[r]) + "</text>\n";
    const std::vector<HeatCell>* row =
        r < static_cast<int>(map.cells.size()) ? &map.cells[r] : nullptr;
    for (int c = 0; c < columns; ++c) {
      const HeatCell cell =
          row != nullptr && c < static_cast<int>(row->size()) ? (*row)[c] : HeatCell{};
      const int x = kLabelWidth + c * map.cell_width;
      const std::string fill = cell.share ? ShadeOf(*cell.share) : std::string("#bbb");
      svg += "<rect class=\"cell\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
             "\" width=\"" + std::to_string(map.cell_width) + "\" height=\"" +
             std::to_string(map.cell_height) + "\" fill=\"" + fill + "\" stroke=\"#fff\">";
      if (!cell.label.empty()) svg += "<title>" + EscapeMarkup(cell.label) + "</title>";
      svg += "</rect>";
      if (cell.mark == HeatCell::Mark::kCross) {
        svg += "<path class=\"mark\" d=\"M" + std::to_string(x + 3) + " " + std::to_string(y + 3) +
               "l" + std::to_string(map.cell_width - 6) + " " +
               std::to_string(map.cell_height - 6) + "m0 -" + std::to_string(map.cell_height - 6) +
               "l-" + std::to_string(map.cell_width - 6) + " " +
               std::to_string(map.cell_height - 6) + "\" stroke=\"#c00\" stroke-width=\"1.5\"/>";
      } else if (cell.mark == HeatCell::Mark::kRing) {
        svg += "<rect class=\"ring\" x=\"" + std::to_string(x + 2) + "\" y=\"" +
               std::to_string(y + 2) + "\" width=\"" + std::to_string(map.cell_width - 4) +
               "\" height=\"" + std::to_string(map.cell_height - 4) +
               "\" rx=\"6\" fill=\"none\" stroke=\"#1565c0\" stroke-width=\"2\"/>";
      }
      if (!cell.text.empty()) {
        const bool dark = cell.share && *cell.share > 0.5;
        svg += "<text class=\"cell-text\" x=\"" + std::to_string(x + map.cell_width / 2) +
               "\" y=\"" + std::to_string(y + map.cell_height - 5) +
               "\" font-size=\"8\" text-anchor=\"middle\" fill=\"" + (dark ? "#fff" : "#111") +
               "\">" + EscapeMarkup(cell.text) + "</text>";
      }
      svg += "\n";
    }
  }
  if (!map.scale_label.empty()) {
    // The label, then five swatches with their shares under them.
    svg += "<g class=\"scale\" font-size=\"9\"><text x=\"" + std::to_string(kLabelWidth) +
           "\" y=\"" + std::to_string(scale_top + 10) + "\">" + EscapeMarkup(map.scale_label) +
           "</text>";
    constexpr int kSwatch = 30;
    const int first = width - 5 * kSwatch - 12;
    for (int i = 0; i <= 4; ++i) {
      const int x = first + i * kSwatch;
      svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(scale_top) +
             "\" width=\"" + std::to_string(kSwatch) + "\" height=\"12\" fill=\"" +
             ShadeOf(i / 4.0) + "\" stroke=\"#999\"/><text x=\"" + std::to_string(x + kSwatch / 2) +
             "\" y=\"" + std::to_string(scale_top + 23) + "\" text-anchor=\"middle\">" +
             std::to_string(i * 25) + " %</text>";
    }
    svg += "</g>\n";
  }
  if (!map.legend.empty()) {
    svg += "<text x=\"" + std::to_string(kLabelWidth) + "\" y=\"" + std::to_string(height - 6) +
           "\" font-size=\"9\">" + EscapeMarkup(map.legend) + "</text>\n";
  }
  svg += "</svg>";
  return svg;
}

}  // namespace kestrin
