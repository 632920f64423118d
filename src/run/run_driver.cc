#include "run/run_driver.h"

#include <utility>

#include "run/run_log.h"

namespace kestrin {

Status CloseRunFiles(OutputFile& output, OutputFile& log, Status s) {
  Status out;
  if (s.ok()) {
    out = output.close_file();
  } else {
    output.discard();
  }
  Status closed_log = log.close_file();
  if (s.ok() && !out.ok()) s = out;
  if (s.ok() && !closed_log.ok()) s = closed_log;
  return s;
}

namespace {

// What the summary lines of an LCD file give the table: hour,
// temperature and relative humidity of each.
MonthValues SummaryValues(const HourlyRecords& records) {
  MonthValues values;
  for (std::size_t h = 0; h < values.size(); ++h) {
    values[h] = {records[h].hour, records[h].temperature(), records[h].rel_humidity()};
  }
  return values;
}

Status Finish(RunContext& ctx, Status s) {
  return CloseRunFiles(ctx.output, ctx.log, std::move(s));
}

}  // namespace

Status RunConversion(RunContext& ctx, OutputFile& console) {
  ctx.failure = RunFailure{};
  // The table appears whole or not at all: its rows go to a temporary file
  // that replaces the output file when it is closed.
  Status s = ctx.output.open_for_replacing(kOutputFileName, kOutputFileName);
  if (!s.ok()) return s;
  // The log is the record of what happened: every line goes out at once.
  s = ctx.log.open_for_writing(kLogFileName, kLogFileName, OutputFile::Flush::kEachLine);
  if (!s.ok()) return Finish(ctx, s);

  RunLogReporter reporter(ctx.log, console);
  LcdReadState& reader = ctx.reader;
  reader.header.month = 0;
  reader.identity.year = 0;
  reader.identity.wban = 0;
  const int count = ctx.files.count < kMaxLcdFiles ? ctx.files.count : kMaxLcdFiles;
  for (int i = 1; i <= count; ++i) {
    const FileNameText& entry = ctx.files.entry(i);
    const std::string_view name = entry.trimmed();
    s = ctx.lcd.open_existing(name, name);
    if (!s.ok()) return Finish(ctx, s);
    reader.header.month = 0;
    s = WriteReadingFileRecord(ctx.log, entry);
    if (s.ok()) s = ReadLcdHeader(ctx.lcd, i, entry, reader, reporter, ctx.failure);
    if (s.ok()) s = ReadHourlySummary(ctx.lcd, entry, reader, reporter, ctx.failure);
    ctx.lcd.close_file();
    if (!s.ok()) return Finish(ctx, s);
    // A file that passed both passes has named its month in header line 1.
    if (reader.header.month >= 1 && reader.header.month <= kMonths) {
      FillMonth(ctx.table, reader.header.month, SummaryValues(reader.hours));
    }
  }

  s = WriteCsv(ctx.table, ctx.output);
  if (s.ok()) s = ctx.output.close_file();
  if (s.ok()) s = ctx.log.close_file();
  return Finish(ctx, s);
}

}  // namespace kestrin
