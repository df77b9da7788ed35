#include "pdfstatement/PDFiumPieces.h"

#include <algorithm>
#include <cmath>

using pdfium::TPdfCharacter;
using pdfium::TPdfRectangle;

namespace {

// PDFium's rectangles are unions of its own character boxes, both read as the same
// single-precision values, so a box lies exactly inside its rectangle; the tolerance only
// absorbs a rounding of either in a future PDFium.
constexpr double kTolerance = 1e-3;
// PDFium leaves boxes thinner than this out of its rectangles.
constexpr double kThinBox = 1e-4;
// How many rectangles ahead a character is looked for when it fits neither the current
// rectangle nor the next: runs that PDFium put in no rectangle (only blanks).
constexpr size_t kLookAhead = 4;

bool Thin(const TPdfRectangle& b) {
  return b.Right - b.Left < kThinBox || b.Top - b.Bottom < kThinBox;
}

bool Inside(const TPdfRectangle& b, const TPdfRectangle& r) {
  return b.Left >= r.Left - kTolerance && b.Right <= r.Right + kTolerance &&
         b.Top <= r.Top + kTolerance && b.Bottom >= r.Bottom - kTolerance;
}

bool Same(const TPdfRectangle& a, const TPdfRectangle& b) {
  return std::abs(a.Left - b.Left) <= kTolerance && std::abs(a.Right - b.Right) <= kTolerance &&
         std::abs(a.Top - b.Top) <= kTolerance && std::abs(a.Bottom - b.Bottom) <= kTolerance;
}

void Widen(TPdfRectangle& u, const TPdfRectangle& b) {
  u.Left = std::min(u.Left, b.Left);
  u.Right = std::max(u.Right, b.Right);
  u.Top = std::max(u.Top, b.Top);
  u.Bottom = std::min(u.Bottom, b.Bottom);
}

bool Blank(char16_t c) { return c == u' ' || c == u'\u00A0'; }

bool LineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

class Runs {
 public:
  Runs(const std::vector<TPdfCharacter>& characters, const std::vector<TPdfRectangle>& rectangles)
      : characters_(characters), rectangles_(rectangles) {}

  std::vector<TCharacterRun> Make() {
    if (rectangles_.empty()) return {};
    for (size_t i = 0; i < characters_.size(); ++i) {
      const TPdfCharacter& c = characters_[i];
      if (LineBreak(c.Unicode) || Thin(c.Box)) continue;
      const size_t k = RectangleOf(c);
      if (k == kNone) continue;
      if (open_ && k == current_) {
        runs_.back().Last = i;
        Widen(covered_, c.Box);
      } else {
        Start(k, i);
      }
    }
    return std::move(runs_);
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Character i begins the run of rectangle k, which continues the run before when the
  // two read as one text.
  void Start(size_t k, size_t i) {
    const TPdfRectangle& r = rectangles_[k];
    if (open_ && Continues(runs_.back(), r, i)) {
      TCharacterRun& run = runs_.back();
      run.Last = i;
      Widen(run.Box, r);
    } else {
      runs_.push_back({r, i, i});
    }
    current_ = k;
    covered_ = characters_[i].Box;
    open_ = true;
  }

  // Whether the run of rectangle r, starting at character i, continues `run`: nothing but
  // blanks stand between them, and the character after the gap lies on the line of the
  // one before it, not further away than the height of the higher of the two rectangles
  // nor further back. A point or a comma that a page (an OCR layer above all) sets as a
  // text object of its own has a rectangle as small as its glyph: the room it leaves on
  // either side is measured against the text it stands in, not against itself.
  bool Continues(const TCharacterRun& run, const TPdfRectangle& r, size_t i) const {
    size_t last = run.Last;
    while (last > run.First && Blank(characters_[last].Unicode)) --last;
    for (size_t j = run.Last + 1; j < i; ++j)
      if (!Blank(characters_[j].Unicode) && !LineBreak(characters_[j].Unicode)) return false;
    const TPdfRectangle& a = characters_[last].Box;
    const TPdfRectangle& b = characters_[i].Box;
    const double height = std::max(run.Box.Top - run.Box.Bottom, r.Top - r.Bottom);
    const double gap = b.Left - a.Right;
    return OnOneLine(a, b) && gap <= height && gap > -height;
  }

  // The rectangle of character c: the current one while c lies inside it, unless the
  // current one is already covered in full and c lies inside the next (a word drawn again
  // over itself); else the first rectangle ahead that holds c. A blank outside them all
  // belongs to no rectangle (it only joins a run it stands inside); any other character
  // stays with the current rectangle.
  size_t RectangleOf(const TPdfCharacter& c) const {
    const TPdfRectangle& b = c.Box;
    const bool inCurrent = Inside(b, rectangles_[current_]);
    const size_t next = current_ + 1;
    const bool inNext = next < rectangles_.size() && Inside(b, rectangles_[next]);
    if (inCurrent && !(open_ && inNext && Same(covered_, rectangles_[current_]))) return current_;
    const size_t end = std::min(rectangles_.size(), next + kLookAhead);
    for (size_t k = next; k < end; ++k)
      if (Inside(b, rectangles_[k])) return k;
    return Blank(c.Unicode) ? kNone : current_;
  }

  const std::vector<TPdfCharacter>& characters_;
  const std::vector<TPdfRectangle>& rectangles_;
  std::vector<TCharacterRun> runs_;
  // The rectangle of the last character taken, and the union of the boxes of its
  // characters taken so far.
  size_t current_ = 0;
  bool open_ = false;
  TPdfRectangle covered_;
};

}  // namespace

bool OnOneLine(const TPdfRectangle& a, const TPdfRectangle& b) {
  const double ha = a.Top - a.Bottom, hb = b.Top - b.Bottom;
  const double shared = std::min(a.Top, b.Top) - std::max(a.Bottom, b.Bottom);
  if (shared >= std::min(ha, hb) / 2) return true;
  const TPdfRectangle& mark = ha < hb ? a : b;
  const TPdfRectangle& glyph = ha < hb ? b : a;
  return 2 * (mark.Top - mark.Bottom) <= glyph.Top - glyph.Bottom && mark.Top <= glyph.Top &&
         mark.Top > glyph.Bottom;
}

std::vector<TCharacterRun> CharacterRuns(const std::vector<TPdfCharacter>& characters,
                                         const std::vector<TPdfRectangle>& rectangles) {
  return Runs(characters, rectangles).Make();
}
