// What a file given as an LCD CSV file turns out to be, from its first
// bytes: the files people pass by mistake (an LCD ASCII file, a download
// still compressed, a spreadsheet saved in another form) are told apart
// before the CSV reader looks for its columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "text/status.h"

namespace kestrin {

enum class CsvInputKind {
  kCsv,         // nothing that rules out an LCD CSV file: the reader decides
  kEmpty,       // no byte, or only blanks, line ends and a UTF-8 byte-order mark
  kGzip,        // the gzip magic bytes 1F 8B
  kUtf16,       // a UTF-16 byte-order mark, or the NUL bytes of UTF-16 text
  kLcdText,     // an LCD ASCII file: a quoted first value naming a month
  kSemicolons,  // a first line with semicolons and no comma
};

/// How many bytes of the start of a file ClassifyCsvInput needs.
inline constexpr std::size_t kCsvInputHeadSize = 4096;

/// What `head`, the first kCsvInputHeadSize bytes of a file (the whole file
/// when it is shorter), shows the file to be. The kinds are tried in the
/// order they are declared, after kCsv; the first that matches wins.
CsvInputKind ClassifyCsvInput(std::string_view head);

/// Reads the first `size` bytes of the file `path` into `*head` (fewer for
/// a shorter file). Returns an IoError naming `display_name` when the file
/// cannot be opened or read.
Status ReadFileHead(FileSystem& fs, std::string_view path, std::string_view display_name,
                    std::string* head, std::size_t size = kCsvInputHeadSize);

/// How many bytes of the start of an LCD CSV file CsvHeadStation needs: its
/// header line and its first row, with room to spare.
inline constexpr std::size_t kCsvStationHeadSize = 65536;

/// The STATION of the first row of an LCD CSV file whose start is `head`,
/// trimmed, as the reader takes it (the first column named STATION; quoted
/// fields and a UTF-8 byte-order mark allowed); empty where `head` holds no
/// such column or no complete first row.
std::string CsvHeadStation(std::string_view head);

}  // namespace kestrin
