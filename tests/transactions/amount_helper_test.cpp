/*
 * Checks TAmountHelper against tables of amount strings, with each test starting from the
 * FixedStateTest fixture. The first two tests run every case through both isThisAmount and
 * ConvertAmount: the first under the default format settings, the second after the shared decimal
 * separator is switched to a comma. The other two tests pin down AmountCleanup,
 * PrepareAmountFormat and TryConvertAmount. The last one feeds in malformed text, where only the
 * bound on the result and the reset to zero are checked.
 */
#include "transactions/AmountHelper.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"

namespace {

using AmountTest = FixedStateTest;

// converted is expected even when isAmount is false, because ConvertAmount can still find a
// number, as in "ABC 12.00" giving 12.
struct AmountCase {
  std::u16string text;
  bool isAmount;     // isThisAmount
  double converted;  // ConvertAmount
};

// Under the default settings, the separator's position and the digit count decide its role:
// "12,50" gives 12.5 and "0,1234" gives 0.1234, but "1,234" gives 1234. CR, DR, OD, DB, D and a
// trailing minus negate the value, while a bare C does not. A 13-digit integer part is rejected
// unless it carries a minus sign.
TEST_F(AmountTest, WithDecimalPoint) {
  const std::vector<AmountCase> cases = {
      {u"(1,234.56)", true, -1234.56},
      {u"1.234,56", true, 1234.56},
      {u"1 234,56", true, 1234.56},
      {u"1.234.567,89", true, 1234567.89},
      {u"1,234,567.89", true, 1234567.89},
      {u"12,50", true, 12.5},
      {u"12,5", true, 12.5},
      {u"0,1234", true, 0.1234},
      {u"1,234", true, 1234},
      {u"12.3", true, 12.3},
      {u"100.00 CR", true, -100},
      {u"1,234.56 CR", true, -1234.56},
      {u"100.00 DR", true, -100},
      {u"100.00-", true, -100},
      {u"100.00C", true, 100},
      {u"45.10 OD", true, -45.1},
      {u"12.00 DB", true, -12},
      {u"12.00 D", true, -12},
      {u"12.00D", true, -12},
      {u"(12)", true, -12},
      {u"$1,234.56", true, 1234.56},
      {u"USD 12.00", true, 12},
      {u"12.00 EUR", true, 12},
      {u"\u00A35.00", true, 5},
      {u"12.00 \u20AC", true, 12},
      {u"\u00E2\u201A\u00AC12.00", true, 12},  // a euro sign read in the wrong code page
      {u"12\u00A0345,00", true, 12345},
      {u"1'234.50", true, 1234.5},
      // Currency codes ending in D are currencies, not debit markers.
      {u"12.00 CAD", true, 12},
      {u"12.00 AUD", true, 12},
      {u"NZD 7.50", true, 7.5},
      {u"HKD 1,000.00", true, 1000},
      {u"12.00 SGD", true, 12},
      {u"-12.00 CAD", true, -12},
      // Not amounts.
      {u"01.01.20", false, 0},
      {u"1E5", false, 0},
      {u"1000000000000.00", false, 0},
      {u"", false, 0},
      {u"-", false, 0},
      {u".", false, 0},
      {u"abc", false, 0},
      {u"ABC 12.00", false, 12},  // a word around the number: found, but no amount
      {u"12.00 ABC", false, 12},
      {u"-1000000000000.00", true, -1000000000000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text));
    EXPECT_EQ(TAmountHelper::isThisAmount(c.text), c.isAmount);
    EXPECT_DOUBLE_EQ(TAmountHelper::ConvertAmount(c.text), c.converted);
  }
}

TEST_F(AmountTest, WithDecimalComma) {
  // Changes the shared FormatSettings, so the cases below test the comma-decimal locale.
  // "1,234.56" and "12.5" must still parse the same.
  rtl::FormatSettings().DecimalSeparator = u',';
  const std::vector<AmountCase> cases = {
      {u"1.234,56", true, 1234.56},
      {u"1,234.56", true, 1234.56},
      {u"12,50 CR", true, -12.5},
      {u"12.5", true, 12.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text));
    EXPECT_EQ(TAmountHelper::isThisAmount(c.text), c.isAmount);
    EXPECT_DOUBLE_EQ(TAmountHelper::ConvertAmount(c.text), c.converted);
  }
}

// " (12.00) " turns its parentheses into a leading minus. "12.00 cad" loses the letters but keeps
// the space. PrepareAmountFormat(40) yields only 13 decimals. The first TryConvertAmount must fail
// on 121 digits and reset v from 7 to 0.
TEST_F(AmountTest, CleanupAndFormats) {
  EXPECT_EQ(TAmountHelper::AmountCleanup(u" (12.00) "), u"-12.00");
  EXPECT_EQ(TAmountHelper::AmountCleanup(u"12.00 cad"), u"12.00 ");
  EXPECT_EQ(TAmountHelper::AmountCleanup(u"1.234,56"), u"1234.56");
  EXPECT_EQ(TAmountHelper::PrepareAmountFormat(2), u"0.00;-0.00");
  EXPECT_EQ(TAmountHelper::PrepareAmountFormat(0), u"0.;-0.");
  EXPECT_EQ(TAmountHelper::PrepareAmountFormat(40), u"0.0000000000000;-0.0000000000000");
  double v = 7;
  EXPECT_FALSE(TAmountHelper::TryConvertAmount(std::u16string(121, u'1'), v, false));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(TAmountHelper::TryConvertAmount(std::u16string(12, u'1'), v, true));
}

TEST_F(AmountTest, BadInputNeverCrashes) {
  const std::vector<std::u16string> texts = {
      std::u16string(10000, u'9'),
      std::u16string(120, u'9'),
      std::u16string(119, u'-'),
      std::u16string(100, u'('),
      std::u16string(100, u','),
      u"\u0661\u0662\u066B\u0663",
      u"12\u65E5.00",
      u"\U0001F600 12.00",
      std::u16string(1, char16_t(0xDC00)) + u"5",
      u"CR",
      u"D",
      u"C",
      u"E",
      u", ,",
  };
  for (const auto& t : texts) {
    // The size is traced rather than the text, because some inputs, such as the lone 0xDC00
    // surrogate, have no UTF-8 form.
    SCOPED_TRACE(t.size());
    double v = 0;
    // Either the conversion succeeds with a value no greater than 999999999999.99, or it fails and
    // leaves v at 0. The other two calls only have to return.
    if (TAmountHelper::TryConvertAmount(t, v, false)) {
      EXPECT_LE(v, 999999999999.99);
    } else {
      EXPECT_EQ(v, 0);
    }
    TAmountHelper::isThisAmount(t);
    TAmountHelper::AmountCleanup(t);
  }
}

}  // namespace
