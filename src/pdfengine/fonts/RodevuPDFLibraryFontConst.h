// What the engine knows of simple-font encodings and glyph names without reading a font:
// the glyph name each code has under the standard encodings, a font's Differences
// array, glyph names to Unicode (the Adobe Glyph List), the widths of the 14 standard
// fonts, and the tables the font-program readers share (CFF standard strings,
// Macintosh glyph order).
//
// All tables are process-wide and read-only once built (on first use). Nothing here
// raises, except the conversion error of a "C" + digits glyph name whose number does
// not fit 32 bits (GetGlyphUnicode) and of a "CID:" name that holds no number
// (GetWinAnsiDisplay): the font analysis that meets one ends there.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"

namespace pdfengine {

class TPDFArray;

enum TPDFEncodingVector : uint8_t {
  peStandard,
  peMacRoman,
  peWinAnsi,
  pePDFDoc,
  peMacExpertEncoding,
  peSymbol,
  peIdentityH,
};

// Indexed by a character code 0..255.
using TPDFCharsetNames = std::array<std::string, 256>;    // glyph names, "" for none
using TPDFCharsetWidths = std::array<double, 256>;        // 1/1000 of the text size
using TPDFCharsetWide = std::array<std::u16string, 256>;  // Unicode text

// The standard-font index: 1 Courier, 2 Courier-Bold, 3 Courier-BoldOblique,
// 4 Courier-Oblique, 5 Helvetica, 6 Helvetica-Bold, 7 Helvetica-BoldOblique,
// 8 Helvetica-Oblique, 9 Times-Roman, 10 Times-Bold, 11 Times-Italic,
// 12 Times-BoldItalic, 13 Symbol, 14 ZapfDingbats; 0 for any other font.

// The glyph names of the 256 codes under a standard encoding. Codes the Latin
// encodings leave empty get ".notdef", except under WinAnsi ("bullet", and "space" at
// 160 and "hyphen" at 173 as readers show them) and MacRoman ("space" at 202). Symbol
// leaves codes without a glyph empty; MacExpert gives the names of that encoding
// (".notdef" where it has none); Identity-H and unknown vectors give ".notdef".
void GetCharsetNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names);
// For peSymbol "U+" and the glyph's Unicode value in four or more hexadecimal digits;
// all names empty for every other vector.
void GetUnicodeNames(TPDFEncodingVector Vector, TPDFCharsetNames& Names);
// Overwrites names from a font's Differences array: numbers set the running code, names
// are stored at it (when 0..255) and advance it; other items are passed over.
void ApplyDifferencesArray(TPDFCharsetNames& Names, const TPDFArray* Differences);
// Each code's text: the one unit GetGlyphUnicode gives its name (U+0000 when none).
void GetUnicode(const TPDFCharsetNames& Names, TPDFCharsetWide& Wide);
// Each code's WinAnsi byte as a one-byte string (a zero byte when there is none).
void GetWinAnsiDisplay(const TPDFCharsetNames& Names, TPDFCharsetNames& Display);
// Standard-font widths by glyph name (fonts 1..13, 750 for unknown names) or by code
// (14: codes 32..254 only). Other indexes change nothing.
void GetAFMWidths(int32_t FontIndex, const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths);

// The Unicode value of a glyph name from the glyph list, 0 when none; "C" followed by
// decimal digits is that number (low 16 bits), and "U+" followed by four to six
// hexadecimal digits (the names of GetUnicodeNames) is that value when it fits 16 bits.
uint16_t GetGlyphUnicode(std::string_view GlyphName);
// The Latin name, else the Symbol name, of a Unicode value; GlyphName unchanged when
// there is none.
void GetUnicodeGlyph(uint16_t Unicode, std::string& GlyphName);
// The WinAnsi code of a Unicode value, 0 when none.
uint8_t GetWinAnsiFromUnicode(uint16_t Unicode);
// 1-based position of a name in the Latin character set (sorted by name); 0 when absent.
int32_t GetCharID(std::string_view GlyphName);
// The ZapfDingbats font program; empty, as none is built in.
void GetDingbats(std::string& Program);

// A PDF text string read simply: UTF-16BE after FE FF, PDFDocEncoding otherwise.
std::u16string GetWideStringFromPDFDoc(const std::string& S);
std::string GetUTF8FromPDFDoc(const std::string& S);
// WinAnsi bytes as PDFDocEncoding bytes; a string beginning with FE FF is unchanged.
std::string GetPDFDocFromWinAnsi(const std::string& S);
// The installed screen fonts, which this program never lists: always empty.
TVerorEDAStringList* ScreenFonts(int32_t Charset, int32_t Pitch);

// The Unicode value of each CFF standard string (SID 0..354), -1 for none: the text a
// composite font with built-in CFF glyph order shows.
const std::array<int32_t, 355>& GetStandardStringUnicode();

// Ascent and descent of a standard font (1..14) from the standard-14 metrics (Symbol
// and ZapfDingbats have none there: 0 and 0); 0 and 0 for other indexes.
void GetStandardFontMetrics(int32_t FontIndex, int32_t& Ascent, int32_t& Descent);

// For the font-program readers: the 391 CFF standard strings by SID (".notdef" to
// "Semibold"), and the 258 glyph names of the Macintosh glyph order (".notdef",
// ".null", "nonmarkingreturn", "space", ...) by index.
std::span<const char* const> GetCFFStandardStrings();
std::span<const char* const> GetMacGlyphNames();

}  // namespace pdfengine
