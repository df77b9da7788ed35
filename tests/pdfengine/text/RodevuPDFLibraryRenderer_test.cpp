// The content-stream interpreter on small one-page files made in memory: what it shows
// and how it ends on hostile content (operators without operands, forms that invoke
// themselves, parent chains that loop, colour spaces set again and again, matrices that
// flatten the text, numbers beyond any integer) and the text of hexadecimal text strings.
#include "pdfengine/text/RodevuPDFLibraryRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderedPage.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {
namespace {

using rendered_page::Form;
using rendered_page::PageFile;
using rendered_page::Render;
using rendered_page::Rendered;
using testing_support::StreamBody;

// ---- The funnel ----

TEST(RendererFunnel, ACallersFunnelTakesPageAfterPageAndOutlivesTheRenderer) {
  TPDFTextFunnel funnel;
  EXPECT_EQ(Render({"BT /F1 12 Tf 72 700 Td (first) Tj ET"}, {}, &funnel).All(), u"first");
  // The renderer is gone; the funnel still holds its page, and takes the next one
  // in its place.
  EXPECT_EQ(funnel.GetTextList()->TextString(1), u"first");
  EXPECT_EQ(Render({"BT /F1 12 Tf 72 700 Td (second) Tj ET"}, {}, &funnel).All(), u"second");
  EXPECT_EQ(funnel.GetTextList()->TextCount(), 1);

  // Handed its own funnel, or none, a renderer still has one to render into.
  TPDFFontCollection fonts;
  TPDFRenderer renderer(&fonts);
  for (TPDFTextFunnel* given : {renderer.Funnel(), static_cast<TPDFTextFunnel*>(nullptr)}) {
    renderer.SetTextFunnel(given);
    renderer.Render();
    EXPECT_EQ(renderer.Funnel()->GetTextList()->TextCount(), 0);
  }
}

// ---- Operands ----

TEST(RendererOperands, ShowingOperatorsWithoutOperandsShowNothingAndTheStreamGoesOn) {
  const struct {
    const char* content;
    const char16_t* text;
  } cases[] = {
      {"BT /F1 12 Tf Tj 72 700 Td (after) Tj ET", u"after"},
      {"BT /F1 12 Tf ' 72 700 Td (after) Tj ET", u"after"},
      {"BT /F1 12 Tf \" 72 700 Td (after) Tj ET", u"after"},
      {"BT /F1 12 Tf 1 \" 72 700 Td (after) Tj ET", u"after"},
      {"BT /F1 12 Tf TJ [] TJ 72 700 Td (after) Tj ET", u"after"},
      {"BT Tf Tm Td TD Tc Tw Tz TL Ts Tr cm 72 700 Td /F1 12 Tf (after) Tj ET", u"after"},
      {"q Q Q Q BT /F1 12 Tf 72 700 Td (after) Tj ET", u"after"},
      {"BT /F1 12 Tf 72 700 Td 2 1 (spaced) \" ET", u"spaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const Rendered r = Render({c.content});
    EXPECT_EQ(r.All(), c.text);
    EXPECT_EQ(r.Error, "");
  }
}

// ---- Nesting ----

TEST(RendererNesting, FormsAndAppearancesThatInvokeThemselvesEnd) {
  const struct {
    const char* name;
    PageFile page;
    const char16_t* text;
  } cases[] = {
      {"a form invoking itself",
       {"/X1 Do", "/XObject << /X1 6 0 R >>", "", "", {Form("BT /F1 12 Tf 72 700 Td (F) Tj ET /X1 Do", "/X1 6 0 R")}},
       u"F"},
      {"two forms invoking each other",
       {"/A Do",
        "/XObject << /A 6 0 R >>",
        "",
        "",
        {Form("BT /F1 12 Tf 72 700 Td (A) Tj ET /B Do", "/B 7 0 R"),
         Form("BT /F1 12 Tf 72 600 Td (B) Tj ET /A Do", "/A 6 0 R")}},
       u"A|B"},
      {"an appearance stream invoking itself",
       {"",
        "",
        "/Annots [7 0 R]",
        "",
        {Form("BT /F1 12 Tf 72 700 Td (N) Tj ET /Me Do", "/Me 6 0 R"),
         "<< /Type /Annot /Subtype /FreeText /Rect [0 0 612 792] /AP << /N 6 0 R >> >>"}},
       u"N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered r = Render(c.page);
    EXPECT_EQ(r.All(), c.text);
  }
}

TEST(RendererNesting, ADeepChainStopsAtTheDepthLimit) {
  // Form k shows nothing and invokes form k + 1: 60 forms, each a stream of its own.
  PageFile page{"/X Do", "/XObject << /X 6 0 R >>"};
  const int forms = 60;
  for (int k = 0; k < forms; ++k)
    page.Objects.push_back(Form(k + 1 < forms ? "/X Do" : "BT /F1 12 Tf 72 700 Td (deep) Tj ET",
                                k + 1 < forms ? "/X " + std::to_string(7 + k) + " 0 R" : ""));
  const Rendered r = Render(page);
  EXPECT_EQ(r.NestedRuns, kPDFMaxFormNesting);
  EXPECT_TRUE(r.Texts.empty());
}

TEST(RendererNesting, FormsThatMultiplyTheirRunsStopAtThePagesBudget) {
  // Each of 24 forms invokes the next one twice: 2^24 runs without ever nesting deeply.
  PageFile page{"/X Do", "/XObject << /X 6 0 R >>"};
  const int forms = 24;
  for (int k = 0; k < forms; ++k)
    page.Objects.push_back(Form(k + 1 < forms ? "/X Do /X Do" : "", k + 1 < forms ? "/X " + std::to_string(7 + k) + " 0 R" : ""));
  const Rendered r = Render(page);
  EXPECT_EQ(r.NestedRuns, kPDFMaxNestedRunsPerPage);
}

TEST(RendererNesting, InheritedResourcesEndOnAParentChainThatLoops) {
  // The page takes its resources from its parents; the chain above the tree node loops.
  PageFile page{"BT /F1 12 Tf 72 700 Td (T) Tj ET"};
  page.ResourcesOnPage = false;
  page.PagesEntries = "/Parent 6 0 R";
  page.Objects = {"<< /Type /Pages /Parent 7 0 R >>", "<< /Type /Pages /Parent 6 0 R >>"};
  const Rendered looping = Render(page);
  EXPECT_TRUE(looping.Texts.empty());
  // The same chain with the fonts at its far end shows the text.
  page.Objects[1] = "<< /Type /Pages /Resources << /Font << /F1 5 0 R >> >> >>";
  EXPECT_EQ(Render(page).All(), u"T");
}

// ---- Colour ----

TEST(RendererColor, AColourSpaceIsMadeOncePerResourceAndName) {
  // A Separation whose tint transform samples 256 values; the stream selects it 500
  // times, in the page and in a form with a resource dictionary of its own.
  const std::string separation =
      "[/Separation /Spot /DeviceRGB 7 0 R]";
  std::string samples;
  for (int i = 0; i < 256; ++i) samples += std::string(3, static_cast<char>(i));
  std::string content;
  for (int i = 0; i < 500; ++i) content += "/CS0 cs 0.5 scn ";
  PageFile page{content + "BT /F1 12 Tf 72 700 Td (T) Tj ET /X Do",
                "/ColorSpace << /CS0 6 0 R >> /XObject << /X 8 0 R >>",
                "",
                "",
                {separation,
                 StreamBody("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [256] /BitsPerSample 8", samples),
                 StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /ColorSpace << /CS0 6 0 "
                            "R >> >>",
                            content)}};
  const Rendered r = Render(page);
  EXPECT_EQ(r.ColorSpaces, 2u);
  EXPECT_EQ(r.All(), u"T");
}

// ---- Composite fonts ----

// A font of the Adobe-GB1 collection without program and without ToUnicode, shown
// through the predefined CMap UniGB-UCS2-H: the CMap turns each code into its CID, and
// the collection's CID-to-Unicode list, held where the glyph map stands, gives its text.
// PDFium reads the same text from this font.
TEST(RendererCompositeFonts, APredefinedCMapsCIDsTakeTheirTextFromTheCollection) {
  PageFile page{.Content = "BT /F2 12 Tf 72 700 Td <4E2D65870041> Tj ET",
                .Objects = {"<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light /Encoding /UniGB-UCS2-H "
                 "/DescendantFonts [7 0 R] >>",
                 "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light /CIDSystemInfo << /Registry (Adobe) "
                 "/Ordering (GB1) /Supplement 2 >> /FontDescriptor 8 0 R /DW 1000 >>",
                 "<< /Type /FontDescriptor /FontName /STSong-Light /Flags 4 /FontBBox [0 -200 1000 900] "
                 "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 880 /StemV 80 >>"},
                .Fonts = "/F2 6 0 R"};
  EXPECT_EQ(Render(page).All(), u"\u4E2D\u6587A");
}

// ---- ToUnicode ----

// A ToUnicode range whose destination array is shorter than the range: its elements map
// their codes and the codes past them keep their glyphs' text, as the rest of the page
// keeps its own.
TEST(RendererToUnicode, AShortRangeArrayMapsItsElementsAndKeepsTheRest) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
      "endcodespacerange 1 beginbfrange <41> <44> [<0058>] endbfrange endcmap end end";
  PageFile page{.Content = "BT /F2 12 Tf 72 700 Td (ABCDE) Tj ET BT /F1 12 Tf 72 600 Td (after) Tj ET",
                .Objects = {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
                            "/ToUnicode 7 0 R >>",
                            StreamBody("", cmap)},
                .Fonts = "/F2 6 0 R"};
  const Rendered r = Render(page);
  EXPECT_EQ(r.All(), u"XBCDE|after");
  EXPECT_EQ(r.Error, "");
}

// ---- Inline images ----

// Text before and after an inline image whose data holds "EI" and an opening
// parenthesis: a step over the data that stops at that "EI" takes the text after the
// image into one long string.
std::string AroundImage(const std::string& Image) {
  return "BT /F1 12 Tf 72 700 Td (before) Tj ET " + Image + "\nEI BT /F1 12 Tf 72 600 Td (after) Tj ET";
}

// Stored blocks keep the bytes as they are, so a false "EI" in the pixels stands in the
// compressed data too.
std::string Stored(const std::string& Pixels) { return testing_support::Deflate(Pixels, 0); }

TEST(RendererInlineImages, FlateDataHoldingEIEndsAtItsRealEnd) {
  // Where the false "EI" stands decides whether the inflater's output buffer fills
  // exactly as the input fed to it runs out (at 16381).
  for (const size_t offset : {16380u, 16381u, 16382u, 100u, 39900u}) {
    SCOPED_TRACE(offset);
    std::string pixels(40000, 'x');
    pixels.replace(offset, 16, "EI abcdefghijkl(");
    EXPECT_EQ(Render({AroundImage("BI /W 200 /H 200 /BPC 8 /CS /G /F /Fl ID " + Stored(pixels))}).All(),
              u"before|after");
  }
}

TEST(RendererInlineImages, DataInANamedSpaceSpansItsComponents) {
  // Four pixels: 4 bytes of gray, 12 of RGB, 16 of CMYK; "EI(" right after the data of
  // each smaller count of components.
  const std::string rgb = "xxxxEI(xEI(x";
  const std::string cmyk = "xxxxEI(xEI(xEI(x";
  const std::string resources =
      "/ColorSpace << /RGB1 /DeviceRGB /RGB2 7 0 R /ICC3 [/ICCBased 6 0 R] /ICC4 [/ICCBased 8 0 R] "
      "/CMYK1 /DeviceCMYK /Lab [/Lab << /WhitePoint [1 1 1] >>] /N2 [/DeviceN [/A /B] /DeviceRGB 9 0 R] "
      "/Gray1 /DeviceGray >>";
  const std::vector<std::string> objects = {
      StreamBody("/N 3", "profile"), "/DeviceRGB", StreamBody("/N 4", "profile"),
      "<< /FunctionType 2 /Domain [0 1 0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>"};
  const struct {
    const char* space;
    std::string data;
  } cases[] = {
      {"/RGB1", rgb},   {"/RGB2", rgb}, {"/ICC3", rgb}, {"/ICC4", cmyk}, {"/CMYK1", cmyk},
      {"/Lab", rgb},    {"/N2", "xxxxEI(x"},
      // Spaces written in the image, and a named gray one, as before.
      {"/RGB", rgb},    {"/DeviceCMYK", cmyk},         {"/Gray1", "xxxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space);
    PageFile page{AroundImage(std::string("BI /W 4 /H 1 /BPC 8 /CS ") + c.space + " ID " + c.data), resources, "", "",
                  objects};
    EXPECT_EQ(Render(page).All(), u"before|after");
  }
  // Flate data of 20 RGB pixels with a false "EI" half way: counted as gray, the data
  // inflated up to it would already be the whole image.
  const std::string pixels = std::string(30, 'x') + "EI abcdefghijkl(" + std::string(14, 'x');
  for (const char* space : {"/RGB1", "/ICC3"}) {
    SCOPED_TRACE(space);
    PageFile page{AroundImage(std::string("BI /W 20 /H 1 /BPC 8 /F /Fl /CS ") + space + " ID " + Stored(pixels)),
                  resources, "", "", objects};
    EXPECT_EQ(Render(page).All(), u"before|after");
  }
}

// Every value a page may give a named space steps over the image by its components: the
// device spaces and the spaces with usable parameters by their own, anything else by the
// three of DeviceRGB, the colour operators' fallback.
TEST(RendererInlineImages, EveryValueOfANamedSpaceStepsOverTheImage) {
  const struct {
    const char* value;  // the page's colour space named CS0
    int components;
  } cases[] = {
      {"/DeviceGray", 1}, {"/DeviceRGB", 3}, {"/DeviceCMYK", 4},
      // Families that need parameters, as bare names and as arrays without them.
      {"/ICCBased", 3}, {"/DeviceN", 3}, {"/Indexed", 3}, {"/Separation", 3}, {"/Lab", 3}, {"/CalGray", 3},
      {"/Pattern", 3}, {"[/ICCBased]", 3}, {"[/DeviceN]", 3}, {"[/Indexed]", 3}, {"[/Separation]", 3},
      {"[]", 3}, {"[7]", 3}, {"[/Unknown /DeviceGray]", 3},
      // Profiles: missing, not a stream, without /N, with an /N no space has, and usable.
      {"[/ICCBased 99 0 R]", 3}, {"[/ICCBased 7 0 R]", 3}, {"[/ICCBased 8 0 R]", 3}, {"[/ICCBased 9 0 R]", 3},
      {"[/ICCBased 6 0 R]", 1},
      // DeviceN with colorants that are not a list, or an empty one.
      {"[/DeviceN /A /DeviceRGB 10 0 R]", 3}, {"[/DeviceN [] /DeviceRGB 10 0 R]", 3},
      {"[/DeviceN [/A /B /C /D] /DeviceCMYK 10 0 R]", 4},
      {"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", 1}, {"[/Indexed 99 0 R 1 <FF0000 0000FF>]", 1},
      {"[/Separation /Spot /DeviceCMYK 10 0 R]", 1}, {"[/CalGray << >>]", 1},
      // Values that are no colour space, and a reference to nothing.
      {"7", 3}, {"(DeviceGray)", 3}, {"<< /N 1 >>", 3}, {"99 0 R", 3}, {"11 0 R", 3},
  };
  const std::vector<std::string> objects = {
      StreamBody("/N 1", "profile"), "<< /N 1 >>", StreamBody("", "profile"), StreamBody("/N 2", "profile"),
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>", "null"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string resources = std::string("/ColorSpace << /CS0 ") + c.value + " >>";
    const auto n = static_cast<size_t>(c.components);
    // Four pixels with "EI(" right after the data of each smaller count of components:
    // an image counted with too few ends at one and the string swallows the text after it.
    std::string data(4 * n, 'x');
    for (size_t k = 1; k < n; ++k) data.replace(4 * k, 3, "EI(");
    PageFile unfiltered{AroundImage("BI /W 4 /H 1 /BPC 8 /CS /CS0 ID " + data), resources, "", "", objects};
    EXPECT_EQ(Render(unfiltered).All(), u"before|after");
    // Twenty pixels, deflated, with a false "EI" after the data of each smaller count:
    // counted with too few, the data inflated up to one is already the whole image;
    // counted with too many, none is, and the image runs to the end of the content.
    std::string pixels(20 * n, 'x');
    for (size_t k = 1; k < n; ++k) pixels.replace(20 * k, 16, "EI abcdefghijkl(");
    PageFile deflated{AroundImage("BI /W 20 /H 1 /BPC 8 /CS /CS0 /F /Fl ID " + Stored(pixels)), resources, "", "",
                      objects};
    EXPECT_EQ(Render(deflated).All(), u"before|after");
  }
}

// ---- Numbers ----

TEST(RendererNumbers, FlatMatricesAndHugeNumbersEndTheirStreamOrShowNothing) {
  const struct {
    const char* name;
    PageFile page;
    const char16_t* text;
    const char* error;  // ErrorDesc: the message and the position just after the failing operator
  } cases[] = {
      // Nothing divides by the text matrix: the flat run is a block at one point.
      {"a singular text matrix",
       {"BT /F1 12 Tf 0 0 0 0 0 0 Tm (A) Tj 1 0 0 1 72 700 Tm (B) Tj ET"}, u"A|B", ""},
      {"numbers beyond any integer",
       {"1e308 g -1e308 0 1e999 rg 1e308 0 0 1e308 k BT /F1 1e300 Tf 1e308 Tr 1e999 1e999 Td (A) Tj ET "
        "BT /F1 12 Tf 1 0 0 1 72 700 Tm 1e400 Tz (B) Tj 100 Tz "
        "1e308 Tc (C) Tj -1e308 Tc -1e308 Tw (D E) Tj ET"},
       nullptr, ""},
      {"a Type 3 font that flattens its glyphs",
       {"BT /F1 12 Tf 72 700 Td (A) Tj /T3 12 Tf [(x) -100 (y)] TJ ET",
        "/Font << /F1 5 0 R /T3 6 0 R >>",
        "",
        "",
        {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0 0 0 0.001 0 0] "
         "/CharProcs << /x 7 0 R /y 7 0 R >> /Encoding << /Differences [120 /x /y] >> /FirstChar 120 "
         "/LastChar 121 /Widths [500 500] >>",
         StreamBody("", "500 0 d0")}},
       u"A", "Rendering exception: Division by zero\r\nToken position 58"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered r = Render(c.page);
    if (c.text) EXPECT_EQ(r.All(), c.text);
    EXPECT_EQ(r.Error, c.error);
  }
}

// ---- Strings ----

TEST(RendererStrings, HexTextStringsShowTheirWindows1252Codes) {
  const struct {
    const char* content;
    const char16_t* text;
  } cases[] = {
      {"<FEFF00410042>", u"AB"},
      // The euro sign's code there is 128, which WinAnsi shows as the euro sign.
      {"<FEFF20AC0031>", u"\u20AC1"},
      // Too short for a text string: the two codes themselves.
      {"<FEFF>", u"\u00FE\u00FF"},
      // A literal string is taken byte by byte.
      {"(\\376\\377\\000A)", u"\u00FE\u00FFA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Render({std::string("BT /F1 12 Tf 72 700 Td ") + c.content + " Tj ET"}).All(), c.text);
  }
}

}  // namespace
}  // namespace pdfengine
