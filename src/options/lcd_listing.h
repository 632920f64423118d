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
/// 100 in that order are taken and a console line says so.
/// Returns Ok after a complete listing; an I/O failure of `directory` (the
/// name the user knows the current directory by) when the listing failed,
/// also part of the way or for lack of memory ("cannot list the directory:
/// " and the system's reason), with the entries taken kept; the failure to
/// write the console line otherwise.
Status ListLcdFiles(DirectoryPlatform& platform, LcdFileTable& table, OutputFile& console,
                    std::string_view directory);

}  // namespace kestrin
