#include "app/dialog_start.h"

#include "app/exit_status.h"
#include "options/options_dialog.h"
#include "run/run_lock.h"
#include "text/fixed_text.h"

namespace kestrin {

int RunDialogMode(DialogBox& box, OptionsPlatform& platform, RunContext& ctx) {
  PosixDirectoryLock lock;
  return RunDialogMode(box, platform, lock, ctx);
}

int RunDialogMode(DialogBox& box, OptionsPlatform& platform, DirectoryLock& lock, RunContext& ctx) {
  const RunOptions options = ShowOptionsDialog(box, platform, ctx);
  if (options.ending == DialogEnding::kFatalError) {
    ReportFatalIoError(platform.console, options.failure);
  }
  if (options.ending != DialogEnding::kAccepted) return DialogExitStatus(options.ending);

  // The directory checks made the LCD directory the current one.
  FileNameText directory;
  if (platform.directories.FullPath(".", directory) == 0) directory.store(".");
  const RunOutcome run =
      RunHoldingLock(lock, ".", directory.trimmed(), ctx, RunInput{}, platform.console);
  switch (run.ending) {
    case RunOutcome::Ending::kLocked:
      (void)platform.console.write_line(RunLockRefusalText(directory.trimmed()));
      break;
    case RunOutcome::Ending::kFatalError:
      ReportFatalIoError(platform.console, run.status);
      break;
    case RunOutcome::Ending::kCompleted:
    case RunOutcome::Ending::kAbandoned:
      // A run abandoned for a bad file has said why in the log.
      break;
  }
  return DialogRunExitStatus(run.ending);
}

}  // namespace kestrin
