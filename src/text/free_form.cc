#include "text/free_form.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kestrin {

namespace {

bool IsGap(char c) { return c == ' ' || c == '\t'; }
bool EndsValue(char c) { return IsGap(c) || c == ',' || c == '/'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the decimal number at the start of `text`: an optional
// sign, digits with at most one decimal point; 0 when it has no digit.
std::size_t DecimalLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return digits ? i : 0;
}

// The value of `digits` (digits only, at least one) when it is at most
// `limit`.
bool DigitsValue(std::string_view digits, std::int64_t limit, std::int64_t* out) {
  if (digits.empty()) return false;
  std::int64_t value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
    if (value > limit) return false;
  }
  *out = value;
  return true;
}

// Rewrites a free-form real into the form std::from_chars reads (no plus
// sign, a digit on both sides of the point, "e" for the exponent); false
// when the value is not a number. `out` must hold value.size() + 3
// characters.
bool NormalizeReal(std::string_view value, char* out, std::size_t* out_len) {
  const std::size_t mantissa = DecimalLength(value);
  if (mantissa == 0) return false;
  std::size_t i = 0;
  std::size_t n = 0;
  if (value[0] == '+' || value[0] == '-') {
    if (value[0] == '-') out[n++] = '-';
    ++i;
  }
  if (value[i] == '.') out[n++] = '0';
  for (; i < mantissa; ++i) out[n++] = value[i];
  if (out[n - 1] == '.') out[n++] = '0';
  if (i < value.size()) {
    const char e = value[i];
    if (e != 'E' && e != 'e' && e != 'D' && e != 'd' && e != 'Q' && e != 'q') return false;
    out[n++] = 'e';
    ++i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) out[n++] = value[i++];
    if (i == value.size()) return false;
    for (; i < value.size(); ++i) {
      if (!IsDigit(value[i])) return false;
      out[n++] = value[i];
    }
  }
  *out_len = n;
  return true;
}

template <typename Real>
bool ParseReal(std::string_view value, Real* out) {
  // Longer than any line the converter reads; such a text is no number.
  constexpr std::size_t kMax = 2100;
  if (value.empty() || value.size() > kMax) return false;
  char buffer[kMax + 3];
  std::size_t len = 0;
  if (!NormalizeReal(value, buffer, &len)) return false;
  double wide = 0;
  auto [end, ec] = std::from_chars(buffer, buffer + len, wide);
  if (end != buffer + len) return false;
  if (ec == std::errc::result_out_of_range) {
    // Either a magnitude past the double range (not a number here) or one
    // so small that it rounds to zero.
    std::size_t e = 0;
    while (e < len && buffer[e] != 'e') ++e;
    if (e == len || buffer[e + 1] != '-') return false;
    wide = 0;
  } else if (ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(wide)) return false;
  if constexpr (std::is_same_v<Real, float>) {
    if (std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    float narrow = 0;
    auto [fend, fec] = std::from_chars(buffer, buffer + len, narrow);
    if (fend != buffer + len) return false;
    if (fec == std::errc::result_out_of_range) narrow = static_cast<float>(wide);
    if (!std::isfinite(narrow)) return false;
    *out = narrow;
  } else {
    *out = wide;
  }
  return true;
}

}  // namespace

FreeFormItem FreeFormScanner::take_one() {
  using Kind = FreeFormItem::Kind;
  while (pos_ < source_.size() && IsGap(source_[pos_])) ++pos_;
  if (pos_ == source_.size()) return {Kind::kEnd, {}};
  const char c = source_[pos_];
  if (c == '/') return {Kind::kSlash, {}};
  if (c == ',') {
    ++pos_;
    return {Kind::kEmpty, {}};
  }
  const std::size_t start = pos_;
  while (pos_ < source_.size() && !EndsValue(source_[pos_])) ++pos_;
  const std::string_view value = source_.substr(start, pos_ - start);
  // One comma after the value, with blanks or tabs around it, separates it
  // from the next one.
  while (pos_ < source_.size() && IsGap(source_[pos_])) ++pos_;
  if (pos_ < source_.size() && source_[pos_] == ',') ++pos_;

  // A repeat form: digits, an asterisk, and an optional value.
  std::size_t star = 0;
  while (star < value.size() && IsDigit(value[star])) ++star;
  if (star > 0 && star < value.size() && value[star] == '*') {
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < star; ++i) {
      count = count * 10 + static_cast<std::uint64_t>(value[i] - '0');
      // A count, not a number of parse_digits: one past any list's targets
      // means "all the rest", so it is capped rather than refused.
      if (count > 1000000) count = 1000000;
    }
    const std::string_view rest = value.substr(star + 1);
    FreeFormItem item =
        rest.empty() ? FreeFormItem{Kind::kEmpty, {}} : FreeFormItem{Kind::kValue, rest};
    if (count == 0) return {Kind::kValue, value};  // "0*x" is no valid count: malformed
    repeated_ = item;
    repeats_left_ = count - 1;
    return item;
  }
  return {Kind::kValue, value};
}

FreeFormItem FreeFormScanner::next() {
  if (finished_) return last_;
  if (repeats_left_ > 0) {
    --repeats_left_;
    return repeated_;
  }
  FreeFormItem item = take_one();
  if (item.kind == FreeFormItem::Kind::kSlash || item.kind == FreeFormItem::Kind::kEnd) {
    finished_ = true;
    last_ = item;
  }
  return item;
}

bool parse_digits(std::string_view text, std::int32_t* out) {
  std::int64_t value = 0;
  if (!DigitsValue(text, std::numeric_limits<std::int32_t>::max(), &value)) return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

bool is_decimal_number(std::string_view text) {
  return !text.empty() && DecimalLength(text) == text.size();
}

bool parse_free_form_int(std::string_view value, std::int32_t* out) {
  const bool negative = !value.empty() && value.front() == '-';
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) value.remove_prefix(1);
  // The magnitude of the smallest int32 is one more than that of the largest.
  const std::int64_t limit =
      std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
  std::int64_t magnitude = 0;
  if (!DigitsValue(value, limit, &magnitude)) return false;
  *out = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

bool parse_free_form_double(std::string_view value, double* out) { return ParseReal(value, out); }

bool parse_free_form_float(std::string_view value, float* out) { return ParseReal(value, out); }

ConversionResult convert_free_form(std::string_view source,
                                   std::span<const FreeFormTarget> targets) {
  using Kind = FreeFormItem::Kind;
  FreeFormScanner scanner(source);
  ConversionResult result;
  for (const FreeFormTarget& target : targets) {
    const FreeFormItem item = scanner.next();
    if (item.kind == Kind::kEnd) {
      result.result = ReadResult::end;
      return result;
    }
    if (item.kind == Kind::kSlash) return result;
    if (item.kind == Kind::kEmpty) continue;
    const bool converted = std::visit(
        [&](auto* out) {
          using T = std::remove_pointer_t<decltype(out)>;
          T value{};
          bool good;
          if constexpr (std::is_same_v<T, std::int32_t>) {
            good = parse_free_form_int(item.text, &value);
          } else if constexpr (std::is_same_v<T, float>) {
            good = parse_free_form_float(item.text, &value);
          } else {
            good = parse_free_form_double(item.text, &value);
          }
          if (good) *out = value;
          return good;
        },
        target);
    if (!converted) {
      result.result = ReadResult::error;
      return result;
    }
    ++result.stored;
  }
  return result;
}

}  // namespace kestrin
