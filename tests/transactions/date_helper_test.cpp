/*
 * Tests TDateHelper, the program-wide date reader: ConvertDate on single texts in many shapes and
 * languages, the preferred and confirmed date order and the rescan flag they raise, moving dates
 * into another year, month-name translation, and finding dates and periods inside longer texts.
 * Every test runs on FixedStateTest, so the clock, locale settings, preferred order and
 * DefaultYear start the same each time, and TDateHelper's state is reset afterwards. A successful
 * conversion is expected to add 13/24 of a day, which is 13:00, to the calendar day.
 */
#include "transactions/DateHelper.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"

namespace {

using DateHelperTest = FixedStateTest;

// One ConvertDate case: the text, the format asked for, the YearToUse passed, whether it reads,
// the expected day, and the order ConfirmedDateFormat reports afterwards.
struct DateCase {
  std::u16string text;
  std::u16string format;  // empty: the current format
  int year;               // YearToUse
  bool ok;
  int y, m, d;
  std::u16string confirms;  // the format the text proves, empty for none
};

// Each text read with m/d/y preferred and the case's format asked for.
void ExpectDates(const std::vector<DateCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text + u" " + c.format));
    // Both orders are reset for every case because a successful read can confirm an order, and
    // that order would change how later cases read.
    TDateHelper::SetPreferredDateFormat(u"m/d/y");
    TDateHelper::SetConfirmedDateFormat(u"");
    // Starting at -1 proves that ConvertDate writes its result: a failure must leave 0 here, not
    // the old value.
    TDate date = -1;
    EXPECT_EQ(TDateHelper::ConvertDate(c.text, date, c.format, c.year), c.ok);
    EXPECT_EQ(date, c.ok ? Day(c.y, c.m, c.d) + 13.0 / 24.0 : 0.0);
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), c.confirms);
  }
}

// Texts with no year, such as "Jan 5" and "MAR15/MAR16", take 2021, the fixture's DefaultYear.
// With YearToUse -1 a yearless "12/31" fails, and 2019 supplies the year. Two-digit years are
// pinned on both sides: 20 and 24 read as 20xx, 55 and 99 as 19xx, and 60 does not read. Words,
// currency signs or a leading time around a date reject the whole text.
TEST_F(DateHelperTest, ReadsTheShapesStatementsUse) {
  const std::vector<DateCase> cases = {
      {u"12/31/2020", u"", 0, true, 2020, 12, 31, u"m/d/y"},
      {u"31/12/2020", u"", 0, true, 2020, 12, 31, u"d/m/y"},
      {u"05/06/2020", u"d/m/y", 0, true, 2020, 6, 5, u""},
      {u"Jan 5", u"", 0, true, 2021, 1, 5, u""},
      {u"Dec 31", u"", 0, true, 2021, 12, 31, u""},
      {u"5 janvier 2020", u"", 0, true, 2020, 1, 5, u""},
      {u"31 D\u00C9CEMBRE 2020", u"", 0, true, 2020, 12, 31, u""},
      {u"2 mar\u00E7o 2020", u"", 0, true, 2020, 3, 2, u""},
      {u"20201231", u"", 0, true, 2020, 12, 31, u"y/m/d"},
      {u"12/31/20", u"", 0, true, 2020, 12, 31, u""},
      {u"12/31/55", u"", 0, true, 1955, 12, 31, u""},
      {u"12/31/60", u"", 0, false, 0, 0, 0, u""},
      {u"12/31/99", u"", 0, true, 1999, 12, 31, u""},
      {u"12/31/24", u"", 0, true, 2024, 12, 31, u"m/d/y"},
      {u"12.31.2020", u"", 0, true, 2020, 12, 31, u"m/d/y"},
      {u"31.12.20", u"d/m/y", 0, true, 2020, 12, 31, u""},
      {u"MAR15/MAR16", u"", 0, true, 2021, 3, 15, u""},
      {u"05JAN2020", u"", 0, true, 2020, 1, 5, u""},
      {u"2nd March 2020", u"", 0, true, 2020, 3, 2, u""},
      {u"Thu Dec 31 2020 10:15:00 EST", u"", 0, true, 2020, 12, 31, u""},
      {u"Thursday, December 31, 2020", u"", 0, false, 0, 0, 0, u""},
      {u"2020-12-31T10:00:00", u"", 0, true, 2020, 12, 31, u"y/m/d"},
      {u"12/31", u"", -1, false, 0, 0, 0, u""},
      {u"12/31", u"", 2019, true, 2019, 12, 31, u"m/d/y"},
      {u"Closing Balance 12/31/2020", u"", 0, false, 0, 0, 0, u""},
      {u"$12/31/2020", u"", 0, false, 0, 0, 0, u""},
      {u"\u00A312.31", u"", 0, false, 0, 0, 0, u""},
      {u"00/00/0000", u"", 0, false, 0, 0, 0, u""},
      {u"10:30 12/31/2020", u"", 0, false, 0, 0, 0, u""},
      {u"13/13/2020", u"", 0, false, 0, 0, 0, u""},
  };
  ExpectDates(cases);
}

TEST_F(DateHelperTest, ImpossibleDayIsNoDate) {
  // A 29 February of a common year never reads as "true" with date 0.
  for (const std::u16string text : {u"Feb 29", u"02/29/2021", u"29.02.2021", u"04/31/2020"}) {
    SCOPED_TRACE(rtl::ToUtf8(text));
    TDate date = -1;
    // Every text fails, and ConvertDate still writes 0 over the -1; IsDate agrees with it.
    EXPECT_FALSE(TDateHelper::ConvertDate(text, date, 0));
    EXPECT_EQ(date, 0);
    EXPECT_FALSE(TDateHelper::IsDate(text));
  }
  TDate date = 0;
  EXPECT_TRUE(TDateHelper::ConvertDate(u"02/29/2020", date, 0));
  EXPECT_EQ(date, Day(2020, 2, 29) + 13.0 / 24.0);
  // Under DefaultYear 2021 a yearless "Feb 29" failed above. Once DefaultYear is 2024, a leap
  // year, the same text reads.
  SetDefaultYear(2024);
  EXPECT_TRUE(TDateHelper::ConvertDate(u"Feb 29", date, 0));
}

// In "30/02/23" asked as d/m/y there is no 30 February, so another order reads the digits: 30 as
// the year 2030, 02 as the month and 23 as the day, giving 23 February 2030. "31/04/21" likewise
// gives 21 April 2031.
TEST_F(DateHelperTest, TwentyNinthOfFebruaryInACommonYearIsNotReadInAnotherOrder) {
  // Only 29 February stops the search for an order; other impossible days still let the
  // next order read the digits, as before.
  const std::vector<DateCase> cases = {
      {u"29/02/21", u"d/m/y", 0, false, 0, 0, 0, u""},
      {u"29/02/2021", u"d/m/y", 0, false, 0, 0, 0, u""},
      {u"02/29/21", u"m/d/y", 0, false, 0, 0, 0, u""},
      {u"29/02/2021", u"m/d/y", 0, false, 0, 0, 0, u""},
      {u"29/02/24", u"d/m/y", 0, true, 2024, 2, 29, u"d/m/y"},
      {u"30/02/23", u"d/m/y", 0, true, 2030, 2, 23, u""},
      {u"31/04/21", u"d/m/y", 0, true, 2031, 4, 21, u""},
  };
  ExpectDates(cases);
}

// The window's year box and the statement period move dates into another year alike.
TEST_F(DateHelperTest, MoveToYearKeepsDayMonthAndTime) {
  struct Case {
    TDate date;
    int year;
    bool moved;
    TDate expected;
  };
  // Moving 29 February into the common year 2023 lands on 28 February, while the leap year 2028
  // keeps the 29th. The 0.5 fraction shows that the time of day is kept. A zero date or year 0
  // reports no move, and moved then equals the input date.
  const Case cases[] = {
      {Day(2024, 12, 5) + 0.5, 2023, true, Day(2023, 12, 5) + 0.5},
      {Day(2024, 2, 29), 2023, true, Day(2023, 2, 28)},
      {Day(2024, 2, 29), 2028, true, Day(2028, 2, 29)},
      {0, 2023, false, 0},                        // no date
      {Day(2024, 3, 1), 0, false, Day(2024, 3, 1)},  // no such year
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    // Starting at -1 shows that TryMoveToYear writes moved even when it reports no move.
    TDate moved = -1;
    EXPECT_EQ(TDateHelper::TryMoveToYear(c.date, c.year, moved), c.moved);
    EXPECT_EQ(moved, c.expected);
  }
}

TEST_F(DateHelperTest, DotAsSeparatorCanBeTurnedOff) {
  // Turning dots off both rejects "12.31.2020" and drops "." from GetDateSeparators; turning them
  // back on restores both.
  TDateHelper::ConsiderDotAsSeparator(false);
  TDate date = 0;
  EXPECT_FALSE(TDateHelper::ConvertDate(u"12.31.2020", date, 0));
  EXPECT_EQ(TDateHelper::GetDateSeparators().IndexOf(u"."), -1);
  TDateHelper::ConsiderDotAsSeparator(true);
  EXPECT_TRUE(TDateHelper::ConvertDate(u"12.31.2020", date, 0));
  EXPECT_GE(TDateHelper::GetDateSeparators().IndexOf(u"."), 0);
}

TEST_F(DateHelperTest, ConfirmedFormatAsksForARescan) {
  EXPECT_FALSE(TDateHelper::RescanNeeded());
  // Under the fixture's m/d/y order, 31 cannot be a month, so reading "31/12/2020" confirms d/m/y
  // and raises RescanNeeded.
  EXPECT_TRUE(TDateHelper::IsDate(u"31/12/2020"));
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), u"d/m/y");
  EXPECT_TRUE(TDateHelper::RescanNeeded());
  // Adopting the confirmed order clears the flag. The next ambiguous text then follows it, so
  // "05/06/2020" reads as 5 June.
  TDateHelper::SetConfirmedAsPreferredDateFormat();
  EXPECT_EQ(TDateHelper::PreferredDateFormat(), u"d/m/y");
  EXPECT_FALSE(TDateHelper::RescanNeeded());
  TDate date = 0;
  ASSERT_TRUE(TDateHelper::ConvertDate(u"05/06/2020", date, 0));
  EXPECT_EQ(date, Day(2020, 6, 5) + 13.0 / 24.0);
}

TEST_F(DateHelperTest, FormatChoiceAndModuleStart) {
  struct Case {
    std::u16string given, preferred;
  };
  // Each given spelling maps to one of the internal orders, and an unknown one such as "Q" falls
  // back to m/d/y. Setting the preferred order sets the confirmed one too.
  for (const auto& c : std::vector<Case>{{u"D/M/Y", u"d/m/y"},
                                         {u"Q", u"m/d/y"},
                                         {u"yyyy-mm-dd", u"y/m/d"},
                                         {u"MM/DD/YYYY", u"m/d/y"}}) {
    SCOPED_TRACE(rtl::ToUtf8(c.given));
    TDateHelper::SetPreferredDateFormat(c.given);
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), c.preferred);
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), c.preferred);
  }
  // Index lookups outside the list differ by side: -3 gives m/d/y, 5 gives an empty string, and an
  // unknown name gives index -1.
  EXPECT_EQ(TDateHelper::GetDateFormatByIndex(-3), u"m/d/y");
  EXPECT_EQ(TDateHelper::GetDateFormatByIndex(5), u"");
  EXPECT_EQ(TDateHelper::GetDateFormatIndex(u"x"), -1);

  // The locale decides the start; a year-first locale starts as month/day/year.
  for (const auto& [shortFormat, preferred] : std::vector<std::pair<std::u16string, std::u16string>>{
           {u"dd.MM.yyyy", u"d/m/y"}, {u"yyyy-MM-dd", u"m/d/y"}, {u"M/d/yyyy", u"m/d/y"}}) {
    rtl::FormatSettings().ShortDateFormat = shortFormat;
    // ResetState follows ShortDateFormat and the clock, so DefaultYear moves from the fixture's
    // 2021 to the clock year 2026.
    TDateHelper::ResetState();
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), preferred);
    EXPECT_EQ(DefaultYear(), 2026);
    EXPECT_EQ(TDateHelper::CurrentYear(), 2026);
  }
}

TEST_F(DateHelperTest, MonthNamesOfOtherLanguages) {
  struct Case {
    std::u16string in, out;
  };
  // MonthToEnglish is expected to replace each listed word wherever it stands, including repeats
  // and words joined by a hyphen. An English name or an abbreviation such as "Dec" stays
  // unchanged.
  const std::vector<Case> cases = {
      {u"MAR\u00C7O", u"March"},
      {u"abril abril", u"April April"},  // the word is listed twice
      {u"agosto-agosto", u"August-August"},
      {u"Januar", u"January"},
      {u"January", u"January"},  // not "Januaryy"
      {u"f\u017Dvr", u"Feb"},
      {u"12 M\u00E4rz", u"12 March"},
      {u"Dec", u"Dec"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.in));
    EXPECT_EQ(TDateHelper::MonthToEnglish(c.in), c.out);
  }
  struct Locate {
    std::u16string in;
    int month;
  };
  // LocateMonth accepts a shortened name such as "AUGU", names in other languages and surrounding
  // blanks. It returns 0 for a name with digits attached and for a two-letter stub.
  for (const auto& c : std::vector<Locate>{{u"AUGU", 8},
                                          {u"DECEMBER", 12},
                                          {u"JANUARY2020", 0},
                                          {u"JA", 0},
                                          {u"mars", 3},
                                          {u"d\u00E9c", 12},
                                          {u" sep ", 9}}) {
    SCOPED_TRACE(rtl::ToUtf8(c.in));
    EXPECT_EQ(TDateHelper::LocateMonth(c.in), c.month);
  }
  // LocateMonth also consults the locale's LongMonthNames and compares without regard to case
  // beyond ASCII, so the upper-case form finds the first entry.
  rtl::FormatSettings().LongMonthNames[0] = u"Stycze\u0144";
  EXPECT_EQ(TDateHelper::LocateMonth(u"STYCZE\u0143"), 1);
  EXPECT_TRUE(TDateHelper::HasMonth(u"Nov"));
  EXPECT_FALSE(TDateHelper::HasMonth(u"Now"));
}

TEST_F(DateHelperTest, DatesAndPeriodsInsideLongerTexts) {
  TDate d1 = 0, d2 = 0;
  EXPECT_TRUE(TDateHelper::FindDate(u"Statement date Dec 31 2020", d1));
  EXPECT_EQ(d1, Day(2020, 12, 31) + 13.0 / 24.0);
  EXPECT_FALSE(TDateHelper::FindDate(u"Posted on Dec 31", d1));  // a year is required

  // FindDateRange is expected to recognise several joining forms: FROM ... TO, "through", a
  // hyphen, and, under d/m/y, DU ... AU. Text with no range returns false.
  EXPECT_TRUE(TDateHelper::FindDateRange(u"STATEMENT PERIOD FROM 12/01/2020 TO 12/31/2020", d1, d2));
  EXPECT_EQ(d1, Day(2020, 12, 1) + 13.0 / 24.0);
  EXPECT_EQ(d2, Day(2020, 12, 31) + 13.0 / 24.0);
  EXPECT_TRUE(TDateHelper::FindDateRange(u"12/01/2020 through 12/31/2020", d1, d2));
  EXPECT_EQ(d2, Day(2020, 12, 31) + 13.0 / 24.0);
  EXPECT_TRUE(TDateHelper::FindDateRange(u"Period 11/30/2020 - 12/31/2020", d1, d2));
  EXPECT_EQ(d1, Day(2020, 11, 30) + 13.0 / 24.0);

  // The preferred order switches to d/m/y here so that "01/12/2020" reads as 1 December.
  TDateHelper::SetPreferredDateFormat(u"d/m/y");
  EXPECT_TRUE(TDateHelper::FindDateRange(u"DU 01/12/2020 AU 31/12/2020", d1, d2));
  EXPECT_EQ(d1, Day(2020, 12, 1) + 13.0 / 24.0);
  EXPECT_EQ(d2, Day(2020, 12, 31) + 13.0 / 24.0);
  EXPECT_FALSE(TDateHelper::FindDateRange(u"No period here", d1, d2));

  std::u16string a, b;
  // A run of two day-first dates is split into its parts. The month-first form is rejected, and a
  // is emptied.
  EXPECT_TRUE(TDateHelper::TwoDatesTogether(u"15 JAN  16 JAN", a, b));
  EXPECT_EQ(a, u"15 JAN");
  EXPECT_EQ(b, u"16 JAN");
  EXPECT_FALSE(TDateHelper::TwoDatesTogether(u"JAN 15 JAN 16", a, b));
  EXPECT_EQ(a, u"");
}

TEST_F(DateHelperTest, PatternsForDisplay) {
  // NormalizeDateFormat wraps each separator in double quotes so that FormatDateTime prints it
  // literally. It drops quotes already placed around letters, so "\"mm\"-dd" becomes mm"-"dd.
  EXPECT_EQ(TDateHelper::NormalizeDateFormat(u"DD.MM.YYYY"), u"DD\".\"MM\".\"YYYY");
  EXPECT_EQ(TDateHelper::NormalizeDateFormat(u"MM/DD/YYYY"), u"MM\"/\"DD\"/\"YYYY");
  EXPECT_EQ(TDateHelper::NormalizeDateFormat(u"\"mm\"-dd"), u"mm\"-\"dd");
  EXPECT_EQ(rtl::FormatDateTime(TDateHelper::NormalizeDateFormat(u"DD.MM.YYYY"), Day(2020, 12, 31)),
            u"31.12.2020");
}

// Each text must be handled without a crash or hang. A reported success must come with a positive
// date and a failure with 0; the other helpers only have to return.
TEST_F(DateHelperTest, BadInputNeverCrashesOrHangs) {
  const std::vector<std::u16string> texts = {
      u"",
      std::u16string(10000, u'1'),
      std::u16string(10000, u'/'),
      std::u16string(10000, u' '),
      std::u16string(5000, u'1') + std::u16string(5000, u'A'),
      u"1A2B3C4D" + std::u16string(10000, u'.'),
      u"\u65E5\u672C 12 \u0627\u05D0 MARCH \U0001F600 2020",
      std::u16string(1, char16_t(0xD800)) + u"12/31/2020",
      u"99999999999999999999/1/1",
      u"-5/-5/-5",
      u"1/1/99999",
      u"\u0661\u0662/\u0663\u0661/\u0662\u0660\u0662\u0660",
      u"::::::::",
      u"12:34:56:78:90",
      u"(UTC) ( UTC",
      u"''''''",
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.size());
    TDate d = -1, d2 = -1;
    const bool ok = TDateHelper::ConvertDate(t, d, 0);
    EXPECT_EQ(ok, d != 0);
    if (ok) {
      EXPECT_GT(d, 0);
    }
    TDateHelper::FindDate(t, d);
    TDateHelper::FindDateRange(t, d, d2);
    std::u16string a, b;
    TDateHelper::TwoDatesTogether(t, a, b);
    TDateHelper::LocateMonth(t);
    TDateHelper::MonthToEnglish(t);
    TDateHelper::NormalizeDateFormat(t);
  }
}

}  // namespace
