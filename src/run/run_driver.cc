#include "run/run_driver.h"

#include <array>
#include <string>
#include <utility>

#include "platform/path_rules.h"
#include "run/run_lock.h"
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

// Reads the LCD ASCII files of ctx.files, in table order, into ctx.table.
Status ReadLcdFiles(RunContext& ctx, RunLogReporter& reporter) {
  LcdReadState& reader = ctx.reader;
  reader.header.month = 0;
  reader.identity.year = 0;
  reader.identity.wban = 0;
  const int count = ctx.files.count < kMaxLcdFiles ? ctx.files.count : kMaxLcdFiles;
  // The table entry of the file that filled each month, 0 for none yet.
  std::array<int, kMonths> filled_by{};
  for (int i = 1; i <= count; ++i) {
    const FileNameText& entry = ctx.files.entry(i);
    const std::string_view name = entry.trimmed();
    Status s = ctx.lcd.open_existing(ctx.directory + std::string(name), name);
    if (!s.ok()) return s;
    reader.header.month = 0;
    s = WriteReadingFileRecord(ctx.log, entry);
    if (s.ok()) s = ReadLcdHeader(ctx.lcd, i, entry, reader, reporter, ctx.failure);
    if (s.ok()) s = ReadHourlySummary(ctx.lcd, entry, reader, reporter, ctx.failure);
    ctx.lcd.close_file();
    if (!s.ok()) return s;
    const LongSummaryLines& long_lines = reader.long_lines;
    if (long_lines.count > 0) {
      ctx.warnings.AddLongLines(entry, long_lines.first_line, long_lines.first_position,
                                long_lines.first_values, long_lines.count);
    }
    // A file that passed both reads has named its month in header line 1.
    const int month = reader.header.month;
    if (month >= 1 && month <= kMonths) {
      FillMonth(ctx.table, month, SummaryValues(reader.hours));
      int& by = filled_by[static_cast<std::size_t>(month - 1)];
      if (by != 0) ctx.warnings.AddReplaced(month, ctx.files.entry(by), entry);
      by = i;
    }
  }
  return Status::Ok();
}

// The name of the file at `path`, without its directory.
std::string_view BareName(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
  return path.substr(start);
}

// Reads the LCD CSV file of `input` into ctx.table.
Status ReadLcdCsvFile(RunContext& ctx, const RunInput& input, RunLogReporter& reporter) {
  const std::string& csv_path = input.csv_path;
  const std::string_view bare_name = BareName(csv_path);
  ctx.csv_state = LcdCsvState{};
  Status s = ctx.csv.open_existing(csv_path, csv_path);
  if (!s.ok()) return s;
  s = WriteReadingFileRecord(ctx.log, FileNameText(bare_name));
  if (s.ok()) s = ReadLcdCsv(ctx.csv, input.csv_options, ctx.csv_state, reporter);
  ctx.csv.close_file();
  if (s.ok()) s = ReportLcdCsvMonthCounts(ctx.csv_state, reporter);
  if (s.ok()) {
    s = FillTableFromLcdCsv(ctx.csv_state, input.csv_options.min_coverage_percent, ctx.table,
                            reporter);
  }
  // A check that failed names the file as its "Reading File: " record does.
  if (ctx.failure.kind != RunFailure::Kind::kNone) ctx.failure.file.store(bare_name);
  return s;
}

}  // namespace

Status RunConversion(RunContext& ctx, const RunInput& input, OutputFile& console) {
  ctx.failure = RunFailure{};
  ctx.warnings = RunWarnings{};
  const std::string output_path = ctx.directory + std::string(kOutputFileName);
  const std::string output_name = ctx.display_directory + std::string(kOutputFileName);
  const std::string log_path = ctx.directory + std::string(kLogFileName);
  const std::string log_name = ctx.display_directory + std::string(kLogFileName);
  RunLogReporter reporter(ctx.log, console, ctx.failure);

  // The table appears whole or not at all: its rows go to a temporary file
  // that replaces the output file when it is closed.
  Status s = ctx.output.open_for_replacing(output_path, output_name);
  // The log goes to a temporary file too, put in place when the run ends,
  // completed or abandoned: a run that dies on the way leaves the previous
  // log beside the table it tells of.
  if (s.ok()) s = ctx.log.open_for_replacing(log_path, log_name);
  if (s.ok()) {
    s = input.kind == RunInput::Kind::kLcdCsvFile ? ReadLcdCsvFile(ctx, input, reporter)
                                                  : ReadLcdFiles(ctx, reporter);
  }
  if (s.ok()) s = WriteCsv(ctx.table, ctx.output);
  if (s.ok()) s = ctx.output.close_file();
  if (s.ok()) s = ctx.log.close_file();
  return CloseRunFiles(ctx.output, ctx.log, std::move(s));
}

RunOutcome RunOutcome::Of(Status s) {
  using Ending = RunOutcome::Ending;
  const Ending ending = s.ok()          ? Ending::kCompleted
                        : s.abandoned() ? Ending::kAbandoned
                                        : Ending::kFatalError;
  return RunOutcome{ending, std::move(s)};
}

RunOutcome RunHoldingLock(std::string_view lock_path, std::string_view dir_name, RunContext& ctx,
                          const RunInput& input, OutputFile& console) {
  Status s;
  FileHandle lock;
  switch (TakeRunLock(ctx.file_system, lock_path, dir_name, &lock, &s)) {
    case RunLockResult::kTaken:
      break;
    case RunLockResult::kBusy:
      return RunOutcome{RunOutcome::Ending::kLocked, Status::Ok()};
    case RunLockResult::kFailed:
      return RunOutcome::Of(std::move(s));
  }
  s = RunConversion(ctx, input, console);
  ctx.file_system.Close(&lock);
  return RunOutcome::Of(std::move(s));
}

}  // namespace kestrin
