#include "run/run_driver.h"

#include <span>
#include <string>
#include <utility>

#include "run/run_lock.h"
#include "run/run_log.h"

namespace kestrin {

Status CloseRunFiles(OutputFile& output, OutputFile& log, Status s) {
  if (s.ok()) {
    OutputFile* const files[] = {&output, &log};
    return PutInPlaceTogether(files);
  }
  output.discard();
  (void)log.close_file();
  return s;
}

namespace {

// The conversion up to the complete table: both files finished under
// their temporary names (OutputFile::finish), not yet in place. On a
// failure of the input, the files are closed (CloseRunFiles): the table
// dropped, the log put in place; on a failure of the table or the log,
// both are dropped.
Status WriteTableAndLog(RunContext& ctx, LcdInput& input, OutputFile& console) {
  ctx.failure = RunFailure{};
  ctx.filled.count = 0;
  ctx.place = RunPlace{};
  ctx.warnings.clear();
  const std::string output_path = ctx.directory + std::string(kOutputFileName);
  const std::string output_name = ctx.display_directory + std::string(kOutputFileName);
  const std::string log_path = ctx.directory + std::string(kLogFileName);
  const std::string log_name = ctx.display_directory + std::string(kLogFileName);
  RunLogReporter reporter(ctx.log, console, ctx.failure, ctx.filled, ctx.warnings);

  // The table appears whole or not at all: its rows go to a temporary file
  // that replaces the output file when it is put in place.
  Status s = ctx.output.open_for_replacing(output_path, output_name);
  // The log goes to a temporary file too, put in place when the run ends,
  // completed or abandoned: a run that dies on the way leaves the previous
  // log beside the table it tells of.
  if (s.ok()) s = ctx.log.open_for_replacing(log_path, log_name);
  if (s.ok()) s = input.Fill(ctx.table, ctx.months, reporter);
  // The station is placed whenever the input was read to its end or to a
  // failed check: the log of a run abandoned for its data tells where the
  // data came from too.
  // A run that read no file has nothing to place, and leaves the log as it
  // was.
  const InputDescription read = (s.ok() || s.abandoned()) ? input.Describe() : InputDescription{};
  if (!read.files.empty()) {
    ctx.place = PlaceRun(ctx.table.row(1, 1).zone_id, read);
    for (const std::string& record : PlaceLogRecords(ctx.place)) {
      const Status recorded = reporter.Record(record);
      if (!recorded.ok()) {
        s = recorded;
        break;
      }
    }
  }
  if (s.ok()) s = WriteCsv(ctx.table, ctx.output);
  // Complete on the disk before anything is written that describes them.
  if (s.ok()) s = ctx.output.finish();
  if (s.ok()) s = ctx.log.finish();
  if (s.ok()) return s;
  // A table or a log that cannot be written leaves the previous run's files
  // as they were: a log put in place alone would stand beside a table it
  // does not describe. A run that stops in its input puts its log in place,
  // which tells how far it read and why it stopped.
  if (!s.abandoned() && (s.file() == output_name || s.file() == log_name)) {
    ctx.output.discard();
    ctx.log.discard();
    return s;
  }
  return CloseRunFiles(ctx.output, ctx.log, std::move(s));
}

}  // namespace

Status RunConversion(RunContext& ctx, LcdInput& input, OutputFile& console) {
  Status s = WriteTableAndLog(ctx, input, console);
  if (!s.ok()) return s;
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
                          LcdInput& input, OutputFile& console, RunCompletion* completion) {
  Status s;
  FileHandle lock;
  std::span<const std::string_view> described_name;
  std::string_view name;
  if (completion != nullptr) {
    name = completion->FileName();
    described_name = std::span<const std::string_view>(&name, 1);
  }
  switch (TakeRunLock(ctx.file_system, lock_path, dir_name, &lock, &s, described_name)) {
    case RunLockResult::kTaken:
      break;
    case RunLockResult::kBusy:
      return RunOutcome{RunOutcome::Ending::kLocked, Status::Ok()};
    case RunLockResult::kFailed:
      return RunOutcome::Of(std::move(s));
  }
  s = WriteTableAndLog(ctx, input, console);
  if (s.ok()) {
    // The file that describes the table, beside the table and its log:
    // the three are put in place together or not at all.
    OutputFile described(ctx.file_system);
    if (completion != nullptr) s = completion->TableWritten(ctx, input, described);
    if (s.ok()) {
      OutputFile* const files[] = {&ctx.output, &ctx.log, &described};
      s = PutInPlaceTogether(files);
    } else {
      ctx.output.discard();
      ctx.log.discard();
      described.discard();
    }
  }
  (void)ctx.file_system.Close(&lock);
  return RunOutcome::Of(std::move(s));
}

}  // namespace kestrin
