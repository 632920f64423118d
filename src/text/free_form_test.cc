/*
 * Exercises free-form reading at three levels: the scanner that splits a text into items, the
 * parsers that judge one number, and convert_free_form, which pulls one scanner item per target
 * and hands its text to the parser for that target's type. Most cases are table rows of a source
 * text and its expected outcome, run by one shared test body. Conversion targets start at a marker
 * value, so a row proves what was left alone as well as what was stored.
 */
#include "text/free_form.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <string>
#include <vector>

namespace kestrin {
namespace {

// No row expects -77 as a converted number, so finding it afterwards means that the target was not
// written.
constexpr std::int32_t kUnchanged = -77;

// Both outcomes are needed: an empty value and a text that ran out leave the target alike, and
// only `result` tells ok from end.
struct IntCase {
  std::string source;
  ReadResult result;
  std::int32_t value;  // kUnchanged when the target keeps its content
};

class ConvertOneIntegerTest : public ::testing::TestWithParam<IntCase> {};

// A single target means a single scanner item, so whatever follows it is not looked at: the 99 in
// "\t-12 99" and the two spare copies in "3*41" have no effect.
TEST_P(ConvertOneIntegerTest, ResultAndTarget) {
  const IntCase& c = GetParam();
  std::int32_t target = kUnchanged;
  const FreeFormTarget t = &target;
  const ConversionResult r = convert_free_form(c.source, std::span(&t, 1));
  EXPECT_EQ(r.result, c.result) << '"' << c.source << '"';
  EXPECT_EQ(target, c.value) << '"' << c.source << '"';
}

// The limit on the magnitude is 2147483647, or 2147483648 after a minus sign, so the rows sit on
// both sides of each. Twenty nines are refused as soon as the running value passes the limit, long
// before 64 bits could overflow. "*5" has no digits before the asterisk and is no repeat form,
// while "0*5" has a count of zero and comes back whole; both then fail on the asterisk. The
// smallest int32 is written as a subtraction because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertOneIntegerTest,
    ::testing::Values(
        IntCase{"   2014", ReadResult::ok, 2014}, IntCase{"2014,", ReadResult::ok, 2014},
        IntCase{"+07", ReadResult::ok, 7}, IntCase{"0054", ReadResult::ok, 54},
        IntCase{"\t-12 99", ReadResult::ok, -12}, IntCase{"2147483647", ReadResult::ok, 2147483647},
        IntCase{"-2147483648", ReadResult::ok, -2147483647 - 1},
        IntCase{"3*41", ReadResult::ok, 41},
        // Empty values and a slash leave the target as it was.
        IntCase{",5", ReadResult::ok, kUnchanged}, IntCase{" , 5", ReadResult::ok, kUnchanged},
        IntCase{"/", ReadResult::ok, kUnchanged}, IntCase{"/ 5", ReadResult::ok, kUnchanged},
        IntCase{"3*", ReadResult::ok, kUnchanged},
        // The text runs out before a value.
        IntCase{"   ", ReadResult::end, kUnchanged}, IntCase{"", ReadResult::end, kUnchanged},
        IntCase{" \t ", ReadResult::end, kUnchanged},
        // Malformed for a whole number.
        IntCase{"12.5", ReadResult::error, kUnchanged},
        IntCase{"1E3", ReadResult::error, kUnchanged}, IntCase{"M", ReadResult::error, kUnchanged},
        IntCase{"2012X", ReadResult::error, kUnchanged},
        IntCase{"2147483648", ReadResult::error, kUnchanged},
        IntCase{"-2147483649", ReadResult::error, kUnchanged},
        IntCase{"99999999999999999999", ReadResult::error, kUnchanged},
        IntCase{"+", ReadResult::error, kUnchanged}, IntCase{"-", ReadResult::error, kUnchanged},
        IntCase{"--1", ReadResult::error, kUnchanged}, IntCase{"1-", ReadResult::error, kUnchanged},
        IntCase{"'12'", ReadResult::error, kUnchanged},
        IntCase{"*5", ReadResult::error, kUnchanged},
        IntCase{"0*5", ReadResult::error, kUnchanged}));

// `value` is read only when `good` is true; the malformed rows carry a 0 that is not compared.
struct RealCase {
  std::string source;
  bool good;
  float value;
};

class ConvertOneRealTest : public ::testing::TestWithParam<RealCase> {};

// Exact comparison works because the parser rounds the text directly to the nearest float, as the
// compiler does for a literal such as 35.2f.
TEST_P(ConvertOneRealTest, ResultAndTarget) {
  const RealCase& c = GetParam();
  float target = -77.0f;
  const FreeFormTarget t = &target;
  const ConversionResult r = convert_free_form(c.source, std::span(&t, 1));
  if (c.good) {
    EXPECT_EQ(r.result, ReadResult::ok) << '"' << c.source << '"';
    EXPECT_EQ(target, c.value) << '"' << c.source << '"';
  } else {
    EXPECT_EQ(r.result, ReadResult::error) << '"' << c.source << '"';
    EXPECT_EQ(target, -77.0f) << '"' << c.source << '"';
  }
}

// Each text is rewritten before conversion: "+.5" becomes "0.5", "5." becomes "5.0", and D or Q
// becomes "e", so "1.5D2" is read as "1.5e2". 3.4E38 lies just under the largest float, about
// 3.4028E38.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ConvertOneRealTest,
    ::testing::Values(RealCase{"35.2", true, 35.2f}, RealCase{"35", true, 35.0f},
                      RealCase{"12", true, 12.0f}, RealCase{"-15.2", true, -15.2f},
                      RealCase{"+.5", true, 0.5f}, RealCase{"5.", true, 5.0f},
                      RealCase{"1.5E2", true, 150.0f}, RealCase{"1.5e2", true, 150.0f},
                      RealCase{"1.5D2", true, 150.0f}, RealCase{"1.5d2", true, 150.0f},
                      RealCase{"1.5Q2", true, 150.0f}, RealCase{"1.5q+2", true, 150.0f},
                      RealCase{"15E-1", true, 1.5f}, RealCase{"0054.0", true, 54.0f},
                      RealCase{"3.4E38", true, 3.4e38f}, RealCase{"2*28.4", true, 28.4f}));

// Most rows fail while the text is being rewritten: "." has no digit, "1..2" stops at the second
// point where only an exponent letter may stand, and "1E+" has no exponent digits. The words must
// be stopped there too, since std::from_chars would accept "inf" and "nan". 3.5E38 fits a double
// and fails only the float limit; 1E400 is already past the double range.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ConvertOneRealTest,
    ::testing::Values(
        RealCase{".", false, 0}, RealCase{"+", false, 0}, RealCase{"-", false, 0},
        RealCase{"1..2", false, 0}, RealCase{"1.2.3", false, 0}, RealCase{"1E2E3", false, 0},
        RealCase{"1E2.0", false, 0}, RealCase{"E5", false, 0}, RealCase{"1E", false, 0},
        RealCase{"1E+", false, 0}, RealCase{"++1", false, 0}, RealCase{"1+", false, 0},
        RealCase{"1-2", false, 0}, RealCase{"M", false, 0}, RealCase{"xx", false, 0},
        RealCase{"12a", false, 0}, RealCase{"\"3\"", false, 0},
        // Words for infinity and not-a-number are no numbers here.
        RealCase{"inf", false, 0}, RealCase{"-INF", false, 0}, RealCase{"Infinity", false, 0},
        RealCase{"nan", false, 0}, RealCase{"NaN", false, 0},
        // Beyond the largest single-precision number.
        RealCase{"3.5E38", false, 0}, RealCase{"-1E39", false, 0}, RealCase{"1E400", false, 0}));

// The calls share one target and their order matters: the last check finds the 1e300 stored by the
// second call, which shows that neither failure wrote to it.
TEST(ConvertFreeFormTest, DoubleTargetTakesWhatAFloatCannot) {
  double wide = 0;
  const FreeFormTarget t = &wide;
  EXPECT_EQ(convert_free_form("3.5E38", std::span(&t, 1)).result, ReadResult::ok);
  EXPECT_EQ(wide, 3.5e38);
  EXPECT_EQ(convert_free_form("1D300", std::span(&t, 1)).result, ReadResult::ok);
  EXPECT_EQ(wide, 1e300);
  EXPECT_EQ(convert_free_form("1E400", std::span(&t, 1)).result, ReadResult::error);
  EXPECT_EQ(convert_free_form("nan", std::span(&t, 1)).result, ReadResult::error);
  EXPECT_EQ(wide, 1e300);
}

// Thirteen targets, as for a summary line: an integer and twelve reals.
struct ListCase {
  std::string source;
  ReadResult result;
  // Can be smaller than the number of listed values: "1,2,,4/" lists four targets but stores
  // three, because the empty one is not counted.
  int stored;
  std::vector<float> values;  // expected content of targets 1.., kKeep where unchanged
};

// The integer target starts at -1 as well, so this one marker serves all thirteen; no row may
// expect -1 as a real result.
constexpr float kKeep = -1.0f;

class ConvertListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ConvertListTest, TargetsBeforeTheStopGetValuesTheRestKeepTheirs) {
  const ListCase& c = GetParam();
  std::int32_t hour = -1;
  std::array<float, 12> reals;
  reals.fill(kKeep);
  std::vector<FreeFormTarget> targets = {&hour};
  // The targets point into the array itself, so the loop has to go by reference; pointers to
  // copies would dangle.
  for (float& r : reals) targets.push_back(&r);
  const ConversionResult r = convert_free_form(c.source, targets);
  EXPECT_EQ(r.result, c.result) << c.source;
  EXPECT_EQ(r.stored, c.stored) << c.source;
  // The integer is cast to float so that one vector comparison covers all the targets; the small
  // numbers used here convert exactly.
  std::vector<float> got = {static_cast<float>(hour)};
  got.insert(got.end(), reals.begin(), reals.end());
  std::vector<float> want = c.values;
  // Rows list values only up to the last one of interest, and the rest are filled in as unchanged.
  want.resize(13, kKeep);
  EXPECT_EQ(got, want) << c.source;
}

// In "5,2*7,3*,9" the 5 goes to the integer, two 7s follow, three empty values skip targets four
// to six, and 9 lands in the seventh: four stored, then the text runs out. The last comma of
// "1,2," only closes the 2, so the third target meets the end and not an empty value. "7 13*2.5"
// has one copy too many, which is ignored, as is "junk", which lies past the last target.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertListTest,
    ::testing::Values(ListCase{"1 2 3", ReadResult::end, 3, {1, 2, 3}},
                      ListCase{"1,2,,4/", ReadResult::ok, 3, {1, 2, kKeep, 4}},
                      ListCase{"1 2 X 4", ReadResult::error, 2, {1, 2}},
                      ListCase{"1 , 2\t,\t3", ReadResult::end, 3, {1, 2, 3}},
                      ListCase{",,3", ReadResult::end, 1, {kKeep, kKeep, 3}},
                      ListCase{"1, ,3", ReadResult::end, 2, {1, kKeep, 3}},
                      ListCase{"1,2,", ReadResult::end, 2, {1, 2}},
                      ListCase{"5,2*7,3*,9", ReadResult::end, 4, {5, 7, 7, kKeep, kKeep, kKeep, 9}},
                      ListCase{"2*4", ReadResult::end, 2, {4, 4}},
                      ListCase{"7 13*2.5",
                               ReadResult::ok,
                               13,
                               {7, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5}},
                      ListCase{"1 2 3 4 5 6 7 8 9 10 11 12 13 junk",
                               ReadResult::ok,
                               13,
                               {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                      ListCase{"1.5 2", ReadResult::error, 0, {}}));

using Kind = FreeFormItem::Kind;

// The final item of each row must be an end or a slash, because the test body asks for one more
// item and expects the same kind again.
struct ScanCase {
  std::string source;
  std::vector<std::pair<Kind, std::string>> items;  // up to and including the last
};

class FreeFormScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FreeFormScannerTest, Items) {
  const ScanCase& c = GetParam();
  FreeFormScanner scanner(c.source);
  std::vector<std::pair<Kind, std::string>> got;
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const FreeFormItem item = scanner.next();
    // The item's text is a view into the source, so it is copied into a string to be compared by
    // content.
    got.emplace_back(item.kind, std::string(item.text));
  }
  EXPECT_EQ(got, c.items) << '"' << c.source << '"';
  // The last item (an end or a slash) repeats.
  const FreeFormItem again = scanner.next();
  EXPECT_EQ(again.kind, c.items.back().first);
}

// A value takes one following comma with it, so "a,,b" has one empty value and "a,/b" has none.
// The same holds for a repeat form: in "2*,y" the comma closes the two empty values and adds no
// third. Quotes mean nothing to the scanner, and "x*2" stays one value because only digits before
// the asterisk make a count.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeFormScannerTest,
    ::testing::Values(
        ScanCase{"", {{Kind::kEnd, ""}}},
        ScanCase{"a b", {{Kind::kValue, "a"}, {Kind::kValue, "b"}, {Kind::kEnd, ""}}},
        ScanCase{"  a\t\tb  ", {{Kind::kValue, "a"}, {Kind::kValue, "b"}, {Kind::kEnd, ""}}},
        ScanCase{"a , b", {{Kind::kValue, "a"}, {Kind::kValue, "b"}, {Kind::kEnd, ""}}},
        ScanCase{"a,,b",
                 {{Kind::kValue, "a"}, {Kind::kEmpty, ""}, {Kind::kValue, "b"}, {Kind::kEnd, ""}}},
        ScanCase{"a, ,b",
                 {{Kind::kValue, "a"}, {Kind::kEmpty, ""}, {Kind::kValue, "b"}, {Kind::kEnd, ""}}},
        ScanCase{",a", {{Kind::kEmpty, ""}, {Kind::kValue, "a"}, {Kind::kEnd, ""}}},
        ScanCase{"a/b", {{Kind::kValue, "a"}, {Kind::kSlash, ""}}},
        ScanCase{"a,/b", {{Kind::kValue, "a"}, {Kind::kSlash, ""}}},
        ScanCase{"2*x y",
                 {{Kind::kValue, "x"}, {Kind::kValue, "x"}, {Kind::kValue, "y"}, {Kind::kEnd, ""}}},
        ScanCase{"2*,y",
                 {{Kind::kEmpty, ""}, {Kind::kEmpty, ""}, {Kind::kValue, "y"}, {Kind::kEnd, ""}}},
        ScanCase{"1*'q'", {{Kind::kValue, "'q'"}, {Kind::kEnd, ""}}},
        ScanCase{"x*2", {{Kind::kValue, "x*2"}, {Kind::kEnd, ""}}}));

TEST(ParseFreeFormTest, IntegerAndRealHelpers) {
  std::int32_t i = 0;
  EXPECT_TRUE(parse_free_form_int("-0042", &i));
  EXPECT_EQ(i, -42);
  EXPECT_FALSE(parse_free_form_int("", &i));
  // The parser does not skip or split at blanks; that is the scanner's work, so a blank inside the
  // text is an error.
  EXPECT_FALSE(parse_free_form_int("4 2", &i));
  EXPECT_EQ(i, -42);
  float f = 0;
  // std::to_string writes the largest float as plain digits without an exponent. It must be
  // accepted, since only a magnitude above it is refused.
  EXPECT_TRUE(parse_free_form_float(std::to_string(FLT_MAX), &f));
  EXPECT_EQ(f, FLT_MAX);
  EXPECT_FALSE(parse_free_form_float("", &f));
  EXPECT_FALSE(parse_free_form_float("1e39", &f));
  double d = 0;
  EXPECT_TRUE(parse_free_form_double("-1.25q-1", &d));
  EXPECT_EQ(d, -0.125);
}

// The two forms every number of the program is made of.
TEST(NumberGrammarTest, DigitsAreUnsignedWholeNumbersWithinInt32) {
  struct Case {
    std::string text;
    bool valid;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"075", true, 75},
      {"2147483647", true, 2147483647},
      {"0000000000261620", true, 261620},  // leading zeros take no room
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"+1", false, 0},
      {"-1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"7.5", false, 0},
      {"1e3", false, 0},
  };
  // The marker is set again for each row, so a refused text is also shown to leave the output
  // alone. Signs are refused here, although parse_free_form_int takes them.
  for (const Case& c : cases) {
    std::int32_t value = kUnchanged;
    EXPECT_EQ(parse_digits(c.text, &value), c.valid) << '"' << c.text << '"';
    EXPECT_EQ(value, c.valid ? c.value : kUnchanged) << '"' << c.text << '"';
  }
}

// A text passes when the number found at its start covers all of it: in "1e3" that is one
// character of three. The empty text needs its own check, because its length of 0 would match.
TEST(NumberGrammarTest, DecimalNumbersHaveASignDigitsAndOnePoint) {
  for (const std::string text : {"0", "-3.3", "+72", ".5", "5.", "-.5", "007.250"}) {
    EXPECT_TRUE(is_decimal_number(text)) << text;
  }
  // The exponent belongs to the free-form real only.
  for (const std::string text : {"", "+", "-", ".", "-.", "1.2.3", "1e3", "1E-2", "12V", " 1", "1 ",
                                 "1,5", "--1", "inf", "nan", "0x10"}) {
    EXPECT_FALSE(is_decimal_number(text)) << text;
  }
  // The same "1e3" that was refused above is a valid real, which shows where the two grammars
  // part.
  double d = 0;
  EXPECT_TRUE(parse_free_form_double("1e3", &d));
  EXPECT_EQ(d, 1000.0);
}

}  // namespace
}  // namespace kestrin
