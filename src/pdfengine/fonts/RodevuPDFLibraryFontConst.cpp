/*
 * Maps between byte codes, glyph names, Unicode values and widths for simple fonts, using built-in
 * tables and two resources read through InflateResource. GetCharsetNames fills 256 names for an
 * encoding, and ApplyDifferencesArray overrides some of them. GetUnicode and GetWinAnsiDisplay
 * then turn each name into text through GetGlyphUnicode, which is also the lookup behind several
 * other helpers. The glyph-name table and two derived tables are built once on first use and kept
 * in function statics. The file also converts PDFDoc, UTF-16BE and WinAnsi strings, and gives
 * standard-font widths and metrics by the indices of kStandardFonts.
 */
#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "pdfengine/fonts/RodevuPDFLibraryFontData.h"
#include "pdfengine/reader/RodevuPDFLibraryEncoding.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

namespace {

using fontdata::kLatinCharCount;
using fontdata::kLatinChars;
using fontdata::kSymbolCharCount;
using fontdata::kSymbolChars;

constexpr int32_t kGlyphTableResource = 15902;
constexpr int32_t kDingbatsResource = 15903;
// This width is given to each name that is not in the Latin or Symbol table.
constexpr int32_t kUnknownGlyphWidth = 750;

// Both tables are sorted by the bytes of the name, so a name is found by halving.
template <typename Row, size_t N>
const Row* FindByName(const Row (&Table)[N], std::string_view Name) {
  const Row* end = Table + N;
  // lower_bound returns the first row not less than Name. Only an exact equal counts, so a row
  // that merely starts with Name is not returned.
  const Row* found = std::lower_bound(Table, end, Name, [](const Row& row, std::string_view name) {
    return std::string_view(row.Name) < name;
  });
  return found != end && std::string_view(found->Name) == Name ? found : nullptr;
}

// The glyph-name table: 58 three-byte offsets (one per character "A".."z"), then
// entries of a length byte, the name and a little-endian 16-bit value, sorted by name.
const std::string& GlyphTable() {
  // The table is inflated once on first call; C++ makes the initialization of a function-local
  // static happen only once.
  static const std::string table = InflateResource(kGlyphTableResource);
  return table;
}

constexpr size_t kGlyphTableHeader = 58 * 3;

uint16_t LookUpGlyphTable(std::string_view Name) {
  const std::string& table = GlyphTable();
  // Name must not be empty. GetGlyphUnicode, the caller, returns before this point for an empty
  // name.
  const auto first = static_cast<uint8_t>(Name[0]);
  if (first < 0x41 || first > 0x7A || table.size() < kGlyphTableHeader) return 0;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(table[i]); };
  // The 58 slots cover 0x41 to 0x7A. A name starting with 'B' (0x42) reads its offset from bytes 3
  // to 5.
  const size_t slot = static_cast<size_t>(first - 0x41) * 3;
  // The stored offsets are 1-based positions of an entry's length byte.
  size_t pos = (byte(slot) | byte(slot + 1) << 8 | byte(slot + 2) << 16);
  // An offset of 0 means no entry starts with that character.
  if (pos == 0) return 0;
  --pos;
  while (pos < table.size()) {
    const size_t length = byte(pos);
    // A zero length, or an entry that would run past the end, stops the scan with 0.
    if (length == 0 || pos + 1 + length + 2 > table.size()) return 0;
    const std::string_view entry(table.data() + pos + 1, length);
    // Entries are sorted, so once the first character changes, the name cannot come later.
    if (static_cast<uint8_t>(entry[0]) != first) return 0;
    if (entry == Name) return static_cast<uint16_t>(byte(pos + 1 + length) | byte(pos + 2 + length) << 8);
    // The scan moves to the next entry: one length byte, the name, then two value bytes.
    pos += 1 + length + 2;
  }
  return 0;
}

// "C" followed by one or more decimal digits and nothing else.
bool IsCDigitsName(std::string_view Name) {
  // Example: "C65" qualifies, while "C" alone and "CID:65" do not.
  return Name.size() >= 2 && Name[0] == 'C' &&
         std::all_of(Name.begin() + 1, Name.end(), [](char c) { return ZEVIsDigit(c); });
}

// "U+" followed by four to six hexadecimal digits, the names GetUnicodeNames gives the
// Symbol font's glyphs: the value when it fits 16 bits, else -1.
int32_t UnicodeNameValue(std::string_view Name) {
  // Six to eight characters means four to six hex digits. "U+03B1" gives 0x3B1, and "U+1F600"
  // gives -1 because it does not fit 16 bits.
  if (Name.size() < 6 || Name.size() > 8 || Name.substr(0, 2) != "U+") return -1;
  int32_t value = 0;
  for (const char c : Name.substr(2)) {
    const int digit = ZEVHexDigitValue(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value <= 0xFFFF ? value : -1;
}

// Standard, MacRoman, WinAnsi and PDFDoc: the column of each Latin vector.
int LatinColumn(TPDFEncodingVector Vector) {
  switch (Vector) {
    case peStandard: return 0;
    case peMacRoman: return 1;
    case peWinAnsi: return 2;
    case pePDFDoc: return 3;
    default: return -1;
  }
}

void LatinNames(int Column, TPDFEncodingVector Vector, TPDFCharsetNames& Names) {
  Names.fill(std::string());
  for (const auto& c : kLatinChars) {
    // A negative code means the character is not in this encoding. Where two rows share a code,
    // the later row wins.
    const int code = c.Codes[Column];
    if (code >= 0 && code <= 255) Names[code] = c.Name;
  }
  for (int code = 0; code < 256; ++code) {
    if (!Names[code].empty()) continue;
    if (Vector == peWinAnsi) {
      // Under WinAnsi, unassigned codes above 32 become "bullet", except 160 and 173.
      Names[code] = code <= 32 ? ".notdef" : code == 160 ? "space" : code == 173 ? "hyphen" : "bullet";
    } else if (Vector == peMacRoman && code == 202) {
      Names[code] = "space";
    } else {
      Names[code] = ".notdef";
    }
  }
}

// WinAnsi code to PDFDocEncoding code: the identity but for these codes.
std::array<uint8_t, 256> BuildWinAnsiToPDFDoc() {
  static constexpr uint8_t kPairs[][2] = {
      {0x1A, 0x9F}, {0x1F, 0x87}, {0x80, 0xA0}, {0x81, 0x8A}, {0x82, 0x91}, {0x83, 0x86}, {0x84, 0x8C},
      {0x85, 0x83}, {0x86, 0x81}, {0x87, 0x82}, {0x88, 0x1A}, {0x89, 0x8B}, {0x8A, 0x97}, {0x8B, 0x88},
      {0x8C, 0x96}, {0x8D, 0x93}, {0x8E, 0x99}, {0x8F, 0x94}, {0x90, 0x95}, {0x91, 0x8F}, {0x92, 0x90},
      {0x93, 0x8D}, {0x94, 0x8E}, {0x95, 0x80}, {0x96, 0x85}, {0x97, 0x84}, {0x98, 0x1F}, {0x99, 0x92},
      {0x9A, 0x9D}, {0x9B, 0x89}, {0x9D, 0xAD}, {0x9F, 0x98}, {0xA0, 0x9A}, {0xAD, 0x9B}};
  // The table starts as the identity and then takes each override, so any byte not listed maps to
  // itself.
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c);
  for (const auto& p : kPairs) table[p[0]] = p[1];
  return table;
}

std::array<int32_t, 355> BuildStandardStringUnicode() {
  std::array<int32_t, 355> table;
  table.fill(-1);
  const auto strings = GetCFFStandardStrings();
  for (int sid = 1; sid <= 228; ++sid) {
    if (sid == 106) continue;  // guillemotleft stays without text
    const auto* latin = FindByName(kLatinChars, strings[sid]);
    // Only SIDs 1 to 228 whose name is a Latin character with a WinAnsi code get a value; every
    // other SID stays -1 unless set below.
    if (latin && latin->Codes[2] >= 0) table[sid] = GetGlyphUnicode(strings[sid]);
  }
  // Three SIDs past 228 get fixed Unicode values.
  table[253] = 0x20AC;
  table[330] = 0x00AD;
  table[354] = 0x0020;
  return table;
}

}  // namespace

void GetCharsetNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names) {
  const int column = LatinColumn(Vector);
  if (column >= 0) {
    LatinNames(column, Vector, Names);
  } else if (Vector == peSymbol) {
    // Codes the Symbol table does not list stay as empty strings, not ".notdef".
    Names.fill(std::string());
    for (const auto& s : kSymbolChars) Names[s.Code] = s.Name;
  } else if (Vector == peMacExpertEncoding) {
    for (int code = 0; code < 256; ++code) Names[code] = fontdata::kMacExpertNames[code];
  } else {
    // Any other vector gives ".notdef" for all 256 codes.
    Names.fill(".notdef");
  }
}

void GetUnicodeNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names) {
  Names.fill(std::string());
  if (Vector != peSymbol) return;
  // The "U+" form is exactly what UnicodeNameValue reads back. A value of 0x3B1 gives "U+03B1",
  // using ZEVIntToHex's four-digit form.
  for (const auto& s : kSymbolChars) Names[s.Code] = "U+" + ZEVIntToHex(s.Unicode, 4);
}

void ApplyDifferencesArray(TPDFCharsetNames& Names, const TPDFArray* Differences) {
  if (!Differences) return;
  // 64-bit, so that names after a code near the top of the 32-bit range do not wrap.
  int64_t code = 0;
  // A number moves the current code, and each name fills it and then advances. Example: [32 /a /b
  // 40 /c] sets 32=a, 33=b and 40=c. Names before any number start at 0, and items of other types
  // are ignored.
  for (TPDFObject* item : Differences->Items) {
    if (const TPDFNumeric* number = ToNumeric(item)) {
      code = number->AsInteger();
    } else if (const TPDFName* name = ToName(item)) {
      // A name outside 0 to 255 is dropped but still advances the code.
      if (code >= 0 && code <= 255) Names[code] = name->FValue;
      ++code;
    }
  }
}

void GetUnicode(const TPDFCharsetNames& Names, TPDFCharsetWide& Wide) {
  // Each code gets exactly one UTF-16 unit, so a name with no known value gives a one-unit string
  // holding 0, not an empty string.
  for (int code = 0; code < 256; ++code) Wide[code] = std::u16string(1, static_cast<char16_t>(GetGlyphUnicode(Names[code])));
}

void GetWinAnsiDisplay(const TPDFCharsetNames& Names, TPDFCharsetNames& Display) {
  for (int code = 0; code < 256; ++code) {
    const std::string& name = Names[code];
    uint8_t value = GetWinAnsiFromUnicode(GetGlyphUnicode(name));
    // A "CID:n" name, as set for symbolic TrueType programs, has no glyph value of its own, so n
    // itself is taken as the Unicode value.
    if (value == 0 && ZEVStartsWith(name, "CID:"))
      value = GetWinAnsiFromUnicode(static_cast<uint16_t>(ZEVStrToInt(name.substr(4))));
    // Each entry is always one character, and it is '\0' when the value has no WinAnsi code.
    Display[code] = std::string(1, static_cast<char>(value));
  }
}

void GetAFMWidths(int32_t FontIndex, const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths) {
  // Indices 1 to 12 follow the Latin rows of kStandardFonts. A width is looked up by the name's
  // position in kLatinChars.
  if (FontIndex >= 1 && FontIndex <= 12) {
    const auto& row = fontdata::kLatinWidths[FontIndex - 1];
    for (int code = 0; code < 256; ++code) {
      const auto* latin = FindByName(kLatinChars, Names[code]);
      Widths[code] = latin ? row[latin - kLatinChars] : kUnknownGlyphWidth;
    }
  } else if (FontIndex == 13) {
    for (int code = 0; code < 256; ++code) {
      const auto* symbol = FindByName(kSymbolChars, Names[code]);
      Widths[code] = symbol ? symbol->Width : kUnknownGlyphWidth;
    }
  } else if (FontIndex == 14) {
    // Only codes 32 to 254 are set. Other codes, and indices outside 1 to 14, leave Widths as it
    // was.
    for (int code = 32; code <= 254; ++code) Widths[code] = fontdata::kDingbatsWidths[code - 32];
  }
}

uint16_t GetGlyphUnicode(std::string_view GlyphName) {
  if (GlyphName.empty()) return 0;
  // A number beyond the 32-bit range raises the conversion error, which ends the
  // analysis of the font.
  if (IsCDigitsName(GlyphName))
    return static_cast<uint16_t>(static_cast<uint32_t>(ZEVStrToInt(std::string(GlyphName.substr(1)))) & 0xFFFF);
  // The Symbol font's glyphs carry their Unicode value in their names; without reading
  // it, a Symbol font without ToUnicode would give its codes ("a" for alpha) as text.
  if (const int32_t unicode = UnicodeNameValue(GlyphName); unicode >= 0) return static_cast<uint16_t>(unicode);
  return LookUpGlyphTable(GlyphName);
}

void GetUnicodeGlyph(uint16_t Unicode, std::string& GlyphName) {
  // The Latin table is searched before the Symbol table. When neither holds the value, GlyphName
  // is left unchanged.
  for (const auto& c : kLatinChars) {
    if (c.Unicode == Unicode) {
      GlyphName = c.Name;
      return;
    }
  }
  for (const auto& s : kSymbolChars) {
    if (s.Unicode == Unicode) {
      GlyphName = s.Name;
      return;
    }
  }
}

uint8_t GetWinAnsiFromUnicode(uint16_t Unicode) {
  for (const auto& c : kLatinChars) {
    // The first Latin row with this value decides the result, which is 0 when that row has no
    // WinAnsi code.
    if (c.Unicode == Unicode) return c.Codes[2] >= 0 ? static_cast<uint8_t>(c.Codes[2]) : 0;
  }
  return 0;
}

int32_t GetCharID(std::string_view GlyphName) {
  const auto* latin = FindByName(kLatinChars, GlyphName);
  // The result is a 1-based position in kLatinChars, so 0 means the name is not there.
  return latin ? static_cast<int32_t>(latin - kLatinChars) + 1 : 0;
}

// Unlike the glyph table, the program is inflated again on every call.
void GetDingbats(std::string& Program) { Program = InflateResource(kDingbatsResource); }

std::u16string GetWideStringFromPDFDoc(const std::string& S) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(S[i]); };
  std::u16string result;
  // A byte-order mark means UTF-16BE. Example: FE FF 00 41 42 gives 0x0041, then 0x4200, because a
  // final odd byte becomes the high byte.
  if (S.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    result.reserve(S.size() / 2);
    size_t i = 2;
    for (; i + 1 < S.size(); i += 2) result.push_back(static_cast<char16_t>(byte(i) << 8 | byte(i + 1)));
    if (i < S.size()) result.push_back(static_cast<char16_t>(byte(i) << 8));
    return result;
  }
  const auto& table = PDFDocUnicode();
  result.resize(S.size());
  // Without a byte-order mark, each byte maps through PDFDocUnicode, so the output has as many
  // units as the input has bytes.
  for (size_t i = 0; i < S.size(); ++i) result[i] = table[byte(i)];
  return result;
}

std::string GetUTF8FromPDFDoc(const std::string& S) { return ZEVUTF8Encode(GetWideStringFromPDFDoc(S)); }

std::string GetPDFDocFromWinAnsi(const std::string& S) {
  // A UTF-16BE string is returned unchanged, since it holds no WinAnsi bytes.
  if (S.size() >= 2 && static_cast<uint8_t>(S[0]) == 0xFE && static_cast<uint8_t>(S[1]) == 0xFF) return S;
  static const std::array<uint8_t, 256> table = BuildWinAnsiToPDFDoc();
  std::string result(S.size(), '\0');
  for (size_t i = 0; i < S.size(); ++i) result[i] = static_cast<char>(table[static_cast<uint8_t>(S[i])]);
  return result;
}

TVerorEDAStringList* ScreenFonts(int32_t Charset, int32_t Pitch) {
  (void)Charset;
  (void)Pitch;
  // Charset and Pitch are ignored, so every caller gets the same static list, and nothing in these
  // files adds to it.
  static TVerorEDAStringList fonts;
  return &fonts;
}

const std::array<int32_t, 355>& GetStandardStringUnicode() {
  static const std::array<int32_t, 355> table = BuildStandardStringUnicode();
  return table;
}

void GetStandardFontMetrics(int32_t FontIndex, int32_t& Ascent, int32_t& Descent) {
  Ascent = 0;
  Descent = 0;
  // Outside 1 to 14, both values stay 0. Index i reads row i-1, because this table has no empty
  // row 0.
  if (FontIndex < 1 || FontIndex > 14) return;
  Ascent = fontdata::kStandardFontMetrics[FontIndex - 1].Ascent;
  Descent = fontdata::kStandardFontMetrics[FontIndex - 1].Descent;
}

std::span<const char* const> GetCFFStandardStrings() { return fontdata::kCFFStandardStrings; }

std::span<const char* const> GetMacGlyphNames() { return fontdata::kMacGlyphNames; }

}  // namespace pdfengine
