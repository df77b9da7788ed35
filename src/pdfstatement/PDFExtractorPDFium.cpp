#include "pdfstatement/PDFExtractorPDFium.h"

#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

#include "pdfstatement/PasswordPrompt.h"
#include "pdfstatement/pdfium/FPdf.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/applog.h"
#include "transactions/utils_cmd.h"

using pdfium::EPdfError;
using pdfium::EPdfUnavailable;
using pdfium::TFPdf;
using pdfium::TPdfRectangle;

namespace {

// Horizontal tolerance, in points, of the second look for a piece's first character.
constexpr double kNarrowGlyphTolerance = 1.0;

int Units(double points) { return TruncCoordinate(points * kUnitsPerPoint); }

bool FileExists(const std::u16string& fileName) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(rtl::ToUtf8(fileName)), error);
}

// Loads the document; when PDFium says that it needs a (another) password, asks the user
// once and tries again with the answer. Any other failure is raised as it is: a damaged
// file or a missing library is no question of a password.
void Open(TFPdf& pdf) {
  try {
    pdf.SetActive(true);
    return;
  } catch (const EPdfUnavailable&) {
    throw;
  } catch (const EPdfError& e) {
    if (e.ErrorCode() != pdfium::FPDF_ERR_PASSWORD) throw;
  }
  std::optional<std::u16string> answer = AskPDFPassword();
  if (answer && !answer->empty()) {
    pdf.SetPassword(rtl::ToUtf8(*answer));
    pdf.SetActive(true);
  }
  // Cancelled: the document stays closed and the next operation says so.
}

void Log(const TPage& page, const TTextElement& e) {
  applog::log(u"character: p. " + rtl::IntToStr(page.Number) + u":" + e.Value() + u";(t:" +
              rtl::IntToStr(e.Top) + u";b:" + rtl::IntToStr(e.Bottom()) + u";l:" +
              rtl::IntToStr(e.Left) + u";r:" + rtl::IntToStr(e.Right()) + u";h:" +
              rtl::IntToStr(e.Height) + u";t:" + e.ElementTypeAsString() + u")");
}

void ReadRectangles(TFPdf& pdf, TPage& page) {
  const int count = pdf.RectangleCount(0, INT_MAX);
  for (int i = 0; i < count; ++i) {
    const TPdfRectangle r = pdf.GetRectangle(i);
    const std::u16string text = FixSpace(pdf.TextInRectangle(r.Left, r.Top, r.Right, r.Bottom));
    if (text.empty()) continue;
    TTextElement* e = page.Arena().NewElement(text, page.Height - Units(r.Top), Units(r.Left),
                                              std::max(Units(r.Top - r.Bottom) + 1, 1),
                                              std::max(Units(r.Right - r.Left) + 1, 1));
    e->OriginalRect = TPDFRect{r.Top, r.Left, r.Bottom, r.Right};
    Log(page, *e);
    page.Chars.push_back(e);
  }
}

// A piece's character run ends at PDFium's line break, at a character right of the
// piece, and at a character outside the piece's band (the next line of the page).
bool EndsPiece(char16_t c, const TPdfRectangle& box, const TPDFRect& piece) {
  return c == u'\r' || c == u'\n' || box.Left > piece.Right || box.Top < piece.Bottom ||
         box.Bottom > piece.Top;
}

// The pieces that piece e splits into at gaps wider than its height; none when the
// character at its start lies outside it; nullopt when PDFium finds no character there.
std::optional<TTextElementList> SplitPiece(TFPdf& pdf, TPage& page, const TTextElement& e) {
  const TPDFRect& rect = e.OriginalRect;
  // The vertical middle: one point above the bottom lies below the baseline when the
  // piece holds a descender, and there is no character there. One point right of the
  // left edge lies beyond a narrow first glyph (I, l, a point); half a point of
  // tolerance each way finds it.
  const double x = rect.Left + 1;
  const double y = (rect.Top + rect.Bottom) / 2;
  int idx = pdf.CharacterIndexAtPos(x, y, 0, 0);
  if (idx < 0) idx = pdf.CharacterIndexAtPos(x, y, kNarrowGlyphTolerance, 0);
  if (idx < 0) return std::nullopt;
  TTextElementList pieces;
  std::u16string word;
  TPdfRectangle box;
  auto flush = [&] {
    pieces.push_back(page.Arena().NewElement(rtl::Trim(word), e.Top, Units(box.Left), e.Height,
                                             std::max(Units(box.Right - box.Left) + 1, 1)));
  };
  const int count = pdf.CharacterCount();
  for (; idx < count; ++idx) {
    const char16_t c = pdf.GetCharacter(idx);
    const TPdfRectangle b = pdf.GetCharacterRectangle(idx);
    if (EndsPiece(c, b, rect)) break;
    if (word.empty()) {
      word = c;
      box = b;
    } else if ((word.size() > 1 && Units(b.Left - box.Right) > e.Height) ||
               Units(box.Left - b.Left) > e.Height) {
      // A wide gap ends a word; so does a character far left of the word's start, which
      // a page draws when it writes its cells out of reading order (a balance before
      // the amount left of it).
      flush();
      word = c;
      box = b;
    } else {
      word += c;
      box.Right = b.Right;
    }
  }
  if (!word.empty()) flush();
  return pieces;
}

// Pieces holding blanks or line breaks may be several cells of a row in one PDFium
// rectangle; each is split at the gaps between its characters. Pieces made here are not
// examined again.
void SplitPieces(TFPdf& pdf, TPage& page) {
  const TTextElementList original = page.Chars;
  TTextElementList result;
  result.reserve(original.size());
  for (TTextElement* e : original) {
    const std::u16string& v = e->Value();
    std::optional<TTextElementList> pieces;
    if (v.find_first_of(u" \r\n") != std::u16string::npos) pieces = SplitPiece(pdf, page, *e);
    if (pieces) {
      result.insert(result.end(), pieces->begin(), pieces->end());
    } else {
      result.push_back(e);
    }
  }
  page.Chars = std::move(result);
}

}  // namespace

TPDFExtractorPDFium::TPDFExtractorPDFium() : library_(&pdfium::Library::Shared()) {}

TPDFExtractorPDFium::TPDFExtractorPDFium(pdfium::Library& library) : library_(&library) {}

void TPDFExtractorPDFium::Parse(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
                                const TPDFVisualParseCallback&) {
  if (!FileExists(fileName)) return;
  TFPdf pdf(*library_);
  pdf.SetFileName(rtl::ToUtf8(fileName));
  Open(pdf);
  const int pageCount = pdf.PageCount();
  for (int n = 1; n <= pageCount; ++n) {
    pdf.SetPageNumber(n);
    auto page = std::make_unique<TPage>(arena);
    page->Number = n;
    page->Height = RoundCoordinate(pdf.PageHeight() * kUnitsPerPoint);
    page->Width = RoundCoordinate(pdf.PageWidth() * kUnitsPerPoint);
    if (n == 1) page->Filename = fileName;
    TPage& added = *pages.emplace_back(std::move(page));
    ReadRectangles(pdf, added);
    SortTextElements(added.Chars, TextElementCharComparer());
    SplitPieces(pdf, added);
  }
}
