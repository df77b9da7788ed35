// Which characters of a page make up each of PDFium's text rectangles: pages written here
// character by character, each text object with the rectangle PDFium gives it (the union
// of its glyph boxes), and the blanks and line breaks PDFium adds between objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdfstatement/PDFiumPieces.h"
#include "rtl/Strings.h"

namespace {

using pdfium::TPdfCharacter;
using pdfium::TPdfRectangle;

constexpr double kGlyphHeight = 7;

class TextPage {
 public:
  // A text object: its glyphs from `left` on the line at `baseline`, each with a box
  // `ink` wide, the next glyph `advance` further (a kern: less). Blanks get a hairline box
  // on the baseline, as PDFium gives them. A tab stands for a move of the position by
  // four glyphs, where PDFium adds a blank of its own. Adds the object's rectangle.
  TextPage& Object(const std::u16string& text, double left, double baseline = 700,
                   double advance = 5, double ink = 5, double height = kGlyphHeight) {
    TPdfRectangle rect{left, baseline, left, baseline};
    bool first = true;
    double x = left;
    for (char16_t c : text) {
      if (c == u'\t') {
        Added(u' ', x, baseline);
        x += 4 * advance;
        continue;
      }
      const bool blank = c == u' ';
      const TPdfRectangle box{x, baseline + (blank ? 0.01 : height), x + ink, baseline};
      characters.push_back({c, box});
      if (first) {
        rect = box;
        first = false;
      } else {
        rect.Left = std::min(rect.Left, box.Left);
        rect.Right = std::max(rect.Right, box.Right);
        rect.Top = std::max(rect.Top, box.Top);
        rect.Bottom = std::min(rect.Bottom, box.Bottom);
      }
      x += advance;
    }
    rectangles.push_back(rect);
    return *this;
  }
  // A point or a comma as a text object of its own: a glyph box `top` above the baseline
  // and `depth` below it, no more than the ink of the mark.
  TextPage& Mark(char16_t c, double left, double top, double depth = 0, double baseline = 700) {
    const TPdfRectangle box{left, baseline + top, left + 1, baseline - depth};
    characters.push_back({c, box});
    rectangles.push_back(box);
    return *this;
  }
  // A character PDFium adds itself: a blank at a gap, a line break; no box to speak of.
  TextPage& Added(char16_t c, double x, double baseline = 700) {
    characters.push_back({c, TPdfRectangle{x, baseline, x, baseline}});
    return *this;
  }
  TextPage& LineBreak(double x, double baseline = 700) {
    return Added(u'\r', x, baseline).Added(u'\n', x, baseline);
  }
  // A blank of the page that PDFium left out of every rectangle.
  TextPage& Blank(double x, double baseline = 700) {
    characters.push_back({u' ', TPdfRectangle{x, baseline + 0.01, x + 5, baseline}});
    return *this;
  }

  std::vector<std::u16string> Runs() const {
    std::vector<std::u16string> texts;
    for (const TCharacterRun& run : CharacterRuns(characters, rectangles)) {
      std::u16string text;
      for (size_t i = run.First; i <= run.Last; ++i) text += characters[i].Unicode;
      texts.push_back(text);
    }
    return texts;
  }

  std::vector<TPdfCharacter> characters;
  std::vector<TPdfRectangle> rectangles;
};

struct RunCase {
  const char* label;
  TextPage page;
  std::vector<std::u16string> runs;
};

TEST(CharacterRuns, EveryCharacterLandsInOneRunOnce) {
  const std::vector<RunCase> cases = {
      // OCR text placed two glyphs at a time: each A's box reaches into the next
      // object's rectangle, where the text inside a rectangle found it a second time.
      {"glyph pairs whose boxes overlap",
       TextPage()
           .Object(u"BA", 100, 700, 4.5)
           .Object(u"ZA", 108.5, 700, 4.5)
           .Object(u"AR", 117, 700, 4.5)
           .Object(u" SINGAPORE", 130),
       {u"BAZAAR SINGAPORE"}},
      // groff kerns P against A and A against Y: the word comes in three objects.
      {"kerned runs of one word",
       TextPage().Object(u"P", 100).Object(u"AY", 104.4).Object(u"ROLL ACME", 114),
       {u"PAYROLL ACME"}},
      {"a blank of the page between two runs",
       TextPage().Object(u"BITES", 100).Blank(125).Object(u"CAFE", 131),
       {u"BITES CAFE"}},
      // PDFium saw a word gap between the objects and added a blank.
      {"a blank PDFium added between two runs",
       TextPage().Object(u"ELECTRICITE", 100).Added(u' ', 155).Object(u"DE", 158),
       {u"ELECTRICITE DE"}},
      // Cells of a row in runs of their own: wider apart than the text is high.
      {"a blank PDFium added between two cells",
       TextPage().Object(u"03/04", 50).Added(u' ', 75).Object(u"DEPOSIT", 110),
       {u"03/04", u"DEPOSIT"}},
      // One text object holding a row, its cells set apart by moves of the position:
      // the blanks PDFium added inside it belong to it.
      {"blanks PDFium added inside one run",
       TextPage().Object(u"03/04\tDEPOSIT\t1,850.00", 50),
       {u"03/04 DEPOSIT 1,850.00"}},
      {"runs on two lines",
       TextPage().Object(u"CASH", 100, 700).LineBreak(120).Object(u"REBATE", 100, 688),
       {u"CASH", u"REBATE"}},
      {"runs far apart on one line",
       TextPage().Object(u"TOTAL", 100).Object(u"702.10", 400),
       {u"TOTAL", u"702.10"}},
      // A word drawn again over itself (fake bold): the copy lies inside the first
      // rectangle, which its own characters already cover in full.
      {"a word drawn twice at one place",
       TextPage().Object(u"BALANCE", 100).Object(u"BALANCE", 100.3),
       {u"BALANCE", u"BALANCE"}},
      {"blanks and line breaks after the last run",
       TextPage().Object(u"SG", 100).Blank(111).Added(u' ', 116).LineBreak(116),
       {u"SG"}},
      // An OCR layer sets the point of an amount, and the comma after a word, as text
      // objects of their own, whose rectangles are no bigger than the mark.
      {"a point between the digits of an amount",
       TextPage().Object(u"24", 100).Mark(u'.', 110.5, 0.8).Object(u"50", 112.4),
       {u"24.50"}},
      {"a comma hanging below the line",
       TextPage().Object(u"March", 100).Mark(u',', 125.5, 0.8, 1.2).Object(u"2019", 128.5),
       {u"March,2019"}},
      // A lone digit's box is lower than the word after it, whose descender reaches
      // below the line; the gap between them is wider than the digit but not than the
      // word.
      {"a day number before the name of its month",
       TextPage()
           .Object(u"1", 100, 700, 5, 2, 5.8)
           .Added(u' ', 102)
           .Object(u"February", 108.6, 700, 5, 5, 7.5),
       {u"1 February"}},
      {"a point on the line below",
       TextPage().Object(u"TOTAL", 100).LineBreak(125).Mark(u'.', 126, 0.8, 0, 690),
       {u"TOTAL", u"."}},
      // PDFium breaks the line between glyph objects that a word processor writes one by
      // one, although they stand side by side.
      {"line breaks between glyphs side by side",
       TextPage()
           .Object(u"1", 100)
           .LineBreak(105.5)
           .Object(u"3", 105.6)
           .LineBreak(110.7)
           .Object(u"-Jan", 110.8),
       {u"1\r\n3\r\n-Jan"}},
      {"no rectangles", [] {
         TextPage p;
         p.Added(u'\r', 0).Added(u'\n', 0);
         return p;
       }(), {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.page.Runs(), c.runs);
  }
}

TEST(CharacterRuns, RunsFollowTheCharactersAndNeverShareOne) {
  TextPage page;
  page.Object(u"03/06", 50).Object(u"ELECTRICITE", 110).Added(u' ', 165).Object(u"DE L", 168);
  page.Object(u"YO", 186.9).Object(u"N2", 196.5, 700, 117).Object(u"30.75", 318.5);
  page.LineBreak(345).Object(u"AV", 110, 688, 4.6).Object(u"IGNON", 119.2, 688);
  const std::vector<TCharacterRun> runs = CharacterRuns(page.characters, page.rectangles);
  ASSERT_FALSE(runs.empty());
  size_t next = 0;
  for (const TCharacterRun& run : runs) {
    EXPECT_GE(run.First, next);
    EXPECT_LE(run.First, run.Last);
    // A run's box holds every character of it.
    for (size_t i = run.First; i <= run.Last; ++i) {
      const TPdfRectangle& b = page.characters[i].Box;
      if (b.Right - b.Left < 1e-4) continue;
      EXPECT_GE(b.Left, run.Box.Left);
      EXPECT_LE(b.Right, run.Box.Right);
    }
    next = run.Last + 1;
  }
  std::vector<std::u16string> texts;
  for (const TCharacterRun& run : runs) {
    std::u16string text;
    for (size_t i = run.First; i <= run.Last; ++i) text += page.characters[i].Unicode;
    texts.push_back(text);
  }
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"03/06", u"ELECTRICITE DE LYON230.75", u"AVIGNON"}));
}

}  // namespace
