/*
 * Checks the number routines. TryStrToInt and TryStrToInt64 accept only ASCII decimal digits, with
 * leading blanks and one optional sign. TryStrToFloat accepts plain decimals that use the decimal
 * separator of the settings given, or of the process-wide settings when none are passed.
 * FormatFloat formats by a pattern of positive;negative;zero sections, with grouping, optional
 * digits and quoted literals. A failed integer parse leaves the output untouched.
 */
#include "rtl/Numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Strings.h"

using namespace rtl;

namespace {

TEST(TryStrToInt, DecimalOnlyWithOptionalSign) {
  struct Case {
    std::u16string s;
    bool ok;
    int value;
  };
  // Leading blanks are accepted but trailing ones are not, and hex, exponents and non-ASCII digits
  // are rejected. INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit in int
  // before the minus applies.
  const std::vector<Case> cases = {
      {u"12", true, 12},
      {u"007", true, 7},
      {u" 12", true, 12},
      {u"+5", true, 5},
      {u"-5", true, -5},
      {u"2147483647", true, 2147483647},
      {u"-2147483648", true, -2147483647 - 1},
      {u"2147483648", false, 0},
      {u"-2147483649", false, 0},
      {u"99999999999999999999999", false, 0},
      {u"12 ", false, 0},
      {u"1 2", false, 0},
      {u"", false, 0},
      {u" ", false, 0},
      {u"-", false, 0},
      {u"+-1", false, 0},
      {u"0x10", false, 0},
      {u"$10", false, 0},
      {u"1e3", false, 0},
      {u"1.0", false, 0},
      {u"\u0661\u0662", false, 0},  // Arabic-Indic digits
      {u"\uFF11\uFF12", false, 0},  // full-width digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.s));
    // The -42 is a sentinel that shows failure writes nothing.
    int v = -42;
    EXPECT_EQ(TryStrToInt(c.s, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    } else {
      EXPECT_EQ(v, -42);  // untouched on failure
    }
  }
  EXPECT_EQ(StrToIntDef(u"x", 99), 99);
  std::int64_t big = 0;
  // 4294967295 is too big for int but fits in int64.
  EXPECT_TRUE(TryStrToInt64(u"4294967295", big));
  EXPECT_EQ(big, 4294967295LL);
  EXPECT_EQ(IntToStr(-12), u"-12");
}

TEST(TryStrToFloat, PlainDecimalWithTheSettingsSeparator) {
  TFormatSettings dot;
  TFormatSettings comma;
  comma.DecimalSeparator = u',';
  struct Case {
    std::u16string s;
    const TFormatSettings* fs;
    bool ok;
    double value;
  };
  // Unlike the integers, floats allow blanks on both sides. A 401-digit integer overflows a double
  // and is rejected. A fraction with 400 zeros underflows and is accepted as zero.
  const std::vector<Case> cases = {
      {u"1.5", &dot, true, 1.5},
      {u" -12.25 ", &dot, true, -12.25},
      {u"+3", &dot, true, 3},
      {u".5", &dot, true, 0.5},
      {u"5.", &dot, true, 5},
      {u"1,5", &comma, true, 1.5},
      {u"1.5", &comma, false, 0},
      {u"1,5", &dot, false, 0},
      {u"1,234.5", &dot, false, 0},  // no thousands separators
      {u".", &dot, false, 0},
      {u"", &dot, false, 0},
      {u"-", &dot, false, 0},
      {u"1.2.3", &dot, false, 0},
      {u"1e5", &dot, false, 0},
      {u"1E5", &dot, false, 0},
      {u"inf", &dot, false, 0},
      {u"nan", &dot, false, 0},
      {u"0x1p3", &dot, false, 0},
      {u"12abc", &dot, false, 0},
      {u"1" + std::u16string(400, u'0'), &dot, false, 0},          // too large
      {u"0." + std::u16string(400, u'0') + u"1", &dot, true, 0},   // reads as zero
      {u"999999999999.99", &dot, true, 999999999999.99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.s));
    double v = -42;
    EXPECT_EQ(TryStrToFloat(c.s, v, *c.fs), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
}

TEST(TryStrToFloat, ReadsTheProcessWideSettings) {
  TFormatSettingsGuard guard;
  double v = 0;
  // This changes the settings shared by the whole process, which the guard declared above is held
  // around.
  FormatSettings().DecimalSeparator = u',';
  EXPECT_TRUE(TryStrToFloat(u"2,5", v));
  EXPECT_EQ(v, 2.5);
  // With the default dot separator back, "2,5" no longer parses.
  ResetFormatSettings();
  EXPECT_FALSE(TryStrToFloat(u"2,5", v));
}

TEST(FormatFloat, PatternsOfAmountsPricesAndQuantities) {
  TFormatSettings dot;
  TFormatSettings euro;
  euro.DecimalSeparator = u',';
  euro.ThousandSeparator = u'.';
  struct Case {
    std::u16string pattern;
    double value;
    const TFormatSettings* fs;
    std::u16string expected;
  };
  // Rounding follows the decimal text. 2.675, 1.005 and 0.125 all round up, and 999.995 carries to
  // 1000.00. -0.001 rounds to zero and prints without a minus. A comma anywhere in a section turns
  // on grouping with ThousandSeparator. "0." drops the separator, and "#" digits vanish when they
  // are zero.
  const std::vector<Case> cases = {
      {u"0.00;-0.00", 12.5, &dot, u"12.50"},
      {u"0.00;-0.00", -12.5, &dot, u"-12.50"},
      {u"0.00;-0.00", 0, &dot, u"0.00"},
      {u"0.00;-0.00", -0.001, &dot, u"0.00"},  // never "-0.00"
      {u"0.00;-0.00", 2.675, &dot, u"2.68"},   // rounded as written
      {u"0.00;-0.00", 1.005, &dot, u"1.01"},
      {u"0.00;-0.00", -2.675, &dot, u"-2.68"},
      {u"0.00;-0.00", 0.125, &dot, u"0.13"},
      {u"0.00;-0.00", 999.995, &dot, u"1000.00"},
      {u"0.00;-0.00", 1e15, &dot, u"1000000000000000.00"},
      {u"0.00", -3, &dot, u"-3.00"},
      {u",0.00;-,0.00", 1234567.891, &dot, u"1,234,567.89"},
      {u",0.00;-,0.00", -1234.5, &dot, u"-1,234.50"},
      {u",0.00;-,0.00", 999.5, &dot, u"999.50"},
      {u",0.00;-,0.00", 1234.5, &euro, u"1.234,50"},
      {u"0.00;-0.00", 12.5, &euro, u"12,50"},
      {u"0.000000;-0.000000", 10.123456789, &dot, u"10.123457"},
      {u"0.000000;-0.000000", -0.5, &dot, u"-0.500000"},
      {u"0.;-0.", 12.4, &dot, u"12"},
      {u"0", 2.5, &dot, u"3"},
      {u"#.##", 0.5, &dot, u".5"},
      {u"0.##", 1.2, &dot, u"1.2"},
      {u"0.00;(0.00);zero", -1, &dot, u"(1.00)"},
      {u"0.00;(0.00);zero", 0, &dot, u"zero"},
      {u"\"$\"0.00 USD", 5, &dot, u"$5.00 USD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.pattern) + " " + std::to_string(c.value));
    EXPECT_EQ(FormatFloat(c.pattern, c.value, *c.fs), c.expected);
  }
  // 1e300 prints all 301 of its integer digits, plus ".00".
  EXPECT_EQ(FormatFloat(u"0.00", 1e300).size(), 301u + 3u);
  EXPECT_EQ(FormatFloat(u"0.00", 0.0 / 0.0), u"NAN");
}

}  // namespace
