#include "run/run_log.h"

#include "run/month_words.h"

namespace kestrin {

Status RunLogReporter::Record(std::string_view line) { return log_.write_line(line); }

Status RunLogReporter::FreeFormRecord(std::string_view text) { return log_.write_free_text(text); }

Status RunLogReporter::MonthLeftOut(int month, const MonthOutcome& outcome) {
  return WriteMonthLeftOutRecord(log_, month, outcome);
}

Status RunLogReporter::ValueFilled(const FilledValue& value, const MonthOutcome& outcome) {
  // Once the list is full, further values are still logged but no longer kept. The old count is
  // the index of the new entry, so the entries stay in the order they were reported.
  if (filled_.count < FilledValues::kCapacity) {
    filled_.values[static_cast<std::size_t>(filled_.count++)] = value;
  }
  return WriteFilledValueRecord(log_, value, outcome);
}

Status RunLogReporter::Warning(std::string_view text) {
  warnings_.emplace_back(text);
  std::string record = "Warning: ";
  record.append(text);
  return log_.write_line(record);
}

Status RunLogReporter::Failed(const RunFailure& failure) {
  failure_ = failure;
  for (const std::string& line : failure_.console_lines) {
    Status s = console_.write_line(line);
    if (!s.ok()) return s;
  }
  for (const std::string& line : failure_.log_lines) {
    Status s = log_.write_line(line);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

}  // namespace kestrin
