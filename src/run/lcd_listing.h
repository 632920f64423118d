// Choosing the LCD directory and listing its ".txt" files. The directory is
// a value: the checks return its full path, and the listing and the run
// reach its files through that path. The process's current directory is
// never changed.
#pragma once

#include <string>
#include <string_view>

#include "lcd/lcd_file_table.h"
#include "platform/file_system.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

/// Checks a typed directory: only the first 255 characters of
/// `directory_text` count, and not its trailing blanks. A relative text is
/// taken against `base` (a full path with its final separator; empty for the
/// process's directory). Returns whether the text names a directory that
/// this process may enter; then `*directory` is its full path with the
/// final separator. Otherwise `*directory` is left as it was.
bool CheckLcdDirectory(FileSystem& fs, std::string_view base, std::string_view directory_text,
                       std::string* directory);

/// Whether `name` ends in `suffix`, ASCII letters compared in any case.
bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix);

/// Lists the LCD files of `directory` (a path, as CheckLcdDirectory gives
/// it) into `table`, after the entries already counted: the regular files
/// (or links to them) whose name ends in ".txt" in any letter case and
/// contains ".txt" in lower case, in ascending byte order. When more than
/// the table holds qualify, the first 100 in that order are taken and a
/// console line says so, and a second names the first name left out.
/// Returns Ok after a complete listing; an I/O failure of `directory_name`
/// (the name the user knows the directory by) when the listing failed, also
/// part of the way or for lack of memory ("cannot list the directory: " and
/// the system's reason), with the entries taken kept; the failure to write
/// the console line otherwise.
Status ListLcdFiles(FileSystem& fs, std::string_view directory, LcdFileTable& table,
                    OutputFile& console, std::string_view directory_name);

}  // namespace kestrin
