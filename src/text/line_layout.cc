#include "text/line_layout.h"

#include <charconv>
#include <cstring>

namespace kestrin {

LineLayout& LineLayout::text(std::string_view chars) {
  const std::size_t room = kCapacity - len_;
  const std::size_t n = chars.size() < room ? chars.size() : room;
  std::memcpy(chars_.data() + len_, chars.data(), n);
  len_ += n;
  return *this;
}

LineLayout& LineLayout::skip() { return text(" "); }

void LineLayout::pad_and_put(std::string_view number, int width) {
  for (int i = static_cast<int>(number.size()); i < width; ++i) text(" ");
  text(number);
}

LineLayout& LineLayout::integer(std::int64_t value, int width, int min_digits) {
  char digits[24];
  const bool negative = value < 0;
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude);
  (void)ec;
  const int count = static_cast<int>(end - digits);
  char number[48];
  std::size_t n = 0;
  if (negative) number[n++] = '-';
  for (int i = count; i < min_digits && n < 24; ++i) number[n++] = '0';
  std::memcpy(number + n, digits, static_cast<std::size_t>(count));
  n += static_cast<std::size_t>(count);
  pad_and_put(std::string_view(number, n), width);
  return *this;
}

LineLayout& LineLayout::fixed_real(float value, int width, int decimals) {
  // std::to_chars with a precision rounds the exact binary value, ties to
  // even, the way printf does in the C locale, whatever the process locale.
  char number[80];
  const double exact = static_cast<double>(value);
  auto [end, ec] =
      std::to_chars(number, number + sizeof number, exact, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return text("?");
  std::size_t n = static_cast<std::size_t>(end - number);
  if (decimals == 0) number[n++] = '.';
  // No minus sign on a value that shows as zero.
  if (number[0] == '-') {
    bool all_zero = true;
    for (std::size_t i = 1; i < n; ++i) {
      if (number[i] != '0' && number[i] != '.') all_zero = false;
    }
    if (all_zero) {
      std::memmove(number, number + 1, n - 1);
      --n;
    }
  }
  std::string_view shown(number, n);
  if (static_cast<int>(n) > width) {
    // "0.5" becomes ".5" where only that makes it fit; "0." keeps its zero,
    // the only digit it has.
    const std::size_t zero = number[0] == '-' ? 1 : 0;
    if (decimals > 0 && number[zero] == '0' && zero + 1 < n && number[zero + 1] == '.' &&
        static_cast<int>(n) - 1 <= width) {
      std::memmove(number + zero, number + zero + 1, n - zero - 1);
      shown = std::string_view(number, n - 1);
    }
  }
  pad_and_put(shown, width);
  return *this;
}

}  // namespace kestrin
