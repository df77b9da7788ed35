/*
 * Reads integers and decimals strictly and formats doubles with section patterns. ParseInteger
 * serves both integer widths, and TryStrToFloat rewrites its text as ASCII with a "." point for
 * std::from_chars. FormatFloat splits a pattern with SplitSections and ParseSection and caches the
 * result per thread. For each value it then picks a section by sign and by whether the value
 * rounds to zero, and Render writes the digits that Digits produces. The overloads without
 * settings read FormatSettings().
 */
#include "rtl/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "rtl/Strings.h"

namespace rtl {

namespace {

// Only spaces before the sign are skipped, and any other character fails. "-2147483648" reaches
// the int minimum exactly; "2147483648" reaches it too and is refused, since negating it would
// overflow.
template <typename Int>
bool ParseInteger(std::u16string_view s, Int& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  if (i >= s.size()) return false;
  // Accumulate as a negative number so that the minimum value fits.
  Int acc = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    Int digit = static_cast<Int>(s[i] - u'0');
    // Tests acc * 10 - digit >= min without overflowing. Division truncates toward zero, so with
    // acc = -214748364, digit 8 passes and digit 9 fails.
    if (acc < (std::numeric_limits<Int>::min() + digit) / 10) return false;
    acc = acc * 10 - digit;
  }
  if (!negative) {
    if (acc == std::numeric_limits<Int>::min()) return false;
    acc = -acc;
  }
  value = acc;
  return true;
}

struct Section {
  std::u16string prefix, suffix;
  int minInt = 0;       // "0" placeholders before the point
  int minFrac = 0;      // "0" placeholders after the point
  int maxFrac = 0;      // all placeholders after the point
  bool thousands = false;
};

// Splits at each ; outside quotes and keeps the quotes for ParseSection; there is always at least
// one piece, and "0;" gives "0" and an empty one.
std::vector<std::u16string> SplitSections(std::u16string_view pattern) {
  std::vector<std::u16string> out(1);
  char16_t quote = 0;
  for (char16_t c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
      out.back().push_back(c);
    } else if (c == u'"' || c == u'\'') {
      quote = c;
      out.back().push_back(c);
    } else if (c == u';') {
      out.emplace_back();
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

// The first non-pattern character or quote after a digit closes the digit area, so any later 0, #,
// . or , is copied as text. For "$#,##0.00 USD" this gives prefix "$", grouping on, minInt 1,
// minFrac 2, maxFrac 2 and suffix " USD".
Section ParseSection(std::u16string_view p) {
  Section sec;
  bool seenDigit = false, afterDigits = false, afterPoint = false;
  char16_t quote = 0;
  for (char16_t c : p) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        (seenDigit ? sec.suffix : sec.prefix).push_back(c);
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
      if (seenDigit) afterDigits = true;
      continue;
    }
    const bool placeholder = c == u'0' || c == u'#';
    if (!afterDigits && (placeholder || c == u'.' || c == u',')) {
      if (c == u',' && !afterPoint) {
        sec.thousands = true;
        continue;
      }
      if (c == u'.' && !afterPoint) {
        afterPoint = true;
        seenDigit = true;
        continue;
      }
      if (placeholder) {
        seenDigit = true;
        if (afterPoint) {
          ++sec.maxFrac;
          // minFrac stops at the last 0: "0.0#" gives minFrac 1 and maxFrac 2, and "0.#0" gives 2
          // and 2.
          if (c == u'0') sec.minFrac = sec.maxFrac;
        } else if (c == u'0') {
          ++sec.minInt;
        }
        continue;
      }
    }
    if (seenDigit) {
      afterDigits = true;
      sec.suffix.push_back(c);
    } else {
      sec.prefix.push_back(c);
    }
  }
  return sec;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places, split
// into integer and fraction digits. The value is first reduced to 15 significant
// digits, the precision a double reliably carries, so that amounts such as 2.675 are
// rounded as they are written rather than as they are stored.
void Digits(double value, int decimals, std::string& intPart, std::string& fracPart) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                           std::chars_format::scientific, 14);
  std::string sci(buf, res.ptr);
  const size_t ePos = sci.find('e');
  std::string mant = sci.substr(0, ePos);
  const int exp = std::stoi(sci.substr(ePos + 1));
  std::string digits;
  for (char c : mant)
    if (c != '.') digits.push_back(c);
  // digits d0 d1 ... with the point after position exp + 1.
  int pointPos = exp + 1;
  // Leading zeros keep pointPos from going negative: 0.004 has exp -3 and becomes "004000..." with
  // the point at 0.
  if (pointPos < 0) {
    digits.insert(0, static_cast<size_t>(-pointPos), '0');
    pointPos = 0;
  }
  // For 2.675 and 2 decimals the digits are "267500000000000" and keep is 3; digit 3 is '5', so
  // "267" becomes "268".
  const int keep = pointPos + decimals;
  if (keep < static_cast<int>(digits.size())) {
    const bool roundUp = keep >= 0 && digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep < 0 ? 0 : keep));
    if (roundUp) {
      // If the carry runs off the front, a 1 is added and the point moves right: 9.995 with 2
      // decimals gives "1000", with integer part "10".
      int k = static_cast<int>(digits.size()) - 1;
      while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
      if (k >= 0) {
        ++digits[static_cast<size_t>(k)];
      } else {
        digits.insert(digits.begin(), '1');
        ++pointPos;
      }
    }
  }
  while (static_cast<int>(digits.size()) < pointPos + decimals) digits.push_back('0');
  if (static_cast<int>(digits.size()) < pointPos) digits.resize(static_cast<size_t>(pointPos), '0');
  intPart = digits.substr(0, static_cast<size_t>(pointPos));
  fracPart = digits.substr(static_cast<size_t>(pointPos));
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

std::u16string Render(const Section& sec, double value, const TFormatSettings& fs,
                      bool& isZero) {
  std::string intPart, fracPart;
  Digits(value, sec.maxFrac, intPart, fracPart);
  // isZero is taken before trimming, so it says whether the value rounded to zero at maxFrac
  // places.
  isZero = intPart.empty() && fracPart.find_first_not_of('0') == std::string::npos;
  // Zeros from # places are dropped, but never below minFrac: with "0.0#", 1.50 shows as 1.5.
  while (static_cast<int>(fracPart.size()) > sec.minFrac && !fracPart.empty() &&
         fracPart.back() == '0')
    fracPart.pop_back();
  while (static_cast<int>(intPart.size()) < sec.minInt) intPart.insert(0, 1, '0');
  std::u16string out = sec.prefix;
  for (size_t k = 0; k < intPart.size(); ++k) {
    out.push_back(static_cast<char16_t>(intPart[k]));
    const size_t left = intPart.size() - k - 1;
    // A separator follows a digit when a nonzero multiple of three digits comes after it: 1234567
    // gives 1,234,567.
    if (sec.thousands && left > 0 && left % 3 == 0) out.push_back(fs.ThousandSeparator);
  }
  if (!fracPart.empty()) {
    out.push_back(fs.DecimalSeparator);
    for (char c : fracPart) out.push_back(static_cast<char16_t>(c));
  }
  out += sec.suffix;
  return out;
}

}  // namespace

bool TryStrToInt(std::u16string_view s, int& value) { return ParseInteger(s, value); }

bool TryStrToInt64(std::u16string_view s, std::int64_t& value) { return ParseInteger(s, value); }

int StrToIntDef(std::u16string_view s, int def) {
  int v = 0;
  return TryStrToInt(s, v) ? v : def;
}

std::u16string IntToStr(std::int64_t value) { return FromAscii(std::to_string(value)); }

bool TryStrToFloat(std::u16string_view s, double& value) {
  return TryStrToFloat(s, value, FormatSettings());
}

bool TryStrToFloat(std::u16string_view s, double& value, const TFormatSettings& fs) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  std::string ascii;
  size_t i = b;
  if (i < e && (s[i] == u'+' || s[i] == u'-')) {
    if (s[i] == u'-') ascii.push_back('-');
    ++i;
  }
  bool digits = false, point = false;
  for (; i < e; ++i) {
    const char16_t c = s[i];
    if (IsDigit(c)) {
      digits = true;
      ascii.push_back(static_cast<char>(c));
    } else if (c == fs.DecimalSeparator && !point) {
      point = true;
      ascii.push_back('.');
    } else {
      return false;
    }
  }
  if (!digits) return false;
  double v = 0;
  auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v,
                             std::chars_format::fixed);
  if (res.ptr != ascii.data() + ascii.size()) return false;
  // Too large means a nonzero digit before the point, and the read fails; too small, such as a 1
  // after hundreds of zeros, reads as 0.
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is no number.
    size_t nz = ascii.find_first_of("123456789");
    size_t dot = ascii.find('.');
    if (nz != std::string::npos && (dot == std::string::npos || nz < dot)) return false;
    v = 0;
  } else if (res.ec != std::errc()) {
    return false;
  }
  value = v;
  return true;
}

std::u16string FormatFloat(std::u16string_view pattern, double value) {
  return FormatFloat(pattern, value, FormatSettings());
}

std::u16string FormatFloat(std::u16string_view pattern, double value, const TFormatSettings& fs) {
  if (std::isnan(value)) return u"NAN";
  if (std::isinf(value)) return value > 0 ? u"INF" : u"-INF";
  // Writers format thousands of values with one pattern: it is taken apart once.
  struct TParsed {
    std::u16string pattern;
    std::vector<Section> sections;
  };
  // There is one cached parse per thread, rebuilt only when the pattern differs from the last one
  // used on that thread.
  thread_local TParsed parsed;
  if (parsed.sections.empty() || parsed.pattern != pattern) {
    parsed.pattern.assign(pattern);
    parsed.sections.clear();
    for (const std::u16string& section : SplitSections(pattern))
      parsed.sections.push_back(ParseSection(section));
  }
  const std::vector<Section>& sections = parsed.sections;
  const Section& positive = sections[0];
  bool isZero = false;
  // -0.0 compares equal to 0 and takes this branch.
  if (value >= 0) {
    std::u16string out = Render(positive, value, fs, isZero);
    if (isZero && sections.size() > 2) return Render(sections[2], 0, fs, isZero);
    return out;
  }
  // A negative section writes its own sign, so no minus is added; without one, -1.5 with "0.0"
  // gives "-1.5".
  const Section& negative = sections.size() > 1 ? sections[1] : positive;
  std::u16string out = Render(negative, value, fs, isZero);
  // So -0.001 with "0.00" gives "0.00", drawn from the zero or the positive section.
  if (isZero) {
    const Section& zero = sections.size() > 2 ? sections[2] : positive;
    return Render(zero, 0, fs, isZero);
  }
  return sections.size() > 1 ? out : u"-" + out;
}

}  // namespace rtl
