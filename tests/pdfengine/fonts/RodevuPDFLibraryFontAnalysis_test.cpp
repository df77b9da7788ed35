// The font collection's cache and the analysis of simple, composite and Type 3 fonts
// over small documents made in memory.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FontObjects.h"
#include "FontPrograms.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontAnalysis.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"
#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeRasterizer.h"
#include "pdfengine/fonts/RodevuPDFLibraryType1.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"

namespace pdfengine {
namespace {

using testing_support::FontObjects;
using namespace std::string_literals;

const std::string kToUnicode =
    "/CIDInit /ProcSet findresource begin\nbegincmap\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
    "1 beginbfrange <0010> <0020> <0041> endbfrange\n1 beginbfchar <0041> <00660066> endbfchar\nendcmap\n";

// The width a CID font's record gives CID, as the text-showing code finds it.
int32_t CIDWidth(const TPDFFontCollectionData& Font, int32_t CID) {
  int32_t width = -1;
  if (Font.CIDWidths) Font.CIDWidths->FindWidth(CID, width);
  return width;
}

// A document whose object 1 is the font Text, and a collection that has selected it.
struct OneFont {
  explicit OneFont(const std::string& Text) {
    Doc.Obj(1, Text);
    Doc.Attach(Fonts);
    Fonts.GetFontData(Doc.Ref(1));
  }
  const TPDFFontCollectionData& Font() const { return *Fonts.FoundFontData(); }

  FontObjects Doc;
  TPDFFontCollection Fonts;
};

TEST(FontCollection, FontsAreAnalysedOncePerObjectAndPerDirectDictionary) {
  FontObjects doc;
  doc.Obj(5, "<</Type/Font/Subtype/Type1/BaseFont/Courier>>");
  doc.Obj(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
  doc.Obj(9, "<</Type/Font/Subtype/Type0/BaseFont/X/Encoding/Identity-H/DescendantFonts[10 0 R]>>");
  doc.Obj(10, "<</Type/Font/Subtype/CIDFontType2/BaseFont/Desc/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)"
              "/Supplement 0>>>>");
  TPDFDictionary* direct = doc.Dict("<</Type/Font/Subtype/Type1/BaseFont/Times-Roman>>");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  int32_t lookups = 0;
  const TPDFFindObjectEvent find = fonts.FOnFindObject;
  fonts.FOnFindObject = [&](TPDFIndRef* R) {
    ++lookups;
    return find(R);
  };

  EXPECT_EQ(fonts.FoundFontData(), nullptr);
  fonts.GetFontData(doc.Ref(5));
  TPDFFontCollectionData* courier = fonts.FoundFontData();
  ASSERT_NE(courier, nullptr);
  EXPECT_EQ(courier->ObjNum, 5);
  EXPECT_EQ(courier->FontName, "CourierNew");
  fonts.GetFontData(doc.Ref(3));
  fonts.GetFontData(doc.Ref(9));
  TPDFFontCollectionData* composite = fonts.FoundFontData();
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(composite->ObjNum, 9);  // the Type0 font's number, not the descendant's
  EXPECT_TRUE(composite->IsComposite);
  EXPECT_EQ(composite->SubType, "CIDFontType2");
  EXPECT_EQ(composite->FontName, "Desc");
  EXPECT_EQ(fonts.FontDataCount(), 3);

  // Selected again (by a new reference object, generation aside): found, not analysed.
  lookups = 0;
  fonts.GetFontData(doc.Structure.NewIndirectRef(5, 7));
  EXPECT_EQ(fonts.FoundFontData(), courier);
  fonts.GetFontData(doc.Ref(9));
  EXPECT_EQ(fonts.FoundFontData(), composite);
  EXPECT_EQ(lookups, 0);
  fonts.FastGetFontData(3);
  EXPECT_EQ(fonts.FoundFontData()->FontName, "Arial");
  fonts.FastGetFontData(4);  // unknown: the selection stays
  EXPECT_EQ(fonts.FoundFontData()->FontName, "Arial");

  // A direct dictionary is analysed at its first selection only: a stream of Tf and Q
  // operators must not add a record each time.
  for (int i = 0; i < 3; ++i) {
    fonts.GetFontDataFromDict(direct);
    ASSERT_NE(fonts.FoundFontData(), nullptr);
    EXPECT_EQ(fonts.FoundFontData()->ObjNum, 0);
    EXPECT_EQ(fonts.FoundFontData()->FontName, "TimesNewRoman");
  }
  EXPECT_EQ(fonts.FontDataCount(), 4);
}

// A reference that leads to no font dictionary names no font, as a name the resources
// lack names none: the font selected before stays, and nothing is analysed. Object 0
// is no font even where the lookup gives a dictionary for it, and no lookup by number
// finds the record of a direct dictionary, all of which carry number 0.
TEST(FontCollection, AReferenceToNoDictionaryNamesNoFont) {
  FontObjects doc;
  doc.Obj(0, "<</Type/Font/Subtype/Type1/BaseFont/Symbol>>");
  doc.Obj(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
  doc.Obj(5, "<</Type/Font/Subtype/Type1/BaseFont/Courier>>");
  doc.Obj(20, "42");
  doc.Obj(21, "3 0 R");
  doc.Stream(22, "<</Type/Font/Subtype/Type1/BaseFont/Symbol>>", "");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  fonts.GetFontDataFromDict(doc.Dict("<</Type/Font/Subtype/Type1/BaseFont/Times-Roman>>"));
  const TPDFFontCollectionData* times = fonts.FoundFontData();
  ASSERT_NE(times, nullptr);
  fonts.GetFontData(doc.Ref(5));  // enters the records made so far into the map
  const TPDFFontCollectionData* courier = fonts.FoundFontData();
  ASSERT_NE(courier, nullptr);
  EXPECT_EQ(fonts.FindMapObjNum(0), -1);
  fonts.FastGetFontData(0);
  EXPECT_EQ(fonts.FoundFontData(), courier);

  const struct {
    const char* what;
    int32_t number;
  } cases[] = {
      {"object 0", 0}, {"a number", 20}, {"a reference", 21}, {"a stream", 22}, {"no such object", 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const TPDFFontCollectionData* before : {courier, times}) {
      if (before == courier)
        fonts.GetFontData(doc.Ref(5));
      else
        fonts.GetFontDataFromDict(doc.Dict("<</Type/Font/Subtype/Type1/BaseFont/Times-Roman>>"));
      fonts.GetFontData(doc.Ref(c.number));
      EXPECT_EQ(fonts.FoundFontData(), before);
      fonts.ClearSelection();
      fonts.GetFontData(doc.Ref(c.number));
      EXPECT_EQ(fonts.FoundFontData(), nullptr);
    }
  }
  EXPECT_EQ(fonts.FontDataCount(), 2);
  EXPECT_EQ(fonts.AnalysisCount(), 2);
  // A font named after them is analysed as ever.
  fonts.GetFontData(doc.Ref(3));
  ASSERT_NE(fonts.FoundFontData(), nullptr);
  EXPECT_EQ(fonts.FoundFontData()->FontName, "Arial");
  EXPECT_EQ(fonts.FoundFontData()->ObjNum, 3);
}

// Direct dictionaries are one font when every entry is the same, wherever each copy
// lies (a page's copy goes with its page); a difference anywhere, down to the last bit
// of a number, a name against a string of its bytes or the number of a reference, makes
// another font.
TEST(FontCollection, DirectDictionariesOfTheSameEntriesAreOneFont) {
  const std::string head = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/FirstChar 65/LastChar 65";
  const struct {
    const char* what;
    std::string first;
    std::string second;
    bool same;
  } cases[] = {
      {"the same entries", "/Widths[500]/Encoding/WinAnsiEncoding>>", "/Widths[500]/Encoding/WinAnsiEncoding>>", true},
      {"the same nested entries", "/Encoding<</Differences[65/Z]>>/FontDescriptor 7 0 R>>",
       "/Encoding<</Differences[65/Z]>>/FontDescriptor 7 0 R>>", true},
      {"another encoding", "/Encoding/WinAnsiEncoding>>", "/Encoding/MacRomanEncoding>>", false},
      {"another difference", "/Encoding<</Differences[65/A]>>>>", "/Encoding<</Differences[65/Z]>>>>", false},
      {"widths closer than their written digits", "/Widths[500]>>", "/Widths[500.0000001]>>", false},
      {"a name and a string of its bytes", "/Encoding/MacRomanEncoding>>", "/Encoding(MacRomanEncoding)>>", false},
      {"descriptors of other objects", "/FontDescriptor 7 0 R>>", "/FontDescriptor 8 0 R>>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontObjects doc;
    doc.Obj(7, "<</MissingWidth 100>>");
    doc.Obj(8, "<</MissingWidth 200>>");
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    fonts.GetFontDataFromDict(doc.Dict(head + c.first));
    const TPDFFontCollectionData* first = fonts.FoundFontData();
    fonts.GetFontDataFromDict(doc.Dict(head + c.second));
    const TPDFFontCollectionData* second = fonts.FoundFontData();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first == second, c.same);
    EXPECT_EQ(fonts.AnalysisCount(), c.same ? 1 : 2);
    EXPECT_EQ(second->ObjNum, 0);
  }
}

// A direct dictionary owned by a structure the collection was told of keeps its address
// for the collection's life: selected again on any later page, it is found without its
// entries being written out again. One of any other structure is known by its address
// only until its page is done with, then by its entries.
TEST(FontCollection, DictionariesOfKeptStructuresAreWrittenOutOnce) {
  const std::string text = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding<</Differences[65/Z]>>>>";
  FontObjects doc;
  TPDFStructure pageObjects;
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  fonts.KeepAddressesOf(&doc.Structure);
  const struct {
    const char* what;
    TPDFDictionary* dict;
    bool kept;
  } cases[] = {
      {"a kept dictionary", doc.Dict(text), true},
      {"a page's own dictionary", ToDictionary(pageObjects.Decode(text)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.dict, nullptr);
    const int64_t before = fonts.DictionaryKeyBytes();
    fonts.GetFontDataFromDict(c.dict);
    const TPDFFontCollectionData* record = fonts.FoundFontData();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Encoding[65], "Z");
    const int64_t keyBytes = fonts.DictionaryKeyBytes() - before;
    EXPECT_GT(keyBytes, 0);
    for (int page = 0; page < 3; ++page) {
      fonts.ForgetDictionaryAddresses();
      for (int tf = 0; tf < 2; ++tf) {
        fonts.GetFontDataFromDict(c.dict);
        EXPECT_EQ(fonts.FoundFontData(), record);
      }
    }
    EXPECT_EQ(fonts.DictionaryKeyBytes() - before, c.kept ? keyBytes : 4 * keyBytes);
  }
  EXPECT_EQ(fonts.AnalysisCount(), 1);
}

// However many fonts name an embedded program, whatever their encodings and flags, its
// stream is decoded and the program read once; each font still makes its own record
// of it (a symbolic TrueType font names its codes as its own).
TEST(FontCollection, AProgramIsReadOnceForAllTheFontsThatNameIt) {
  const std::string type1 =
      "%!FontType1\n10 dict begin\n/FontName /T def\n/Encoding StandardEncoding def\ncurrentdict end\n"
      "currentfile eexec\n";
  const std::string type1Secret = fonttest::Eexec("/lenIV 4 def /CharStrings 1 dict dup begin /A 1 RD q ND end");
  const struct {
    const char* what;
    const char* subtype;
    const char* key;
    std::string entries;
    std::string bytes;
    bool trueType;  // read as an sfnt program, else as a Type 1 or CFF program
  } cases[] = {
      {"TrueType", "TrueType", "FontFile2", "<<>>", fonttest::ReadFile(fonttest::Fixture("post2.ttf")), true},
      {"Type 1 in a TrueType font", "TrueType", "FontFile2", "<<>>",
       "%!PS-AdobeFont-1.0: X\n/Encoding StandardEncoding def\n", false},
      {"Type 1", "Type1", "FontFile",
       "<</Length1 " + std::to_string(type1.size()) + "/Length2 " + std::to_string(type1Secret.size()) +
           "/Length3 0>>",
       type1 + type1Secret, false},
      {"CFF", "Type1", "FontFile3", "<</Subtype/Type1C>>", fonttest::ReadFile(fonttest::Fixture("name.cff")), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontObjects doc;
    doc.Stream(3, c.entries, c.bytes);
    doc.Obj(4, "<</Flags 32/"s + c.key + " 3 0 R>>");
    doc.Obj(5, "<</Flags 4/"s + c.key + " 3 0 R>>");
    const std::string head = "<</Type/Font/Subtype/"s + c.subtype + "/BaseFont/P/FirstChar 65/LastChar 66";
    doc.Obj(1, head + "/FontDescriptor 4 0 R>>");
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    int32_t reads = 0;
    fonts.FOnStreamBytes = [&](TPDFStream* Stream, TPDFIndRef* Ref) {
      if (Ref && Ref->ObjNum == 3) ++reads;
      return Stream->GetDecodedStreamWithLookup(fonts.FOnFindObject);
    };
    std::vector<const TPDFFontCollectionData*> records;
    fonts.GetFontData(doc.Ref(1));
    records.push_back(fonts.FoundFontData());
    for (const char* rest : {"/Encoding/WinAnsiEncoding/FontDescriptor 4 0 R>>",
                             "/Encoding<</Differences[65/Z]>>/FontDescriptor 4 0 R>>", "/FontDescriptor 5 0 R>>"}) {
      fonts.GetFontDataFromDict(doc.Dict(head + rest));
      records.push_back(fonts.FoundFontData());
    }
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(fonts.AnalysisCount(), 4);
    for (const TPDFFontCollectionData* record : records) {
      ASSERT_NE(record, nullptr);
      EXPECT_TRUE(record->Embedded);
      const auto* holder = dynamic_cast<const TPDFTrueTypeRasterizer2*>(record->Rasterizer.get());
      EXPECT_EQ(holder != nullptr, c.trueType);
      EXPECT_EQ(dynamic_cast<const TPDFType1Decoder*>(record->Rasterizer.get()) != nullptr, !c.trueType);
      if (holder) {
        EXPECT_EQ(&holder->Parser(), &dynamic_cast<const TPDFTrueTypeRasterizer2&>(*records[0]->Rasterizer).Parser());
        EXPECT_EQ(holder->Symbolic(), record == records.back());
      }
    }
    EXPECT_EQ(records[2]->Encoding[65], "Z");
    if (c.trueType) EXPECT_EQ(records[3]->Encoding[65], "CID:65");
  }

  // A program whose reading raises raises for every font that names it, read once.
  FontObjects doc;
  doc.Stream(3, "<<>>", "");
  doc.Obj(4, "<</Flags 32/FontFile2 3 0 R>>");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  int32_t reads = 0;
  fonts.FOnStreamBytes = [&](TPDFStream*, TPDFIndRef*) -> std::string {
    ++reads;
    throw EConvertError("bad program");
  };
  for (const char* encoding : {"/WinAnsiEncoding", "/MacRomanEncoding", "/WinAnsiEncoding"}) {
    TPDFDictionary* font = doc.Dict("<</Type/Font/Subtype/TrueType/BaseFont/P/FontDescriptor 4 0 R/Encoding"s + encoding + ">>");
    EXPECT_THROW(fonts.GetFontDataFromDict(font), EConvertError);
  }
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(fonts.FontDataCount(), 0);
}

// One stream named as a CFF program by a Type 1 font and as a TrueType program by a
// TrueType font is two programs, whichever font comes first: each font gets the kind of
// program its own reading makes.
TEST(FontCollection, AStreamReadTwoWaysIsTwoPrograms) {
  for (const bool type1First : {true, false}) {
    SCOPED_TRACE(type1First ? "the Type 1 font first" : "the TrueType font first");
    FontObjects doc;
    doc.Stream(3, "<</Subtype/Type1C>>", fonttest::ReadFile(fonttest::Fixture("name.cff")));
    doc.Obj(4, "<</Flags 32/FontFile3 3 0 R>>");
    doc.Obj(5, "<</Flags 32/FontFile2 3 0 R>>");
    doc.Obj(1, "<</Type/Font/Subtype/Type1/BaseFont/P/FontDescriptor 4 0 R>>");
    doc.Obj(2, "<</Type/Font/Subtype/TrueType/BaseFont/P/FontDescriptor 5 0 R>>");
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    const TPDFFontCollectionData* type1 = nullptr;
    const TPDFFontCollectionData* trueType = nullptr;
    for (const bool first : {true, false}) {
      if (first == type1First) {
        fonts.GetFontData(doc.Ref(1));
        type1 = fonts.FoundFontData();
      } else {
        fonts.GetFontData(doc.Ref(2));
        trueType = fonts.FoundFontData();
      }
    }
    ASSERT_NE(type1, nullptr);
    ASSERT_NE(trueType, nullptr);
    EXPECT_NE(dynamic_cast<const TPDFType1Decoder*>(type1->Rasterizer.get()), nullptr);
    EXPECT_NE(dynamic_cast<const TPDFTrueTypeRasterizer2*>(trueType->Rasterizer.get()), nullptr);
    EXPECT_EQ(fonts.ProgramReadCount(), 2);
  }
}

TEST(FontCollection, TheMapIsSortedWhateverTheOrderOfAnalysis) {
  FontObjects doc;
  const std::vector<int32_t> numbers = {40, 7, 99, 2, 13, 64, 1, 50};
  for (int32_t n : numbers) doc.Obj(n, "<</Type/Font/Subtype/Type1/BaseFont/F" + std::to_string(n) + ">>");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  for (int32_t n : numbers) fonts.GetFontData(doc.Ref(n));
  for (int32_t n : numbers) {
    SCOPED_TRACE(n);
    const int32_t index = fonts.FindMapObjNum(n);
    ASSERT_GE(index, 0);
    EXPECT_EQ(fonts.FontData(index)->FontName, "F" + std::to_string(n));
  }
  EXPECT_EQ(fonts.FindMapObjNum(3), -1);
  EXPECT_EQ(fonts.FontDataCount(), static_cast<int32_t>(numbers.size()));
}

// A page of thousands of fonts: each font is entered into the map and found again at
// every later selection in the time of a search, in whatever order the numbers come.
TEST(FontCollection, ThousandsOfFontsAreEachFoundInTheTimeOfASearch) {
  const struct {
    const char* order;
    int32_t step;  // the numbers are 1 + (i * step) mod count
  } cases[] = {{"ascending", 1}, {"scattered", 389}, {"descending", 1023}};
  constexpr int32_t kFonts = 1024;
  FontObjects doc;
  for (int32_t n = 1; n <= kFonts; ++n)
    doc.Obj(n, "<</Type/Font/Subtype/Type1/BaseFont/F" + std::to_string(n) + ">>");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (int32_t i = 0; i < kFonts; ++i) {
        const int32_t n = 1 + static_cast<int32_t>((static_cast<int64_t>(i) * c.step) % kFonts);
        fonts.GetFontData(doc.Ref(n));
        ASSERT_NE(fonts.FoundFontData(), nullptr);
        ASSERT_EQ(fonts.FoundFontData()->FontName, "F" + std::to_string(n));
      }
    }
    EXPECT_EQ(fonts.FontDataCount(), kFonts);
    // Three searches of a map of at most 1024 numbers for each font: two on its first
    // selection (find, then enter it) and one on its second; a search compares with at
    // most twice the map's depth.
    EXPECT_LE(fonts.FontsCompared(), 3 * 2 * (10 + 2) * kFonts);
  }
}

// Two fonts, the higher number first: the map of two is sorted too, so selecting either
// again looks nothing up and analyses nothing.
TEST(FontCollection, TwoFontsAreFoundAgainWhateverTheirOrder) {
  FontObjects doc;
  doc.Obj(9, "<</Type/Font/Subtype/Type1/BaseFont/Courier>>");
  doc.Obj(3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  fonts.GetFontData(doc.Ref(9));
  fonts.GetFontData(doc.Ref(3));
  int32_t lookups = 0;
  const TPDFFindObjectEvent find = fonts.FOnFindObject;
  fonts.FOnFindObject = [&](TPDFIndRef* R) {
    ++lookups;
    return find(R);
  };
  for (const int32_t n : {3, 9, 3}) {
    SCOPED_TRACE(n);
    fonts.GetFontData(doc.Ref(n));
    ASSERT_NE(fonts.FoundFontData(), nullptr);
    EXPECT_EQ(fonts.FoundFontData()->ObjNum, n);
  }
  EXPECT_EQ(lookups, 0);
  EXPECT_EQ(fonts.FontDataCount(), 2);
}

// A composite font has one descendant, which is a CID font: a Type0 below a Type0 (the
// font itself included) would lead the analysis round for ever. Such a font makes no
// record, and no other font's record is chosen or changed in its place.
TEST(FontCollection, CompositeFontsWithoutOneUsableDescendantMakeNoRecord) {
  const struct {
    const char* what;
    std::vector<std::pair<int32_t, const char*>> objects;  // the font is object 1
  } cases[] = {
      {"the font is its own descendant", {{1, "<</Subtype/Type0/Encoding/Identity-H/DescendantFonts[1 0 R]>>"}}},
      {"through an indirect array", {{1, "<</Subtype/Type0/DescendantFonts 2 0 R>>"}, {2, "[1 0 R]"}}},
      {"a Type0 descendant",
       {{1, "<</Subtype/Type0/DescendantFonts[2 0 R]>>"}, {2, "<</Subtype/Type0/DescendantFonts[3 0 R]>>"},
        {3, "<</Subtype/CIDFontType2/BaseFont/Deep>>"}}},
      {"two Type0 fonts naming each other",
       {{1, "<</Subtype/Type0/DescendantFonts[2 0 R]>>"}, {2, "<</Subtype/Type0/DescendantFonts[1 0 R]>>"}}},
      {"two descendants",
       {{1, "<</Subtype/Type0/DescendantFonts[2 0 R 2 0 R]>>"}, {2, "<</Subtype/CIDFontType2/BaseFont/D>>"}}},
      {"no descendant array", {{1, "<</Subtype/Type0/DescendantFonts 2 0 R>>"}, {2, "<</Subtype/CIDFontType2>>"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontObjects doc;
    for (const auto& [num, text] : c.objects) doc.Obj(num, text);
    doc.Obj(50, "<</Subtype/Type1/BaseFont/Other>>");
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    fonts.GetFontData(doc.Ref(50));
    TPDFFontCollectionData* other = fonts.FoundFontData();
    ASSERT_NE(other, nullptr);

    int32_t lookups = 0;
    const TPDFFindObjectEvent find = fonts.FOnFindObject;
    fonts.FOnFindObject = [&](TPDFIndRef* R) {
      ++lookups;
      return find(R);
    };
    fonts.GetFontData(doc.Ref(1));
    EXPECT_EQ(fonts.FoundFontData(), nullptr);
    EXPECT_EQ(fonts.FontDataCount(), 1);
    EXPECT_FALSE(other->IsComposite);
    EXPECT_EQ(other->ObjNum, 50);
    EXPECT_EQ(fonts.FindMapObjNum(1), -1);
    // Remembered as unusable: not analysed again at the next selection.
    lookups = 0;
    fonts.GetFontData(doc.Ref(1));
    EXPECT_EQ(fonts.FoundFontData(), nullptr);
    EXPECT_EQ(lookups, 0);
    // The same dictionary given directly.
    if (TPDFDictionary* direct = ToDictionary(doc.Objects[1])) {
      fonts.GetFontDataFromDict(direct);
      EXPECT_EQ(fonts.FoundFontData(), nullptr);
      EXPECT_EQ(fonts.FontDataCount(), 1);
    }
    fonts.GetFontData(doc.Ref(50));
    EXPECT_EQ(fonts.FoundFontData(), other);
  }
}

TEST(FontCollection, AnAnalysisThatRaisesLeavesNoRecord) {
  FontObjects doc;
  doc.Obj(1, "<</Subtype/Type0/Encoding/Identity-H/DescendantFonts[2 0 R]/ToUnicode 4 0 R>>");
  doc.Obj(2, "<</Subtype/CIDFontType2/BaseFont/D/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>>>");
  doc.Obj(3, "<</Subtype/Type0/Encoding/Identity-H/DescendantFonts[2 0 R]/ToUnicode 4 0 R>>");
  doc.Stream(4, "<<>>", kToUnicode);
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  fonts.FOnStreamBytes = [](TPDFStream*, TPDFIndRef*) -> std::string { throw EConvertError("bad stream"); };
  // The descendant's record is made before the composite font's ToUnicode is read.
  EXPECT_THROW(fonts.GetFontData(doc.Ref(1)), EConvertError);
  EXPECT_EQ(fonts.FontDataCount(), 0);
  fonts.FOnStreamBytes = nullptr;
  // The font that raised raises again; another font of the same objects is analysed
  // into one record.
  EXPECT_THROW(fonts.GetFontData(doc.Ref(1)), EConvertError);
  fonts.GetFontData(doc.Ref(3));
  ASSERT_NE(fonts.FoundFontData(), nullptr);
  EXPECT_EQ(fonts.FontDataCount(), 1);
  EXPECT_EQ(fonts.GetWideMap(0x11), u"B");
}

// The message of what Select raised; empty when it raised nothing.
std::string Raised(const std::function<void()>& Select) {
  try {
    Select();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// How a test selects its font (object 3 of a FontObjects document): by reference, as
// the dictionary of the document's structure (kept), or as a page's own copy of it.
enum class TWay { Reference, KeptDictionary, PagesDictionary };

// Pages pages, each selecting Courier (object 50) and then the font Text twice, as Way
// says, with the addresses of the page before forgotten: Check is given the page and a
// selection of the font to make, with what was selected before it.
void SelectOnPages(FontObjects& Doc, TPDFFontCollection& Fonts, const std::string& Text, TWay Way, int Pages,
                   const std::function<void(int Page, const std::function<void()>& Select,
                                            const TPDFFontCollectionData* Before)>& Check) {
  TPDFDictionary* kept = Doc.Dict(Text);
  for (int page = 0; page < Pages; ++page) {
    SCOPED_TRACE(page);
    Fonts.ForgetDictionaryAddresses();
    TPDFStructure pageObjects;
    TPDFDictionary* own = ToDictionary(pageObjects.Decode(Text));
    for (int tf = 0; tf < 2; ++tf) {
      Fonts.GetFontData(Doc.Ref(50));
      const TPDFFontCollectionData* before = Fonts.FoundFontData();
      ASSERT_NE(before, nullptr);
      Check(
          page,
          [&] {
            if (Way == TWay::Reference)
              Fonts.GetFontData(Doc.Ref(3));
            else
              Fonts.GetFontDataFromDict(Way == TWay::KeptDictionary ? kept : own);
          },
          before);
    }
  }
}

// A font whose analysis raised raises the same again at every later selection, on
// every page, and leaves the font selected before it selected: it is not analysed
// again, and a direct dictionary is written out as a key no more than its place costs
// (once for a kept structure's, once a page for a page's own copy, found by its
// address for the page's other selections).
TEST(FontCollection, AFontWhoseAnalysisRaisedRaisesTheSameAgainWithoutAnalysis) {
  const std::string badToUnicode =
      "/CIDInit /ProcSet findresource begin\nbegincmap\n1 begincodespacerange <00> <FF> endcodespacerange\n"
      "1 beginbfchar <41> /space endbfchar\nendcmap\n";
  const std::string brokenCMap = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/ToUnicode 4 0 R>>";
  const std::string noUnitsPerEm =
      "<</Type/Font/Subtype/TrueType/BaseFont/Broken/FirstChar 65/LastChar 65/Widths[500]"
      "/FontDescriptor<</Type/FontDescriptor/FontName/Broken/Flags 32/FontFile2 5 0 R>>>>";
  const std::string program = fonttest::Sfnt({{"head", fonttest::Head(0)},
                                              {"hhea", fonttest::Hhea(1)},
                                              {"hmtx", fonttest::U16(500) + fonttest::U16(0)}});
  const struct {
    const char* what;
    std::string font;
    TWay way;
    const char* message;
  } cases[] = {
      {"a ToUnicode program that does not parse", brokenCMap, TWay::Reference, "'/space' is not a valid integer value"},
      {"a TrueType program of no units per em", noUnitsPerEm, TWay::Reference,
       "Division by zero: the font's unitsPerEm is 0"},
      {"a dictionary of a kept structure", brokenCMap, TWay::KeptDictionary, "'/space' is not a valid integer value"},
      {"a page's own dictionary", brokenCMap, TWay::PagesDictionary, "'/space' is not a valid integer value"},
  };
  constexpr int kPages = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontObjects doc;
    doc.Obj(3, c.font);
    doc.Stream(4, "<<>>", badToUnicode);
    doc.Stream(5, "<<>>", program);
    doc.Obj(50, "<</Type/Font/Subtype/Type1/BaseFont/Courier>>");
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    fonts.KeepAddressesOf(&doc.Structure);
    int64_t firstPageKeyBytes = 0;
    SelectOnPages(doc, fonts, c.font, c.way, kPages, [&](int Page, const auto& Select, const auto* Before) {
      EXPECT_EQ(Raised(Select), c.message);
      EXPECT_EQ(fonts.FoundFontData(), Before);
      if (Page == 0) firstPageKeyBytes = fonts.DictionaryKeyBytes();
    });
    EXPECT_EQ(fonts.AnalysisCount(), 2);
    EXPECT_EQ(fonts.FontDataCount(), 1);
    EXPECT_EQ(firstPageKeyBytes > 0, c.way != TWay::Reference);
    EXPECT_EQ(fonts.DictionaryKeyBytes(), (c.way == TWay::PagesDictionary ? kPages : 1) * firstPageKeyBytes);
  }
}

// A font whose analysis wanted an object the reader could no longer keep is not taken
// for a font that fails: nothing of that failure is remembered, neither the font's
// outcome (by number, by entries, by address) nor its program's reading, so every later
// selection analyses it again and raises the same, until there is room and it is read
// (once).
TEST(FontCollection, AFontThatWantedRoomIsAnalysedAgainAndReadOnceThereIsRoom) {
  const std::string toUnicode =
      "/CIDInit /ProcSet findresource begin\nbegincmap\n1 begincodespacerange <00> <FF> endcodespacerange\n"
      "1 beginbfchar <41> <005A> endbfchar\nendcmap\n";
  const std::string mapped = "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/ToUnicode 4 0 R>>";
  const std::string embedded = "<</Type/Font/Subtype/TrueType/BaseFont/P/FontDescriptor 6 0 R>>";
  const struct {
    const char* what;
    std::string font;
    TWay way;
    int32_t wanting;  // the stream that cannot be read while there is no room
  } cases[] = {
      {"a reference, its ToUnicode program", mapped, TWay::Reference, 4},
      {"a dictionary of a kept structure", mapped, TWay::KeptDictionary, 4},
      {"a page's own dictionary", mapped, TWay::PagesDictionary, 4},
      {"a reference, its embedded program", embedded, TWay::Reference, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontObjects doc;
    doc.Obj(3, c.font);
    doc.Stream(4, "<<>>", toUnicode);
    doc.Stream(5, "<<>>", "");
    doc.Obj(6, "<</Flags 32/FontFile2 5 0 R>>");
    doc.Obj(50, "<</Type/Font/Subtype/Type1/BaseFont/Courier>>");
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    fonts.KeepAddressesOf(&doc.Structure);
    bool room = false;
    int32_t reads = 0;
    fonts.FOnStreamBytes = [&](TPDFStream* Stream, TPDFIndRef* Ref) {
      if (Ref && Ref->ObjNum == c.wanting) {
        ++reads;
        if (!room) throw EPDFKeptValuesError("no room");
      }
      return Stream->GetDecodedStreamWithLookup(fonts.FOnFindObject);
    };
    // Two pages without room, then two with room.
    SelectOnPages(doc, fonts, c.font, c.way, 4, [&](int Page, const auto& Select, const auto* Before) {
      room = Page >= 2;
      if (!room) {
        EXPECT_THROW(Select(), EPDFKeptValuesError);
        EXPECT_EQ(fonts.FoundFontData(), Before);
        return;
      }
      Select();
      ASSERT_NE(fonts.FoundFontData(), nullptr);
      EXPECT_NE(fonts.FoundFontData(), Before);
      if (c.wanting == 4) EXPECT_EQ(fonts.GetWideMap(0x41), u"Z");
      if (c.wanting == 5) EXPECT_TRUE(fonts.FoundFontData()->Embedded);
    });
    // Each selection without room read the stream again; with room it was read once.
    EXPECT_EQ(reads, 4 + 1);
  }
}

TEST(FontCollection, EveryFontStreamIsReadThroughTheCollectionsReader) {
  FontObjects doc;
  doc.Obj(1, "<</Subtype/Type0/Encoding 3 0 R/DescendantFonts[2 0 R]/ToUnicode 4 0 R>>");
  doc.Obj(2, "<</Subtype/CIDFontType2/BaseFont/D/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
             "/FontDescriptor 6 0 R/CIDToGIDMap 5 0 R>>");
  doc.Stream(3, "<</CMapName/Embedded-H>>", "");
  doc.Stream(4, "<<>>", "");
  doc.Stream(5, "<<>>", "");
  doc.Obj(6, "<</Flags 32/FontFile2 7 0 R>>");
  doc.Stream(7, "<<>>", "");
  doc.Obj(11, "<</Subtype/Type3/CharProcs<</a 12 0 R>>/FirstChar 97/LastChar 97/Widths[500]>>");
  doc.Stream(12, "<<>>", "");
  doc.Obj(21, "<</Subtype/Type1/BaseFont/P/FontDescriptor<</FontFile 22 0 R/FontFile3 23 0 R>>>>");
  doc.Stream(22, "<</Length1 1/Length2 1/Length3 0>>", "");
  doc.Stream(23, "<<>>", "");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  std::vector<int32_t> read;
  fonts.FOnStreamBytes = [&](TPDFStream*, TPDFIndRef* Ref) -> std::string {
    read.push_back(Ref ? Ref->ObjNum : 0);
    switch (Ref ? Ref->ObjNum : 0) {
      case 3:
        return "/CIDInit /ProcSet findresource begin\nbegincmap\n1 begincodespacerange <00> <FF> endcodespacerange\n"
               "1 begincidchar <41> 7 endcidchar\nendcmap\n";
      case 4:
        return kToUnicode;
      case 5:
        return "\x00\x00\x00\x09"s;
      case 12:
        return "500 0 d0";
      default:
        return "";
    }
  };
  fonts.GetFontData(doc.Ref(1));
  fonts.GetFontData(doc.Ref(11));
  fonts.GetFontData(doc.Ref(21));
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<int32_t>{3, 4, 5, 7, 12, 22, 23}));

  fonts.GetFontData(doc.Ref(1));
  const TPDFFontCollectionData& composite = *fonts.FoundFontData();
  EXPECT_TRUE(composite.EncodingBuiltIn);
  EXPECT_EQ(composite.CIDEncoding, "Embedded-H");
  EXPECT_TRUE(composite.SingleByteCMap);
  EXPECT_EQ(fonts.ResourceCMapGetValue(composite.GIDToCIDMap, 0x41), 7);
  EXPECT_TRUE(composite.HasOwnCIDToGIDMap);
  EXPECT_EQ(composite.CIDToGIDMap->GetValue(1), 9);
  EXPECT_TRUE(composite.Embedded);
  fonts.GetFontData(doc.Ref(11));
  const auto* type3 = dynamic_cast<const TPDFType3Rasterizer*>(fonts.FoundFontData()->Rasterizer.get());
  ASSERT_NE(type3, nullptr);
  EXPECT_EQ(type3->GetCharProc("a"), "500 0 d0");
}

TEST(FontCollection, CodesAndTheirText) {
  FontObjects doc;
  doc.Obj(1, "<</Subtype/Type1/BaseFont/ABCDEF+Helvetica/Encoding<</Differences[65/A/unknownglyph 68/]>>>>");
  doc.Obj(2, "<</Subtype/Type0/DescendantFonts[3 0 R]/ToUnicode 4 0 R>>");
  doc.Obj(3, "<</Subtype/CIDFontType2/BaseFont/D>>");
  doc.Stream(4, "<<>>",
             "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
             "2 beginbfrange <000A> <0014> <0041> <000F> <0019> <0061> endbfrange\n"
             "1 beginbfchar <FFFF> <D83DDE00> endbfchar\n");
  doc.Obj(5, "<</Subtype/Type1/BaseFont/ABCDEF-Helvetica>>");
  TPDFFontCollection fonts;
  doc.Attach(fonts);

  fonts.GetFontData(doc.Ref(1));
  const TPDFFontCollectionData& simple = *fonts.FoundFontData();
  EXPECT_TRUE(simple.Subsetted);
  EXPECT_EQ(simple.FontName, "ABCDEF+Helvetica");  // a prefixed name is no standard font
  const struct {
    int32_t code;
    std::u16string text;
  } simpleCases[] = {{65, u"A"}, {66, u"B"}, {67, u"C"}, {68, u"D"}, {32, u" "}, {-1, u""}, {256, u""}, {300, u""}};
  for (const auto& c : simpleCases) {
    SCOPED_TRACE(c.code);  // 66: a name without Unicode value gives the code itself
    EXPECT_EQ(fonts.GetWideMap(c.code), c.text);
  }
  TVerorEDACodeList codes;
  fonts.GetCodeList("\x00\x41\x42"s, codes);  // no CIDSystemInfo: byte pairs
  EXPECT_EQ(codes, TVerorEDACodeList{0x0041});
  fonts.GetCodeList("", codes);
  EXPECT_TRUE(codes.empty());

  fonts.GetFontData(doc.Ref(5));
  EXPECT_FALSE(fonts.FoundFontData()->Subsetted);

  fonts.GetFontData(doc.Ref(2));
  const TPDFFontCollectionData& composite = *fonts.FoundFontData();
  ASSERT_TRUE(composite.IsComposite);
  const struct {
    int32_t code;
    std::u16string text;
  } compositeCases[] = {
      {10, u"A"}, {15, u"F"}, {20, u"K"}, {21, u"g"}, {25, u"k"}, {26, u""}, {9, u""}, {0xFFFF, u"\xD83D\xDE00"}};
  for (const auto& c : compositeCases) {
    SCOPED_TRACE(c.code);  // the first covering range wins
    EXPECT_EQ(fonts.GetWideMap(c.code), c.text);
  }
}

TEST(FontAnalysisSimple, StandardFontsWithoutDescriptor) {
  const struct {
    const char* baseFont;
    const char* fontName;
    int32_t ascent, descent;
    const char* nameAt97;
    double widthAt65;
  } cases[] = {
      {"Helvetica", "Arial", 718, -207, "a", 667},
      {"Arial,BoldMT", "Arial,Bold", 718, -207, "a", 722},  // "MT" cut: list 6
      {"Bold", "TimesNewRoman,Bold", 676, -205, "a", 722},  // lists 2, 6 and 10: the last wins
      // Symbol's own names are "U+" names, which no standard width names: 750.
      {"Symbol", "Symbol", 699, -205, "U+03B1", 750},
      {"ZapfDingbats", "DBNDingbats", 699, -205, "a", 692},
      {"Palatino", "Palatino", 0, 0, "a", 750},  // no standard font: the substitute's widths
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baseFont);
    const OneFont one("<</Subtype/Type1/BaseFont/"s + c.baseFont + ">>");
    const TPDFFontCollectionData& font = one.Font();
    EXPECT_EQ(font.FontName, c.fontName);
    EXPECT_EQ(font.Ascent, c.ascent);
    EXPECT_EQ(font.Descent, c.descent);
    EXPECT_EQ(font.Encoding[97], c.nameAt97);
    EXPECT_EQ(font.Widths[65], c.widthAt65);
    EXPECT_NE(dynamic_cast<TPDFTrueTypeRasterizer2*>(font.Rasterizer.get()), nullptr);
  }
}

// Symbol without ToUnicode: a code's text is the Unicode value of its Symbol glyph; its
// width stays that of a name no standard width names.
TEST(FontAnalysisSimple, SymbolCodesGiveTheirGlyphsText) {
  const OneFont one("<</Subtype/Type1/BaseFont/Symbol>>");
  const struct {
    int32_t code;
    std::u16string text;
  } cases[] = {{0x61, u"\u03B1"}, {0x22, u"\u2200"}, {0xB4, u"\u00D7"}, {0x20, u" "}, {0x7F, u"\x7F"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(one.Fonts.GetWideMap(c.code), c.text);
    EXPECT_EQ(one.Font().Widths[static_cast<size_t>(c.code)], 750);
  }
}

TEST(FontAnalysisSimple, WidthsArrays) {
  const struct {
    const char* what;
    const char* font;
    std::vector<std::pair<int32_t, double>> widths;  // code, width
    int32_t firstChar, lastChar;
  } cases[] = {
      {"the array wins over the standard widths; other codes get MissingWidth (0)",
       "<</Subtype/Type1/BaseFont/Helvetica/FirstChar 65/LastChar 66/Widths[100 200.5]>>",
       {{64, 0}, {65, 100}, {66, 200.5}, {67, 0}},
       65,
       66},
      {"MissingWidth for codes outside the array, 0 for an element that is no number",
       "<</Subtype/Type1/BaseFont/Helvetica/FontDescriptor<</MissingWidth 333>>/FirstChar 65/Widths[100/x]>>",
       {{64, 333}, {65, 100}, {66, 0}, {200, 333}},
       65,
       255},
      {"elements beyond LastChar are ignored; LastChar above 255 is 255",
       "<</Subtype/Type1/BaseFont/Courier/FirstChar 254/LastChar 1000/Widths[1 2 3 4]>>",
       {{254, 1}, {255, 2}, {0, 0}},
       254,
       255},
      {"a FirstChar at the top of the 32-bit range does not wrap to code 0",
       "<</Subtype/Type1/BaseFont/Courier/FirstChar 2147483647/Widths[1 2 3]>>",
       {{0, 0}, {1, 0}, {2, 0}},
       2147483647,
       255},
      {"a negative FirstChar: only codes from 0 on",
       "<</Subtype/Type1/BaseFont/Courier/FirstChar -2/Widths[1 2 3 4]>>",
       {{0, 3}, {1, 4}, {2, 0}},
       -2,
       255},
      {"no Widths: standard widths, and no FirstChar or LastChar",
       "<</Subtype/Type1/BaseFont/Courier>>",
       {{65, 600}, {32, 600}},
       0,
       255},
      {"a standard font with a descriptor but no program: the substitute's 750, not the standard widths",
       "<</Subtype/Type1/BaseFont/Helvetica/FontDescriptor<</MissingWidth 111/Flags 32>>>>",
       {{0, 111}, {28, 111}, {29, 750}, {65, 750}, {255, 750}},
       0,
       255},
      {"a TrueType font without program: 750 from code 29 on, MissingWidth below",
       "<</Subtype/TrueType/BaseFont/Verdana/FontDescriptor<</MissingWidth 111/Flags 32>>>>",
       {{0, 111}, {28, 111}, {29, 750}, {255, 750}},
       0,
       255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const OneFont one(c.font);
    const TPDFFontCollectionData& font = one.Font();
    for (const auto& [code, width] : c.widths) EXPECT_EQ(font.Widths[static_cast<size_t>(code)], width) << code;
    EXPECT_EQ(font.FirstChar, c.firstChar);
    EXPECT_EQ(font.LastChar, c.lastChar);
  }
}

TEST(FontAnalysisSimple, DescriptorMetrics) {
  const struct {
    const char* what;
    const char* font;
    double ascent, descent;
    TPDFFontBound bound;
  } cases[] = {
      {"metrics in text-space units", "<</Subtype/Type1/FontDescriptor<</Ascent 0.8/Descent -0.25>>>>", 800, -250, {}},
      {"a value of 1.6 rounds to 2", "<</Subtype/Type1/FontDescriptor<</Ascent 1.6/Descent -300>>>>", 2, -300, {}},
      {"the ends of the 32-bit range",
       "<</Subtype/Type1/FontDescriptor<</Ascent 2147483647/Descent -2147483648>>>>", 2147483647, -2147483648.0, {}},
      {"TrueType: no ascent or descent takes the cap height",
       "<</Subtype/TrueType/FontDescriptor<</Ascent 0/Descent 0/CapHeight 700>>>>", 700, 0, {}},
      {"TrueType: ascent below descent",
       "<</Subtype/TrueType/FontDescriptor<</Ascent -200/Descent 800/CapHeight 700>>>>", 900, -800, {}},
      {"the descriptor's box replaces the font's",
       "<</Subtype/Type1/FontBBox[1 2 3 4]/FontDescriptor<</FontBBox[-10 -20 30.4 40.6]>>>>", 0, 0, {-10, 41, 30, -20}},
      {"a box that is not four elements keeps the font's",
       "<</Subtype/Type1/FontBBox[1 2 3 4]/FontDescriptor<</FontBBox[9 9 9]/Ascent/x>>>>", 0, 0, {1, 4, 3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const OneFont one(c.font);
    const TPDFFontCollectionData& font = one.Font();
    EXPECT_DOUBLE_EQ(font.Ascent, c.ascent);
    EXPECT_DOUBLE_EQ(font.Descent, c.descent);
    EXPECT_EQ(font.Bound.Left, c.bound.Left);
    EXPECT_EQ(font.Bound.Top, c.bound.Top);
    EXPECT_EQ(font.Bound.Right, c.bound.Right);
    EXPECT_EQ(font.Bound.Bottom, c.bound.Bottom);
  }
}

TEST(FontAnalysisSimple, EncodingsDifferencesAndToUnicode) {
  FontObjects doc;
  doc.Obj(1, "<</Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>");
  doc.Obj(2, "<</Subtype/Type1/BaseFont/Helvetica/Encoding<</BaseEncoding/MacRomanEncoding"
             "/Differences[65/Adieresis/eacute 200/Euro]>>>>");
  doc.Obj(3, "<</Subtype/TrueType/BaseFont/Verdana/Encoding/WinAnsiEncoding/ToUnicode 4 0 R>>");
  doc.Stream(4, "<<>>", "1 begincodespacerange <00> <FF> endcodespacerange\n1 beginbfchar <41> <0042> endbfchar\n");
  TPDFFontCollection fonts;
  doc.Attach(fonts);

  fonts.GetFontData(doc.Ref(1));
  EXPECT_EQ(fonts.GetWideMap(0x80), u"\u20AC");
  EXPECT_EQ(fonts.FoundFontData()->Widths[0x80], 556);  // standard widths by glyph name
  fonts.GetFontData(doc.Ref(2));
  EXPECT_EQ(fonts.GetWideMap(65), u"\u00C4");
  EXPECT_EQ(fonts.GetWideMap(66), u"\u00E9");
  EXPECT_EQ(fonts.GetWideMap(200), u"\u20AC");
  EXPECT_EQ(fonts.GetWideMap(0x8A), u"\u00E4");  // MacRoman's adieresis
  EXPECT_EQ(fonts.FoundFontData()->Widths[65], 667);
  fonts.GetFontData(doc.Ref(3));
  const TPDFFontCollectionData& mapped = *fonts.FoundFontData();
  ASSERT_NE(mapped.ToUnicodeMap, nullptr);
  EXPECT_TRUE(mapped.SingleByteCMap);
  EXPECT_EQ(fonts.GetWideMap(0x41), u"B");  // the ToUnicode program wins
  EXPECT_EQ(fonts.GetWideMap(0x43), u"C");  // else the glyph name
}

// An embedded Type 1 program's own encoding (Alpha, Beta, Gamma at 65, 66, 67) lies under
// Differences without a base encoding; an encoding name, alone or as the base, keeps it
// out.
TEST(FontAnalysisSimple, EmbeddedType1EncodingUnderTheFontsEncoding) {
  const std::string clear =
      "%!FontType1\n10 dict begin\n/FontName /T def\n/Encoding 256 array\n"
      "0 1 255 {1 index exch /.notdef put} for\ndup 65 /Alpha put\ndup 66 /Beta put\ndup 67 /Gamma put\n"
      "readonly def\ncurrentdict end\ncurrentfile eexec\n";
  const std::string secret = fonttest::Eexec("/lenIV 4 def /CharStrings 1 dict dup begin /Alpha 1 RD q ND end");
  const struct {
    const char* what;
    const char* encoding;
    std::array<const char*, 3> names;  // of codes 65, 66, 67
    const char16_t* textOf67;
  } cases[] = {
      {"no encoding: the program's", "", {"Alpha", "Beta", "Gamma"}, u"\u0393"},
      {"Differences without BaseEncoding", "/Encoding<</Differences[65/B/C]>>", {"B", "C", "Gamma"}, u"\u0393"},
      {"a name", "/Encoding/WinAnsiEncoding", {"A", "B", "C"}, u"C"},
      {"a BaseEncoding", "/Encoding<</BaseEncoding/WinAnsiEncoding/Differences[65/B]>>", {"B", "B", "C"}, u"C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontObjects doc;
    doc.Obj(1, "<</Subtype/Type1/BaseFont/T"s + c.encoding + "/FontDescriptor<</Flags 32/FontFile 2 0 R>>>>");
    doc.Stream(2, "<</Length1 " + std::to_string(clear.size()) + "/Length2 " + std::to_string(secret.size()) +
                      "/Length3 0>>",
               clear + secret);
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    fonts.GetFontData(doc.Ref(1));
    const TPDFFontCollectionData& font = *fonts.FoundFontData();
    EXPECT_TRUE(font.Embedded);
    EXPECT_NE(dynamic_cast<const TPDFType1Decoder*>(font.Rasterizer.get()), nullptr);
    for (int code = 65; code <= 67; ++code) EXPECT_EQ(font.Encoding[code], c.names[code - 65]) << code;
    EXPECT_EQ(fonts.GetWideMap(67), c.textOf67);
  }
}

TEST(FontAnalysisSimple, EmbeddedTrueTypeProgramsByFlags) {
  // A program that begins like a Type 1 program goes to the Type 1 reader; any other
  // goes to the TrueType holder, whose symbolic flag gives the codes names of their own.
  FontObjects doc;
  doc.Obj(1, "<</Subtype/TrueType/FontDescriptor<</Flags 4/FontFile2 3 0 R>>/Encoding<</Differences[65/B]>>>>");
  doc.Obj(2, "<</Subtype/TrueType/FontDescriptor<</Flags 32/FontFile2 4 0 R>>>>");
  doc.Stream(3, "<<>>", "\x00\x01\x00\x00\x00\x00"s);
  doc.Stream(4, "<<>>", "%!PS-AdobeFont-1.0: X\n/Encoding StandardEncoding def\n");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  fonts.GetFontData(doc.Ref(1));
  const TPDFFontCollectionData& symbolic = *fonts.FoundFontData();
  EXPECT_TRUE(symbolic.Embedded);
  const auto* holder = dynamic_cast<const TPDFTrueTypeRasterizer2*>(symbolic.Rasterizer.get());
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->Symbolic());
  EXPECT_EQ(symbolic.Encoding[64], "CID:64");
  EXPECT_EQ(symbolic.Encoding[65], "B");  // text extraction applies the Differences
  EXPECT_FALSE(symbolic.IsComposite);
  EXPECT_EQ(fonts.GetWideMap(65), u"B");
  fonts.GetFontData(doc.Ref(2));
  EXPECT_NE(dynamic_cast<const TPDFType1Decoder*>(fonts.FoundFontData()->Rasterizer.get()), nullptr);
}

// A symbolic TrueType program names every code "CID:" and the code. Text extraction puts
// the Differences' names over them; elsewhere the record keeps the "CID:" names. The
// codes' text follows the Differences either way.
TEST(FontAnalysisSimple, SymbolicTrueTypeNamesInAndOutsideTextExtraction) {
  for (const bool extraction : {true, false}) {
    SCOPED_TRACE(extraction ? "text extraction" : "elsewhere");
    FontObjects doc;
    doc.Obj(1, "<</Subtype/TrueType/FontDescriptor<</Flags 4/FontFile2 2 0 R>>/Encoding<</Differences[65/B]>>>>");
    doc.Stream(2, "<<>>", "\x00\x01\x00\x00\x00\x00"s);
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    fonts.FUsingTextFunnel = extraction;
    fonts.GetFontData(doc.Ref(1));
    const TPDFFontCollectionData& font = *fonts.FoundFontData();
    EXPECT_EQ(font.Encoding[65], extraction ? "B" : "CID:65");
    EXPECT_EQ(font.Encoding[66], "CID:66");
    EXPECT_EQ(fonts.GetWideMap(65), u"B");
  }
}

TEST(FontAnalysisComposite, CharacterCollectionsOfFontsWithoutProgram) {
  const struct {
    const char* encoding;
    const char* systemInfo;
    int32_t codePage;  // 0: none
  } cases[] = {
      {"Identity-H", "(Adobe)/Ordering(Japan1)/Supplement 6", 932},
      {"UniJIS-UCS2-H", "(Adobe)/Ordering(Japan1)/Supplement 2", 932},
      {"90ms-RKSJ-H", "(Adobe)/Ordering(Japan1)/Supplement 2", 932},
      {"H", "(Adobe)/Ordering(Japan1)/Supplement 1", 932},
      {"UniGB-UCS2-H", "(Adobe)/Ordering(GB1)/Supplement 2", 936},
      {"KSC-EUC-H", "(Adobe)/Ordering(Korea1)/Supplement 1", 949},
      {"ETen-B5-H", "(Adobe)/Ordering(CNS1)/Supplement 0", 950},
      {"Identity-H", "(Adobe)/Ordering(Korea1)/Supplement 1", 949},
      {"Identity-H", "(Adobe)/Ordering(Identity)/Supplement 0", 0},
  };
  for (const char* subtype : {"CIDFontType0", "CIDFontType2"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(subtype) + " " + c.encoding + " " + c.systemInfo);
      FontObjects doc;
      doc.Obj(1, "<</Subtype/Type0/Encoding/"s + c.encoding + "/DescendantFonts[2 0 R]>>");
      doc.Obj(2, "<</Subtype/"s + subtype + "/BaseFont/Ryumin-Light/CIDSystemInfo<</Registry" + c.systemInfo +
                     ">>/FontDescriptor<</Flags 6>>/DW 500/W[1[600 700]]>>");
      TPDFFontCollection fonts;
      doc.Attach(fonts);
      fonts.GetFontData(doc.Ref(1));
      const TPDFFontCollectionData& font = *fonts.FoundFontData();
      EXPECT_EQ(font.CIDEncoding, c.encoding);
      EXPECT_EQ(font.CIDToGIDMap, c.codePage ? LoadCPToUnicode(c.codePage) : nullptr);
      EXPECT_FALSE(font.HasOwnCIDToGIDMap);
      EXPECT_GE(font.GIDToCIDMap, 0);
      EXPECT_NE(dynamic_cast<const TPDFSimpleTrueTypeRasterizer*>(font.Rasterizer.get()), nullptr);
      EXPECT_EQ(CIDWidth(font, 1), 600);
      EXPECT_EQ(CIDWidth(font, 3), 500);  // DW through the composite font
      EXPECT_EQ(font.AdobeGIDType0, c.codePage == 0);
    }
  }
}

// Without InstallFonts (a collection outside the document reader) the CIDFontType0
// branch still chooses a system face, while the CIDFontType2 branch stops before it; both
// take their character collection's list, as every CID font without ToUnicode does.
TEST(FontAnalysisComposite, CharacterCollectionsWithoutInstallFonts) {
  const struct {
    const char* subtype;
    const char* ordering;
    bool list;         // the list of code page 932
    bool systemFace;   // a system-font drawer as the rasterizer
    bool adobeIdentity;
  } cases[] = {
      {"CIDFontType0", "Japan1", true, true, false},
      {"CIDFontType0", "Identity", false, true, true},
      {"CIDFontType2", "Japan1", true, false, false},
      {"CIDFontType2", "Identity", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.subtype) + " " + c.ordering);
    FontObjects doc;
    doc.Obj(1, "<</Subtype/Type0/Encoding/Identity-H/DescendantFonts[2 0 R]>>");
    doc.Obj(2, "<</Subtype/"s + c.subtype + "/BaseFont/Ryumin-Light/CIDSystemInfo<</Registry(Adobe)/Ordering(" +
                   c.ordering + ")/Supplement 0>>/FontDescriptor<</Flags 6>>>>");
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    fonts.FInstallFonts = false;
    fonts.GetFontData(doc.Ref(1));
    const TPDFFontCollectionData& font = *fonts.FoundFontData();
    EXPECT_GE(font.GIDToCIDMap, 0);
    EXPECT_EQ(font.CIDToGIDMap, c.list ? LoadCPToUnicode(932) : nullptr);
    EXPECT_EQ(dynamic_cast<const TPDFSimpleTrueTypeRasterizer*>(font.Rasterizer.get()) != nullptr, c.systemFace);
    EXPECT_EQ(font.Rasterizer != nullptr, c.systemFace);
    EXPECT_EQ(font.AdobeGIDType0, c.adobeIdentity);
  }
}

// A ToUnicode that is a name, not a stream, makes an identity map: each code's text is
// the code itself.
TEST(FontAnalysisComposite, AToUnicodeNameMapsEveryCodeToItself) {
  FontObjects doc;
  doc.Obj(1, "<</Subtype/Type0/Encoding/Identity-H/ToUnicode/Identity-H/DescendantFonts[2 0 R]>>");
  doc.Obj(2, "<</Subtype/CIDFontType2/BaseFont/X/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>>>");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  fonts.GetFontData(doc.Ref(1));
  const TPDFFontCollectionData& font = *fonts.FoundFontData();
  ASSERT_NE(font.ToUnicodeMap, nullptr);
  for (const uint32_t code : {0x41u, 0x4E2Du, 0xFFFFu}) {
    SCOPED_TRACE(code);
    std::array<uint16_t, 4> units;
    ASSERT_EQ(font.ToUnicodeMap->GetValue(code, units), 1);
    EXPECT_EQ(units[0], code);
  }
  EXPECT_TRUE(font.DisplayCS2.empty());
  EXPECT_EQ(fonts.GetWideMap(0x4E2D), u"\u4E2D");
}

// Without ToUnicode a CID font of a registered collection takes its collection's
// CID-to-Unicode list whether it embeds a program or not, and whatever its descriptor;
// a ToUnicode program or the Identity ordering leaves it without. A CIDToGIDMap stream
// becomes the glyph map, and the list stays the text's.
TEST(FontAnalysisComposite, CollectionListWithoutToUnicode) {
  const struct {
    const char* what;
    const char* type0;       // entries of the Type0 font besides its descendant
    const char* descendant;  // entries of the CID font besides its subtype
    bool list;               // whether the collection's list is taken
    bool glyphMap = false;   // whether the glyph map is the font's own stream (CID 1 -> 7)
  } cases[] = {
      {"CFF program", "/Encoding/Identity-H", "/Subtype/CIDFontType0/FontDescriptor<</Flags 4/FontFile3 3 0 R>>", true},
      {"CFF program and ToUnicode", "/Encoding/Identity-H/ToUnicode 4 0 R",
       "/Subtype/CIDFontType0/FontDescriptor<</Flags 4/FontFile3 3 0 R>>", false},
      {"ToUnicode named", "/Encoding/Identity-H/ToUnicode/Identity-H",
       "/Subtype/CIDFontType0/FontDescriptor<</Flags 4/FontFile3 3 0 R>>", false},
      {"TrueType program", "/Encoding/Identity-H",
       "/Subtype/CIDFontType2/FontDescriptor<</Flags 4/FontFile2 3 0 R>>/CIDToGIDMap/Identity", true},
      {"TrueType program and glyph map", "/Encoding/Identity-H",
       "/Subtype/CIDFontType2/FontDescriptor<</Flags 4/FontFile2 3 0 R>>/CIDToGIDMap 6 0 R", true, true},
      {"glyph map without program", "/Encoding/Identity-H",
       "/Subtype/CIDFontType2/BaseFont/Ryumin-Light/FontDescriptor<</Flags 4>>/CIDToGIDMap 6 0 R", true, true},
      {"TrueType program, glyph map and ToUnicode", "/Encoding/Identity-H/ToUnicode 4 0 R",
       "/Subtype/CIDFontType2/FontDescriptor<</Flags 4/FontFile2 3 0 R>>/CIDToGIDMap 6 0 R", false, true},
      {"no descriptor", "/Encoding/90ms-RKSJ-H", "/Subtype/CIDFontType2", true},
      // The registered collection is read from the system info, not from the CMap name.
      {"embedded CMap of any name", "/Encoding 5 0 R", "/Subtype/CIDFontType0/FontDescriptor<</Flags 4>>", true},
  };
  const struct {
    const char* name;
    int32_t codePage;
  } orderings[] = {{"Japan1", 932}, {"GB1", 936}, {"Identity", 0}};
  for (const auto& [ordering, orderingCodePage] : orderings) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + ordering);
      FontObjects doc;
      doc.Obj(1, "<</Subtype/Type0"s + c.type0 + "/DescendantFonts[2 0 R]>>");
      doc.Obj(2, "<<"s + c.descendant + "/CIDSystemInfo<</Registry(Adobe)/Ordering(" + ordering +
                     ")/Supplement 2>>>>");
      doc.Stream(3, "<<>>", "\x01\x00\x04\x02"s);
      doc.Stream(4, "<<>>", kToUnicode);
      doc.Stream(5, "<</CMapName/Custom>>", "begincmap 1 begincidrange <0000> <FFFF> 0 endcidrange endcmap");
      doc.Stream(6, "<<>>", "\x00\x00\x00\x07"s);
      TPDFFontCollection fonts;
      doc.Attach(fonts);
      fonts.GetFontData(doc.Ref(1));
      const TPDFFontCollectionData& font = *fonts.FoundFontData();
      const int32_t codePage = c.list ? orderingCodePage : 0;
      TZEVWordPairList* list = codePage ? LoadCPToUnicode(codePage) : nullptr;
      EXPECT_EQ(font.CIDToUnicodeList, list);
      EXPECT_EQ(font.HasOwnCIDToGIDMap, c.glyphMap);
      if (c.glyphMap) {
        ASSERT_NE(font.CIDToGIDMap, nullptr);
        EXPECT_EQ(font.CIDToGIDMap->GetValue(1), 7);
      } else {
        EXPECT_EQ(font.CIDToGIDMap, list);
      }
    }
  }
}

TEST(FontAnalysisComposite, SystemInfoVerticalMetricsAndCIDToGIDMap) {
  FontObjects doc;
  doc.Obj(1, "<</Subtype/Type0/Encoding/Identity-V/DescendantFonts[2 0 R]>>");
  doc.Obj(2, "<</Subtype/CIDFontType2/BaseFont/CourierStd-Oblique/CIDSystemInfo 3 0 R/DW2[900 -1000]"
             "/W2[120[-1000 500 880 -900 500 880 7] 200 300 -1000 500 880 5 /x]/CIDToGIDMap 4 0 R"
             "/FontDescriptor<</Flags 32/Style<</Panose<0801020b0900000000000000>>>>>>>>");
  doc.Obj(3, "<</Ordering(Identity)/Supplement 0>>");
  doc.Stream(4, "<<>>", "\x00\x00\x00\x05\x00\x07\x01"s);
  doc.Obj(5, "<</Subtype/CIDFontType2/CIDToGIDMap/Identity/DW2[900/x]>>");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  fonts.GetFontData(doc.Ref(1));
  const TPDFFontCollectionData& font = *fonts.FoundFontData();
  EXPECT_EQ(font.CIDSystemInfo, "-Identity-0");
  EXPECT_EQ(font.CIDEncoding, "Identity-V");
  EXPECT_EQ(font.DW2_v, 900);
  EXPECT_EQ(font.DW2_w1, -1000);
  ASSERT_EQ(font.W2.size(), 3u);
  EXPECT_EQ(font.W2[0].StartCID, 120);
  EXPECT_EQ(font.W2[1].w1y, -900);
  EXPECT_EQ(font.W2[2].StartCID, 200);
  EXPECT_EQ(font.W2[2].EndCID, 300);
  EXPECT_EQ(font.Panose, "\x08\x01\x02\x0b\x09\x00\x00\x00\x00\x00\x00\x00"s);
  ASSERT_TRUE(font.HasOwnCIDToGIDMap);
  EXPECT_EQ(font.CIDToGIDMap->GetValue(0), 0);
  EXPECT_EQ(font.CIDToGIDMap->GetValue(1), 5);
  EXPECT_EQ(font.CIDToGIDMap->GetValue(2), 7);
  EXPECT_EQ(font.CIDToGIDMap->FPairCount, 3);
  EXPECT_EQ(CIDWidth(font, 9), 1000);  // no DW

  // A CID font analysed on its own: a CIDToGIDMap name is its encoding name; a DW2 of a
  // number and a name keeps the defaults.
  fonts.GetFontData(doc.Ref(5));
  EXPECT_EQ(fonts.FoundFontData()->CIDEncoding, "Identity");
  EXPECT_EQ(fonts.FoundFontData()->DW2_v, 880);
  EXPECT_FALSE(fonts.FoundFontData()->IsComposite);
}

TEST(FontAnalysisComposite, AdobeIdentityFontsWithoutProgram) {
  const struct {
    const char* subtype;
    const char* baseFont;
    const char* fontName;
  } cases[] = {
      {"CIDFontType0", "CourierStd-Oblique", "Courier,Italic;"},
      {"CIDFontType0", "CourierStd", "Courier"},
      {"CIDFontType2", "ABCDEF+DFKaiShu-SB-Estd-BF", "DFKai-SB"},
      {"CIDFontType2", "CourierStd-Bold", "Courier,Bold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baseFont);
    FontObjects doc;
    doc.Obj(1, "<</Subtype/Type0/Encoding/Identity-H/DescendantFonts[2 0 R]>>");
    doc.Obj(2, "<</Subtype/"s + c.subtype + "/BaseFont/" + c.baseFont +
                   "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor<</Flags 4>>>>");
    TPDFFontCollection fonts;
    doc.Attach(fonts);
    fonts.GetFontData(doc.Ref(1));
    const TPDFFontCollectionData& font = *fonts.FoundFontData();
    EXPECT_TRUE(font.AdobeGIDType0);
    EXPECT_EQ(font.FontName, c.fontName);
  }
}

TEST(FontAnalysisComposite, HeiseiKakuGoWidthsAreBuiltIn) {
  FontObjects doc;
  doc.Obj(1, "<</Subtype/Type0/Encoding/UniJIS-UCS2-H/DescendantFonts[2 0 R]>>");
  doc.Obj(2, "<</Subtype/CIDFontType0/BaseFont/HeiseiKakuGo-W5/CIDSystemInfo<</Registry(Adobe)/Ordering(Japan1)"
             "/Supplement 2>>/FontDescriptor<</Flags 4>>/W[1[999]]>>");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  fonts.GetFontData(doc.Ref(1));
  const TPDFFontCollectionData& font = *fonts.FoundFontData();
  ASSERT_NE(font.CIDWidths, nullptr);
  EXPECT_EQ(font.CIDWidths->QGet(0), "Default");
  EXPECT_EQ(font.CIDWidths->Width(0), 1000);
  EXPECT_EQ(font.CIDWidths->QGet(1), "Default");
  EXPECT_EQ(font.CIDWidths->Width(1), 0);
  // The advances PDFium and mutool report for the characters of rl_cjk.pdf, a page of
  // HeiseiKakuGo-W5 that reportlab makes (fixtures/pdf/generate); the table gives them
  // by CID over the font's own W.
  const struct {
    int32_t cid;
    const char* shown;
    int32_t width;
  } cases[] = {
      {1, "space", 277},      {18, "1", 668},   {34, "A", 727},   {35, "B", 637},
      {36, "C", 652},         {89, "x", 531},   {90, "y", 570},   {91, "z", 555},
      {343, "U+FF71", 500},  // half-width katakana a
      {843, "U+3042", 1000},  // hiragana a: the default width
      {3284, "U+65E5", 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(CIDWidth(font, c.cid), c.width);
  }
}

TEST(DecodeCIDWidths, FormsOfTheWArray) {
  const struct {
    const char* what;
    const char* w;
    std::vector<std::pair<int32_t, int32_t>> entries;  // in order, after "Default"
  } cases[] = {
      {"an array and a range", "[1 [500 600] 10 12 250]", {{1, 500}, {2, 600}, {10, 250}, {11, 250}, {12, 250}}},
      {"a range without width ends the walk", "[5 7 /X]", {}},
      {"a width that is no number gives no entry", "[3 [500 /X 700]]", {{3, 500}, {5, 700}}},
      {"the first entry of a CID is kept", "[4 [100] 3 5 200]", {{4, 100}, {3, 200}, {5, 200}}},
      {"a range whose last CID is below its first", "[9 8 100 1 [7]]", {{1, 7}}},
      {"a negative first CID ends the walk", "[-1 [100] 1 [7]]", {}},
      {"a first CID that is no number ends the walk", "[/a [100] 1 [7]]", {}},
      {"indirect numbers are resolved", "[1 0 R 2 0 R 3 0 R]", {{5, 9}, {6, 9}}},
      {"an odd last element", "[1 [2] 3]", {{1, 2}}},
      {"a range cut at the last CID", "[65534 2147483647 9]", {{65534, 9}, {65535, 9}}},
      {"an array beyond the last CID", "[65535 [1 2 3]]", {{65535, 1}}},
      {"an array starting at the top of the 32-bit range", "[2147483647 [1 2]]", {}},
      {"widths beyond 32 bits count as 0", "[0 [9999999999 -9999999999]]", {{0, 0}, {1, 0}}},
  };
  FontObjects doc;
  doc.Obj(1, "5");
  doc.Obj(2, "6");
  doc.Obj(3, "9");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto widths = fonts.DecodeCIDWidths(ToArray(doc.Value(c.w)), 321, 1.0);
    ASSERT_EQ(widths->Count(), static_cast<int32_t>(c.entries.size()) + 1);
    EXPECT_EQ(widths->QGet(0), "Default");
    EXPECT_EQ(widths->Width(0), 321);
    for (size_t k = 0; k < c.entries.size(); ++k) {
      EXPECT_EQ(widths->QGet(static_cast<int32_t>(k) + 1), "CID:" + std::to_string(c.entries[k].first));
      EXPECT_EQ(widths->Width(static_cast<int32_t>(k) + 1), c.entries[k].second);
    }
  }
  EXPECT_EQ(fonts.DecodeCIDWidths(nullptr, 7, 1.0)->Count(), 1);
}

// A W array can name two billion CIDs, and repeat a range as often as it likes: the
// entries are those of CIDs 0..65535 and the work is bounded by them.
TEST(DecodeCIDWidths, HugeAndRepeatedRangesAddEachCIDOnce) {
  FontObjects doc;
  TPDFFontCollection fonts;
  const auto whole = fonts.DecodeCIDWidths(ToArray(doc.Value("[0 2147483647 500]")), 1000, 1.0);
  EXPECT_EQ(whole->Count(), 65537);
  EXPECT_EQ(whole->QGet(65536), "CID:65535");

  std::string repeated = "[";
  for (int i = 0; i < 2000; ++i) repeated += "0 65535 " + std::to_string(i + 1) + " ";
  const auto many = fonts.DecodeCIDWidths(ToArray(doc.Value(repeated + "]")), 1000, 1.0);
  EXPECT_EQ(many->Count(), 65537);
  int32_t width = 0;
  ASSERT_TRUE(many->FindWidth(40000, width));
  EXPECT_EQ(width, 1);  // the first range's
}

TEST(FontAnalysisType3, MatrixGlyphProceduresAndWidthsInGlyphSpace) {
  FontObjects doc;
  doc.Obj(1, "<</Subtype/Type3/FontMatrix[0.01 0 0 0.01 0 0]/CharProcs<</square 2 0 R/direct 3>>"
             "/Encoding<</Differences[97/square/direct]>>/FirstChar 97/LastChar 98/Widths[100 50]>>");
  doc.Stream(2, "<<>>", "100 0 d0");
  doc.Obj(3, "<</Subtype/Type3/FontMatrix[1 2 3]>>");
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  fonts.GetFontData(doc.Ref(1));
  const TPDFFontCollectionData& font = *fonts.FoundFontData();
  const auto* type3 = dynamic_cast<const TPDFType3Rasterizer*>(font.Rasterizer.get());
  ASSERT_NE(type3, nullptr);
  EXPECT_EQ(type3->FontMatrix.eM11, 0.01);
  EXPECT_EQ(type3->FontMatrix.eM22, 0.01);
  EXPECT_EQ(type3->GetCharProc("square"), "100 0 d0");
  EXPECT_EQ(type3->GetCharProc("direct"), "");
  EXPECT_EQ(type3->GetCharProc("missing"), "");
  EXPECT_EQ(font.Widths[97], 100);
  EXPECT_EQ(font.Widths[98], 50);
  EXPECT_EQ(fonts.GetWideMap(97), u"a");  // a name without Unicode value: the code

  fonts.GetFontData(doc.Ref(3));
  const auto* identity = dynamic_cast<const TPDFType3Rasterizer*>(fonts.FoundFontData()->Rasterizer.get());
  ASSERT_NE(identity, nullptr);
  EXPECT_EQ(identity->FontMatrix.eM11, 1);
  EXPECT_EQ(identity->FontMatrix.eM12, 0);

  // Without InstallFonts no Type 3 font is made.
  TPDFFontCollection plain;
  doc.Attach(plain);
  plain.FInstallFonts = false;
  plain.GetFontData(doc.Ref(1));
  EXPECT_EQ(plain.FoundFontData()->Rasterizer, nullptr);
}

TEST(FontChoice, SystemFontsForFontsWithoutProgram) {
  const struct {
    const char* name;
    int32_t flags;
    const char* face;
    bool italic;
  } matches[] = {
      {"Anything", 2, "Times New Roman", false},         {"Anything", 3, "Times New Roman", false},
      {"Anything", 1, "Courier New", false},             {"Anything", 64, "Arial", true},
      {"ABCDEF+Frutiger-BoldItalic", 0, "Arial", false},
  };
  for (const auto& m : matches) {
    SCOPED_TRACE(m.name + std::to_string(m.flags));
    TPDFSystemFont font;
    fontanalysis::MatchFont(font, m.name, m.flags);
    EXPECT_EQ(font.Name, m.face);
    EXPECT_EQ(font.Italic, m.italic);
    EXPECT_FALSE(font.Bold);
  }
  const struct {
    const char* name;
    std::string panose;
    int32_t flags;
    const char* faceA;
    const char* faceB;
  } faces[] = {
      {"HeiseiKakuGo-W5", "", 0, "MS Gothic", "MS Mincho"},
      {"KozGoPr6N-Medium", "", 0, "MS PGothic", "MS Mincho"},
      {"MS-PGothic", "", 0, "MS Mincho", "MS PGothic"},
      {"HGSSoeiKakugothicUB", "", 14, "MS Mincho", "MS PMincho"},
      {"HGSSoeiKakugothicUB", "", 6, "MS Mincho", "MS PGothic"},
      {"Unknown", "\x02\x0b\x05\x09", 0, "MS PGothic", "MS PGothic"},
      {"Unknown", "\x02\x0b\x05\x00"s, 0, "MS Gothic", "MS Gothic"},
      {"Unknown", "\x02\x02\x05\x09", 0, "MS PMincho", "MS PMincho"},
      {"Unknown", "\x01", 0, "MS Mincho", "MS Mincho"},
      {"Unknown", "", 1, "MS Mincho", "Unknown"},
      {"Unknown", "", 1 | 4, "MS PGothic", "MS PGothic"},
      {"Unknown", "", 4, "MS Gothic", "MS Gothic"},
      {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "", 0, "MS Mincho", "MS Mincho"},
  };
  for (const auto& f : faces) {
    SCOPED_TRACE(f.name + std::to_string(f.flags));
    int32_t charset = 7;
    EXPECT_EQ(fontanalysis::CJKFaceA(f.name, f.panose, f.flags), f.faceA);
    EXPECT_EQ(fontanalysis::CJKFaceB(f.name, f.panose, f.flags, charset), f.faceB);
    EXPECT_EQ(charset, 7);
  }
  int32_t charset = 134;
  EXPECT_EQ(fontanalysis::CJKFaceB("MS-Mincho", "", 0, charset), "MS Mincho");
  EXPECT_EQ(charset, 128);

  const auto drawer = fontanalysis::UseFont("Ryumin,BoldItalic", 128, "MS Mincho");
  EXPECT_TRUE(drawer->Font().Bold);
  EXPECT_TRUE(drawer->Font().Italic);
}

}  // namespace
}  // namespace pdfengine
