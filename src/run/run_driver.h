// The run: reads every LCD file of the file table and writes the MOVES
// table "KESTRIN.Output.CSV" and the log "KESTRIN.Logging.CSV".
#pragma once

#include <string>
#include <string_view>

#include "lcd/lcd_reader.h"
#include "lcd/run_failure.h"
#include "moves/month_hour_table.h"
#include "options/lcd_file_table.h"
#include "platform/file_system.h"
#include "text/input_file.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

inline constexpr std::string_view kOutputFileName = "KESTRIN.Output.CSV";
inline constexpr std::string_view kLogFileName = "KESTRIN.Logging.CSV";

/// Everything one run owns. Large (about 150 KB): make one per run, on the
/// heap or as a static, and pass it by reference.
struct RunContext {
  /// Every file of the run is reached through `fs`, which must outlive the
  /// context.
  explicit RunContext(FileSystem& fs) : file_system(fs), lcd(fs), output(fs), log(fs) {}

  FileSystem& file_system;
  /// The full path of the LCD directory, with its final separator, as the
  /// directory checks found it; empty for the process's directory.
  std::string directory;
  LcdFileTable files;
  MonthHourTable table;
  LcdReadState reader;
  InputFile lcd;
  OutputFile output;
  OutputFile log;
  RunFailure failure;  // why the reader stopped the run, when it did
};

/// Ends a run's use of its two files. When `s` is ok, closes the output
/// (which moves the new table into place) and then the log; otherwise drops
/// the unfinished table, so the output keeps its old content, and closes the
/// log. Returns `s`, or the first closing failure when `s` is ok.
Status CloseRunFiles(OutputFile& output, OutputFile& log, Status s);

/// Runs the conversion in ctx.directory, where the file names of ctx.files
/// are found and the two files are written. The zone is already in
/// ctx.table (SetZone). Read-error reports and other console lines go to
/// `console`.
///
/// Opens (creating where missing) the output file and then the log; an
/// existing file keeps its content until this run writes its first line to
/// it. The output table appears whole or not at all: its lines go to a
/// temporary file beside the output file, moved over it once the table is
/// complete; a run that fails or is abandoned leaves its old content.
/// Reads the files in table order; a later file of the same month replaces
/// the earlier one's rows.
/// Returns Ok after the table has been written and both files closed;
/// Abandoned when a file failed a check (the log says why, ctx.failure too;
/// the output file has received nothing); an I/O failure that names the file
/// otherwise (ctx.failure also says where, for a text value that cannot be
/// read).
Status RunConversion(RunContext& ctx, OutputFile& console);

}  // namespace kestrin
