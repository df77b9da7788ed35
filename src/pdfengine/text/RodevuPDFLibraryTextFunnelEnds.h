// Where a text run may join a block of the text funnel: the join rules for one block,
// and an index of every block's end (P2) that finds the first block in creation order
// the rules let a run join, at a cost logarithmic in the blocks along the run's
// baseline.
//
// Blocks join only blocks of their own keys (font, colour and matrix, as far as the
// funnel compares them), so the index keeps one tree per group of keys: blocks drawn
// at one place under other keys are never looked at. Each tree is ordered by the
// height of the end, then its x, then the block, and every subtree knows the box of its
// ends, the range of its blocks' starting x and its lowest block; a search passes by
// whole subtrees that lie out of reach, takes the lowest block of a subtree that lies
// wholly in reach without looking inside, and skips subtrees that hold no block below
// the best one found.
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
#include <string>
#include <string_view>
#include <unordered_map>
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

  // The work of the searches: Compared counts the entries of the index looked at,
  // Weighed the blocks among them whose end lies within reach of the run's baseline
  // and that were tested against the rules.
  struct TCounts {
    uint64_t Compared = 0;
    uint64_t Weighed = 0;
  };

  // Entries kept for later pages when the index is cleared.
  explicit TPDFTextFunnelEnds(size_t KeptEntries) : FKeptEntries(KeptEntries) {}

  // The group of the blocks whose keys read Key (made at its first use); valid until
  // Clear.
  uint32_t Group(const std::string& Key);
  // A block of group Group that starts at Start and ends at End. An end with a NaN
  // coordinate meets no rule and is not indexed.
  void Add(uint32_t Group, size_t Block, const TPDFDoublePoint& Start, const TPDFDoublePoint& End);
  // The block's end moved from From to To.
  void Move(uint32_t Group, size_t Block, const TPDFDoublePoint& Start, const TPDFDoublePoint& From,
            const TPDFDoublePoint& To);
  // Empties the index and forgets the groups, keeping room for KeptEntries entries.
  void Clear();

  // The first block of Group (in creation order) that takes a run starting at Start as
  // its continuation (TextFunnelContinues), npos for none.
  size_t FindContinuation(uint32_t Group, const TPDFDoublePoint& Start, double Tenth, TCounts& Counts) const;
  // The first that takes it as its next word (TextFunnelNextWord).
  size_t FindNextWord(uint32_t Group, const TPDFDoublePoint& Start, double Gap, TCounts& Counts) const;

 private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  // What a subtree holds: the box of its ends, the range of its blocks' starting x, its
  // lowest block and its height. Every byte is set, so that two can be compared whole.
  struct TSummary {
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, MinStartX = 0, MaxStartX = 0;
    size_t MinBlock = 0;
    int32_t Height = 1;
    int32_t Unused = 0;
  };
  struct TEntry {
    // The block's end, and the x where it starts (+inf for a NaN, which starts nowhere).
    double X = 0;
    double Y = 0;
    double StartX = 0;
    size_t Block = 0;
    uint32_t Left = kNone;
    uint32_t Right = kNone;
    TSummary Sum;
  };
  // The path from a tree's root down to an entry: the entries passed and whether the
  // way went on to the left of each. No tree is deeper than kMaxDepth (a balanced tree of
  // 2^32 entries is not).
  static constexpr int kMaxDepth = 64;
  struct TPath {
    uint32_t Entries[kMaxDepth];
    bool WentLeft[kMaxDepth];
    int Depth = 0;
  };

  static bool Less(double AY, double AX, size_t ABlock, double BY, double BX, size_t BBlock) {
    return AY < BY || (!(BY < AY) && (AX < BX || (!(BX < AX) && ABlock < BBlock)));
  }
  static bool Before(const TEntry& A, const TEntry& B) { return Less(A.Y, A.X, A.Block, B.Y, B.X, B.Block); }
  int32_t HeightOf(uint32_t E) const { return E == kNone ? 0 : FEntries[E].Sum.Height; }
  // Sets E's summary from its own values and its children's; true when it changed.
  bool Update(uint32_t E);
  uint32_t RotateLeft(uint32_t E);
  uint32_t RotateRight(uint32_t E);
  uint32_t Balance(uint32_t E);
  // Puts Child under the entry Path ends in (or as the root), where the way went.
  void Link(uint32_t Group, const TPath& Path, int Level, uint32_t Child);
  // Balances and updates the entries of Path from the bottom up, until one is left as it
  // was: the entries above it are then unchanged too.
  void Rebalance(uint32_t Group, const TPath& Path);
  uint32_t Extreme(uint32_t E, bool Left) const;
  uint32_t Insert(uint32_t Group, uint32_t E);
  uint32_t TakeFirst(uint32_t Root, uint32_t& First);
  uint32_t Erase(uint32_t Root, double Y, double X, size_t Block);
  void Remove(uint32_t Group, size_t Block, const TPDFDoublePoint& End);
  template <typename Rule>
  void Seek(uint32_t E, const Rule& R, size_t& Best, TCounts& Counts) const;

  std::vector<TEntry> FEntries;
  std::vector<uint32_t> FFree;       // entries taken out, for the next ones
  std::vector<uint32_t> FRoots;      // one tree per group
  std::unordered_map<std::string, uint32_t> FGroups;
  size_t FKeptEntries;
};

}  // namespace pdfengine
