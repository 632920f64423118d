// The words for the months a CSV run left out and the values it filled from
// the neighbouring hours: the parts of the summary line, and the records of
// the run log.
#pragma once

#include <string>

#include "lcd/month_judge.h"
#include "moves/month_outcome.h"
#include "text/output_file.h"
#include "text/status.h"

namespace kestrin {

/// Why `outcome` (of `month`, 1 to 12) was left out, for the summary line:
/// - kNoData: "03: no reports";
/// - kShort: "02: hours 05-06 on 0, hour 18 humidity on 21 of 29 days (22
///   needed)": each run of consecutive hours that fall short in the same
///   values, with the range of the short values' day counts; the value is
///   named where only one of the two falls short. Where a --fill-gaps
///   setting would write the month, the parenthesis ends with "; --fill-gaps
///   1 would write it".
/// Empty for kWritten.
std::string DescribeMonthLeftOut(int month, const MonthOutcome& outcome);

/// Every month not written, in the words of DescribeMonthLeftOut joined by
/// "; ": the short months in order, then the months without reports as one
/// entry ("06 07 08: no reports"). "none" when every month was written.
std::string DescribeMonthsMissing(const MonthOutcomes& outcomes);

/// "01 h05 temperature, 01 h05 humidity" (month, hour, value), in the order
/// of `filled`; empty when nothing was filled.
std::string DescribeFilledValues(const FilledValues& filled);

/// The log record of a month left out:
/// "Month 02 Left Out: Hours Short of 22 of 29 Days: 05 (Temperature 0,
/// Humidity 0), 18 (Humidity 21). --fill-gaps 1 Would Write It" (each short
/// hour with the day counts of its short values; the last sentence only
/// where a setting would), or "Month 03 Left Out: No FM-15 Reports".
/// REQUIRES: outcome.state is not kWritten.
Status WriteMonthLeftOutRecord(OutputFile& log, int month, const MonthOutcome& outcome);

/// The log record of a filled value, `month` being its month's outcome:
/// "Month 01 Hour 05 Temperature on 0 of 31 Days (24 Needed): Filled with
/// 31.00 from Hour 04 (30.50) and Hour 06 (31.50)".
Status WriteFilledValueRecord(OutputFile& log, const FilledValue& filled,
                              const MonthOutcome& month);

}  // namespace kestrin
