#include "app/dialog_start.h"

#include <string>

#include "app/exit_status.h"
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
  const RunOutcome run =
      RunHoldingLock(ctx.directory, directory, ctx, RunInput{}, services.console);
  const std::string source = std::to_string(ctx.files.count) + " file(s)";
  switch (run.ending) {
    case RunOutcome::Ending::kLocked:
      (void)services.console.write_line(RunLockRefusalText(directory));
      break;
    case RunOutcome::Ending::kFatalError:
      // In the words of the summary box that follows.
      (void)services.console.write_line(
          RunSummaryLines(run, ctx.failure, ctx.table, directory, source).front());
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
  services.prompts.ShowRunSummary(
      RunSummaryMessage(run, ctx.failure, ctx.table, directory, source));
  return DialogRunExitStatus(run.ending);
}

}  // namespace kestrin
