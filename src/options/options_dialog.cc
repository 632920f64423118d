#include "options/options_dialog.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "geo/county_table.h"
#include "moves/zone_id.h"
#include "platform/path_rules.h"
#include "run/lcd_listing.h"
#include "text/fixed_text.h"
#include "text/input_file.h"

namespace kestrin {

namespace {

// RunModal results of a dialog that a handler ended (see DialogBox::End).
constexpr int kEndedByUser = -2;
constexpr int kEndedByFailure = -3;

// A browsed file whose directory part is longer than this is refused.
constexpr std::size_t kMaxDirectoryPart = 256;

// What the handlers share while the dialog is open.
struct DialogState {
  DialogBox& box;
  DialogServices& services;
  RunContext& ctx;
  LcdFileTable& files;  // the LCD files of ctx.directory, as listed
  // The full path, with its final separator, of the last directory found: a
  // relative directory typed next is taken against it.
  std::string base_directory;
  bool directory_found = false;  // the last directory check succeeded
  bool zone_valid = false;       // the zone box holds a valid zone identifier
  // Blanks around the value of a box spoil its entry (the hint label says so).
  bool directory_blanks = false;
  bool zone_blanks = false;
  // The full path of the LCD CSV file the last check found; empty when it
  // found a directory or nothing.
  std::string csv_file;
  DialogEnding ending = DialogEnding::kCancelled;
  Status failure;
};

void UpdateOkButton(DialogState& s) { s.box.Enable(kOkButton, s.directory_found && s.zone_valid); }

// Blanks come before the first character that is not one.
bool BlanksBeforeValue(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first != 0 && first != std::string_view::npos;
}

// Blanks come before or after a value.
bool BlanksAroundValue(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first != std::string_view::npos &&
         (first != 0 || text.find_last_not_of(' ') + 1 != text.size());
}

void UpdateHint(DialogState& s) {
  std::string_view hint;
  if (s.directory_blanks && s.zone_blanks) {
    hint = kBothBlanksHintText;
  } else if (s.directory_blanks) {
    hint = kDirectoryBlanksHintText;
  } else if (s.zone_blanks) {
    hint = kZoneBlanksHintText;
  }
  s.box.SetText(kHintLabel, hint);
}

// The directory label and the description name what the directory box
// holds: an LCD CSV file, or (otherwise) a directory of LCD ASCII files.
void ShowInputKind(DialogState& s, bool csv_file) {
  s.box.SetText(kDirectoryLabel, csv_file ? kLcdCsvFileText : kDirectoryLabelText);
  s.box.SetText(kDescriptionLabel, csv_file ? kCsvDescriptionText : kDescriptionText);
}

void EndWithFailure(DialogState& s, const Status& failure) {
  s.ending = DialogEnding::kFatalError;
  s.failure = failure;
  s.box.End(kEndedByFailure);
}

// Checks the directory `text` (CheckLcdDirectory); the one found becomes
// the run's directory and the base of the next relative one.
bool EnterDirectory(DialogState& s, std::string_view text) {
  if (!CheckLcdDirectory(s.ctx.file_system, s.base_directory, text, &s.ctx.directory)) {
    return false;
  }
  s.base_directory = s.ctx.directory;
  return true;
}

// The directory just found, known to the user as `directory`, replaces the
// file table. A directory that cannot be listed is not one to run on: OK
// stays disabled for it, and the console says why.
void ListFoundDirectory(DialogState& s, std::string_view directory) {
  const Status listed =
      ListLcdFiles(s.ctx.file_system, s.ctx.directory, s.files, s.services.console, directory);
  if (listed.ok()) return;
  if (listed.file() != directory) {
    EndWithFailure(s, listed);  // the console failed
    return;
  }
  s.files.count = 0;
  s.directory_found = false;
  s.box.SetText(kStatusLabel, kDirectoryUnreadableText);
  const Status told = s.services.console.write_line("kestrin: " + listed.ToString());
  if (!told.ok()) EndWithFailure(s, told);
}

}  // namespace

std::string ZoneValidMessage(std::int32_t zone) {
  const County* county = CountyForZone(zone);
  return std::string(kZoneValidText) + ": " +
         (county != nullptr ? CountyDisplayName(*county) : std::string("no county (custom zone)"));
}

namespace {

void CheckZoneId(DialogState& s) {
  // Only the first six characters count; a blank sixth one means the entry
  // is still too short.
  const FixedText<6> zone_text(s.box.ReadText(kZoneBox));
  std::int32_t zone = 0;
  const bool valid =
      zone_text.chars[5] != ' ' && ParseZoneId(zone_text.view(), ZoneIdText::kFreeForm, &zone);
  s.zone_valid = valid;
  if (valid) {
    s.box.SetText(kZoneMessageLabel, ZoneValidMessage(zone));
    SetZone(s.ctx.table, zone);
  } else {
    s.box.SetText(kZoneMessageLabel, kZoneInvalidText);
  }
  // Blanks before the digits shift them out of the six that count, also
  // when what is left still reads as a zone.
  const std::string typed = s.box.ReadText(kZoneBox);
  s.zone_blanks = BlanksBeforeValue(typed) || (!valid && BlanksAroundValue(typed));
  UpdateHint(s);
  UpdateOkButton(s);
}

// The file that `text` names when its name ends in `suffix` (".csv",
// ".txt") in any letter case: the full path of an existing regular file,
// with `text` read as a typed directory is (its first 255 characters without
// trailing blanks, a relative one taken against the last directory found).
// Nothing otherwise.
std::optional<std::string> FindTypedFile(DialogState& s, std::string_view text,
                                         std::string_view suffix) {
  const FileNameText typed(text);
  const std::string_view name = typed.trimmed();
  if (!EndsWithIgnoringCase(name, suffix)) return std::nullopt;
  std::string path(name);
  if (IsRelativePath(path)) path.insert(0, s.base_directory);
  FileSystem& fs = s.ctx.file_system;
  std::string full;
  if (!fs.IsRegularFile(path) || !fs.FullPath(path, &full).ok()) return std::nullopt;
  return full;
}

// The LCD CSV file at `full_path` becomes the run's input: a check that
// found it, no LCD file listed.
void TakeLcdCsvFile(DialogState& s, std::string full_path) {
  s.files.count = 0;
  s.csv_file = std::move(full_path);
  s.directory_found = true;
  s.directory_blanks = false;
  s.box.SetText(kStatusLabel, kLcdCsvFileText);
  ShowInputKind(s, true);
  UpdateHint(s);
  UpdateOkButton(s);
}

void CheckTypedDirectory(DialogState& s) {
  // The table always belongs to the directory the status label shows.
  s.files.count = 0;
  s.csv_file.clear();
  const std::string typed = s.box.ReadText(kDirectoryBox);
  if (std::optional<std::string> csv = FindTypedFile(s, typed, ".csv")) {
    TakeLcdCsvFile(s, std::move(*csv));
    return;
  }
  ShowInputKind(s, false);
  // An LCD file typed, as a browse chooses one: its directory is meant.
  const std::optional<std::string> txt = FindTypedFile(s, typed, ".txt");
  const std::string directory_text = txt ? std::string(DirectoryOf(*txt)) : typed;
  s.directory_found = EnterDirectory(s, directory_text);
  s.box.SetText(kStatusLabel, s.directory_found ? kDirectoryExistsText : kDirectoryNotFoundText);
  s.directory_blanks = !s.directory_found && BlanksBeforeValue(typed);
  UpdateHint(s);
  if (s.directory_found) {
    FileNameText directory(directory_text);
    left_justify(directory);
    ListFoundDirectory(s, directory.trimmed());
  }
  UpdateOkButton(s);
}

// Shows the file-open dialog until the user chooses a file or ends the
// program. Returns the chosen name, or nothing when the program is to end.
std::optional<std::string> ChooseLcdFile(DialogState& s) {
  OpenFileRequest request;
  request.title = kBrowseTitle;
  request.filter_description = kBrowseFilterDescription;
  request.filter_pattern = kBrowseFilterPattern;
  request.further_filters.push_back(
      {std::string(kBrowseCsvFilterDescription), std::string(kBrowseCsvFilterPattern)});
  request.max_name_length = FileNameText::kCapacity;
  YesNoQuestion question;
  question.caption = kNoFileCaption;
  question.text = kNoFileText;
  for (;;) {
    std::optional<std::string> chosen = s.services.prompts.ChooseFile(request);
    if (chosen) return chosen;
    if (s.services.prompts.AskYesNo(question)) return std::nullopt;
  }
}

// The chosen file must exist: opens it (without reading) to make sure.
// A relative name is taken against the last directory found, as a typed
// one is. Returns the file's path, or nothing when it cannot be opened: the
// dialog then ends with that failure.
std::optional<std::string> OpenChosenFile(DialogState& s, const std::string& chosen) {
  std::string path = chosen;
  if (IsRelativePath(path)) path.insert(0, s.base_directory);
  const auto file = std::make_unique<InputFile>(s.ctx.file_system);
  const Status opened = file->open_existing(path, chosen);
  file->close_file();
  if (!opened.ok()) {
    EndWithFailure(s, opened);
    return std::nullopt;
  }
  return path;
}

// Shows the full name of the chosen file at `path` in the directory box,
// and splits it into `*parts`. Returns the length of its directory part: 0
// when it has none, or no full path can be formed.
std::size_t ShowChosenFile(DialogState& s, std::string_view path, std::string_view chosen,
                           PathParts* parts) {
  FileSystem& fs = s.ctx.file_system;
  std::string full;
  const bool formed = fs.FullPath(trimmed(path), &full).ok();
  FileNameText file_name(formed ? std::string_view(full) : chosen);
  left_justify(file_name);
  s.box.SetText(kDirectoryBox, file_name.trimmed());
  // The full path is formed once; the box may hold only its start.
  if (formed) return SplitFullPath(full, parts);
  return fs.FullPath(file_name.trimmed(), &full).ok() ? SplitFullPath(full, parts) : 0;
}

void BrowseForLcdFile(DialogState& s) {
  s.files.count = 0;
  s.csv_file.clear();
  const std::optional<std::string> chosen = ChooseLcdFile(s);
  if (!chosen) {
    s.ending = DialogEnding::kProgramEnded;
    s.box.End(kEndedByUser);
    return;
  }
  const std::optional<std::string> path = OpenChosenFile(s, *chosen);
  if (!path) return;
  // The box is rewritten with the chosen file's path: no blanks around it.
  s.directory_blanks = false;
  UpdateHint(s);
  ShowInputKind(s, false);
  if (EndsWithIgnoringCase(*chosen, ".csv")) {
    // An LCD CSV file is the input itself: the box keeps its full path.
    std::string full;
    if (!s.ctx.file_system.FullPath(*path, &full).ok()) full = *path;
    s.box.SetText(kDirectoryBox, full);
    TakeLcdCsvFile(s, std::move(full));
    return;
  }

  PathParts parts;
  const std::size_t directory_length = ShowChosenFile(s, *path, *chosen, &parts);
  if (directory_length == 0 || directory_length > kMaxDirectoryPart) {
    s.directory_found = false;
    s.box.SetText(kStatusLabel,
                  directory_length == 0 ? kDirectoryNotFoundText : kDirectoryTooLongText);
    UpdateOkButton(s);
    return;
  }
  FileNameText directory;
  join_into(directory, {parts.drive, parts.directory});
  s.directory_found = EnterDirectory(s, directory.trimmed());
  if (s.directory_found) {
    s.box.SetText(kStatusLabel, kDirectoryExistsText);
    s.box.SetText(kDirectoryBox, directory.trimmed());
    ListFoundDirectory(s, directory.trimmed());
  } else {
    // The box keeps the chosen file's name, and the table stays empty.
    s.box.SetText(kStatusLabel, kDirectoryNotFoundText);
  }
  UpdateOkButton(s);
}

// The one handler of the dialog's three active controls.
void OnControlEvent(DialogState& s, int control_id) {
  switch (control_id) {
    case kDirectoryBox:
      CheckTypedDirectory(s);
      break;
    case kBrowseButton:
      BrowseForLcdFile(s);
      break;
    case kZoneBox:
      CheckZoneId(s);
      break;
    default:
      break;
  }
}

}  // namespace

RunOptions ShowOptionsDialog(DialogBox& box, DialogServices& services, RunContext& ctx,
                             LcdFileTable& files, std::string_view start_path) {
  files.count = 0;
  DialogState state{box,
                    services,
                    ctx,
                    files,
                    {},
                    false,
                    false,
                    false,
                    false,
                    {},
                    DialogEnding::kCancelled,
                    Status::Ok()};
  // Until a directory is found, a relative one is taken against the
  // process's directory.
  std::string process_directory;
  if (ctx.file_system.FullPath(".", &process_directory).ok()) {
    state.base_directory = WithFinalSeparator(process_directory);
  }
  box.SetText(kDirectoryBox, " ");
  box.SetText(kZoneBox, "     ");
  box.SetText(kZoneMessageLabel, kZonePromptText);
  box.Enable(kOkButton, false);
  const DialogBox::Handler handler = [&state](int id) { OnControlEvent(state, id); };
  box.AttachHandler(kDirectoryBox, handler);
  box.AttachHandler(kBrowseButton, handler);
  box.AttachHandler(kZoneBox, handler);
  if (!start_path.empty()) {
    // As if the user had typed it over the box's blank.
    box.SetText(kDirectoryBox, start_path);
    CheckTypedDirectory(state);
  }

  // A start check whose console failed has ended the dialog already.
  const int result = state.ending == DialogEnding::kFatalError ? kEndedByFailure : box.RunModal();
  // The handlers refer to `state`: none may run after this function.
  box.AttachHandler(kDirectoryBox, nullptr);
  box.AttachHandler(kBrowseButton, nullptr);
  box.AttachHandler(kZoneBox, nullptr);

  RunOptions options;
  if (result == kOkButton) {
    options.ending = DialogEnding::kAccepted;
    options.lcd_csv_file = state.csv_file;
  } else if (result == kEndedByUser || result == kEndedByFailure) {
    options.ending = state.ending;
    options.failure = state.failure;
  }
  return options;
}

}  // namespace kestrin
