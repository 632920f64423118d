// Free-form values taken from a line of text, and the program's number
// grammar.
//
// Values are separated by blanks or tabs, or by one comma with any blanks or
// tabs around it. A comma at the start, or one that follows another comma,
// stands for an empty value. A slash ends the list. "3*5" stands for three
// copies of 5 and "3*" for three empty values.
//
// Numbers, wherever the program reads them, are made of two forms: digits
// (a whole number without a sign: the command line's arguments, the fields
// of a date) and the decimal number (an optional sign, digits with at most
// one decimal point: the values of LCD CSV files). A free-form whole number
// is digits with an optional sign; a free-form real is a decimal number with
// an optional exponent.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "text/status.h"

namespace kestrin {

struct FreeFormItem {
  enum class Kind {
    kValue,  // `text` holds the value's characters
    kEmpty,  // an empty value: its target keeps what it held
    kSlash,  // the list ends here; what follows is ignored
    kEnd,    // the text ran out
  };
  Kind kind = Kind::kEnd;
  std::string_view text;
};

/// Splits a text into free-form items one at a time, without copying.
class FreeFormScanner {
 public:
  explicit FreeFormScanner(std::string_view source) : source_(source) {}
  /// The next item. After kSlash or kEnd every further call repeats it.
  FreeFormItem next();

 private:
  FreeFormItem take_one();

  std::string_view source_;
  std::size_t pos_ = 0;
  bool finished_ = false;
  FreeFormItem last_;
  std::uint64_t repeats_left_ = 0;
  FreeFormItem repeated_;
};

/// Digits only, at least one (no sign, no blank), with a value within the
/// int32 range; leading zeros are allowed. False for anything else, with
/// `*out` unchanged.
bool parse_digits(std::string_view text, std::int32_t* out);
/// Whether `text` is a decimal number: an optional sign, then digits with at
/// most one decimal point, at least one digit ("-3.3", "72", ".5", "5.").
bool is_decimal_number(std::string_view text);

/// A whole number: an optional sign and digits only, within the int32 range.
/// Leading zeros are allowed. False for anything else.
bool parse_free_form_int(std::string_view value, std::int32_t* out);
/// A real number: a decimal number and an optional exponent (E, D or Q in
/// either case, an optionally signed integer). Words for infinity or
/// not-a-number are not numbers. Converted to the nearest double; a value
/// the double range cannot hold is no number, except one with a negative
/// exponent too small for it, which is zero.
bool parse_free_form_double(std::string_view value, double* out);
/// As parse_free_form_double, converted to the nearest float; a magnitude
/// beyond the largest float is not a number.
bool parse_free_form_float(std::string_view value, float* out);

/// One target of convert_free_form.
using FreeFormTarget = std::variant<std::int32_t*, float*, double*>;

struct ConversionResult {
  /// `ok` when every target was reached or a slash ended the list; `end` when
  /// the text ran out first; `error` at the first malformed value.
  ReadResult result = ReadResult::ok;
  /// How many targets received a value (empty values do not count).
  int stored = 0;
};

/// Takes one value per target, in order. An empty value leaves its target
/// unchanged; a slash leaves the rest unchanged; a malformed value leaves its
/// target and the ones after it unchanged. Values past the last target are
/// ignored.
ConversionResult convert_free_form(std::string_view source,
                                   std::span<const FreeFormTarget> targets);

}  // namespace kestrin
