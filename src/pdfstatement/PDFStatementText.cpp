#include "pdfstatement/PDFStatementText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "pdfstatement/PDFStatementKeywords.h"
#include "pdfstatement/StatementColumnMatches.h"
#include "rtl/Clock.h"
#include "rtl/FormatSettings.h"
#include "rtl/Numbers.h"
#include "rtl/StringList.h"
#include "rtl/Strings.h"
#include "transactions/AmountHelper.h"
#include "transactions/DateHelper.h"

namespace {

// Labels of statement fields that name a date or an amount without heading a column.
const char16_t* const StatementFieldMatches =
    u"\"PAYMENT DUE DATE\",\"STATEMENT CLOSING DATE\",\"ACCOUNT NUMBER\",\"Debit Card No.\","
    u"\"vreemde valuta\",\"in euro's\",\"PAYMENT METHOD\",\"PAYMENT DUE DATE\"";

// How far the neighbour scans look.
constexpr int kOnLineLookahead = 21;
constexpr int kTextOnlyLook = 4;
// ExtractDate and ExtractAmount look for a blank within this many characters.
constexpr int kExtractLimit = 20;

bool Contains(const std::u16string& s, char16_t c) { return s.find(c) != std::u16string::npos; }

// The text without the blanks and control characters at either end, as rtl::Trim cuts it.
std::u16string_view TrimmedView(std::u16string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && s[first] <= u' ') ++first;
  while (last > first && s[last - 1] <= u' ') --last;
  return s.substr(first, last - first);
}

// Quick answers for the date and amount recognisers, which are costly and asked about
// every word: a date has a digit 1 to 9 (the date recogniser gives up without one, before
// it changes any state), an amount has a digit.
bool MayBeDate(const std::u16string& s) {
  bool digit = false;
  bool onlyDigits = true;  // besides "#" and "*", which the date recogniser drops
  int digits = 0;
  for (char16_t c : s) {
    if (c >= u'1' && c <= u'9') digit = true;
    if (rtl::IsDigit(c)) {
      ++digits;
    } else if (c != u'#' && c != u'*') {
      onlyDigits = false;
    }
  }
  // Digits alone are a date only as DDMMYY or DDMMYYYY (in some order).
  return digit && (!onlyDigits || digits == 6 || digits == 8);
}

// An amount has a digit, and no letter that the amount recogniser keeps: it drops only
// currency codes, sign markers (CR, DR, OD, DB, a final C or D), POS, KT and every R, so
// a plain text with an F, I, J, L, M, Q, V, W, X or Y (either case) is no amount.
bool MayBeAmount(const std::u16string& s) {
  static const std::array<bool, 128> kept = [] {
    std::array<bool, 128> table{};
    for (char16_t c : std::u16string_view(u"FIJLMQVWXYfijlmqvwxy")) table[c] = true;
    return table;
  }();
  bool digit = false, keptLetter = false;
  for (char16_t c : s) {
    if (rtl::IsDigit(c)) digit = true;
    if (c >= 0x80) return digit || std::any_of(s.begin(), s.end(), rtl::IsDigit);
    if (kept[c]) keptLetter = true;
  }
  const char16_t separator = rtl::FormatSettings().DecimalSeparator;
  return digit && (!keptLetter || rtl::IsAsciiLetter(separator));
}

// The value is NIL once the keyword tests' normalisation has dropped blanks and signs
// (a quick answer for the plain texts that are most words; others ask the tests).
bool IsNil(const std::u16string& s) {
  static const std::u16string_view ignored = u"():/$*&\\|.=-#'` ";
  std::u16string normalized;
  for (char16_t c : s) {
    if (c >= 0x80) return keywords::Match(s, u"\"NIL\"", true, true);
    if (ignored.find(c) != std::u16string_view::npos) continue;
    if (normalized.size() == 3) return false;
    normalized.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
  }
  return normalized == u"NIL";
}

// The date and amount answers, while the date and number settings they depend on stay the
// same: a probe changes no state (TDateProbe), so a remembered answer is the same answer.
// Bounded, and forgotten for every statement. A statement repeats few texts (dates,
// descriptions) and many are met once (balances): a small store keeps the repeated ones
// and little of the rest.
constexpr size_t kMaxRemembered = 4096;

struct DateSettings {
  bool dots = false;
  int defaultYear = 0;
  int currentYear = 0;
  char16_t separator = 0;
  std::u16string preferred;
  bool operator==(const DateSettings&) const = default;
};

// The answers under one set of date settings. A statement switches between a few (the
// dot rule is switched on at the start of every reading and off by the first date with a
// slash), so the answers of several are kept.
struct DateAnswers {
  DateSettings settings;
  std::unordered_map<std::u16string, bool> answers;
  std::uint64_t used = 0;
};
constexpr size_t kDateSettingsKept = 4;

// A date read as a date (a row's, the period's), which may confirm the order of day and
// month, and everything the reading depends on. Rows repeat the dates of the rows before
// them.
struct DateRead {
  std::u16string value;
  int year = 0;
  bool dots = false;
  int defaultYear = 0;
  int currentYear = 0;
  int clockYear = 0;
  char16_t separator = 0;
  std::u16string preferred;
  bool operator==(const DateRead&) const = default;
};
struct DateReadHash {
  size_t operator()(const DateRead& r) const {
    return std::hash<std::u16string>()(r.value) * 31 + static_cast<size_t>(r.year);
  }
};
// What the reading gave: the date (0 for none) and the order it confirmed (empty for none).
struct DateReadAnswer {
  TDate date = 0;
  std::u16string confirms;
};

struct Remembered {
  std::unordered_map<DateRead, DateReadAnswer, DateReadHash> reads;
  std::vector<DateAnswers> dates;
  std::uint64_t dateLookups = 0;
  char16_t decimalSeparator = 0;
  std::unordered_map<std::u16string, bool> amounts;
  std::unordered_map<std::u16string, bool> months;
};

Remembered& Memory() {
  static Remembered memory;
  return memory;
}

bool IsDate(const std::u16string& s) {
  if (!MayBeDate(s)) return false;
  Remembered& m = Memory();
  DateSettings now{TDateHelper::IsDotConsideredAsSeparator(), DefaultYear(),
                   TDateHelper::CurrentYear(), rtl::FormatSettings().DateSeparator,
                   TDateHelper::PreferredDateFormat()};
  DateAnswers* entry = nullptr;
  for (DateAnswers& d : m.dates)
    if (d.settings == now) entry = &d;
  if (entry == nullptr) {
    if (m.dates.size() < kDateSettingsKept) {
      entry = &m.dates.emplace_back();
    } else {
      const auto older = [](const DateAnswers& a, const DateAnswers& b) { return a.used < b.used; };
      entry = &*std::min_element(m.dates.begin(), m.dates.end(), older);
      entry->answers.clear();
    }
    entry->settings = std::move(now);
  }
  entry->used = ++m.dateLookups;
  if (entry->answers.size() >= kMaxRemembered) entry->answers.clear();
  const auto found = entry->answers.find(s);
  if (found != entry->answers.end()) return found->second;
  bool date = false;
  {
    TDateProbe probe;
    date = TDateHelper::IsDate(s, false);
  }
  entry->answers.emplace(s, date);
  return date;
}

bool HasMonth(const std::u16string& s) {
  Remembered& m = Memory();
  if (m.months.size() >= kMaxRemembered) m.months.clear();
  const auto found = m.months.find(s);
  if (found != m.months.end()) return found->second;
  const bool month = TDateHelper::HasMonth(s);
  m.months.emplace(s, month);
  return month;
}

// A word that names a month, also with the comma that a date writes after it ("1 March,
// 2019").
bool MonthWord(const std::u16string& word) {
  if (!word.empty() && word.back() == u',') return HasMonth(word.substr(0, word.size() - 1));
  return HasMonth(word);
}

// Digits with at most one point and a leading minus: the amount recogniser reads them
// at once, faster than an answer is found again.
bool PlainDecimal(const std::u16string& s) {
  size_t i = !s.empty() && s[0] == u'-' ? 1 : 0;
  if (i == s.size()) return false;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] == u'.' && !point) {
      point = true;
    } else if (!rtl::IsDigit(s[i])) {
      return false;
    }
  }
  return true;
}

bool IsAmount(const std::u16string& s) {
  if (!MayBeAmount(s)) return false;
  if (PlainDecimal(s)) return TAmountHelper::isThisAmount(s);
  Remembered& m = Memory();
  const char16_t separator = rtl::FormatSettings().DecimalSeparator;
  if (separator != m.decimalSeparator || m.amounts.size() >= kMaxRemembered) {
    m.amounts.clear();
    m.decimalSeparator = separator;
  }
  const auto found = m.amounts.find(s);
  if (found != m.amounts.end()) return found->second;
  const bool amount = TAmountHelper::isThisAmount(s);
  m.amounts.emplace(s, amount);
  return amount;
}

// The words of a text: runs of blanks and control characters separate, a word that
// starts with a double quote runs to the closing one and loses the quotes; no empty
// words.
std::vector<std::u16string> SplitWords(const std::u16string& s) {
  std::vector<std::u16string> words = rtl::TStringList::SplitDelimited(s, u' ', u'"', false);
  words.erase(std::remove_if(words.begin(), words.end(),
                             [](const std::u16string& w) { return w.empty(); }),
              words.end());
  return words;
}

// Inserts the words after the first, from the last backwards, each taking its share of
// t's width from t's right edge; `shrink` gives t's width after each insertion.
template <typename Shrink>
void InsertWordsAfter(TTextElement* t, int tindex, TPage& page,
                      const std::vector<std::u16string>& words, int W, int n, Shrink shrink) {
  for (size_t k = words.size() - 1; k >= 1; --k) {
    const int w = static_cast<int>(words[k].size());
    const int nw = ShareOfWidth(W, w, n);
    TTextElement* piece = page.Arena().NewElement(words[k], t->Top, t->Right() - nw, t->Height, nw);
    page.Texts.insert(page.Texts.begin() + tindex + 1, piece);
    t->Width = shrink(w, nw);
  }
}

bool HeaderCandidate(const std::u16string& v) {
  int hits = 0;
  if (keywords::Match(v, DateShortMatches, false, false)) ++hits;
  if (keywords::Match(v, u"\"TRANSPOST\"", true, false)) ++hits;
  if (keywords::Match(v, AmountMatches, false, false)) ++hits;
  // The description words count twice: one of them alone marks a header.
  for (const std::u16string* list :
       {&DebitMatches, &CreditMatches, &MemoMatches, &MemoMatches, &CheckMatches}) {
    if (hits < 2 && keywords::Match(v, *list, false, false)) ++hits;
  }
  return hits >= 2;
}

bool IsHeaderWord(const std::u16string& s) {
  return keywords::Match(s, HeaderWordMatches, true, true);
}

int Compare(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CharComparer(const TTextElement* a, const TTextElement* b) {
  const int d = Compare(a->Top, b->Top);
  return d != 0 ? d : Compare(a->Left, b->Left);
}

int StrictLeftComparer(const TTextElement* a, const TTextElement* b) {
  return Compare(a->Left, b->Left);
}

int ColumnComparer(const TTextElement* a, const TTextElement* b) {
  if (a == nullptr || b == nullptr || a == b) return 0;
  if (a->Value() == b->Value() && a->Top == b->Top && a->Left == b->Left) return 0;
  if (a->HeaderElement != nullptr && a->HeaderElement == b->HeaderElement) {
    const bool overlapVertically = a->Bottom() > b->Top && b->Bottom() > a->Top;
    const int d = overlapVertically ? 0 : Compare(a->Top, b->Top);
    return d != 0 ? d : Compare(a->Left, b->Left);
  }
  const int topDistance = std::abs(a->Top - b->Top);
  int d = Compare(a->Left, b->Left);
  if (a->Right() > b->Left && b->Right() > a->Left && topDistance > a->Height / 2) d = 0;
  if (d != 0) return d;
  return topDistance > 1 ? Compare(a->Top, b->Top) : 0;
}

}  // namespace

int ShareOfWidth(int width, int part, int whole) {
  if (whole <= 0) return 0;
  return static_cast<int>(static_cast<std::int64_t>(width) * part / whole);
}

int TruncCoordinate(double units) {
  if (std::isnan(units)) return 0;
  if (units >= kCoordinateLimit) return kCoordinateLimit;
  if (units <= -kCoordinateLimit) return -kCoordinateLimit;
  return static_cast<int>(units);  // toward zero
}

int RoundCoordinate(double units) {
  if (std::isnan(units) || std::abs(units) >= kCoordinateLimit) return TruncCoordinate(units);
  double whole = std::floor(units);
  const double fraction = units - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return TruncCoordinate(whole);
}

// ---------------------------------------------------------------------------------------
// TTextElement

void TTextElement::ForgetClassifications() {
  Memory().reads.clear();
  Memory().dates.clear();
  Memory().dateLookups = 0;
  Memory().amounts.clear();
  Memory().months.clear();
}

TTextElement::TTextElement(const std::u16string& aValue) { SetValue(aValue); }

TTextElement::TTextElement(const std::u16string& aValue, int aTop, int aLeft, int aHeight,
                           int aWidth)
    : TTextElement(aValue) {
  Left = aLeft;
  Top = aTop;
  Height = aHeight;
  Width = aWidth;
}

bool TTextElement::ClassifiesAsDate(const std::u16string& value) {
  return TrimmedClassifiesAsDate(rtl::Trim(value));
}

bool TTextElement::TrimmedClassifiesAsDate(const std::u16string& s) {
  const size_t dot = s.find(u'.');
  const bool twoDots = dot != std::u16string::npos && s.find(u'.', dot + 1) != std::u16string::npos;
  const size_t length = s.size();
  // The shape first: the date recogniser, the costly part, is asked only about a text
  // that shows the parts of a date (most amounts do not).
  return !Contains(s, u'$') &&
         (twoDots || Contains(s, u'/') || Contains(s, u'-') || Contains(s, u' ') ||
          ((length == 5 || length == 7 || length == 9) && !Contains(s, u',') &&
           dot == std::u16string::npos)) &&
         IsDate(s);
}

void TTextElement::SetValue(const std::u16string& value) {
  // Most values are words without a digit: never a date nor an amount, and NIL the only
  // number among them; nothing of the date rule changes for them.
  const std::u16string_view trimmed = TrimmedView(value);
  if (std::none_of(trimmed.begin(), trimmed.end(), rtl::IsDigit)) {
    FValue.assign(trimmed);
    ElementType = IsNil(FValue) ? tenumber : tetext;
    FDotDate = false;
    FIsAmount = -1;
    return;
  }
  std::u16string s(trimmed);
  const int dot = rtl::Pos(u".", s);
  bool amount = false;
  if (IsNil(s)) {
    ElementType = tenumber;
  } else if (TrimmedClassifiesAsDate(s)) {
    ElementType = tedate;
    if (Contains(s, u'/')) TDateHelper::ConsiderDotAsSeparator(false);
  } else if (IsAmount(s) || IsAmount(rtl::CopyFrom(s, 2))) {
    ElementType = tenumber;
    amount = true;
  } else {
    ElementType = tetext;
  }
  // A number written with a dot shows that dots are decimal points here, not date
  // separators; but not one whose dot groups thousands before a decimal comma
  // ("1.523,40"), as on the statements that also write their dates with dots.
  if (amount && dot > 0 && TDateHelper::IsDotConsideredAsSeparator() &&
      rtl::PosEx(u",", s, dot + 1) == 0) {
    TDateHelper::ConsiderDotAsSeparator(false);
  }
  FDotDate = ElementType == tedate && dot > 0 && TDateHelper::IsDotConsideredAsSeparator();
  FValue = std::move(s);
  FIsAmount = -1;
}

bool TTextElement::isAmount() const {
  if (FIsAmount < 0) FIsAmount = CheckIfAmount(FValue) ? 1 : 0;
  return FIsAmount == 1;
}

int TTextElement::Middle() const { return Top + std::max(Height / 2 - 1, 0); }

int TTextElement::HMiddle() const { return Left + std::max(Width / 2 - 1, 0); }

double TTextElement::AmountValue() const { return TAmountHelper::ConvertAmount(FValue); }

TDate TTextElement::DateValue() const {
  TDateProbe probe;
  return RowDate();
}

TDate TTextElement::RowDate() const {
  // A number with a decimal dot met after this date was classified switches the rule off
  // for the dates to come, not for this one.
  const bool restore = FDotDate && !TDateHelper::IsDotConsideredAsSeparator();
  Remembered& m = Memory();
  DateRead read{FValue,
                FYear,
                restore || TDateHelper::IsDotConsideredAsSeparator(),
                DefaultYear(),
                TDateHelper::CurrentYear(),
                rtl::CurrentYear(),
                rtl::FormatSettings().DateSeparator,
                TDateHelper::PreferredDateFormat()};
  const auto found = m.reads.find(read);
  if (found != m.reads.end()) {
    if (!found->second.confirms.empty())
      TDateHelper::SetConfirmedDateFormat(found->second.confirms);
    return found->second.date;
  }
  // The order the reading confirms, if any, shows against an empty one.
  const std::u16string confirmed = TDateHelper::ConfirmedDateFormat();
  TDateHelper::SetConfirmedDateFormat(u"");
  TDate date = 0;
  if (restore) TDateHelper::ConsiderDotAsSeparator(true);
  const bool converted = TDateHelper::ConvertDate(FValue, date, FYear);
  if (restore) TDateHelper::ConsiderDotAsSeparator(false);
  DateReadAnswer answer{converted ? date : 0, TDateHelper::ConfirmedDateFormat()};
  if (answer.confirms.empty()) TDateHelper::SetConfirmedDateFormat(confirmed);
  if (m.reads.size() >= kMaxRemembered) m.reads.clear();
  m.reads.emplace(std::move(read), answer);
  return answer.date;
}

bool TTextElement::isWholeNumber() const {
  if (ElementType == tenumber && !Contains(FValue, u'.') && !Contains(FValue, u',') &&
      FValue.size() < 6) {
    return true;
  }
  return CheckIfNumber(FValue);
}

std::uint8_t TTextElement::Map() const {
  switch (ElementType) {
    case tetext:
      return 1;
    case tenumber:
      return isAmount() ? 2 : 1;
    case tedate:
      return 4;
    default:
      return 0;
  }
}

std::u16string TTextElement::ElementTypeAsString() const {
  switch (ElementType) {
    case tedate:
      return u"date";
    case tenumber:
      return u"number";
    default:
      return u"text";
  }
}

bool TTextElement::StartsWithDate() const {
  std::u16string sdate, smemo;
  return ExtractDate(sdate, smemo);
}

namespace {

template <typename Test>
bool ExtractLeading(const std::u16string& value, std::u16string& found, std::u16string& rest,
                    Test test) {
  const int last = std::min(static_cast<int>(value.size()), kExtractLimit);
  for (int i = last; i >= 2; --i) {
    if (value[static_cast<size_t>(i - 1)] != u' ') continue;
    std::u16string prefix = rtl::Copy(value, 1, i - 1);
    if (!test(prefix)) continue;
    found = std::move(prefix);
    rest = rtl::Trim(rtl::CopyFrom(value, i + 1));
    return true;
  }
  return false;
}

}  // namespace

bool TTextElement::ExtractDate(std::u16string& sdate, std::u16string& smemo) const {
  return ExtractLeading(FValue, sdate, smemo,
                        [](const std::u16string& s) { return IsDate(s); });
}

bool TTextElement::ExtractAmount(std::u16string& samount, std::u16string& smemo) const {
  return ExtractLeading(FValue, samount, smemo,
                        [](const std::u16string& s) { return IsAmount(s); });
}

bool TTextElement::FitsElementVertically(const TTextElement& t) const {
  return Right() >= t.Left && t.Right() >= Left;
}

bool TTextElement::FitsLine(const TLine& L) const {
  return FitsLineHorizontally(L) && Right() >= L.Left && L.Right >= Left;
}

bool TTextElement::FitsLineHorizontally(const TLine& L) const {
  return Bottom() >= L.Top && L.Bottom >= Top;
}

bool TTextElement::FitsLineVertically(const TLine& Header) const {
  return Right() >= Header.Left && Header.Right >= Left;
}

bool TTextElement::UnderLine(const TLine& L) const {
  return Right() > L.Left && Left < L.Right && HMiddle() > L.Left;
}

bool TTextElement::CheckIfAmount(const std::u16string& s) {
  if (!IsAmount(s)) return false;
  for (const char16_t* separator : {u".", u","}) {
    const int p = rtl::Pos(separator, s);
    if (p > 0 && rtl::StrToIntDef(rtl::Copy(s, p + 1, 2), -1) >= 0) return true;
  }
  return false;
}

bool TTextElement::CheckIfDate(const std::u16string& s) { return IsDate(s); }

bool TTextElement::CheckIfNumber(const std::u16string& s) {
  int value = 0;
  return rtl::TryStrToInt(rtl::Trim(rtl::RemoveAll(rtl::RemoveAll(s, u"^"), u"*")), value) &&
         value > 0;
}

void TTextElement::BreakIt(TTextElement* t, int tindex, TPage& page) {
  if (t->Value().empty()) return;
  const int W = t->Width;
  const int n = static_cast<int>(t->Value().size());
  // One word already: it is only classified again.
  if (t->Value()[0] != u'"' &&
      std::none_of(t->Value().begin(), t->Value().end(), [](char16_t c) { return c <= u' '; })) {
    const std::u16string word = t->Value();
    t->SetValue(word);
    return;
  }
  std::vector<std::u16string> words = SplitWords(rtl::Trim(t->Value()));
  if (words.empty()) return;
  // Dates and amounts written with a blank ("Jan 5", "1 234.56", "March 1, 2024") stay
  // one word.
  for (size_t i = 0; i + 1 < words.size();) {
    if (i + 2 < words.size()) {
      const std::u16string three = words[i] + u" " + words[i + 1] + u" " + words[i + 2];
      if (MayBeDate(three) && (MonthWord(words[i]) || MonthWord(words[i + 1])) &&
          CheckIfDate(three)) {
        words[i] = three;
        words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    words.begin() + static_cast<std::ptrdiff_t>(i) + 3);
        continue;
      }
    }
    const std::u16string joined = words[i] + u" " + words[i + 1];
    if (CheckIfDate(joined) || CheckIfAmount(joined)) {
      words[i] = joined;
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      ++i;
    }
  }
  InsertWordsAfter(t, tindex, page, words, W, n, [t](int, int nw) { return t->Width - nw; });
  t->SetValue(words[0]);
  t->Width = ShareOfWidth(W, static_cast<int>(t->Value().size()), n);
}

void TTextElement::BreakHeader(TTextElement* t, int tindex, TPage& page) {
  const std::u16string& v = t->Value();
  if (v.empty() || keywords::Match(v, StatementFieldMatches, false, true)) return;
  if (!keywords::Match(v, SureHeaderMatches, true, true) && !HeaderCandidate(v)) return;
  const int W = t->Width;
  const int n = static_cast<int>(v.size());
  std::vector<std::u16string> words = SplitWords(v);
  if (words.empty()) return;
  // Column names that the page wrote with blanks inside (POST DATE) become one word again.
  for (size_t i = 0; i + 1 < words.size();) {
    if (IsHeaderWord(words[i] + words[i + 1])) {
      words[i] += words[i + 1];
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else if (i + 2 < words.size() && IsHeaderWord(words[i] + words[i + 1] + words[i + 2])) {
      words[i] += words[i + 1] + words[i + 2];
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  words.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    } else {
      ++i;
    }
  }
  int r = n;
  InsertWordsAfter(t, tindex, page, words, W, n, [&r, W, n](int w, int) {
    r = r - w - 1;
    return ShareOfWidth(W, r, n);
  });
  t->SetValue(words[0]);
  t->Width = ShareOfWidth(W, static_cast<int>(t->Value().size()), n);
}

namespace {

// The scans below walk the page's words after tindex; BreakIt may insert words while they
// run, so the list's size is read again at every step.
template <typename Stop, typename Found>
bool ScanLine(int tindex, TPage& page, Stop stop, Found found) {
  for (int k = 1; k <= kOnLineLookahead; ++k) {
    const int j = tindex + k;
    if (j < 0 || j >= static_cast<int>(page.Texts.size())) break;
    TTextElement* e = page.Texts[static_cast<size_t>(j)];
    if (e->isText()) TTextElement::BreakIt(e, j, page);
    if (stop(*e)) return false;
    if (found(*e)) return true;
  }
  return false;
}

}  // namespace

bool TTextElement::AmountOnLine(const TTextElement* tfirst, int tindex, TPage& page) {
  return ScanLine(
      tindex, page, [tfirst](const TTextElement& e) { return tfirst->Bottom() <= e.Top; },
      [](const TTextElement& e) { return e.isAmount(); });
}

bool TTextElement::DateOnLine(const TTextElement* tfirst, int tindex, TPage& page) {
  return ScanLine(
      tindex, page, [tfirst](const TTextElement& e) { return tfirst->Bottom() < e.Top; },
      [](const TTextElement& e) { return e.isDate(); });
}

bool TTextElement::TextOnlyOnLine(const TTextElement* tfirst, int tindex, TPage& page) {
  const int count = static_cast<int>(page.Texts.size());
  for (int j = tindex + 1; j <= tindex + kTextOnlyLook && j < count; ++j) {
    if (j < 0) continue;
    const TTextElement* e = page.Texts[static_cast<size_t>(j)];
    if (e->Top > tfirst->Bottom()) break;
    if (!e->isText()) return false;
  }
  for (int j = tindex - 1; j >= tindex - kTextOnlyLook && j >= 0; --j) {
    if (j >= count) continue;
    const TTextElement* e = page.Texts[static_cast<size_t>(j)];
    if (e->Bottom() < tfirst->Bottom()) break;
    if (!e->isText()) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// TLine

int TLine::Height() const { return std::max(Bottom - Top, 1); }

std::u16string TLine::Map() const {
  std::u16string map;
  for (const TTextElement* e : Texts) {
    switch (e->ElementType) {
      case tenull:
        map += u'E';
        break;
      case tetext:
        map += u'S';
        break;
      case tenumber:
        map += u'N';
        break;
      case tedate:
        map += u'D';
        break;
      default:
        map += u'U';
        break;
    }
  }
  return map;
}

void TLine::AddText(TTextElement* T) {
  if (T->ElementType == tedate && DateText == nullptr) DateText = T;
  if (T->ElementType == tenumber && !T->isWholeNumber() && AmountText == nullptr) AmountText = T;
  Texts.push_back(T);
  if (Texts.size() == 1) {
    Top = T->Top;
    Bottom = T->Bottom();
    Left = T->Left;
    Right = T->Right();
  } else {
    Top = std::min(Top, T->Top);
    Bottom = std::max(Bottom, T->Bottom());
    Left = std::min(Left, T->Left);
    Right = std::max(Right, T->Right());
  }
  Middle = Bottom - T->Height / 2;
  LastLineHeight = T->Height;
}

void TLine::Clear() {
  Texts.clear();
  Top = 0;
  Left = 0;
  Bottom = 0;
  Right = 0;
}

bool TLine::HasText(const std::u16string& s, int checkuntil) const {
  rtl::TStringList keywords;
  keywords.Delimiter = u',';
  keywords.QuoteChar = u'"';
  keywords.StrictDelimiter = true;
  keywords.SetDelimitedText(rtl::UpperCase(s));
  const int last = std::min(checkuntil < 0 ? static_cast<int>(Texts.size()) - 1 : checkuntil,
                            static_cast<int>(Texts.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    const std::u16string value = rtl::UpperCase(Texts[static_cast<size_t>(i)]->Value());
    for (int k = 0; k < keywords.Count(); ++k) {
      if (rtl::ContainsStr(value, keywords[k])) return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// TTextArena

TTextElement* TTextArena::NewElement(const std::u16string& value) { return elements_.New(value); }

TTextElement* TTextArena::NewElement(const std::u16string& value, int top, int left, int height,
                                     int width) {
  return elements_.New(value, top, left, height, width);
}

TTextElement* TTextArena::NewElement(const TTextElement& from) {
  TTextElement* e = elements_.New(std::u16string(), from.Top, from.Left, from.Height, from.Width);
  e->FValue = from.FValue;
  e->ElementType = from.ElementType;
  e->FDotDate = from.FDotDate;
  e->FIsAmount = from.FIsAmount;
  return e;
}

TLine* TTextArena::NewLine() { return lines_.New(); }

TTextArena& TPage::PieceArena() {
  if (!pieces_) pieces_ = std::make_unique<TTextArena>();
  return *pieces_;
}

void TPage::ReleasePieces() {
  TTextElementList().swap(Chars);
  std::vector<TLine*>().swap(Lines);
  pieces_.reset();
}

// ---------------------------------------------------------------------------------------
// Orderings

TTextElementComparer TextElementCharComparer() { return CharComparer; }
TTextElementComparer TextElementStrictLeftComparer() { return StrictLeftComparer; }
TTextElementComparer TextElementColumnComparer() { return ColumnComparer; }

void SortTextElements(TTextElementList& list, TTextElementComparer comparer) {
  const size_t n = list.size();
  if (n < 2) return;
  TTextElementList buffer(n);
  // Bottom-up: runs of width 1, 2, 4 ... merged from `list` into `buffer` and back. A
  // right-hand element goes first only when it is less than the left-hand one, so equal
  // elements keep their order.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n);
      const size_t hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        buffer[k++] = comparer(list[j], list[i]) < 0 ? list[j++] : list[i++];
      }
      while (i < mid) buffer[k++] = list[i++];
      while (j < hi) buffer[k++] = list[j++];
    }
    list.swap(buffer);
  }
}
