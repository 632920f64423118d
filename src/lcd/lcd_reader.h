// Reading one LCD ASCII file: its header (month, year, city, station, and the
// checks against the first file of the run) and its hourly summary (the last
// 24 lines of the file). The reader reports what it meets through the
// LcdReadReporter it is given.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lcd/hourly_record.h"
#include "lcd/lcd_read_failure.h"
#include "lcd/lcd_read_reporter.h"
#include "text/fixed_text.h"
#include "text/input_file.h"
#include "text/status.h"

namespace kestrin {

inline constexpr int kFieldCount = 200;
using FieldText = FixedText<256>;
using CityText = FixedText<40>;

/// The words (or pieces) of the last line split.
struct FieldTable {
  std::array<FieldText, kFieldCount> entries;
};

/// The upper-case month names, January first.
inline constexpr std::array<std::string_view, 12> kMonthNames = {
    "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
    "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

/// What header lines 1 and 4 of the file being read say.
struct FileHeader {
  std::int32_t month = 0;  // 1 to 12 once header line 1 has been read
  std::int32_t year = 0;
  std::int32_t wban = 0;
  CityText city;
  std::int32_t values = 0;  // header values read, counted up to 4
};

/// The station, year and city of the first file of the run.
struct RunIdentity {
  std::int32_t year = 0;
  std::int32_t wban = 0;
  CityText city;
  FileNameText file;  // the table entry of the first file
  /// Header line 4 of the first file: the station as it names it, words 2
  /// to 6 ("DES MOINES INTL AIRPORT 14933"), and the words after LAT and
  /// LON (blank where the line has none).
  FixedText<80> station;
  FixedText<16> latitude;
  FixedText<16> longitude;
};

/// The summary lines of the file just read that hold more than 13 values:
/// the first of them, and how many there are. Values 14 and later are not
/// read, but a value that a typo split in two ("45,8" for 45.8) moves every
/// value after it.
struct LongSummaryLines {
  std::int32_t count = 0;
  std::int64_t first_line = 0;      // line of the file
  std::int32_t first_position = 0;  // summary line 1 to 24
  std::int32_t first_values = 0;    // values on it
};

/// Everything the reader keeps while it reads the files of one run. One
/// instance per run; nothing in it is allocated.
struct LcdReadState {
  LineText line;
  FieldTable fields;
  FileHeader header;
  RunIdentity identity;
  HourlyRecords hours;
  LongSummaryLines long_lines;  // of the file just read
};

/// How many values the summary line `line` holds: free-form values up to
/// the end of the line or a slash, empty ones included; at most 1000.
/// `*slash`, when given, is set when a slash ended them.
int CountSummaryValues(std::string_view line, bool* slash = nullptr);

/// Splits `line` into pieces that end at `separator` (the separator stays at
/// the end of its piece; a separator right after another one, or in the
/// first column, makes no piece) and a last piece of the rest when it is not
/// all blank. Entries after the last piece are left blank; pieces past the
/// table's 200 entries are dropped. Returns the number of pieces stored.
int SplitFields(std::string_view line, char separator, FieldTable& fields);

/// 1 to 12 for the first month name, in calendar order, found anywhere in
/// `word` (exact, case-sensitive); 0 when there is none.
int FindMonth(std::string_view word);

/// The first of values 1, 4 and 7 of a summary line that is not as it must
/// be: `value` is 0 when all three are, `text` the value as written (empty
/// when the value is missing or empty).
struct HourlyLineFault {
  int value = 0;
  std::string_view text;  // a part of the line given to ParseHourlyLine
};

/// Reads the summary line `line` into `record`: value 1 must be a whole
/// number, values 4 and 7 numbers; the other values are taken where they are
/// numbers and otherwise left at zero. `record` is cleared first, so nothing
/// of an earlier line stays in it. False when value 1, 4 or 7 is missing,
/// empty or malformed; `fault`, when given, then says which.
bool ParseHourlyLine(std::string_view line, HourlyRecord& record, HourlyLineFault* fault = nullptr);

/// Reads the header of the open file `file`, entry `index` (1-based) of the
/// file table, whose table entry is `entry`: reads the file to its end,
/// reports header lines 2 and 3 for copying, sets state.header, fills
/// state.identity for the first file and checks every later file against
/// it. A quoted value after the header that is itself a header line 1 (a
/// month name, then a year: the files of several months joined into one)
/// is a read error.
/// Returns Ok at the end of the file (the file is left there for
/// ReadHourlySummary); Abandoned after a mismatch or a read error has been
/// filled into `failure` and reported (reporter.Failed); an I/O failure for
/// a device error, an over-long or unclosed text value (also filled and
/// reported), or a failed report.
Status ReadLcdHeader(InputFile& file, int index, const FileNameText& entry, LcdReadState& state,
                     LcdReadReporter& reporter, LcdReadFailure& failure);

/// Reads the hourly summary: steps back over the last 24 lines of `file`
/// (left at its end by ReadLcdHeader) and reads them into state.hours,
/// reporting each for copying. Line k must give the hour k. The lines
/// with more than 13 values are counted in state.long_lines. A line of 8 to
/// 12 values (not ended by a slash) has lost a value at a place that cannot
/// be told, which may have moved the temperature and the humidity into
/// other columns: a read error. A line of 7 values ends after the humidity,
/// the last value the table takes, and is read.
/// Returns Ok after 24 lines; Abandoned after a read error has been filled
/// into `failure` and reported (the file ended before line k, line k lacks
/// a valid hour, temperature or humidity, its hour is not k, or it holds 8
/// to 12 values); an I/O
/// failure otherwise.
Status ReadHourlySummary(InputFile& file, const FileNameText& entry, LcdReadState& state,
                         LcdReadReporter& reporter, LcdReadFailure& failure);

}  // namespace kestrin
