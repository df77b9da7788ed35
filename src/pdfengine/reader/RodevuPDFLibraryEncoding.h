// PDF text strings (document information, outline titles, form values, text streams)
// to and from UTF-16, and the PDFDocEncoding table they are read through.
//
// The reader needs only this part of the engine's encoding knowledge; the glyph-name and
// font-encoding tables belong to the font modules, which use the table here as well.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pdfengine {

// PDFDocEncoding: the UTF-16 unit of each byte. The three codes the encoding leaves
// undefined (0x7F, 0x9F, 0xAD) give U+FFFD; the control codes stand for themselves,
// except 0x16, which gives U+0017.
const std::array<char16_t, 256>& PDFDocUnicode();
// Builds the table; the first use of any routine here calls it, so callers never need to.
void InitPDFDocUnicode();

// A PDF text string as UTF-16: FE FF starts UTF-16BE (the mark and any repeated marks
// after it are dropped, invalid values become U+FFFD), FF FE starts UTF-16LE (an odd
// last byte is dropped), anything else is PDFDocEncoding. Never fails.
std::u16string ZEVDecodeTextString(const std::string& S);

// UTF-16 as a PDF text string: PDFDocEncoding when every unit has a code there and
// ForceUnicode is false, else FE FF and UTF-16BE. A length prefix (see
// ZEVLengthAdjustment) is removed first; an empty text gives an empty string.
std::string ZEVEncodeTextString(const std::u16string& Text, bool ForceUnicode);

// The PDFDocEncoding code of one UTF-16 unit, -1 when it has none.
int32_t ValidPDFDocWideChar(char16_t W);

}  // namespace pdfengine
