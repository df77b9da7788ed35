// The text funnel's page-text outputs (plain text, comma-separated records, laid-out
// lines), its area queries and its image list.
#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {

namespace {

constexpr char16_t kLineEnd[] = u"\r\n";

// Top-down page rows (one per point) that blocks claim to head a text line; a block
// higher than kMaxSeedHeight (a drop capital, a rotated column) heads none.
constexpr int32_t kRowTableSize = 10000;
constexpr int32_t kMaxSeedHeight = 175;
// A line head is looked for only among seeds whose centre lies nearer than this.
constexpr int64_t kSeedReach = 9999;
// A block joins a line only when the line so far ends left of its Left plus this.
constexpr int64_t kLineOverlap = 5;

std::u16string Escaped(const std::u16string& Text) {
  return ZEVWideStringReplace(ZEVWideStringReplace(Text, u"\r", u" ", rfReplaceAll), u"\"", u"\\\"",
                              rfReplaceAll);
}

std::u16string Number(double Value, int32_t Decimals) {
  return ZEVAnsiToNative(ZEVDoubleToStrConst(Value, Decimals));
}

bool Inside(const TPDFDoublePoint& P, double Left, double Top, double Width, double Height) {
  return Left < P.X && P.X < Left + Width && Top - Height < P.Y && P.Y < Top;
}

// Whether the corners lie in the area: all of them, or with Partial any one.
bool InArea(const TPDFDoublePoint (&Corners)[4], double Left, double Top, double Width, double Height,
            bool Partial) {
  const auto inside = [&](const TPDFDoublePoint& P) { return Inside(P, Left, Top, Width, Height); };
  return Partial ? std::any_of(std::begin(Corners), std::end(Corners), inside)
                 : std::all_of(std::begin(Corners), std::end(Corners), inside);
}

// Points per column or row of the laid-out text: a factor that is not a positive
// number would divide by zero or mirror the page, so it counts as the default.
double LayoutScale(double Factor, double Default) {
  return Factor > 0 && std::isfinite(Factor) ? Factor : Default;
}

}  // namespace

// ---- Plain text and records ----

std::u16string TPDFTextFunnel::GetRawText() {
  OrderSList();
  std::u16string out;
  out.reserve(1024);
  for (const TPDFTextFunnelBlock* block : FSList) out.append(Escaped(block->Text)).append(kLineEnd);
  return out;
}

std::string TPDFTextFunnel::TX(double x) const {
  return ZEVDoubleToStrConst((FOrigin == 2 || FOrigin == 3 ? FPageWidth - x : x) * FScale, 4);
}

std::string TPDFTextFunnel::TY(double y) const {
  return ZEVDoubleToStrConst((FOrigin == 1 || FOrigin == 2 ? FPageHeight - y : y) * FScale, 4);
}

std::u16string TPDFTextFunnel::GetCSV() {
  OrderSList();
  std::u16string out;
  out.reserve(1024);
  for (const TPDFTextFunnelBlock* block : FSList) {
    out.append(u"\"").append(ZEVAnsiToNative(block->FontName)).append(u"\",");
    out.append(ZEVAnsiToNative(block->Color)).append(u",");
    out.append(Number(block->TextSize, 2));
    for (const TPDFDoublePoint* corner : {&block->P1, &block->P2, &block->P3, &block->P4}) {
      out.append(u",").append(ZEVAnsiToNative(TX(corner->X)));
      out.append(u",").append(ZEVAnsiToNative(TY(corner->Y)));
    }
    out.append(u",\"").append(Escaped(block->Text)).append(u"\"").append(kLineEnd);
    if (!FOutputWidths) continue;
    // The distance to the next character's start; the last character reaches to the
    // block's end, measured upward for a block that does not run along one baseline.
    const std::vector<double>& offsets = block->DXoffsets;
    for (size_t k = 0; k + 1 < offsets.size(); ++k)
      out.append(Number((offsets[k + 1] - offsets[k]) * FScale, 4)).append(u",");
    if (!offsets.empty()) {
      const double end = block->P2.Y == block->P1.Y ? block->P3.X : block->P3.Y;
      out.append(Number((end - offsets.back()) * FScale, 4));
    }
    out.append(kLineEnd);
  }
  return out;
}

// ---- Laid-out lines ----

// A block joins the line of its nearest line head, behind the line's last block. Every
// link is made both ways at once (a block's LeftLine is set only while that block is
// placed, together with the RightLine of the block it joins), so a line is a chain that
// RightLine follows to its end, and it grows at its end only. The end of each line is
// therefore kept with the line (a union of its blocks) instead of walking the line
// again for every block placed, which would cost the square of a long line's length.
// No line comes back to its start: a block joins the line of another block only, a
// seed only that of an earlier seed of the same centre, which heads all of that
// centre's blocks.
void TPDFTextFunnel::SetTokenAdjacency() {
  UpdateSList();
  std::stable_sort(FSList.begin(), FSList.end(), [](const TPDFTextFunnelBlock* A, const TPDFTextFunnelBlock* B) {
    return SortByLeftThenTop(A, B) < 0;
  });
  const auto count = static_cast<int32_t>(FSList.size());

  // Line seeds: blocks that claim more than half of the rows they cover.
  std::vector<int32_t> rows(kRowTableSize, -1);
  std::vector<TPDFIntPair> seeds;
  for (int32_t k = 0; k < count; ++k) {
    const TPDFTextFunnelBlock& block = *FSList[static_cast<size_t>(k)];
    if (block.Height > kMaxSeedHeight) continue;
    int64_t claimed = 0;
    const int32_t last = std::min(block.Bottom, kRowTableSize - 1);
    for (int32_t y = std::max(block.Top, 0); y <= last; ++y) {
      if (rows[static_cast<size_t>(y)] != -1) continue;
      rows[static_cast<size_t>(y)] = k;
      ++claimed;
    }
    if (static_cast<double>(claimed) > block.Height / 2.0) seeds.push_back({block.VCentre, k});
  }
  // By centre, the first seed of each centre only: of seeds equally near, the first wins.
  std::stable_sort(seeds.begin(), seeds.end(),
                   [](const TPDFIntPair& A, const TPDFIntPair& B) { return A.VCentre < B.VCentre; });
  seeds.erase(std::unique(seeds.begin(), seeds.end(),
                          [](const TPDFIntPair& A, const TPDFIntPair& B) { return A.VCentre == B.VCentre; }),
              seeds.end());
  const auto lineHead = [&seeds](int32_t VCentre) {
    int32_t head = -1;
    int64_t nearest = kSeedReach;
    const auto consider = [&](const TPDFIntPair& Seed) {
      const int64_t d = std::abs(int64_t{Seed.VCentre} - VCentre);
      if (d < nearest || (d == nearest && head >= 0 && Seed.Index < head)) {
        nearest = d;
        head = Seed.Index;
      }
    };
    const auto next = std::lower_bound(seeds.begin(), seeds.end(), VCentre,
                                       [](const TPDFIntPair& Seed, int32_t V) { return Seed.VCentre < V; });
    if (next != seeds.begin()) consider(*std::prev(next));
    if (next != seeds.end()) consider(*next);
    return head;
  };

  // The lines so far, as sets of blocks; each root knows the block its line ends with.
  std::vector<int32_t> parent(static_cast<size_t>(count));
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<int32_t> lineEnd = parent;
  std::vector<int32_t> size(static_cast<size_t>(count), 1);
  const auto root = [&parent](int32_t k) {
    while (parent[static_cast<size_t>(k)] != k) {
      parent[static_cast<size_t>(k)] = parent[static_cast<size_t>(parent[static_cast<size_t>(k)])];
      k = parent[static_cast<size_t>(k)];
    }
    return k;
  };

  for (int32_t k = 0; k < count; ++k) {
    TPDFTextFunnelBlock& block = *FSList[static_cast<size_t>(k)];
    const int32_t head = lineHead(block.VCentre);
    if (head < 0 || head == k) continue;
    const int32_t headRoot = root(head);
    const int32_t end = lineEnd[static_cast<size_t>(headRoot)];
    TPDFTextFunnelBlock& last = *FSList[static_cast<size_t>(end)];
    if (int64_t{last.Right} >= int64_t{block.Left} + kLineOverlap) continue;
    const int32_t blockRoot = root(k);
    block.LeftLine = end;
    last.RightLine = k;
    // The joined line ends where the block's line ends.
    const int32_t keep = size[static_cast<size_t>(headRoot)] > size[static_cast<size_t>(blockRoot)] ? headRoot : blockRoot;
    const int32_t join = keep == headRoot ? blockRoot : headRoot;
    parent[static_cast<size_t>(join)] = keep;
    size[static_cast<size_t>(keep)] += size[static_cast<size_t>(join)];
    lineEnd[static_cast<size_t>(keep)] = lineEnd[static_cast<size_t>(blockRoot)];
  }
  // Links below and above are not made: UpLine and DownLine stay -1.
}

std::u16string TPDFTextFunnel::CreateTextLines() {
  const double horz = LayoutScale(FHorzScaleFactor, 5.0);
  const double vert = LayoutScale(FVertScaleFactor, 8.0);
  const double columns = std::trunc(FPageWidth / horz);
  const auto width = static_cast<size_t>(
      columns > 0 ? std::min<double>(4 * columns, static_cast<double>(kZEVMaxTextLineWidth)) : 0);
  const auto count = static_cast<int32_t>(FSList.size());

  std::vector<TPDFLineInfo> lines;
  for (int32_t k = 0; k < count; ++k) {
    TPDFTextFunnelBlock& block = *FSList[static_cast<size_t>(k)];
    block.Used = false;
    if (block.LeftLine == -1) lines.push_back({k, block.Top});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const TPDFLineInfo& A, const TPDFLineInfo& B) { return A.Top < B.Top; });

  std::u16string out;
  out.reserve(std::max<size_t>(width, 1024));
  std::u16string row(width, u' ');
  size_t written = 0;  // row positions below this may hold characters
  int64_t counter = 1;
  for (const TPDFLineInfo& line : lines) {
    const int64_t rowNumber = std::min<int64_t>(ZEVRound(static_cast<long double>(line.Top) / vert), kZEVMaxTextLineRows);
    if (counter < rowNumber) {
      for (int64_t i = counter + 1; i < rowNumber; ++i) out.append(kLineEnd);
      counter = rowNumber;
    }
    // Along the line. A block already written was followed by the rest of its line
    // then, so the walk ends there: the blocks after it are written too, and a line
    // that comes back on itself ends.
    int64_t e = -1;  // row position of the last character written
    int64_t r = -1;  // Right of the last block
    for (int32_t b = line.Index; b >= 0 && b < count;) {
      TPDFTextFunnelBlock& block = *FSList[static_cast<size_t>(b)];
      if (block.Used) break;
      // Positions from the row width on are not stored, wherever beyond it they are.
      int64_t c = std::min<int64_t>(ZEVRound(static_cast<long double>(block.Left) / horz), static_cast<int64_t>(width));
      if (c <= e + 1) {
        const double gap = static_cast<double>(int64_t{block.Left} - r);
        c = gap > static_cast<double>(int64_t{block.Bottom} - block.Top) / horz ? e + 2 : e + 1;
      }
      for (size_t j = 0; j < block.Text.size(); ++j) {
        const auto at = static_cast<size_t>(c) + 1 + j;
        if (at >= width) break;
        row[at] = block.Text[j];
        written = std::max(written, at + 1);
      }
      e = c + static_cast<int64_t>(block.Text.size());
      block.Used = true;
      r = block.Right;
      b = block.RightLine;
    }
    size_t used = written;
    while (used > 0 && row[used - 1] <= u' ') --used;
    out.append(row, 0, used).append(kLineEnd);
    ++counter;
    std::fill(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(written), u' ');
    written = 0;
  }
  return out;
}

// ---- Area queries, blocks and images ----

void TPDFTextFunnel::GetTextInArea(double Left, double Top, double Width, double Height, TVerorEDAStringList& List,
                                   bool Partial) const {
  List.Clear();
  for (const TPDFTextFunnelBlock& block : Blocks()) {
    const TPDFDoublePoint corners[4] = {block.P1, block.P2, block.P3, block.P4};
    if (InArea(corners, Left, Top, Width, Height, Partial)) List.Add(ZEVUTF8Encode(block.Text));
  }
}

void TPDFTextFunnel::GetImagesInArea(double Left, double Top, double Width, double Height, TVerorEDAStringList& List,
                                     bool Partial) const {
  List.Clear();
  for (const TPDFTextFunnelImage& image : FImages) {
    const TPDFDoublePoint corners[4] = {image.P1, image.P2, image.P3, image.P4};
    if (!InArea(corners, Left, Top, Width, Height, Partial)) continue;
    List.Add(ZEVCopy(image.XObjectName, 2, static_cast<int64_t>(image.XObjectName.size())) + " " +
             ZEVDoubleToStrConst(image.P1.X, 2) + " " + ZEVDoubleToStrConst(image.P1.Y, 2) + " " +
             ZEVDoubleToStrConst(std::fabs(image.P2.X - image.P1.X), 2) + " " +
             ZEVDoubleToStrConst(std::fabs(image.P3.Y - image.P1.Y), 2));
  }
}

PPDFTextFunnelBlock TPDFTextFunnel::TextBlock(int32_t I) const {
  return I >= 0 && static_cast<size_t>(I) < FSList.size() ? FSList[static_cast<size_t>(I)] : nullptr;
}

TPDFTextFunnelBlock TPDFTextFunnel::GetBlock(int32_t Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < FBlockCount ? FTextBlocks[static_cast<size_t>(Index)]
                                                                : TPDFTextFunnelBlock{};
}

TPDFTextFunnelImage TPDFTextFunnel::GetImage(int32_t Index) const {
  return Index >= 0 && static_cast<size_t>(Index) < FImages.size() ? FImages[static_cast<size_t>(Index)]
                                                                   : TPDFTextFunnelImage{};
}

}  // namespace pdfengine
