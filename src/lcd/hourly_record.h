// The values of one hourly summary line of an LCD file.
#pragma once

#include <array>
#include <cstdint>

#include "moves/month_hour_table.h"

namespace kestrin {

/// The 13 values of one hourly summary line: value 1 is the hour, values 2
/// to 13 are reals, of which value 4 is the dry-bulb temperature and value 7
/// the relative humidity.
struct HourlyRecord {
  std::int32_t hour = 0;
  std::array<float, 12> reals{};  // values 2 to 13

  float temperature() const { return reals[2]; }
  float rel_humidity() const { return reals[5]; }
};

/// The 24 summary lines of the file being read, in file order.
using HourlyRecords = std::array<HourlyRecord, kHoursPerDay>;

}  // namespace kestrin
