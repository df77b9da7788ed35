#include "pdfstatement/PDFExtractor.h"

#include <algorithm>

#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"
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
      L = page.PieceArena().NewLine();
      L->LineNumber = counter;
      page.Lines.push_back(L);
    }
    L->AddText(c);
    c->LineNumber = counter;
  }
}

int GapUnit(double height) { return std::max(RoundCoordinate(height * kGapShare), kMinGap); }

// A separator that may stand between the runs of a date ("02" "-" "01").
bool IsDateSeparator(const std::u16string& v) {
  return v == u"-" || v == u"/" || v == u"\u2013" || v == u"\u2014";
}

// b starts close enough after a to be glued to it without a blank.
bool Touching(const TTextElement& a, const TTextElement& b, int g) {
  const int d = b.Left - a.Right();
  return d >= 0 && d < 2 * g;
}

// Word processors write a date as several runs ("5" "th Mar", "02" "-" "01"), and the dash
// may come as a thin box lower than the digits, which makes it a line of its own. Runs
// that touch are glued when together, and only together, they read as a date: the last
// run alone is no date (a year or the rest of the day may complete a date, "1-Jan" "19").
// An amount in runs ("12" ".50") never reads as a date and stays apart.
class DateRuns {
 public:
  explicit DateRuns(TPage& page) : page_(page) {
    for (TTextElement* c : page.Chars)
      if (IsDateSeparator(c->Value())) separators_.push_back(c);
    SortTextElements(separators_, TextElementStrictLeftComparer());
    used_.assign(separators_.size(), false);
  }

  void Glue(TLine& L) {
    SortTextElements(L.Texts, TextElementStrictLeftComparer());
    const int g = GapUnit(L.Height());
    TTextElementList& texts = L.Texts;
    for (size_t k = 0; k + 1 < texts.size();) {
      TTextElement* a = texts[k];
      TTextElement* b = texts[k + 1];
      TTextElement* c = k + 2 < texts.size() ? texts[k + 2] : nullptr;
      if (Touching(*a, *b, g) && Joins(*a, nullptr, *b)) {
        Absorb(texts, k, a, nullptr, 1);
      } else if (c != nullptr && IsDateSeparator(b->Value()) && Touching(*a, *b, g) &&
                 Touching(*b, *c, g) && Joins(*a, b, *c)) {
        Absorb(texts, k, a, b, 2);
      } else if (const size_t s = StraySeparator(L, *a, *b, g); s < separators_.size()) {
        used_[s] = true;
        TTextElement* separator = separators_[s];
        Absorb(texts, k, a, separator, 1);
        TTextElementList& own = page_.Lines[static_cast<size_t>(separator->LineNumber - 1)]->Texts;
        own.erase(std::find(own.begin(), own.end(), separator));
      } else {
        ++k;
      }
    }
  }

 private:
  static std::u16string Separator(const TTextElement* s) {
    if (s == nullptr) return u"";
    return s->Value() == u"/" ? u"/" : u"-";
  }

  static bool Joins(const TTextElement& a, const TTextElement* s, const TTextElement& b) {
    if (IsDateSeparator(a.Value()) || (a.isText() && b.isText()) || b.isDate()) return false;
    return TTextElement::ClassifiesAsDate(a.Value() + Separator(s) + b.Value());
  }

  // a takes the separator and the run after it, which leaves the line (`count` pieces).
  static void Absorb(TTextElementList& texts, size_t k, TTextElement* a, const TTextElement* s,
                     size_t count) {
    const TTextElement* b = texts[k + count];
    a->SetValue(a->Value() + Separator(s) + b->Value());
    a->Width = b->Right() - a->Left + 1;
    texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                texts.begin() + static_cast<std::ptrdiff_t>(k + count) + 1);
  }

  // A separator of another line, within L's band, touching both a and b.
  size_t StraySeparator(const TLine& L, const TTextElement& a, const TTextElement& b, int g) const {
    if (b.Left <= a.Right() || (a.isText() && b.isText()) || b.isDate()) return separators_.size();
    const auto first = std::partition_point(
        separators_.begin(), separators_.end(),
        [&a](const TTextElement* s) { return s->Left <= a.Right(); });
    // Only separators that start within touch of a are looked at.
    for (auto it = first; it != separators_.end() && (*it)->Left < a.Right() + 2 * g; ++it) {
      const TTextElement* s = *it;
      const size_t index = static_cast<size_t>(it - separators_.begin());
      if (used_[index] || s->LineNumber == L.LineNumber || s->LineNumber < 1 ||
          s->LineNumber > static_cast<int>(page_.Lines.size()) || s->Top < L.Top ||
          s->Bottom() > L.Bottom || !Touching(a, *s, g) || !Touching(*s, b, g)) {
        continue;
      }
      if (Joins(a, s, b)) return index;
    }
    return separators_.size();
  }

  TPage& page_;
  TTextElementList separators_;
  std::vector<bool> used_;
};

// A word made of piece c, whose classification it takes when nothing has changed the
// date rule since c was classified (the same text read again would read the same).
TTextElement* NewWord(TPage& page, const TTextElement& c, bool classified) {
  TTextElement* w = classified
                        ? page.Arena().NewElement(c)
                        : page.Arena().NewElement(c.Value(), c.Top, c.Left, c.Height, c.Width);
  page.Texts.push_back(w);
  return w;
}

bool Unusual(char16_t c) { return c == u'\u00A0' || c == u'\u2013' || c == u'\u2014'; }

// Glues the pieces of one line into words: pieces closer than two gap units join without
// a blank, closer than four with one; numbers and dates never join anything. `settled`:
// the pieces were classified under the date rule in force now.
void BuildWords(TPage& page, TLine& L, bool settled) {
  SortTextElements(L.Texts, TextElementStrictLeftComparer());
  int g = GapUnit(L.Height());
  TTextElement* w = nullptr;
  int heightSum = 0;
  int pieces = 0;
  for (TTextElement* c : L.Texts) {
    // One classification of the final text: the piece is read again under the date rule
    // now in force, as the words made from it are (unless it was read under that rule
    // already and its text stays).
    const bool rule = TDateHelper::IsDotConsideredAsSeparator();
    if (!settled || std::any_of(c->Value().begin(), c->Value().end(), Unusual)) {
      c->SetValue(
          rtl::ReplaceAll(rtl::ReplaceAll(FixSpace(c->Value()), u"\u2013", u"-"), u"\u2014", u"-"));
    }
    const bool classified = rule == TDateHelper::IsDotConsideredAsSeparator();
    if (w == nullptr) {
      w = NewWord(page, *c, classified);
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
        w = NewWord(page, *c, classified);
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

// `settled`: the page's pieces were classified under the date rule in force now.
void PostParsePage(TPage& page, bool settled) {
  applog::log(u"final page:" + rtl::IntToStr(page.Number));
  SortTextElements(page.Chars, TextElementCharComparer());
  BuildLines(page);
  DateRuns runs(page);
  for (TLine* L : page.Lines) runs.Glue(*L);
  for (TLine* L : page.Lines) BuildWords(page, *L, settled);
}

}  // namespace

void TPDFExtractor::Process(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
                            const TPDFVisualParseCallback& visualparsecallback) {
  applog::log(u"parse");
  processing_ = true;
  built_ = 0;
  settled_.clear();
  ruleOff_ = !TDateHelper::IsDotConsideredAsSeparator();
  try {
    Parse(fileName, pages, arena, visualparsecallback);
  } catch (...) {
    processing_ = false;
    throw;
  }
  processing_ = false;
  applog::log(u"post parse");
  BuildPendingWords(pages);
}

void TPDFExtractor::Parse(const std::u16string&, TPageList&, TTextArena&,
                          const TPDFVisualParseCallback&) {
  applog::log(u"no PDFExtractor descendent defined");
}

void TPDFExtractor::PostParse(TPageList& pages, const TPDFVisualParseCallback&) {
  for (const auto& page : pages) PostParsePage(*page, false);
}

void TPDFExtractor::PageRead(TPageList& pages) {
  if (!processing_) return;
  // The pages appended since the last call were read under the rule then in force.
  settled_.resize(pages.size(), ruleOff_);
  ruleOff_ = !TDateHelper::IsDotConsideredAsSeparator();
  if (ruleOff_) BuildPendingWords(pages);
}

void TPDFExtractor::BuildPendingWords(TPageList& pages) {
  for (; built_ < pages.size(); ++built_) {
    TPage& page = *pages[built_];
    PostParsePage(page, built_ < settled_.size() && settled_[built_]);
    if (!keepPieces_) page.ReleasePieces();
  }
}
