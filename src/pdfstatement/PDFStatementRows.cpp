// Row assembly: one transaction line of a table, from its first word to the word that
// starts the next transaction, also over wrapped description lines, and the row tests the
// walk makes around it.

#include <cstdlib>

#include "pdfstatement/PDFStatementBank.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PDFStatementTable.h"
#include "pdfstatement/PDFStatementWords.h"
#include "pdfstatement/StatementColumnMatches.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/AmountHelper.h"
#include "transactions/DateHelper.h"
#include "transactions/applog.h"

using words::At;
using words::Contains;
using words::Count;
using words::Is;
using words::StartsWith;

namespace {

// Transaction codes that start the next row on statements of bcHsbc.
const char16_t* const kHsbcCodes = u"\"VIS\",\"DD\",\"BP\",\"CR\",\"ATM\",\"TFR\",\"SO\",\"DR\"";

int Length(const std::u16string& s) { return static_cast<int>(s.size()); }

bool Overlaps(const TTextElement& a, const TTextElement& b) { return a.FitsElementVertically(b); }

// x lies on q's line: the same top, or starting inside q.
bool OnLineOf(const TTextElement& x, const TTextElement& q) {
  return x.Top == q.Top || (x.Left > q.Left && q.Right() > x.Left);
}

// A date or amount at the start of a text becomes an element of its own, inserted before
// the text at index i and given its share of the width; the text keeps the rest.
TTextElement* SplitOffLeading(TPage& page, int i, TTextElement* q, const std::u16string& leading,
                              const std::u16string& rest) {
  const int length = Length(q->Value());
  const int width =
      Length(leading) > 0 && length > 0 ? ShareOfWidth(q->Width, Length(leading), length) : 1;
  TTextElement* part = page.Arena().NewElement(leading, q->Top, q->Left, q->Height, width);
  words::Insert(page, i, part);
  q->SetValue(rest);
  q->Left += width;
  return part;
}

enum class Sign { None, Plus, Minus };

// What a word printed after an amount says of its sign. A card statement's amounts all
// change sign when they become transactions, so there a minus is what makes a CR (payment,
// refund) money in; on a bank account CR is money in and DR or DB money out as printed.
Sign TrailingSign(const std::u16string& word) {
  if (word == u"-") return Sign::Minus;
  if (StatementType() == stCreditCard) return Is(word, u"\"CR\",\"DB\"") ? Sign::Minus : Sign::None;
  if (Is(word, u"\"CR\"")) return Sign::Plus;
  if (Is(word, u"\"DR\",\"DB\"")) return Sign::Minus;
  return Sign::None;
}

}  // namespace

// One row while FindLine collects it.
struct TCompleteTable::RowAssembly {
  TPage& page;
  TTextElement* first;
  TLine* L;
  int bank;
  // The index of the word looked at.
  int i;
  // The left edge a new row starts at (the first text of the row).
  int refLeft;
  // The header puts an amount column before the description.
  bool amountFirst = false;
  bool dateSeen = false, secondDate = false, amountSeen = false, secondAmount = false;
  // A second date or a second amount was met: the row holds all it can.
  bool full = false;
};

TLine* TCompleteTable::FindLine(TPage& page, TTextElement* first, int& ifirst) {
  RowAssembly r{page, first, arena_->NewLine(), BankCode(), ifirst, first->Left};
  StartRow(r);
  first->SetYear(DefaultYear());
  if (applog::LogTarget() != nullptr) applog::log(u"first to line: " + first->Value());
  words::JoinMonthAndDay(page, first, r.i, true);
  if (first->isText()) r.refLeft = first->Left;
  r.amountFirst = AmountBeforeDescription();

  while (r.i < Count(page) - 1) {
    ++r.i;
    TTextElement* q = At(page, r.i);
    if (ClosingLineFollows(r, *q)) break;
    if (q->isText()) PrepareText(r, q);
    const RowStep step = AfterLastCell(r, *q);
    if (step == RowStep::End) break;
    if (step == RowStep::Skip) continue;
    CountDatesAndAmounts(r, *q);
    if (FarRightOfTable(r, *q)) continue;
    if (q->isText() && r.L->Texts.size() == 1 && first->isDate()) r.refLeft = q->Left;
    q = JoinSplitValues(r, q);
    q = SplitLeadingDateOrAmount(r, q);
    if (EndsRow(r, *q)) break;
    TakeIntoRow(r, q);
  }

  FinishRow(*r.L);
  ifirst = r.i;
  return r.L;
}

// The first word of the row, with the repairs of its kind: a leading number of some
// issuers followed by a date and a description in one text, a date and a description in
// one text, a row without a date of its own, a date under a column of dates and
// descriptions.
void TCompleteTable::StartRow(RowAssembly& r) {
  TPage& page = r.page;
  TTextElement* first = r.first;
  TLine* L = r.L;
  const int ifirst = r.i;
  const TTextElementList& H = Header.Texts;
  std::u16string sdate, smemo;
  if (first->ElementType == tenumber && r.bank == bcCapitalOne) {
    L->AddText(first);
    TTextElement* x = At(page, ifirst + 1);
    if (ifirst < Count(page) - 2 && x != nullptr && x->isText() && x->ExtractDate(sdate, smemo)) {
      L->AddText(NewCell(sdate, x->Top, x->Left, x->Height, 1));
      const int shift = smemo.empty() ? x->Width - 1
                                      : ShareOfWidth(x->Width, Length(sdate) + 1, Length(smemo));
      x->SetValue(smemo);
      if (H.size() > 2 && Contains(H[1]->Value(), DateStrictMatches)) {
        x->Left = H[2]->Left;
        x->Width = H[2]->Width;
      } else {
        x->Left += shift;
        x->Width -= shift;
      }
      x->SetYear(DefaultYear());
    }
  } else if (first->isText() && first->ExtractDate(sdate, smemo)) {
    const int length = Length(first->Value());
    const int dw =
        Length(sdate) > 0 && length > 0 ? ShareOfWidth(first->Width, Length(sdate), length) : 1;
    const int memoWidth = std::max(first->Width - dw - 1, 1);
    words::Insert(page, ifirst + 1,
                  page.Arena().NewElement(smemo, first->Top, first->Left + dw, first->Height,
                                          memoWidth));
    first->SetValue(sdate);
    first->Width = dw;
    L->AddText(first);
  } else if (!first->isDate() && H.size() > 1 && H[0]->Right() < first->Left &&
             StartsWith(H[0]->Value(), DateShortMatches) &&
             !TTextElement::DateOnLine(first, ifirst, page)) {
    // A row without a date of its own has the date of the row before it.
    TTextElement* date = NewCell(LastDate, first->Top, Header.Left, first->Height, H[0]->Width);
    date->SetYear(DefaultYear());
    date->SetIsArtificial(true);
    L->AddText(date);
    L->AddText(first);
  } else if (first->isDate() && H.size() > 1 && Is(H[0]->Value(), MemoShortMatches)) {
    // One column holds the date and the description: give the date a column of its own.
    TTextElement* date = NewCell(u"DATE", H[0]->Top, H[0]->Left, first->Height, first->Width);
    Header.Texts.insert(Header.Texts.begin(), date);
    H[1]->Left += first->Width + 1;
    H[1]->SetValue(u"MEMO");
    L->AddText(first);
  } else {
    L->AddText(first);
  }
}

// Some headers put the amount before the description.
bool TCompleteTable::AmountBeforeDescription() const {
  bool amountCell = false;
  for (const TTextElement* h : Header.Texts) {
    if (amountCell && Is(h->Value(), MemoMatches)) return true;
    if (Is(h->Value(), AmountMatches)) amountCell = true;
  }
  return false;
}

// A balance or total line follows the row, whose first word names one, or well below it.
bool TCompleteTable::ClosingLineFollows(const RowAssembly& r, const TTextElement& q) const {
  const TLine* L = r.L;
  return q.Top >= L->Bottom && L->AmountText != nullptr &&
         (StartsWith(L->Texts.front()->Value(), ClosingTotalMatches) ||
          (q.Height > 0 && (q.Top - L->Bottom) / q.Height > 2 &&
           Contains(q.Value(), ClosingTotalMatches)));
}

// A text is split into its words (header words written with points apart); a cashback
// word takes the amount after it.
void TCompleteTable::PrepareText(RowAssembly& r, TTextElement* q) {
  TPage& page = r.page;
  if (!rtl::ContainsStr(q->Value(), u" ") && Contains(q->Value(), SureHeaderMatches))
    q->SetValue(rtl::ReplaceAll(q->Value(), u".", u" "));
  TTextElement::BreakIt(q, r.i, page);
  const TTextElement* x1 = At(page, r.i + 1);
  const TTextElement* x2 = At(page, r.i + 2);
  if (r.i < Count(page) - 2 && StartsWith(q->Value(), u"\"CASHBACK\"") && x1->isAmount() &&
      x2->isAmount()) {
    q->SetValue(q->Value() + x1->Value());
    words::Remove(page, r.i + 1);
  }
}

// After the row's last cell: a date below the balance the row ended with, a balance or
// noise line below, a section title at the row's left end its row; text right of the last
// amount or balance column is passed over.
TCompleteTable::RowStep TCompleteTable::AfterLastCell(const RowAssembly& r,
                                                       const TTextElement& q) const {
  const TTextElementList& H = Header.Texts;
  const TLine* L = r.L;
  if (L->Texts.empty() || H.empty()) return RowStep::Take;
  const TTextElement* last = L->Texts.back();
  const TTextElement* hlast = H.back();
  if (q.isDate() && q.Top > last->Top && last->ElementType == tenumber &&
      hlast->Left < last->Right() && Is(hlast->Value(), BalanceMatches)) {
    return RowStep::End;  // the row ended with its balance
  }
  if (q.Top > last->Top && StartsWith(q.Value(), ClosingNoiseMatches)) return RowStep::End;
  const TTextElement* front = L->Texts.front();
  if (q.Left <= front->Left && q.Top > front->Top && StartsWith(q.Value(), SectionTitleMatches))
    return RowStep::End;
  if (hlast->Right() < q.Left && Contains(hlast->Value(), AmountBalanceMatches) &&
      L->AmountText != nullptr) {
    return RowStep::Skip;
  }
  return RowStep::Take;
}

void TCompleteTable::CountDatesAndAmounts(RowAssembly& r, TTextElement& q) const {
  if (q.isDate()) {
    if (r.dateSeen) {
      r.secondDate = true;
    } else {
      r.dateSeen = true;
    }
  }
  if (q.isAmount()) {
    if (!r.secondDate && !r.amountSeen) {
      r.amountSeen = true;
    } else if (r.amountSeen && r.dateSeen) {
      r.secondAmount = true;
    }
  }
  if (r.secondDate || r.secondAmount) r.full = true;
  q.SetYear(DefaultYear());
}

// Once the row has its amount, words far right of the table are no part of it.
bool TCompleteTable::FarRightOfTable(const RowAssembly& r, const TTextElement& q) const {
  const TTextElementList& H = Header.Texts;
  return !H.empty() && r.L->AmountText != nullptr && !r.amountFirst &&
         (Header.Right + H.back()->Width < q.Left ||
          (Header.Right < q.Left && (r.bank == bcCapitalOne || r.bank == bcRbcCard))) &&
         Contains(H.back()->Value(), ColumnWordMatches);
}

// Values printed in parts become one: an amount and the sign after it, a whole number and
// its decimal part, a zero under a number (dropped), a minus sign before an amount.
// Returns the word the row goes on with.
TTextElement* TCompleteTable::JoinSplitValues(RowAssembly& r, TTextElement* q) {
  TPage& page = r.page;
  const int i = r.i;
  TTextElement* x = At(page, i + 1);
  // Trailing sign.
  if (q->ElementType == tenumber && x != nullptr && OnLineOf(*x, *q)) {
    if (TrailingSign(x->Value()) == Sign::Minus) {
      q->SetValue(u"-" + q->Value());
      words::Remove(page, i + 1);
      x = At(page, i + 1);
    } else if (TrailingSign(x->Value()) == Sign::Plus) {
      words::Remove(page, i + 1);
      x = At(page, i + 1);
    }
  }
  // Decimal part printed apart.
  if (q->ElementType == tenumber && x != nullptr && x->ElementType == tenumber &&
      rtl::StartsStr(u".", x->Value()) && !rtl::ContainsStr(q->Value(), u".") &&
      OnLineOf(*x, *q)) {
    q->SetValue(q->Value() + x->Value());
    q->Width = x->Right() - q->Left;
    words::Remove(page, i + 1);
    x = At(page, i + 1);
  }
  // A zero printed under a number.
  if (q->Value() == u"0" && x != nullptr && x->ElementType == tenumber &&
      std::abs(q->Top - x->Top) < 3 && x->Left > q->Left && q->Right() > x->Left) {
    words::Remove(page, i);
    q = x;
    x = At(page, i + 1);
  }
  // A minus sign printed apart before the amount.
  if (q->Value() == u"-" && x != nullptr && x->isAmount() && x->Top == q->Top) {
    q->SetValue(u"-" + x->Value());
    q->Width += x->Width;
    words::Remove(page, i + 1);
  }
  return q;
}

// A date (while the row has none) or an amount at the start of a text becomes a word of
// its own; a month name takes the day after it. Returns the word the row goes on with.
TTextElement* TCompleteTable::SplitLeadingDateOrAmount(RowAssembly& r, TTextElement* q) {
  std::u16string leading, rest;
  if (q->isText() && q->ExtractDate(leading, rest) && r.L->DateText == nullptr)
    q = SplitOffLeading(r.page, r.i, q, leading, rest);
  if (q->isText() && q->ExtractAmount(leading, rest))
    q = SplitOffLeading(r.page, r.i, q, leading, rest);
  words::JoinMonthAndDay(r.page, q, r.i, true);
  return q;
}

// Whether q starts the next transaction (or lies below the table) rather than
// continuing this row.
bool TCompleteTable::EndsRow(const RowAssembly& r, const TTextElement& q) const {
  const TTextElementList& H = Header.Texts;
  const TLine* L = r.L;
  if (q.Top >= L->Bottom) {
    if (q.isDate() && H.size() > 1 && q.Left < H[0]->Right()) return true;
    if (L->AmountText != nullptr && !r.amountFirst && Overlaps(q, *L->AmountText) &&
        !q.FitsMemoColumn(*this)) {
      return true;
    }
  }
  if (L->Bottom + L->LastLineHeight < q.Top && !(r.amountFirst && q.Left >= H.back()->Left)) {
    applog::log(u"break because lower");
    return true;
  }
  if (r.bank == bcCapitalOne && L->AmountText != nullptr && !r.amountFirst) {
    applog::log(u"capital one break");
    return true;
  }
  if (q.Top > L->Middle) {
    if (StartsWith(q.Value(), TableEndMatches)) {
      applog::log(u"break - lower balance line");
      return true;
    }
    if (!L->Texts.empty() && q.Left < L->Texts.front()->Left && !L->Texts.front()->isText()) {
      applog::log(u"break - new line because it is lefter than the first in line");
      return true;
    }
  }
  if (L->AmountText != nullptr &&
      ((q.Top > L->Middle && !r.full) || L->AmountText->Middle() < q.Top)) {
    return EndsRowWithAmount(r, q);
  }
  return false;
}

// The row-end tests of a row that has its amount, for a word on a lower line.
bool TCompleteTable::EndsRowWithAmount(const RowAssembly& r, const TTextElement& q) const {
  const TTextElementList& H = Header.Texts;
  const TLine* L = r.L;
  if ((q.isDate() || q.StartsWithDate()) && q.Left == L->Left) {
    applog::log(u"break - date on new line");
    return true;
  }
  if (StartsWith(q.Value(), u"\"TOTAL\"")) {
    applog::log(u"break total line");
    return true;
  }
  if (r.bank == bcRbc && std::abs(q.Left - r.refLeft) < 2) {
    applog::log(u"break rbc shifter column");
    return true;
  }
  if (TTextElement::AmountOnLine(&q, r.i, r.page)) {
    if (r.amountFirst && (L->Texts.back()->Left <= q.Left || H.back()->Left <= q.Left)) {
      applog::log(u"text continues on next line");
      return false;
    }
    applog::log(u"text on new line, but this line has amount, and amount is already found");
    return true;
  }
  if (r.bank == bcHsbc && (Is(q.Value(), kHsbcCodes) || q.Value() == u")))")) {
    applog::log(u"break for HSBC");
    return true;
  }
  if ((r.bank == bcCapitalOne || r.bank == bcTdByTelephone) && q.Top > L->Middle) {
    applog::log(u"break for td or capitalone");
    return true;
  }
  if (q.isText() && q.Left > L->Left && AmountBelow(r, q)) {
    applog::log(u"break do break");
    return true;
  }
  return false;
}

// An amount within the table follows q on q's line.
bool TCompleteTable::AmountBelow(const RowAssembly& r, const TTextElement& q) const {
  for (int k = r.i + 1; k < Count(r.page); ++k) {
    const TTextElement* e = At(r.page, k);
    if (e->Top > q.Middle()) return false;
    if (e->isAmount() && (Header.Texts.empty() || e->Left < Header.Right)) return true;
  }
  return false;
}

// q joins the row when it lies under the header (or right of it), unless it lies left of
// both the header and the row.
void TCompleteTable::TakeIntoRow(RowAssembly& r, TTextElement* q) {
  const TTextElementList& H = Header.Texts;
  TLine* L = r.L;
  if (!H.empty() && H[0]->Left > q->Right() &&
      (L->Texts.empty() || L->Texts.front()->Left > q->Right())) {
    if (applog::LogTarget() != nullptr)
      applog::log(q->Value() + u" - skipping this because outside header and line boundaries");
    return;
  }
  if (!HeaderFound() || r.amountFirst || q->FitsLineVertically(Header) || q->Left > Header.Right) {
    L->AddText(q);
    if (applog::LogTarget() != nullptr) applog::log(u"added to line: " + q->Value());
  }
}

// The finished row in column order, fitted to the header (which it may complete); an
// amount marked CR or DR tells the table's direction.
void TCompleteTable::FinishRow(TLine& L) {
  const TTextElementList& H = Header.Texts;
  applog::log(u"line complete");
  SortTextElements(L.Texts, TextElementColumnComparer());
  // A date cell added to the header changes no amount bit of its map.
  const std::uint8_t map = H.size() > 1 ? HeaderMap() : 0;
  if (H.size() > 1 && (map & hmDate) == 0) AddDateToHeader(L);
  if (H.size() > 1 && (map & hmAmount) == 0) AddAmountToHeader(L);
  if (H.size() > 2) AdjustLineToHeader(L);
  if (L.AmountText != nullptr) {
    const std::u16string amount = rtl::UpperCase(L.AmountText->Value());
    if (rtl::ContainsStr(amount, u"CR")) {
      credits = true;
      CreditMarks = true;
    } else if (rtl::ContainsStr(amount, u"DR")) {
      debits = true;
      DebitMarks = true;
    }
  }
}

bool TCompleteTable::FirstInLine(const TPage& page, const TTextElement* first, int ifirst) const {
  bool starts = ifirst == 0;
  if (!starts) {
    const TTextElement* p = At(page, ifirst - 1);
    if (p != nullptr && p->ElementType == tenumber && ifirst > 1) p = At(page, ifirst - 2);
    starts = p == nullptr || p->Middle() < first->Top || first->Right() < p->Left;
  }
  if (!starts) return false;
  TLine line;
  line.AddText(const_cast<TTextElement*>(first));
  for (int k = ifirst + 1; k < Count(page); ++k) {
    TTextElement* e = At(page, k);
    if (e->Middle() > line.Bottom) break;
    line.AddText(e);
  }
  SortTextElements(line.Texts, TextElementColumnComparer());
  const size_t n = line.Texts.size();
  return (n > 2 || (n == 2 && first->isDate())) && line.Texts.front() == first;
}

bool TCompleteTable::OnlyInLine(const TPage& page, const TTextElement* first, int ifirst) const {
  const auto half = [](const TTextElement* e) { return e->Top + e->Height / 2; };
  bool starts = ifirst == 0;
  if (!starts) {
    const TTextElement* p = At(page, ifirst - 1);
    if (p != nullptr && p->ElementType == tenumber && ifirst > 1) p = At(page, ifirst - 2);
    starts = p == nullptr || half(p) < first->Top;
  }
  int count = 1;
  if (starts) {
    int bottom = first->Bottom();
    for (int k = ifirst + 1; k < Count(page); ++k) {
      const TTextElement* e = At(page, k);
      if (half(e) > bottom) break;
      bottom = std::max(bottom, e->Bottom());
      ++count;
    }
  }
  return count == 1;
}

bool TCompleteTable::InLines(const TTextElement* element) const {
  for (const TTextElement* cell : Header.Texts)
    if (cell == element) return true;
  for (const TLine* line : Lines)
    for (const TTextElement* cell : line->Texts)
      if (cell == element) return true;
  return false;
}

bool TCompleteTable::LineComplete(const TLine& line) const {
  std::uint8_t bits = 0;
  const TTextElement* balance = BalanceColumn();
  const TTextElement* check = CheckColumn();
  for (const TTextElement* e : line.Texts) {
    if (rtl::ContainsStr(rtl::UpperCase(e->Value()), u"BALANCE")) bits |= 2;
    if (balance != nullptr && Overlaps(*e, *balance)) continue;
    if (e->ElementType == tenumber &&
        (TAmountHelper::ConvertAmount(e->Value()) == 0 || e == line.Texts.front())) {
      continue;
    }
    if (check != nullptr && Overlaps(*e, *check)) {
      bits |= 1;
      continue;
    }
    bits |= e->Map();
  }
  return bits > 6;
}

void TCompleteTable::BreakLine(TTextElement* t, int tindex, TPage& page) {
  const int W = t->Width;
  const int n = Length(t->Value());
  if (n == 0) return;
  std::vector<std::u16string> parts;
  for (size_t start = 0; start < t->Value().size();) {
    const size_t blank = t->Value().find(u' ', start);
    const size_t end = blank == std::u16string::npos ? t->Value().size() : blank;
    if (end > start) parts.push_back(t->Value().substr(start, end - start));
    start = end + 1;
  }
  int r = n;
  while (parts.size() > 1) {
    const std::u16string& word = parts.back();
    if (!TTextElement::CheckIfAmount(word) && !TTextElement::CheckIfDate(word) &&
        !TTextElement::CheckIfNumber(word)) {
      break;
    }
    const int w = ShareOfWidth(W, Length(word), n);
    words::Insert(page, tindex + 1,
                  page.Arena().NewElement(word, t->Top, t->Right() - w, t->Height, w));
    r -= Length(word) + 1;
    t->Width = ShareOfWidth(W, r, n);
    parts.pop_back();
  }
  std::u16string rest;
  for (const std::u16string& part : parts) rest += (rest.empty() ? u"" : u" ") + part;
  t->SetValue(rest);
  t->Width = ShareOfWidth(W, Length(t->Value()), n);
}
