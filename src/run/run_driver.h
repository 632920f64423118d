// The run: reads an LCD input (any LcdInput: the monthly ASCII files of a
// directory, one LCD CSV file) and writes the MOVES table
// "KESTRIN.Output.CSV" and the log "KESTRIN.Logging.CSV". One driver for
// every input: the same opening of the two files, the same whole-or-nothing
// output, the same end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lcd/lcd_input.h"
#include "lcd/run_failure.h"
#include "moves/month_hour_table.h"
#include "moves/month_outcome.h"
#include "platform/file_system.h"
#include "run/run_place.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

inline constexpr std::string_view kOutputFileName = "KESTRIN.Output.CSV";
inline constexpr std::string_view kLogFileName = "KESTRIN.Logging.CSV";

/// Everything one run owns, whatever its input (the reader, an LcdInput,
/// owns what it reads with): about 65 KB, most of it the file table and
/// the values filled. Make
/// one per run, on the heap, and pass it by reference.
struct RunContext {
  /// Every file of the run is reached through `fs`, which must outlive the
  /// context.
  explicit RunContext(FileSystem& fs) : file_system(fs), output(fs), log(fs) {}

  FileSystem& file_system;
  /// Where the run opens its two files: the full path of the directory with
  /// its final separator, as the directory checks found it.
  std::string directory;
  /// What the failures of the two files call the directory: the same as
  /// `directory` in the user's own words, or empty where the run's summary
  /// names the directory already (the failure then names the bare file).
  std::string display_directory;
  MonthHourTable table;  // the zone is set before the run (SetZone)
  MonthOutcomes months;  // how each month of `table` came out
  /// The values filled from the neighbouring hours (gap filling), as the
  /// reader reported them.
  FilledValues filled;
  /// The warnings the reader gave (LcdInputReporter::Warning), in order.
  std::vector<std::string> warnings;
  OutputFile output;
  OutputFile log;
  RunFailure failure;  // why a reader stopped the run, when one did
  /// The zone's county, the station against it and the station pressure,
  /// once the input has been read (place.known).
  RunPlace place;
};

/// Ends a run's use of its two files. When `s` is ok, puts the new table
/// and the log in place together (PutInPlaceTogether, the table first);
/// otherwise drops the unfinished table, so the output keeps its old
/// content, and closes the log (which moves it into place: the log of a
/// run that wrote no table says why). Returns `s`, or the failure of
/// putting the files in place when `s` is ok.
Status CloseRunFiles(OutputFile& output, OutputFile& log, Status s);

/// Runs the conversion of `input` into the two files of ctx.directory.
/// REQUIRES: the zone is in ctx.table (SetZone).
/// Fills ctx.table and ctx.months (LcdInput::Fill) through a RunLogReporter,
/// which writes the log, puts read errors also on `console`, and keeps the
/// failure in ctx.failure and the values filled in ctx.filled; then, when
/// the reading completed or was abandoned for a failed check, places the
/// run (PlaceRun of the zone and of what the input read, kept in ctx.place)
/// and adds its records to the log, its warnings to ctx.warnings; then
/// writes the table, and closes both files on every way out
/// (CloseRunFiles). Both are written under temporary names: the output is
/// replaced only by a complete table, together with its log; the log of a
/// run that ends without a table is put in place alone. A run killed on the
/// way leaves the old table and the old log together.
/// Returns Ok once the table is in place; Abandoned when a file failed a
/// check (the log and ctx.failure say which and why, the output keeps its
/// old content); otherwise the I/O failure, naming the file.
Status RunConversion(RunContext& ctx, LcdInput& input, OutputFile& console);

/// How a run ended: what the program's exit status tells.
struct RunOutcome {
  enum class Ending {
    kCompleted,   // the table was written
    kAbandoned,   // a file failed a check; the log says why
    kFatalError,  // an I/O failure: `status` says what failed
    kLocked,      // another run holds the directory; nothing was touched
  };
  Ending ending = Ending::kCompleted;
  Status status;  // the run's own: Ok, Abandoned or the I/O failure

  /// The outcome of a run (or of what stopped it before it began) that
  /// ended with `s`.
  static RunOutcome Of(Status s);
};

/// What the caller of a run adds to a completed run while the run still
/// holds the directory's lock: a file that describes the table, written
/// after it and put in place together with it.
class RunCompletion {
 public:
  virtual ~RunCompletion() = default;
  /// Called once the table and the log are complete under their temporary
  /// names, neither yet in place; ctx.table, ctx.months and ctx.filled are
  /// the run's, and `input` can describe what it read. Opens `file` with
  /// OutputFile::open_for_replacing and writes it, leaving it open: the
  /// run puts it in place together with the table and the log. Returns Ok,
  /// or the I/O failure that makes the run a fatal error; then none of the
  /// three files is put in place.
  virtual Status TableWritten(RunContext& ctx, const LcdInput& input, OutputFile& file) = 0;
  /// The name of that file in the run's directory: the temporary files that
  /// a killed run left beside it are removed when the lock is taken, before
  /// TableWritten.
  virtual std::string_view FileName() const = 0;
};

/// Runs the conversion (RunConversion) while holding the run lock of the
/// directory at `lock_path`, which the user knows as `dir_name`: takes it
/// through ctx.file_system without waiting (TakeRunLock) and releases it
/// once every file of the run is closed. After a completed conversion,
/// `completion` (when given) writes its file, and the table, the log and
/// that file are put in place together (PutInPlaceTogether, the table
/// first): the three files in place are always those of one run. A failure
/// of `completion` ends the run as a fatal error with none of the three
/// replaced. kLocked, with nothing touched, when another run holds the
/// lock; kFatalError, with nothing touched, when it cannot be taken.
RunOutcome RunHoldingLock(std::string_view lock_path, std::string_view dir_name, RunContext& ctx,
                          LcdInput& input, OutputFile& console,
                          RunCompletion* completion = nullptr);

}  // namespace kestrin
