/*
 * Checks the rtl date and time routines. Dates are day numbers counted from 1899-12-30 as day 0,
 * and the time of day is the fraction of a day added to them. The tests cover encoding and
 * decoding days across years 1 to 9999, time fractions, pattern formatting with and without a
 * custom date separator, and the clock. A TFixedClockGuard installs a fixed clock for its scope,
 * and the system clock answers again once the guard is gone.
 */
#include "rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "rtl/Clock.h"
#include "rtl/Strings.h"

using namespace rtl;

namespace {

TEST(DayNumbers, EncodeAndDecodeAcrossTheCalendar) {
  struct Case {
    int y, m, d;
    bool ok;
    double day;
  };
  // 1900 is not a leap year, so 1900-03-01 is day 61: Dec 31 is 1, Jan 1 is 2, Feb 1 is 33 and Mar
  // 1 is 33 + 28. Each rejected date expects the output left at its starting -1.
  const std::vector<Case> cases = {
      {1899, 12, 30, true, 0},        {1899, 12, 31, true, 1},
      {1900, 3, 1, true, 61},         {2020, 12, 31, true, 44196},
      {2020, 2, 29, true, 43890},     {2021, 2, 29, false, 0},
      {2000, 2, 29, true, 36585},     {1900, 2, 29, false, 0},
      {1, 1, 1, true, -693593},       {9999, 12, 31, true, 2958465},
      {0, 1, 1, false, 0},            {10000, 1, 1, false, 0},
      {2020, 0, 1, false, 0},         {2020, 13, 1, false, 0},
      {2020, 4, 31, false, 0},        {2020, 1, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    // The -1 is a sentinel that shows a failed encode leaves the output untouched.
    double v = -1;
    EXPECT_EQ(TryEncodeDate(c.y, c.m, c.d, v), c.ok);
    if (!c.ok) {
      EXPECT_EQ(v, -1);
      continue;
    }
    EXPECT_EQ(v, c.day);
    int y, m, d;
    // The time of day does not move the date (before 1899 it counts away from zero).
    DecodeDate(v < 0 ? v - 0.75 : v + 0.75, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
  // 3e6 lies past 2958465, the last day of 9999. The fields start at 1, so a sum of zero needs
  // decoding to rewrite them all.
  for (double bad : {1e300, -1e300, 3e6, std::numeric_limits<double>::quiet_NaN()}) {
    int y = 1, m = 1, d = 1;
    DecodeDate(bad, y, m, d);
    EXPECT_EQ(y + m + d, 0);
  }
  // This numbering counts Sunday as 1.
  EXPECT_EQ(DayOfWeek(44196), 5);  // 2020-12-31 was a Thursday
}

TEST(TimeOfDay, EncodeDecodeAndRange) {
  double t = 0;
  EXPECT_TRUE(TryEncodeTime(13, 0, 0, 0, t));
  // 13:00 is 780 of the 1440 minutes in a day.
  EXPECT_DOUBLE_EQ(t, 780.0 / 1440.0);
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, t));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, t));
  // 1000 ms is out of range, and EncodeTime answers 0 for it.
  EXPECT_EQ(EncodeTime(1, 2, 3, 1000), 0);
  int h, n, s, ms;
  DecodeTime(44196 + EncodeTime(23, 59, 59, 999), h, n, s, ms);
  // The four fields are packed into one number so a failure shows them all; 23:59:59.999 packs to
  // 235959999. The whole day part 44196 must not disturb the time.
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
}

TEST(FormatDateTime, PatternsOfTheOutputAndTheGrid) {
  double dt = 0;
  ASSERT_TRUE(TryEncodeDate(2020, 12, 31, dt));
  dt += EncodeTime(13, 5, 9, 123);
  TFormatSettings fs;
  TFormatSettings dotted;
  dotted.DateSeparator = u'.';
  struct Case {
    std::u16string pattern;
    const TFormatSettings* fs;
    std::u16string expected;
  };
  // Pattern letters match without regard to case. Bare text such as "/" or "-" is copied as it is,
  // except that "/" becomes the date separator. An unterminated quote runs to the end of the
  // pattern.
  const std::vector<Case> cases = {
      {u"yyyyMMDDHHNNSS", &fs, u"20201231130509"},
      {u"YYYYMMDDHHNNSSZZZ", &fs, u"20201231130509123"},
      {u"yyyyMMDD", &fs, u"20201231"},
      {u"MM\"/\"DD\"/\"YYYY", &dotted, u"12/31/2020"},  // quoted: literal slash
      {u"dd/mm/yyyy", &dotted, u"31.12.2020"},          // bare: date separator
      {u"YYYY-MM-DD", &fs, u"2020-12-31"},
      {u"YYYY/MMM/DD", &fs, u"2020/Dec/31"},
      {u"mmmm d, yy", &fs, u"December 31, 20"},
      {u"hh:nn:ss", &fs, u"13:05:09"},
      {u"hh:mm", &fs, u"13:05"},  // m right after an hour is minutes
      {u"h:nn AM/PM", &fs, u"1:05 PM"},
      {u"ddd dddd", &fs, u"Thu Thursday"},
      {u"ddddd", &fs, u"12/31/2020"},
      {u"'at' z", &fs, u"at 123"},
      {u"\"unterminated", &fs, u"unterminated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.pattern));
    EXPECT_EQ(FormatDateTime(c.pattern, dt, *c.fs), c.expected);
  }
  double early = 0;
  ASSERT_TRUE(TryEncodeDate(5, 1, 2, early));
  // yyyy pads the year to four digits, while m and d add no leading zero.
  EXPECT_EQ(FormatDateTime(u"yyyy-m-d", early, fs), u"0005-1-2");
}

TEST(Clock, FixedForTestsAndRestoredAfter) {
  // The three fields are the moment returned by Now, the tick count and the UTC offset in minutes.
  const TFixedClock fixed{44196 + EncodeTime(13, 0, 0, 250), 123456, -300};
  {
    TFixedClockGuard guard(fixed);
    EXPECT_EQ(Now(), fixed.Now);
    EXPECT_EQ(Date(), 44196);
    EXPECT_EQ(CurrentYear(), 2020);
    EXPECT_EQ(GetTickCount(), 123456u);
    EXPECT_EQ(UtcOffsetMinutes(), -300);
  }
  // The system clock again: some time after this code was written.
  EXPECT_GT(Now(), 45000);
  EXPECT_GE(CurrentYear(), 2023);
  // No time zone is more than 14 hours from UTC.
  EXPECT_LE(std::abs(UtcOffsetMinutes()), 14 * 60);
}

}  // namespace
