// The statement parser's frame and its smaller routines: Parse with its progress callback
// and text source, the table switch, section titles without their count, the header word
// tests and header assembly, and row assembly on single rows.

#include <gtest/gtest.h>

#include <stdexcept>

#include "StatementPages.h"
#include "pdfstatement/StatementColumnMatches.h"

namespace {

using statement_pages::Statement;
using statement_pages::StatementTest;
using Lines = std::vector<std::string>;

// A text source that delivers pieces of text made in the test, one line of pieces per
// entry, all on one page.
class ScriptedSource : public TPDFExtractor {
 public:
  struct Piece {
    int top;
    int left;
    std::u16string text;
  };
  explicit ScriptedSource(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

  // Adds nothing to the page list when there are no pieces. Otherwise it builds one page, numbered
  // 1 and sized to the statement page constants, and turns each piece into an element 30 high. The
  // progress callback is never called from here.
  void Parse(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
             const TPDFVisualParseCallback&) override {
    // With no pieces no page is made, so the "a file without text" case reaches the parser with an
    // empty page list.
    if (pieces_.empty()) return;
    pages.push_back(std::make_unique<TPage>(arena));
    TPage& page = *pages.back();
    page.Number = 1;
    page.Width = statement_pages::kPageWidth;
    page.Height = statement_pages::kPageHeight;
    page.Filename = fileName;
    for (const Piece& p : pieces_) {
      // Width follows the text length: "Amount" has 6 characters, so it is 6 * kCharWidth wide.
      const int width = static_cast<int>(p.text.size()) * statement_pages::kCharWidth;
      page.Chars.push_back(arena.NewElement(p.text, p.top, p.left, 30, width));
    }
  }

 private:
  std::vector<Piece> pieces_;
};

class StatementParserTest : public StatementTest {};

TEST_F(StatementParserTest, ParseReportsExtractionOnceAndAllowsNoCallback) {
  // A header line at top 500, two dated rows and a closing "Thank you" line. The test expects two
  // transactions from it.
  const std::vector<ScriptedSource::Piece> statement = {
      {500, 176, u"Date"}, {500, 400, u"Description"}, {500, 2237, u"Amount"},
      {560, 176, u"05/02"}, {560, 400, u"GROCERY MARKET"}, {560, 2255, u"-86.42"},
      {610, 176, u"05/03"}, {610, 400, u"PAYROLL"}, {610, 2219, u"1,741.05"},
      {660, 176, u"Thank you"}};
  struct Case {
    const char* label;
    std::vector<ScriptedSource::Piece> pieces;
    size_t transactions;
  };
  // The same checks run on a statement with two rows and on an empty source, which yields no page
  // and no transactions.
  const Case cases[] = {{"a statement", statement, 2}, {"a file without text", {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::pair<int, std::u16string>> calls;
    TParsedTransactionList transactions;
    TPDFStatementParser parser(std::make_unique<ScriptedSource>(c.pieces));
    EXPECT_TRUE(parser.Parse(u"statement.pdf", transactions,
                             [&calls](int stage, const std::u16string& text) {
                               calls.emplace_back(stage, text);
                             },
                             nullptr));
    // The callback is called exactly once, with stage 1 and the text "extract", even when the
    // source gives no text.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 1);
    EXPECT_EQ(calls[0].second, u"extract");
    EXPECT_EQ(transactions.size(), c.transactions);

    // An empty callback is allowed: the same statement, the same transactions.
    TParsedTransactionList again;
    TPDFStatementParser quiet(std::make_unique<ScriptedSource>(c.pieces));
    // A default-constructed TPDFParserCallback stands for an empty callback. Parse still succeeds
    // and gives the same count.
    EXPECT_TRUE(quiet.Parse(u"statement.pdf", again, TPDFParserCallback(), nullptr));
    EXPECT_EQ(again.size(), c.transactions);
  }
}

// The built-in engine is the source for its own position and for no selection (255).
TEST_F(StatementParserTest, BuiltInEngineReadsThroughItsOwnTextSource) {
  // Library indexes are reset before the list is filled and again at the end, so the test starts
  // and leaves with the reset state.
  ResetPDFLibraryIndexes();
  rtl::TStringList engines;
  TPDFStatementParser::FillPDFLibraries(engines);
  const std::u16string file = rtl::FromUtf8(std::string(STAVRENE_TEST_DATA) + "/pdfstatement/fixtures/us_checking.pdf");
  // Both indexes are cast to std::uint8_t for the constructor; 255 is the largest value that fits.
  for (const int index : {RadevLibraryIndex(), 255}) {
    SCOPED_TRACE(index);
    TParsedTransactionList transactions;
    int calls = 0;
    TPDFStatementParser parser(static_cast<std::uint8_t>(index));
    // The counting callback must fire exactly once for the built-in engine, as it does for the
    // scripted source.
    EXPECT_TRUE(parser.Parse(file, transactions, [&calls](int, const std::u16string&) { ++calls; }, nullptr));
    EXPECT_EQ(calls, 1);
  }
  ResetPDFLibraryIndexes();
}

TEST_F(StatementParserTest, SectionCleanUpDropsALeadingCount) {
  // Only a count of one or more digits at the very start, followed by a space, is dropped: "3
  // Withdrawals" becomes "Withdrawals". "-1", "0" and a leading space keep the whole text.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"3 Withdrawals", u"Withdrawals"}, {u"12 DEPOSITS", u"DEPOSITS"},
      {u"-1 DEPOSITS", u"-1 DEPOSITS"},   {u"0 Items", u"0 Items"},
      {u"DEPOSITS", u"DEPOSITS"},         {u" 3 Fees", u" 3 Fees"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(TPDFStatementParser::SectionCleanUp(text), expected) << rtl::ToUtf8(text);
}

// Header cells made by the table switch are shared by the old and the new table.
TEST_F(StatementParserTest, FlushTableKeepsTheHeaderOnlyWhereItMay) {
  // bank goes to SetBankCode and oldSkip marks the old table. keepheader, title and keepskip are
  // the arguments of the second FlushTable; the remaining fields are what the new table must show.
  struct Case {
    const char* label;
    int bank;
    bool oldSkip;
    bool keepheader;
    const char16_t* title;
    size_t cells;  // of the new header
    bool debits;   // of the new table
    bool keepskip = false;
    bool skip = false;  // of the new table
  };
  // Issuer 17 keeps no header even when asked, and issuer 27 keeps none without a title. A skipped
  // old table passes its header on only under a title. A title alone carries the debit direction.
  const Case cases[] = {
      {"kept", 0, false, true, u"", 2, true},
      {"kept with a title", 0, false, true, u"CHECKS", 2, true},
      {"not asked", 0, false, false, u"", 0, false},
      {"a title keeps the direction", 0, false, false, u"WITHDRAWALS", 0, true},
      {"skipped table without a title", 0, true, true, u"", 0, false},
      {"skipped table with a title", 0, true, true, u"DEPOSITS", 2, true},
      {"an issuer that never keeps it", 17, false, true, u"CHECKS", 0, true},
      {"an issuer that keeps none untitled", 27, false, true, u"", 0, false},
      {"skip kept without the header", 0, true, false, u"DAILY ENDING BALANCE", 0, true, true, true},
      {"skip not asked", 0, true, false, u"DAILY ENDING BALANCE", 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetBankCode(c.bank);
    // The parser has no text source. The first FlushTable creates the table that CurrentTable
    // points to, and the header words go into it.
    TPDFStatementParser parser{std::unique_ptr<TPDFExtractor>()};
    parser.FlushTable(false, u"", false);
    TCompleteTable* old = parser.CurrentTable;
    old->Header.AddText(parser.Arena().NewElement(u"Date", 500, 176, 30, 80));
    old->Header.AddText(parser.Arena().NewElement(u"Amount", 500, 2237, 30, 100));
    old->debits = true;
    old->skip = c.oldSkip;
    parser.FlushTable(c.keepheader, c.title, c.keepskip);
    // The second flush appends a new table, so two tables exist and CurrentTable is the last one.
    ASSERT_EQ(parser.CompleteTables.size(), 2u);
    TCompleteTable* table = parser.CurrentTable;
    EXPECT_EQ(table, parser.CompleteTables.back().get());
    EXPECT_EQ(table->HeaderText, c.title);
    EXPECT_EQ(table->Header.Texts.size(), c.cells);
    if (c.cells > 0) {
      // A carried header cell sits at top 0, although the old cells were at 500.
      EXPECT_EQ(table->Header.Texts[0]->Top, 0);
    }
    EXPECT_EQ(table->debits, c.debits);
    EXPECT_EQ(table->skip, c.skip);
  }
}

TEST_F(StatementParserTest, HeaderWordTests) {
  // The plural "TRANSFERS" matches and the singular does not. A text of 42 X's ending in DATE does
  // not match either.
  EXPECT_TRUE(TPDFStatementParser::HeaderMatch(u"TRANSFERS"));
  EXPECT_FALSE(TPDFStatementParser::HeaderMatch(u"TRANSFER"));
  EXPECT_FALSE(TPDFStatementParser::HeaderMatch(std::u16string(42, u'X') + u"DATE"));
  TTextArena arena;
  // Makes an element at position 0,0, 30 high and 100 wide, in the arena shared by all cases.
  const auto e = [&arena](const char16_t* text) { return arena.NewElement(text, 0, 0, 30, 100); };
  struct Case {
    const char* label;
    TTextElement* t;
    TTextElement* next;
    std::uint8_t bank;
    const char16_t* title;
    bool sure;
  };
  // Issuer 11 makes "Balance" alone a sure header word. A following date, a section title or a
  // long text rules the word out.
  const Case cases[] = {
      {"a date word", e(u"Date"), e(u"Description"), 0, u"", true},
      {"check word under a checks title", e(u"CHECK"), nullptr, 0, u"CHECKS PAID SUMMARY", true},
      {"check word alone", e(u"CHECK"), e(u"Paid"), 0, u"", false},
      {"debit and credit", e(u"DEBIT"), e(u"CREDIT"), 0, u"", true},
      {"balance alone", e(u"Balance"), nullptr, 0, u"", false},
      {"balance for issuer 11", e(u"Balance"), nullptr, 11, u"", true},
      {"a date follows", e(u"Date"), e(u"01/05/2024"), 0, u"", false},
      {"a section title", e(u"WITHDRAWALS"), e(u"Date"), 0, u"", false},
      {"too long", e(u"Date of the transaction as posted"), nullptr, 0, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TPDFStatementParser::HeaderMatchSure(c.t, c.next, c.bank, c.title), c.sure);
  }
}

// Collects each element's Value() in list order, so header and row cells can be compared with
// plain string lists.
std::vector<std::u16string> Texts(const TTextElementList& list) {
  std::vector<std::u16string> texts;
  for (const TTextElement* e : list) texts.push_back(e->Value());
  return texts;
}

// A header word that begins with a letter of another script stays a column of its own; a
// symbol beside a header word (an arrow, a bullet) is swallowed by it.
TEST_F(StatementParserTest, HeaderKeepsWordsOfOtherScriptsAndSwallowsSymbols) {
  Statement s;
  TPage& page = s.NewPage();
  // The Cyrillic words keep their case and stay separate columns, while "Description" comes back
  // upper-cased.
  s.Line(500, {{176, u"Дата"}, {400, u"Description"}, {1500, u"Расход"}, {1900, u"Приход"}});
  s.Line(560, {{176, u"05/02"}, {400, u"Магазин"}, {1500, u"86,42"}});
  int i = 0;
  TCompleteTable table(s.Parser().Arena());
  // FindHeader starts at the given text and moves i past the header. Four header words leave i at
  // 4, the first word of the row.
  ASSERT_TRUE(TPDFStatementParser::FindHeader(page, table, page.Texts[0], i));
  EXPECT_EQ(Texts(table.Header.Texts),
            (std::vector<std::u16string>{u"Дата", u"DESCRIPTION", u"Расход", u"Приход"}));
  EXPECT_EQ(i, 4);

  Statement symbols;
  TPage& arrows = symbols.NewPage();
  // A symbol stands at left 2345, to the right of "Amount". The test expects it to vanish into the
  // AMOUNT cell.
  symbols.Line(500, {{176, u"Date"}, {400, u"Description"}, {2237, u"Amount"}, {2345, u"\u25BC"}});
  symbols.Line(560, {{176, u"05/02"}, {400, u"GROCERY"}, {2237, u"86.42"}});
  i = 0;
  TCompleteTable arrowTable(symbols.Parser().Arena());
  ASSERT_TRUE(TPDFStatementParser::FindHeader(arrows, arrowTable, arrows.Texts[0], i));
  EXPECT_EQ(Texts(arrowTable.Header.Texts),
            (std::vector<std::u16string>{u"Date", u"DESCRIPTION", u"AMOUNT"}));
  // The page's own text list changes too: the symbol is gone and header words are upper-cased,
  // which leaves six texts.
  EXPECT_EQ(Texts(arrows.Texts), (std::vector<std::u16string>{u"Date", u"DESCRIPTION", u"AMOUNT",
                                                               u"05/02", u"GROCERY", u"86.42"}));
  EXPECT_GT(arrowTable.Header.Texts[2]->Right(), 2345);  // the cell reaches over the symbol
}

TEST_F(StatementParserTest, HeaderOfTwoLinesAndRepeatedWords) {
  Statement s;
  TPage& page = s.NewPage();
  // "Posting", one line above "Date", is joined with it into the cell "Posting Date".
  s.Line(460, {{176, u"Posting"}});
  s.Line(500, {{176, u"Date"}, {400, u"Description"}, {1500, u"Amount"}, {1900, u"Amount"},
               {2237, u"Balance"}});
  s.Line(560, {{176, u"05/02"}, {400, u"GROCERY"}, {1500, u"86.42"}});
  // i starts at 1, the index of "Date". The texts are Posting, Date, Description, Amount, Amount
  // and Balance, so after the header i is 6.
  int i = 1;
  TCompleteTable table(s.Parser().Arena());
  ASSERT_TRUE(TPDFStatementParser::FindHeader(page, table, page.Texts[1], i));
  // The second "Amount" is told apart by the "#3" suffix, and "Balance" keeps its case.
  EXPECT_EQ(Texts(table.Header.Texts),
            (std::vector<std::u16string>{u"Posting Date", u"DESCRIPTION", u"AMOUNT",
                                         u"AMOUNT #3", u"Balance"}));
  EXPECT_EQ(i, 6);
  EXPECT_FALSE(table.skip);
}

// words form one line under the Date / Description / Amount / Balance header. credits and debits
// are the flags the table must show afterwards.
struct RowCase {
  const char* label;
  std::vector<statement_pages::Word> words;  // of one line, under the header below
  std::vector<std::u16string> cells;         // of the row, one per column
  bool credits;
  bool debits;
};

// Row assembly on single rows under "Date / Description / Amount / Balance": split values
// are repaired and DR/CR marks tell the table's direction.
TEST_F(StatementParserTest, RowAssemblyRepairsSplitValues) {
  // A "-" after "150.00" gives "-150.00", and ".45" beside "250" gives "250.45". A CR or DR inside
  // the amount sets the table's credits or debits flag. A single word "05/07 COFFEE SHOP" is split
  // into a date cell and a description cell.
  const std::vector<RowCase> cases = {
      {"trailing minus", {{176, u"05/06"}, {400, u"Withdrawal"}, {1500, u"150.00"}, {1610, u"-"}},
       {u"05/06", u"Withdrawal", u"-150.00", u""}, false, false},
      {"decimal part apart", {{176, u"05/06"}, {400, u"Deposit"}, {1500, u"250"}, {1556, u".45"}},
       {u"05/06", u"Deposit", u"250.45", u""}, false, false},
      {"credit mark", {{176, u"05/03"}, {400, u"ACH Credit"}, {1500, u"$1,741.05 CR"},
                       {2237, u"$2,330.25"}},
       {u"05/03", u"ACH Credit", u"$1,741.05 CR", u"$2,330.25"}, true, false},
      {"debit mark", {{176, u"05/02"}, {400, u"POS Debit"}, {1500, u"$23.15 DR"}},
       {u"05/02", u"POS Debit", u"$23.15 DR", u""}, false, true},
      {"date and description in one word", {{176, u"05/07 COFFEE SHOP"}, {1500, u"4.50"}},
       {u"05/07", u"COFFEE SHOP", u"4.50", u""}, false, false},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.label);
    Statement s;
    TPage& page = s.NewPage();
    s.Line(500, {{176, u"Date"}, {400, u"Description"}, {1500, u"Amount"}, {2237, u"Balance"}});
    s.Line(560, c.words);
    s.Line(700, {{176, u"Page 1 of 1"}});  // split into words as the row looks at it
    TCompleteTable table(s.Parser().Arena());
    int i = 0;
    ASSERT_TRUE(TPDFStatementParser::FindHeader(page, table, page.Texts[0], i));
    // The header has four words, so the row starts at index 4.
    ASSERT_EQ(i, 4);
    // FindLine returns the assembled row and moves i to the first text after it.
    TLine* row = table.FindLine(page, page.Texts[4], i);
    EXPECT_EQ(Texts(row->Texts), c.cells);
    EXPECT_EQ(page.Texts[static_cast<size_t>(i)]->Value(), u"Page");  // ended the row
    EXPECT_EQ(table.credits, c.credits);
    EXPECT_EQ(table.debits, c.debits);
  }
}

// A row is complete with a date, an amount and a text; an amount under the balance column
// does not count.
TEST_F(StatementParserTest, LineComplete) {
  Statement s;
  s.NewPage();
  TCompleteTable table(s.Parser().Arena());
  TTextArena& arena = s.Parser().Arena();
  // Header cells at top 500, 120 wide; the row cells below line up with their left edges.
  for (auto [text, left] : {std::pair{u"Date", 176}, {u"Description", 400}, {u"Amount", 1500},
                            {u"Balance", 2237}}) {
    table.Header.AddText(arena.NewElement(text, 500, left, 30, 120));
  }
  // Builds a loose line at top 560 whose cells are 100 wide, placed at the given left edges.
  const auto row = [&arena](std::vector<std::pair<const char16_t*, int>> cells) {
    TLine line;
    for (auto [text, left] : cells) line.AddText(arena.NewElement(text, 560, left, 30, 100));
    return line;
  };
  // A date, a text and an amount under Amount make the row complete. Leaving out the amount makes
  // it incomplete, and so does an amount at 2237, under Balance.
  EXPECT_TRUE(table.LineComplete(row({{u"05/02", 176}, {u"GROCERY", 400}, {u"86.42", 1500}})));
  EXPECT_FALSE(table.LineComplete(row({{u"05/02", 176}, {u"GROCERY", 400}})));
  EXPECT_FALSE(table.LineComplete(row({{u"05/02", 176}, {u"GROCERY", 400}, {u"86.42", 2237}})));
}

}  // namespace
