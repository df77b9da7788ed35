/*
 * Checks the code-page text layer against fixed bytes and texts. Encoding writes "?" for any
 * character a code page cannot hold and can put a byte-order mark in front. Decoding either fails
 * strictly or writes U+FFFD in place of what it cannot read. Reading a whole file chooses its
 * encoding by mark first, then UTF-8, then a fallback code page. Raw file bytes must survive a
 * write and read back unchanged.
 */
#include "rtl/TextEncoding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TextEncoding, EncodesEachCodePageAndMarksWhatItCannotHold) {
  struct Case {
    int codePage;
    std::u16string text;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {1252, u"Caf\u00E9 \u20AC \u0141", "Caf\xE9 \x80 ?"},
      {1250, u"\u0141\u00F3d\u017A \u00E9", "\xA3\xF3" "d\x9F \xE9"},
      {1255, u"\u05E9\u05DC\u05D5\u05DD \u00E9", "\xF9\xEC\xE5\xED ?"},
      {932, u"\u65E5\u672C A \u00E9", "\x93\xFA\x96\x7B A ?"},
      // A character outside the basic plane is one "?", not two.
      {1252, u"a\U0001F600b", "a?b"},
      {rtl::cpUtf8, u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
      // Half a pair is written as U+FFFD, as every UTF-8 writer of the program does.
      {rtl::cpUtf8, std::u16string(u"x") + char16_t(0xD800) + u"y", "x\xEF\xBF\xBDy"},
      {99999, u"ab\u00E9", "ab?"},  // no such code page: ASCII survives
  };
  for (const Case& c : cases) {
    // The code page is put into any failure message, so a failing row of the table can be found.
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(rtl::EncodeText(c.text, c.codePage), c.bytes);
  }
  EXPECT_EQ(rtl::EncodeText(u"a", rtl::cpUtf8, true), "\xEF\xBB\xBF" "a");
  // The length 4 is given because UTF-16LE "a" ends in a zero byte, which a plain literal would
  // cut off.
  EXPECT_EQ(rtl::EncodeText(u"a", rtl::cpUtf16LE, true), std::string("\xFF\xFE" "a\0", 4));
}

TEST(TextEncoding, DecodesStrictlyOrWithReplacements) {
  std::u16string out;
  EXPECT_TRUE(rtl::TryDecodeText("\x93\xFA\x96\x7B", 932, out));
  EXPECT_EQ(out, u"\u65E5\u672C");
  EXPECT_TRUE(rtl::TryDecodeText("\xF0\x9F\x98\x80", rtl::cpUtf8, out));
  EXPECT_EQ(out, u"\U0001F600");
  // Overlong forms, encoded surrogates and cut sequences are no UTF-8.
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "ab\xE2\x82", "\xFF"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(rtl::TryDecodeText(bad, rtl::cpUtf8, out));
  }
  // Where TryDecodeText only returns false, DecodeText goes on and writes U+FFFD for the byte it
  // cannot read.
  EXPECT_EQ(rtl::DecodeText("a\xFF" "b", rtl::cpUtf8), u"a\uFFFDb");
  EXPECT_FALSE(rtl::TryDecodeText("\x81", 1252, out));  // unassigned in 1252
  EXPECT_EQ(rtl::DecodeText("a\x81" "b", 1252), u"a\uFFFDb");
  EXPECT_EQ(rtl::DecodeText("\x93", 932), u"\uFFFD");  // the first half of a pair alone
}

TEST(TextEncoding, ReadsFilesByMarkThenUtf8ThenTheFallback) {
  struct Case {
    std::string bytes;
    std::u16string text;
    int codePage;
    bool bom, fellBack;
  };
  // Only bytes that are no valid UTF-8 fall back to 1252, and then FellBack is set. Empty input
  // counts as UTF-8 without a mark.
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF" "caf\xC3\xA9", u"caf\u00E9", rtl::cpUtf8, true, false},
      {std::string("\xFF\xFE" "a\0", 4), u"a", rtl::cpUtf16LE, true, false},
      {std::string("\xFE\xFF\0a", 4), u"a", rtl::cpUtf16BE, true, false},
      {"caf\xC3\xA9", u"caf\u00E9", rtl::cpUtf8, false, false},
      {"caf\xE9", u"caf\u00E9", 1252, false, true},
      {"", u"", rtl::cpUtf8, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const rtl::TDecodedText d = rtl::DecodeTextAuto(c.bytes);
    EXPECT_EQ(d.Text, c.text);
    EXPECT_EQ(d.CodePage, c.codePage);
    EXPECT_EQ(d.HadBom, c.bom);
    EXPECT_EQ(d.FellBack, c.fellBack);
  }
}

TEST(TextEncoding, FilesRoundTripAndMissingFilesFail) {
  const std::string path = testing::TempDir() + "stavrene_text_encoding.bin";
  const std::string bytes("a\0b\xFF", 4);
  ASSERT_TRUE(rtl::WriteFileBytes(path, bytes));
  std::string back;
  ASSERT_TRUE(rtl::ReadFileBytes(path, back));
  EXPECT_EQ(back, bytes);
  std::remove(path.c_str());
  // Once the file is removed, reading it again fails.
  EXPECT_FALSE(rtl::ReadFileBytes(path, back));
  // Writing into a folder that does not exist fails instead of creating it.
  EXPECT_FALSE(rtl::WriteFileBytes("/nonexistent-folder/x", "a"));
}

}  // namespace
