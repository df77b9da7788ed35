#pragma once
// The PDFium text source: every page's characters are read once, each goes to the one of
// PDFium's text rectangles it belongs to, every rectangle becomes a raw piece, and pieces
// that hold several words or cells are split again at wide gaps between their characters.

#include "pdfstatement/PDFExtractor.h"

namespace pdfium {
class Library;
}

class TPDFExtractorPDFium : public TPDFExtractor {
 public:
  // Uses the program's PDFium unless a test hands in another place to load it from.
  TPDFExtractorPDFium();
  explicit TPDFExtractorPDFium(pdfium::Library& library);

  // A missing file gives no pages and no error. A protected file makes the user be asked
  // for the password once (PasswordPrompt.h); a cancelled or empty answer, a wrong
  // password, a damaged file, a missing PDFium and a page that cannot be read raise
  // pdfium::EPdfError (pdfium::EPdfUnavailable for the library).
  void Parse(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
             const TPDFVisualParseCallback& visualparsecallback) override;

 private:
  pdfium::Library* library_;
};
