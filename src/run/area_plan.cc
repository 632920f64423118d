#include "run/area_plan.h"

#include <algorithm>
#include <cstddef>

#include "geo/geo_distance.h"

namespace kestrin {

namespace {

struct Reach {
  int station = 0;
  double km = 0;         // to the county's shape
  double centre_km = 0;  // to its centre
};

}  // namespace

std::vector<CountyPlan> PlanArea(std::span<const County* const> counties,
                                 std::span<const AreaStation> stations, double max_km) {
  std::vector<CountyPlan> plans;
  plans.reserve(counties.size());
  std::vector<Reach> order;
  for (const County* county : counties) {
    CountyPlan plan;
    plan.county = county;
    plan.month_station.fill(-1);
    order.clear();
    for (std::size_t i = 0; i < stations.size(); ++i) {
      const AreaStation& s = stations[i];
      if (!s.placed) continue;
      order.push_back({static_cast<int>(i), DistanceToCountyKm(s.position, *county),
                       DistanceToCountyCentreKm(s.position, *county)});
    }
    std::ranges::stable_sort(order, [](const Reach& a, const Reach& b) {
      if (a.km != b.km) return a.km < b.km;
      return a.centre_km < b.centre_km;
    });
    if (!order.empty()) {
      plan.nearest = order.front().station;
      plan.nearest_km = order.front().km;
    }
    for (const Reach& r : order) {
      if (r.km > max_km) break;
      const AreaStation& s = stations[static_cast<std::size_t>(r.station)];
      for (int m = 1; m <= kMonths; ++m) {
        if (!s.months_meet[static_cast<std::size_t>(m - 1)]) continue;
        int& from = plan.month_station[static_cast<std::size_t>(m - 1)];
        if (from >= 0) continue;
        from = r.station;
        if (plan.station < 0) {
          plan.station = r.station;
          plan.station_km = r.km;
        }
      }
    }
    plans.push_back(plan);
  }
  return plans;
}

}  // namespace kestrin
