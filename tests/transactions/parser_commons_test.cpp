/*
 * Tests the helpers that turn raw bank text into payees, memos and check numbers, and the
 * remapping of a parsed transaction's fields. Most tests run a table of inputs and expected
 * outputs through one helper. The last test feeds long, repetitive and malformed texts to every
 * helper and passes if each call returns.
 */
#include "transactions/ParserCommons.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"

namespace {

using CleanupTest = FixedStateTest;

struct TextCase {
  std::u16string in, out;
};

TEST_F(CleanupTest, PayeesFromRawDescriptions) {
  // Lead phrases such as card, POS and transfer words are dropped, as are dates and standalone
  // runs of three or more digits; punctuation at either end goes.
  const std::vector<TextCase> cases = {
      {u"POS PURCHASE 1234 AT WALMART #55", u"WALMART"},
      {u"DEPOSITS", u"DEPOSITS"},
      {u"PURCHASES", u"PURCHASES"},
      {u"DEBIT CARD", u"DEBIT CARD"},  // only removable words: the last text kept
      {u"VISA DEBIT PURCHASE 03/15 STARBUCKS STORE 123", u"STARBUCKS STORE"},
      {u"CHECKCARD 0315 SHELL OIL 12345678", u"SHELL OIL"},
      {u"ONLINE TRANSFER TO SAVINGS 1234", u"SAVINGS"},
      {u"Bill Payment ACME CORP", u"ACME CORP"},
      {u"ACME 12 INC", u"ACME 12 INC"},    // two digits before a blank stay
      {u"ACME 123 INC", u"ACME INC"},
      {u"ACME STORE 12X", u"ACME STORE 12X"},  // digits before a letter stay
      {u"AMAZON MKTPLACE AMZN.COM/BILL WA", u"AMAZON MKTPLACE AMZN.COM/BILL WA"},
      {u"- ACME, LTD -", u"ACME LTD"},
      {u"\u2022 ACME", u"ACME"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.in));
    EXPECT_EQ(CleanupPayee(c.in), c.out);
  }
}

TEST_F(CleanupTest, MemoLeadPhrasesAndDates) {
  // Lead phrases and full dates at either end are cut; the '#' becomes a blank that is not
  // collapsed, hence the double blank.
  const std::vector<TextCase> cases = {
      {u"BILL PAYMENT TO Hydro One #1234", u"Hydro One  1234"},
      {u"12/31/2020 GROCERY STORE", u"GROCERY STORE"},
      {u"GROCERY STORE 12/31/2020", u"GROCERY STORE"},
      {u"^ Direct debit to GAS CO", u"GAS CO"},
      {u"12/31 SHOP", u"12/31 SHOP"},  // too short to be the leading date
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.in));
    EXPECT_EQ(CleanupMemoForPayee(c.in), c.out);
  }
  // CleanText keeps only letters, accented ones included: digits, punctuation and blanks all go.
  EXPECT_EQ(CleanText(u"AB-12/3,4.5 C\u00E9"), u"ABC\u00E9");
}

TEST_F(CleanupTest, RunsOfBlanksBecomeOne) {
  // Only runs of U+0020 shrink to one blank; leading and trailing runs are kept as one blank, not
  // trimmed.
  const std::vector<TextCase> cases = {
      {u"", u""},
      {u"a", u"a"},
      {u"a  b", u"a b"},
      {u"  a   b  ", u" a b "},
      {u"a \t  b", u"a \t b"},  // only blanks collapse
      {std::u16string(10000, u' ') + u"x", u" x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.in.substr(0, 20)));
    EXPECT_EQ(CollapseBlanks(c.in), c.out);
  }
  TParsedTransaction T;  // the memo clean-up collapses the same way
  T.SetPayee(u"COFFEE   SHOP");
  T.SetMemo(u"DEBIT  PURCHASE   123");
  T.EnhanceMemo();
  EXPECT_EQ(T.Payee(), u"COFFEE SHOP");
  // EnhanceMemo collapses the payee and puts it, followed by one blank, before the collapsed memo.
  EXPECT_EQ(T.Memo(), u"COFFEE SHOP DEBIT PURCHASE 123");
}

TEST_F(CleanupTest, CheckNumbers) {
  // The digits after the first check word are kept with their leading zeros; CHQ 0, PAYMENT FOR
  // CHECK 55 and a number before the word all give empty text.
  const std::vector<TextCase> cases = {
      {u"Check No. 1234", u"1234"},
      {u"PAYMENT FOR CHECK 55", u""},
      {u"CHQ 0", u""},
      {u"CHEQUE #00123 deposited", u"00123"},
      {u"CHK-789", u"789"},
      {u"Check 12 Check 34", u"12"},
      {u"NUMBER 5 CHECK", u""},
      {u"Deposit", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.in));
    EXPECT_EQ(ExtractCheckFromMemo(c.in), c.out);
  }
  // CleanUpCheck keeps only the digits, here 1, 2 and 3.
  EXPECT_EQ(CleanUpCheck(u" *12 t3^<>|\u2022 "), u"123");
}

TEST_F(CleanupTest, RemapReadsEveryFieldBeforeWriting) {
  TParsedTransaction T;
  T.SetPayee(u"P");
  T.SetMemo(u"M");
  T.SetCheckNum(u"7");
  T.SetRawCategory(u"Food");
  // Payee takes the old memo and memo takes the old payee in one call, which works only if every
  // source is read before any field is written.
  RemapTransaction(&T, 2, 3, 5, 0);
  EXPECT_EQ(T.Payee(), u"M");
  EXPECT_EQ(T.Memo(), u"P");
  EXPECT_EQ(T.CheckNum(), u"");
  EXPECT_EQ(T.RawJustCategory(), u"Food");
  // Sources are the fields as the first call left them: payee is now M, and the check number it
  // emptied becomes the category.
  RemapTransaction(&T, 0, 0, 3, 1);
  EXPECT_EQ(T.CheckNum(), u"M");
  EXPECT_EQ(T.RawJustCategory(), u"");  // the old check number, which was empty
  T.SetNotTouched();
  // With these arguments the transaction must stay untouched, and a null transaction must be
  // accepted without effect.
  RemapTransaction(&T, 0, 9, 200, 0);
  EXPECT_FALSE(T.isTouched());
  RemapTransaction(nullptr, 1, 1, 1, 1);
}

TEST_F(CleanupTest, BadInputNeverCrashesOrHangs) {
  std::u16string digitsAndBlanks;
  for (int i = 0; i < 2500; ++i) digitsAndBlanks += u"123 ";
  const std::vector<std::u16string> texts = {
      std::u16string(10000, u'x'),
      digitsAndBlanks,
      std::u16string(10000, u' '),
      std::u16string(10000, u'-'),
      std::u16string(10000, u','),
      u"POS PURCHASE " + std::u16string(10000, u'1'),
      u"AT AT AT AT , , ,",
      u"\u65E5\u672C\u0627\u05D0 CHECK \u0661\u0662 \U0001F600",
      std::u16string(1, char16_t(0xD800)),
      u"CHECK CHEQUE CHQ CHK",
  };
  for (const auto& t : texts) {
    // The trace shows the size, since most inputs are thousands of characters long.
    SCOPED_TRACE(t.size());
    CleanupPayee(t);
    CleanupMemoForPayee(t);
    CleanText(t);
    CleanUpCheck(t);
    ExtractCheckFromMemo(t);
  }
  // Every "123 " group after the name is dropped, leaving just ACME.
  EXPECT_EQ(CleanupPayee(u"ACME " + digitsAndBlanks), u"ACME");
}

}  // namespace
