/*
 * Tests the CMap handling of TPDFFontCollection. It covers loading predefined and embedded CMaps
 * into CMapList by name, looking up codes through a CMap and its parent, and splitting byte
 * strings into codes. It also covers reading CMap streams through the collection's callbacks, and
 * the static ProcessCMap and ConvertCMapWideBase, which turn a program into code ranges and lay
 * those ranges over a 256-entry base charset. The ids the loaders return are indexes into
 * CMapList, and each lookup takes them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;

// Wraps a section body in the findresource/begincmap/endcmap frame, so each case writes only the
// sections it checks.
std::string CMapProgram(const std::string& Body) {
  return "/CIDInit /ProcSet findresource begin\nbegincmap\n" + Body + "\nendcmap\n";
}

TEST(FontCollectionCMaps, ListLookupsAndParents) {
  TPDFFontCollection fonts;
  EXPECT_EQ(fonts.ResourceCMapGetValue(-1, 0x41), -1);
  EXPECT_EQ(fonts.ResourceCMapGetValue(0, 0x41), -1);
  EXPECT_EQ(fonts.GetCMAP("No-Such-CMap"), -1);

  // Loading a CMap that names a parent through FUseCMap loads the parent too, so after this one
  // call the list already holds two entries and the next GetCMAP finds the parent.
  const int32_t hw = fonts.GetCMAP("UniJIS-UCS2-HW-H");
  ASSERT_GE(hw, 0);
  const int32_t parent = fonts.GetCMAP("UniJIS-UCS2-H");
  EXPECT_NE(parent, hw);
  EXPECT_EQ(fonts.CMapList[hw]->FUseCMap, parent);
  EXPECT_EQ(fonts.CMapCount(), 2);
  EXPECT_EQ(fonts.GetCMAP("UniJIS-UCS2-HW-H"), hw);  // loaded once
  EXPECT_EQ(fonts.CMapCount(), 2);
  // U+3000 is mapped only by the parent (CID 633); U+0041 by the child itself, to its
  // half-width CID.
  EXPECT_EQ(fonts.ResourceCMapGetValue(hw, 0x3000), 633);
  // The expected CID is 231 offset by the code's distance from 0x20: 231 + 0x41 - 0x20 = 264.
  EXPECT_EQ(fonts.ResourceCMapGetValue(hw, 0x41), 231 + 0x41 - 0x20);
  // An id equal to CMapCount is one past the last entry and reads as -1, as -1 itself does.
  EXPECT_EQ(fonts.ResourceCMapGetValue(fonts.CMapCount(), 0x41), -1);

  const int32_t identity = fonts.GetCMAP("Identity-H");
  EXPECT_EQ(fonts.ResourceCMapGetValue(identity, 0x1234), 0x1234);

  // A name registered once is found again without parsing; an empty name always adds.
  const int32_t a = fonts.ResourcesAddCMapFromString("Embedded", CMapProgram("1 begincidchar <01> 7 endcidchar"));
  EXPECT_EQ(fonts.ResourcesAddCMapFromString("Embedded", "garbage"), a);
  const int32_t b = fonts.ResourcesAddCMapFromString("", "");
  EXPECT_NE(fonts.ResourcesAddCMapFromString("", ""), b);
  EXPECT_EQ(fonts.ResourceCMapGetValue(a, 1), 7);

  // A program that fails leaves the list as it was and the error reaches the caller.
  const int32_t count = fonts.CMapCount();
  // The value /x stands where a CID number is expected, so parsing raises EConvertError.
  EXPECT_THROW(fonts.ResourcesAddCMapFromString("Bad", CMapProgram("1 begincidchar <01> /x endcidchar")),
               EConvertError);
  EXPECT_EQ(fonts.CMapCount(), count);

  // The memory stream holds the whole program and the collection reads it from there instead of
  // from a string.
  TZEVMemoryStream stream(CMapProgram("1 begincidchar <02> 9 endcidchar"));
  const int32_t fromStream = fonts.ResourcesAddCMapFromStream("FromStream", &stream);
  EXPECT_EQ(fonts.ResourceCMapGetValue(fromStream, 2), 9);
  EXPECT_EQ(fonts.ResourcesAddCMapFromStream("", &stream), b);  // the empty name is compared too
}

TEST(FontCollectionCMaps, CodeSplit) {
  TPDFFontCollection fonts;
  const int32_t single = fonts.ResourcesAddCMapFromString(
      "", CMapProgram("2 begincidchar <41> 1 <8140> 2 endcidchar"));
  // single has both a one-byte and a two-byte code; the two-byte code goes through the same list
  // as the one-byte code.
  ASSERT_TRUE(fonts.CMapList[single]->FSingleByteCMap);
  const int32_t wide = fonts.ResourcesAddCMapFromString("", CMapProgram("1 begincidchar <0041> 1 endcidchar"));
  // In single, a byte that maps alone is one code and any other byte pairs with the next, so
  // "\x41\x81\x40" gives 0x41 then 0x8140; a lone last byte stays one code even when it maps to
  // nothing.
  const struct {
    const char* what;
    int32_t cmap;
    std::string text;
    TVerorEDACodeList codes;
  } cases[] = {
      {"one and two bytes", single, "\x41\x81\x40"s, {0x41, 0x8140}},
      {"a last byte mapping to nothing", single, "\x41\x81"s, {0x41, 0x81}},
      {"a pair mapping to nothing", single, "\x90\x91\x41"s, {0x9091, 0x41}},
      {"pairs", wide, "\x00\x41\x00"s, {0x0041}},
      {"an id outside the list reads pairs", 99, "\x00\x41"s, {0x0041}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from {7} shows that a successful split replaces the list instead of appending to
    // it.
    TVerorEDACodeList codes = {7};
    EXPECT_TRUE(fonts.ResourceCMapCodeSplit(c.cmap, c.text, codes));
    EXPECT_EQ(codes, c.codes);
  }
  TVerorEDACodeList untouched = {7};
  // An id of -1 or an empty text returns false and leaves the list as given, whereas an id past
  // the list (99 above) still splits into pairs and returns true.
  EXPECT_FALSE(fonts.ResourceCMapCodeSplit(-1, "AB", untouched));
  EXPECT_FALSE(fonts.ResourceCMapCodeSplit(single, "", untouched));
  EXPECT_EQ(untouched, TVerorEDACodeList{7});
}

TEST(FontCollectionCMaps, StreamsAreReadThroughTheCollectionsEvent) {
  TPDFStructure structure;
  TPDFStream* program = structure.NewStream("1 begincodespacerange <00> <FF> endcodespacerange", true);
  TPDFIndRef* ref = structure.NewIndirectRef(12, 0);
  TPDFDictionary* font = structure.NewDictionary();
  font->Add("ToUnicode", ref);
  font->Add("Encoding", structure.NewName("Identity-H"));
  TPDFFontCollection fonts;
  // FOnFindObject is not set yet, so the indirect reference to the program cannot be resolved and
  // the result is empty.
  EXPECT_EQ(fonts.CMapStreamBytes(font, "ToUnicode"), "");  // no lookup: nothing to read
  fonts.FOnFindObject = [&](TPDFIndRef* Ref) -> TPDFObject* { return Ref->ObjNum == 12 ? program : nullptr; };
  EXPECT_EQ(fonts.CMapStreamBytes(font, "ToUnicode"), "1 begincodespacerange <00> <FF> endcodespacerange");
  TPDFIndRef* seen = nullptr;
  // Once set, FOnStreamBytes supplies the bytes in place of the stream's own decoding, and it
  // receives the reference the stream was reached by.
  fonts.FOnStreamBytes = [&](TPDFStream* Stream, TPDFIndRef* Ref) {
    seen = Ref;
    return Stream == program ? std::string("decrypted") : std::string();
  };
  EXPECT_EQ(fonts.CMapStreamBytes(font, "ToUnicode"), "decrypted");
  EXPECT_EQ(seen, ref);
  // Encoding holds a name, not a stream reference, so there is nothing to read.
  EXPECT_EQ(fonts.CMapStreamBytes(font, "Encoding"), "");
  EXPECT_EQ(fonts.CMapStreamBytes(font, "Missing"), "");
  // A null font dictionary gives an empty result.
  EXPECT_EQ(fonts.CMapStreamBytes(nullptr, "ToUnicode"), "");
}

struct RangeCase {
  const char* what;
  std::string program;
  bool singleByte;
  std::vector<TPDFCMapEntry> ranges;
};

// Lets gtest print entries as (start,end,[codes]) when a comparison of range lists fails.
void PrintTo(const TPDFCMapEntry& E, std::ostream* Out) {
  *Out << "(" << E.StartCode << "," << E.EndCode << ",[";
  for (int32_t v : E.ResultCodes) *Out << v << " ";
  *Out << "])";
}

TEST(ProcessCMap, ToUnicodeRanges) {
  const std::string codespace2 = "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  const std::string codespace4 = "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  const std::vector<RangeCase> cases = {
      {"two-digit codespace and a bfchar", codespace2 + "1 beginbfchar\n<41> <0061>\nendbfchar\n", true,
       {{0x41, 0x41, {0x61}}}},
      {"bfrange", codespace4 + "1 beginbfrange\n<20> <22> <0041>\nendbfrange\n", false, {{0x20, 0x22, {0x41}}}},
      {"array destination", codespace4 + "1 beginbfrange\n<10> <11> [<0041> <00420043>]\nendbfrange\n", false,
       {{0x10, 0x10, {0x41}}, {0x11, 0x11, {0x42, 0x43}}}},
      // The codes past the array's end get no entry: they keep the text of their glyph
      // names, which PDFium, mupdf and pdftotext give them too.
      {"an array shorter than its range", codespace4 + "1 beginbfrange\n<10> <13> [<0041>]\nendbfrange\n", false,
       {{0x10, 0x10, {0x41}}}},
      {"no codespace section", "1 beginbfchar\n<41> <0061>\nendbfchar\n", false, {}},
      {"bfchar ends at endcmap", codespace4 + "1 beginbfchar\n<41> <0061>\nendcmap", false, {{0x41, 0x41, {0x61}}}},
      {"bfchar without any end", codespace4 + "1 beginbfchar\n<41> <0061>\n", false, {}},
      {"a carriage return before >", codespace4 + "1 beginbfchar\n<0041> <0062\r>\nendbfchar\n", false,
       {{0x41, 0x41, {0x62}}}},
      {"sections in order, bfrange before bfchar",
       codespace4 + "1 beginbfchar <01> <0031> endbfchar 1 beginbfrange <02> <03> <0032> endbfrange", false,
       {{1, 1, {0x31}}, {2, 3, {0x32}}}},
      {"cid sections when no bf ones", codespace4 + "1 begincidrange <05> <06> <0010> endcidrange", false,
       {{5, 6, {0x10}}}},
      {"a bad destination is kept as -1", codespace4 + "1 beginbfrange <01> <02> <zz> endbfrange", false,
       {{1, 2, {-1}}}},
      {"codes beyond 16 bits are dropped", codespace4 + "2 beginbfchar <10000> <0041> <05> <0042> endbfchar",
       false, {{5, 5, {0x42}}}},
      {"a bad codespace ends it (its two digits still count)",
       "1 begincodespacerange <xx> <FF> endcodespacerange 1 beginbfchar <41> <0061> endbfchar", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting the flag at the opposite of the expectation, with a dummy {9,9,{9}} entry, checks
    // that ProcessCMap both sets the flag and replaces the list in every case.
    bool singleByte = !c.singleByte;
    TPDFCMap ranges = {{9, 9, {9}}};
    TPDFFontCollection::ProcessCMap(c.program, singleByte, ranges);
    EXPECT_EQ(singleByte, c.singleByte);
    EXPECT_EQ(ranges, c.ranges);
  }
}

// Array walks end with the text and never pass 0x10000 codes; many small sections
// are read in one pass over the program.
TEST(ProcessCMap, HugeRangesAndManySections) {
  const std::string codespace = "1 begincodespacerange <0000> <FFFF> endcodespacerange ";
  bool singleByte;
  TPDFCMap ranges;
  // The range spans 0..0x7FFFFFFF, yet the two-item array ends the walk after two entries.
  TPDFFontCollection::ProcessCMap(codespace + "1 beginbfrange <0000> <7FFFFFFF> [<0041> <0042>] endbfrange",
                                  singleByte, ranges);
  EXPECT_EQ(ranges.size(), 2u);

  std::string many = codespace;
  for (int i = 0; i < 20000; ++i) many += "1 beginbfchar <0041> <0061> endbfchar\n";
  // ranges still holds the previous result; exactly 20000 entries shows the call replaced it.
  TPDFFontCollection::ProcessCMap(many, singleByte, ranges);
  EXPECT_EQ(ranges.size(), 20000u);

  // An end keyword before its begin keyword is stepped over.
  TPDFFontCollection::ProcessCMap(codespace + "endbfchar 1 beginbfchar <41> <0061> endbfchar", singleByte, ranges);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].StartCode, 0x41);
}

TEST(ConvertCMapWideBase, RangesLaidOverTheBase) {
  TPDFCharsetWide base;
  for (int i = 0; i < 256; ++i) base[i] = std::u16string(1, static_cast<char16_t>(i));
  TPDFCharsetWide result;
  // With no ranges the result is a plain copy of the base.
  TPDFFontCollection::ConvertCMapWideBase({}, base, result);
  EXPECT_EQ(result, base);

  // Traced: 0x20..0x22 from 0x41 give A, B, C, but the later 0x21 entry sets "fi". 0xF0..0x1FF
  // from -1 give 0xF1 = 0 and 0xFF = -1 + 15 = 0x0E, with codes above 0xFF past the table. 0x300..
  // lies wholly outside it, and 0x31..0x30 has start past end, so 0x31 keeps its base value.
  const TPDFCMap ranges = {{0x20, 0x22, {0x41}},         {0x21, 0x21, {0x66, 0x69}}, {0xF0, 0x1FF, {-1}},
                           {0x30, 0x30, {0xFFFF}},        {0x300, 0x400, {0x41}},     {0x31, 0x30, {0x41}}};
  TPDFFontCollection::ConvertCMapWideBase(ranges, base, result);
  EXPECT_EQ(result[0x20], u"A");
  EXPECT_EQ(result[0x21], u"fi");  // the later covering entry wins
  EXPECT_EQ(result[0x22], u"C");
  EXPECT_EQ(result[0xF1], std::u16string(1, u'\0'));  // -1 + 1
  EXPECT_EQ(result[0xFF], u"\x000E");
  EXPECT_EQ(result[0x30], u"\xFFFF");
  EXPECT_EQ(result[0x31], u"\x31");
  EXPECT_EQ(result[0x1F], u"\x1F");
}

}  // namespace
}  // namespace pdfengine
