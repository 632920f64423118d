// The records of the run log "KESTRIN.Logging.CSV" and the console lines of
// a read error, and the reporter through which the readers have them
// written. Each operation writes its whole record; a failed write is
// returned as an I/O failure of that file.
#pragma once

#include <cstdint>
#include <string_view>

#include "lcd/lcd_reader.h"
#include "text/fixed_text.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

/// "Reading File: " and the table entry with all its 255 characters.
Status WriteReadingFileRecord(OutputFile& log, const FileNameText& entry);
/// A free-form line holding the line text without its trailing blanks.
Status WriteLcdLineEcho(OutputFile& log, std::string_view line_text);
/// "Error: Multiple Years in Run 2013 2012. Only One Year Allowed".
Status WriteYearMismatchRecord(OutputFile& log, std::int32_t this_year, std::int32_t first_year);
/// "Error: Multiple Cities in Run A B. Only One City Expected".
Status WriteCityMismatchRecord(OutputFile& log, std::string_view this_city,
                               std::string_view first_city);
/// "Error: >1 WBAN Stations in Run 1234 1235. Only One Station Allowed".
Status WriteStationMismatchRecord(OutputFile& log, std::int32_t this_wban, std::int32_t first_wban);
/// Four lines on `console` ("File: " and the whole entry, the hour, the
/// file name, the line text), then the last three of them in `log`.
Status WriteReadErrorReport(OutputFile& log, OutputFile& console, const FileNameText& entry,
                            std::int32_t hour, std::string_view line_text);

/// What the LCD readers report, written as the records above: echoes and
/// mismatches into the log, a read error on the console and into the log.
class RunLogReporter final : public LcdReporter {
 public:
  /// `log` and `console` must outlive the reporter.
  RunLogReporter(OutputFile& log, OutputFile& console) : log_(log), console_(console) {}

  Status HeaderLineEcho(std::string_view line_text) override;
  Status SummaryLineEcho(std::string_view line_text) override;
  Status YearMismatch(std::int32_t this_year, std::int32_t first_year) override;
  Status CityMismatch(std::string_view this_city, std::string_view first_city) override;
  Status StationMismatch(std::int32_t this_wban, std::int32_t first_wban) override;
  Status ReadError(const FileNameText& entry, std::int32_t hour,
                   std::string_view line_text) override;

 private:
  OutputFile& log_;
  OutputFile& console_;
};

}  // namespace kestrin
