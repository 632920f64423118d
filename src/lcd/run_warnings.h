// What a reader met in its LCD files without stopping the run: data that the
// table does not show, which the user must hear of. The reader fills it; the
// LCD ASCII input words it (LcdAsciiWarnings) and warns of it once every
// file is read.
#pragma once

#include <array>
#include <cstdint>

#include "text/fixed_text.h"

namespace kestrin {

struct RunWarnings {
  /// Kept of each kind; the rest are only counted.
  static constexpr int kKept = 12;

  /// Two or more files of one month: `used` (the last in name order) filled
  /// the month; `dropped_count` files before it did not, of which `dropped`
  /// is the first and `last_dropped` the last (the same file when there is
  /// one).
  struct ReplacedMonth {
    std::int32_t month = 0;
    FileNameText dropped;
    FileNameText used;
    std::int32_t dropped_count = 0;
    FileNameText last_dropped;
  };
  /// A file with summary lines of more than 13 values: the first of them.
  struct LongLines {
    FileNameText file;
    std::int64_t line = 0;
    std::int32_t position = 0;  // summary line 1 to 24
    std::int32_t values = 0;
    std::int32_t count = 0;  // such lines in the file
  };

  std::array<ReplacedMonth, kKept> replaced{};
  std::int32_t replaced_count = 0;
  std::array<LongLines, kKept> long_lines{};
  std::int32_t long_lines_count = 0;

  /// `used` replaced `dropped` in `month`, files taken in name order: a
  /// month replaced before keeps its first dropped file and counts one more,
  /// and `used` is the file that filled it now.
  void AddReplaced(std::int32_t month, const FileNameText& dropped, const FileNameText& used) {
    const int kept = replaced_count < kKept ? replaced_count : kKept;
    for (int i = 0; i < kept; ++i) {
      ReplacedMonth& r = replaced[static_cast<std::size_t>(i)];
      if (r.month == month) {
        r.last_dropped = dropped;
        r.used = used;
        ++r.dropped_count;
        return;
      }
    }
    if (replaced_count < kKept)
      replaced[static_cast<std::size_t>(replaced_count)] = {month, dropped, used, 1, dropped};
    ++replaced_count;
  }
  void AddLongLines(const FileNameText& file, std::int64_t line, std::int32_t position,
                    std::int32_t values, std::int32_t count) {
    if (long_lines_count < kKept) {
      long_lines[static_cast<std::size_t>(long_lines_count)] = {file, line, position, values,
                                                                count};
    }
    ++long_lines_count;
  }
};

}  // namespace kestrin
