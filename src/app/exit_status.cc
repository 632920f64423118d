/*
 * Turns the endings of runs and dialogs into process exit statuses, the dialog's run mapping
 * resting on the batch one, and words the fatal I/O diagnostic.
 */
#include "app/exit_status.h"

namespace kestrin {

ExitStatus BatchExitStatus(RunOutcome::Ending ending) {
  switch (ending) {
    case RunOutcome::Ending::kCompleted:
      return kExitCompleted;
    case RunOutcome::Ending::kAbandoned:
      return kExitAbandoned;
    case RunOutcome::Ending::kFatalError:
      return kExitFatal;
    case RunOutcome::Ending::kLocked:
      return kExitLocked;
  }
  // Reached only by a value that no case names, which then counts as fatal.
  return kExitFatal;
}

ExitStatus DialogRunExitStatus(RunOutcome::Ending ending) {
  // kAbandoned gives 0 here but 3 in a batch; kLocked gives 5 in both, so other changes to
  // BatchExitStatus reach dialog runs too.
  return ending == RunOutcome::Ending::kAbandoned ? kExitCompleted : BatchExitStatus(ending);
}

ExitStatus DialogExitStatus(DialogEnding ending) {
  switch (ending) {
    case DialogEnding::kAccepted:
    case DialogEnding::kCancelled:
      return kExitCompleted;
    case DialogEnding::kProgramEnded:
      return kExitUserEnded;
    case DialogEnding::kFatalError:
      return kExitFatal;
  }
  return kExitFatal;
}

void ReportFatalIoError(OutputFile& console, const Status& failure) {
  (void)console.write_line("kestrin: fatal I/O error: " + failure.ToString());
}

}  // namespace kestrin
