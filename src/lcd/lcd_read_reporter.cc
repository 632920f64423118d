#include "lcd/lcd_read_reporter.h"

#include "lcd/lcd_ascii_words.h"
#include "lcd/lcd_csv_words.h"

namespace kestrin {

Status LcdWordingReporter::ReadingFile(const FileNameText& entry) {
  return to_.Record(ReadingFileRecord(entry));
}

Status LcdWordingReporter::HeaderLineEcho(std::string_view line_text) {
  return to_.FreeFormRecord(trimmed(line_text));
}

Status LcdWordingReporter::SummaryLineEcho(std::string_view line_text) {
  return to_.FreeFormRecord(trimmed(line_text));
}

Status LcdWordingReporter::Units(std::string_view station, TemperatureUnits units, bool given,
                                 LcdCsvLayout layout) {
  return to_.Record(UnitsRecord(station, units, given, layout));
}

Status LcdWordingReporter::CsvFileCounts(std::string_view file_name,
                                         const LcdCsvFileCounts& counts) {
  return to_.Record(CsvFileCountsRecord(file_name, counts));
}

Status LcdWordingReporter::UnitsChecked(const UnitsCheckFigures& figures) {
  return to_.Record(UnitsCheckRecord(figures));
}

Status LcdWordingReporter::UnitsUnchecked(const LcdCsvUnitsUnchecked& unchecked) {
  return to_.Warning(UnitsUncheckedWarning(unchecked));
}

Status LcdWordingReporter::MonthCounts(int month, const LcdCsvMonth& counts) {
  return to_.Record(MonthCountsRecord(month, counts));
}

Status LcdWordingReporter::YearMonthSetAside(const LcdCsvSetAside& set_aside) {
  return to_.Warning(YearMonthSetAsideWarning(set_aside));
}

Status LcdWordingReporter::RepeatedReports(const LcdCsvRepeat& repeat) {
  return to_.Warning(RepeatedReportsWarning(repeat));
}

Status LcdWordingReporter::MonthLeftOut(int month, const MonthOutcome& outcome) {
  return to_.MonthLeftOut(month, outcome);
}

Status LcdWordingReporter::ValueFilled(const FilledValue& value, const MonthOutcome& outcome) {
  return to_.ValueFilled(value, outcome);
}

Status LcdWordingReporter::Failed(const LcdReadFailure& failure) {
  return to_.Failed(IsLcdCsvCheck(failure.kind) ? WordLcdCsvFailure(failure)
                                                : WordLcdAsciiFailure(failure));
}

}  // namespace kestrin
