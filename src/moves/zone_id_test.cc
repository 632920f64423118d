#include "moves/zone_id.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

struct ZoneCase {
  std::string text;
  std::int32_t digits;     // the zone read as the command line reads it; 0: refused
  std::int32_t free_form;  // read as the zone box reads it; 0: refused
};

class ParseZoneIdTest : public ::testing::TestWithParam<ZoneCase> {};

// One range for both forms; the command line takes digits only, the zone
// box the first free-form value of its text.
TEST_P(ParseZoneIdTest, From10010To565000InEitherForm) {
  const ZoneCase& c = GetParam();
  for (const auto& [form, want] :
       {std::pair{ZoneIdText::kDigits, c.digits}, std::pair{ZoneIdText::kFreeForm, c.free_form}}) {
    std::int32_t zone = -1;
    EXPECT_EQ(ParseZoneId(c.text, form, &zone), want != 0) << '"' << c.text << '"';
    EXPECT_EQ(zone, want != 0 ? want : -1) << '"' << c.text << '"';
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseZoneIdTest,
    ::testing::Values(ZoneCase{"261620", 261620, 261620}, ZoneCase{"10010", 10010, 10010},
                      ZoneCase{"010010", 10010, 10010}, ZoneCase{"565000", 565000, 565000},
                      ZoneCase{"261621", 261621, 261621},
                      ZoneCase{"0000000000261620", 261620, 261620}, ZoneCase{"10009", 0, 0},
                      ZoneCase{"565001", 0, 0}, ZoneCase{"0", 0, 0}, ZoneCase{"", 0, 0},
                      ZoneCase{"     ", 0, 0}, ZoneCase{"12a45", 0, 0}, ZoneCase{"-10010", 0, 0},
                      ZoneCase{"261620.0", 0, 0}, ZoneCase{",12345", 0, 0},
                      ZoneCase{"99999999999999999999", 0, 0}, ZoneCase{"4294967296261620", 0, 0},
                      // Where the zone box takes what the command line refuses.
                      ZoneCase{"+10010", 0, 10010}, ZoneCase{" 10010", 0, 10010},
                      ZoneCase{"10010 ", 0, 10010}, ZoneCase{"10010,", 0, 10010},
                      ZoneCase{"10010/", 0, 10010}, ZoneCase{"26162 0", 0, 26162}));

}  // namespace
}  // namespace kestrin
