#include "moves/zone_id.h"

#include <span>

#include "text/free_form.h"

namespace kestrin {

bool ParseZoneId(std::string_view text, ZoneIdText form, std::int32_t* zone) {
  std::int32_t value = 0;
  bool number = false;
  if (form == ZoneIdText::kDigits) {
    number = parse_digits(text, &value);
  } else {
    const FreeFormTarget target = &value;
    const ConversionResult converted = convert_free_form(text, std::span(&target, 1));
    // A text such as ",12345" converts without error but gives no value.
    number = converted.result == ReadResult::ok && converted.stored == 1;
  }
  if (!number || value < kMinZoneId || value > kMaxZoneId) return false;
  *zone = value;
  return true;
}

std::string ZoneIdDigits(std::int32_t zone) {
  const std::string digits = std::to_string(zone);
  return digits.size() < 6 ? std::string(6 - digits.size(), '0') + digits : digits;
}

}  // namespace kestrin
