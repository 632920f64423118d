// The command line of the program:
//
//   kestrin [PATH...]                        the options dialog, opened on PATH
//   kestrin --lcd-dir DIR --zone ZONE [--out-dir OUT]   the batch mode, LCD ASCII files
//   kestrin --lcd-csv FILE [--lcd-csv FILE...] --zone ZONE [--units F|C]
//           [--min-coverage PCT] [--fill-gaps N] [--out-dir OUT]
//   kestrin --lcd-csv FILE|DIR [--lcd-csv FILE|DIR...] --zones LIST|FILE
//           [--max-distance KM] [CSV options] [--out-dir OUT]    an area
//   kestrin --lcd-csv FILE|DIR [...] --state XX [...]             a state
//   kestrin --help | --version
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geo/county_table.h"
#include "lcd/lcd_csv_reader.h"

namespace kestrin {

struct CommandLine {
  enum class Action { kDialog, kHelp, kVersion, kBatch, kUsageError };
  Action action = Action::kDialog;
  // For kBatch, one of the two inputs: the directory of LCD ASCII files, or
  // the LCD CSV file.
  std::string lcd_dir;
  std::vector<std::string> lcd_csv;  // the LCD CSV files, in the order given
  std::string zone_text;
  std::string out_dir;        // --out-dir: where the two files go; empty: the input's directory
  LcdCsvOptions csv_options;  // with lcd_csv: --units, --min-coverage, --fill-gaps
  std::string error;          // for kUsageError: what is wrong, one line
  // An area run (--zones or --state, in place of --zone): every county it
  // names gets a table from the nearest station whose data holds.
  std::string zones;            // --zones: a comma list of zones, or a file of zones
  std::string state;            // --state: the postal code, in capitals ("GA")
  double max_distance_km = 50;  // --max-distance: how far a station may lie from a county
  bool area() const { return !zones.empty() || !state.empty(); }
  // For kDialog: the paths the program was started with (an LCD directory,
  // an LCD file or an LCD CSV file, as Explorer passes the files dropped on
  // the program); ChooseDialogStart makes the dialog's path of them. Empty
  // for none.
  std::vector<std::string> start_paths;
};

/// Reads the arguments (without the program name). No arguments: kDialog.
/// Arguments none of which is empty or starts with "-": kDialog with those
/// `start_paths`.
/// "--help" (or "-h") and "--version" win wherever they stand, also after an
/// argument that does not fit and in the place of an option's value; the
/// first of them wins. Each option takes a value, in the next argument or
/// after "="; an option name in the next argument is not taken as the value.
/// Each option may be given once, but for --lcd-csv, which is given again
/// for each further file (kept in `lcd_csv` in the order given); the zone is
/// only kept here (the batch start checks it). The first argument that does
/// not fit, a missing or excluded option, or an empty --out-dir gives
/// kUsageError with the one-line `error`; the options read before it are
/// kept.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

/// Whether a --zones value is a list of zones (digits, commas and blanks
/// only) rather than the name of a file of zones.
bool IsZoneList(std::string_view zones);

/// Reads the zones of `text` into `counties`, in the order given: a comma
/// list ("131210,130630"), or, with `file_name`, the text of a file of
/// zones, one a line, where "#" starts a comment and blank lines are passed
/// over. Each zone is six digits, a county's FIPS code followed by 0.
/// Returns what is wrong with the first entry that does not fit (not six
/// digits, no such county, a county given twice), naming it and, for a
/// file, its line; empty when every entry fits. An empty list is wrong too.
std::string ParseZones(std::string_view text, std::string_view file_name,
                       std::vector<const County*>* counties);

/// The text of --help, and of a dialog mode built without the dialog.
std::string_view UsageText();
/// The text of --version.
std::string_view VersionText();

}  // namespace kestrin
