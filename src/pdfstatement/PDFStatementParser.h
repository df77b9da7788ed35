#pragma once
// The statement recogniser's driver and the state it shares with the rest of the
// recogniser for one statement: the issuer (BankCode), the kind of statement
// (StatementType) and the positions of the two PDF engines in the window's engine list.
//
// One parser reads one statement: the window creates it with the chosen engine, calls
// Parse once and frees it. Parse has the text source turn every page into positioned
// words, then walks the pages: it cleans and joins words, settles the statement's year,
// opens a table at every section title or header and collects the rows under it; at the
// end the tables become transactions.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdfstatement/PDFExtractor.h"
#include "pdfstatement/PDFStatementTable.h"
#include "pdfstatement/PDFStatementText.h"
#include "rtl/StringList.h"
#include "transactions/ParsedTransaction.h"

// Issuer of the statement being read: bcUnknown, or one of the issuers of TBankCode
// (PDFStatementBank.h); the layout rules of single issuers test it.
int BankCode();
void SetBankCode(int value);

// Kind of the statement being read.
enum : int {
  stUnknown = 0,
  stBankAccount = 1,
  stCreditCard = 2,
};
int StatementType();
void SetStatementType(int value);

// Engine positions in the engine list, recorded when the list is filled. The line-text
// source's index is never the position of an entry, so it is never chosen.
int RadevLibraryIndex();
int PDFiumLibraryIndex();
inline constexpr int TextOnlyLibraryIndex = -2;
// Back to the values before the list was filled (-1 and -3); for tests.
void ResetPDFLibraryIndexes();

// Progress of Parse: called once, with stage 1 and "extract", when the text of every page
// has been extracted and recognition begins. An empty function is never called.
using TPDFParserCallback = std::function<void(int stage, const std::u16string& stext)>;

class TPDFStatementParser {
 public:
  // Creates the text source for the engine at position PDFLibrary of the engine list:
  // PDFium at PDFiumLibraryIndex, the built-in engine otherwise (its line-text source at
  // TextOnlyLibraryIndex, which a position never is).
  explicit TPDFStatementParser(std::uint8_t PDFLibrary);
  // Reads with the given text source (tests and tools hand in their own).
  explicit TPDFStatementParser(std::unique_ptr<TPDFExtractor> extractor);
  ~TPDFStatementParser();
  TPDFStatementParser(const TPDFStatementParser&) = delete;
  TPDFStatementParser& operator=(const TPDFStatementParser&) = delete;

  // Fills the window's engine list: "Radev" (the built-in engine), then "PDFium", and
  // records their positions.
  static void FillPDFLibraries(rtl::TStringList& list);

  // Reads the statement and appends its transactions to `transactions` (the caller owns
  // them). Failures of the text source arrive as exceptions; transactions appended before
  // a failure stay in the list. Returns true otherwise.
  bool Parse(const std::u16string& filename, TParsedTransactionList& transactions,
             const TPDFParserCallback& Callback, const TPDFVisualParseCallback& visualCallback);

  // The statement walk over pages whose elements live in Arena(); appends the
  // transactions found.
  void Run(TPageList& pages, TParsedTransactionList& transactions);

  // Closes the current table and opens the next one, titled NewHeaderText; keepheader
  // carries the header's cells over, keepskip (with keepheader) the skip flag.
  void FlushTable(bool keepheader, const std::u16string& NewHeaderText, bool keepskip);
  // A section title without a leading count ("3 Withdrawals" -> "Withdrawals").
  static std::u16string SectionCleanUp(const std::u16string& s);

  // The issuer named by text s (a file name or a piece of page text), given the issuer
  // known so far; `currentOption` when s names none. A known issuer changes only to a
  // card programme or a sister bank of the same issuer (1 -> 15, 2 -> 3, 26 -> 30).
  static int DetermineBank(const std::u16string& s, int currentOption);
  // The kind of statement that text s shows: stCreditCard or stBankAccount while the
  // kind is unknown (currentType 0); stUnknown otherwise, also once a kind is known.
  static int DetermineType(const std::u16string& s, int currentType);

  // Whether s may be a header word.
  static bool HeaderMatch(const std::u16string& s);
  // Whether t (with its right-hand neighbour tnext, or null) surely starts a table
  // header; `statement` is the issuer, `lastheader` the section title in force.
  static bool HeaderMatchSure(const TTextElement* t, const TTextElement* tnext,
                              std::uint8_t statement, const std::u16string& lastheader);
  // Assembles the table's header from `first` (at index ifirst of the page's words) and
  // the words beside and above it; true when it is complete, and ifirst then indexes the
  // first word after the header. Changes the page's words (splits, joins, renames).
  static bool FindHeader(TPage& page, TCompleteTable& CurrentTable, TTextElement* first,
                         int& ifirst);

  // Owner of every element, line and header cell made while the statement is read.
  TTextArena& Arena() { return *arena_; }

  // The most recent table closed with rows and not skipped (or the current one once it
  // has a row and a title); one of CompleteTables.
  TCompleteTable* LastGoodTable = nullptr;
  // The table being filled: the last of CompleteTables; null before the first page.
  TCompleteTable* CurrentTable = nullptr;
  // Every table opened, in opening order.
  std::vector<std::unique_ptr<TCompleteTable>> CompleteTables;
  // The statement was printed from a web page (a page opens with "https://").
  bool WebPrinted = false;

 private:
  // What a step of the element walk tells the walk to do next.
  enum class Step { Go, Next, Again, Jump, Abandon };

  // Page opening.
  void FirstPageScan(TPageList& pages);
  void FirstCleanUpPass(TPage& page);
  void SecondCleanUpPass(TPage& page);
  void DateHeaderRule(const TTextElement* t);
  void TableAtPageStart(TPage& page, bool firstPage);
  void WalkPage(TPage& page, bool firstPage);

  // The element walk; each works on the element at index i.
  Step CleanUpAndJoins(TPage& page, int i);
  Step JoinNeighbours(TPage& page, int i);
  void PageTopSwitch(TPage& page, int i, bool firstPage);
  bool YearColumnRule(const TTextElement* t);
  Step PeriodRules(TPage& page, int i);
  void YearInTextRule(const TTextElement* t);
  enum class Variant { A, B };
  bool ApplyPeriod(TDate from, TDate to, Variant variant);
  Step SectionsAndRows(TPage& page, int& i);
  void AssembleTitle(TPage& page, int i);
  bool TitleAloneOnLine(TPage& page, int i) const;
  Step TitleRules(TPage& page, int& i);
  // What the title rules read of the element at i and its neighbours u and v.
  struct TitleContext {
    TTextElement* t;
    const TTextElement* u;
    const TTextElement* v;
    std::uint8_t bank;
    std::u16string value;    // t's text when the rules began
    std::u16string section;  // the same without a leading count
    bool noFigure;           // no number or date beside t on its line
    bool notRates;
    bool digit;
    TCompleteTable* table;  // the table when the rules began
  };
  // The title rules in their order; each tells whether it applied.
  bool TotalsTitle(const TitleContext& c);
  bool TableStop(const TitleContext& c);
  void GapBeforeTitle(const TitleContext& c);
  bool SummaryTitle(const TitleContext& c);
  bool AccountInformationTitle(const TitleContext& c);
  bool ActivityTitle(const TitleContext& c);
  bool TransfersTitle(const TitleContext& c);
  bool WithdrawalsTitle(const TitleContext& c);
  bool HardBreakTitle(const TitleContext& c);
  bool ChecksTitle(TPage& page, int& i, const TitleContext& c);
  bool DepositsTitle(const TitleContext& c);
  bool CheckImagesTitle(const TitleContext& c);
  void SetTableKind(bool debits, bool credits, bool skip, bool checks);
  Step RowsUnderHeader(TPage& page, int& i);
  Step RowsWithoutHeader(TPage& page, int& i);
  // A table listing all transactions with a balance column and rows; whether one was
  // opened before or is the current one.
  static bool IsBalanceListing(const TCompleteTable& table);
  bool EarlierBalanceListing() const;
  void TakeOverLastGoodTable();

  // The steps of FindHeader.
  static int CollectHeaderLine(TPage& page, TCompleteTable& CurrentTable, TTextElement* first,
                               int ifirst);
  static bool SectionTitleEndsHeader(TPage& page, int a);
  static TTextElement* RenameHeaderWord(TPage& page, int a, const TLine& Header,
                                        const std::u16string& Ut, const std::u16string& Un);
  static bool IsHeaderCandidate(const TCompleteTable& CurrentTable, const TTextElement* first,
                                const TTextElement* t, const TTextElement* n);
  static bool TakeHeaderWord(TCompleteTable& CurrentTable, TTextElement* t, int& b);
  static bool EndsHeaderLine(const TLine& Header, const TTextElement* t, const TTextElement* n);
  static const TTextElement* AddWordsAbove(TPage& page, TLine& Header, int ifirst);
  static bool HeaderCompleteOrRemembered(TPage& page, TCompleteTable& CurrentTable,
                                         const TTextElement* upper);
  static void JoinHeaderCells(TLine& Header);
  static void RenameHeaderPair(const TTextElement* p, TTextElement* q, TTextElement* rr);
  static void NameHeaderColumns(TLine& Header);
  static void NumberRepeatedHeaderWords(TLine& Header);

  // Tables to transactions, and its steps.
  void TablesToTransactions(TParsedTransactionList& transactions);
  struct TableConversion;
  struct RowTransactions;
  void MapColumnsAndDates(TableConversion& cv);
  static void SetAmountDirection(TableConversion& cv);
  static double SignedAmount(const TableConversion& cv, const TTextElement& e);
  static void ConvertRow(TableConversion& cv, size_t r);
  static void ReadFirstGroupCell(TableConversion& cv, RowTransactions& rt, size_t r, int j,
                                 const TTextElement& e);
  static void ReadGroupCell(const TCompleteTable& table, std::unique_ptr<TParsedTransaction>& G,
                            int j, const TTextElement& e, int dateCol, int amountCol,
                            int checkCol, int memoCol, int referenceCol, int typeCol);
  static void KeepOrDrop(TableConversion& cv, RowTransactions& rt, const TLine& row);

  std::unique_ptr<TTextArena> arena_;
  std::unique_ptr<TPDFExtractor> FPDFExtractor;

  // Walk state of one run.
  bool PeriodFound = false;
  bool KeepHeaderOnSections = true;
  bool HeadersInCheckTablesOnly = false;
  bool DateHeaderSeen = false;
  bool AbandonPage = false;
  // A closed table is a balance listing (see EarlierBalanceListing).
  bool BalanceListingClosed = false;
};
