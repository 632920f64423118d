// Fixed-layout output lines, built in a fixed buffer.
//
// Numbers are right-aligned in their field and padded with blanks on the
// left. A number that needs more columns than its field is written in full
// and the line grows: no number is ever hidden behind asterisks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrin {

class LineLayout {
 public:
  static constexpr std::size_t kCapacity = 2048;

  /// The characters as given, all of them.
  LineLayout& text(std::string_view chars);
  /// One blank column.
  LineLayout& skip();
  /// `value` right-aligned in `width` columns; with `min_digits`, zeros are
  /// added before the digits until there are that many (the sign comes
  /// first: -5 with 2 digits is "-05").
  LineLayout& integer(std::int64_t value, int width, int min_digits = 0);
  /// `value` rounded to `decimals` digits after the point, to nearest with
  /// ties to even on the exact stored value, right-aligned in `width`
  /// columns. The point is always written ("67." with no decimals). A value
  /// below 1 in magnitude has a 0 before the point unless only dropping it
  /// makes the number fit and a decimal follows the point ("0." keeps it). A value that rounds to
  /// zero has no minus sign.
  LineLayout& fixed_real(float value, int width, int decimals);

  std::string_view view() const { return {chars_.data(), len_}; }
  void clear() { len_ = 0; }

 private:
  void pad_and_put(std::string_view number, int width);

  std::array<char, kCapacity> chars_;
  std::size_t len_ = 0;
};

}  // namespace kestrin
