#include "run/run_log.h"

#include <string>

#include "run/month_words.h"

namespace kestrin {

namespace {

Status WriteMismatch(OutputFile& log, std::string_view head, std::int32_t a, std::int32_t b,
                     std::string_view tail) {
  LineLayout line;
  line.text(head).skip().integer(a, 4).skip().integer(b, 4).text(tail);
  return log.write_line(line.view());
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

Status RunLogReporter::ReadingFile(const FileNameText& entry) {
  return WriteReadingFileRecord(log_, entry);
}

Status RunLogReporter::HeaderLineEcho(std::string_view line_text) {
  return WriteLcdLineEcho(log_, line_text);
}

Status RunLogReporter::SummaryLineEcho(std::string_view line_text) {
  return WriteLcdLineEcho(log_, line_text);
}

Status RunLogReporter::Units(std::string_view station, TemperatureUnits units, bool given,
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
  return log_.write_line(line.view());
}

Status RunLogReporter::CsvFileCounts(std::string_view file_name, const LcdCsvFileCounts& counts) {
  LineLayout line;
  line.text("File ").text(file_name).text(": ").integer(counts.rows, 1).text(" Rows");
  if (counts.rows > 0) {
    line.text(" from ")
        .text(counts.first_date.trimmed())
        .text(" to ")
        .text(counts.last_date.trimmed());
  }
  line.text("; ")
      .integer(counts.reports, 1)
      .text(" FM-15 Reports Used, ")
      .integer(counts.already_read, 1)
      .text(" Already Read");
  return log_.write_line(line.view());
}

Status RunLogReporter::UnitsChecked(const UnitsCheckFigures& figures) {
  if (counts_ != nullptr) {
    counts_->units_checked = true;
    counts_->units_check = figures;
  }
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
  return log_.write_line(line.view());
}

Status RunLogReporter::MonthCounts(int month, const LcdCsvMonth& counts) {
  if (counts_ != nullptr && month >= 1 && month <= kMonths) {
    counts_->months[static_cast<std::size_t>(month - 1)] = {counts.reports, counts.temperature,
                                                            counts.humidity};
  }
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
  return log_.write_line(line.view());
}

LineLayout CsvCheckRecord(const RunFailure& f) {
  using Kind = RunFailure::Kind;
  LineLayout line;
  switch (f.kind) {
    case Kind::kCsvColumnMissing:
      line.text("Error: Column ").text(f.text.trimmed()).text(" Not in File Header");
      break;
    case Kind::kCsvQuoteNotClosed:
      line.text("Error: Quoted Field Not Closed at End of File. Its Record Starts at Line ")
          .integer(f.line, 1);
      break;
    case Kind::kCsvBadDate:
      line.text("Error: Bad DATE '")
          .text(f.text.trimmed())
          .text("' at Line ")
          .integer(f.line, 1)
          .text(f.value == 1 ? ". Expected YYYY-MM-DD HH:MM" : ". Expected YYYY-MM-DDTHH:MM:SS");
      break;
    case Kind::kCsvStationWithoutUnits:
      line.text("Error: Station '")
          .text(f.text.trimmed())
          .text("' Is Neither 11 Digits Nor a GHCN Identifier. Give --units F or C");
      break;
    case Kind::kCsvSecondStation:
      if (f.other_file.trimmed().empty() || f.other_file.trimmed() == f.file.trimmed()) {
        line.text("Error: >1 Stations in File ")
            .text(f.text.trimmed())
            .skip()
            .text(f.other_text.trimmed())
            .text(" at Line ")
            .integer(f.line, 1);
      } else {
        line.text("Error: >1 Stations in Run ")
            .text(f.text.trimmed())
            .text(" at ")
            .text(f.file.trimmed())
            .text(" Line ")
            .integer(f.line, 1)
            .text(", ")
            .text(f.other_text.trimmed())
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
          .text(f.text.trimmed())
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
          line.text(" as Station ").text(f.text.trimmed()).text(" Implies");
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
  return line;
}

Status WriteFailureRecords(OutputFile& log, OutputFile& console, const RunFailure& f) {
  using Kind = RunFailure::Kind;
  switch (f.kind) {
    case Kind::kNone:
    case Kind::kValueTooLong:
    case Kind::kQuoteNotClosed:
      return Status::Ok();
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
      return WriteReadErrorReport(log, console, f.file, f.hour, f.record.view());
    case Kind::kYearMismatch:
      return WriteYearMismatchRecord(log, static_cast<std::int32_t>(f.number),
                                     static_cast<std::int32_t>(f.other_number));
    case Kind::kCityMismatch:
      return WriteCityMismatchRecord(log, f.text.view(), f.other_text.view());
    case Kind::kStationMismatch:
      return WriteStationMismatchRecord(log, static_cast<std::int32_t>(f.number),
                                        static_cast<std::int32_t>(f.other_number));
    case Kind::kCsvColumnMissing:
    case Kind::kCsvQuoteNotClosed:
    case Kind::kCsvBadDate:
    case Kind::kCsvStationWithoutUnits:
    case Kind::kCsvSecondStation:
    case Kind::kCsvTooManyYears:
    case Kind::kCsvNoHourlyReport:
    case Kind::kCsvNoMonthWritten:
    case Kind::kCsvWrongUnits:
      return log.write_line(CsvCheckRecord(f).view());
  }
  return Status::Ok();
}

Status RunLogReporter::MonthLeftOut(int month, const MonthOutcome& outcome) {
  return WriteMonthLeftOutRecord(log_, month, outcome);
}

Status RunLogReporter::ValueFilled(const FilledValue& value, const MonthOutcome& outcome) {
  if (filled_.count < FilledValues::kCapacity) {
    filled_.values[static_cast<std::size_t>(filled_.count++)] = value;
  }
  return WriteFilledValueRecord(log_, value, outcome);
}

Status RunLogReporter::Failed(const RunFailure& failure) {
  failure_ = failure;
  return WriteFailureRecords(log_, console_, failure_);
}

}  // namespace kestrin
