#pragma once
// A text source: turns one PDF file into the recogniser's pages, each with its raw pieces
// of text (Chars), and then, the same for every source, into rows (Lines) and words
// (Texts).

#include <functional>
#include <string>

#include "pdfstatement/PDFStatementText.h"

// Handed through the text sources for a viewer of the elements; never called.
using TPDFVisualParseCallback = std::function<void(TTextElement* e)>;

class TPDFExtractor {
 public:
  TPDFExtractor() = default;
  TPDFExtractor(const TPDFExtractor&) = delete;
  TPDFExtractor& operator=(const TPDFExtractor&) = delete;
  virtual ~TPDFExtractor() = default;

  // Parse, then PostParse. The pages are appended to `pages`; their elements and lines
  // are made in `arena`, which must outlive everything that refers to them.
  void Process(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
               const TPDFVisualParseCallback& visualparsecallback);

  // Appends the file's pages with Number, Width, Height, Filename (first page only) and
  // their Chars. The base source has no file to read and appends nothing.
  virtual void Parse(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
                     const TPDFVisualParseCallback& visualparsecallback);

  // Builds every page's Lines and Texts from its Chars.
  static void PostParse(TPageList& pages, const TPDFVisualParseCallback& visualparsecallback);
};
