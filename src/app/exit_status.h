// How the program ends: its exit statuses, how the typed outcomes of the
// options dialog and of a run map onto them, and the diagnostic of a fatal
// I/O error. Nothing below the program's entry speaks of exit statuses.
#pragma once

#include "options/options_dialog.h"
#include "run/run_driver.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

enum ExitStatus : int {
  kExitCompleted = 0,    // also a cancelled dialog, and an abandoned dialog run
  kExitUserEnded = 1,    // the user ended the program from the browse question
  kExitUsage = 2,        // bad arguments, directory not found, invalid zone
  kExitAbandoned = 3,    // batch run abandoned; the log says why
  kExitFatal = 4,        // fatal I/O error
  kExitLocked = 5,       // another run holds the directory; nothing was touched
  kExitAreaPartial = 6,  // an area run: some counties got a table, some did not
};

/// The status of a batch run that ended as `ending`.
ExitStatus BatchExitStatus(RunOutcome::Ending ending);

/// The status of a run started from the dialog that ended as `ending`. An
/// abandoned run is no failure of the program there: its user reads the
/// log, as for a completed one.
ExitStatus DialogRunExitStatus(RunOutcome::Ending ending);

/// The status of a dialog that ended without a run (any ending but
/// kAccepted).
ExitStatus DialogExitStatus(DialogEnding ending);

/// Writes the fatal I/O error diagnostic for `failure` on the console.
void ReportFatalIoError(OutputFile& console, const Status& failure);

}  // namespace kestrin
