#include "run/run_driver.h"

#include <string>
#include <utility>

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

Status RunConversion(RunContext& ctx, LcdInput& input, OutputFile& console) {
  ctx.failure = RunFailure{};
  ctx.filled.count = 0;
  ctx.place = RunPlace{};
  const std::string output_path = ctx.directory + std::string(kOutputFileName);
  const std::string output_name = ctx.display_directory + std::string(kOutputFileName);
  const std::string log_path = ctx.directory + std::string(kLogFileName);
  const std::string log_name = ctx.display_directory + std::string(kLogFileName);
  RunLogReporter reporter(ctx.log, console, ctx.failure, ctx.filled);

  // The table appears whole or not at all: its rows go to a temporary file
  // that replaces the output file when it is closed.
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
  switch (TakeRunLock(ctx.file_system, lock_path, dir_name, &lock, &s)) {
    case RunLockResult::kTaken:
      break;
    case RunLockResult::kBusy:
      return RunOutcome{RunOutcome::Ending::kLocked, Status::Ok()};
    case RunLockResult::kFailed:
      return RunOutcome::Of(std::move(s));
  }
  s = RunConversion(ctx, input, console);
  if (s.ok() && completion != nullptr) s = completion->TableWritten(ctx, input);
  ctx.file_system.Close(&lock);
  return RunOutcome::Of(std::move(s));
}

}  // namespace kestrin
