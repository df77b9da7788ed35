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

TLine* TCompleteTable::FindLine(TPage& page, TTextElement* first, int& ifirst) {
  TLine* L = arena_->NewLine();
  const TTextElementList& H = Header.Texts;
  const int bank = BankCode();
  int refLeft = first->Left;
  std::u16string sdate, smemo;

  if (first->ElementType == tenumber && bank == bcCapitalOne) {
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

  first->SetYear(DefaultYear());
  int i = ifirst;
  if (applog::LogTarget() != nullptr) applog::log(u"first to line: " + first->Value());
  words::JoinMonthAndDay(page, first, i, true);
  if (first->isText()) refLeft = first->Left;

  // Some headers put the amount before the description.
  bool amountFirst = false;
  {
    bool amountCell = false;
    for (const TTextElement* h : H) {
      if (amountCell && Is(h->Value(), MemoMatches)) {
        amountFirst = true;
        break;
      }
      if (Is(h->Value(), AmountMatches)) amountCell = true;
    }
  }
  bool dateSeen = false, secondDate = false, amountSeen = false, secondAmount = false, full = false;

  while (i < Count(page) - 1) {
    ++i;
    TTextElement* q = At(page, i);
    if (q->Top >= L->Bottom && L->AmountText != nullptr &&
        (StartsWith(L->Texts.front()->Value(), ClosingTotalMatches) ||
         (q->Height > 0 && (q->Top - L->Bottom) / q->Height > 2 &&
          Contains(q->Value(), ClosingTotalMatches)))) {
      break;
    }
    if (q->isText()) {
      if (!rtl::ContainsStr(q->Value(), u" ") && Contains(q->Value(), SureHeaderMatches))
        q->SetValue(rtl::ReplaceAll(q->Value(), u".", u" "));
      TTextElement::BreakIt(q, i, page);
      const TTextElement* x1 = At(page, i + 1);
      const TTextElement* x2 = At(page, i + 2);
      if (i < Count(page) - 2 && StartsWith(q->Value(), u"\"CASHBACK\"") && x1->isAmount() &&
          x2->isAmount()) {
        q->SetValue(q->Value() + x1->Value());
        words::Remove(page, i + 1);
      }
    }
    if (!L->Texts.empty() && !H.empty()) {
      const TTextElement* last = L->Texts.back();
      const TTextElement* hlast = H.back();
      if (q->isDate() && q->Top > last->Top && last->ElementType == tenumber &&
          hlast->Left < last->Right() && Is(hlast->Value(), BalanceMatches)) {
        break;  // the row ended with its balance
      }
      if (q->Top > last->Top && StartsWith(q->Value(), ClosingNoiseMatches)) break;
      const TTextElement* front = L->Texts.front();
      if (q->Left <= front->Left && q->Top > front->Top &&
          StartsWith(q->Value(), SectionTitleMatches)) {
        break;
      }
      // Text right of the last amount or balance column.
      if (hlast->Right() < q->Left && Contains(hlast->Value(), AmountBalanceMatches) &&
          L->AmountText != nullptr) {
        continue;
      }
    }
    if (q->isDate()) {
      if (dateSeen) {
        secondDate = true;
      } else {
        dateSeen = true;
      }
    }
    if (q->isAmount()) {
      if (!secondDate && !amountSeen) {
        amountSeen = true;
      } else if (amountSeen && dateSeen) {
        secondAmount = true;
      }
    }
    if (secondDate || secondAmount) full = true;
    q->SetYear(DefaultYear());
    TTextElement* x = At(page, i + 1);
    if (!H.empty() && L->AmountText != nullptr && !amountFirst &&
        (Header.Right + H.back()->Width < q->Left ||
         (Header.Right < q->Left && (bank == bcCapitalOne || bank == bcRbcCard))) &&
        Contains(H.back()->Value(), ColumnWordMatches)) {
      continue;  // far right of the table
    }
    if (q->isText() && L->Texts.size() == 1 && first->isDate()) refLeft = q->Left;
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
        rtl::StartsStr(u".", x->Value()) && !rtl::ContainsStr(q->Value(), u".") && OnLineOf(*x, *q)) {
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
      x = At(page, i + 1);
    }
    if (q->isText() && q->ExtractDate(sdate, smemo) && L->DateText == nullptr)
      q = SplitOffLeading(page, i, q, sdate, smemo);
    std::u16string samount;
    if (q->isText() && q->ExtractAmount(samount, smemo))
      q = SplitOffLeading(page, i, q, samount, smemo);
    words::JoinMonthAndDay(page, q, i, true);

    // Where the row ends.
    if (q->Top >= L->Bottom) {
      if (q->isDate() && H.size() > 1 && q->Left < H[0]->Right()) break;
      if (L->AmountText != nullptr && !amountFirst && Overlaps(*q, *L->AmountText) &&
          !q->FitsMemoColumn(*this)) {
        break;
      }
    }
    if (L->Bottom + L->LastLineHeight < q->Top && !(amountFirst && q->Left >= H.back()->Left)) {
      applog::log(u"break because lower");
      break;
    }
    if (bank == bcCapitalOne && L->AmountText != nullptr && !amountFirst) {
      applog::log(u"capital one break");
      break;
    }
    if (q->Top > L->Middle) {
      if (StartsWith(q->Value(), TableEndMatches)) {
        applog::log(u"break - lower balance line");
        break;
      }
      if (!L->Texts.empty() && q->Left < L->Texts.front()->Left && !L->Texts.front()->isText()) {
        applog::log(u"break - new line because it is lefter than the first in line");
        break;
      }
    }
    if (L->AmountText != nullptr &&
        ((q->Top > L->Middle && !full) || L->AmountText->Middle() < q->Top)) {
      if ((q->isDate() || q->StartsWithDate()) && q->Left == L->Left) {
        applog::log(u"break - date on new line");
        break;
      }
      if (StartsWith(q->Value(), u"\"TOTAL\"")) {
        applog::log(u"break total line");
        break;
      }
      if (bank == bcRbc && std::abs(q->Left - refLeft) < 2) {
        applog::log(u"break rbc shifter column");
        break;
      }
      bool continues = false;
      if (TTextElement::AmountOnLine(q, i, page)) {
        if (amountFirst && (L->Texts.back()->Left <= q->Left || H.back()->Left <= q->Left)) {
          applog::log(u"text continues on next line");
          continues = true;
        } else {
          applog::log(u"text on new line, but this line has amount, and amount is already found");
          break;
        }
      }
      if (!continues) {
        if (bank == bcHsbc && (Is(q->Value(), kHsbcCodes) || q->Value() == u")))")) {
          applog::log(u"break for HSBC");
          break;
        }
        if ((bank == bcCapitalOne || bank == bcTdByTelephone) && q->Top > L->Middle) {
          applog::log(u"break for td or capitalone");
          break;
        }
        if (q->isText() && q->Left > L->Left) {
          bool amountBelow = false;
          for (int k = i + 1; k < Count(page); ++k) {
            const TTextElement* e = At(page, k);
            if (e->Top > q->Middle()) break;
            if (e->isAmount() && (H.empty() || e->Left < Header.Right)) {
              amountBelow = true;
              break;
            }
          }
          if (amountBelow) {
            applog::log(u"break do break");
            break;
          }
        }
      }
    }
    if (!H.empty() && H[0]->Left > q->Right() &&
        (L->Texts.empty() || L->Texts.front()->Left > q->Right())) {
      if (applog::LogTarget() != nullptr)
        applog::log(q->Value() + u" - skipping this because outside header and line boundaries");
      continue;
    }
    if (!HeaderFound() || amountFirst || q->FitsLineVertically(Header) || q->Left > Header.Right) {
      L->AddText(q);
      if (applog::LogTarget() != nullptr) applog::log(u"added to line: " + q->Value());
    }
  }

  applog::log(u"line complete");
  SortTextElements(L->Texts, TextElementColumnComparer());
  // A date cell added to the header changes no amount bit of its map.
  const std::uint8_t map = H.size() > 1 ? HeaderMap() : 0;
  if (H.size() > 1 && (map & hmDate) == 0) AddDateToHeader(*L);
  if (H.size() > 1 && (map & hmAmount) == 0) AddAmountToHeader(*L);
  if (H.size() > 2) AdjustLineToHeader(*L);
  if (L->AmountText != nullptr) {
    const std::u16string amount = rtl::UpperCase(L->AmountText->Value());
    if (rtl::ContainsStr(amount, u"CR")) {
      credits = true;
      CreditMarks = true;
    } else if (rtl::ContainsStr(amount, u"DR")) {
      debits = true;
      DebitMarks = true;
    }
  }
  ifirst = i;
  return L;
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
