#include "pdfstatement/PDFExtractorPDFium.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "pdfstatement/PDFiumPieces.h"
#include "pdfstatement/PasswordPrompt.h"
#include "pdfstatement/pdfium/FPdf.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"
#include "transactions/applog.h"
#include "transactions/utils_cmd.h"

using pdfium::EPdfError;
using pdfium::EPdfUnavailable;
using pdfium::TFPdf;
using pdfium::TPdfCharacter;
using pdfium::TPdfRectangle;

namespace {

int Units(double points) { return TruncCoordinate(points * kUnitsPerPoint); }

// The text without the blanks and control characters at either end, as rtl::Trim cuts it.
std::u16string_view Trimmed(std::u16string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && s[first] <= u' ') ++first;
  while (last > first && s[last - 1] <= u' ') --last;
  return s.substr(first, last - first);
}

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
  // No answer leaves the document closed for want of its password, and the user is told
  // so as for a wrong one (not that some component is inactive).
  if (!answer || answer->empty())
    throw EPdfError(pdfium::FPDF_ERR_PASSWORD, pdfium::ErrorMessage(pdfium::FPDF_ERR_PASSWORD, ""));
  pdf.SetPassword(rtl::ToUtf8(*answer));
  pdf.SetActive(true);
}

void Log(const TPage& page, const TTextElement& e) {
  if (applog::LogTarget() == nullptr) return;
  applog::log(u"character: p. " + rtl::IntToStr(page.Number) + u":" + e.Value() + u";(t:" +
              rtl::IntToStr(e.Top) + u";b:" + rtl::IntToStr(e.Bottom()) + u";l:" +
              rtl::IntToStr(e.Left) + u";r:" + rtl::IntToStr(e.Right()) + u";h:" +
              rtl::IntToStr(e.Height) + u";t:" + e.ElementTypeAsString() + u")");
}

// A word of a piece and the box of its characters.
struct Word {
  std::u16string text;
  TPdfRectangle box;
};

// One run as a piece: its text and place; `element` is the piece itself when it stays
// whole, null when it splits into `words`.
struct Piece {
  std::u16string value;
  int top = 0, left = 0, height = 0, width = 0;
  TTextElement* element = nullptr;
  std::vector<Word> words;
};

// What is read of one page, kept between pages so that its room is reused.
struct PageText {
  std::vector<TPdfCharacter> characters;
  std::vector<TPdfRectangle> rectangles;
  std::vector<TCharacterRun> runs;
  std::vector<Piece> pieces;
  // The pieces in reading order (top, then left).
  std::vector<size_t> order;
};

// The words of a piece `height` units high made of `run`: its characters split at gaps
// wider than its height (after a word of more than one character), and at a character
// far left of the word before it, which a page draws when it writes its cells out of
// reading order (a balance before the amount left of it). A piece without blanks is split
// only where the gap is also wider than two characters of the word before it: its glyphs
// may be much wider than high (a rule drawn with dashes).
void SplitRun(const PageText& t, const TCharacterRun& run, int height, bool blanks,
              std::vector<Word>& words) {
  words.clear();
  const auto wide = [&](const Word& w, const TPdfRectangle& b) {
    const double gap = b.Left - w.box.Right;
    if (w.text.size() < 2 || Units(gap) <= height) return false;
    return blanks || gap > 2 * (w.box.Right - w.box.Left) / static_cast<double>(w.text.size());
  };
  Word* word = nullptr;
  // The box of the character taken last, and whether a line break came since.
  TPdfRectangle last;
  bool broken = false;
  for (size_t i = run.First; i <= run.Last; ++i) {
    const char16_t c = t.characters[i].Unicode;
    const TPdfRectangle& b = t.characters[i].Box;
    if (c == u'\r' || c == u'\n') {
      broken = true;
      continue;
    }
    // A line break between two glyphs side by side on one line parts no word.
    if (word == nullptr || wide(*word, b) || Units(word->box.Left - b.Left) > height ||
        (broken && !OnOneLine(last, b))) {
      word = &words.emplace_back(Word{std::u16string(1, c), b});
    } else {
      word->text += c;
      word->box.Right = b.Right;
    }
    last = b;
    broken = false;
  }
}

// One piece per run, in the runs' order: the run's characters in order, in its
// rectangle's place. A piece holding blanks may be several cells of a row in one
// rectangle, and so may a piece without any (cells that only a move of the text position
// sets apart): such a piece is split at the gaps between its characters.
void MakePieces(TPage& page, PageText& t) {
  t.pieces.resize(t.runs.size());
  for (size_t k = 0; k < t.runs.size(); ++k) {
    const TCharacterRun& run = t.runs[k];
    Piece& p = t.pieces[k];
    p.value.clear();
    for (size_t i = run.First; i <= run.Last; ++i) p.value += t.characters[i].Unicode;
    p.value = FixSpace(p.value);
    const TPdfRectangle& r = run.Box;
    p.top = page.Height - Units(r.Top);
    p.left = Units(r.Left);
    p.height = std::max(Units(r.Top - r.Bottom) + 1, 1);
    p.width = std::max(Units(r.Right - r.Left) + 1, 1);
    const std::u16string_view trimmed = Trimmed(p.value);
    const bool blanks = trimmed.find_first_of(u" \r\n") != std::u16string_view::npos;
    SplitRun(t, run, p.height, blanks, p.words);
    p.element = nullptr;
    if ((p.words.size() == 1 && !blanks) || applog::LogTarget() != nullptr) {
      p.element = page.PieceArena().NewElement(p.value, p.top, p.left, p.height, p.width);
      p.element->OriginalRect = TPDFRect{r.Top, r.Left, r.Bottom, r.Right};
      Log(page, *p.element);
      if (p.words.size() != 1 || blanks) p.element = nullptr;
    } else if (TDateHelper::IsDotConsideredAsSeparator()) {
      // Reading the whole piece as a date or an amount may switch the date rule off, as
      // it did when the piece was made before it was split.
      TTextElement whole(p.value);
    }
  }
}

// The page's pieces in reading order; the pieces that a split makes are not examined
// again.
void ReadPieces(TPage& page, PageText& t) {
  t.runs = CharacterRuns(t.characters, t.rectangles);
  MakePieces(page, t);
  t.order.resize(t.pieces.size());
  for (size_t k = 0; k < t.order.size(); ++k) t.order[k] = k;
  std::stable_sort(t.order.begin(), t.order.end(), [&](size_t a, size_t b) {
    const Piece& pa = t.pieces[a];
    const Piece& pb = t.pieces[b];
    return pa.top != pb.top ? pa.top < pb.top : pa.left < pb.left;
  });
  page.Chars.reserve(t.pieces.size());
  for (size_t k : t.order) {
    const Piece& p = t.pieces[k];
    if (p.element != nullptr) {
      page.Chars.push_back(p.element);
      continue;
    }
    for (const Word& w : p.words) {
      page.Chars.push_back(
          page.PieceArena().NewElement(std::u16string(Trimmed(w.text)), p.top, Units(w.box.Left),
                                       p.height, std::max(Units(w.box.Right - w.box.Left) + 1, 1)));
    }
  }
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
  PageText text;
  for (int n = 1; n <= pageCount; ++n) {
    pdf.SetPageNumber(n);
    auto page = std::make_unique<TPage>(arena);
    page->Number = n;
    page->Height = RoundCoordinate(pdf.PageHeight() * kUnitsPerPoint);
    page->Width = RoundCoordinate(pdf.PageWidth() * kUnitsPerPoint);
    if (n == 1) page->Filename = fileName;
    pdf.GetCharacters(text.characters);
    pdf.GetRectangles(text.rectangles);
    // PDFium's page and its text are no longer needed.
    pdf.ClosePage();
    ReadPieces(*pages.emplace_back(std::move(page)), text);
    PageRead(pages);
  }
}
