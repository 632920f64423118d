// The area run's report, KESTRIN.Area.html, written from what the run
// decided.
#pragma once

#include <string>

#include "app/area_batch.h"
#include "report/area_report.h"

namespace kestrin {

/// The facts of the area report from the record of an area run: each
/// county with the station its table comes from (its id and name), the
/// distance, the station of each month, the pressure and the outcome; and
/// each station the run could place. `area_name` names the area ("GA");
/// empty: "N counties".
AreaReportInput AreaReportFacts(const AreaOutcome& outcome, const std::string& area_name);

/// Writes KESTRIN.Area.html beside the area table.
class AreaReportWriter final : public AreaCompletion {
 public:
  explicit AreaReportWriter(std::string area_name) : area_name_(std::move(area_name)) {}
  Status AreaWritten(const AreaOutcome& outcome, const std::string& out_dir,
                     OutputFile& file) override;
  std::string FileName() const override { return std::string(kAreaReportFileName); }

 private:
  std::string area_name_;
};

}  // namespace kestrin
