#include "transactions/AmountHelper.h"

#include <algorithm>
#include <cstdint>

#include "rtl/FormatSettings.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"

using rtl::Copy;
using rtl::Pos;
using rtl::ReplaceFirst;

namespace {

// Texts longer than this are never amounts; it keeps long page texts out before any
// clean-up work.
constexpr size_t kMaxAmountText = 120;
constexpr double kMaxAmount = 999999999999.99;

// Debit and credit markers become a minus sign; a bare trailing C is dropped.
std::u16string SignFromMarkers(std::u16string t) {
  if (rtl::EndsStr(u" DR", t)) rtl::ReplaceIn(t, u" DR", u"-");
  if (rtl::EndsStr(u"OD", t)) rtl::ReplaceIn(t, u"OD", u"-");
  if (rtl::EndsStr(u" D", t)) rtl::ReplaceIn(t, u" D", u"-");
  if (rtl::EndsStr(u"D", t)) t = u"-" + t.substr(0, t.size() - 1);
  if (rtl::EndsStr(u"C", t)) t.pop_back();
  rtl::ReplaceIn(t, u" CR", u"-", rtl::rfFirst);
  rtl::ReplaceIn(t, u"CR ", u"-", rtl::rfFirst);
  if (rtl::EndsStr(u"CR", t)) rtl::ReplaceIn(t, u"CR", u"-", rtl::rfFirst);
  if (rtl::EndsStr(u"DB", t)) rtl::ReplaceIn(t, u"DB", u"-", rtl::rfFirst);
  return t;
}

// A plain decimal ("-12.50", "1234"), as OFX and QIF files write their amounts: read
// directly, the same value the full clean-up gives, at a fraction of its cost.
bool TryPlainDecimal(const std::u16string& s, double& value) {
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == u'-';
  if (negative) ++i;
  std::int64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == u'.' && !point) {
      point = true;
      continue;
    }
    // Up to 15 digits stay exact in a double, so one division rounds once, as reading does.
    if (!rtl::IsDigit(c) || ++digits > 15) return false;
    mantissa = mantissa * 10 + (c - u'0');
    if (point) ++decimals;
  }
  if (digits == 0 || (point && decimals == 0)) return false;
  static const double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double v = static_cast<double>(mantissa) / kPowers[decimals];
  if (v > kMaxAmount) return false;
  value = negative ? -v : v;
  return true;
}

bool IsNumberStart(char16_t c) {
  return c == u'+' || c == u',' || c == u'-' || c == u'.' || rtl::IsDigit(c);
}

}  // namespace

std::u16string TAmountHelper::AmountCleanup(const std::u16string& s) {
  std::u16string t = rtl::UpperCase(rtl::Trim(s));
  if (Pos(u"(", t) > 0 && Pos(u")", t) > 0) {
    t = ReplaceFirst(t, u")", u"");
    t = u"-" + ReplaceFirst(t, u"(", u"");
  }
  // Most amounts hold none of the signs and codes below: in place, nothing is copied.
  rtl::ReplaceIn(t, u"\u00AF$", u"-");
  rtl::ReplaceIn(t, u"_$", u"-");
  rtl::ReplaceIn(t, u"\u0096", u"-");
  rtl::ReplaceIn(t, u"--", u"");
  for (auto sign : {u"+", u"#", u"(", u")"}) rtl::ReplaceIn(t, sign, u"");
  // Currency codes go before the markers are read: the codes that end in "D" (CAD,
  // AUD, NZD, HKD, SGD) would otherwise read as a debit marker.
  for (auto code : {u"US$", u"USD", u"GBP", u"EUR", u"AED", u"CAD", u"AUD", u"NZD", u"HKD", u"SGD"})
    rtl::ReplaceIn(t, code, u"");
  // The euro sign read in the wrong code page, as it stands after upper-casing.
  static const std::u16string misreadEuro = rtl::UpperCase(u"\u00E2\u201A\u00AC");
  rtl::ReplaceIn(t, misreadEuro, u"");
  for (auto sign : {u"$", u"\u20AC", u"\u00A3", u"\u00A5", u"\u00C2", u"\u00A8", u"\u00A4"})
    rtl::ReplaceIn(t, sign, u"");
  rtl::ReplaceIn(t, u"POS", u"");
  t = SignFromMarkers(std::move(t));
  for (auto gone : {u"R", u"KT", u"\u00A0", u"'"}) rtl::ReplaceIn(t, gone, u"");
  // A comma two places from the end is the decimal separator (12,50; 1.234,56).
  if (t.size() >= 3 && t[t.size() - 3] == u',') {
    const size_t comma = t.size() - 3;
    std::u16string out;
    for (size_t i = 0; i < t.size(); ++i) {
      if (i == comma)
        out.push_back(u'.');
      else if (t[i] != u'.')
        out.push_back(t[i]);
    }
    t = std::move(out);
  }
  return t;
}

bool TAmountHelper::TryConvertAmount(const std::u16string& text, double& value, bool checking) {
  value = 0;
  if (text.size() > kMaxAmountText) return false;
  if (TryPlainDecimal(text, value)) return true;
  try {
    const char16_t ds = rtl::FormatSettings().DecimalSeparator;
    std::u16string s = AmountCleanup(text);
    int n = static_cast<int>(s.size());
    // Two dots with the last one two places from the end: a date such as 01.01.20.
    if (n >= 3 && s[static_cast<size_t>(n - 3)] == u'.') {
      const int comma = Pos(u",", s), dot = Pos(u".", s);
      if ((comma == 0 || comma < n - 2) && dot < n - 2) return false;
    }
    if (n >= 1 && n <= 119 && s.back() == u'-') s = u"-" + s.substr(0, s.size() - 1);
    if (!checking) {
      size_t k = 0;
      while (k < s.size() && !IsNumberStart(s[k])) ++k;
      s.erase(0, k);
    }
    s = rtl::Trim(s);

    const int pd = Pos(u".", s), pc = Pos(u",", s), pb = Pos(u" ", s);
    if (pd > 0 && pc > 0 && pc < pd) {
      s = rtl::RemoveAll(s, u",");  // 1,234.56
    } else if (pd > 0 && pc > 0 && pd < pc) {
      s = rtl::ReplaceAll(rtl::RemoveAll(s, u"."), u",", u".");  // 1.234,56
    } else if (pb > 0 && pc > 0 && pb < pc) {
      s = rtl::ReplaceAll(rtl::RemoveAll(s, u" "), u",", u".");  // 1 234,56
    } else if (pc > 0 && pd == 0) {
      const int after = static_cast<int>(s.size()) - pc;
      if (after == 1 || after == 2 || after == 4) s = rtl::ReplaceAll(s, u",", u".");  // 12,50
    }

    if (ds != u' ') rtl::ReplaceIn(s, u" ", u"");
    if (ds != u',') rtl::ReplaceIn(s, u",", u"");
    if (ds != u'.') s = rtl::StringReplace(s, u".", std::u16string(1, ds), rtl::rfFirst);
    if (!checking) {
      while (!s.empty() && !(s.back() == u'-' || rtl::IsDigit(s.back()) || s.back() == u'E' ||
                             s.back() == u'e' || s.back() == ds))
        s.pop_back();
    }
    if (s.empty() || s == std::u16string(1, ds) || Pos(u"E", s) > 0 || Pos(u"e", s) > 0)
      return false;
    double v = 0;
    if (!rtl::TryStrToFloat(s, v) || v > kMaxAmount) return false;
    value = v;
    return true;
  } catch (...) {
    value = 0;
    return false;
  }
}

double TAmountHelper::ConvertAmount(const std::u16string& s) {
  double v = 0;
  return TryConvertAmount(s, v, false) ? v : 0;
}

bool TAmountHelper::isThisAmount(const std::u16string& s) {
  double v = 0;
  return !s.empty() && TryConvertAmount(s, v, true);
}

std::u16string TAmountHelper::PrepareAmountFormat(unsigned char n) {
  const std::u16string part = u"0." + std::u16string(std::min<unsigned char>(n, 13), u'0');
  return part + u";-" + part;
}
