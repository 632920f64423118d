// Which temperature units an LCD CSV file is in, as its own values tell.
//
// Every LCD CSV layout has the dew point in the same units as the dry-bulb
// temperature. The relative humidity that a temperature and a dew point give
// (the Magnus formula) agrees with the reported humidity to within a point
// or so when the two are read in their true units, and is several points off
// when they are read in the other units. So the reports that have all three
// values are read both ways, and the median of the absolute differences from
// the reported humidity, in either reading, says which units the file is in.
#pragma once

#include <array>
#include <cstdint>

namespace kestrin {

/// Fewest reports with a temperature, a dew point and a humidity for the
/// check to tell the units.
inline constexpr std::int64_t kUnitsCheckMinReports = 100;
/// A reading of the units is wrong when its median difference is above this
/// many tenths of a point and above kUnitsCheckRatio times the other's.
inline constexpr std::int32_t kUnitsCheckMaxTenths = 30;
inline constexpr std::int32_t kUnitsCheckRatio = 3;

/// What the check found. A median is in tenths of a point of relative
/// humidity; -1 when no report had all three values.
struct UnitsCheckFigures {
  std::int64_t reports = 0;                    // reports with temperature, dew point and humidity
  std::int32_t fahrenheit_median_tenths = -1;  // the numbers read as degrees F
  std::int32_t celsius_median_tenths = -1;     // the numbers read as degrees C

  enum class Verdict {
    kTooFew,      // fewer than kUnitsCheckMinReports reports
    kFahrenheit,  // degrees C is clearly wrong
    kCelsius,     // degrees F is clearly wrong
    kUnclear,     // neither reading is clearly wrong
  };
  /// kFahrenheit when the C reading's median is above kUnitsCheckMaxTenths
  /// and above kUnitsCheckRatio times the F reading's (and the reverse for
  /// kCelsius), given enough reports.
  Verdict verdict() const;
};

/// The relative humidity (%) that temperature `t` and dew point `td`, both
/// in degrees C, give by the Magnus formula (Alduchov and Eskridge's
/// constants, 17.625 and 243.04 C).
double MagnusRelativeHumidity(double t, double td);

/// Gathers the differences of the reports, in fixed memory: for each
/// reading, a count of the differences rounded to 0.1 point, from 0 to 100
/// (a larger difference counts as 100).
class UnitsCheck {
 public:
  /// One report: temperature and dew point as the file gives them (the same
  /// units, not known yet) and the reported relative humidity (%). A report
  /// with a number outside -150 to 150 degrees, or a humidity outside 0 to
  /// 100, is not counted.
  void Add(double temperature, double dew_point, double humidity);
  /// The count of reports and the two medians (the lower middle difference
  /// for an even count).
  UnitsCheckFigures Figures() const;

 private:
  static constexpr std::size_t kBins = 1001;
  std::int64_t reports_ = 0;
  std::array<std::int32_t, kBins> fahrenheit_{};
  std::array<std::int32_t, kBins> celsius_{};
};

}  // namespace kestrin
