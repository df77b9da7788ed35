#pragma once
// Dates as day numbers: days since 1899-12-30, the time of day as the fraction.
// 0 stands for "no date" throughout the program.

#include <string>
#include <string_view>

#include "rtl/FormatSettings.h"

namespace rtl {

using TDateTime = double;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// Years 1 to 9999 only; false leaves `date` unchanged.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
// Year, month and day of the date part; all 0 for a value outside the years 1..9999.
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
// The year and the month (1 to 12) of a date; 0 for a value outside the calendar.
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
// Fraction of a day; false for values out of range.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // 0 when out of range
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday .. 7 = Saturday

// Date and time formatting with the letters the program's patterns use (any case):
// y/yy (two-digit year), yyy/yyyy; m, mm, mmm (short name), mmmm (long name);
// d, dd, ddd, dddd (day names), ddddd (short date format); h, hh; n, nn (minutes,
// and m/mm right after an hour); s, ss; z, zzz (milliseconds); AM/PM and A/P;
// "/" the date separator, ":" the time separator; text in double or single quotes
// is copied as it stands. Any other character is copied.
std::u16string FormatDateTime(std::u16string_view format, TDateTime dt,
                              const TFormatSettings& fs);
std::u16string FormatDateTime(std::u16string_view format, TDateTime dt);

}  // namespace rtl
