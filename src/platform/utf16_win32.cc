/*
 * Each conversion calls the Windows function twice, first without a buffer to learn the length,
 * then to fill a string of that length; if either call fails, the result is empty.
 */
#include "platform/utf16_win32.h"

#include <windows.h>

#include <climits>

namespace kestrin {

bool Utf8ToWide(std::string_view text, std::wstring* wide) {
  wide->clear();
  // The API reports a length of zero as an error, so empty text succeeds here.
  if (text.empty()) return true;
  // The API takes an int length.
  if (text.size() > static_cast<std::size_t>(INT_MAX) ||
      text.find('\0') != std::string_view::npos) {
    return false;
  }
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return false;
  wide->resize(static_cast<std::size_t>(n));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide->data(), n) !=
      n) {
    wide->clear();
    return false;
  }
  return true;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string text;
  // No status is returned: an empty result also stands for a failure.
  if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return text;
  const int size = static_cast<int>(wide.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return text;
  text.resize(static_cast<std::size_t>(n));
  if (::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr) != n) {
    text.clear();
  }
  return text;
}

}  // namespace kestrin
