/*
 * Tests for the CMap parser and its lookups. Programs are parsed with
 * ResourcesAddToUnicodeCMapFromString, and GetValue answers are checked, including overlapping
 * ranges and an indexed lookup compared with a plain scan in list order. Further tests cover the
 * predefined CMaps, the code page lists, the generated ToUnicode programs, the sections with their
 * stream round trip, and GetCIDList. The helpers Parse, InCMap and Lookup keep each case to one
 * line. Lookup turns GetValue's count and fixed array into a vector that is empty when no answer
 * is given.
 */
#include "pdfengine/fonts/RodevuPDFLibraryCMap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;
using TUnits = std::vector<uint16_t>;

// Every test passes the first argument empty; a parse that throws EConvertError passes the
// exception to the caller, which ConversionErrorsEndTheParse relies on.
std::unique_ptr<TRodevuPDFLibraryCMap> Parse(const std::string& Program) {
  return ResourcesAddToUnicodeCMapFromString("", Program);
}

// The program with its sections inside "begincmap" ... "endcmap".
std::string InCMap(const std::string& Body) { return "/CIDInit /ProcSet findresource begin\nbegincmap\n" + Body + "\nendcmap\n"; }

// The units GetValue gives Code; empty for -1.
TUnits Lookup(const TRodevuPDFLibraryCMap& CMap, uint32_t Code) {
  std::array<uint16_t, 4> codes;
  // Any unit counted in the returned n but never written by GetValue shows up as 0xEEEE, so the
  // comparison fails the same way on every run.
  codes.fill(0xEEEE);
  const int32_t n = CMap.GetValue(Code, codes);
  // A negative count gives an empty vector, and so does a count of zero through the range
  // constructor, so both read as no answer.
  if (n < 0) return {};
  return TUnits(codes.begin(), codes.begin() + n);
}

// One parse-and-lookup case; empty units means the code must get no answer.
struct LookupCase {
  const char* what;
  std::string program;
  uint32_t code;
  TUnits units;
};

// Worked example for the bfrange case: code 0x42 is one past the start 0x41, so the answer is 0x61
// + 1 = 0x62. For the ligature, every unit of <00660069> is offset by 1, giving 0x67 0x6A. For an
// array destination, the code picks the element by its index from the start: 0x11 - 0x10 = 1
// selects <00420043>.
TEST(ParseCMap, SectionsAndLookups) {
  const std::string bfchar = InCMap("2 beginbfchar\n<0003> <0020>\n<0024> <0041>\nendbfchar");
  const std::string bfrange = InCMap("1 beginbfrange\n<0041> <0043> <0061>\nendbfrange");
  const std::string ligature = InCMap("1 beginbfrange\n<0010> <0012> <00660069>\nendbfrange");
  const std::string array = InCMap(
      "2 beginbfrange\n<0010> <0012> [<0041> <00420043> <0044>]\n<0020> <0021> <0061>\nendbfrange");
  // Overlap example: code 5 falls in <00>..<10>, which is listed first, so it answers 0x41 + 5 =
  // 0x46. In the case after it, <FFFF> + 1 wraps to zero, so that range yields no unit and the
  // second range gives 0x41 + 1 = 0x42.
  const std::vector<LookupCase> cases = {
      {"bfchar", bfchar, 3, {0x20}},
      {"bfchar, code between entries", bfchar, 4, {}},
      {"bfchar, second entry", bfchar, 0x24, {0x41}},
      {"bfrange", bfrange, 0x42, {0x62}},
      {"bfrange, past its end", bfrange, 0x44, {}},
      {"every unit is offset", ligature, 0x11, {0x67, 0x6A}},
      {"array element", array, 0x11, {0x42, 0x43}},
      {"array, last element", array, 0x12, {0x44}},
      {"entry after the array", array, 0x21, {0x62}},
      {"array shorter than its range", InCMap("1 beginbfrange <10> <12> [<0041> <0042>] endbfrange"), 0x11, {0x42}},
      {"...maps no code past its elements", InCMap("1 beginbfrange <10> <12> [<0041> <0042>] endbfrange"), 0x12,
       {}},
      {"...and the sections after it are read",
       InCMap("1 beginbfrange <10> <12> [<0041>] endbfrange 1 beginbfchar <20> <0043> endbfchar"), 0x20, {0x43}},
      {"entry before begincmap is not read", "1 beginbfchar <0001> <0041> endbfchar " + InCMap(""), 1, {}},
      {"entry after endcmap is not read", InCMap("") + "1 beginbfchar <0001> <0041> endbfchar", 1, {}},
      {"entries beyond the count", InCMap("2 beginbfchar <01> <0041> <02> <0042> <03> <0043> endbfchar"), 3, {}},
      {"count reached", InCMap("2 beginbfchar <01> <0041> <02> <0042> <03> <0043> endbfchar"), 2, {0x42}},
      {"two-digit destination has no units", InCMap("1 beginbfchar <05> <41> endbfchar"), 5, {}},
      {"unequal start and end dropped", InCMap("1 beginbfrange <05> <0006> <0041> endbfrange"), 5, {}},
      {"...without reading the destination", InCMap("1 beginbfrange <05> <0006> /space endbfrange"), 5, {}},
      {"decimal destination", InCMap("1 beginbfchar <05> 66 endbfchar"), 5, {0x42}},
      {"bad digits drop the entry", InCMap("2 beginbfchar <05> <00G1> <06> <0041> endbfchar"), 5, {}},
      {"...and the next entry is read", InCMap("2 beginbfchar <05> <00G1> <06> <0041> endbfchar"), 6, {0x41}},
      {"notdef sections open nothing", InCMap("1 beginnotdefrange <00> <1F> 1 endnotdefrange"), 0, {}},
      {"first of overlapping ranges", InCMap("2 beginbfrange <00> <10> <0041> <05> <06> <0061> endbfrange"), 5,
       {0x46}},
      {"a range that yields no unit is passed over",
       InCMap("2 beginbfrange <00> <10> <FFFF> <00> <10> <0041> endbfrange"), 1, {0x42}},
      {"comment before the count", InCMap("1 % two entries\nbeginbfchar <07> <0041> endbfchar"), 7, {}},
      {"CR LF line ends", "begincmap\r\n1 beginbfchar\r\n<07> <0041>\r\nendbfchar\r\nendcmap", 7, {0x41}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case parses its own program, so no state carries over between cases; a throw here fails
    // the test.
    const auto cmap = Parse(c.program);
    EXPECT_EQ(Lookup(*cmap, c.code), c.units);
  }
}

TEST(ParseCMap, TypeCodespaceSingleByteAndUseCMap) {
  // The codespace before begincmap is not read, so the only range kept is the inner one, which
  // ends at 0xFFFF.
  auto cmap = Parse("1 begincodespacerange <00> <FF> endcodespacerange " +
                    InCMap("1 begincodespacerange <0000> <FFFF> endcodespacerange"));
  ASSERT_EQ(cmap->FCodespaceRanges.size(), 1u);
  EXPECT_EQ(cmap->FCodespaceRanges[0].EndCode, 0xFFFFu);
  // A two-byte codespace makes the CMap multi-byte; with no /CMapType the type stays cmapToCode.
  EXPECT_FALSE(cmap->FSingleByteCMap);
  EXPECT_EQ(cmap->FCMapType, cmapToCode);

  // With no codespace range, a program whose only source code is one byte long counts as
  // single-byte.
  cmap = Parse(InCMap("1 beginbfchar <41> <0061> endbfchar"));
  EXPECT_TRUE(cmap->FSingleByteCMap);

  // /CMapType 2 answers from bf ranges only, even when there are CID ranges.
  const std::string cid = "1 begincidrange <20> <7E> 1 endcidrange";
  cmap = Parse("/CMapType 2 def " + InCMap(cid));
  EXPECT_EQ(cmap->FCMapType, cmapToUnicode);
  EXPECT_EQ(Lookup(*cmap, 0x21), TUnits{});
  cmap = Parse(InCMap(cid + " 1 beginbfchar <21> <0041> endbfchar"));
  // Without /CMapType 2 the CID range answers before the bfchar does: code 0x21 gives 1 + (0x21 -
  // 0x20) = 2, not 0x41.
  EXPECT_EQ(Lookup(*cmap, 0x21), TUnits{2});
  cmap = Parse("/CMapType 1 def " + InCMap(cid));
  EXPECT_EQ(cmap->FCMapType, cmapGIDToCID);

  cmap = Parse("/CMapName /X def /UniJIS-UCS2-H usecmap " + InCMap(""));
  EXPECT_EQ(cmap->FUseCMapName, "UniJIS-UCS2-H");
  // The usecmap name is recorded, but the index stays -1 because parsing alone does not resolve
  // it.
  EXPECT_EQ(cmap->FUseCMap, -1);

  // An array destination for cidrange ends the reading of that section only.
  cmap = Parse(InCMap("2 begincidrange <00> <01> [1 2] <10> <11> 5 endcidrange 1 begincidchar <20> 9 endcidchar"));
  // The array destination ends this cidrange section, so the <10> <11> entry is never added; the
  // cidchar section after it is still read.
  EXPECT_EQ(Lookup(*cmap, 0x10), TUnits{});
  EXPECT_EQ(Lookup(*cmap, 0x20), TUnits{9});
}

// Each of these programs throws EConvertError instead of giving a partial CMap: a name where a hex
// or decimal destination is expected, a comment inside a section, or a "<" that is never closed.
TEST(ParseCMap, ConversionErrorsEndTheParse) {
  const std::vector<std::string> programs = {
      InCMap("1 beginbfchar <20> /space endbfchar"),
      InCMap("1 begincidchar <20> /x endcidchar"),
      InCMap("1 beginbfchar % comments are tokens\n<07> <0041> endbfchar"),
      InCMap("1 beginbfchar <07> <00"),  // a "<" without ">" is a token of its own
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program);
    // The CMap made so far is freed (the leak checker watches this).
    EXPECT_THROW(Parse(program), EConvertError);
  }
}

// Ranges up to 0xFFFFFFFF with array destinations end with the data, and never walk
// more than 0x10000 codes however large the range.
TEST(ParseCMap, HugeArrayRangesEndWithTheData) {
  // The program stops inside the array, so only the two elements read become ranges; code 1 takes
  // the second element, 0x42.
  auto cmap = Parse("begincmap 1 beginbfrange <00000000> <FFFFFFFF> [<0041> <0042>");
  ASSERT_EQ(cmap->FBFRanges.size(), 2u);
  EXPECT_EQ(Lookup(*cmap, 1), TUnits{0x42});

  std::string elements;
  for (int i = 0; i < 0x10010; ++i) elements += "<0041> ";
  // There are 0x10010 elements, but the walk stops at 0x10000 ranges, one per code, so the last
  // range starts at 0xFFFF.
  cmap = Parse(InCMap("1 beginbfrange <00000000> <FFFFFFFF> [" + elements + "] endbfrange"));
  EXPECT_EQ(cmap->FBFRanges.size(), 0x10000u);
  EXPECT_EQ(cmap->FBFRanges.back().StartCode, 0xFFFFu);

  // A range on the very last code must not wrap its walk; the bfchar section after it is still
  // read.
  cmap = Parse(InCMap("1 beginbfrange <FFFFFFFF> <FFFFFFFF> [<0041>] endbfrange 1 beginbfchar <01> <0042> endbfchar"));
  EXPECT_EQ(Lookup(*cmap, 0xFFFFFFFF), TUnits{0x41});
  EXPECT_EQ(Lookup(*cmap, 1), TUnits{0x42});
}

TEST(ParseCMap, TokensAtTheEdges) {
  // A program cut short ends at the last complete token.
  auto cmap = Parse("begincmap 2 beginbfchar <01> <0041> <02>");
  EXPECT_EQ(Lookup(*cmap, 1), TUnits{0x41});
  EXPECT_EQ(cmap->FBFRanges.size(), 1u);
  // "endbf" is not the closing keyword, yet the entry read before it is still kept.
  cmap = Parse("begincmap 1 beginbfchar <01> <0041> endbf");
  EXPECT_EQ(cmap->FBFRanges.size(), 1u);
  // A "<" without ">" is a token of its own; many of them read in one pass.
  cmap = Parse("begincmap " + std::string(20000, '<') + " 1 beginbfchar <01>");
  EXPECT_TRUE(cmap->FBFRanges.empty());
  std::string opens;
  for (int i = 0; i < 20000; ++i) opens += "< ";
  cmap = Parse("begincmap " + opens);
  EXPECT_TRUE(cmap->FBFRanges.empty());
  // "<<" runs through the first ">" and one more byte.
  cmap = Parse("<</A 1>> begincmap 1 beginbfchar <01> <0041> endbfchar endcmap");
  EXPECT_EQ(Lookup(*cmap, 1), TUnits{0x41});
  // An empty program yields an empty CMap rather than an exception.
  cmap = Parse("");
  EXPECT_TRUE(cmap->FBFRanges.empty());
}

TEST(GetValue, IdentityAndCIDRanges) {
  TRodevuPDFLibraryCMap cmap;
  cmap.SetIdentityMapping();
  EXPECT_EQ(Lookup(cmap, 0x1234), TUnits{0x1234});
  // Identity keeps only the low 16 bits: 0x12345678 gives 0x5678.
  EXPECT_EQ(Lookup(cmap, 0x12345678), TUnits{0x5678});

  TRodevuPDFLibraryCMap cid;
  cid.AddCIDRange(0x8140, 0x817E, 633);
  cid.AddCIDRange(0x8140, 0x8140, 1);
  cid.AddCIDRange(0x10000, 0x1FFFF, 0xFFFF);
  EXPECT_EQ(Lookup(cid, 0x8141), TUnits{634});
  // Both ranges cover 0x8140; the earlier one, starting at CID 633, answers.
  EXPECT_EQ(Lookup(cid, 0x8140), TUnits{633});
  // 0xFFFF + (0x10001 - 0x10000) = 0x10000, which truncates to 0 in a 16-bit unit; a CID range
  // still answers with that zero.
  EXPECT_EQ(Lookup(cid, 0x10001), TUnits{0});  // modulo 65536
  EXPECT_EQ(Lookup(cid, 0x20), TUnits{});
}

// Overlapping ranges: the first range in list order that covers the code and gives a
// non-zero unit answers (for CID ranges, the first that covers it), wherever the ranges
// start.
TEST(GetValue, OverlappingRangesAnswerInListOrder) {
  struct TRange {
    uint32_t start, end;
    std::u16string value;
  };
  struct TCase {
    const char* what;
    std::vector<TRange> ranges;
    uint32_t code;
    TUnits units;
  };
  // Traces: code 6 in {5,6,"a"} gives 'a' + 1 = 'b'; code 11 lies past 5..10, so the later {0,20}
  // answers 'A' + 11 = 'L'. For "\xFFFF" at code 1 the unit wraps to zero and the next range gives
  // 'B'. For the last codes, 0xFFFFFFFF - 0xFFFFFFF0 = 15 gives 'A' + 15 = 'P'.
  const std::vector<TCase> cases = {
      {"earlier narrow range over a later wide one", {{5, 6, u"a"}, {0, 10, u"A"}}, 6, {u'b'}},
      {"earlier wide range over a later narrow one", {{0, 10, u"A"}, {5, 6, u"a"}}, 6, {u'G'}},
      {"later range starting before", {{5, 10, u"a"}, {0, 20, u"A"}}, 7, {u'c'}},
      {"...and past the earlier one's end", {{5, 10, u"a"}, {0, 20, u"A"}}, 11, {u'L'}},
      {"same start, the first listed", {{3, 9, u"x"}, {3, 4, u"y"}}, 4, {u'y'}},
      {"a range giving only zero units passes to the next", {{0, 10, u"\xFFFF"}, {0, 10, u"A"}}, 1, {u'B'}},
      {"...but answers where it gives a unit", {{0, 10, u"\xFFFF"}, {0, 10, u"A"}}, 0, {0xFFFF}},
      {"a unit wrapped to zero keeps its place", {{0, 3, u"\xFFFF" u"b"}, {0, 3, u"A"}}, 1, {0, u'c'}},
      {"start above end covers nothing", {{8, 2, u"x"}, {0, 9, u"A"}}, 5, {u'F'}},
      {"the last codes", {{0xFFFFFFF0, 0xFFFFFFFF, u"A"}, {0, 0xFFFFFFFF, u"a"}}, 0xFFFFFFFF, {u'P'}},
      {"no range covers the code", {{0, 4, u"A"}, {6, 9, u"a"}}, 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRodevuPDFLibraryCMap bf;
    TRodevuPDFLibraryCMap cid;
    for (const auto& r : c.ranges) {
      bf.AddBFRange(r.start, r.end, r.value);
      cid.AddCIDRange(r.start, r.end, r.value[0]);
    }
    EXPECT_EQ(Lookup(bf, c.code), c.units);
    // A CID range answers even with a zero: the first covering range in list order.
    TUnits first;
    for (const auto& r : c.ranges)
      if (r.start <= c.code && c.code <= r.end) {
        first = {static_cast<uint16_t>(r.value[0] + (c.code - r.start))};
        break;
      }
    EXPECT_EQ(Lookup(cid, c.code), first);
  }

  // A range added after lookups have begun is seen by the next one.
  TRodevuPDFLibraryCMap cmap;
  cmap.AddBFRange(0, 9, u"A");
  // The first lookup misses code 12. After the second AddBFRange it answers 'a' + 2, and the older
  // range still answers code 2 as 'A' + 2.
  EXPECT_EQ(Lookup(cmap, 12), TUnits{});
  cmap.AddBFRange(10, 19, u"a");
  EXPECT_EQ(Lookup(cmap, 12), TUnits{u'c'});
  EXPECT_EQ(Lookup(cmap, 2), TUnits{u'C'});
}

// Every range in list order, as a lookup is defined: what the indexed lookups must give.
TUnits ScanInOrder(const std::vector<TRodevuPDFLibraryCMapRange>& Ranges, uint32_t Code, bool CID) {
  for (const auto& r : Ranges) {
    if (Code < r.StartCode || Code > r.EndCode) continue;
    const auto offset = static_cast<uint16_t>(Code - r.StartCode);
    if (CID) return {static_cast<uint16_t>(r.Value[0] + offset)};
    TUnits units;
    for (size_t j = 0; j < r.Value.size(); ++j) {
      if (r.Value[j] == 0) continue;
      units.resize(j + 1, 0);
      units[j] = static_cast<uint16_t>(r.Value[j] + offset);
    }
    while (!units.empty() && units.back() == 0) units.pop_back();
    if (!units.empty()) return units;
  }
  return {};
}

// The fixed seed makes the ranges the same on every run, so a failing code can be reproduced.
TEST(GetValue, IndexedLookupsMatchAScanInOrder) {
  struct TShape {
    const char* what;
    int ranges;
    uint32_t longest;  // codes a range may cover
  };
  // Mostly short ranges, and many long ones nested in each other (too many overlaps to
  // index: those lookups walk the list).
  for (const TShape shape : {TShape{"short ranges", 300, 6}, TShape{"nested ranges", 600, 400}}) {
    SCOPED_TRACE(shape.what);
    std::mt19937 random(19);
    TRodevuPDFLibraryCMap bf;
    TRodevuPDFLibraryCMap cid;
    for (int i = 0; i < shape.ranges; ++i) {
      const uint32_t start = random() % 500;
      // About one range in sixteen ends one below its start and so covers nothing. For a start of
      // 0, the unsigned subtraction gives an end of 0xFFFFFFFF, which covers every code.
      const uint32_t end = random() % 16 == 0 ? start - 1 : start + random() % shape.longest;
      // Values near 0xFFFF wrap to zero inside their range.
      const std::u16string value = {static_cast<char16_t>(random() % 4 == 0 ? 0xFFFF - random() % 4 : 1 + random() % 0x3000),
                                    static_cast<char16_t>(random() % 3 == 0 ? 0 : random() % 0x10000)};
      bf.AddBFRange(start, end, value);
      cid.AddCIDRange(start, end, value[0]);
    }
    // Starts fall below 500 and spans reach 400 codes at most, so codes 0 to 999 reach past every
    // range's end.
    for (uint32_t code = 0; code < 1000; ++code) {
      SCOPED_TRACE(code);
      ASSERT_EQ(Lookup(bf, code), ScanInOrder(bf.FBFRanges, code, false));
      ASSERT_EQ(Lookup(cid, code), ScanInOrder(cid.FCIDRanges, code, true));
    }
  }
}

// A lookup compares the code with the ranges that cover it, not with the whole list.
TEST(GetValue, LookupExaminesOnlyCoveringRanges) {
  TRodevuPDFLibraryCMap bf;
  TRodevuPDFLibraryCMap cid;
  constexpr uint32_t kEntries = 5000;
  // The entries are added in descending code order, so list order does not follow code order.
  for (uint32_t code = kEntries; code-- > 0;) {
    bf.AddBFRange(2 * code, 2 * code, std::u16string(1, static_cast<char16_t>(0x100 + code)));
    cid.AddCIDRange(2 * code, 2 * code, code);
  }
  // This range is in the bf CMap only. Odd codes therefore get 'A' + code from bf and no answer
  // from cid; even codes get their single entry.
  bf.AddBFRange(0, 2 * kEntries, u"A");  // under every entry, listed last
  for (uint32_t code = 0; code < 2 * kEntries; ++code) {
    const int64_t bfBefore = bf.RangesExamined();
    const int64_t cidBefore = cid.RangesExamined();
    const TUnits expected = code % 2 == 0 ? TUnits{static_cast<uint16_t>(0x100 + code / 2)}
                                          : TUnits{static_cast<uint16_t>(u'A' + code)};
    ASSERT_EQ(Lookup(bf, code), expected) << code;
    ASSERT_EQ(Lookup(cid, code), code % 2 == 0 ? TUnits{static_cast<uint16_t>(code / 2)} : TUnits{}) << code;
    // However many ranges are listed, each lookup may examine at most one range, even where the
    // wide range lies under the code.
    EXPECT_LE(bf.RangesExamined() - bfBefore, 1) << code;
    EXPECT_LE(cid.RangesExamined() - cidBefore, 1) << code;
  }
}

TEST(PredefinedCMaps, EveryNameParses) {
  const auto names = PredefinedCMapNames();
  ASSERT_EQ(names.size(), 165u);
  // Index 98 is found only for the exact spelling; the lowercase name gives 0 instead.
  EXPECT_EQ(PredefinedCMapIndex("Identity-H"), 98);
  EXPECT_EQ(PredefinedCMapIndex("Identity-V"), 99);
  EXPECT_EQ(PredefinedCMapIndex("identity-h"), 0);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string program = GetCMapAsString(name);
    ASSERT_NE(program.find("begincmap"), std::string::npos);
    std::unique_ptr<TRodevuPDFLibraryCMap> cmap;
    ASSERT_NO_THROW(cmap = Parse(program));
    // Every predefined CMap has CID ranges, bf ranges or a usecmap name.
    EXPECT_FALSE(cmap->FCIDRanges.empty() && cmap->FBFRanges.empty() && cmap->FUseCMapName.empty());
  }
  EXPECT_EQ(GetCMapAsString("No-Such-CMap"), "");

  const auto identity = Parse(GetCMapAsString("Identity-H"));
  // Identity-H is read as 256 CID ranges of type cmapGIDToCID and maps 0x1234 to itself.
  EXPECT_EQ(identity->FCIDRanges.size(), 256u);
  EXPECT_EQ(identity->FCMapType, cmapGIDToCID);
  EXPECT_EQ(Lookup(*identity, 0x1234), TUnits{0x1234});

  const auto hw = Parse(GetCMapAsString("UniJIS-UCS2-HW-H"));
  EXPECT_EQ(hw->FUseCMapName, "UniJIS-UCS2-H");
}

TEST(LoadCPToUnicode, SharedListsOfTheFourCollections) {
  TZEVWordPairList* japan = LoadCPToUnicode(932);
  // Repeated calls return the same list pointer, so the lists are shared and not rebuilt on each
  // call.
  EXPECT_EQ(LoadCPToUnicode(932), japan);
  EXPECT_EQ(LoadCPToUnicode(1), japan);  // any other code page is the first slot
  EXPECT_EQ(japan->FPairCount, 23058);
  EXPECT_EQ(japan->GetValue(633), 0x3000);
  EXPECT_EQ(japan->GetValue(0), 0xFFFD);
  EXPECT_EQ(japan->GetValue(1), 0x20);
  const struct {
    int32_t codePage;
    int32_t count;
  } sizes[] = {{936, 65534}, {949, 18352}, {950, 19088}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.codePage);
    TZEVWordPairList* list = LoadCPToUnicode(s.codePage);
    EXPECT_EQ(list->FPairCount, s.count);
    EXPECT_EQ(list->GetValue(0), 0xFFFD);
    EXPECT_EQ(list->GetValue(1), 0x20);
  }
  // CID 0 gives 0xFFFD, but a CID past the list's end gives 0.
  EXPECT_EQ(LoadCPToUnicode(936)->GetValue(65000), 0);  // GB1 beyond its last CID
}

// 150 entries are written as a block of 100 and then a block of 50. 0x1F600 is written as the
// surrogate pair D83D DE00.
TEST(GenerateToUnicodeCMap, BlocksOfAHundredAndSurrogatePairs) {
  std::vector<uint16_t> codes;
  std::vector<uint32_t> unicodes;
  for (int i = 0; i < 150; ++i) {
    codes.push_back(static_cast<uint16_t>(0x41 + i));
    unicodes.push_back(i == 0 ? 0x1F600 : 0x61 + i);
  }
  const std::string program = GenerateToUnicodeCMap(codes, unicodes);
  EXPECT_NE(program.find("\n100 beginbfchar\n<0041> <D83DDE00>\n"), std::string::npos);
  EXPECT_NE(program.find("\nendbfchar\n50 beginbfchar\n"), std::string::npos);
  EXPECT_EQ(program.substr(0, 29), "%!PS-Adobe-3.0 Resource-CMap\n");
  // substr(4) drops "end\n", leaving the last 20 bytes "%%EndResource\n%%EOF\n".
  EXPECT_EQ(program.substr(program.size() - 20), "end\n%%EndResource\n%%EOF\n"s.substr(4));
  // Read back, it maps what it was made from.
  const auto cmap = Parse(program);
  EXPECT_EQ(cmap->FCMapType, cmapToUnicode);
  EXPECT_EQ(Lookup(*cmap, 0x42), TUnits{0x62});
  EXPECT_EQ(Lookup(*cmap, 0x41), (TUnits{0xD83D, 0xDE00}));
  EXPECT_EQ(Lookup(*cmap, 0x41 + 149), TUnits{0x61 + 149});
  // With no codes, no bfchar section is written at all.
  EXPECT_EQ(GenerateToUnicodeCMap({}, {}).find("beginbfchar"), std::string::npos);
}

TEST(CMapSections, MappingsAndTheirStreamForm) {
  TRodevuPDFLibraryCMap cmap;
  cmap.AddMapping(1, 0x41, {0x00, 0x61});
  cmap.AddMapping(1, 0x20, {0x00, 0x20});
  cmap.AddMapping(1, 0x30, {0x07});
  cmap.AddMapping(2, 0x0102, {0x30, 0x42, 0x66});
  // There are three sections: the one-byte destination of 0x30 is not stored with the two-byte
  // ones of 0x41 and 0x20. Inputs come out sorted, 0x20 before 0x41.
  ASSERT_EQ(cmap.FSections.size(), 3u);
  EXPECT_EQ(cmap.FSections[0]->Inputs, (std::vector<uint32_t>{0x20, 0x41}));
  EXPECT_EQ(cmap.GetMappingToWideString(1, 0x41), u"a");
  EXPECT_EQ(cmap.GetMappingToWideString(1, 0x30), u"\x07");
  // The odd third byte 0x66 is padded with a zero low byte, giving 0x6600.
  EXPECT_EQ(cmap.GetMappingToWideString(2, 0x0102), u"\x3042\x6600");
  EXPECT_EQ(cmap.GetMappingToWideString(1, 0x42), u"");
  // With an input size of 0, the code 0x41 is still found and gives 0x61, while 0x0102 gives 0.
  EXPECT_EQ(cmap.GetMappingToWord(0, 0x41), 0x61);
  EXPECT_EQ(cmap.GetMappingToWord(0, 0x0102), 0);
  EXPECT_TRUE(cmap.ContainsCode(1, 0x30));
  EXPECT_FALSE(cmap.ContainsCode(2, 0x30));
  TZEVByteArray target;
  // An unmapped one-byte code gets the bytes 00 20 and still returns true.
  EXPECT_TRUE(cmap.GetMappingToByteArray(1, 0x50, target));  // stands in with the space
  EXPECT_EQ(target, (TZEVByteArray{0x00, 0x20}));
  // An unmapped two-byte code gets its own two bytes back.
  EXPECT_TRUE(cmap.GetMappingToByteArray(2, 0x0304, target));  // two bytes of the code
  EXPECT_EQ(target, (TZEVByteArray{0x03, 0x04}));
  EXPECT_FALSE(cmap.GetMappingToByteArray(4, 0x0304, target));

  TZEVMemoryStream stream;
  cmap.SaveToStream(stream);
  stream.SetPosition(0);
  TRodevuPDFLibraryCMap copy;
  copy.AddBFRange(1, 2, u"x");
  // Loading replaces what the CMap held before, so the bf range added first is gone afterwards.
  copy.LoadFromStream(stream);
  EXPECT_TRUE(copy.FBFRanges.empty());
  ASSERT_EQ(copy.FSections.size(), 3u);
  EXPECT_EQ(copy.GetMappingToWideString(2, 0x0102), u"\x3042\x6600");
  EXPECT_EQ(copy.FSections[0]->Inputs, cmap.FSections[0]->Inputs);
}

// Each value is written as four bytes, least significant first.
std::string Cardinals(std::initializer_list<uint32_t> Values) {
  std::string bytes;
  for (uint32_t v : Values)
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
  return bytes;
}

// Section data that claims more than it holds makes no more sections than it holds.
TEST(CMapSections, LoadingIsBoundedByTheData) {
  const struct {
    const char* what;
    std::string data;
    size_t sections;
  } cases[] = {
      {"a count of four billion sections", Cardinals({0xFFFFFFFF, 1, 1, 1}) + "\x41\x61", 1},
      {"a section cut short", Cardinals({2, 1, 1, 3}) + "\x41", 1},
      {"a header cut short", Cardinals({2, 1, 1, 0, 1}), 1},
      {"header over the limits, then a good section", Cardinals({2, 5, 1, 1, 1, 1, 1}) + "\x41\x61", 2},
      {"no sections", Cardinals({0, 1, 1, 1}), 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TZEVMemoryStream stream(c.data);
    TRodevuPDFLibraryCMap cmap;
    cmap.LoadFromStream(stream);
    EXPECT_EQ(cmap.FSections.size(), c.sections);
  }
  // An input size of 5 still makes a section, but one with no inputs.
  TZEVMemoryStream stream(Cardinals({1, 5, 1, 1}) + "\x41\x61");
  TRodevuPDFLibraryCMap cmap;
  cmap.LoadFromStream(stream);
  ASSERT_EQ(cmap.FSections.size(), 1u);
  EXPECT_EQ(cmap.FSections[0]->InputSize, 5u);
  EXPECT_TRUE(cmap.FSections[0]->Inputs.empty());
}

TEST(GetCIDList, PairsOfCodeAndCIDBoundedPerRange) {
  TRodevuPDFLibraryCMap cmap;
  cmap.AddCIDRange(0x3042, 0x3044, 843);
  cmap.AddCIDRange(0xD840DC0B, 0xD840DC0B, 13706);  // a surrogate pair in one code
  cmap.AddCIDRange(0x41, 0x40, 1);                  // empty
  TZEVIntegerPairList list;
  cmap.GetCIDList(list);
  // The three codes of the first range plus the one surrogate code make 4 pairs; the range with
  // start above end adds none.
  EXPECT_EQ(list.FPairCount, 4);
  EXPECT_EQ(list.GetValue(0x3043, -1), 844);
  // The one-code value 0xD840DC0B is a surrogate pair and is listed under U+2000B, with CID 13706.
  EXPECT_EQ(list.GetValue(0x2000B, -1), 13706);

  TRodevuPDFLibraryCMap huge;
  huge.AddCIDRange(0, 0xFFFFFFFF, 1);
  huge.AddCIDRange(0x100000, 0x1FFFFF, 1);
  TZEVIntegerPairList bounded;
  huge.GetCIDList(bounded);
  // Each range is walked at most kCMapMaxRangeWalk codes, so two large ranges give exactly twice
  // that many pairs.
  EXPECT_EQ(bounded.FPairCount, 2 * kCMapMaxRangeWalk);
}

}  // namespace
}  // namespace pdfengine
