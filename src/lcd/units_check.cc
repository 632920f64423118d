/*
 * Reads each report's numbers once as Fahrenheit and once as Celsius, and keeps only two
 * histograms of how far the humidity computed from each reading lies from the reported one. Add
 * puts one entry in both histograms for an accepted report, so a single count serves both medians.
 * Figures walks the histograms without changing them, and verdict weighs the two medians against
 * each other.
 */
#include "lcd/units_check.h"

#include <cmath>

namespace kestrin {

namespace {

// The bin of a difference: its tenths of a point, rounded, at most 1000.
std::size_t BinOf(double difference, std::size_t bins) {
  const double tenths = std::floor(difference * 10.0 + 0.5);
  const auto last = static_cast<double>(bins - 1);
  // Limited while still a double, because a value too large for the integer type has no defined
  // conversion. 12.34 points go to bin 123.
  return static_cast<std::size_t>(tenths < last ? tenths : last);
}

// The lower middle of the `count` differences in `bins`, in tenths.
template <std::size_t N>
std::int32_t LowerMedian(const std::array<std::int32_t, N>& bins, std::int64_t count) {
  // Without this the rank would be 0, bin 0 would meet it at once, and no data would look like
  // perfect agreement.
  if (count == 0) return -1;
  const std::int64_t rank = (count + 1) / 2;
  std::int64_t seen = 0;
  for (std::size_t b = 0; b < N; ++b) {
    seen += bins[b];
    if (seen >= rank) return static_cast<std::int32_t>(b);
  }
  return static_cast<std::int32_t>(N - 1);
}

double FahrenheitToCelsius(double f) { return (f - 32.0) * 5.0 / 9.0; }

}  // namespace

double MagnusRelativeHumidity(double t, double td) {
  constexpr double kA = 17.625;
  constexpr double kB = 243.04;
  return 100.0 * std::exp(kA * td / (kB + td) - kA * t / (kB + t));
}

void UnitsCheck::Add(double temperature, double dew_point, double humidity) {
  // Within these bounds both readings stay well above -243 C, where the
  // formula breaks down.
  if (!(std::fabs(temperature) <= 150.0 && std::fabs(dew_point) <= 150.0 && humidity >= 0.0 &&
        humidity <= 100.0)) {
    // The negated test also drops a NaN, which fails these comparisons.
    return;
  }
  ++reports_;
  const double as_f =
      MagnusRelativeHumidity(FahrenheitToCelsius(temperature), FahrenheitToCelsius(dew_point));
  const double as_c = MagnusRelativeHumidity(temperature, dew_point);
  ++fahrenheit_[BinOf(std::fabs(as_f - humidity), kBins)];
  ++celsius_[BinOf(std::fabs(as_c - humidity), kBins)];
}

UnitsCheckFigures UnitsCheck::Figures() const {
  UnitsCheckFigures figures;
  figures.reports = reports_;
  figures.fahrenheit_median_tenths = LowerMedian(fahrenheit_, reports_);
  figures.celsius_median_tenths = LowerMedian(celsius_, reports_);
  return figures;
}

UnitsCheckFigures::Verdict UnitsCheckFigures::verdict() const {
  if (reports < kUnitsCheckMinReports) return Verdict::kTooFew;
  auto clearly_wrong = [](std::int32_t reading, std::int32_t other) {
    return reading > kUnitsCheckMaxTenths && reading > kUnitsCheckRatio * other;
  };
  // With medians of 83 and 3, 83 is above both 30 and 3 * 3, so the Celsius reading is out.
  if (clearly_wrong(celsius_median_tenths, fahrenheit_median_tenths)) return Verdict::kFahrenheit;
  if (clearly_wrong(fahrenheit_median_tenths, celsius_median_tenths)) return Verdict::kCelsius;
  return Verdict::kUnclear;
}

}  // namespace kestrin
