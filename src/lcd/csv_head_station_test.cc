// The station of an LCD CSV file told from the start of the file, which
// groups the files of an area run by station before any is read.
#include <gtest/gtest.h>

#include <string>

#include "lcd/csv_input_kind.h"

namespace kestrin {
namespace {

TEST(CsvHeadStationTest, TakesTheFirstRowsStation) {
  struct Case {
    const char* name;
    std::string head;
    std::string station;
  };
  const Case cases[] = {
      {"FirstVersion", "STATION,DATE,REPORT_TYPE\n72219013874,2020-01-01T00:52:00,FM-15\n",
       "72219013874"},
      {"QuotedWithCommasBefore",
       "\"NAME\",\"STATION\",\"DATE\"\r\n\"LINCOLN AIRPORT, NE US\",\"USW00014939\",\"2023\"\r\n",
       "USW00014939"},
      {"OlderLayout", "STATION,STATION_NAME\nWBAN:26442,VALDEZ\n", "WBAN:26442"},
      {"ByteOrderMarkAndBlanks", "\xEF\xBB\xBFSTATION ,DATE\n\n 72219013874 ,2020\n",
       "72219013874"},
      // The first column of the name counts, as for the reader.
      {"RepeatedName", "STATION,STATION\nA,B\n", "A"},
      {"NoStationColumn", "DATE,REPORT_TYPE\n2020,FM-15\n", ""},
      {"HeaderOnly", "STATION,DATE\n", ""},
      {"RowCutShort", "STATION,DATE\n72219013874,2020-01", ""},
      {"QuoteNotClosed", "STATION,DATE\n\"7221,2020\n", ""},
      {"Empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvHeadStation(c.head), c.station) << c.name;
  }
}

}  // namespace
}  // namespace kestrin
