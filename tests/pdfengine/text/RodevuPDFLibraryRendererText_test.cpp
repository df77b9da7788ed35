// Text showing on small pages made in memory: what the comparison with another reader
// cannot see, because it looks only at characters and their x origins. The clean-up of
// space-like and control characters of composite fonts, the runs split at spaces, the
// box of a run from the font's ascent and descent and the rise, vertical writing, and
// what a failing operator leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fonts/FontPrograms.h"
#include "RenderedPage.h"
#include "TextFunnelRuns.h"

namespace pdfengine {
namespace {

using rendered_page::PageFile;
using rendered_page::PlainFont;
using rendered_page::Render;
using rendered_page::Rendered;
using testing_support::StreamBody;

std::string ToUnicode(const std::string& Range, const std::string& Pairs, int Count) {
  return StreamBody("", "/CIDInit /ProcSet findresource begin\nbegincmap\n1 begincodespacerange " + Range +
                            " endcodespacerange\n" + std::to_string(Count) + " beginbfchar\n" + Pairs +
                            "\nendbfchar\nendcmap\n");
}

// A composite font as objects First (the Type0 font), First + 1 (its CID font, 500 units
// a character, 800 above and 200 below the baseline) and First + 2 (its ToUnicode).
std::vector<std::string> CompositeFont(int First, const std::string& Encoding, const std::string& CIDFontEntries = "") {
  const std::string pairs =
      "<0020> <0020>\n<0041> <0041>\n<0042> <0042>\n<0043> <0043>\n<0044> <0044>\n"
      "<0001> <00A0>\n<0002> <0001>\n<0003> <2003>\n<0004> <3000>\n<0005> <200B>\n<0006> <202F>";
  return {"<< /Type /Font /Subtype /Type0 /BaseFont /Wide /Encoding /" + Encoding + " /DescendantFonts [" +
              std::to_string(First + 1) + " 0 R] /ToUnicode " + std::to_string(First + 2) + " 0 R >>",
          "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Wide /CIDSystemInfo << /Registry (Adobe) /Ordering "
          "(Identity) /Supplement 0 >> /DW 500 /FontDescriptor << /Type /FontDescriptor /FontName /Wide /Flags 32 "
          "/Ascent 800 /Descent -200 /FontBBox [0 -200 1000 800] >> " +
              CIDFontEntries + " >>",
          ToUnicode("<0000> <FFFF>", pairs, 11)};
}

// A page with the plain font as /P (object 6), a composite font as /W (objects 7 to 9),
// the plain font with a ToUnicode as /S (objects 10 and 11; its code 3, of no width, is
// a space) and the composite font with a space of no width as /Z (objects 12 to 14).
PageFile FontsPage(const std::string& Content) {
  PageFile page{Content, "", "", "", {PlainFont()}, true, "/P 6 0 R /W 7 0 R /S 10 0 R /Z 12 0 R"};
  for (const std::string& object : CompositeFont(7, "Identity-H")) page.Objects.push_back(object);
  page.Objects.push_back(PlainFont("/Ascent 800 /Descent -200", "/ToUnicode 11 0 R"));
  page.Objects.push_back(ToUnicode("<00> <FF>", "<01> <00A0>\n<02> <0001>\n<03> <0020>\n<41> <0041>", 4));
  for (const std::string& object : CompositeFont(12, "Identity-H", "/W [32 [0]]")) page.Objects.push_back(object);
  return page;
}

// A font name is looked up in the resources of the stream that uses it, and again at
// every Tf: the page and a form it draws give the name F1 to different fonts, and the
// page's F1 is selected before the form and after it.
TEST(RendererFontSelection, ANameMeansTheFontOfTheResourcesItIsUsedIn) {
  const PageFile page{"BT /F1 12 Tf 72 700 Td (A) Tj ET /X Do BT /F1 12 Tf 72 600 Td (C) Tj ET",
                      "/XObject << /X 6 0 R >>",
                      "",
                      "",
                      {StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 7 "
                                  "0 R >> >>",
                                  "BT /F1 12 Tf 72 650 Td (B) Tj ET"),
                       "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"}};
  const Rendered r = Render(page);
  ASSERT_EQ(r.Blocks.size(), 3u) << r.Error;
  std::u16string texts;
  for (const auto& block : r.Blocks) texts += block.Text;
  EXPECT_EQ(texts, u"ABC");
  EXPECT_EQ(r.Blocks[0].FontName, "Arial");  // the stand-ins for Helvetica and Courier
  EXPECT_EQ(r.Blocks[1].FontName, "CourierNew");
  EXPECT_EQ(r.Blocks[2].FontName, "Arial");
}

// A page of thousands of font names, each selected once: each name is found in the
// page's font dictionary at once, not by a search of the names before it. The names
// take turns between Helvetica and Courier, and every run shows in the font of its name.
TEST(RendererFontSelection, ThousandsOfFontNamesAreEachFoundAtOnce) {
  constexpr int kNames = 2000;
  PageFile page;
  page.Objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"};
  for (int i = 0; i < kNames; ++i) {
    page.Fonts += " /N" + std::to_string(i) + (i % 2 == 0 ? " 5 0 R" : " 6 0 R");
    // One run a line, in rows of twenty.
    page.Content += "BT /N" + std::to_string(i) + " 6 Tf " + std::to_string(20 + (i % 20) * 28) + " " +
                    std::to_string(770 - (i / 20) * 7.5) + " Td (a) Tj ET\n";
  }
  const Rendered r = Render(page);
  ASSERT_EQ(r.Blocks.size(), static_cast<size_t>(kNames)) << r.Error;
  for (int i = 0; i < kNames; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(r.Blocks[static_cast<size_t>(i)].FontName, i % 2 == 0 ? "Arial" : "CourierNew");
  }
  // The names found before are compared first (at most kMaxFontNames of them), then one
  // look into the dictionary's index, made once from its entries.
  EXPECT_LE(r.FontNamesCompared, (32 + 1 + 1) * (kNames + 1));
}

TEST(RendererTextShowing, CompositeFontsBlankSpaceLikeAndControlCharacters) {
  const struct {
    const char* shown;
    bool nonAscii;  // the funnel's OutputNonAscii
    const char16_t* text;
  } cases[] = {
      {"/W 10 Tf <004100010041>", false, u"A A"},  // no-break space
      {"/W 10 Tf <004100030041>", false, u"A A"},  // em space
      {"/W 10 Tf <004100040041>", false, u"A A"},  // ideographic space
      {"/W 10 Tf <004100060041>", false, u"A A"},  // narrow no-break space
      {"/W 10 Tf <004100050041>", false, u"A\u200BA"},  // not a space character
      {"/W 10 Tf <004100020041>", false, u"A A"},  // a control character
      {"/W 10 Tf <004100020041>", true, u"A\u0001A"},
      {"/W 10 Tf <004100070041>", false, u"A A"},  // a code without text
      // Simple fonts keep what their ToUnicode gives.
      {"/S 10 Tf <410141>", false, u"A\u00A0A"},
      {"/S 10 Tf <410241>", false, u"A\u0001A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const Rendered r = Render(FontsPage(std::string("BT ") + c.shown + " 72 700 Td Tj ET"),
                              [&](TPDFRenderer& R) { R.Funnel()->SetOutputNonAscii(c.nonAscii); });
    EXPECT_EQ(r.All(), c.text);
  }
}

TEST(RendererTextShowing, SpacesSplitRunsInWordModeAndAtDoubleSpaces) {
  struct Piece {
    const char16_t* text;
    double x1, x2;
  };
  const struct {
    const char* shown;
    bool splitWords;
    bool splitOnDoubleSpace;
    std::vector<Piece> blocks;
  } cases[] = {
      // 5 points a character: the word after the space starts after it.
      {"/P 10 Tf (AB CD)", true, false, {{u"AB", 72, 82}, {u"CD", 87, 97}}},
      {"/P 10 Tf (AB  CD)", false, true, {{u"AB ", 72, 87}, {u"CD", 92, 102}}},
      {"/P 10 Tf (AB  CD)", false, false, {{u"AB  CD", 72, 102}}},
      {"/P 10 Tf (AB CD)", false, true, {{u"AB CD", 72, 97}}},
      // A lone space is no run of its own in word mode.
      {"/P 10 Tf (AB) Tj ( )", true, false, {{u"AB", 72, 82}}},
      {"/W 10 Tf <00410042002000430044>", true, false, {{u"AB", 72, 82}, {u"CD", 87, 97}}},
      {"/W 10 Tf <004100420020002000430044>", false, true, {{u"AB ", 72, 87}, {u"CD", 92, 102}}},
      // Spaces of no width: nothing but the split keeps the next word out of the block.
      {"/S 10 Tf <4142034344>", true, false, {{u"AB", 72, 82}, {u"CD", 82, 92}}},
      {"/S 10 Tf <414203034344>", false, true, {{u"AB ", 72, 82}, {u"CD", 82, 92}}},
      {"/Z 10 Tf <00410042002000430044>", true, false, {{u"AB", 72, 82}, {u"CD", 82, 92}}},
      {"/Z 10 Tf <004100420020002000430044>", false, true, {{u"AB ", 72, 82}, {u"CD", 82, 92}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const Rendered r = Render(FontsPage(std::string("BT 72 700 Td ") + c.shown + " Tj ET"), [&](TPDFRenderer& R) {
      R.Funnel()->SetSplitWords(c.splitWords);
      R.Funnel()->SetSplitOnDoubleSpace(c.splitOnDoubleSpace);
    });
    ASSERT_EQ(r.Blocks.size(), c.blocks.size()) << funnel_runs::Narrow(r.All());
    for (size_t k = 0; k < c.blocks.size(); ++k) {
      EXPECT_EQ(r.Blocks[k].Text, c.blocks[k].text);
      EXPECT_DOUBLE_EQ(r.Blocks[k].Bounds[0], c.blocks[k].x1);
      EXPECT_DOUBLE_EQ(r.Blocks[k].Bounds[2], c.blocks[k].x2);
    }
  }
}

TEST(RendererTextShowing, TheBoxReachesFromDescentToAscentAndMovesWithTheRise) {
  const std::string plain = "/Ascent 800 /Descent -200 /FontBBox [0 -200 1000 800]";
  const struct {
    const char* name;
    std::string descriptor;
    double rise;
    bool ignoreDescenders;
    double bottom, top;  // on the baseline 700: the box's foot and head in the run's own upward direction
    double size = 10;
  } cases[] = {
      {"ascent and descent", plain, 0, false, 698, 708},
      {"a positive descent counts downwards", "/Ascent 800 /Descent 200", 0, false, 698, 708},
      {"a box above 1500 units is scaled to 1000", "/Ascent 2000 /Descent -1000", 0, false, 700 - 10.0 / 3,
       700 + 20.0 / 3},
      // An ascent of 20 units or less: the font box times the size and the run's scale,
      // the top divided by 1.5 and the bottom by 2 (900 x 10 x 0.01 / 1.5 = 60 units).
      {"a small ascent", "/Ascent 10 /Descent -5 /FontBBox [0 -300 1000 900]", 0, false, 699.85, 700.6},
      {"no ascent or descent: the font box", "/FontBBox [0 -250 1000 750]", 0, false, 697.5, 707.5},
      {"no metrics at all: 2.5 and 0.5 times the size", "", 0, false, 699.95, 700.25},
      {"a rise of 3", plain, 3, false, 701, 711},
      {"a rise of -3", plain, -3, false, 695, 705},
      {"descenders ignored", plain, 0, true, 700, 708},
      // A negative size turns the run upside down, and its box with it; the rise is
      // counted in units of the size's magnitude, so the box moves along the turned run
      // (down the page), foot (700 + 2 - 3) above head (700 - 8 - 3).
      {"a rise of 3 at a negative size", plain, 3, false, 699, 689, -10},
      {"a rise of -3 at a negative size", plain, -3, false, 705, 695, -10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageFile page{"BT /P " + std::to_string(c.size) + " Tf " + std::to_string(c.rise) + " Ts 72 700 Td (AB) Tj ET",
                  "", "", "", {PlainFont(c.descriptor)}, true, "/P 6 0 R"};
    const Rendered r =
        Render(page, [&](TPDFRenderer& R) { R.Funnel()->SetIgnoreDescenders(c.ignoreDescenders); });
    ASSERT_EQ(r.Blocks.size(), 1u);
    EXPECT_NEAR(r.Blocks[0].Bounds[1], c.bottom, 1e-9);
    EXPECT_NEAR(r.Blocks[0].Bounds[7], c.top, 1e-9);
    // The rise moves the box, not the pen; two characters of half an em.
    EXPECT_DOUBLE_EQ(r.Blocks[0].Bounds[0], 72);
    EXPECT_DOUBLE_EQ(r.Blocks[0].Bounds[2], 72 + c.size);
  }
}

TEST(RendererTextShowing, VerticalWritingShowsAStringAtItsStartAndMovesDown) {
  const struct {
    const char* name;
    std::string entries;  // of the CID font
    double step;          // points down per character at 10 points
    double charSpacing = 0;
  } cases[] = {
      {"the default vertical metrics", "", 10},
      {"DW2", "/DW2 [880 -500]", 5},
      // The character spacing is added to the vertical advance, which points down: a
      // positive spacing brings the characters closer.
      {"character spacing", "", 9, 1},
      {"character spacing with DW2", "/DW2 [880 -500]", 5.5, -0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageFile page{"BT /V 10 Tf " + std::to_string(c.charSpacing) + " Tc 72 700 Td <00410042> Tj <0043> Tj ET", "",
                  "", "", {}, true, "/V 6 0 R"};
    page.Objects = CompositeFont(6, "Identity-V", c.entries);
    const Rendered r = Render(page);
    ASSERT_EQ(r.All(), u"AB|C");
    // Both characters of the first string at its start; the next string two steps down.
    EXPECT_DOUBLE_EQ(r.Blocks[0].Bounds[0], 72);
    EXPECT_DOUBLE_EQ(r.Blocks[0].Bounds[1], 698);
    EXPECT_DOUBLE_EQ(r.Blocks[1].Bounds[0], 72);
    EXPECT_DOUBLE_EQ(r.Blocks[1].Bounds[1], 698 - 2 * c.step);
  }
}

TEST(RendererTextShowing, AFailingOperatorEndsItsStreamAndKeepsWhatCameBefore) {
  // A Type 3 font whose matrix flattens its glyphs: a TJ number divides by its scale.
  const std::string flat =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0 0 0 0.001 0 0] "
      "/CharProcs << /x 13 0 R >> /Encoding << /Differences [120 /x] >> /FirstChar 120 /LastChar 120 "
      "/Widths [500] >>";
  const std::string failing = "BT /F1 12 Tf 72 700 Td (A) Tj /T3 12 Tf [(x) -100 (x)] TJ (B) Tj ET";
  auto form = [](const std::string& Content) {
    return StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R /T3 6 0 R "
                      ">> >>",
                      Content);
  };
  // A TrueType program of no units per em, whose loading divides by zero.
  const std::string broken =
      "<< /Type /Font /Subtype /TrueType /BaseFont /Broken /FirstChar 65 /LastChar 65 /Widths [500] "
      "/FontDescriptor << /Type /FontDescriptor /FontName /Broken /Flags 32 /FontFile2 15 0 R >> >>";
  const std::string program = fonttest::Sfnt(
      {{"head", fonttest::Head(0)}, {"hhea", fonttest::Hhea(1)}, {"hmtx", fonttest::U16(500) + fonttest::U16(0)}});
  // Object 6 the Type 3 font, 7 and 8 forms, 9 to 12 a highlight (drawn before the
  // content) and a note (drawn after it) with their appearances, 13 the glyph, 14 and
  // 15 the broken font, which a graphics-state resource names without selecting it.
  const PageFile base{"",
                      "/XObject << /Fail 7 0 R /Good 8 0 R >> /ExtGState << /Broken << /Font [14 0 R 12] >> >>",
                      "/Annots [9 0 R 11 0 R]",
                      "",
                      {flat, form(failing), form("BT /F1 12 Tf 72 500 Td (Good) Tj ET"),
                       "<< /Type /Annot /Subtype /Highlight /Rect [72 740 172 760] /AP << /N 10 0 R >> >>",
                       form("BT /F1 12 Tf 0 5 Td (HL) Tj ET"),
                       "<< /Type /Annot /Subtype /FreeText /Rect [72 100 172 120] /AP << /N 12 0 R >> >>",
                       form("BT /F1 12 Tf 0 5 Td (Note) Tj ET"), StreamBody("", "500 0 d0"), broken,
                       StreamBody("", program)},
                      true,
                      "/T3 6 0 R"};
  const struct {
    const char* name;
    std::string content;
    const char16_t* text;
    const char* error;
  } cases[] = {
      {"no failure", "BT /F1 12 Tf 72 700 Td (A) Tj ET", u"HL|A|Note", ""},
      // The position is the one just after the failing TJ; the second annotation pass
      // does not run.
      {"a failure in the page", failing, u"HL|A", "Rendering exception: Division by zero\r\nToken position 58"},
      // A failing form ends its own stream only: the page goes on, but its error stays
      // and keeps the second annotation pass out.
      {"a failure in a form", "/Fail Do BT /F1 12 Tf 72 600 Td (C) Tj ET", u"HL|A|C",
       "Rendering exception: Division by zero\r\nToken position 58"},
      // Every run starts without an error: a form that runs well afterwards clears it.
      {"a failing form and a good one", "/Fail Do /Good Do", u"HL|A|Good|Note", ""},
      // The stream ends inside a q whose state names the broken font: restoring that
      // state selects the font, which fails at the end of the content (position 46,
      // after its last byte) and keeps the second annotation pass out.
      {"a failure when the last q is restored", "BT /F1 12 Tf 72 700 Td (A) Tj ET /Broken gs q", u"HL|A",
       "Rendering exception: Division by zero: the font's unitsPerEm is 0\r\nToken position 46"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageFile page = base;
    page.Content = c.content;
    const Rendered r = Render(page);
    EXPECT_EQ(r.All(), c.text);
    EXPECT_EQ(r.Error, c.error);
  }
}

}  // namespace
}  // namespace pdfengine
