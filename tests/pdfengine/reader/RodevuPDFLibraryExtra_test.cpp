/*
 * Exercises the reader's helper library through GoogleTest: number writing and reading, rounding
 * under each floating-point rounding mode, date texts from a fixed clock, byte and UTF-16 string
 * helpers, file streams with share modes, page-range parsing, stream insertion and matrix
 * composition. Most tests run a table of inputs and expected outputs in a loop, with SCOPED_TRACE
 * so that a failure names its row. Tests that change process-wide state (the rounding mode, the
 * library clock, the random seed) put it back at the end or in TearDown, so later tests see the
 * defaults. File tests work in a per-process directory under the GoogleTest temp dir and remove it
 * afterwards.
 */
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include <unistd.h>

#include "pdfengine/reader/RodevuPDFLibraryMatrix.h"

namespace pdfengine {
namespace {

// ---- Number writing ----

struct DoubleToStrCase {
  // Holds the value to write, the number of decimals and the exact text expected back.
  double value;
  int decimals;
  const char* expected;
};

// The rows show the rules. A half goes to the even digit, so 2.5 gives "2", 3.5 gives "4" and
// 0.125 at 2 decimals gives "0.12". Trailing zeros and a trailing point are dropped. A result that
// rounds to zero loses its sign, so -0.00004 at 4 decimals gives "0". A negative decimals count is
// accepted: 7 with -3 gives "7".
TEST(ZEVDoubleToStr, WritesFixedDecimalsRoundedHalfToEven) {
  const DoubleToStrCase cases[] = {
      {1.5, 4, "1.5"},       {2, 4, "2"},           {-0.25, 1, "-0.2"},    {0.00004, 4, "0"},
      {-0.00004, 4, "0"},    {100, 1, "100"},       {2.5, 0, "2"},         {3.5, 0, "4"},
      {-2.5, 0, "-2"},       {0.125, 2, "0.12"},    {0.375, 2, "0.38"},    {0.5, 4, "0.5"},
      {12, 4, "12"},         {612.0001, 4, "612.0001"}, {-2.5, 4, "-2.5"}, {-0.25, 4, "-0.25"},
      {0.0001, 4, "0.0001"}, {-0.0001, 4, "-0.0001"}, {0, 3, "0"},          {-0.0, 3, "0"},
      {123456789.125, 2, "123456789.12"},          {7, -3, "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
    EXPECT_EQ(ZEVDoubleToStrConst(c.value, c.decimals), c.expected);
    // The by-reference form gets a copy, so the table row is not touched and both forms are
    // checked against the same text.
    double v = c.value;
    EXPECT_EQ(ZEVDoubleToStr(v, c.decimals), c.expected);
  }
}

// NaN, the infinities, huge magnitudes and the smallest denormal must still come out as plain
// digits, sign and point, with no exponent letter and no dangling point.
TEST(ZEVDoubleToStr, NeverWritesAnExponentOrFailsOnNonFiniteValues) {
  const double hostile[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -1e300, 5e-324};
  for (double v : hostile) {
    SCOPED_TRACE(v);
    const std::string text = ZEVDoubleToStrConst(v, 4);
    // A result of npos means that every character is a digit, a minus or a point.
    EXPECT_EQ(text.find_first_not_of("-.0123456789"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.');
  }
  EXPECT_EQ(ZEVDoubleToStrConst(std::nan(""), 2), "0");
}

// ---- Rounding ----

TEST(ZEVRound, TiesGoToEvenInEveryRoundingModeAndTheModeIsKept) {
  // Every check runs under each C rounding mode, because ZEVRound must round ties to even whatever
  // the current mode is. The last check in the loop confirms that it leaves the mode as it found
  // it.
  const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
  // These values are volatile so the calls cannot be folded at compile time under the default
  // mode. The rounding then happens at run time, under the mode that was just set.
  volatile long double half = 2.5L, threeHalves = 3.5L, minusHalf = -2.5L, justBelow = 0.49999999999999994L;
  for (int mode : modes) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(std::fesetround(mode), 0);
    EXPECT_EQ(ZEVRound(half), 2);
    EXPECT_EQ(ZEVRound(threeHalves), 4);
    EXPECT_EQ(ZEVRound(minusHalf), -2);
    EXPECT_EQ(ZEVRound(-3.5L), -4);
    EXPECT_EQ(ZEVRound(justBelow), 0);
    EXPECT_EQ(ZEVRound(2.6L), 3);
    EXPECT_EQ(ZEVRound(-2.6L), -3);
    // Ties and fractions near 2^52, where doubles stop holding halves.
    EXPECT_EQ(ZEVRound(4503599627370495.5L), 4503599627370496);
    EXPECT_EQ(ZEVRound(-4503599627370495.5L), -4503599627370496);
    // Both ...494.5 and ...496.5 are ties that go to the even neighbour, down in each case, and
    // ...497.5 goes up to ...498. This shows the tie rule on both sides of 2^52.
    EXPECT_EQ(ZEVRound(4503599627370494.5L), 4503599627370494);
    EXPECT_EQ(ZEVRound(4503599627370496.5L), 4503599627370496);
    EXPECT_EQ(ZEVRound(4503599627370497.5L), 4503599627370498);
    // The value is just above a half, so it must round up. If it were squeezed through a double it
    // would become exactly 2.5 and round down to 2.
    EXPECT_EQ(ZEVRound(2.5L + 0x1p-60L), 3);  // no double holds it
    // Formatting follows the same tie rule under every mode, so 0.125 stays "0.12" even under
    // FE_UPWARD.
    EXPECT_EQ(ZEVDoubleToStrConst(0.125, 2), "0.12");
    EXPECT_EQ(std::fegetround(), mode);
  }
  // Restores the default mode so later tests run under round-to-nearest.
  std::fesetround(FE_TONEAREST);
}

// NaN maps to 0, and out-of-range values clamp to the int64 limits. The Try forms return false for
// such values and leave their output variable as it was.
TEST(ZEVRound, OutOfRangeValuesSaturateAndTheCheckedFormsRefuseThem) {
  EXPECT_EQ(ZEVRound(std::numeric_limits<long double>::quiet_NaN()), 0);
  EXPECT_EQ(ZEVRound(1e30L), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(ZEVRound(-1e30L), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(ZEVRound(-9223372036854775808.0L), std::numeric_limits<int64_t>::min());

  int64_t wide = 42;
  EXPECT_FALSE(ZEVTryRound(std::numeric_limits<long double>::infinity(), wide));
  // 2^63 is one past the int64 maximum, so it is refused and wide keeps 42.
  EXPECT_FALSE(ZEVTryRound(9223372036854775808.0L, wide));
  EXPECT_EQ(wide, 42);
  int32_t narrow = 7;
  EXPECT_FALSE(ZEVTryRoundInt(2147483647.5L, narrow));  // rounds to 2^31
  // 2147483646.5 is a tie and goes to the even 2147483646, which fits in int32.
  EXPECT_TRUE(ZEVTryRoundInt(2147483646.5L, narrow));
  EXPECT_EQ(narrow, 2147483646);
  // -2147483648.4 rounds to -2^31, which is exactly the int32 minimum, so it is accepted.
  EXPECT_TRUE(ZEVTryRoundInt(-2147483648.4L, narrow));
  EXPECT_EQ(narrow, std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(ZEVTryTruncInt(std::nanl(""), narrow));
  EXPECT_FALSE(ZEVTryTruncInt(2147483648.0L, narrow));
  // Truncation goes toward zero. -2147483648.9 becomes -2147483648 and fits, while 2147483648.0
  // does not.
  EXPECT_TRUE(ZEVTryTruncInt(-2147483648.9L, narrow));
  EXPECT_EQ(narrow, std::numeric_limits<int32_t>::min());
  EXPECT_TRUE(ZEVTryTruncInt(-7.9L, narrow));
  EXPECT_EQ(narrow, -7);
}

// The mode numbers are not FE_ constants. Setting 2 reads back as FE_UPWARD, and after 0 was set
// the mode reads FE_TONEAREST. The guard restores the previous mode when it leaves scope.
TEST(ZEVSetRoundMode, ReturnsThePreviousMode) {
  EXPECT_EQ(ZEVSetRoundMode(3), 0);
  EXPECT_EQ(ZEVSetRoundMode(1), 3);
  EXPECT_EQ(ZEVSetRoundMode(0), 1);
  {
    const TZEVRoundModeGuard guard(2);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
  }
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// ---- Number reading ----

struct ReadCase {
  const char* text;
  double expected;
};

// The longest leading piece shaped like a decimal number is read, and reading stops at the first
// other character. Spaces are skipped but a tab is not, a plus sign or an exponent ends the
// number, a doubled leading minus is tolerated, and empty text gives 0.
TEST(PelmToFloat, ReadsThePrefixThatFormsANumber) {
  const ReadCase cases[] = {
      {"  -12.50xyz", -12.5}, {"+3", 0},       {"--2", -2},     {"1.2.3", 1.2},  {"", 0},
      {"1e5", 1},             {"12abc", 12},   {".5", 0.5},     {"5.", 5},       {"0.1", 0.1},
      {"3.14159", 3.14159},   {"-.25", -0.25}, {"\t5", 0},      {"612.0001", 612.0001},
      {"123456789", 123456789}, {"0.000001", 0.000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PelmToFloat(c.text), c.expected);
    // v starts at 99, so a row expecting 0 proves that the Var form writes its result rather than
    // leaving v unchanged.
    double v = 99;
    PelmToFloatVar(c.text, v);
    EXPECT_EQ(v, c.expected);
  }
  // A lone minus and "-0" both give negative zero. It compares equal to 0, so only signbit can
  // tell it apart.
  EXPECT_TRUE(std::signbit(PelmToFloat("-")));
  EXPECT_TRUE(std::signbit(PelmToFloat("-0")));
}

// 400 nines overflow to infinity. 6000 ones after the point converge on 1/9. "-2." followed by 400
// nines tends to -3, and the trailing x is ignored.
TEST(PelmToFloat, OverlongFractionsStayFinite) {
  EXPECT_TRUE(std::isinf(PelmToFloat(std::string(400, '9'))));
  EXPECT_NEAR(PelmToFloat("0." + std::string(6000, '1')), 1.0 / 9, 1e-15);
  EXPECT_NEAR(PelmToFloat("-2." + std::string(400, '9') + "x"), -3, 1e-15);
}

// The whole text is checked, and surrounding spaces are allowed. Empty text, "-", "-." and "--1"
// pass as number shapes. A second point, an inner minus, a plus, an exponent or an inner space
// fails.
TEST(PelmIsFloat, AcceptsOnlyTheShapeOfAPdfNumber) {
  const std::pair<const char*, bool> cases[] = {
      {" 12.5 ", true}, {"1-2", false}, {"1.2.3", false}, {"", true},   {"-", true},
      {"-.", true},     {"--1", true},  {"1e5", false},   {"+1", false}, {"1 2", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(PelmIsFloat(text), expected) << text;
}

// Only an upper-case E starts an exponent, and the exponent may carry + or -. Text with a
// lower-case e, or with no E at all, gives 0.
TEST(ExpToFloatVar, ReadsMantissaAndUpperCaseExponent) {
  const ReadCase cases[] = {
      {"1.5E3", 1500}, {"2E-2", 0.02}, {"1.5e3", 0}, {"7E0", 7}, {"3E+2", 300}, {"5", 0},
      {"1E4294967297", 10},  // only the low 32 bits of the exponent count
      {"-2.5E1", -25},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpToFloatVar(c.text), c.expected) << c.text;
  // Overflow gives infinity. Underflow gives 0, including for the most negative 32-bit exponent.
  EXPECT_TRUE(std::isinf(ExpToFloatVar("1E400")));
  EXPECT_EQ(ExpToFloatVar("1E-400"), 0);
  EXPECT_EQ(ExpToFloatVar("1E-2147483648"), 0);
}

struct IntCase {
  const char* text;
  bool valid;
  int32_t value;
};

// Leading spaces and a sign are allowed, but trailing spaces are not. "$", "0x" and "X" select
// hexadecimal. Hex up to 32 bits wraps into int32 ($FFFFFFFF is -1), while decimal must fit in
// int32. For invalid text the Def form returns its default and the plain form raises
// EConvertError.
TEST(ZEVStrToInt, FollowsTheIntegerRule) {
  const IntCase cases[] = {
      {"123", true, 123},   {"  12", true, 12},          {"12 ", false, 0},         {"+5", true, 5},
      {"-5", true, -5},     {"$FF", true, 255},          {"0x1f", true, 31},        {"X10", true, 16},
      {"-$10", true, -16},  {"$FFFFFFFF", true, -1},     {"$100000000", false, 0},  {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"-2147483648", true, std::numeric_limits<int32_t>::min()},
      {"", false, 0},       {"-", false, 0},             {"0x", false, 0},          {"1a", false, 0},
      {"0", true, 0},       {"$G", false, 0},            {"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ZEVStrToIntDef(c.text, -77), c.valid ? c.value : -77);
    if (c.valid)
      EXPECT_EQ(ZEVStrToInt(c.text), c.value);
    else
      EXPECT_THROW(ZEVStrToInt(c.text), EConvertError);
  }
  // The 64-bit form accepts the full int64 range, refuses one past the maximum, and wraps 64-bit
  // hex the same way the 32-bit form does.
  EXPECT_EQ(ZEVStrToInt64Def("9223372036854775807", 0), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(ZEVStrToInt64Def("-9223372036854775808", 0), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(ZEVStrToInt64Def("9223372036854775808", 3), 3);
  EXPECT_EQ(ZEVStrToInt64Def("$FFFFFFFFFFFFFFFF", 0), -1);
  EXPECT_EQ(ZEVStrToInt64Def("4294967296", 0), 4294967296LL);
}

TEST(NumberTexts, PaddingHexAndComparison) {
  // ZEVPaddedInt pads with zeros up to the width and never cuts digits: 1234 with width 2 keeps
  // all four.
  EXPECT_EQ(ZEVPaddedInt(7, 3), "007");
  EXPECT_EQ(ZEVPaddedInt(-7, 3), "000");
  EXPECT_EQ(ZEVPaddedInt(1234, 2), "1234");
  // The width counts the sign and the point, so -1.5 at width 6 gives "-001.5". 2.25 at 1 decimal
  // is a tie and goes to the even "2.2".
  EXPECT_EQ(ZEVPaddedDouble(-1.5, 6, 2), "-001.5");
  EXPECT_EQ(ZEVPaddedDouble(2.25, 3, 1), "2.2");
  // The digit count is a minimum, so -1 still writes all eight hex digits of its 32-bit pattern.
  EXPECT_EQ(ZEVIntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(ZEVIntToHex(255, 4), "00FF");
  EXPECT_EQ(ZEVIntToStr(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(ZEVInt64ToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  // A difference of 1e-13 counts as equal both next to 1 and next to 0. A relative difference of
  // 1e-4 at 1e20 counts as different.
  EXPECT_TRUE(ZEVSameValue(1, 1 + 1e-13));
  EXPECT_FALSE(ZEVSameValue(1, 1.1));
  EXPECT_TRUE(ZEVSameValue(0, 1e-13));
  EXPECT_FALSE(ZEVSameValue(1e20, 1.0001e20));
}

TEST(NumberTexts, FloatTextsAndPatterns) {
  // Exponent form with an upper-case E is used for 1e20 and 1.5e-7 but not for 0.00001. Fifteen
  // significant digits are kept, so 123456789012345678 gives "1.23456789012346E17".
  EXPECT_EQ(ZEVFloatToStr(45000.5), "45000.5");
  EXPECT_EQ(ZEVFloatToStr(1e20), "1E20");
  EXPECT_EQ(ZEVFloatToStr(1.5e-7), "1.5E-7");
  EXPECT_EQ(ZEVFloatToStr(0.00001), "0.00001");
  EXPECT_EQ(ZEVFloatToStr(-2.5), "-2.5");
  EXPECT_EQ(ZEVFloatToStr(0), "0");
  EXPECT_EQ(ZEVFloatToStr(123456789012345678.0), "1.23456789012346E17");
  EXPECT_EQ(ZEVFloatToStr(100), "100");
  // ZEVFormatFloat pads to the number of 0 places in the pattern and rounds to them; 2.5 rounds up
  // to "03" here. Places marked '#' drop trailing zeros.
  EXPECT_EQ(ZEVFormatFloat("00", 5), "05");
  EXPECT_EQ(ZEVFormatFloat("00", 123), "123");
  EXPECT_EQ(ZEVFormatFloat("000", 7), "007");
  EXPECT_EQ(ZEVFormatFloat("00", 2.5), "03");
  EXPECT_EQ(ZEVFormatFloat("0.00", 1.5), "1.50");
  EXPECT_EQ(ZEVFormatFloat("0.##", 1.5), "1.5");
}

TEST(ZEVInt128Mod, DividesFromTheHighWordDown) {
  // Words are stored low word first, so {1,0,0,1} is 2^96+1. Since 2^96 mod 3 is 1, the result is
  // 2. For 2^128-1 mod 7, 2^128 is 4 mod 7, so the result is 3. A divisor of 0 gives 0.
  const uint32_t value[4] = {1, 0, 0, 1};  // 2^96 + 1
  EXPECT_EQ(ZEVInt128Mod(value, 3), 2);
  const uint32_t all[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // 2^128 - 1
  EXPECT_EQ(ZEVInt128Mod(all, 3), 0);
  EXPECT_EQ(ZEVInt128Mod(all, 7), 3);
  EXPECT_EQ(ZEVInt128Mod(all, 0), 0);
  uint32_t remainder = 1;
  // The incoming remainder 1 acts as the high word, so the dividend is 2^32. 2^32 / 3 is
  // 0x55555555 with remainder 1.
  EXPECT_EQ(ZEVDivideWithRemainder(0, 3, remainder), 0x55555555u);
  EXPECT_EQ(remainder, 1u);
}

// ---- Dates ----

class PDFDates : public testing::Test {
 protected:
  // 2024-03-05 14:07:09
  static constexpr double kNow = 45356.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0;
  // Resets the clock after each date test so a fixed clock does not leak into other tests.
  void TearDown() override { ZEVResetClock(); }
};

// The offset is in minutes east of UTC. Zero writes "Z". Any other offset writes a sign, then
// hours, an apostrophe, minutes and an apostrophe, so 330 gives +05'30' and -570 gives -09'30'.
TEST_F(PDFDates, ZonePartFollowsTheUtcOffset) {
  const std::pair<int, const char*> cases[] = {
      {60, "D:20240305140709+01'00'"},
      {0, "D:20240305140709Z"},
      {330, "D:20240305140709+05'30'"},
      {-300, "D:20240305140709-05'00'"},
      {-570, "D:20240305140709-09'30'"},
  };
  for (const auto& [offset, expected] : cases) {
    // The fixed clock supplies both the time and the UTC offset that GetPDFDateTime reads.
    ZEVSetFixedClock(kNow, offset);
    EXPECT_EQ(GetPDFDateTime(), expected) << offset;
  }
}

// With true, the given time is taken as UTC and the 120-minute offset is added. 14:07:09 becomes
// 16:07:09, and 23:30 becomes 01:30 on the following day. NaN, or a count of 1e12 days, gives
// empty text.
TEST_F(PDFDates, MakePDFDateTimeShiftsUtcToLocalWhenAsked) {
  ZEVSetFixedClock(kNow, 120);
  EXPECT_EQ(MakePDFDateTime(false, kNow), "D:20240305140709+02'00'");
  EXPECT_EQ(MakePDFDateTime(true, kNow), "D:20240305160709+02'00'");
  EXPECT_EQ(MakePDFDateTime(true, 45356.0 + 23.5 / 24), "D:20240306013000+02'00'");
  EXPECT_EQ(MakePDFDateTime(false, std::nan("")), "");
  EXPECT_EQ(MakePDFDateTime(false, 1e12), "");
}

// Times are day counts with the time of day as the fraction. A day past the largest supported one
// formats as empty text. A time a fraction of a second before midnight rounds up to 000000 and
// carries the day forward as well.
TEST_F(PDFDates, FormatDateTimePatterns) {
  EXPECT_EQ(ZEVFormatDateTime("yyyymmdd", kNow), "20240305");
  EXPECT_EQ(ZEVFormatDateTime("hhmmss", kNow), "140709");
  EXPECT_EQ(ZEVFormatDateTime("yy-m-d h:nn", kNow), "24-3-5 14:07");
  EXPECT_EQ(ZEVFormatDateTime("yyyymmdd", 0), "18991230");
  EXPECT_EQ(ZEVFormatDateTime("yyyymmdd", -693593), "00010101");
  EXPECT_EQ(ZEVFormatDateTime("yyyymmdd", 2958465), "99991231");
  EXPECT_EQ(ZEVFormatDateTime("yyyymmdd", 2958466), "");
  EXPECT_EQ(ZEVFormatDateTime("hhmmss", 45356.999999999), "000000");  // rounds into the next day
  EXPECT_EQ(ZEVFormatDateTime("yyyymmdd", 45356.999999999), "20240306");
}

// ---- Byte strings ----

TEST(ByteStrings, PositionsCopiesAndTrims) {
  // ZEVPos is 1-based and returns 0 for no match or for empty text on either side. ZEVCopy takes a
  // 1-based start: starts below 1 begin at the first byte, a start past the end or a negative
  // count gives empty text, and a huge count is clipped at the end.
  EXPECT_EQ(ZEVPos("lo", "hello"), 4);
  EXPECT_EQ(ZEVPos("", "hello"), 0);
  EXPECT_EQ(ZEVPos("x", ""), 0);
  EXPECT_EQ(ZEVPos("z", "hello"), 0);
  EXPECT_EQ(ZEVCopy("hello", 2, 3), "ell");
  EXPECT_EQ(ZEVCopy("hello", 0, 2), "he");
  EXPECT_EQ(ZEVCopy("hello", -5, 2), "he");
  EXPECT_EQ(ZEVCopy("hello", 6, 2), "");
  EXPECT_EQ(ZEVCopy("hello", 2, -1), "");
  EXPECT_EQ(ZEVCopy("hello", 4, std::numeric_limits<int64_t>::max()), "lo");
  // Control bytes and NUL are trimmed from both ends, but 0x7F is kept.
  EXPECT_EQ(ZEVTrim(std::string("\t\x01 ab c\r\n\0", 11)), "ab c");
  EXPECT_EQ(ZEVTrim(" \x7f "), "\x7f");
  EXPECT_TRUE(ZEVStartsWith("abc", ""));
  EXPECT_TRUE(ZEVStartsWith("abc", "ab"));
  EXPECT_FALSE(ZEVStartsWith("ab", "abc"));
  EXPECT_TRUE(ZEVEndsWith("abc", "bc"));
  EXPECT_FALSE(ZEVEndsWith("abc", "Bc"));
  EXPECT_FALSE(ZEVEndsWith("c", "bc"));
}

TEST(ByteStrings, ReplacementNeverSearchesInsertedText) {
  // The original text is scanned left to right, so inserted text is not searched again. "aa" in
  // "aaa" is replaced once, without overlap, giving "ba". An empty pattern changes nothing.
  // SearchAndReplace matches case exactly.
  EXPECT_EQ(ZEVStringReplace("a  b", " ", "", 1), "ab");
  EXPECT_EQ(ZEVStringReplace("aa", "a", "aa", 1), "aaaa");
  EXPECT_EQ(ZEVStringReplace("abc", "", "x", 1), "abc");
  EXPECT_EQ(ZEVStringReplace("aaa", "aa", "b", 0), "ba");  // flags ignored: all, non-overlapping
  EXPECT_EQ(SearchAndReplace("ABab", "a", "x"), "ABxb");
}

TEST(ByteStrings, CaseChangeGoesThroughTheCodePage) {
  // Case mapping goes through a single-byte code page. 0xE9 survives lower-casing and widens to
  // U+00E9. 0x80 widens to U+0080, but upper-casing 0x80 gives '?'. On the way back, U+20AC
  // becomes 0x80, and a character with no byte becomes '?'.
  EXPECT_EQ(ZEVUpperCase("abc xyz 09"), "ABC XYZ 09");
  EXPECT_EQ(ZEVLowerCase("ABC\xe9"), "abc\xe9");
  EXPECT_EQ(ZEVUpperCase("\x80\x81\xff"), "?\x81\xff");
  EXPECT_EQ(ZEVAnsiToNative("\xe9\x80"), u"\u00e9\u0080");
  EXPECT_EQ(ZEVWideStringToAnsiString(u"\u20ac\u00e9\u4e00"), "\x80\xe9?");
}

struct TokCase {
  std::string text;
  int n;
  std::string expected;
};

// Tokens are counted from 1, and an empty field between two separators is a token. A separator in
// the first byte belongs to the first token (",a,b" #1 is ",a"). A NUL ends the text. An n below 1
// or past the count gives empty text.
TEST(Tokens, FirstByteIsNeverASeparator) {
  const TokCase cases[] = {
      {"a,,b", 2, ""}, {"a,,b", 3, "b"}, {"a,b", 3, ""}, {",a,b", 1, ",a"}, {",a,b", 2, "b"},
      {"a,b", 2, "b"}, {"a,b", 0, ""},   {"", 1, ""},    {"a,b", -1, ""},  {std::string("a\0,b", 4), 2, ""},
      {std::string("ab\0c,d", 6), 1, "ab"}, {"a,b,", 3, ""}, {"abc", 1, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " #" << c.n);
    EXPECT_EQ(GetTok(c.text, ',', c.n), c.expected);
    // Each byte is widened to a char16_t, so the same table checks the UTF-16 form.
    std::u16string wide(c.text.begin(), c.text.end());
    EXPECT_EQ(GetWideTok(wide, u',', c.n), std::u16string(c.expected.begin(), c.expected.end()));
  }
  // The count is the number of separators plus one, so empty text has one token.
  EXPECT_EQ(GetTokCount("a,,b", ','), 3);
  EXPECT_EQ(GetTokCount("", ','), 1);
  EXPECT_EQ(GetTokCount(",", ','), 2);
  EXPECT_EQ(GetWideTokCount(u"a;b", u';'), 2);
}

// ---- Texts ----

TEST(Texts, TrimReplacePositionAndInsert) {
  // Only spaces are trimmed from wide strings; tabs stay in place.
  EXPECT_EQ(ZEVWideStringTrim(u"  a b  "), u"a b");
  EXPECT_EQ(ZEVWideStringTrim(u"\ta\t"), u"\ta\t");
  EXPECT_EQ(ZEVWideStringTrim(u"   "), u"");
  // Without rfReplaceAll only the first match is replaced. Without rfIgnoreCase "HELLO" matches
  // nothing. Case folding covers Latin-1 letters such as U+00C9 and U+00E9.
  EXPECT_EQ(ZEVWideStringReplace(u"Hello hello", u"HELLO", u"X", rfReplaceAll | rfIgnoreCase), u"X X");
  EXPECT_EQ(ZEVWideStringReplace(u"Hello hello", u"HELLO", u"X", rfIgnoreCase), u"X hello");
  EXPECT_EQ(ZEVWideStringReplace(u"Hello hello", u"HELLO", u"X", rfReplaceAll), u"Hello hello");
  EXPECT_EQ(ZEVWideStringReplace(u"aa", u"a", u"aa", rfReplaceAll), u"aaaa");
  EXPECT_EQ(ZEVWideStringReplace(u"\u00e9t\u00c9", u"\u00c9", u"e", rfReplaceAll | rfIgnoreCase), u"ete");
  // Positions are 1-based. An empty needle returns length+1, which is 4 for "abc".
  EXPECT_EQ(ZEVWideStringPos(u"", u"abc"), 4);
  EXPECT_EQ(ZEVWideStringPos(u"bc", u"abc"), 2);
  EXPECT_EQ(ZEVWideStringPos(u"x", u"abc"), 0);
  std::u16string w = u"abc";
  // Inserting at 1-based index 2 puts the text before the second character. Indices past the end
  // append, and indices below 1 prepend.
  ZEVWideStringInsert(u"XY", w, 2);
  EXPECT_EQ(w, u"aXYbc");
  ZEVWideStringInsert(u"!", w, 99);
  EXPECT_EQ(w, u"aXYbc!");
  ZEVWideStringInsert(u"<", w, -3);
  EXPECT_EQ(w, u"<aXYbc!");
}

TEST(Texts, UpperCaseKeepsTheLength) {
  // Each character maps to exactly one upper-case character. Final sigma becomes capital sigma,
  // dotless i becomes I, y with diaeresis becomes U+0178, and CJK stays as it is.
  EXPECT_EQ(ZEVWideUpperCase(u"abc\u00e9\u00ff\u0101\u013a\u0131\u03c2\u03b1\u0430\u0451\u4e00"),
            u"ABC\u00c9\u0178\u0100\u0139I\u03a3\u0391\u0410\u0401\u4e00");
}

// ---- Files ----

class Files : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps parallel runs of the test binary from sharing a directory.
    dir_ = std::filesystem::path(testing::TempDir()) / ("zev_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::u16string Name(const std::u16string& leaf) const {
    // The library takes UTF-16 names, so the UTF-8 path from std::filesystem is decoded first.
    return ZEVUTF8Decode(dir_.string()) + u"/" + leaf;
  }
  std::filesystem::path dir_;
};

TEST_F(Files, CreateProbeOpenAndDelete) {
  // The non-ASCII letters check the conversion from UTF-16 to the file system name.
  const std::u16string name = Name(u"t\u00ebst\u20ac.bin");
  EXPECT_FALSE(ZEVFileExists(name));
  EXPECT_FALSE(ZEVCanCreateFileStream(name, fmOpenRead | fmShareDenyWrite));
  EXPECT_THROW(ZEVCreateFileStream(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
  {
    // The block closes the stream before the file is probed again.
    auto out = ZEVCreateFileStream(name, fmCreate);
    out->WriteString("hello");
  }
  EXPECT_TRUE(ZEVFileExists(name));
  EXPECT_TRUE(WideFileExists(name));
  EXPECT_FALSE(ZEVDirectoryExists(name));
  EXPECT_TRUE(ZEVDirectoryExists(ZEVUTF8Decode(dir_.string())));
  EXPECT_FALSE(ZEVFileExists(ZEVUTF8Decode(dir_.string())));
  // Raw mode 32 opens the file for reading, as the reads in the next block show. 3 and
  // fmShareDenyNone on its own are refused.
  EXPECT_TRUE(ZEVCanCreateFileStream(name, 32));
  EXPECT_FALSE(ZEVCanCreateFileStream(name, 3));
  EXPECT_FALSE(ZEVCanCreateFileStream(name, fmShareDenyNone));
  {
    auto in = ZEVCreateFileStream(name, 32);
    EXPECT_EQ(in->GetSize(), 5);
    EXPECT_EQ(in->ReadString(100), "hello");
    // A reader that denies writing keeps out anyone asking for the file alone.
    EXPECT_FALSE(ZEVCanCreateFileStream(name, fmOpenRead | fmShareExclusive));
    EXPECT_TRUE(ZEVCanCreateFileStream(name, fmOpenRead | fmShareDenyWrite));
  }
  // Once the reader is closed, the exclusive open is allowed again. Deleting reports false once
  // the file is gone.
  EXPECT_TRUE(ZEVCanCreateFileStream(name, fmOpenRead | fmShareExclusive));
  EXPECT_TRUE(ZEVDeleteFile(name));
  EXPECT_FALSE(ZEVDeleteFile(name));
  // A missing parent directory raises EFCreateError rather than EFOpenError.
  EXPECT_THROW(ZEVCreateFileStream(Name(u"no/such/dir/x"), fmCreate), EFCreateError);
}

TEST(FileNames, PartsAndExtensions) {
  // Both backslash and the drive colon end a directory part, so a dot before the last separator is
  // not an extension. ZEVExpandFileName resolves against the current directory, folds "." and
  // "..", and gives empty text for a 2001-character path.
  EXPECT_EQ(ZEVExtractFileExt(u"C:\\dir\\file.tar.gz"), u".gz");
  EXPECT_EQ(ZEVExtractFileExt(u"name"), u"");
  EXPECT_EQ(ZEVExtractFileExt(u"dir.d\\name"), u"");
  EXPECT_EQ(ZEVExtractFileName(u"C:\\a\\b.txt"), u"b.txt");
  EXPECT_EQ(ZEVExtractFileName(u"C:b.txt"), u"b.txt");
  EXPECT_EQ(ZEVExtractFileName(u""), u"");
  EXPECT_EQ(ZEVChangeFileExt(u"a.txt", u".pdf"), u"a.pdf");
  EXPECT_EQ(ZEVChangeFileExt(u"a", u".pdf"), u"a.pdf");
  EXPECT_EQ(ZEVGetTempFolder(), u"/tmp/");
  const std::u16string cwd = ZEVUTF8Decode(std::filesystem::current_path().string());
  EXPECT_EQ(ZEVExpandFileName(u"x/../y.pdf"), cwd + u"/y.pdf");
  EXPECT_EQ(ZEVExpandFileName(u"/a/./b"), u"/a/b");
  EXPECT_EQ(ZEVExpandFileName(u"/" + std::u16string(2000, u'a')), u"");
}

// ---- Other ----

TEST(ZEVRandomID, EightLowerCaseHexDigitsFixedBySeedAndClock) {
  // A fixed clock and seed make the ID sequence repeat: reseeding with 1234 gives the first ID
  // again, and the next call gives a different one. The live clock and a fresh seed are restored
  // at the end.
  ZEVSetFixedClock(45356.5, 0);
  ZEVRandSeed(1234);
  const std::string first = ZEVRandomID();
  const std::string second = ZEVRandomID();
  ZEVRandSeed(1234);
  EXPECT_EQ(ZEVRandomID(), first);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 8u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  ZEVResetClock();
  ZEVRandomize();
}

TEST(Ole32CoCreateGuid, VersionFourLayout) {
  uint8_t guid[16];
  EXPECT_EQ(Ole32CoCreateGuid(guid), 0);
  // In the standard UUID layout, a high nibble of 4 in byte 6 marks version 4 and top bits 10 in
  // byte 8 mark the variant.
  EXPECT_EQ(guid[6] >> 4, 4);
  EXPECT_EQ(guid[8] >> 6, 2);
}

struct PageRangeCase {
  const char* text;
  bool failOnOutOfRange, failOnBadChar, failOnDuplicate, keepDuplicates, sortPages;
  TVerorEDAPageList expected;
};

// Pages are limited to 1..10. Reversed ranges run downward unless sortPages is set. Duplicates are
// dropped, kept with keepDuplicates, or fail the parse with failOnDuplicate. Out-of-range pages
// are clipped unless failOnOutOfRange is set. Malformed items are skipped unless failOnBadChar is
// set. Any failure leaves the list empty.
TEST(ZEVParsePageRangeList, RangesFlagsAndOrder) {
  const PageRangeCase cases[] = {
      {"1-3, 7, x", false, false, false, false, false, {1, 2, 3, 7}},
      {"1-3, 7, x", false, true, false, false, false, {}},
      {"5-3", false, false, false, false, false, {5, 4, 3}},
      {"5-3", false, false, false, false, true, {3, 4, 5}},
      {"3,3", false, false, false, false, false, {3}},
      {"3,3", false, false, false, true, false, {3, 3}},
      {"3,3", false, false, true, false, false, {}},
      {"9-12", false, false, false, false, false, {9, 10}},
      {"9-12", true, false, false, false, false, {}},
      {"5-,-5,1-2-3,,2", false, false, false, false, false, {2}},
      {"", false, false, false, false, false, {}},
      {"1-2147483647", false, false, false, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"2147483647-0", false, false, false, false, false, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"99999999999", false, false, false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The list starts as {42}, so each row proves that the call replaces the old contents instead
    // of appending to them.
    TVerorEDAPageList pages = {42};
    ZEVParsePageRangeList(c.text, 1, 10, c.failOnOutOfRange, c.failOnBadChar, c.failOnDuplicate,
                          c.keepDuplicates, c.sortPages, pages);
    EXPECT_EQ(pages, c.expected);
  }
}

TEST(ZEVStreamInsert, MovesTheTailInChunksAndAdjustsThePosition) {
  // Bytes from the insertion point onward move right. The position moves only when the insertion
  // point is before it: position 1 with an insert at 2 stays 1, and position 4 with an insert at 0
  // becomes 5. An empty insert changes nothing.
  TZEVMemoryStream small(std::string("abcdef"));
  small.SetPosition(1);
  ZEVStreamInsert(small, "XY", 2);
  EXPECT_EQ(small.DataString(), "abXYcdef");
  EXPECT_EQ(small.GetPosition(), 1);
  small.SetPosition(4);
  ZEVStreamInsert(small, "!", 0);
  EXPECT_EQ(small.DataString(), "!abXYcdef");
  EXPECT_EQ(small.GetPosition(), 5);
  ZEVStreamInsert(small, "", 0);
  EXPECT_EQ(small.DataString(), "!abXYcdef");

  std::mt19937 random(7);
  // A 200000-byte random stream checks that the moved tail lands intact, byte for byte.
  std::string big(200000, '\0');
  for (char& c : big) c = static_cast<char>(random());
  TZEVMemoryStream stream(big);
  ZEVStreamInsert(stream, "INSERTED", 10);
  EXPECT_EQ(stream.DataString(), big.substr(0, 10) + "INSERTED" + big.substr(10));
}

// ---- Matrices ----

TEST(Matrices, CombineAppliesTheFirstMatrixFirstAndMayAlias) {
  // The fields are the six PDF matrix entries a b c d e f. Scale then shift maps (1,1) to (2+10,
  // 3+20) = (12,23). Combining into a while a is also an operand gives shift then scale:
  // ((1+10)*2, (1+20)*3) = (22,63). The rotation takes (1,0) to (0,1).
  const TPDFXForm scale{2, 0, 0, 3, 0, 0};
  const TPDFXForm shift{1, 0, 0, 1, 10, 20};
  TPDFXForm r;
  CombinePDFXForm(r, scale, shift);
  TPDFDoublePoint q;
  DoPDFXForm(r, {1, 1}, q);
  EXPECT_EQ(q.X, 12);
  EXPECT_EQ(q.Y, 23);
  TPDFXForm a = shift;
  CombinePDFXForm(a, a, scale);  // result written over an operand
  DoPDFXForm(a, {1, 1}, q);
  EXPECT_EQ(q.X, 22);
  EXPECT_EQ(q.Y, 63);
  const TPDFXForm rotate{0, 1, -1, 0, 0, 0};
  DoPDFXForm(rotate, {1, 0}, q);
  EXPECT_EQ(q.X, 0);
  EXPECT_EQ(q.Y, 1);
}

}  // namespace
}  // namespace pdfengine
