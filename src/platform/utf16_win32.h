// Text crosses the Windows API as UTF-16 and lives in the program as UTF-8:
// the two conversions, done at each call of a wide-character function.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

/// Converts UTF-8 `text` to UTF-16 into `*wide`. False, with `*wide`
/// empty, when `text` is not valid UTF-8 or holds a NUL character (no
/// Windows name can contain one).
bool Utf8ToWide(std::string_view text, std::wstring* wide);

/// Converts UTF-16 `wide` to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace kestrin
