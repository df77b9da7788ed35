#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

namespace pdfengine {

// One run on its way through AddText: its text and offsets relative to its first
// character, in the run's own units, after the cuts made so far. The funnel keeps one
// and fills it again for every run, so that its offsets keep their room.
struct TPDFTextFunnel::TRun {
  // A view of the caller's text, or of Kept where the text had units to drop; a cut
  // narrows the view.
  std::u16string_view S;
  std::u16string Kept;
  std::vector<double> DX;
  double TextSize = 0;
  double X = 0;
  double Y = 0;
  double Width = 0;
  double Height = 0;
  const std::string* Font = nullptr;
  const TPDFTextColor* Color = nullptr;
  const std::string* MatDump = nullptr;
  bool SlightlyRotated = false;
};

namespace {

TPDFDoublePoint Transform(const TPDFXForm& Mat, double X, double Y) {
  TPDFDoublePoint result;
  DoPDFXForm(Mat, TPDFDoublePoint{X, Y}, result);
  return result;
}

bool SamePoint(const TPDFDoublePoint& A, const TPDFDoublePoint& B) {
  return A.X == B.X && A.Y == B.Y;
}

// The linear part only: runs under the same rotation and scale may join wherever the
// translation put them.
std::string MatrixKey(const TPDFXForm& Mat) {
  return ZEVDoubleToStrConst(Mat.eM11, 4) + ZEVDoubleToStrConst(Mat.eM12, 4) +
         ZEVDoubleToStrConst(Mat.eM21, 4) + ZEVDoubleToStrConst(Mat.eM22, 4);
}

// The same value to the bit (negative zero is not zero: its key differs).
bool SameBits(double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; }

bool IsQuarterTurn(const TPDFXForm& Mat) {
  return Mat.eM11 == 0 && Mat.eM12 > 0 && Mat.eM21 < 0 && Mat.eM22 == 0;
}

bool AllOf(std::u16string_view S, char16_t C) {
  return std::all_of(S.begin(), S.end(), [C](char16_t Unit) { return Unit == C; });
}

int32_t ClampToInt32(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Coordinates come from the page's matrices and may be anything; a value beyond the
// 32-bit range saturates, NaN gives 0.
// ZEVRound of a double: to the nearest integer, ties to even. Page coordinates are
// doubles far inside 2^52, where a floor and the fraction it leaves (exact) decide,
// without the long double the general routine takes.
int64_t RoundHalfEven(double Value) {
  if (!(std::fabs(Value) < 0x1p52)) return ZEVRound(Value);
  // The floor as an integer (the conversion cuts toward zero, so one less below zero):
  // cheaper than the floating-point floor on every block's six values.
  int64_t whole = static_cast<int64_t>(Value);
  if (static_cast<double>(whole) > Value) --whole;
  const double fraction = Value - static_cast<double>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0)) ++whole;
  return whole;
}

int32_t RoundToInt32(double Value) { return ClampToInt32(RoundHalfEven(Value)); }

// RoundHalfEven of Value / 2, in integers: the half is exact, and an odd Value lies
// halfway between two integers, of which the even one is taken.
int64_t HalfToEven(int64_t Value) {
  int64_t half = Value >> 1;  // the floor, below zero too
  if ((Value & 1) != 0 && (half & 1) != 0) ++half;
  return half;
}

int Compare(int32_t A, int32_t B) { return A < B ? -1 : (A > B ? 1 : 0); }

// Whether S holds a U+0000 unit: a loop without an early way out, which the compiler
// turns into wide compares for a whole run at a time.
bool HasNul(std::u16string_view S) {
  bool nul = false;
  for (const char16_t unit : S) nul |= unit == u'\0';
  return nul;
}

// Keeps the characters A..B of the run; the offsets stay relative to the first one kept.
void Cut(std::u16string_view& S, std::vector<double>& DX, double& X, double& Width, size_t A,
         size_t B) {
  const double base = DX[A];
  X = X + base;
  Width = B + 1 < DX.size() ? DX[B + 1] - base : Width - base;
  S = S.substr(A, B + 1 - A);
  DX.erase(DX.begin() + static_cast<std::ptrdiff_t>(B) + 1, DX.end());
  DX.erase(DX.begin(), DX.begin() + static_cast<std::ptrdiff_t>(A));
  for (double& offset : DX) offset = offset - base;
}

// Blocks kept emptied for later pages, and the text units, offsets or key bytes one of
// them may keep room for. A statement page holds a few hundred blocks of a line or
// less; a page far beyond that (a drawing of single characters) frees what it needed
// above these when it is cleared, so memory stays bounded by a typical page, not the
// largest one.
constexpr size_t kKeptBlocks = 4096;
constexpr size_t kKeptBlockUnits = 1024;

}  // namespace

TPDFTextFunnel::TPDFTextFunnel()
    : FEnds(std::make_unique<TPDFTextFunnelEnds>(kKeptBlocks)), FRun(std::make_unique<TRun>()) {}

TPDFTextFunnel::~TPDFTextFunnel() = default;

void TPDFTextFunnel::Clear() {
  // The blocks stay for the next page, but no more of them and no more room in each
  // than a typical page needs.
  for (TPDFTextFunnelBlock& block : LiveBlocks()) {
    ShrinkBeyond(block.Text, kKeptBlockUnits);
    ShrinkBeyond(block.DXoffsets, kKeptBlockUnits);
    ShrinkBeyond(block.FontName, kKeptBlockUnits);
    ShrinkBeyond(block.MatDump, kKeptBlockUnits);
  }
  if (FTextBlocks.size() > kKeptBlocks) FTextBlocks.resize(kKeptBlocks);
  FBlockCount = 0;
  FEnds->Clear();
  FHaveRunGroup = false;  // its group went with the index
  FSList.clear();
  ShrinkBeyond(FSList, kKeptBlocks);
  ShrinkBeyond(FRun->Kept, kKeptBlockUnits);
  ShrinkBeyond(FRun->DX, kKeptBlockUnits);
  FImages.clear();
}

void TPDFTextFunnel::MoveStorageTo(TPDFTextFunnel& Into) {
  Clear();
  if (&Into == this) return;
  Into.Clear();
  std::swap(FTextBlocks, Into.FTextBlocks);
  std::swap(FEnds, Into.FEnds);
  std::swap(FRun, Into.FRun);
  std::swap(FSList, Into.FSList);
  std::swap(FImages, Into.FImages);
}

TPDFTextFunnelBlock& TPDFTextFunnel::NewBlock() {
  if (FBlockCount == FTextBlocks.size()) {
    TPDFTextFunnelBlock& block = FTextBlocks.emplace_back();
    ++FBlockCount;
    return block;
  }
  // A kept block: every field back to its initial value, the containers' room kept.
  TPDFTextFunnelBlock& block = FTextBlocks[FBlockCount++];
  block.P1 = block.P2 = block.P3 = block.P4 = TPDFDoublePoint();
  block.Text.clear();
  block.DXoffsets.clear();
  block.FontName.clear();
  block.MatDump.clear();
  block.Color.clear();
  block.TextSize = 0;
  block.Left = block.Top = block.Right = block.Bottom = block.Width = block.Height = 0;
  block.LeftLine = block.RightLine = block.UpLine = block.DownLine = 0;
  block.Used = false;
  block.HCentre = block.VCentre = 0;
  block.ColorArray.clear();
  return block;
}

void TPDFTextFunnel::SetArea(double Left, double Top, double Width, double Height) {
  FHasArea = true;
  FAreaLeft = Left;
  FAreaTop = Top;
  FAreaRight = Left + Width;
  FAreaBottom = Top - Height;
}

// The filters that may drop a run or cut it down, in their fixed order.
bool TPDFTextFunnel::PassesFilters(const TPDFXForm& Mat, TRun& Run) const {
  if (FIgnoreRotated && (Mat.eM12 != 0 || Mat.eM21 != 0)) {
    // Only the shear term decides: a page turned by a quarter (eM21 negative) still
    // counts as upright text, seen slightly rotated by the overlap test.
    if (Mat.eM21 >= 0.005) return false;
    Run.SlightlyRotated = true;
  }
  if (FTrimWhitespace) {
    const size_t first = Run.S.find_first_not_of(u' ');
    if (first == std::u16string::npos) return false;
    const size_t last = Run.S.find_last_not_of(u' ');
    Cut(Run.S, Run.DX, Run.X, Run.Width, first, last);
  }
  if (FRemoveUnderscoreLines && AllOf(Run.S, u'_')) return false;
  if (FHasArea) {
    const TPDFDoublePoint start = Transform(Mat, Run.X, Run.Y);
    if (start.Y > FAreaTop || start.Y < FAreaBottom) return false;
    if (!FTrimCharsOutsideArea) {
      if (start.X < FAreaLeft || start.X > FAreaRight) return false;
    } else {
      if (!(FAreaBottom < start.Y && start.Y < FAreaTop)) return false;
      size_t first = std::u16string::npos;
      size_t last = 0;
      for (size_t k = 0; k < Run.S.size(); ++k) {
        const double x = start.X + Run.DX[k] * Mat.eM11;
        if (FAreaLeft < x && x < FAreaRight) {
          if (first == std::u16string::npos) first = k;
          last = k;
        }
      }
      if (first == std::u16string::npos) return false;
      Cut(Run.S, Run.DX, Run.X, Run.Width, first, last);
    }
  }
  if (FIgnoreOverlaps) {
    if (AllOf(Run.S, u' ')) return false;
    const TPDFDoublePoint centre =
        Transform(Mat, Run.X + Run.Width / 2, Run.Y + Run.Height / 2);
    for (const TPDFTextFunnelBlock& block : Blocks()) {
      const double left = block.P1.X;
      double right = block.P3.X;
      if (Run.SlightlyRotated) right = right - 0.1 * (block.P3.X - block.P1.X);
      if (left <= centre.X && centre.X <= right && block.P1.Y <= centre.Y &&
          centre.Y <= block.P3.Y) {
        if (!FIgnoreDuplicates || Run.S == block.Text) return false;
      }
    }
  }
  return true;
}

bool TPDFTextFunnel::Compatible(const TPDFTextFunnelBlock& Block, const TRun& Run) const {
  return (FIgnoreFont || Block.FontName == *Run.Font) &&
         (FIgnoreColor || Block.Color == Run.Color->HexColor) &&
         (FIgnoreBlocks || Block.MatDump == *Run.MatDump);
}

void TPDFTextFunnel::AddText(const TPDFXForm& Mat, const std::u16string& AText,
                             const TPDFTextColor& Color, const std::string& Font,
                             double TextSize, double X, double Y, double Width, double Height,
                             const std::vector<double>& ADXoffsets) {
  TRun& run = *FRun;
  run.S = AText;
  if (HasNul(run.S)) {
    run.Kept.assign(AText);
    std::erase(run.Kept, u'\0');
    run.S = run.Kept;
  }
  if (run.S.empty()) return;
  // Offsets are taken by position, also where a dropped U+0000 shifted the text; those
  // missing are the last one given (or 0 without any).
  run.DX.resize(run.S.size());
  const double first = ADXoffsets.empty() ? 0 : ADXoffsets.front();
  const size_t given = std::min(run.DX.size(), ADXoffsets.size());
  for (size_t i = 0; i < given; ++i) run.DX[i] = ADXoffsets[i] - first;
  const double missing = (ADXoffsets.empty() ? 0 : ADXoffsets.back()) - first;
  for (size_t i = given; i < run.DX.size(); ++i) run.DX[i] = missing;
  run.TextSize = TextSize;
  run.X = X;
  run.Y = Y;
  run.Width = Width;
  run.Height = Height;
  run.Font = &Font;
  run.Color = &Color;
  run.MatDump = nullptr;
  run.SlightlyRotated = false;
  if (!PassesFilters(Mat, run)) return;
  // Runs of one text object mostly share their linear part: its key is made once.
  if (FMatrixKey.empty() || !SameBits(FKeyedMatrix.eM11, Mat.eM11) || !SameBits(FKeyedMatrix.eM12, Mat.eM12) ||
      !SameBits(FKeyedMatrix.eM21, Mat.eM21) || !SameBits(FKeyedMatrix.eM22, Mat.eM22)) {
    FKeyedMatrix = Mat;
    FMatrixKey = MatrixKey(Mat);
    FHaveRunGroup = false;  // the run's group depends on the key
  }
  run.MatDump = &FMatrixKey;
  Merge(Mat, run);
  FMatch = true;
}

// How a block qualifies for a run starting at Start: 1 as its continuation (the first
// search pass), 2 as its next word (the second pass), 0 not at all. Close tells a next
// word that starts so near that no space goes between.
//
// The keys are compared last: most blocks weighed lie on the run's line but too far
// along it, and fail on the distances alone.
int TPDFTextFunnel::Qualifies(const TPDFTextFunnelBlock& Block, const TRun& Run,
                              const TPDFDoublePoint& Start, double Gap, bool& Close) {
  ++FCounts.Compared;
  ++FCounts.Weighed;
  if (TextFunnelContinues(Block.P1.X, Block.P2, Start, Run.TextSize / 10)) return Compatible(Block, Run) ? 1 : 0;
  if (TextFunnelNextWord(Block.P2, Start, Gap)) {
    if (!Compatible(Block, Run)) return 0;
    Close = TextFunnelDistance(Block.P2, Start) < 0.15 * Gap;
    return 2;
  }
  return 0;
}

// The keys a group stands for, as far as the options compare them: each one with its
// length, so that no two sets of keys read the same.
void TPDFTextFunnel::MakeGroupKey(const std::string& Font, const std::string& Color, const std::string& MatDump) {
  FGroupKey.clear();
  for (const auto& [compared, key] : {std::pair{FGroupedByFont, &Font}, std::pair{FGroupedByColor, &Color},
                                      std::pair{FGroupedByMatrix, &MatDump}}) {
    if (!compared) continue;
    const uint64_t size = key->size();
    FGroupKey.append(reinterpret_cast<const char*>(&size), sizeof size);
    FGroupKey.append(*key);
  }
}

// The options that say which keys a block must share with a run changed within the
// page: every block finds its group anew.
void TPDFTextFunnel::Regroup() {
  FGroupedByFont = !FIgnoreFont;
  FGroupedByColor = !FIgnoreColor;
  FGroupedByMatrix = !FIgnoreBlocks;
  FEnds->Clear();
  FHaveRunGroup = false;
  for (size_t i = 0; i < FBlockCount; ++i) {
    const TPDFTextFunnelBlock& block = FTextBlocks[i];
    MakeGroupKey(block.FontName, block.Color, block.MatDump);
    FEnds->Add(FEnds->Group(FGroupKey), i, block.P1, block.P2);
  }
}

uint32_t TPDFTextFunnel::RunGroup(const TRun& Run) {
  if (FGroupedByFont == FIgnoreFont || FGroupedByColor == FIgnoreColor || FGroupedByMatrix == FIgnoreBlocks)
    Regroup();
  // The matrix key is the funnel's own, and made anew only where the group is forgotten.
  if (FHaveRunGroup && *Run.Font == FRunFont && Run.Color->HexColor == FRunColor) return FRunGroup;
  FRunFont.assign(*Run.Font);
  FRunColor.assign(Run.Color->HexColor);
  MakeGroupKey(FRunFont, FRunColor, *Run.MatDump);
  FRunGroup = FEnds->Group(FGroupKey);
  FHaveRunGroup = true;
  return FRunGroup;
}

// Both passes take the first qualifying block in creation order, the second pass only
// when the first finds none. Only blocks of the run's own keys can qualify, and of
// them only those whose end lies near the run's start: the index of block ends finds
// the first of them.
void TPDFTextFunnel::FindBlock(const TRun& Run, uint32_t Group, const TPDFDoublePoint& Start, int& Pass,
                               size_t& Found, bool& Close, uint64_t& Search) {
  Pass = 0;
  Search = 0;
  if (!FMatch || FBlockCount == 0) return;
  const double gap = FWordGap / 0.7 * Run.TextSize;
  if (FSpecialMatch) {
    Found = FBlockCount - 1;
    Pass = Qualifies(FTextBlocks[Found], Run, Start, gap, Close);
    return;
  }
  const TPDFTextFunnelEnds::TFound found = FEnds->Find(Group, Start, Run.TextSize / 10, gap, FCounts);
  Search = found.Search;
  if (found.Continuation != TPDFTextFunnelEnds::npos) {
    Pass = 1;
    Found = found.Continuation;
  } else if (found.NextWord != TPDFTextFunnelEnds::npos) {
    Pass = 2;
    Found = found.NextWord;
    Close = TextFunnelDistance(FTextBlocks[Found].P2, Start) < 0.15 * gap;
  }
}

void TPDFTextFunnel::Merge(const TPDFXForm& Mat, const TRun& Run) {
  const TPDFDoublePoint start = Transform(Mat, Run.X, Run.Y);
  int pass = 0;
  size_t found = 0;
  bool close = false;
  uint64_t search = 0;
  const uint32_t group = RunGroup(Run);
  FindBlock(Run, group, start, pass, found, close, search);

  const TPDFDoublePoint c1 = start;
  const TPDFDoublePoint c2 = Transform(Mat, Run.X + Run.Width, Run.Y);
  const TPDFDoublePoint c3 = Transform(Mat, Run.X + Run.Width, Run.Y + Run.Height);
  const TPDFDoublePoint c4 = Transform(Mat, Run.X, Run.Y + Run.Height);
  const bool quarterTurn = IsQuarterTurn(Mat);
  const size_t m = Run.S.size();
  // The page offsets of the run's characters, added at the end of Into.
  auto addOffsets = [&](std::vector<double>& Into) {
    const size_t first = Into.size();
    Into.resize(first + m, c1.X);
    if (!quarterTurn)
      for (size_t k = 0; k < m; ++k) Into[first + k] = c1.X + Run.DX[k] * Mat.eM11;
  };

  // Appending: the text with one offset per unit (a space first when Spaced, at the
  // block's old end; the run's first offset replaced by Lead when given); the block
  // then ends where the run does.
  auto append = [&](TPDFTextFunnelBlock& block, bool spaced, const double* lead) {
    if (spaced) {
      block.Text.push_back(u' ');
      block.DXoffsets.push_back(block.P2.X);
    }
    block.Text.append(Run.S);
    const size_t first = block.DXoffsets.size();
    addOffsets(block.DXoffsets);
    if (lead) block.DXoffsets[first] = *lead;
    // The index holds the block by its end.
    if (!SamePoint(block.P2, c2)) FEnds->Move(found, c2, search);
    block.P2 = c2;
    block.P3 = c3;
  };

  bool newBlock = true;
  if (pass == 2) {
    TPDFTextFunnelBlock& block = FTextBlocks[found];
    if (!FSplitWords) {
      newBlock = false;
      append(block, !close, nullptr);
    } else if (close) {
      newBlock = false;
      const double lead = block.P2.X;
      append(block, false, &lead);
    }
  } else if (pass == 1) {
    TPDFTextFunnelBlock& block = FTextBlocks[found];
    // A run that ends where the block ends, or lies inside it on its first baseline, is
    // drawn over the block's text (bold by overprinting, shadows) and kept apart.
    const bool overprint = SamePoint(c2, block.P2) || SamePoint(c3, block.P3) ||
                           (c1.X >= block.P1.X && c3.X <= block.P3.X && c1.Y == block.P1.Y);
    if (!overprint) {
      newBlock = false;
      const double lead = quarterTurn ? c1.Y : c1.X;
      append(block, false, &lead);
    }
  }

  if (newBlock) {
    TPDFTextFunnelBlock& block = NewBlock();
    block.P1 = c1;
    block.P2 = c2;
    block.P3 = c3;
    block.P4 = c4;
    block.Text.assign(Run.S);
    if (quarterTurn)
      block.DXoffsets.assign(m, c1.Y);
    else
      addOffsets(block.DXoffsets);
    block.FontName.assign(*Run.Font);
    block.MatDump.assign(*Run.MatDump);
    block.Color.assign(Run.Color->HexColor);
    block.TextSize = Run.TextSize;
    block.ColorArray.assign(Run.Color->Color.begin(), Run.Color->Color.end());
    FEnds->Add(group, FBlockCount - 1, block.P1, block.P2, search);
  }
  // Pointers into the blocks may have moved.
  FSList.clear();
}

void TPDFTextFunnel::UpdateSList() {
  for (TPDFTextFunnelBlock& block : LiveBlocks()) {
    block.Left = RoundToInt32(block.P1.X);
    block.Top = RoundToInt32(FPageHeight - block.P3.Y);
    block.Right = RoundToInt32(block.P3.X);
    block.Bottom = RoundToInt32(FPageHeight - block.P1.Y);
    block.Width = ClampToInt32(int64_t{block.Right} - block.Left);
    block.Height = ClampToInt32(int64_t{block.Bottom} - block.Top);
    block.LeftLine = -1;
    block.RightLine = -1;
    block.UpLine = -1;
    block.DownLine = -1;
    block.VCentre = ClampToInt32(block.Top + HalfToEven(block.Height));
    block.HCentre = ClampToInt32(block.Left + HalfToEven(block.Width));
  }
  FSList.clear();
  FSList.reserve(FBlockCount);
  for (TPDFTextFunnelBlock& block : LiveBlocks()) FSList.push_back(&block);
}

int TPDFTextFunnel::SortByTopThenLeft(const TPDFTextFunnelBlock* A, const TPDFTextFunnelBlock* B) {
  const int byTop = Compare(A->Top, B->Top);
  return byTop != 0 ? byTop : Compare(A->Left, B->Left);
}

int TPDFTextFunnel::SortByLeftThenTop(const TPDFTextFunnelBlock* A, const TPDFTextFunnelBlock* B) {
  const int byLeft = Compare(A->Left, B->Left);
  return byLeft != 0 ? byLeft : Compare(A->Top, B->Top);
}

void TPDFTextFunnel::OrderSList() {
  UpdateSList();
  // Stable, so that blocks on the same spot keep the order in which they were drawn.
  if (FSortBlocks)
    std::stable_sort(FSList.begin(), FSList.end(),
                     [](const TPDFTextFunnelBlock* A, const TPDFTextFunnelBlock* B) {
                       return SortByTopThenLeft(A, B) < 0;
                     });
}

std::unique_ptr<TPDFTextList> TPDFTextFunnel::GetTextList(TPDFTextList* Spare) {
  OrderSList();
  auto list = std::make_unique<TPDFTextList>();
  if (Spare) Spare->MoveStorageTo(*list);
  list->Reserve(FSList.size());
  for (const TPDFTextFunnelBlock* block : FSList) {
    // Filled in place: an item kept from an earlier list reuses its room.
    TPDFTextListItem& item = list->NewItem();
    item.Bounds = {block->P1.X, block->P1.Y, block->P2.X, block->P2.Y,
                   block->P3.X, block->P3.Y, block->P4.X, block->P4.Y};
    item.Text.assign(block->Text);
    item.FontName.assign(block->FontName);
    item.FontSize = block->TextSize;
    item.Color.HexColor.assign(block->Color);
    item.Color.Color.assign(block->ColorArray.begin(), block->ColorArray.end());
    const std::vector<double>& offsets = block->DXoffsets;
    item.Widths.resize(offsets.size());
    for (size_t j = 0; j + 1 < offsets.size(); ++j)
      item.Widths[j] = (offsets[j + 1] - offsets[j]) * FScale;
    if (!offsets.empty()) item.Widths.back() = (block->P3.X - offsets.back()) * FScale;
  }
  return list;
}

}  // namespace pdfengine
