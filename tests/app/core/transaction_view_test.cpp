/*
 * Checks the parsed-transaction view. It covers the fixed list of column captions and the ids
 * assigned to them, the width and alignment for each caption, and each column's text for one
 * transaction in the grid and in output. It also covers the rows laid out for the import formats
 * of other programs. SetUp resets the format settings and the view's formats, then builds the
 * header before any test reads it. TearDown clears the parsed accounts and resets both again, so
 * separator changes made inside a test do not leak.
 */
#include "app/core/ParsedTransactionView.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/core/ParsedTransactionColumnNames.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"

namespace {

class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    rtl::ResetFormatSettings();
    TParsedTransactionView::ResetFormats();
    TParsedTransactionView::Header();
  }
  void TearDown() override {
    ParsedAccounts().Clear();
    rtl::ResetFormatSettings();
    TParsedTransactionView::ResetFormats();
  }
  // Turns a caption into its id through FindParsedColumn; as the cases below show, captions
  // outside the list give 255.
  static int Id(std::u16string_view caption) { return ColumnId(FindParsedColumn(caption)); }
};

TEST_F(ViewTest, TheColumnListAssignsIdsOnceAndOnlyToItsCaptions) {
  const rtl::TStringList& h = TParsedTransactionView::Header();
  // Header returns the same list object on every call.
  EXPECT_EQ(&h, &TParsedTransactionView::Header());
  // 32 columns: 16 fixed ones, then eight pairs of Split n and Split Category n.
  ASSERT_EQ(TParsedTransactionView::ColumnCount(), 32);
  rtl::TStringList first;
  for (int i = 0; i < 16; ++i) first.Add(h[i]);
  EXPECT_EQ(first.CommaText(),
            u"\"Row #\",Date,Amount,Deposit,Withdrawal,\"Name (Payee/r)\",Memo,\"Doc/Check #\",Reference,"
            u"\"Unique Trans. ID\",Currency,\"Bank ID\",DEBIT/CREDIT,\"Account Type\",\"Account #\",Balance");
  EXPECT_EQ(h[30], u"Split 8");
  struct Case {
    std::u16string caption;
    int id;
  };
  // Split n has id 14+2n and Split Category n has id 15+2n, e.g. Split Category 8 is 15+16=31.
  // Captions outside the list give 255, even a near match with a trailing space.
  for (const Case& c : {Case{u"Row #", 0}, Case{u"Balance", 15}, Case{u"Split 1", 16}, Case{u"Split Category 1", 17},
                        Case{u"Split Category 8", 31}, Case{u"Notes", 255}, Case{u"Price", 255},
                        Case{u"Debit", 255}, Case{u"Split Category 1 ", 255}}) {
    SCOPED_TRACE(rtl::ToUtf8(c.caption));
    EXPECT_EQ(Id(c.caption), c.id);
  }
  // The caption at each header position maps back to that position as its id.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Id(h[i]), i);
  // For an id out of range, 255 or negative alike, ColumnById answers pcColumnCaptionCount.
  EXPECT_EQ(ColumnById(255), pcColumnCaptionCount);
  EXPECT_EQ(ColumnById(-1), pcColumnCaptionCount);
}

TEST_F(ViewTest, AttributesOfKnownCaptionsAndTheRecordKeptForOthers) {
  struct Case {
    std::u16string caption;
    int width;
    bool right;
  };
  for (const Case& c : {Case{u"Row #", 5, true}, Case{u"Amount", 7, true}, Case{u"Credit", 7, true},
                        Case{u"Name Type", 11, false}, Case{u"Description", 12, false}, Case{u"Ticker", 4, false},
                        Case{u"Rate", 6, true}, Case{u"Commission", 10, true}, Case{u"Trade Date", 6, false},
                        Case{u"Account #", 12, false}, Case{u"Split 8", 10, true}}) {
    SCOPED_TRACE(rtl::ToUtf8(c.caption));
    // Each case starts at width 99 and left aligned, so the width and alignment checked must come
    // from the caption itself.
    TParsedColumnAttributes r = ParsedColumnAttributes(99, false);
    GetParsedColumnAttributes(c.caption, r);
    EXPECT_EQ(r.Width, c.width);
    EXPECT_EQ(r.RightAligned, c.right);
  }
  // Captions with no attributes of their own leave the record untouched, including amount in lower
  // case, so it stays 3 wide and right aligned.
  TParsedColumnAttributes r = ParsedColumnAttributes(3, true);
  for (std::u16string_view unknown : {u"Deposit", u"Reference", u"Split Category 2", u"amount"})
    GetParsedColumnAttributes(unknown, r);
  EXPECT_EQ(r.Width, 3);
  EXPECT_TRUE(r.RightAligned);
}

TEST_F(ViewTest, ColumnValuesInTheViewAndTheOutputFormats) {
  auto T = std::make_unique<TParsedTransaction>();
  T->SetRow(7);
  rtl::TDateTime d = 0;
  ASSERT_TRUE(rtl::TryEncodeDate(2026, 3, 4, d));
  T->SetDate(d);
  T->SetAmountIn(1234.5);
  T->SetMappedPayee(u"Shop");
  T->SetReference(u"F1");
  T->SetReference2(u"R2");

  // Under the default settings amounts show two decimals and a comma for thousands; a positive
  // amount fills Deposit and leaves Withdrawal empty.
  rtl::TStringList row = TParsedTransactionView::Row(*T, false);
  EXPECT_EQ(row[Id(u"Row #")], u"7");
  EXPECT_EQ(row[Id(u"Date")], u"03/04/2026");
  EXPECT_EQ(row[Id(u"Amount")], u"1,234.50");
  EXPECT_EQ(row[Id(u"Deposit")], u"1,234.50");
  EXPECT_EQ(row[Id(u"Withdrawal")], u"");
  EXPECT_EQ(row[Id(u"Name (Payee/r)")], u"Shop");
  // Unique Trans. ID shows the value set by SetReference, while the Reference column shows
  // Reference2.
  EXPECT_EQ(row[Id(u"Unique Trans. ID")], u"F1");
  EXPECT_EQ(row[Id(u"Reference")], u"R2");
  // With no splits, split amount columns show 0.00 and split category columns stay empty.
  EXPECT_EQ(row[Id(u"Split 1")], u"0.00");
  EXPECT_EQ(row[Id(u"Split 2")], u"0.00");
  EXPECT_EQ(row[Id(u"Split Category 8")], u"");

  rtl::FormatSettings().DecimalSeparator = u',';
  rtl::FormatSettings().ThousandSeparator = u'.';
  // This overload fills the existing row; with a comma for decimals and a point for thousands,
  // 1234.5 becomes 1.234,50.
  TParsedTransactionView::Row(*T, false, row);
  EXPECT_EQ(row[Id(u"Amount")], u"1.234,50");
  rtl::ResetFormatSettings();
  // With true as the second argument, the amount has no thousands separator, giving 1234.50, and
  // the row still holds all 32 columns.
  TParsedTransactionView::Row(*T, true, row);
  EXPECT_EQ(row.Count(), 32);
  EXPECT_EQ(row[Id(u"Amount")], u"1234.50");
  // ColumnValue gives empty text both for 255 and for 32, one past the last column.
  EXPECT_EQ(TParsedTransactionView::ColumnValue(*T, 255), u"");
  EXPECT_EQ(TParsedTransactionView::ColumnValue(*T, 32), u"");
}

TEST_F(ViewTest, LayoutsOfOtherPrograms) {
  auto T = std::make_unique<TParsedTransaction>();
  rtl::TDateTime d = 0;
  ASSERT_TRUE(rtl::TryEncodeDate(2026, 3, 4, d));
  T->SetDate(d);
  T->SetAmountOut(12.5);
  T->SetMemo(u"Café Ñandú");
  T->SetReference2(u"R");
  // This layout drops accents (Café Ñandú becomes Cafe Nandu) and writes the month without a
  // leading zero. It shows the withdrawal as a positive 12.50 with the word debit and joins the
  // memo with Reference2 in the last field.
  EXPECT_EQ(TParsedTransactionView::MintRow(*T).CommaText(),
            u"3/04/2026,\"Cafe Nandu\",\"Cafe Nandu\",12.50,debit,,,,\"Cafe Nandu R\"");
  // These layouts keep the accents, write the withdrawal as -12.50 and join the memo and
  // Reference2 with a space; POSHRow puts the day first.
  EXPECT_EQ(TParsedTransactionView::POSHRow(*T).CommaText(), u"04/03/2026,-12.50,\"Café Ñandú R\"");
  EXPECT_EQ(TParsedTransactionView::QBRow(*T).CommaText(), u"03/04/2026,\"Café Ñandú R\",-12.50");
  // XeroRow keeps the memo and Reference2 in separate fields and leaves the third and last fields
  // empty.
  EXPECT_EQ(TParsedTransactionView::XeroRow(*T).CommaText(), u"03/04/2026,-12.50,,\"Café Ñandú\",R,");
  // Besides dropping accents, MintCleanup turns the euro sign into Euro.
  EXPECT_EQ(TParsedTransactionView::MintCleanup(u"Café Ñandú €uro"), u"Cafe Nandu Euro");
  EXPECT_EQ(TParsedTransactionView::MintHeader().Count(), 9);
  EXPECT_EQ(TParsedTransactionView::DateAmountColumns().Count(), 23);
}

}  // namespace
