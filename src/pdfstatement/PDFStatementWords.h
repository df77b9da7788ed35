#pragma once
// Small helpers the statement walk, header search and row assembly share: the three
// keyword tests, neighbours in a page's word list, and the joins that absorb one word
// into another.

#include <string>
#include <string_view>

#include "pdfstatement/PDFStatementText.h"
#include "pdfstatement/PDFStatementKeywords.h"

namespace words {

// The three keyword tests on the normalised text (blanks and punctuation dropped, upper
// case); a list is comma-separated items in double quotes.
inline bool StartsWith(const std::u16string& s, keywords::List list) {
  return keywords::Match(s, list, false, true);
}
inline bool Contains(const std::u16string& s, keywords::List list) {
  return keywords::Match(s, list, false, false);
}
inline bool Is(const std::u16string& s, keywords::List list) {
  return keywords::Match(s, list, true, true);
}

bool HasDigit(const std::u16string& s);

// The word at index i of the page, or null outside the list.
inline TTextElement* At(const TPage& page, int i) {
  return i >= 0 && i < static_cast<int>(page.Texts.size()) ? page.Texts[static_cast<size_t>(i)]
                                                           : nullptr;
}
inline int Count(const TPage& page) { return static_cast<int>(page.Texts.size()); }

// Takes the word at index i out of the page (the arena keeps it alive).
void Remove(TPage& page, int i);
void Insert(TPage& page, int i, TTextElement* e);
// Removes the element from the page when it is there.
void Remove(TPage& page, const TTextElement* e);

// t absorbs u (the word after it): "t u", t reaching to u's right edge (or keeping its
// width), u removed from the page.
void Join(TPage& page, TTextElement* t, int uindex);
void JoinWithoutWidth(TPage& page, TTextElement* t, int uindex);
// A month abbreviation followed on its line by a day ("JAN" "5", t at index) becomes one
// word "JAN 5". The walk takes a day of one or two digits from 1 to 31, row assembly any
// positive number.
void JoinMonthAndDay(TPage& page, TTextElement* t, int index, bool anyPositiveDay);

// Sets the value only when it changes, so an unchanged word keeps its kind.
void Assign(TTextElement* t, const std::u16string& value);

}  // namespace words
