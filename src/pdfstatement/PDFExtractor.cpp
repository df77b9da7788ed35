#include "pdfstatement/PDFExtractor.h"

#include <algorithm>

#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/MatchHelper.h"
#include "transactions/applog.h"
#include "transactions/utils_cmd.h"

namespace {

// A piece much larger or much smaller than the line, starting lower than the line's
// top, starts a line of its own.
constexpr double kLineHeightRatio = 1.5;
// The gap unit is this share of the height of the pieces, and never below kMinGap.
constexpr double kGapShare = 20.0 / 100.0;
constexpr int kMinGap = 3;

bool JoinsLine(const TTextElement& c, const TLine* L) {
  if (L == nullptr || c.Top > L->Middle) return false;
  const double lineHeight = L->Height();
  const bool muchSmaller = c.Height > 0 && lineHeight / c.Height > kLineHeightRatio;
  const bool muchLarger = c.Height / lineHeight > kLineHeightRatio;
  return !((muchSmaller || muchLarger) && c.Top > L->Top);
}

void BuildLines(TPage& page) {
  TLine* L = nullptr;
  int counter = 0;
  for (TTextElement* c : page.Chars) {
    if (!JoinsLine(*c, L)) {
      ++counter;
      L = page.Arena().NewLine();
      L->LineNumber = counter;
      page.Lines.push_back(L);
    }
    L->AddText(c);
    c->LineNumber = counter;
  }
}

int GapUnit(double height) { return std::max(RoundCoordinate(height * kGapShare), kMinGap); }

TTextElement* NewWord(TPage& page, const TTextElement& c) {
  TTextElement* w = page.Arena().NewElement(c.Value(), c.Top, c.Left, c.Height, c.Width);
  page.Texts.push_back(w);
  return w;
}

// Glues the pieces of one line into words: pieces closer than two gap units join without
// a blank, closer than four with one; numbers and dates never join anything.
void BuildWords(TPage& page, TLine& L) {
  SortTextElements(L.Texts, TextElementStrictLeftComparer());
  int g = GapUnit(L.Height());
  TTextElement* w = nullptr;
  int heightSum = 0;
  int pieces = 0;
  for (TTextElement* c : L.Texts) {
    c->SetValue(FixSpace(c->Value()));
    c->SetValue(rtl::ReplaceAll(rtl::ReplaceAll(c->Value(), u"\u2013", u"-"), u"\u2014", u"-"));
    if (w == nullptr) {
      w = NewWord(page, *c);
    } else {
      const int d = c->Left - w->Right();
      const bool texts = c->isText() && w->isText();
      if (d >= 0 && d < 2 * g && texts) {
        w->SetValue(w->Value() + c->Value());
        w->Width = c->Right() - w->Left + 1;
      } else if (d >= 0 && d < 4 * g && texts) {
        w->SetValue(rtl::Trim(w->Value()) + u" " + c->Value());
        w->Width = c->Right() - w->Left + 1;
      } else {
        w = NewWord(page, *c);
        heightSum = 0;
        pieces = 0;
      }
    }
    // The same word drawn twice at one place (fake bold) is kept once.
    const size_t count = page.Texts.size();
    if (count > 2) {
      const TTextElement* last = page.Texts[count - 1];
      TTextElement* previous = page.Texts[count - 2];
      if (last->Top == previous->Top && last->Left == previous->Left &&
          TMatchHelper::Match(last->Value(), previous->Value(), true)) {
        page.Texts.pop_back();
        w = previous;
      }
    }
    heightSum += c->Height;
    ++pieces;
    g = GapUnit(static_cast<double>(heightSum) / pieces);
  }
}

}  // namespace

void TPDFExtractor::Process(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
                            const TPDFVisualParseCallback& visualparsecallback) {
  applog::log(u"parse");
  Parse(fileName, pages, arena, visualparsecallback);
  applog::log(u"post parse");
  PostParse(pages, visualparsecallback);
}

void TPDFExtractor::Parse(const std::u16string&, TPageList&, TTextArena&,
                          const TPDFVisualParseCallback&) {
  applog::log(u"no PDFExtractor descendent defined");
}

void TPDFExtractor::PostParse(TPageList& pages, const TPDFVisualParseCallback&) {
  for (const auto& page : pages) {
    applog::log(u"final page:" + rtl::IntToStr(page->Number));
    SortTextElements(page->Chars, TextElementCharComparer());
    BuildLines(*page);
    for (TLine* L : page->Lines) BuildWords(*page, *L);
  }
}
