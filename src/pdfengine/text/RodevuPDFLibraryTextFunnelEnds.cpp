#include "pdfengine/text/RodevuPDFLibraryTextFunnelEnds.h"

#include <algorithm>
#include <utility>

#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {

namespace {

// Of the coordinates Low..High, the one nearest to V and the one farthest from it, as
// the rules measure: by the rounded difference, which only grows with the distance.
double Nearest(double V, double Low, double High) { return V < Low ? Low : (V > High ? High : V); }
double Farthest(double V, double Low, double High) {
  return std::fabs(Low - V) > std::fabs(High - V) ? Low : High;
}

// A baseline's reach: every end that can meet a rule lies within it (widened a little so
// that rounding in a distance never leaves one outside). Only the blocks within it are
// weighed; the others are passed by.
struct TReach {
  double Low;
  double High;
  TReach(double Y, double Reach) : Low(Y - Reach), High(Y + Reach) {
    if (std::isnan(Low)) Low = -std::numeric_limits<double>::infinity();
    if (std::isnan(High)) High = std::numeric_limits<double>::infinity();
  }
  bool Holds(double Y) const { return Low <= Y && Y <= High; }
};

double Widened(double Reach) { return Reach * (1 + 1e-9) + 1e-9; }

}  // namespace

// The rules over a subtree's box: MayHold is false only when no end in the box can meet
// the rule, AllHold true only when every one does.
struct TContinuationRule {
  TPDFDoublePoint Start;
  double Tenth;
  TReach Reach;

  template <typename E>
  bool MayHold(const E& Box) const {
    const bool onBaseline = Box.MinY <= Start.Y && Start.Y <= Box.MaxY;
    if (onBaseline && 0 < Tenth && Box.MinStartX < Start.X && Start.X < Box.MaxX) return true;
    const TPDFDoublePoint near{Nearest(Start.X, Box.MinX, Box.MaxX), Nearest(Start.Y, Box.MinY, Box.MaxY)};
    if (onBaseline && std::fabs(Start.X - near.X) < Tenth) return true;
    return TextFunnelDistance(near, Start) < Tenth;
  }
  template <typename E>
  bool AllHold(const E& Box) const {
    if (0 < Tenth && Box.MinY == Start.Y && Box.MaxY == Start.Y && Box.MinX > Start.X && Box.MaxStartX < Start.X)
      return true;  // every block stands over the start
    const TPDFDoublePoint far{Farthest(Start.X, Box.MinX, Box.MaxX), Farthest(Start.Y, Box.MinY, Box.MaxY)};
    const bool onBaseline = Box.MinY <= Start.Y && Start.Y <= Box.MaxY;
    return TextFunnelDistance(far, Start) < Tenth && (!onBaseline || std::fabs(Start.X - far.X) < Tenth);
  }
  template <typename E>
  bool Holds(const E& End) const {
    return TextFunnelContinues(End.StartX, {End.X, End.Y}, Start, Tenth);
  }
};

struct TNextWordRule {
  TPDFDoublePoint Start;
  double Gap;
  TReach Reach;

  template <typename E>
  bool MayHold(const E& Box) const {
    return TextFunnelNextWord({Nearest(Start.X, Box.MinX, Box.MaxX), Nearest(Start.Y, Box.MinY, Box.MaxY)}, Start,
                              Gap);
  }
  template <typename E>
  bool AllHold(const E& Box) const {
    return TextFunnelNextWord({Farthest(Start.X, Box.MinX, Box.MaxX), Farthest(Start.Y, Box.MinY, Box.MaxY)}, Start,
                              Gap);
  }
  template <typename E>
  bool Holds(const E& End) const {
    return TextFunnelNextWord({End.X, End.Y}, Start, Gap);
  }
};

uint32_t TPDFTextFunnelEnds::Group(const std::string& Key) {
  const auto [it, made] = FGroups.try_emplace(Key, static_cast<uint32_t>(FRoots.size()));
  if (made) FRoots.push_back(kNone);
  return it->second;
}

void TPDFTextFunnelEnds::Clear() {
  FEntries.clear();
  ShrinkBeyond(FEntries, FKeptEntries);
  FFree.clear();
  ShrinkBeyond(FFree, FKeptEntries);
  FRoots.clear();
  ShrinkBeyond(FRoots, FKeptEntries);
  FGroups.clear();
}

void TPDFTextFunnelEnds::Update(uint32_t E) {
  TEntry& e = FEntries[E];
  e.Height = 1 + std::max(HeightOf(e.Left), HeightOf(e.Right));
  e.MinX = e.MaxX = e.X;
  e.MinY = e.MaxY = e.Y;
  e.MinStartX = e.MaxStartX = e.StartX;
  e.MinBlock = e.Block;
  for (const uint32_t child : {e.Left, e.Right}) {
    if (child == kNone) continue;
    const TEntry& c = FEntries[child];
    e.MinX = std::min(e.MinX, c.MinX);
    e.MaxX = std::max(e.MaxX, c.MaxX);
    e.MinY = std::min(e.MinY, c.MinY);
    e.MaxY = std::max(e.MaxY, c.MaxY);
    e.MinStartX = std::min(e.MinStartX, c.MinStartX);
    e.MaxStartX = std::max(e.MaxStartX, c.MaxStartX);
    e.MinBlock = std::min(e.MinBlock, c.MinBlock);
  }
}

uint32_t TPDFTextFunnelEnds::RotateLeft(uint32_t E) {
  const uint32_t r = FEntries[E].Right;
  FEntries[E].Right = FEntries[r].Left;
  FEntries[r].Left = E;
  Update(E);
  Update(r);
  return r;
}

uint32_t TPDFTextFunnelEnds::RotateRight(uint32_t E) {
  const uint32_t l = FEntries[E].Left;
  FEntries[E].Left = FEntries[l].Right;
  FEntries[l].Right = E;
  Update(E);
  Update(l);
  return l;
}

// A balanced (AVL) tree keeps every search and change logarithmic whatever order the
// ends arrive in.
uint32_t TPDFTextFunnelEnds::Balance(uint32_t E) {
  Update(E);
  TEntry& e = FEntries[E];
  const int32_t lean = HeightOf(e.Left) - HeightOf(e.Right);
  if (lean > 1) {
    const TEntry& l = FEntries[e.Left];
    if (HeightOf(l.Left) < HeightOf(l.Right)) e.Left = RotateLeft(e.Left);
    return RotateRight(E);
  }
  if (lean < -1) {
    const TEntry& r = FEntries[e.Right];
    if (HeightOf(r.Right) < HeightOf(r.Left)) e.Right = RotateRight(e.Right);
    return RotateLeft(E);
  }
  return E;
}

uint32_t TPDFTextFunnelEnds::Insert(uint32_t Root, uint32_t E) {
  if (Root == kNone) return E;
  const TEntry& e = FEntries[E];
  if (Before(e.Y, e.X, e.Block, FEntries[Root])) {
    const uint32_t left = Insert(FEntries[Root].Left, E);
    FEntries[Root].Left = left;
  } else {
    const uint32_t right = Insert(FEntries[Root].Right, E);
    FEntries[Root].Right = right;
  }
  return Balance(Root);
}

uint32_t TPDFTextFunnelEnds::TakeFirst(uint32_t Root, uint32_t& First) {
  if (FEntries[Root].Left == kNone) {
    First = Root;
    return FEntries[Root].Right;
  }
  const uint32_t left = TakeFirst(FEntries[Root].Left, First);
  FEntries[Root].Left = left;
  return Balance(Root);
}

uint32_t TPDFTextFunnelEnds::Erase(uint32_t Root, double Y, double X, size_t Block) {
  if (Root == kNone) return kNone;
  TEntry& e = FEntries[Root];
  if (Before(Y, X, Block, e)) {
    const uint32_t left = Erase(e.Left, Y, X, Block);
    FEntries[Root].Left = left;
  } else if (e.Block != Block) {
    const uint32_t right = Erase(e.Right, Y, X, Block);
    FEntries[Root].Right = right;
  } else {
    FFree.push_back(Root);
    if (e.Right == kNone) return e.Left;
    uint32_t first = kNone;
    const uint32_t right = TakeFirst(e.Right, first);
    FEntries[first].Left = FEntries[Root].Left;
    FEntries[first].Right = right;
    return Balance(first);
  }
  return Balance(Root);
}

void TPDFTextFunnelEnds::Add(uint32_t Group, size_t Block, const TPDFDoublePoint& Start, const TPDFDoublePoint& End) {
  if (std::isnan(End.X) || std::isnan(End.Y)) return;
  uint32_t e;
  if (!FFree.empty()) {
    e = FFree.back();
    FFree.pop_back();
  } else {
    e = static_cast<uint32_t>(FEntries.size());
    FEntries.emplace_back();
  }
  TEntry& entry = FEntries[e];
  entry = TEntry();
  entry.X = End.X;
  entry.Y = End.Y;
  entry.StartX = std::isnan(Start.X) ? std::numeric_limits<double>::infinity() : Start.X;
  entry.Block = Block;
  Update(e);
  FRoots[Group] = Insert(FRoots[Group], e);
}

void TPDFTextFunnelEnds::Remove(uint32_t Group, size_t Block, const TPDFDoublePoint& End) {
  if (std::isnan(End.X) || std::isnan(End.Y)) return;
  FRoots[Group] = Erase(FRoots[Group], End.Y, End.X, Block);
}

// Depth first, the subtree holding the lower block first, so that the first block
// found is mostly the one sought and the other subtree is passed by.
template <typename Rule>
void TPDFTextFunnelEnds::Seek(uint32_t E, const Rule& R, size_t& Best, TCounts& Counts) const {
  if (E == kNone) return;
  ++Counts.Compared;
  const TEntry& e = FEntries[E];
  if (e.MinBlock >= Best || !R.MayHold(e)) return;
  if (R.AllHold(e)) {
    Best = e.MinBlock;
    return;
  }
  if (e.Block < Best && R.Reach.Holds(e.Y)) {
    ++Counts.Weighed;
    if (R.Holds(e)) Best = e.Block;
  }
  uint32_t first = e.Left, second = e.Right;
  if (second != kNone && (first == kNone || FEntries[second].MinBlock < FEntries[first].MinBlock))
    std::swap(first, second);
  Seek(first, R, Best, Counts);
  Seek(second, R, Best, Counts);
}

// A start with a NaN or infinite x meets no rule.
size_t TPDFTextFunnelEnds::FindContinuation(uint32_t Group, const TPDFDoublePoint& Start, double Tenth,
                                            TCounts& Counts) const {
  size_t best = npos;
  if (!std::isfinite(Start.X) || std::isnan(Start.Y)) return best;
  Seek(FRoots[Group], TContinuationRule{Start, Tenth, TReach(Start.Y, Widened(Tenth))}, best, Counts);
  return best;
}

size_t TPDFTextFunnelEnds::FindNextWord(uint32_t Group, const TPDFDoublePoint& Start, double Gap,
                                        TCounts& Counts) const {
  size_t best = npos;
  if (!std::isfinite(Start.X) || std::isnan(Start.Y)) return best;
  Seek(FRoots[Group], TNextWordRule{Start, Gap, TReach(Start.Y, Widened(2.0))}, best, Counts);
  return best;
}

}  // namespace pdfengine
