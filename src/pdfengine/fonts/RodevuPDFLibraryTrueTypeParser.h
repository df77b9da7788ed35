// The reader of sfnt font programs (TrueType, OpenType with CFF outlines, one member of
// a TrueType collection): the table directory and the head, maxp, loca, glyf, post,
// cmap, hhea, hmtx, OS/2 and name tables, with the questions the font analysis and the
// CFF reader ask of them.
//
// The parser keeps its own copy of the program's bytes, so the queries that read table
// data again (names, raw tables, the CFF table) work for as long as the parser lives,
// whatever became of the stream or string it was loaded from. Nothing here raises but
// a head table whose unitsPerEm is 0, which raises EZeroDivide from the load (the
// scaled hhea and hmtx values cannot be made) and from GetMetrics.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pdfengine/fonts/RodevuPDFLibraryFontBytes.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"

namespace pdfengine {

struct TPDFTTttcfTable {
  uint32_t tag = 0;
  double version = 0;
  uint32_t numFonts = 0;
  std::vector<uint32_t> offsets;
  uint32_t ulDsigTag = 0;
  uint32_t ulDsigLength = 0;
  uint32_t ulDsigOffset = 0;
};

struct TPDFTTOffsetTable {
  double snftVersion = 0;
  uint16_t numTables = 0;
  uint16_t searchRange = 0;
  uint16_t entrySelector = 0;
  uint16_t rangeShift = 0;
};

struct TPDFTTDirectoryEntry {
  uint32_t tag = 0;
  std::string tagName;
  uint32_t checkSum = 0;
  uint32_t offset = 0;  // as read, minus the parser's TableOffset
  uint32_t length = 0;
  int64_t readPosition = 0;  // where the offset field lies
};

struct TPDFTTheadTable {
  double version = 0;
  double fontRevision = 0;
  uint16_t flags = 0;
  uint16_t unitsPerEm = 0;
  int64_t created = 0;
  int64_t modified = 0;
  int32_t Bounds[4] = {0, 0, 0, 0};  // xMin, yMin, xMax, yMax
  uint16_t macStyle = 0;
  uint16_t lowestRecPPEM = 0;
  int16_t fontDirectionHint = 0;
  int32_t indexToLocFormat = 0;
  int32_t glyphDataFormat = 0;
};

struct TPDFTTmaxpTable {
  double version = 0;
  uint32_t numGlyphs = 0;
};

struct TPDFTTpostTable {
  double version = 0;
  double italicAngle = 0;
  int32_t underlinePosition = 0;
  int32_t underlineThickness = 0;
  uint32_t isFixedPitch = 0;
  std::vector<std::string> GlyphNames;
};

struct TPDFTTEncodingFormat12Record {
  uint32_t startCharCode = 0;
  uint32_t endCharCode = 0;
  uint32_t startGlyphID = 0;
};

struct TPDFTTEncodingRecord {
  uint16_t platformID = 0;
  uint16_t encodingID = 0;
  int32_t offset = 0;
  uint16_t language = 0;
  uint16_t format = 0;
  TVerorEDACodeList Codes;
  TZEVWordArray GlyfID;
  std::vector<TPDFTTEncodingFormat12Record> Format12Records;
};

struct TPDFTTcmapTable {
  uint16_t version = 0;
  uint16_t numTables = 0;
  std::vector<TPDFTTEncodingRecord> encodingRecords;
};

struct TPDFTThheaTable {
  int32_t Ascender = 0;
  int32_t Descender = 0;
  int32_t LineGap = 0;
  int32_t advanceWidthMax = 0;
  int32_t minLeftSideBearing = 0;
  int32_t minRightSideBearing = 0;
  int32_t xMaxExtent = 0;
  int32_t caretSlopeRise = 0;
  int32_t caretSlopeRun = 0;
  int32_t caretOffset = 0;
  int32_t numberOfHMetrics = 0;
};

struct TPDFTThmtxTable {
  TZEVWordArray Widths;  // 1000 units per em
};

struct TPDFTTOS2Table {
  uint16_t version = 0;
  int16_t xAvgCharWidth = 0;
  uint16_t usWeightClass = 0;
  uint16_t usWidthClass = 0;
  uint16_t fsType = 0;
  int16_t ySubscriptXSize = 0;
  int16_t ySubscriptYSize = 0;
  int16_t ySubscriptXOffset = 0;
  int16_t ySubscriptYOffset = 0;
  int16_t ySuperscriptXSize = 0;
  int16_t ySuperscriptYSize = 0;
  int16_t ySuperscriptXOffset = 0;
  int16_t ySuperscriptYOffset = 0;
  int16_t yStrikeoutSize = 0;
  int16_t yStrikeoutPosition = 0;
  int16_t sFamilyClass = 0;
  uint8_t panose[10] = {};
  uint32_t ulUnicodeRange1 = 0;
  uint32_t ulUnicodeRange2 = 0;
  uint32_t ulUnicodeRange3 = 0;
  uint32_t ulUnicodeRange4 = 0;
  uint8_t achVendID[4] = {};
  uint16_t fsSelection = 0;
  uint16_t usFirstCharIndex = 0;
  uint16_t usLastCharIndex = 0;
  int16_t sTypoAscender = 0;
  int16_t sTypoDescender = 0;
  int16_t sTypoLineGap = 0;
  uint16_t usWinAscent = 0;
  uint16_t usWinDescent = 0;
  uint32_t ulCodePageRange1 = 0;
  uint32_t ulCodePageRange2 = 0;
  int16_t sxHeight = 0;
  int16_t sCapHeight = 0;
  uint16_t usDefaultChar = 0;
  uint16_t usBreakChar = 0;
  uint16_t usMaxContext = 0;
  uint16_t usLowerOpticalPointSize = 0;
  uint16_t usUpperOpticalPointSize = 0;
};

struct TPDFTTPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TPDFTTComposite {
  int32_t flags = 0;
  int32_t glyphIndex = 0;
  int32_t argument1 = 0;
  int32_t argument2 = 0;
  double xscale = 1;
  double yscale = 1;
  double scale01 = 0;
  double scale10 = 0;
  int32_t indexOffset = 0;  // of the glyph-index field, from the glyph's start
};

struct TPDFTTglyfTable {
  int32_t numberOfContours = 0;
  int32_t xMin = 0;
  int32_t yMin = 0;
  int32_t xMax = 0;
  int32_t yMax = 0;
  TZEVWordArray endPtsOfContours;
  std::vector<TPDFTTPoint> Points;
  TZEVByteArray Flags;
  std::vector<TPDFTTComposite> Composites;
};

// Values for a font descriptor, 1000 units per em.
struct TPDFTTMetrics {
  int32_t Ascent = 0;
  int32_t CapHeight = 0;
  int32_t Descent = 0;
  int32_t ItalicAngle = 0;
  int32_t StemV = 0;
  int32_t BBoxLeft = 0;
  int32_t BBoxBottom = 0;
  int32_t BBoxRight = 0;
  int32_t BBoxTop = 0;
  bool IsFixedPitch = false;
  bool IsItalic = false;
};

struct TPDFTTNameRecord {
  uint16_t platformID = 0;
  uint16_t encodingID = 0;
  uint16_t languageID = 0;
  uint16_t nameID = 0;
  uint16_t length = 0;
  uint16_t offset = 0;
};

// The members of the system's outline metrics that ReadMetrics fills.
struct TOutlineTextMetricW {
  struct {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
  } otmrcFontBox;
  int32_t otmAscent = 0;
  int32_t otmDescent = 0;
};

// The 258 names of the standard Macintosh glyph order; empty outside 0..257.
std::string TTMacGlyphName(int32_t Index);
// The four characters of a table tag, first byte first.
std::string GetTagName(uint32_t Tag);

class TPDFTrueTypeParser {
 public:
  TPDFTrueTypeParser();

  // Reads the program that starts at the stream's position (collection members and
  // tables are found by offsets from the stream's start); the parser copies the bytes.
  void LoadFromStream(TZEVStream& Stream, int32_t FontIndex);
  void LoadFromString(const std::string& Source);
  void LoadTablesFromStream(TZEVStream& Stream);
  void LoadFromStreamSubset(TZEVStream& Stream);

  TPDFTTglyfTable GetGlyphData(int32_t Index) const;
  std::string GetRawGlyphData(int32_t Index) const;
  TPDFTTheadTable GetHeadTable() const { return FheadTable; }
  int32_t GlyphCount() const;
  int32_t Findcmap(uint16_t PlatformID, uint16_t EncodingID) const;
  int32_t FindUnicodecmap() const;
  TPDFTTEncodingRecord Getcmap(int32_t Index) const;
  int32_t PostCount() const { return static_cast<int32_t>(FpostTable.GlyphNames.size()); }
  int32_t HasPostName(const std::string& CharName) const;
  int32_t GetWidth(int32_t Index) const;
  int32_t GetCFFDataPosition() const;
  std::string GetCFFData() const;
  std::string ReadTableRaw(const std::string& tagName) const;
  void GetUnicodeChars(TZEVIntegerPairList& GlyphToUnicode, TZEVIntegerPairList& UnicodeToGlyph) const;
  void ReadNameTable();
  void ShiftTableOffsets(std::string& Source, uint32_t Offset);
  void ReadMetrics(TOutlineTextMetricW& Metrics) const;
  void GetMetrics(TPDFTTMetrics& Metrics) const;

  const std::u16string& FontName() const { return FFontName; }
  const std::u16string& PostscriptFontName() const { return FPostscriptFontName; }
  int32_t FontCollectionCount() const { return FFontCollectionCount; }

  // The first directory entry of the tag; -1 when none.
  int32_t FindTable(const std::string& tagName) const;

  TPDFTTttcfTable FttcfTable;
  TPDFTTOffsetTable FOffsetTable;
  std::vector<TPDFTTDirectoryEntry> FTableDirectory;
  TPDFTTmaxpTable FmaxpTable;
  TPDFTTheadTable FheadTable;
  std::vector<int32_t> FGlyphOffsets;
  std::vector<TPDFTTglyfTable> FGlyphData;
  std::vector<std::string> FRawGlyphData;
  TPDFTTpostTable FpostTable;
  TPDFTTcmapTable FcmapTable;
  TPDFTThheaTable FhheaTable;
  TPDFTThmtxTable FhmtxTable;
  TPDFTTOS2Table FOS2Table;
  bool OnlyTables = false;
  std::u16string FFontName;
  std::u16string FPostscriptFontName;
  int32_t FFontCollectionCount = 0;
  std::string FcvtRaw, FprepRaw, FfpgmRaw, FhmtxRaw, FhheaRaw, FmaxpRaw, FnameRaw;
  uint32_t TableOffset = 0;
  bool SkipGlyphs = false;

 private:
  void LoadData(std::string Data, int64_t Start, int32_t FontIndex);
  // Moves the reader to the table's data; false when the font has no such table.
  bool SeekTable(const std::string& tagName);
  void LoadHead();
  void LoadMaxp();
  void LoadLoca();
  void LoadGlyf(int32_t GlyphIndex);
  void LoadGlyph(int32_t Index, int64_t GlyfStart);
  void LoadPost();
  void LoadCmap();
  void LoadCmapSubtable(TPDFTTEncodingRecord& Record, int64_t Start, std::vector<uint8_t>& Seen);
  void LoadHhea();
  void LoadHmtx();
  void LoadOS2();
  // Value × 1000 / unitsPerEm, truncated; raises EZeroDivide for a unitsPerEm of 0.
  int32_t Scaled(int64_t Value) const;

  std::string FData;  // the whole source, copied
  // The reader over FData while a load runs; the queries make their own.
  TZEVFontBytes FIn;
  TZEVFontWorkBudget FBudget;
};

}  // namespace pdfengine
