// Why an LCD reader stopped a run, as a value: the facts its words need
// (which file, which line, what was found there), kept apart from the words
// themselves (lcd_ascii_words, lcd_csv_words).
#pragma once

#include <cstdint>

#include "lcd/units_check.h"
#include "text/fixed_text.h"

namespace kestrin {

/// Filled by the reader that abandons a run (or meets a text value it cannot
/// read), and handed once to its reporter (LcdReadReporter::Failed), which
/// words it (WordLcdAsciiFailure, WordLcdCsvFailure) for the run. Nothing in
/// it is allocated.
struct LcdReadFailure {
  enum class Kind {
    // No reader has said why: a completed run, or a device failure (its
    // Status says what failed).
    kNone,
    // The kinds up to kTooFewValues are read errors of an LCD ASCII file: `hour`
    // and `record` say where (the hour of the summary line, or the file
    // month for a header line, 13 when there is none) and what the line
    // was.
    // Header line 1 names no month. text: its first word.
    kNoMonth,
    // The year word of header line 1 is not a whole number. text: the word,
    // blank when there is none.
    kBadYear,
    // Word 6 of header line 4 is not a whole number. text: the word, blank
    // when there is none.
    kBadStation,
    // number: this file's year, station; other_number: the first file's.
    kYearMismatch,
    kStationMismatch,
    // text: this file's city; other_text: the first file's.
    kCityMismatch,
    // A second header line 1 (a quoted month, year and city) on `line`, in
    // the body of the file: months joined into one file. text: that line's
    // value.
    kSecondHeader,
    // The file holds no text: nothing but blanks, line ends and a byte-order
    // mark.
    kEmptyFile,
    // number: the lines of the file, too few for a header and the 24 lines
    // of the hourly summary.
    kTooShort,
    // The file is one line that holds carriage returns: its lines end in a
    // carriage return alone, which ends no line here.
    kNoLineEnds,
    // The file starts with a UTF-16 byte-order mark, or its first value
    // holds NUL bytes: it is UTF-16, not ASCII or UTF-8.
    kUtf16,
    // line: the last line of the file, which is empty.
    kTrailingEmptyLine,
    // Summary line `position` gives the hour `number`.
    kHourOutOfPlace,
    // Value `value` (1, 4 or 7) of summary line `position` is missing (text
    // blank) or is `text`, which does not convert.
    kBadValue,
    // Summary line `position` holds `number` values, 8 to 12: more than the
    // 7 the table reads from, fewer than the 13 of an LCD file, so a value
    // is lost at a place that cannot be told.
    kTooFewValues,
    // The text value that starts on `line` is longer than 2049 characters.
    kValueTooLong,
    // The quoted text value that starts on `line` is not closed before the
    // end of the file.
    kQuoteNotClosed,
    // The checks of an LCD CSV file; file: its bare name.
    // The header has no column named `text`.
    kCsvColumnMissing,
    // The file ends inside a quoted field of the record that starts on
    // `line`.
    kCsvQuoteNotClosed,
    // The DATE of the record on `line` is `text`, which is no date of the
    // file's layout (value 1: the older layout, 0: today's).
    kCsvBadDate,
    // The station `text` of the first row implies no units, and none were
    // given.
    kCsvStationWithoutUnits,
    // The record on `line` of `file` names station `text`; the first row of
    // the run, on line `other_number` of `other_file` (the same file or an
    // earlier one), named `other_text`.
    kCsvSecondStation,
    // The record on `line` is of year `number`, one more than the run can
    // keep (kMaxLcdCsvYears).
    kCsvTooManyYears,
    // The files have no FM-15 report. text: the report types they have,
    // with their rows ("FM-12: 2843, SOD: 118"), or "none".
    kCsvNoHourlyReport,
    // No month could be written: in every month with reports some hour had
    // a temperature or a humidity on fewer than `percent` % of its days (or
    // on none), in a run of more short hours than `number` (--fill-gaps).
    // The months' reasons are in the run's MonthOutcomes.
    kCsvNoMonthWritten,
    // The temperatures were read in degrees C (`units_celsius`) or F, given
    // by --units (`units_given`) or implied by station `text`, but the
    // dew points and humidities show the other units: `units_check`.
    kCsvWrongUnits,
  };

  Kind kind = Kind::kNone;
  FileNameText file;          // the file being read, as the file table names it
  FileNameText other_file;    // for a mismatch: the first file of the run
  std::int64_t line = 0;      // line of `file`, from 1; 0 when it does not apply
  std::int32_t position = 0;  // summary line 1 to 24
  std::int32_t value = 0;     // value number within a summary line
  std::int64_t number = 0;
  std::int64_t other_number = 0;
  FixedText<400> text;
  FixedText<256> other_text;   // as long as a CSV field
  std::int32_t hour = 0;       // read errors
  LineText record;             // read errors: the line as read
  std::int32_t percent = 0;    // kCsvNoMonthWritten
  bool units_celsius = false;  // kCsvWrongUnits
  bool units_given = false;
  UnitsCheckFigures units_check;
};

}  // namespace kestrin
