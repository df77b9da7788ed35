#pragma once
// Recognition of statement dates (12/31/2020, 31.12.20, Dec 31, 31 décembre 2020,
// 2020-12-31T10:00:00, dates with weekdays, suffixes, zones and times) and the
// program's input date format state: the order the user asked for ("m/d/y",
// "d/m/y" or "y/m/d"), the order the dates seen so far confirm, and the year given to
// dates written without one (DefaultYear).

#include <array>
#include <string>

#include "rtl/StringList.h"
#include "transactions/ParsedTransaction.h"

// English names; the recogniser's keyword lists are written with them.
extern const std::array<std::u16string, 12> EnglishMonthNames;       // "January" ...
extern const std::array<std::u16string, 12> EnglishShortMonthNames;  // "Jan" ...
extern const std::array<std::u16string, 7> ShortWeekDayNames;        // "MON" ... "SUN"
extern const std::array<std::u16string, 7> LongWeekDayNames;         // "MONDAY" ...

// The year assumed for a date written without one; starts as the current year.
int DefaultYear();
void SetDefaultYear(int year);

class TDateHelper {
 public:
  // Reads a date. YearToUse is the year of a date written without one: 0 means
  // DefaultYear, below 0 means such a date is refused. Every date read carries the
  // time 13:00. False (with aDate 0) for anything that is not a real calendar date.
  // An empty aDateFormat means the preferred format.
  static bool ConvertDate(const std::u16string& s, TDate& aDate, const std::u16string& aDateFormat,
                          int YearToUse);
  static bool ConvertDate(const std::u16string& s, TDate& aDate, int YearToUse);
  static bool IsDate(const std::u16string& s, bool ignorealphas = false);
  // A date inside a longer text (leading words are skipped); a year is required.
  static bool FindDate(const std::u16string& s, TDate& d1);
  // A period: a date, a separator word (TO, THROUGH, THRU, -, AU) and a date.
  static bool FindDateRange(const std::u16string& s, TDate& d1, TDate& d2);
  // "15 JAN 16 JAN" -> "15 JAN" and "16 JAN".
  static bool TwoDatesTogether(const std::u16string& s, std::u16string& d1, std::u16string& d2);
  static std::u16string MonthToEnglish(const std::u16string& s);
  static int LocateMonth(const std::u16string& s);  // 1..12, 0 for none
  static bool HasMonth(const std::u16string& s);
  // MM/DD/YYYY -> MM"/"DD"/"YYYY (letters D, M, Y kept, anything else quoted).
  static std::u16string NormalizeDateFormat(const std::u16string& s);

  static const rtl::TStringList& GetDefaultDateFormats();
  static const rtl::TStringList& GetDateSeparators();
  static int GetDateFormatIndex(const std::u16string& aShortDateFormat);
  static std::u16string GetDateFormatByIndex(int i, const rtl::TStringList* list = nullptr);
  static std::u16string GetCurrentDateFormat();
  static void SetPreferredDateFormat(const std::u16string& s);
  static std::u16string PreferredDateFormat();
  static std::u16string ConfirmedDateFormat();
  static void SetConfirmedDateFormat(const std::u16string& s);
  static bool RescanNeeded();
  static void SetConfirmedAsPreferredDateFormat();
  static int CurrentYear();
  static void SetCurrentYear(int y);
  static void InitCurrentYear();
  static bool IsDotConsideredAsSeparator();
  static void ConsiderDotAsSeparator(bool value);

  // The same day and month in another year, with its time of day; 29 February becomes
  // 28 February in a year without it. False (and `moved` the date as it is) for no date
  // (0) and a date that cannot be moved.
  static bool TryMoveToYear(TDate date, int year, TDate& moved);

  // Starts the module state again from the clock and the format settings, as at
  // program start (current year, DefaultYear, preferred format, cached lists).
  static void ResetState();
};
