#include "text/input_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using test::ReadFileBytes;
using test::ScopedTempDir;
using test::WriteFileBytes;

// Builds the 1024 characters that a LineText should show for `text`. Comparing the full width
// checks the padding too: "abc" must be followed by 1021 blanks.
std::string Padded(std::string_view text) {
  std::string out(text.substr(0, 1024));
  out.resize(1024, ' ');
  return out;
}

// An open file over `bytes`, kept in its own temporary directory.
class FileOver {
 public:
  // A failure to open is thrown, because the ASSERT macros return from the function they stand in
  // and cannot be used in a constructor. GoogleTest reports the exception as a failure of the
  // running test. `name` serves both as the file's name on disk and as the display name that
  // failures report.
  explicit FileOver(std::string_view bytes, std::string_view name = "in.txt")
      : file_(std::make_unique<InputFile>(SystemFileSystem())) {
    WriteFileBytes(dir_.file(name), bytes);
    const Status s = file_->open_existing(dir_.file(name), name);
    if (!s.ok()) throw std::runtime_error(s.ToString());
  }
  InputFile& operator*() { return *file_; }
  InputFile* operator->() { return file_.get(); }
  std::string path(std::string_view name = "in.txt") const { return dir_.file(name); }

 private:
  // Declared before `file_` because members are destroyed in reverse order: the InputFile goes
  // first, while the directory object it reads from still exists.
  ScopedTempDir dir_;
  std::unique_ptr<InputFile> file_;
};

// Reads whole lines to the end of the file.
std::vector<std::string> ReadRest(InputFile& file) {
  std::vector<std::string> lines;
  LineText text;
  for (;;) {
    const ReadResult r = file.read_whole_line(text);
    // Any result but `ok` ends the loop, so a device failure cannot make it run forever. An
    // `error` marks the test as failed, and the lines read up to then are still returned.
    if (r != ReadResult::ok) {
      EXPECT_EQ(r, ReadResult::end);
      break;
    }
    // Keeps the blanks at the end, so that callers can compare with Padded.
    lines.emplace_back(text.view());
  }
  return lines;
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// ---------------------------------------------------------------------------
// read_whole_line

struct WholeLineCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;  // without padding
};

class ReadWholeLineTest : public ::testing::TestWithParam<WholeLineCase> {};

// One list comparison covers both the text and the number of lines. That number matters where the
// file is nearly empty: no bytes give no line, while a single line feed gives one empty line.
TEST_P(ReadWholeLineTest, LinesArePaddedOrCutTo1024) {
  const WholeLineCase& c = GetParam();
  FileOver file(c.bytes);
  std::vector<std::string> want;
  for (const std::string& line : c.lines) want.push_back(Padded(line));
  EXPECT_EQ(ReadRest(*file), want);
  // The flag comes from the read that found no further line, which is the last call ReadRest
  // makes.
  EXPECT_TRUE(file->at_end_of_file());
}

// The lengths around 1024 place the carriage return on different sides of the cut. With 1023
// characters it is byte 1024 and would fit into the text, yet must not appear there; with 1024 it
// lies just past the cut. Some literals are split after the byte-order mark because a hex escape
// takes in every hex digit that follows: written in one piece, "\xBF" and "abc" would be read as
// one oversized escape. Before "x", a quotation mark or a backslash no split is needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadWholeLineTest,
    ::testing::Values(
        WholeLineCase{"CrLf", "abc\r\n", {"abc"}}, WholeLineCase{"Lf", "abc\n", {"abc"}},
        WholeLineCase{"NoFinalLineEnd", "abc\r\nlast", {"abc", "last"}},
        WholeLineCase{"EmptyLinesCount", "a\r\n\r\n\nb\n", {"a", "", "", "b"}},
        WholeLineCase{"LoneCarriageReturnStays", "a\rb\n", {"a\rb"}},
        WholeLineCase{"EmptyFile", "", {}}, WholeLineCase{"OneLineEnd", "\n", {""}},
        WholeLineCase{"LongLineIsCut",
                      Repeat('a', 1000) + Repeat('b', 500) + "\nnext\n",
                      {Repeat('a', 1000) + Repeat('b', 24), "next"}},
        WholeLineCase{
            "LongLineCrLf", Repeat('c', 1500) + "\r\nnext\r\n", {Repeat('c', 1024), "next"}},
        WholeLineCase{"Exactly1024CrLf", Repeat('d', 1024) + "\r\n", {Repeat('d', 1024)}},
        WholeLineCase{"Exactly1023CrLf", Repeat('e', 1023) + "\r\n", {Repeat('e', 1023)}},
        WholeLineCase{"Exactly1025CrLf", Repeat('f', 1025) + "\r\nz", {Repeat('f', 1024), "z"}},
        // A UTF-8 byte-order mark at the start is no part of the first line;
        // anywhere else, and as a part of one, its bytes are text.
        WholeLineCase{"ByteOrderMark",
                      "\xEF\xBB\xBF"
                      "abc\r\nd\r\n",
                      {"abc", "d"}},
        WholeLineCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {}},
        WholeLineCase{"ByteOrderMarkAndLineEnd", "\xEF\xBB\xBF\n", {""}},
        WholeLineCase{"ByteOrderMarkOnLine2",
                      "a\n\xEF\xBB\xBF"
                      "b\n",
                      {"a",
                       "\xEF\xBB\xBF"
                       "b"}},
        WholeLineCase{"PartOfAByteOrderMark", "\xEF\xBBx\n", {"\xEF\xBBx"}},
        WholeLineCase{"TwoByteOrderMarks",
                      "\xEF\xBB\xBF\xEF\xBB\xBF"
                      "c\n",
                      {"\xEF\xBB\xBF"
                       "c"}}),
    test::CaseName());

// Shares its suite name with the parameterized fixture without a clash, as those cases run under
// the prefix "Cases/". A test filter of "ReadWholeLineTest.*" therefore picks this test but not
// the table above.
TEST(ReadWholeLineTest, EndLeavesTheTextUnchanged) {
  FileOver file("only\n");
  LineText text;
  ASSERT_EQ(file->read_whole_line(text), ReadResult::ok);
  // The position is already behind the last byte here, but the flag waits for a read that finds
  // nothing.
  EXPECT_FALSE(file->at_end_of_file());
  EXPECT_EQ(file->read_whole_line(text), ReadResult::end);
  EXPECT_TRUE(file->at_end_of_file());
  EXPECT_EQ(text.view(), Padded("only"));
}

// ---------------------------------------------------------------------------
// read_text_value

struct Expect {
  // What one call must return and leave behind. Where nothing is stored, `text` repeats what the
  // buffer held before the call.
  ReadResult result;
  std::string text;  // the text after the read, without padding
  bool empty = false;
};

struct TextValueCase {
  std::string name;
  std::string bytes;
  // Made in this order on one open file, so a later entry also checks where the earlier read left
  // the position.
  std::vector<Expect> reads;
};

class ReadTextValueTest : public ::testing::TestWithParam<TextValueCase> {};

TEST_P(ReadTextValueTest, Values) {
  const TextValueCase& c = GetParam();
  FileOver file(c.bytes);
  // Set once and never reset between reads. An entry that expects "PRIOR" thereby shows that no
  // read so far has touched the buffer.
  LineText text("PRIOR");
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    // Starts as the opposite of the expected value, so a read that forgets to write `empty` fails.
    // This holds for `end` too, which must set it to false.
    bool empty = !c.reads[i].empty;
    EXPECT_EQ(file->read_text_value(&text, &empty), c.reads[i].result) << "read " << i + 1;
    EXPECT_EQ(text.view(), Padded(c.reads[i].text)) << "read " << i + 1;
    EXPECT_EQ(empty, c.reads[i].empty) << "read " << i + 1;
  }
}

// In "QuotedSpansLines" the blank before SPRINGFIELD is the first character of the second line;
// the line end itself adds nothing. In "DoubledQuotationMarks" three marks follow "hi": the first
// two make one mark of the text and the third closes the value. "QuotedEmpty" and
// "LeadingCommaIsEmpty" differ although neither holds a character: '' is a value and blanks the
// buffer, while a comma sets `empty` and leaves the buffer alone. Digits count as a repeat count
// when an asterisk follows, so "12abc" stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTextValueTest,
    ::testing::Values(
        TextValueCase{"BlankLinesAreSkipped",
                      "\n   \n\t\nab cd\n",
                      {{ReadResult::ok, "ab"}, {ReadResult::end, "ab"}}},
        TextValueCase{
            "QuotedKeepsBlanksAndCommas", "'ab cd, ef' tail\n", {{ReadResult::ok, "ab cd, ef"}}},
        TextValueCase{"DoubledQuotationMarks",
                      "\"say \"\"hi\"\"\" x\nnext\n",
                      {{ReadResult::ok, "say \"hi\""}, {ReadResult::ok, "next"}}},
        TextValueCase{"DoubledApostrophe", "'it''s'\n", {{ReadResult::ok, "it's"}}},
        TextValueCase{"OtherMarkInside", "'a\"b'\n", {{ReadResult::ok, "a\"b"}}},
        TextValueCase{"QuotedSpansLines",
                      "'JANUARY 2012\r\n SPRINGFIELD' rest\r\nnext\r\n",
                      {{ReadResult::ok, "JANUARY 2012 SPRINGFIELD"}, {ReadResult::ok, "next"}}},
        TextValueCase{"QuotedEmpty", "''\n", {{ReadResult::ok, ""}}},
        TextValueCase{"LeadingCommaIsEmpty",
                      ",x\nnext\n",
                      {{ReadResult::ok, "PRIOR", true}, {ReadResult::ok, "next"}}},
        TextValueCase{"LeadingSlashIsEmpty", "  /x\n", {{ReadResult::ok, "PRIOR", true}}},
        TextValueCase{"RepeatCountIsDropped", "3*ABC\n", {{ReadResult::ok, "ABC"}}},
        TextValueCase{"BareRepeatCountIsEmpty",
                      "3*\nz\n",
                      {{ReadResult::ok, "PRIOR", true}, {ReadResult::ok, "z"}}},
        TextValueCase{"RepeatCountBeforeQuoted", "2*'a b'\n", {{ReadResult::ok, "a b"}}},
        TextValueCase{"DigitsWithoutAsterisk", "12abc def\n", {{ReadResult::ok, "12abc"}}},
        TextValueCase{"UnquotedEndsAtBlankCommaSlashTab",
                      "JANUARY 2012\na,b\nc/d\ne\tf\r\n",
                      {{ReadResult::ok, "JANUARY"},
                       {ReadResult::ok, "a"},
                       {ReadResult::ok, "c"},
                       {ReadResult::ok, "e"}}},
        TextValueCase{"EmptyFile", "", {{ReadResult::end, "PRIOR"}}},
        TextValueCase{"OnlyBlankLines", "   \r\n\t\n\n", {{ReadResult::end, "PRIOR"}}},
        TextValueCase{"NoFinalLineEnd", "x", {{ReadResult::ok, "x"}, {ReadResult::end, "x"}}},
        TextValueCase{"ByteOrderMarkBeforeQuotedValue",
                      "\xEF\xBB\xBF\"JANUARY 2012 X\" rest\r\nnext\r\n",
                      {{ReadResult::ok, "JANUARY 2012 X"}, {ReadResult::ok, "next"}}},
        TextValueCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {{ReadResult::end, "PRIOR"}}},
        TextValueCase{
            "ByteOrderMarkAndBlankLines", "\xEF\xBB\xBF  \r\n\r\n", {{ReadResult::end, "PRIOR"}}}),
    test::CaseName());

// A value that is not stored must still be consumed: the second call has to find "second", not
// "first" again.
TEST(ReadTextValueTest, NullTextChecksWithoutStoring) {
  FileOver file("first\nsecond\n");
  bool empty = false;
  EXPECT_EQ(file->read_text_value(nullptr, &empty), ReadResult::ok);
  LineText text;
  EXPECT_EQ(file->read_text_value(&text, &empty), ReadResult::ok);
  EXPECT_EQ(text.trimmed(), "second");
}

struct TooLongCase {
  std::string name;
  std::string bytes;
  ReadResult result;
  // Compared only when `result` is `error`; the `ok` cases leave it at its default.
  InputFile::Failure failure = InputFile::Failure::kDevice;  // for an error
};

class TextValueLengthTest : public ::testing::TestWithParam<TooLongCase> {};

TEST_P(TextValueLengthTest, AtMost2049Characters) {
  const TooLongCase& c = GetParam();
  // The value starts on line 3, after two blank lines.
  FileOver file("\n \r\n" + c.bytes, "LCD_93822_201201.txt");
  LineText text;
  bool empty = false;
  EXPECT_EQ(file->read_text_value(&text, &empty), c.result);
  // Checked before the result is told apart, because the starting line must be known for a value
  // that failed as well.
  EXPECT_EQ(file->value_line(), 3);
  if (c.result == ReadResult::ok) {
    // The limit on a value and the width of the buffer are separate: 2049 characters are accepted,
    // of which the first 1024 are kept.
    EXPECT_EQ(text.view(), Padded(Repeat('v', 1024)));
  } else {
    EXPECT_TRUE(file->failure().io_error());
    EXPECT_EQ(file->failure().file(), "LCD_93822_201201.txt");
    EXPECT_EQ(file->failure_kind(), c.failure);
  }
}

// Lengths count the characters of the value, not the bytes in the file. "Quoted2049" passes
// although its two marks make it 2051 bytes long. "DoubledMarks2050" holds 4100 apostrophes
// between the outer marks, which are 2050 pairs and so 2050 characters, one too many.
// "QuotedOverLines2050" adds up 1000 and 1050 over a line end, so the count must not restart on a
// new line. "QuotedNotClosed" stays far below the limit, which leaves the open quote as its one
// cause of failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextValueLengthTest,
    ::testing::Values(TooLongCase{"Unquoted2049", Repeat('v', 2049) + "\n", ReadResult::ok},
                      TooLongCase{"Unquoted2050", Repeat('v', 2050) + "\n", ReadResult::error,
                                  InputFile::Failure::kValueTooLong},
                      TooLongCase{"Quoted2049", "'" + Repeat('v', 2049) + "'\n", ReadResult::ok},
                      TooLongCase{"Quoted2050", "'" + Repeat('v', 2050) + "'\n", ReadResult::error,
                                  InputFile::Failure::kValueTooLong},
                      TooLongCase{"QuotedOverLines2050",
                                  "'" + Repeat('v', 1000) + "\r\n" + Repeat('v', 1050) + "'\n",
                                  ReadResult::error, InputFile::Failure::kValueTooLong},
                      TooLongCase{"DoubledMarks2050", "'" + Repeat('\'', 4100) + "'\n",
                                  ReadResult::error, InputFile::Failure::kValueTooLong},
                      TooLongCase{"QuotedNotClosed", "'vvv\nvvv\n", ReadResult::error,
                                  InputFile::Failure::kQuoteNotClosed}),
    test::CaseName());

// ---------------------------------------------------------------------------
// next_quoted_value

// What one read left: its result, the quoted text and where the file stands.
struct ReadState {
  ReadResult result;
  std::string quoted;
  std::int64_t value_line;
  std::int64_t line_number;
  bool at_end;
  InputFile::Failure failure;

  bool operator==(const ReadState&) const = default;
};

ReadState StateAfter(const InputFile& file, ReadResult result, const LineText& quoted) {
  return {result,
          std::string(quoted.trimmed()),
          file.value_line(),
          file.line_number(),
          file.at_end_of_file(),
          result == ReadResult::error ? file.failure_kind() : InputFile::Failure::kDevice};
}

// Reads `bytes` to the end (or an error) twice: with next_quoted_value, and
// with read_text_value passing each value as the header pass did before,
// until it meets a quoted one. Both must stand the same after each quoted
// value, at the end and at an error. Returns the quoted values seen.
std::vector<std::string> ExpectSameAsValueByValue(const std::string& bytes) {
  FileOver fast(bytes);
  FileOver slow(bytes);
  std::vector<std::string> seen;
  LineText fast_text("PRIOR");
  LineText slow_text("PRIOR");
  for (int call = 1;; ++call) {
    bool empty = false;
    const ReadResult fast_result = fast->next_quoted_value(fast_text, &empty);
    ReadResult slow_result;
    do {
      slow_result = slow->read_text_value(nullptr, &empty, &slow_text);
    } while (slow_result == ReadResult::ok && !slow->value_quoted());
    const ReadState got = StateAfter(*fast, fast_result, fast_text);
    const ReadState want = StateAfter(*slow, slow_result, slow_text);
    EXPECT_EQ(got, want) << "call " << call;
    if (fast_result != ReadResult::ok || got != want) break;
    EXPECT_TRUE(fast->value_quoted());
    seen.push_back(want.quoted);
  }
  // Both left the file at the same place: whole lines read on agree.
  EXPECT_EQ(fast->step_back_line(), ReadResult::ok);
  EXPECT_EQ(slow->step_back_line(), ReadResult::ok);
  EXPECT_EQ(ReadRest(*fast), ReadRest(*slow));
  return seen;
}

struct QuotedValueCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> quoted;  // the quoted values met, in order
};

class NextQuotedValueTest : public ::testing::TestWithParam<QuotedValueCase> {};

TEST_P(NextQuotedValueTest, StandsAsValueByValueReadsStand) {
  const QuotedValueCase& c = GetParam();
  EXPECT_EQ(ExpectSameAsValueByValue(c.bytes), c.quoted);
}

// `n` observation lines of lengths that vary from 1 to 199 bytes, each
// starting with digits, so that their line feeds fall at every place of a
// block and the lines cross the window's end.
std::string PlainLines(int n, std::string_view eol) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::string line = "94910," + std::to_string(i) + "," + Repeat('x', 200);
    line.resize(1 + static_cast<std::size_t>(i * 37 % 199));
    out += line + std::string(eol);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextQuotedValueTest,
    ::testing::Values(
        QuotedValueCase{"PlainLinesAcrossTheWindow",
                        PlainLines(3000, "\r\n") + "'MAY 2012 X' y\r\n" + PlainLines(2000, "\n"),
                        {"MAY 2012 X"}},
        QuotedValueCase{"QuotedValueOverLines",
                        PlainLines(100, "\n") + "\"a\r\nb\" c\n9\n'd'\n" + PlainLines(100, "\n"),
                        {"ab", "d"}},
        // A value with a repeat count is not quoted, even when a quotation
        // mark follows the count: it is passed, over the lines it spans.
        QuotedValueCase{"RepeatCountsAndStars",
                        PlainLines(90, "\n") + "3*'a\n'b'\n12*x\n7*\n7*,\n12,a*b\n*x\na*\n" +
                            PlainLines(90, "\n") + "'q'\n",
                        {"q"}},
        QuotedValueCase{"BlankEmptyAndCarriageReturnLines",
                        PlainLines(70, "\n") + "\n  \r\n\t7\n,x\n/y\n\rz\n\r\n" +
                            PlainLines(70, "\r\n") + " 'b'\n",
                        {"b"}},
        QuotedValueCase{"LongestLinesAllowed",
                        PlainLines(50, "\n") + Repeat('7', 2049) + "\n" + Repeat('v', 2049) +
                            "\r\n" + "a " + Repeat('w', 3000) + "\n'c'\n",
                        {"c"}},
        QuotedValueCase{"ValueTooLong",
                        PlainLines(50, "\n") + Repeat('v', 2050) + "\n" + PlainLines(50, "\n"),
                        {}},
        QuotedValueCase{"DigitsTooLong",
                        PlainLines(50, "\n") + Repeat('7', 2050) + "\n'x'\n" + PlainLines(50, "\n"),
                        {}},
        QuotedValueCase{"QuoteNotClosed", PlainLines(50, "\n") + "'a\n" + PlainLines(50, "\n"), {}},
        QuotedValueCase{"NoFinalLineEnd", PlainLines(80, "\n") + "94910,1", {}},
        QuotedValueCase{"ByteOrderMark", "\xEF\xBB\xBF" + PlainLines(80, "\n") + "'e'", {"e"}},
        QuotedValueCase{"EmptyFile", "", {}}),
    test::CaseName());

TEST(NextQuotedValueTest, FailureNamesTheLineOfTheValue) {
  // 700 lines of 100 bytes: the value that is too long starts on line 701,
  // past the first window.
  std::string bytes;
  for (int i = 0; i < 700; ++i) bytes += "1234," + Repeat('x', 93) + "\r\n";
  FileOver file(bytes + Repeat('v', 3000) + "\n");
  LineText text;
  bool empty = false;
  EXPECT_EQ(file->next_quoted_value(text, &empty), ReadResult::error);
  EXPECT_EQ(file->failure_kind(), InputFile::Failure::kValueTooLong);
  EXPECT_EQ(file->value_line(), 701);
}

// ---------------------------------------------------------------------------
// Line numbers

TEST(LineNumberTest, ValuesCountTheLinesTheyStartOnAndPass) {
  // Blank lines, a quoted value over two lines, an empty value, no line end
  // after the last line; with and without a byte-order mark.
  for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
    // The seven lines are "a x", an empty one, "  b", "'q", "r' s", ",e" and "t". The mark holds
    // no line feed, so both rounds share the same numbers.
    FileOver file(mark + "a x\r\n\r\n  b\n'q\r\nr' s\r\n,e\nt");
    EXPECT_EQ(file->line_number(), 1);
    EXPECT_EQ(file->value_line(), 0);
    LineText text;
    bool empty = false;
    struct Step {
      std::string text;
      std::int64_t value_line;
      std::int64_t line_after;
    };
    const Step steps[] = {{"a", 1, 2}, {"b", 3, 4}, {"qr", 4, 6}, {"qr", 6, 7}, {"t", 7, 7}};
    for (const Step& step : steps) {
      ASSERT_EQ(file->read_text_value(&text, &empty), ReadResult::ok) << step.text;
      EXPECT_EQ(text.trimmed(), step.text);
      EXPECT_EQ(file->value_line(), step.value_line) << step.text;
      EXPECT_EQ(file->line_number(), step.line_after) << step.text;
    }
    EXPECT_EQ(file->read_text_value(&text, &empty), ReadResult::end);
    EXPECT_EQ(file->line_number(), 7);
    // Stepping back and reading whole lines keeps the count.
    EXPECT_EQ(file->step_back_line(), ReadResult::ok);  // leaves the end only
    EXPECT_EQ(file->line_number(), 7);
    EXPECT_EQ(file->step_back_line(), ReadResult::ok);  // to the start of "t"
    // Moving from behind "t" to its start crosses no line feed, so the number does not change.
    EXPECT_EQ(file->line_number(), 7);
    EXPECT_EQ(file->step_back_line(), ReadResult::ok);
    EXPECT_EQ(file->line_number(), 6);
    ASSERT_EQ(file->read_whole_line(text), ReadResult::ok);
    // A whole-line read returns the comma as text, where the value read before took the same line
    // as empty.
    EXPECT_EQ(text.trimmed(), ",e");
    EXPECT_EQ(file->line_number(), 7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(file->step_back_line(), ReadResult::ok);
    EXPECT_EQ(file->line_number(), 1);
    ASSERT_EQ(file->read_whole_line(text), ReadResult::ok);
    EXPECT_EQ(text.trimmed(), "a x");
    EXPECT_EQ(file->line_number(), 2);
  }
}

TEST(LineNumberTest, WholeLinesAfterTheLastLineEnd) {
  FileOver file("x\r\ny\r\n");
  EXPECT_EQ(ReadRest(*file).size(), 2u);
  // After the line end of the last line: one more than the lines.
  EXPECT_EQ(file->line_number(), 3);
  EXPECT_EQ(file->step_back_line(), ReadResult::ok);
  EXPECT_EQ(file->step_back_line(), ReadResult::ok);
  EXPECT_EQ(file->line_number(), 2);
}

// ---------------------------------------------------------------------------
// step_back_line

std::vector<std::string> NumberedLines(int count) {
  // Every line holds a blank, so a text value read takes just "line" and passes over the number.
  // One value per line is what AfterTextValuesMetTheEnd counts.
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

std::string Join(const std::vector<std::string>& lines, std::string_view eol, bool final_eol) {
  std::string text = test::JoinLines(lines, eol);
  // Relies on JoinLines ending the last line with `eol` as well, and needs a text at least that
  // long: a smaller size would wrap around, being unsigned.
  if (!final_eol) text.resize(text.size() - eol.size());
  return text;
}

// Steps back `steps` times and reads `reads` whole lines (trimmed).
std::vector<std::string> StepBackAndRead(InputFile& file, int steps, int reads) {
  for (int i = 0; i < steps; ++i) EXPECT_EQ(file.step_back_line(), ReadResult::ok);
  std::vector<std::string> lines;
  LineText text;
  for (int i = 0; i < reads; ++i) {
    // Stops early without a failure of its own; the shorter list then shows in the caller's
    // comparison. Tests use this by asking for more lines than remain.
    if (file.read_whole_line(text) != ReadResult::ok) break;
    lines.emplace_back(text.trimmed());
  }
  return lines;
}

// `from` counts from zero and must not exceed the number of lines: 6 starts at the seventh.
std::vector<std::string> Slice(const std::vector<std::string>& lines, std::size_t from) {
  return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
}

struct LineEndCase {
  std::string name;
  std::string eol;
  bool final_eol;
};

class StepBackTest : public ::testing::TestWithParam<LineEndCase> {};

// After the end, 25 steps move back 24 lines, because the first one just clears the flag. With 30
// lines that leaves 6 before the position.
TEST_P(StepBackTest, TwentyFiveStepsAfterTheEndGiveTheLast24Lines) {
  const LineEndCase& c = GetParam();
  const std::vector<std::string> lines = NumberedLines(30);
  FileOver file(Join(lines, c.eol, c.final_eol));
  EXPECT_EQ(ReadRest(*file).size(), 30u);
  EXPECT_EQ(StepBackAndRead(*file, 25, 24), Slice(lines, 6));  // lines 7 to 30
  LineText text;
  EXPECT_EQ(file->read_whole_line(text), ReadResult::end);
}

TEST_P(StepBackTest, AfterTextValuesMetTheEnd) {
  // The header pass reads values, not whole lines, up to the end.
  const LineEndCase& c = GetParam();
  const std::vector<std::string> lines = NumberedLines(30);
  FileOver file(Join(lines, c.eol, c.final_eol));
  bool empty = false;
  // Counts the reads before the one that meets the end. That last read must set the flag just as a
  // whole-line read does, or the 25 steps below would go back one line too far.
  int values = 0;
  while (file->read_text_value(nullptr, &empty) == ReadResult::ok) ++values;
  EXPECT_EQ(values, 30);
  EXPECT_EQ(StepBackAndRead(*file, 25, 24), Slice(lines, 6));
}

TEST_P(StepBackTest, ShortFileIsReadFromItsStart) {
  const LineEndCase& c = GetParam();
  const std::vector<std::string> lines = NumberedLines(10);
  FileOver file(Join(lines, c.eol, c.final_eol));
  ReadRest(*file);
  // One step clears the flag, ten reach the first line and the remaining 14 do nothing. Of the 24
  // reads asked for, ten succeed.
  EXPECT_EQ(StepBackAndRead(*file, 25, 24), lines);
}

TEST_P(StepBackTest, EmptyLinesCount) {
  const LineEndCase& c = GetParam();
  const std::vector<std::string> lines = {"1", "", "3", ""};
  // The last line end is kept whatever the case says, since an empty last line exists only through
  // it: without it the file would have three lines.
  FileOver file(Join(lines, c.eol, true));
  ReadRest(*file);
  // n + 1 steps after the end: the start of the n-th last line.
  EXPECT_EQ(StepBackAndRead(*file, 4, 5), Slice(lines, 1));
}

TEST_P(StepBackTest, StraddlingTheBufferBoundary) {
  // 101-byte lines: the 64 KiB mark falls inside one of the last 24 lines.
  const LineEndCase& c = GetParam();
  std::vector<std::string> lines;
  for (int i = 1; i <= 661; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    // Takes the line end off the length, so a line fills 101 bytes with either kind of line end.
    line.resize(101 - c.eol.size(), '.');
    lines.push_back(line);
  }
  ASSERT_GT(lines.size() * 101, InputFile::kBufferSize);
  ASSERT_LT((lines.size() - 24) * 101, InputFile::kBufferSize);
  FileOver file(Join(lines, c.eol, c.final_eol));
  EXPECT_EQ(ReadRest(*file).size(), lines.size());
  EXPECT_EQ(StepBackAndRead(*file, 25, 24), Slice(lines, lines.size() - 24));
}

TEST_P(StepBackTest, LinesLongerThanTheBuffer) {
  // Line k holds 3000 * k characters; the last ones span several windows.
  const LineEndCase& c = GetParam();
  std::vector<std::string> lines;
  std::vector<std::string> heads;
  for (int k = 1; k <= 30; ++k) {
    std::string line = "L";
    line += std::to_string(k);
    line += ':';
    // The fill letter changes from line to line, so text taken from the wrong line cannot pass for
    // the right one. From k = 22 on, a line of 66000 characters or more is longer than the whole
    // buffer, and one step back has to search through more than one window for its start.
    line.resize(static_cast<std::size_t>(3000 * k), static_cast<char>('a' + k % 26));
    lines.push_back(line);
    // A whole-line read keeps 1024 characters, so the comparison is made with the heads.
    heads.push_back(line.substr(0, 1024));
  }
  FileOver file(Join(lines, c.eol, c.final_eol));
  ReadRest(*file);
  EXPECT_EQ(StepBackAndRead(*file, 25, 24), Slice(heads, 6));
}

// Runs every StepBackTest above with four kinds of ending. Without a final line end the file stops
// right behind the text of its last line, and a step back must still count that text as a line.
INSTANTIATE_TEST_SUITE_P(LineEnds, StepBackTest,
                         ::testing::Values(LineEndCase{"Lf", "\n", true},
                                           LineEndCase{"CrLf", "\r\n", true},
                                           LineEndCase{"LfNoFinalLineEnd", "\n", false},
                                           LineEndCase{"CrLfNoFinalLineEnd", "\r\n", false}),
                         test::CaseName());

TEST(StepBackLineTest, AtTheFirstLineDoesNothing) {
  FileOver file("first\nsecond\n");
  EXPECT_EQ(file->step_back_line(), ReadResult::ok);
  EXPECT_EQ(file->step_back_line(), ReadResult::ok);
  EXPECT_EQ(StepBackAndRead(*file, 0, 1), std::vector<std::string>{"first"});
  // From the start of the second line one step goes back to the first.
  EXPECT_EQ(StepBackAndRead(*file, 1, 2), (std::vector<std::string>{"first", "second"}));
}

TEST(StepBackLineTest, EmptyFile) {
  FileOver file("");
  EXPECT_TRUE(ReadRest(*file).empty());
  // After the flag is cleared, 24 steps at the start of the file change nothing, and the first
  // read meets the end again.
  EXPECT_TRUE(StepBackAndRead(*file, 25, 24).empty());
}

TEST(StepBackLineTest, ByteOrderMarkIsNoPartOfTheFirstLine) {
  // Stepping back stops where the first line starts, after the mark.
  for (const std::string eol : {"\r\n", "\n"}) {
    const std::vector<std::string> lines = NumberedLines(10);
    FileOver file("\xEF\xBB\xBF" + Join(lines, eol, true));
    EXPECT_EQ(ReadRest(*file).size(), 10u);
    EXPECT_EQ(StepBackAndRead(*file, 25, 24), lines);
  }
  // A file of the mark alone is as an empty one.
  FileOver mark_only("\xEF\xBB\xBF");
  EXPECT_TRUE(ReadRest(*mark_only).empty());
  EXPECT_TRUE(StepBackAndRead(*mark_only, 25, 24).empty());
  EXPECT_EQ(mark_only->line_number(), 1);
}

TEST(StepBackLineTest, FirstStepAfterTheEndOnlyClearsTheFlag) {
  FileOver file("a\nb\n");
  ReadRest(*file);
  ASSERT_TRUE(file->at_end_of_file());
  EXPECT_EQ(file->step_back_line(), ReadResult::ok);
  EXPECT_FALSE(file->at_end_of_file());
  LineText text;
  EXPECT_EQ(file->read_whole_line(text), ReadResult::end);  // still after the last line
  // The read above has set the flag again, so the first of these two steps clears it and the
  // second reaches "b". The second read meets the end, which leaves one line in the list.
  EXPECT_EQ(StepBackAndRead(*file, 2, 2), std::vector<std::string>{"b"});
}

// The count of bytes read (/proc/self/io) is Linux's only.
#ifndef _WIN32
// Bytes the process has read from files so far, or -1 where the system does
// not say.
long long BytesReadSoFar() {
  // Opened anew on each call to get current numbers. "rchar:" counts the bytes handed over by read
  // calls even when the system had them cached, so repeated reading shows up regardless of the
  // disk cache. If the file cannot be opened, the loop body never runs and the result is -1.
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

TEST(StepBackLineTest, StepsBackWithoutReReadingTheFile) {
  if (BytesReadSoFar() < 0) GTEST_SKIP() << "/proc/self/io is not available";
  std::vector<std::string> lines;
  for (int i = 1; i <= 20000; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    // 98 characters and two for the line end make 100 bytes, so 20000 lines give exactly the
    // 2,000,000 bytes tested for below.
    line.resize(98, '.');
    lines.push_back(line);
  }
  FileOver file(Join(lines, "\r\n", true));  // 2 MB
  // Taken after the file is written and opened, so the difference covers the reading pass and the
  // small cost of the measurement itself.
  const long long before = BytesReadSoFar();
  EXPECT_EQ(ReadRest(*file).size(), lines.size());
  const long long forward = BytesReadSoFar() - before;
  // The measure works: the first pass read the whole file.
  ASSERT_GE(forward, 2'000'000);

  const long long start = BytesReadSoFar();
  EXPECT_EQ(StepBackAndRead(*file, 25, 24), Slice(lines, lines.size() - 24));
  const long long back = BytesReadSoFar() - start;
  // A window or two of the buffer, not the file again.
  EXPECT_LE(back, static_cast<long long>(3 * InputFile::kBufferSize)) << back << " bytes read";
}

#endif  // _WIN32

TEST(InputFileTest, OpenFailuresNameTheFile) {
  ScopedTempDir dir;
  // Uses InputFile directly, as FileOver would throw on the failures wanted here. The same object
  // takes both attempts, so a failed open must leave it fit for another.
  InputFile file(SystemFileSystem());
  Status s = file.open_existing(dir.file("gone.txt"), "gone.txt");
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "gone.txt");
  EXPECT_NE(s.what().find("cannot open for reading"), std::string::npos) << s.what();

  // Some systems let a directory be opened for reading and fail at the first read, so
  // open_existing has to turn it down itself.
  std::filesystem::create_directory(dir.file("dir.txt"));
  s = file.open_existing(dir.file("dir.txt"), "dir.txt");
  ASSERT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "dir.txt");
  EXPECT_FALSE(file.is_open());
}

// A device that fails every read (/proc/self/mem) exists on POSIX only.
#ifndef _WIN32
// Reading the process's own memory at offset 0 fails with an I/O error: a
// device that fails on every read.
TEST(InputFileTest, DeviceFailureIsAnErrorThatNamesTheFile) {
  InputFile file(SystemFileSystem());
  // The display name differs from the path on purpose: the checks below show that a failure
  // reports the display name.
  if (!file.open_existing("/proc/self/mem", "LCD_93822_201201.txt").ok()) {
    GTEST_SKIP() << "no /proc/self/mem to fail reads";
  }
  LineText text("kept");
  EXPECT_EQ(file.read_whole_line(text), ReadResult::error);
  EXPECT_TRUE(file.failure().io_error());
  EXPECT_EQ(file.failure().file(), "LCD_93822_201201.txt");
  EXPECT_NE(file.failure().what().find("read failed"), std::string::npos) << file.failure().what();
  EXPECT_EQ(text.trimmed(), "kept");
  // A failed read must not look like the end of the file, or a caller would take a broken device
  // for a complete file.
  EXPECT_FALSE(file.at_end_of_file());
  bool empty = false;
  EXPECT_EQ(file.read_text_value(&text, &empty), ReadResult::error);
}

#endif  // _WIN32

}  // namespace
}  // namespace kestrin
