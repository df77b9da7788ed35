/*
 * Converts UTF-16 text to PDFDocEncoding bytes (through the reader's lookup) and to Latin-1 and
 * back, and converts between UTF-16 and code points, working unit by unit into a new result.
 */
#include "pdfengine/fonts/RodevuPDFLibraryEncoding.h"

namespace pdfengine {

std::string ZEVEncodePDFDoc(const std::u16string& Text) {
  std::string result(Text.size(), '?');
  for (size_t i = 0; i < Text.size(); ++i) {
    const int32_t code = ValidPDFDocWideChar(Text[i]);
    // A negative lookup means the unit has no PDFDocEncoding byte, so the prefilled '?' stays; the
    // result always has as many bytes as the text has units.
    if (code >= 0) result[i] = static_cast<char>(code);
  }
  return result;
}

std::u16string ZEVLatin1ToWideString(const std::string& S) {
  std::u16string result(S.size(), u'\xFFFD');
  for (size_t i = 0; i < S.size(); ++i) {
    const auto b = static_cast<uint8_t>(S[i]);
    if (b <= 0x7E) result[i] = b;
  }
  return result;
}

std::string ZEVWideStringToLatin1(const std::u16string& Text) {
  std::string result;
  result.reserve(Text.size());
  for (char16_t u : Text) {
    if (u < 0x100) result += static_cast<char>(u);
  }
  return result;
}

void ZEVUTF16ToCodeList(const std::u16string& Text, TZEVCardinalArray& Codes) {
  Codes.clear();
  Codes.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const uint32_t unit = Text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= Text.size()) break;
      // The unit after a high surrogate is taken as its low half unchecked; the sum
      // wraps for a unit below 0xDC00, as unsigned arithmetic does.
      const uint32_t next = Text[++i];
      // Example: D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
      Codes.push_back(((unit - 0xD800) << 10) + (next - 0xDC00) + 0x10000);
    } else {
      Codes.push_back(unit);
    }
  }
}

std::u16string ZEVEncodeUTF16Code(uint32_t Code) {
  if (Code <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(Code));
  // Masking Code itself gives the same low ten bits as masking Code - 0x10000, since 0x10000 is a
  // multiple of 0x400; 0x1F600 gives 0xF600 >> 10 = 0x3D, so D83D, and 0x200, so DE00.
  return {static_cast<char16_t>(0xD800 + (((Code - 0x10000) >> 10) & 0x3FF)),
          static_cast<char16_t>(0xDC00 + (Code & 0x3FF))};
}

}  // namespace pdfengine
