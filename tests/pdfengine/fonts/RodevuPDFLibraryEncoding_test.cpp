/*
 * Checks the UTF-16 helpers: PDFDoc and Latin-1 conversion each way, splitting UTF-16 into code
 * points, and encoding one code point as a single unit or a surrogate pair.
 */
#include "pdfengine/fonts/RodevuPDFLibraryEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace pdfengine {
namespace {

using namespace std::string_literals;

TEST(UTF16Routines, PDFDocLatin1AndCodePoints) {
  EXPECT_EQ(ZEVEncodePDFDoc(u"A\x20AC\x0416\xFFFD"), "A\xA0?\x7F"s);
  EXPECT_EQ(ZEVEncodePDFDoc(u""), "");
  EXPECT_EQ(ZEVLatin1ToWideString("A~\x7F\xE9"s), u"A~\xFFFD\xFFFD");
  EXPECT_EQ(ZEVWideStringToLatin1(u"A\x00E9\x20AC" u"B"), "A\xE9" "B"s);

  // Pre-filled with 7s to show that the call replaces the list rather than appending to it.
  TZEVCardinalArray codes = {7, 7, 7};
  // The trailing lone high surrogate yields no code.
  ZEVUTF16ToCodeList(u"A\xD83D\xDE00" u"B\xD83D", codes);
  EXPECT_EQ(codes, (TZEVCardinalArray{0x41, 0x1F600, 0x42}));
  // A high surrogate takes whatever unit follows it.
  ZEVUTF16ToCodeList(u"\xDBFF\xDFFF\xDC00", codes);
  EXPECT_EQ(codes, (TZEVCardinalArray{0x10FFFF, 0xDC00}));
  ZEVUTF16ToCodeList(u"", codes);
  EXPECT_TRUE(codes.empty());

  EXPECT_EQ(ZEVEncodeUTF16Code(0x41), u"A");
  EXPECT_EQ(ZEVEncodeUTF16Code(0xFFFF), u"\xFFFF");
  EXPECT_EQ(ZEVEncodeUTF16Code(0x1F600), u"\xD83D\xDE00");
  // The lowest pair: 0x10000 minus 0x10000 is 0, so both halves carry zero bits.
  EXPECT_EQ(ZEVEncodeUTF16Code(0x10000), u"\xD800\xDC00");
  EXPECT_EQ(ZEVEncodeUTF16Code(0x10FFFF), u"\xDBFF\xDFFF");
}

}  // namespace
}  // namespace pdfengine
