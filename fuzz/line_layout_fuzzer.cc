// Fuzz target: fixed-layout output lines, MOVES rows and free-form text
// lines.
//
// Input layout: the first 20 bytes (zero-filled when shorter) give two
// 32-bit integers, two floats as bit patterns, a width, a digit count and a
// decimal count; the rest is read as a free-form list of numbers (as a
// summary line is) whose values are laid out too, and is written whole as a
// free-form text line. Checked: a number is never written as asterisks, it
// reads back as the value (an integer exactly, a real as the value rounded
// to the decimals shown), fields are padded to their width and grow only
// when the number needs it, and a free-form text line splits into lines of
// at most 79 characters that give the text back.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "memory_file_system.h"
#include "moves/month_hour_table.h"
#include "text/free_form.h"
#include "text/line_layout.h"
#include "text/output_file.h"

namespace {

template <typename T>
T Take(const std::uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The field without its padding; checks that the padding is blanks only
// and that the field is exactly as wide as it must be.
std::string_view Unpad(std::string_view field, int width) {
  const std::size_t first = field.find_first_not_of(' ');
  FUZZ_CHECK(first != std::string_view::npos);
  const std::string_view number = field.substr(first);
  FUZZ_CHECK(field.size() ==
             std::max(static_cast<std::size_t>(width < 0 ? 0 : width), number.size()));
  FUZZ_CHECK(number.find('*') == std::string_view::npos);
  return number;
}

void CheckInteger(std::int64_t value, int width, int min_digits) {
  kestrin::LineLayout line;
  line.integer(value, width, min_digits);
  const std::string_view number = Unpad(line.view(), width);
  const std::string text(number);
  char* end = nullptr;
  const long long back = std::strtoll(text.c_str(), &end, 10);
  FUZZ_CHECK(end == text.c_str() + text.size());
  FUZZ_CHECK(back == value);
  const std::size_t digits = number.size() - (number[0] == '-' ? 1 : 0);
  if (min_digits <= 20) FUZZ_CHECK(digits >= static_cast<std::size_t>(min_digits));
}

void CheckFixedReal(float value, int width, int decimals) {
  if (!std::isfinite(value)) return;  // the readers never produce these
  kestrin::LineLayout line;
  line.fixed_real(value, width, decimals);
  const std::string_view number = Unpad(line.view(), width);
  const std::size_t point = number.find('.');
  FUZZ_CHECK(point != std::string_view::npos);
  FUZZ_CHECK(number.size() - point - 1 == static_cast<std::size_t>(decimals));
  // The C library rounds the exact binary value to nearest, ties to even.
  char expected[400];
  const int n =
      std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(value));
  FUZZ_CHECK(n > 0 && static_cast<std::size_t>(n) < sizeof expected);
  const std::string text(number);
  char* end = nullptr;
  const double back = std::strtod(text.c_str(), &end);
  FUZZ_CHECK(end == text.c_str() + text.size());
  FUZZ_CHECK(back == std::strtod(expected, nullptr));
  if (back == 0.0) FUZZ_CHECK(number[0] != '-');  // no "-0.0"
}

void CheckRow(const kestrin::MonthHourRow& row) {
  char buffer[kestrin::kMovesRowMax];
  const std::string_view text = kestrin::FormatMovesCsvRow(row, buffer);
  FUZZ_CHECK(text.size() < sizeof buffer);
  FUZZ_CHECK(text.find('*') == std::string_view::npos);
  std::size_t commas = 0;
  for (char c : text) commas += c == ',' ? 1 : 0;
  FUZZ_CHECK(commas == 4);
  const bool fits = row.month_id >= 0 && row.month_id <= 99 && row.zone_id >= 0 &&
                    row.zone_id <= 999999 && row.hour_id >= 0 && row.hour_id <= 99 &&
                    row.temperature > -9.95f && row.temperature < 99.95f &&
                    row.rel_humidity > -9.5f && row.rel_humidity < 999.5f;
  if (fits) FUZZ_CHECK(text.size() == 23);
  // Every field reads back as its value.
  const std::string copy(text);
  char* p = nullptr;
  FUZZ_CHECK(std::strtol(copy.c_str(), &p, 10) == row.month_id && *p == ',');
  FUZZ_CHECK(std::strtol(p + 1, &p, 10) == row.zone_id && *p == ',');
  FUZZ_CHECK(std::strtol(p + 1, &p, 10) == row.hour_id && *p == ',');
  const double t = std::strtod(p + 1, &p);
  FUZZ_CHECK(*p == ',');
  FUZZ_CHECK(std::fabs(t - static_cast<double>(row.temperature)) <=
             0.05 + 1e-6 * std::fabs(static_cast<double>(row.temperature)));
  const double h = std::strtod(p + 1, &p);
  FUZZ_CHECK(*p == '\0');
  FUZZ_CHECK(std::fabs(h - static_cast<double>(row.rel_humidity)) <=
             0.5 + 1e-6 * std::fabs(static_cast<double>(row.rel_humidity)));
}

void CheckFreeText(std::string_view text) {
  static const auto fs = std::make_unique<kestrin::test::MemoryFileSystem>();
  fs->AddFile("out/layout.txt", "");
  {
    kestrin::OutputFile out(*fs);
    FUZZ_CHECK(
        out.open_for_writing("out/layout.txt", "layout.txt", kestrin::OutputFile::Flush::kWhenFull)
            .ok());
    FUZZ_CHECK(out.write_free_text(text).ok());
    FUZZ_CHECK(out.close_file().ok());
  }
  const std::string written = fs->Bytes("out/layout.txt");
  // Each line: a blank, up to 78 characters of the text, CR LF; only the
  // last line may be shorter; an empty text gives one blank line.
  std::size_t at = 0;
  std::size_t taken = 0;
  do {
    FUZZ_CHECK(at < written.size() && written[at] == ' ');
    const std::size_t n = std::min<std::size_t>(78, text.size() - taken);
    FUZZ_CHECK(at + 1 + n + 2 <= written.size());
    FUZZ_CHECK(written.compare(at + 1, n, text.substr(taken, n)) == 0);
    FUZZ_CHECK(written.compare(at + 1 + n, 2, "\r\n") == 0);
    at += n + 3;
    taken += n;
  } while (taken < text.size());
  FUZZ_CHECK(at == written.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t head[20] = {};
  std::memcpy(head, data, std::min<std::size_t>(size, sizeof head));
  const auto a = Take<std::int32_t>(head);
  const auto b = Take<std::int32_t>(head + 4);
  const auto x = Take<float>(head + 8);
  const auto y = Take<float>(head + 12);
  const int width = head[16] % 40;
  const int digits = head[17] % 24;
  const int decimals = head[18] % 10;
  const std::string_view rest =
      size > sizeof head
          ? std::string_view(reinterpret_cast<const char*>(data) + sizeof head, size - sizeof head)
          : std::string_view();

  CheckInteger(a, width, digits);
  CheckInteger(static_cast<std::int64_t>(a) * b, width, digits);
  CheckFixedReal(x, width, decimals);
  CheckFixedReal(y, 4, 1);
  CheckFixedReal(y, 4, 0);
  // Readers never give infinities or NaN: rows hold finite values.
  CheckRow({a, b, static_cast<std::int32_t>(head[19]) - 128, std::isfinite(x) ? x : 0.0f,
            std::isfinite(y) ? y : 0.0f});

  // Values as the readers give them: the text read as a summary line.
  std::int32_t hour = 0;
  float temperature = 0;
  float humidity = 0;
  const kestrin::FreeFormTarget targets[] = {&hour, &temperature, &humidity};
  (void)kestrin::convert_free_form(rest, targets);
  CheckInteger(hour, 2, 2);
  CheckFixedReal(temperature, 4, 1);
  CheckFixedReal(humidity, 4, 0);
  CheckRow({static_cast<std::int32_t>(head[0] % 13), b, hour, temperature, humidity});

  CheckFreeText(rest);
  return 0;
}
