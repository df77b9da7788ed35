// The step every text source ends with: raw pieces into lines, lines into words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdfstatement/PDFExtractor.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"

namespace {

struct Piece {
  const char16_t* value;
  int top;
  int left;
  int height;
  int width;
};

struct Word {
  std::u16string value;
  int top;
  int left;
  int width;
  bool operator==(const Word&) const = default;
};

void PrintTo(const Word& w, std::ostream* os) {
  *os << "{" << rtl::ToUtf8(w.value) << " t" << w.top << " l" << w.left << " w" << w.width << "}";
}

class PostParseTest : public testing::Test {
 protected:
  void SetUp() override { TDateHelper::ResetState(); }
  void TearDown() override { TDateHelper::ResetState(); }

  TPage& Page(const std::vector<Piece>& pieces) {
    auto page = std::make_unique<TPage>(arena);
    page->Number = static_cast<int>(pages.size()) + 1;
    for (const Piece& p : pieces) {
      page->Chars.push_back(arena.NewElement(p.value, p.top, p.left, p.height, p.width));
    }
    return *pages.emplace_back(std::move(page));
  }

  std::vector<Word> Words(const TPage& page) {
    std::vector<Word> words;
    for (const TTextElement* e : page.Texts)
      words.push_back({e->Value(), e->Top, e->Left, e->Width});
    return words;
  }

  TTextArena arena;
  TPageList pages;
};

TEST_F(PostParseTest, GapsDecideHowPiecesJoin) {
  struct Case {
    int left_of_b;
    std::vector<Word> words;
  };
  // Height 40: the gap unit is 8; A ends at 129.
  const Case cases[] = {
      {140, {{u"AB", 0, 100, 70}}},                     // 11 < 16: glued
      {160, {{u"A B", 0, 100, 90}}},                    // 31 < 32: one blank
      {161, {{u"A", 0, 100, 30}, {u"B", 0, 161, 30}}},  // 32: a word of its own
      {170, {{u"A", 0, 100, 30}, {u"B", 0, 170, 30}}},
      {125, {{u"A", 0, 100, 30}, {u"B", 0, 125, 30}}},  // overlapping: no join
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left_of_b);
    pages.clear();
    TPage& page = Page({{u"A", 0, 100, 40, 30}, {u"B", 0, c.left_of_b, 40, 30}});
    TPDFExtractor::PostParse(pages, nullptr);
    EXPECT_EQ(Words(page), c.words);
    ASSERT_EQ(page.Lines.size(), 1u);
    EXPECT_EQ(page.Chars.size(), 2u);  // the pieces stay
  }
}

TEST_F(PostParseTest, NumbersAndDatesStayWordsOfTheirOwn) {
  TPage& page = Page({{u"12", 0, 100, 40, 20},
                      {u".50", 0, 122, 40, 30},
                      {u"04/01", 0, 155, 40, 50},
                      {u"Coffee", 0, 207, 40, 60}});
  TPDFExtractor::PostParse(pages, nullptr);
  EXPECT_EQ(Words(page), (std::vector<Word>{{u"12", 0, 100, 20},
                                            {u".50", 0, 122, 30},
                                            {u"04/01", 0, 155, 50},
                                            {u"Coffee", 0, 207, 60}}));
}

// Word processors write a date as several runs, and the dash between day and month may
// come as a thin box lower than the digits (a line of its own). Touching runs are one
// word when together, and only together, they read as a date.
TEST_F(PostParseTest, DatesWrittenInSeveralRunsBecomeOneWord) {
  struct Case {
    const char* label;
    std::vector<Piece> pieces;
    std::vector<std::u16string> words;
  };
  const std::vector<Case> cases = {
      {"day and suffix", {{u"5", 607, 202, 22, 14}, {u"th Mar", 607, 218, 23, 91}},
       {u"5th Mar"}},
      {"dash on a line of its own",
       {{u"02", 1516, 190, 26, 34}, {u"01", 1516, 239, 26, 33}, {u"DEPOSIT", 1516, 1213, 26, 131},
        {u"-", 1528, 227, 3, 10}},
       {u"02-01", u"DEPOSIT"}},
      {"day, month and year",
       {{u"1", 1327, 178, 32, 19}, {u"Jan", 1328, 214, 33, 63}, {u"19", 1327, 300, 33, 44},
        {u"-", 1345, 200, 4, 12}, {u"-", 1345, 282, 4, 12}},
       {u"1-Jan-19"}},
      {"the dash in the line", {{u"02", 100, 190, 26, 34}, {u"\u2013", 100, 227, 26, 10},
                                {u"01", 100, 239, 26, 33}},
       {u"02-01"}},
      // Runs that make no date stay apart, as a number always does.
      {"an amount", {{u"12", 0, 100, 40, 20}, {u".50", 0, 122, 40, 30}}, {u"12", u".50"}},
      {"a date after a digit", {{u"1", 2291, 203, 22, 13}, {u"7th Feb", 2289, 219, 23, 99}},
       {u"1", u"7th Feb"}},
      {"too far apart", {{u"02", 1516, 190, 26, 34}, {u"01", 1516, 239, 26, 33}}, {u"02", u"01"}},
      {"a dash too far", {{u"02", 1516, 190, 26, 34}, {u"01", 1516, 260, 26, 33},
                          {u"-", 1528, 238, 3, 10}},
       {u"02", u"01", u"-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    pages.clear();
    TPage& page = Page(c.pieces);
    TPDFExtractor::PostParse(pages, nullptr);
    std::vector<std::u16string> words;
    for (const TTextElement* e : page.Texts) words.push_back(e->Value());
    EXPECT_EQ(words, c.words);
  }
  // The word reaches over all its runs.
  pages.clear();
  TPage& page = Page({{u"02", 1516, 190, 26, 34}, {u"01", 1516, 239, 26, 33}, {u"-", 1528, 227, 3, 10}});
  TPDFExtractor::PostParse(pages, nullptr);
  ASSERT_EQ(page.Texts.size(), 1u);
  EXPECT_EQ(page.Texts[0]->Left, 190);
  EXPECT_EQ(page.Texts[0]->Width, 82);
  EXPECT_TRUE(page.Texts[0]->isDate());
}

TEST_F(PostParseTest, PiecesOfAnotherSizeStartLines) {
  // The first line has height 20 and its middle at 110.
  struct Case {
    Piece second;
    size_t lines;
  };
  const Case cases[] = {
      {{u"small", 105, 300, 10, 40}, 2},  // much smaller, lower than the top
      {{u"small", 100, 300, 10, 40}, 1},  // same top
      {{u"same", 110, 300, 21, 40}, 1},   // at the middle
      {{u"same", 111, 300, 21, 40}, 2},   // below it
      {{u"large", 101, 300, 40, 40}, 2},  // much larger
      {{u"large", 100, 300, 40, 40}, 1},  // at the same top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.second.value) + " at " + std::to_string(c.second.top));
    pages.clear();
    TPage& page = Page({{u"first", 100, 100, 21, 40}, c.second});
    TPDFExtractor::PostParse(pages, nullptr);
    ASSERT_EQ(page.Lines.size(), c.lines);
    for (size_t i = 0; i < page.Lines.size(); ++i) EXPECT_EQ(page.Lines[i]->LineNumber, int(i) + 1);
    EXPECT_EQ(page.Chars[1]->LineNumber, static_cast<int>(c.lines));
  }
}

TEST_F(PostParseTest, ReadingOrderAndLines) {
  TPage& page = Page({{u"Balance", 200, 900, 30, 100},
                      {u"12.50", 100, 900, 30, 50},
                      {u"Date", 200, 100, 30, 60},
                      {u"04/01", 100, 100, 30, 60},
                      {u"Coffee", 101, 300, 30, 60},
                      {u"Shop", 101, 368, 30, 40}});
  TPDFExtractor::PostParse(pages, nullptr);
  EXPECT_EQ(Words(page), (std::vector<Word>{{u"04/01", 100, 100, 60},
                                            {u"CoffeeShop", 101, 300, 108},
                                            {u"12.50", 100, 900, 50},
                                            {u"Date", 200, 100, 60},
                                            {u"Balance", 200, 900, 100}}));
  ASSERT_EQ(page.Lines.size(), 2u);
  EXPECT_EQ(page.Lines[0]->Map(), u"DSSN");
  EXPECT_EQ(page.Lines[0]->DateText, page.Chars[0]);
}

TEST_F(PostParseTest, DuplicateWordsAreDroppedAfterTheFirstTwo) {
  TPage& page = Page({{u"Bold", 0, 100, 40, 60},
                      {u"Bold", 0, 100, 40, 60},
                      {u"Next", 100, 100, 40, 60},
                      {u"Deposit", 100, 300, 40, 100},
                      {u"Deposit", 100, 300, 40, 100},
                      {u"1,520.00", 100, 600, 40, 100},
                      {u"1,520.00", 100, 600, 40, 100}});
  TPDFExtractor::PostParse(pages, nullptr);
  // The first two words of a page are never compared; a number written with a comma is
  // a list of two keywords to the comparison and never meets itself.
  EXPECT_EQ(Words(page), (std::vector<Word>{{u"Bold", 0, 100, 60},
                                            {u"Bold", 0, 100, 60},
                                            {u"Next", 100, 100, 60},
                                            {u"Deposit", 100, 300, 100},
                                            {u"1,520.00", 100, 600, 100},
                                            {u"1,520.00", 100, 600, 100}}));
}

TEST_F(PostParseTest, DashesAndNoBreakSpaces) {
  TPage& page = Page(
      {{u"Payroll\u00a0\u2013\u00a0Copperleaf", 0, 100, 40, 300}, {u"\u2014", 0, 800, 40, 20}});
  TPDFExtractor::PostParse(pages, nullptr);
  EXPECT_EQ(Words(page),
            (std::vector<Word>{{u"Payroll - Copperleaf", 0, 100, 300}, {u"-", 0, 800, 20}}));
  EXPECT_EQ(page.Chars[0]->Value(), u"Payroll - Copperleaf");
}

TEST_F(PostParseTest, EmptyPagesAndTheBaseSource) {
  TPage& page = Page({});
  TPDFExtractor extractor;
  extractor.Process(u"/nonexistent.pdf", pages, arena, nullptr);
  EXPECT_EQ(pages.size(), 1u);  // the base source adds nothing
  EXPECT_TRUE(page.Lines.empty());
  EXPECT_TRUE(page.Texts.empty());
}

}  // namespace
