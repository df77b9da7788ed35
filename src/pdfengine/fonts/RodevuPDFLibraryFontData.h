// The engine's built-in font data, generated at build time from Debian's data packages
// by resources/make_builtin_data.py (nothing of it is in the source tree): the Latin
// character set with its codes in the four standard Latin encodings, the Symbol glyphs,
// the standard-14 widths and metrics, the CFF standard strings, the Macintosh glyph
// order, the MacExpert encoding, and the numbered zlib-compressed resources (the
// glyph-name table, the predefined CMaps, the CID-to-Unicode tables).
//
// Code outside the fonts modules reads these through the accessors of
// RodevuPDFLibraryFontConst (GetCFFStandardStrings, GetMacGlyphNames, ...) and
// InflateResource below, not through the raw arrays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pdfengine {

namespace fontdata {

constexpr int kLatinCharCount = 229;
constexpr int kSymbolCharCount = 189;
constexpr int kDingbatsWidthCount = 223;  // codes 32..254
constexpr int kCFFStandardStringCount = 391;
constexpr int kMacGlyphCount = 258;
constexpr int kPredefinedCMapCount = 165;
// The glyph-name table, the Dingbats program, 165 predefined CMaps and four
// CID-to-Unicode tables.
constexpr int kResourceCount = 171;

// One name of the Latin character set; the array is sorted by the bytes of the name.
struct TLatinChar {
  const char* Name;
  // Code in StandardEncoding, MacRomanEncoding, WinAnsiEncoding and PDFDocEncoding;
  // -1 where the encoding has none.
  int16_t Codes[4];
  // The glyph list's value, except "minus", which is U+002D here.
  uint16_t Unicode;
};

// One glyph of the Symbol font; sorted by name. Codes and Unicode values are distinct.
struct TSymbolChar {
  const char* Name;
  uint8_t Code;
  uint16_t Unicode;
  int16_t Width;
};

struct TStandardFontMetrics {
  int16_t Ascent;
  int16_t Descent;
};

struct TResourceEntry {
  int32_t Number;
  const char* Data;  // zlib stream
  int32_t Length;
};

extern const TLatinChar kLatinChars[kLatinCharCount];
extern const TSymbolChar kSymbolChars[kSymbolCharCount];
// Widths of the Latin names (in kLatinChars order) in the standard fonts 1..12.
extern const int16_t kLatinWidths[12][kLatinCharCount];
// ZapfDingbats widths of the codes 32..254; 0 for codes without a glyph.
extern const int16_t kDingbatsWidths[kDingbatsWidthCount];
// Ascent and descent of the standard fonts 1..14 (index 0 is font 1).
extern const TStandardFontMetrics kStandardFontMetrics[14];
extern const char* const kCFFStandardStrings[kCFFStandardStringCount];
extern const char* const kMacGlyphNames[kMacGlyphCount];
// MacExpertEncoding by code, ".notdef" where it has no glyph.
extern const char* const kMacExpertNames[256];
// The predefined CMaps; position p (1-based) is resource 11000 + p.
extern const char* const kPredefinedCMapNames[kPredefinedCMapCount];
// Sorted by number.
extern const TResourceEntry kResources[kResourceCount];

}  // namespace fontdata

// The compressed bytes of a numbered resource; empty when there is none.
std::string_view GetResourceData(int32_t Number);
// The resource inflated whole (InflateStr); empty when there is none.
std::string InflateResource(int32_t Number);

}  // namespace pdfengine
