// The words of the LCD ASCII input: its log records and its failures, as the
// log, the console and the run's summary have them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lcd/lcd_read_failure.h"
#include "lcd/run_failure.h"
#include "lcd/run_warnings.h"
#include "text/fixed_text.h"

namespace kestrin {

/// "Reading File: " and the table entry with all its 255 characters.
std::string ReadingFileRecord(const FileNameText& entry);
/// "Error: Multiple Years in Run 2013 2012. Only One Year Allowed".
std::string YearMismatchRecord(std::int32_t this_year, std::int32_t first_year);
/// "Error: Multiple Cities in Run A B. Only One City Expected".
std::string CityMismatchRecord(std::string_view this_city, std::string_view first_city);
/// "Error: >1 WBAN Stations in Run 1234 1235. Only One Station Allowed".
std::string StationMismatchRecord(std::int32_t this_wban, std::int32_t first_wban);

/// The warnings of a read of LCD ASCII files, each as it follows "warning: ",
/// in this order: each month that two files filled ("two files of month
/// 05: a.txt was not used, b.txt was (the later in name order); move the
/// file that is not wanted out of DIR and run again", `directory` as the
/// user named it), each file with summary lines of more than 13 values
/// (its first such line), then "N more warning(s) of this kind" for those
/// beyond RunWarnings::kKept of a kind.
std::vector<std::string> LcdAsciiWarnings(const RunWarnings& warnings, std::string_view directory);

/// A failure of an LCD ASCII file (the kinds up to kQuoteNotClosed), worded:
/// - a read error: four console lines ("File: " and the whole entry, the
///   hour, the file name, the line text), the last three of them in the log;
/// - a mismatch: its log record;
/// - a text value that cannot be read: no record, an I/O failure that the
///   summary tells;
/// and the summary's words for each ("b.txt line 4: station 93823 differs
/// from 93822 in the first file, a.txt; ...").
RunFailure WordLcdAsciiFailure(const LcdReadFailure& failure);

}  // namespace kestrin
