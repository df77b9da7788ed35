// A page tree of one node over many pages, made in memory: the shape whose lookups in
// order must not cost the square of the pages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../reader/TestPdf.h"

namespace pdfengine::testing_support {

// A root node whose /Kids lists the given object numbers, each a page of 612 x 792
// points (a number listed twice is one page named twice); the pages from object 3 on.
inline std::string FlatTree(const std::vector<int32_t>& Kids) {
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (const int32_t kid : Kids) kids += std::to_string(kid) + " 0 R ";
  pdf.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Kids.size()) +
                 " /MediaBox [0 0 612 792] >>");
  const int32_t last = Kids.empty() ? 2 : *std::max_element(Kids.begin(), Kids.end());
  for (int32_t n = 3; n <= last; ++n) pdf.Obj(n, "<< /Type /Page /Parent 2 0 R >>");
  return pdf.Classic();
}

// The same over Pages pages, objects 3 to Pages + 2 in order.
inline std::string FlatTree(int32_t Pages) {
  std::vector<int32_t> kids;
  for (int32_t n = 0; n < Pages; ++n) kids.push_back(3 + n);
  return FlatTree(kids);
}

}  // namespace pdfengine::testing_support
