#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

#include <gtest/gtest.h>

#include "FontPrograms.h"
#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeRasterizer.h"

using namespace pdfengine;
using namespace fonttest;

namespace {

TEST(TrueTypeRasterizer, WidthsByGlyphName) {
  TPDFCharsetNames names;
  TPDFCharsetWidths widths;
  widths.fill(1);
  // No program: codes below 29 keep their widths, the others get 750.
  TPDFTrueTypeRasterizer2 empty;
  empty.GetWidths(names, widths);
  EXPECT_EQ(widths[28], 1);
  EXPECT_EQ(widths[29], 750);

  // post2.ttf names glyphs .notdef A B C Adot (advances 244 292 341 390 390 per 1000).
  TPDFTrueTypeRasterizer2 r;
  r.Parser().LoadFromString(ReadFile(Fixture("post2.ttf")));
  widths.fill(1);
  names[65] = "B";     // by name
  names[66] = "Zeta";  // not in the font: glyph 66 - 29, past the advances: the last one
  names[31] = "Gamma"; // glyph 2
  names[3] = "Adot";
  r.GetWidths(names, widths);
  EXPECT_EQ(widths[65], 341);
  EXPECT_EQ(widths[66], 390);
  EXPECT_EQ(widths[31], 341);
  EXPECT_EQ(widths[3], 390);
  EXPECT_EQ(widths[2], 1);
}

TEST(TrueTypeRasterizer, SymbolicFlag) {
  TPDFTrueTypeRasterizer2 r;
  for (auto [flags, symbolic] : std::vector<std::pair<int32_t, bool>>{{4, true}, {36, true}, {32, false}, {0, false}}) {
    r.SetFlags(flags);
    EXPECT_EQ(r.Symbolic(), symbolic) << flags;
  }
  EXPECT_EQ(r.FontMatrixScaling(), 1.0);
}

TEST(Type3Rasterizer, MatrixAndGlyphProcedures) {
  TPDFStructure s;
  TPDFStream* glyph = s.NewStream(std::string("0 0 d0"), true);  // stored deflated
  TPDFIndRef* ref = s.NewIndirectRef(7, 0);
  TPDFDictionary* procs = s.NewDictionary();
  procs->Add("a", ref);
  procs->Add("b", s.NewNumeric(3));
  TPDFDictionary* font = s.NewDictionary();
  font->Add("CharProcs", procs);
  int reads = 0;

  TPDFType3Rasterizer plain;
  plain.FOnFindObject = [&](TPDFIndRef* Ref) -> TPDFObject* { return Ref->ObjNum == 7 ? glyph : nullptr; };
  // Streams are read through the collection's routine, under the reference they were
  // reached by.
  plain.FOnStreamBytes = [&](TPDFStream* Stream, TPDFIndRef* Ref) {
    reads += Ref->ObjNum == 7;
    return Stream->GetDecodedStream();
  };
  plain.LoadFromPDFDict(font);
  EXPECT_EQ(plain.FontMatrix.eM11, 1);
  EXPECT_EQ(plain.FontMatrix.eM22, 1);
  EXPECT_EQ(plain.GetCharProc("a"), "0 0 d0");
  EXPECT_EQ(plain.GetCharProc("b"), "");
  EXPECT_EQ(plain.GetCharProc("c"), "");
  EXPECT_EQ(reads, 1);

  // What the rasterizer read is its own: a record serves later pages after the objects
  // it was read from are gone.
  TPDFType3Rasterizer kept;
  {
    TPDFStructure gone;
    TPDFStream* stream = gone.NewStream(std::string("250 0 d0"), false);
    TPDFDictionary* goneProcs = gone.NewDictionary();
    goneProcs->Add("g", gone.NewIndirectRef(9, 0));
    TPDFDictionary* goneFont = gone.NewDictionary();
    goneFont->Add("CharProcs", goneProcs);
    goneFont->Add("FontMatrix", gone.NewDoubleArray({0.002, 0, 0, 0.002, 0, 0}));
    kept.FOnFindObject = [&](TPDFIndRef* Ref) -> TPDFObject* { return Ref->ObjNum == 9 ? stream : nullptr; };
    kept.LoadFromPDFDict(goneFont);
  }
  EXPECT_EQ(kept.GetCharProc("g"), "250 0 d0");
  EXPECT_EQ(kept.FontMatrix.eM11, 0.002);

  font->Add("FontMatrix", s.NewDoubleArray({0.001, 0, 0, 0.001, 0, 0}));
  TPDFType3Rasterizer scaled;
  scaled.LoadFromPDFDict(font);
  EXPECT_EQ(scaled.FontMatrix.eM11, 0.001);
  EXPECT_EQ(scaled.FontMatrix.eM22, 0.001);
  scaled.SetFillColor(0x00FF00);
  EXPECT_EQ(scaled.FillColor(), 0x00FF00u);

  // A matrix of another length is not taken.
  font->Add("FontMatrix", s.NewDoubleArray({2, 0, 0, 2}));
  TPDFType3Rasterizer odd;
  odd.LoadFromPDFDict(font);
  EXPECT_EQ(odd.FontMatrix.eM11, 1);
}

}  // namespace
