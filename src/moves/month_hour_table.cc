#include "moves/month_hour_table.h"

#include <cstring>

#include "text/line_layout.h"

namespace kestrin {

void SetZone(MonthHourTable& table, std::int32_t zone_id) {
  for (MonthHourRow& row : table.rows) row.zone_id = zone_id;
}

void FillMonth(MonthHourTable& table, int month, const MonthValues& values) {
  for (int h = 1; h <= kHoursPerDay; ++h) {
    MonthHourRow& row = table.row(month, h);
    const HourValues& hour = values[static_cast<std::size_t>(h - 1)];
    row.month_id = month;
    row.hour_id = hour.hour_id;
    row.temperature = hour.temperature;
    row.rel_humidity = hour.rel_humidity;
  }
}

// The view returned points into the caller's buffer, not into the local layout, so it holds only
// until that buffer is reused. No NUL is added.
std::string_view FormatMovesCsvRow(const MonthHourRow& row, char (&buffer)[kMovesRowMax]) {
  LineLayout line;
  line.integer(row.month_id, 2, 2)
      .text(",")
      .skip()
      .integer(row.zone_id, 6, 6)
      .text(",")
      .integer(row.hour_id, 2, 2)
      .text(",")
      .fixed_real(row.temperature, 4, 1)
      .text(",")
      .fixed_real(row.rel_humidity, 4, 0);
  const std::string_view text = line.view();
  const std::size_t n = text.size() < sizeof buffer ? text.size() : sizeof buffer;
  std::memcpy(buffer, text.data(), n);
  return {buffer, n};
}

Status WriteCsvHeader(OutputFile& out) { return out.write_free_text(kMovesCsvHeader); }

Status WriteCsvRows(const MonthHourTable& table, OutputFile& out) {
  char buffer[kMovesRowMax];
  for (const MonthHourRow& row : table.rows) {
    Status s = out.write_line(FormatMovesCsvRow(row, buffer));
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status WriteCsv(const MonthHourTable& table, OutputFile& out) {
  Status s = WriteCsvHeader(out);
  if (s.ok()) s = WriteCsvRows(table, out);
  return s;
}

}  // namespace kestrin
