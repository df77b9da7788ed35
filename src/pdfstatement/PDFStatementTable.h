#pragma once
// One transaction table of a statement while the statement walk collects it: the header
// whose cells name the columns, the rows, the section title, the statement period and the
// flags that tell how to read the amounts.
//
// Column kind of a header word: a byte of bits, 1 balance, 2 debit, 4 credit,
// 8 description, 16 date; 6 is a signed amount column, 24 date and description together.

#include <cstdint>
#include <string>
#include <vector>

#include "pdfstatement/PDFStatementText.h"

enum : std::uint8_t {
  hmBalance = 1,
  hmDebit = 2,
  hmCredit = 4,
  hmAmount = hmDebit | hmCredit,
  hmMemo = 8,
  hmDate = 16,
  hmDateMemo = hmDate | hmMemo,
};

class TCompleteTable {
 public:
  // Cells the table makes for itself (artificial headers, empty cells of a row) are made
  // in `arena`, the owner of every element of the statement being read.
  explicit TCompleteTable(TTextArena& arena);
  TCompleteTable(const TCompleteTable&) = delete;
  TCompleteTable& operator=(const TCompleteTable&) = delete;

  TTextArena& Arena() const { return *arena_; }

  // Fits the row's cells to the header's columns: every column gets exactly one cell
  // (an empty one where the row has none, cells of one column joined), cells under no
  // column leave the row.
  void AdjustLineToHeader(TLine& line);
  // Complete the header from a row that starts with a date / ends with an amount.
  void AddDateToHeader(const TLine& line);
  void AddAmountToHeader(const TLine& line);

  // Column kind of a header word: `fullmatch` tests for equality with a keyword, else
  // `start` for a keyword at the start, else for a keyword anywhere.
  static std::uint8_t HeaderTextMapPrecise(const std::u16string& s, bool fullmatch, bool start);
  // The first kind found by equality, then by start, then anywhere.
  static std::uint8_t HeaderTextMap(const std::u16string& s);
  // The kinds of all header cells together.
  std::uint8_t HeaderMap() const;
  // Date, description and at least one of debit and credit.
  bool HeaderComplete() const;
  // More than two header cells.
  bool HeaderFound() const;

  // The first header cell that starts with a balance / check / description word.
  TTextElement* BalanceColumn() const;
  TTextElement* CheckColumn() const;
  TTextElement* MemoColumn() const;

  static bool IsAmountColumn(const std::u16string& s);
  static bool IsDateColumn(const std::u16string& s);

  // A header made from a row, for a table whose header was not found.
  void ArtificialHeader(const TLine& line);

  // Row assembly. FindLine collects the row that starts with `first` (at index ifirst of
  // the page's words): the words of the same transaction, also over wrapped lines, fitted
  // to the header. It repairs split values on the way (a date or amount in front of a
  // description, a separate sign or decimal part), may complete the header and sets the
  // table's debits or credits from DR/CR amounts. ifirst becomes the index of the word that
  // ended the row (not part of it) or of the page's last word. The row is made in Arena().
  TLine* FindLine(TPage& page, TTextElement* first, int& ifirst);
  // `first` is the leftmost of a printed line of at least three words (two when it is a
  // date).
  bool FirstInLine(const TPage& page, const TTextElement* first, int ifirst) const;
  // `first` stands alone on its printed line.
  bool OnlyInLine(const TPage& page, const TTextElement* first, int ifirst) const;
  // The element is a header cell or a cell of a row of this table.
  bool InLines(const TTextElement* element) const;
  // The row holds a date, an amount and a text.
  bool LineComplete(const TLine& line) const;
  // Splits the amounts, dates and numbers at the end of t's text into words of their own.
  void BreakLine(TTextElement* t, int tindex, TPage& page);

  // Set by the walk: the table's amounts have their signs reversed.
  bool reversed = false;
  // The amounts are money out / money in.
  bool debits = false;
  bool credits = false;
  // The table yields no transactions.
  bool skip = false;
  bool checks = false;
  bool alltransactions = false;
  // Text of the last date met under the header.
  std::u16string LastDate;
  bool IsHeaderArtificial = false;
  // Statement period; 0 until known.
  TDate fromdate = 0;
  TDate todate = 0;
  // Title of the section the table stands in.
  std::u16string HeaderText;
  // The column cells, in column order once sorted. Cells may be shared with another
  // table's header.
  TLine Header;
  // Debit and credit header cells remembered when a header search failed.
  TTextElement* DebitColumn = nullptr;
  TTextElement* CreditColumn = nullptr;
  // The rows in the order collected.
  std::vector<TLine*> Lines;
  bool HasNegatives = false;
  bool HasPositives = false;
  // A row's amount carried a CR / DR mark (set with credits / debits by FindLine); an
  // untitled table that takes over the direction of the table before it keeps them.
  bool CreditMarks = false;
  bool DebitMarks = false;

 private:
  TTextElement* NewCell(const std::u16string& value, int top, int left, int height, int width);

  // The steps of FindLine, over the row being collected.
  struct RowAssembly;
  enum class RowStep { Take, Skip, End };
  void StartRow(RowAssembly& r);
  bool AmountBeforeDescription() const;
  bool ClosingLineFollows(const RowAssembly& r, const TTextElement& q) const;
  void PrepareText(RowAssembly& r, TTextElement* q);
  RowStep AfterLastCell(const RowAssembly& r, const TTextElement& q) const;
  void CountDatesAndAmounts(RowAssembly& r, TTextElement& q) const;
  bool FarRightOfTable(const RowAssembly& r, const TTextElement& q) const;
  TTextElement* JoinSplitValues(RowAssembly& r, TTextElement* q);
  TTextElement* SplitLeadingDateOrAmount(RowAssembly& r, TTextElement* q);
  bool EndsRow(const RowAssembly& r, const TTextElement& q) const;
  bool EndsRowWithAmount(const RowAssembly& r, const TTextElement& q) const;
  bool AmountBelow(const RowAssembly& r, const TTextElement& q) const;
  void TakeIntoRow(RowAssembly& r, TTextElement* q);
  void FinishRow(TLine& L);

  TTextArena* arena_;
};
