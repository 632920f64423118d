// The command line of the program:
//
//   kestrin                                  the options dialog
//   kestrin --lcd-dir DIR --zone ZONE        the batch mode, LCD ASCII files
//   kestrin --lcd-csv FILE --zone ZONE [--units F|C] [--min-coverage PCT]
//   kestrin --help | --version
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "lcd/lcd_csv_reader.h"

namespace kestrin {

struct CommandLine {
  enum class Action { kDialog, kHelp, kVersion, kBatch, kCsvBatch, kUsageError };
  Action action = Action::kDialog;
  std::string lcd_dir;
  std::string lcd_csv;  // for kCsvBatch: the LCD CSV file
  std::string zone_text;
  LcdCsvOptions csv_options;  // for kCsvBatch: --units, --min-coverage
  std::string error;          // for kUsageError: what is wrong, one line
};

/// Reads the arguments (without the program name). No arguments: kDialog.
/// "--help" (or "-h") and "--version" win wherever they stand, also after an
/// argument that does not fit and in the place of an option's value; the
/// first of them wins. Each option takes a value, in the next argument or
/// after "="; an option name in the next argument is not taken as the value.
/// Each option may be given once; the zone is only kept here (the batch
/// start checks it). The first argument that does not fit, or a missing or
/// excluded option, gives kUsageError with the one-line `error`; the options
/// read before it are kept.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

/// The text of --help, and of a dialog mode built without the dialog.
std::string_view UsageText();
/// The text of --version.
std::string_view VersionText();

}  // namespace kestrin
