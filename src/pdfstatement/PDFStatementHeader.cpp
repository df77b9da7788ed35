// Table header recognition: the word tests that tell the walk an element may start a
// header, and the assembly of the header line from the words at, after and above it.

#include <cstdlib>

#include "pdfstatement/PDFStatementBank.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PDFStatementWords.h"
#include "pdfstatement/StatementColumnMatches.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/applog.h"

using words::At;
using words::Contains;
using words::Count;
using words::Is;
using words::StartsWith;

namespace {

// Longest text that may be a header word, and that may surely start a header.
constexpr size_t kHeaderWordLength = 45;
constexpr size_t kSureHeaderLength = 30;

std::u16string Up(const std::u16string& s) { return rtl::AsciiUpperCase(rtl::UpperCase(s)); }

// Letters of the scripts statements are printed in. Cased letters (Latin, Greek,
// Cyrillic, Armenian ...) change under case mapping; the ranges below cover the main
// scripts without case.
bool IsLetter(char16_t c) {
  if (rtl::IsAsciiLetter(c)) return true;
  if (c < 0x80) return false;
  if (c == 0x00D7 || c == 0x00F7) return false;  // multiplication and division signs
  const std::u16string one(1, c);
  if (rtl::UpperCase(one) != one || rtl::LowerCase(one) != one) return true;
  struct Range {
    char16_t from, to;
  };
  static const Range kUncased[] = {
      {0x00AA, 0x00AA}, {0x00BA, 0x00BA}, {0x00DF, 0x00DF}, {0x01BB, 0x01BB},
      {0x05D0, 0x05EA}, {0x0620, 0x064A}, {0x066E, 0x06D3}, {0x0904, 0x0939},
      {0x0E01, 0x0E30}, {0x1100, 0x11FF}, {0x3041, 0x3096}, {0x30A1, 0x30FA},
      {0x3105, 0x312F}, {0x3131, 0x318E}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
      {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFF66, 0xFF9D}, {0xFFA0, 0xFFDC},
  };
  for (const Range& r : kUncased)
    if (c >= r.from && c <= r.to) return true;
  return false;
}

// A neighbour that begins with a symbol, dingbat or private-use character (a bullet, an
// arrow drawn in a symbol font) belongs to the header word before it and carries no text.
bool SwallowedSymbol(const std::u16string& s) {
  return !s.empty() && s[0] > 200 && !IsLetter(s[0]);
}

// The pairs of words that the header line joins into one cell (first, then second).
bool PairJoin(const std::u16string& Ut, const std::u16string& Uct, const std::u16string& Un,
              const std::u16string& Ucn, const TTextElement& t, const TTextElement& n) {
  const auto is = [](const std::u16string& a, const char16_t* b) { return a == b; };
  if ((is(Ut, u"FROM") || is(Ut, u"TO")) && is(Un, u"YOUR")) return true;
  if ((is(Uct, u"FROMYOUR") || is(Uct, u"TOYOUR")) && rtl::StartsStr(u"ACCOUNT", Un)) return true;
  if (is(Ut, u"CHECK") && Contains(n.Value(), u"\"#\",\"NUM\",\"NO\"") && n.Top == t.Top)
    return true;
  if (is(Ut, u"PAYMENT") && is(Ucn, u"TYPEANDDETAILS")) return true;
  if (is(Ut, u"CHECK") && is(Un, u"TRANSACTIONS")) return true;
  if (is(Ut, u"DATE") && is(Un, u"PROCESSED")) return true;
  if (is(Ut, u"TRAN") && is(Un, u"DATE")) return true;
  if (is(Ut, u"CHECKING") && is(Un, u"ACCOUNT")) return true;
  if (is(Uct, u"CHECKINGACCOUNT") && is(Un, u"TRANSACTIONS")) return true;
  if (!Is(Uct, InstrumentMatches) && rtl::EndsStr(u"OFTRANSACTION", Uct + Ucn)) return true;
  static const struct {
    const char16_t* first;
    const char16_t* second;
  } kPairs[] = {
      {u"TRANSACTION", u"DESCRIPTION"}, {u"TRANSACTION", u"DETAIL"}, {u"BALANCE", u"BROUGHT"},
      {u"BALANCE", u"FORWARD"},         {u"MONEY", u"OUT"},          {u"MONEY", u"IN"},
      {u"DEBIT", u"AMOUNT"},            {u"CREDIT", u"AMOUNT"},      {u"SERIAL", u"#"},
      {u"ESKRIV", u"NING"},             {u"AMOUNT", u"IN"},          {u"AMOUNTIN", u"GBP"},
      {u"BOOKED", u"BALANCE"},          {u"TRANSACTIONTYPE", u"ITEM"}, {u"FOREIGN", u"SPEND"},
  };
  if (is(Uct, u"MERCHANTNAMEOR") && is(Ucn, u"TRANSACTIONDESCRIPTION")) return true;
  for (const auto& pair : kPairs)
    if (is(Ut, pair.first) && is(Un, pair.second)) return true;
  if (is(Un, u"AND")) return true;
  if (is(Uct, u"BOOKEDBALANCE") && is(Un, u"IN")) return true;
  if (StartsWith(Ut + Un, u"\"PAYMENTTYPEANDDETAILS\"")) return true;
  if (Is(Ut + Un, u"\"PAYMENTSANDCREDITS\"")) return true;
  return false;
}

// The pairs of header cells that phase 3 joins (first q, then r).
bool CellPairJoin(const TTextElement& q, const TTextElement& r) {
  const std::u16string Uq = Up(rtl::Trim(q.Value()));
  const std::u16string Ur = Up(r.Value());
  const std::u16string Ucq = rtl::RemoveAll(Uq, u" ");
  const std::u16string Ucr = rtl::RemoveAll(Ur, u" ");
  const auto is = [](const std::u16string& a, const char16_t* b) { return a == b; };
  if ((is(Uq, u"FROM") || is(Uq, u"TO")) && is(Ur, u"YOUR")) return true;
  if ((is(Ucq, u"FROMYOUR") || is(Ucq, u"TOYOUR")) && rtl::StartsStr(u"ACCOUNT", Ur)) return true;
  if (is(Uq, u"CHECK") && Contains(r.Value(), u"\"#\",\"NUM\",\"NO\"") && r.Top == q.Top)
    return true;
  if (Is(Ucq, u"\"PAYMENT\"") && StartsWith(Ucr, u"\"TYPE\"")) return true;
  if (StartsWith(Ucq, u"\"PAYMENTTYPE\"") && StartsWith(Ucr, u"\"AND\"")) return true;
  if (StartsWith(Ucq, u"\"PAYMENTTYPE\"") && StartsWith(Ur, u"\"DETAILS\"")) return true;
  static const struct {
    const char16_t* first;
    const char16_t* second;
  } kPairs[] = {
      {u"CHECK", u"TRANSACTIONS"},  {u"CHECKING", u"ACCOUNT"}, {u"TRANSACTION", u"DESCRIPTION"},
      {u"BALANCE", u"BROUGHT"},     {u"BALANCE", u"FORWARD"},  {u"MONEY", u"OUT"},
      {u"MONEY", u"IN"},            {u"DEBIT", u"AMOUNT"},     {u"CREDIT", u"AMOUNT"},
      {u"SERIAL", u"#"},            {u"ESKRIV", u"NING"},      {u"AMOUNT", u"IN"},
      {u"BOOKED", u"BALANCE"},      {u"BOOKED", u"AND"},       {u"TRANSACTIONTYPE", u"ITEM"},
      {u"BOOKEDBALANCE", u"IN"},
  };
  if (is(Ucq, u"CHECKINGACCOUNT") && is(Ur, u"TRANSACTIONS")) return true;
  if (is(Ucq, u"DATEOF") && is(Ur, u"TRANSACTION")) return true;
  if (is(Uq, u"DATE") && StartsWith(Ur, u"\"POST\"")) return true;
  if (is(Ucq, u"MERCHANTNAMEOR") && is(Ucr, u"TRANSACTIONDESCRIPTION")) return true;
  if (is(Ucq, u"AMOUNTIN") && is(Ur, u"GBP")) return true;
  if (is(Ucq, u"DETAILSANDREFERENCE") && is(Ur, u"NUMBER")) return true;
  for (const auto& pair : kPairs)
    if (is(Uq, pair.first) && is(Ur, pair.second)) return true;
  return false;
}

bool NoHash(const TTextElement& e) { return !rtl::ContainsStr(e.Value(), u"#"); }

bool PlainAmountWord(const TTextElement& e) {
  return Contains(e.Value(), u"\"AMOUNT\"") && !Contains(e.Value(), u"\"TAX\"") && NoHash(e) &&
         !Contains(e.Value(), DebitCreditMatches);
}

// t absorbs n: "t n", t reaching to n's right edge and (unless keepHeight) bottom.
void Absorb(TTextElement* t, const TTextElement* n, bool keepHeight) {
  t->SetValue(t->Value() + u" " + n->Value());
  t->Width = n->Right() - t->Left;
  if (!keepHeight) t->Height = n->Bottom() - t->Top;
}

void RemoveCell(TLine& header, const TTextElement* cell) {
  auto& cells = header.Texts;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (cells[k] == cell) {
      cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
  }
}

}  // namespace

bool TPDFStatementParser::HeaderMatch(const std::u16string& s) {
  if (s.size() > kHeaderWordLength) return false;
  return Contains(s, HeaderWordMatches) && !Is(s, NotHeaderMatches);
}

bool TPDFStatementParser::HeaderMatchSure(const TTextElement* t, const TTextElement* tnext,
                                          std::uint8_t statement,
                                          const std::u16string& lastheader) {
  const std::u16string& s = t->Value();
  if (s.size() > kSureHeaderLength || StartsWith(s, NotHeaderMatches)) return false;
  bool sure = false;
  if (!StartsWith(s, SectionTitleMatches)) {
    const bool check = Is(s, CheckMatches);
    sure = StartsWith(s, SureHeaderMatches) ||
           (check && StartsWith(lastheader, ChecksDepositsSectionMatches)) ||
           (check && StartsWith(lastheader, ActivityMatches)) ||
           (statement == bcNcb && Is(s, BalanceMatches));
  }
  bool pair = false;
  if (!sure && tnext != nullptr) {
    const std::u16string& n = tnext->Value();
    pair = (Is(s, InstrumentMatches) && StartsWith(n, SureHeaderMatches)) ||
           (Is(s, DebitMatches) && Is(n, CreditMatches)) ||
           (Is(s, CreditMatches) && Is(n, DebitMatches));
  }
  if (!sure && !pair) return false;
  return tnext == nullptr || !tnext->isDate();
}

bool TPDFStatementParser::FindHeader(TPage& page, TCompleteTable& CurrentTable,
                                     TTextElement* first, int& ifirst) {
  TLine& Header = CurrentTable.Header;
  Header.Clear();
  if (Contains(first->Value(), SureHeaderMatches))
    words::Assign(first, rtl::ReplaceAll(first->Value(), u".", u" "));
  TTextElement::BreakHeader(first, ifirst, page);
  const int after = CollectHeaderLine(page, CurrentTable, first, ifirst);
  applog::log(u"header collected");
  if (Header.Texts.empty()) return false;
  const TTextElement* upper = AddWordsAbove(page, Header, ifirst);
  if (!HeaderCompleteOrRemembered(page, CurrentTable, upper)) return false;
  JoinHeaderCells(Header);
  if ((CurrentTable.HeaderMap() & hmMemo) == 0 && Header.Texts.size() > 1) {
    const TTextElement* h0 = Header.Texts[0];
    Header.AddText(page.Arena().NewElement(u"Description", h0->Top, h0->Right() + 1, h0->Height,
                                           h0->Width));
    SortTextElements(Header.Texts, TextElementColumnComparer());
  }
  applog::log(u"final header");
  NameHeaderColumns(Header);
  applog::log(u"final header end");
  NumberRepeatedHeaderWords(Header);
  ifirst = after;
  if (Header.HasText(u"DUE DATE", -1)) CurrentTable.skip = true;
  return true;
}

// The words of the header line, from `first` (at ifirst) on: split into column names,
// written apart or in parts joined, renamed where a bank words them its own way, taken into
// the header when they name a column. Returns the index after the last header word.
int TPDFStatementParser::CollectHeaderLine(TPage& page, TCompleteTable& CurrentTable,
                                           TTextElement* first, int ifirst) {
  TLine& Header = CurrentTable.Header;
  const int bank = BankCode();
  int r = ifirst;
  // Right edge of an amount column, or left edge of a word that is none (issuers that
  // print more beside the header).
  int b = 0;
  std::u16string lastJoined;
  for (int a = ifirst; a < Count(page) - 1;) {
    TTextElement* t = At(page, a);
    if (SectionTitleEndsHeader(page, a)) break;
    if (t->Value() != lastJoined) {
      if (t->isText() && rtl::ContainsStr(t->Value(), u".") && !words::HasDigit(t->Value()))
        t->SetValue(rtl::ReplaceAll(t->Value(), u".", u" "));
      TTextElement::BreakHeader(t, a, page);
    }
    TTextElement* n = At(page, a + 1);
    if (n != nullptr && SwallowedSymbol(n->Value()) && n->Right() > t->Right()) {
      t->Width = n->Right() - t->Left;
      words::Remove(page, a + 1);
      n = At(page, a + 1);
    }
    const std::u16string Ut = Up(t->Value());
    const std::u16string Un = n != nullptr ? Up(n->Value()) : std::u16string();
    // Two words that make one column name: a pair that the page wrote apart, or a sure
    // header word in two parts on one line.
    const bool pair =
        n != nullptr &&
        PairJoin(Ut, rtl::RemoveAll(Ut, u" "), Un, rtl::RemoveAll(Un, u" "), *t, *n);
    if (pair ||
        (n != nullptr && Is(Ut + Un, SureHeaderMatches) && std::abs(t->Top - n->Top) < 2)) {
      Absorb(t, n, !pair);
      words::Remove(page, a + 1);
      lastJoined = t->Value();
      continue;
    }
    if (bank == bcRbcCard && Contains(t->Value(), u"\"point\"")) {
      ++a;
      continue;
    }
    n = RenameHeaderWord(page, a, Header, Ut, Un);
    if (IsHeaderCandidate(CurrentTable, first, t, n)) {
      if (TakeHeaderWord(CurrentTable, t, b)) r = a + 1;
      if (CurrentTable.HeaderMap() == 31 &&
          (bank == bcTdByTelephone || bank == bcTdCanada || Is(Ut, BalanceMatches)) &&
          !StartsWith(Un, DateShortMatches)) {
        break;
      }
    } else if (EndsHeaderLine(Header, t, n)) {
      break;
    }
    ++a;
  }
  return r;
}

// A section title stands at index a, on a line of its own or alone as a title word, and
// what follows lies below it (also past a "continued" note).
bool TPDFStatementParser::SectionTitleEndsHeader(TPage& page, int a) {
  const TTextElement* t = At(page, a);
  const TTextElement* n = At(page, a + 1);
  if (a == 0 || !StartsWith(t->Value(), SectionTitleMatches)) return false;
  if (!(At(page, a - 1)->Bottom() < t->Top ||
        (Is(t->Value(), SectionTitleMatches) && !StartsWith(t->Value(), DebitMatches) &&
         !StartsWith(t->Value(), CreditMatches)))) {
    return false;
  }
  const TTextElement* after = At(page, a + 2);
  return t->Bottom() < n->Top || (Contains(n->Value(), u"\"CONTINUED\"") &&
                                  a < Count(page) - 2 && t->Bottom() < after->Top);
}

// Header words some issuers print their own way become the usual ones; returns the word
// after the one at index a (which a join may have changed).
TTextElement* TPDFStatementParser::RenameHeaderWord(TPage& page, int a, const TLine& Header,
                                                    const std::u16string& Ut,
                                                    const std::u16string& Un) {
  TTextElement* t = At(page, a);
  TTextElement* n = At(page, a + 1);
  if (BankCode() == bcTdCanada && Ut == u"ACTIVITY") {
    if (Un == u"DESCRIPTION") {
      Absorb(t, n, true);
      words::Remove(page, a + 1);
      n = At(page, a + 1);
    } else if (n != nullptr && Contains(n->Value(), u"\"AMOUNT\"")) {
      t->SetValue(u"DESCRIPTION");
    }
  }
  if (Ut == u"VALEUR") t->SetValue(Header.HasText(u"DATE", -1) ? u"POSTED" : u"DATE POSTED");
  if (Is(t->Value(), u"\"TRANSACTIONDETAIL\",\"TRANSACTIONTYPEITEM\"")) t->SetValue(u"DESCRIPTION");
  if (Is(t->Value(), u"\"DEBITCREDIT\"")) t->SetValue(u"Amount");
  return n;
}

// A text word that may belong to the header: the first one, one on the header's line, a
// sure header start, a currency or interest column, a debit or credit word.
bool TPDFStatementParser::IsHeaderCandidate(const TCompleteTable& CurrentTable,
                                            const TTextElement* first, const TTextElement* t,
                                            const TTextElement* n) {
  const std::uint8_t statement = static_cast<std::uint8_t>(BankCode());
  return t->ElementType == tetext &&
         (t == first || t->FitsLineHorizontally(CurrentTable.Header) ||
          (n != nullptr && HeaderMatchSure(t, n, statement, CurrentTable.HeaderText)) ||
          Is(t->Value(), u"\"INTEREST\",\"GBP\",\"USD\",\"CAD\",\"EUR\"") ||
          StartsWith(t->Value(), DebitMatches) || StartsWith(t->Value(), CreditMatches));
}

// Takes a candidate into the header when it names a column (and stands left of `b`, where
// that is kept), unless the same word already stands there; whether it named one.
bool TPDFStatementParser::TakeHeaderWord(TCompleteTable& CurrentTable, TTextElement* t, int& b) {
  const int bank = BankCode();
  if (bank == bcTdCanada || bank == bcRbcCard) {
    if (StartsWith(t->Value(), AmountMatches)) b = t->Right();
    if (b == 0 && !HeaderMatch(t->Value())) b = t->Left;
  }
  if (!HeaderMatch(t->Value()) || (b != 0 && t->Left >= b)) return false;
  applog::log(u"header " + t->Value() + u" is found");
  if (PlainAmountWord(*t)) t->SetValue(u"AMOUNT");
  TLine& Header = CurrentTable.Header;
  const TTextElement* duplicate = nullptr;
  for (const TTextElement* h : Header.Texts) {
    if (h->Value() == t->Value() && h->Left >= t->Left && t->Right() >= h->Left) {
      duplicate = h;
      break;
    }
  }
  if (duplicate != nullptr) {
    applog::log(u"DUPLICATE " + t->Value());
    applog::log(u"LEFT");
    applog::log(t->Left);
    applog::log(duplicate->Left);
    applog::log(u"TOP");
    applog::log(t->Top);
    applog::log(duplicate->Top);
  } else {
    Header.AddText(t);
  }
  return true;
}

// A word that is no header candidate ends the header line when it lies below it or is no
// text, and neither it nor the next word starts a header; a date below it always does.
bool TPDFStatementParser::EndsHeaderLine(const TLine& Header, const TTextElement* t,
                                         const TTextElement* n) {
  const bool below = t->Top > Header.Bottom;
  if ((below || !t->isText()) && !StartsWith(t->Value(), SureHeaderMatches) &&
      !(n != nullptr && StartsWith(n->Value(), SureHeaderMatches))) {
    return true;
  }
  return below && t->isDate();
}

// The words just above the header that belong to it (the upper line of a two-line date
// header) join the cell below them or become cells; returns the last word looked at.
const TTextElement* TPDFStatementParser::AddWordsAbove(TPage& page, TLine& Header, int ifirst) {
  const TTextElement* upper = nullptr;
  for (int k = ifirst - 1; k >= 0; --k) {
    TTextElement* t = At(page, k);
    upper = t;
    if (t->Bottom() >= Header.Top || Header.Top - t->Bottom() >= t->Height ||
        StartsWith(t->Value(), SectionTitleMatches)) {
      break;
    }
    if (!Is(t->Value(), DatePartMatches)) continue;
    TTextElement* below = nullptr;
    for (TTextElement* p : Header.Texts) {
      if (t->FitsElementVertically(*p)) {
        below = p;
        break;
      }
    }
    if (below != nullptr) {
      below->SetValue(t->Value() + u" " + below->Value());
    } else {
      Header.AddText(t);
    }
  }
  return upper;
}

// Whether the header is complete (a date column above which a date stands makes a details
// column of its own; a skipped table takes any header). An incomplete one is cleared, and
// its debit and credit cells remembered for a header made from the rows.
bool TPDFStatementParser::HeaderCompleteOrRemembered(TPage& page, TCompleteTable& CurrentTable,
                                                     const TTextElement* upper) {
  TLine& Header = CurrentTable.Header;
  bool complete = CurrentTable.HeaderComplete();
  if (!complete && CurrentTable.HeaderMap() == (hmMemo | hmCredit | hmDebit) && upper != nullptr &&
      upper->isDate()) {
    Header.AddText(page.Arena().NewElement(u"DETAILS", Header.Texts.back()->Top, upper->Left,
                                           upper->Height, upper->Width));
    complete = CurrentTable.HeaderComplete();
  }
  if (!complete && CurrentTable.skip && !Header.Texts.empty()) complete = true;
  if (complete) return true;
  for (size_t k = 0; k + 1 < Header.Texts.size(); ++k) {
    TTextElement* cell = Header.Texts[k];
    if (Is(cell->Value(), CreditMatches)) {
      CurrentTable.CreditColumn = cell;
    } else if (Is(cell->Value(), DebitMatches)) {
      CurrentTable.DebitColumn = cell;
    }
    if (CurrentTable.CreditColumn != nullptr && CurrentTable.DebitColumn != nullptr) break;
  }
  Header.Clear();
  return false;
}

// One cell per column: cells in column order, the parts of one name joined, names of
// cells in pairs made the usual ones (money out, money in), cells stacked in one column
// or neighbouring description cells joined.
void TPDFStatementParser::JoinHeaderCells(TLine& Header) {
  SortTextElements(Header.Texts, TextElementColumnComparer());
  auto& H = Header.Texts;
  for (size_t i = 0; i + 1 < H.size();) {
    TTextElement* p = i > 0 ? H[i - 1] : nullptr;
    TTextElement* q = H[i];
    TTextElement* rr = H[i + 1];
    if (CellPairJoin(*q, *rr)) {
      Absorb(q, rr, false);
      RemoveCell(Header, rr);
      if (Is(q->Value(), u"\"TRANSACTIONDETAIL\",\"TRANSACTIONTYPEITEM\""))
        q->SetValue(u"DESCRIPTION");
      continue;
    }
    RenameHeaderPair(p, q, rr);
    const int qm = q->Left + q->Width / 2;
    const int rm = rr->Left + rr->Width / 2;
    const bool stacked = (rr->Left < qm && qm < rr->Right()) ||
                         (q->Left < rm && rm < q->Right()) || q->Left == rr->Left ||
                         q->Right() == rr->Right();
    const bool adjacentMemo =
        StartsWith(q->Value(), MemoMatches) && StartsWith(rr->Value(), MemoMatches) &&
        !Contains(q->Value(), DateAmountWordMatches) &&
        !Contains(rr->Value(), DateAmountWordMatches) && q->Right() < rr->Left;
    if ((stacked && std::abs(q->Top - rr->Top) > q->Height / 2) || adjacentMemo) {
      q->SetValue(q->Value() + u" " + rr->Value());
      q->Height = rr->Bottom() - q->Top;
      rr->SetValue(u"");
      RemoveCell(Header, rr);
      continue;
    }
    ++i;
  }
}

// The usual names for cell q (after p, before rr) and for pairs of money columns.
void TPDFStatementParser::RenameHeaderPair(const TTextElement* p, TTextElement* q,
                                           TTextElement* rr) {
  if (p != nullptr && StartsWith(p->Value(), DateShortMatches) &&
      (Is(q->Value(), u"\"TRANSACTION\",\"TRANSACTION DETAILS\"") ||
       StartsWith(q->Value(), u"\"PAYMENTTYPE\"")) &&
      StartsWith(rr->Value(), ColumnWordMatches)) {
    q->SetValue(u"DESCRIPTION");
  }
  if (Is(q->Value(), u"\"PAYMENTS\",\"DEBITS\"") && Is(rr->Value(), u"\"RECEIPTS\",\"CREDITS\"")) {
    q->SetValue(u"MONEY OUT");
    rr->SetValue(u"MONEY IN");
  }
  if (Contains(q->Value(), u"\"DESCRIPTION\"") && NoHash(*q)) q->SetValue(u"DESCRIPTION");
  if (PlainAmountWord(*q)) q->SetValue(u"AMOUNT");
  if (Is(q->Value(), u"\"CHEQUESDEBITS\",\"CHECKSDEBITS\",\"FROMYOURACCOUNT\",\"DEBITS\"") &&
      Is(rr->Value(), u"\"DEPOSITSCREDITS\",\"TOYOURACCOUNT\",\"CREDITS\"")) {
    q->SetValue(u"MONEY OUT");
    rr->SetValue(u"MONEY IN");
  }
  if (Contains(q->Value(), u"\"DEBIT\"") && Contains(rr->Value(), u"\"CREDIT\"")) {
    q->SetValue(u"MONEY OUT");
    rr->SetValue(u"MONEY IN");
  }
  if (Contains(rr->Value(), u"\"DEBIT\"") && Contains(q->Value(), u"\"CREDIT\"")) {
    rr->SetValue(u"MONEY OUT");
    q->SetValue(u"MONEY IN");
  }
  if (Contains(q->Value(), u"\"CHARGE\"") && Contains(rr->Value(), u"\"DEBIT\""))
    q->SetValue(u"FEE");
}

// The final names: money in and out in one column is an amount, a credit column beside an
// amount column without a debit one is noise, a date column that holds the description is
// numbered by its place.
void TPDFStatementParser::NameHeaderColumns(TLine& Header) {
  auto& H = Header.Texts;
  TTextElement* credit = nullptr;
  TTextElement* debit = nullptr;
  TTextElement* amount = nullptr;
  for (size_t k = 0; k < H.size(); ++k) {
    TTextElement* s = H[k];
    if (k + 1 < H.size()) {
      TTextElement* n = H[k + 1];
      if (Is(s->Value(), u"\"MONEYINMONEYOUT\",\"MONEYOUTMONEYIN\"")) s->SetValue(u"AMOUNT");
      if (Is(s->Value(), u"\"CHEQUESDEBITS\",\"CHECKSDEBITS\"") &&
          Is(n->Value(), u"\"DEPOSITSCREDITS\"")) {
        s->SetValue(u"MONEY OUT");
        n->SetValue(u"MONEY IN");
      }
    }
    if (credit == nullptr && Is(s->Value(), CreditMatches)) {
      credit = s;
    } else if (debit == nullptr && Is(s->Value(), DebitMatches)) {
      debit = s;
    } else if (amount == nullptr && Is(s->Value(), AmountMatches)) {
      amount = s;
    }
    if (StartsWith(s->Value(), DateStrictMatches) && Contains(s->Value(), MemoMatches))
      s->SetValue(u"DATE #" + rtl::IntToStr(s->Left));
    applog::log(s->Value());
  }
  if (credit != nullptr && amount != nullptr && debit == nullptr) {
    applog::log(credit->Value() + u" excluded");
    credit->SetValue(u"NOISE");
  }
}

// A column name that stands earlier in the header too gets its position as a number.
void TPDFStatementParser::NumberRepeatedHeaderWords(TLine& Header) {
  auto& H = Header.Texts;
  for (int m = static_cast<int>(H.size()) - 1; m >= 1; --m) {
    TTextElement* cell = H[static_cast<size_t>(m)];
    if (Header.HasText(cell->Value(), m - 1))
      cell->SetValue(cell->Value() + u" #" + rtl::IntToStr(m));
  }
}
