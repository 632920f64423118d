// The run: reads the LCD input (the monthly ASCII files of a directory, or
// one LCD CSV file) and writes the MOVES table "KESTRIN.Output.CSV" and the
// log "KESTRIN.Logging.CSV". One driver for both inputs: the same opening of
// the two files, the same whole-or-nothing output, the same end.
#pragma once

#include <string>
#include <string_view>

#include "lcd/csv_stream.h"
#include "lcd/lcd_csv_reader.h"
#include "lcd/lcd_reader.h"
#include "lcd/run_failure.h"
#include "moves/month_hour_table.h"
#include "platform/file_system.h"
#include "run/lcd_file_table.h"
#include "run/run_warnings.h"
#include "text/input_file.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

inline constexpr std::string_view kOutputFileName = "KESTRIN.Output.CSV";
inline constexpr std::string_view kLogFileName = "KESTRIN.Logging.CSV";

/// What a run reads.
struct RunInput {
  enum class Kind {
    kLcdFiles,    // the LCD ASCII files named in the run context's file table
    kLcdCsvFile,  // one LCD CSV file
  };
  Kind kind = Kind::kLcdFiles;
  std::string csv_path;       // for kLcdCsvFile: the file, as the user named it
  LcdCsvOptions csv_options;  // for kLcdCsvFile
};

/// Everything one run owns, whatever its input: about 275 KB, most of it
/// the two read buffers (64 KB each), the ASCII reader's field table (50 KB)
/// and the file table (25 KB). Make one per run, on the heap, and pass it by
/// reference.
struct RunContext {
  /// Every file of the run is reached through `fs`, which must outlive the
  /// context.
  explicit RunContext(FileSystem& fs) : file_system(fs), output(fs), log(fs), lcd(fs), csv(fs) {}

  FileSystem& file_system;
  /// Where the run opens its two files: the full path of the directory with
  /// its final separator, as the directory checks found it.
  std::string directory;
  /// What the failures of the two files call the directory: the same as
  /// `directory` in the user's own words, or empty where the run's summary
  /// names the directory already (the failure then names the bare file).
  std::string display_directory;
  MonthHourTable table;  // the zone is set before the run (SetZone)
  OutputFile output;
  OutputFile log;
  RunFailure failure;    // why a reader stopped the run, when one did
  RunWarnings warnings;  // what a completed run must tell besides its table

  // The LCD ASCII files: their names, and what the reader keeps.
  LcdFileTable files;
  LcdReadState reader;
  InputFile lcd;

  // The LCD CSV file, and what its reader gathers.
  CsvStream csv;
  LcdCsvState csv_state;
};

/// Ends a run's use of its two files. When `s` is ok, closes the output
/// (which moves the new table into place) and then the log; otherwise drops
/// the unfinished table, so the output keeps its old content, and closes the
/// log (which moves it into place). Returns `s`, or the first closing
/// failure when `s` is ok.
Status CloseRunFiles(OutputFile& output, OutputFile& log, Status s);

/// Runs the conversion in ctx.directory, where the file names of ctx.files
/// are found and the two files are written. The zone is already in
/// ctx.table (SetZone). Read-error reports and other console lines go to
/// `console`.
///
/// Opens (creating where missing) the output file and then the log; each
/// keeps its old content while the run writes. Both go to temporary files
/// beside them: the table is moved over the output once it is complete (a
/// run that fails or is abandoned leaves the old table), the log once the
/// run has ended, completed or abandoned (a failed write of the log leaves
/// the old log). A run killed on the way leaves the old table and the old
/// log together.
/// - ASCII files: writes the "Reading File: " record of each, with its whole
///   table entry, before reading it; reads them in table order; a later file
///   of the same month replaces the earlier one's rows, noted in
///   ctx.warnings, as are summary lines of more than 13 values.
/// - A CSV file: writes the "Reading File: " record with its bare name,
///   reads it, reports the counts of each month, checks the coverage and
///   fills the table (FillTableFromLcdCsv).
/// Then writes the table and closes both files, on every way out.
/// Returns Ok after the table has been written and both files closed;
/// Abandoned when a file failed a check (the log says why, ctx.failure too,
/// naming the file as the "Reading File: " record does; the output file has
/// received nothing); an I/O failure that names the file otherwise
/// (ctx.failure also says where, for a text value that cannot be read).
Status RunConversion(RunContext& ctx, const RunInput& input, OutputFile& console);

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

/// Runs the conversion (RunConversion) while holding the run lock of the
/// directory at `lock_path`, which the user knows as `dir_name`: takes it
/// through ctx.file_system without waiting (TakeRunLock) and releases it
/// once both files are closed. kLocked, with nothing touched, when another
/// run holds it; kFatalError, with nothing touched, when it cannot be taken.
RunOutcome RunHoldingLock(std::string_view lock_path, std::string_view dir_name, RunContext& ctx,
                          const RunInput& input, OutputFile& console);

}  // namespace kestrin
