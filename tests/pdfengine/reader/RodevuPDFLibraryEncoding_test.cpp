#include "pdfengine/reader/RodevuPDFLibraryEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pdfengine {
namespace {

using namespace std::string_literals;

struct DecodeCase {
  std::string bytes;
  std::u16string text;
};

TEST(ZEVDecodeTextString, MarksSurrogatesAndPDFDocEncoding) {
  const std::vector<DecodeCase> cases = {
      {"\xFE\xFF\x00\x41"s, u"A"},
      {"\xFE\xFF"s, u""},
      {"\xFE\xFF\xFE\xFF\x00\x41"s, u"A"},             // repeated marks dropped
      {"\xFE\xFF\xD8\x00\x00\x41"s, u"\xFFFD"},         // lone high surrogate eats the A
      {"\xFE\xFF\x00\x41\x20"s, u"A\x2000"},            // odd last byte is a high byte
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, u"\xD83D\xDE00"},   // a pair stays a pair
      {"\xFE\xFF\xDE\x00"s, u"\xFFFD"},                 // lone low surrogate
      {"\xFE\xFF\xFF\xFE\x00\x00"s, std::u16string(u"\xFFFD") + u'\0'},  // noncharacter; U+0000 stays
      {"\xFE\xFF\xFD\xD0"s, u"\xFFFD"},
      {"\xFF\xFE\x41\x00"s, u"A"},
      {"\xFF\xFE\x41"s, u""},
      {"\xFF\xFE\xFF\xFF"s, u"\xFFFF"},  // the little-endian form is not checked
      {"\x80"s, u"\x2022"},
      {"\xA0"s, u"\x20AC"},
      {"\x16"s, u"\x0017"},
      {"\x18\x1F\x7F\x9F\xAD\xAE"s, u"\x02D8\x02DC\xFFFD\xFFFD\xFFFD\x00AE"},
      {"\xFE"s, u"\x00FE"},  // one byte is never a mark
      {""s, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(ZEVDecodeTextString(c.bytes), c.text);
  }
}

TEST(ZEVEncodeTextString, PDFDocEncodingWhenPossibleElseUTF16BE) {
  EXPECT_EQ(ZEVEncodeTextString(u"A\x00E9", false), "A\xE9"s);
  EXPECT_EQ(ZEVEncodeTextString(u"\x20AC", false), "\xA0"s);
  EXPECT_EQ(ZEVEncodeTextString(u"\x0141", false), "\x95"s);
  EXPECT_EQ(ZEVEncodeTextString(u"\x0416", false), "\xFE\xFF\x04\x16"s);
  EXPECT_EQ(ZEVEncodeTextString(u"\x0016", false), "\xFE\xFF\x00\x16"s);
  EXPECT_EQ(ZEVEncodeTextString(u"", false), "");
  EXPECT_EQ(ZEVEncodeTextString(u"A", true), "\xFE\xFF\x00\x41"s);
  EXPECT_EQ(ZEVEncodeTextString(u"\xD83D\xDE00", false), "\xFE\xFF\xD8\x3D\xDE\x00"s);
  EXPECT_EQ(ZEVEncodeTextString(u"\xDC00" u"A", false), "\xFE\xFF\xFF\xFD\x00\x41"s);
}

TEST(ValidPDFDocWideChar, ReverseOfTheTable) {
  EXPECT_EQ(ValidPDFDocWideChar(u'A'), 0x41);
  EXPECT_EQ(ValidPDFDocWideChar(0xFFFD), 0x7F);
  EXPECT_EQ(ValidPDFDocWideChar(0x0017), 0x17);
  EXPECT_EQ(ValidPDFDocWideChar(0x0016), -1);
  EXPECT_EQ(ValidPDFDocWideChar(0x2022), 0x80);
  EXPECT_EQ(ValidPDFDocWideChar(0x0416), -1);
  // Every byte that maps to a unit of its own decodes and encodes back unchanged.
  for (int c = 0; c < 256; ++c) {
    const std::string byte(1, static_cast<char>(c));
    const std::u16string text = ZEVDecodeTextString(byte);
    if (text[0] == 0xFFFD || c == 0x16) continue;
    EXPECT_EQ(ZEVEncodeTextString(text, false), byte) << c;
  }
}

}  // namespace
}  // namespace pdfengine
