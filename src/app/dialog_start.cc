#include "app/dialog_start.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "app/exit_status.h"
#include "app/run_report.h"
#include "options/options_dialog.h"
#include "platform/path_rules.h"
#include "run/run_lock.h"
#include "run/run_summary.h"

namespace kestrin {

int RunDialogMode(DialogBox& box, DialogServices& services, RunContext& ctx) {
  const RunOptions options = ShowOptionsDialog(box, services, ctx);
  if (options.ending == DialogEnding::kFatalError) {
    ReportFatalIoError(services.console, options.failure);
  }
  if (options.ending != DialogEnding::kAccepted) return DialogExitStatus(options.ending);

  // The directory checks found the LCD directory; messages name it by its
  // full path, without the final separator.
  const std::string_view directory = WithoutFinalSeparator(ctx.directory);
  const RunInput input;
  ReportAfterRun report(std::string(directory), RunTimeText(std::chrono::system_clock::now()));
  const RunOutcome run =
      RunHoldingLock(ctx.directory, directory, ctx, input, services.console, &report);
  switch (run.ending) {
    case RunOutcome::Ending::kLocked:
      (void)services.console.write_line(RunLockRefusalText(directory));
      break;
    case RunOutcome::Ending::kFatalError:
      ReportFatalIoError(services.console, run.status);
      break;
    case RunOutcome::Ending::kCompleted:
    case RunOutcome::Ending::kAbandoned:
      // A run abandoned for a bad file has said why in the log.
      break;
  }
  // The lock is released and both files are closed by now: a box left open
  // keeps no other run out of the directory. The console lines are out
  // before the box waits for the user.
  (void)services.console.flush();
  RunSummary summary =
      RunSummaryMessage(run, ctx.failure, ctx.table, directory, RunSourceText(ctx, input));
  if (run.ending == RunOutcome::Ending::kCompleted && report.written()) {
    // The first line names the report, as the batch mode's does.
    summary.report_path = report.path();
    summary.text.insert(std::min(summary.text.find('\n'), summary.text.size()),
                        "; report: " + summary.report_path);
  }
  // Choosing the report ends the program as OK does, once a browser shows it.
  if (services.prompts.ShowRunSummary(summary) &&
      !services.prompts.OpenInDefaultProgram(summary.report_path)) {
    (void)services.console.write_line("kestrin: cannot open " + summary.report_path +
                                      " in a browser; open it from the file manager");
    (void)services.console.flush();
  }
  return DialogRunExitStatus(run.ending);
}

}  // namespace kestrin
