#include "lcd/lcd_ascii_words.h"

#include <cstdio>

#include "text/line_layout.h"

namespace kestrin {

namespace {

std::string Mismatch(std::string_view head, std::int32_t a, std::int32_t b, std::string_view tail) {
  LineLayout line;
  line.text(head).skip().integer(a, 4).skip().integer(b, 4).text(tail);
  return std::string(line.view());
}

// "b.txt line 4: " or "b.txt: ".
std::string Where(const LcdReadFailure& f) {
  std::string where(f.file.trimmed());
  if (f.line > 0) where += " line " + std::to_string(f.line);
  return where + ": ";
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

const char* ValueName(int value) {
  switch (value) {
    case 1:
      return "value 1 (the hour)";
    case 4:
      return "value 4 (the temperature)";
    default:
      return "value 7 (the relative humidity)";
  }
}

// What `f` says, in plain words for the user, starting with the file and the
// line. Empty for Kind::kNone and the checks of other inputs.
std::string Describe(const LcdReadFailure& f) {
  using Kind = LcdReadFailure::Kind;
  const std::string first_file = "in the first file, " + std::string(f.other_file.trimmed()) +
                                 "; one run reads the files of one station and one year";
  const std::string text(f.text.trimmed());
  switch (f.kind) {
    case Kind::kNoMonth:
      return Where(f) + "header line 1 names no month: its first word " + Quoted(text) +
             " holds none of JANUARY to DECEMBER in capitals; is it an LCD file?";
    case Kind::kBadYear:
      if (text.empty()) {
        return Where(f) +
               "header line 1 gives no year after the month; lines 1 and 4 of an LCD file are "
               "in quotation marks";
      }
      return Where(f) + "the year " + Quoted(text) + " in header line 1 is not a whole number";
    case Kind::kBadStation:
      if (text.empty()) {
        return Where(f) +
               "header line 4 has no word 6, the station number; lines 1 and 4 of an LCD file "
               "are in quotation marks";
      }
      return Where(f) + "the station number " + Quoted(text) +
             " (word 6 of header line 4) is not a whole number";
    case Kind::kYearMismatch:
      return Where(f) + "year " + std::to_string(f.number) + " differs from " +
             std::to_string(f.other_number) + " " + first_file;
    case Kind::kCityMismatch:
      return Where(f) + "city " + Quoted(text) + " differs from " + Quoted(f.other_text.trimmed()) +
             " " + first_file;
    case Kind::kStationMismatch:
      return Where(f) + "station " + std::to_string(f.number) + " differs from " +
             std::to_string(f.other_number) + " " + first_file;
    case Kind::kSecondHeader:
      return Where(f) + "a second header line 1, " + Quoted(text) +
             ", starts another month in the body of the file; a run reads one file per month: "
             "split the file into its months";
    case Kind::kEmptyFile:
      return Where(f) + "the file is empty";
    case Kind::kTooShort:
      return Where(f) + "the file has only " + std::to_string(f.number) +
             (f.number == 1 ? " line" : " lines") +
             ", too few for the header lines and the 24 lines of the hourly summary";
    case Kind::kNoLineEnds:
      return Where(f) +
             "no line ends were found, only carriage returns; save the file again with line "
             "feeds (LF or CR LF) as line ends";
    case Kind::kUtf16:
      return Where(f) + "the file is in UTF-16, not ASCII or UTF-8; save it again as UTF-8";
    case Kind::kTrailingEmptyLine:
      return Where(f) +
             "the file ends in an empty line; the 24th line of the hourly summary must be the "
             "last line of the file";
    case Kind::kHourOutOfPlace:
      return Where(f) + "summary line " + std::to_string(f.position) + " gives hour " +
             std::to_string(f.number) + ", not " + std::to_string(f.position) +
             "; the last 24 lines of an LCD file are its hourly summary, hours 1 to 24 in order";
    case Kind::kBadValue:
      if (text.empty()) {
        return Where(f) + ValueName(f.value) + " of summary line " + std::to_string(f.position) +
               " is missing";
      }
      return Where(f) + ValueName(f.value) + " of summary line " + std::to_string(f.position) +
             " is " + Quoted(text) + (f.value == 1 ? ", not a whole number" : ", not a number");
    case Kind::kTooFewValues:
      return Where(f) + "summary line " + std::to_string(f.position) + " has " +
             std::to_string(f.number) +
             " values, not 13; a value left out moves the temperature (value 4) and the "
             "relative humidity (value 7) to other columns: add the missing value (two commas "
             "in a row for an empty one) and run again";
    case Kind::kValueTooLong:
      return Where(f) + "a text value that starts on this line is longer than 2049 characters";
    case Kind::kQuoteNotClosed:
      return Where(f) +
             "the quotation mark that opens a value on this line is not closed before the end "
             "of the file";
    default:
      return {};
  }
}

}  // namespace

std::string ReadingFileRecord(const FileNameText& entry) {
  LineLayout line;
  line.text("Reading File: ").text(entry.view());
  return std::string(line.view());
}

std::string YearMismatchRecord(std::int32_t this_year, std::int32_t first_year) {
  return Mismatch("Error: Multiple Years in Run", this_year, first_year, ". Only One Year Allowed");
}

std::string CityMismatchRecord(std::string_view this_city, std::string_view first_city) {
  LineLayout line;
  line.text("Error: Multiple Cities in Run")
      .skip()
      .text(trimmed(this_city))
      .skip()
      .text(trimmed(first_city))
      .text(". Only One City Expected");
  return std::string(line.view());
}

std::string StationMismatchRecord(std::int32_t this_wban, std::int32_t first_wban) {
  return Mismatch("Error: >1 WBAN Stations in Run", this_wban, first_wban,
                  ". Only One Station Allowed");
}

std::vector<std::string> LcdAsciiWarnings(const RunWarnings& w, std::string_view directory) {
  std::vector<std::string> texts;
  const int replaced =
      w.replaced_count < RunWarnings::kKept ? w.replaced_count : RunWarnings::kKept;
  for (int i = 0; i < replaced; ++i) {
    const RunWarnings::ReplacedMonth& r = w.replaced[static_cast<std::size_t>(i)];
    char month[4];
    std::snprintf(month, sizeof month, "%02d", static_cast<int>(r.month));
    if (r.dropped_count <= 1) {
      texts.push_back("two files of month " + std::string(month) + ": " +
                      std::string(r.dropped.trimmed()) + " was not used, " +
                      std::string(r.used.trimmed()) +
                      " was (the later in name order); move the file that is not wanted out of " +
                      std::string(directory) + " and run again");
    } else {
      // Every file not used is named where there are two; past that, the
      // first and the last, and how many between them.
      std::string not_used = std::string(r.dropped.trimmed());
      if (r.dropped_count == 2) {
        not_used += " and " + std::string(r.last_dropped.trimmed());
      } else {
        not_used += ", " + std::string(r.last_dropped.trimmed()) + " and " +
                    std::to_string(r.dropped_count - 2) + " more between them";
      }
      texts.push_back(std::to_string(r.dropped_count + 1) + " files of month " +
                      std::string(month) + ": " + not_used + " were not used, " +
                      std::string(r.used.trimmed()) +
                      " was (the last in name order); move the files that are not wanted out of " +
                      std::string(directory) + " and run again");
    }
  }
  const int long_files =
      w.long_lines_count < RunWarnings::kKept ? w.long_lines_count : RunWarnings::kKept;
  for (int i = 0; i < long_files; ++i) {
    const RunWarnings::LongLines& l = w.long_lines[static_cast<std::size_t>(i)];
    std::string text = std::string(l.file.trimmed()) + " line " + std::to_string(l.line) +
                       ": summary line " + std::to_string(l.position) + " has " +
                       std::to_string(l.values) + " values, not 13";
    if (l.count > 1) text += " (and " + std::to_string(l.count - 1) + " more line(s))";
    text +=
        "; LCD files have 13 values per summary line: a value split in two by a comma (45,8 for "
        "45.8) moves every value after it; correct the line and run again";
    texts.push_back(std::move(text));
  }
  const int untold = (w.replaced_count - replaced) + (w.long_lines_count - long_files);
  if (untold > 0) texts.push_back(std::to_string(untold) + " more warning(s) of this kind");
  return texts;
}

RunFailure WordLcdAsciiFailure(const LcdReadFailure& f) {
  using Kind = LcdReadFailure::Kind;
  RunFailure words;
  words.summary = Describe(f);
  switch (f.kind) {
    case Kind::kValueTooLong:
    case Kind::kQuoteNotClosed:
      words.io_failure = true;
      break;
    case Kind::kNoMonth:
    case Kind::kBadYear:
    case Kind::kBadStation:
    case Kind::kSecondHeader:
    case Kind::kEmptyFile:
    case Kind::kTooShort:
    case Kind::kNoLineEnds:
    case Kind::kUtf16:
    case Kind::kTrailingEmptyLine:
    case Kind::kHourOutOfPlace:
    case Kind::kBadValue:
    case Kind::kTooFewValues: {
      LineLayout first;
      first.text("File: ").text(f.file.view());
      LineLayout hour_line;
      hour_line.text(" LCD Read Error at Hour: ").integer(f.hour, 2);
      LineLayout file_line;
      file_line.text(" File: ").text(f.file.trimmed());
      LineLayout record_line;
      record_line.text(" LCD Record: ").text(f.record.trimmed());
      for (const LineLayout* line : {&first, &hour_line, &file_line, &record_line}) {
        words.console_lines.emplace_back(line->view());
      }
      for (const LineLayout* line : {&hour_line, &file_line, &record_line}) {
        words.log_lines.emplace_back(line->view());
      }
      break;
    }
    case Kind::kYearMismatch:
      words.log_lines.push_back(YearMismatchRecord(static_cast<std::int32_t>(f.number),
                                                   static_cast<std::int32_t>(f.other_number)));
      break;
    case Kind::kCityMismatch:
      words.log_lines.push_back(CityMismatchRecord(f.text.view(), f.other_text.view()));
      break;
    case Kind::kStationMismatch:
      words.log_lines.push_back(StationMismatchRecord(static_cast<std::int32_t>(f.number),
                                                      static_cast<std::int32_t>(f.other_number)));
      break;
    default:
      break;
  }
  return words;
}

}  // namespace kestrin
