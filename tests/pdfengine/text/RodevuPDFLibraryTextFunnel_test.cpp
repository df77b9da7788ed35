#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "TextFunnelRuns.h"

namespace pdfengine {
namespace {

using namespace funnel_runs;

// ---- Joining runs that follow each other on a line ----

struct FollowCase {
  const char* name;
  double wordGap;
  bool splitWords;
  double gap;  // from the end of "Hel" (x 115) to the start of "lo"
  double dy;   // baseline of "lo" above that of "Hel"
  Strings texts;
  Doubles offsets;  // of the first block
};

TEST(TextFunnelAddText, JoinsFollowingRunsByDistanceAndWordGap) {
  const FollowCase cases[] = {
      // Pass 1 (continuation) below a tenth of the font size.
      {"touching", 0.7, false, 0, 0, {"Hello"}, {100, 105, 110, 115, 120}},
      {"half a point", 0.7, false, 0.5, 0, {"Hello"}, {100, 105, 110, 115.5, 120.5}},
      {"pass 1 off the baseline", 0.7, false, 0.5, 0.5, {"Hello"}, {100, 105, 110, 115.5, 120.5}},
      // Pass 2: within 0.15 of the word gap it is still one word ...
      {"close", 0.7, false, 1.25, 0, {"Hello"}, {100, 105, 110, 116.25, 121.25}},
      {"at the close limit", 0.7, false, 1.5, 0, {"Hel lo"}, {100, 105, 110, 115, 116.5, 121.5}},
      // ... beyond it a space joins, with the old end as the space's offset.
      {"next word", 0.7, false, 3, 0, {"Hel lo"}, {100, 105, 110, 115, 118, 123}},
      {"next word a point higher", 0.7, false, 3, 1, {"Hel lo"}, {100, 105, 110, 115, 118, 123}},
      {"two points higher", 0.7, false, 3, 2, {"Hel", "lo"}, {100, 105, 110}},
      {"beyond the word gap", 0.7, false, 12, 0, {"Hel", "lo"}, {100, 105, 110}},
      // The statement reader's word gap 0.2: pass 1 to 1.0, close to 0.4286, pass 2 to 2.857.
      {"narrow gap, pass 1", 0.2, false, 0.75, 0, {"Hello"}, {100, 105, 110, 115.75, 120.75}},
      {"narrow gap, space", 0.2, false, 1.25, 0, {"Hel lo"}, {100, 105, 110, 115, 116.25, 121.25}},
      {"narrow gap, far space", 0.2, false, 2.75, 0, {"Hel lo"}, {100, 105, 110, 115, 117.75, 122.75}},
      {"narrow gap, new block", 0.2, false, 3, 0, {"Hel", "lo"}, {100, 105, 110}},
      // Word mode: a word gap makes a new block; a close run joins behind the old end.
      {"words, next word", 0.7, true, 3, 0, {"Hel", "lo"}, {100, 105, 110}},
      {"words, close", 0.7, true, 1.25, 0, {"Hello"}, {100, 105, 110, 115, 121.25}},
      {"words, pass 1", 0.7, true, 0.5, 0, {"Hello"}, {100, 105, 110, 115.5, 120.5}},
      {"words, at the pass 1 limit", 0.7, true, 1, 0, {"Hello"}, {100, 105, 110, 115, 121}},
  };
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFTextFunnel funnel;
    funnel.SetWordGap(c.wordGap);
    funnel.SetSplitWords(c.splitWords);
    Add(funnel, {.text = "Hel"});
    Add(funnel, {.text = "lo", .x = 115 + c.gap, .y = 500 + c.dy});
    EXPECT_EQ(Texts(funnel), c.texts);
    EXPECT_EQ(funnel.Blocks()[0].DXoffsets, c.offsets);
  }
}

TEST(TextFunnelAddText, JoinedBlockEndsWhereTheLastRunEnds) {
  TPDFTextFunnel funnel;
  Add(funnel, {.text = "Hel"});
  Add(funnel, {.text = "lo", .x = 118, .y = 501});
  const TPDFTextFunnelBlock& block = funnel.Blocks()[0];
  // First corner and upper left stay with the first run, the right-hand corners move.
  EXPECT_EQ(block.P1.X, 100);
  EXPECT_EQ(block.P1.Y, 500);
  EXPECT_EQ(block.P4.X, 100);
  EXPECT_EQ(block.P4.Y, 510);
  EXPECT_EQ(block.P2.X, 128);
  EXPECT_EQ(block.P2.Y, 501);
  EXPECT_EQ(block.P3.X, 128);
  EXPECT_EQ(block.P3.Y, 511);
}

// Both passes take the first block that qualifies, in creation order, not the nearest.
TEST(TextFunnelAddText, TakesTheFirstQualifyingBlockNotTheNearest) {
  TPDFTextFunnel funnel;
  Add(funnel, {.text = "ab"});  // ends at 110
  funnel.SetNextMatch(false);
  Add(funnel, {.text = "c", .x = 107.5});  // ends at 112.5
  Add(funnel, {.text = "d", .x = 114});    // 4 after the first, 1.5 after the second
  EXPECT_EQ(Texts(funnel), (Strings{"ab d", "c"}));
}

TEST(TextFunnelAddText, SpecialMatchExaminesOnlyTheNewestBlock) {
  for (bool newestOnly : {false, true}) {
    SCOPED_TRACE(newestOnly);
    TPDFTextFunnel funnel;
    funnel.SetSpecialMatch(newestOnly);
    Add(funnel, {.text = "ab"});
    Add(funnel, {.text = "xy", .y = 400});
    Add(funnel, {.text = "cd", .x = 110});
    EXPECT_EQ(Texts(funnel), newestOnly ? (Strings{"ab", "xy", "cd"}) : (Strings{"abcd", "xy"}));
  }
}

// Blocks are looked for where their ends are now, by the height of the run: a block
// that grew is found at its new end and no longer at its old one, a large font reaches
// further than 2 points, and a continuation anywhere beats a next word in an older block.
struct WhereCase {
  const char* name;
  std::vector<TestRun> runs;
  Strings texts;
};

TEST(TextFunnelAddText, FindsBlocksWhereTheirEndsAre) {
  const WhereCase cases[] = {
      {"end moved up by a next word",
       {{.text = "ab"}, {.text = "cd", .x = 113, .y = 501.5}, {.text = "ef", .x = 126, .y = 503}},
       {"ab cd ef"}},
      {"old end no longer counts",
       {{.text = "ab"}, {.text = "cd", .x = 113, .y = 501.5}, {.text = "xy", .x = 110}},
       {"ab cd", "xy"}},
      {"large font continues 3 points higher",
       {{.text = "ab", .size = 40}, {.text = "cd", .x = 110, .y = 503, .size = 40}},
       {"abcd"}},
      {"small font does not",
       {{.text = "ab"}, {.text = "cd", .x = 110, .y = 503}},
       {"ab", "cd"}},
      {"continuation in a newer block wins over a next word in an older one",
       {{.text = "ab", .y = 501}, {.text = "cdefg", .x = 86.5}, {.text = "hi", .x = 111.5}},
       {"ab", "cdefghi"}},
      {"of two next words the older block wins",
       {{.text = "ab", .y = 501}, {.text = "cd", .x = 100, .y = 499}, {.text = "ef", .x = 112}},
       {"ab ef", "cd"}},
      {"one block per row, each found on its own row",
       {{.text = "a", .y = 520}, {.text = "b", .y = 500}, {.text = "c", .y = 480},
        {.text = "d", .x = 105, .y = 500}, {.text = "e", .x = 105, .y = 480},
        {.text = "f", .x = 105, .y = 520}},
       {"af", "bd", "ce"}},
  };
  for (const WhereCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFTextFunnel funnel;
    for (const TestRun& run : c.runs) Add(funnel, run);
    EXPECT_EQ(Texts(funnel), c.texts);
  }
}

// A run is weighed against the blocks near its own baseline, not against every block of
// the page: rows of runs too far apart to join cost a bounded number of looks each.
TEST(TextFunnelAddText, SearchLooksOnlyNearTheRunsBaseline) {
  TPDFTextFunnel funnel;
  const int rows = 100, perRow = 20;
  for (int row = 0; row < rows; ++row)
    for (int k = 0; k < perRow; ++k)
      Add(funnel, {.text = "x", .x = 20.0 * k, .y = 800 - 20.0 * row});
  ASSERT_EQ(funnel.Blocks().size(), static_cast<size_t>(rows * perRow));
  EXPECT_LE(funnel.BlocksExamined(), static_cast<uint64_t>(rows * perRow * perRow));
}

// Runs of one baseline, or of lines a hair apart, that never join: each later run finds
// its place among the blocks by a search, so the candidates compared per run grow with
// the logarithm of the blocks, wherever the blocks stand and whatever their keys. The
// runs are single characters, mostly of a 1-point font (an advance of 0.556), or short
// amounts, as pages written to break a reader show them. Four times the runs may cost
// at most 6 times the comparisons: a search logarithmic in the blocks makes that
// 4 x log 8000 / log 2000, about 4.7; one that looks at a share of all the blocks, 16.
struct BaselineShape {
  const char* name;
  bool splitWords;
  double wordGap;
  TestRun (*run)(int k, int runs);
  // Characters drawn first on a baseline of their own, 3 points apart, where the shape's
  // runs would not crowd one baseline enough to send the searches through the trees.
  int crowd = 0;
};

TEST(TextFunnelAddText, CandidatesComparedGrowWithTheLogarithmOfTheBlocks) {
  const BaselineShape shapes[] = {
      {"runs 3 points apart", false, 0.2,
       [](int k, int) { return TestRun{.text = "a", .x = 10 + 3.0 * k, .y = 700, .size = 1, .advance = 0.556}; }},
      {"the same character at one point", false, 0.2,
       [](int, int) { return TestRun{.text = "a", .x = 100, .y = 100, .size = 1, .advance = 0.556}; }},
      {"each run under another horizontal scaling", false, 0.2,
       [](int k, int) {
         return TestRun{.text = "a", .x = 0, .y = 0, .size = 1, .advance = 0.556,
                        .mat = {(51 + k) / 100.0, 0, 0, 1, 10, 700}};
       }},
      {"3 points apart, drawn out of order", false, 0.2,
       [](int k, int runs) {
         return TestRun{.text = "a", .x = 10 + 3.0 * ((k * 7919L) % runs), .y = 700, .size = 1, .advance = 0.556};
       }},
      // Every block qualifies as the next word, and the first one must be found.
      {"words at one point", true, 0.7,
       [](int, int) { return TestRun{.text = "a", .x = 100, .y = 100, .size = 1, .advance = 0.556}; }},
      {"words at one point in colours taking turns", true, 0.7,
       [](int k, int) {
         const TPDFTextColor colors[] = {kBlack, kRed, kBlue};
         return TestRun{.text = "a", .x = 100, .y = 100, .size = 1, .advance = 0.556, .color = colors[k % 3]};
       }},
      // Baselines a hair apart, in a 10-point font: a line of runs 10 points apart, 5
      // wide, drawn again and again across the page, each baseline moved by up to 0.001
      // point as rounding writes it ...
      {"baselines jittered by up to 0.001 point", false, 0.2,
       [](int k, int) {
         return TestRun{.text = "a", .x = 10 + 10.0 * (k % 59), .y = 700 + 1e-6 * ((k * 7919L) % 1001)};
       }},
      // ... or in columns 30 points apart, each run 0.0001 point above the one before.
      {"a staircase in 19 columns", false, 0.2,
       [](int k, int) { return TestRun{.text = "a", .x = 10 + 30.0 * (k % 19), .y = 700 + 0.0001 * k}; }},
      {"a staircase in 3 columns", false, 0.2,
       [](int k, int) { return TestRun{.text = "a", .x = 10 + 30.0 * (k % 3), .y = 700 + 0.0001 * k}; }},
      // A right-aligned column of amounts of 4 to 9 characters, one on each line, the
      // lines 0.05 point apart and drawn out of their order down the page (in order, each
      // would lie past every end before it), each amount ending up to 0.001 point off the
      // column's edge as rounding writes it: along the line the ends follow no order of
      // height, and only the bands of heights keep a search near the run's own line.
      {"a right-aligned column, lines 0.05 point apart out of order", false, 0.2,
       [](int k, int runs) {
         const int width = 4 + k % 6;
         const double end = 400 + 1e-6 * ((k * 7919L) % 1001);
         return TestRun{.text = std::string(width, 'a'), .x = end - 5.0 * width,
                        .y = 700 - 0.05 * ((k * 7919L) % runs)};
       },
       200},
  };
  for (const BaselineShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    uint64_t compared[2] = {};
    const int sizes[2] = {2000, 8000};
    for (int i = 0; i < 2; ++i) {
      TPDFTextFunnel funnel;
      funnel.SetSplitWords(shape.splitWords);
      funnel.SetWordGap(shape.wordGap);
      for (int k = 0; k < shape.crowd; ++k)
        Add(funnel, {.text = "a", .x = 10 + 3.0 * k, .y = 100, .size = 1, .advance = 0.556});
      const uint64_t before = funnel.CandidatesCompared();
      for (int k = 0; k < sizes[i]; ++k) Add(funnel, shape.run(k, sizes[i]));
      ASSERT_EQ(funnel.BlockCount(), shape.crowd + sizes[i]);  // no run joined another
      compared[i] = funnel.CandidatesCompared() - before;
    }
    EXPECT_LE(compared[1], 6 * compared[0]);
    EXPECT_LE(compared[1], static_cast<uint64_t>(sizes[1] * 4 * std::log2(sizes[1])));
  }
}

// The same rules decide on a baseline crowded with blocks that never joined (2,000 runs
// 3 points apart, further along the line, each made a block of its own), and each run
// after them still costs a search, not a look at every block.
struct CrowdedCase {
  const char* name;
  std::vector<TestRun> runs;
  Strings texts;
  size_t apart = 0;  // a run that is made a block of its own, where not 0
};

TEST(TextFunnelAddText, RulesHoldOnACrowdedBaseline) {
  const CrowdedCase cases[] = {
      {"touching", {{.text = "Hel"}, {.text = "lo", .x = 115}}, {"Hello"}},
      {"inside the block, far from its end", {{.text = "Hello"}, {.text = "Hello", .x = 100.25}}, {"HelloHello"}},
      {"next word a point higher", {{.text = "Hel"}, {.text = "lo", .x = 118, .y = 501}}, {"Hel lo"}},
      {"first qualifying, not the nearest",
       {{.text = "ab"}, {.text = "c", .x = 107.5}, {.text = "d", .x = 114}},
       {"ab d", "c"},
       1},
      {"continuation in a newer block wins over a next word in an older one",
       {{.text = "ab", .y = 501}, {.text = "cdefg", .x = 86.5}, {.text = "hi", .x = 111.5}},
       {"ab", "cdefghi"}},
      {"last character drawn again", {{.text = "Hello"}, {.text = "o", .x = 120}}, {"Hello", "o"}},
      {"another colour", {{.text = "Hel"}, {.text = "lo", .x = 115, .color = kRed}}, {"Hel", "lo"}},
  };
  const int crowd = 2000;
  for (const CrowdedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFTextFunnel funnel;
    for (int k = 0; k < crowd; ++k) {
      funnel.SetNextMatch(false);
      Add(funnel, {.text = "a", .x = 1000 + 3.0 * k, .y = 500, .size = 1, .advance = 0.556});
    }
    const uint64_t before = funnel.CandidatesCompared();
    for (size_t i = 0; i < c.runs.size(); ++i) {
      if (c.apart != 0 && i == c.apart) funnel.SetNextMatch(false);
      Add(funnel, c.runs[i]);
    }
    const Strings texts = Texts(funnel);
    EXPECT_EQ(Strings(texts.begin() + crowd, texts.end()), c.texts);
    EXPECT_LE(funnel.CandidatesCompared() - before, c.runs.size() * 8 * std::log2(crowd));
  }
}

// Blocks that all end at one point, more than a run weighs one by one: a run that every
// one of them takes, as its continuation or as its next word, joins the first.
TEST(TextFunnelAddText, RunThatEveryBlockTakesJoinsTheFirstPastTheSwitch) {
  const CrowdedCase cases[] = {
      {"continuation", {{.text = "cd", .x = 110}}, {"abcd", "ab"}},
      {"next word", {{.text = "cd", .x = 113}}, {"ab cd", "ab"}},
  };
  for (const CrowdedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFTextFunnel funnel;
    for (int k = 0; k < 200; ++k) {
      funnel.SetNextMatch(false);
      Add(funnel, {.text = "ab"});
    }
    Add(funnel, c.runs[0]);
    const Strings texts = Texts(funnel);
    ASSERT_EQ(texts.size(), 200u);
    EXPECT_EQ(Strings(texts.begin(), texts.begin() + 2), c.texts);
  }
}

// A block whose end a run moves out of its place in the trees leaves an entry with two
// subtrees there, which takes over the block after it; a later run that every block
// still below that entry takes joins the first of those, not the block that moved.
// Blocks of another font crowd the baseline, so that the blocks below go by the trees,
// made in an order that puts "mm" over "ll" and "pp", "pp" over "ss" and "rr": taking
// "ss" out from below "pp" leaves "pp" as it was.
TEST(TextFunnelAddText, BlockMovedOutOfAnEntryWithTwoSubtreesIsNotFoundThere) {
  TPDFTextFunnel funnel;
  constexpr int kCrowd = 150;
  for (int k = 0; k < kCrowd; ++k) {
    funnel.SetNextMatch(false);
    Add(funnel, {.text = "a", .x = -10000.0 + 3 * k, .y = 501, .size = 1, .advance = 0.5, .font = "F2"});
  }
  const std::pair<const char*, double> blocks[] = {{"tt", 990}, {"mm", 90}, {"uu", 1990}, {"rr", 100},
                                                   {"ll", 85},  {"vv", 2990}, {"ss", 95},  {"pp", 95}};
  for (const auto& [text, x] : blocks) {
    funnel.SetNextMatch(false);
    Add(funnel, {.text = text, .x = x, .y = 501});
  }
  // The next word of "mm" (the first of the blocks it reaches), 1.5 points up, above
  // every other end.
  Add(funnel, {.text = "c", .x = 101, .y = 502.5, .advance = 50});
  // A continuation of "ll", "ss", "pp" and "rr" (a tenth of 100 points reaches them all),
  // far from where "mm" ends now.
  Add(funnel, {.text = "z", .x = 102, .y = 501, .size = 100, .advance = 10});
  const Strings texts = Texts(funnel);
  EXPECT_EQ(Strings(texts.begin() + kCrowd, texts.end()),
            (Strings{"tt", "mm c", "uu", "rrz", "ll", "vv", "ss", "pp"}));
}

// Past the switch to the trees, words that follow each other up or down the page, each
// 1.5 points above or below the one before, make one block, whose end is found
// however far it went from the crowd's baseline.
TEST(TextFunnelAddText, WordsClimbingFromACrowdedBaselineJoinPastTheSwitch) {
  for (const double step : {1.5, -1.5}) {
    SCOPED_TRACE(step);
    TPDFTextFunnel funnel;
    // Ends of the crowd on either side of the words' ends along the line.
    for (int k = 0; k < 200; ++k) Add(funnel, {.text = "a", .x = step * (100000.0 + 3 * k), .size = 1, .advance = 0.5});
    for (int k = 0; k < 20; ++k) Add(funnel, {.text = "w", .x = 1000.0 + 6 * k, .y = 500 + step * k});
    std::string words = "w";
    for (int k = 1; k < 20; ++k) words += " w";
    EXPECT_EQ(Texts(funnel).back(), words);
  }
}

// Past the switch to the trees, runs that join move blocks' ends past their
// neighbours' ends, up or down and back inside their blocks: the blocks come out as they
// do where each stretch is read on a page of its own, whose few blocks are weighed one
// by one. The stretches lie too far apart for a run of one to reach a block of another
// (1,000 points along the line for each point of font size, or 10 points across it), so
// only the way the blocks are found differs: a stretch holds 40 first blocks and at most
// 100 with those its runs make, the crowded page 160 on one baseline, or a crowd of
// blocks far along a baseline that stretches lie beside.
struct StretchLayout {
  const char* name;
  std::vector<TPDFDoublePoint> stretches;  // where each one's first blocks start
  int crowd;           // blocks at 500 high, far to the left, that never join
  double crowdJitter;  // their heights spread up to this far
  double size;         // of the stretches' font, their advances and steps along the line
  double rise;         // of the runs that leave the baseline, at most
};

TEST(TextFunnelAddText, CrowdedBaselineJoinsAsAPageOfFewBlocks) {
  const StretchLayout layouts[] = {
      {"along one baseline", {{0, 500}, {1000, 500}, {2000, 500}, {3000, 500}}, 0, 0, 1, 1},
      {"10 points above and below a crowded baseline",
       {{0, 510}, {0, 490}, {1000, 500}, {1000, 520}}, 200, 0, 1, 1},
      // Ends a hair apart in height, crowding one band or two.
      {"on baselines a hair apart beside a crowd of them",
       {{0, 500}, {1000, 500.0005}, {2000, 499.9995}, {3000, 501.9999}}, 200, 0.001, 1, 1},
      {"rising a hair from run to run", {{0, 500}, {1000, 501.998}, {2000, 499}}, 200, 0, 1, 0.0001},
      // A tenth of 40 points reaches 3 points up or down, across bands of heights.
      {"in a 40-point font", {{0, 500}, {40000, 501}, {80000, 499.5}}, 200, 0.001, 40, 3},
  };
  constexpr int kFirst = 40, kRuns = 60;
  for (const StretchLayout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const size_t count = layout.stretches.size();
    const double size = layout.size;
    const auto first = [&](size_t s, int k) {
      const TPDFDoublePoint at = layout.stretches[s];
      return TestRun{.text = "a", .x = at.X + 2 * size * k, .y = at.Y, .size = size, .advance = 0.5 * size};
    };
    // Runs of 1 to 6 characters starting on the half steps of the stretch, mostly on
    // its baseline, some up to the rise or half of it off it, some in another colour.
    // Where the rise is a hair, each run leaves the baseline a hair further.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    std::vector<std::vector<TestRun>> runs(count);
    for (int r = 0; r < kRuns; ++r)
      for (size_t s = 0; s < count; ++s) {
        const double dy[] = {0, 0, 0, 1, -1, 0.5};
        const double off = layout.rise * (layout.rise < 0.01 ? r : dy[next(6)]);
        runs[s].push_back({.text = std::string(1 + next(6), static_cast<char>('b' + r % 24)),
                           .x = layout.stretches[s].X + 0.5 * size * next(4 * kFirst + 8),
                           .y = layout.stretches[s].Y + off,
                           .size = size,
                           .advance = 0.5 * size,
                           .color = next(5) == 0 ? kRed : kBlack});
      }
    TPDFTextFunnel crowded;
    for (int k = 0; k < layout.crowd; ++k)
      Add(crowded, {.text = "a",
                    .x = -100000.0 + 3 * k,
                    .y = 500 + layout.crowdJitter * ((k * 7919) % 1001) / 1000,
                    .size = 1,
                    .advance = 0.5});
    for (size_t s = 0; s < count; ++s)
      for (int k = 0; k < kFirst; ++k) Add(crowded, first(s, k));
    for (int r = 0; r < kRuns; ++r)
      for (size_t s = 0; s < count; ++s) Add(crowded, runs[s][r]);
    for (size_t s = 0; s < count; ++s) {
      SCOPED_TRACE(s);
      TPDFTextFunnel alone;
      for (int k = 0; k < kFirst; ++k) Add(alone, first(s, k));
      for (const TestRun& run : runs[s]) Add(alone, run);
      Strings texts;
      const TPDFDoublePoint at = layout.stretches[s];
      for (const TPDFTextFunnelBlock& block : crowded.Blocks())
        if (std::fabs(block.P1.X - at.X) < 500 * size && std::fabs(block.P1.Y - at.Y) < 5)
          texts.push_back(Narrow(block.Text));
      EXPECT_EQ(texts, Texts(alone));
    }
  }
}

// Pages of random runs, read once as they are and once after 200 blocks that no run can
// join (another colour, or another font where colours do not count) crowd their
// baseline, which sends every later search through the trees: runs of several sizes on
// heights a hair or a few points apart, now and then climbing, under other matrices,
// some at an infinite or NaN place or size, with the options that change which keys and
// distances count. The blocks come out the same, to the bit.
TEST(TextFunnelAddText, RandomPagesJoinAlikeThroughTheTrees) {
  uint32_t seed = 1;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const auto describe = [](const TPDFTextFunnelBlock& Block) {
    std::string s = Narrow(Block.Text);
    char number[40];
    for (const double v : Block.DXoffsets) {
      std::snprintf(number, sizeof number, " %a", v);
      s += number;
    }
    std::snprintf(number, sizeof number, " %a %a", Block.P2.X, Block.P2.Y);
    return s + number;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double odd[] = {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e300, -0.0};
  const double sizes[] = {1, 1, 4, 10, 10, 40};
  const double dys[] = {0, 0, 0, 0.0001, -0.0001, 0.5, -0.5, 1, -1, 1.5, -1.5, 1.99, -1.99, 2, -2, 3, -3, 0.999999, 4.5};
  const TPDFXForm mats[] = {{}, {}, {}, {1, 0, 0, 1, 0.5, -0.25}, {2, 0, 0, 2, 0, 0}, {0, 1, -1, 0, 560, -100},
                            {1, 0.01, 0, 1, 0, 0}};
  const TPDFTextColor green{"#00FF00", {0, 1, 0}};
  for (int page = 0; page < 250; ++page) {
    SCOPED_TRACE(page);
    const double base = 500 + (next(3) == 0 ? 0 : next(2) ? 1.9999 : 0.0003 * next(10));
    const double wordGap = next(2) != 0 ? 0.2 : 0.7;
    const bool splitWords = next(4) == 0, ignoreColor = next(4) == 0;
    const bool ignoreFont = !ignoreColor && next(4) == 0, ignoreBlocks = next(4) == 0;
    TPDFTextFunnel plain, crowded;
    for (TPDFTextFunnel* funnel : {&plain, &crowded}) {
      funnel->SetWordGap(wordGap);
      funnel->SetSplitWords(splitWords);
      funnel->SetIgnoreColor(ignoreColor);
      funnel->SetIgnoreFont(ignoreFont);
      funnel->SetIgnoreBlocks(ignoreBlocks);
    }
    for (int k = 0; k < 200; ++k) {
      crowded.SetNextMatch(false);
      Add(crowded, {.text = "q", .x = 30, .y = base + 0.00001 * k, .font = ignoreColor ? "FQ" : "F1", .color = green});
    }
    double climb = 0;
    for (int k = 20 + next(100); k > 0; --k) {
      const double size = sizes[next(6)];
      if (next(8) == 0) climb += dys[next(19)];
      TestRun run{.text = std::string(1 + next(4), static_cast<char>('a' + k % 26)),
                  .x = 0.25 * next(240),
                  .y = base + climb + dys[next(19)],
                  .size = size,
                  .advance = next(3) != 0 ? 0.5 * size : 0.125 * next(20),
                  .font = next(10) == 0 ? "F2" : "F1",
                  .color = next(6) == 0 ? kRed : kBlack,
                  .mat = mats[next(7)]};
      if (next(40) == 0) run.x = odd[next(5)];
      if (next(40) == 0) run.y = odd[next(5)];
      if (next(40) == 0) run.size = odd[next(5)];
      const bool apart = next(6) == 0;
      for (TPDFTextFunnel* funnel : {&plain, &crowded}) {
        if (apart) funnel->SetNextMatch(false);
        Add(*funnel, run);
      }
    }
    Strings expected, found;
    for (const TPDFTextFunnelBlock& block : plain.Blocks()) expected.push_back(describe(block));
    for (const TPDFTextFunnelBlock& block : crowded.Blocks())
      if (block.Color != green.HexColor) found.push_back(describe(block));
    ASSERT_EQ(found, expected);
  }
}

TEST(TextFunnelAddText, NextMatchFalseStartsANewBlockUntilARunIsKept) {
  TPDFTextFunnel funnel;
  Add(funnel, {.text = "ab"});
  funnel.SetNextMatch(false);
  Add(funnel, {.text = ""});  // dropped: the flag stays
  Add(funnel, {.text = "cd", .x = 110});
  Add(funnel, {.text = "ef", .x = 120});  // the kept run set it back
  EXPECT_EQ(Texts(funnel), (Strings{"ab", "cdef"}));
}

// ---- The same text drawn again ----

struct DuplicateCase {
  const char* name;
  TestRun again;
  Strings plain;       // no overlap test
  Strings overlaps;    // IgnoreOverlaps
  Strings duplicates;  // IgnoreOverlaps with IgnoreDuplicates
};

TEST(TextFunnelAddText, RunsDrawnOverABlock) {
  const DuplicateCase cases[] = {
      {"same place", {.text = "Hello"}, {"Hello", "Hello"}, {"Hello"}, {"Hello"}},
      // Starts inside the block on its baseline: a continuation that reaches past its end.
      {"a quarter point right", {.text = "Hello", .x = 100.25}, {"HelloHello"}, {"Hello"},
       {"Hello"}},
      // Ends where the block ends: drawn over it, kept apart.
      {"last character again", {.text = "o", .x = 120}, {"Hello", "o"}, {"Hello"},
       {"Hello", "o"}},
      {"inside on the first baseline", {.text = "ll", .x = 110}, {"Hello", "ll"}, {"Hello"},
       {"Hello", "ll"}},
      // Starting at the block's start is not inside it: too far from its end to continue.
      {"same start, longer", {.text = "Hello!"}, {"Hello", "Hello!"}, {"Hello"},
       {"Hello", "Hello!"}},
      {"centre outside", {.text = "Hello", .y = 511}, {"Hello", "Hello"}, {"Hello", "Hello"},
       {"Hello", "Hello"}},
      {"spaces only", {.text = "  ", .x = 125}, {"Hello  "}, {"Hello"}, {"Hello"}},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int mode = 0; mode < 3; ++mode) {
      SCOPED_TRACE(mode);
      TPDFTextFunnel funnel;
      funnel.SetIgnoreOverlaps(mode > 0);
      funnel.SetIgnoreDuplicates(mode > 1);
      Add(funnel, {.text = "Hello"});
      Add(funnel, c.again);
      EXPECT_EQ(Texts(funnel), mode == 0 ? c.plain : mode == 1 ? c.overlaps : c.duplicates);
    }
  }
}

// A continuation off the baseline that reaches the block's upper right corner is drawn
// over the block's end.
TEST(TextFunnelAddText, RunEndingAtTheUpperRightCornerIsKeptApart) {
  TPDFTextFunnel funnel;
  Add(funnel, {.text = "Hello"});  // upper right (125, 510)
  funnel.AddText({}, u"o", kBlack, "F1", 10, 124.5, 500.5, 0.5, 9.5, {124.5});
  EXPECT_EQ(Texts(funnel), (Strings{"Hello", "o"}));
}

TEST(TextFunnelAddText, DuplicatesAreLookedForInEveryBlock) {
  TPDFTextFunnel funnel;
  funnel.SetIgnoreOverlaps(true);
  funnel.SetIgnoreDuplicates(true);
  Add(funnel, {.text = "Hello"});
  funnel.SetNextMatch(false);
  Add(funnel, {.text = "o", .x = 120, .y = 502});  // kept: its text differs
  Add(funnel, {.text = "o", .x = 120, .y = 502});  // inside both; equals the second
  EXPECT_EQ(Texts(funnel), (Strings{"Hello", "o"}));
}

// ---- Rotated runs ----

struct RotationCase {
  const char* name;
  TPDFXForm mat;
  bool kept;
};

TEST(TextFunnelAddText, IgnoreRotatedDropsShearedAndTurnedRuns) {
  const RotationCase cases[] = {
      {"upright", {1, 0, 0, 1, 0, 0}, true},
      {"quarter turn left", {0, 1, -1, 0, 600, 0}, true},
      {"quarter turn right", {0, -1, 1, 0, 0, 800}, false},
      {"shear", {1, 0, 0.2, 1, 0, 0}, false},
      {"slight shear", {1, 0, 0.004, 1, 0, 0}, true},
      {"shear at the limit", {1, 0, 0.005, 1, 0, 0}, false},
      {"mirrored", {1, 0, 0, -1, 0, 800}, true},
      {"slightly rotated", {1, 0.01, 0, 1, 0, 0}, true},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool ignore : {false, true}) {
      TPDFTextFunnel funnel;
      funnel.SetIgnoreRotated(ignore);
      Add(funnel, {.text = "ab", .mat = c.mat});
      EXPECT_EQ(funnel.Blocks().size(), !ignore || c.kept ? 1u : 0u) << ignore;
    }
  }
}

// A slightly rotated run sees the blocks' right tenth as outside in the overlap test.
TEST(TextFunnelAddText, SlightlyRotatedRunsOverlapLessOfABlock) {
  const TPDFXForm tilt{1, 0.01, 0, 1, 0, 0};
  for (bool ignoreRotated : {false, true}) {
    SCOPED_TRACE(ignoreRotated);
    TPDFTextFunnel funnel;
    funnel.SetIgnoreOverlaps(true);
    funnel.SetIgnoreRotated(ignoreRotated);
    Add(funnel, {.text = "Hello", .mat = tilt});  // x 100 .. 125
    Add(funnel, {.text = "o", .x = 121, .mat = tilt});  // centre x 123.5
    EXPECT_EQ(Texts(funnel), ignoreRotated ? (Strings{"Hello o"}) : (Strings{"Hello"}));
  }
}

// Under a quarter turn the characters' x offsets are meaningless; the block records the
// first run's y for each character, and a continuation its start y followed by its x.
TEST(TextFunnelAddText, QuarterTurnedOffsets) {
  const TPDFXForm turn{0, 1, -1, 0, 600, 0};  // (x, y) -> (600 - y, x)
  TPDFTextFunnel funnel;
  Add(funnel, {.text = "ab", .y = 0, .mat = turn});
  EXPECT_EQ(funnel.Blocks()[0].DXoffsets, (Doubles{100, 100}));
  Add(funnel, {.text = "cd", .x = 110, .y = 0, .mat = turn});
  ASSERT_EQ(Texts(funnel), (Strings{"abcd"}));
  EXPECT_EQ(funnel.Blocks()[0].DXoffsets, (Doubles{100, 100, 110, 600}));
}

// ---- Colour, font and matrix changes ----

struct ChangeCase {
  const char* name;
  TestRun second;  // follows "ab" at x 110
  size_t blocks;
  size_t blocksIgnoring;  // with the matching Ignore option
};

TEST(TextFunnelAddText, ColourFontAndMatrixChangesStartANewBlock) {
  const ChangeCase cases[] = {
      {"colour", {.text = "cd", .x = 110, .color = kRed}, 2, 1},
      {"same key, other components",
       {.text = "cd", .x = 110, .color = {"#000000", {0.001, 0, 0}}}, 1, 1},
      {"font", {.text = "cd", .x = 110, .font = "F2"}, 2, 1},
      {"font name case", {.text = "cd", .x = 110, .font = "f1"}, 2, 1},
      {"matrix", {.text = "cd", .x = 55, .y = 250, .mat = {2, 0, 0, 2, 0, 0}}, 2, 1},
      // Only the linear part is the key: a translation alone keeps the block.
      {"translation", {.text = "cd", .x = 10, .y = 400, .mat = {1, 0, 0, 1, 100, 100}}, 1, 1},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool ignore : {false, true}) {
      TPDFTextFunnel funnel;
      funnel.SetIgnoreColor(ignore);
      funnel.SetIgnoreFont(ignore);
      funnel.SetIgnoreBlocks(ignore);
      Add(funnel, {.text = "ab"});
      Add(funnel, c.second);
      EXPECT_EQ(funnel.Blocks().size(), ignore ? c.blocksIgnoring : c.blocks) << ignore;
      // A block keeps the keys of its first run.
      EXPECT_EQ(funnel.Blocks()[0].Color, "#000000");
      EXPECT_EQ(funnel.Blocks()[0].FontName, "F1");
      EXPECT_EQ(funnel.Blocks()[0].MatDump, "1001");
    }
  }
}

TEST(TextFunnelAddText, MatrixKeyHoldsTheLinearPartWithFourDecimals) {
  TPDFTextFunnel funnel;
  Add(funnel, {.text = "a", .mat = {0.5, -0.25, 0.00004, 12, 7, 9}});
  EXPECT_EQ(funnel.Blocks()[0].MatDump, "0.5-0.25012");
}

// ---- Trimming and dropping ----

TEST(TextFunnelAddText, TrimWhitespaceCutsTheRunToItsCharacters) {
  TPDFTextFunnel funnel;
  funnel.SetTrimWhitespace(true);
  Add(funnel, {.text = "  ab "});  // offsets 100, 105, ..., width 25
  Add(funnel, {.text = "   ", .x = 300});
  ASSERT_EQ(Texts(funnel), (Strings{"ab"}));
  const TPDFTextFunnelBlock& block = funnel.Blocks()[0];
  EXPECT_EQ(block.P1.X, 110);
  EXPECT_EQ(block.P2.X, 120);
  EXPECT_EQ(block.DXoffsets, (Doubles{110, 115}));
}

TEST(TextFunnelAddText, DropsEmptyAndUnderscoreRuns) {
  struct Case {
    const char* name;
    std::u16string text;
    bool removeUnderscores;
    Strings texts;
  };
  const Case cases[] = {
      {"empty", u"", false, {}},
      {"only U+0000", std::u16string(2, u'\0'), false, {}},
      {"U+0000 removed", std::u16string(u"a\0b", 3), false, {"ab"}},
      {"underscores kept", u"___", false, {"___"}},
      {"underscores dropped", u"___", true, {}},
      {"underscores with text", u"__a", true, {"__a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFTextFunnel funnel;
    funnel.SetRemoveUnderscoreLines(c.removeUnderscores);
    funnel.AddText({}, c.text, kBlack, "F1", 10, 100, 500, 15, 10, {100, 105, 110});
    EXPECT_EQ(Texts(funnel), c.texts);
  }
}

// Offsets are taken by position, so a removed U+0000 shifts the text against them.
TEST(TextFunnelAddText, OffsetsAreTakenByPositionAfterRemovingZeros) {
  TPDFTextFunnel funnel;
  funnel.AddText({}, std::u16string(u"a\0b", 3), kBlack, "F1", 10, 100, 500, 15, 10,
                 {100, 105, 110});
  EXPECT_EQ(funnel.Blocks()[0].DXoffsets, (Doubles{100, 105}));
}

TEST(TextFunnelAddText, TooFewOffsetsRepeatTheLastOne) {
  TPDFTextFunnel funnel;
  funnel.AddText({}, u"abc", kBlack, "F1", 10, 100, 500, 15, 10, {100, 105});
  funnel.AddText({}, u"de", kBlack, "F1", 10, 100, 400, 10, 10, {});
  EXPECT_EQ(funnel.Blocks()[0].DXoffsets, (Doubles{100, 105, 105}));
  EXPECT_EQ(funnel.Blocks()[1].DXoffsets, (Doubles{100, 100}));
}

// ---- The area ----

struct AreaCase {
  const char* name;
  double x;
  double y;
  bool trim;
  std::string kept;  // empty: dropped
};

TEST(TextFunnelAddText, AreaDropsOrTrimsRuns) {
  const AreaCase cases[] = {
      {"inside", 150, 680, false, "abcdef"},
      {"above", 150, 701, false, ""},
      {"below", 150, 649, false, ""},
      {"on the top edge", 150, 700, false, "abcdef"},
      {"on the bottom edge", 150, 650, false, "abcdef"},
      {"starts left of it", 90, 680, false, ""},
      {"starts on its left edge", 100, 680, false, "abcdef"},
      {"starts on its right edge", 300, 680, false, "abcdef"},
      {"starts right of it", 301, 680, false, ""},
      // Trimming keeps the characters that start strictly inside.
      {"trim inside", 150, 680, true, "abcdef"},
      {"trim left", 90, 680, true, "def"},
      {"trim right", 285, 680, true, "abc"},
      {"trim on the top edge", 150, 700, true, ""},
      {"trim on the bottom edge", 150, 650, true, ""},
      {"trim above", 150, 701, true, ""},
      {"trim outside", 300, 680, true, ""},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFTextFunnel funnel;
    funnel.SetArea(100, 700, 200, 50);
    funnel.SetTrimCharsOutsideArea(c.trim);
    Add(funnel, {.text = "abcdef", .x = c.x, .y = c.y});
    EXPECT_EQ(Texts(funnel), c.kept.empty() ? Strings{} : Strings{c.kept});
  }
}

TEST(TextFunnelAddText, TrimmedRunStartsAndEndsWithItsKeptCharacters) {
  TPDFTextFunnel funnel;
  funnel.SetArea(100, 700, 200, 50);
  funnel.SetTrimCharsOutsideArea(true);
  Add(funnel, {.text = "abcdef", .x = 90, .y = 680});  // starts 90 .. 115, ends at 120
  Add(funnel, {.text = "ghijkl", .x = 285, .y = 680});
  ASSERT_EQ(Texts(funnel), (Strings{"def", "ghi"}));
  EXPECT_EQ(funnel.Blocks()[0].P1.X, 105);
  EXPECT_EQ(funnel.Blocks()[0].P2.X, 120);  // the last character's own width kept
  EXPECT_EQ(funnel.Blocks()[0].DXoffsets, (Doubles{105, 110, 115}));
  EXPECT_EQ(funnel.Blocks()[1].P2.X, 300);  // cut at the next character's start
}

TEST(TextFunnelAddText, SetAreaStoresEdges) {
  TPDFTextFunnel funnel;
  EXPECT_FALSE(funnel.HasArea());
  funnel.SetArea(100, 700, 200, 50);
  EXPECT_TRUE(funnel.HasArea());
  EXPECT_EQ(funnel.AreaLeft(), 100);
  EXPECT_EQ(funnel.AreaTop(), 700);
  EXPECT_EQ(funnel.AreaRight(), 300);
  EXPECT_EQ(funnel.AreaBottom(), 650);
}

// ---- Life cycle ----

TEST(TextFunnel, DefaultsAfterCreate) {
  TPDFTextFunnel funnel;
  EXPECT_EQ(funnel.Origin(), 0);
  EXPECT_EQ(funnel.Scale(), 1.0);
  EXPECT_EQ(funnel.WordGap(), 0.7);
  EXPECT_EQ(funnel.HorzScaleFactor(), 5.0);
  EXPECT_EQ(funnel.VertScaleFactor(), 8.0);
  EXPECT_FALSE(funnel.SplitWords() || funnel.IgnoreFont() || funnel.IgnoreColor() ||
               funnel.IgnoreBlocks() || funnel.SortBlocks() || funnel.IgnoreOverlaps() ||
               funnel.IgnoreDuplicates() || funnel.IgnoreRotated() || funnel.TrimWhitespace() ||
               funnel.RemoveUnderscoreLines() || funnel.SpecialMatch() || funnel.NeedImages());
}

TEST(TextFunnel, ClearKeepsOptionsAndArea) {
  TPDFTextFunnel funnel;
  funnel.SetWordGap(0.2);
  funnel.SetArea(0, 800, 600, 800);
  Add(funnel, {.text = "ab"});
  funnel.UpdateSList();
  funnel.Clear();
  EXPECT_TRUE(funnel.Blocks().empty());
  EXPECT_TRUE(funnel.SList().empty());
  EXPECT_EQ(funnel.WordGap(), 0.2);
  EXPECT_TRUE(funnel.HasArea());
  EXPECT_EQ(funnel.GetTextList()->TextCount(), 0);
}

// ---- Integer fields and the text list ----

TEST(TextFunnelUpdateSList, RoundsHalfToEvenAndTopDown) {
  TPDFTextFunnel funnel;
  funnel.SetPageHeight(800);
  funnel.AddText({}, u"ab", kBlack, "F1", 11, 100.5, 500.5, 11, 11, {100.5, 106});
  funnel.UpdateSList();
  const TPDFTextFunnelBlock& b = funnel.Blocks()[0];
  EXPECT_EQ(b.Left, 100);    // 100.5
  EXPECT_EQ(b.Right, 112);   // 111.5
  EXPECT_EQ(b.Top, 288);     // 800 - 511.5
  EXPECT_EQ(b.Bottom, 300);  // 800 - 500.5 = 299.5
  EXPECT_EQ(b.Width, 12);
  EXPECT_EQ(b.Height, 12);
  EXPECT_EQ(b.HCentre, 106);
  EXPECT_EQ(b.VCentre, 294);
  EXPECT_EQ(b.LeftLine, -1);
  EXPECT_EQ(b.DownLine, -1);
  ASSERT_EQ(funnel.SList().size(), 1u);
  EXPECT_EQ(funnel.SList()[0], &funnel.Blocks()[0]);
}

TEST(TextFunnelUpdateSList, CentresOfOddSizesRoundHalfToEven) {
  TPDFTextFunnel funnel;
  funnel.AddText({}, u"a", kBlack, "F1", 5, 0, -5, 5, 5, {0});  // 0..5 wide, 5..0 top-down
  funnel.AddText({}, u"b", kBlack, "F1", 7, 10, -17, 7, 7, {10});
  funnel.UpdateSList();
  EXPECT_EQ(funnel.Blocks()[0].HCentre, 2);   // 2.5
  EXPECT_EQ(funnel.Blocks()[0].VCentre, 2);   // 0 + 2.5
  EXPECT_EQ(funnel.Blocks()[1].HCentre, 14);  // 10 + 3.5
  EXPECT_EQ(funnel.Blocks()[1].VCentre, 14);  // 10 + 3.5
}

// Coordinates come from the page's matrices: values beyond 32 bits saturate, NaN gives 0.
TEST(TextFunnelUpdateSList, OutOfRangeCoordinatesSaturate) {
  const double huge = 1e300;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TPDFTextFunnel funnel;
  funnel.AddText({}, u"a", kBlack, "F1", 10, -huge, -huge, 2 * huge, 2 * huge, {0});
  funnel.AddText({1, 0, 0, 1, nan, nan}, u"b", kBlack, "F1", 10, 0, 0, 5, 10, {0});
  funnel.UpdateSList();
  const TPDFTextFunnelBlock& wide = funnel.Blocks()[0];
  EXPECT_EQ(wide.Left, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(wide.Right, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(wide.Width, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(wide.Top, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(wide.Height, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(funnel.Blocks()[1].Left, 0);
  EXPECT_EQ(funnel.Blocks()[1].Top, 0);
}

TEST(TextFunnelGetTextList, ItemsCarryCornersTextKeysAndWidths) {
  TPDFTextFunnel funnel;
  funnel.SetScale(2);
  Add(funnel, {.text = "Hel", .color = kRed});
  Add(funnel, {.text = "lo", .x = 118, .y = 501, .color = kRed});  // "Hel lo"
  Add(funnel, {.text = "x", .x = 300, .y = 400, .size = 12, .advance = 7, .font = "F2"});
  const auto list = funnel.GetTextList();
  ASSERT_EQ(list->TextCount(), 2);
  EXPECT_EQ(list->TextString(1), u"Hel lo");
  const double bounds[] = {100, 500, 128, 501, 128, 511, 100, 510};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(list->TextBounds(1, k), bounds[k - 1]) << k;
  EXPECT_EQ(list->TextFontName(1), "F1");
  EXPECT_EQ(list->TextFontSize(1), 10);
  EXPECT_EQ(list->TextColorType(1), 3);
  EXPECT_EQ(list->TextColor(1, 1), 1);
  // Distances to the next start, the last to the right edge, all times the scale.
  const double widths[] = {10, 10, 10, 6, 10, 10};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(list->TextCharWidth(1, k), widths[k - 1]) << k;
  EXPECT_EQ(list->TextCharWidth(2, 1), 14);  // one character: its own advance
  EXPECT_EQ(list->TextFontName(2), "F2");
}

TEST(TextFunnelGetTextList, SortBlocksOrdersTopToBottomThenLeftToRight) {
  for (bool sort : {false, true}) {
    SCOPED_TRACE(sort);
    TPDFTextFunnel funnel;
    funnel.SetPageHeight(800);
    funnel.SetSortBlocks(sort);
    Add(funnel, {.text = "low", .x = 100, .y = 100});
    Add(funnel, {.text = "right", .x = 300, .y = 700});
    Add(funnel, {.text = "left", .x = 50, .y = 700});
    Add(funnel, {.text = "same", .x = 50, .y = 700});  // equal place: keeps its order
    const auto list = funnel.GetTextList();
    std::vector<std::string> texts;
    for (int i = 1; i <= list->TextCount(); ++i) texts.push_back(Narrow(list->TextString(i)));
    EXPECT_EQ(texts, sort ? (Strings{"left", "same", "right", "low"})
                          : (Strings{"low", "right", "left", "same"}));
  }
}

TEST(TextFunnelGetTextList, ListIsIndependentOfTheFunnel) {
  TPDFTextFunnel funnel;
  Add(funnel, {.text = "ab"});
  const auto list = funnel.GetTextList();
  funnel.Clear();
  Add(funnel, {.text = "zz"});
  EXPECT_EQ(list->TextString(1), u"ab");
  EXPECT_EQ(funnel.GetTextList()->TextString(1), u"zz");
}

TEST(TextFunnelSort, ComparatorsOrderByTheirKeys) {
  TPDFTextFunnelBlock a, b;
  a.Top = 10;
  a.Left = 50;
  b.Top = 20;
  b.Left = 40;
  EXPECT_EQ(TPDFTextFunnel::SortByTopThenLeft(&a, &b), -1);
  EXPECT_EQ(TPDFTextFunnel::SortByLeftThenTop(&a, &b), 1);
  b.Top = 10;
  EXPECT_EQ(TPDFTextFunnel::SortByTopThenLeft(&a, &b), 1);
  b.Left = 50;
  EXPECT_EQ(TPDFTextFunnel::SortByTopThenLeft(&a, &b), 0);
  EXPECT_EQ(TPDFTextFunnel::SortByLeftThenTop(&a, &b), 0);
}

}  // namespace
}  // namespace pdfengine
