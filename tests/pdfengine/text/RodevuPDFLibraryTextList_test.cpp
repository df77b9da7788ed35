/*
 * Checks TPDFTextList, which holds text items and answers queries about them by 1-based indexes;
 * each item has a four-corner box, a string, a colour, a font and per-character widths. Each test
 * builds its own list from the Total item with AddText and reads it back through the Text*
 * accessors. The tests cover in-range reads, out-of-range indexes, MoveStorageTo emptying both
 * lists, a short width vector, and TextBlockAsString under four origins and scales.
 */
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

#include <gtest/gtest.h>

#include <functional>

namespace pdfengine {
namespace {

// A five-character item whose eight bounds are four x,y corners in order (x1 y1 through x4 y4), so
// TextBounds(1, 3) is the second corner's x, 98.5; it has one width per character.
TPDFTextListItem Total() {
  TPDFTextListItem item;
  item.Bounds = {72, 700, 98.5, 700, 98.5, 710, 72, 710};
  item.Text = u"Total";
  item.Color = {"#000000", {0, 0, 0}};
  item.FontName = "Helvetica";
  item.FontSize = 10;
  item.Widths = {6.25, 5, 3.125, 5, 7.125};
  return item;
}

TPDFTextList OneItem() {
  TPDFTextList list;
  list.AddText(Total());
  return list;
}

TEST(TextList, AnswersInRangeIndexesFromOne) {
  TPDFTextList list = OneItem();
  // A second item with a four-component colour and a single width, so the checks below can tell
  // the two items apart by index.
  TPDFTextListItem second = Total();
  second.Text = u"2";
  second.Color = {"00000080", {0, 0, 0, 0.5}};
  second.FontSize = 9.5;
  second.Widths = {4};
  list.AddText(second);
  EXPECT_EQ(list.TextCount(), 2);
  EXPECT_EQ(list.TextString(1), u"Total");
  EXPECT_EQ(list.TextString(2), u"2");
  EXPECT_EQ(list.TextBounds(1, 1), 72);
  EXPECT_EQ(list.TextBounds(1, 3), 98.5);
  EXPECT_EQ(list.TextBounds(1, 8), 710);
  EXPECT_EQ(list.TextFontName(1), "Helvetica");
  EXPECT_EQ(list.TextFontSize(2), 9.5);
  // Here the colour type matches the number of colour components: 3 for the first item's triple
  // and 4 for the second's four values.
  EXPECT_EQ(list.TextColorType(1), 3);
  EXPECT_EQ(list.TextColorType(2), 4);
  EXPECT_EQ(list.TextColor(2, 4), 0.5);
  EXPECT_EQ(list.TextCharWidth(1, 1), 6.25);
  EXPECT_EQ(list.TextCharWidth(1, 5), 7.125);
  EXPECT_EQ(list.TextCharWidth(2, 1), 4);
}

// Every accessor answers an index outside the list (or outside the item's bounds,
// components or characters) with -1 or an empty value, never by reading past an end.
struct OutOfRangeCase {
  // Shown in the failure message so a failing probe can be told apart from the others.
  const char* name;
  std::function<bool(const TPDFTextList&)> answersOutOfRange;
};

TEST(TextList, OutOfRangeIndexes) {
  // The list has one item with eight bounds, three colour components and five widths. So item 2,
  // bound 9, component 4 and width 6 are each one past an end, and 0 or -1 is one before.
  const OutOfRangeCase cases[] = {
      {"TextString(0)", [](const TPDFTextList& l) { return l.TextString(0).empty(); }},
      {"TextString(2)", [](const TPDFTextList& l) { return l.TextString(2).empty(); }},
      {"TextString(-1)", [](const TPDFTextList& l) { return l.TextString(-1).empty(); }},
      {"TextBounds(0, 1)", [](const TPDFTextList& l) { return l.TextBounds(0, 1) == -1; }},
      {"TextBounds(2, 1)", [](const TPDFTextList& l) { return l.TextBounds(2, 1) == -1; }},
      {"TextBounds(1, 0)", [](const TPDFTextList& l) { return l.TextBounds(1, 0) == -1; }},
      {"TextBounds(1, 9)", [](const TPDFTextList& l) { return l.TextBounds(1, 9) == -1; }},
      {"TextFontName(0)", [](const TPDFTextList& l) { return l.TextFontName(0).empty(); }},
      {"TextFontName(2)", [](const TPDFTextList& l) { return l.TextFontName(2).empty(); }},
      {"TextFontSize(0)", [](const TPDFTextList& l) { return l.TextFontSize(0) == -1; }},
      {"TextFontSize(2)", [](const TPDFTextList& l) { return l.TextFontSize(2) == -1; }},
      {"TextColorType(0)", [](const TPDFTextList& l) { return l.TextColorType(0) == -1; }},
      {"TextColorType(2)", [](const TPDFTextList& l) { return l.TextColorType(2) == -1; }},
      {"TextColor(1, 0)", [](const TPDFTextList& l) { return l.TextColor(1, 0) == -1; }},
      {"TextColor(1, 4)", [](const TPDFTextList& l) { return l.TextColor(1, 4) == -1; }},
      {"TextColor(2, 1)", [](const TPDFTextList& l) { return l.TextColor(2, 1) == -1; }},
      {"TextCharWidth(0, 1)", [](const TPDFTextList& l) { return l.TextCharWidth(0, 1) == -1; }},
      {"TextCharWidth(1, 0)", [](const TPDFTextList& l) { return l.TextCharWidth(1, 0) == -1; }},
      {"TextCharWidth(1, 6)", [](const TPDFTextList& l) { return l.TextCharWidth(1, 6) == -1; }},
      {"TextBlockAsString(0)",
       [](const TPDFTextList& l) { return l.TextBlockAsString(0, 0, 0, 0, 1).empty(); }},
      {"TextBlockAsString(2)",
       [](const TPDFTextList& l) { return l.TextBlockAsString(2, 0, 0, 0, 1).empty(); }},
  };
  const TPDFTextList list = OneItem();
  for (const OutOfRangeCase& c : cases) EXPECT_TRUE(c.answersOutOfRange(list)) << c.name;
  // A default list holds nothing, so even index 1 is out of range.
  const TPDFTextList empty;
  EXPECT_EQ(empty.TextCount(), 0);
  EXPECT_TRUE(empty.TextString(1).empty());
}

// Storage handed on carries no blocks: the giver and the taker are both empty, also when
// a list hands its storage to itself, and the taker fills as a new list.
TEST(TextList, StorageHandedOnCarriesNoBlocks) {
  TPDFTextList giver = OneItem();
  TPDFTextList taker = OneItem();
  // After the hand-over, neither list keeps the one item it held before.
  giver.MoveStorageTo(taker);
  EXPECT_EQ(giver.TextCount(), 0);
  EXPECT_EQ(taker.TextCount(), 0);
  taker.AddText(Total());
  EXPECT_EQ(taker.TextCount(), 1);
  EXPECT_EQ(taker.TextString(1), u"Total");
  // Handing storage to itself still empties the list rather than leaving it unchanged.
  taker.MoveStorageTo(taker);
  EXPECT_EQ(taker.TextCount(), 0);
}

// An item from elsewhere may carry fewer widths than characters.
TEST(TextList, MissingWidthIsOutOfRange) {
  TPDFTextList list;
  TPDFTextListItem item = Total();
  // Two widths for five characters: the second width reads 5, while the third reads -1 instead of
  // past the vector.
  item.Widths.resize(2);
  list.AddText(item);
  EXPECT_EQ(list.TextCharWidth(1, 2), 5);
  EXPECT_EQ(list.TextCharWidth(1, 3), -1);
}

// origin selects which axes are mirrored against the page size passed in, scale multiplies the
// corners, and corners holds the expected labelled corner lines.
struct AsStringCase {
  int32_t origin;
  double scale;
  const char16_t* corners;
};

TEST(TextList, BlockAsLabelledLines) {
  // With a 612 by 792 page, origin 1 mirrors y, so 792 - 700 = 92. Origin 2 also mirrors x, so 612
  // - 72 = 540. Origin 3 mirrors only x and then halves it, so (612 - 72) * 0.5 = 270, while y
  // becomes 700 * 0.5 = 350.
  const AsStringCase cases[] = {
      {0, 1,
       u"TX1:72\r\nTY1:700\r\nTX2:98.5\r\nTY2:700\r\nTX3:98.5\r\nTY3:710\r\nTX4:72\r\nTY4:710\r\n"},
      {1, 1,
       u"TX1:72\r\nTY1:92\r\nTX2:98.5\r\nTY2:92\r\nTX3:98.5\r\nTY3:82\r\nTX4:72\r\nTY4:82\r\n"},
      {2, 1,
       u"TX1:540\r\nTY1:92\r\nTX2:513.5\r\nTY2:92\r\nTX3:513.5\r\nTY3:82\r\nTX4:540\r\nTY4:82\r\n"},
      {3, 0.5,
       u"TX1:270\r\nTY1:350\r\nTX2:256.75\r\nTY2:350\r\nTX3:256.75\r\nTY3:355\r\nTX4:270\r\n"
       u"TY4:355\r\n"},
  };
  const TPDFTextList list = OneItem();
  for (const AsStringCase& c : cases) {
    // Labels each failure with the origin being checked.
    SCOPED_TRACE(c.origin);
    // The widths are written as the list holds them, not scaled again.
    EXPECT_EQ(list.TextBlockAsString(1, c.origin, 612, 792, c.scale),
              std::u16string(u"CNT:5\r\nFNT:Helvetica\r\nSIZ:10\r\nCLR:#000000\r\n") + c.corners +
                  u"WID:6.25,5,3.125,5,7.125\r\nTXT:Total");
  }
}

}  // namespace
}  // namespace pdfengine
