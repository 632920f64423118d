// The names of the LCD files of a run.
#pragma once

#include <array>
#include <cstdint>

#include "text/fixed_text.h"

namespace kestrin {

inline constexpr int kMaxLcdFiles = 100;

/// Entries 1 to `count` of `names` are bare file names (no directory part),
/// padded with blanks, in the order they are read.
struct LcdFileTable {
  std::int32_t count = 0;
  std::array<FileNameText, kMaxLcdFiles> names;

  /// Entry i, 1-based. REQUIRES: 1 <= i <= kMaxLcdFiles.
  const FileNameText& entry(int i) const { return names[static_cast<std::size_t>(i - 1)]; }
};

}  // namespace kestrin
