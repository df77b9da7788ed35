#include "pdfengine/text/RodevuPDFLibraryTextFunnelEnds.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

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

// The heights from Y - Reach to Y + Reach, as Low and High: an infinite Y, whose
// difference with itself is no number, reaches every height on its side.
void HeightsAround(double Y, double Reach, double& Low, double& High) {
  Low = Y - Reach;
  High = Y + Reach;
  if (std::isnan(Low)) Low = -kInfinity;
  if (std::isnan(High)) High = kInfinity;
}

// Where the ends of a subtree lie and where its blocks start.
struct TBox {
  double MinX, MaxX, MinY, MaxY, MinStartX, MaxStartX;
};

// The rules over a subtree's box: MayHold is false only when no end in the box can meet
// the rule, AllHold true only when every one does. InReach is false for an end too far
// from the run's baseline to meet the rule.
struct TContinuationRule {
  TPDFDoublePoint Start;
  double Tenth;
  double Reach;

  bool InReach(double Y) const { return Within(Y, Start.Y, Reach); }
  bool MayHold(const TBox& Box) const {
    const TPDFDoublePoint near{Nearest(Start.X, Box.MinX, Box.MaxX), Nearest(Start.Y, Box.MinY, Box.MaxY)};
    const bool onBaseline = near.Y == Start.Y;
    if (!onBaseline && !Within(near.Y, Start.Y, Reach)) return false;
    if (onBaseline && 0 < Tenth && Box.MinStartX < Start.X && Start.X < Box.MaxX) return true;
    const double dx = std::fabs(Start.X - near.X);
    if (!(dx <= Reach)) return false;
    if (onBaseline && dx < Tenth) return true;
    return TextFunnelDistance(near, Start) < Tenth;
  }
  bool AllHold(const TBox& Box) const {
    if (0 < Tenth && Box.MinY == Start.Y && Box.MaxY == Start.Y && Box.MinX > Start.X && Box.MaxStartX < Start.X)
      return true;  // every block stands over the start
    const TPDFDoublePoint far{Farthest(Start.X, Box.MinX, Box.MaxX), Farthest(Start.Y, Box.MinY, Box.MaxY)};
    if (!(std::fabs(Start.X - far.X) < Tenth) || !Within(far.Y, Start.Y, Reach)) return false;
    return TextFunnelDistance(far, Start) < Tenth;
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
  bool MayHold(const TBox& Box) const {
    const TPDFDoublePoint near{Nearest(Start.X, Box.MinX, Box.MaxX), Nearest(Start.Y, Box.MinY, Box.MaxY)};
    if (!InReach(near.Y) || !(std::fabs(Start.X - near.X) <= Reach)) return false;
    return TextFunnelNextWord(near, Start, Gap);
  }
  bool AllHold(const TBox& Box) const {
    const TPDFDoublePoint far{Farthest(Start.X, Box.MinX, Box.MaxX), Farthest(Start.Y, Box.MinY, Box.MaxY)};
    return std::fabs(Start.X - far.X) <= Reach && TextFunnelNextWord(far, Start, Gap);
  }
  template <typename E>
  bool Holds(const E& End) const {
    return TextFunnelNextWord({End.X, End.Y}, Start, Gap);
  }
};

}  // namespace

struct TPDFTextFunnelEnds::TJoinRules {
  TContinuationRule Continuation;
  TNextWordRule NextWord;
};

// A page whose baseline holds more blocks than this within a run's reach weighs the
// blocks through the trees from then on: a statement line holds a few dozen at most,
// while runs that never join gather as many as the page has runs.
constexpr size_t kCrowded = 128;

TPDFTextFunnelEnds::TNodeStore::~TNodeStore() {
  for (void* node : FFree) ::operator delete(node);
}

void* TPDFTextFunnelEnds::TNodeStore::Take(size_t Size) {
  if (Size != FSize || FFree.empty()) return ::operator new(Size);
  void* node = FFree.back();
  FFree.pop_back();
  return node;
}

void TPDFTextFunnelEnds::TNodeStore::Give(void* Node, size_t Size) noexcept {
  if (FSize == 0) FSize = Size;
  if (Size == FSize && FFree.size() < FLimit) {
    try {
      FFree.push_back(Node);
      return;
    } catch (...) {
    }
  }
  ::operator delete(Node);
}

TPDFTextFunnelEnds::TPDFTextFunnelEnds(size_t KeptEntries)
    : FKeptEntries(KeptEntries),
      FNodes(KeptEntries),
      FHeights(TNodeAllocator<std::pair<double, size_t>>(&FNodes)),
      FAbove(FHeights.end()) {}

TPDFTextFunnelEnds::~TPDFTextFunnelEnds() = default;

uint32_t TPDFTextFunnelEnds::Group(const std::string& Key) {
  const auto [it, made] = FGroups.try_emplace(Key, static_cast<uint32_t>(FGroups.size()));
  if (made && FInTrees) FRoots.push_back(kNone);
  return it->second;
}

void TPDFTextFunnelEnds::Clear() {
  FBlockEnds.clear();
  ShrinkBeyond(FBlockEnds, FKeptEntries);
  FGroups.clear();
  FInTrees = false;
  FHeights.clear();
  FAbove = FHeights.end();
  FEntries.clear();
  ShrinkBeyond(FEntries, FKeptEntries);
  FFree.clear();
  ShrinkBeyond(FFree, FKeptEntries);
  FEntryOf.clear();
  ShrinkBeyond(FEntryOf, FKeptEntries);
  FRoots.clear();
  ShrinkBeyond(FRoots, FKeptEntries);
}

TPDFTextFunnelEnds::TFound TPDFTextFunnelEnds::Find(uint32_t Group, const TPDFDoublePoint& Start, double Tenth,
                                                    double Gap, TCounts& Counts) {
  if (!FInTrees) return FindByHeight(Group, Start, Tenth, Gap, Counts);
  return FindInTree(Group, Start, Tenth, Gap, Counts);
}

void TPDFTextFunnelEnds::Add(uint32_t Group, size_t Block, const TPDFDoublePoint& Start, const TPDFDoublePoint& End,
                             uint64_t Search) {
  // The funnel adds its blocks in the order it makes them, after each Clear.
  assert(Block == FBlockEnds.size());
  FBlockEnds.push_back({End.X, End.Y, std::isnan(Start.X) ? kInfinity : Start.X, Group});
  if (FInTrees) FEntryOf.push_back(kNone);
  if (std::isnan(End.X) || std::isnan(End.Y)) return;
  if (FInTrees)
    AddEntry(Block);
  else
    AddHeight(Block, Search);
}

// A block mostly grows along its line with nothing between its old end and its new one:
// by height alone it stays where it is, and in its tree it keeps its place and only the
// summaries above it may change.
void TPDFTextFunnelEnds::Move(size_t Block, const TPDFDoublePoint& To, uint64_t Search) {
  TBlockEnd& end = FBlockEnds[Block];
  const bool indexed = !std::isnan(end.X) && !std::isnan(end.Y);
  const bool stays = !std::isnan(To.X) && !std::isnan(To.Y);
  if (!FInTrees) {
    const double from = end.Y;
    end.X = To.X;
    end.Y = To.Y;
    if (indexed && stays && from == To.Y) return;
    if (indexed) FHeights.erase({from, Block});
    if (stays) AddHeight(Block, Search);
    return;
  }
  const uint32_t at = FEntryOf[Block];
  end.X = To.X;
  end.Y = To.Y;
  if (at != kNone && stays) {
    TEntry moved = FEntries[at];
    moved.X = To.X;
    moved.Y = To.Y;
    moved.Band = BandOf(To.Y);
    const uint32_t before = Neighbour(at, false), after = Neighbour(at, true);
    if ((before == kNone || Before(FEntries[before], moved)) && (after == kNone || Before(moved, FEntries[after]))) {
      Shift(at, To);
      return;
    }
  }
  if (at != kNone) {
    FEntryOf[Block] = kNone;
    Erase(end.Group, at);
  }
  if (stays) AddEntry(Block);
}

// ---- The ends by height alone ----

// Both rules in one pass over the ends within reach of the run's baseline: the larger
// of a tenth of the font size (a continuation that near needs a height that near) and 2
// points (a next word), widened a little so that rounding in a distance never leaves a
// block outside.
TPDFTextFunnelEnds::TFound TPDFTextFunnelEnds::FindByHeight(uint32_t Group, const TPDFDoublePoint& Start,
                                                            double Tenth, double Gap, TCounts& Counts) {
  TFound found;
  found.Search = ++FSearch;
  FAbove = FHeights.end();
  if (std::isnan(Start.Y)) return found;  // a NaN height qualifies nowhere
  double low = 0, high = 0;
  HeightsAround(Start.Y, Reach(Tenth > 2.0 ? Tenth : 2.0), low, high);
  size_t looked = 0;
  for (FAbove = FHeights.lower_bound({low, 0}); FAbove != FHeights.end() && FAbove->first <= high; ++FAbove) {
    if (++looked > kCrowded) {
      MakeTrees();
      return FindInTree(Group, Start, Tenth, Gap, Counts);
    }
    ++Counts.Compared;
    const size_t i = FAbove->second;
    const TBlockEnd& end = FBlockEnds[i];
    if (i > found.Continuation || end.Group != Group) continue;
    ++Counts.Weighed;
    if (TextFunnelContinues(end.StartX, {end.X, end.Y}, Start, Tenth))
      found.Continuation = std::min(found.Continuation, i);
    else if (TextFunnelNextWord({end.X, end.Y}, Start, Gap))
      found.NextWord = std::min(found.NextWord, i);
  }
  return found;
}

// A new or moved end mostly lies on the baseline just searched, below the first end
// above the heights weighed: the set takes it there without a search of its own. (A block
// that moves was found by that search, so that end is not the one taken out.)
void TPDFTextFunnelEnds::AddHeight(size_t Block, uint64_t Search) {
  const bool near = Search != 0 && Search == FSearch;
  FHeights.emplace_hint(near ? FAbove : FHeights.end(), FBlockEnds[Block].Y, Block);
  if (near) ++FSearch;
}

void TPDFTextFunnelEnds::MakeTrees() {
  FInTrees = true;
  FHeights.clear();
  FAbove = FHeights.end();
  FRoots.assign(FGroups.size(), kNone);
  FEntryOf.assign(FBlockEnds.size(), kNone);
  for (size_t i = 0; i < FBlockEnds.size(); ++i)
    if (!std::isnan(FBlockEnds[i].X) && !std::isnan(FBlockEnds[i].Y)) AddEntry(i);
}

// ---- The trees ----

unsigned TPDFTextFunnelEnds::Update(uint32_t E, bool Ranges) {
  TEntry& e = FEntries[E];
  const int32_t height = 1 + std::max(HeightOf(e.Child[0]), HeightOf(e.Child[1]));
  unsigned changed = height != e.Sum.Height ? kHeightChanged : 0;
  e.Sum.Height = height;
  if (!Ranges) return changed;
  TSummary sum{e.X, e.X, e.Y, e.Y, e.StartX, e.StartX, e.Block, height};
  const auto take = [&sum](const TSummary& c) {
    sum.MinX = std::min(sum.MinX, c.MinX);
    sum.MaxX = std::max(sum.MaxX, c.MaxX);
    sum.MinY = std::min(sum.MinY, c.MinY);
    sum.MaxY = std::max(sum.MaxY, c.MaxY);
    sum.MinStartX = std::min(sum.MinStartX, c.MinStartX);
    sum.MaxStartX = std::max(sum.MaxStartX, c.MaxStartX);
    sum.MinBlock = std::min(sum.MinBlock, c.MinBlock);
  };
  for (const uint32_t child : e.Child)
    if (child != kNone) take(FEntries[child].Sum);
  // Compared by value: the rules read a zero of either sign alike.
  TSummary& old = e.Sum;
  if (sum.MinX == old.MinX && sum.MaxX == old.MaxX && sum.MinY == old.MinY && sum.MaxY == old.MaxY &&
      sum.MinStartX == old.MinStartX && sum.MaxStartX == old.MaxStartX && sum.MinBlock == old.MinBlock)
    return changed;
  old = sum;
  return changed | kRangesChanged;
}

void TPDFTextFunnelEnds::Replace(uint32_t Group, uint32_t E, uint32_t By) {
  const uint32_t parent = FEntries[E].Parent;
  if (By != kNone) FEntries[By].Parent = parent;
  if (parent == kNone)
    FRoots[Group] = By;
  else
    FEntries[parent].Child[FEntries[parent].Child[0] != E] = By;
}

uint32_t TPDFTextFunnelEnds::Rotate(uint32_t Group, uint32_t E, bool Right) {
  const uint32_t up = FEntries[E].Child[Right];
  Replace(Group, E, up);
  const uint32_t middle = FEntries[up].Child[!Right];
  FEntries[E].Child[Right] = middle;
  if (middle != kNone) FEntries[middle].Parent = E;
  FEntries[up].Child[!Right] = E;
  FEntries[E].Parent = up;
  Update(E, true);
  Update(up, true);
  return up;
}

// A balanced (AVL) tree keeps every search and change logarithmic whatever order the
// ends arrive in.
uint32_t TPDFTextFunnelEnds::Balance(uint32_t Group, uint32_t E) {
  const TEntry& e = FEntries[E];
  const int32_t lean = HeightOf(e.Child[0]) - HeightOf(e.Child[1]);
  if (-1 <= lean && lean <= 1) return E;
  // The taller side's child is lifted; where its own taller child lies on the inner
  // side, that one is lifted into its place first.
  const bool right = lean < 0;
  const uint32_t heavy = e.Child[right];
  if (HeightOf(FEntries[heavy].Child[right]) < HeightOf(FEntries[heavy].Child[!right])) Rotate(Group, heavy, !right);
  return Rotate(Group, E, right);
}

// A rotation keeps the entries of a subtree, and so its ranges: only a change of
// ranges below makes those above be summed up again.
void TPDFTextFunnelEnds::Retrace(uint32_t Group, uint32_t E, bool Ranges) {
  while (E != kNone) {
    const unsigned changed = Update(E, Ranges);
    Ranges = (changed & kRangesChanged) != 0;
    const uint32_t top = Balance(Group, E);
    if (top == E && changed == 0) return;
    E = FEntries[top].Parent;
  }
}

uint32_t TPDFTextFunnelEnds::Neighbour(uint32_t E, bool After) const {
  if (FEntries[E].Child[After] != kNone) {
    E = FEntries[E].Child[After];
    while (FEntries[E].Child[!After] != kNone) E = FEntries[E].Child[!After];
    return E;
  }
  for (uint32_t parent = FEntries[E].Parent; parent != kNone; E = parent, parent = FEntries[E].Parent)
    if (FEntries[parent].Child[!After] == E) return parent;
  return kNone;
}

void TPDFTextFunnelEnds::Insert(uint32_t Group, uint32_t E) {
  uint32_t parent = kNone;
  bool right = false;
  for (uint32_t at = FRoots[Group]; at != kNone; at = FEntries[at].Child[right]) {
    parent = at;
    right = !Before(FEntries[E], FEntries[at]);
  }
  FEntries[E].Parent = parent;
  if (parent == kNone)
    FRoots[Group] = E;
  else
    FEntries[parent].Child[right] = E;
  Retrace(Group, parent, true);
}

void TPDFTextFunnelEnds::Erase(uint32_t Group, uint32_t E) {
  uint32_t kept = kNone;
  TEntry& e = FEntries[E];
  if (e.Child[0] != kNone && e.Child[1] != kNone) {
    // The entry after it, which has no left subtree, gives it its values (its block's
    // entry becomes this one) and is the one taken out.
    const uint32_t next = Neighbour(E, true);
    const TEntry& n = FEntries[next];
    e.X = n.X;
    e.Y = n.Y;
    e.Band = n.Band;
    e.StartX = n.StartX;
    e.Block = n.Block;
    FEntryOf[e.Block] = E;
    kept = E;
    E = next;
  }
  const TEntry& gone = FEntries[E];
  const uint32_t child = gone.Child[0] != kNone ? gone.Child[0] : gone.Child[1];
  const uint32_t parent = gone.Parent;
  Replace(Group, E, child);
  FFree.push_back(E);
  Retrace(Group, parent, true);
  // The entry that took new values sums up its subtree afresh, and those above it.
  if (kept != kNone) Retrace(Group, kept, true);
}

void TPDFTextFunnelEnds::AddEntry(size_t Block) {
  const TBlockEnd& end = FBlockEnds[Block];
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
  entry.X = end.X;
  entry.Y = end.Y;
  entry.Band = BandOf(end.Y);
  entry.StartX = end.StartX;
  entry.Block = Block;
  Update(e, true);
  FEntryOf[Block] = e;
  Insert(end.Group, e);
}

// Only the boxes above the entry can change, and one that stays as it was leaves those
// above it as they were.
void TPDFTextFunnelEnds::Shift(uint32_t E, const TPDFDoublePoint& To) {
  FEntries[E].X = To.X;
  FEntries[E].Y = To.Y;
  FEntries[E].Band = BandOf(To.Y);
  for (; E != kNone; E = FEntries[E].Parent)
    if (Update(E, true) == 0) return;
}

// Depth first, the subtree holding the lower block first, so that the first block
// found is mostly the one sought and the other subtree is passed by.
// Both rules in one walk: the first block taking the run as its continuation, and while
// none is known, the first taking it as its next word. A subtree is looked into only for
// a rule it may meet and only when it holds a block below the best one found for it.
void TPDFTextFunnelEnds::Seek(uint32_t E, const TJoinRules& R, TFound& Found, TCounts& Counts) const {
  ++Counts.Compared;
  const TEntry& e = FEntries[E];
  const TBox box{e.Sum.MinX, e.Sum.MaxX, e.Sum.MinY, e.Sum.MaxY, e.Sum.MinStartX, e.Sum.MaxStartX};
  bool continuation = e.Sum.MinBlock < Found.Continuation && R.Continuation.MayHold(box);
  bool nextWord = Found.Continuation == npos && e.Sum.MinBlock < Found.NextWord && R.NextWord.MayHold(box);
  if (continuation && R.Continuation.AllHold(box)) {
    Found.Continuation = e.Sum.MinBlock;
    return;
  }
  if (nextWord && R.NextWord.AllHold(box)) {
    Found.NextWord = e.Sum.MinBlock;
    nextWord = false;
  }
  if (!continuation && !nextWord) return;
  if (continuation && e.Block < Found.Continuation && R.Continuation.InReach(e.Y)) {
    ++Counts.Weighed;
    if (R.Continuation.Holds(e)) {
      Found.Continuation = e.Block;
      nextWord = false;
    }
  }
  if (nextWord && e.Block < Found.NextWord && R.NextWord.InReach(e.Y)) {
    ++Counts.Weighed;
    if (R.NextWord.Holds(e)) Found.NextWord = e.Block;
  }
  // A subtree whose heights lie out of reach of both rules is passed by unseen.
  const auto inReach = [&](uint32_t Child) {
    if (Child == kNone) return false;
    const TSummary& sum = FEntries[Child].Sum;
    const double nearest = Nearest(R.Continuation.Start.Y, sum.MinY, sum.MaxY);
    return (continuation && R.Continuation.InReach(nearest)) || (nextWord && R.NextWord.InReach(nearest));
  };
  const uint32_t lower = e.Child[0], upper = e.Child[1];
  const bool left = inReach(lower);
  const bool right = inReach(upper);
  const bool rightFirst = right && (!left || FEntries[upper].Sum.MinBlock < FEntries[lower].Sum.MinBlock);
  if (rightFirst) Seek(upper, R, Found, Counts);
  if (left) Seek(lower, R, Found, Counts);
  if (right && !rightFirst) Seek(upper, R, Found, Counts);
}

// A start with a NaN or infinite x meets no rule.
TPDFTextFunnelEnds::TFound TPDFTextFunnelEnds::FindInTree(uint32_t Group, const TPDFDoublePoint& Start, double Tenth,
                                                          double Gap, TCounts& Counts) const {
  TFound found;
  if (!std::isfinite(Start.X) || std::isnan(Start.Y) || FRoots[Group] == kNone) return found;
  const TJoinRules rules{{Start, Tenth, Reach(Tenth)}, {Start, Gap, Reach(Gap)}};
  // Every height within reach of either rule lies less than twice the larger reach from
  // the start's, as the rounded sum and difference give it, and so in one of the bands
  // from Low to High.
  double low = 0, high = 0;
  HeightsAround(Start.Y, 2 * std::max(rules.Continuation.Reach, 2.0), low, high);
  const double lowBand = BandOf(low), highBand = BandOf(high);
  // Down to the subtree that holds those bands, as through any ordered tree: an entry in
  // a band out of reach has all those on its far side out of reach as well.
  uint32_t at = FRoots[Group];
  while (at != kNone) {
    const TEntry& e = FEntries[at];
    if (lowBand <= e.Band && e.Band <= highBand) break;
    ++Counts.Compared;
    at = e.Child[e.Band < lowBand];
  }
  if (at != kNone) Seek(at, rules, found, Counts);
  return found;
}

}  // namespace pdfengine
