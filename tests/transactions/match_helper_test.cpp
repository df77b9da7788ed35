#include "transactions/MatchHelper.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtl/Strings.h"

namespace {

struct MatchCase {
  std::u16string value, list;
  bool exact, start;
  std::u16string extra;
  bool expected;
};

TEST(Match, NormalisesValueAndItemsBeforeComparing) {
  const std::u16string billRef = u"\"BILLPYMT\",\"REF\"";
  const std::vector<MatchCase> cases = {
      // Value Bill Pymt - Ref #12 normalises to BILLPYMTREF12.
      {u"Bill Pymt - Ref #12", billRef, false, false, u"", true},
      {u"Bill Pymt - Ref #12", u"\"REF\"", false, true, u"", false},
      {u"Bill Pymt - Ref #12", billRef, false, true, u"", true},
      {u"Bill Pymt - Ref #12", billRef, true, false, u"", false},
      {u"Bill Pymt", billRef, true, false, u"", true},
      // Blanks and points inside an item do not count.
      {u"Bill pay now", u"\"BILL PAY\"", false, false, u"", true},
      {u"Bill pay now", u"\"BILL.PAY\"", false, false, u"", true},
      // Punctuation stays in an item and then can never match.
      {u"E-Transfer", u"\"E-TRANSFER\"", false, false, u"", false},
      {u"E-Transfer", u"\"ETRANSFER\"", false, false, u"", true},
      // "payment s" is kept apart in values longer than five characters.
      {u"Payment sent", u"\"PAYMENTSENT\"", false, false, u"", false},
      {u"Payment sent", u"\"PAYMENT_SENT\"", false, false, u"", true},
      {u"Payments", u"\"PAYMENTS\"", false, false, u"", true},
      // Locale-aware upper-casing of value and items.
      {u"d\u00E9bit carte", u"\"D\u00C9BIT\"", false, true, u"", true},
      {u"Total (\u20AC)", u"\"TOTAL\"", true, false, u"", true},
      // The extra value is upper-cased only: a blank in it never matches.
      {u"Closing balance", u"\"OPENING\"", false, false, u"closingbalance", true},
      {u"Closing balance", u"\"OPENING\"", false, false, u"closing balance", false},
      // Bare items, items with quotes and an empty list.
      {u"Deposit", u"WITHDRAWAL,DEPOSIT", true, true, u"", true},
      {u"Deposit", u"", false, false, u"", false},
      {u"Deposit", u"\"\"", false, false, u"", false},  // an empty item occurs nowhere
      {u"", u"\"A\",\"B\"", false, false, u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.value) + " / " + rtl::ToUtf8(c.list));
    EXPECT_EQ(TMatchHelper::Match(c.value, c.list, c.exact, c.start, c.extra), c.expected);
  }
}

TEST(MatchList, FindsFirstLineAndRemembersItInTheExcludeList) {
  rtl::TStringList lines{u"Date", u"Description", u"Date #2"};
  rtl::TStringList exclude;
  EXPECT_EQ(TMatchHelper::MatchList(lines, u"\"DATE\"", true, false, u"", &exclude), 0);
  EXPECT_EQ(exclude.Count(), 1);
  EXPECT_EQ(exclude[0], u"DATE");
  // The suffix #2 is dropped for the test, but the line is remembered whole.
  EXPECT_EQ(TMatchHelper::MatchList(lines, u"\"DATE\"", true, false, u"", &exclude), 2);
  EXPECT_EQ(exclude[1], u"DATE #2");
  EXPECT_EQ(TMatchHelper::MatchList(lines, u"\"DATE\"", true, false, u"", &exclude), -1);

  rtl::TStringList dryExclude;
  EXPECT_EQ(TMatchHelper::MatchList(lines, u"\"DATE\"", true, false, u"", &dryExclude, u"",
                                    false, true),
            0);
  EXPECT_EQ(dryExclude.Count(), 0);
}

TEST(MatchList, NegativeMatchesAndNonNumericSuffixes) {
  rtl::TStringList lines{u"Posting date", u"Transaction date", u"Date #x"};
  EXPECT_EQ(TMatchHelper::MatchList(lines, u"\"DATE\""), 0);
  EXPECT_EQ(TMatchHelper::MatchList(lines, u"\"DATE\"", false, false, u"", nullptr, u"\"POSTING\""),
            1);
  EXPECT_EQ(TMatchHelper::MatchList(lines, u"\"DATE\"", false, false, u"", nullptr,
                                    u"\"DATE\"", true),
            0);  // negative start-only: "POSTINGDATE" does not start with DATE
  // "#x" is no number, so the whole line is tested and is not exactly DATE.
  EXPECT_EQ(TMatchHelper::MatchList(rtl::TStringList{u"Date #x"}, u"\"DATE\"", true), -1);
  EXPECT_EQ(TMatchHelper::MatchList(rtl::TStringList{}, u"\"DATE\""), -1);
}

TEST(MatchBadInput, NeverFailsOnHugeOrOddTexts) {
  std::u16string huge;
  for (int i = 0; i < 1000; ++i) huge += u"Payment s\u00A0#$";
  const std::vector<std::u16string> values = {
      u"", std::u16string(10000, u'x'), huge, u"\u65E5\u672C\u0627\u05D0 MIXED \U0001F600",
      std::u16string(1, char16_t(0xD800)), std::u16string(10000, u'"'),
  };
  for (const auto& v : values) {
    EXPECT_FALSE(TMatchHelper::Match(v, u"\"NOWHERE\""));
    EXPECT_FALSE(TMatchHelper::Match(u"abc", v, true));
    rtl::TStringList list{v, v};
    rtl::TStringList exclude;
    EXPECT_EQ(TMatchHelper::MatchList(list, u"\"NOWHERE\"", false, false, u"", &exclude), -1);
  }
  EXPECT_TRUE(TMatchHelper::Match(std::u16string(10000, u'x') + u"END", u"\"END\""));
}

}  // namespace
