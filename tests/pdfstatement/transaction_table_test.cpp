// The transaction table: column kinds of header words, the artificial header, the header
// completed from a row and the fitting of a row's cells to the columns, as tables of
// cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PDFStatementTable.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"

namespace {

std::string U8(const std::u16string& s) { return rtl::ToUtf8(s); }

// One cell of a header or row; each helper places it at a given top with a fixed height, so only
// the horizontal position and text vary between cases.
struct Cell {
  const char16_t* value;
  int left;
  int width;
};

// Bank code, statement type and the date helper's state are global and steer classification and
// header building, so each test starts from and leaves behind the same neutral values.
class TransactionTableTest : public testing::Test {
 protected:
  void SetUp() override {
    TDateHelper::ResetState();
    SetBankCode(0);
    SetStatementType(stUnknown);
  }
  // Restores the globals even when a case changed the bank code or statement type, so later tests
  // in the same process are not affected.
  void TearDown() override {
    SetBankCode(0);
    SetStatementType(stUnknown);
    TDateHelper::ResetState();
  }

  // Cells go in through AddText, so the header line's bounds widen with each cell as in a parsed
  // header; the default top of 50 lies above the rows that Row builds at 100.
  void SetHeader(TCompleteTable& table, const std::vector<Cell>& cells, int top = 50) {
    for (const Cell& c : cells)
      table.Header.AddText(arena.NewElement(c.value, top, c.left, 30, c.width));
  }

  // The line is returned by value but its elements belong to the fixture's arena, so the pointers
  // it holds stay valid for the whole test.
  TLine Row(const std::vector<Cell>& cells, int top = 100, int height = 30) {
    TLine line;
    for (const Cell& c : cells)
      line.AddText(arena.NewElement(c.value, top, c.left, height, c.width));
    return line;
  }

  static std::vector<std::u16string> Values(const TTextElementList& list) {
    std::vector<std::u16string> values;
    for (const TTextElement* e : list) values.push_back(e->Value());
    return values;
  }

  // Owns every element the helpers and tests create; tables, lines and pages only point into it,
  // and it outlives all of them because fixture members are destroyed after the test body's
  // locals.
  TTextArena arena;
};

TEST_F(TransactionTableTest, ColumnKindOfHeaderWords) {
  struct Case {
    const char16_t* word;
    std::uint8_t kind;
  };
  const Case cases[] = {
      {u"Date", hmDate},
      {u"Trans Date", hmDate},
      {u"Post Date", hmDate},
      {u"TRANSACTION DETAILS", hmDate},  // starts with TRANS
      {u"Buchungsdatum", hmDate},
      {u"Description", hmDateMemo},  // may hold the date as well
      {u"DETAILS", hmDateMemo},
      {u"Transaction Description", hmMemo},
      {u"Withdrawals", hmDebit},
      {u"Deposits", hmCredit},
      {u"Amount", hmAmount},
      {u"USD", hmAmount},
      {u"Betrag (EUR)", hmAmount},
      {u"Balance", hmBalance},
      {u"Check No.", hmMemo},
      {u"Reference", 0},
      {u"Harborview Savings Bank", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.word));
    EXPECT_EQ(TCompleteTable::HeaderTextMap(c.word), c.kind);
  }
  // The three modes one by one.
  EXPECT_EQ(TCompleteTable::HeaderTextMapPrecise(u"TRANSACTION DETAILS", true, true), 0);
  EXPECT_EQ(TCompleteTable::HeaderTextMapPrecise(u"TRANSACTION DETAILS", false, true), hmDate);
  EXPECT_EQ(TCompleteTable::HeaderTextMapPrecise(u"Total Withdrawals", false, true), 0);
  EXPECT_EQ(TCompleteTable::HeaderTextMapPrecise(u"Total Withdrawals", false, false), hmDebit);
}

TEST_F(TransactionTableTest, HeaderMapAndCompleteness) {
  struct Case {
    std::vector<const char16_t*> cells;
    std::uint8_t map;
    bool complete;
    bool found;
  };
  const Case cases[] = {
      {{u"Date", u"Description", u"Amount"}, 30, true, true},
      {{u"Date", u"Description", u"Balance"}, 25, false, true},
      {{u"DETAILS"}, 24, false, false},
      {{u"Date", u"Description", u"Withdrawals", u"Deposits", u"Balance"}, 31, true, true},
      {{u"Trans Date", u"Post Date", u"Description", u"Amount"}, 30, true, true},
      {{u"Date", u"Reference"}, 16, false, false},
      {{}, 0, false, false},
  };
  // A fresh table per case, with cells 100 units wide and 200 apart so no two overlap.
  for (const Case& c : cases) {
    TCompleteTable table(arena);
    int left = 0;
    for (const char16_t* word : c.cells) {
      table.Header.AddText(arena.NewElement(word, 0, left, 30, 100));
      left += 200;
    }
    // The cell count tells the cases apart in a failure message, since the header words themselves
    // are not printed.
    SCOPED_TRACE(testing::PrintToString(Values(table.Header.Texts).size()) + " cells");
    EXPECT_EQ(table.HeaderMap(), c.map);
    EXPECT_EQ(table.HeaderComplete(), c.complete);
    EXPECT_EQ(table.HeaderFound(), c.found);
  }
}

TEST_F(TransactionTableTest, AmountAndDateColumns) {
  struct Case {
    const char16_t* word;
    bool amount;
    bool date;
  };
  const Case cases[] = {
      {u"BALANCE", true, false},           {u"Withdrawals", true, false},
      {u"AMOUNT DATE", false, true},  // a date word makes it a date column
      {u"Post Date", false, true},         {u"DATE REFERENCE", false, false},
      {u"DATE DESCRIPTION", false, false}, {u"Description", false, false},
      {u"Amount Reference", false, false}, {u"Check Number", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.word));
    EXPECT_EQ(TCompleteTable::IsAmountColumn(c.word), c.amount);
    EXPECT_EQ(TCompleteTable::IsDateColumn(c.word), c.date);
  }
}

// Before any header cell exists the column lookups find nothing and no cell can fit the memo
// column.
TEST_F(TransactionTableTest, ColumnsFoundByTheirWords) {
  TCompleteTable table(arena);
  EXPECT_EQ(table.MemoColumn(), nullptr);
  TTextElement cell(u"Coffee", 0, 500, 30, 50);
  EXPECT_FALSE(cell.FitsMemoColumn(table));
  SetHeader(table, {{u"Date", 100, 60},
                    {u"Check No.", 200, 100},
                    {u"Description", 400, 200},
                    {u"Balance", 900, 100},
                    {u"Balance Due", 1100, 100}});
  // The plain "Balance" cell is expected even though "Balance Due" also holds the word.
  EXPECT_EQ(table.MemoColumn()->Value(), u"Description");
  EXPECT_EQ(table.CheckColumn()->Value(), u"Check No.");
  EXPECT_EQ(table.BalanceColumn()->Value(), u"Balance");
  // The cell spans 500..549, inside the Description column's 400..599; moved to 700 it lies wholly
  // to the right of that column.
  EXPECT_TRUE(cell.FitsMemoColumn(table));
  cell.Left = 700;
  EXPECT_FALSE(cell.FitsMemoColumn(table));
}

// One artificial-header case: the row it starts from, the global bank code and statement type, the
// section title, and the header cells expected in order.
struct ArtificialCase {
  const char* label;
  std::vector<Cell> row;
  int bank;
  int type;
  const char16_t* title;
  bool remembered;  // debit column at 1200, credit column at 1500
  std::vector<Cell> header;
  // The row's second cell starts 10 units lower, within the first cell's rows.
  bool second_lower = false;
};

// Each case yields a header of made-up column names whose positions come from the row's cells.
TEST_F(TransactionTableTest, ArtificialHeaderFromARow) {
  const ArtificialCase cases[] = {
      {"date, text and two amounts",
       {{u"04/01", 100, 80},
        {u"Coffee Corner", 300, 300},
        {u"6.75", 1200, 60},
        {u"2,460.26", 1500, 120}},
       0,
       0,
       u"",
       false,
       {{u"Date", 100, 80}, {u"Memo", 300, 100}, {u"Amount", 1200, 60}, {u"Amount 2", 1500, 100}}},
      {"remembered debit and credit columns",
       {{u"04/01", 100, 80},
        {u"Coffee Corner", 300, 300},
        {u"6.75", 1200, 60},
        {u"12.00", 1500, 60}},
       0,
       0,
       u"",
       true,
       {{u"Date", 100, 80}, {u"Debit", 1200, 200}, {u"Credit", 1500, 200}}},
      {"check number before a date and an amount",
       {{u"1043", 100, 60}, {u"04/03", 300, 80}, {u"125.00", 1200, 80}},
       0,
       0,
       u"",
       false,
       {{u"Check", 100, 60}, {u"Date", 300, 80}, {u"Amount", 1200, 80}}},
      {"no check column with bank 5",
       {{u"1043", 100, 60}, {u"04/03", 300, 80}, {u"125.00", 1200, 80}},
       5,
       0,
       u"",
       false,
       {{u"Row #", 100, 60}, {u"Date", 300, 80}, {u"Amount", 1200, 80}}},
      {"no check column on a card statement",
       {{u"1043", 100, 60}, {u"04/03", 300, 80}, {u"125.00", 1200, 80}},
       0,
       2,
       u"",
       false,
       {{u"Row #", 100, 60}, {u"Date", 300, 80}, {u"Amount", 1200, 80}}},
      {"checks section",
       {{u"1043*", 100, 60}, {u"125.00", 300, 80}, {u"04/03", 600, 80}},
       0,
       0,
       u"CHECKS PAID",
       false,
       {{u"Check", 100, 60}, {u"Amount", 300, 80}, {u"Date", 600, 80}}},
      {"bank 6 takes one date",
       {{u"04/01", 100, 80}, {u"04/02", 300, 80}, {u"Coffee", 500, 80}, {u"6.75", 1200, 60}},
       6,
       0,
       u"",
       false,
       {{u"Date", 100, 80}, {u"Memo", 300, 80}, {u"Amount", 1200, 60}}},
      {"two dates",
       {{u"04/01", 100, 80}, {u"04/02", 300, 80}, {u"6.75", 1200, 60}},
       0,
       0,
       u"",
       false,
       {{u"Date", 100, 80}, {u"Date 2", 300, 80}, {u"Amount", 1200, 60}}},
      {"marks and cells under a made column are passed over",
       {{u"*", 50, 10},
        {u"04/01", 100, 80},
        {u"x", 101, 20},
        {u"Coffee", 300, 80},
        {u"Tea", 600, 80}},
       0,
       0,
       u"",
       false,
       {{u"Date", 100, 80}, {u"Memo", 300, 80}}},
      {"a cell reaching into the next is cut at it",
       {{u"04/01", 100, 150}, {u"Coffee", 200, 80}},
       0,
       0,
       u"",
       false,
       {{u"Date", 100, 99}, {u"Memo", 200, 80}},
       true},
  };
  // The arena is shared by all cases of this test, so elements pile up in it, but each case gets
  // its own table.
  for (const ArtificialCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Set per case because bank 5, bank 6 and statement type 2 each change which columns are made;
    // TearDown resets them.
    SetBankCode(c.bank);
    SetStatementType(c.type);
    TCompleteTable table(arena);
    table.HeaderText = c.title;
    if (c.remembered) {
      // The remembered columns are 200 units wide, and the expected Debit and Credit cells take
      // that width instead of the amounts' 60.
      table.DebitColumn = arena.NewElement(u"Withdrawals", 10, 1200, 30, 200);
      table.CreditColumn = arena.NewElement(u"Deposits", 10, 1500, 30, 200);
    }
    TLine row = Row(c.row, 100, 30);
    // Only the element moves: the line's own Top and Bottom, set by AddText, still reflect the
    // unmoved cell.
    if (c.second_lower) row.Texts[1]->Top += 10;
    table.ArtificialHeader(row);
    EXPECT_TRUE(table.IsHeaderArtificial);
    // On a size mismatch the failure message lists the values that were made, separated by
    // semicolons.
    ASSERT_EQ(table.Header.Texts.size(), c.header.size()) << testing::PrintToString([&] {
      std::string s;
      for (auto* e : table.Header.Texts) s += U8(e->Value()) + ";";
      return s;
    }());
    for (size_t i = 0; i < c.header.size(); ++i) {
      const TTextElement* cell = table.Header.Texts[i];
      SCOPED_TRACE(U8(c.header[i].value));
      EXPECT_EQ(cell->Value(), c.header[i].value);
      EXPECT_EQ(cell->Left, c.header[i].left);
      EXPECT_EQ(cell->Width, c.header[i].width);
      // Every made cell is one unit high and sits at 98, two units above the row's top of 100.
      EXPECT_EQ(cell->Height, 1);
      EXPECT_EQ(cell->Top, 98);
    }
  }
}

// ArtificialHeader leaves a header that is already complete untouched and does not mark it as
// artificial.
TEST_F(TransactionTableTest, ArtificialHeaderKeepsAFoundHeaderAndItsTop) {
  TCompleteTable found(arena);
  SetHeader(found, {{u"Date", 100, 60}, {u"Description", 300, 100}, {u"Amount", 900, 80}});
  TLine row = Row({{u"04/01", 100, 80}, {u"6.75", 900, 60}});
  found.ArtificialHeader(row);
  EXPECT_FALSE(found.IsHeaderArtificial);
  EXPECT_EQ(Values(found.Header.Texts),
            (std::vector<std::u16string>{u"Date", u"Description", u"Amount"}));

  // A partial header gives its top to the new cells and is replaced.
  TCompleteTable partial(arena);
  // Only a Date cell at top 40: too little for a header, so it is rebuilt from the row, and the
  // new cells take over the old top instead of the row's.
  SetHeader(partial, {{u"Date", 100, 60}}, 40);
  partial.ArtificialHeader(row);
  EXPECT_EQ(Values(partial.Header.Texts), (std::vector<std::u16string>{u"Date", u"Amount"}));
  EXPECT_EQ(partial.Header.Texts[0]->Top, 40);
}

// The header lacks a date and an amount column; the row supplies both, the date from its first
// cell and the amount from its last.
TEST_F(TransactionTableTest, HeaderCompletedFromARow) {
  TCompleteTable table(arena);
  SetHeader(table, {{u"Description", 300, 200}, {u"Balance", 1500, 100}}, 50);
  TLine row = Row({{u"04/01", 100, 80}, {u"Coffee", 320, 80}, {u"6.75", 1200, 60}});
  // The date goes in first; the expected values show it at the front and the amount after Balance,
  // at the end.
  table.AddDateToHeader(row);
  table.AddAmountToHeader(row);
  EXPECT_EQ(Values(table.Header.Texts),
            (std::vector<std::u16string>{u"Date", u"Description", u"Balance", u"Amount"}));
  const TTextElement* date = table.Header.Texts[0];
  // The new Date cell takes the header's left edge, 300, and the width and height of the row's
  // date cell.
  EXPECT_EQ(date->Left, 300);  // the header's left before the date was added
  EXPECT_EQ(date->Width, 80);
  EXPECT_EQ(date->Height, 30);
  // Description then moves right to the row's second cell, at 320, so the two columns do not
  // overlap.
  EXPECT_EQ(table.Header.Texts[1]->Left, 320);  // moved to the row's second cell
  const TTextElement* amount = table.Header.Texts[3];
  EXPECT_EQ(amount->Left, 1200);
  EXPECT_EQ(amount->Width, 60);
  // Right is Balance's last unit, 1500 + 100 - 1 = 1599; the inserted cells left these bounds as
  // they were.
  EXPECT_EQ(table.Header.Left, 300);  // AddText widened the bounds, the insertion did not
  EXPECT_EQ(table.Header.Right, 1599);

  // Rows that do not start with a date or end with an amount change nothing.
  TCompleteTable other(arena);
  SetHeader(other, {{u"Description", 300, 200}});
  TLine text = Row({{u"Coffee", 300, 80}, {u"Tea", 500, 80}});
  other.AddDateToHeader(text);
  other.AddAmountToHeader(text);
  TLine single = Row({{u"04/01", 100, 80}});
  other.AddDateToHeader(single);
  EXPECT_EQ(Values(other.Header.Texts), (std::vector<std::u16string>{u"Description"}));
  // Nor does a header without cells.
  TCompleteTable empty(arena);
  TLine dated = Row({{u"04/01", 100, 80}, {u"6.75", 1200, 60}});
  empty.AddDateToHeader(dated);
  EXPECT_TRUE(empty.Header.Texts.empty());
}

// One row-fitting case: the header's columns, the row's cells before fitting, and the expected
// cell values afterwards.
struct AdjustCase {
  const char* label;
  std::vector<Cell> header;
  std::vector<Cell> row;
  std::vector<std::u16string> cells;  // the row afterwards, one per column
};

// The columns of the checking statement fixture, in units.
const std::vector<Cell> kChecking = {{u"Date", 177, 74},
                                     {u"Description", 358, 193},
                                     {u"Withdrawals", 1499, 208},
                                     {u"Deposits", 1892, 149},
                                     {u"Balance", 2239, 135}};

TEST_F(TransactionTableTest, RowCellsFitTheColumns) {
  const AdjustCase cases[] = {
      {"one cell per column already",
       kChecking,
       {{u"04/03", 176, 87},
        {u"DIRECT DEPOSIT", 358, 899},
        {u"0.01", 1600, 50},
        {u"1,741.05", 1903, 137},
        {u"3,770.03", 2237, 137}},
       {u"04/03", u"DIRECT DEPOSIT", u"0.01", u"1,741.05", u"3,770.03"}},
      {"an empty cell for a column without one",
       kChecking,
       {{u"04/01", 176, 81},
        {u"ONLINE TRANSFER", 358, 788},
        {u"200.00", 1600, 107},
        {u"2,115.40", 2237, 137}},
       {u"04/01", u"ONLINE TRANSFER", u"200.00", u"", u"2,115.40"}},
      {"two texts under the description join",
       kChecking,
       {{u"04/02", 176, 86},
        {u"POS PURCHASE", 358, 300},
        {u"GREENLEAF MARKET", 700, 400},
        {u"86.42", 1619, 87},
        {u"2,028.98", 2237, 137}},
       {u"04/02", u"POS PURCHASE GREENLEAF MARKET", u"86.42", u"", u"2,028.98"}},
      {"a text under an amount column after a date column leaves the row",
       {{u"Date", 100, 60}, {u"Amount", 500, 100}, {u"Balance", 900, 100}},
       {{u"04/01", 100, 80}, {u"xyz", 480, 20}, {u"12.50", 520, 60}, {u"100.00", 900, 80}},
       {u"04/01", u"12.50", u"100.00"}},
      {"a date column takes no text",
       {{u"Date", 100, 60}, {u"Description", 300, 200}},
       {{u"Ref", 100, 40}, {u"Coffee", 300, 80}},
       {u"", u"Ref Coffee"}},
      {"a text reaching into the next column stays in the first by its middle",
       {{u"Description", 100, 100}, {u"Reference", 300, 100}},
       {{u"Coffee Corner", 150, 201}},
       {u"Coffee Corner", u""}},
      {"a text whose middle lies in the next column goes there",
       {{u"Description", 100, 100}, {u"Reference", 300, 100}},
       {{u"Coffee Corner", 250, 201}},
       {u"", u"Coffee Corner"}},
      {"an empty row",
       {{u"Date", 100, 60}, {u"Description", 300, 200}, {u"Amount", 900, 100}},
       {},
       {u"", u"", u""}},
  };
  // Each case builds its header and row afresh and then checks that every column got exactly one
  // cell, in header order.
  for (const AdjustCase& c : cases) {
    SCOPED_TRACE(c.label);
    TCompleteTable table(arena);
    SetHeader(table, c.header);
    TLine row = Row(c.row);
    table.AdjustLineToHeader(row);
    EXPECT_EQ(Values(row.Texts), c.cells);
    // After fitting the row holds one cell per header column, empty strings included, so the two
    // lists line up index by index.
    ASSERT_EQ(row.Texts.size(), table.Header.Texts.size());
    for (size_t i = 0; i < row.Texts.size(); ++i) {
      const TTextElement* cell = row.Texts[i];
      // Each cell, moved, joined or newly made, points back to its column's header element.
      EXPECT_EQ(cell->HeaderElement, table.Header.Texts[i]) << "cell " << i;
      // A filler cell sits at its column's left edge, is one unit wide and takes the row's top, so
      // it has a position like any other cell.
      if (cell->Value().empty()) {
        EXPECT_EQ(cell->Left, table.Header.Texts[i]->Left);
        EXPECT_EQ(cell->Width, 1);
        EXPECT_EQ(cell->Top, row.Top);
      }
    }
  }
}

// A description that wraps onto a second printed line: "Copperleaf" starts at 140, inside the
// Description column but below the row's first line.
TEST_F(TransactionTableTest, JoinedCellsReachTheLowerCell) {
  TCompleteTable table(arena);
  SetHeader(table, {{u"Date", 100, 60}, {u"Description", 300, 200}});
  TLine row;
  row.AddText(arena.NewElement(u"04/01", 100, 100, 30, 80));
  row.AddText(arena.NewElement(u"Payroll", 100, 300, 30, 100));
  row.AddText(arena.NewElement(u"Copperleaf", 140, 300, 30, 150));  // the wrapped line
  table.AdjustLineToHeader(row);
  // The wrapped text is appended to the cell above it, separated by a blank.
  ASSERT_EQ(Values(row.Texts), (std::vector<std::u16string>{u"04/01", u"Payroll Copperleaf"}));
  // The joined cell keeps top 100 and reaches 169, the lower cell's last row (140 + 30 - 1), so
  // 169 - 100 gives 69.
  EXPECT_EQ(row.Texts[1]->Height, 69);  // to the last row of the lower cell
  EXPECT_EQ(row.Bottom, 169);
}

// A header kept for the next table shares its cells with the table before it; the cells
// were words of a page. All of them live as long as the statement's arena, whatever
// happens to the page and the first table.
TEST_F(TransactionTableTest, SharedHeaderCellsOutliveTheirPageAndTable) {
  // Page and first table live on the heap so the test can destroy them while the second table and
  // the row still hold their cells.
  auto page = std::make_unique<TPage>(arena);
  for (const Cell& c : kChecking)
    page->Texts.push_back(arena.NewElement(c.value, 50, c.left, 30, c.width));
  auto first = std::make_unique<TCompleteTable>(arena);
  for (TTextElement* cell : page->Texts) first->Header.AddText(cell);
  TCompleteTable second(arena);
  for (TTextElement* cell : first->Header.Texts) {
    // The cell is shared, so setting its top to 0 changes it in the first table's header as well.
    cell->Top = 0;
    second.Header.AddText(cell);
  }
  TLine row = Row({{u"04/01", 176, 81}, {u"Coffee", 358, 100}, {u"6.75", 1619, 68}});
  // The fitted row's cells point to the first table's header cells through HeaderElement.
  first->AdjustLineToHeader(row);
  // Erasing only drops a pointer from the page's list; the element stays in the arena and in both
  // headers.
  page->Texts.erase(page->Texts.begin());  // removing a word frees nothing
  page.reset();
  first.reset();
  EXPECT_EQ(Values(second.Header.Texts),
            (std::vector<std::u16string>{u"Date", u"Description", u"Withdrawals", u"Deposits",
                                         u"Balance"}));
  // Same map as the five-column header of the completeness cases, so the shared cells still
  // classify after their page and first table are gone.
  EXPECT_EQ(second.HeaderMap(), 31);
  // The row's link to its column still reads after the first table is destroyed, because the arena
  // owns the cell.
  EXPECT_EQ(row.Texts[0]->HeaderElement->Value(), u"Date");
  EXPECT_EQ(row.Texts.size(), 5u);
}

}  // namespace
