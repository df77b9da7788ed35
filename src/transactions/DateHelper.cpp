/*
 * Reads dates written in many ways into TDate values, and keeps the module-wide date-order state
 * they depend on. ConvertDate upper-cases the text and strips times, zones, weekday names and
 * small words. It turns separators into "/", translates foreign month names through
 * MonthToEnglish, splits the text into three parts and tries each order of Formats, starting at
 * the preferred one. A State singleton, started lazily from the clock and the locale, holds the
 * preferred order, the order a date has proved, the current and default years, whether a dot
 * separates parts, and the cached format and separator lists. FindDate, FindDateRange and
 * TwoDatesTogether locate dates inside longer texts and hand them to ConvertDate.
 */
#include "transactions/DateHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/MatchHelper.h"

using rtl::Copy;
using rtl::CopyFrom;
using rtl::Pos;

const std::array<std::u16string, 12> EnglishMonthNames{
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
const std::array<std::u16string, 12> EnglishShortMonthNames{
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
// Upper case, because ConvertDate searches an upper-cased text.
const std::array<std::u16string, 7> ShortWeekDayNames{u"MON", u"TUE", u"WED", u"THU",
                                                      u"FRI", u"SAT", u"SUN"};
const std::array<std::u16string, 7> LongWeekDayNames{u"MONDAY",   u"TUESDAY", u"WEDNESDAY",
                                                     u"THURSDAY", u"FRIDAY",  u"SATURDAY",
                                                     u"SUNDAY"};

namespace {

// A quoted, comma-separated list in the form passed to TMatchHelper::Match; FindDate adds "DIC" to
// it.
const std::u16string kMonthAbbreviations =
    u"\"JAN\",\"FEB\",\"MAR\",\"APR\",\"MAY\",\"JUN\",\"JUL\",\"AUG\",\"SEP\",\"OCT\",\"NOV\",\"DEC\"";

struct DateState {
  // The order tried first. An empty value falls back to the first format wherever it is looked up
  // by index.
  std::u16string preferred;
  // The order a date last proved through ProvesFormat; RescanNeeded compares it with the preferred
  // one.
  std::u16string confirmed;
  int currentYear = 0;
  // The year given to a two-part date when ConvertDate is passed 0.
  int defaultYear = 0;
  bool dotIsSeparator = true;
  std::unique_ptr<rtl::TStringList> formats;
  // Cached by GetDateSeparators. It holds "." only while dotIsSeparator is set, so
  // ConsiderDotAsSeparator drops it.
  std::unique_ptr<rtl::TStringList> separators;
};

const rtl::TStringList& Formats(DateState& st) {
  if (!st.formats)
    st.formats = std::make_unique<rtl::TStringList>(rtl::TStringList{u"m/d/y", u"d/m/y", u"y/m/d"});
  return *st.formats;
}

// Matches by first letter only, ignoring case: "M/D/Y" and "mm-dd-yyyy" both give 0 (m/d/y). An
// empty argument uses the preferred format, and no match gives -1.
int FormatIndex(DateState& st, const std::u16string& aShortDateFormat) {
  const std::u16string f = aShortDateFormat.empty() ? rtl::Trim(st.preferred) : aShortDateFormat;
  if (f.empty()) return -1;
  const char16_t first = rtl::UpCase(f[0]);
  const rtl::TStringList& list = Formats(st);
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i].empty() && rtl::UpCase(list[i][0]) == first) return i;
  return -1;
}

// -1 maps to the first entry, so an unknown format reads as m/d/y; an index past the end gives an
// empty string.
std::u16string FormatByIndex(DateState& st, int i, const rtl::TStringList* list) {
  const rtl::TStringList& l = list ? *list : Formats(st);
  if (i < 0) i = 0;
  return i < l.Count() ? l[i] : std::u16string();
}

void SetPreferred(DateState& st, const std::u16string& s) {
  st.preferred = FormatByIndex(st, FormatIndex(st, s), nullptr);
  // Setting a preference also resets the confirmed order, so RescanNeeded is false until a date
  // proves another order.
  st.confirmed = st.preferred;
}

// The module start: the year from the clock, the order from the locale's short
// date format (a year-first locale starts as month/day/year).
void Start(DateState& st) {
  // Starting from a fresh state also drops the cached lists, so ResetState rebuilds them on their
  // next use.
  st = DateState();
  st.currentYear = rtl::CurrentYear();
  st.defaultYear = st.currentYear;
  const std::u16string& shortFormat = rtl::FormatSettings().ShortDateFormat;
  if (!shortFormat.empty() && rtl::UpCase(shortFormat[0]) == u'Y')
    SetPreferred(st, u"M/D/Y");
  else
    SetPreferred(st, shortFormat);
}

DateState& State() {
  static DateState st;
  // A function-local static initialiser runs Start exactly once, on the first call; the language
  // makes that initialisation happen once even across threads.
  static const bool started = (Start(st), true);
  (void)started;
  return st;
}

int Num(const std::u16string& s, int def) { return rtl::StrToIntDef(s, def); }

// Most texts hold none of the words looked for; these then copy nothing.
void ReplaceAllIn(std::u16string& t, std::u16string_view from, std::u16string_view to) {
  rtl::ReplaceIn(t, from, to, rtl::rfReplaceAll);
}

// A bit for every character (its code modulo 64) that the text holds.
std::uint64_t CharacterBits(std::u16string_view text) {
  std::uint64_t bits = 0;
  // Characters sharing a code modulo 64 share a bit, so 'A' (65) and U+0081 (129) both set bit 1.
  // A collision only causes a search that finds nothing; it never skips a word that is present.
  for (char16_t c : text) bits |= std::uint64_t{1} << (c % 64);
  return bits;
}

// The replacements of a text that go through many words, most of them not in the text:
// a word is looked for only where the text may hold all of its characters.
class WordReplacer {
 public:
  explicit WordReplacer(std::u16string& t) : t_(t), bits_(CharacterBits(t)) {}
  void First(std::u16string_view from, std::u16string_view to) { Replace(from, to, rtl::rfFirst); }
  void All(std::u16string_view from, std::u16string_view to) { Replace(from, to, rtl::rfReplaceAll); }

 private:
  void Replace(std::u16string_view from, std::u16string_view to, unsigned flags) {
    // A word holding a character whose bit is absent cannot occur in the text.
    if ((CharacterBits(from) & ~bits_) != 0) return;
    // The bits are recomputed after a change, because the replacement can add characters; stale
    // bits would skip a later word that now matches.
    if (rtl::ReplaceIn(t_, from, to, flags)) bits_ = CharacterBits(t_);
  }

  std::u16string& t_;
  std::uint64_t bits_;
};

bool IsMonthAbbreviation(const std::u16string& s) {
  const std::u16string english = TDateHelper::MonthToEnglish(s);
  // An abbreviation is three characters once the matcher has dropped blanks and signs.
  const std::u16string_view ignoredByMatcher =
      u" ():/$\u20AC\u00A3\u00A5\u00C2\u2122\u00AE*&\\|.=-#'`";
  const auto kept = std::count_if(english.begin(), english.end(), [&](char16_t c) {
    return ignoredByMatcher.find(c) == std::u16string_view::npos;
  });
  return kept == 3 && TMatchHelper::Match(english, kMonthAbbreviations, true, true);
}

bool IsShortMonthOrSmall(const std::u16string& s) {
  // A non-number gives 99, so only numbers below 13 or a month abbreviation pass.
  return Num(s, 99) < 13 || IsMonthAbbreviation(s);
}

bool Contains(const std::u16string& s, std::u16string_view sub) { return Pos(sub, s) > 0; }

// A time right after a blank or "T" ends the date: "2020-12-31T10:00" -> "2020-12-31".
void CutTime(std::u16string& t) {
  // Trace of "2020-12-31T10:00": the colon sits at 14 and the 'T' at 11, so c is 11. Since 14 - 11
  // <= 3, the text keeps its first 10 characters.
  const int q = Pos(u":", t);
  if (q == 0) return;
  int c = 0;
  for (int k = q - 1; k >= 1 && c == 0; --k)
    if (t[static_cast<size_t>(k - 1)] == u' ' || t[static_cast<size_t>(k - 1)] == u'T') c = k;
  if (q - c <= 3) t = Copy(t, 1, c - 1);
}

void CutZone(std::u16string& t) {
  const int b = Pos(u" ", t), p = Pos(u"(", t), u = Pos(u"UTC", t);
  // Only a blank, then "(", then "UTC", in that order, cut: "01/02/2020 (UTC+1)" keeps
  // "01/02/2020".
  if (b > 0 && p > 0 && u > 0 && b < p && p < u) t = Copy(t, 1, b - 1);
}

bool NonNegativeNumber(const std::u16string& s) {
  int v = 0;
  return rtl::TryStrToInt(s, v) && v >= 0;
}

void BlankOutClockTime(std::u16string& t) {
  const int q = Pos(u":", t);
  if (q == 0) return;
  const std::u16string after = CopyFrom(t, q + 1);
  // Only hh:mm:ss counts: a second colon must stand three characters after the first.
  if (after.size() < 3 || after[2] != u':') return;
  if (NonNegativeNumber(Copy(t, q - 2, 2)) && NonNegativeNumber(Copy(t, q + 1, 2)) &&
      NonNegativeNumber(Copy(t, q + 4, 2))) {
    // Eight characters from two before the colon cover "10:20:30". A blank takes their place, so
    // the parts around them stay apart.
    rtl::Delete(t, q - 2, 8);
    rtl::Insert(u" ", t, q - 2);
  }
}

void RemoveSignsAndSmallWords(std::u16string& t) {
  WordReplacer r(t);
  r.All(u"#", u"");
  // Only the first dash becomes "/". MarkSeparators and the separator list later handle the dashes
  // that remain.
  r.First(u" - ", u"/");
  r.First(u"-", u"/");
  r.First(u"/ ", u"/");
  r.First(u"ST", u"");
  // "DE C" is joined into "DEC" before "DE " is dropped, so a split December is not lost.
  r.All(u"DE C", u"DEC");
  r.First(u"DE ", u"");
  r.First(u"ND", u"");
  r.First(u"RD", u"");  // the text is upper-case: any case matches
  for (auto word : {u"THURSDAY", u"THUR", u"THU", u"TH"}) r.First(word, u"");
  r.First(u"' ", u"/");
  r.First(u"'", u"/");
  // Each call replaces one apostrophe, so up to two of them become "/".
  r.First(u"'", u"/");
  r.All(u"\u00C2", u"");
  r.All(u"\u00A0", u"");
  r.All(u"*", u"");
  r.All(u", ", u",");
}

// Dots and blanks that separate the parts of a date become "/".
void MarkSeparators(std::u16string& t, bool dot) {
  // All dots become "/" only when the text holds no "/" or "," yet. The part before the first dot
  // must also be a month abbreviation, or a number below 13 while dots count as separators.
  const int d = Pos(u".", t);
  if (d > 1 && !Contains(t, u"/") && !Contains(t, u",")) {
    const std::u16string h = Copy(t, 1, d - 1);
    if ((IsMonthAbbreviation(h) || (Num(h, 99) < 13 && dot)) &&
        Num(rtl::Trim(CopyFrom(t, d + 2)), 0) < 32)
      ReplaceAllIn(t, u".", u"/");
  }
  int b = Pos(u" ", t);
  if (b > 1 && !Contains(t, u"/") && !Contains(t, u",")) {
    const std::u16string r = CopyFrom(t, b + 1);
    if (IsShortMonthOrSmall(r) && (Pos(u" ", r) > 1 || Num(Copy(t, 1, b - 1), 99) < 32))
      ReplaceAllIn(t, u" ", u"/");
  }
  b = Pos(u" ", t);
  if (b > 1) {
    const std::u16string h = Copy(t, 1, b - 1), r = CopyFrom(t, b + 1);
    const int rb = Pos(u" ", r);
    if (rb > 0 && Num(CopyFrom(r, rb + 1), 0) > 0 && IsShortMonthOrSmall(h))
      ReplaceAllIn(t, u" ", u"/");
  }
  // Example: "5 JAN" gives h = "5" (below 32) and r = "JAN" (an abbreviation), so the text becomes
  // "5/JAN".
  b = Pos(u" ", t);
  if (b > 1) {
    const std::u16string h = Copy(t, 1, b - 1), r = CopyFrom(t, b + 1);
    if ((Num(r, 99) < 32 && IsShortMonthOrSmall(h)) || (Num(h, 99) < 32 && IsShortMonthOrSmall(r)))
      ReplaceAllIn(t, u" ", u"/");
  }
  // Any blank left over is dropped, so no blank remains after this step.
  ReplaceAllIn(t, u" ", u"");
}

// MAR15/MAR16 (two dates of one month) keeps the first.
void KeepFirstOfTwo(std::u16string& t) {
  // Trace of "MAR15/MAR16": the slash sits at 6, inside 5..7, and "MAR" repeats after it, so the
  // text keeps "MAR15".
  const int s = Pos(u"/", t);
  if (s < 5 || s > 7) return;
  const std::u16string first = Copy(t, 1, 3);
  if (first == Copy(t, s + 1, 3) && IsMonthAbbreviation(first)) t = Copy(t, 1, s - 1);
}

// Amounts are not dates: a currency sign before the first significant digit, or no
// such digit at all, ends the reading.
bool LooksLikeDate(const std::u16string& t) {
  static const std::u16string money = u"$+\u0080\u00A3\u00A4\u00A5";
  // Zeros do not count: "$12" fails at the sign, "12 $" passes at the 1, and "0.00" fails for want
  // of a digit from 1 to 9.
  for (char16_t c : t) {
    if (c >= u'1' && c <= u'9') return true;
    if (money.find(c) != std::u16string::npos) return false;
  }
  return false;
}

// 05JAN2020 -> 05/JAN/2020.
std::u16string SplitDigitsFromLetters(const std::u16string& t) {
  auto isSeparator = [](char16_t c) {
    return c == u' ' || c == u',' || c == u'-' || c == u'.' || c == u'/';
  };
  std::u16string out;
  out.reserve(t.size() * 2);
  for (size_t i = 0; i < t.size(); ++i) {
    if (i > 0) {
      const char16_t a = t[i - 1], b = t[i];
      const bool aDigit = rtl::IsDigit(a), bDigit = rtl::IsDigit(b);
      // A "/" goes between a digit and a non-separator in either order; "5-JAN" stays as it is,
      // because "-" is a separator.
      if ((aDigit && !bDigit && !isSeparator(b)) || (bDigit && !aDigit && !isSeparator(a)))
        out.push_back(u'/');
    }
    out.push_back(t[i]);
  }
  return out;
}

std::vector<std::u16string> SplitParts(const std::u16string& t) {
  // The result always holds at least one part: no "/" gives one part, and "A//B" gives an empty
  // middle part.
  std::vector<std::u16string> parts(1);
  for (char16_t c : t) {
    if (c == u'/')
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

struct ReadDate {
  TDate date = 0;
  int day = 0;
  // The year as written, before a century is added; ProvesFormat judges it.
  int rawYear = 0;
  bool monthByName = false;
};

// NoSuchDay stops ConvertDate at once, while NotThisFormat lets it try the next order.
enum class ReadResult { Read, NotThisFormat, NoSuchDay };

// Reads the three parts in the order a format such as "d/m/y" gives.
ReadResult ReadWithFormat(const std::u16string& format, const std::vector<std::u16string>& parts,
                          int currentYear, ReadDate& out) {
  constexpr ReadResult fail = ReadResult::NotThisFormat;
  // The first letter of each of the first three parts of the format names its part.
  int di = -1, mi = -1, yi = -1;
  int k = 0;
  bool partStart = true;
  for (const char16_t letter : format) {
    if (letter == u'/') {
      partStart = true;
      if (++k == 3) break;
      continue;
    }
    if (!partStart) continue;
    partStart = false;
    const char16_t c = letter >= 0x80 ? rtl::LowerCase(std::u16string_view(&letter, 1))[0]
                       : letter >= u'A' && letter <= u'Z' ? static_cast<char16_t>(letter + 32)
                                                         : letter;
    if (c == u'd') di = k;
    if (c == u'm') mi = k;
    if (c == u'y') yi = k;
  }
  if (di < 0 || mi < 0 || yi < 0) return fail;

  // The format indexes are at most 2; ConvertDate always passes exactly three parts.
  const std::u16string dayText = rtl::Trim(parts[static_cast<size_t>(di)]);
  if (dayText.size() > 2) return fail;
  const int day = Num(dayText, 0);
  if (day < 1) return fail;

  const std::u16string yearText = rtl::Trim(parts[static_cast<size_t>(yi)]);
  if (yearText.empty() || yearText.size() > 4) return fail;
  const int F = Num(yearText, -1);
  if (F < 0 || F >= 9999) return fail;
  // With a current year of 2024: "05" reads as 2005, "85" as 1985 and "2019" stays as it is, while
  // "1850" and "500" fail.
  if (!(F > 1901 || (F < 70 && 2000 + F < currentYear + 30) ||
        (F >= 70 && 1900 + F < currentYear + 30)))
    return fail;
  const int year = F < 50 ? 2000 + F : (F <= 99 ? 1900 + F : F);

  const std::u16string monthText = rtl::Trim(parts[static_cast<size_t>(mi)]);
  if (monthText.empty()) return fail;
  int month = 0;
  bool byName = false;
  // A month that is no number is looked up by name; an unknown name gives 0, which fails below.
  if (!rtl::TryStrToInt(monthText, month)) {
    month = TDateHelper::LocateMonth(monthText);
    byName = true;
  }
  if (month < 1) return fail;

  // 29 February of a common year was read in the right order: the date simply does not
  // exist, and reading the same digits in another order would only make up a different
  // date. Other impossible days (31 April) leave the other orders to try.
  TDate date = 0;
  if (!rtl::TryEncodeDate(year, month, day, date))
    return month == 2 && day == 29 ? ReadResult::NoSuchDay : fail;
  out = ReadDate{date, day, F, byName};
  return ReadResult::Read;
}

// A date proves its format only when its day cannot be a month and its year is
// written out or recent; a month written by name proves nothing.
bool ProvesFormat(const ReadDate& r, const std::u16string& t, const std::u16string& s,
                  int clockYear) {
  // A day from 13 to 31 cannot be a month. `t` is the parsed text and `s` the original; a text
  // that is one non-zero number proves nothing.
  if (r.day < 13 || r.day > 31 || r.monthByName) return false;
  int asNumber = 0;
  if (rtl::TryStrToInt(t, asNumber) && asNumber != 0) return false;
  const bool separated = Contains(s, u"/") || Contains(s, u".") || Contains(s, u"-");
  if (!separated && !(r.rawYear > 2000 && r.rawYear < clockYear + 100)) return false;
  const int yy = clockYear % 100;
  // With a clock year of 2024 (yy = 24), "15/03/23" proves d/m/y, because 19 < 23 <= 24, while
  // "15/03/18" does not.
  return r.rawYear < 0 || r.rawYear > 2000 || (yy - 5 < r.rawYear && r.rawYear <= yy);
}

}  // namespace

int DefaultYear() { return State().defaultYear; }
void SetDefaultYear(int year) { State().defaultYear = year; }

bool TDateHelper::ConvertDate(const std::u16string& s, TDate& aDate,
                              const std::u16string& aDateFormat, int YearToUse) {
  aDate = 0;
  DateState& st = State();
  std::u16string t = rtl::UpperCase(s);
  // A text mentioning a balance is never a date.
  if (Contains(t, u"BALANCE")) return false;
  // 0 means the default year. FindDate passes -1, so a two-part date fails there.
  if (YearToUse == 0) YearToUse = st.defaultYear;
  const std::u16string format = aDateFormat.empty() ? st.preferred : aDateFormat;

  CutTime(t);
  CutZone(t);
  // t is upper-cased already, so the upper-case names match whatever case was written.
  {
    // Each long name goes before its short one, so "MONDAY" is removed whole rather than cut down
    // to "DAY" by "MON".
    WordReplacer r(t);
    for (size_t i = 0; i < LongWeekDayNames.size(); ++i) {
      r.First(LongWeekDayNames[i], u"");
      r.First(ShortWeekDayNames[i], u"");
    }
  }
  t = rtl::Trim(t);
  BlankOutClockTime(t);
  {
    WordReplacer r(t);
    // A zone becomes a blank rather than nothing, so the parts around it stay apart.
    for (auto zone : {u"AST", u"EST", u"EDT", u"CST", u"CDT", u"MST", u"MDT", u"PST", u"PDT",
                      u"AKST", u"AKDT", u"HST", u"HAST", u"HADT", u"SST", u"SDT", u"CHST"})
      r.First(zone, u" ");
  }
  RemoveSignsAndSmallWords(t);
  MarkSeparators(t, st.dotIsSeparator);
  KeepFirstOfTwo(t);
  if (!LooksLikeDate(t)) return false;
  // Example: "05JANVIER2020" becomes "05January2020" and then "05/January/2020".
  t = SplitDigitsFromLetters(MonthToEnglish(t));

  if (Contains(t, u".")) {
    if (!st.dotIsSeparator) return false;
    const int d = Pos(u".", t);
    if (LocateMonth(Copy(t, 1, d - 1)) > 0) t[static_cast<size_t>(d - 1)] = u'/';
    // A first dot at position 3 turns every dot into "/": "12.05.2020" gives "12/05/2020".
    if (Pos(u".", t) == 3) t = rtl::ReplaceAll(t, u".", u"/");
  }
  ReplaceAllIn(t, u", ", u"/");
  ReplaceAllIn(t, u",", u"/");
  const rtl::TStringList& separators = GetDateSeparators();
  for (int i = 0; i < separators.Count(); ++i)
    if (separators[i] != u"/") ReplaceAllIn(t, separators[i], u"/");
  // Eight characters that start with a year above 1900: "20201231" gives "2020/12/31".
  if (!Contains(t, u"/") && t.size() == 8 && Num(Copy(t, 1, 4), -1) > 1900)
    t = Copy(t, 1, 4) + u"/" + Copy(t, 5, 2) + u"/" + Copy(t, 7, 2);

  std::vector<std::u16string> parts = SplitParts(t);
  if (parts.size() == 2) {
    if (YearToUse < 1) return false;
    // Example: "05/JAN" with the year 2024 gives the parts "05", "JAN" and "2024".
    parts.push_back(rtl::IntToStr(YearToUse));
  }
  if (parts.size() != 3) {
    // Six characters split into pairs: "311220" gives "31", "12" and "20". Eight characters split
    // 4/2/2 only when the format begins with an upper-case Y, and 2/2/4 otherwise.
    if (t.size() == 6)
      parts = {Copy(t, 1, 2), Copy(t, 3, 2), Copy(t, 5, 2)};
    else if (t.size() == 8 && !format.empty() && format[0] == u'Y')
      parts = {Copy(t, 1, 4), Copy(t, 5, 2), Copy(t, 7, 2)};
    else if (t.size() == 8)
      parts = {Copy(t, 1, 2), Copy(t, 3, 2), Copy(t, 5, 4)};
    else
      return false;
  }

  const rtl::TStringList& formats = Formats(st);
  // An unknown format starts at 0. The orders then wrap around, so a start of 1 tries d/m/y, y/m/d
  // and m/d/y in turn.
  const int start = std::max(0, formats.IndexOf(format));
  for (int k = 0; k < formats.Count(); ++k) {
    const std::u16string& f = formats[(start + k) % formats.Count()];
    ReadDate read;
    const ReadResult r = ReadWithFormat(f, parts, st.currentYear, read);
    if (r == ReadResult::NoSuchDay) return false;
    if (r == ReadResult::NotThisFormat) continue;
    // The proof uses the clock's year, not the current year held in the state.
    if (ProvesFormat(read, t, s, rtl::CurrentYear())) SetConfirmedDateFormat(f);
    // A positive date keeps its day and gets a time of 780 of 1440 minutes, that is 13:00, in
    // place of any fraction.
    aDate = read.date > 0 ? std::floor(read.date) + 780.0 / 1440.0 : read.date;
    return true;
  }
  return false;
}

bool TDateHelper::ConvertDate(const std::u16string& s, TDate& aDate, int YearToUse) {
  return ConvertDate(s, aDate, GetCurrentDateFormat(), YearToUse);
}

bool TDateHelper::IsDate(const std::u16string& s, bool /*ignorealphas*/) {
  TDate date = 0;
  // The flag is not used. Passing 0 gives a two-part date the default year, and the format is the
  // current one.
  return ConvertDate(s, date, 0);
}

bool TDateHelper::FindDate(const std::u16string& s, TDate& d1) {
  // Leading words are skipped up to one that starts with a digit or matches a month abbreviation.
  // The last word is never tested, because the loop stops when no blank is left.
  static const std::u16string starts = kMonthAbbreviations + u",\"DIC\"";
  std::u16string rest = s;
  while (true) {
    const int b = Pos(u" ", rest);
    if (b == 0) break;
    const std::u16string word = Copy(rest, 1, b - 1);
    if (!word.empty() && (rtl::IsDigit(word[0]) || TMatchHelper::Match(word, starts, false, true)))
      break;
    rest = CopyFrom(rest, b + 1);
  }
  return ConvertDate(rest, d1, -1);
}

bool TDateHelper::FindDateRange(const std::u16string& s, TDate& d1, TDate& d2) {
  // Only the text after "FROM" is searched. The separators are tried in order, and "TO" and "AU"
  // accept a single date and copy it to the other.
  std::u16string t = rtl::UpperCase(s);
  const int from = Pos(u"FROM", t);
  if (from > 0) t = rtl::Trim(CopyFrom(t, from + 4));
  d1 = 0;
  d2 = 0;
  struct Separator {
    const char16_t* word;
    int skip;        // characters from its start to the text after it
    bool bothNeeded;
  };
  static const Separator separators[] = {
      {u"TO", 3, false}, {u"THROUGH", 8, true}, {u"THRU", 5, true}, {u"-", 1, true}, {u"AU", 3, false}};
  for (const Separator& sep : separators) {
    const int p = Pos(sep.word, t);
    // A separator absent or at the very start gives no text before it.
    if (p <= 1) continue;
    FindDate(Copy(t, 1, p - 1), d1);
    FindDate(CopyFrom(t, p + sep.skip), d2);
    if (sep.bothNeeded) {
      if (d1 > 0 && d2 > 0) return true;
    } else if (d1 > 0 || d2 > 0) {
      if (d1 == 0) d1 = d2;
      if (d2 == 0) d2 = d1;
      return true;
    }
  }
  return false;
}

bool TDateHelper::TwoDatesTogether(const std::u16string& s, std::u16string& d1,
                                   std::u16string& d2) {
  d1.clear();
  d2.clear();
  // Four words or none: most texts are told at once, without being split.
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != u' ' && (i == 0 || s[i - 1] == u' ')) ++count;
  // Counting word starts first: a text that does not hold exactly four words is rejected without
  // being split.
  if (count != 4) return false;
  std::vector<std::u16string> words;
  std::u16string current;
  for (char16_t c : s) {
    if (c == u' ') {
      if (!current.empty()) words.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  // The first and third words must be positive numbers: "5 JAN 7 FEB" gives "5 JAN" and "7 FEB".
  if (words.size() != 4 || Num(words[0], 0) <= 0 || Num(words[2], 0) <= 0) return false;
  const std::u16string a = words[0] + u" " + words[1], b = words[2] + u" " + words[3];
  if (!IsDate(a) || !IsDate(b)) return false;
  d1 = a;
  d2 = b;
  return true;
}

std::u16string TDateHelper::MonthToEnglish(const std::u16string& s) {
  struct Step {
    const char16_t* from;
    const char16_t* to;
    const char16_t* unlessContains = nullptr;  // upper-case text that blocks the step
  };
  // Each step replaces one occurrence, so a word listed twice converts a second
  // occurrence (a period written with the month twice). The entries with U+017D and
  // U+017E are French words of the Mac Roman code page read as Windows-1252.
  static const Step steps[] = {
      {u"Januarie", u"January"},
      {u"Februarie", u"February"},
      {u"Maart", u"March"},
      {u"Mei", u"May"},
      {u"Junie", u"June"},
      {u"Julie", u"July"},
      {u"Augustus", u"August"},
      {u"Desember", u"December"},
      {u"janeiro", u"January"},
      {u"fevereiro", u"February"},
      {u"mar\u00E7o", u"March"},
      {u"abril", u"April"},
      {u"maio", u"May"},
      {u"junho", u"June"},
      {u"julho", u"July"},
      {u"agosto", u"August"},
      {u"setembro", u"September"},
      {u"outubro", u"October"},
      {u"novembro", u"November"},
      {u"dezembro", u"December"},
      {u"enero", u"January"},
      {u"febrero", u"February"},
      {u"marzo", u"March"},
      {u"abril", u"April"},
      {u"mayo", u"May"},
      {u"junio", u"June"},
      {u"julio", u"July"},
      {u"agosto", u"August"},
      {u"septiembre", u"September"},
      {u"octubre", u"October"},
      {u"noviembre", u"November"},
      {u"diciembre", u"December"},
      {u"janvier", u"January"},
      {u"f\u00E9vrier", u"February"},
      {u"mars", u"March"},
      {u"avril", u"April"},
      {u"mai", u"May"},
      {u"juin", u"June"},
      {u"juillet", u"July"},
      {u"ao\u00FBt", u"August"},
      {u"septembre", u"September"},
      {u"octobre", u"October"},
      {u"novembre", u"November"},
      {u"d\u00E9cembre", u"December"},
      {u"f\u017Dvr", u"Feb"},
      {u"f\u00E9v", u"Feb"},
      {u"fev", u"Feb"},
      {u"avr", u"Apr"},
      {u"ao\u00FB", u"Aug"},
      {u"ao\u017Et", u"Aug"},
      {u"aou", u"Aug"},
      {u"ago", u"Aug"},
      {u"d\u00E9c", u"Dec"},
      {u"d\u017Dc", u"Dec"},
      {u"dic", u"Dec"},
      {u"juin", u"Jun"},
      {u"juil", u"Jul"},
      {u"abr", u"apr"},
      {u"marzo", u"mar"},
      {u"Januar", u"January", u"JANUARY"},
      {u"Februar", u"February", u"FEBRUARY"},
      {u"M\u00E4rz", u"March"},
      {u"MYE", u"May"},
      {u"Juni", u"June"},
      {u"Juli", u"July"},
      {u"Oktober", u"October"},
      {u"Dezember", u"December"},
  };
  // Every text the recogniser classifies passes here, and most hold no month name:
  // search the upper-cased text and upper-case it again only after a replacement.
  static const std::vector<std::u16string> upperFrom = [] {
    std::vector<std::u16string> out;
    for (const Step& step : steps) out.push_back(rtl::UpperCase(step.from));
    return out;
  }();
  // A name is looked for only where the text may hold all of its characters.
  static const std::vector<std::uint64_t> fromBits = [] {
    std::vector<std::uint64_t> out;
    for (const std::u16string& from : upperFrom) out.push_back(CharacterBits(from));
    return out;
  }();
  // Every name holds an ASCII letter, which a text of digits and signs has not (an
  // other character may have one as its upper case).
  const bool letters = std::any_of(s.begin(), s.end(), [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0x80;
  });
  // A text without a letter cannot hold a month name and is returned as it is.
  if (!letters) return s;
  std::u16string t = s;
  std::u16string upper = rtl::UpperCase(t);
  std::uint64_t present = CharacterBits(upper);
  for (size_t i = 0; i < std::size(steps); ++i) {
    if ((fromBits[i] & ~present) != 0) continue;
    // This keeps "Januar" from turning "JANUARY" into "Januaryy".
    if (steps[i].unlessContains && Contains(upper, steps[i].unlessContains)) continue;
    const size_t at = upper.find(upperFrom[i]);
    if (at == std::u16string::npos) continue;
    // Only the word changes, and it takes the case of `to`: "05 janvier" gives "05 January".
    t.replace(at, upperFrom[i].size(), steps[i].to);
    // The upper-cased copy and its bits are made again after a replacement, because later steps
    // search the changed text.
    upper = rtl::UpperCase(t);
    present = CharacterBits(upper);
  }
  return t;
}

int TDateHelper::LocateMonth(const std::u16string& s) {
  const std::u16string t = rtl::Trim(rtl::UpperCase(MonthToEnglish(s)));
  // Names are matched as prefixes of the trimmed text, so a text shorter than three characters
  // names no month.
  if (t.size() < 3) return 0;
  // The names in upper case, made again only when the locale's names change.
  struct UpperNames {
    std::array<std::u16string, 12> shortNames, longNames;  // the locale's, as they were
    std::array<std::array<std::u16string, 4>, 12> upper;
  };
  static UpperNames names;
  const rtl::TFormatSettings& fs = rtl::FormatSettings();
  // The upper-cased names are built on the first call, and again whenever the locale's short or
  // long names differ from the copies kept.
  if (names.upper[0][0].empty() || !std::equal(names.shortNames.begin(), names.shortNames.end(),
                                                fs.ShortMonthNames.begin()) ||
      !std::equal(names.longNames.begin(), names.longNames.end(), fs.LongMonthNames.begin())) {
    for (size_t m = 0; m < 12; ++m) {
      names.shortNames[m] = fs.ShortMonthNames[m];
      names.longNames[m] = fs.LongMonthNames[m];
      names.upper[m] = {rtl::UpperCase(EnglishShortMonthNames[m]),
                        rtl::UpperCase(EnglishMonthNames[m]), rtl::UpperCase(fs.ShortMonthNames[m]),
                        rtl::UpperCase(fs.LongMonthNames[m])};
    }
  }
  for (size_t m = 0; m < 12; ++m) {
    for (const std::u16string& name : names.upper[m])
      if (rtl::StartsStr(t, name)) return static_cast<int>(m) + 1;
  }
  return 0;
}

bool TDateHelper::HasMonth(const std::u16string& s) {
  const int m = LocateMonth(s);
  return m >= 1 && m <= 12;
}

std::u16string TDateHelper::NormalizeDateFormat(const std::u16string& s) {
  std::u16string out;
  // Existing quotes are dropped first, then each character other than D, M or Y is quoted:
  // dd.mm.yyyy gives dd"."mm"."yyyy.
  for (char16_t c : rtl::RemoveAll(s, u"\"")) {
    const char16_t u = rtl::UpCase(c);
    if (u == u'D' || u == u'M' || u == u'Y') {
      out.push_back(c);
    } else {
      out.push_back(u'"');
      out.push_back(c);
      out.push_back(u'"');
    }
  }
  return out;
}

const rtl::TStringList& TDateHelper::GetDefaultDateFormats() { return Formats(State()); }

const rtl::TStringList& TDateHelper::GetDateSeparators() {
  DateState& st = State();
  if (!st.separators) {
    auto list = std::make_unique<rtl::TStringList>();
    // The locale's separator comes first, then "/", "-", "." while dots count, and "'"; duplicates
    // are added only once.
    std::vector<std::u16string> wanted{std::u16string(1, rtl::FormatSettings().DateSeparator),
                                       u"/", u"-"};
    if (st.dotIsSeparator) wanted.push_back(u".");
    wanted.push_back(u"'");
    for (const auto& sep : wanted)
      if (list->IndexOf(sep) < 0) list->Add(sep);
    st.separators = std::move(list);
  }
  return *st.separators;
}

int TDateHelper::GetDateFormatIndex(const std::u16string& aShortDateFormat) {
  return FormatIndex(State(), aShortDateFormat);
}

std::u16string TDateHelper::GetDateFormatByIndex(int i, const rtl::TStringList* list) {
  return FormatByIndex(State(), i, list);
}

std::u16string TDateHelper::GetCurrentDateFormat() {
  // This is the list entry whose first letter matches the preferred format, or m/d/y when the
  // preferred format is empty or unknown.
  return GetDateFormatByIndex(GetDateFormatIndex(std::u16string()));
}

void TDateHelper::SetPreferredDateFormat(const std::u16string& s) { SetPreferred(State(), s); }
std::u16string TDateHelper::PreferredDateFormat() { return State().preferred; }
std::u16string TDateHelper::ConfirmedDateFormat() { return State().confirmed; }
void TDateHelper::SetConfirmedDateFormat(const std::u16string& s) { State().confirmed = s; }

bool TDateHelper::RescanNeeded() {
  DateState& st = State();
  // The orders are compared by their index, that is by their first letter, not as whole texts.
  return FormatIndex(st, st.preferred) != FormatIndex(st, st.confirmed);
}

void TDateHelper::SetConfirmedAsPreferredDateFormat() { State().preferred = State().confirmed; }

int TDateHelper::CurrentYear() { return State().currentYear; }
void TDateHelper::SetCurrentYear(int y) { State().currentYear = y; }
void TDateHelper::InitCurrentYear() { State().currentYear = rtl::CurrentYear(); }

bool TDateHelper::TryMoveToYear(TDate date, int year, TDate& moved) {
  moved = date;
  int y = 0, m = 0, d = 0;
  rtl::DecodeDate(date, y, m, d);
  TDate day = 0;
  if (date == 0 || m == 0 ||
      !rtl::TryEncodeDate(year, m, std::min(d, rtl::DaysInMonth(year, m)), day)) {
    return false;
  }
  // The time of day carries over unchanged.
  moved = day + (date - std::trunc(date));
  return true;
}

bool TDateHelper::IsDotConsideredAsSeparator() { return State().dotIsSeparator; }

void TDateHelper::ConsiderDotAsSeparator(bool value) {
  State().dotIsSeparator = value;
  // The separator list depends on this flag, so it is rebuilt on its next use.
  State().separators.reset();
}

// Returns to the clock's year and the locale's order, and drops the cached lists.
void TDateHelper::ResetState() { Start(State()); }
