// The content-stream interpreter on small one-page files made in memory: what it shows
// and how it ends on hostile content (operators without operands, forms that invoke
// themselves, parent chains that loop, colour spaces set again and again, matrices that
// flatten the text, numbers beyond any integer) and the text of hexadecimal text strings.
#include "pdfengine/text/RodevuPDFLibraryRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../reader/TestPdf.h"
#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {
namespace {

using testing_support::StreamBody;
using testing_support::TestPdf;

// A page of 612 x 792 points: object 3, its content object 4, Helvetica (WinAnsi) as F1
// in object 5, more resources and objects as given (numbered from 6 up).
struct PageFile {
  std::string Content;
  std::string Resources;           // more entries of the page's resource dictionary
  std::string PageEntries;         // more entries of the page dictionary
  std::string PagesEntries;        // more entries of the page-tree node
  std::vector<std::string> Objects;  // objects 6, 7, ...
  bool ResourcesOnPage = true;
};

std::string Bytes(const PageFile& P) {
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + P.PagesEntries + " >>");
  const std::string resources = "/Resources << /Font << /F1 5 0 R >> " + P.Resources + " >>";
  pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " +
                 (P.ResourcesOnPage ? resources : "") + " " + P.PageEntries + " >>");
  pdf.Obj(4, StreamBody("", P.Content));
  pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  int num = 6;
  for (const std::string& body : P.Objects) pdf.Obj(num++, body);
  return pdf.Classic();
}

// What the interpreter made of the page.
struct Rendered {
  std::vector<std::u16string> Texts;  // the blocks' texts in block order
  std::string Error;                  // the renderer's ErrorDesc
  int64_t NestedRuns = 0;
  size_t ColorSpaces = 0;
  std::u16string All() const {
    std::u16string all;
    for (const std::u16string& t : Texts) all += (all.empty() ? u"" : u"|") + t;
    return all;
  }
};

// Renders page 1 as the document does for its text blocks (statement settings).
Rendered Render(const PageFile& P) {
  TZEVMemoryStream stream(Bytes(P));
  TRevuzIZOLink link(stream, u"");
  Rendered out;
  if (!link.FOkay) {
    ADD_FAILURE() << "the file did not open";
    return out;
  }
  TRevuzIZODocument& doc = *link.FDoc;
  TPDFIndRef* ref = doc.FindPage(1);
  const TPDFFindObjectEvent lookup = [&doc](TPDFIndRef* Ref) { return doc.DirectFindObject(Ref); };
  const TPDFStreamBytesEvent bytes = [&doc](TPDFStream* Stream, TPDFIndRef* Ref) {
    return doc.GetDecodedStreamBytes(Stream, Ref);
  };
  TPDFFontCollection fonts;
  fonts.FInstallFonts = true;
  fonts.FOnFindObject = lookup;
  fonts.FOnStreamBytes = bytes;
  fonts.FUsingTextFunnel = true;
  TPDFRenderer renderer(&fonts);
  renderer.FOnFindObject = lookup;
  renderer.FOnStreamBytes = bytes;
  renderer.FDestination = rdTextFunnel;
  renderer.FPageDict = doc.PageDictFromRef(ref);
  TPDFTextFunnel& funnel = *renderer.Funnel();
  funnel.SetPageWidth(612);
  funnel.SetPageHeight(792);
  funnel.SetWordGap(0.2);
  funnel.SetSplitOnDoubleSpace(true);
  funnel.SetIgnoreRotated(true);
  funnel.SetIgnoreDuplicates(true);
  renderer.Render();
  const std::unique_ptr<TPDFTextList> list = funnel.GetTextList();
  for (int32_t i = 1; i <= list->TextCount(); ++i) out.Texts.push_back(list->TextString(i));
  out.Error = renderer.ErrorDesc();
  out.NestedRuns = renderer.NestedRuns();
  out.ColorSpaces = renderer.ColorSpaceCount();
  return out;
}

// A form XObject showing Text, with the named forms as its resources.
std::string Form(const std::string& Content, const std::string& XObjects = "") {
  return StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
                    "/XObject << " + XObjects + " >> >>",
                    Content);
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
