// Page trees whose nodes are wide, made in memory: each node holds one page and an array
// of many numbers, so that a few nodes spend a small budget of kept values, and the
// lowering of that budget for the length of a test.
#pragma once

#include <cstdint>
#include <string>

#include "../reader/TestPdf.h"
#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine::testing_support {

struct WideNodesShape {
  int32_t Nodes = 6;              // each holding one page, showing "PG" and its number
  int32_t Numbers = 1000;         // in each node's array
  bool BoxOnNodes = false;        // each node's media box [0 0 300 400]; else the root's [0 0 612 792]
  bool BoxOnOddNodes = false;     // that box on the first, third, ... node alone
  // Each node's /Parent an object outside the tree (10k + 9), which the walk from the
  // root never reads, with the media box [0 0 100k 400] for node k.
  bool ParentsOutside = false;
  bool IndirectParts = false;     // the /Kids arrays, the root's /Count and the contents' /Length as objects
  bool RootCount = true;          // the root's /Count; without it the pages the tree reaches count
  bool Middle = false;            // the root over one node over the wide nodes
  bool WideMiddle = false;        // that node with an array as wide as theirs
  int32_t MoreKids = 0;           // nulls after the wide nodes among that node's kids
  int32_t MoreKidsOfLast = 0;     // nulls after its page among the last wide node's kids
  enum TFont { OneFontObject, FontObjectPerPage, FontInPage };
  TFont Font = OneFontObject;     // how the pages' resources name their font
};

// Objects: 1 the catalogue, 2 the root, 3 the shared font, 4 the middle node, 5 the
// root's /Count; page k's node is 10k, then its page, content, /Kids array, /Length and
// font; a parent outside the tree is 10k + 9.
inline std::string WideNodes(const WideNodesShape& Shape) {
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string numbers;
  for (int32_t i = 0; i < Shape.Numbers; ++i) numbers += std::to_string(i % 10) + " ";
  const std::string nodes = std::to_string(Shape.Nodes);
  std::string kids;
  for (int32_t k = 1; k <= Shape.Nodes; ++k) kids += std::to_string(10 * k) + " 0 R ";
  const std::string count = !Shape.RootCount ? "" : Shape.IndirectParts ? " /Count 5 0 R" : " /Count " + nodes;
  pdf.Obj(2, "<< /Type /Pages /Kids [" + (Shape.Middle ? "4 0 R" : kids) + "]" + count + " /MediaBox [0 0 612 792] >>");
  pdf.Obj(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string more;
  for (int32_t i = 0; i < Shape.MoreKids; ++i) more += "null ";
  if (Shape.Middle)
    pdf.Obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + more + "] /Count " + nodes +
                   (Shape.WideMiddle ? " /Wide [" + numbers + "]" : "") + " >>");
  pdf.Obj(5, nodes);
  for (int32_t k = 1; k <= Shape.Nodes; ++k) {
    const int32_t node = 10 * k;
    const auto ref = [&](int32_t Offset) { return std::to_string(node + Offset) + " 0 R"; };
    std::string nodeKids = ref(1);
    if (k == Shape.Nodes)
      for (int32_t i = 0; i < Shape.MoreKidsOfLast; ++i) nodeKids += " null";
    const std::string parent = Shape.ParentsOutside ? ref(9) : Shape.Middle ? "4 0 R" : "2 0 R";
    const bool box = Shape.BoxOnNodes || (Shape.BoxOnOddNodes && k % 2 == 1);
    pdf.Obj(node, "<< /Type /Pages /Parent " + parent + " /Kids " + (Shape.IndirectParts ? ref(3) : "[" + nodeKids + "]") +
                      " /Count 1" + (box ? " /MediaBox [0 0 300 400]" : "") + " /Wide [" + numbers + "] >>");
    const std::string font = Shape.Font == WideNodesShape::FontObjectPerPage ? ref(5)
                             : Shape.Font == WideNodesShape::FontInPage   ? "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"
                                                                          : "3 0 R";
    pdf.Obj(node + 1, "<< /Type /Page /Parent " + ref(0) + " /Contents " + ref(2) + " /Resources << /Font << /F1 " +
                          font + " >> >> >>");
    const std::string text = "BT /F1 12 Tf 72 700 Td (PG " + std::to_string(k) + ") Tj ET";
    pdf.Obj(node + 2, Shape.IndirectParts ? "<< /Length " + ref(4) + " >>\nstream\n" + text + "\nendstream"
                                          : StreamBody("", text));
    pdf.Obj(node + 3, "[" + nodeKids + "]");
    pdf.Obj(node + 4, std::to_string(text.size()));
    pdf.Obj(node + 5, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    if (Shape.ParentsOutside) pdf.Obj(node + 9, "<< /MediaBox [0 0 " + std::to_string(100 * k) + " 400] >>");
  }
  return pdf.Classic();
}

// The values the reader of File keeps once it is open.
inline int64_t KeptAtOpen(const std::string& File) {
  TZEVMemoryStream stream(File);
  const TRevuzIZOLink link(stream, u"");
  return link.FOkay ? link.FReader->FStructure->GetObjectCount() : 0;
}

// The reader keeps at most Limit values while the guard lives.
class KeptValuesLimit {
 public:
  explicit KeptValuesLimit(int64_t Limit) : previous_(ZEVSetKeptValuesLimit(Limit)) {}
  ~KeptValuesLimit() { ZEVSetKeptValuesLimit(previous_); }
  KeptValuesLimit(const KeptValuesLimit&) = delete;
  KeptValuesLimit& operator=(const KeptValuesLimit&) = delete;

 private:
  int64_t previous_;
};

}  // namespace pdfengine::testing_support
