#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "TextFunnelRuns.h"
#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {
namespace {

using namespace funnel_runs;

constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;

std::u16string Spaces(size_t Count) { return std::u16string(Count, u' '); }
std::u16string Breaks(size_t Count) {
  std::u16string breaks;
  for (size_t i = 0; i < Count; ++i) breaks += u"\r\n";
  return breaks;
}

// A block of its own whose box has its upper left corner at (Left, Top) in top-down page
// coordinates, five points per character.
struct Placed {
  std::string text;
  double left = 100;
  double top = 100;
  double height = 10;
};

void Place(TPDFTextFunnel& Funnel, const Placed& Block) {
  Funnel.SetNextMatch(false);
  Add(Funnel, {.text = Block.text,
               .x = Block.left,
               .y = Funnel.PageHeight() - Block.top - Block.height,
               .size = Block.height});
}

// A funnel for a Letter page.
struct LetterFunnel : TPDFTextFunnel {
  LetterFunnel() {
    SetPageWidth(kPageWidth);
    SetPageHeight(kPageHeight);
  }
};

// ---- Plain text ----

TEST(TextFunnelRawText, OneLinePerBlockWithCarriageReturnsAndQuotesEscaped) {
  LetterFunnel funnel;
  EXPECT_EQ(funnel.GetRawText(), u"");
  Add(funnel, {.text = "c\rd", .y = 400});
  Add(funnel, {.text = "a\"b", .y = 500});
  EXPECT_EQ(funnel.GetRawText(), u"c d\r\na\\\"b\r\n");
  // The blocks keep their text: only the output is escaped.
  EXPECT_EQ(Texts(funnel), (Strings{"c\rd", "a\"b"}));
  funnel.SetSortBlocks(true);
  EXPECT_EQ(funnel.GetRawText(), u"a\\\"b\r\nc d\r\n");
}

// ---- Records ----

TEST(TextFunnelCSV, OutputCoordinates) {
  const struct {
    int32_t origin;
    double scale;
    double x, y;
    const char* tx;
    const char* ty;
  } cases[] = {
      {0, 1, 100, 700, "100", "700"},
      {1, 1, 100, 700, "100", "92"},
      {0, 2, 100, 700, "200", "1400"},
      {1, 2, 100, 700, "200", "184"},
      {2, 2, 100, 700, "1024", "184"},
      {3, 2, 100, 700, "1024", "1400"},
      {0, 1, 0.123456, -0.00004, "0.1235", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin << " scale " << c.scale << " at " << c.x);
    LetterFunnel funnel;
    funnel.SetOrigin(c.origin);
    funnel.SetScale(c.scale);
    EXPECT_EQ(funnel.TX(c.x), c.tx);
    EXPECT_EQ(funnel.TY(c.y), c.ty);
  }
}

// The block 'Total' of size 10 from (72, 700) to (98.5, 710).
void AddTotal(TPDFTextFunnel& Funnel) {
  Funnel.AddText({}, u"Total", kBlack, "Helvetica", 10, 72, 700, 26.5, 10, {72, 78.25, 83.25, 86.375, 91.375});
}

TEST(TextFunnelCSV, OneRecordPerBlockAndWidthsOnRequest) {
  const struct {
    const char* name;
    int32_t origin;
    double scale;
    bool widths;
    std::u16string out;
  } cases[] = {
      {"plain", 0, 1, false, u"\"Helvetica\",#000000,10,72,700,98.5,700,98.5,710,72,710,\"Total\"\r\n"},
      {"from the upper left", 1, 1, false, u"\"Helvetica\",#000000,10,72,92,98.5,92,98.5,82,72,82,\"Total\"\r\n"},
      {"widths", 0, 1, true,
       u"\"Helvetica\",#000000,10,72,700,98.5,700,98.5,710,72,710,\"Total\"\r\n6.25,5,3.125,5,7.125\r\n"},
      // The scale applies to corners and widths, never to the font size.
      {"scaled widths", 0, 2, true,
       u"\"Helvetica\",#000000,10,144,1400,197,1400,197,1420,144,1420,\"Total\"\r\n12.5,10,6.25,10,14.25\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LetterFunnel funnel;
    funnel.SetOrigin(c.origin);
    funnel.SetScale(c.scale);
    funnel.SetOutputWidths(c.widths);
    AddTotal(funnel);
    EXPECT_EQ(funnel.GetCSV(), c.out);
  }
}

TEST(TextFunnelCSV, WidthsReachToTheBlocksEnd) {
  const struct {
    const char* name;
    TPDFXForm mat;
    std::u16string widths;
  } cases[] = {
      // Offsets 10, 15, 22 and the right edge at 30.
      {"along the baseline", {}, u"5,7,8"},
      // Turned a quarter: every offset is the first character's page y, and the last
      // width runs up to the upper corner.
      {"quarter turn", {0, 1, -1, 0, 600, 0}, u"0,0,20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LetterFunnel funnel;
    funnel.SetOutputWidths(true);
    funnel.AddText(c.mat, u"a\"c", kRed, "F1", 12.375, 10, 500, 20, 10, {10, 15, 22});
    const std::u16string csv = funnel.GetCSV();
    const size_t record = csv.find(u"\r\n");
    ASSERT_NE(record, std::u16string::npos);
    EXPECT_EQ(csv.substr(0, 18), u"\"F1\",#FF0000,12.38");  // size with two decimals, halves to even
    EXPECT_EQ(csv.substr(record - 7, 7), u",\"a\\\"c\"");
    EXPECT_EQ(csv.substr(record + 2), c.widths + u"\r\n");
  }
}

// ---- Linking the blocks of a line ----

// Each text line as its blocks' texts joined by ">", following RightLine from every
// block without a left neighbour; a LeftLine that does not point back fails the test.
Strings Lines(const TPDFTextFunnel& Funnel) {
  const std::vector<PPDFTextFunnelBlock>& list = Funnel.SList();
  Strings lines;
  for (const TPDFTextFunnelBlock* head : list) {
    if (head->LeftLine != -1) continue;
    std::string line = Narrow(head->Text);
    int32_t at = static_cast<int32_t>(std::find(list.begin(), list.end(), head) - list.begin());
    for (size_t steps = 0; list[static_cast<size_t>(at)]->RightLine >= 0 && steps < list.size(); ++steps) {
      const int32_t next = list[static_cast<size_t>(at)]->RightLine;
      EXPECT_EQ(list[static_cast<size_t>(next)]->LeftLine, at) << line;
      line += ">" + Narrow(list[static_cast<size_t>(next)]->Text);
      at = next;
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(TextFunnelTokenAdjacency, LinksTheBlocksOfALineFromLeftToRight) {
  const TPDFXForm mirror{-1, 0, 0, 1, kPageWidth, 0};
  const struct {
    const char* name;
    std::vector<Placed> blocks;
    Strings lines;
  } cases[] = {
      // The second block's centre one row lower, starting 10 points after the first ends.
      {"next to each other", {{"ab", 100, 100}, {"cd", 120, 101}}, {"ab>cd"}},
      {"drawn right to left", {{"cd", 120, 101}, {"ab", 100, 100}}, {"ab>cd"}},
      {"a third one after the second", {{"ab", 100, 100}, {"cd", 120, 101}, {"ef", 126, 100}}, {"ab>cd>ef"}},
      // The line ends at 130: a block starting 5 points before that stays apart.
      {"a third one over the second's end", {{"ab", 100, 100}, {"cd", 120, 101}, {"ef", 125, 100}},
       {"ab>cd", "ef"}},
      {"lines apart", {{"ab", 100, 100}, {"cd", 120, 200}}, {"ab", "cd"}},
      // Half its rows are the first line's: it heads no line and joins the nearer one.
      {"between two lines", {{"ab", 100, 100}, {"xy", 100, 120}, {"cd", 120, 105}}, {"ab>cd", "xy"}},
      // Lines with centres 115 and 105 and a block centred at 110: the head further left wins.
      {"as near to two lines", {{"xy", 50, 110}, {"ab", 100, 100}, {"cd", 120, 105}}, {"xy>cd", "ab"}},
      // Heads are looked for nearer than 9999 rows only.
      {"far below, in reach", {{"ab", 100, 100}, {"cd", 120, 10098}}, {"ab>cd"}},
      {"far below, out of reach", {{"ab", 100, 100}, {"cd", 120, 10099}}, {"ab", "cd"}},
      // A block taller than a line heads none, and the line beside it ends right of its start.
      {"tall block", {{"ab", 100, 100, 200}, {"cd", 120, 100}}, {"ab", "cd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LetterFunnel funnel;
    for (const Placed& block : c.blocks) Place(funnel, block);
    funnel.SetTokenAdjacency();
    EXPECT_EQ(Lines(funnel), c.lines);
  }
  // Mirrored text runs from right to left: its blocks end left of where they start.
  LetterFunnel funnel;
  for (double x : {100.0, 115.0, 130.0}) {
    funnel.SetNextMatch(false);
    Add(funnel, {.text = "ab", .x = x, .mat = mirror});
  }
  funnel.SetTokenAdjacency();
  EXPECT_EQ(Lines(funnel), (Strings{"ab>ab>ab"}));
  EXPECT_LT(funnel.SList()[0]->Right, funnel.SList()[0]->Left);
}

// ---- Laid-out lines ----

struct LayoutCase {
  const char* name;
  std::vector<Placed> blocks;
  std::u16string out;
  double pageWidth = kPageWidth;
};

TEST(TextFunnelTextLines, PrintsLinesOnACharacterGrid) {
  const LayoutCase cases[] = {
      // Left 100 is column 20: the first character follows 21 blanks.
      {"line head", {{"ab", 100, 8}}, Spaces(21) + u"ab\r\n"},
      // Top 80 is row 10: eight empty lines before it.
      {"empty lines", {{"ab", 100, 80}}, Breaks(8) + Spaces(21) + u"ab\r\n"},
      {"rows in turn", {{"c", 0, 40}, {"b", 0, 16}, {"a", 0, 8}},
       u" a\r\n b\r\n\r\n c\r\n"},
      // Past the line's end a block stands at its own column ...
      {"own column", {{"ab", 100, 8}, {"cd", 125, 8}}, Spaces(21) + u"ab   cd\r\n"},
      // ... nearer one blank follows the line, or two when the gap is wider than a fifth
      // of the block's height.
      {"close", {{"ab", 100, 8}, {"cd", 112, 8}}, Spaces(21) + u"ab cd\r\n"},
      {"close, wide gap", {{"ab", 100, 8}, {"cd", 113, 8}}, Spaces(21) + u"ab  cd\r\n"},
      {"trailing blanks", {{"ab  ", 0, 8}}, u" ab\r\n"},
      // 20 points at 5 per column give rows of 16 characters.
      {"row width", {{"abcdefgh", 50, 8}}, Spaces(11) + u"abcde\r\n", 20},
      {"no blocks", {}, u""},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    LetterFunnel funnel;
    funnel.SetPageWidth(c.pageWidth);
    for (const Placed& block : c.blocks) Place(funnel, block);
    funnel.SetTokenAdjacency();
    EXPECT_EQ(funnel.CreateTextLines(), c.out);
    for (const TPDFTextFunnelBlock& block : funnel.Blocks()) EXPECT_TRUE(block.Used);
  }
}

// A scale factor that is not a positive number counts as the default instead of
// dividing by it; a huge page or a line far down the page gives rows and empty lines
// up to a limit, not gigabytes of blanks.
TEST(TextFunnelTextLines, RowWidthAndEmptyLinesAreBounded) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto width = static_cast<size_t>(kZEVMaxTextLineWidth);
  const auto rows = static_cast<size_t>(kZEVMaxTextLineRows);
  const struct {
    const char* name;
    double horz, vert, pageWidth, pageHeight;
    Placed block;
    std::u16string out;
  } cases[] = {
      {"no column width", 0, 8, kPageWidth, kPageHeight, {"ab", 100, 80}, Breaks(8) + Spaces(21) + u"ab\r\n"},
      {"negative column width", -5, 8, kPageWidth, kPageHeight, {"ab", 100, 80}, Breaks(8) + Spaces(21) + u"ab\r\n"},
      {"column width not a number", nan, 8, kPageWidth, kPageHeight, {"ab", 100, 80},
       Breaks(8) + Spaces(21) + u"ab\r\n"},
      {"no row height", 5, 0, kPageWidth, kPageHeight, {"ab", 100, 80}, Breaks(8) + Spaces(21) + u"ab\r\n"},
      {"no page width", 5, 8, 0, kPageHeight, {"ab", 100, 80}, Breaks(8) + u"\r\n"},
      {"huge page", 5, 8, 1e12, kPageHeight, {"abcdef", 81900, 8}, Spaces(width - 3) + u"abc\r\n"},
      {"tiny columns", 1e-300, 8, kPageWidth, kPageHeight, {"ab", 0, 8}, Spaces(1) + u"ab\r\n"},
      {"line far down", 5, 8, kPageWidth, 2e9, {"ab", 0, 2e9 - 20}, Breaks(rows - 2) + u" ab\r\n"},
      {"tiny rows", 5, 1e-300, kPageWidth, kPageHeight, {"ab", 0, 100}, Breaks(rows - 2) + u" ab\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFTextFunnel funnel;
    funnel.SetPageWidth(c.pageWidth);
    funnel.SetPageHeight(c.pageHeight);
    funnel.SetHorzScaleFactor(c.horz);
    funnel.SetVertScaleFactor(c.vert);
    Place(funnel, c.block);
    funnel.SetTokenAdjacency();
    EXPECT_EQ(funnel.CreateTextLines(), c.out);
  }
}

// Links that come back to a block already written (set by a caller through TextBlock)
// end the line there instead of going round for ever; every block is written once.
TEST(TextFunnelTextLines, LinksThatGoRoundEndTheLine) {
  LetterFunnel funnel;
  Place(funnel, {"ab", 0, 8});
  Place(funnel, {"cd", 20, 8});
  Place(funnel, {"ef", 40, 8});
  funnel.SetTokenAdjacency();
  ASSERT_EQ(Lines(funnel), (Strings{"ab>cd>ef"}));
  funnel.TextBlock(2)->RightLine = 1;
  EXPECT_EQ(funnel.CreateTextLines(), u" ab  cd  ef\r\n");
}

// ---- Area queries ----

using TAreaQuery = void (TPDFTextFunnel::*)(double, double, double, double, TVerorEDAStringList&, bool) const;

// What a query of the area from x 100 to 300 and from y 650 to 700 leaves in a list
// that held an entry before.
Strings FoundInArea(const TPDFTextFunnel& Funnel, TAreaQuery Query, bool Partial) {
  TVerorEDAStringList list;
  list.Add("stale");
  (Funnel.*Query)(100, 700, 200, 50, list, Partial);
  Strings found;
  for (int32_t i = 0; i < list.Count(); ++i) found.push_back(list.QGet(i));
  return found;
}

TEST(TextFunnelArea, FindsBlocksInsideTheAreaWithAllOrAnyCorners) {
  LetterFunnel funnel;
  Add(funnel, {.text = "in", .x = 150, .y = 660});
  funnel.AddText({}, u"\u00fc", kBlack, "F1", 10, 200, 670, 5, 10, {200});  // written as UTF-8
  Add(funnel, {.text = "out", .x = 290, .y = 660});   // its right edge at 305
  Add(funnel, {.text = "edge", .x = 100, .y = 680});  // its left edge on the area's
  Add(funnel, {.text = "far", .x = 400, .y = 660});
  Add(funnel, {.text = "high", .x = 150, .y = 695});  // its top at 705
  const struct {
    bool partial;
    Strings found;
  } cases[] = {
      {false, {"in", "\xc3\xbc"}},
      {true, {"in", "\xc3\xbc", "out", "edge", "high"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.partial);
    EXPECT_EQ(FoundInArea(funnel, &TPDFTextFunnel::GetTextInArea, c.partial), c.found);
  }
}

TEST(TextFunnelArea, FindsImagesInsideTheArea) {
  TPDFTextFunnel funnel;
  EXPECT_FALSE(funnel.NeedImages());
  funnel.SetNeedImages();
  EXPECT_TRUE(funnel.NeedImages());
  funnel.AddImage({"/Im1", "12 0 R", {150, 660}, {250.5, 660}, {250.5, 690.25}, {150, 690.25}});
  funnel.AddImage({"/Im2", "13 0 R", {250, 660}, {350, 660}, {350, 690}, {250, 690}});
  funnel.AddImage({"/X", "14 0 R", {120.004, 699}, {110, 699}, {110, 680}, {120.004, 680}});
  ASSERT_EQ(funnel.ImageCount(), 3);
  EXPECT_EQ(funnel.GetImage(1).XObjectObjRef, "13 0 R");
  EXPECT_EQ(funnel.GetImage(3).XObjectName, "");
  const struct {
    bool partial;
    Strings found;
  } cases[] = {
      {false, {"Im1 150 660 100.5 30.25", "X 120 699 10 19"}},
      {true, {"Im1 150 660 100.5 30.25", "Im2 250 660 100 30", "X 120 699 10 19"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.partial);
    EXPECT_EQ(FoundInArea(funnel, &TPDFTextFunnel::GetImagesInArea, c.partial), c.found);
  }
  funnel.Clear();
  EXPECT_EQ(funnel.ImageCount(), 0);
}

TEST(TextFunnelBlocks, ByIndexFromZero) {
  LetterFunnel funnel;
  funnel.SetSortBlocks(true);
  Add(funnel, {.text = "low", .y = 100});
  Add(funnel, {.text = "high", .y = 700});
  EXPECT_EQ(funnel.BlockCount(), 2);
  EXPECT_EQ(funnel.TextBlock(0), nullptr);  // no output made yet
  funnel.GetRawText();
  ASSERT_NE(funnel.TextBlock(1), nullptr);
  EXPECT_EQ(funnel.TextBlock(0)->Text, u"high");  // output order
  EXPECT_EQ(funnel.TextBlock(1)->Text, u"low");
  EXPECT_EQ(funnel.TextBlock(2), nullptr);
  EXPECT_EQ(funnel.TextBlock(-1), nullptr);
  EXPECT_EQ(funnel.GetBlock(0).Text, u"low");  // creation order
  EXPECT_EQ(funnel.GetBlock(0).Top, 682);
  EXPECT_EQ(funnel.GetBlock(2).Text, u"");
}

}  // namespace
}  // namespace pdfengine
