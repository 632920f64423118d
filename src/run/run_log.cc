#include "run/run_log.h"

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

Status RunLogReporter::FileCounts(std::string_view file_name, const LcdCsvFileCounts& counts) {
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

Status RunLogReporter::MonthCounts(int month, const LcdCsvMonth& counts) {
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

Status RunLogReporter::CsvCheckFailed(const LineLayout& line) {
  failure_ = RunFailure{};
  failure_.kind = RunFailure::Kind::kCsvCheck;
  failure_.text.store(line.view());
  return log_.write_line(line.view());
}

Status RunLogReporter::ColumnMissing(std::string_view name) {
  LineLayout line;
  line.text("Error: Column ").text(name).text(" Not in File Header");
  return CsvCheckFailed(line);
}

Status RunLogReporter::QuoteNotClosed(std::int64_t line_number) {
  LineLayout line;
  line.text("Error: Quoted Field Not Closed at End of File. Its Record Starts at Line ")
      .integer(line_number, 1);
  return CsvCheckFailed(line);
}

Status RunLogReporter::BadDate(std::string_view date_text, std::int64_t line_number,
                               LcdCsvLayout layout) {
  LineLayout line;
  line.text("Error: Bad DATE '")
      .text(date_text)
      .text("' at Line ")
      .integer(line_number, 1)
      .text(layout == LcdCsvLayout::kOlder ? ". Expected YYYY-MM-DD HH:MM"
                                           : ". Expected YYYY-MM-DDTHH:MM:SS");
  return CsvCheckFailed(line);
}

Status RunLogReporter::StationWithoutUnits(std::string_view station) {
  LineLayout line;
  line.text("Error: Station '")
      .text(station)
      .text("' Is Neither 11 Digits Nor a GHCN Identifier. Give --units F or C");
  return CsvCheckFailed(line);
}

Status RunLogReporter::SecondStation(std::string_view station, std::string_view file,
                                     std::int64_t line_number, std::string_view first_station,
                                     std::string_view first_file, std::int64_t first_line) {
  LineLayout line;
  if (file == first_file) {
    line.text("Error: >1 Stations in File ")
        .text(station)
        .skip()
        .text(first_station)
        .text(" at Line ")
        .integer(line_number, 1);
  } else {
    line.text("Error: >1 Stations in Run ")
        .text(station)
        .text(" at ")
        .text(file)
        .text(" Line ")
        .integer(line_number, 1)
        .text(", ")
        .text(first_station)
        .text(" at ")
        .text(first_file)
        .text(" Line ")
        .integer(first_line, 1);
  }
  line.text(". Only One Station Allowed");
  return CsvCheckFailed(line);
}

Status RunLogReporter::TooManyYears(int year, std::int64_t line_number) {
  LineLayout line;
  line.text("Error: Reports of More Than ")
      .integer(kMaxLcdCsvYears, 1)
      .text(" Years: ")
      .integer(year, 4)
      .text(" at Line ")
      .integer(line_number, 1)
      .text(". At Most ")
      .integer(kMaxLcdCsvYears, 1)
      .text(" Years Allowed");
  return CsvCheckFailed(line);
}

Status RunLogReporter::NoHourlyReport(const ReportTypeCounts& types) {
  LineLayout line;
  line.text("Error: No FM-15 Report in File. Report Types Found: ");
  if (types.count == 0 && types.others == 0) line.text("none");
  for (int i = 0; i < types.count; ++i) {
    const ReportTypeCounts::Entry& entry = types.entries[static_cast<std::size_t>(i)];
    if (i > 0) line.text(", ");
    line.text(entry.type.trimmed()).text(": ").integer(entry.rows, 1);
  }
  if (types.others > 0) line.text(", ").integer(types.others, 1).text(" of Other Types");
  line.text(". KESTRIN Averages Only the Routine Hourly Reports (FM-15) That US Stations Send");
  return CsvCheckFailed(line);
}

Status RunLogReporter::TooFewDays(int month, int hour, std::string_view value_name, int days,
                                  int days_in_month, int percent) {
  LineLayout line;
  line.text("Error: Month ")
      .integer(month, 2, 2)
      .text(" Hour ")
      .integer(hour, 2, 2)
      .skip()
      .text(value_name)
      .text(" on ")
      .integer(days, 1)
      .text(" of ")
      .integer(days_in_month, 1)
      .text(" Days. ");
  if (days == 0) {
    line.text("No Value to Average");
  } else {
    line.text("At Least ").integer(percent, 1).text("% Required");
  }
  return CsvCheckFailed(line);
}

}  // namespace kestrin
