#include <gtest/gtest.h>

#include "FontPrograms.h"
#include "pdfengine/fonts/RodevuPDFLibraryType1.h"

using namespace pdfengine;
using namespace fonttest;

namespace {

std::vector<std::string> Names(const TPDFType1Decoder& D) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < D.GetCharStringCount(); ++i) out.push_back(D.GetCharStringName(i));
  return out;
}

// Four glyphs; SID 391 and up name the strings of the set.
const std::vector<std::string> kCharStrings = {"\x0e", "\x01\x0e", "\x02\x0e", "\x03\x0e"};

// A name-keyed font: CharStrings in block 0, plus whatever Extra adds to its Top DICT.
CffSet NameKeyed(std::function<std::string(const std::vector<int32_t>&)> Extra = nullptr) {
  CffSet set;
  set.Blocks = {Index(kCharStrings)};
  set.TopDicts = {[Extra](const std::vector<int32_t>& o) { return Int(o[0]) + Op(17) + (Extra ? Extra(o) : ""); }};
  return set;
}

std::unique_ptr<TPDFType1Decoder> Loaded(const std::string& Bytes, bool ForceCID = false) {
  auto d = std::make_unique<TPDFType1Decoder>();
  if (ForceCID) d->ForceCIDFont();
  EXPECT_TRUE(d->LoadCFFFromString(Bytes));
  return d;
}

TEST(CFFReader, PredefinedCharsetAndStandardEncoding) {
  auto d = Loaded(NameKeyed().Build());
  EXPECT_EQ(Names(*d), (std::vector<std::string>{".notdef", "space", "exclam", "quotedbl"}));
  EXPECT_EQ(d->FCharStringValues->QGet(2), kCharStrings[2]);
  EXPECT_EQ(d->FCharStringType, 2);
  const TPDFCharsetNames e = d->GetEncoding();
  EXPECT_EQ(e[65], "A");
  EXPECT_EQ(e[32], "space");
  EXPECT_EQ(e[128], ".notdef");
  EXPECT_EQ(d->FontMatrixScaling(), 1);
}

TEST(CFFReader, CharsetsAndEncodingsFromTheData) {
  struct Case {
    const char* Name;
    std::string Charset, Encoding;
    std::vector<std::string> Names;
    std::vector<std::pair<int, std::string>> Codes;
  };
  const Case cases[] = {
      {"format 0", U8(0) + U16(34) + U16(35) + U16(391), U8(0) + U8(3) + U8(65) + U8(66) + U8(67),
       {".notdef", "A", "B", "own"}, {{65, "A"}, {66, "B"}, {67, "own"}, {68, ".notdef"}, {32, ".notdef"}}},
      // A range running past the last glyph is cut there.
      {"format 1 cut", U8(1) + U16(34) + U8(200), U8(1) + U8(1) + U8(97) + U8(1),
       {".notdef", "A", "B", "C"}, {{97, "A"}, {98, "B"}, {99, ".notdef"}}},
      {"format 2", U8(2) + U16(391) + U16(0) + U16(36) + U16(5), U8(1) + U8(1) + U8(254) + U8(5),
       {".notdef", "own", "C", "D"}, {{254, "own"}, {255, "C"}}},
      {"unknown formats", U8(7) + U16(34), U8(9),
       {".notdef", ".notdef", ".notdef", ".notdef"}, {{65, ".notdef"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CffSet set = NameKeyed([](const std::vector<int32_t>& o) { return Int(o[1]) + Op(15) + Int(o[2]) + Op(16); });
    set.Strings = {"own"};
    set.Blocks.push_back(c.Charset);
    set.Blocks.push_back(c.Encoding);
    auto d = Loaded(set.Build());
    EXPECT_EQ(Names(*d), c.Names);
    for (const auto& [code, name] : c.Codes) EXPECT_EQ(d->GetEncoding()[static_cast<size_t>(code)], name) << code;
  }
}

// The generated OpenType font and its CFF table alone: codes 65, 66, 67 on glyphs 1-3.
TEST(CFFReader, OpenTypeAndBareTable) {
  for (const char* name : {"name.otf", "name.cff"}) {
    SCOPED_TRACE(name);
    auto d = Loaded(ReadFile(Fixture(name)));
    EXPECT_EQ(Names(*d), (std::vector<std::string>{".notdef", "A", "B", "C"}));
    EXPECT_EQ(d->GetEncoding()[66], "B");
    EXPECT_EQ(d->GetEncoding()[68], ".notdef");
    EXPECT_EQ(d->FontMatrixScaling(), 1);
  }
  // An OpenType font without a CFF table answers false.
  TPDFType1Decoder d;
  EXPECT_FALSE(d.LoadCFFFromString(Sfnt({{"head", Head(1000)}}, 0x4F54544F)));
}

TEST(CFFReader, CIDKeyedFonts) {
  // ROS, a format 2 charset (CIDs 0, 100, 101, 102), FDSelect format 3 (glyphs 0-1 on
  // Font DICT 0, 2-3 on 1), two Font DICTs of which the second has Subrs.
  CffSet set;
  const std::string privateDict = Int(6) + Op(19);  // Subrs right after the six-byte DICT
  set.Blocks = {Index(kCharStrings),
                U8(2) + U16(100) + U16(2),
                U8(3) + U16(2) + U16(0) + U8(0) + U16(2) + U8(1) + U16(4),
                "",  // the FDArray, filled below
                privateDict + Index({"s1", "s2"})};
  set.TopDicts = {[](const std::vector<int32_t>& o) {
    return Int(391) + Int(392) + Int(0) + Op(1230) + Int(o[0]) + Op(17) + Int(o[1]) + Op(15) + Int(o[2]) + Op(1237) +
           Int(o[3]) + Op(1236);
  }};
  set.Strings = {"Adobe", "Identity"};
  // The FDArray's Private offsets point at block 4, whose place is known once the
  // FDArray's own size is: its DICTs use five-byte integers, so build it twice.
  for (int pass = 0; pass < 2; ++pass) {
    const std::string built = set.Build();
    const int32_t privateAt = static_cast<int32_t>(built.size() - set.Blocks[4].size());
    set.Blocks[3] = Index({Int(0) + Int(0) + Op(18), Int(6) + Int(privateAt) + Op(18)});
  }
  auto d = Loaded(set.Build());
  EXPECT_TRUE(d->FIsCIDFont);
  EXPECT_EQ(Names(*d), (std::vector<std::string>{"CID:0", "CID:100", "CID:101", "CID:102"}));
  EXPECT_EQ(d->FCIDSelect, (TFDSelect{0, 0, 1, 1}));
  ASSERT_EQ(d->FCIDSubrs.size(), 2u);
  EXPECT_EQ(d->FCIDSubrs[0]->Count(), 0);
  ASSERT_EQ(d->FCIDSubrs[1]->Count(), 2);
  EXPECT_EQ(d->FCIDSubrs[1]->QGet(1), "s2");

  // A name-keyed font forced to be CID-keyed names its glyphs by their SIDs.
  CffSet named = NameKeyed([](const std::vector<int32_t>& o) { return Int(o[1]) + Op(15); });
  named.Blocks.push_back(U8(0) + U16(34) + U16(35) + U16(36));
  EXPECT_EQ(Names(*Loaded(named.Build(), true)), (std::vector<std::string>{"CID:0", "CID:34", "CID:35", "CID:36"}));
}

TEST(CFFReader, DictOperands) {
  TPDFType1Decoder d;
  // 28 FF 9C is -100, F7 00 is 108, FB 00 is -108, 1E E2 A5 FF is -2.5 (nibbles E 2 A 5
  // F), 1E 1B 3F is 1E3 (written out, as the object parser knows no exponent);
  // FontMatrix takes the whole stack.
  const std::string text = d.DecodeDict(std::string("\x1c\xff\x9c\xf7\x00\xfb\x00\x1e\xe2\xa5\xff\x1e\x1b\x3f\x0c\x07", 16), false);
  EXPECT_EQ(text, "<< /FontMatrix [ -100 108 -108 -2.5 1000 ] >>");
  EXPECT_EQ(d.DecodeDict("", false), "<< >>");
  // An operand cut short by the end of the DICT, and a real number without its end.
  EXPECT_EQ(d.DecodeDict(std::string("\x8b\x0d\x1d\x01", 4), false), "<< /UniqueID 0 >>");
  EXPECT_EQ(d.DecodeDict(std::string("\x1e\x12", 2), false), "<< >>");
  // Operators the table does not list leave their operands; an unknown escape takes
  // its second byte.
  EXPECT_EQ(d.DecodeDict(std::string("\x8c\x06\x0c\x63\x0d", 5), false), "<< /UniqueID 1 >>");
}

TEST(CFFReader, StringsAreEscapedInTheDictionaryText) {
  // A Notice with an unbalanced parenthesis and a backslash must not swallow the
  // FullName after it.
  CffSet set = NameKeyed([](const std::vector<int32_t>&) { return Int(391) + Op(1) + Int(392) + Op(2); });
  set.Strings = {"(c) Maker (1999\\", "Full Name"};
  TPDFType1Decoder d;
  const std::string bytes = set.Build();
  ASSERT_TRUE(d.LoadCFFFromString(bytes));
  TPDFDictionary* top = nullptr;
  for (int32_t i = 0; i < d.FStructure->GetObjectCount(); ++i) {
    TPDFObject* o = d.FStructure->GetObject(i);
    if (o->SpyType == 'D' && static_cast<TPDFDictionary*>(o)->FindValueByKeyName("Notice", false)) top = static_cast<TPDFDictionary*>(o);
  }
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->StringValue("Notice"), "(c) Maker (1999\\");
  EXPECT_EQ(top->StringValue("FullName"), "Full Name");
  EXPECT_EQ(top->FindValueByKeyName("CharStrings", false)->SpyType, 'n');
}

TEST(CFFReader, AStringNamedOverAndOverIsWrittenWithinTheBudget) {
  // 3000 Notices of one 64 KiB string would make 192 MiB of dictionary text; the strings
  // after the load's budget are written empty.
  CffSet set = NameKeyed([](const std::vector<int32_t>&) {
    std::string dict;
    for (int i = 0; i < 3000; ++i) dict += Int(391) + Op(1);
    return dict;
  });
  set.Strings = {std::string(65536, 'n')};
  TPDFType1Decoder d;
  ASSERT_TRUE(d.LoadCFFFromString(set.Build()));
  TPDFDictionary* top = nullptr;
  for (int32_t i = 0; i < d.FStructure->GetObjectCount(); ++i) {
    TPDFObject* o = d.FStructure->GetObject(i);
    if (o->SpyType == 'D' && static_cast<TPDFDictionary*>(o)->FindValueByKeyName("Notice", false)) top = static_cast<TPDFDictionary*>(o);
  }
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->StringValue("Notice"), "");
  EXPECT_EQ(d.GetCharStringCount(), 4);
}

TEST(CFFReader, FontMatrixAndPrivateDict) {
  struct Case {
    const char* Name;
    std::string Private;  // block 1; the Top DICT names it with its size
    int32_t Size;
    int32_t Subrs;
  };
  const std::string subrs = Index({"a", "b", "c"});
  const Case cases[] = {
      {"subrs", Int(6) + Op(19) + subrs, 6, 3},
      {"size 0", Int(6) + Op(19) + subrs, 0, 0},
      // A Private DICT claiming more than the data holds reads what is there.
      {"size past the end", Int(6) + Op(19) + subrs, 100000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // FontMatrix [0.0001 0 0 0.0001 0 0] (nibbles 0 A 0 0 0 1 F).
    CffSet set = NameKeyed([&c](const std::vector<int32_t>& o) {
      return Int(c.Size) + Int(o[1]) + Op(18) + U8(30) + U8(0x0a) + U8(0x00) + U8(0x01) + U8(0xff) + Int(0) + Int(0) +
             U8(30) + U8(0x0a) + U8(0x00) + U8(0x01) + U8(0xff) + Int(0) + Int(0) + Op(1207);
    });
    set.Blocks.push_back(c.Private);
    auto d = Loaded(set.Build());
    EXPECT_EQ(d->FSubrs->Count(), c.Subrs);
    EXPECT_EQ(d->FontMatrixScaling(), 0.1);
  }
}

TEST(CFFReader, SetsOfFonts) {
  // Two fonts: the second font's names, encoding and matrix remain.
  CffSet set;
  set.Blocks = {Index(kCharStrings), Index({"x", "y"})};
  set.TopDicts = {[](const std::vector<int32_t>& o) { return Int(o[0]) + Op(17); },
                  [](const std::vector<int32_t>& o) {
                    return Int(o[1]) + Op(17) + Int(1) + Op(16) + U8(30) + U8(0xa0) + U8(0x02) + U8(0xff) + Int(0) +
                           Int(0) + U8(30) + U8(0xa0) + U8(0x02) + U8(0xff) + Int(0) + Int(0) + Op(1207);
                  }};
  auto d = Loaded(set.Build());
  EXPECT_EQ(Names(*d), (std::vector<std::string>{".notdef", "space"}));
  EXPECT_EQ(d->FontMatrixScaling(), 2);

  // Fonts that share their CharStrings do not read them once each: the work for 400
  // fonts is that of one font and a little per DICT.
  std::vector<std::string> glyphs(2000, "\x0e");
  auto shared = [&](int Fonts) {
    CffSet many;
    many.Blocks = {Index(glyphs)};
    for (int i = 0; i < Fonts; ++i) many.TopDicts.push_back([](const std::vector<int32_t>& o) { return Int(o[0]) + Op(17); });
    return Loaded(many.Build())->FCFFWork;
  };
  const int64_t one = shared(1);
  EXPECT_GT(one, 2000);
  EXPECT_LT(shared(400), one + 400 * 16);
}

TEST(CFFReader, IndexesAndRangesStayInsideTheData) {
  struct Case {
    const char* Name;
    std::string CharStrings;
    std::string Charset;  // empty: ISOAdobe
    std::string FDSelect;
    size_t Glyphs;
  };
  const Case cases[] = {
      // 65535 items claimed in a few bytes: only the offsets present count.
      {"count past the data", U16(65535) + U8(1) + U8(1) + U8(2) + U8(3), "", "", 2},
      // Offsets that go backwards give empty items.
      {"decreasing offsets", U16(3) + U8(1) + U8(1) + U8(4) + U8(2) + U8(5) + "abcd", "", "", 3},
      // offSize 5: no offsets can be read, so there are no items.
      {"offSize 5", U16(3) + U8(5), "", "", 0},
      // An offset far past the end gives what is there.
      {"item past the end", U16(2) + U8(4) + U32(1) + U32(2) + U32(0x7FFFFFFF) + "a", "", "", 2},
      // Charset and FDSelect ranges beyond the glyphs are cut.
      {"ranges", Index(kCharStrings), U8(2) + U16(10) + U16(65000),
       U8(3) + U16(2) + U16(0) + U8(1) + U16(60000) + U8(2) + U16(65535), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CffSet set;
    set.Blocks = {c.CharStrings, c.Charset.empty() ? U8(0) : c.Charset, c.FDSelect.empty() ? U8(0) : c.FDSelect};
    // ROS makes the font CID-keyed, so the FDSelect is read too.
    set.TopDicts = {[&c](const std::vector<int32_t>& o) {
      std::string dict = Int(0) + Int(0) + Int(0) + Op(1230) + Int(o[0]) + Op(17) + Int(o[2]) + Op(1237);
      if (!c.Charset.empty()) dict += Int(o[1]) + Op(15);
      return dict;
    }};
    const std::string bytes = set.Build();
    auto d = Loaded(c.Name == std::string("count past the data") || c.Name == std::string("item past the end")
                        ? bytes.substr(0, bytes.size() - set.Blocks[1].size() - set.Blocks[2].size())
                        : bytes);
    EXPECT_EQ(static_cast<size_t>(d->GetCharStringCount()), c.Glyphs);
    EXPECT_EQ(d->FCIDSelect.size(), c.Glyphs);
  }
}

}  // namespace
