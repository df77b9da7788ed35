// The text colour through the interpreter: the colour operators and colour-space
// resources of a page, the key every run of text carries, and a font chosen by a
// graphics-state resource.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderedPage.h"
#include "TextFunnelRuns.h"

namespace pdfengine {
namespace {

using rendered_page::PageFile;
using rendered_page::Render;
using rendered_page::Rendered;
using testing_support::StreamBody;

TEST(RendererTextColor, ColourOperatorsGiveTheRunsTheirKeys) {
  // ICC profiles with 3 and 4 components and one whose alternate is no device space;
  // a Separation that ramps to CMYK black.
  const PageFile base{"",
                      "/ColorSpace << /RGB [/ICCBased 6 0 R] /CMYK [/ICCBased 7 0 R] /Alt [/ICCBased 8 0 R] "
                      "/Odd [/CalRGB << /WhitePoint [0.9505 1 1.089] >>] "
                      "/Spot [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                      "/C1 [0 0 0 1] /N 1 >>] >>",
                      "",
                      "",
                      {StreamBody("/N 3", "profile"), StreamBody("/N 4", "profile"),
                       StreamBody("/N 3 /Alternate /Foo", "profile")}};
  const struct {
    const char* before;  // colour operators before the first run
    const char* between; // and before the second run, when there is one
    bool outputCMYK;
    std::vector<const char*> keys;
    std::vector<double> color;  // of the first run, when given
  } cases[] = {
      {"0 g", nullptr, false, {"#000000"}, {0, 0, 0}},
      {"0.5 g", nullptr, false, {"#808080"}, {128 / 255.0, 128 / 255.0, 128 / 255.0}},
      {"1 g", nullptr, false, {"#FFFFFF"}, {}},
      // Gray is packed unclamped: 510 spills into the green and blue bytes.
      {"2 g", nullptr, false, {"#FEFFFF"}, {}},
      {"1 0 0 rg", nullptr, false, {"#FF0000"}, {1, 0, 0}},
      {"0 0 0 1 k", nullptr, false, {"#231F20"}, {}},
      {"/RGB cs 0 0 1 sc", nullptr, false, {"#0000FF"}, {}},
      {"/CMYK cs 0 0 0 1 sc", nullptr, false, {"#231F20"}, {}},
      // Spaces the interpreter does not know are taken as RGB.
      {"/Odd cs 0 1 0 sc", nullptr, false, {"#00FF00"}, {}},
      {"/Missing cs 0 1 0 sc", nullptr, false, {"#00FF00"}, {}},
      // An alternate that is no device space: no colour operator acts on it.
      {"1 0 0 rg /Alt cs 0 0 1 sc", nullptr, false, {"#FF0000"}, {}},
      // A pattern or shading that is not there paints white.
      {"1 0 0 rg /Pattern cs /P0 scn", nullptr, false, {"#FFFFFF"}, {}},
      {"1 0 0 rg /Sh0 sh", nullptr, false, {"#FFFFFF"}, {}},
      {"/Spot cs 1 scn", nullptr, false, {"#231F20"}, {}},
      // After d1 the colour operators set no colour.
      {"1 0 0 rg 0 0 0 0 0 0 d1 0 g", "0 0 1 rg", false, {"#FF0000", "#FF0000"}, {}},
      {"1 0 0 rg", "0 0 1 rg", false, {"#FF0000", "#0000FF"}, {}},
      // CMYK output: the components of CMYK colours, the RGB key of all others.
      {"0 0 0 1 k", nullptr, true, {"000000FF"}, {0, 0, 0, 1}},
      {"0.2 0.4 0.6 0.8 k", nullptr, true, {"336699CC"}, {0.2, 0.4, 0.6, 0.8}},
      {"/CMYK cs 0 0 0 1 sc", nullptr, true, {"000000FF"}, {}},
      {"/Spot cs 1 scn", nullptr, true, {"000000FF"}, {}},
      {"0.5 g", nullptr, true, {"#808080"}, {}},
      {"0 0 0 1 k", "1 0 0 rg", true, {"000000FF", "#FF0000"}, {}},
      {"1 0 0 rg", "0 0 0 1 k", true, {"#FF0000", "000000FF"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.before << " | " << (c.between ? c.between : "")
                                      << (c.outputCMYK ? " CMYK" : ""));
    PageFile page = base;
    page.Content = std::string(c.before) + " BT /F1 12 Tf 72 700 Td (A) Tj ET";
    if (c.between) page.Content += std::string(" ") + c.between + " BT /F1 12 Tf 72 650 Td (B) Tj ET";
    const Rendered r = Render(page, [&](TPDFRenderer& R) { R.Funnel()->SetOutputCMYK(c.outputCMYK); });
    ASSERT_EQ(r.Blocks.size(), c.keys.size()) << funnel_runs::Narrow(r.All());
    for (size_t k = 0; k < c.keys.size(); ++k) EXPECT_EQ(r.Blocks[k].Key, c.keys[k]) << k;
    if (!c.color.empty()) {
      ASSERT_EQ(r.Blocks[0].Color.size(), c.color.size());
      for (size_t k = 0; k < c.color.size(); ++k) EXPECT_DOUBLE_EQ(r.Blocks[0].Color[k], c.color[k]) << k;
    }
  }
}

TEST(RendererTextColor, AGraphicsStateFontIsSelectedByTheNextRestore) {
  // Courier (named CourierNew, Helvetica Arial) as object 6; /GS0 names it at 20 points,
  // the others are not used.
  const PageFile base{"",
                      "/ExtGState << /GS0 << /Type /ExtGState /Font [6 0 R 20] >> /GS1 << /Font [6 0 R] >> "
                      "/GS2 << /Type /Pattern /Font [6 0 R 20] >> >>",
                      "",
                      "",
                      {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}};
  struct Shown {
    const char16_t* text;
    const char* font;
    double size;
  };
  const struct {
    const char* state;
    std::vector<Shown> blocks;
  } cases[] = {
      // The size takes effect at once, the font only when q and Q select it again.
      {"/GS0", {{u"A", "Arial", 20}, {u"B", "CourierNew", 20}}},
      {"/GS1", {{u"AB", "Arial", 12}}},
      {"/GS2", {{u"AB", "Arial", 12}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    PageFile page = base;
    page.Content = std::string("BT /F1 12 Tf 72 700 Td ") + c.state + " gs (A) Tj q Q (B) Tj ET";
    const Rendered r = Render(page);
    ASSERT_EQ(r.Blocks.size(), c.blocks.size()) << funnel_runs::Narrow(r.All());
    for (size_t k = 0; k < c.blocks.size(); ++k) {
      EXPECT_EQ(r.Blocks[k].Text, c.blocks[k].text);
      EXPECT_EQ(r.Blocks[k].FontName, c.blocks[k].font);
      EXPECT_DOUBLE_EQ(r.Blocks[k].FontSize, c.blocks[k].size);
    }
  }
}

}  // namespace
}  // namespace pdfengine
