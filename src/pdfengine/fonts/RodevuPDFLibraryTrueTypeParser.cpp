/*
 * Parses a TrueType or OpenType font, or one font of a collection, from an in-memory copy of its
 * bytes into table structures: head, maxp, loca, glyf, post, cmap, hhea, hmtx and OS/2. LoadData
 * reads the collection header and table directory, then, unless OnlyTables is set, loads the
 * tables in an order where each one reads values an earlier one stored. Those values are
 * unitsPerEm for scaling, numGlyphs for array sizes, loca offsets for outlines and
 * numberOfHMetrics for widths. All loads share one reader, FIn, which each table repositions by
 * seeking to its directory offset. They also share one byte budget, FBudget, reset to the data
 * size, which bounds how much glyph and cmap data is expanded. The getters answer from the stored
 * tables, while LoadFromStreamSubset and ReadTableRaw keep raw table and glyph bytes instead.
 */
#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeParser.h"

#include <algorithm>
#include <cstdlib>

#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"

namespace pdfengine {

namespace {

// Raw 16.16 versions compared exactly (2.5 is written 0x00025000).
constexpr uint32_t kVersion1 = 0x00010000;
constexpr uint32_t kVersion2 = 0x00020000;
constexpr uint32_t kVersion25 = 0x00025000;
constexpr uint32_t kVersion3 = 0x00030000;

// The Unicode code space: a format 12 group is read no further than this, and one call
// of GetUnicodeChars makes no more pairs than there are Unicode values (only groups
// that overlap could ask for more).
constexpr uint32_t kUnicodeValues = 0x110000;

}  // namespace

// Returns the standard Macintosh glyph name for Index, or an empty string for an index outside the
// list GetMacGlyphNames gives.
std::string TTMacGlyphName(int32_t Index) {
  const auto names = GetMacGlyphNames();
  if (Index < 0 || static_cast<size_t>(Index) >= names.size()) return {};
  return names[static_cast<size_t>(Index)];
}

std::string GetTagName(uint32_t Tag) {
  std::string s(4, '\0');
  // Packs the four bytes high byte first, so a big-endian tag reads in file order, as the "ttcf",
  // "true" and "OTTO" checks in LoadData expect.
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((Tag >> (24 - 8 * i)) & 0xFF);
  return s;
}

TPDFTrueTypeParser::TPDFTrueTypeParser() = default;

void TPDFTrueTypeParser::LoadFromStream(TZEVStream& Stream, int32_t FontIndex) {
  // An empty stream leaves the parser unchanged.
  if (Stream.GetSize() == 0) return;
  // The whole stream is read but parsing starts at the current position; offsets later found in
  // the directory are taken from the start of the whole data, not from this position.
  const int64_t start = Stream.GetPosition();
  LoadData(ZEVReadWholeStream(Stream), start, FontIndex);
}

void TPDFTrueTypeParser::LoadFromString(const std::string& Source) {
  if (Source.empty()) return;
  LoadData(Source, 0, 0);
}

void TPDFTrueTypeParser::LoadTablesFromStream(TZEVStream& Stream) {
  // With OnlyTables set, LoadData stops after the table directory, so only tags, offsets and
  // lengths are filled.
  OnlyTables = true;
  LoadFromStream(Stream, 0);
}

void TPDFTrueTypeParser::LoadData(std::string Data, int64_t Start, int32_t FontIndex) {
  // FIn is set over FData after the move, and ReadTableRaw and ReadNameTable read FData again
  // later.
  FData = std::move(Data);
  FIn.SetData(FData);
  FIn.Seek(Start);
  // The budget starts at the data size; glyph and cmap loaders take from it before expanding
  // counts the data alone does not bound, and stop when it is spent.
  FBudget.Reset(FIn.Size());

  uint32_t v = FIn.U32();
  // A 16.16 value: 0x00010000 gives 1.0.
  FOffsetTable.snftVersion = static_cast<int32_t>(v) / 65536.0;
  std::string tag = GetTagName(v);
  // A collection header lists one offset per font; the chosen font's offset table is then read in
  // place of the header's.
  if (tag == "ttcf") {
    FttcfTable.tag = v;
    FttcfTable.version = FIn.U32() / 65536.0;
    // A count beyond the offsets the data can hold is cut to them.
    FttcfTable.numFonts = static_cast<uint32_t>(FIn.Held(FIn.U32(), 4));
    FttcfTable.offsets.resize(FttcfTable.numFonts);
    for (auto& offset : FttcfTable.offsets) offset = FIn.U32();
    // The signature fields exist only in a version 2.0 collection header.
    if (FttcfTable.version == 2.0) {
      FttcfTable.ulDsigTag = FIn.U32();
      FttcfTable.ulDsigLength = FIn.U32();
      FttcfTable.ulDsigOffset = FIn.U32();
    }
    FFontCollectionCount = static_cast<int32_t>(FttcfTable.numFonts);
    // An out-of-range FontIndex falls back to the first font; with no fonts left after the cut,
    // reading goes on at the current position.
    if (FontIndex < 0 || static_cast<uint32_t>(FontIndex) >= FttcfTable.numFonts) FontIndex = 0;
    if (FttcfTable.numFonts >= 1) FIn.Seek(FttcfTable.offsets[static_cast<size_t>(FontIndex)]);
    v = FIn.U32();
    FOffsetTable.snftVersion = static_cast<int32_t>(v) / 65536.0;
    tag = GetTagName(v);
  }
  // Any other version or tag returns before the table directory is read, and no table is loaded.
  if (v != kVersion1 && tag != "true" && tag != "typ1" && tag != "OTTO") return;

  FOffsetTable.numTables = FIn.U16();
  FOffsetTable.searchRange = FIn.U16();
  FOffsetTable.entrySelector = FIn.U16();
  FOffsetTable.rangeShift = FIn.U16();
  // Each directory entry is 16 bytes, so a count larger than the remaining bytes can hold is cut:
  // 20 tables with 160 bytes left gives 10.
  const int64_t tables = std::min<int64_t>(FOffsetTable.numTables, FIn.Remaining() / 16);
  FTableDirectory.assign(static_cast<size_t>(tables), {});
  for (auto& entry : FTableDirectory) {
    entry.tag = FIn.U32();
    entry.tagName = GetTagName(entry.tag);
    entry.checkSum = FIn.U32();
    // readPosition is where the offset field lies, so ShiftTableOffsets can rewrite it in place.
    entry.readPosition = FIn.Position();
    entry.offset = FIn.U32() - TableOffset;
    entry.length = FIn.U32();
  }
  if (OnlyTables) return;
  // Order matters: head sets unitsPerEm for Scaled in hhea and hmtx, maxp sets numGlyphs for loca,
  // glyf, post and cmap, loca supplies offsets to glyf, and hhea gives numberOfHMetrics to hmtx.
  LoadHead();
  LoadMaxp();
  LoadLoca();
  // SkipGlyphs leaves FGlyphData unfilled; GlyphCount then falls back to numGlyphs.
  if (!SkipGlyphs) LoadGlyf(-1);
  LoadPost();
  LoadCmap();
  LoadHhea();
  LoadHmtx();
  LoadOS2();
}

// Linear search by tag; with duplicate tags the first entry wins, and -1 means absent.
int32_t TPDFTrueTypeParser::FindTable(const std::string& tagName) const {
  for (size_t i = 0; i < FTableDirectory.size(); ++i)
    if (FTableDirectory[i].tagName == tagName) return static_cast<int32_t>(i);
  return -1;
}

// On false FIn is left where it was, so callers must not read table fields after a failed seek.
bool TPDFTrueTypeParser::SeekTable(const std::string& tagName) {
  const int32_t i = FindTable(tagName);
  if (i < 0) return false;
  FIn.Seek(FTableDirectory[static_cast<size_t>(i)].offset);
  return true;
}

// Converts font units to 1000 per em in 64-bit arithmetic, truncating toward zero: 1434 with
// unitsPerEm 2048 gives 1434000 / 2048 = 700. A zero unitsPerEm throws instead of dividing.
int32_t TPDFTrueTypeParser::Scaled(int64_t Value) const {
  if (FheadTable.unitsPerEm == 0) throw EZeroDivide("Division by zero: the font's unitsPerEm is 0");
  return static_cast<int32_t>(Value * 1000 / FheadTable.unitsPerEm);
}

void TPDFTrueTypeParser::LoadHead() {
  // Without a head table unitsPerEm is set to 2048 so Scaled can still divide; a present table
  // with unitsPerEm 0 makes Scaled throw.
  if (!SeekTable("head")) {
    FheadTable.unitsPerEm = 2048;
    return;
  }
  auto& h = FheadTable;
  h.version = FIn.Fixed();
  h.fontRevision = FIn.Fixed();
  FIn.Skip(8);  // checkSumAdjustment, magicNumber
  h.flags = FIn.U16();
  h.unitsPerEm = FIn.U16();
  // Dates are two big-endian 32-bit halves, high half first; reading the high half in its own
  // statement fixes the order, which operands of | alone would not.
  auto dateTime = [&]() {
    const uint64_t high = FIn.U32();
    return static_cast<int64_t>((high << 32) | FIn.U32());
  };
  h.created = dateTime();
  h.modified = dateTime();
  // Bounds holds xMin, yMin, xMax, yMax in font units; GetMetrics scales them and ReadMetrics
  // copies them unscaled.
  for (auto& b : h.Bounds) b = FIn.S16();
  h.macStyle = FIn.U16();
  h.lowestRecPPEM = FIn.U16();
  h.fontDirectionHint = FIn.S16();
  h.indexToLocFormat = FIn.S16();
  h.glyphDataFormat = FIn.S16();
}

void TPDFTrueTypeParser::LoadMaxp() {
  if (!SeekTable("maxp")) return;
  FmaxpTable.version = FIn.Fixed();
  // Only numGlyphs is read; it sizes the loca, glyph, post-name and raw-glyph arrays.
  FmaxpTable.numGlyphs = FIn.U16();
}

void TPDFTrueTypeParser::LoadLoca() {
  if (!SeekTable("loca")) return;
  // numGlyphs + 1 offsets, so glyph i spans offsets i to i + 1.
  FGlyphOffsets.assign(FmaxpTable.numGlyphs + 1, 0);
  const int32_t format = FheadTable.indexToLocFormat;
  // For a format other than those below every entry stays 0, so every glyph reads as empty.
  for (auto& offset : FGlyphOffsets) {
    if (format == 0) {
      // The short format stores offsets halved: a stored 16 gives byte offset 32.
      offset = FIn.U16() * 2;
    } else if (format == 1 || format == 256) {
      const uint32_t v = FIn.U32();
      // A long offset with the top bit set is read as 0.
      offset = (v & 0x80000000u) ? 0 : static_cast<int32_t>(v);
    }
  }
}

void TPDFTrueTypeParser::LoadGlyf(int32_t GlyphIndex) {
  const int32_t t = FindTable("glyf");
  if (t < 0) return;
  const int64_t glyfStart = FTableDirectory[static_cast<size_t>(t)].offset;
  // A full load (negative index) or a first single-glyph load sizes FGlyphData to numGlyphs empty
  // entries; a later single load keeps the others.
  if (GlyphIndex < 0 || FGlyphData.empty()) FGlyphData.assign(FmaxpTable.numGlyphs, {});
  if (GlyphIndex >= 0) {
    // An index at or past the array size is ignored.
    if (static_cast<uint32_t>(GlyphIndex) < FGlyphData.size()) LoadGlyph(GlyphIndex, glyfStart);
    return;
  }
  for (int32_t i = 0; i < static_cast<int32_t>(FGlyphData.size()); ++i) LoadGlyph(i, glyfStart);
}

void TPDFTrueTypeParser::LoadGlyph(int32_t Index, int64_t GlyfStart) {
  // The entry is reset first, so any early return leaves an empty glyph.
  TPDFTTglyfTable& g = FGlyphData[static_cast<size_t>(Index)];
  g = {};
  if (FGlyphOffsets.size() < static_cast<size_t>(Index) + 2) return;
  // The length is the absolute distance between neighbouring loca offsets: offsets 100 and 140
  // give 40 bytes, and so do 140 and 100.
  const int64_t length = std::llabs(int64_t{FGlyphOffsets[static_cast<size_t>(Index) + 1]} -
                                    FGlyphOffsets[static_cast<size_t>(Index)]);
  const int64_t start = GlyfStart + FGlyphOffsets[static_cast<size_t>(Index)];
  // Empty glyphs, starts past the data and a spent budget stop here; the budget is charged only
  // for the bytes the data can supply.
  if (length == 0 || start >= FIn.Size() || !FBudget.Take(std::min(length, FIn.Size() - start))) return;
  FIn.Seek(start);
  g.numberOfContours = FIn.S16();
  g.xMin = FIn.S16();
  g.yMin = FIn.S16();
  g.xMax = FIn.S16();
  g.yMax = FIn.S16();
  // A glyph that is only the 10-byte header has no outline.
  if (FIn.Position() >= start + length) return;
  // Positive counts are simple outlines; zero or negative counts go to the component reader below.
  if (g.numberOfContours > 0) {
    if (!FBudget.Take(g.numberOfContours)) return;
    g.endPtsOfContours.resize(static_cast<size_t>(g.numberOfContours));
    for (auto& e : g.endPtsOfContours) e = FIn.U16();
    FIn.Skip(FIn.U16());  // instructions
    // The last contour end plus one is the point count: ends {3, 7} mean 8 points.
    const int64_t n = int64_t{g.endPtsOfContours.back()} + 1;
    if (!FBudget.Take(n)) return;
    g.Points.resize(static_cast<size_t>(n));
    g.Flags.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n;) {
      const uint8_t flag = FIn.U8();
      g.Flags[static_cast<size_t>(i++)] = flag;
      // Bit 3 means the next byte repeats this flag that many more times; repeats stop at n, so a
      // large count cannot write past the arrays.
      if (flag & 8) {
        for (int repeat = FIn.U8(); repeat > 0 && i < n; --repeat) g.Flags[static_cast<size_t>(i++)] = flag;
      }
    }
    // Coordinates are deltas from the previous point. With ShortBit set one unsigned byte follows,
    // positive when SameBit is set; without it, SameBit means the value repeats and nothing is
    // read, else a signed 16-bit delta follows. Deltas +10, repeat, -3 give 10, 10, 7.
    auto coordinates = [&](uint8_t ShortBit, uint8_t SameBit, int32_t TPDFTTPoint::*Member) {
      int32_t value = 0;
      for (int64_t i = 0; i < n; ++i) {
        const uint8_t flag = g.Flags[static_cast<size_t>(i)];
        if (flag & ShortBit) {
          const int32_t d = FIn.U8();
          value += (flag & SameBit) ? d : -d;
        } else if (!(flag & SameBit)) {
          value += FIn.S16();
        }
        g.Points[static_cast<size_t>(i)].*Member = value;
      }
    };
    // X uses flag bits 1 and 4, Y bits 2 and 5, and all X deltas precede all Y deltas in the data,
    // so X must be read first.
    coordinates(2, 0x10, &TPDFTTPoint::X);
    coordinates(4, 0x20, &TPDFTTPoint::Y);
    return;
  }
  // A composite glyph: components while their flags say more follow. A component that
  // would start at the end of the data has nothing to read (zero flags would end the
  // loop anyway); the budget bounds components that repeat the same bytes.
  int32_t flags = 0;
  do {
    if (FIn.AtEnd() || !FBudget.Take(8)) break;
    TPDFTTComposite c;
    c.flags = flags = FIn.U16();
    // Counted from the glyph's start, where the component's glyph index lies.
    c.indexOffset = static_cast<int32_t>(FIn.Position() - start);
    c.glyphIndex = FIn.U16();
    // Bit 0 selects 16-bit arguments, otherwise signed bytes.
    if (flags & 1) {
      c.argument1 = FIn.S16();
      c.argument2 = FIn.S16();
    } else {
      c.argument1 = FIn.S8();
      c.argument2 = FIn.S8();
    }
    // One scale (bit 3), separate x and y scales (bit 6) or a 2x2 matrix (bit 7), each in 2.14
    // fixed point; with none set the scales keep their defaults.
    if (flags & 8) {
      c.xscale = c.yscale = FIn.F2Dot14();
    } else if (flags & 0x40) {
      c.xscale = FIn.F2Dot14();
      c.yscale = FIn.F2Dot14();
    } else if (flags & 0x80) {
      c.xscale = FIn.F2Dot14();
      c.scale01 = FIn.F2Dot14();
      c.scale10 = FIn.F2Dot14();
      c.yscale = FIn.F2Dot14();
    }
    g.Composites.push_back(c);
  } while (flags & 0x20);
}

void TPDFTrueTypeParser::LoadPost() {
  auto& p = FpostTable;
  // Version 0 marks a missing post table; GetMetrics then uses a zero italic angle and no fixed
  // pitch.
  p.version = 0;
  if (!SeekTable("post")) return;
  const uint32_t numGlyphs = FmaxpTable.numGlyphs;
  // One name slot per glyph, empty until a version below fills it.
  p.GlyphNames.assign(numGlyphs, {});
  const uint32_t version = FIn.U32();
  p.version = static_cast<int32_t>(version) / 65536.0;
  p.italicAngle = FIn.Fixed();
  p.underlinePosition = FIn.S16();
  p.underlineThickness = FIn.S16();
  p.isFixedPitch = FIn.U32();
  // Skips the four 32-bit memory-usage fields.
  FIn.Skip(16);
  // With SkipGlyphs only the header fields are kept and every name stays empty.
  if (SkipGlyphs) return;
  switch (version) {
    case kVersion1:
      // Version 1.0 uses the 258 standard Macintosh names in glyph order.
      for (uint32_t i = 0; i < std::min<uint32_t>(numGlyphs, 258); ++i) p.GlyphNames[i] = TTMacGlyphName(static_cast<int32_t>(i));
      break;
    case kVersion2: {
      // The index count is cut to the indexes the table's bytes hold.
      const int64_t count = FIn.Held(FIn.U16(), 2);
      // pending[j] holds glyph j's custom-string index or -1; strings counts the Pascal strings
      // needed to reach the highest one referenced, so a largest index of 260 needs strings 0 to
      // 2, that is 3.
      std::vector<int32_t> pending(numGlyphs, -1);
      int32_t strings = 0;
      for (int64_t j = 0; j < count; ++j) {
        const uint16_t index = FIn.U16();
        // Indexes past numGlyphs are still read, to move past them, but not used.
        if (j >= numGlyphs) continue;
        if (index <= 257) {
          p.GlyphNames[static_cast<size_t>(j)] = TTMacGlyphName(index);
        } else {
          pending[static_cast<size_t>(j)] = index - 258;
          strings = std::max(strings, index - 257);
        }
      }
      std::vector<std::string> names(static_cast<size_t>(strings));
      for (auto& name : names) {
        // Strings the data does not hold stay empty.
        if (FIn.AtEnd()) break;
        // Each string is a length byte followed by that many bytes.
        name = std::string(FIn.Bytes(FIn.U8()));
      }
      for (uint32_t j = 0; j < numGlyphs; ++j)
        if (pending[j] >= 0) p.GlyphNames[j] = names[static_cast<size_t>(pending[j])];
      break;
    }
    case kVersion25: {
      const uint32_t count = std::min<uint32_t>(FIn.U16(), numGlyphs);
      for (uint32_t i = 0; i < count; ++i) {
        // Version 2.5 stores a signed offset per glyph into the standard list: glyph 5 with offset
        // 3 gets standard name 8; results outside 1 to 257 leave the name empty.
        const int32_t k = static_cast<int32_t>(i) + FIn.S8();
        if (k >= 1 && k <= 257) p.GlyphNames[i] = TTMacGlyphName(k);
      }
      break;
    }
    case kVersion3:
      // Version 3.0 has no names; LoadCmap later resizes the list back to numGlyphs empty names.
      p.GlyphNames.clear();
      break;
    default:
      break;
  }
}

void TPDFTrueTypeParser::LoadCmap() {
  const int32_t t = FindTable("cmap");
  if (t < 0) return;
  const int64_t cmapStart = FTableDirectory[static_cast<size_t>(t)].offset;
  // Keeps one name slot per glyph even when post was missing, skipped or version 3.
  FpostTable.GlyphNames.resize(FmaxpTable.numGlyphs);
  FIn.Seek(cmapStart);
  auto& c = FcmapTable;
  c.version = FIn.U16();
  // Encoding records are 8 bytes each; the count is cut to what the data holds.
  c.numTables = static_cast<uint16_t>(FIn.Held(FIn.U16(), 8));
  c.encodingRecords.assign(c.numTables, {});
  for (auto& r : c.encodingRecords) {
    r.platformID = FIn.U16();
    r.encodingID = FIn.U16();
    r.offset = FIn.S32();
  }
  // Shared by every subtable so format 4 can drop codes repeated within one subtable; it must be
  // all zero when each subtable starts.
  std::vector<uint8_t> seen(65536);
  // Subtable offsets are relative to the cmap table's start.
  for (auto& r : c.encodingRecords) LoadCmapSubtable(r, cmapStart + r.offset, seen);
}

void TPDFTrueTypeParser::LoadCmapSubtable(TPDFTTEncodingRecord& r, int64_t Start, std::vector<uint8_t>& Seen) {
  FIn.Seek(Start);
  r.format = FIn.U16();
  int64_t length;
  // Formats up to 6 have 16-bit length and language; later formats a reserved word, then 32-bit
  // length and language, the language kept modulo 65536.
  if (r.format <= 6) {
    length = FIn.U16();
    r.language = FIn.U16();
  } else {
    FIn.Skip(2);
    length = FIn.U32();
    r.language = static_cast<uint16_t>(FIn.U32() % 65536);
  }
  switch (r.format) {
    // Format 0 maps each of the 256 byte codes straight to a one-byte glyph id.
    case 0:
      if (!FBudget.Take(256)) return;
      r.Codes.resize(256);
      r.GlyfID.resize(256);
      for (int i = 0; i < 256; ++i) {
        r.Codes[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
        r.GlyfID[static_cast<size_t>(i)] = FIn.U8();
      }
      break;
    case 4: {
      // The stored value is segCount times two.
      const int32_t segCount = FIn.U16() / 2;
      // Skips searchRange, entrySelector and rangeShift.
      FIn.Skip(6);
      std::vector<uint16_t> endCount(static_cast<size_t>(segCount)), startCount(endCount.size()),
          idRangeOffset(endCount.size());
      std::vector<int16_t> idDelta(endCount.size());
      for (auto& v : endCount) v = FIn.U16();
      // Skips the reserved pad between the end and start arrays.
      FIn.Skip(2);
      for (auto& v : startCount) v = FIn.U16();
      for (auto& v : idDelta) v = FIn.S16();
      for (auto& v : idRangeOffset) v = FIn.U16();
      // The glyph array fills what remains after 16 fixed bytes and four arrays of segCount words:
      // length 56 with segCount 4 gives (56 - 16 - 32) / 2 = 4 entries; a negative result means
      // none.
      const int64_t arrayCount = (length - 16 - 8 * int64_t{segCount}) / 2;
      std::vector<uint16_t> glyphArray(static_cast<size_t>(std::max<int64_t>(arrayCount, 0)));
      for (auto& v : glyphArray) v = FIn.U16();
      // A code belongs to the first segment that holds it: segments that overlap add
      // nothing twice, so a subtable gives at most the 65,536 codes. (Seen is clear on
      // entry and cleared again below, code by code.)
      for (int32_t k = 0; k < segCount; ++k) {
        const uint32_t first = startCount[static_cast<size_t>(k)], last = endCount[static_cast<size_t>(k)];
        // Segments ending at 0xFFFF, reversed segments and those the budget cannot pay for are
        // skipped.
        if (last == 0xFFFF || last < first || !FBudget.Take(last - first + 1)) continue;
        for (uint32_t code = first; code <= last; ++code) {
          if (Seen[code]) continue;
          Seen[code] = 1;
          uint32_t glyph;
          const uint16_t ro = idRangeOffset[static_cast<size_t>(k)];
          if (ro == 0) {
            // With no range offset the glyph is the code plus idDelta modulo 65536: code 65 with
            // idDelta -29 gives 36.
            glyph = (code + static_cast<uint32_t>(idDelta[static_cast<size_t>(k)])) & 0xFFFF;
          } else {
            // The range offset counts bytes from this segment's own idRangeOffset entry; halving
            // it and subtracting the entries left in that array makes it a glyphArray index. With
            // segCount 4, k 1, ro 8 and code equal to first, at is 4 + 0 - 3 = 1.
            const int64_t at = ro / 2 + int64_t{code - first} - (segCount - k);
            // Out-of-range indexes give glyph 0, and a found glyph 0 stays 0 instead of taking
            // idDelta.
            glyph = at >= 0 && at < static_cast<int64_t>(glyphArray.size()) ? glyphArray[static_cast<size_t>(at)] : 0;
            if (glyph != 0) glyph = (glyph + static_cast<uint32_t>(idDelta[static_cast<size_t>(k)])) & 0xFFFF;
          }
          r.Codes.push_back(static_cast<uint16_t>(code));
          r.GlyfID.push_back(static_cast<uint16_t>(glyph));
        }
      }
      // Clears only the marks this subtable set, restoring an all-zero Seen without refilling
      // 65,536 entries.
      for (uint16_t code : r.Codes) Seen[code] = 0;
      break;
    }
    // Format 6 maps entryCount consecutive codes from firstCode; codes wrap at 16 bits.
    case 6: {
      const uint16_t firstCode = FIn.U16();
      const uint16_t entryCount = FIn.U16();
      if (!FBudget.Take(entryCount)) return;
      r.Codes.resize(entryCount);
      r.GlyfID.resize(entryCount);
      for (uint32_t j = 0; j < entryCount; ++j) {
        r.Codes[j] = static_cast<uint16_t>((firstCode + j) & 0xFFFF);
        r.GlyfID[j] = FIn.U16();
      }
      break;
    }
    case 12: {
      // The group count is cut to the groups the table's bytes hold.
      const int64_t groups = FIn.Held(FIn.U32(), 12);
      if (!FBudget.Take(groups)) return;
      r.Format12Records.resize(static_cast<size_t>(groups));
      // Groups are kept as stored; GetUnicodeChars expands them into pairs.
      for (auto& g : r.Format12Records) {
        g.startCharCode = FIn.U32();
        g.endCharCode = FIn.U32();
        g.startGlyphID = FIn.U32();
      }
      break;
    }
    default:
      break;
  }
}

void TPDFTrueTypeParser::LoadHhea() {
  if (!SeekTable("hhea")) return;
  // Only a version 1.0 hhea is read; otherwise its fields keep their earlier values.
  if (FIn.U32() != kVersion1) return;
  auto& h = FhheaTable;
  // Vertical and width metrics are scaled to 1000 per em; the caret values stay in font units.
  h.Ascender = Scaled(FIn.S16());
  h.Descender = Scaled(FIn.S16());
  h.LineGap = Scaled(FIn.S16());
  h.advanceWidthMax = Scaled(FIn.U16());
  h.minLeftSideBearing = Scaled(FIn.S16());
  h.minRightSideBearing = Scaled(FIn.S16());
  h.xMaxExtent = Scaled(FIn.S16());
  h.caretSlopeRise = FIn.S16();
  h.caretSlopeRun = FIn.S16();
  h.caretOffset = FIn.S16();
  FIn.Skip(10);  // four reserved values, metricDataFormat
  // numberOfHMetrics sets how many widths LoadHmtx reads.
  h.numberOfHMetrics = FIn.U16();
}

void TPDFTrueTypeParser::LoadHmtx() {
  if (FhheaTable.numberOfHMetrics <= 0 || !SeekTable("hmtx")) return;
  // One width per long metric; glyphs beyond the count take the last one in GetWidth.
  FhmtxTable.Widths.resize(static_cast<size_t>(FhheaTable.numberOfHMetrics));
  for (auto& w : FhmtxTable.Widths) {
    // An advance above 65.535 em cannot be kept in 16 bits: it is held at the largest
    // value rather than wrapped to a small width.
    w = static_cast<uint16_t>(std::min(Scaled(FIn.U16()), 65535));
    // Skips the left side bearing that ends each 4-byte record.
    FIn.Skip(2);
  }
}

void TPDFTrueTypeParser::LoadOS2() {
  auto& o = FOS2Table;
  // 65535 marks a missing table, which GetMetrics checks before using sCapHeight.
  o.version = 65535;
  if (!SeekTable("OS/2")) return;
  o.version = FIn.U16();
  o.xAvgCharWidth = FIn.S16();
  o.usWeightClass = FIn.U16();
  o.usWidthClass = FIn.U16();
  o.fsType = FIn.U16();
  o.ySubscriptXSize = FIn.S16();
  o.ySubscriptYSize = FIn.S16();
  o.ySubscriptXOffset = FIn.S16();
  o.ySubscriptYOffset = FIn.S16();
  o.ySuperscriptXSize = FIn.S16();
  o.ySuperscriptYSize = FIn.S16();
  o.ySuperscriptXOffset = FIn.S16();
  o.ySuperscriptYOffset = FIn.S16();
  o.yStrikeoutSize = FIn.S16();
  o.yStrikeoutPosition = FIn.S16();
  o.sFamilyClass = FIn.S16();
  for (auto& b : o.panose) b = FIn.U8();
  o.ulUnicodeRange1 = FIn.U32();
  o.ulUnicodeRange2 = FIn.U32();
  o.ulUnicodeRange3 = FIn.U32();
  o.ulUnicodeRange4 = FIn.U32();
  for (auto& b : o.achVendID) b = FIn.U8();
  o.fsSelection = FIn.U16();
  o.usFirstCharIndex = FIn.U16();
  o.usLastCharIndex = FIn.U16();
  o.sTypoAscender = FIn.S16();
  o.sTypoDescender = FIn.S16();
  o.sTypoLineGap = FIn.S16();
  o.usWinAscent = FIn.U16();
  o.usWinDescent = FIn.U16();
  // Fields of later versions are zeroed first so an older table leaves them 0 and not stale.
  o.ulCodePageRange1 = o.ulCodePageRange2 = 0;
  o.sxHeight = o.sCapHeight = 0;
  o.usDefaultChar = o.usBreakChar = o.usMaxContext = 0;
  o.usLowerOpticalPointSize = o.usUpperOpticalPointSize = 0;
  // Version 1 adds the code-page ranges, version 2 sxHeight through usMaxContext, and version 5
  // the optical sizes; versions 3 and 4 add nothing read here.
  if (o.version < 1) return;
  o.ulCodePageRange1 = FIn.U32();
  o.ulCodePageRange2 = FIn.U32();
  if (o.version < 2) return;
  o.sxHeight = FIn.S16();
  o.sCapHeight = FIn.S16();
  o.usDefaultChar = FIn.U16();
  o.usBreakChar = FIn.U16();
  o.usMaxContext = FIn.U16();
  if (o.version < 5) return;
  o.usLowerOpticalPointSize = FIn.U16();
  o.usUpperOpticalPointSize = FIn.U16();
}

void TPDFTrueTypeParser::LoadFromStreamSubset(TZEVStream& Stream) {
  // Reads the directory only, then loads head before hhea so Scaled has unitsPerEm, and maxp
  // before loca so the offsets have the right count.
  OnlyTables = true;
  LoadFromStream(Stream, 0);
  LoadHead();
  LoadHhea();
  LoadMaxp();
  // Each table is kept as raw bytes, empty when the font lacks it.
  FcvtRaw = ReadTableRaw("cvt ");
  FprepRaw = ReadTableRaw("prep");
  FfpgmRaw = ReadTableRaw("fpgm");
  FhmtxRaw = ReadTableRaw("hmtx");
  FhheaRaw = ReadTableRaw("hhea");
  FmaxpRaw = ReadTableRaw("maxp");
  FnameRaw = ReadTableRaw("name");
  LoadLoca();
  const int32_t t = FindTable("glyf");
  const int64_t glyfStart = t >= 0 ? FTableDirectory[static_cast<size_t>(t)].offset : 0;
  FRawGlyphData.assign(FmaxpTable.numGlyphs, {});
  // Glyph i is copied only when its offset and the next exist; a missing glyf, an empty glyph, a
  // start past the data or a spent budget leaves its entry empty.
  for (size_t i = 0; i < FRawGlyphData.size() && i + 1 < FGlyphOffsets.size(); ++i) {
    const int64_t length = std::llabs(int64_t{FGlyphOffsets[i + 1]} - FGlyphOffsets[i]);
    const int64_t start = glyfStart + FGlyphOffsets[i];
    if (t < 0 || length <= 0 || start >= FIn.Size() || !FBudget.Take(std::min(length, FIn.Size() - start)))
      continue;
    FRawGlyphData[i] = std::string(FIn.Slice(start, length));
  }
  // LoadCmap also resizes the post names to numGlyphs.
  LoadCmap();
}

TPDFTTglyfTable TPDFTrueTypeParser::GetGlyphData(int32_t Index) const {
  // Out-of-range indexes give an empty glyph.
  if (Index < 0 || static_cast<size_t>(Index) >= FGlyphData.size()) return {};
  return FGlyphData[static_cast<size_t>(Index)];
}

std::string TPDFTrueTypeParser::GetRawGlyphData(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FRawGlyphData.size()) return {};
  return FRawGlyphData[static_cast<size_t>(Index)];
}

int32_t TPDFTrueTypeParser::GlyphCount() const {
  // FGlyphData is empty when glyphs were skipped or only tables were loaded, so the count then
  // comes from maxp.
  return FGlyphData.empty() ? static_cast<int32_t>(FmaxpTable.numGlyphs) : static_cast<int32_t>(FGlyphData.size());
}

int32_t TPDFTrueTypeParser::Findcmap(uint16_t PlatformID, uint16_t EncodingID) const {
  int32_t found = -1;
  for (size_t i = 0; i < FcmapTable.encodingRecords.size(); ++i) {
    const auto& r = FcmapTable.encodingRecords[i];
    // Later matches overwrite earlier ones, so the last record for the pair is returned, or -1.
    if (r.platformID == PlatformID && r.encodingID == EncodingID) found = static_cast<int32_t>(i);
  }
  return found;
}

int32_t TPDFTrueTypeParser::FindUnicodecmap() const {
  int32_t found = -1;
  for (size_t i = 0; i < FcmapTable.encodingRecords.size(); ++i)
    if (FcmapTable.encodingRecords[i].platformID == 0) found = static_cast<int32_t>(i);
  return found;
}

TPDFTTEncodingRecord TPDFTrueTypeParser::Getcmap(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FcmapTable.encodingRecords.size()) return {};
  return FcmapTable.encodingRecords[static_cast<size_t>(Index)];
}

int32_t TPDFTrueTypeParser::HasPostName(const std::string& CharName) const {
  // Searches from the end, so when names repeat the highest glyph index is returned.
  for (size_t i = FpostTable.GlyphNames.size(); i-- > 0;)
    if (FpostTable.GlyphNames[i] == CharName) return static_cast<int32_t>(i);
  return -1;
}

int32_t TPDFTrueTypeParser::GetWidth(int32_t Index) const {
  const auto& w = FhmtxTable.Widths;
  // Glyphs past the stored widths take the last width, as hmtx has them share the final advance; a
  // negative index or no widths gives 750.
  if (Index >= 0 && static_cast<size_t>(Index) < w.size()) return w[static_cast<size_t>(Index)];
  if (Index >= 0 && !w.empty()) return w.back();
  return 750;
}

int32_t TPDFTrueTypeParser::GetCFFDataPosition() const {
  const int32_t t = FindTable("CFF ");
  // 0 when there is no CFF table.
  return t < 0 ? 0 : static_cast<int32_t>(FTableDirectory[static_cast<size_t>(t)].offset);
}

std::string TPDFTrueTypeParser::GetCFFData() const { return ReadTableRaw("CFF "); }

std::string TPDFTrueTypeParser::ReadTableRaw(const std::string& tagName) const {
  const int32_t t = FindTable(tagName);
  if (t < 0) return {};
  const auto& e = FTableDirectory[static_cast<size_t>(t)];
  // Reads through a reader of its own over FData, so FIn's position is untouched.
  return std::string(TZEVFontBytes(FData).Slice(e.offset, e.length));
}

void TPDFTrueTypeParser::GetUnicodeChars(TZEVIntegerPairList& GlyphToUnicode,
                                         TZEVIntegerPairList& UnicodeToGlyph) const {
  const uint32_t numGlyphs = FmaxpTable.numGlyphs;
  // No glyphs, or no Windows Unicode cmap (full repertoire preferred to BMP), gives no pairs;
  // formats other than 4 and 12 give none either.
  if (numGlyphs == 0) return;
  int32_t index = Findcmap(3, 10);
  if (index < 0) index = Findcmap(3, 1);
  if (index < 0) return;
  // recorded[g] holds the first code mapped to glyph g, so GlyphToUnicode gets one code per glyph
  // while UnicodeToGlyph gets every pair, glyphs outside the font included.
  std::vector<int32_t> recorded(numGlyphs, 0);
  auto add = [&](uint32_t Code, uint32_t Glyph) {
    if (Glyph < numGlyphs && recorded[Glyph] == 0) {
      recorded[Glyph] = static_cast<int32_t>(Code);
      GlyphToUnicode.Add(static_cast<int32_t>(Glyph), static_cast<int32_t>(Code));
    }
    UnicodeToGlyph.Add(static_cast<int32_t>(Code), static_cast<int32_t>(Glyph));
  };
  const auto& r = FcmapTable.encodingRecords[static_cast<size_t>(index)];
  if (r.format == 4) {
    for (size_t i = 0; i < r.Codes.size() && i < r.GlyfID.size(); ++i) add(r.Codes[i], r.GlyfID[i]);
  } else if (r.format == 12) {
    // A group's codes run with its glyphs: only those on glyphs of the font are taken,
    // each code once (the first group that has it, as a lookup finds it), and no more
    // codes than Unicode has however the groups overlap.
    std::vector<bool> seen(kUnicodeValues);
    uint32_t left = kUnicodeValues;
    for (const auto& g : r.Format12Records) {
      if (g.endCharCode < g.startCharCode || g.startCharCode >= kUnicodeValues || g.startGlyphID >= numGlyphs) continue;
      // Caps the group at the last code whose glyph exists: start code 0x41 at glyph 3 in a
      // 10-glyph font stops at 0x41 + 6 = 0x47, glyph 9.
      const uint64_t lastByGlyph = uint64_t{g.startCharCode} + (numGlyphs - 1 - g.startGlyphID);
      const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>({g.endCharCode, kUnicodeValues - 1, lastByGlyph}));
      for (uint32_t code = g.startCharCode; code <= last && left > 0; ++code, --left) {
        if (seen[code]) continue;
        seen[code] = true;
        add(code, g.startGlyphID + (code - g.startCharCode));
      }
      if (left == 0) break;
    }
  }
  // Both lists are sorted before returning.
  UnicodeToGlyph.Sort();
  GlyphToUnicode.Sort();
}

void TPDFTrueTypeParser::ReadNameTable() {
  const int32_t t = FindTable("name");
  if (t < 0) return;
  // A reader of its own keeps FIn's position.
  TZEVFontBytes in(FData);
  const int64_t tableStart = FTableDirectory[static_cast<size_t>(t)].offset;
  in.Seek(tableStart);
  // Skips the format field.
  in.Skip(2);
  // Name records are 12 bytes each; the count is cut to what the data holds.
  const int64_t count = in.Held(in.U16(), 12);
  const uint16_t stringOffset = in.U16();
  std::vector<TPDFTTNameRecord> records(static_cast<size_t>(count));
  for (auto& r : records) {
    r.platformID = in.U16();
    r.encodingID = in.U16();
    r.languageID = in.U16();
    r.nameID = in.U16();
    r.length = in.U16();
    r.offset = in.U16();
  }
  for (const auto& r : records) {
    // String offsets are relative to the string storage, which begins stringOffset bytes into the
    // table.
    const std::string_view bytes = in.Slice(tableStart + stringOffset + r.offset, r.length);
    // Macintosh Roman records give the full name (ID 4) and PostScript name (ID 6) through a
    // code-page conversion; a Windows Unicode full name is read as UTF-16 big-endian. A later
    // matching record replaces an earlier one.
    if (r.platformID == 1 && r.encodingID == 0 && (r.nameID == 4 || r.nameID == 6)) {
      (r.nameID == 4 ? FFontName : FPostscriptFontName) = ZEVCodePageToWide(std::string(bytes));
    } else if (r.nameID == 4 && r.platformID == 3 && r.encodingID == 1) {
      // An odd trailing byte is dropped: bytes 0x00 0x41 0x00 make the single character 'A'.
      std::u16string name(bytes.size() / 2, u'\0');
      for (size_t i = 0; i < name.size(); ++i)
        name[i] = static_cast<char16_t>((static_cast<uint8_t>(bytes[2 * i]) << 8) | static_cast<uint8_t>(bytes[2 * i + 1]));
      FFontName = name;
    }
  }
}

void TPDFTrueTypeParser::ShiftTableOffsets(std::string& Source, uint32_t Offset) {
  OnlyTables = true;
  // LoadData parses its own copy of Source, so the bytes changed below are not those parsed.
  LoadFromString(Source);
  for (const auto& e : FTableDirectory) {
    // Entries whose offset field would fall outside Source are left alone.
    if (e.readPosition < 0 || e.readPosition + 4 > static_cast<int64_t>(Source.size())) continue;
    // Writes the entry's offset less Offset back, big-endian, over the stored offset; unsigned
    // arithmetic wraps if Offset is larger.
    const uint32_t v = e.offset - Offset;
    for (int i = 0; i < 4; ++i)
      Source[static_cast<size_t>(e.readPosition + i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  }
}

void TPDFTrueTypeParser::ReadMetrics(TOutlineTextMetricW& Metrics) const {
  // The font box is copied in font units, while ascent and descent are the already scaled hhea
  // values.
  Metrics.otmrcFontBox.Left = FheadTable.Bounds[0];
  Metrics.otmrcFontBox.Bottom = FheadTable.Bounds[1];
  Metrics.otmrcFontBox.Right = FheadTable.Bounds[2];
  Metrics.otmrcFontBox.Top = FheadTable.Bounds[3];
  Metrics.otmAscent = FhheaTable.Ascender;
  Metrics.otmDescent = FhheaTable.Descender;
}

void TPDFTrueTypeParser::GetMetrics(TPDFTTMetrics& Metrics) const {
  Metrics.CapHeight = 0;
  // Cap height comes from OS/2 version 2 or later, scaled; a missing or zero value falls back to
  // 700.
  if (FOS2Table.version != 65535 && FOS2Table.version >= 2) Metrics.CapHeight = Scaled(FOS2Table.sCapHeight);
  if (Metrics.CapHeight == 0) Metrics.CapHeight = 700;
  Metrics.Ascent = FhheaTable.Ascender;
  Metrics.Descent = FhheaTable.Descender;
  // post version 0 means no post table was read.
  if (FpostTable.version > 0) {
    Metrics.ItalicAngle = static_cast<int32_t>(ZEVRound(FpostTable.italicAngle));
    Metrics.IsFixedPitch = FpostTable.isFixedPitch != 0;
  } else {
    Metrics.ItalicAngle = 0;
    Metrics.IsFixedPitch = false;
  }
  Metrics.StemV = 80;
  Metrics.BBoxLeft = Scaled(FheadTable.Bounds[0]);
  Metrics.BBoxBottom = Scaled(FheadTable.Bounds[1]);
  Metrics.BBoxRight = Scaled(FheadTable.Bounds[2]);
  Metrics.BBoxTop = Scaled(FheadTable.Bounds[3]);
  // Bit 1 of macStyle is the italic flag.
  Metrics.IsItalic = (FheadTable.macStyle & 2) != 0;
}

}  // namespace pdfengine
