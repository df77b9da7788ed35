#include "pdfengine/text/RodevuPDFLibraryTextFunnelEnds.h"

#include <algorithm>
#include <cstring>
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

// How far from the run's start, along either axis, an end can meet a rule whose distance
// must stay below Limit: a little more than Limit, so that rounding in a distance never
// leaves one outside. The blocks beyond it are passed by without a distance taken.
double Reach(double Limit) { return Limit * (1 + 1e-9) + 1e-9; }

bool Within(double V, double From, double Reach) { return V == From || std::fabs(V - From) <= Reach; }

}  // namespace

// The rules over a subtree's box: MayHold is false only when no end in the box can meet
// the rule, AllHold true only when every one does. InReach is false for an end too far
// from the run's baseline to meet the rule.
struct TContinuationRule {
  TPDFDoublePoint Start;
  double Tenth;
  double Reach;

  bool InReach(double Y) const { return Within(Y, Start.Y, Reach); }
  template <typename S>
  bool MayHold(const S& Box) const {
    const TPDFDoublePoint near{Nearest(Start.X, Box.MinX, Box.MaxX), Nearest(Start.Y, Box.MinY, Box.MaxY)};
    const bool onBaseline = near.Y == Start.Y;
    if (!onBaseline && !Within(near.Y, Start.Y, Reach)) return false;
    if (onBaseline && 0 < Tenth && Box.MinStartX < Start.X && Start.X < Box.MaxX) return true;
    const double dx = std::fabs(Start.X - near.X);
    if (!(dx <= Reach)) return false;
    if (onBaseline && dx < Tenth) return true;
    return TextFunnelDistance(near, Start) < Tenth;
  }
  template <typename S>
  bool AllHold(const S& Box) const {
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
  double Reach;

  bool InReach(double Y) const { return std::fabs(Y - Start.Y) < 2.0; }
  template <typename S>
  bool MayHold(const S& Box) const {
    const TPDFDoublePoint near{Nearest(Start.X, Box.MinX, Box.MaxX), Nearest(Start.Y, Box.MinY, Box.MaxY)};
    if (!InReach(near.Y) || !(std::fabs(Start.X - near.X) <= Reach)) return false;
    return TextFunnelNextWord(near, Start, Gap);
  }
  template <typename S>
  bool AllHold(const S& Box) const {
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

bool TPDFTextFunnelEnds::Update(uint32_t E) {
  TEntry& e = FEntries[E];
  TSummary sum;
  sum.MinX = sum.MaxX = e.X;
  sum.MinY = sum.MaxY = e.Y;
  sum.MinStartX = sum.MaxStartX = e.StartX;
  sum.MinBlock = e.Block;
  int32_t below = 0;
  for (const uint32_t child : {e.Left, e.Right}) {
    if (child == kNone) continue;
    const TSummary& c = FEntries[child].Sum;
    sum.MinX = std::min(sum.MinX, c.MinX);
    sum.MaxX = std::max(sum.MaxX, c.MaxX);
    sum.MinY = std::min(sum.MinY, c.MinY);
    sum.MaxY = std::max(sum.MaxY, c.MaxY);
    sum.MinStartX = std::min(sum.MinStartX, c.MinStartX);
    sum.MaxStartX = std::max(sum.MaxStartX, c.MaxStartX);
    sum.MinBlock = std::min(sum.MinBlock, c.MinBlock);
    below = std::max(below, c.Height);
  }
  sum.Height = below + 1;
  // Compared to the bit: a zero that changed its sign is a change as well.
  if (std::memcmp(&sum, &e.Sum, sizeof sum) == 0) return false;
  e.Sum = sum;
  return true;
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
// ends arrive in. E's summary must be up to date.
uint32_t TPDFTextFunnelEnds::Balance(uint32_t E) {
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

void TPDFTextFunnelEnds::Link(uint32_t Group, const TPath& Path, int Level, uint32_t Child) {
  if (Level < 0) {
    FRoots[Group] = Child;
  } else if (Path.WentLeft[Level]) {
    FEntries[Path.Entries[Level]].Left = Child;
  } else {
    FEntries[Path.Entries[Level]].Right = Child;
  }
}

void TPDFTextFunnelEnds::Rebalance(uint32_t Group, const TPath& Path) {
  for (int level = Path.Depth - 1; level >= 0; --level) {
    const uint32_t e = Path.Entries[level];
    const bool changed = Update(e);
    const uint32_t top = Balance(e);
    if (top != e) {
      Link(Group, Path, level - 1, top);
    } else if (!changed) {
      return;
    }
  }
}

uint32_t TPDFTextFunnelEnds::Extreme(uint32_t E, bool Left) const {
  for (uint32_t next = Left ? FEntries[E].Left : FEntries[E].Right; next != kNone;
       next = Left ? FEntries[E].Left : FEntries[E].Right)
    E = next;
  return E;
}

uint32_t TPDFTextFunnelEnds::Insert(uint32_t Group, uint32_t E) {
  TPath path;
  for (uint32_t at = FRoots[Group]; at != kNone;) {
    const bool left = Before(FEntries[E], FEntries[at]);
    path.Entries[path.Depth] = at;
    path.WentLeft[path.Depth++] = left;
    at = left ? FEntries[at].Left : FEntries[at].Right;
  }
  Link(Group, path, path.Depth - 1, E);
  Rebalance(Group, path);
  return E;
}

uint32_t TPDFTextFunnelEnds::TakeFirst(uint32_t Root, uint32_t& First) {
  if (FEntries[Root].Left == kNone) {
    First = Root;
    return FEntries[Root].Right;
  }
  const uint32_t left = TakeFirst(FEntries[Root].Left, First);
  FEntries[Root].Left = left;
  Update(Root);
  return Balance(Root);
}

uint32_t TPDFTextFunnelEnds::Erase(uint32_t Root, double Y, double X, size_t Block) {
  if (Root == kNone) return kNone;
  TEntry& e = FEntries[Root];
  if (Less(Y, X, Block, e.Y, e.X, e.Block)) {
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
    Update(first);
    return Balance(first);
  }
  Update(Root);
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
  Insert(Group, e);
}

void TPDFTextFunnelEnds::Remove(uint32_t Group, size_t Block, const TPDFDoublePoint& End) {
  if (std::isnan(End.X) || std::isnan(End.Y)) return;
  FRoots[Group] = Erase(FRoots[Group], End.Y, End.X, Block);
}

// A block mostly grows along its line with nothing between its old end and its new one:
// its entry then keeps its place and only the summaries above it change.
void TPDFTextFunnelEnds::Move(uint32_t Group, size_t Block, const TPDFDoublePoint& Start, const TPDFDoublePoint& From,
                              const TPDFDoublePoint& To) {
  TPath path;
  uint32_t before = kNone, after = kNone;  // the nearest entries on either side
  uint32_t at = std::isnan(From.X) || std::isnan(From.Y) ? kNone : FRoots[Group];
  while (at != kNone && FEntries[at].Block != Block) {
    const bool left = Less(From.Y, From.X, Block, FEntries[at].Y, FEntries[at].X, FEntries[at].Block);
    (left ? after : before) = at;
    path.Entries[path.Depth] = at;
    path.WentLeft[path.Depth++] = left;
    at = left ? FEntries[at].Left : FEntries[at].Right;
  }
  if (at == kNone || std::isnan(To.X) || std::isnan(To.Y)) {
    Remove(Group, Block, From);
    Add(Group, Block, Start, To);
    return;
  }
  TEntry& e = FEntries[at];
  if (e.Left != kNone) before = Extreme(e.Left, false);
  if (e.Right != kNone) after = Extreme(e.Right, true);
  const bool inPlace = (before == kNone || Less(FEntries[before].Y, FEntries[before].X, FEntries[before].Block, To.Y,
                                                To.X, Block)) &&
                       (after == kNone || Less(To.Y, To.X, Block, FEntries[after].Y, FEntries[after].X,
                                               FEntries[after].Block));
  if (!inPlace) {
    Remove(Group, Block, From);
    Add(Group, Block, Start, To);
    return;
  }
  e.X = To.X;
  e.Y = To.Y;
  if (!Update(at)) return;
  for (int level = path.Depth - 1; level >= 0; --level)
    if (!Update(path.Entries[level])) return;
}

// Depth first, the subtree holding the lower block first, so that the first block
// found is mostly the one sought and the other subtree is passed by.
template <typename Rule>
void TPDFTextFunnelEnds::Seek(uint32_t E, const Rule& R, size_t& Best, TCounts& Counts) const {
  if (E == kNone) return;
  ++Counts.Compared;
  const TEntry& e = FEntries[E];
  if (e.Sum.MinBlock >= Best || !R.MayHold(e.Sum)) return;
  if (R.AllHold(e.Sum)) {
    Best = e.Sum.MinBlock;
    return;
  }
  if (e.Block < Best && R.InReach(e.Y)) {
    ++Counts.Weighed;
    if (R.Holds(e)) Best = e.Block;
  }
  uint32_t first = e.Left, second = e.Right;
  if (second != kNone && (first == kNone || FEntries[second].Sum.MinBlock < FEntries[first].Sum.MinBlock))
    std::swap(first, second);
  Seek(first, R, Best, Counts);
  Seek(second, R, Best, Counts);
}

// A start with a NaN or infinite x meets no rule.
size_t TPDFTextFunnelEnds::FindContinuation(uint32_t Group, const TPDFDoublePoint& Start, double Tenth,
                                            TCounts& Counts) const {
  size_t best = npos;
  if (!std::isfinite(Start.X) || std::isnan(Start.Y)) return best;
  Seek(FRoots[Group], TContinuationRule{Start, Tenth, Reach(Tenth)}, best, Counts);
  return best;
}

size_t TPDFTextFunnelEnds::FindNextWord(uint32_t Group, const TPDFDoublePoint& Start, double Gap,
                                        TCounts& Counts) const {
  size_t best = npos;
  if (!std::isfinite(Start.X) || std::isnan(Start.Y)) return best;
  Seek(FRoots[Group], TNextWordRule{Start, Gap, Reach(Gap)}, best, Counts);
  return best;
}

}  // namespace pdfengine
