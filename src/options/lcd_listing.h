// Choosing the LCD directory and listing its ".txt" files.
#pragma once

#include <string_view>

#include "options/lcd_file_table.h"
#include "options/platform.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

/// Checks a typed directory: forms its full path (a text that gives none is
/// not found), adds the final separator when it is missing and there is room,
/// and makes it the current directory. Returns whether it became current.
/// `directory_text` is the box's text; only its first 255 characters count.
bool CheckDirectoryText(DirectoryPlatform& platform, std::string_view directory_text);

/// Lists the LCD files of the current directory into `table`, after the
/// entries already counted: the regular files (or links to them) whose name
/// ends in ".txt" in any letter case and contains ".txt" in lower case, in
/// ascending byte order. When more than the table holds qualify, the first
/// 100 in that order are taken and a console line says so. A listing that
/// fails part of the way writes " Out of memory" or " Invalid file or path
/// name" on the console and keeps the entries taken.
/// Returns a failure only when a console line cannot be written.
Status ListLcdFiles(DirectoryPlatform& platform, LcdFileTable& table, OutputFile& console);

}  // namespace kestrin
