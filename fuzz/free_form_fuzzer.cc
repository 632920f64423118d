// Fuzz target: free-form values and numbers, summary lines and header words.
//
// The input is one line of text. Besides looking for crashes and undefined
// behaviour, the target checks the number readers against the C library
// (strtod, strtof, strtoll) on an independent reading of the grammar, and
// the word splitting against a plain split at blanks.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "lcd/lcd_reader.h"
#include "text/fixed_text.h"
#include "text/free_form.h"

namespace {

using kestrin::FreeFormItem;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsGap(char c) { return c == ' ' || c == '\t'; }

// Sign, digits with at most one point (at least one digit), then optionally
// an exponent letter E, D or Q (either case) and a signed integer. On a
// match, `c_form` holds the text as strtod reads it.
bool RealForm(std::string_view v, std::string* c_form) {
  c_form->clear();
  std::size_t i = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) c_form->push_back(v[i++]);
  bool digit = false;
  bool point = false;
  for (; i < v.size(); ++i) {
    if (IsDigit(v[i])) {
      digit = true;
    } else if (v[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    c_form->push_back(v[i]);
  }
  if (!digit) return false;
  if (i == v.size()) return true;
  const char e = v[i++];
  if (e != 'E' && e != 'e' && e != 'D' && e != 'd' && e != 'Q' && e != 'q') return false;
  c_form->push_back('e');
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) c_form->push_back(v[i++]);
  if (i == v.size()) return false;
  for (; i < v.size(); ++i) {
    if (!IsDigit(v[i])) return false;
    c_form->push_back(v[i]);
  }
  return true;
}

bool IntForm(std::string_view v) {
  std::size_t i = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  if (i == v.size()) return false;
  for (; i < v.size(); ++i) {
    if (!IsDigit(v[i])) return false;
  }
  return true;
}

void CheckNumbers(std::string_view value) {
  std::string c_form;
  const bool real_form = RealForm(value, &c_form);

  double d = 0;
  const bool d_ok = kestrin::parse_free_form_double(value, &d);
  float f = 0;
  const bool f_ok = kestrin::parse_free_form_float(value, &f);
  if (!real_form) {
    FUZZ_CHECK(!d_ok);
    FUZZ_CHECK(!f_ok);
  } else {
    char* end = nullptr;
    errno = 0;
    const double ref = std::strtod(c_form.c_str(), &end);
    const bool d_range = errno == ERANGE;
    FUZZ_CHECK(end == c_form.c_str() + c_form.size());
    if (d_range && std::fabs(ref) > 1.0) {
      FUZZ_CHECK(!d_ok);  // beyond the double range: no number
      FUZZ_CHECK(!f_ok);
    } else {
      FUZZ_CHECK(d_ok);
      FUZZ_CHECK(std::isfinite(d));
      // An underflow may be flushed to zero.
      FUZZ_CHECK(d == ref || (d_range && d == 0.0));
      if (std::fabs(ref) > static_cast<double>(std::numeric_limits<float>::max())) {
        FUZZ_CHECK(!f_ok);  // beyond the largest float: malformed
      } else {
        FUZZ_CHECK(f_ok);
        FUZZ_CHECK(std::isfinite(f));
        errno = 0;
        const float ref_f = std::strtof(c_form.c_str(), &end);
        if (std::fabs(ref_f) >= std::numeric_limits<float>::min()) {
          FUZZ_CHECK(f == ref_f);
        } else {
          // Subnormal range: at most one unit of the last place apart.
          FUZZ_CHECK(std::fabs(f - ref_f) <= std::numeric_limits<float>::denorm_min());
        }
      }
    }
  }

  std::int32_t n = 0;
  const bool n_ok = kestrin::parse_free_form_int(value, &n);
  if (!IntForm(value)) {
    FUZZ_CHECK(!n_ok);
  } else {
    const std::string text(value);
    errno = 0;
    const long long ref = std::strtoll(text.c_str(), nullptr, 10);
    const bool in_range = errno != ERANGE && ref >= std::numeric_limits<std::int32_t>::min() &&
                          ref <= std::numeric_limits<std::int32_t>::max();
    FUZZ_CHECK(n_ok == in_range);
    if (n_ok) FUZZ_CHECK(n == ref);
  }
}

void CheckScanner(std::string_view source) {
  using Kind = FreeFormItem::Kind;
  kestrin::FreeFormScanner scanner(source);
  // A repeat count can stand for up to a million items; the program never
  // asks for more than 13, so a few hundred cover every use.
  for (int i = 0; i < 300; ++i) {
    const FreeFormItem item = scanner.next();
    if (item.kind == Kind::kSlash || item.kind == Kind::kEnd) {
      FUZZ_CHECK(scanner.next().kind == item.kind);
      return;
    }
    if (item.kind != Kind::kValue) continue;
    FUZZ_CHECK(!item.text.empty());
    FUZZ_CHECK(item.text.data() >= source.data());
    FUZZ_CHECK(item.text.data() + item.text.size() <= source.data() + source.size());
    for (char c : item.text) FUZZ_CHECK(!IsGap(c) && c != ',' && c != '/');
    if (item.text.size() <= kestrin::LineText::kCapacity) CheckNumbers(item.text);
  }
}

void CheckConversion(std::string_view source) {
  // The shape of a summary line: one integer, then twelve reals.
  const float unset = std::numeric_limits<float>::quiet_NaN();
  std::int32_t hour = -7;
  float reals[12];
  for (float& r : reals) r = unset;
  kestrin::FreeFormTarget targets[13];
  targets[0] = &hour;
  for (int i = 0; i < 12; ++i) targets[i + 1] = &reals[i];
  const kestrin::ConversionResult r = kestrin::convert_free_form(source, targets);
  FUZZ_CHECK(r.stored >= 0 && r.stored <= 13);
  int reached = hour != -7 ? 1 : 0;
  for (float v : reals) {
    if (std::isnan(v)) continue;
    FUZZ_CHECK(std::isfinite(v));  // no infinity ever reaches a target
    ++reached;
  }
  FUZZ_CHECK(reached <= r.stored);

  double wide = -1;
  kestrin::FreeFormTarget one[1] = {&wide};
  const kestrin::ConversionResult w = kestrin::convert_free_form(source, one);
  if (w.result == kestrin::ReadResult::ok && w.stored == 1) FUZZ_CHECK(std::isfinite(wide));
}

void CheckHourlyLine(std::string_view line) {
  kestrin::HourlyRecord record;
  record.hour = 99;
  kestrin::HourlyLineFault fault;
  fault.value = -1;
  if (kestrin::ParseHourlyLine(line, record, &fault)) {
    FUZZ_CHECK(fault.value == 0);
    FUZZ_CHECK(std::isfinite(record.temperature()));
    FUZZ_CHECK(std::isfinite(record.rel_humidity()));
  } else {
    // The value named is 1, 4 or 7, and its text is a part of the line.
    FUZZ_CHECK(fault.value == 1 || fault.value == 4 || fault.value == 7);
    FUZZ_CHECK(fault.text.empty() ||
               (fault.text.data() >= line.data() &&
                fault.text.data() + fault.text.size() <= line.data() + line.size()));
  }
  for (float v : record.reals) FUZZ_CHECK(std::isfinite(v));
}

void CheckWords(std::string_view line, kestrin::FieldTable& fields) {
  const int n = kestrin::SplitFields(line, ' ', fields);
  FUZZ_CHECK(n >= 0 && n <= kestrin::kFieldCount);
  // The same split made the plain way: maximal runs of characters other
  // than the blank, each cut to an entry's length.
  int k = 0;
  std::size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && line[p] == ' ') ++p;
    if (p == line.size()) break;
    std::size_t q = p;
    while (q < line.size() && line[q] != ' ') ++q;
    if (k < kestrin::kFieldCount) {
      const std::string_view word = line.substr(p, q - p);
      const std::string_view cut = word.substr(0, kestrin::FieldText::kCapacity);
      FUZZ_CHECK(fields.entries[static_cast<std::size_t>(k)].trimmed() == cut);
    }
    ++k;
    p = q;
  }
  FUZZ_CHECK(n == (k < kestrin::kFieldCount ? k : kestrin::kFieldCount));
  // Entries past the last piece are blank (compared whole: a loop over
  // every character would cost more than the rest of the target).
  static const kestrin::FieldText blank;
  for (int i = n; i < kestrin::kFieldCount; ++i) {
    FUZZ_CHECK(fields.entries[static_cast<std::size_t>(i)].chars == blank.chars);
  }

  const int m = kestrin::FindMonth(fields.entries[0].trimmed());
  FUZZ_CHECK(m >= 0 && m <= 12);
  for (int i = 1; i <= 12; ++i) {
    const bool holds =
        fields.entries[0].view().find(kestrin::kMonthNames[static_cast<std::size_t>(i - 1)]) !=
        std::string_view::npos;
    if (i < m) FUZZ_CHECK(!holds);
    if (i == m) FUZZ_CHECK(holds);
    if (m == 0) FUZZ_CHECK(!holds);
  }

  const int pieces = kestrin::SplitFields(line, ',', fields);
  FUZZ_CHECK(pieces >= 0 && pieces <= kestrin::kFieldCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The readers see lines of the 1024-character line text.
  const kestrin::LineText line(input);
  static const auto fields = std::make_unique<kestrin::FieldTable>();

  CheckScanner(input);
  CheckConversion(input);
  CheckConversion(line.view());
  CheckHourlyLine(line.view());
  CheckWords(line.view(), *fields);
  return 0;
}
