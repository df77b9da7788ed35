// Four pages whose second font can no longer be kept once the first page has spent the
// reader's budget of kept values: page 1 shows "First" in /F1 (Helvetica, an object),
// keeps the object that holds /F2 and then reads a graphics state whose dash array
// holds 30,000 numbers. /F2 (Times-Roman) takes its widths from an object of their own,
// which nothing reads before /F2's first selection. Pages 2 to 4 show a word in each
// font: /F1 then /F2, /F2 then /F1, /F1 then /F2.
#pragma once

#include <cstdint>
#include <string>

#include "../reader/TestPdf.h"

namespace pdfengine::testing_support {

// Where /F2 stands.
enum class TSecondFont {
  RootResources,  // a dictionary in the resources of the tree's root, which the pages inherit
  Form,           // a dictionary in the resources of a form the pages draw ("Boxed")
  Node,           // a dictionary in the resources of a node between the root and the pages
  Object,         // an object of its own, named by the root's resources
};

// Objects: 1 the catalogue, 2 the root, 3 /F1, 5 the widths, 6 the graphics state,
// 7 the form, 8 the node between, 9 /F2 as an object; page k is 10 + 2k, its content the
// next. FormDraws is how many times a page draws the form where it shows /F2's word.
inline std::string FontPastTheBudget(TSecondFont Where, int32_t FormDraws = 1) {
  const std::string f2 = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 32 /LastChar 126 /Widths 5 0 R >>";
  // The object page 1 keeps before the budget is spent: the form, or /F2's own object
  // (/F1 stands for the placements the open or the walk keeps anyway).
  const std::string keep = Where == TSecondFont::Form ? "7 0 R" : Where == TSecondFont::Object ? "9 0 R" : "3 0 R";
  const std::string fonts =
      "/Font << /F1 3 0 R" + (Where == TSecondFont::Form ? "" : " /F2 " + (Where == TSecondFont::Object ? "9 0 R" : f2)) + " >>";
  const std::string resources = "/Resources << " + fonts + " /ExtGState << /Keep " + keep + " /Spend 6 0 R >>" +
                                (Where == TSecondFont::Form ? " /XObject << /Fm 7 0 R >>" : "") + " >>";
  std::string kids, widths, dashes;
  for (int32_t p = 0; p < 4; ++p) kids += std::to_string(10 + 2 * p) + " 0 R ";
  for (int32_t c = 32; c <= 126; ++c) widths += "600 ";
  for (int32_t i = 0; i < 30000; ++i) dashes += std::to_string(1 + i % 9) + " ";

  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const bool node = Where == TSecondFont::Node;
  pdf.Obj(2, "<< /Type /Pages /Kids [" + (node ? std::string("8 0 R") : kids) + "] /Count 4 /MediaBox [0 0 612 792] " +
                 (node ? "" : resources) + " >>");
  pdf.Obj(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.Obj(5, "[" + widths + "]");
  pdf.Obj(6, "<< /Type /ExtGState /D [[" + dashes + "] 0] >>");
  pdf.Obj(7, StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F2 " + f2 + " >> >>",
                        "BT /F2 12 Tf 72 300 Td (Boxed) Tj ET"));
  pdf.Obj(8, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count 4 " + resources + " >>");
  pdf.Obj(9, f2);
  const auto show = [](const char* Font, int32_t Y, const std::string& Word) {
    return "BT /" + std::string(Font) + " 12 Tf 72 " + std::to_string(Y) + " Td (" + Word + ") Tj ET ";
  };
  const auto second = [&](int32_t Y, const std::string& Word) {
    if (Where != TSecondFont::Form) return show("F2", Y, Word);
    std::string draws;
    for (int32_t i = 0; i < FormDraws; ++i) draws += "/Fm Do ";
    return draws;
  };
  const std::string contents[] = {
      show("F1", 700, "First") + "/Keep gs /Spend gs",
      show("F1", 700, "Second") + second(600, "TwoB"),
      second(700, "ThirdA") + show("F1", 600, "ThirdB"),
      show("F1", 700, "Fourth") + second(600, "FourB"),
  };
  for (int32_t p = 0; p < 4; ++p) {
    pdf.Obj(10 + 2 * p, "<< /Type /Page /Parent " + std::string(node ? "8" : "2") + " 0 R /Contents " +
                            std::to_string(11 + 2 * p) + " 0 R >>");
    pdf.Obj(11 + 2 * p, StreamBody("", contents[p]));
  }
  return pdf.Classic();
}

}  // namespace pdfengine::testing_support
