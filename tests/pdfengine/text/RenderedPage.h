// One-page files made in memory and rendered as the document renders a page for its
// text blocks, for the tests of the content-stream interpreter: what the page shows,
// block by block with its corners, colour key and font, and how the run ended.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../reader/TestPdf.h"
#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/text/RodevuPDFLibraryRenderer.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine::rendered_page {

using testing_support::StreamBody;
using testing_support::TestPdf;

// A page of 612 x 792 points: object 3, its content object 4, Helvetica (WinAnsi) as F1
// in object 5, more resources and objects as given (numbered from 6 up).
struct PageFile {
  std::string Content;
  std::string Resources;             // more entries of the page's resource dictionary
  std::string PageEntries;           // more entries of the page dictionary
  std::string PagesEntries;          // more entries of the page-tree node
  std::vector<std::string> Objects;  // objects 6, 7, ...
  bool ResourcesOnPage = true;
  std::string Fonts;                 // more entries of the page's font dictionary
};

inline std::string Bytes(const PageFile& P) {
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + P.PagesEntries + " >>");
  const std::string resources = "/Resources << /Font << /F1 5 0 R " + P.Fonts + " >> " + P.Resources + " >>";
  pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " +
                 (P.ResourcesOnPage ? resources : "") + " " + P.PageEntries + " >>");
  pdf.Obj(4, StreamBody("", P.Content));
  pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  int num = 6;
  for (const std::string& body : P.Objects) pdf.Obj(num++, body);
  return pdf.Classic();
}

// One block of the page's text list.
struct Block {
  std::u16string Text;
  std::array<double, 8> Bounds{};  // x1 y1 x2 y2 x3 y3 x4 y4
  std::string Key;                 // the colour key
  std::vector<double> Color;       // its components
  std::string FontName;
  double FontSize = 0;
};

// What the interpreter made of the page.
struct Rendered {
  std::vector<std::u16string> Texts;  // the blocks' texts in block order
  std::vector<Block> Blocks;
  std::string Error;                  // the renderer's ErrorDesc
  int64_t NestedRuns = 0;
  size_t ColorSpaces = 0;
  int64_t FontNamesCompared = 0;
  std::u16string All() const {
    std::u16string all;
    for (const std::u16string& t : Texts) all += (all.empty() ? u"" : u"|") + t;
    return all;
  }
};

// The colour key of block Index as the list writes it out.
inline std::string ColorKey(const TPDFTextList& List, int32_t Index) {
  const std::u16string text = List.TextBlockAsString(Index, 0, 612, 792, 1);
  const size_t start = text.find(u"CLR:");
  if (start == std::u16string::npos) return {};
  const size_t end = text.find(u'\r', start);
  const std::u16string key = text.substr(start + 4, end - start - 4);
  return std::string(key.begin(), key.end());
}

// Renders page 1 as the document does for its text blocks (statement settings), into
// the renderer's own funnel or into Funnel; Setup, when given, changes the renderer and
// its funnel before the page is rendered.
inline Rendered Render(const PageFile& P, const std::function<void(TPDFRenderer&)>& Setup = {},
                       TPDFTextFunnel* Funnel = nullptr) {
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
  if (Funnel) renderer.SetTextFunnel(Funnel);
  TPDFTextFunnel& funnel = *renderer.Funnel();
  funnel.SetPageWidth(612);
  funnel.SetPageHeight(792);
  funnel.SetWordGap(0.2);
  funnel.SetSplitOnDoubleSpace(true);
  funnel.SetIgnoreRotated(true);
  funnel.SetIgnoreDuplicates(true);
  if (Setup) Setup(renderer);
  renderer.Render();
  const std::unique_ptr<TPDFTextList> list = funnel.GetTextList();
  for (int32_t i = 1; i <= list->TextCount(); ++i) {
    Block block;
    block.Text = list->TextString(i);
    for (int32_t k = 1; k <= 8; ++k) block.Bounds[static_cast<size_t>(k - 1)] = list->TextBounds(i, k);
    block.Key = ColorKey(*list, i);
    for (int32_t k = 1; k <= list->TextColorType(i); ++k) block.Color.push_back(list->TextColor(i, k));
    block.FontName = list->TextFontName(i);
    block.FontSize = list->TextFontSize(i);
    out.Texts.push_back(block.Text);
    out.Blocks.push_back(std::move(block));
  }
  out.Error = renderer.ErrorDesc();
  out.NestedRuns = renderer.NestedRuns();
  out.ColorSpaces = renderer.ColorSpaceCount();
  out.FontNamesCompared = renderer.FontNamesCompared();
  return out;
}

// A simple font without program whose characters are all 500 units wide, with the
// descriptor entries given (by default 800 above and 200 below the baseline), so that
// the boxes of its runs come out in round numbers.
inline std::string PlainFont(const std::string& Descriptor = "/Ascent 800 /Descent -200 /FontBBox [0 -200 1000 800]",
                             const std::string& Entries = "") {
  std::string widths;
  for (int c = 32; c <= 126; ++c) widths += "500 ";
  return "<< /Type /Font /Subtype /Type1 /BaseFont /Plain /FirstChar 32 /LastChar 126 /Widths [" + widths +
         "] /FontDescriptor << /Type /FontDescriptor /FontName /Plain /Flags 32 " + Descriptor + " >> " + Entries +
         " >>";
}

// A form XObject showing Text, with the named forms as its resources.
inline std::string Form(const std::string& Content, const std::string& XObjects = "") {
  return StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
                    "/XObject << " + XObjects + " >> >>",
                    Content);
}

}  // namespace pdfengine::rendered_page
