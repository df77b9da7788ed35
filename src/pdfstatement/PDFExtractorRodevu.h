#pragma once
// The built-in engine's text source ("Radev", the default): opens the file through the
// engine's facade, reads the text blocks of every page and turns each block into a raw
// piece of the page (an element of its Chars) in recogniser units. The line-text
// source beside it reads each page's raw text line by line; no engine-list entry
// chooses it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pdfstatement/PDFExtractor.h"

namespace pdfengine {
class TVerorEDA;
class TRodevuPDFLibrary;
}  // namespace pdfengine

class TPDFExtractorRodevu : public TPDFExtractor {
 public:
  using TFacadeFactory = std::function<std::unique_ptr<pdfengine::TVerorEDA>()>;

  // Reads through a facade made by QPFactory, or (tests) by the given factory.
  TPDFExtractorRodevu();
  explicit TPDFExtractorRodevu(TFacadeFactory factory);

  // A missing file and a file the engine cannot open give no pages and no error. A
  // protected file whose password the user does not give (the prompt comes once) raises
  // PDFium's source's error for it, "Password required or incorrect password". A page
  // the engine cannot find is left out; the others keep their numbers. A file that
  // needs more than the engine keeps (its facade's kDAErrorTooLarge, at the open or at
  // any page) raises pdfium::EPdfError: its pages are not read short.
  void Parse(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
             const TPDFVisualParseCallback& visualparsecallback) override;

  // A new facade set up for statements: duplicates and rotated text dropped, runs split
  // at double spaces, a word gap of 0.2, measurements in points.
  static std::unique_ptr<pdfengine::TRodevuPDFLibrary> QPFactory();
  // s without blanks, "(", ")" and "-".
  static std::u16string alphaonly(const std::u16string& s);

  // Adds the piece a text block gives to the page: `text` (already cleaned) with its
  // corners `bounds` (x1 y1 x2 y2 x3 y3 x4 y4, absolute values, already in recogniser
  // units). Rotated blocks and blocks too tall for any page are passed over with a log
  // line; the piece, or nullptr.
  static TTextElement* BlockToPiece(TPage& page, const std::u16string& text, const std::array<double, 8>& bounds);

 protected:
  // The file handle, after asking the user for the password once when the engine
  // reports a wrong one; 0 when the file cannot be opened. Raises pdfium::EPdfError when
  // the file stays closed for want of its password.
  static std::int32_t OpenFile(pdfengine::TVerorEDA& facade, const std::u16string& fileName);
  // Raises pdfium::EPdfError for the facade's error code kDAErrorTooLarge.
  static void RaiseIfTooLarge(std::int32_t code);
  // A new page with the facade's size of page handle p and the given file name, appended
  // to pages.
  static TPage& AppendPage(pdfengine::TVerorEDA& facade, std::int32_t h, std::int32_t p, int number,
                           const std::u16string& fileName, TPageList& pages, TTextArena& arena);

  using TPageReader = std::function<void(pdfengine::TVerorEDA& facade, std::int32_t h, std::int32_t p, TPage& page)>;
  // Opens the file and appends each page the facade finds, then has readPage read it.
  void WalkPages(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
                 const TPageReader& readPage);

  TFacadeFactory factory_;
};

class TPDFExtractorRodevuText : public TPDFExtractorRodevu {
 public:
  using TPDFExtractorRodevu::TPDFExtractorRodevu;

  // One piece per line of each page's raw text, stacked 12 units apart.
  void Parse(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
             const TPDFVisualParseCallback& visualparsecallback) override;
};
