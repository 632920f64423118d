// The records of the run log "KESTRIN.Logging.CSV" and the console lines of
// a read error. Each operation writes its whole record; a failed write is
// returned as an I/O failure of that file.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/fixed_text.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

/// Where the records of a run go.
struct RunSinks {
  OutputFile& log;
  OutputFile& console;
};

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
Status WriteStationMismatchRecord(OutputFile& log, std::int32_t this_wban,
                                  std::int32_t first_wban);
/// Four lines on the console ("File: " and the whole entry, the hour, the
/// file name, the line text), then the last three of them in the log.
Status WriteReadErrorReport(RunSinks sinks, const FileNameText& entry, std::int32_t hour,
                            std::string_view line_text);

}  // namespace kestrin
