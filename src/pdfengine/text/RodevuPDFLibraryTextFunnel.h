// The output stage of text-mode rendering. The text-showing operators hand every shown
// run to AddText, which drops unwanted runs and merges the others into text blocks: a
// block is a line fragment that shares font, colour and matrix and runs on along one
// baseline. After the page, GetTextList turns the blocks into a TPDFTextList, and the
// page-text outputs write them out as plain text, comma-separated records or laid-out
// lines.
//
// Grouping compares floating-point results exactly (the build keeps the compiler from
// fusing multiply-adds), so the same page groups the same way on every machine.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryMatrix.h"
#include "pdfengine/reader/RodevuPDFLibraryTextColor.h"
#include "pdfengine/text/RodevuPDFLibraryTextFunnelEnds.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {

class TVerorEDAStringList;

// One text block. Corners are page coordinates in points, y upward; the integer fields
// are top-down page coordinates, computed by UpdateSList.
struct TPDFTextFunnelBlock {
  TPDFDoublePoint P1;  // lower left of the first run
  TPDFDoublePoint P2;  // lower right of the last run merged: where a continuation is looked for
  TPDFDoublePoint P3;  // upper right of the last run merged
  TPDFDoublePoint P4;  // upper left of the first run
  std::u16string Text;
  // One page x coordinate per unit of Text: where that character starts.
  std::vector<double> DXoffsets;
  std::string FontName;  // of the first run, as are the keys, size and colour below
  std::string MatDump;   // the matrix key (see AddText)
  std::string Color;     // the colour key
  double TextSize = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  // Positions in SList of the neighbouring blocks of a laid-out text line, -1 for none.
  int32_t LeftLine = 0;
  int32_t RightLine = 0;
  int32_t UpLine = 0;
  int32_t DownLine = 0;
  bool Used = false;  // already written out by the line layout
  int32_t HCentre = 0;
  int32_t VCentre = 0;
  std::vector<double> ColorArray;
};
using PPDFTextFunnelBlock = TPDFTextFunnelBlock*;

// An image seen on the page; the text road never fills the list.
struct TPDFTextFunnelImage {
  std::string XObjectName;    // the resource name with its leading "/"
  std::string XObjectObjRef;  // the object reference
  TPDFDoublePoint P1;
  TPDFDoublePoint P2;
  TPDFDoublePoint P3;
  TPDFDoublePoint P4;
};

// A text line of the laid-out page text: its first block (a position in SList) and
// that block's Top.
struct TPDFLineInfo {
  int32_t Index = 0;
  int32_t Top = 0;
};

// A block that claims the rows it covers in SetTokenAdjacency, and so heads a text line.
struct TPDFIntPair {
  int32_t VCentre = 0;
  int32_t Index = 0;  // position in SList
};

class TPDFTextFunnel {
 public:
  TPDFTextFunnel();
  ~TPDFTextFunnel();
  TPDFTextFunnel(const TPDFTextFunnel&) = delete;
  TPDFTextFunnel& operator=(const TPDFTextFunnel&) = delete;

  // Empties the blocks and images; options, the match flag and the area stay. The
  // blocks' storage is kept for the next page (within kKeptBlocks blocks).
  void Clear();
  // Hands the funnel's storage (blocks, their text and offsets, the index and lists
  // around them) to Into and leaves both without blocks or images; options stay with
  // each. A reader going page by page makes a funnel per page: freed with it, the
  // storage would be given back to the system after every page and faulted in again at
  // the next one.
  void MoveStorageTo(TPDFTextFunnel& Into);
  // Restricts the funnel to an area of the page (points, y upward, Top its upper
  // edge). Nothing clears the area again.
  void SetArea(double Left, double Top, double Width, double Height);
  // False makes the next run that is kept start a new block; every kept run sets it
  // back to true, a dropped run leaves it.
  void SetNextMatch(bool Match) { FMatch = Match; }

  // Adds one run. (X, Y) is the lower-left corner of the run's box, Width its advance
  // and Height its extent upwards, in the run's own coordinates, which Mat maps to the
  // page. ADXoffsets gives, per UTF-16 unit of AText, where that character starts
  // along the run in the units of X. The caller passes one offset per unit; should it
  // pass fewer, the missing ones are taken as the last one given (zero width), never
  // read beyond the array.
  void AddText(const TPDFXForm& Mat, const std::u16string& AText, const TPDFTextColor& Color,
               const std::string& Font, double TextSize, double X, double Y, double Width,
               double Height, const std::vector<double>& ADXoffsets);

  // Computes the integer fields of every block and fills SList with all blocks in
  // creation order. SList points into the blocks until the next AddText or Clear.
  void UpdateSList();
  // A new list of the blocks, sorted top to bottom and then left to right with
  // SortBlocks, else in creation order. The caller owns it.
  std::unique_ptr<TPDFTextList> GetTextList(TPDFTextList* Spare = nullptr);

  // Ascending orders of two blocks: -1, 0 or 1.
  static int SortByTopThenLeft(const TPDFTextFunnelBlock* A, const TPDFTextFunnelBlock* B);
  static int SortByLeftThenTop(const TPDFTextFunnelBlock* A, const TPDFTextFunnelBlock* B);

  // The blocks in creation order and, after UpdateSList, in output order.
  std::span<const TPDFTextFunnelBlock> Blocks() const { return {FTextBlocks.data(), FBlockCount}; }
  const std::vector<PPDFTextFunnelBlock>& SList() const { return FSList; }
  // Blocks weighed as a place for a run since the funnel was made (those whose end lies
  // within reach of the run's baseline and that the search looked at), and all the
  // candidates compared on the way, entries of the index of block ends passed by
  // included: the cost of grouping.
  uint64_t BlocksExamined() const { return FCounts.Weighed; }
  uint64_t CandidatesCompared() const { return FCounts.Compared; }

  // ---- Options ----
  // Corner of the output coordinates for the page-text outputs: 0 lower left, 1 upper
  // left, 2 upper right, 3 lower right.
  int32_t Origin() const { return FOrigin; }
  void SetOrigin(int32_t Value) { FOrigin = Value; }
  // Factor applied to output widths (and coordinates of the page-text outputs).
  double Scale() const { return FScale; }
  void SetScale(double Value) { FScale = Value; }
  double PageWidth() const { return FPageWidth; }
  void SetPageWidth(double Value) { FPageWidth = Value; }
  double PageHeight() const { return FPageHeight; }
  void SetPageHeight(double Value) { FPageHeight = Value; }
  // Word mode: a run that is a word gap away starts a new block.
  bool SplitWords() const { return FSplitWords; }
  void SetSplitWords(bool Value) { FSplitWords = Value; }
  bool OutputWidths() const { return FOutputWidths; }
  void SetOutputWidths(bool Value) { FOutputWidths = Value; }
  bool NeedImages() const { return FNeedImages; }
  // How far a run may start after a block and still join it as the next word, as a
  // fraction of 0.7 font sizes.
  double WordGap() const { return FWordGap; }
  void SetWordGap(double Value) { FWordGap = Value; }
  bool IgnoreFont() const { return FIgnoreFont; }
  void SetIgnoreFont(bool Value) { FIgnoreFont = Value; }
  bool IgnoreColor() const { return FIgnoreColor; }
  void SetIgnoreColor(bool Value) { FIgnoreColor = Value; }
  // Blocks may mix matrix keys.
  bool IgnoreBlocks() const { return FIgnoreBlocks; }
  void SetIgnoreBlocks(bool Value) { FIgnoreBlocks = Value; }
  bool SortBlocks() const { return FSortBlocks; }
  void SetSortBlocks(bool Value) { FSortBlocks = Value; }
  // Read by the text-showing operators.
  bool IgnoreDescenders() const { return FIgnoreDescenders; }
  void SetIgnoreDescenders(bool Value) { FIgnoreDescenders = Value; }
  // Drop runs whose centre lies in an existing block ...
  bool IgnoreOverlaps() const { return FIgnoreOverlaps; }
  void SetIgnoreOverlaps(bool Value) { FIgnoreOverlaps = Value; }
  // ... and with this, only those whose text equals the block's.
  bool IgnoreDuplicates() const { return FIgnoreDuplicates; }
  void SetIgnoreDuplicates(bool Value) { FIgnoreDuplicates = Value; }
  // Read by the fill-colour conversion.
  bool OutputCMYK() const { return FOutputCMYK; }
  void SetOutputCMYK(bool Value) { FOutputCMYK = Value; }
  // Read by the text-showing operators.
  bool SplitOnDoubleSpace() const { return FSplitOnDoubleSpace; }
  void SetSplitOnDoubleSpace(bool Value) { FSplitOnDoubleSpace = Value; }
  // Cut characters outside the area instead of dropping the run.
  bool TrimCharsOutsideArea() const { return FTrimCharsOutsideArea; }
  void SetTrimCharsOutsideArea(bool Value) { FTrimCharsOutsideArea = Value; }
  // Only the newest block may be joined.
  bool SpecialMatch() const { return FSpecialMatch; }
  void SetSpecialMatch(bool Value) { FSpecialMatch = Value; }
  bool IgnoreRotated() const { return FIgnoreRotated; }
  void SetIgnoreRotated(bool Value) { FIgnoreRotated = Value; }
  // Strip leading and trailing spaces of each run.
  bool TrimWhitespace() const { return FTrimWhitespace; }
  void SetTrimWhitespace(bool Value) { FTrimWhitespace = Value; }
  // Read by the text-showing operators.
  bool OutputNonAscii() const { return FOutputNonAscii; }
  void SetOutputNonAscii(bool Value) { FOutputNonAscii = Value; }
  // Drop runs made only of underscores.
  bool RemoveUnderscoreLines() const { return FRemoveUnderscoreLines; }
  void SetRemoveUnderscoreLines(bool Value) { FRemoveUnderscoreLines = Value; }
  // Points per text column and per text row of the laid-out page text.
  double HorzScaleFactor() const { return FHorzScaleFactor; }
  void SetHorzScaleFactor(double Value) { FHorzScaleFactor = Value; }
  double VertScaleFactor() const { return FVertScaleFactor; }
  void SetVertScaleFactor(double Value) { FVertScaleFactor = Value; }

  bool HasArea() const { return FHasArea; }
  double AreaLeft() const { return FAreaLeft; }
  double AreaTop() const { return FAreaTop; }
  double AreaRight() const { return FAreaRight; }
  double AreaBottom() const { return FAreaBottom; }

  // ---- Page-text outputs ----
  // GetRawText, GetCSV and SetTokenAdjacency recompute SList (which resets the links
  // between blocks); GetRawText and GetCSV write the blocks in the order GetTextList
  // gives them. No blocks give an empty text.

  // Each block's text on a line of its own, CR as a space and double quotes escaped
  // with a backslash; every line ends in CR LF.
  std::u16string GetRawText();
  // One record per block: "font",colour key,size,the four corners x y (through TX and
  // TY),"text"; with OutputWidths a line of the character widths after each.
  std::u16string GetCSV();
  // One output coordinate: times Scale, measured from the corner Origin names.
  std::string TX(double x) const;
  std::string TY(double y) const;
  // Links the blocks of each text line from left to right (LeftLine, RightLine), with
  // SList in order of Left, for CreateTextLines.
  void SetTokenAdjacency();
  // The linked lines printed on a character grid: HorzScaleFactor points per column,
  // VertScaleFactor points per row, empty lines for the rows between. Works on SList
  // and the links as SetTokenAdjacency left them and marks every block written Used.
  std::u16string CreateTextLines();

  // ---- Area queries (page coordinates, Top the upper edge; strictly inside) ----
  // List is cleared, then gets the UTF-8 text of every block in creation order that
  // lies inside the area with all four corners (with Partial: with any of them).
  void GetTextInArea(double Left, double Top, double Width, double Height, TVerorEDAStringList& List,
                     bool Partial) const;
  // The same over the images: "NAME X Y WIDTH HEIGHT" (the name without its leading
  // "/", numbers with two decimals).
  void GetImagesInArea(double Left, double Top, double Width, double Height, TVerorEDAStringList& List,
                       bool Partial) const;

  // ---- Blocks and images by index (from 0) ----
  int32_t BlockCount() const { return static_cast<int32_t>(FBlockCount); }
  // Entry I of SList (after UpdateSList or an output); nullptr outside it.
  PPDFTextFunnelBlock TextBlock(int32_t I) const;
  // A copy of block Index in creation order; an empty block outside the blocks.
  TPDFTextFunnelBlock GetBlock(int32_t Index) const;
  // Images are never met while rendering text; callers that want the list fill it.
  void AddImage(const TPDFTextFunnelImage& Image) { FImages.push_back(Image); }
  int32_t ImageCount() const { return static_cast<int32_t>(FImages.size()); }
  // A copy of image Index; an empty image outside the list.
  TPDFTextFunnelImage GetImage(int32_t Index) const;
  void SetNeedImages() { FNeedImages = true; }

 private:
  struct TRun;
  bool PassesFilters(const TPDFXForm& Mat, TRun& Run) const;
  bool Compatible(const TPDFTextFunnelBlock& Block, const TRun& Run) const;
  int Qualifies(const TPDFTextFunnelBlock& Block, const TRun& Run, const TPDFDoublePoint& Start,
                double Gap, bool& Close);
  void Merge(const TPDFXForm& Mat, const TRun& Run);
  // A new block after the others in its initial state: a kept one where there is one
  // (its text and arrays keep their room).
  TPDFTextFunnelBlock& NewBlock();
  // The blocks of the page, in creation order.
  std::span<TPDFTextFunnelBlock> LiveBlocks() { return {FTextBlocks.data(), FBlockCount}; }

  // Search names the index's search for the block made or moved after it.
  void FindBlock(const TRun& Run, uint32_t Group, const TPDFDoublePoint& Start, int& Pass, size_t& Found,
                 bool& Close, uint64_t& Search);
  // The group of blocks the run may join (TPDFTextFunnelEnds).
  uint32_t RunGroup(const TRun& Run);
  void Regroup();
  // Into FGroupKey.
  void MakeGroupKey(const std::string& Font, const std::string& Color, const std::string& MatDump);

  // The page's blocks are the first FBlockCount; those after them are kept from earlier
  // pages, their text and arrays reused by the next blocks made.
  std::vector<TPDFTextFunnelBlock> FTextBlocks;
  size_t FBlockCount = 0;
  // Every block's end, with the group of its keys.
  std::unique_ptr<TPDFTextFunnelEnds> FEnds;
  // The keys the groups compare, and the last run's keys and group (runs mostly share
  // them with the one before).
  bool FGroupedByFont = true;
  bool FGroupedByColor = true;
  bool FGroupedByMatrix = true;
  std::string FGroupKey;
  std::string FRunFont;
  std::string FRunColor;
  uint32_t FRunGroup = 0;
  bool FHaveRunGroup = false;
  // The run being added: reused from run to run.
  std::unique_ptr<TRun> FRun;
  TPDFTextFunnelEnds::TCounts FCounts;
  std::vector<PPDFTextFunnelBlock> FSList;
  std::vector<TPDFTextFunnelImage> FImages;
  int32_t FOrigin = 0;
  double FScale = 1.0;
  double FPageWidth = 0;
  double FPageHeight = 0;
  bool FSplitWords = false;
  bool FOutputWidths = false;
  bool FMatch = true;
  // The linear part of the last run's matrix and its key.
  TPDFXForm FKeyedMatrix;
  std::string FMatrixKey;
  bool FNeedImages = false;
  double FWordGap = 0.7;
  bool FIgnoreFont = false;
  bool FIgnoreColor = false;
  bool FIgnoreBlocks = false;
  bool FSortBlocks = false;
  bool FIgnoreDescenders = false;
  bool FIgnoreOverlaps = false;
  bool FIgnoreDuplicates = false;
  bool FSplitOnDoubleSpace = false;
  bool FTrimCharsOutsideArea = false;
  bool FSpecialMatch = false;
  bool FIgnoreRotated = false;
  bool FTrimWhitespace = false;
  bool FOutputNonAscii = false;
  bool FRemoveUnderscoreLines = false;
  bool FHasArea = false;
  double FAreaLeft = 0;
  double FAreaTop = 0;
  double FAreaRight = 0;
  double FAreaBottom = 0;
  bool FOutputCMYK = false;
  double FVertScaleFactor = 8.0;
  double FHorzScaleFactor = 5.0;

  // UpdateSList, then with SortBlocks SList sorted top to bottom, then left to right:
  // the order of the text list, the raw text and the records.
  void OrderSList();
};

}  // namespace pdfengine
