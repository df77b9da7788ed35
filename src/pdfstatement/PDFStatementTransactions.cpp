// The last step of the walk: every table's header words become column roles, every row
// of a table that yields transactions becomes up to three transactions (tables printed
// as two or three column groups side by side), and totals, balances, empty and dateless
// lines and repeats are left out.

#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdfstatement/PDFStatementBank.h"
#include "pdfstatement/PDFStatementKeywords.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PDFStatementWords.h"
#include "pdfstatement/StatementColumnMatches.h"
#include "rtl/DateTime.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/AmountHelper.h"
#include "transactions/DateHelper.h"
#include "transactions/ParserCommons.h"
#include "transactions/applog.h"

using words::Contains;
using words::Is;
using words::StartsWith;

namespace {

const char16_t* const kIgnoredHeaderWords =
    u"\"Debit Card No.\",\"vreemde valuta\",\"in euro's\",\"PAYMENT METHOD\",\"PAYMENT DUE DATE\"";
const char16_t* const kPostingWords = u"\"POST\",\"EFF DATE\"";
const char16_t* const kDebitTypes =
    u"\"DIRECT DEBIT\",\"DEBIT\",\"DR\",\"DB\",\"D\",\"0\",\"AF\",\"D\u017DBITO\",\"D_BITO\","
    u"\"DBITO\",\"D\u00C9BITO\"";
const char16_t* const kCreditTypes =
    u"\"CREDIT\",\"CR\",\"KREDIT\",\"C\",\"1\",\"BIJ\",\"CR\u017DDITO\",\"CR_DITO\",\"CRDITO\","
    u"\"CR\u00C9DITO\"";
const char16_t* const kKeptClosingWords = u"\"CREDIT BALANCE\",\"DEBIT BALANCE\",\"SERVICE\"";

constexpr int kNone = -1;

struct Columns {
  int DateCol = kNone, PostDateCol = kNone, CreditCol = kNone, DebitCol = kNone,
      AmountCol = kNone, CheckCol = kNone, MemoCol = kNone, TypeCol = kNone,
      BalanceCol = kNone, ReferenceCol = kNone, CurrencyCol = kNone;
  int DateCol2 = kNone, CheckCol2 = kNone, ReferenceCol2 = kNone, MemoCol2 = kNone,
      TypeCol2 = kNone, AmountCol2 = kNone, BalanceCol2 = kNone;
  int DateCol3 = kNone, CheckCol3 = kNone, MemoCol3 = kNone, TypeCol3 = kNone,
      AmountCol3 = kNone, ReferenceCol3 = kNone;
};

// Gives the header words to column roles, in three passes: equal words, then words at
// the start, then words anywhere. A word found once is used up, and so is every word of
// the same text.
class ColumnMapper {
 public:
  explicit ColumnMapper(const TTextElementList& header) {
    for (const TTextElement* cell : header) {
      const std::u16string line = rtl::AsciiUpperCase(rtl::UpperCase(cell->Value()));
      // A "#<number>" that tells repeated words apart is no part of the word.
      std::u16string tested = line;
      const int hash = rtl::Pos(u"#", line);
      int number = 0;
      if (hash > 0 && rtl::TryStrToInt(rtl::CopyFrom(line, hash + 1), number))
        tested = rtl::Trim(rtl::Copy(line, 1, hash - 1));
      lines_.push_back(line);
      tested_.push_back(tested);
    }
  }

  const std::vector<std::u16string>& Words() const { return lines_; }

  void Map(Columns& c, bool checks) {
    struct Pass {
      bool exact, start;
      const std::u16string* dates;
    };
    const Pass passes[] = {{true, true, &DateMatches},
                           {false, true, &DateShortMatches},
                           {false, false, &DateStrictMatches}};
    for (const Pass& pass : passes) {
      exact_ = pass.exact;
      start_ = pass.start;
      const std::u16string& dates = *pass.dates;
      Find(kIgnoredHeaderWords);
      Set(c.DateCol, dates);
      if (c.DateCol >= 0 && c.PostDateCol < 0) {
        if (StartsWith(lines_[static_cast<size_t>(c.DateCol)], kPostingWords)) {
          c.PostDateCol = c.DateCol;
          c.DateCol = Find(dates);
          if (c.DateCol < 0) {
            c.DateCol = c.PostDateCol;
            c.PostDateCol = kNone;
          }
        } else {
          c.PostDateCol = Find(kPostingWords, false, true);
          if (c.PostDateCol > c.DateCol + 1) c.PostDateCol = kNone;
        }
      }
      Set(c.CreditCol, CreditMatches);
      Set(c.DebitCol, DebitMatches);
      if (c.CreditCol < 0 && c.DebitCol < 0) Set(c.AmountCol, AmountMatches);
      if (c.CheckCol < 0) {
        c.CheckCol = Find(CheckMatches);
        if (c.CheckCol < 0 && checks) c.CheckCol = Find(u"\"ROW\"");
      }
      Set(c.MemoCol, MemoMatches);
      Set(c.TypeCol, TypeMatches);
      Set(c.BalanceCol, BalanceMatches);
      Set(c.ReferenceCol, ReferenceMatches);
      Set(c.CurrencyCol, CurrencyMatches);
      if (c.DateCol >= 0 && (c.MemoCol >= 0 || c.TypeCol >= 0 || c.CheckCol >= 0 ||
                             c.AmountCol >= 0 || c.ReferenceCol >= 0)) {
        Set(c.DateCol2, dates);
        Set(c.CheckCol2, CheckMatches);
        Set(c.ReferenceCol2, ReferenceMatches);
        Set(c.MemoCol2, MemoMatches);
        Set(c.TypeCol2, TypeMatches);
        Set(c.AmountCol2, AmountMatches);
        Set(c.BalanceCol2, BalanceMatches);
        Set(c.DateCol3, dates);
        Set(c.CheckCol3, CheckMatches);
        Set(c.MemoCol3, MemoMatches);
        Set(c.TypeCol3, TypeMatches);
        Set(c.AmountCol3, AmountMatches);
        Set(c.ReferenceCol3, ReferenceMatches);
      }
    }
  }

 private:
  int Find(keywords::List list) { return Find(list, exact_, start_); }
  int Find(keywords::List list, bool exact, bool start) {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (used_.count(lines_[i]) > 0 || !keywords::Match(tested_[i], list, exact, start)) continue;
      used_.insert(lines_[i]);
      return static_cast<int>(i);
    }
    return kNone;
  }
  void Set(int& column, keywords::List list) {
    if (column < 0) column = Find(list);
  }

  std::vector<std::u16string> lines_;
  std::vector<std::u16string> tested_;
  std::unordered_set<std::u16string> used_;
  bool exact_ = true;
  bool start_ = true;
};

TTextElement* Cell(const TLine& row, int column) {
  if (column < 0 || column >= static_cast<int>(row.Texts.size())) return nullptr;
  return row.Texts[static_cast<size_t>(column)];
}

// Tables printed as two or three column groups side by side.
bool SecondGroup(const Columns& c) {
  return c.DateCol2 > 2 && c.AmountCol2 > 2 &&
         (c.CheckCol2 > 2 || c.MemoCol2 > 2 || c.TypeCol2 > 2 || c.ReferenceCol2 > 2);
}
bool ThirdGroup(const Columns& c) {
  return c.DateCol3 > 5 && c.AmountCol3 > 5 &&
         (c.CheckCol3 > 5 || c.MemoCol3 > 5 || c.TypeCol3 > 5 || c.ReferenceCol3 > 5);
}

// Reads the dates of the table's rows, so that those whose day cannot be a month confirm
// the order of day and month before any date is kept. Returns the date of every row (0
// without one), which stays what a row's date reads as while the preferred order stays.
std::vector<TDate> ConfirmDateOrder(const TCompleteTable& table, const Columns& c) {
  std::vector<TDate> dates;
  dates.reserve(table.Lines.size());
  for (const TLine* row : table.Lines) {
    const TTextElement* e = Cell(*row, c.DateCol);
    dates.push_back(e != nullptr ? e->RowDate() : 0);
    for (const int column : {SecondGroup(c) ? c.DateCol2 : kNone, ThirdGroup(c) ? c.DateCol3 : kNone}) {
      TDate d = 0;
      if (const TTextElement* e = Cell(*row, column)) TDateHelper::ConvertDate(e->Value(), d, 0);
    }
  }
  return dates;
}

void AppendMemo(TParsedTransaction& T, const std::u16string& text) {
  T.SetRawMemo(T.RawMemo().empty() ? text : T.RawMemo() + u" " + text);
}

// The finishing touches of a kept transaction: its type text joins the memo, a check
// without a description is named after its number.
void FinishMemo(TParsedTransaction& T) {
  if (!T.TransType().empty()) {
    T.SetRawMemo(rtl::Trim(T.RawMemo() + u" " + T.TransType()));
    T.SetTransType(u"");
  }
  if (T.RawMemo().empty() && !T.CheckNum().empty()) T.SetRawMemo(u"Check #" + T.CheckNum());
}

std::unique_ptr<TParsedTransaction> NewTransaction() {
  return std::make_unique<TParsedTransaction>(TParsedAccount::GetAccountLabel(u"", u"", u""), u"");
}

bool Logging() { return applog::LogTarget() != nullptr; }

// A line labelled as a total by its first word ("TOTAL", "TOTAL AMOUNT DUE"), as row
// assembly reads a line that begins with TOTAL; a merchant whose name only begins with
// the letters (TOTALENERGIES) is none.
bool TotalLabel(const std::u16string& text) {
  const std::u16string t = rtl::UpperCase(rtl::Trim(text));
  return rtl::StartsStr(u"TOTAL", t) && (t.size() == 5 || t[5] == u' ');
}

// The table's line spacing: the least step between the tops of two consecutive rows; 0
// when the table has fewer than three rows, too few to tell a step from a gap.
int LineSpacing(const TCompleteTable& table) {
  if (table.Lines.size() < 3) return 0;
  int spacing = 0;
  for (size_t r = 1; r < table.Lines.size(); ++r) {
    const int step = table.Lines[r]->Top - table.Lines[r - 1]->Top;
    if (step > 0 && (spacing == 0 || step < spacing)) spacing = step;
  }
  return spacing;
}

// Whether `row` stands close enough below `kept` to continue its description: within the
// table's line spacing (twice the kept row's last line when the table cannot tell). A
// page footer far below the last row is no part of it.
bool StandsBelow(const TLine& kept, const TLine& row, int spacing) {
  const int reach = spacing > 0 ? spacing : 2 * kept.LastLineHeight;
  return row.Top - kept.Bottom <= reach;
}

// The caller's transactions by date and absolute amount, which a like transaction shares,
// so that the test for a repeat looks at those few and not at the whole list.
class RepeatIndex {
 public:
  explicit RepeatIndex(const TParsedTransactionList& list) {
    for (const auto& T : list) Add(T.get());
  }
  void Add(TParsedTransaction* T) {
    if (T != nullptr) index_[Key(T)].push_back(T);
  }
  bool Exists(const TParsedTransaction* T) const {
    const auto found = index_.find(Key(T));
    return found != index_.end() && TransactionExists(found->second, T);
  }

 private:
  struct KeyHash {
    size_t operator()(const std::pair<double, double>& k) const {
      return std::hash<double>()(k.first) * 31 + std::hash<double>()(k.second);
    }
  };
  static std::pair<double, double> Key(const TParsedTransaction* T) {
    return {T->Date(), std::fabs(T->Amount())};
  }
  std::unordered_map<std::pair<double, double>, std::vector<TParsedTransaction*>, KeyHash> index_;
};

}  // namespace

// The conversion of every table: the callers' list, the column roles and row dates of
// every table, and what carries from one row (and table) to the next.
struct TPDFStatementParser::TableConversion {
  explicit TableConversion(TParsedTransactionList& list) : transactions(list), repeats(list) {}

  TParsedTransactionList& transactions;
  RepeatIndex repeats;
  std::vector<Columns> columns;
  std::vector<std::vector<TDate>> rowDates;
  // Dates are read again in the order of day and month confirmed by the rows.
  bool reread = false;
  int bank = 0;
  int statement = 0;
  // The date of the last row with one, for rows without.
  TDate LastRowDate = 0;
  // The table being converted.
  TCompleteTable* table = nullptr;
  size_t k = 0;
  // The transaction kept for the row before, and that row.
  TParsedTransaction* LastKeptTransaction = nullptr;
  const TLine* keptRow = nullptr;
  int spacing = 0;
};

// The transactions one row makes: the row's own and those of a second and third column
// group.
struct TPDFStatementParser::RowTransactions {
  std::unique_ptr<TParsedTransaction> T = NewTransaction();
  std::unique_ptr<TParsedTransaction> T2, T3;
  // The row's date is the date of the row before (or one the walk made up).
  bool DateCarried = false;
};

void TPDFStatementParser::TablesToTransactions(TParsedTransactionList& transactions) {
  TableConversion cv(transactions);
  MapColumnsAndDates(cv);
  for (size_t k = 0; k < CompleteTables.size(); ++k) {
    TCompleteTable& table = *CompleteTables[k];
    if (table.skip) {
      applog::log(u"skip");
      continue;
    }
    cv.table = &table;
    cv.k = k;
    SetAmountDirection(cv);
    cv.LastKeptTransaction = nullptr;
    cv.keptRow = nullptr;
    cv.spacing = LineSpacing(table);
    for (size_t r = 0; r < table.Lines.size(); ++r) ConvertRow(cv, r);
  }
}

// The column roles of every table's header words, and the dates of the rows that yield
// transactions: those, not words that only look like dates, settle the order of day and
// month in which every date is then read.
void TPDFStatementParser::MapColumnsAndDates(TableConversion& cv) {
  cv.columns.resize(CompleteTables.size());
  cv.rowDates.resize(CompleteTables.size());
  for (size_t k = 0; k < CompleteTables.size(); ++k) {
    const TCompleteTable& table = *CompleteTables[k];
    if (table.skip) continue;
    ColumnMapper(table.Header.Texts).Map(cv.columns[k], table.checks);
    cv.rowDates[k] = ConfirmDateOrder(table, cv.columns[k]);
  }
  // Read again only in the order now preferred.
  cv.reread = TDateHelper::RescanNeeded();
  if (cv.reread) TDateHelper::SetConfirmedAsPreferredDateFormat();
  cv.bank = BankCode();
  cv.statement = StatementType();
}

// How the table's amounts read: issuers that reverse them or have no credit column, a
// column with both signs (the sign carries the direction), a card statement (signs
// reversed), a check column (a table of checks paid, unless it holds credits).
void TPDFStatementParser::SetAmountDirection(TableConversion& cv) {
  TCompleteTable& table = *cv.table;
  Columns& c = cv.columns[cv.k];
  if (cv.bank == bcFnb && cv.statement == stBankAccount) table.reversed = true;
  if (cv.bank == bcBmo && cv.statement == stCreditCard) table.credits = false;
  if (Logging()) {
    applog::log(table.HeaderText);
    if (table.Header.Texts.empty()) {
      applog::log(u"=Empty Header=");
    } else {
      applog::log(u"=Header=");
      for (const TTextElement* cell : table.Header.Texts)
        applog::log(rtl::IntToStr(cell->Left) + u" " + cell->Value());
      applog::log(u"=Header End=");
    }
  }
  table.HasNegatives = false;
  table.HasPositives = false;
  for (const TLine* row : table.Lines) {
    const TTextElement* e = Cell(*row, c.AmountCol);
    if (e == nullptr || !e->isAmount()) continue;
    const double v = TAmountHelper::ConvertAmount(e->Value());
    if (v > 0) table.HasPositives = true;
    if (v < 0) table.HasNegatives = true;
  }
  if (table.HasNegatives && table.HasPositives) {
    table.credits = false;
    table.debits = false;
  }
  if (cv.statement == stCreditCard) table.reversed = true;
  if (c.CheckCol >= 0) {
    if (!table.credits) {
      table.debits = true;
      table.checks = true;
    } else {
      c.CheckCol = kNone;
    }
  }
}

// The amount of a cell of the signed amount column, as the table's direction reads it.
double TPDFStatementParser::SignedAmount(const TableConversion& cv, const TTextElement& e) {
  const TCompleteTable& table = *cv.table;
  const double v = TAmountHelper::ConvertAmount(e.Value());
  const bool cr = rtl::ContainsStr(rtl::UpperCase(e.Value()), u"CR");
  if (cv.statement == stCreditCard && (table.debits || table.credits)) {
    if (table.debits) return cr ? std::fabs(v) : -std::fabs(v);
    return std::fabs(v);
  }
  if (table.reversed) return -v;
  if (table.debits && !cr) return -std::fabs(v);
  if (table.credits && v < 0) return std::fabs(v);
  return v;
}

// One row: its cells read into its transactions, a description line joined to the
// transaction before, totals and empty or dateless lines and repeats left out.
void TPDFStatementParser::ConvertRow(TableConversion& cv, size_t r) {
  const TLine* row = cv.table->Lines[r];
  const Columns& c = cv.columns[cv.k];
  if (Logging()) applog::log(u"line" + std::u16string(35, u'='));
  RowTransactions rt;
  const bool second = SecondGroup(c);
  const bool third = ThirdGroup(c);
  for (int j = 0; j < static_cast<int>(row->Texts.size()); ++j) {
    const TTextElement& e = *row->Texts[static_cast<size_t>(j)];
    if (Logging()) applog::log(rtl::IntToStr(e.Left) + u" " + e.Value());
    ReadFirstGroupCell(cv, rt, r, j, e);
    if (second) {
      ReadGroupCell(*cv.table, rt.T2, j, e, c.DateCol2, c.AmountCol2, c.CheckCol2, c.MemoCol2,
                    c.ReferenceCol2, c.TypeCol2);
    }
    if (third) {
      ReadGroupCell(*cv.table, rt.T3, j, e, c.DateCol3, c.AmountCol3, c.CheckCol3, c.MemoCol3,
                    c.ReferenceCol3, c.TypeCol3);
    }
  }
  KeepOrDrop(cv, rt, *row);
  for (std::unique_ptr<TParsedTransaction>* G : {&rt.T2, &rt.T3}) {
    if (!*G) continue;
    if ((*G)->Amount() == 0 || (*G)->Date() == 0) {
      G->reset();
      continue;
    }
    FinishMemo(**G);
    cv.repeats.Add(G->get());
    cv.transactions.push_back(std::move(*G));
  }
}

// Cell j of row r (e) under the first column group.
void TPDFStatementParser::ReadFirstGroupCell(TableConversion& cv, RowTransactions& rt, size_t r,
                                             int j, const TTextElement& e) {
  const Columns& c = cv.columns[cv.k];
  TParsedTransaction& T = *rt.T;
  const std::u16string& value = e.Value();
  if (j == c.DateCol) {
    const TDate date = cv.reread ? e.RowDate() : cv.rowDates[cv.k][r];
    if (date > 0) {
      T.SetDate(date);
      cv.LastRowDate = date;
      rt.DateCarried = e.IsArtificial();
    } else if (T.Date() == 0) {
      T.SetDate(cv.LastRowDate);
      rt.DateCarried = true;
    }
    if (Logging())
      applog::log(u"Date:" + value + u"::" + rtl::FormatDateTime(u"YYYY/MMM/DD", T.Date()));
  } else if (j == c.DebitCol) {
    if (e.isAmount()) T.SetAmountOut(std::fabs(TAmountHelper::ConvertAmount(value)));
  } else if (j == c.CreditCol) {
    if (e.isAmount()) T.SetAmountIn(std::fabs(TAmountHelper::ConvertAmount(value)));
  } else if (j == c.AmountCol) {
    if (e.isAmount()) T.SetAmount(SignedAmount(cv, e));
  } else if (j == c.CheckCol) {
    int p = rtl::Pos(u"^", value);
    const int q = rtl::Pos(u"*", value);
    if (p > 0 && q > p) p = q;
    if (p > 0) {
      AppendMemo(T, rtl::Trim(rtl::CopyFrom(value, p + 1)));
      T.SetCheckNum(CleanUpCheck(rtl::Copy(value, 1, p - 1)));
    } else {
      T.SetCheckNum(CleanUpCheck(value));
    }
  } else if (j == c.MemoCol) {
    AppendMemo(T, CleanupMemoForPayee(value));
    if (T.CheckNum().empty()) T.SetCheckNum(ExtractCheckFromMemo(T.RawMemo()));
  } else if (j == c.ReferenceCol) {
    T.SetReference2(value);
    if (T.CheckNum().empty()) T.SetCheckNum(ExtractCheckFromMemo(T.RawMemo()));
  } else if (j == c.TypeCol) {
    if (!value.empty()) {
      if (Is(value, kDebitTypes)) {
        T.SetTransactionType(1);
      } else if (Is(value, kCreditTypes)) {
        T.SetTransactionType(2);
      }
    }
    T.SetTransType(value);
  } else if (j == c.BalanceCol) {
    const double b = TAmountHelper::ConvertAmount(value);
    T.SetBalance(cv.table->reversed ? -b : b);
  }
}

// Cell j (e) under a second or third column group, whose columns are given: read into G,
// made when first needed.
void TPDFStatementParser::ReadGroupCell(const TCompleteTable& table,
                                        std::unique_ptr<TParsedTransaction>& G, int j,
                                        const TTextElement& e, int dateCol, int amountCol,
                                        int checkCol, int memoCol, int referenceCol,
                                        int typeCol) {
  if (j != dateCol && j != amountCol && j != checkCol && j != memoCol && j != referenceCol &&
      j != typeCol) {
    return;
  }
  const std::u16string& value = e.Value();
  if (!G) G = NewTransaction();
  if (j == dateCol) {
    TDate d = 0;
    if (TDateHelper::ConvertDate(value, d, 0)) G->SetDate(d);
  } else if (j == amountCol) {
    double v = TAmountHelper::ConvertAmount(value);
    if (table.debits) v = -std::fabs(v);
    G->SetAmount(v);
  } else if (j == checkCol) {
    G->SetCheckNum(CleanUpCheck(value));
  } else if (j == memoCol) {
    G->SetRawMemo(value);
    if (G->CheckNum().empty()) G->SetCheckNum(ExtractCheckFromMemo(G->RawMemo()));
  } else if (j == referenceCol) {
    G->SetReference2(value);
  } else {
    G->SetTransType(value);
  }
}

// The row's own transaction: a description line right below the kept row joins it; the
// transaction is dropped when it has no amount, is a total or closing line, is empty with
// a carried date, repeats one already listed (in untitled and summary tables) or has no
// date; otherwise it is finished and kept.
void TPDFStatementParser::KeepOrDrop(TableConversion& cv, RowTransactions& rt, const TLine& row) {
  std::unique_ptr<TParsedTransaction>& T = rt.T;
  const TCompleteTable& table = *cv.table;
  const Columns& c = cv.columns[cv.k];
  const std::u16string x = T->RawMemo() + T->CheckNum();
  const bool closing =
      (Contains(x, ClosingTotalMatches) || TotalLabel(x)) && !Contains(x, kKeptClosingWords);
  // A description that continues on a line of its own (no amount, the date of the row
  // before it) right below it. A dated line without an amount, a balance or total line,
  // or a line far below is no part of the transaction before it.
  if (cv.LastKeptTransaction != nullptr && T->Amount() == 0 && T->Date() > 0 &&
      !T->RawMemo().empty() && rt.DateCarried && !closing &&
      StandsBelow(*cv.keptRow, row, cv.spacing)) {
    AppendMemo(*cv.LastKeptTransaction, T->RawMemo());
  }
  const bool amountColumns = c.AmountCol >= 0 || c.DebitCol >= 0 || c.CreditCol >= 0;
  const bool checkRepeats = table.HeaderText.empty() ||
                            (StartsWith(table.HeaderText, SummaryMatches) &&
                             !Contains(table.HeaderText, u"\"RATES\",\"TRANSIT\""));
  const bool dropped = T->Amount() == 0 || (closing && rt.DateCarried && amountColumns) ||
                       Is(x, u"\"NIL\",\"TOTAL\",\"LESSTHAN\"") || (rt.DateCarried && x.empty()) ||
                       (checkRepeats && cv.repeats.Exists(T.get())) || T->Date() == 0 ||
                       (closing && T->AmountIn() != 0 && T->AmountOut() != 0);
  if (dropped) {
    if (Logging()) applog::log(u"pt.free" + std::u16string(33, u'!'));
    T.reset();
    cv.LastKeptTransaction = nullptr;
    return;
  }
  if (T->TransactionType() == 1) T->SetAmount(-std::fabs(T->Amount()));
  if (T->TransactionType() == 2) T->SetAmount(std::fabs(T->Amount()));
  FinishMemo(*T);
  if (table.fromdate > 0 && table.todate > 0) {
    TDate moved = 0;
    if (rtl::MonthOf(table.fromdate) <= rtl::MonthOf(T->Date())) {
      TDateHelper::TryMoveToYear(T->Date(), rtl::YearOf(table.fromdate), moved);
      T->SetDate(moved);
    }
    if (rtl::MonthOf(table.todate) >= rtl::MonthOf(T->Date())) {
      TDateHelper::TryMoveToYear(T->Date(), rtl::YearOf(table.todate), moved);
      T->SetDate(moved);
    }
  }
  T->SetRawMemo(T->RawMemo());
  cv.LastKeptTransaction = T.get();
  cv.keptRow = &row;
  cv.repeats.Add(T.get());
  cv.transactions.push_back(std::move(T));
}
