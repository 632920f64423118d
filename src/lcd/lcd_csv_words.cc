#include "lcd/lcd_csv_words.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "text/fixed_text.h"
#include "text/line_layout.h"

namespace kestrin {

namespace {

// A value read from a file, as a message quotes it: a control byte (a NUL
// byte of a damaged download, a tab) as \xNN, which would otherwise cut the
// console's line short or hide in the log; every other byte as it is.
std::string Shown(std::string_view value) {
  std::string text;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

// "8.3" for 83 tenths.
std::string Tenths(std::int32_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// "Median Humidity Difference 0.3 Points as Degrees F, 8.3 as Degrees C",
// the reading of the units used first when `celsius_first`.
void AddMedians(LineLayout& line, const UnitsCheckFigures& f, bool celsius_first) {
  const std::string fahrenheit = Tenths(f.fahrenheit_median_tenths);
  const std::string celsius = Tenths(f.celsius_median_tenths);
  line.text("Median Humidity Difference ")
      .text(celsius_first ? celsius : fahrenheit)
      .text(celsius_first ? " Points as Degrees C, " : " Points as Degrees F, ")
      .text(celsius_first ? fahrenheit : celsius)
      .text(celsius_first ? " as Degrees F" : " as Degrees C");
}

}  // namespace

std::string UnitsRecord(std::string_view station, TemperatureUnits units, bool given,
                        LcdCsvLayout layout) {
  LineLayout line;
  line.text(units == TemperatureUnits::kCelsius ? "Units: degrees C converted to degrees F"
                                                : "Units: degrees F")
      .text(" (station ")
      .text(station);
  if (layout == LcdCsvLayout::kOlder) line.text(", older CSV layout");
  if (given) {
    line.text(", as given by --units ").text(units == TemperatureUnits::kCelsius ? "C" : "F");
  } else if (layout == LcdCsvLayout::kOlder) {
    line.text(", HOURLYDRYBULBTEMPF");
  } else {
    line.text(units == TemperatureUnits::kCelsius ? ", version 2" : ", first CSV version");
  }
  line.text(")");
  return std::string(line.view());
}

std::string CsvFileCountsRecord(std::string_view file_name, const LcdCsvFileCounts& counts) {
  LineLayout line;
  line.text("File ").text(file_name).text(": ").integer(counts.rows, 1).text(" Rows");
  if (counts.rows > 0) {
    line.text(" from ")
        .text(Shown(counts.first_date.trimmed()))
        .text(" to ")
        .text(Shown(counts.last_date.trimmed()));
  }
  line.text("; ")
      .integer(counts.reports, 1)
      .text(" FM-15 Reports Used, ")
      .integer(counts.already_read, 1)
      .text(" Already Read");
  return std::string(line.view());
}

std::string UnitsCheckRecord(const UnitsCheckFigures& figures) {
  using Verdict = UnitsCheckFigures::Verdict;
  LineLayout line;
  line.text("Units Check: ")
      .integer(figures.reports, 1)
      .text(" FM-15 Reports with Temperature, Dew Point and Humidity");
  if (figures.reports > 0) {
    line.text("; ");
    AddMedians(line, figures, false);
  }
  switch (figures.verdict()) {
    case Verdict::kTooFew:
      line.text("; Too Few to Tell the Units, ").integer(kUnitsCheckMinReports, 1).text(" Needed");
      break;
    case Verdict::kFahrenheit:
      line.text(": Degrees F");
      break;
    case Verdict::kCelsius:
      line.text(": Degrees C");
      break;
    case Verdict::kUnclear:
      line.text(": Units Not Clear");
      break;
  }
  return std::string(line.view());
}

namespace {

// "(temperature 45, dew point 30, humidity 56)".
std::string ReportValues(const std::array<std::string, 3>& values) {
  const auto value = [](const std::string& text) { return text.empty() ? "none" : text; };
  return "(temperature " + value(values[0]) + ", dew point " + value(values[1]) + ", humidity " +
         value(values[2]) + ")";
}

}  // namespace

std::string RepeatedReportsWarning(const LcdCsvRepeat& repeat) {
  if (repeat.used_file == repeat.other_file) {
    // Two downloads put together in one file, or a file that repeats a
    // report.
    std::string text = "the report of " + repeat.date + " is twice in " + repeat.used_file +
                       ", first " + ReportValues(repeat.used_values) + ", then " +
                       ReportValues(repeat.other_values) + "; the values read first were used";
    if (repeat.count > 1) {
      text += "; " + std::to_string(repeat.count - 1) +
              " more report(s) of the file are repeated with other values";
    }
    return text;
  }
  std::string text = "the report of " + repeat.date + " is in " + repeat.used_file + " " +
                     ReportValues(repeat.used_values) + " and in " + repeat.other_file + " " +
                     ReportValues(repeat.other_values) + "; the values of " + repeat.used_file +
                     ", read first, were used";
  if (repeat.count > 1) {
    text +=
        "; " + std::to_string(repeat.count - 1) + " more report(s) differ between the two files";
  }
  return text;
}

std::string UnitsUncheckedWarning(const LcdCsvUnitsUnchecked& u) {
  const char* used = u.units == TemperatureUnits::kCelsius ? "C" : "F";
  const char* other = u.units == TemperatureUnits::kCelsius ? "F" : "C";
  std::string text = "the temperature units could not be checked: ";
  if (!u.dew_point_column) {
    text +=
        std::string("no file has the column ") +
        (u.layout == LcdCsvLayout::kOlder ? "HOURLYDewPointTempF" : "HourlyDewPointTemperature");
  } else if (u.figures.verdict() == UnitsCheckFigures::Verdict::kTooFew) {
    text += "only " + std::to_string(u.figures.reports) +
            (u.figures.reports == 1 ? " FM-15 report has" : " FM-15 reports have") +
            " a temperature, a dew point and a humidity, " + std::to_string(kUnitsCheckMinReports) +
            " needed";
  } else {
    text += "the dew points fit neither units clearly";
  }
  text += std::string("; the temperatures were read in degrees ") + used;
  if (u.given) {
    text += std::string(", as --units ") + used + " gives";
  } else if (u.layout == LcdCsvLayout::kOlder) {
    text += ", as the older layout's column HOURLYDRYBULBTEMPF is";
  } else {
    text += ", as station " + std::string(u.station) + " implies";
  }
  text += std::string("; if the station reports degrees ") + other + ", run again with --units " +
          other;
  return text;
}

std::string MonthCountsRecord(int month, const LcdCsvMonth& counts) {
  LineLayout line;
  line.text("Month ")
      .integer(month, 2, 2)
      .text(": ")
      .integer(counts.reports, 1)
      .text(" FM-15 Reports; Temperature ")
      .integer(counts.temperature.used, 1)
      .text(" Used, ")
      .integer(counts.temperature.suspect, 1)
      .text(" Suspect, ")
      .integer(counts.temperature.missing, 1)
      .text(" Missing; Humidity ")
      .integer(counts.humidity.used, 1)
      .text(" Used, ")
      .integer(counts.humidity.suspect, 1)
      .text(" Suspect, ")
      .integer(counts.humidity.missing, 1)
      .text(" Missing");
  return std::string(line.view());
}

std::string YearMonthSetAsideWarning(const LcdCsvSetAside& a) {
  char month[4];
  std::snprintf(month, sizeof month, "%02d", a.month);
  const std::string m(month);
  return "month " + m + " of " + std::to_string(a.year) + " (" + std::to_string(a.reports) +
         (a.reports == 1 ? " FM-15 report" : " FM-15 reports") + ", values on " +
         std::to_string(a.days_with_values) + " of its " + std::to_string(a.days) +
         " days) was set aside: no hour had values on the " + std::to_string(a.days_needed) +
         " days needed, and month " + m + " of " + std::to_string(a.kept_year) +
         " is complete on its own; month " + m + " was judged without it";
}

bool IsLcdCsvCheck(LcdReadFailure::Kind kind) {
  using Kind = LcdReadFailure::Kind;
  switch (kind) {
    case Kind::kCsvColumnMissing:
    case Kind::kCsvQuoteNotClosed:
    case Kind::kCsvBadDate:
    case Kind::kCsvStationWithoutUnits:
    case Kind::kCsvSecondStation:
    case Kind::kCsvTooManyYears:
    case Kind::kCsvNoHourlyReport:
    case Kind::kCsvNoMonthWritten:
    case Kind::kCsvWrongUnits:
      return true;
    default:
      return false;
  }
}

std::string CsvCheckRecord(const LcdReadFailure& f) {
  using Kind = LcdReadFailure::Kind;
  LineLayout line;
  switch (f.kind) {
    case Kind::kCsvColumnMissing:
      line.text("Error: Column ").text(Shown(f.text.trimmed())).text(" Not in File Header");
      break;
    case Kind::kCsvQuoteNotClosed:
      line.text("Error: Quoted Field Not Closed at End of File. Its Record Starts at Line ")
          .integer(f.line, 1);
      break;
    case Kind::kCsvBadDate:
      line.text("Error: Bad DATE '")
          .text(Shown(f.text.trimmed()))
          .text("' at Line ")
          .integer(f.line, 1)
          .text(f.value == 1 ? ". Expected YYYY-MM-DD HH:MM" : ". Expected YYYY-MM-DDTHH:MM:SS");
      break;
    case Kind::kCsvStationWithoutUnits:
      line.text("Error: Station '")
          .text(Shown(f.text.trimmed()))
          .text("' Is Neither 11 Digits Nor a GHCN Identifier. Give --units F or C");
      break;
    case Kind::kCsvSecondStation:
      if (f.other_file.trimmed().empty() || f.other_file.trimmed() == f.file.trimmed()) {
        line.text("Error: >1 Stations in File ")
            .text(Shown(f.text.trimmed()))
            .skip()
            .text(Shown(f.other_text.trimmed()))
            .text(" at Line ")
            .integer(f.line, 1);
      } else {
        line.text("Error: >1 Stations in Run ")
            .text(Shown(f.text.trimmed()))
            .text(" at ")
            .text(f.file.trimmed())
            .text(" Line ")
            .integer(f.line, 1)
            .text(", ")
            .text(Shown(f.other_text.trimmed()))
            .text(" at ")
            .text(f.other_file.trimmed())
            .text(" Line ")
            .integer(f.other_number, 1);
      }
      line.text(". Only One Station Allowed");
      break;
    case Kind::kCsvTooManyYears:
      line.text("Error: Reports of More Than ")
          .integer(kMaxLcdCsvYears, 1)
          .text(" Years: ")
          .integer(f.number, 4)
          .text(" at Line ")
          .integer(f.line, 1)
          .text(". At Most ")
          .integer(kMaxLcdCsvYears, 1)
          .text(" Years Allowed");
      break;
    case Kind::kCsvNoHourlyReport:
      line.text("Error: No FM-15 Report in File. Report Types Found: ")
          .text(Shown(f.text.trimmed()))
          .text(
              ". KESTRIN Averages Only the Routine Hourly Reports (FM-15) That US Stations "
              "Send");
      break;
    case Kind::kCsvNoMonthWritten:
      line.text(
              "Error: No Month Written. Every Hour of a Month Needs a Temperature and a Humidity "
              "on At Least ")
          .integer(f.percent, 1)
          .text("% of Its Days");
      if (f.number > 0) {
        line.text(" (Runs of Up to ").integer(f.number, 1).text(" Short Hours Filled)");
      }
      break;
    case Kind::kCsvWrongUnits: {
      const char* used = f.units_celsius ? "C" : "F";
      const char* other = f.units_celsius ? "F" : "C";
      line.text("Error: Temperatures Are in Degrees ").text(other).text(", Not ").text(used);
      if (f.units_given) {
        line.text(" as Given by --units ").text(used);
      } else {
        if (f.value == 1) {
          line.text(" as the Older CSV Layout's HOURLYDRYBULBTEMPF Implies");
        } else {
          line.text(" as Station ").text(Shown(f.text.trimmed())).text(" Implies");
        }
      }
      line.text(": ");
      AddMedians(line, f.units_check, f.units_celsius);
      line.text(". Give --units ").text(other);
      break;
    }
    default:
      break;
  }
  return std::string(line.view());
}

RunFailure WordLcdCsvFailure(const LcdReadFailure& f) {
  RunFailure words;
  if (!IsLcdCsvCheck(f.kind)) return words;
  const std::string record = CsvCheckRecord(f);
  words.log_lines.push_back(record);
  // The log record itself, after the bare file name; a record longer than
  // the summary keeps is cut.
  const FixedText<400> kept(record);
  words.summary = std::string(f.file.trimmed()) + ": " + std::string(kept.trimmed());
  words.months_missing = f.kind == LcdReadFailure::Kind::kCsvNoMonthWritten;
  if (words.months_missing) {
    // The two options that write months that fall short, where the run
    // left room for them.
    const bool lower = f.percent > 0;
    const bool fill = f.number < kMaxFillGaps;
    std::string& advice = words.months_missing_advice;
    if (lower || fill) advice = "to write months that fall short, run again with ";
    if (lower) advice += "--min-coverage below " + std::to_string(f.percent);
    if (lower && fill) advice += " or with ";
    if (fill) advice += "--fill-gaps up to " + std::to_string(kMaxFillGaps);
  }
  return words;
}

}  // namespace kestrin
