/*
 * Checks the table from single rows up to the whole file. The parameterized cases pin the text of
 * one row, including rounding and numbers wider than their field. The later tests fill one month
 * through the Hours helper and check that the other months stay zero, first in memory and then
 * byte for byte in a written file.
 */
#include "moves/month_hour_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "test_util.h"

namespace kestrin {
namespace {

using test::ReadFileBytes;
using test::ScopedTempDir;
using test::SplitLines;

struct RowCase {
  MonthHourRow row;
  std::string line;
};

class MovesCsvRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(MovesCsvRowTest, Layout) {
  char buffer[kMovesRowMax];
  EXPECT_EQ(FormatMovesCsvRow(GetParam().row, buffer), GetParam().line);
}

// 66.5 and 67.5 are exact in a float, so their results, 66 and 68, show that a tie goes to the
// even neighbour. The -0.04 case shows that a value rounding to zero loses its minus sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovesCsvRowTest,
    ::testing::Values(RowCase{{1, 261620, 1, 52.3f, 67.0f}, "01, 261620,01,52.3, 67."},
                      RowCase{{7, 261620, 14, 5.0f, 100.0f}, "07, 261620,14, 5.0,100."},
                      RowCase{{12, 261620, 24, -4.6f, 8.0f}, "12, 261620,24,-4.6,  8."},
                      RowCase{{0, 261620, 0, 0.0f, 0.0f}, "00, 261620,00, 0.0,  0."},
                      RowCase{{0, 0, 0, 0.0f, 0.0f}, "00, 000000,00, 0.0,  0."},
                      RowCase{{2, 10010, 0, 99.9f, 66.5f}, "02, 010010,00,99.9, 66."},
                      RowCase{{2, 565000, 23, -9.9f, 67.5f}, "02, 565000,23,-9.9, 68."},
                      RowCase{{4, 191530, 6, -0.04f, 0.3f}, "04, 191530,06, 0.0,  0."},
                      // Numbers wider than their field are written in full.
                      RowCase{{3, 261620, 15, 100.2f, 31.0f}, "03, 261620,15,100.2, 31."},
                      RowCase{{7, 261620, 15, 104.3f, 22.0f}, "07, 261620,15,104.3, 22."},
                      RowCase{{1, 261620, 4, -15.2f, 71.0f}, "01, 261620,04,-15.2, 71."},
                      RowCase{{1, 261620, 5, -10.0f, 1000.0f}, "01, 261620,05,-10.0,1000."},
                      RowCase{{1, 261620, -1, 20.0f, 50.0f}, "01, 261620,-01,20.0, 50."},
                      RowCase{{1, 261620, 100, 20.0f, 50.0f}, "01, 261620,100,20.0, 50."}));

// The 24 hours of a month, each at its place: hour h in entry h.
MonthValues Hours(float base) {
  MonthValues values;
  for (int h = 0; h < 24; ++h) {
    // Small whole numbers like these are exact in a float, so the tests can compare them with
    // EXPECT_EQ. Base 10 gives 10 to 33 degrees and 40 to 63 % humidity.
    values[static_cast<std::size_t>(h)] = {h + 1, base + static_cast<float>(h),
                                           40.0f + static_cast<float>(h)};
  }
  return values;
}

TEST(MonthHourTableTest, SetZoneAndFillMonth) {
  auto table = std::make_unique<MonthHourTable>();
  SetZone(*table, 191530);
  FillMonth(*table, 3, Hours(10.0f));
  for (int m = 1; m <= 12; ++m) {
    for (int h = 1; h <= 24; ++h) {
      const MonthHourRow& row = table->row(m, h);
      EXPECT_EQ(row.zone_id, 191530);
      if (m == 3) {
        EXPECT_EQ(row.month_id, 3);
        EXPECT_EQ(row.hour_id, h);
        EXPECT_EQ(row.temperature, 10.0f + static_cast<float>(h - 1));
        EXPECT_EQ(row.rel_humidity, 40.0f + static_cast<float>(h - 1));
      } else {
        EXPECT_EQ(row.month_id, 0);
        EXPECT_EQ(row.hour_id, 0);
        EXPECT_EQ(row.temperature, 0.0f);
        EXPECT_EQ(row.rel_humidity, 0.0f);
      }
    }
  }
  // A later fill of the same month replaces all 24 rows; the zone stays.
  FillMonth(*table, 3, Hours(50.0f));
  EXPECT_EQ(table->row(3, 1).temperature, 50.0f);
  // Hour 24 is entry 23, so 50 + 23.
  EXPECT_EQ(table->row(3, 24).temperature, 73.0f);
  EXPECT_EQ(table->row(3, 24).zone_id, 191530);
  // The last zone set wins.
  SetZone(*table, 10010);
  EXPECT_EQ(table->row(12, 24).zone_id, 10010);
}

TEST(MonthHourTableTest, WriteCsvGivesHeaderAnd288RowsInMonthHourOrder) {
  auto table = std::make_unique<MonthHourTable>();
  SetZone(*table, 261620);
  FillMonth(*table, 2, Hours(10.0f));
  ScopedTempDir dir;
  OutputFile out(SystemFileSystem());
  ASSERT_TRUE(out.open_for_writing(dir.file("out"), "out", OutputFile::Flush::kWhenFull).ok());
  ASSERT_TRUE(WriteCsv(*table, out).ok());
  // Closed before the file is read back, so that nothing written is still waiting in a buffer.
  ASSERT_TRUE(out.close_file().ok());

  // The leading blank is not part of kMovesCsvHeader; it is added when the header is written.
  std::string want = " monthID, zoneID, hourID, temperature, relHumidity\r\n";
  // January was never filled, yet its rows carry the zone, because SetZone reaches all rows.
  for (int h = 1; h <= 24; ++h) want += "00, 261620,00, 0.0,  0.\r\n";
  for (int h = 0; h < 24; ++h) {
    char row[40];
    // Plain %d is enough, since each temperature and humidity here is a whole number of two
    // digits.
    std::snprintf(row, sizeof row, "02, 261620,%02d,%d.0, %d.\r\n", h + 1, 10 + h, 40 + h);
    want += row;
  }
  // March to December, unfilled like January.
  for (int i = 0; i < 10 * 24; ++i) want += "00, 261620,00, 0.0,  0.\r\n";
  const std::string got = ReadFileBytes(dir.file("out"));
  EXPECT_EQ(got, want);
  // One header and 12 * 24 rows. The header's 50 characters are its 49 plus the leading blank,
  // with the line end not counted.
  EXPECT_EQ(SplitLines(got).size(), 289u);
  EXPECT_EQ(SplitLines(got)[0].size(), 50u);
}

}  // namespace
}  // namespace kestrin
