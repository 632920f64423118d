/*
 * Writes given bytes to a file in a temporary directory, reads them back through CsvStream and
 * compares fields, records, line numbers and the result that ended the loop. ReadAll takes a file
 * field by field, while ReadChosen reads only the header that way, then selects columns and reads
 * whole records by either of the two record methods. The tests built on ReadChosen hold both
 * methods to the same expected records, so a change to one must keep them in agreement. ShortReads
 * stands between the stream and the system's files to split the reads into small pieces.
 */
#include "text/csv_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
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
  ScopedTempDir dir;
  WriteFileBytes(dir.path() / "in.csv", bytes);
  CsvStream own(SystemFileSystem());
  CsvStream& in = stream != nullptr ? *stream : own;
  // This is EXPECT because gtest's ASSERT macros return without a value, which does not compile in
  // a function that returns records.
  EXPECT_TRUE(in.open_existing(dir.file("in.csv"), "in.csv").ok());
  Records records;
  // A record is added only when its first field arrives, so an empty file gives no records at all.
  // After an error in the middle of a record, the fields read before it remain as a shorter last
  // record.
  bool new_record = true;
  CsvField field;
  ReadResult r;
  while ((r = in.read_field(&field)) == ReadResult::ok) {
    if (new_record) records.emplace_back();
    records.back().emplace_back(field.text);
    new_record = field.ends_record;
  }
  // The loop ends on the end of the file and on an error alike; only this value tells the caller
  // which it was.
  if (result != nullptr) *result = r;
  // The file goes with its directory (Windows removes no directory that
  // holds an open file); what the stream learnt stays.
  in.close_file();
  return records;
}

TEST(CsvStreamTest, TrimmedFieldDropsSpacesAndTabsAtBothEnds) {
  // The case with a NUL byte gives its lengths explicitly, since a view made from the bare literal
  // would stop at the NUL. It shows that NUL is kept as text, while the space after it is dropped.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {" \t ", ""},
      {"FM-15", "FM-15"},
      {" FM-15\t", "FM-15"},
      {"SOD  ", "SOD"},
      {"\t40 s ", "40 s"},
      {std::string_view("a\0b ", 4), std::string_view("a\0b", 3)},
  };
  for (const auto& [field, want] : cases) EXPECT_EQ(trimmed_field(field), want) << field;
}

// Each case must end with ReadResult::end, so input such as text after a closing quote or a quote
// inside an unquoted field is accepted and not reported as an error.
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
    // Starts as a value that cannot end the loop, so the check below passes only if ReadAll has
    // stored its result.
    ReadResult end = ReadResult::ok;
    EXPECT_EQ(ReadAll(c.bytes, &end), c.records) << c.name;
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
  // The first piece is x, a comma, a line end and a doubled quote, which is read as one quote.
  // With the eight letters of the second piece this makes the twelve characters compared below.
  // Quotes are added only in pairs, so none of them closes the field early.
  for (int i = 0; huge.size() < (1u << 20); ++i) huge += i % 7 == 0 ? "x,\n\"\"" : "abcdefgh";
  huge += "\"";
  const std::string bytes = "first," + huge + ",last\nnext\n";
  ScopedTempDir dir;
  WriteFileBytes(dir.path() / "in.csv", bytes);
  CsvStream in(SystemFileSystem());
  ASSERT_TRUE(in.open_existing(dir.file("in.csv"), "in.csv").ok());
  CsvField field;
  ASSERT_EQ(in.read_field(&field), ReadResult::ok);
  EXPECT_EQ(field.text, "first");
  EXPECT_FALSE(field.truncated);
  ASSERT_EQ(in.read_field(&field), ReadResult::ok);
  EXPECT_TRUE(field.truncated);
  // The text is cut at exactly the capacity. The assertion stops the test here on a shorter text,
  // before substr is used on it.
  ASSERT_EQ(field.text.size(), CsvStream::kFieldCapacity);
  EXPECT_EQ(field.text.substr(0, 12), "x,\n\"abcdefgh");
  // Reading "last" next proves that the rest of the long field was consumed with its commas, line
  // ends and doubled quotes, and that none of them was taken for the end of a field or record.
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
  while (bytes.size() < CsvStream::kBufferSize + 64) {
    const std::string n = std::to_string(expected.size());
    // The record number is part of both fields, so a lost, repeated or shifted record shows up in
    // the comparison. Record 0 is written as "q,""0",plain0 and must come back as q,"0 and plain0.
    bytes += "\"q,\"\"" + n + "\",plain" + n + "\r\n";
    expected.push_back({"q,\"" + n, "plain" + n});
  }
  EXPECT_EQ(ReadAll(bytes), expected);
}

TEST(CsvStreamTest, QuoteStillOpenAtTheEndIsAnError) {
  CsvStream in(SystemFileSystem());
  ReadResult end = ReadResult::ok;
  // The quote opened before d never closes, so the rest of the file belongs to that field. The
  // field c was complete before it and is still delivered, which leaves a last record of one
  // field.
  const Records records = ReadAll("a,b\nc,\"d,e\nf\n", &end, &in);
  EXPECT_EQ(records, (Records{{"a", "b"}, {"c"}}));
  EXPECT_EQ(end, ReadResult::error);
  EXPECT_TRUE(in.unclosed_quote());
  // An unclosed quote is a fault of the text, not of reading the file: the result is an error
  // while failure() stays Ok. Callers need unclosed_quote() to tell the two apart. ReadAll has
  // closed the file by now, so these answers must outlast close_file.
  EXPECT_TRUE(in.failure().ok());
  // The line is the one on which the broken record starts, although the open field runs on past
  // it.
  EXPECT_EQ(in.record_line(), 2);
}

// A file system whose reads give at most `limit` bytes each, as a pipe or a
// network file may: every record then crosses the end of a window.
class ShortReads final : public FileSystemWrapper {
 public:
  // The limit must be at least 3 for a byte-order mark to be recognised, because FileWindow::open
  // asks for those three bytes in one read. A limit of 0 would make every read look like the end
  // of the file.
  explicit ShortReads(std::size_t limit) : FileSystemWrapper(SystemFileSystem()), limit_(limit) {}
  SystemError ReadAt(const FileHandle& file, std::int64_t offset, char* buffer, std::size_t size,
                     std::size_t* got) override {
    // Only the size is cut; the offset passes through unchanged. A reader therefore gets fewer
    // bytes than it asked for in the middle of the file and must not take that for its end.
    return target().ReadAt(file, offset, buffer, std::min(size, limit_), got);
  }

 private:
  std::size_t limit_;
};

// One record as read_record gives it: the chosen fields, "one empty field",
// and the line it starts on.
struct ChosenRecord {
  std::vector<std::string> fields;
  bool one_empty = false;
  std::int64_t line = 0;
  // Compares the line and the empty-field flag as well as the texts, so a record with the right
  // fields but the wrong starting line fails the test.
  bool operator==(const ChosenRecord&) const = default;
};
// gtest prints records with this operator when a comparison fails; the brackets make empty fields
// and outer blanks visible.
std::ostream& operator<<(std::ostream& out, const ChosenRecord& r) {
  out << "line " << r.line << (r.one_empty ? " (one empty field)" : "") << ":";
  for (const std::string& f : r.fields) out << " [" << f << "]";
  return out;
}

enum class Way { kRecord, kFieldByField };

// Every record of `bytes` after the first, read with `way` in the columns
// `columns`; the first is read field by field, as a header is.
std::vector<ChosenRecord> ReadChosen(std::string_view bytes, std::vector<std::int64_t> columns,
                                     Way way, FileSystem& fs, ReadResult* result,
                                     bool* unclosed = nullptr) {
  ScopedTempDir dir;
  WriteFileBytes(dir.path() / "in.csv", bytes);
  CsvStream in(fs);
  EXPECT_TRUE(in.open_existing(dir.file("in.csv"), "in.csv").ok());
  CsvField field;
  while (in.read_field(&field) == ReadResult::ok && !field.ends_record) {
  }
  in.select_columns(columns);
  std::vector<ChosenRecord> records;
  CsvRecord record;
  for (;;) {
    *result =
        way == Way::kRecord ? in.read_record(&record) : in.read_record_field_by_field(&record);
    if (*result != ReadResult::ok) break;
    ChosenRecord& r = records.emplace_back();
    // The fields come in the order of the chosen columns: entry k belongs to columns[k], whatever
    // its position in the file.
    for (std::size_t k = 0; k < columns.size(); ++k) {
      // Even an empty field is a view of something: readers copy from it.
      EXPECT_NE(record.fields[k].data(), nullptr);
      // Copied into a string, because the same CsvRecord is filled again by the next read.
      r.fields.emplace_back(record.fields[k]);
    }
    r.one_empty = record.one_empty_field;
    r.line = in.record_line();
  }
  // Asked before the file is closed, so this helper does not depend on what the stream keeps after
  // close_file.
  if (unclosed != nullptr) *unclosed = in.unclosed_quote();
  in.close_file();
  return records;
}

TEST(CsvStreamTest, RecordsGiveTheChosenColumns) {
  struct Case {
    std::string name;
    std::string bytes;  // after a header line
    std::vector<std::int64_t> columns;
    std::vector<ChosenRecord> records;
  };
  // The first ten columns take two bytes each with their commas and the later ones three. Column 3
  // thus starts at byte 6 of the record, column 17 at byte 41 and column 20 at byte 50, which
  // spreads the chosen fields over several blocks of sixteen bytes.
  const std::string more_columns = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\n";
  const Case cases[] = {
      {"LF", "a,b,c\nd,e,f\n", {0, 2}, {{{"a", "c"}, false, 2}, {{"d", "f"}, false, 3}}},
      {"CR LF", "a,b,c\r\nd,e,f\r\n", {1}, {{{"b"}, false, 2}, {{"e"}, false, 3}}},
      {"lone CR", "a,b\rc,d\r", {1}, {{{"b"}, false, 2}, {{"d"}, false, 3}}},
      {"no line end at the end",
       "a,b\nc,d",
       {0, 1},
       {{{"a", "b"}, false, 2}, {{"c", "d"}, false, 3}}},
      {"CR at the very end", "a,b\r", {1}, {{{"b"}, false, 2}}},
      {"short record", "a\nb,c,d\n", {1, 2}, {{{"", ""}, false, 2}, {{"c", "d"}, false, 3}}},
      {"empty line and \"\" alone",
       "\n\"\"\n,\n",
       {0},
       {{{""}, true, 2}, {{""}, true, 3}, {{""}, false, 4}}},
      {"chosen past the sixteenth byte",
       more_columns,
       {3, 17, 20},
       {{{"3", "17", "20"}, false, 2}}},
      {"first chosen starts a block",
       "0123456789abcdef,x\n",
       {0, 1},
       {{{"0123456789abcdef", "x"}, false, 2}}},
      {"last field chosen", "a,b,c\r\n", {2}, {{{"c"}, false, 2}}},
      {"none chosen", "a,b\nc\n", {}, {{{}, false, 2}, {{}, false, 3}}},
      {"quoted chosen field", "\"x,\"\"y\"\"\",b\n", {0, 1}, {{{"x,\"y\"", "b"}, false, 2}}},
      {"quote after the last chosen field",
       "a,b,\"c\nd\",e\nf\n",
       {0},
       {{{"a"}, false, 2}, {{"f"}, false, 4}}},
      {"quoted field before the chosen ones",
       "1,\"LINCOLN, NE US\",FM-15\r\n",
       {0, 2},
       {{{"1", "FM-15"}, false, 2}}},
      {"quoted field chosen, CR LF after it",
       "1,\"LINCOLN, NE US\"\r\n2,\"\"\n",
       {1},
       {{{"LINCOLN, NE US"}, false, 2}, {{""}, false, 3}}},
      {"text after a closing quote", "\"ab\"cd,x\n", {0, 1}, {{{"abcd", "x"}, false, 2}}},
      {"quote inside an unquoted field", "5\"3,x\n", {0, 1}, {{{"5\"3", "x"}, false, 2}}},
      {"blanks kept", " a , b \n", {0, 1}, {{{" a ", " b "}, false, 2}}},
  };
  for (const Case& c : cases) {
    for (const Way way : {Way::kRecord, Way::kFieldByField}) {
      ReadResult end = ReadResult::ok;
      EXPECT_EQ(ReadChosen("h\n" + c.bytes, c.columns, way, SystemFileSystem(), &end), c.records)
          << c.name << (way == Way::kRecord ? "" : " (field by field)");
      EXPECT_EQ(end, ReadResult::end) << c.name;
    }
  }
}

TEST(CsvStreamTest, RecordsKeepTheStartOfALongField) {
  // Forty characters more than a field can hold; the field after it must still be found in its own
  // column.
  const std::string long_field(CsvStream::kFieldCapacity + 40, 'x');
  for (const Way way : {Way::kRecord, Way::kFieldByField}) {
    ReadResult end = ReadResult::ok;
    const auto records =
        ReadChosen("h\r\n" + long_field + ",b\r\n", {0, 1}, way, SystemFileSystem(), &end);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].fields[0], long_field.substr(0, CsvStream::kFieldCapacity));
    EXPECT_EQ(records[0].fields[1], "b");
  }
}

TEST(CsvStreamTest, RecordsEndAtAnUnclosedQuote) {
  for (const Way way : {Way::kRecord, Way::kFieldByField}) {
    ReadResult end = ReadResult::ok;
    bool unclosed = false;
    const auto records =
        ReadChosen("h\na,b\nc,\"d\n", {1}, way, SystemFileSystem(), &end, &unclosed);
    // The broken record is not delivered at all, unlike in field-by-field reading, where its
    // complete fields come out before the error.
    EXPECT_EQ(records, (std::vector<ChosenRecord>{{{"b"}, false, 2}}));
    EXPECT_EQ(end, ReadResult::error);
    EXPECT_TRUE(unclosed);
  }
}

TEST(CsvStreamTest, RecordsAcrossWindowEndsAndShortReads) {
  // Records of every length around the window's end, some quoted, with all
  // three line ends, through whole and through short reads.
  std::string bytes = "\xEF\xBB\xBFh\r\n";
  std::vector<ChosenRecord> expected;
  const char* const line_ends[] = {"\r\n", "\n", "\r"};
  for (std::int64_t n = 0; bytes.size() < CsvStream::kBufferSize * 2 + 300; ++n) {
    const std::string id = std::to_string(n);
    // The lengths 0 to 36 repeat and appear twice in each record, so record and field ends keep
    // shifting against the window's end.
    const std::string pad(static_cast<std::size_t>(n % 37), 'p');
    const bool quoted = n % 11 == 0;
    bytes += id + "," + pad + ",";
    bytes += quoted ? "\"t,\r\n" + id + "\"" : "t" + id;
    // A lone CR is followed by the digit that starts the next record, never by LF, so it cannot be
    // mistaken for half of a CR LF.
    bytes += ",x" + pad + ",y" + line_ends[n % 3];
    expected.push_back(
        {{id, (quoted ? "t,\r\n" : "t") + id, "y"},
         false,
         static_cast<std::int64_t>(expected.size() + 2) + (n == 0 ? 0 : (n - 1) / 11 + 1)});
  }
  // Every record is longer than 7 bytes, so with the smallest limit none arrives in a single read.
  for (const std::size_t limit : {CsvStream::kBufferSize, std::size_t{1000}, std::size_t{7}}) {
    ShortReads fs(limit);
    for (const Way way : {Way::kRecord, Way::kFieldByField}) {
      ReadResult end = ReadResult::ok;
      EXPECT_EQ(ReadChosen(bytes, {0, 2, 4}, way, fs, &end), expected) << limit;
      EXPECT_EQ(end, ReadResult::end);
    }
  }
}

TEST(CsvStreamTest, OpenFailuresNameTheFile) {
  ScopedTempDir dir;
  CsvStream in(SystemFileSystem());
  Status s = in.open_existing(dir.file("none.csv"), "none.csv");
  EXPECT_TRUE(s.io_error());
  EXPECT_EQ(s.file(), "none.csv");
  s = in.open_existing(dir.text(), "the directory");
  EXPECT_TRUE(s.io_error());
  // The whole message can be compared because the text for a directory is fixed. Other open
  // failures end with the system's own wording, so the missing file is checked only by kind and
  // name.
  EXPECT_EQ(s.what(), "cannot open for reading: is a directory");
}

}  // namespace
}  // namespace kestrin
