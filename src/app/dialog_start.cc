#include "app/dialog_start.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/batch.h"
#include "app/exit_status.h"
#include "app/run_report.h"
#include "lcd/lcd_ascii_input.h"
#include "lcd/lcd_csv_input.h"
#include "options/options_dialog.h"
#include "platform/path_rules.h"
#include "run/lcd_listing.h"
#include "run/run_lock.h"
#include "run/run_summary.h"

namespace kestrin {

namespace {

// The full path of the directory of the regular file `path`, or nothing for
// a path that names no regular file or whose full path cannot be formed.
std::optional<std::string> DirectoryOfFile(FileSystem& fs, const std::string& path) {
  std::string full;
  if (!fs.IsRegularFile(path) || !fs.FullPath(path, &full).ok()) return std::nullopt;
  return std::string(DirectoryOf(full));
}

}  // namespace

DialogStart ChooseDialogStart(FileSystem& fs, std::span<const std::string> paths) {
  DialogStart start;
  if (paths.empty()) return start;
  if (paths.size() == 1) {
    const std::string& path = paths.front();
    std::optional<std::string> directory;
    if (!EndsWithIgnoringCase(path, ".csv")) directory = DirectoryOfFile(fs, path);
    start.path = directory ? *directory : path;
    return start;
  }
  // LCD files dropped together: their directory, where they are one.
  std::optional<std::string> common;
  bool one_directory = true;
  bool all_csv = true;
  for (const std::string& path : paths) {
    all_csv = all_csv && EndsWithIgnoringCase(path, ".csv") && fs.IsRegularFile(path);
    const std::optional<std::string> directory =
        EndsWithIgnoringCase(path, ".txt") ? DirectoryOfFile(fs, path) : std::nullopt;
    if (!directory || (common && *common != *directory)) one_directory = false;
    if (!common) common = directory;
  }
  if (one_directory && common) {
    start.path = *common;
    return start;
  }
  if (all_csv) {
    start.refusal = "kestrin: the dialog converts one LCD CSV file; to convert these " +
                    std::to_string(paths.size()) + " together, run: kestrin";
    for (const std::string& path : paths) start.refusal += " --lcd-csv " + CommandWord(path);
    start.refusal += " --zone ZONE";
    return start;
  }
  start.refusal = "kestrin: the dialog opens on one path, not " + std::to_string(paths.size()) +
                  ": the directory of the LCD files, one of its .txt files, or an LCD CSV file "
                  "(.txt files dropped together must be of one directory)";
  return start;
}

Notice ReportNotOpenedNotice(std::string_view report_path) {
  Notice notice;
  notice.caption = "Kestrin";
  notice.text = std::string(kReportNotOpenedText) + "\n\n" + std::string(report_path);
  return notice;
}

int RunDialogMode(DialogBox& box, DialogServices& services, RunContext& ctx, LcdFileTable& files,
                  std::string_view start_path) {
  const RunOptions options = ShowOptionsDialog(box, services, ctx, files, start_path);
  if (options.ending == DialogEnding::kFatalError) {
    ReportFatalIoError(services.console, options.failure);
  }
  if (options.ending != DialogEnding::kAccepted) return DialogExitStatus(options.ending);

  const std::string& csv_file = options.lcd_csv_file;
  if (!csv_file.empty()) {
    // An LCD CSV file is converted as `--lcd-csv FILE` converts it: the two
    // files go beside it.
    ctx.directory = WithFinalSeparator(DirectoryOf(csv_file));
    ctx.display_directory = ctx.directory;
  }
  // The directory checks found the LCD directory (or the CSV file's);
  // messages name it by its full path, without the final separator.
  const std::string directory(WithoutFinalSeparator(ctx.directory));
  // The one place where the dialog chooses the reader: the LCD CSV file it
  // named, with the defaults of --lcd-csv, or the LCD ASCII files of the
  // directory.
  std::unique_ptr<LcdInput> input;
  if (csv_file.empty()) {
    auto ascii = std::make_unique<LcdAsciiInput>(ctx.file_system, ctx.directory, files);
    // The same warning as a batch run of the directory gives.
    WarnOfLcdNamesNotRead(ctx.file_system, ctx.directory, *ascii);
    input = std::move(ascii);
  } else {
    input = std::make_unique<LcdCsvInput>(ctx.file_system, csv_file, LcdCsvOptions{});
  }
  RunRequest request;
  ReportAfterRun report(directory, RunTimeText(std::chrono::system_clock::now()),
                        std::move(request));
  const RunOutcome run =
      RunHoldingLock(ctx.directory, directory, ctx, *input, services.console, &report);
  const InputDescription description = input->Describe();
  switch (run.ending) {
    case RunOutcome::Ending::kLocked:
      (void)services.console.write_line(RunLockRefusalText(directory));
      break;
    case RunOutcome::Ending::kFatalError:
      // In the words of the summary box that follows.
      (void)services.console.write_line(RunSummaryLines(run, ctx.failure, ctx.table, ctx.months,
                                                        ctx.filled, directory, description.source,
                                                        &ctx.warnings)
                                            .front());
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
  RunSummary summary = RunSummaryMessage(run, ctx.failure, ctx.table, ctx.months, ctx.filled,
                                         directory, description.source, &ctx.warnings, &ctx.place);
  if (run.ending == RunOutcome::Ending::kCompleted && report.written()) {
    // The first line names the report, as the batch mode's does.
    summary.report_path = report.path();
    summary.text.insert(std::min(summary.text.find('\n'), summary.text.size()),
                        "; report: " + summary.report_path);
  }
  // Choosing the report ends the program as OK does, once a browser shows it
  // or the user has been told where the report is.
  if (services.prompts.ShowRunSummary(summary) &&
      !services.prompts.OpenInDefaultProgram(summary.report_path)) {
    (void)services.console.write_line("kestrin: cannot open " + summary.report_path +
                                      " in a browser; open it from the file manager");
    (void)services.console.flush();
    services.prompts.ShowNotice(ReportNotOpenedNotice(summary.report_path));
  }
  return DialogRunExitStatus(run.ending);
}

}  // namespace kestrin
