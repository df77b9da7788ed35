// The UTF-16 side of the engine's text encodings that fonts and created text need: text
// to PDFDocEncoding bytes, Latin-1 both ways, code points from and to UTF-16. The PDF
// text-string routines and the PDFDocEncoding table they share live with the reader
// (pdfengine/reader/RodevuPDFLibraryEncoding.h), which this header brings in.
#pragma once

#include <cstdint>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryEncoding.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

namespace pdfengine {

// One byte per unit: its PDFDocEncoding code, "?" where it has none.
std::string ZEVEncodePDFDoc(const std::u16string& Text);
// Bytes up to 0x7E unchanged, every other byte U+FFFD.
std::u16string ZEVLatin1ToWideString(const std::string& S);
// Units below 0x100 become bytes; the others are dropped.
std::string ZEVWideStringToLatin1(const std::u16string& Text);
// The code points of a text: a high surrogate takes the unit after it, whatever that is;
// one at the very end is dropped.
void ZEVUTF16ToCodeList(const std::u16string& Text, TZEVCardinalArray& Codes);
// One unit, or a surrogate pair above U+FFFF.
std::u16string ZEVEncodeUTF16Code(uint32_t Code);

}  // namespace pdfengine
