// The strict Unicode converters with every form, mark option and error mode. Input:
// one option byte, then the bytes (read as UTF-8, and two at a time as UTF-16).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryUnicode.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 16)) return 0;
  const uint8_t options = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));

  const uint8_t sourceForm = options % 6;
  const uint8_t destForm = (options / 6) % 6;
  const uint8_t bom = (options / 36) % 3;
  const uint8_t errorMode = (options / 108) % 5;
  std::u16string wide;
  std::string narrow;
  ZEVUnicodeConvert8To16(bytes, wide, sourceForm % 2, destForm, bom, errorMode);
  ZEVUnicodeConvert16To16(units, wide, sourceForm, destForm, bom, errorMode);
  ZEVUnicodeConvert16To8(units, narrow, sourceForm, destForm % 2, bom, errorMode);

  // Decoding what was encoded from decoded text changes nothing.
  const std::u16string text = ZEVUTF8Decode(bytes);
  const bool hasLengthHeader = text.size() >= 2 && (text[0] >> 8) == 0xE7 && (text[1] >> 8) == 0xF8;
  if (!hasLengthHeader && ZEVUTF8Decode(ZEVUTF8Encode(text)) != text) std::abort();
  ZEVUTF8DecodeIgnore(bytes);
  ZEVValidUTF8(bytes);
  ZEVUnicodeParm(bytes);
  ZEVXMPToWideString(bytes);
  ZEVUTF8Encode(units);
  return 0;
}
