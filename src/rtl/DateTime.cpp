/*
 * Converts between calendar dates, times of day and TDateTime, a day count from 1899-12-30 whose
 * fraction is the time of day, and formats values by pattern. Dates go through days since
 * 1970-01-01 with proleptic Gregorian era arithmetic and are then shifted by kEpochOffset.
 * Decoding a non-finite or out-of-range value gives zeros. FormatDateTime decodes once, then walks
 * the pattern token by token, taking separators and names from TFormatSettings.
 */
#include "rtl/DateTime.h"

#include <cmath>

#include "rtl/Strings.h"

namespace rtl {

namespace {

constexpr double kMsPerDay = 86400000.0;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr double kMinDate = -693593;
constexpr double kMaxDate = 2958465;

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years start in March, so the leap day ends the year; era rounds down for negative years. E.g.
  // 1970-01-01: y is 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097+135080-719468 = 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  // Inverse of DaysFromCivil: shifts to days since 0000-03-01, splits off 400-year eras, then
  // recovers the March-based year, month and day.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// The date part counts toward zero: -1.25 is 1899-12-29 at 06:00.
bool InRange(double dt) {
  // The bounds are the dates TryEncodeDate accepts.
  if (!std::isfinite(dt)) return false;
  const double day = std::trunc(dt);
  return day >= kMinDate && day <= kMaxDate;
}

// DaysFromCivil(1899, 12, 30) is -25569; subtracting it turns 1970-based days into day numbers.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

// Pads only up to width: Num(7, 2) is "07", while Num(2024, 2) stays "2024".
std::u16string Num(int value, int width) {
  std::u16string s = FromAscii(std::to_string(value));
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), u'0');
  return s;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Rejects rather than rolls over: 2023-02-29 fails, and on failure date is left untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  date = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                           static_cast<unsigned>(day)) -
                             kEpochOffset);
  return true;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  // The outputs are zeroed first, so a value out of range decodes to 0/0/0 and YearOf returns 0.
  year = month = day = 0;
  if (!InRange(dt)) return;
  CivilFromDays(static_cast<long long>(std::trunc(dt)) + kEpochOffset, year, month, day);
}

int YearOf(TDateTime dt) {
  int year = 0, month = 0, day = 0;
  DecodeDate(dt, year, month, day);
  return year;
}

int MonthOf(TDateTime dt) {
  int year = 0, month = 0, day = 0;
  DecodeDate(dt, year, month, day);
  return month;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999)
    return false;
  // E.g. 12:00:00.000 is 43200000 / 86400000 = 0.5.
  time = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / kMsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t = 0;
  return TryEncodeTime(hour, min, sec, msec, t) ? t : 0;
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
  hour = min = sec = msec = 0;
  if (!std::isfinite(dt)) return;
  // The fraction's absolute value is used, so -1.25 decodes to 06:00 just like 1.25; rounding that
  // reaches a whole day is held at 23:59:59.999.
  double frac = std::fabs(dt - std::trunc(dt));
  long long ms = std::llround(frac * kMsPerDay);
  if (ms >= static_cast<long long>(kMsPerDay)) ms = static_cast<long long>(kMsPerDay) - 1;
  msec = static_cast<int>(ms % 1000);
  ms /= 1000;
  sec = static_cast<int>(ms % 60);
  ms /= 60;
  min = static_cast<int>(ms % 60);
  hour = static_cast<int>(ms / 60);
}

int DayOfWeek(TDateTime dt) {
  // Out-of-range input gives 1, Sunday.
  if (!InRange(dt)) return 1;
  // The double modulo keeps negative days in 0..6: day 0 gives (0+6)%7 = 6, hence 7 (Saturday),
  // and day -1 gives 6 (Friday).
  long long days = static_cast<long long>(std::trunc(dt));
  // Day 0 (1899-12-30) was a Saturday.
  long long r = ((days + 6) % 7 + 7) % 7;  // 0 = Sunday
  return static_cast<int>(r) + 1;
}

std::u16string FormatDateTime(std::u16string_view format, TDateTime dt) {
  return FormatDateTime(format, dt, FormatSettings());
}

std::u16string FormatDateTime(std::u16string_view f, TDateTime dt, const TFormatSettings& fs) {
  int year, month, day, hour, min, sec, msec;
  DecodeDate(dt, year, month, day);
  DecodeTime(dt, hour, min, sec, msec);
  // A 12-hour clock applies when the pattern holds an AM/PM marker.
  const std::u16string upper = AsciiUpperCase(f);
  // Decided once for the whole pattern, so "hh" with "am/pm" in any case gives 12-hour values even
  // when the hour comes before the marker.
  const bool twelveHour = ContainsStr(upper, u"AM/PM") || ContainsStr(upper, u"A/P");

  std::u16string out;
  char16_t lastToken = 0;
  size_t i = 0;
  while (i < f.size()) {
    const char16_t c = f[i];
    // Quoted text is copied without its quotes; an unclosed quote takes the rest of the pattern.
    if (c == u'"' || c == u'\'') {
      size_t end = f.find(c, i + 1);
      if (end == std::u16string_view::npos) end = f.size();
      out.append(f.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (c == u'/') {
      out.push_back(fs.DateSeparator);
      ++i;
      continue;
    }
    if (c == u':') {
      out.push_back(fs.TimeSeparator);
      ++i;
      continue;
    }
    char16_t token = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (token == u'A' && (StartsStr(u"AM/PM", upper.substr(i)) || StartsStr(u"A/P", upper.substr(i)))) {
      const bool full = StartsStr(u"AM/PM", upper.substr(i));
      out.append(hour < 12 ? (full ? u"AM" : u"A") : (full ? u"PM" : u"P"));
      i += full ? 5 : 3;
      lastToken = token;
      continue;
    }
    if (!(token >= u'A' && token <= u'Z')) {
      out.push_back(c);
      ++i;
      continue;
    }
    // A run takes the same letter in either case (c ^ 0x20 flips ASCII case), so "Mm" is one token
    // of length 2.
    size_t count = 1;
    while (i + count < f.size() && (f[i + count] == c || f[i + count] == (c ^ 0x20))) ++count;
    // M straight after an hour run means minutes, as in "hh:mm"; ':' and other literals never set
    // lastToken.
    if (token == u'M' && lastToken == u'H') token = u'N';
    const int n = static_cast<int>(count);
    switch (token) {
      case u'Y':
        // For year 2024, "yy" gives "24" and three or more letters give "2024".
        out += n <= 2 ? Num(year % 100, 2) : Num(year, 4);
        break;
      case u'M':
        if (n <= 2)
          out += Num(month, n);
        else if (month >= 1)
          out += n == 3 ? fs.ShortMonthNames[month - 1] : fs.LongMonthNames[month - 1];
        break;
      case u'D':
        // Five or more d's insert the short date format, formatted recursively.
        if (n <= 2)
          out += Num(day, n);
        else if (n == 3)
          out += fs.ShortDayNames[DayOfWeek(dt) - 1];
        else if (n == 4)
          out += fs.LongDayNames[DayOfWeek(dt) - 1];
        else
          out += FormatDateTime(fs.ShortDateFormat, dt, fs);
        break;
      case u'H': {
        int h = hour;
        if (twelveHour) {
          h = hour % 12;
          if (h == 0) h = 12;
        }
        out += Num(h, n >= 2 ? 2 : 1);
        break;
      }
      case u'N':
        out += Num(min, n >= 2 ? 2 : 1);
        break;
      case u'S':
        out += Num(sec, n >= 2 ? 2 : 1);
        break;
      case u'Z':
        // For 7 ms, "z" gives "7" and "zz" or longer gives "007".
        out += Num(msec, n >= 2 ? 3 : 1);
        break;
      default:
        out.append(f.substr(i, count));
        break;
    }
    lastToken = token;
    i += count;
  }
  return out;
}

}  // namespace rtl
