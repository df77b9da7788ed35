// The engine's facade as the statement recogniser uses it: direct-access operations that
// open a file read-only and hand out page counts, pages, page sizes and the text blocks
// of a page. Open files, pages and text-block lists are handed out as integer handles
// (1476395008, hexadecimal 58000000, plus a position in the handle table; 0 for none),
// and every handle is checked before use: an unknown, released or closed handle gives
// the operation's failure value (0, -1 where noted, or an empty text) and nothing
// already freed is touched.
//
// A failed open keeps its reason for one query of LastErrorCode (the kDAError codes
// below), and so does any operation that fails because the file needs more values kept
// than the engine keeps (kDAErrorTooLarge): its failure value then is no answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"
#include "pdfengine/text/RodevuPDFLibraryPicasso.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {

class TPDFTextList;

inline constexpr int32_t kVerorEDAHandleBase = 0x58000000;

// The reasons LastErrorCode gives for a failed open. No failure, an unsupported
// protection and an error during the open give kDAErrorNone.
inline constexpr int32_t kDAErrorNone = 0;
inline constexpr int32_t kDAErrorCouldNotOpen = 401;  // the file exists but cannot be read
inline constexpr int32_t kDAErrorBadPassword = 404;   // neither the user nor the owner password
inline constexpr int32_t kDAErrorBadStructure = 409;  // the file-structure reader failed
inline constexpr int32_t kDAErrorFileNotFound = 411;
inline constexpr int32_t kDAErrorTooLarge = 413;      // needs more values kept than the engine keeps

// The switches of DASetTextExtractionOptions, by option number.
enum TDAExtractionOption : int32_t {
  eoIgnoreFont = 1,
  eoIgnoreColor = 2,
  eoIgnoreBlocks = 3,
  eoOutputCMYK = 4,
  eoSortBlocks = 5,
  eoIgnoreDescenders = 6,
  eoIgnoreOverlaps = 7,
  eoIgnoreDuplicates = 8,
  eoSplitOnDoubleSpace = 9,
  eoTrimCharsOutsideArea = 10,
  eoSpecialMatch = 11,
  eoIgnoreRotated = 12,
  eoTrimWhitespace = 13,
  eoOutputNonAscii = 14,
  eoRemoveUnderscoreLines = 15,
};

class TVerorEDA {
 public:
  TVerorEDA();
  virtual ~TVerorEDA();
  TVerorEDA(const TVerorEDA&) = delete;
  TVerorEDA& operator=(const TVerorEDA&) = delete;

  // ---- Settings ----

  // Switch OptionID (a TDAExtractionOption) of the extraction settings on (NewValue 1)
  // or off (0); 1 when set, 0 for another value or option.
  virtual int32_t DASetTextExtractionOptions(int32_t OptionID, int32_t NewValue);
  // Units of the facade's other operations (0 points, 1 millimetres, 2 inches, others
  // as 0); the direct-access values stay in points. Returns 1.
  virtual int32_t SetMeasurementUnits(int32_t MeasurementUnits);
  virtual int32_t DASetTextExtractionWordGap(double NewWordGap);

  // ---- Files and pages ----

  // A file handle; 0 on failure, with the reason kept for LastErrorCode.
  virtual int32_t DAOpenFileReadOnly(const std::u16string& InputFileName, const std::u16string& Password);
  // The reason of the last failed open, then 0.
  virtual int32_t LastErrorCode();
  virtual int32_t DAGetPageCount(int32_t FileHandle);
  // The page handle of page Page (from 1); 0 when there is none.
  virtual int32_t DAFindPage(int32_t FileHandle, int32_t Page);
  // From the page's (inherited) media box, in points; 0 without one.
  virtual double DAGetPageWidth(int32_t FileHandle, int32_t PageRef);
  virtual double DAGetPageHeight(int32_t FileHandle, int32_t PageRef);
  // The page's text as one string (Options a TPageTextOutput).
  virtual std::u16string DAExtractPageText(int32_t FileHandle, int32_t PageRef, int32_t Options);
  // 1; the file's handle and the handles of its pages become invalid.
  virtual int32_t DACloseFile(int32_t FileHandle);

  // ---- Text blocks (indexes from 1) ----

  // A new text-block list of the page for ExtractOptions ptTextBlocks or ptWords; 0 for
  // other options and for a page without content.
  virtual int32_t DAExtractPageTextBlocks(int32_t FileHandle, int32_t PageRef, int32_t ExtractOptions);
  virtual int32_t DAGetTextBlockCount(int32_t TextBlockListID);
  virtual std::u16string DAGetTextBlockText(int32_t TextBlockListID, int32_t Index);
  // Coordinate BoundIndex (1 to 8: x1 y1 x2 y2 x3 y3 x4 y4) of the block's corners; 0
  // for an invalid list, -1 for an index out of range.
  virtual double DAGetTextBlockBound(int32_t TextBlockListID, int32_t Index, int32_t BoundIndex);
  virtual std::u16string DAGetTextBlockFontName(int32_t TextBlockListID, int32_t Index);
  virtual double DAGetTextBlockFontSize(int32_t TextBlockListID, int32_t Index);
  virtual int32_t DAGetTextBlockColorType(int32_t TextBlockListID, int32_t Index);
  virtual double DAGetTextBlockColor(int32_t TextBlockListID, int32_t Index, int32_t ColorComponent);
  virtual double DAGetTextBlockCharWidth(int32_t TextBlockListID, int32_t Index, int32_t CharIndex);
  // The block as labelled lines (count, font, size, colour key, corners, widths, text).
  virtual std::u16string DAGetTextBlockAsString(int32_t TextBlockListID, int32_t Index);
  // 1; the list is freed and its handle becomes invalid.
  virtual int32_t DAReleaseTextBlocks(int32_t TextBlockListID);

  const TZEVExtractionOptions& DATextExtractOptions() const { return FDATextExtractOptions; }
  int32_t MeasurementUnits() const { return FMeasurementUnits; }
  // Entries of the handle table an object was compared with to find its handle.
  int64_t HandleEntriesCompared() const { return FHandleEntriesCompared; }

 protected:
  // The handle of Item (0 for nullptr); the same object always gets the same handle.
  int32_t IntCast(const void* Item);
  // The object behind a handle, nullptr when the handle names none. The object may have
  // been freed: callers compare it with live objects before they use it.
  const void* IntUncast(int32_t Handle) const;
  TRevuzIZOLink* ValidFileHandle(int32_t FileHandle) const;
  TPDFIndRef* ValidPageRef(TRevuzIZOLink* Link, int32_t PageRef) const;
  TPDFTextList* ValidDATextBlockListID(int32_t TextBlockListID) const;

  int32_t FLastErrorCode = 0;
  std::vector<std::unique_ptr<TRevuzIZOLink>> FOpenFiles;
  TZEVExtractionOptions FDATextExtractOptions;
  std::vector<const void*> FIntCasts;
  // Compares an object with an entry of the handle index and counts the comparison, so
  // that what finding a handle costs can be measured, the first time as every time after.
  struct TCountedSameEntry {
    int64_t* Count;
    bool operator()(const void* A, const void* B) const {
      ++*Count;
      return A == B;
    }
  };
  int64_t FHandleEntriesCompared = 0;
  // The position of each object in FIntCasts: a reader of every page makes a handle for
  // each page and each of its lists, and a search from the start would cost the table's
  // length each time.
  std::unordered_map<const void*, uint32_t, std::hash<const void*>, TCountedSameEntry> FIntCastPositions{
      0, std::hash<const void*>(), TCountedSameEntry{&FHandleEntriesCompared}};
  std::vector<std::unique_ptr<TPDFTextList>> FTextBlockLists;
  // The list found for the handle asked about last, for the next question: a reader asks
  // for every corner and every character's width of a list in turn. A handle always
  // names the same object, so the pair holds until that list is released (the handle 0
  // names none).
  mutable int32_t FLastListID = 0;
  mutable TPDFTextList* FLastList = nullptr;
  // The storage of the list released last, for the next page's list.
  TPDFTextList FSpareTextList;
  int32_t FMeasurementUnits = 0;
  TGDIPlusSettings FRenderSettings;
};

// The classes the program makes; they add nothing.
class TRodevuPDFLibrary1611 : public TVerorEDA {};
class TRodevuPDFLibrary : public TRodevuPDFLibrary1611 {};

}  // namespace pdfengine
