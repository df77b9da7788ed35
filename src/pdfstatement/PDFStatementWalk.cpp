// The statement walk: page opening (issuer and kind of statement, the clean-up passes,
// the table a page starts with), the element walk with its clean-up and joins, and the
// rules that settle the statement's year and period.

#include <cstdlib>

#include "pdfstatement/PDFStatementBank.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PDFStatementWords.h"
#include "pdfstatement/StatementColumnMatches.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"
#include "transactions/applog.h"
#include "transactions/utils_cmd.h"

using words::At;
using words::Contains;
using words::Count;
using words::Is;
using words::StartsWith;

// ---------------------------------------------------------------------------------------
// Shared word helpers

bool words::HasDigit(const std::u16string& s) {
  for (char16_t c : s)
    if (rtl::IsDigit(c)) return true;
  return false;
}

void words::Remove(TPage& page, int i) {
  // An index outside the page is ignored, so callers may pass i + 1 or i + 2 without first
  // checking that such an element exists.
  if (i < 0 || i >= Count(page)) return;
  page.Texts.erase(page.Texts.begin() + i);
}

void words::Remove(TPage& page, const TTextElement* e) {
  // Elements are matched by pointer identity, not by text, and only the first match is erased; a
  // pointer not on the page leaves the page unchanged.
  for (size_t k = 0; k < page.Texts.size(); ++k) {
    if (page.Texts[k] == e) {
      page.Texts.erase(page.Texts.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
  }
}

void words::Insert(TPage& page, int i, TTextElement* e) {
  // The index is clamped to the page, so a negative index inserts at the front and one past the
  // end appends.
  const int at = std::max(0, std::min(i, Count(page)));
  page.Texts.insert(page.Texts.begin() + at, e);
}

void words::Assign(TTextElement* t, const std::u16string& value) {
  // SetValue is called only when the text actually changes.
  if (t->Value() != value) t->SetValue(value);
}

void words::JoinWithoutWidth(TPage& page, TTextElement* t, int uindex) {
  // The joined element keeps its own Width; use Join when the box must grow to cover the appended
  // word. A missing next element leaves the page untouched.
  const TTextElement* u = At(page, uindex);
  if (u == nullptr) return;
  t->SetValue(t->Value() + u" " + u->Value());
  Remove(page, uindex);
}

void words::Join(TPage& page, TTextElement* t, int uindex) {
  const TTextElement* u = At(page, uindex);
  if (u == nullptr) return;
  // The box is stretched to the right edge of the absorbed word before the texts are joined: t at
  // Left 100 and u ending at Right 180 give Width 80.
  t->Width = u->Right() - t->Left;
  JoinWithoutWidth(page, t, uindex);
}

namespace {

// Lists are written as quoted, comma-separated words, the form that Is and Contains take;
// kMonthNames adds the full names after the short ones.
const std::u16string kShortMonthNames =
    u"\"JAN\",\"FEB\",\"MAR\",\"APR\",\"MAY\",\"JUN\",\"JUL\",\"AUG\",\"SEP\",\"OCT\",\"NOV\","
    u"\"DEC\"";
const std::u16string kMonthNames =
    kShortMonthNames +
    u",\"JANUARY\",\"FEBRUARY\",\"MARCH\",\"APRIL\",\"MAY\",\"JUNE\",\"JULY\",\"AUGUST\","
    u"\"SEPTEMBER\",\"OCTOBER\",\"NOVEMBER\",\"DECEMBER\"";

// Words that belong together although the page prints them apart.
struct WordPair {
  const char16_t* first;
  const char16_t* second;
};
// In JoinNeighbours these pairs are tried in order and only the first match joins; a second member
// may list more than one accepted word.
const WordPair kWordPairs[] = {
    {u"\"Daily\"", u"\"Balance\""},
    {u"\"Statement\"", u"\"Date\""},
    {u"\"Summary of\"", u"\"Checks\""},
    {u"\"Other\"", u"\"Debits\""},
    {u"\"Cardholder\"", u"\"Summary\""},
    {u"\"YOUR TRANSACTION\"", u"\"DETAILS\""},
    {u"\"DAILY\"", u"\"ENDING\",\"ACCOUNT\""},
    {u"\"DAILYACCOUNT\"", u"\"ACTIVITY\""},
    {u"\"HERES\"", u"\"WHAT\""},
    {u"\"HERESWHAT\"", u"\"HAPPENED\""},
};
// The first words of the pairs above and below, for a quick look before the pairs.
const char16_t* const kPairFirstWords =
    u"\"Serial\",\"Check\",\"Daily\",\"Statement\",\"Summary of\",\"Other\","
    u"\"Cardholder\",\"YOUR TRANSACTION\",\"DAILY\",\"DAILYACCOUNT\",\"HERES\","
    u"\"HERESWHAT\"";
// A cheap test that is run before kPhrasePairs is scanned.
const char16_t* const kPhraseFirstWords =
    u"\"Balance\",\"Transactions by\",\"Your Transaction\"";
const WordPair kPhrasePairs[] = {
    {u"\"Balance\"", u"\"forward\""},
    {u"\"Transactions by\"", u"\"date\""},
    {u"\"Your Transaction\"", u"\"details\""},
};

// Built once, on the first call, by joining the three section lists with commas so that one
// MatchOnce call covers all of them.
const std::u16string& SectionStartMatches() {
  static const std::u16string list =
      WithdrawalsSectionMatches + u"," + DepositsSectionMatches + u"," + ActivityMatches;
  return list;
}

// An empty string counts as only dots.
bool OnlyDots(const std::u16string& s) {
  for (char16_t c : s)
    if (c != u'.') return false;
  return true;
}

// Longest statement period, in days, that may cross into the next year.
constexpr double kLongestPeriod = 366;

// A walk that revisits elements without end (a join rule that keeps matching the text it
// made) is stopped after this many steps per element of the page.
constexpr long kWalkStepsPerElement = 1000;

}  // namespace

void words::JoinMonthAndDay(TPage& page, TTextElement* t, int index, bool anyPositiveDay) {
  const TTextElement* u = At(page, index + 1);
  // Joins only a text element with a word on exactly the same Top.
  if (u == nullptr || !t->isText() || u->Top != t->Top) return;
  const int day = rtl::StrToIntDef(u->Value(), 0);
  // StrToIntDef yields 0 for a non-number, which fails both tests. In strict mode "MAR" followed
  // by "15" becomes "MAR 15", while "MAR" followed by "150" or "015" is left apart; with
  // anyPositiveDay set, any positive number is accepted.
  const bool isDay = anyPositiveDay ? day > 0 : u->Value().size() <= 2 && between(day, 1, 31);
  if (isDay && Is(t->Value(), kShortMonthNames)) JoinWithoutWidth(page, t, index + 1);
}

// ---------------------------------------------------------------------------------------
// Run and page opening

void TPDFStatementParser::Run(TPageList& pages, TParsedTransactionList& transactions) {
  // All statement state is reset here, so a parser object can run again on another page list.
  TDateHelper::ConsiderDotAsSeparator(true);
  PeriodFound = false;
  SetBankCode(0);
  SetStatementType(stUnknown);
  KeepHeaderOnSections = true;
  HeadersInCheckTablesOnly = false;
  const std::u16string rule(77, u'=');
  // Each page passes through the same order: opening scan or first clean-up, second clean-up, the
  // table check, then the walk. The walk relies on the words already being split, realigned and
  // joined.
  for (size_t p = 0; p < pages.size(); ++p) {
    TPage& page = *pages[p];
    const bool firstPage = p == 0;
    applog::log(rule);
    applog::log(rule);
    applog::log(u"processing page:" + rtl::IntToStr(page.Number));
    // A date header seen on one page does not carry over to the next.
    DateHeaderSeen = false;
    if (firstPage) {
      FirstPageScan(pages);
    } else {
      FirstCleanUpPass(page);
    }
    SecondCleanUpPass(page);
    TableAtPageStart(page, firstPage);
    WalkPage(page, firstPage);
  }
  // Tables are turned into transactions only after every page has been walked.
  TablesToTransactions(transactions);
}

void TPDFStatementParser::FirstPageScan(TPageList& pages) {
  TPage& page = *pages.front();
  int dates = 0;
  // The file name gets the first chance to name the issuer; the words on the page can then refine
  // that guess.
  SetBankCode(DetermineBank(page.Filename, BankCode()));
  // i advances only at the bottom of the loop, so a removal never skips the element that moves
  // into slot i.
  for (int i = 0; i < Count(page);) {
    TTextElement* t = At(page, i);
    TTextElement* u = At(page, i + 1);
    if (t->isDate()) ++dates;
    if (i == 0 && rtl::StartsStr(u"https://", t->Value())) WebPrinted = true;
    if (u != nullptr && t->Value() == u"TD" && u->Value() == u"CANADA") {
      t->SetValue(u"TD CANADA");
      words::Remove(page, i + 1);
      // After the merge, u must be refetched, because the old next element has been erased.
      u = At(page, i + 1);
    }
    if (rtl::StartsStr(u"RBPDA", t->Value()) && t->Value().size() > 20) {
      words::Remove(page, i);
      // Does not advance, so the element that moved into slot i is tested next.
      continue;
    }
    if (u != nullptr && Is(t->Value(), u"\"CREDIT\"") && StartsWith(u->Value(), u"\"LIMIT\"")) {
      t->SetValue(t->Value() + u" " + u->Value());
      words::Remove(page, i + 1);
    }
    // Issuer detection looks only at words in the upper half of the page, and only until ten dates
    // have been counted.
    if (dates < 10 && t->Top < page.Height / 2 && BankCode() < kBankStillOpen) {
      SetBankCode(DetermineBank(t->Value(), BankCode()));
      const int bank = BankCode();
      if (bank == bcChase || bank == bcBbt || bank == bcKeyBank) KeepHeaderOnSections = false;
      if (bank == bcChase) HeadersInCheckTablesOnly = true;
      if (bank == bcTdCanada || bank == bcRbcCard) SetStatementType(stCreditCard);
      if (bank == bcFnb) SetStatementType(stBankAccount);
    }
    // For Capital One the type keeps being re-evaluated on every word, even after it has been set.
    if (StatementType() == stUnknown || BankCode() == bcCapitalOne)
      SetStatementType(DetermineType(t->Value(), StatementType()));
    ++i;
  }
  if (StatementType() != stUnknown) return;
  // The issuer may only be named at the end (a closing page of terms and addresses).
  int searched = 0;
  // The last up to three pages are searched backwards, never page 0; with a single page the loop
  // body does not run.
  for (size_t p = pages.size() - 1; p > 0 && searched < 3; --p, ++searched) {
    for (const TTextElement* e : pages[p]->Texts)
      if (e->isText()) SetBankCode(DetermineBank(e->Value(), BankCode()));
  }
}

void TPDFStatementParser::FirstCleanUpPass(TPage& page) {
  for (int i = 0; i < Count(page);) {
    const TTextElement* t = At(page, i);
    if (rtl::StartsStr(u"RBPDA", t->Value()) && t->Value().size() > 20) {
      words::Remove(page, i);
    } else if (rtl::ReplaceAll(t->Value(), u"..", u"").empty()) {
      words::Remove(page, i);  // leader dots
    } else if (i == 0 && rtl::StartsStr(u"https://", t->Value())) {
      WebPrinted = true;
      // A leading web address ends this pass for the page, so the rest of the page gets no RBPDA
      // or dot removal here.
      return;
    } else {
      ++i;
    }
  }
}

void TPDFStatementParser::SecondCleanUpPass(TPage& page) {
  // The loop stops two short of the end, so the last two elements never get this pass.
  for (int i = 0; i < Count(page) - 2;) {
    TTextElement* t = At(page, i);
    if (t->Value().find_first_of(u"_|") != std::u16string::npos) {
      // Underscores and bars become spaces and the result is trimmed: "__Date__" becomes "Date". A
      // value that turns empty is removed just below.
      words::Assign(t, rtl::Trim(rtl::ReplaceAll(t->Value(), u"_", u" ")));
      words::Assign(t, rtl::Trim(rtl::ReplaceAll(t->Value(), u"|", u" ")));
    }
    if (t->Value().empty()) {
      words::Remove(page, i);
      // Does not advance; the next element now sits at i.
      continue;
    }
    if (StartsWith(t->Value(), SureHeaderMatches) && !StartsWith(t->Value(), SectionTitleMatches))
      TTextElement::BreakIt(t, i, page);
    if (t->isText() && t->StartsWithDate()) TTextElement::BreakIt(t, i, page);
    // Runs on each element before its dates are split, so a date header can set the year for the
    // dates that follow.
    DateHeaderRule(t);
    std::u16string d1, d2;
    bool twoDates = false;
    {
      TDateProbe probe;
      twoDates = TDateHelper::TwoDatesTogether(t->Value(), d1, d2);
    }
    // Halves the box and places the second date right after the first, at the same Top and Height:
    // Width 80 at Left 300 gives two boxes of 40, the second at Left 340. Does not advance, so the
    // first half is checked again.
    if (twoDates) {
      t->Width = t->Width / 2;
      t->SetValue(d1);
      words::Insert(page, i + 1,
                    page.Arena().NewElement(d2, t->Top, t->Left + t->Width, t->Height, t->Width));
      continue;
    }
    TTextElement* u = At(page, i + 1);
    TTextElement* v = At(page, i + 2);
    if (u != nullptr && v != nullptr) {
      // Snaps an element that is off its line by one or two units: t and v at Top 500 with u at
      // 501 put u on 500. The three branches cover whichever one of the three elements is off.
      if (t->Top == v->Top && t->Top != u->Top && std::abs(t->Top - u->Top) < 3) {
        u->Top = t->Top;
      } else if (u->Top == v->Top && u->Top != t->Top && std::abs(t->Top - u->Top) < 3) {
        t->Top = u->Top;
      } else if (u->Top == t->Top && t->Top != v->Top && std::abs(t->Top - v->Top) < 3) {
        v->Top = u->Top;
      }
      // An amount box that covers a date starts right of it.
      if (t->Top == u->Top && t->isAmount() && u->isDate() && t->Left < u->Left &&
          t->Right() > u->Right()) {
        // The amount starts 2 units past the right edge of the date.
        t->Left = u->Right() + 2;
      }
    }
    ++i;
  }
}

void TPDFStatementParser::DateHeaderRule(const TTextElement* t) {
  // A date header word counts only until a period has been found.
  if (!PeriodFound && StartsWith(t->Value(), DateMatches)) DateHeaderSeen = true;
  if (!DateHeaderSeen || !t->isDate()) return;
  const int y = rtl::YearOf(t->DateValue());
  const int c = rtl::CurrentYear();
  // Takes the first date under the header whose year is within the last five years (for a current
  // year of 2024, 2020 to 2024) and differs from the default. A date whose year equals the default
  // leaves the flag set, so a later date can still decide.
  if (y != DefaultYear() && c - 5 < y && y <= c) {
    SetDefaultYear(y);
    applog::log(u"year from the first date under a date header:" + rtl::IntToStr(y));
    DateHeaderSeen = false;
  }
}

void TPDFStatementParser::TableAtPageStart(TPage& page, bool firstPage) {
  // With no current table, FlushTable is called and nothing else is checked for this page.
  if (CurrentTable == nullptr) {
    FlushTable(false, u"", false);
    applog::log(u"flush for new page");
    return;
  }
  if (firstPage) return;
  // Looks for the first sure header that stands alone on its line and has two elements after it;
  // only that header acts. Web-printed and Barclays statements keep the running table's header
  // text, other issuers flush with no title.
  for (int j = 0; j < Count(page); ++j) {
    const TTextElement* t = At(page, j);
    const TTextElement* u = At(page, j + 1);
    const TTextElement* v = At(page, j + 2);
    if (u == nullptr || v == nullptr) continue;
    if (!HeaderMatchSure(t, u, static_cast<std::uint8_t>(BankCode()), u"") ||
        !TTextElement::TextOnlyOnLine(t, j, page)) {
      continue;
    }
    if (WebPrinted || BankCode() == bcBarclays) {
      FlushTable(true, CurrentTable->HeaderText, false);
    } else {
      FlushTable(false, u"", false);
    }
    return;
  }
}

void TPDFStatementParser::WalkPage(TPage& page, bool firstPage) {
  AbandonPage = false;
  // Bounds the walk by page size: 50 elements allow 51,000 steps. This stops rules that return
  // Again, or leave i in place, from looping forever.
  long budget = kWalkStepsPerElement * (Count(page) + 1);
  int i = 0;
  // The last element is never t in the walk, since each step may look at the next word.
  while (i < Count(page) - 1) {
    if (AbandonPage) return;
    if (--budget < 0) {
      applog::log(u"walk stopped: no progress on page " + rtl::IntToStr(page.Number));
      return;
    }
    Step step = CleanUpAndJoins(page, i);
    if (step == Step::Next) {
      ++i;
      continue;
    }
    // Again re-runs the same index, because a join or flush changed what sits there.
    if (step == Step::Again) continue;
    TTextElement* t = At(page, i);
    if (t == nullptr) return;
    // Once the table has a header, the period rules are not run and only the year column can still
    // set the year.
    if (CurrentTable->HeaderFound()) {
      PageTopSwitch(page, i, firstPage);
      YearColumnRule(t);
    } else if (PeriodRules(page, i) == Step::Next) {
      ++i;
      continue;
    }
    if (t->Value().empty()) {
      ++i;
      continue;
    }
    step = SectionsAndRows(page, i);
    if (step == Step::Abandon) return;
    // Any other step leaves i in place, so the element at i is walked again.
    if (step == Step::Next) ++i;
  }
}

// ---------------------------------------------------------------------------------------
// The element walk: clean-up and joins

TPDFStatementParser::Step TPDFStatementParser::CleanUpAndJoins(TPage& page, int i) {
  TTextElement* t = At(page, i);
  // Empty and dot-only elements are passed over without any rule.
  if (t->Value().empty() || OnlyDots(t->Value())) return Step::Next;
  TTextElement* u = At(page, i + 1);
  // A lone minus sign is dropped unless the next word stands higher.
  if (t->Value() == u"-" && u != nullptr && u->Top >= t->Top) return Step::Next;

  const std::u16string& title = CurrentTable->HeaderText;
  // Check words are split only inside deposit or check sections; elsewhere they may be ordinary
  // text.
  if ((StartsWith(t->Value(), SureHeaderMatches) ||
       (StartsWith(t->Value(), CheckMatches) &&
        (StartsWith(title, DepositsSectionMatches) || StartsWith(title, ChecksSectionMatches)))) &&
      !StartsWith(t->Value(), SectionTitleMatches)) {
    TTextElement::BreakIt(t, i, page);
  }
  if (t->isText() && t->StartsWithDate()) TTextElement::BreakIt(t, i, page);
  // Header words printed with dots (TRANS.DATE).
  if (t->isText() && rtl::ContainsStr(t->Value(), u".") && !words::HasDigit(t->Value()) &&
      (Contains(t->Value(), SureHeaderMatches) || Contains(t->Value(), CheckMatches))) {
    t->SetValue(rtl::ReplaceAll(t->Value(), u".", u" "));
    if (StartsWith(t->Value(), DateShortMatches) || StartsWith(t->Value(), CheckMatches))
      TTextElement::BreakHeader(t, i, page);
  }
  // A period printed as date, date, THROUGH reads date, THROUGH, date.
  u = At(page, i + 1);
  TTextElement* v = At(page, i + 2);
  // After the swap, v holds the second date on u's line, so the date-through-date join in
  // JoinNeighbours can merge all three in this same step.
  if (u != nullptr && v != nullptr && t->isDate() && u->isDate() &&
      Is(v->Value(), u"\"THROUGH\",\"TO\"")) {
    const std::u16string date = u->Value();
    u->SetValue(v->Value());
    v->SetValue(date);
    v->Top = u->Top;
    if (CurrentTable->Lines.empty()) FlushTable(false, u"", false);
  }
  words::Assign(t, rtl::RemoveAll(t->Value(), u"="));
  const std::u16string& value = t->Value();
  // A 12-character RBC value whose first two characters repeat at the end is cut to its first six:
  // "XY00000000XY" becomes "XY0000".
  if (BankCode() == bcRbc && value.size() == 12 && value.substr(0, 2) == value.substr(10, 2))
    t->SetValue(value.substr(0, 6));
  if (BankCode() == bcUbank) {
    for (TTextElement* e : {t, At(page, i + 1)}) {
      // A uBank value like "03.07" (five characters, with a dot at index 2) becomes "03/07", for
      // both t and the next element.
      if (e != nullptr && e->Value().size() == 5 && e->Value()[2] == u'.') {
        e->SetValue(rtl::ReplaceAll(e->Value(), u".", u"/"));
        applog::log(e->Value());
      }
    }
  }
  return JoinNeighbours(page, i);
}

TPDFStatementParser::Step TPDFStatementParser::JoinNeighbours(TPage& page, int i) {
  TTextElement* t = At(page, i);
  TTextElement* u = At(page, i + 1);
  // With no next element there is nothing to join.
  if (u == nullptr) return Step::Go;
  // Day, month and year.
  const int day = rtl::StrToIntDef(t->Value(), 0);
  // A day number, a month name on the same line and an optional year join into one element: "5",
  // "March", "2023" becomes "5 March 2023". The year must be a whole number above 2000 and below
  // 2100.
  if (t->ElementType == tenumber && t->Value().size() <= 2 && between(day, 1, 31) &&
      u->Top == t->Top && Is(u->Value(), kMonthNames)) {
    words::JoinWithoutWidth(page, t, i + 1);
    u = At(page, i + 1);
    if (u != nullptr && u->isWholeNumber() && u->AmountValue() > 2000 && u->AmountValue() < 2100)
      words::JoinWithoutWidth(page, t, i + 1);
  }
  words::JoinMonthAndDay(page, t, i, false);
  // Trailing minus.
  u = At(page, i + 1);
  // "12.50" followed by "-" becomes "-12.50", and the box widens to cover the sign.
  if (u != nullptr && t->ElementType == tenumber && u->Value() == u"-") {
    t->SetValue(u"-" + t->Value());
    t->Width = u->Right() - t->Left;
    words::Remove(page, i + 1);
  }
  u = At(page, i + 1);
  if (u != nullptr && Is(t->Value(), kPairFirstWords)) {
    if ((Is(t->Value(), u"\"Serial\",\"Check\"") && u->Value() == u"#")) {
      words::Join(page, t, i + 1);
    } else {
      for (const WordPair& pair : kWordPairs) {
        if (Is(t->Value(), pair.first) && Is(u->Value(), pair.second)) {
          words::Join(page, t, i + 1);
          break;
        }
      }
    }
  }
  // Section title in two pieces.
  u = At(page, i + 1);
  // Tops may differ by at most one unit. The combined text is passed through SectionCleanUp before
  // it is matched against the section lists.
  if (u != nullptr && std::abs(t->Top - u->Top) < 2 &&
      keywords::MatchOnce(SectionCleanUp(t->Value() + u" " + u->Value()), SectionStartMatches(),
                          false, true)) {
    words::Join(page, t, i + 1);
  }
  // Header word in two pieces.
  u = At(page, i + 1);
  // The two pieces are matched without a space, so "Descrip" and "tion" can match a header word.
  if (u != nullptr && std::abs(t->Top - u->Top) < 2 &&
      keywords::MatchOnce(t->Value() + u->Value(), SureHeaderMatches, true, true)) {
    words::Join(page, t, i + 1);
  }
  u = At(page, i + 1);
  if (u != nullptr && Is(t->Value(), u"\"Transaction\"") && Is(u->Value(), u"\"details\"")) {
    words::Join(page, t, i + 1);
    // Starts a fresh table titled with the joined text and clears its skip, credits and checks
    // flags; Again makes the walk handle the new element from the same index.
    FlushTable(false, t->Value(), false);
    CurrentTable->skip = false;
    CurrentTable->credits = false;
    CurrentTable->checks = false;
    applog::log(u"Transaction details flush");
    return Step::Again;
  }
  u = At(page, i + 1);
  if (u != nullptr && Is(t->Value(), kPhraseFirstWords)) {
    for (const WordPair& pair : kPhrasePairs) {
      if (Is(t->Value(), pair.first) && Is(u->Value(), pair.second)) {
        words::Join(page, t, i + 1);
        break;
      }
    }
  }
  // Date through date.
  u = At(page, i + 1);
  const TTextElement* v = At(page, i + 2);
  if (u != nullptr && v != nullptr && t->isDate() && Is(u->Value(), u"\"through\",\"to\"") &&
      v->isDate()) {
    // The first Join appends the "through" word and the second appends the closing date, each
    // stretching the box to the right edge of what it absorbed.
    words::Join(page, t, i + 1);
    words::Join(page, t, i + 1);
    applog::log(t->Value());
    if (CurrentTable->Lines.empty()) FlushTable(false, u"", false);
  }
  // Month name and number.
  u = At(page, i + 1);
  if (u != nullptr && t->isText() && u->isWholeNumber() && TDateHelper::HasMonth(t->Value())) {
    // A text holding a month followed by a whole number is joined after trimming both parts: "Mar"
    // and "15" become "Mar 15".
    t->SetValue(rtl::Trim(t->Value()) + u" " + rtl::Trim(u->Value()));
    t->Width = u->Right() - t->Left;
    words::Remove(page, i + 1);
  }
  return Step::Go;
}

// ---------------------------------------------------------------------------------------
// Statement period and year

bool TPDFStatementParser::YearColumnRule(const TTextElement* t) {
  const TTextElementList& header = CurrentTable->Header.Texts;
  // Accepts only a number that starts left of the first header column's right edge, that is under
  // the first column, and only when the header has more than one element.
  if (t->ElementType != tenumber || header.size() <= 1 || header[0]->Right() <= t->Left)
    return false;
  const int year = rtl::StrToIntDef(t->Value(), 0);
  if (!between(year, 2000, 2100)) return false;
  SetDefaultYear(year);
  applog::log(u"year from the date column:" + rtl::IntToStr(year));
  // True tells PeriodRules that this element has been used up.
  return true;
}

void TPDFStatementParser::YearInTextRule(const TTextElement* t) {
  // Only the first "20" in the text is used, and zero or less means none was found. The text must
  // also carry one of the period keywords.
  const int p = rtl::Pos(u"20", t->Value());
  if (p <= 0 || !Contains(t->Value(), u"\"as of\",\"year\",\"TO\",\"THROUGH\",\"TOTAL\""))
    return;
  const std::u16string digits = rtl::Copy(t->Value(), p, 4);
  int y = 0;
  // "as of 12/20/2023" takes "20/2", which is not a number, so no year is set from that element.
  if (digits.size() != 4 || !rtl::TryStrToInt(digits, y)) return;
  // The year must be past 2000, not later than the current year, and different from the default.
  if (y > 2000 && y < 2100 && y <= TDateHelper::CurrentYear() && y != DefaultYear()) {
    SetDefaultYear(y);
    PeriodFound = true;
    applog::log(u"year from the text:" + rtl::IntToStr(y));
  }
}

bool TPDFStatementParser::ApplyPeriod(TDate from, TDate to, Variant variant) {
  if (from > 0 && to > 0) {
    // A period that crosses into the next year (December to January) is kept as well, so
    // that the dates of both months get their own year.
    if (rtl::YearOf(from) == rtl::YearOf(to) ||
        (rtl::YearOf(to) == rtl::YearOf(from) + 1 && to >= from && to - from <= kLongestPeriod)) {
      CurrentTable->fromdate = from;
      CurrentTable->todate = to;
    } else {
      CurrentTable->fromdate = 0;
      CurrentTable->todate = 0;
    }
    if (rtl::YearOf(from) != rtl::YearOf(to)) {
      const int y = rtl::YearOf(from);
      // Variant A sets the start year as the default without checking its range; Variant B checks
      // that the year is plausible, not in the future and new.
      if (variant == Variant::A) {
        SetDefaultYear(y);
      } else if (y > 2000 && y < 2100 && y <= TDateHelper::CurrentYear() && y != DefaultYear()) {
        SetDefaultYear(y);
        PeriodFound = true;
      }
    }
  }
  // A single date serves as both ends, and a reversed pair is collapsed onto the end date. Returns
  // true only when the default year actually changed.
  if (from == 0) from = to;
  if (to == 0) to = from;
  if (from > to) from = to;
  const int y = rtl::YearOf(from);
  if (from > 0 && y > 2000 && y < 2100 && y <= TDateHelper::CurrentYear() && y != DefaultYear()) {
    SetDefaultYear(y);
    PeriodFound = true;
    applog::log(u"year:" + rtl::IntToStr(y));
    return true;
  }
  return false;
}

TPDFStatementParser::Step TPDFStatementParser::PeriodRules(TPage& page, int i) {
  const TTextElement* t = At(page, i);
  const TTextElement* u = At(page, i + 1);
  const TTextElement* v = At(page, i + 2);
  TDate d1 = 0, d2 = 0;
  // A text holding both FROM and TO is read as a period whenever a date range can be found in it.
  if (t->isText() && Contains(t->Value(), u"\"FROM\"") && Contains(t->Value(), u"\"TO\"") &&
      TDateHelper::FindDateRange(t->Value(), d1, d2)) {
    ApplyPeriod(d1, d2, Variant::A);
  }
  if (t->isDate() && !PeriodFound) {
    std::u16string s = t->Value();
    const TDate date = t->DateValue();
    // Before a period is known, a date is paired with the next date, or with the one after that,
    // when that date is more than 20 days later: "01/03" and "01/31" are read as "01/03 - 01/31".
    if (u != nullptr && u->isDate() && u->DateValue() - date > 20) {
      s += u" - " + u->Value();
    } else if (v != nullptr && v->isDate() && v->DateValue() - date > 20) {
      s += u" - " + v->Value();
    }
    if (TDateHelper::FindDateRange(s, d1, d2)) ApplyPeriod(d1, d2, Variant::A);
    if (!PeriodFound) YearInTextRule(t);
    // A date element never consumes the step, whether or not a period was found.
    return Step::Go;
  }
  if (YearColumnRule(t)) return Step::Go;
  if (t->ElementType == tetext) {
    // Next is returned only when the range changed the default year, so the walk moves past that
    // text.
    if (TDateHelper::FindDateRange(t->Value(), d1, d2) && ApplyPeriod(d1, d2, Variant::B))
      return Step::Next;
    if (!PeriodFound) YearInTextRule(t);
  }
  return Step::Go;
}
