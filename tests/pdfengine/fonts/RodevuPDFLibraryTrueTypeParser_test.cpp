#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeParser.h"

#include <gtest/gtest.h>

#include "FontPrograms.h"

using namespace pdfengine;
using namespace fonttest;

namespace {

TPDFTrueTypeParser Loaded(const std::string& Bytes) {
  TPDFTrueTypeParser parser;
  parser.LoadFromString(Bytes);
  return parser;
}

std::vector<std::pair<uint16_t, uint16_t>> Pairs(const TPDFTTEncodingRecord& R) {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  for (size_t i = 0; i < R.Codes.size(); ++i) out.emplace_back(R.Codes[i], R.GlyfID[i]);
  return out;
}

// Glyphs .notdef A B C Adot with advances 500..800 at 2048 units per em, post 2.0
// naming glyph 4 with a string of its own, cmap (3,1) format 4 and (1,0) format 6.
TEST(TrueTypeParser, ReadsTheTablesOfAFontBuiltByFontTools) {
  const std::string bytes = ReadFile(Fixture("post2.ttf"));
  TPDFTrueTypeParser parser = Loaded(bytes);
  EXPECT_EQ(parser.GlyphCount(), 5);
  EXPECT_EQ(parser.FpostTable.GlyphNames, (std::vector<std::string>{".notdef", "A", "B", "C", "Adot"}));
  EXPECT_EQ(parser.HasPostName("Adot"), 4);
  EXPECT_EQ(parser.HasPostName("Z"), -1);
  for (auto [index, width] : std::vector<std::pair<int32_t, int32_t>>{{0, 244}, {1, 292}, {3, 390}, {4, 390}, {9, 390}, {-1, 750}}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(parser.GetWidth(index), width);
  }
  const TPDFTTEncodingRecord windows = parser.Getcmap(parser.Findcmap(3, 1));
  EXPECT_EQ(windows.format, 4);
  EXPECT_EQ(Pairs(windows), (std::vector<std::pair<uint16_t, uint16_t>>{{0x41, 1}, {0x42, 2}, {0x43, 3}, {0x44, 4}}));
  const TPDFTTEncodingRecord mac = parser.Getcmap(parser.Findcmap(1, 0));
  EXPECT_EQ(mac.format, 6);
  EXPECT_EQ(Pairs(mac), (std::vector<std::pair<uint16_t, uint16_t>>{{0x41, 1}, {0x42, 2}}));
  EXPECT_EQ(parser.Getcmap(7).platformID, 0);
  EXPECT_EQ(parser.GetCFFDataPosition(), 0);
  EXPECT_EQ(parser.GetGlyphData(1).numberOfContours, 1);
  EXPECT_EQ(parser.GetGlyphData(1).Points.size(), 3u);
  EXPECT_EQ(parser.GetGlyphData(1).Points[2].X, 500);

  TPDFTTMetrics metrics;
  parser.GetMetrics(metrics);
  EXPECT_EQ(metrics.CapHeight, 700);
  EXPECT_EQ(metrics.Ascent, 781);
  EXPECT_EQ(metrics.BBoxRight, 244);
  EXPECT_EQ(metrics.StemV, 80);

  // The names are read from the parser's own copy: the source may be gone.
  parser.ReadNameTable();
  EXPECT_EQ(parser.FontName(), u"Fixture Regular");
  EXPECT_EQ(parser.PostscriptFontName(), u"Fixture-Regular");
  EXPECT_EQ(parser.ReadTableRaw("maxp").size(), 32u);
}

TEST(TrueTypeParser, Post3AndCmapFormat12) {
  TPDFTrueTypeParser parser = Loaded(ReadFile(Fixture("post3.ttf")));
  // No names, but one empty name per glyph once the font has a cmap.
  EXPECT_EQ(parser.PostCount(), 5);
  EXPECT_EQ(parser.HasPostName(""), 4);
  EXPECT_EQ(parser.HasPostName("A"), -1);
  const TPDFTTEncodingRecord r = parser.Getcmap(parser.Findcmap(3, 10));
  ASSERT_EQ(r.format, 12);
  ASSERT_EQ(r.Format12Records.size(), 2u);
  EXPECT_EQ(r.Format12Records[1].startCharCode, 0x1F600u);
  EXPECT_EQ(r.Format12Records[1].startGlyphID, 4u);

  TZEVIntegerPairList toUnicode, toGlyph;
  parser.GetUnicodeChars(toUnicode, toGlyph);
  EXPECT_EQ(toUnicode.GetValue(4, -1), 0x1F600);
  EXPECT_EQ(toGlyph.GetValue(0x41, -1), 1);
}

TEST(TrueTypeParser, Cmap0AndPost1) {
  TPDFTrueTypeParser parser = Loaded(ReadFile(Fixture("cmap0.ttf")));
  EXPECT_EQ(parser.FpostTable.GlyphNames, (std::vector<std::string>{".notdef", ".null", "nonmarkingreturn", "space", "exclam"}));
  const TPDFTTEncodingRecord r = parser.Getcmap(parser.Findcmap(1, 0));
  ASSERT_EQ(r.Codes.size(), 256u);
  EXPECT_EQ(r.GlyfID[0x41], 1);
  EXPECT_EQ(r.GlyfID[0x43], 0);
}

TEST(TrueTypeParser, CollectionMembers) {
  const std::string bytes = ReadFile(Fixture("pair.ttc"));
  struct Case {
    int32_t Index;
    double PostVersion;
  };
  // A member outside the collection reads the first.
  for (const Case c : {Case{0, 2.0}, Case{1, 3.0}, Case{5, 2.0}, Case{-1, 2.0}}) {
    SCOPED_TRACE(c.Index);
    TZEVMemoryStream stream(bytes);
    TPDFTrueTypeParser parser;
    parser.LoadFromStream(stream, c.Index);
    EXPECT_EQ(parser.FontCollectionCount(), 2);
    EXPECT_EQ(parser.FpostTable.version, c.PostVersion);
  }
}

TEST(TrueTypeParser, OpenTypeWithCFFOutlines) {
  const std::string otf = ReadFile(Fixture("name.otf"));
  TPDFTrueTypeParser parser = Loaded(otf);
  EXPECT_GT(parser.GetCFFDataPosition(), 0);
  EXPECT_EQ(parser.GetCFFData(), ReadFile(Fixture("name.cff")));
  EXPECT_EQ(parser.GetGlyphData(1).numberOfContours, 0);
}

TEST(TrueTypeParser, SourcesThatAreNoSfntReadNothing) {
  for (const std::string& bytes : {std::string(), ReadFile(Fixture("name.cff")), std::string("ttcf")}) {
    TPDFTrueTypeParser parser = Loaded(bytes);
    EXPECT_TRUE(parser.FTableDirectory.empty());
    EXPECT_EQ(parser.GetWidth(3), 750);
    EXPECT_EQ(parser.GetCFFDataPosition(), 0);
    EXPECT_EQ(parser.GlyphCount(), 0);
    EXPECT_EQ(parser.PostCount(), 0);
  }
}

TEST(TrueTypeParser, HheaVersionAndWidthsKeptIn16Bits) {
  // An hhea of version 0.5 is ignored: no widths.
  std::string hhea = Hhea(1);
  hhea.replace(0, 4, U32(0x00005000));
  EXPECT_EQ(Loaded(Sfnt({{"head", Head(2048)}, {"hhea", hhea}, {"hmtx", U16(1229) + U16(0)}})).GetWidth(0), 750);
  EXPECT_EQ(Loaded(Sfnt({{"head", Head(2048)}, {"hhea", Hhea(1)}, {"hmtx", U16(1229) + U16(0)}})).GetWidth(0), 600);
  // 65535 units at 16 per em are 4,095,937 thousandths: held at the 16-bit maximum
  // instead of wrapping to a small width.
  EXPECT_EQ(Loaded(Sfnt({{"head", Head(16)}, {"hhea", Hhea(1)}, {"hmtx", U16(65535) + U16(0)}})).GetWidth(0), 65535);
}

TEST(TrueTypeParser, UnitsPerEmZeroRaisesTheDivisionError) {
  EXPECT_THROW(Loaded(Sfnt({{"head", Head(0)}, {"hhea", Hhea(1)}, {"hmtx", U16(500) + U16(0)}})), EZeroDivide);
  // Without scaled tables the load goes through; the metrics raise.
  TPDFTrueTypeParser parser = Loaded(Sfnt({{"head", Head(0)}}));
  TPDFTTMetrics metrics;
  EXPECT_THROW(parser.GetMetrics(metrics), EZeroDivide);
}

TEST(TrueTypeParser, CountsAreHeldToTheBytesPresent) {
  // A collection header claiming 2^32 - 1 fonts in 16 bytes.
  TPDFTrueTypeParser ttc = Loaded("ttcf" + U32(0x00010000) + U32(0xFFFFFFFF) + U32(0));
  EXPECT_EQ(ttc.FontCollectionCount(), 1);

  // A format 12 subtable claiming 2^32 - 1 groups holds the one that is there.
  const std::string format12 = U16(12) + U16(0) + U32(28) + U32(0) + U32(0xFFFFFFFF) + U32(0x41) + U32(0x42) + U32(1);
  TPDFTrueTypeParser cmap12 = Loaded(Sfnt({{"maxp", Maxp(3)}, {"cmap", Cmap(format12)}}));
  EXPECT_EQ(cmap12.Getcmap(0).Format12Records.size(), 1u);

  // post 2.0 claiming 65535 indexes with two present.
  std::string post = U32(0x00020000) + std::string(28, '\0') + U16(65535) + U16(36) + U16(258) + U8(3) + "abc";
  TPDFTrueTypeParser post2 = Loaded(Sfnt({{"maxp", Maxp(2)}, {"post", post}}));
  EXPECT_EQ(post2.FpostTable.GlyphNames, (std::vector<std::string>{"A", ""}));
}

TEST(TrueTypeParser, CmapFormat4) {
  // Segments: 0x41-0x43 by delta, 0x50-0x51 through the glyph array (with a delta of 2,
  // a fetched 0 stays 0), then 0x41-0xFFFE overlapping the first, and the final 0xFFFF.
  auto format4 = [](const std::vector<std::array<uint16_t, 4>>& Segments, const std::vector<uint16_t>& Glyphs) {
    const uint16_t n = static_cast<uint16_t>(Segments.size());
    std::string body;
    for (const auto& s : Segments) body += U16(s[1]);
    body += U16(0);
    for (const auto& s : Segments) body += U16(s[0]);
    for (const auto& s : Segments) body += U16(s[2]);
    for (const auto& s : Segments) body += U16(s[3]);
    for (uint16_t g : Glyphs) body += U16(g);
    return U16(4) + U16(static_cast<uint32_t>(14 + body.size())) + U16(0) + U16(2u * n) + U16(0) + U16(0) + U16(0) + body;
  };
  const std::string sub = format4({{0x41, 0x43, static_cast<uint16_t>(-0x40), 0},
                                   {0x50, 0x51, 2, 6},
                                   {0x41, 0xFFFE, 0, 0},
                                   {0xFFFF, 0xFFFF, 1, 0}},
                                  {7, 0});
  TPDFTrueTypeParser parser = Loaded(Sfnt({{"maxp", Maxp(10)}, {"cmap", Cmap(sub)}}));
  const TPDFTTEncodingRecord r = parser.Getcmap(0);
  // Every code once: 0x41..0xFFFE from the segments, none from the 0xFFFF one.
  ASSERT_EQ(r.Codes.size(), 0xFFFEu - 0x41 + 1);
  EXPECT_EQ(r.Codes[0], 0x41);
  EXPECT_EQ(r.GlyfID[0], 1);
  EXPECT_EQ(r.Codes[3], 0x50);
  EXPECT_EQ(r.GlyfID[3], 9);
  EXPECT_EQ(r.GlyfID[4], 0);
  EXPECT_EQ(r.Codes[5], 0x44);
  EXPECT_EQ(r.GlyfID[5], 0x44);
}

TEST(TrueTypeParser, GlyphOutlines) {
  // Glyph 0 simple (two points, the second flag repeated past the point count), glyph 1
  // composite with a component that says more follow but whose data ends there.
  const std::string simple = U16(1) + U16(0) + U16(0) + U16(10) + U16(10) + U16(1) + U16(0) + U8(0x37) + U8(0x3F) +
                             U8(9) + U8(10) + U8(0) + U8(0) + U8(5) + U8(0);
  const std::string composite = U16(static_cast<uint16_t>(-1)) + std::string(8, '\0') + U16(0x20 | 1 | 8) + U16(0) +
                                U16(3) + U16(static_cast<uint16_t>(-4)) + U16(0x2000);
  const std::string glyf = simple + composite;
  const std::string loca = U16(0) + U16(static_cast<uint32_t>(simple.size() / 2)) + U16(static_cast<uint32_t>(glyf.size() / 2));
  const std::string font = Sfnt({{"head", Head(1000)}, {"maxp", Maxp(2)}, {"loca", loca + U16(0)}, {"glyf", glyf}});
  // The composite glyph's table is the last in the program: its data ends with it.
  ASSERT_EQ(font.substr(font.size() - composite.size()), composite);
  TPDFTrueTypeParser parser = Loaded(font);
  const TPDFTTglyfTable g0 = parser.GetGlyphData(0);
  ASSERT_EQ(g0.Points.size(), 2u);
  EXPECT_EQ(g0.Points[0].X, 10);
  EXPECT_EQ(g0.Points[1].X, 10);
  EXPECT_EQ(g0.Points[1].Y, 5);
  const TPDFTTglyfTable g1 = parser.GetGlyphData(1);
  ASSERT_EQ(g1.Composites.size(), 1u);
  EXPECT_EQ(g1.Composites[0].argument2, -4);
  EXPECT_EQ(g1.Composites[0].xscale, 0.5);
  EXPECT_EQ(g1.Composites[0].indexOffset, 12);
}

TEST(TrueTypeParser, ShiftTableOffsets) {
  std::string font = Sfnt({{"head", Head(1000)}, {"maxp", Maxp(1)}});
  TPDFTrueTypeParser parser;
  parser.ShiftTableOffsets(font, 4);
  TPDFTrueTypeParser shifted = Loaded(font);
  EXPECT_EQ(shifted.FTableDirectory[0].offset + 4, parser.FTableDirectory[0].offset);
}

}  // namespace
