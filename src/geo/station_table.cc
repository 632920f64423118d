#include "geo/station_table.h"

#include <algorithm>
#include <tuple>

#include "geo/station_table_data.h"

namespace kestrin {

using geo_data::kStationRows;

namespace {

// The value of `text` when it is all digits (at most 9), else -1.
std::int32_t DigitsValue(std::string_view text) {
  std::int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::span<const Station> AllStations() { return kStationRows; }

const Station* FindStationByWban(std::int32_t wban) {
  const Station* best = nullptr;
  for (auto it = std::lower_bound(kStationRows.begin(), kStationRows.end(), wban,
                                  [](const Station&s, std::int32_t w) { return s.wban < w; });
       it != kStationRows.end() && it->wban == wban; ++it) {
    if (best == nullptr || std::tie(it->end, it->begin) > std::tie(best->end, best->begin)) {
      best = &*it;
    }
  }
  return best;
}

const Station* FindStationById(std::string_view id) {
  if (id.size() != 11) return nullptr;
  const std::int32_t wban = DigitsValue(id.substr(6));
  if (wban < 0) return nullptr;
  const std::string_view usaf = id.substr(0, 6);
  const auto it = std::lower_bound(
      kStationRows.begin(), kStationRows.end(), std::tie(wban, usaf),
      [](const Station& s, const std::tuple<const std::int32_t&, const std::string_view&>& key) {
        return std::tie(s.wban, s.usaf) < key;
      });
  return it != kStationRows.end() && it->wban == wban && it->usaf == usaf ? &*it : nullptr;
}

}  // namespace kestrin
