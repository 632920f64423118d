#include "app/dialog_start.h"

#include <string>

#include "app/batch.h"
#include "app/exit_status.h"
#include "options/options_dialog.h"
#include "platform/path_rules.h"
#include "run/run_lock.h"
#include "run/run_summary.h"

namespace kestrin {

int RunDialogMode(DialogBox& box, DialogServices& services, RunContext& ctx,
                  std::string_view start_path) {
  const RunOptions options = ShowOptionsDialog(box, services, ctx, start_path);
  if (options.ending == DialogEnding::kFatalError) {
    ReportFatalIoError(services.console, options.failure);
  }
  if (options.ending != DialogEnding::kAccepted) return DialogExitStatus(options.ending);

  RunOutcome run;
  std::string directory;
  std::string source;
  if (!options.lcd_csv_file.empty()) {
    // The CSV file as `--lcd-csv FILE` converts it, with its defaults.
    run = RunLcdCsvFile(options.lcd_csv_file, LcdCsvOptions{}, ctx, services.console, &directory,
                        &source);
  } else {
    // The directory checks found the LCD directory; messages name it by its
    // full path, without the final separator.
    directory = std::string(WithoutFinalSeparator(ctx.directory));
    run = RunHoldingLock(ctx.directory, directory, ctx, RunInput{}, services.console);
    source = std::to_string(ctx.files.count) + " file(s)";
  }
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
  services.prompts.ShowRunSummary(
      RunSummaryMessage(run, ctx.failure, ctx.table, directory, source));
  return DialogRunExitStatus(run.ending);
}

}  // namespace kestrin
