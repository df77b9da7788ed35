#pragma once
// PDFium's own pass over a file, the peer the text benchmarks measure against: the
// document, every page, every character with its box.
#include <cstddef>
#include <string>

#include "pdfstatement/pdfium/FPdf.h"

namespace bench {

// The characters seen; the page count in Pages when given.
inline size_t PdfiumPass(const std::string& file, int* Pages = nullptr) {
  pdfium::TFPdf pdf;
  pdf.SetFileName(file);
  pdf.SetActive(true);
  size_t seen = 0;
  const int pages = pdf.PageCount();
  if (Pages) *Pages = pages;
  for (int n = 1; n <= pages; ++n) {
    // A page PDFium does not find in a broken tree (whose /Count it still reports) has
    // no characters; the pass goes on with the next.
    try {
      pdf.SetPageNumber(n);
    } catch (const pdfium::EPdfError&) {
      continue;
    }
    const int count = pdf.CharacterCount();
    for (int i = 0; i < count; ++i) {
      const char16_t c = pdf.GetCharacter(i);
      const pdfium::TPdfRectangle box = pdf.GetCharacterRectangle(i);
      seen += c != 0 && box.Right >= box.Left;
    }
  }
  return seen;
}

}  // namespace bench
