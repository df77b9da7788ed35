#include "rtl/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> All(rtl::TLineSource& source) {
  std::vector<std::u16string> lines;
  std::u16string_view line;
  while (source.Next(line)) lines.emplace_back(line);
  return lines;
}

// A file read a line at a time gives the lines its whole text gives as a string list,
// whatever its line ends and encoding.
TEST(TextLines, FileLinesMatchTheWholeTextsLines) {
  const std::string files[] = {
      "",
      "one",
      "one\ntwo\n",
      "one\r\ntwo\rthree\n\nfive",
      "\n\n",
      "\r\n\r\n",
      "caf\xC3\xA9\n\xE2\x82\xAC 5\n",           // UTF-8
      "caf\xE9\r\nna\xEFve\n",                  // not UTF-8: the fallback code page
      "ok\n\xC3\n",                             // a sequence cut by a line end
      "\xEF\xBB\xBFwith mark\nsecond",          // UTF-8 with its mark
      std::string("\xFF\xFEh\0i\0\n\0", 8),     // UTF-16 with its mark
  };
  for (const std::string& bytes : files) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    rtl::TStringList expected;
    const rtl::TDecodedText whole = rtl::DecodeTextAuto(bytes);
    expected.SetText(whole.Text);
    rtl::TDecodedLines lines(bytes);
    EXPECT_EQ(lines.FellBack(), whole.FellBack);
    const std::vector<std::u16string> got = All(lines);
    ASSERT_EQ(static_cast<int>(got.size()), expected.Count());
    for (int i = 0; i < expected.Count(); ++i) EXPECT_EQ(got[static_cast<size_t>(i)], expected[i]);
  }
}

// A reader holds the current line while it looks at the next one: both views stay good.
TEST(TextLines, PeekLeavesTheCurrentLineInPlace) {
  const std::string bytes = "a long first line\nsecond, also longer than a short string\nx";
  rtl::TStringList list;
  list.SetText(rtl::DecodeTextAuto(bytes).Text);
  rtl::TDecodedLines decoded(bytes);
  rtl::TListLines listed(list);
  for (rtl::TLineSource* source : {static_cast<rtl::TLineSource*>(&decoded), static_cast<rtl::TLineSource*>(&listed)}) {
    std::u16string_view current, next, again;
    ASSERT_TRUE(source->Next(current));
    ASSERT_TRUE(source->Peek(next));
    ASSERT_TRUE(source->Peek(again));
    EXPECT_EQ(current, u"a long first line");
    EXPECT_EQ(next, u"second, also longer than a short string");
    EXPECT_EQ(again, next);
    ASSERT_TRUE(source->Next(current));
    EXPECT_EQ(current, u"second, also longer than a short string");
    ASSERT_TRUE(source->Peek(next));
    EXPECT_EQ(current, u"second, also longer than a short string");
    EXPECT_EQ(next, u"x");
    ASSERT_TRUE(source->Next(current));
    EXPECT_FALSE(source->Peek(next));
    EXPECT_FALSE(source->Next(current));
  }
}

}  // namespace
