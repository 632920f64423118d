// Why a reader stopped a run, as a value: the facts a one-line summary needs
// (which file, which line, what was found there), kept apart from the log
// records and console lines that the run writes in its own fixed words.
#pragma once

#include <cstdint>

#include "text/fixed_text.h"

namespace kestrin {

/// Filled by the reader that abandons a run (or meets a text value it cannot
/// read); left as it is by a run that completes or fails on a device. The
/// one exception is kCsvCheck, whose text is a record of the run log: the
/// run fills it as it writes that record. One instance per run; nothing in
/// it is allocated.
struct RunFailure {
  enum class Kind {
    // No reader has said why: a completed run, or a device failure (its
    // Status says what failed).
    kNone,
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
    // The text value that starts on `line` is longer than 2049 characters.
    kValueTooLong,
    // The quoted text value that starts on `line` is not closed before the
    // end of the file.
    kQuoteNotClosed,
    // An LCD CSV file failed a check. text: the log record that says why;
    // file: the bare name of the CSV file.
    kCsvCheck,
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
  FixedText<40> other_text;
};

}  // namespace kestrin
