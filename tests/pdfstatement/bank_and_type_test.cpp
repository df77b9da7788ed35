// The issuer and the kind of a statement from its texts, as tables of cases.

#include <gtest/gtest.h>

#include <string>

#include "pdfstatement/PDFStatementParser.h"
#include "rtl/StringList.h"
#include "rtl/Strings.h"
#include "transactions/applog.h"

namespace {

struct BankCase {
  const char16_t* text;
  int current;
  int expected;
};

TEST(DetermineBank, FirstMatchingTestThatRunsDecides) {
  const BankCase cases[] = {
      // Names, as printed; the matcher drops blanks, punctuation and case.
      {u"Royal Bank of Canada", 0, 1},
      {u"RBC Rewards Visa", 0, 15},  // the card test runs before the bank test
      {u"RBC Rewards Visa", 1, 15},  // a card of the known bank
      {u"TD Bank, N.A.", 0, 2},
      {u"TD Canada Trust", 0, 3},  // the card services test comes before the bank test
      {u"Call 1-800-777-0314 for help", 0, 3},
      {u"TD STM 0412", 0, 3},
      {u"TD Emerald Visa", 2, 3},
      {u"BMO Harris Bank N.A.", 0, 30},
      {u"BMO Harris", 26, 30},
      {u"BMO Financial Group", 0, 26},
      {u"Bank of Montreal", 0, 26},
      {u"HSBC Advance", 0, 4},
      {u"www.fnbk.com", 0, 20},
      {u"FNB Business Checking", 0, 20},
      {u"Chase Total Checking", 0, 6},
      {u"JPMorgan Chase Bank, N.A.", 0, 6},
      {u"Capital One 360", 0, 5},
      {u"NAB", 0, 7},
      {u"1 (888) 777-0529", 0, 8},
      {u"wsb.com/help", 0, 9},
      {u"American Express", 0, 10},
      {u"PNC Bank", 0, 21},
      {u"NCB, FSB", 0, 11},
      {u"Visit ecu.com", 0, 12},
      {u"BB&T", 0, 13},
      {u"KeyBank National Association", 0, 16},
      {u"Bank of America, N.A.", 0, 17},
      {u"https://sunwest.com/statements", 0, 18},
      {u"Citizens Bank", 0, 19},
      {u"smile current account", 0, 22},
      {u"AAdvantage Aviator Red", 0, 24},
      {u"ABSA Bank", 0, 27},
      {u"allied.com", 0, 25},
      {u"Santander Bank", 0, 23},
      {u"ubank.com", 0, 14},
      {u"Discover it Card", 0, 29},
      {u"Barclays Bank Delaware", 0, 31},
      {u"TrueEarnings Card", 0, 32},
      {u"oakval.com", 0, 33},
      {u"Guilford Savings Bank", 0, 34},
      // Tests that must not fire.
      {u"Account at JPMorgan Chase", 0, 0},  // must start the text
      {u"NAB Business", 0, 0},               // must be the whole text
      {u"Call 1 (888) 777-0529", 0, 0},      // the whole text again
      {u"Statement Period", 0, 0},
      {u"", 0, 0},
      // A known issuer stays, except for its three refinements.
      {u"HSBC Advance", 1, 1},
      {u"Royal Bank of Canada", 2, 2},
      {u"RBC Rewards Visa", 2, 2},
      {u"Emerald", 5, 5},
      {u"BMO Harris", 4, 4},
      {u"any text", 7, 7},
  };
  for (const BankCase& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text) + " with " + std::to_string(c.current));
    EXPECT_EQ(TPDFStatementParser::DetermineBank(c.text, c.current), c.expected);
  }
}

TEST(DetermineBank, LogsAKnownResult) {
  rtl::TStringList lines;
  applog::SetLogTarget(&lines);
  EXPECT_EQ(TPDFStatementParser::DetermineBank(u"any text", 7), 7);
  EXPECT_EQ(TPDFStatementParser::DetermineBank(u"nothing known", 0), 0);
  EXPECT_EQ(TPDFStatementParser::DetermineBank(u"HSBC", 0), 4);
  applog::SetLogTarget(nullptr);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_TRUE(rtl::EndsStr(u":bank:7", lines[0])) << rtl::ToUtf8(lines[0]);
  EXPECT_TRUE(rtl::EndsStr(u":bank:4", lines[1])) << rtl::ToUtf8(lines[1]);
}

struct TypeCase {
  const char16_t* text;
  int current;
  int expected;
};

TEST(DetermineType, CardWordsBeforeAccountWordsWhileUnknown) {
  const TypeCase cases[] = {
      {u"Platinum Card", 0, stCreditCard},
      {u"Payment Due Date: 02/05/24", 0, stCreditCard},
      {u"MasterCard checking", 0, stCreditCard},  // card words win over account words
      {u"CHECKING", 0, stBankAccount},
      {u"Savings Account", 0, stBankAccount},
      {u"Documento", 0, stBankAccount},
      // Veto words of cards: the text may still name an account.
      {u"VISA DEBIT CARD", 0, stUnknown},
      {u"Visa debit card for checking", 0, stBankAccount},
      {u"Credit card payment", 0, stUnknown},
      {u"Card terminal 12", 0, stUnknown},
      {u"New Balance", 0, stUnknown},
      {u"Statement Period", 0, stUnknown},
      // A card word counts where a word of the text starts with it: the currency line of
      // a Spanish or Italian statement does not hide VISA.
      {u"Divisa: EUR (\u20ac)", 0, stUnknown},
      {u"Divisa: EUR Cuenta corriente", 0, stUnknown},
      {u"Tarjeta VISA Oro", 0, stCreditCard},
      {u"Your MasterCard statement", 0, stCreditCard},
      // A known kind answers 0, whatever the text.
      {u"CHECKING", stCreditCard, stUnknown},
      {u"VISA", stBankAccount, stUnknown},
      {u"VISA", stCreditCard, stUnknown},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text) + " with " + std::to_string(c.current));
    EXPECT_EQ(TPDFStatementParser::DetermineType(c.text, c.current), c.expected);
  }
}

TEST(PDFLibraries, ListRecordsThePositionsOfTheEngines) {
  ResetPDFLibraryIndexes();
  EXPECT_EQ(RadevLibraryIndex(), -1);
  EXPECT_EQ(PDFiumLibraryIndex(), -3);
  rtl::TStringList list{u"old entry"};
  TPDFStatementParser::FillPDFLibraries(list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], u"Radev");
  EXPECT_EQ(list[1], u"PDFium");
  EXPECT_EQ(RadevLibraryIndex(), 0);
  EXPECT_EQ(PDFiumLibraryIndex(), 1);
  EXPECT_EQ(TextOnlyLibraryIndex, -2);
  ResetPDFLibraryIndexes();
}

}  // namespace
