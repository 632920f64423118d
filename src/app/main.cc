// kestrin: the monthly LCD ASCII files of a directory, or one LCD CSV file,
// in; the MOVES zone-month-hour table out. Without arguments, or with one
// path to start from, the options dialog chooses the input and the zone;
// with options, the batch mode runs without it.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/area_batch.h"
#include "app/area_report_writer.h"
#include "app/batch.h"
#include "app/command_line.h"
#include "app/dialog_start.h"
#include "app/exit_status.h"
#include "platform/file_system.h"
#include "run/run_driver.h"
#include "text/output_file.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/utf16_win32.h"
#else
#include <csignal>
#endif

namespace {

void Write(std::string_view text, std::FILE* to) { std::fwrite(text.data(), 1, text.size(), to); }

// The line end of the console: the system's own. Standard error is a text
// stream, which makes "\n" the same; the console lines go to the handle of
// standard output as they stand.
#ifdef _WIN32
constexpr std::string_view kConsoleLineEnd = "\r\n";
#else
constexpr std::string_view kConsoleLineEnd = "\n";
#endif

// The program, once its arguments are UTF-8 texts. `argv0` is the program's
// name as the dialog toolkit wants it.
int RunProgram(const std::vector<std::string_view>& args, char* argv0) {
  using kestrin::CommandLine;
  const CommandLine command = kestrin::ParseCommandLine(args);
  kestrin::FileSystem& fs = kestrin::SystemFileSystem();
  kestrin::OutputFile console(fs);
  console.attach(fs.StandardOutput(), "standard output", kConsoleLineEnd);
  switch (command.action) {
    case CommandLine::Action::kHelp:
      Write(kestrin::UsageText(), stdout);
      return kestrin::kExitCompleted;
    case CommandLine::Action::kVersion:
      Write(kestrin::VersionText(), stdout);
      return kestrin::kExitCompleted;
    case CommandLine::Action::kUsageError:
      // One line, as every refusal of the command line.
      std::fprintf(stderr, "kestrin: %s; try 'kestrin --help'\n", command.error.c_str());
      return kestrin::kExitUsage;
    case CommandLine::Action::kDialog: {
      const kestrin::DialogStart start = kestrin::ChooseDialogStart(fs, command.start_paths);
      if (!start.refusal.empty()) {
        std::fprintf(stderr, "%s\n", start.refusal.c_str());
        return kestrin::kExitUsage;
      }
      // Each build brings its own (dialog_start.h); one without a dialog
      // prints the usage.
      return kestrin::RunDialogProgram(argv0, fs, console, start.path);
    }
    case CommandLine::Action::kBatch: {
      if (command.area()) {
        kestrin::AreaReportWriter report(command.state);
        return kestrin::RunAreaBatch(command, fs, console, stderr, nullptr, &report);
      }
      auto ctx = std::make_unique<kestrin::RunContext>(fs);
      return kestrin::RunBatch(command, *ctx, console, stderr);
    }
  }
  return kestrin::kExitUsage;
}

}  // namespace

#ifdef _WIN32
// Windows gives the command line in UTF-16; the program works in UTF-8, so
// that a directory with any name can be given.
int wmain(int argc, wchar_t** argv) {
  // Console lines are UTF-8, as the texts of the program are.
  ::SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) texts.push_back(kestrin::WideToUtf8(argv[i]));
  const std::vector<std::string_view> args(texts.begin() + (argc > 0 ? 1 : 0), texts.end());
  return RunProgram(args, texts.empty() ? nullptr : texts[0].data());
}
#else
int main(int argc, char** argv) {
  // The console is for information: a reader of standard output or error
  // that has gone away must not end the run. Writes to it then fail with
  // EPIPE, which the console and the summary lines let pass.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return RunProgram(args, argv[0]);
}
#endif
