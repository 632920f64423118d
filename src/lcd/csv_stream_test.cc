/*
 * Checks CsvStream against real files in temporary directories, from record splitting to quoting,
 * line counts, long fields, buffer refills and failures. ReadAll gathers whole files into records
 * for the tests that compare contents; the tests that look at truncation or line numbers call
 * read_field themselves.
 */
#include "lcd/csv_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using test::ScopedTempDir;
using test::WriteFileBytes;
using Records = std::vector<std::vector<std::string>>;

// Every record of `bytes`, read field by field; `result` is the read that
// ended the loop.
Records ReadAll(std::string_view bytes, ReadResult* result = nullptr, CsvStream* stream = nullptr) {
  // The caller may pass its own stream to look at its flags after the loop; otherwise a local one
  // is used.
  ScopedTempDir dir;
  WriteFileBytes(dir.path() / "in.csv", bytes);
  CsvStream own(SystemFileSystem());
  CsvStream& in = stream != nullptr ? *stream : own;
  EXPECT_TRUE(in.open_existing(dir.file("in.csv"), "in.csv").ok());
  Records records;
  // Starts as true so that the first field opens a record before records.back() is used. An empty
  // file runs no turn of the loop and gives no records.
  bool new_record = true;
  CsvField field;
  ReadResult r;
  while ((r = in.read_field(&field)) == ReadResult::ok) {
    if (new_record) records.emplace_back();
    // Copies the text, since the view in `field` is valid just until the next read.
    records.back().emplace_back(field.text);
    new_record = field.ends_record;
  }
  if (result != nullptr) *result = r;
  // The file goes with its directory (Windows removes no directory that
  // holds an open file); what the stream learnt stays.
  in.close_file();
  return records;
}

TEST(CsvStreamTest, ReadsRecordsAsRfc4180Says) {
  struct Case {
    std::string name;
    std::string bytes;
    Records records;
  };
  const Case cases[] = {
      {"LF", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"lone CR", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"no line end at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"empty file", "", {}},
      {"empty fields", ",x,,\n", {{"", "x", "", ""}}},
      {"trailing comma at the end of the file", "a,", {{"a", ""}}},
      {"empty line is one empty field", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"quoted comma", "\"LINCOLN AIRPORT, NE US\",7\n", {{"LINCOLN AIRPORT, NE US", "7"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}},
      {"empty quoted field", "\"\",x\n", {{"", "x"}}},
      {"line ends inside quotes", "\"a\nb\r\nc\",d\r\ne\n", {{"a\nb\r\nc", "d"}, {"e"}}},
      {"quote inside an unquoted field", "5\"3,x\n", {{"5\"3", "x"}}},
      {"text after a closing quote", "\"ab\"cd,x\n", {{"abcd", "x"}}},
      {"padding kept", "SOD  , a \n", {{"SOD  ", " a "}}},
      {"byte order mark", "\xEF\xBB\xBFSTATION,DATE\n", {{"STATION", "DATE"}}},
  };
  for (const Case& c : cases) {
    ReadResult end = ReadResult::ok;
    EXPECT_EQ(ReadAll(c.bytes, &end), c.records) << c.name;
    // Without this check, a stream that gave the right records and then an error would pass.
    EXPECT_EQ(end, ReadResult::end) << c.name;
  }
}

TEST(CsvStreamTest, RecordLineCountsLineEndsInsideQuotes) {
  ScopedTempDir dir;
  WriteFileBytes(dir.path() / "in.csv", "h\r\n\"a\nb\"\r\nc\rd\n");
  CsvStream in(SystemFileSystem());
  ASSERT_TRUE(in.open_existing(dir.file("in.csv"), "in.csv").ok());
  CsvField field;
  std::vector<std::int64_t> lines;
  while (in.read_field(&field) == ReadResult::ok) lines.push_back(in.record_line());
  EXPECT_EQ(lines, (std::vector<std::int64_t>{1, 2, 4, 5}));
}

TEST(CsvStreamTest, LongFieldKeepsItsStartAndTheRestIsPassedOver) {
  // A field of a megabyte, quoted and full of commas and line ends, between
  // two short ones: the fields after it are read as they are.
  std::string huge = "\"";
  // The first turn adds x, a comma, a line end and a doubled mark, and the next six add abcdefgh.
  // The loop stops past 1048576 bytes, far more than kBufferSize, so the field spans many refills.
  for (int i = 0; huge.size() < (1u << 20); ++i) huge += i % 7 == 0 ? "x,\n\"\"" : "abcdefgh";
  huge += "\"";
  const std::string bytes = "first," + huge + ",last\nnext\n";
  ScopedTempDir dir;
  WriteFileBytes(dir.path() / "in.csv", bytes);
  CsvStream in(SystemFileSystem());
  ASSERT_TRUE(in.open_existing(dir.file("in.csv"), "in.csv").ok());
  CsvField field;
  // The reads are asserted, because the expectations after a failed one would look at a stale
  // field.
  ASSERT_EQ(in.read_field(&field), ReadResult::ok);
  EXPECT_EQ(field.text, "first");
  EXPECT_FALSE(field.truncated);
  ASSERT_EQ(in.read_field(&field), ReadResult::ok);
  EXPECT_TRUE(field.truncated);
  ASSERT_EQ(field.text.size(), CsvStream::kFieldCapacity);
  // The five raw characters of the first turn become four, as the doubled mark counts once; with
  // the eight letters after them that makes 12.
  EXPECT_EQ(field.text.substr(0, 12), "x,\n\"abcdefgh");
  ASSERT_EQ(in.read_field(&field), ReadResult::ok);
  EXPECT_EQ(field.text, "last");
  EXPECT_TRUE(field.ends_record);
  ASSERT_EQ(in.read_field(&field), ReadResult::ok);
  EXPECT_EQ(field.text, "next");
  EXPECT_EQ(in.read_field(&field), ReadResult::end);
}

TEST(CsvStreamTest, FieldsAcrossTheBufferBoundary) {
  // Quoted fields, doubled quotes and CR LF pairs land on every position
  // around the end of the first buffer load.
  std::string bytes;
  Records expected;
  // Runs at least 64 bytes past kBufferSize, so data remains after the first load. A row takes 14
  // bytes plus twice the digits of its number: 16 for row 0, 22 for row 1000.
  while (bytes.size() < CsvStream::kBufferSize + 64) {
    // Numbering the rows makes a lost or repeated row show up in the comparison.
    const std::string n = std::to_string(expected.size());
    bytes += "\"q,\"\"" + n + "\",plain" + n + "\r\n";
    expected.push_back({"q,\"" + n, "plain" + n});
  }
  EXPECT_EQ(ReadAll(bytes), expected);
}

TEST(CsvStreamTest, QuoteStillOpenAtTheEndIsAnError) {
  CsvStream in(SystemFileSystem());
  ReadResult end = ReadResult::ok;
  const Records records = ReadAll("a,b\nc,\"d,e\nf\n", &end, &in);
  // The c is kept because its comma ended it; the unfinished field after it is not added, as the
  // loop stops on the error.
  EXPECT_EQ(records, (Records{{"a", "b"}, {"c"}}));
  EXPECT_EQ(end, ReadResult::error);
  EXPECT_TRUE(in.unclosed_quote());
  EXPECT_TRUE(in.failure().ok());
  // The line where the broken record starts, not the one where the file ran out.
  EXPECT_EQ(in.record_line(), 2);
}

TEST(CsvStreamTest, OpenFailuresNameTheFile) {
  ScopedTempDir dir;
  CsvStream in(SystemFileSystem());
  Status s = in.open_existing(dir.file("none.csv"), "none.csv");
  EXPECT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "none.csv");
  // The same stream is used again after a failed open. A directory must be refused here, not at
  // the first read.
  s = in.open_existing(dir.text(), "the directory");
  EXPECT_TRUE(s.io_error());
  EXPECT_EQ(s.what(), "cannot open for reading: is a directory");
}

}  // namespace
}  // namespace kestrin
