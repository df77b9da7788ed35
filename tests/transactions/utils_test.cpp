/*
 * Tests the small text, hash, comparison and logging helpers, each against fixed inputs and
 * expected outputs.
 */
#include "transactions/utils_cmd.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "transactions/ParserCommons.h"
#include "transactions/applog.h"

namespace {

TEST(FixSpace, ReplacesOnlyTheNoBreakSpace) {
  EXPECT_EQ(FixSpace(u"12\u00A0345,00"), u"12 345,00");
  // U+C2A0 is a Hangul syllable, not a space: it must survive.
  EXPECT_EQ(FixSpace(u"\uC2A0\u00A0\uC2A0"), u"\uC2A0 \uC2A0");
  // The figure space and the narrow no-break space are left as they are.
  EXPECT_EQ(FixSpace(u"\u2007\u202F"), u"\u2007\u202F");
  EXPECT_EQ(FixSpace(u""), u"");
}

// The 32-bit hash comes back as unsigned decimal text, so a value with the top bit set stays
// positive.
TEST(FNV1aHash, PublishedVectorsAsUnsignedDecimal) {
  struct Case {
    std::u16string text;
    std::u16string hash;
  };
  const std::vector<Case> cases = {
      {u"", u"2166136261"},        // the offset basis
      {u"a", u"3826002220"},       // 0xe40c292c
      {u"foobar", u"3214735720"},  // 0xbf9cf968: top bit set, still no sign
      {u"\u00E9", u"513665217"},  // hashed as UTF-8 (C3 A9)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text));
    EXPECT_EQ(FNV1aHash(c.text), c.hash);
  }
  // A 32-bit unsigned value has at most 10 decimal digits, however long the input is.
  EXPECT_EQ(FNV1aHash(std::u16string(10000, u'z')).size() <= 10, true);
}

TEST(SmallHelpers, BetweenMaxIifJoin) {
  // between includes both ends of the range.
  EXPECT_TRUE(between(5, 5, 5));
  EXPECT_FALSE(between(6, 5, 5));
  EXPECT_TRUE(between(-3, -5, 0));
  EXPECT_EQ(mymaxint(-2, -7), -2);
  EXPECT_EQ(iif(true, u"a", u"b"), u"a");
  EXPECT_EQ(iif(false, u"a", u"b"), u"b");
  EXPECT_EQ(join(u", ", rtl::TStringList{u"A", u"B"}), u"A, B");
  EXPECT_EQ(join(u", ", rtl::TStringList{}), u"");
  EXPECT_EQ(join(u"|", rtl::TStringList{u"a", u"b"},
                 [](const std::u16string& s) { return rtl::UpperCase(s); }),
            u"A|B");
}

TEST(CleanupText, BulletsAndLeftQuote) {
  // The middle dot and the bullet become hyphens, and the left single quote becomes an apostrophe.
  EXPECT_EQ(CleanupText(u"a\u00B7b\u2022c\u2018d"), u"a-b-c'd");
  EXPECT_EQ(CleanupText(u"plain"), u"plain");
}

TEST(Log, WritesOnlyWhenATargetIsAttached) {
  // The fixed clock makes the time prefix of each log line predictable.
  rtl::TFixedClockGuard clock({44196 + rtl::EncodeTime(9, 8, 7, 0), 0, 0});
  // Nothing is stored while no target is attached.
  applog::log(u"dropped");
  rtl::TStringList lines;
  applog::SetLogTarget(&lines);
  applog::log(u"hello");
  applog::log(42);
  applog::SetLogTarget(nullptr);
  applog::log(u"dropped too");
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], u"09:08:07:hello");
  // Text lines get a time prefix with colons; the number is written bare.
  EXPECT_EQ(lines[1], u"42");
}

}  // namespace
