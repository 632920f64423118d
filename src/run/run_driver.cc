#include "run/run_driver.h"

#include <string>
#include <utility>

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

Status Finish(RunContext& ctx, Status s) {
  return CloseRunFiles(ctx.output, ctx.log, std::move(s));
}

}  // namespace

Status RunConversion(RunContext& ctx, OutputFile& console) {
  ctx.failure = RunFailure{};
  // The table appears whole or not at all: its rows go to a temporary file
  // that replaces the output file when it is closed.
  Status s =
      ctx.output.open_for_replacing(ctx.directory + std::string(kOutputFileName), kOutputFileName);
  if (!s.ok()) return s;
  // The log is the record of what happened: every line goes out at once.
  s = ctx.log.open_for_writing(ctx.directory + std::string(kLogFileName), kLogFileName,
                               OutputFile::Flush::kEachLine);
  if (!s.ok()) return Finish(ctx, s);

  const RunSinks sinks{ctx.log, console};
  LcdReadState& reader = ctx.reader;
  reader.header.month = 0;
  reader.identity.year = 0;
  reader.identity.wban = 0;
  const int count = ctx.files.count < kMaxLcdFiles ? ctx.files.count : kMaxLcdFiles;
  for (int i = 1; i <= count; ++i) {
    const FileNameText& entry = ctx.files.entry(i);
    const std::string_view name = entry.trimmed();
    s = ctx.lcd.open_existing(ctx.directory + std::string(name), name);
    if (!s.ok()) return Finish(ctx, s);
    reader.header.month = 0;
    s = WriteReadingFileRecord(ctx.log, entry);
    if (s.ok()) s = RunHeaderPass(ctx.lcd, i, entry, reader, sinks, ctx.failure);
    if (s.ok()) s = RunHourlyPass(ctx.lcd, entry, reader, sinks, ctx.failure);
    ctx.lcd.close_file();
    if (!s.ok()) return Finish(ctx, s);
    // A file that passed both passes has named its month in header line 1.
    if (reader.header.month >= 1 && reader.header.month <= kMonths) {
      FillMonth(ctx.table, reader.header.month, reader.hours);
    }
  }

  s = WriteCsv(ctx.table, ctx.output);
  if (s.ok()) s = ctx.output.close_file();
  if (s.ok()) s = ctx.log.close_file();
  return Finish(ctx, s);
}

}  // namespace kestrin
