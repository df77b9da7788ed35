// Where a text run may join a block of the text funnel: the join rules for one block,
// and an index of every block's end (P2) that finds the first block in creation order
// the rules let a run join.
//
// A run can join only a block whose end lies within reach of its start: near its
// baseline, and near its start along it. On a page whose baselines hold a few blocks
// each (a statement), the blocks ending near the run's baseline are found in the order
// of their heights and weighed one by one. Once a baseline gathers many (runs that
// never join: characters drawn apart, drawn again and again at one place, or under
// keys that change from run to run), that costs every later run a look at each of them,
// and the index turns into one tree per group of keys: blocks join only blocks of their
// own keys (font, colour and matrix, as far as the funnel compares them), so blocks of
// other keys are never looked at. Each tree is ordered by the band of heights the end
// lies in (bands kBand points high), then its x, its height and the block: within a
// band the ends follow the line, however their heights differ by rounding noise or
// climb a little from run to run. Every subtree knows the box its ends lie in, the
// range of its blocks' starting x and its lowest block. A search passes by whole
// subtrees that lie out of reach, takes the lowest block of a subtree that lies wholly
// in reach without looking inside, and skips subtrees that hold no block below the best
// one found: its cost is logarithmic in the blocks of each band within reach of the
// run's baseline (a few bands: a run reaches 2 points up and down, or a tenth of its
// font size), whatever the number of blocks near that baseline.
//
// The rules compare floating-point results exactly. Every distance they use grows with
// the (rounded) difference of the coordinates on either axis, so a box's nearest and
// farthest corner from the run's start bound every end inside it with the very same
// arithmetic: the shortcuts never change which block is found.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryMatrix.h"

namespace pdfengine {

inline double TextFunnelDistance(const TPDFDoublePoint& A, const TPDFDoublePoint& B) {
  const double dx = A.X - B.X;
  const double dy = A.Y - B.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// A block that starts at StartX and ends at End takes a run starting at Start as its
// continuation: on the block's own baseline a run that starts inside the block or less
// than Tenth from its end, elsewhere one whose start is less than Tenth from its end.
inline bool TextFunnelContinues(double StartX, const TPDFDoublePoint& End, const TPDFDoublePoint& Start,
                                double Tenth) {
  if (End.Y == Start.Y) {
    const double d = StartX < Start.X && Start.X < End.X ? 0 : std::fabs(Start.X - End.X);
    return d < Tenth;
  }
  return TextFunnelDistance(End, Start) < Tenth;
}

// ... or as its next word: a start less than 2 points above or below the end, and less
// than Gap from it.
inline bool TextFunnelNextWord(const TPDFDoublePoint& End, const TPDFDoublePoint& Start, double Gap) {
  return std::fabs(End.Y - Start.Y) < 2.0 && TextFunnelDistance(End, Start) < Gap;
}

class TPDFTextFunnelEnds {
 public:
  static constexpr size_t npos = std::numeric_limits<size_t>::max();

  // The work of the searches: Compared counts the blocks and entries of the index looked
  // at, Weighed the blocks among them whose end lies within reach of the run's baseline
  // and that were tested against the rules.
  struct TCounts {
    uint64_t Compared = 0;
    uint64_t Weighed = 0;
  };

  // Room for KeptEntries blocks is kept for later pages when the index is cleared.
  explicit TPDFTextFunnelEnds(size_t KeptEntries);
  ~TPDFTextFunnelEnds();
  TPDFTextFunnelEnds(const TPDFTextFunnelEnds&) = delete;
  TPDFTextFunnelEnds& operator=(const TPDFTextFunnelEnds&) = delete;

  // The group of the blocks whose keys read Key (made at its first use); valid until
  // Clear.
  uint32_t Group(const std::string& Key);

  // The first blocks of Group (in creation order) that take a run starting at Start as
  // their continuation (TextFunnelContinues with Tenth) and, where none does, as their
  // next word (TextFunnelNextWord with Gap); npos for none. Search names the search for
  // the Add or Move that follows it.
  struct TFound {
    size_t Continuation = npos;
    size_t NextWord = npos;
    uint64_t Search = 0;
  };
  TFound Find(uint32_t Group, const TPDFDoublePoint& Start, double Tenth, double Gap, TCounts& Counts);

  // Block, the next block, of group Group, starts at Start and ends at End. An end with
  // a NaN coordinate meets no rule and is not indexed. After a search for a run, its
  // Search tells where the end probably goes.
  void Add(uint32_t Group, size_t Block, const TPDFDoublePoint& Start, const TPDFDoublePoint& End,
           uint64_t Search = 0);
  // The block's end moved to To; Search as for Add, where the block was found by it.
  void Move(size_t Block, const TPDFDoublePoint& To, uint64_t Search = 0);
  // Empties the index and forgets the groups.
  void Clear();

 private:
  struct TJoinRules;

  // Where a block ends and starts, and its group.
  struct TBlockEnd {
    double X = 0;
    double Y = 0;
    double StartX = 0;  // +inf for a NaN, which starts nowhere
    uint32_t Group = 0;
  };

  // ---- The ends by height alone, weighed one by one ----
  // Nodes the set lets go, for its next ones: one size of node, at most Limit of them
  // kept, the rest freed.
  class TNodeStore {
   public:
    explicit TNodeStore(size_t Limit) : FLimit(Limit) {}
    ~TNodeStore();
    TNodeStore(const TNodeStore&) = delete;
    TNodeStore& operator=(const TNodeStore&) = delete;
    void* Take(size_t Size);
    void Give(void* Node, size_t Size) noexcept;

   private:
    std::vector<void*> FFree;
    size_t FSize = 0;
    size_t FLimit;
  };
  template <typename T>
  struct TNodeAllocator {
    using value_type = T;
    TNodeStore* Store;
    explicit TNodeAllocator(TNodeStore* AStore) : Store(AStore) {}
    template <typename U>
    TNodeAllocator(const TNodeAllocator<U>& Other) : Store(Other.Store) {}
    T* allocate(size_t Count) { return static_cast<T*>(Store->Take(Count * sizeof(T))); }
    void deallocate(T* Node, size_t Count) noexcept { Store->Give(Node, Count * sizeof(T)); }
    bool operator==(const TNodeAllocator& Other) const { return Store == Other.Store; }
  };
  // Heights first, then blocks (no height is NaN).
  struct THeightOrder {
    bool operator()(const std::pair<double, size_t>& A, const std::pair<double, size_t>& B) const {
      return A.first < B.first || (!(B.first < A.first) && A.second < B.second);
    }
  };
  using THeights =
      std::set<std::pair<double, size_t>, THeightOrder, TNodeAllocator<std::pair<double, size_t>>>;

  TFound FindByHeight(uint32_t Group, const TPDFDoublePoint& Start, double Tenth, double Gap, TCounts& Counts);
  // Puts the block's end into the set, next to the end the search Search stopped at
  // where that search was the last one.
  void AddHeight(size_t Block, uint64_t Search);
  // Every block into the trees, from now on to the end of the page.
  void MakeTrees();

  // ---- The trees ----
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  // Heights of ends a band holds: the next word's reach across the line, so that a run
  // reaches into three bands at most (more only with a font whose tenth goes beyond it).
  // A power of two, so that a band is an exact floor.
  static constexpr double kBand = 2.0;
  static double BandOf(double Y) { return std::floor(Y / kBand); }

  // What a subtree holds: the box of its ends, the range of its blocks' starting x, its
  // lowest block and its height.
  struct TSummary {
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, MinStartX = 0, MaxStartX = 0;
    size_t MinBlock = 0;
    int32_t Height = 1;
  };
  struct TEntry {
    // The block's end, its band, and the x where it starts.
    double X = 0;
    double Y = 0;
    double Band = 0;
    double StartX = 0;
    size_t Block = 0;
    uint32_t Child[2] = {kNone, kNone};  // the left subtree, the right one
    uint32_t Parent = kNone;
    TSummary Sum;
  };

  static bool Before(const TEntry& A, const TEntry& B) {
    if (A.Band != B.Band) return A.Band < B.Band;
    if (A.X != B.X) return A.X < B.X;
    if (A.Y != B.Y) return A.Y < B.Y;
    return A.Block < B.Block;
  }
  int32_t HeightOf(uint32_t E) const { return E == kNone ? 0 : FEntries[E].Sum.Height; }
  // Sets E's height, and with Ranges the rest of its summary, from its own values and
  // its children's; what changed, as bits.
  static constexpr unsigned kHeightChanged = 1, kRangesChanged = 2;
  unsigned Update(uint32_t E, bool Ranges);
  // Puts By where E stands under its parent (or as the root of Group).
  void Replace(uint32_t Group, uint32_t E, uint32_t By);
  // Lifts E's right child (a turn to the left) or its left one into E's place; the
  // child lifted.
  uint32_t Rotate(uint32_t Group, uint32_t E, bool Right);
  // Rebalances the subtree of E (whose summary is up to date); its new top.
  uint32_t Balance(uint32_t Group, uint32_t E);
  // Updates and balances E and the entries above it, until one is left as it was: those
  // above are then unchanged too. Ranges: the ranges below E changed.
  void Retrace(uint32_t Group, uint32_t E, bool Ranges);
  // The entry next to E in the order of the tree, before or after it; kNone at an end.
  uint32_t Neighbour(uint32_t E, bool After) const;
  void AddEntry(size_t Block);
  void Insert(uint32_t Group, uint32_t E);
  void Erase(uint32_t Group, uint32_t E);
  // Gives E the end To, which keeps its place in the order.
  void Shift(uint32_t E, const TPDFDoublePoint& To);
  TFound FindInTree(uint32_t Group, const TPDFDoublePoint& Start, double Tenth, double Gap, TCounts& Counts) const;
  // Looks for better blocks than Found in the subtree of E.
  void Seek(uint32_t E, const TJoinRules& R, TFound& Found, TCounts& Counts) const;

  std::vector<TBlockEnd> FBlockEnds;
  std::unordered_map<std::string, uint32_t> FGroups;
  size_t FKeptEntries;
  // The trees are in use.
  bool FInTrees = false;

  TNodeStore FNodes;
  THeights FHeights;
  // The last search by height, and the first end above the heights it weighed.
  uint64_t FSearch = 0;
  THeights::const_iterator FAbove;

  std::vector<TEntry> FEntries;
  std::vector<uint32_t> FFree;     // entries taken out, for the next ones
  std::vector<uint32_t> FEntryOf;  // each block's entry, kNone for none
  std::vector<uint32_t> FRoots;    // one tree per group
};

}  // namespace pdfengine
