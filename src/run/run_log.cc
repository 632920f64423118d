#include "run/run_log.h"

#include "text/line_layout.h"

namespace kestrin {

namespace {

Status WriteMismatch(OutputFile& log, std::string_view head, std::int32_t a, std::int32_t b,
                     std::string_view tail) {
  LineLayout line;
  line.text(head).skip().integer(a, 4).skip().integer(b, 4).text(tail);
  return log.write_line(line.view());
}

}  // namespace

Status WriteReadingFileRecord(OutputFile& log, const FileNameText& entry) {
  LineLayout line;
  line.text("Reading File: ").text(entry.view());
  return log.write_line(line.view());
}

Status WriteLcdLineEcho(OutputFile& log, std::string_view line_text) {
  return log.write_free_text(trimmed(line_text));
}

Status WriteYearMismatchRecord(OutputFile& log, std::int32_t this_year, std::int32_t first_year) {
  return WriteMismatch(log, "Error: Multiple Years in Run", this_year, first_year,
                       ". Only One Year Allowed");
}

Status WriteCityMismatchRecord(OutputFile& log, std::string_view this_city,
                               std::string_view first_city) {
  LineLayout line;
  line.text("Error: Multiple Cities in Run")
      .skip()
      .text(trimmed(this_city))
      .skip()
      .text(trimmed(first_city))
      .text(". Only One City Expected");
  return log.write_line(line.view());
}

Status WriteStationMismatchRecord(OutputFile& log, std::int32_t this_wban,
                                  std::int32_t first_wban) {
  return WriteMismatch(log, "Error: >1 WBAN Stations in Run", this_wban, first_wban,
                       ". Only One Station Allowed");
}

Status WriteReadErrorReport(OutputFile& log, OutputFile& console, const FileNameText& entry,
                            std::int32_t hour, std::string_view line_text) {
  LineLayout first;
  first.text("File: ").text(entry.view());
  LineLayout hour_line;
  hour_line.text(" LCD Read Error at Hour: ").integer(hour, 2);
  LineLayout file_line;
  file_line.text(" File: ").text(entry.trimmed());
  LineLayout record_line;
  record_line.text(" LCD Record: ").text(trimmed(line_text));

  for (const LineLayout* line : {&first, &hour_line, &file_line, &record_line}) {
    Status s = console.write_line(line->view());
    if (!s.ok()) return s;
  }
  for (const LineLayout* line : {&hour_line, &file_line, &record_line}) {
    Status s = log.write_line(line->view());
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status RunLogReporter::HeaderLineEcho(std::string_view line_text) {
  return WriteLcdLineEcho(log_, line_text);
}

Status RunLogReporter::SummaryLineEcho(std::string_view line_text) {
  return WriteLcdLineEcho(log_, line_text);
}

Status RunLogReporter::YearMismatch(std::int32_t this_year, std::int32_t first_year) {
  return WriteYearMismatchRecord(log_, this_year, first_year);
}

Status RunLogReporter::CityMismatch(std::string_view this_city, std::string_view first_city) {
  return WriteCityMismatchRecord(log_, this_city, first_city);
}

Status RunLogReporter::StationMismatch(std::int32_t this_wban, std::int32_t first_wban) {
  return WriteStationMismatchRecord(log_, this_wban, first_wban);
}

Status RunLogReporter::ReadError(const FileNameText& entry, std::int32_t hour,
                                 std::string_view line_text) {
  return WriteReadErrorReport(log_, console_, entry, hour, line_text);
}

}  // namespace kestrin
