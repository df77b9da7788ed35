/*
 * Tests the conversions between UTF-8 and UTF-16 and the PDF text helpers built on them. The
 * ZEVUnicodeConvert functions take a source form, a destination form, a mark mode and an error
 * mode. As these tests use them, UTF-16 form 1 is plain units, form 2 the same units byte-swapped,
 * and form 3 UTF-16 without surrogate pairs. Mark mode 0 keeps marks, 1 drops a leading one and 2
 * writes one. Error modes 0 to 3 clear the output, stop, skip or substitute U+FFFD.
 */
#include "pdfengine/reader/RodevuPDFLibraryUnicode.h"

#include <gtest/gtest.h>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;

struct Decode8Case {
  std::string bytes;
  std::u16string replaced;  // ZEVUTF8Decode
  std::u16string ignored;   // ZEVUTF8DecodeIgnore
};

TEST(UTF8Decoding, MalformedSequencesConsumeTheBytesTheRulesSay) {
  // Both decoders drop a leading BOM, while one later in the text stays as U+FEFF. Overlong forms,
  // encoded surrogates, code points past U+10FFFF, truncated sequences, U+FFFD itself and
  // noncharacters are rejected. A sequence cut short by an ASCII byte consumes that byte too: C3
  // 28 gives a single U+FFFD.
  const Decode8Case cases[] = {
      {"\xe0\x80\x80", u"\ufffd\ufffd", u"\u00e0"},
      {"\xc3\x28", u"\ufffd", u""},
      {"\xef\xbb\xbf" "A", u"A", u"A"},
      {"\xbb\xbf" "A", u"\ufffd\ufffdA", u"A"},
      {"\xf0\x90\x80\x80", u"\xd800\xdc00", u"\xd800\xdc00"},
      {"\xf0\x90\x80", u"\ufffd\ufffd", u""},
      {"\xe2\x82", u"\ufffd\ufffd", u""},
      {"\xe2\x82\xac", u"\u20ac", u"\u20ac"},
      {"\xc2\xa9x", u"\u00a9x", u"\u00a9x"},
      {"\xc0\xaf", u"\ufffd\ufffd", u""},
      {"\xed\xa0\x80", u"\ufffd\ufffd", u"\u00ed"},
      {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd", u""},
      {"\xf0\x90\x28\x80", u"\ufffd\ufffd", u""},
      {"\xf0\x90\x80\x28", u"\ufffd", u""},
      {"\xe1\x80\x28", u"\ufffd", u""},
      {"\xef\xbf\xbd", u"\ufffd", u""},
      {"\xef\xb7\x90", u"\ufffd", u""},
      {"\xef\xbf\xbe", u"\ufffd", u""},
      {"\xf0\x9f\xbf\xbf", u"\ufffd", u""},
      {"a\xef\xbb\xbf", u"a\ufeff", u"a\ufeff"},
      {"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(ZEVUTF8Decode(c.bytes), c.replaced);
    EXPECT_EQ(ZEVUTF8DecodeIgnore(c.bytes), c.ignored);
  }
}

TEST(UTF8Decoding, ValidityTest) {
  // U+FFFD itself, an encoded surrogate and the noncharacter U+FDD0 fail; empty text and a lone
  // BOM pass.
  EXPECT_FALSE(ZEVValidUTF8("\xef\xbf\xbd"));
  EXPECT_FALSE(ZEVValidUTF8("\xed\xa0\x80"));
  EXPECT_FALSE(ZEVValidUTF8("\xef\xb7\x90"));
  EXPECT_TRUE(ZEVValidUTF8(""));
  EXPECT_TRUE(ZEVValidUTF8("plain \xc3\xa9 \xf0\x9f\x98\x80"));
  EXPECT_TRUE(ZEVValidUTF8("\xef\xbb\xbf"));
}

TEST(UTF8Decoding, DestinationFormLimitsAndByteOrder) {
  std::u16string out;
  // A supplementary character cannot be written in form 3, so it becomes one U+FFFD.
  EXPECT_TRUE(ZEVUnicodeConvert8To16("\xf0\x90\x80\x80", out, 0, 3, 0, 3));
  EXPECT_EQ(out, u"\ufffd");
  // Form 2 with mark mode 2 puts the mark first, seen swapped as FFFE, and swaps every unit, the
  // surrogate pair D800 DC00 included.
  EXPECT_TRUE(ZEVUnicodeConvert8To16("A\xf0\x90\x80\x80", out, 0, 2, 2, 3));
  EXPECT_EQ(out, u"\xfffe\x4100\x00d8\x00dc");
  EXPECT_TRUE(ZEVUnicodeConvert8To16("A", out, 0, 9, 0, 3));  // read like form 4
  EXPECT_EQ(out, u"\x4100");
}

TEST(UTF8Decoding, ErrorModesAndRefusedForms) {
  std::u16string out = u"junk";
  const std::string thirdInvalid = "ab\xff" "c";
  // With input bad at its third byte, mode 0 clears the output and fails, keeping only a mark
  // written before; mode 1 fails keeping "ab"; mode 2 skips the byte; mode 3 replaces it.
  EXPECT_FALSE(ZEVUnicodeConvert8To16(thirdInvalid, out, 0, 1, 0, 0));
  EXPECT_EQ(out, u"");
  EXPECT_FALSE(ZEVUnicodeConvert8To16(thirdInvalid, out, 0, 1, 2, 0));
  EXPECT_EQ(out, u"\ufeff");
  EXPECT_FALSE(ZEVUnicodeConvert8To16(thirdInvalid, out, 0, 1, 0, 1));
  EXPECT_EQ(out, u"ab");
  EXPECT_TRUE(ZEVUnicodeConvert8To16(thirdInvalid, out, 0, 1, 0, 2));
  EXPECT_EQ(out, u"abc");
  EXPECT_TRUE(ZEVUnicodeConvert8To16(thirdInvalid, out, 0, 1, 0, 3));
  EXPECT_EQ(out, u"ab\ufffdc");
  // Destination form 0 is refused with empty output, while a refused source form 1 still leaves
  // the mark already written.
  EXPECT_FALSE(ZEVUnicodeConvert8To16("abc", out, 0, 0, 2, 3));
  EXPECT_EQ(out, u"");
  EXPECT_FALSE(ZEVUnicodeConvert8To16("abc", out, 1, 1, 2, 3));
  EXPECT_EQ(out, u"\ufeff");
  // An empty source succeeds and gives just the mark.
  EXPECT_TRUE(ZEVUnicodeConvert8To16("", out, 0, 1, 2, 0));
  EXPECT_EQ(out, u"\ufeff");
}

TEST(UTF8Decoding, LeadingMarkHandling) {
  std::u16string out;
  EXPECT_TRUE(ZEVUnicodeConvert8To16("\xef\xbb\xbfx", out, 0, 1, 0, 3));
  EXPECT_EQ(out, u"\ufeffx");
  EXPECT_TRUE(ZEVUnicodeConvert8To16("\xef\xbb\xbfx", out, 0, 1, 2, 3));
  EXPECT_EQ(out, u"\ufeff\ufeffx");  // the written mark counts as something written
  // Skipped garbage writes nothing, so a mark after it still leads.
  EXPECT_TRUE(ZEVUnicodeConvert8To16("\xff\xef\xbb\xbfx", out, 0, 1, 1, 2));
  EXPECT_EQ(out, u"x");
}

TEST(UTF16Conversion, SurrogatesAndSwappedUnits) {
  struct Case {
    std::u16string source;
    uint8_t from, to;
    std::u16string expected;
  };
  // A high surrogate followed by a non-surrogate becomes one U+FFFD that takes the next unit with
  // it, while a lone low surrogate leaves the next unit. U+FFFE and U+FDD0 to U+FDEF are replaced,
  // and U+FDF0 is kept.
  const Case cases[] = {
      {u"\xd800\x0041", 1, 1, u"\ufffd"},
      {u"\xdc00\x0041", 1, 1, u"\ufffdA"},
      {u"\xd800", 1, 1, u"\ufffd"},
      {u"\xd83d\xde00", 1, 1, u"\xd83d\xde00"},
      {u"\xd83d\xde00", 3, 1, u"\ufffd\ufffd"},
      {u"\xd83d\xde00", 1, 3, u"\ufffd"},
      {u"\x3dd8\x00de", 2, 1, u"\xd83d\xde00"},
      {u"\x4100", 2, 1, u"A"},
      {u"A\xfffe", 1, 1, u"A\ufffd"},
      {u"\xfdd0\xfdef\xfdf0", 1, 1, u"\ufffd\ufffd\xfdf0"},
      {u"A", 1, 2, u"\x4100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.from) << "->" << int(c.to));
    std::u16string out;
    EXPECT_TRUE(ZEVUnicodeConvert16To16(c.source, out, c.from, c.to, 0, 3));
    EXPECT_EQ(out, c.expected);
  }
  std::u16string out = u"x";
  // Source or destination form 0 fails and leaves the output empty.
  EXPECT_FALSE(ZEVUnicodeConvert16To16(u"A", out, 0, 1, 2, 3));
  EXPECT_EQ(out, u"");
  EXPECT_FALSE(ZEVUnicodeConvert16To16(u"A", out, 1, 0, 2, 3));
  EXPECT_EQ(out, u"");
}

TEST(UTF16Conversion, PdfTextStringRoundTrip) {
  // Written as UTF-16BE with its mark, read back with the mark dropped.
  std::u16string be;
  EXPECT_TRUE(ZEVUnicodeConvert16To16(u"\u00e9\U0001F600", be, 1, 2, 2, 3));
  // After the swapped mark, é (00E9) is written as E900 and the pair D83D DE00 as 3DD8 00DE.
  EXPECT_EQ(be, u"\xfffe\xe900\x3dd8\x00de");
  std::u16string back;
  EXPECT_TRUE(ZEVUnicodeConvert16To16(be, back, 2, 1, 1, 3));
  EXPECT_EQ(back, u"\u00e9\U0001F600");
}

TEST(UTF8Encoding, MarksSurrogatesAndLengthHeaders) {
  // A leading U+FEFF is dropped, and a later one is kept as EF BB BF.
  EXPECT_EQ(ZEVUTF8Encode(u"\ufeffA"), "A");
  EXPECT_EQ(ZEVUTF8Encode(u"A\ufeff"), "A\xef\xbb\xbf");
  EXPECT_EQ(ZEVUTF8Encode(u"\u00e9\u20ac\U0001F600"), "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  EXPECT_EQ(ZEVUTF8Encode(u"a\xd800z"), "a\xef\xbf\xbd");  // the unit after it goes too
  EXPECT_EQ(ZEVUTF8Encode(u"a\xdc00z"), "a\xef\xbf\xbdz");
  // An E7xx unit followed by F8xx is a length header: it is removed, and the text after it is cut
  // to the count it carries, here three units.
  EXPECT_EQ(ZEVUTF8Encode(u"\xe703\xf800xyzw"), "xyz");
  std::string out = "junk";
  // Here destination form 0 is UTF-8 output and mark mode 2 writes EF BB BF; destination 1 or
  // source 0 fails with empty output.
  EXPECT_TRUE(ZEVUnicodeConvert16To8(u"x", out, 1, 0, 2, 3));
  EXPECT_EQ(out, "\xef\xbb\xbfx");
  EXPECT_FALSE(ZEVUnicodeConvert16To8(u"x", out, 1, 1, 2, 3));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(ZEVUnicodeConvert16To8(u"x", out, 0, 0, 2, 3));
  EXPECT_EQ(out, "");
}

TEST(UTF8Encoding, LengthAdjustment) {
  // E702 F800 keeps two of the following units, and a count past the end keeps them all. A second
  // unit of F700, or a lone E702, leaves the text unchanged.
  EXPECT_EQ(ZEVLengthAdjustment(u"\xe702\xf800" u"abc"), u"ab");
  EXPECT_EQ(ZEVLengthAdjustment(u"\xe7ff\xf8ff" u"ab"), u"ab");  // cut to what follows
  EXPECT_EQ(ZEVLengthAdjustment(u"\xe702\xf700" u"abc"), u"\xe702\xf700" u"abc");
  EXPECT_EQ(ZEVLengthAdjustment(u"\xe702"), u"\xe702");
}

TEST(TextParameters, UnicodeParmAndXmpPackets) {
  // An FE FF prefix means UTF-16BE, read in byte pairs with the mark dropped, and an odd last byte
  // becomes the high byte of a final unit (42 gives 4200). Without the prefix, the bytes are read
  // as UTF-8.
  EXPECT_EQ(ZEVUnicodeParm("\xfe\xff\x00\x41"s), u"A");
  EXPECT_EQ(ZEVUnicodeParm("AB"), u"AB");
  EXPECT_EQ(ZEVUnicodeParm("\xfe\xff\x00\x41\x42"s), u"A\u4200");  // odd last byte: a unit of its own
  EXPECT_EQ(ZEVUnicodeParm("\xfe\xff"), u"");
  EXPECT_EQ(ZEVUnicodeParm("\xc3\xa9"), u"\u00e9");

  EXPECT_EQ(ZEVXMPToWideString("<?xpacket \xc3\xa9"), u"<?xpacket \u00e9");
  // Text with no xpacket start gives empty output.
  EXPECT_EQ(ZEVXMPToWideString("no packet"), u"");
  // Explicit lengths keep the zero bytes. The little-endian packet keeps its mark as U+FEFF, while
  // the big-endian one drops it.
  const std::string le("\xff\xfe<\0?\0x\0p\0a\0c\0k\0e\0t\0", 20);
  EXPECT_EQ(ZEVXMPToWideString(le), u"\ufeff<?xpacket");
  const std::string be("\xfe\xff\0<\0?\0x\0p\0a\0c\0k\0e\0t", 20);
  EXPECT_EQ(ZEVXMPToWideString(be), u"<?xpacket");
}

}  // namespace
}  // namespace pdfengine
