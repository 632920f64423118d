// kestrin: LCD ASCII files in, the MOVES zone-month-hour table out.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#ifdef KESTRIN_HAVE_DIALOG
#include "options/qt_dialog_platform.h"
#endif
#include "run/batch.h"

// Turns the parsed command line into one action and returns its exit code. Each case returns from
// inside the switch except kBatch, which breaks out to the code below it.
int main(int argc, char** argv) {
  using kestrin::CommandLine;
  kestrin::FileSystem& fs = kestrin::SystemFileSystem();
  // Skips the program name. The views point into argv, which lasts as long as the program.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const CommandLine command = kestrin::ParseCommandLine(args);
  switch (command.action) {
    case CommandLine::Action::kHelp:
      // Written by length, so the text needs no terminating NUL and a percent sign in it has no
      // special meaning.
      std::fwrite(kestrin::UsageText().data(), 1, kestrin::UsageText().size(), stdout);
      return kestrin::kExitCompleted;
    case CommandLine::Action::kVersion:
      std::fwrite(kestrin::VersionText().data(), 1, kestrin::VersionText().size(), stdout);
      return kestrin::kExitCompleted;
    case CommandLine::Action::kUsageError:
      // One line, as every refusal of the command line.
      std::fprintf(stderr, "kestrin: %s; try 'kestrin --help'\n", command.error.c_str());
      return kestrin::kExitUsage;
    case CommandLine::Action::kDialog: {
#ifdef KESTRIN_HAVE_DIALOG
      kestrin::OutputFile console(fs);
      console.attach(fs.StandardOutput(), "standard output", "\n");
      return kestrin::RunDialogProgram(argv[0], fs, console);
#else
      // Built without Qt: there is no dialog to show.
      std::fwrite(kestrin::UsageText().data(), 1, kestrin::UsageText().size(), stderr);
      // The same text as for help, but on stderr and with the usage exit code, so a calling script
      // does not take it for a completed run.
      return kestrin::kExitUsage;
#endif
    }
    case CommandLine::Action::kBatch:
      break;
    case CommandLine::Action::kCsvBatch: {
      // Built only for this action. Declared before the console, it is destroyed after it.
      auto csv = std::make_unique<kestrin::LcdCsvRunContext>(fs);
      kestrin::OutputFile console(fs);
      console.attach(fs.StandardOutput(), "standard output", "\n");
      return kestrin::RunCsvBatch(command, *csv, console, stderr);
    }
  }
  auto ctx = std::make_unique<kestrin::RunContext>(fs);
  kestrin::OutputFile console(fs);
  console.attach(fs.StandardOutput(), "standard output", "\n");
  return kestrin::RunBatch(command, *ctx, console, stderr);
}
