/*
 * Implements the direct-access facade: each open file is a TRevuzIZOLink and each extracted page's
 * text blocks a TPDFTextList, both owned by the facade in vectors, and the caller sees them only
 * as integer handles from IntCast. Every operation turns its handle back with IntUncast and
 * matches the result against live objects (ValidFileHandle, ValidPageRef, ValidDATextBlockListID)
 * before touching it. File and page operations run inside Guarded, so errors become failure
 * values, and an open's failure reason waits in FLastErrorCode for LastErrorCode. A released list
 * hands its storage to FSpareTextList, which the next extraction passes to the document.
 */
#include "pdfengine/document/RodevuPDFLibrary.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {

namespace {

// Bits 27, 28 and 30 mark a handle; the low 27 bits (kHandlePositionMask) hold the position in
// FIntCasts, so position 2 gives 0x58000002.
constexpr uint32_t kHandleBits = 0x58000000;
constexpr uint32_t kHandlePositionMask = 0x07FFFFFF;

// The facade answers every failure with its failure value; an error deep in a file's
// structure must not escape to the caller either. A file that needs more values kept
// than the engine keeps says so in ErrorCode: its failure value is no answer about the
// file.
template <typename TResult, typename TBody>
TResult Guarded(TResult Failure, int32_t& ErrorCode, TBody&& Body) {
  // EPDFKeptValuesError is listed before std::exception so that it sets kDAErrorTooLarge whatever
  // its base; other std::exception errors leave ErrorCode as it was, and anything not derived from
  // std::exception is not caught here.
  try {
    return Body();
  } catch (const EPDFKeptValuesError&) {
    ErrorCode = kDAErrorTooLarge;
    return Failure;
  } catch (const std::exception&) {
    return Failure;
  }
}

// Frees the item of Owner that is Item.
template <typename T>
void EraseOwned(std::vector<std::unique_ptr<T>>& Owner, const T* Item) {
  // Item must be one that Owner holds: callers pass only objects they have just found in it.
  // Erasing the unique_ptr frees the object.
  Owner.erase(std::find_if(Owner.begin(), Owner.end(), [Item](const std::unique_ptr<T>& held) { return held.get() == Item; }));
}

int32_t ErrorCodeOf(TRevuzIZOOpenProblem OpenProblem) {
  // opNone, and any value not listed, falls through to kDAErrorNone.
  switch (OpenProblem) {
    case opCouldNotOpen: return kDAErrorCouldNotOpen;
    case opBadPassword: return kDAErrorBadPassword;
    case opBadStructure: return kDAErrorBadStructure;
    case opFileNotFound: return kDAErrorFileNotFound;
    case opTooLarge: return kDAErrorTooLarge;
    case opNone: break;
  }
  return kDAErrorNone;
}

}  // namespace

TVerorEDA::TVerorEDA() {
  // Defaults that stay until the caller changes them; of these, only the word gap has a setter in
  // this facade.
  FDATextExtractOptions.WordGap = 0.7;
  FDATextExtractOptions.HorzScaleFactor = 5.0;
  FDATextExtractOptions.VertScaleFactor = 8.0;
  DefaultGDIPlusSettings(FRenderSettings);
}

// The lists go before the files whose pages they were made from.
TVerorEDA::~TVerorEDA() {
  FTextBlockLists.clear();
  FOpenFiles.clear();
}

// ---- Handles ----

int32_t TVerorEDA::IntCast(const void* Item) {
  // The table only grows: an object keeps its position after it is freed, which is why IntUncast's
  // result must be checked against live objects.
  if (!Item) return 0;
  // emplace keeps the existing entry for an object seen before, so added is false and the same
  // position comes back; a new object gets the table's current length, e.g. the third distinct
  // object gets position 2, handle 1476395010.
  const auto [entry, added] = FIntCastPositions.emplace(Item, static_cast<uint32_t>(FIntCasts.size()));
  if (added) FIntCasts.push_back(Item);
  return static_cast<int32_t>(kHandleBits + entry->second);
}

const void* TVerorEDA::IntUncast(int32_t Handle) const {
  const auto bits = static_cast<uint32_t>(Handle);
  // All three marker bits must be set; a position at or past the table's end then gives nullptr,
  // so handle 0 and small integers never resolve.
  if ((bits & kHandleBits) != kHandleBits) return nullptr;
  const uint32_t position = bits & kHandlePositionMask;
  return position < FIntCasts.size() ? FIntCasts[position] : nullptr;
}

TRevuzIZOLink* TVerorEDA::ValidFileHandle(int32_t FileHandle) const {
  const void* item = IntUncast(FileHandle);
  // A closed file's link is gone from FOpenFiles, so its stale handle matches nothing here.
  for (const auto& link : FOpenFiles)
    if (link.get() == item) return link.get();
  return nullptr;
}

// A page handle is one of the page references the file's document handed out (so it is
// alive, whatever else the handle table holds) and still names a page.
TPDFIndRef* TVerorEDA::ValidPageRef(TRevuzIZOLink* Link, int32_t PageRef) const {
  const void* item = IntUncast(PageRef);
  if (!Link || !item) return nullptr;
  auto* ref = static_cast<TPDFIndRef*>(const_cast<void*>(item));
  // The && runs IsPage only for a reference the document handed out; a handle of a file or a list,
  // or of another file's page, fails the first test.
  return Link->FDoc->HandedOutPage(ref) && Link->FDoc->IsPage(ref) ? ref : nullptr;
}

TPDFTextList* TVerorEDA::ValidDATextBlockListID(int32_t TextBlockListID) const {
  // A repeat question is answered without a search; with the cache empty, handle 0 yields
  // FLastList, which is nullptr.
  if (TextBlockListID == FLastListID) return FLastList;
  const void* item = IntUncast(TextBlockListID);
  for (const auto& list : FTextBlockLists)
    if (list.get() == item) {
      FLastListID = TextBlockListID;
      FLastList = list.get();
      return FLastList;
    }
  return nullptr;
}

// ---- Settings ----

int32_t TVerorEDA::DASetTextExtractionOptions(int32_t OptionID, int32_t NewValue) {
  // Only 0 and 1 are accepted; any other value changes nothing.
  if (NewValue != 0 && NewValue != 1) return 0;
  TZEVExtractionOptions& o = FDATextExtractOptions;
  // In option-number order.
  bool* const switches[] = {
      &o.IgnoreFont,         &o.IgnoreColor,          &o.IgnoreBlocks, &o.OutputCMYK,    &o.SortBlocks,
      &o.IgnoreDescenders,   &o.IgnoreOverlaps,       &o.IgnoreDuplicates, &o.SplitOnDoubleSpace,
      &o.TrimCharsOutsideArea, &o.SpecialMatch,       &o.IgnoreRotated, &o.TrimWhitespace, &o.OutputNonAscii,
      &o.RemoveUnderscoreLines,
  };
  // The array needs one entry per option, fifteen, so that OptionID minus eoIgnoreFont indexes it:
  // option 5 (eoSortBlocks) sets switches[4], SortBlocks.
  static_assert(sizeof(switches) / sizeof(switches[0]) == eoRemoveUnderscoreLines);
  if (OptionID < eoIgnoreFont || OptionID > eoRemoveUnderscoreLines) return 0;
  *switches[OptionID - eoIgnoreFont] = NewValue == 1;
  return 1;
}

int32_t TVerorEDA::SetMeasurementUnits(int32_t MeasurementUnits) {
  // Values outside 0 to 2 are stored as 0 (points); the call still reports 1.
  FMeasurementUnits = MeasurementUnits >= 0 && MeasurementUnits <= 2 ? MeasurementUnits : 0;
  return 1;
}

int32_t TVerorEDA::DASetTextExtractionWordGap(double NewWordGap) {
  FDATextExtractOptions.WordGap = NewWordGap;
  return 1;
}

// ---- Files and pages ----

int32_t TVerorEDA::DAOpenFileReadOnly(const std::u16string& InputFileName, const std::u16string& Password) {
  // Cleared first, so each new open drops a reason kept from an earlier one.
  FLastErrorCode = kDAErrorNone;
  return Guarded<int32_t>(0, FLastErrorCode, [&] {
    auto link = std::make_unique<TRevuzIZOLink>(InputFileName, Password, true);
    // A failed link is freed when the lambda returns; only a working file enters FOpenFiles and
    // gets a handle.
    if (!link->FOkay) {
      FLastErrorCode = ErrorCodeOf(link->FOpenProblem);
      return 0;
    }
    FOpenFiles.push_back(std::move(link));
    return IntCast(FOpenFiles.back().get());
  });
}

// Gives the kept reason once and resets it, so a second call gives kDAErrorNone.
int32_t TVerorEDA::LastErrorCode() { return std::exchange(FLastErrorCode, kDAErrorNone); }

int32_t TVerorEDA::DAGetPageCount(int32_t FileHandle) {
  return Guarded<int32_t>(0, FLastErrorCode, [&] {
    TRevuzIZOLink* link = ValidFileHandle(FileHandle);
    return link ? link->FDoc->PageCount() : 0;
  });
}

int32_t TVerorEDA::DAFindPage(int32_t FileHandle, int32_t Page) {
  return Guarded<int32_t>(0, FLastErrorCode, [&] {
    TRevuzIZOLink* link = ValidFileHandle(FileHandle);
    // FindPage's nullptr for a missing page becomes handle 0 through IntCast.
    return link ? IntCast(link->FDoc->FindPage(Page)) : 0;
  });
}

double TVerorEDA::DAGetPageWidth(int32_t FileHandle, int32_t PageRef) {
  return Guarded<double>(0, FLastErrorCode, [&] {
    TRevuzIZOLink* link = ValidFileHandle(FileHandle);
    TPDFIndRef* page = ValidPageRef(link, PageRef);
    return page ? link->FDoc->GetPageWidth(page) : 0.0;
  });
}

double TVerorEDA::DAGetPageHeight(int32_t FileHandle, int32_t PageRef) {
  return Guarded<double>(0, FLastErrorCode, [&] {
    TRevuzIZOLink* link = ValidFileHandle(FileHandle);
    TPDFIndRef* page = ValidPageRef(link, PageRef);
    return page ? link->FDoc->GetPageHeight(page) : 0.0;
  });
}

std::u16string TVerorEDA::DAExtractPageText(int32_t FileHandle, int32_t PageRef, int32_t Options) {
  return Guarded<std::u16string>({}, FLastErrorCode, [&] {
    TRevuzIZOLink* link = ValidFileHandle(FileHandle);
    TPDFIndRef* page = ValidPageRef(link, PageRef);
    return page ? link->FDoc->ExtractPageText(page, Options, FDATextExtractOptions) : std::u16string();
  });
}

int32_t TVerorEDA::DACloseFile(int32_t FileHandle) {
  // Not guarded, as nothing here reads the file. After the link is erased, its page handles fail
  // too: ValidFileHandle no longer finds the file, so ValidPageRef gets nullptr.
  const TRevuzIZOLink* link = ValidFileHandle(FileHandle);
  if (!link) return 0;
  EraseOwned(FOpenFiles, link);
  return 1;
}

// ---- Text blocks ----

int32_t TVerorEDA::DAExtractPageTextBlocks(int32_t FileHandle, int32_t PageRef, int32_t ExtractOptions) {
  return Guarded<int32_t>(0, FLastErrorCode, [&] {
    TRevuzIZOLink* link = ValidFileHandle(FileHandle);
    TPDFIndRef* page = ValidPageRef(link, PageRef);
    if (!page) return 0;
    // FSpareTextList is passed so the new list may take over the storage a released one left.
    std::unique_ptr<TPDFTextList> list = link->FDoc->GetPageTextList(page, ExtractOptions, FDATextExtractOptions, &FSpareTextList);
    // A nullptr list (other options, or a page without content) gives 0 and makes no handle.
    if (!list) return 0;
    FTextBlockLists.push_back(std::move(list));
    return IntCast(FTextBlockLists.back().get());
  });
}

int32_t TVerorEDA::DAGetTextBlockCount(int32_t TextBlockListID) {
  const TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  // The text-block getters run unguarded and pass Index on as it is; the list's own methods decide
  // the out-of-range answer.
  return list ? list->TextCount() : 0;
}

std::u16string TVerorEDA::DAGetTextBlockText(int32_t TextBlockListID, int32_t Index) {
  const TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  return list ? list->TextString(Index) : std::u16string();
}

double TVerorEDA::DAGetTextBlockBound(int32_t TextBlockListID, int32_t Index, int32_t BoundIndex) {
  const TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  return list ? list->TextBounds(Index, BoundIndex) : 0;
}

std::u16string TVerorEDA::DAGetTextBlockFontName(int32_t TextBlockListID, int32_t Index) {
  const TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  // The font name is converted with ZEVAnsiToNative before it is returned.
  return list ? ZEVAnsiToNative(list->TextFontName(Index)) : std::u16string();
}

double TVerorEDA::DAGetTextBlockFontSize(int32_t TextBlockListID, int32_t Index) {
  const TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  return list ? list->TextFontSize(Index) : 0;
}

int32_t TVerorEDA::DAGetTextBlockColorType(int32_t TextBlockListID, int32_t Index) {
  const TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  return list ? list->TextColorType(Index) : 0;
}

double TVerorEDA::DAGetTextBlockColor(int32_t TextBlockListID, int32_t Index, int32_t ColorComponent) {
  const TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  return list ? list->TextColor(Index, ColorComponent) : 0;
}

double TVerorEDA::DAGetTextBlockCharWidth(int32_t TextBlockListID, int32_t Index, int32_t CharIndex) {
  const TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  return list ? list->TextCharWidth(Index, CharIndex) : 0;
}

std::u16string TVerorEDA::DAGetTextBlockAsString(int32_t TextBlockListID, int32_t Index) {
  const TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  return list ? list->TextBlockAsString(Index, 0, 0, 0, 1) : std::u16string();
}

int32_t TVerorEDA::DAReleaseTextBlocks(int32_t TextBlockListID) {
  TPDFTextList* list = ValidDATextBlockListID(TextBlockListID);
  if (!list) return 0;
  // The cache is cleared before the list is freed, so it never names a freed list.
  if (list == FLastList) {
    FLastListID = 0;
    FLastList = nullptr;
  }
  // The storage moves to FSpareTextList before the list is erased, for DAExtractPageTextBlocks to
  // reuse; the handle stays in the table but no longer matches a live list.
  list->MoveStorageTo(FSpareTextList);
  EraseOwned(FTextBlockLists, static_cast<const TPDFTextList*>(list));
  return 1;
}

}  // namespace pdfengine
