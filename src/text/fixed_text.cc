/*
 * Measures, searches and compares texts without changing them, treating only the space as a blank.
 */
#include "text/fixed_text.h"

namespace kestrin {

std::size_t trimmed_length(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

std::size_t find_text(std::string_view text, std::string_view searched) {
  if (searched.empty()) return 0;
  const std::size_t at = text.find(searched);
  // Shifts to 1-based positions, which leaves 0 free for "not found".
  return at == std::string_view::npos ? 0 : at + 1;
}

bool texts_differ(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Past its end a text reads as spaces, so "AB" equals "AB  ".
    const char ca = i < a.size() ? a[i] : ' ';
    const char cb = i < b.size() ? b[i] : ' ';
    if (ca != cb) return true;
  }
  return false;
}

}  // namespace kestrin
