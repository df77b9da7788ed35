#pragma once
// Which of a page's characters make up each of PDFium's text rectangles.
//
// PDFium hands out a page's text as characters with boxes and as rectangles, each the
// union of the boxes of a run of consecutive characters (one text object). Asking PDFium
// for the text inside a rectangle also returns the characters of neighbouring runs whose
// boxes reach into it, so glyph-by-glyph text (kerned type, OCR layers) came out doubled.
// Here every character goes to exactly one run, in one pass over the characters, and a
// run's text is its characters in order.

#include <cstddef>
#include <vector>

#include "pdfstatement/pdfium/FPdf.h"

struct TCharacterRun {
  pdfium::TPdfRectangle Box;  // the rectangle, or the union of the rectangles joined
  size_t First = 0;           // first and last character, both included
  size_t Last = 0;
};

// Whether two glyph boxes stand on one line: they share at least half the height of the
// lower one, or the lower one is a mark at the foot of the other (a point, a comma
// hanging below the line): at most half as high, its top within the other's height.
bool OnOneLine(const pdfium::TPdfRectangle& a, const pdfium::TPdfRectangle& b);

// The runs in character order. A rectangle's run starts at its first character and ends
// at its last one; the characters PDFium adds itself (a blank at a gap, a line break) and
// blanks outside the rectangles belong to a run only when they stand between two of its
// characters. A character outside every rectangle near the current one stays with the
// current run.
//
// Text set glyph by glyph or with kerning comes as one rectangle per few glyphs ("P",
// "AY", "ROLL"), whose boxes touch or overlap, and text set word by word as one rectangle
// per word. A run that follows the one before with nothing but blanks or line breaks
// between (the page's or PDFium's, which may also break a line between two glyphs that
// stand side by side), on the same line and no further from it than the height of the
// higher of the two, continues it: the two become one run, so that a word or a phrase is
// one piece however its glyphs were placed, as when it is written in one piece of text.
// A point or a comma set as a text object of its own counts with the text it stands in.
std::vector<TCharacterRun> CharacterRuns(const std::vector<pdfium::TPdfCharacter>& characters,
                                         const std::vector<pdfium::TPdfRectangle>& rectangles);
