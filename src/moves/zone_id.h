// The MOVES zone identifier: the county FIPS code followed by 0 (Fulton
// County GA, 13121, is zone 131210). One rule for every place that reads
// one: the command line and the options dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin {

inline constexpr std::int32_t kMinZoneId = 10010;
inline constexpr std::int32_t kMaxZoneId = 565000;

/// How a zone identifier is written where it is read. The rule for the
/// number is the same; the two places have always taken different texts.
enum class ZoneIdText {
  /// Digits only, the whole text (the command line's --zone).
  kDigits,
  /// The first free-form value of the text, a whole number that may have a
  /// sign; blanks before it and whatever follows it are passed over (the
  /// dialog's zone box, whose first six characters are the entry).
  kFreeForm,
};

/// Reads a zone identifier written as `form` says: a whole number from
/// kMinZoneId to kMaxZoneId; leading zeros do not count ("010010" is 10010).
/// The last digit need not be 0. False for anything else, with `*zone`
/// unchanged.
bool ParseZoneId(std::string_view text, ZoneIdText form, std::int32_t* zone);

/// `zone` as the table, the summary and the reports write it: six digits,
/// with leading zeros ("010010" for 10010).
std::string ZoneIdDigits(std::int32_t zone);

}  // namespace kestrin
