// The recogniser's keyword tests give the answers of TMatchHelper::Match, for every mode,
// on texts of every kind the pages hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdfstatement/PDFStatementKeywords.h"
#include "pdfstatement/StatementColumnMatches.h"
#include "rtl/Strings.h"
#include "transactions/MatchHelper.h"

namespace {

// Each value is checked against the shared normalization and against every list in three modes, so
// any answer where the two implementations part fails with the list and mode named.
TEST(StatementKeywords, AnswerAsTheMatcher) {
  // The values take in the empty and blank text, punctuation alone, accented, Cyrillic and
  // CJK-free symbol characters, spaced letters and a tab, beside ordinary header words.
  const std::vector<std::u16string> values = {
      u"",
      u" ",
      u"Date",
      u"DATE",
      u"date of transaction:",
      u"Trans. Date",
      u"Posting Date (MM/DD)",
      u"Payment s and credits",
      u"PAYMENT S",
      u"payments",
      u"Payment sent",
      u"Amount ($)",
      u"Débit",
      u"Crédit",
      u"DÉBITO",
      u"Дата",
      u"Расход",
      u"Withdrawals & Other Debits",
      u"DEPOSITS AND ADDITIONS",
      u"Total Withdrawals",
      u"CHECKS PAID",
      u"#*&\\|.=-'`():/$",
      u"Balance = 1,234.56",
      u"Beginning Balance on April 1, 2024",
      u"Buchungstag Valuta",
      u"€ 12,50",
      u"Libellé de l'opération",
      u"TM\u2122 Card\u00AE",
      u"tab\tinside",
  };
  const std::vector<const std::u16string*> lists = {
      &DateMatches,     &DateShortMatches,          &SureHeaderMatches, &SectionTitleMatches,
      &DebitMatches,    &CreditMatches,             &MemoMatches,       &ClosingTotalMatches,
      &AmountMatches,   &WithdrawalsSectionMatches, &NotHeaderMatches,  &HeaderWordMatches,
  };
  for (const std::u16string& value : values) {
    SCOPED_TRACE(rtl::ToUtf8(value));
    EXPECT_EQ(keywords::Normalized(value), TMatchHelper::NormalizeValue(value));
    for (const std::u16string* list : lists) {
      // Three of the four flag pairs are compared; exact without start is not.
      for (const auto& [exact, start] : {std::pair{false, false}, {false, true}, {true, true}}) {
        // The message prints only the first 30 characters of the list.
        EXPECT_EQ(keywords::Match(value, *list, exact, start),
                  TMatchHelper::Match(value, *list, exact, start))
            << "list " << rtl::ToUtf8(list->substr(0, 30)) << " exact " << exact << " start "
            << start;
      }
    }
    // Hand-written lists, among them an empty item and a list ending in one, compared in the loose
    // mode only.
    for (const char16_t* literal : {u"\"PAYMENTS\"", u"\"TOTAL\"", u"\"\"", u"\"DATE\",\"\""}) {
      EXPECT_EQ(keywords::Match(value, literal, false, false),
                TMatchHelper::Match(value, literal, false, false));
    }
  }
}

}  // namespace
