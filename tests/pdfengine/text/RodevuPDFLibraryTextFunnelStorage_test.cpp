// The storage a funnel and a text list keep for the next page: whatever an earlier page
// left in a kept block or item, the next page reads as it would on a new funnel or list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextFunnelRuns.h"
#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {
namespace {

using namespace funnel_runs;

void ExpectSameBlocks(const TPDFTextFunnel& Reused, const TPDFTextFunnel& Fresh) {
  ASSERT_EQ(Reused.Blocks().size(), Fresh.Blocks().size());
  for (size_t i = 0; i < Fresh.Blocks().size(); ++i) {
    SCOPED_TRACE(i);
    const TPDFTextFunnelBlock& a = Reused.Blocks()[i];
    const TPDFTextFunnelBlock& b = Fresh.Blocks()[i];
    const TPDFDoublePoint corners[] = {a.P1, a.P2, a.P3, a.P4, b.P1, b.P2, b.P3, b.P4};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(corners[k].X, corners[k + 4].X);
      EXPECT_EQ(corners[k].Y, corners[k + 4].Y);
    }
    EXPECT_EQ(a.Text, b.Text);
    EXPECT_EQ(a.DXoffsets, b.DXoffsets);
    EXPECT_EQ(a.FontName, b.FontName);
    EXPECT_EQ(a.MatDump, b.MatDump);
    EXPECT_EQ(a.Color, b.Color);
    EXPECT_EQ(a.TextSize, b.TextSize);
    EXPECT_EQ(a.ColorArray, b.ColorArray);
    const int32_t ints[] = {a.Left, a.Top, a.Right, a.Bottom, a.Width, a.Height, a.LeftLine, a.RightLine,
                            a.UpLine, a.DownLine, a.HCentre, a.VCentre};
    const int32_t freshInts[] = {b.Left, b.Top, b.Right, b.Bottom, b.Width, b.Height, b.LeftLine, b.RightLine,
                                 b.UpLine, b.DownLine, b.HCentre, b.VCentre};
    EXPECT_EQ(std::vector<int32_t>(std::begin(ints), std::end(ints)),
              std::vector<int32_t>(std::begin(freshInts), std::end(freshInts)));
    EXPECT_EQ(a.Used, b.Used);
  }
}

// Two lines of words in two fonts and colours, one of them turned, laid out so that
// every block is linked and marked written.
void EarlierPage(TPDFTextFunnel& Funnel) {
  Funnel.SetPageHeight(792);
  Funnel.SetSplitWords(true);
  Funnel.SetTrimWhitespace(true);
  for (int k = 0; k < 6; ++k) {
    Add(Funnel, {.text = "  Balance forward ", .x = 40.0 + 120 * k, .y = 700, .font = "GHIJKL+LongSubsetFontName-Bold"});
    Add(Funnel, {.text = "1,234.56", .x = 40.0 + 120 * k, .y = 680, .size = 12, .color = kRed});
  }
  Add(Funnel, {.text = "Turned", .x = 300, .y = 300, .mat = {0, 1, -1, 0, 0, 0}});
  Funnel.SetTokenAdjacency();
  Funnel.CreateTextLines();
  (void)Funnel.GetTextList();
}

struct LaterPageCase {
  const char* name;
  std::vector<TestRun> runs;
};

TEST(TextFunnelStorage, LaterPageReadsAsOnANewFunnel) {
  std::vector<TestRun> many;
  for (int k = 0; k < 40; ++k) many.push_back({.text = "x" + std::to_string(k), .x = 20.0 * (k % 10), .y = 30.0 * (k / 10)});
  const LaterPageCase cases[] = {
      {"fewer blocks", {{.text = "Date"}, {.text = "04/01", .y = 480}}},
      {"a block joined from runs", {{.text = "Hel"}, {.text = "lo", .x = 115}, {.text = "world", .x = 128}}},
      {"more blocks than before", many},
      {"a long block", {{.text = std::string(3000, 'w')}}},
  };
  for (const LaterPageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFTextFunnel earlier;
    EarlierPage(earlier);
    TPDFTextFunnel later;
    TPDFTextFunnel fresh;
    earlier.MoveStorageTo(later);
    EXPECT_EQ(earlier.BlockCount(), 0);
    EXPECT_TRUE(later.Blocks().empty());
    for (const TestRun& run : c.runs) {
      Add(later, run);
      Add(fresh, run);
    }
    // The options stayed with the funnel that had them: the later one groups as new.
    ExpectSameBlocks(later, fresh);
    later.SetPageHeight(792);
    fresh.SetPageHeight(792);
    const std::unique_ptr<TPDFTextList> reused = later.GetTextList();
    const std::unique_ptr<TPDFTextList> made = fresh.GetTextList();
    ExpectSameBlocks(later, fresh);
    ASSERT_EQ(reused->TextCount(), made->TextCount());
    for (int32_t i = 1; i <= made->TextCount(); ++i)
      EXPECT_EQ(reused->TextBlockAsString(i, 0, 612, 792, 1), made->TextBlockAsString(i, 0, 612, 792, 1));
    // And the funnel that gave its storage away groups as new too.
    TPDFTextFunnel fresh2;
    EarlierPage(earlier);
    EarlierPage(fresh2);
    ExpectSameBlocks(earlier, fresh2);
  }
}

// A list's items are kept when it hands its storage on; an item filled again in a later
// list answers from what it holds now, never from the item it was before.
TEST(TextListStorage, ItemsOfALaterListAnswerFromTheirOwnValues) {
  TPDFTextList earlier;
  TPDFTextListItem cmyk;
  cmyk.Bounds = {1, 2, 3, 4, 5, 6, 7, 8};
  cmyk.Text = u"Statement of account";
  cmyk.Color = {"00000000", {0, 0, 0, 1}};
  cmyk.FontName = "LongSubsetFontName";
  cmyk.FontSize = 14;
  cmyk.Widths.assign(cmyk.Text.size(), 6);
  earlier.AddText(cmyk);
  earlier.AddText(cmyk);

  TPDFTextList later;
  earlier.MoveStorageTo(later);
  TPDFTextListItem& item = later.NewItem();
  item.Text = u"Due";
  item.Widths = {5, 5};  // fewer widths than characters
  EXPECT_EQ(later.TextCount(), 1);
  EXPECT_EQ(later.TextString(1), u"Due");
  EXPECT_EQ(later.TextBounds(1, 8), 0);
  EXPECT_EQ(later.TextFontName(1), "");
  EXPECT_EQ(later.TextFontSize(1), 0);
  EXPECT_EQ(later.TextColorType(1), 0);
  EXPECT_EQ(later.TextColor(1, 1), -1);
  EXPECT_NE(later.TextBlockAsString(1, 0, 0, 0, 1).find(u"\r\nCLR:\r\n"), std::u16string::npos);
  EXPECT_EQ(later.TextCharWidth(1, 2), 5);
  EXPECT_EQ(later.TextCharWidth(1, 3), -1);
  EXPECT_EQ(later.TextString(2), u"");
  // The rvalue form fills a kept item as well.
  TPDFTextListItem moved = cmyk;
  later.AddText(std::move(moved));
  EXPECT_EQ(later.TextString(2), u"Statement of account");
  EXPECT_EQ(later.TextColorType(2), 4);
}

}  // namespace
}  // namespace pdfengine
