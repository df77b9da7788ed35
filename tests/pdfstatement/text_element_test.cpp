// The text element: classification, lexical tests, geometry, splitting, neighbour scans,
// lines and the orderings with their sort.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pdfstatement/PDFStatementText.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"

namespace {

// Fixed clock and locale, date state as at program start (dots separate date parts).
class TextElementTest : public testing::Test {
 protected:
  void SetUp() override {
    rtl::ResetFormatSettings();
    rtl::TDateTime now = 0;
    rtl::TryEncodeDate(2024, 6, 15, now);
    rtl::SetFixedClock({now + 0.5, 0, 0});
    TDateHelper::ResetState();
  }
  void TearDown() override {
    rtl::UseSystemClock();
    TDateHelper::ResetState();
  }
};

std::string U8(const std::u16string& s) { return rtl::ToUtf8(s); }

struct ClassCase {
  const char16_t* text;
  TTextElementType kind;
  const char16_t* value;  // the value kept; nullptr: the text itself
};

TEST_F(TextElementTest, ClassifiesTextNumbersAndDates) {
  const ClassCase cases[] = {
      {u"COFFEE SHOP", tetext, nullptr},
      {u"  Beginning Balance \t", tetext, u"Beginning Balance"},
      {u"", tetext, nullptr},
      {u"NIL", tenumber, nullptr},
      {u"nil", tenumber, nullptr},
      {u"N I L", tenumber, nullptr},
      {u"1,234.56", tenumber, nullptr},
      {u"$2,315.40", tenumber, nullptr},
      {u"-2,593.57", tenumber, nullptr},
      {u"1234", tenumber, nullptr},
      {u"X123.45", tenumber, nullptr},  // an amount without its first character
      {u"04/01", tedate, nullptr},
      {u"04/01/2024", tedate, nullptr},
      {u"Jan 5", tedate, nullptr},
      {u"April 30, 2024", tedate, nullptr},
      {u"2024-04-30", tedate, nullptr},
      {u"04/01 $", tetext, nullptr},  // never a date with a "$"
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(U8(c.text));
    TDateHelper::ResetState();
    TTextElement e(c.text);
    EXPECT_EQ(e.ElementType, c.kind);
    EXPECT_EQ(e.Value(), c.value ? std::u16string(c.value) : std::u16string(c.text));
    EXPECT_EQ(e.ElementTypeAsString(),
              c.kind == tedate ? u"date" : (c.kind == tenumber ? u"number" : u"text"));
  }
}

TEST_F(TextElementTest, ClassificationSwitchesTheDotRuleOff) {
  // A date with dots is one while dots separate date parts.
  TTextElement dotted(u"12.05.2019");
  EXPECT_EQ(dotted.ElementType, tedate);
  EXPECT_TRUE(TDateHelper::IsDotConsideredAsSeparator());

  // Five characters with a dot and nothing else of a date: a number, and from then on
  // dots are decimal points.
  TTextElement number(u"12.05");
  EXPECT_EQ(number.ElementType, tenumber);
  EXPECT_FALSE(TDateHelper::IsDotConsideredAsSeparator());

  // A slash date switches it off as well.
  TDateHelper::ConsiderDotAsSeparator(true);
  TTextElement slashed(u"12/05/2019");
  EXPECT_EQ(slashed.ElementType, tedate);
  EXPECT_FALSE(TDateHelper::IsDotConsideredAsSeparator());

  // A number without a dot leaves the rule alone.
  TDateHelper::ConsiderDotAsSeparator(true);
  TTextElement whole(u"1234");
  EXPECT_EQ(whole.ElementType, tenumber);
  EXPECT_TRUE(TDateHelper::IsDotConsideredAsSeparator());

  // Nor does an amount whose dot groups thousands before a decimal comma, as the
  // statements print them that also write their dates with dots.
  TTextElement european(u"1.523,40 EUR");
  EXPECT_EQ(european.ElementType, tenumber);
  EXPECT_TRUE(TDateHelper::IsDotConsideredAsSeparator());
  TTextElement booked(u"01.03.2024");
  EXPECT_EQ(booked.ElementType, tedate);
}

// A date classified while dots separated date parts keeps its value after a decimal
// number met later switched the rule off.
TEST_F(TextElementTest, DateWithDotsKeepsItsValue) {
  TTextElement booked(u"15.03.2024");
  ASSERT_EQ(booked.ElementType, tedate);
  TTextElement decimal(u"31.01");  // a day and month inside a description, read as a number
  ASSERT_FALSE(TDateHelper::IsDotConsideredAsSeparator());
  TDate expected = 0;
  rtl::TryEncodeDate(2024, 3, 15, expected);
  EXPECT_EQ(static_cast<int>(booked.DateValue()), static_cast<int>(expected));
  EXPECT_FALSE(TDateHelper::IsDotConsideredAsSeparator());
  // Classified after the switch, the same text is no date.
  TTextElement later(u"15.03.2024");
  EXPECT_NE(later.ElementType, tedate);
  EXPECT_EQ(later.DateValue(), 0);
}

TEST_F(TextElementTest, AmountAndNumberTests) {
  struct Case {
    const char16_t* text;
    bool amount;  // CheckIfAmount
    bool number;  // CheckIfNumber
    bool whole;   // isWholeNumber
  };
  const Case cases[] = {
      {u"12.50", true, false, false},    {u"1,234.56", true, false, false},
      {u"1.234,56", true, false, false}, {u"150.00 -", true, false, false},
      {u"1234", false, true, true},  // no separator: never an amount in this sense
      {u"12345678", false, true, true},  {u"1043*", false, true, true},
      {u"^77", false, true, true},       {u"0", false, false, true},  // a short number
      {u"-5", false, false, true},       {u"CHECK", false, false, false},
      {u"12.", false, false, false},  // nothing after the point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    TTextElement e(c.text);
    EXPECT_EQ(TTextElement::CheckIfAmount(c.text), c.amount);
    EXPECT_EQ(e.isAmount(), c.amount);
    EXPECT_EQ(TTextElement::CheckIfNumber(c.text), c.number);
    EXPECT_EQ(e.isWholeNumber(), c.whole);
  }
  TTextElement amount(u"$1,741.05");
  EXPECT_DOUBLE_EQ(amount.AmountValue(), 1741.05);
  EXPECT_EQ(amount.Map(), 2);
  EXPECT_EQ(TTextElement(u"1234").Map(), 1);
  EXPECT_EQ(TTextElement(u"text").Map(), 1);
  EXPECT_EQ(TTextElement(u"04/01/2024").Map(), 4);
}

TEST_F(TextElementTest, DatesKnowTheirYear) {
  TTextElement e(u"04/30");
  rtl::TDateTime expected = 0;
  ASSERT_TRUE(rtl::TryEncodeDate(2024, 4, 30, expected));
  EXPECT_EQ(static_cast<int>(e.DateValue()), static_cast<int>(expected));
  e.SetYear(2021);
  ASSERT_TRUE(rtl::TryEncodeDate(2021, 4, 30, expected));
  EXPECT_EQ(static_cast<int>(e.DateValue()), static_cast<int>(expected));
  EXPECT_EQ(TTextElement(u"COFFEE").DateValue(), 0);
}

// The dates of rows confirm the order of day and month each time they are read, also when
// a reading is remembered; testing or classifying a text confirms nothing.
TEST_F(TextElementTest, RowDatesConfirmTheOrderOfDayAndMonth) {
  const std::u16string start = TDateHelper::ConfirmedDateFormat();
  TTextElement street(u"21 5TH");
  TTextElement dayFirst(u"13/01/2024"), monthFirst(u"01/13/2024"), again(u"13/01/2024");
  EXPECT_GT(dayFirst.DateValue(), 0);
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), start);
  EXPECT_GT(dayFirst.RowDate(), 0);
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), u"d/m/y");
  EXPECT_GT(monthFirst.RowDate(), 0);
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), u"m/d/y");
  EXPECT_EQ(again.RowDate(), dayFirst.RowDate());
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), u"d/m/y");
  EXPECT_EQ(TTextElement(u"04/05").RowDate(), TTextElement(u"04/05").DateValue());
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), u"d/m/y");  // a day below 13 proves nothing
}

TEST_F(TextElementTest, ExtractsTheLeadingDate) {
  struct Case {
    const char16_t* text;
    bool found;
    const char16_t* date;
    const char16_t* memo;
  };
  const Case cases[] = {
      {u"01/02/2019 COFFEE SHOP", true, u"01/02/2019", u"COFFEE SHOP"},
      {u"Jan 5 Payroll Deposit", true, u"Jan 5", u"Payroll Deposit"},
      {u"COFFEE SHOP 01/02", false, u"", u""},
      {u"01/02/2019", false, u"", u""},  // no blank after it
      {u"Statement closing date 01/02", false, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    TTextElement e(c.text);
    std::u16string date, memo;
    EXPECT_EQ(e.ExtractDate(date, memo), c.found);
    EXPECT_EQ(e.StartsWithDate(), c.found);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(memo, c.memo);
  }
  std::u16string amount, memo;
  EXPECT_TRUE(TTextElement(u"12.50 COFFEE").ExtractAmount(amount, memo));
  EXPECT_EQ(amount, u"12.50");
  EXPECT_EQ(memo, u"COFFEE");
}

TEST_F(TextElementTest, Geometry) {
  TTextElement e(u"x", 100, 200, 40, 30);
  EXPECT_EQ(e.Bottom(), 139);
  EXPECT_EQ(e.Right(), 229);
  EXPECT_EQ(e.Middle(), 119);
  EXPECT_EQ(e.HMiddle(), 214);
  TTextElement thin(u"x", 100, 200, 1, 1);
  EXPECT_EQ(thin.Middle(), 100);
  EXPECT_EQ(thin.HMiddle(), 200);

  TTextElement cell(u"a", 90, 150, 20, 60);
  TLine line;
  line.AddText(&cell);
  EXPECT_TRUE(e.FitsLineHorizontally(line));
  EXPECT_TRUE(e.FitsLineVertically(line));  // 200..229 under 150..209
  EXPECT_TRUE(e.FitsLine(line));
  EXPECT_TRUE(e.UnderLine(line));
  TTextElement right(u"x", 100, 210, 10, 10);
  EXPECT_FALSE(right.FitsLineVertically(line));
  EXPECT_FALSE(right.UnderLine(line));
  TTextElement below(u"x", 109, 150, 5, 5);  // 109 is the line's last row
  EXPECT_TRUE(below.FitsLineHorizontally(line));
  EXPECT_FALSE(TTextElement(u"x", 110, 150, 5, 5).FitsLineHorizontally(line));
  EXPECT_TRUE(e.FitsElementVertically(TTextElement(u"y", 0, 229, 1, 1)));
  EXPECT_FALSE(e.FitsElementVertically(TTextElement(u"y", 0, 230, 1, 1)));
}

TEST(Coordinates, ConversionsAreRangeChecked) {
  EXPECT_EQ(TruncCoordinate(2916.66662), 2916);
  EXPECT_EQ(TruncCoordinate(-3.9), -3);
  EXPECT_EQ(TruncCoordinate(1e300), kCoordinateLimit);
  EXPECT_EQ(TruncCoordinate(-1e300), -kCoordinateLimit);
  EXPECT_EQ(TruncCoordinate(std::nan("")), 0);
  EXPECT_EQ(RoundCoordinate(612 * kUnitsPerPoint), 2550);
  EXPECT_EQ(RoundCoordinate(792 * kUnitsPerPoint), 3300);
  EXPECT_EQ(RoundCoordinate(2.5), 2);  // halves to even
  EXPECT_EQ(RoundCoordinate(3.5), 4);
  EXPECT_EQ(RoundCoordinate(-2.5), -2);
  EXPECT_EQ(RoundCoordinate(1e20), kCoordinateLimit);
}

// A page whose words are the given elements.
struct PageFixture {
  TTextArena arena;
  TPage page{arena};
  TTextElement* Add(const std::u16string& value, int top, int left, int height, int width) {
    TTextElement* e = arena.NewElement(value, top, left, height, width);
    page.Texts.push_back(e);
    return e;
  }
  std::vector<std::u16string> Values() const {
    std::vector<std::u16string> values;
    for (const TTextElement* e : page.Texts) values.push_back(e->Value());
    return values;
  }
};

struct Box {
  const char16_t* value;
  int left;
  int width;
};

void ExpectWords(const PageFixture& f, const std::vector<Box>& expected, int top, int height) {
  ASSERT_EQ(f.page.Texts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(U8(expected[i].value));
    const TTextElement* e = f.page.Texts[i];
    EXPECT_EQ(e->Value(), expected[i].value);
    EXPECT_EQ(e->Left, expected[i].left);
    EXPECT_EQ(e->Width, expected[i].width);
    EXPECT_EQ(e->Top, top);
    EXPECT_EQ(e->Height, height);
  }
}

TEST_F(TextElementTest, BreakItSplitsWordsInProportion) {
  PageFixture f;
  f.Add(u"before", 0, 0, 10, 10);
  TTextElement* t = f.Add(u"COFFEE SHOP 12.50", 50, 0, 30, 170);
  f.Add(u"after", 200, 0, 10, 10);
  TTextElement::BreakIt(t, 1, f.page);
  ASSERT_EQ(f.page.Texts.size(), 5u);
  EXPECT_EQ(f.page.Texts[0]->Value(), u"before");
  EXPECT_EQ(f.page.Texts[4]->Value(), u"after");
  f.page.Texts.erase(f.page.Texts.begin());
  f.page.Texts.pop_back();
  ExpectWords(f, {{u"COFFEE", 0, 60}, {u"SHOP", 79, 40}, {u"12.50", 119, 50}}, 50, 30);
  EXPECT_EQ(f.page.Texts[2]->ElementType, tenumber);
}

TEST_F(TextElementTest, BreakItKeepsDatesAndAmountsWhole) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> words;
  };
  const Case cases[] = {
      {u"PAID Jan 5 12.50", {u"PAID", u"Jan 5", u"12.50"}},
      {u"Deposit 500.00 CR", {u"Deposit", u"500.00 CR"}},
      {u"\"MAIN ST\" CONCORD", {u"MAIN ST", u"CONCORD"}},
      // A date of three words stays whole, so that a period keeps its two dates.
      {u"March 1, 2024 through March 28, 2024", {u"March 1, 2024", u"through", u"March 28, 2024"}},
      {u"1 March 2024 to 28 March 2024", {u"1 March 2024", u"to", u"28 March 2024"}},
      // The month followed by the comma of the date.
      {u"1 February to 1 March, 2019", {u"1 February", u"to", u"1 March, 2019"}},
      {u"ONE", {u"ONE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    PageFixture f;
    TTextElement* t = f.Add(c.text, 0, 100, 30, 400);
    TTextElement::BreakIt(t, 0, f.page);
    EXPECT_EQ(f.Values(), c.words);
  }
  PageFixture empty;
  TTextElement* t = empty.Add(u"", 0, 0, 10, 10);
  TTextElement::BreakIt(t, 0, empty.page);
  EXPECT_EQ(empty.page.Texts.size(), 1u);
  EXPECT_EQ(t->Width, 10);
}

// Shares of the widest element there can be stay within it (no overflow on the way).
TEST_F(TextElementTest, SplitsOfTheWidestElement) {
  PageFixture f;
  TTextElement* t =
      f.Add(u"DATE DESCRIPTION AMOUNT BALANCE", 0, -kCoordinateLimit, 30, kCoordinateLimit);
  TTextElement::BreakHeader(t, 0, f.page);
  ASSERT_EQ(f.page.Texts.size(), 4u);
  for (const TTextElement* e : f.page.Texts) {
    EXPECT_GE(e->Left, -kCoordinateLimit);
    EXPECT_GT(e->Width, 0);
    EXPECT_LE(e->Right(), 0);
  }
  PageFixture g;
  TTextElement* u = g.Add(u"COFFEE SHOP 12.50", 0, 0, 30, kCoordinateLimit);
  TTextElement::BreakIt(u, 0, g.page);
  ASSERT_EQ(g.page.Texts.size(), 3u);
  EXPECT_EQ(g.page.Texts[2]->Right(), kCoordinateLimit - 2);  // one left of t's last unit
}

TEST_F(TextElementTest, BreakHeaderSplitsColumnNames) {
  PageFixture f;
  TTextElement* t = f.Add(u"DATE DESCRIPTION AMOUNT BALANCE", 10, 1000, 40, 310);
  TTextElement::BreakHeader(t, 0, f.page);
  ExpectWords(f,
              {{u"DATE", 1000, 40},
               {u"DESCRIPTION", 1049, 110},
               {u"AMOUNT", 1169, 60},
               {u"BALANCE", 1239, 70}},
              10, 40);

  struct Case {
    const char16_t* text;
    std::vector<std::u16string> words;
  };
  const Case cases[] = {
      // Column names printed with blanks become one word without them.
      {u"POST DATE DESCRIPTION AMOUNT", {u"POSTDATE", u"DESCRIPTION", u"AMOUNT"}},
      {u"Trans Date Post Date Description Amount",
       {u"TransDate", u"PostDate", u"Description", u"Amount"}},
      {u"Date Description Withdrawals Deposits Balance",
       {u"Date", u"Description", u"Withdrawals", u"Deposits", u"Balance"}},
      // A description word alone counts as two hits.
      {u"Description Reference", {u"Description", u"Reference"}},
      // Statement fields and texts without two column words stay whole.
      {u"PAYMENT DUE DATE 02/05/2024", {u"PAYMENT DUE DATE 02/05/2024"}},
      {u"Account Number: 3301", {u"Account Number: 3301"}},
      {u"Harborview Savings Bank", {u"Harborview Savings Bank"}},
      {u"Balance forward", {u"Balance forward"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    PageFixture g;
    TTextElement* e = g.Add(c.text, 0, 100, 30, 800);
    TTextElement::BreakHeader(e, 0, g.page);
    EXPECT_EQ(g.Values(), c.words);
  }
}

TEST_F(TextElementTest, NeighbourScansStayOnTheLine) {
  PageFixture f;
  TTextElement* first = f.Add(u"04/01", 100, 0, 30, 50);  // rows 100..129
  f.Add(u"COFFEE SHOP", 100, 100, 30, 200);
  f.Add(u"next line", 130, 0, 30, 100);
  f.Add(u"12.50", 130, 400, 30, 50);
  EXPECT_FALSE(TTextElement::AmountOnLine(first, 0, f.page));
  // The texts met on the way were split, the one that ended the scan too.
  EXPECT_EQ(f.page.Texts.size(), 6u);
  EXPECT_EQ(f.page.Texts[1]->Value(), u"COFFEE");

  PageFixture g;
  TTextElement* t = g.Add(u"PAYROLL", 100, 0, 30, 50);
  g.Add(u"DEPOSIT 1,520.00", 100, 100, 30, 300);
  EXPECT_TRUE(TTextElement::AmountOnLine(t, 0, g.page));

  // DateOnLine still looks at an element that starts on tfirst's last row.
  PageFixture h;
  TTextElement* u = h.Add(u"Payroll", 100, 0, 30, 50);
  h.Add(u"04/01", 129, 100, 30, 50);
  EXPECT_TRUE(TTextElement::DateOnLine(u, 0, h.page));
  EXPECT_FALSE(TTextElement::AmountOnLine(u, 0, h.page));
  h.page.Texts[1]->Top = 130;
  EXPECT_FALSE(TTextElement::DateOnLine(u, 0, h.page));
}

TEST_F(TextElementTest, TextOnlyOnLineLooksBothWays) {
  PageFixture f;
  f.Add(u"12.50", 100, 0, 30, 50);
  TTextElement* t = f.Add(u"Description", 100, 100, 30, 50);
  f.Add(u"Amount", 100, 200, 30, 50);
  f.Add(u"04/01", 200, 0, 30, 50);  // next line: not looked at
  EXPECT_FALSE(TTextElement::TextOnlyOnLine(t, 1, f.page));
  f.page.Texts[0]->SetValue(u"Date");
  EXPECT_TRUE(TTextElement::TextOnlyOnLine(t, 1, f.page));
  f.page.Texts[2]->SetValue(u"1.00");
  EXPECT_FALSE(TTextElement::TextOnlyOnLine(t, 1, f.page));
}

TEST_F(TextElementTest, LineCollectsElements) {
  TTextArena arena;
  TLine line;
  line.AddText(arena.NewElement(u"04/01", 100, 50, 40, 80));
  EXPECT_EQ(line.Middle, 119);
  EXPECT_EQ(line.LastLineHeight, 40);
  line.AddText(arena.NewElement(u"1043", 98, 200, 30, 40));  // whole number
  line.AddText(arena.NewElement(u"Payroll", 102, 300, 30, 100));
  line.AddText(arena.NewElement(u"12.50", 100, 500, 44, 60));
  line.AddText(arena.NewElement(u"04/02", 100, 600, 40, 80));
  line.AddText(arena.NewElement(u"13.75", 100, 700, 40, 60));
  EXPECT_EQ(line.Top, 98);
  EXPECT_EQ(line.Bottom, 143);
  EXPECT_EQ(line.Left, 50);
  EXPECT_EQ(line.Right, 759);
  EXPECT_EQ(line.Height(), 45);
  EXPECT_EQ(line.Middle, 123);
  EXPECT_EQ(line.DateText->Value(), u"04/01");
  EXPECT_EQ(line.AmountText->Value(), u"12.50");
  EXPECT_EQ(line.Map(), u"DNSNDN");

  EXPECT_TRUE(line.HasText(u"roll", -1));
  EXPECT_TRUE(line.HasText(u"xyz,PAYROLL", 2));
  EXPECT_FALSE(line.HasText(u"PAYROLL", 1));
  EXPECT_TRUE(line.HasText(u"\"PAY,ROLL\",\"13.7\"", -1));
  EXPECT_FALSE(line.HasText(u"\"PAY,ROLL\"", -1));
  EXPECT_FALSE(line.HasText(u"", -1));

  line.Clear();
  EXPECT_TRUE(line.Texts.empty());
  EXPECT_EQ(line.Top + line.Left + line.Bottom + line.Right, 0);
  EXPECT_EQ(line.Height(), 1);
  EXPECT_EQ(line.LastLineHeight, 40);
  EXPECT_EQ(arena.ElementCount(), 6u);  // the elements live on
}

std::vector<std::u16string> Values(const TTextElementList& list) {
  std::vector<std::u16string> values;
  for (const TTextElement* e : list) values.push_back(e->Value());
  return values;
}

TEST_F(TextElementTest, OrderingsAndTheirSort) {
  TTextArena arena;
  TTextElementList list{
      arena.NewElement(u"c", 200, 10, 10, 10), arena.NewElement(u"b", 100, 50, 10, 10),
      arena.NewElement(u"a", 100, 20, 10, 10), arena.NewElement(u"d", 200, 10, 10, 10)};
  SortTextElements(list, TextElementCharComparer());
  EXPECT_EQ(Values(list), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  SortTextElements(list, TextElementStrictLeftComparer());
  EXPECT_EQ(Values(list), (std::vector<std::u16string>{u"c", u"d", u"a", u"b"}));

  auto column = TextElementColumnComparer();
  TTextElement* header = arena.NewElement(u"Description", 0, 100, 10, 200);
  TTextElement* upper = arena.NewElement(u"upper", 100, 300, 30, 50);
  TTextElement* lower = arena.NewElement(u"lower", 200, 100, 30, 50);
  EXPECT_LT(column(lower, upper), 0);  // no common column: by left
  upper->HeaderElement = header;
  lower->HeaderElement = header;
  EXPECT_GT(column(lower, upper), 0);  // one column: by top
  lower->Top = 120;                    // overlapping vertically: by left again
  EXPECT_LT(column(lower, upper), 0);
  EXPECT_EQ(column(lower, lower), 0);
  EXPECT_EQ(column(nullptr, lower), 0);

  TTextElement* high = arena.NewElement(u"high", 100, 100, 30, 100);
  TTextElement* low = arena.NewElement(u"low", 200, 150, 30, 100);
  EXPECT_LT(column(high, low), 0);  // overlap horizontally on different lines: by top
  EXPECT_GT(column(low, high), 0);
  low->Top = 101;  // same line: by left
  EXPECT_LT(column(high, low), 0);
  low->Left = 100;  // tops one apart, same left: equal
  EXPECT_EQ(column(high, low), 0);
}

// A comparer that answers at random: the sort must still end with the same elements.
std::mt19937 random_answers(7);
int RandomComparer(const TTextElement*, const TTextElement*) {
  return static_cast<int>(random_answers() % 3) - 1;
}

TEST_F(TextElementTest, SortEndsWithAnyComparer) {
  TTextArena arena;
  std::mt19937 rng(42);
  for (int round = 0; round < 50; ++round) {
    TTextElementList list;
    const int n = 1 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
      list.push_back(
          arena.NewElement(u"x", static_cast<int>(rng() % 100), static_cast<int>(rng() % 100),
                           1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 80)));
    }
    TTextElementList sorted = list;
    SortTextElements(sorted, TextElementColumnComparer());
    TTextElementList shuffled = list;
    SortTextElements(shuffled, RandomComparer);
    std::sort(list.begin(), list.end());
    std::sort(sorted.begin(), sorted.end());
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(sorted, list);
    EXPECT_EQ(shuffled, list);
  }
}

}  // namespace
