#pragma once
// A text source: turns one PDF file into the recogniser's pages, each with its raw pieces
// of text (Chars), and then, the same for every source, into rows (Lines) and words
// (Texts).

#include <functional>
#include <string>
#include <vector>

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

  // Whether Process keeps every page's pieces and lines (Chars, Lines) once its words are
  // built; the statement walk reads the words alone. Kept unless said otherwise.
  void SetKeepPieces(bool keep) { keepPieces_ = keep; }

 protected:
  // Told by Parse after each page it appended. Within Process, the words of the pages read
  // so far are built at once when nothing read later can change how they are classified
  // (the rule that dots separate date parts is off, and it never comes back on while a
  // file is read), and their pieces go unless they are kept; so a long statement never
  // holds the pieces of all its pages at once.
  void PageRead(TPageList& pages);

 private:
  void BuildPendingWords(TPageList& pages);

  bool keepPieces_ = true;
  bool processing_ = false;
  // Pages whose words are built.
  size_t built_ = 0;
  // Per page read within Process: the date rule was off before it was read, so its
  // pieces were classified under the rule that stays.
  std::vector<bool> settled_;
  bool ruleOff_ = false;
};
