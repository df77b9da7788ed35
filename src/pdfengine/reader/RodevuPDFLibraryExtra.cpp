/*
 * Holds the reader's free helper routines: decimal text to and from doubles, integer parsing,
 * half-to-even rounding, day-number dates as PDF date strings, byte and UTF-16 string handling,
 * file-name and file checks, page-range lists, insertion into a stream and wrappers around the
 * Unicode converters. The formatting routines share ZEVRound, Pow10L and ZEVDecimalSeparator. The
 * StrToInt family shares ParseInteger. The ignore-case replace relies on ZEVWideUpperChar keeping
 * the text length. String positions are 1-based, and 0 means not found. ZEVSetRoundMode changes
 * the floating-point rounding mode for every later calculation until it is set back.
 */
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <unordered_set>

#include "pdfengine/crypt/RodevuPDFLibraryDigest.h"
#include "pdfengine/reader/RodevuPDFLibraryUnicode.h"

namespace pdfengine {

namespace {

// 10^k in extended precision by repeated squaring; 1 / 10^-k for a negative k.
long double Pow10L(int64_t k) {
  const bool negative = k < 0;
  // Written as -(k+1)+1 so that k = INT64_MIN does not overflow on negation. For k = 5, e is 101
  // in binary, so the result collects 10 and 10^4.
  uint64_t e = negative ? static_cast<uint64_t>(-(k + 1)) + 1 : static_cast<uint64_t>(k);
  long double result = 1.0L;
  long double base = 10.0L;
  while (e != 0) {
    if (e & 1) result *= base;
    e >>= 1;
    // Skips the last squaring, which the result never uses and which could overflow to infinity.
    if (e != 0) base *= base;
  }
  return negative ? 1.0L / result : result;
}

constexpr long double kTwo63 = 9223372036854775808.0L;
constexpr int64_t kMaxFractionDigits = 300;
// Fifteen decimal digits stay below 2^53.
constexpr int64_t kExactDigits = 15;

// The powers of ten up to 10^kExactDigits, exact in a long double, as Pow10L gives them.
constexpr std::array<long double, kExactDigits + 1> MakePow10() {
  std::array<long double, kExactDigits + 1> powers{};
  powers[0] = 1.0L;
  for (size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 10.0L;
  return powers;
}
constexpr std::array<long double, kExactDigits + 1> kPow10 = MakePow10();

}  // namespace

// ---- Numbers ----

void PelmToFloatVar(std::string_view S, double& Value) {
  // Reads only leading spaces, minus signs, digits and one point, and stops silently at any other
  // character. So "12.5abc" gives 12.5, "1e5" gives 1, and an empty text gives 0. Several leading
  // minus signs count as one.
  Value = 0;
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == ' ') ++i;
  bool negative = false;
  while (i < n && S[i] == '-') {
    negative = true;
    ++i;
  }
  // Each part is read digit by digit, every step rounded to a double. Up to
  // kExactDigits digits every step is exact (the part stays below 2^53), so they are
  // gathered as an integer and converted once, with the same result.
  uint64_t whole = 0;
  int64_t wholeDigits = 0;
  // For "12.5" the whole part gathers 12 here, the fraction gathers part 5 with one digit, and
  // Value ends as 12 + 5 / 10.
  for (; i < n && ZEVIsDigit(S[i]) && wholeDigits < kExactDigits; ++i, ++wholeDigits)
    whole = whole * 10 + static_cast<uint64_t>(S[i] - '0');
  Value = static_cast<double>(whole);
  for (; i < n && ZEVIsDigit(S[i]); ++i)
    Value = static_cast<double>(static_cast<long double>(Value) * 10.0L + (S[i] - '0'));
  if (i < n && S[i] == '.') {
    ++i;
    uint64_t part = 0;
    int64_t digits = 0;
    for (; i < n && ZEVIsDigit(S[i]) && digits < kExactDigits; ++i, ++digits)
      part = part * 10 + static_cast<uint64_t>(S[i] - '0');
    auto fraction = static_cast<double>(part);
    for (; i < n && ZEVIsDigit(S[i]); ++i) {
      // Beyond this many digits the fraction would overflow to infinity and the
      // number read as infinity or NaN; such digits cannot change a double anyway.
      if (digits >= kMaxFractionDigits) continue;
      fraction = static_cast<double>(static_cast<long double>(fraction) * 10.0L + (S[i] - '0'));
      ++digits;
    }
    // A fraction of zeros adds nothing (the value is not negative yet).
    if (fraction != 0) {
      // Up to 15 fraction digits use the exact table; longer fractions use Pow10L, which reaches
      // at most 10^300 because of the digit cap.
      const long double scale = digits < static_cast<int64_t>(kPow10.size()) ? kPow10[static_cast<size_t>(digits)]
                                                                              : Pow10L(digits);
      Value = static_cast<double>(static_cast<long double>(Value) + static_cast<long double>(fraction) / scale);
    }
  }
  // The sign is applied last, so "-0" and "-" give negative zero.
  if (negative) Value = -Value;
}

double PelmToFloat(std::string_view S) {
  double value;
  PelmToFloatVar(S, value);
  return value;
}

bool PelmIsFloat(const std::string& S) {
  // The trimmed text passes when it holds only digits, '-' and at most one '.', and its first '-'
  // is at the start. Empty text, "." and "-" all pass.
  const std::string t = ZEVTrim(S);
  const size_t minus = t.find('-');
  if (minus != std::string::npos && minus > 0) return false;
  bool dot = false;
  for (char c : t) {
    if (c == '.') {
      if (dot) return false;
      dot = true;
    } else if (!ZEVIsDigit(c) && c != '-') {
      return false;
    }
  }
  return true;
}

double ExpToFloatVar(const std::string& S) {
  // Only an upper-case 'E' is searched for, so a text without one, even "12", gives 0. "1.5E3"
  // splits into mantissa "1.5" and exponent 3, giving 1500. An unparseable exponent counts as 0.
  const int32_t p = ZEVPos("E", S);
  if (p == 0) return 0;
  const double mantissa = PelmToFloat(ZEVCopy(S, 1, p - 1));
  // Only the low 32 bits of the exponent count.
  const auto e = static_cast<int32_t>(static_cast<uint32_t>(
      static_cast<uint64_t>(ZEVStrToInt64Def(ZEVCopy(S, p + 1, static_cast<int64_t>(S.size())), 0))));
  if (e == 0) return mantissa;
  return static_cast<double>(static_cast<long double>(mantissa) * Pow10L(e));
}

// Rounds half to even: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 (floor -3, fraction 0.5, and -3
// is odd). Returns false for NaN and for results outside int64_t.
bool ZEVTryRound(long double Value, int64_t& Result) {
  // Most values are doubles well inside 2^52: the same steps in double precision are
  // exact there too, and spare the x87 rounding-mode switches of the long double floor.
  if (const auto narrow = static_cast<double>(Value);
      static_cast<long double>(narrow) == Value && std::fabs(narrow) < 0x1p52) {
    double whole = std::floor(narrow);
    const double fraction = narrow - whole;  // exact
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1.0;
    Result = static_cast<int64_t>(whole);
    return true;
  }
  if (!(Value >= -kTwo63 && Value < kTwo63)) return false;  // NaN fails here too
  long double whole = std::floor(Value);
  const long double fraction = Value - whole;  // exact
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1.0L;
  // A value just below 2^63 can round up to exactly 2^63, which int64_t cannot hold.
  if (whole >= kTwo63) return false;
  Result = static_cast<int64_t>(whole);
  return true;
}

// Saturates instead of failing: out-of-range values give the int64_t limit of their sign, and NaN
// gives 0.
int64_t ZEVRound(long double Value) {
  int64_t result;
  if (ZEVTryRound(Value, result)) return result;
  if (std::isnan(Value)) return 0;
  return Value > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

bool ZEVTryRoundInt(long double Value, int32_t& Result) {
  int64_t wide;
  if (!ZEVTryRound(Value, wide) || wide < std::numeric_limits<int32_t>::min() ||
      wide > std::numeric_limits<int32_t>::max())
    return false;
  Result = static_cast<int32_t>(wide);
  return true;
}

bool ZEVTryTruncInt(long double Value, int32_t& Result) {
  if (!(Value > -2147483649.0L && Value < 2147483648.0L)) return false;
  Result = static_cast<int32_t>(Value);
  return true;
}

// Mode indexes 0 to-nearest, 1 downward, 2 upward and 3 toward-zero. Returns the index of the mode
// in force before the call, or 0 when it is none of these. A Mode outside 0..3 changes nothing but
// still reports.
int ZEVSetRoundMode(int Mode) {
  static constexpr int kModes[4] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
  const int current = std::fegetround();
  int previous = 0;
  for (int i = 0; i < 4; ++i)
    if (kModes[i] == current) previous = i;
  if (Mode >= 0 && Mode < 4) std::fesetround(kModes[Mode]);
  return previous;
}

// Scales by 10^Decimals, rounds half to even, places the point in the integer text and strips
// trailing zeros. With 0.05 and 3 decimals, n is 50, which is padded to "0050", pointed as "0.050"
// and trimmed to "0.05". Decimals of 0 or less give the rounded integer.
std::string ZEVDoubleToStrConst(double Value, int32_t Decimals) {
  if (Decimals <= 0) return ZEVInt64ToStr(ZEVRound(Value));
  const int64_t n = ZEVRound(Pow10L(Decimals) * static_cast<long double>(Value));
  if (n == 0) return "0";
  std::string text = ZEVInt64ToStr(n);
  const size_t sign = n < 0 ? 1 : 0;
  const size_t wanted = static_cast<size_t>(Decimals) + 1;
  // Zeros go after any sign, so a digit always stands before the point: -5 at 2 decimals becomes
  // "-005" and then "-0.05".
  if (text.size() - sign < wanted) text.insert(sign, wanted - (text.size() - sign), '0');
  text.insert(text.size() - static_cast<size_t>(Decimals), 1, '.');
  // Strips the fractional zeros and then a bare point, so "2.00" becomes "2".
  if (text.back() == '0') {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string ZEVDoubleToStr(double& Value, int32_t Decimals) { return ZEVDoubleToStrConst(Value, Decimals); }

bool ZEVSameValue(double A, double B) {
  // The tolerance is 1e-12 of the smaller magnitude but never below 1e-12. So 1e6 and 1e6 + 1e-7
  // match (tolerance 1e-6), while 0 and 2e-12 do not.
  const double e = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
  return std::fabs(A - B) <= e;
}

std::string ZEVPaddedInt(int32_t Value, int32_t Width) {
  // A negative value gives Width zeros and no digits.
  if (Value < 0) return std::string(static_cast<size_t>(std::max(Width, 0)), '0');
  std::string text = ZEVIntToStr(Value);
  if (static_cast<int64_t>(text.size()) < Width) text.insert(0, static_cast<size_t>(Width) - text.size(), '0');
  return text;
}

std::string ZEVPaddedDouble(double Value, int32_t Width, int32_t Decimals) {
  // The sign counts toward Width: -1.5 with Width 5 and 1 decimal gives "-" plus "01.5".
  if (Value < 0) return std::string(1, '-').append(ZEVPaddedDouble(-Value, Width - 1, Decimals));
  std::string text = ZEVDoubleToStrConst(Value, Decimals);
  if (static_cast<int64_t>(text.size()) < Width) text.insert(0, static_cast<size_t>(Width) - text.size(), '0');
  return text;
}

std::string ZEVIntToStr(int32_t Value) { return std::to_string(Value); }
std::string ZEVInt64ToStr(int64_t Value) { return std::to_string(Value); }

std::string ZEVIntToHex(int32_t Value, int32_t Digits) {
  char buffer[16];
  // Negative values print their 32-bit pattern, so -1 gives "FFFFFFFF". Digits only pads and never
  // shortens.
  std::snprintf(buffer, sizeof buffer, "%X", static_cast<uint32_t>(Value));
  std::string text = buffer;
  if (static_cast<int64_t>(text.size()) < Digits) text.insert(0, static_cast<size_t>(Digits) - text.size(), '0');
  return text;
}

namespace {

// The integer rule shared by the StrToInt routines; Bits is 32 or 64. Decimal text
// must fit the signed range; hexadecimal text may use all Bits (it is read as the
// two's-complement pattern).
bool ParseInteger(const std::string& S, int Bits, int64_t& Result) {
  // Accepts leading spaces, one sign, a hex prefix ('$', 'x', 'X' or "0x"), then digits to the
  // end. Trailing spaces, an empty digit part and any other character fail.
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
  bool hex = false;
  if (i < n && (S[i] == '$' || S[i] == 'x' || S[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  // For 32 bits the decimal limit is 2147483647, or 2147483648 after a minus sign, so the most
  // negative value still parses.
  const uint64_t limit = hex ? (Bits == 32 ? 0xFFFFFFFFull : ~0ull)
                             : (uint64_t{1} << (Bits - 1)) - (negative ? 0 : 1);
  const unsigned base = hex ? 16 : 10;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const char c = S[i];
    unsigned digit;
    if (ZEVIsDigit(c))
      digit = static_cast<unsigned>(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    // Tests value * base + digit <= limit without overflowing. At limit 2147483647 and value
    // 214748364, digit 7 passes (2147483640 / 10 = 214748364) and digit 8 fails (2147483639 / 10 =
    // 214748363).
    if (value > (limit - digit) / base) return false;
    value = value * base + digit;
  }
  // Sign-extends a full 32-bit hex pattern, so "$FFFFFFFF" reads as -1.
  if (hex && Bits == 32) value = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value)));
  if (negative) value = ~value + 1;  // two's-complement negation without signed overflow
  Result = static_cast<int64_t>(value);
  return true;
}

}  // namespace

int32_t ZEVStrToInt(const std::string& S) {
  int64_t value;
  if (!ParseInteger(S, 32, value)) throw EConvertError("'" + S + "' is not a valid integer value");
  return static_cast<int32_t>(value);
}

int32_t ZEVStrToIntDef(const std::string& S, int32_t Default) {
  int64_t value;
  return ParseInteger(S, 32, value) ? static_cast<int32_t>(value) : Default;
}

int64_t ZEVStrToInt64Def(const std::string& S, int64_t Default) {
  int64_t value;
  return ParseInteger(S, 64, value) ? value : Default;
}

std::string ZEVFloatToStr(long double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
  if (Value == 0) return "0";
  char buffer[64];
  // Gives fifteen significant digits: one before the point and fourteen after it.
  std::snprintf(buffer, sizeof buffer, "%.14Le", Value);
  // buffer: [-]d.ddddddddddddddde[+-]x
  std::string text = buffer;
  const bool negative = text[0] == '-';
  const size_t ePos = text.find('e');
  std::string digits = text.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0));
  digits.erase(1, 1);  // the point
  const int exponent = std::atoi(text.c_str() + ePos + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string result = negative ? "-" : "";
  const char separator = ZEVDecimalSeparator();
  // Exponents of 15 or more, or below -5, keep the exponent form with an upper-case E, so 1e20
  // gives "1E20". Other values are written by position. 0.000123 has exponent -4, so "0", the
  // separator and three zeros come before "123". 1234.5 splits its digits "12345" after the
  // fourth.
  if (exponent >= 15 || exponent < -5) {
    result += digits[0];
    if (digits.size() > 1) result.append(1, separator).append(digits, 1, std::string::npos);
    result.append("E").append(std::to_string(exponent));
  } else if (exponent < 0) {
    result += "0";
    result += separator;
    result.append(static_cast<size_t>(-exponent - 1), '0').append(digits);
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      result += digits + std::string(whole - digits.size(), '0');
    } else {
      result += digits.substr(0, whole);
      result += separator;
      result += digits.substr(whole);
    }
  }
  return result;
}

// Handles only digit places, the point and literal text. A ',' is dropped without grouping, and
// everything from ';' on is ignored. Text before the first digit place becomes the prefix, and any
// later text becomes the suffix.
std::string ZEVFormatFloat(const std::string& Format, long double Value) {
  // Digit places: "0" always written, "#" only when needed; "." starts the decimals.
  int wholeZeros = 0;
  int decimalsMin = 0;
  int decimalsMax = 0;
  bool afterPoint = false;
  std::string prefix;
  std::string suffix;
  bool seenDigit = false;
  for (char c : Format) {
    if (c == ';') break;
    if (c == '.') {
      afterPoint = true;
    } else if (c == '0' || c == '#') {
      seenDigit = true;
      if (afterPoint) {
        ++decimalsMax;
        if (c == '0') decimalsMin = decimalsMax;
      } else if (c == '0') {
        ++wholeZeros;
      }
    } else if (c != ',') {
      (seenDigit ? suffix : prefix) += c;
    }
  }
  if (!std::isfinite(Value)) return ZEVFloatToStr(Value);
  // Rounds half away from zero, unlike ZEVRound. With "0.0#", 3.14159 scales to 314 and gives
  // "3.14". 2.5 scales to 250, then "2" and "50", and is trimmed to the one required decimal as
  // "2.5".
  const long double scaled = std::round(std::fabs(Value) * Pow10L(decimalsMax));  // halves away from zero
  if (scaled >= 1e30L) return ZEVFloatToStr(Value);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0Lf", scaled);
  std::string digits = buffer;
  if (static_cast<int>(digits.size()) <= decimalsMax)
    digits.insert(0, static_cast<size_t>(decimalsMax) + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimalsMax));
  std::string fraction = digits.substr(digits.size() - static_cast<size_t>(decimalsMax));
  while (static_cast<int>(fraction.size()) > decimalsMin && fraction.back() == '0') fraction.pop_back();
  // Leading zeros are removed and only wholeZeros digits come back. So "#.##" writes 0.5 as the
  // separator and 5, and writes a value that rounds to zero as an empty text between prefix and
  // suffix.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (static_cast<int>(whole.size()) < wholeZeros) whole.insert(0, static_cast<size_t>(wholeZeros) - whole.size(), '0');
  std::string result = prefix + whole;
  if (!fraction.empty()) result += ZEVDecimalSeparator() + fraction;
  result += suffix;
  const bool isZero = scaled == 0;
  // The minus is dropped when all rounded digits are zero, so -0.001 with "0.00" gives "0.00".
  return (Value < 0 && !isZero) ? "-" + result : result;
}

// Divides the 64-bit number Remainder:Value by Divisor, returns the quotient and leaves the new
// remainder in Remainder. The quotient fits 32 bits while the incoming Remainder is below Divisor,
// as it is in ZEVInt128Mod. A zero Divisor returns 0 and leaves Remainder unchanged.
uint32_t ZEVDivideWithRemainder(uint32_t Value, uint32_t Divisor, uint32_t& Remainder) {
  if (Divisor == 0) return 0;
  const uint64_t n = (static_cast<uint64_t>(Remainder) << 32) | Value;
  Remainder = static_cast<uint32_t>(n % Divisor);
  return static_cast<uint32_t>(n / Divisor);
}

int32_t ZEVInt128Mod(const uint32_t (&Value)[4], int32_t Divisor) {
  if (Divisor <= 0) return 0;
  uint32_t remainder = 0;
  // Long division from the most significant word, Value[3], down to Value[0]; only the remainder
  // is kept.
  for (int i = 3; i >= 0; --i) ZEVDivideWithRemainder(Value[i], static_cast<uint32_t>(Divisor), remainder);
  return static_cast<int32_t>(remainder);
}

// ---- PDF dates ----

namespace {

struct DateParts {
  int year, month, day, hour, minute, second, msec;
};

// Civil date of a day count since 1970-01-01.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // Shifts the count to a March-based epoch so the leap day ends each year. 146097 days make a
  // 400-year era, doe and yoe are the day and year within it, and mp counts months from March.
  // When mp wraps to January or February, the year is raised by one.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Day numbers of 0001-01-01 and 9999-12-31 relative to 1899-12-30.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958466.0;
constexpr int64_t kUnixDayOfZero = -25569;  // 1899-12-30 counted from 1970-01-01

bool DecodeDateTime(double DateTime, DateParts& p) {
  if (!(DateTime >= kFirstDay && DateTime < kLastDay)) return false;
  // The time of day is the distance from the day's whole part, also for days before
  // the day number zero.
  auto days = static_cast<int64_t>(DateTime);
  // Truncation moves toward zero, so -1.25 gives day -1 at 06:00 (0.25 of a day) rather than day
  // -2.
  int64_t ms = ZEVRound(std::fabs(static_cast<long double>(DateTime) - days) * 86400000.0L);
  // Rounding that reaches a full day carries away from zero, so 0.9999999999 becomes day 1 at
  // 00:00.
  if (ms >= 86400000) {
    ms -= 86400000;
    days += DateTime < 0 ? -1 : 1;
  }
  CivilFromDays(days + kUnixDayOfZero, p.year, p.month, p.day);
  if (p.year < 1 || p.year > 9999) return false;
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.msec = static_cast<int>(ms % 1000);
  return true;
}

std::string TwoOrMore(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

// Reads Format as runs of one letter, case-insensitive, and a run's length picks the width. Quoted
// text is copied without its quotes, and an unclosed quote runs to the end. Letters with no
// meaning are copied as they stand. An out-of-range date gives an empty text.
std::string ZEVFormatDateTime(const std::string& Format, double DateTime) {
  DateParts p{};
  if (!DecodeDateTime(DateTime, p)) return {};
  std::string result;
  bool afterHour = false;
  size_t i = 0;
  while (i < Format.size()) {
    const char c = Lower(Format[i]);
    if (Format[i] == '"' || Format[i] == '\'') {
      const size_t end = Format.find(Format[i], i + 1);
      result += Format.substr(i + 1, (end == std::string::npos ? Format.size() : end) - i - 1);
      i = end == std::string::npos ? Format.size() : end + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < Format.size() && Lower(Format[i + run]) == c) ++run;
    switch (c) {
      case 'y':
        // Three or more y's write the year in at least four digits; one or two write its last two
        // digits.
        result += run >= 3 ? TwoOrMore(p.year, 4) : TwoOrMore(p.year % 100, 2);
        break;
      case 'm':
        result += TwoOrMore(afterHour ? p.minute : p.month, run >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case 'd':
        result += TwoOrMore(p.day, run >= 2 ? 2 : 1);
        break;
      case 'h':
        result += TwoOrMore(p.hour, run >= 2 ? 2 : 1);
        // Skips the reset below, so the flag survives literal text and makes the next "m" run
        // minutes, as in "hh:mm".
        afterHour = true;
        i += run;
        continue;
      case 'n':
        result += TwoOrMore(p.minute, run >= 2 ? 2 : 1);
        break;
      case 's':
        result += TwoOrMore(p.second, run >= 2 ? 2 : 1);
        break;
      case 'z':
        result += TwoOrMore(p.msec, run >= 3 ? 3 : 1);
        break;
      default:
        result.append(run, Format[i]);
        i += run;
        continue;
    }
    if (c != 'm') afterHour = false;
    i += run;
  }
  return result;
}

// The zone is "Z" for a zero offset, otherwise +HH'MM' or -HH'MM': 90 minutes gives +01'30', and
// -300 gives -05'00'. AddOffset first shifts DateTime by offset / 1440 days, but the zone is
// written either way. An out-of-range date gives an empty text.
std::string MakePDFDateTime(bool AddOffset, double DateTime) {
  const int offset = ZEVUTCOffsetMinutes();
  if (AddOffset) DateTime += offset / 1440.0;
  const std::string date = ZEVFormatDateTime("yyyymmdd", DateTime);
  if (date.empty()) return {};
  std::string zone = "Z";
  if (offset != 0) {
    const int minutes = std::abs(offset);
    zone = std::string(offset > 0 ? "+" : "-") + ZEVFormatFloat("00", minutes / 60) + "'" +
           ZEVFormatFloat("00", minutes % 60) + "'";
  }
  return "D:" + date + ZEVFormatDateTime("hhmmss", DateTime) + zone;
}

std::string GetPDFDateTime() { return MakePDFDateTime(false, ZEVNow()); }

// ---- Byte strings ----

int32_t ZEVPos(const std::string& SubStr, const std::string& S) {
  // Returns the 1-based index of the first match, or 0 when either text is empty or nothing
  // matches.
  if (SubStr.empty() || S.empty()) return 0;
  const size_t at = S.find(SubStr);
  return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
}

std::string ZEVCopy(const std::string& S, int64_t Index, int64_t Count) {
  // An Index below 1 is raised to 1 without shortening Count, so ZEVCopy("abc", 0, 2) gives "ab".
  if (Index < 1) Index = 1;
  if (Count <= 0 || Index > static_cast<int64_t>(S.size())) return {};
  return S.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

std::string ZEVTrim(const std::string& S) {
  // Removes every byte up to 0x20 at either end, so control characters go as well as spaces.
  size_t first = 0;
  size_t last = S.size();
  while (first < last && static_cast<unsigned char>(S[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(S[last - 1]) <= 0x20) --last;
  return S.substr(first, last - first);
}

bool ZEVStartsWith(const std::string& S, const std::string& Prefix) {
  return Prefix.size() <= S.size() && S.compare(0, Prefix.size(), Prefix) == 0;
}

bool ZEVEndsWith(const std::string& S, const std::string& Suffix) {
  return Suffix.size() <= S.size() && S.compare(S.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

namespace {

// Finds matches in searched but copies from S, so both need the same length. The ignore-case
// caller passes an upper-cased copy, which ZEVWideUpperChar keeps unit for unit. Matches do not
// overlap, and an empty pattern returns S unchanged.
template <typename Str>
Str ReplaceIn(const Str& S, const Str& searched, const Str& oldPattern, const Str& newPattern, bool all) {
  if (oldPattern.empty()) return S;
  Str result;
  size_t from = 0;
  for (;;) {
    const size_t at = searched.find(oldPattern, from);
    if (at == Str::npos) break;
    result.append(S, from, at - from);
    result += newPattern;
    from = at + oldPattern.size();
    if (!all) break;
  }
  result.append(S, from, Str::npos);
  return result;
}

template <typename Str>
Str ChangeAsciiCase(const Str& S, bool upper) {
  Str result = S;
  for (auto& c : result) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<typename Str::value_type>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<typename Str::value_type>(c + 32);
  }
  return result;
}

}  // namespace

std::string SearchAndReplace(const std::string& S, const std::string& OldPattern,
                             const std::string& NewPattern) {
  return ReplaceIn(S, S, OldPattern, NewPattern, true);
}

std::string ZEVStringReplace(const std::string& S, const std::string& OldPattern,
                             const std::string& NewPattern, uint32_t) {
  // The flags are ignored: every match is replaced and case must match.
  return SearchAndReplace(S, OldPattern, NewPattern);
}

std::string ZEVUpperCase(const std::string& S) {
  // Only ASCII letters change case; the bytes pass through ZEVAnsiToNative and back through
  // ZEVWideToCodePage.
  return ZEVWideToCodePage(ChangeAsciiCase(ZEVAnsiToNative(S), true));
}

std::string ZEVLowerCase(const std::string& S) {
  return ZEVWideToCodePage(ChangeAsciiCase(ZEVAnsiToNative(S), false));
}

std::u16string ZEVAnsiToNative(const std::string& S) {
  std::u16string result(S.size(), u'\0');
  for (size_t i = 0; i < S.size(); ++i) result[i] = static_cast<unsigned char>(S[i]);
  return result;
}

std::u16string ZEVAnsiStringToWideString(const std::string& S) { return ZEVAnsiToNative(S); }

std::string ZEVWideStringToAnsiString(const std::u16string& W) { return ZEVWideToCodePage(W); }

namespace {

template <typename Str, typename Ch>
int32_t TokCount(const Str& S, Ch sep) {
  // Counts every separator, including one at the start, so an empty text has one token.
  return 1 + static_cast<int32_t>(std::count(S.begin(), S.end(), sep));
}

// Tokens are separated by single Sep units; the first unit always belongs to token 1
// and a zero unit ends the text.
template <typename Str, typename Ch>
Str Tok(const Str& S, Ch sep, int32_t n) {
  // For "a,b,,c" with ',', token 3 is empty and token 4 is "c". ",a" is the single token ",a". An
  // N below 1 or past the last token gives an empty result.
  if (n <= 0) return {};
  int32_t token = 1;
  size_t start = 0;
  size_t i = 0;
  for (; i < S.size() && S[i] != 0; ++i) {
    if (S[i] != sep || i == 0) continue;
    if (token == n) return S.substr(start, i - start);
    ++token;
    start = i + 1;
  }
  return token == n ? S.substr(start, i - start) : Str();
}

}  // namespace

int32_t GetTokCount(const std::string& S, char Sep) { return TokCount(S, Sep); }
std::string GetTok(const std::string& S, char Sep, int32_t N) { return Tok(S, Sep, N); }

// ---- Texts ----

std::u16string ZEVWideStringTrim(const std::u16string& W) {
  // Trims only U+0020; an all-space text gives an empty result.
  const size_t first = W.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return W.substr(first, W.find_last_not_of(u' ') - first + 1);
}

char16_t ZEVWideUpperChar(char16_t c) {
  // Each case maps one unit to one unit, so the length never changes. Latin-1 letters 0xE0 to 0xFE
  // except 0xF7, Greek alpha to omega except final sigma, and Cyrillic 0x430 to 0x44F move down by
  // 0x20.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  if (c == 0x131) return u'I';
  if (c == 0x17F) return u'S';
  // For example, 0x101 gives 0x100.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return static_cast<char16_t>(c & ~1u);  // upper case at the even place of each pair
  if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && (c & 1) == 0)
    return static_cast<char16_t>(c - 1);  // here the odd place holds the upper case
  return c;
}

std::u16string ZEVWideUpperCase(const std::u16string& W) {
  std::u16string result = W;
  for (auto& c : result) c = ZEVWideUpperChar(c);
  return result;
}

std::u16string ZEVWideStringReplace(const std::u16string& S, const std::u16string& OldPattern,
                                    const std::u16string& NewPattern, uint32_t Flags) {
  const bool all = (Flags & rfReplaceAll) != 0;
  // The upper-cased copies are searched while the original is copied, so untouched text keeps its
  // case.
  if (Flags & rfIgnoreCase)
    return ReplaceIn(S, ZEVWideUpperCase(S), ZEVWideUpperCase(OldPattern), NewPattern, all);
  return ReplaceIn(S, S, OldPattern, NewPattern, all);
}

int32_t ZEVWideStringPos(const std::u16string& SubStr, const std::u16string& W) {
  // An empty SubStr reports length + 1, unlike ZEVPos, which reports 0.
  if (SubStr.empty()) return static_cast<int32_t>(W.size()) + 1;
  const size_t at = W.find(SubStr);
  return at == std::u16string::npos ? 0 : static_cast<int32_t>(at + 1);
}

void ZEVWideStringInsert(const std::u16string& Source, std::u16string& W, int32_t Index) {
  // Out-of-range indexes insert at the start or the end.
  const int64_t at = std::clamp<int64_t>(Index, 1, static_cast<int64_t>(W.size()) + 1);
  W.insert(static_cast<size_t>(at - 1), Source);
}

int32_t GetWideTokCount(const std::u16string& W, char16_t Sep) { return TokCount(W, Sep); }
std::u16string GetWideTok(const std::u16string& W, char16_t Sep, int32_t N) { return Tok(W, Sep, N); }

// ---- Files ----

namespace {
bool StatOf(const std::u16string& Name, struct stat& st) {
  const std::string name = ZEVFileNameToOS(Name);
  return !name.empty() && ::stat(name.c_str(), &st) == 0;
}
}  // namespace

bool WideFileExists(const std::u16string& Name) {
  struct stat st {};
  return StatOf(Name, st) && !S_ISDIR(st.st_mode);
}

bool ZEVFileExists(const std::u16string& Name) { return WideFileExists(Name); }

bool ZEVDirectoryExists(const std::u16string& Name) {
  struct stat st {};
  return StatOf(Name, st) && S_ISDIR(st.st_mode);
}

bool ZEVDeleteFile(const std::u16string& Name) {
  const std::string name = ZEVFileNameToOS(Name);
  return !name.empty() && ::unlink(name.c_str()) == 0;
}

std::u16string ZEVExtractFileName(const std::u16string& Name) {
  // Only '\\' and ':' split the path; a '/' stays in the returned name.
  const size_t at = Name.find_last_of(u"\\:");
  return at == std::u16string::npos ? Name : Name.substr(at + 1);
}

std::u16string ZEVExtractFileExt(const std::u16string& Name) {
  const std::u16string file = ZEVExtractFileName(Name);
  // The extension includes its dot and is empty when there is none, in which case ZEVChangeFileExt
  // just appends Ext.
  const size_t dot = file.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : file.substr(dot);
}

std::u16string ZEVChangeFileExt(const std::u16string& Name, const std::u16string& Ext) {
  return Name.substr(0, Name.size() - ZEVExtractFileExt(Name).size()) + Ext;
}

std::u16string WideExpandFileName(const std::u16string& Name) {
  if (Name.empty()) return {};
  std::error_code error;
  // Resolves against the current directory and removes . and .. lexically. An error, or a result
  // over 1024 units, gives an empty name.
  const auto absolute = std::filesystem::absolute(std::filesystem::path(ZEVFileNameToOS(Name)), error);
  if (error) return {};
  std::u16string result = ZEVUTF8Decode(absolute.lexically_normal().string());
  return result.size() > 1024 ? std::u16string() : result;
}

std::u16string ZEVExpandFileName(const std::u16string& Name) { return WideExpandFileName(Name); }

std::unique_ptr<TVerorEDAWideFileStream> ZEVCreateFileStream(const std::u16string& Name, uint16_t Mode) {
  return std::make_unique<TVerorEDAWideFileStream>(Name, Mode);
}

int WideFileOpen(const std::u16string& Name, uint16_t Mode) { return ZEVOpenFileHandle(Name, Mode); }

int WideFileCreate(const std::u16string& Name) { return ZEVOpenFileHandle(Name, fmCreate); }

bool ZEVCanCreateFileStream(const std::u16string& Name, uint16_t Mode) {
  int handle;
  // Tries the open and closes the handle at once. Outside create mode, access bits 3 or a share
  // value above fmShareDenyRead are refused before any open is tried.
  if ((Mode & fmCreate) == fmCreate) {
    handle = WideFileCreate(Name);
  } else {
    if ((Mode & 3) == 3 || (Mode & 0xF0) > fmShareDenyRead) return false;
    handle = WideFileOpen(Name, Mode);
  }
  if (handle < 0) return false;
  ZEVCloseFileHandle(handle);
  return true;
}

std::u16string ZEVGetTempFolder() { return u"/tmp/"; }

// ---- Other ----

std::string ZEVRandomID() {
  // Hashes 16 bytes from Ole32CoCreateGuid together with the current time text using MD5, and
  // keeps the first eight characters of the printed digest.
  uint8_t guid[16];
  Ole32CoCreateGuid(guid);
  const std::string seed = std::string(reinterpret_cast<const char*>(guid), 16) + ZEVFloatToStr(ZEVNow());
  return MD5Print(MD5String(seed)).substr(0, 8);
}

void ZEVParsePageRangeList(const std::string& RangeList, int32_t MinPage, int32_t MaxPage,
                           bool FailOnOutOfRange, bool FailOnBadChar, bool FailOnDuplicate,
                           bool KeepDuplicates, bool SortPages, TVerorEDAPageList& Pages) {
  // Characters other than digits, ',' and '-' fail the whole list when FailOnBadChar is set and
  // are dropped otherwise, so "1 - 3" reads as "1-3". Ranges are walked in their written
  // direction, so "5-3" gives 5, 4, 3. With pages 1 to 10 and no duplicate flags, "3-1,2" gives 3,
  // 2, 1 and skips the repeated 2. Any failure leaves Pages empty.
  Pages.clear();
  bool ok = true;
  std::string clean;
  for (char c : RangeList) {
    if (ZEVIsDigit(c) || c == ',' || c == '-') {
      clean += c;
    } else if (FailOnBadChar) {
      ok = false;
      break;
    }
  }
  if (clean.empty()) ok = false;
  std::unordered_set<int32_t> present;
  size_t from = 0;
  while (ok && from < clean.size()) {
    size_t comma = clean.find(',', from);
    if (comma == std::string::npos) comma = clean.size();
    const std::string item = clean.substr(from, comma - from);
    from = comma + 1;
    const size_t dash = item.find('-');
    // Empty or unparseable halves, including numbers beyond int32_t, become -1. So items such as
    // "", "-5" or "1-2-3" are skipped without failing.
    int64_t first = ZEVStrToIntDef(dash == std::string::npos ? item : item.substr(0, dash), -1);
    int64_t last = dash == std::string::npos ? first : ZEVStrToIntDef(item.substr(dash + 1), -1);
    if (first < 0 || last < 0) continue;
    const int64_t step = first <= last ? 1 : -1;
    if (!FailOnOutOfRange) {
      // Pages outside the range are skipped one by one; jumping over them gives the
      // same list without walking billions of numbers.
      const int64_t lo = std::max<int64_t>(std::min(first, last), MinPage);
      const int64_t hi = std::min<int64_t>(std::max(first, last), MaxPage);
      if (lo > hi) continue;
      first = step > 0 ? lo : hi;
      last = step > 0 ? hi : lo;
    }
    for (int64_t p = first;; p += step) {
      if (p < MinPage || p > MaxPage) {
        ok = false;  // only reached with FailOnOutOfRange
        break;
      }
      const auto page = static_cast<int32_t>(p);
      const bool seen = present.count(page) != 0;
      if (seen && FailOnDuplicate) ok = false;
      // FailOnDuplicate only marks the list as failed. The current range still finishes before
      // Pages is cleared.
      if (!seen || KeepDuplicates) {
        Pages.push_back(page);
        present.insert(page);
      }
      if (p == last) break;
    }
  }
  if (!ok) {
    Pages.clear();
    return;
  }
  if (SortPages) std::sort(Pages.begin(), Pages.end());
}

// Inserts Data at Position and moves the later bytes forward by its length. Data is appended first
// to grow the stream. The tail is then copied backward in 64 KiB chunks, so no chunk is read after
// it has been overwritten. For "ABCDEF" with "xy" at 2: appending gives "ABCDEFxy", moving "CDEF"
// to 4 gives "ABCDCDEF", and writing "xy" gives "ABxyCDEF".
void ZEVStreamInsert(TZEVStream& Stream, const std::string& Data, int64_t Position) {
  const auto n = static_cast<int64_t>(Data.size());
  if (n == 0) return;
  const int64_t p0 = Stream.GetPosition();
  const int64_t oldEnd = Stream.GetSize();
  Position = std::clamp<int64_t>(Position, 0, oldEnd);
  Stream.Seek(0, TZEVSeekOrigin::soEnd);
  Stream.WriteString(Data);
  constexpr int64_t kChunk = 65536;
  std::string chunk;
  for (int64_t end = oldEnd; end > Position;) {
    const int64_t size = std::min(kChunk, end - Position);
    const int64_t start = end - size;
    Stream.SetPosition(start);
    chunk = Stream.ReadString(size);
    Stream.SetPosition(start + n);
    Stream.WriteString(chunk);
    end = start;
  }
  Stream.SetPosition(Position);
  Stream.WriteString(Data);
  // A caller position at or after Position moves with the inserted length, so it stays on the same
  // byte.
  Stream.SetPosition(p0 < Position ? p0 : p0 + n);
}

// ---- UTF-8 wrappers ----

std::u16string ZEVUTF8Decode(const std::string& S) {
  std::u16string result;
  // Differs from ZEVUTF8DecodeIgnore only in the converter's last argument, 3 against 2.
  ZEVUnicodeConvert8To16(S, result, 0, 1, 1, 3);
  return result;
}

std::u16string ZEVUTF8DecodeIgnore(const std::string& S) {
  std::u16string result;
  ZEVUnicodeConvert8To16(S, result, 0, 1, 1, 2);
  return result;
}

bool ZEVValidUTF8(const std::string& S) {
  std::u16string result;
  // The conversion runs only for its result; the converted text is discarded.
  return ZEVUnicodeConvert8To16(S, result, 0, 1, 1, 0);
}

std::string ZEVUTF8Encode(const std::u16string& W) {
  std::string result;
  ZEVUnicodeConvert16To8(ZEVLengthAdjustment(W), result, 1, 0, 1, 3);
  return result;
}

namespace {
// Bytes two at a time into units, the first byte of each pair as the low byte; an odd
// last byte forms a unit of its own when KeepOdd is set.
std::u16string PairsToUnits(const std::string& S, bool keepOdd) {
  std::u16string result;
  result.reserve(S.size() / 2 + 1);
  size_t i = 0;
  for (; i + 1 < S.size(); i += 2)
    result.push_back(static_cast<char16_t>(static_cast<unsigned char>(S[i]) |
                                           (static_cast<unsigned char>(S[i + 1]) << 8)));
  if (keepOdd && i < S.size()) result.push_back(static_cast<unsigned char>(S[i]));
  return result;
}
}  // namespace

std::u16string ZEVUnicodeParm(const std::string& S) {
  // FE FF text is paired low byte first, an odd last byte is kept, and the units go to the
  // converter as in ZEVDecodeTextString. Anything else is read as UTF-8.
  if (S.size() >= 2 && static_cast<unsigned char>(S[0]) == 0xFE && static_cast<unsigned char>(S[1]) == 0xFF) {
    std::u16string result;
    ZEVUnicodeConvert16To16(PairsToUnits(S, true), result, 2, 1, 1, 3);
    return result;
  }
  return ZEVUTF8Decode(S);
}

std::u16string ZEVXMPToWideString(const std::string& S) {
  // A plain "<?xpacket" means UTF-8. Otherwise the 17-byte pattern with zero bytes between letters
  // marks UTF-16. At an even offset, the low-byte-first pairs are already the text. At an odd
  // offset, as when the zero byte comes before '<', the units go through the converter. Text with
  // neither marker gives an empty result.
  if (S.find("<?xpacket") != std::string::npos) return ZEVUTF8Decode(S);
  static const std::string kWidePacket("<\0?\0x\0p\0a\0c\0k\0e\0t", 17);
  const size_t at = S.find(kWidePacket);
  if (at == std::string::npos) return {};
  std::u16string units = PairsToUnits(S, false);
  if ((at + 1) % 2 == 1) return units;  // little-endian, taken as it stands
  std::u16string result;
  ZEVUnicodeConvert16To16(units, result, 2, 1, 1, 3);
  return result;
}

std::u16string ZEVLengthAdjustment(const std::u16string& W) {
  // A prefix is two units with high bytes 0xE7 and 0xF8, and their low bytes give the length, the
  // first as the low byte. So 0xE705, 0xF800 keeps the next five units. The length is cut to what
  // remains.
  if (W.size() < 2 || (W[0] >> 8) != 0xE7 || (W[1] >> 8) != 0xF8) return W;
  size_t n = (W[0] & 0xFF) + (W[1] & 0xFF) * 256u;
  n = std::min(n, W.size() - 2);
  return W.substr(2, n);
}

}  // namespace pdfengine
