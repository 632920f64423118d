// kestrin: the monthly LCD ASCII files of a directory, or one LCD CSV file,
// in; the MOVES zone-month-hour table out. Without arguments the options
// dialog chooses the directory and the zone; with them, the batch mode runs
// without it.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "app/batch.h"
#include "app/command_line.h"
#include "app/dialog_start.h"
#include "app/exit_status.h"
#include "platform/file_system.h"
#include "run/run_driver.h"
#include "text/output_file.h"

namespace {

void Write(std::string_view text, std::FILE* to) { std::fwrite(text.data(), 1, text.size(), to); }

}  // namespace

int main(int argc, char** argv) {
  using kestrin::CommandLine;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const CommandLine command = kestrin::ParseCommandLine(args);
  kestrin::FileSystem& fs = kestrin::SystemFileSystem();
  kestrin::OutputFile console(fs);
  console.attach(fs.StandardOutput(), "standard output", "\n");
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
    case CommandLine::Action::kDialog:
#ifdef KESTRIN_HAVE_DIALOG
      return kestrin::RunDialogProgram(argv[0], fs, console);
#else
      // Built without Qt: there is no dialog to show.
      Write(kestrin::UsageText(), stderr);
      return kestrin::kExitUsage;
#endif
    case CommandLine::Action::kBatch: {
      auto ctx = std::make_unique<kestrin::RunContext>(fs);
      return kestrin::RunBatch(command, *ctx, console, stderr);
    }
    case CommandLine::Action::kCsvBatch: {
      auto ctx = std::make_unique<kestrin::RunContext>(fs);
      return kestrin::RunCsvBatch(command, *ctx, console, stderr);
    }
  }
  return kestrin::kExitUsage;
}
