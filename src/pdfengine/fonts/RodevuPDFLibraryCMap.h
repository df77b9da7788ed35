// CMaps: maps from character codes to CIDs or to Unicode text, parsed from CMap programs
// (a font's ToUnicode stream, a composite font's embedded encoding, or one of the
// predefined CMaps built into the program), and looked up code by code while text is
// shown. Also here: the writer-side sections of a CMap with their stream form, the
// CID-to-Unicode tables of the four CJK character collections, and the ToUnicode
// program written for a created font.
//
// Ownership: the caller owns every CMap it gets (ParseCMap and the module routines hand
// out unique_ptr); the four CID-to-Unicode lists belong to this module.
//
// Malformed entries are dropped one by one. A decimal token that is no valid number
// (a CID written as a name, a bf destination given as a name such as /space, or the "]"
// of an array destination shorter than its range) raises EConvertError, which ends the
// parse: the CMap made so far is freed and the error reaches the caller (the font
// analysis, and above it the content-stream run that ends with it).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryBuffer.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"

namespace pdfengine {

// A range of codes. A codespace range uses StartCode and EndCode only; a CID range keeps
// its first CID in Value[0]; a bf range up to four UTF-16 units of its destination.
struct TRodevuPDFLibraryCMapRange {
  uint32_t StartCode = 0;
  uint32_t EndCode = 0;
  std::array<uint16_t, 4> Value{};
};

// The ranges of one list that cover a code, in list order, found by a binary search over
// the points where coverage changes instead of a walk over the whole list. Built for
// one list size; a list whose coverage would take far more entries than it has ranges
// (many ranges nested in each other) gets no index, and its lookups walk the list.
class TRodevuPDFLibraryCMapRangeIndex {
 public:
  // Whether the index was built for a list of Count ranges.
  bool BuiltFor(size_t Count) const { return FBuilt && FCount == Count; }
  void Build(const std::vector<TRodevuPDFLibraryCMapRange>& Ranges);
  void Clear() { FBuilt = false; }
  bool Usable() const { return FUsable; }
  // Positions in the list of the ranges covering Code, ascending.
  std::span<const uint32_t> Covering(uint32_t Code) const;

 private:
  bool FBuilt = false;
  bool FUsable = false;
  size_t FCount = 0;
  // Segment k covers the codes from FBounds[k] up to FBounds[k + 1] - 1; its ranges are
  // FCovering[FFirst[k]] to FCovering[FFirst[k + 1] - 1].
  std::vector<uint64_t> FBounds;
  std::vector<uint32_t> FFirst;
  std::vector<uint32_t> FCovering;
};

enum TPDFRodevuPDFLibraryCMapType : uint8_t { cmapToCode, cmapToUnicode, cmapGIDToCID };

// Writer-side mappings of one input size to targets of one size, by ascending input.
class TRodevuPDFLibraryCMapSection {
 public:
  bool ContainsCode(uint32_t Code) const;
  // Inserted after every input not above Code; Target is cut or zero-padded to
  // TargetSize bytes.
  void AddMapping(uint32_t Code, const TZEVByteArray& Target);
  // TargetSize 1: the byte as one unit; otherwise big-endian byte pairs (an odd last
  // byte is the high byte of the last unit). Empty when Code is absent.
  std::u16string GetMappingToWideString(uint32_t Code) const;
  // The byte (TargetSize 1) or big-endian 16-bit value (TargetSize 2); 0 otherwise.
  uint16_t GetMappingToWord(uint32_t Code) const;
  bool GetMappingToByteArray(uint32_t Code, TZEVByteArray& Target) const;
  void SaveToStream(TZEVStream& OutputStream) const;
  // Reads one section (header, inputs, targets). A header over the limits (InputSize
  // above 4, TargetSize above 64, Count above 65,535) keeps its sizes, gets no mappings
  // and leaves the data after it unread. False when the stream ended before the section
  // was complete (no mappings then): the caller stops reading there.
  bool LoadFromStream(TZEVStream& InputStream);

  std::vector<uint32_t> Inputs;
  TZEVByteArray Targets;  // TargetSize bytes per input, in the order of Inputs
  uint32_t InputSize = 0;
  uint32_t TargetSize = 0;

 private:
  // Index of the first input equal to Code, -1 when none.
  int64_t IndexOf(uint32_t Code) const;
};

class TRodevuPDFLibraryCMap {
 public:
  TRodevuPDFLibraryCMap() = default;
  ~TRodevuPDFLibraryCMap() = default;
  TRodevuPDFLibraryCMap(const TRodevuPDFLibraryCMap&) = delete;
  TRodevuPDFLibraryCMap& operator=(const TRodevuPDFLibraryCMap&) = delete;

  void SetIdentityMapping() { FIdentityMapping = true; }
  // CodeSize is not kept.
  void AddCodespaceRange(uint32_t StartCode, uint32_t EndCode, uint32_t CodeSize);
  // Keeps the low 16 bits of Ch as the first CID.
  void AddCIDRange(uint32_t StartCode, uint32_t EndCode, uint32_t Ch);
  // Keeps the first four units of S.
  void AddBFRange(uint32_t StartCode, uint32_t EndCode, const std::u16string& S);
  // By StartCode; equal start codes end in no defined order.
  static void Sort(std::vector<TRodevuPDFLibraryCMapRange>& RangeArray);

  // The lookup used for text: writes up to four units (the rest 0) and returns how many,
  // or -1. Identity maps give the code's low 16 bits; a CMap that maps to codes (or to
  // CIDs) and has CID ranges answers from those alone; otherwise the first bf range
  // that covers the code and yields a non-zero unit answers, every non-zero unit of its
  // destination offset by the code's distance from the start.
  // The ranges are looked up through indexes made on the first lookup and made again
  // when a list's size has changed: once lookups have begun, a list only grows at its
  // end (LoadFromStream, which replaces the lists, drops the indexes). Not for lookups
  // from two threads at once.
  int32_t GetValue(uint32_t Code, std::array<uint16_t, 4>& Codes) const;
  // Ranges GetValue has compared with a code so far.
  int64_t RangesExamined() const { return FRangesExamined; }

  void AddMapping(uint32_t InputSize, uint32_t Code, const TZEVByteArray& Target);
  std::u16string GetMappingToWideString(uint32_t InputSize, uint32_t Code) const;
  // InputSize 0 matches every section.
  uint16_t GetMappingToWord(uint32_t InputSize, uint32_t Code) const;
  bool GetMappingToByteArray(uint32_t InputSize, uint32_t Code, TZEVByteArray& Target) const;
  bool ContainsCode(uint32_t InputSize, uint32_t Code) const;
  // Adds (Unicode value, CID) pairs of the CID ranges (a code that holds a surrogate pair
  // in its two halves is added as its code point) and sorts the list. A range gives at
  // most kCMapMaxRangeWalk pairs and the list at most kCMapMaxCIDListPairs.
  void GetCIDList(TZEVIntegerPairList& UnicodeToCIDMap) const;
  // Count, then each section: InputSize, TargetSize, Count (32-bit little-endian), the
  // inputs as differences in 1, 2 or 4 bytes, the targets.
  void SaveToStream(TZEVStream& OutputStream) const;
  // Replaces the sections (and clears the ranges). Sections are made as they are read,
  // so a count larger than the data makes no more sections than the data holds.
  void LoadFromStream(TZEVStream& InputStream);

  std::vector<std::unique_ptr<TRodevuPDFLibraryCMapSection>> FSections;
  std::vector<TRodevuPDFLibraryCMapRange> FCodespaceRanges;
  std::vector<TRodevuPDFLibraryCMapRange> FCIDRanges;
  std::vector<TRodevuPDFLibraryCMapRange> FBFRanges;
  // The name the font collection registered the CMap under; the parser leaves it.
  std::string FCMapName;
  bool FIdentityMapping = false;
  TPDFRodevuPDFLibraryCMapType FCMapType = cmapToCode;
  // Some bf or CID entry's start code has two hexadecimal digits.
  bool FSingleByteCMap = false;
  // Index of the "usecmap" parent in the font collection's CMap list; -1 for none.
  int32_t FUseCMap = -1;
  std::string FUseCMapName;
  int32_t CIDCount = 0;
  int32_t BFCount = 0;

 private:
  void ClearAll();
  // The lookup of GetValue with FBFRanges[Index] (a range that covers Code); 0 when the
  // range yields no non-zero unit.
  int32_t BFValue(size_t Index, uint32_t Code, std::array<uint16_t, 4>& Codes) const;

  mutable TRodevuPDFLibraryCMapRangeIndex FCIDIndex;
  mutable TRodevuPDFLibraryCMapRangeIndex FBFIndex;
  mutable int64_t FRangesExamined = 0;
};

// A range of a CMap never walks more codes than this (a two-byte codespace has no more):
// array destinations, CID lists.
constexpr int64_t kCMapMaxRangeWalk = 0x10000;
// Pairs GetCIDList makes in all: far more than any character collection has CIDs.
constexpr int64_t kCMapMaxCIDListPairs = int64_t{1} << 20;

class TRodevuPDFLibraryCMapParser {
 public:
  TRodevuPDFLibraryCMapParser();
  // A new CMap from the program in Buffer (the caller keeps the buffer). Raises
  // EConvertError as the module comment says; nothing is leaked then.
  std::unique_ptr<TRodevuPDFLibraryCMap> ParseCMap(TZEVBuffer* Buffer);

 private:
  enum class TSection { None, Codespace, BFChar, BFRange, CIDChar, CIDRange };

  std::string NextToken();
  void SkipWhitespace();
  void ParseBuffer();
  void ParseEntryToken(TSection Section, const std::string& Token, int64_t& Count, int64_t& Counter);
  void ReadArrayDestination();
  void AddCodespaceRange(const std::string& Start, const std::string& End);
  void AddBFRange(const std::string& Start, const std::string& End, const std::string& Destination);
  void AddCIDRange(const std::string& Start, const std::string& End, const std::string& CID);
  void NoteSingleByte(const std::string& Start);
  // A hexadecimal token (low 32 bits of up to 64) or a non-negative decimal one; false
  // when it does not convert. A decimal token that is no number raises EConvertError.
  bool HexToCardinal(const std::string& Token, uint32_t& Value);
  void PushToken(std::string Token);

  TZEVBuffer* FBuffer = nullptr;
  TZEVByteArray FEndOfLine;
  TZEVByteArray FAllWhitespace;
  TZEVByteArray FNonCharacter;
  TZEVByteArray FArray;
  TRodevuPDFLibraryCMap* FCMap = nullptr;
  // The previous tokens, most recent first.
  std::array<std::string, 10> FTokenStack;
  std::string FUseCMapName;
  // Where the first ">" at or after the last "<" looked at lies (-1: none to the end).
  bool FCloseKnown = false;
  int64_t FClosePosition = -1;
};

// The code ranges of a font's ToUnicode program, as the font collection reads them
// (leniently, as text) for its records. The destination of a range for its first
// code: one value per group of four hexadecimal digits; -1 where a destination was
// missing or did not convert.
using TResultCodes = std::vector<int32_t>;

// Code c of the range maps to (v + c - StartCode) modulo 65536 for each value v.
struct TPDFCMapEntry {
  uint16_t StartCode = 0;
  uint16_t EndCode = 0;
  TResultCodes ResultCodes;

  bool operator==(const TPDFCMapEntry&) const = default;
};
using TPDFCMap = std::vector<TPDFCMapEntry>;

// The names of the predefined CMaps; the one at 1-based position p is resource 11000 + p.
std::span<const char* const> PredefinedCMapNames();
// 1-based position of a predefined CMap's name (exact match), 0 when it is not one.
int32_t PredefinedCMapIndex(std::string_view Name);

// Parses a ToUnicode program (the name is not used).
std::unique_ptr<TRodevuPDFLibraryCMap> ResourcesAddToUnicodeCMapFromString(const std::string& Name,
                                                                           const std::string& CMapAsString);
// The program text of a predefined CMap; empty when Name is not one.
std::string GetCMapAsString(std::string_view Name);
// The shared CID-to-Unicode list of Adobe-GB1 (936), -Korea1 (949), -CNS1 (950) or, for
// any other code page, -Japan1; made on first use and kept by the module.
TZEVWordPairList* LoadCPToUnicode(int32_t CodePage);
// The text of a ToUnicode program mapping each code to its Unicode value (values above
// U+FFFF as surrogate pairs), in bfchar blocks of at most 100 entries.
std::string GenerateToUnicodeCMap(const std::vector<uint16_t>& Codes, const std::vector<uint32_t>& Unicodes);

}  // namespace pdfengine
