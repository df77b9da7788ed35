/*
 * Checks the UTF-16 string helpers. UTF-8 conversion replaces malformed input with U+FFFD. Pos,
 * PosEx, Copy, Delete and Insert are 1-based and clamp or ignore out-of-range positions. Trim
 * removes blanks and control characters. Case mapping never changes length, and CompareText and
 * SameText agree with comparing UpperCase forms. StringReplace and ReplaceIn take flags. A last
 * test runs long mixed texts through these calls to check they stay in bounds.
 */
#include "rtl/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rtl;

namespace {

TEST(Utf8, ConvertsBothWaysAndReplacesMalformedInput) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
    bool roundTrips;
  };
  // Each malformed byte gives its own U+FFFD: two for the overlong pair, three for the encoded
  // surrogate and two for the cut-short sequence. That is why these cases do not round-trip.
  const std::vector<Case> cases = {
      {"", u"", true},
      {"Plain ASCII 123", u"Plain ASCII 123", true},
      {"Caf\xC3\xA9 \xE2\x82\xAC" "5", u"Caf\u00E9 \u20AC5", true},
      {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true},  // outside the BMP: a surrogate pair
      {"a\xFF" "b", u"a\uFFFDb", false},          // a byte that starts nothing
      {"\xC0\xAF", u"\uFFFD\uFFFD", false},       // overlong encoding of "/"
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},  // an encoded surrogate
      {"\xE2\x82", u"\uFFFD\uFFFD", false},       // cut short at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
    if (c.roundTrips) {
      EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    }
  }
  // An unpaired surrogate cannot be written as UTF-8.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(Positions, OneBasedAndClampedLikeStatementCodeExpects) {
  // Pos answers 0 when the text is not found. PosEx treats a start below 1 as 1 and answers 0 for
  // a start past the end.
  EXPECT_EQ(Pos(u"b", u"abcb"), 2);
  EXPECT_EQ(Pos(u"x", u"abc"), 0);
  EXPECT_EQ(Pos(u"", u"abc"), 0);  // an empty needle is never found
  EXPECT_EQ(Pos(u"abcd", u"abc"), 0);
  EXPECT_EQ(PosEx(u"b", u"abcb", 3), 4);
  EXPECT_EQ(PosEx(u"b", u"abcb", -5), 2);
  EXPECT_EQ(PosEx(u"b", u"abcb", 99), 0);
  EXPECT_EQ(LastPos(u'b', u"abcb"), 4);

  struct CopyCase {
    int index, count;
    std::u16string expected;
  };
  // Copy moves an index below 1 up to 1, so 0 and -7 both give "ab". It trims a count that runs
  // past the end, and it gives empty for a start past the end or a count of zero or less. The last
  // case checks that index plus count does not overflow.
  for (const auto& c : std::vector<CopyCase>{{1, 2, u"ab"},
                                             {0, 2, u"ab"},
                                             {-7, 2, u"ab"},
                                             {3, 99, u"cde"},
                                             {5, 1, u"e"},
                                             {6, 1, u""},
                                             {2, 0, u""},
                                             {2, -3, u""},
                                             {2147483647, 2147483647, u""}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Copy(u"abcde", c.index, c.count), c.expected);
  }
  EXPECT_EQ(CopyFrom(u"abcde", 4), u"de");
  EXPECT_EQ(CopyFrom(u"abcde", 0), u"abcde");
  EXPECT_EQ(CopyFrom(u"abcde", 9), u"");

  struct EditCase {
    int index, count;
    std::u16string afterDelete;
  };
  // Unlike Copy, Delete does nothing for an index outside 1 to length, so {0, 2} leaves the text
  // whole.
  for (const auto& c : std::vector<EditCase>{{2, 2, u"ade"},
                                             {0, 2, u"abcde"},  // outside: nothing
                                             {6, 1, u"abcde"},
                                             {4, 99, u"abc"},
                                             {1, -1, u"abcde"}}) {
    SCOPED_TRACE(c.index);
    std::u16string s = u"abcde";
    Delete(s, c.index, c.count);
    EXPECT_EQ(s, c.afterDelete);
  }
  // Insert clamps: -3 inserts at the front, while 4 (length + 1) and 99 append.
  for (const auto& [index, expected] : std::vector<std::pair<int, std::u16string>>{
           {1, u"XYabc"}, {2, u"aXYbc"}, {4, u"abcXY"}, {-3, u"XYabc"}, {99, u"abcXY"}}) {
    SCOPED_TRACE(index);
    std::u16string s = u"abc";
    Insert(u"XY", s, index);
    EXPECT_EQ(s, expected);
  }
}

TEST(Trim, StripsBlanksAndControlCharactersOnly) {
  // Everything up to the blank, control characters included, is stripped from both ends.
  EXPECT_EQ(Trim(u" \t\r\n a b \x01\x1F "), u"a b");
  EXPECT_EQ(Trim(u"\u00A0a\u00A0"), u"\u00A0a\u00A0");  // no-break space is text
  EXPECT_EQ(TrimLeft(u"  a  "), u"a  ");
  EXPECT_EQ(TrimRight(u"  a  "), u"  a");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(Trim(u""), u"");
}

TEST(CaseMapping, KeepsLengthAndMapsBeyondAscii) {
  struct Case {
    std::u16string in, upper, lower;
  };
  // The upper column is mapped from in, and the lower column from upper. So final sigma comes back
  // as σ, Ž lowers to ž, ß and ÿ have no one-unit capital change or leave Latin-1, a surrogate
  // pair maps as a pair, and a lone surrogate passes through while the letter after it still maps.
  const std::vector<Case> cases = {
      {u"abc XYZ 09", u"ABC XYZ 09", u"abc xyz 09"},
      {u"d\u00E9cembre", u"D\u00C9CEMBRE", u"d\u00E9cembre"},
      {u"mar\u00E7o", u"MAR\u00C7O", u"mar\u00E7o"},
      {u"\u00DF", u"\u00DF", u"\u00DF"},           // sharp s has no one-unit capital
      {u"\u00FF", u"\u0178", u"\u00FF"},           // y diaeresis leaves Latin-1
      {u"\u03C2\u03C3", u"\u03A3\u03A3", u"\u03C3\u03C3"},  // final sigma
      {u"\u0444\u0451", u"\u0424\u0401", u"\u0444\u0451"},
      {u"f\u017Dvr", u"F\u017DVR", u"f\u017Evr"},
      {u"\u65E5", u"\u65E5", u"\u65E5"},
      {u"\U00010428", u"\U00010400", u"\U00010428"},  // Deseret: a pair stays a pair
      {std::u16string(1, char16_t(0xD800)) + u"a", std::u16string(1, char16_t(0xD800)) + u"A",
       std::u16string(1, char16_t(0xD800)) + u"a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.in));
    EXPECT_EQ(UpperCase(c.in), c.upper);
    EXPECT_EQ(LowerCase(c.upper), c.lower);
    EXPECT_EQ(UpperCase(c.in).size(), c.in.size());
  }
  // The Ascii variants touch only a to z and A to Z.
  EXPECT_EQ(AsciiUpperCase(u"d\u00E9c"), u"D\u00E9C");
  EXPECT_EQ(AsciiLowerCase(u"D\u00C9C"), u"d\u00C9c");
  EXPECT_TRUE(SameText(u"D\u00E9cembre", u"D\u00C9CEMBRE"));
  EXPECT_FALSE(SameText(u"abc", u"abcd"));
  EXPECT_LT(CompareText(u"apple", u"BANANA"), 0);
}

// CompareText orders texts as their upper-case forms do, unit by unit, whatever mix of
// scripts, surrogate pairs and lone surrogates they hold.
TEST(CaseMapping, CompareTextOrdersAsTheUpperCaseFormsDo) {
  const std::u16string lone = std::u16string(1, char16_t(0xD800));
  // '[', '_' and '`' lie between 'Z' and 'a'. For example, '_' (0x5F) sorts after 'A' (0x41) but
  // before 'a' (0x61), so comparing lower-case forms would order "_" and "a" the other way.
  const std::vector<std::u16string> texts = {
      u"", u"a", u"A", u"ab", u"aB", u"abc", u"b", u"d\u00E9cembre", u"D\u00C9CEMBRE",
      u"\u00DF", u"\u00FF", u"\u0178", u"y", u"\u03C2", u"\u03A3", u"\u0444", u"\u65E5",
      u"\U00010428", u"\U00010400", u"\U00010428x", u"\uFFFD", u"\uE000", lone, lone + u"a",
      lone + u"A", u"a" + lone, std::u16string(1, char16_t(0xDC00)), u"Z", u"[", u"_", u"`", u"{",
  };
  // compare only promises a sign, so both results are reduced to -1, 0 or 1.
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      SCOPED_TRACE(ToUtf8(a) + " / " + ToUtf8(b));
      EXPECT_EQ(sign(CompareText(a, b)), sign(UpperCase(a).compare(UpperCase(b))));
      EXPECT_EQ(SameText(a, b), UpperCase(a) == UpperCase(b));
    }
  }
}

TEST(StringReplace, FirstAllAndIgnoringCase) {
  struct Case {
    std::u16string s, from, to;
    unsigned flags;
    std::u16string expected;
  };
  // The search resumes after each replacement, so "aaa" becomes six a's. In "a  b   c" the three
  // blanks hold one match plus a leftover blank. An empty search text replaces nothing.
  const std::vector<Case> cases = {
      {u"a-b-c", u"-", u"/", rfFirst, u"a/b-c"},
      {u"a-b-c", u"-", u"/", rfReplaceAll, u"a/b/c"},
      {u"aaa", u"a", u"aa", rfReplaceAll, u"aaaaaa"},  // never rescans a replacement
      {u"xMaRs y", u"mars", u"March", rfIgnoreCase, u"xMarch y"},
      {u"MARS mars", u"mars", u"M", rfIgnoreCase | rfReplaceAll, u"M M"},
      {u"D\u00C9C", u"d\u00E9c", u"Dec", rfIgnoreCase, u"Dec"},
      {u"abc", u"", u"x", rfReplaceAll, u"abc"},
      {u"", u"a", u"b", rfReplaceAll, u""},
      {u"a  b   c", u"  ", u" ", rfReplaceAll, u"a b  c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.s));
    EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.expected);
    std::u16string inPlace = c.s;
    // ReplaceIn answers whether a match was found, which here equals whether the text changed.
    EXPECT_EQ(ReplaceIn(inPlace, c.from, c.to, c.flags), c.expected != c.s);
    EXPECT_EQ(inPlace, c.expected);
  }
  std::u16string same = u"abc";
  EXPECT_TRUE(ReplaceIn(same, u"b", u"b"));  // found, though nothing changes
  EXPECT_EQ(RemoveAll(u"1,234,5", u","), u"12345");
  EXPECT_TRUE(StartsStr(u"AB", u"ABC"));
  EXPECT_FALSE(StartsStr(u"ABCD", u"ABC"));
  EXPECT_TRUE(EndsStr(u" DR", u"100 DR"));
  EXPECT_FALSE(EndsStr(u"XDR", u"DR"));
  EXPECT_TRUE(StartsText(u"loan", u"LOAN PAYMENT"));
  EXPECT_TRUE(ContainsText(u"Hello", u"ELL"));
  // An empty needle is never contained.
  EXPECT_FALSE(ContainsStr(u"Hello", u""));
}

TEST(StringsBadInput, LongAndMixedTextsStayInBounds) {
  // The text is 10000 é, a surrogate pair, two single-unit letters, x and a lone low surrogate.
  std::u16string huge(10000, u'\u00E9');
  huge += u"\U0001F600\u0627\u05D0x";
  huge.push_back(char16_t(0xDC00));
  EXPECT_EQ(UpperCase(huge).size(), huge.size());
  EXPECT_EQ(FromUtf8(ToUtf8(huge)).size(), huge.size());
  EXPECT_EQ(Copy(huge, 9999, 5).size(), 5u);
  EXPECT_EQ(StringReplace(huge, u"\u00E9", u"ee", rfReplaceAll).size(), huge.size() + 10000);
  // x comes after 10000 é, the 2-unit pair and 2 letters, so its 1-based position is 10005.
  EXPECT_EQ(Pos(u"x", huge), 10000 + 2 + 2 + 1);
}

}  // namespace
