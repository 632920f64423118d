/*
 * Pins down how fixed-width text behaves through small literal cases: blanks fill what a value
 * leaves over, characters past the width are dropped, and comparison sees trailing blanks as
 * padding.
 */
#include "text/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

TEST(FixedTextTest, StorePadsOrCuts) {
  FixedText<6> t;
  EXPECT_EQ(t.view(), "      ");
  t.store("ab");
  EXPECT_EQ(t.view(), "ab    ");
  t.store("abcdefgh");
  EXPECT_EQ(t.view(), "abcdef");
  EXPECT_EQ(FixedText<4>("a b ").trimmed(), "a b");
}

TEST(FixedTextTest, TrimmedLengthCountsOnlySpacesAsBlanks) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  // The explicit length 3 keeps the NUL and the blank after it; from the bare literal the string
  // would end at the NUL.
  const Case cases[] = {
      {"", 0}, {"   ", 0}, {"ab  ", 2}, {"a\t", 2}, {std::string("a\0 ", 3), 2}, {" a", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(trimmed_length(c.text), c.length) << '"' << c.text << '"';
}

TEST(FixedTextTest, FindTextIsExactAndOneBased) {
  EXPECT_EQ(find_text("JUNEAU", "JUNE"), 1u);
  EXPECT_EQ(find_text("x.txt", ".txt"), 2u);
  EXPECT_EQ(find_text("x.TXT", ".txt"), 0u);
  EXPECT_EQ(find_text("abc", ""), 0u);
}

TEST(FixedTextTest, TextsDifferPadsTheShorter) {
  EXPECT_FALSE(texts_differ("AB", "AB   "));
  EXPECT_TRUE(texts_differ("AB", "Ab"));
  EXPECT_TRUE(texts_differ("AB", "AB C"));
}

TEST(FixedTextTest, JoinIntoAndLeftJustify) {
  FixedText<8> t;
  // Nine characters meet a width of eight, so the last "L" is dropped.
  join_into(t, {"SAINT", "PAUL"});
  EXPECT_EQ(t.view(), "SAINTPAU");
  join_into(t, {"A", "", "B"});
  EXPECT_EQ(t.view(), "AB      ");
  FixedText<6> j("  ab");
  left_justify(j);
  EXPECT_EQ(j.view(), "ab    ");
}

}  // namespace
}  // namespace kestrin
