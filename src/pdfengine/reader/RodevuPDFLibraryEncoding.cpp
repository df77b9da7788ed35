/*
 * Maps PDFDocEncoding bytes to UTF-16 units and back through two tables built once, on first use,
 * in a function-local static. Every routine reaches the tables through Tables(), so no separate
 * setup call is needed. Decoding chooses UTF-16BE, UTF-16LE or the byte table from the first two
 * bytes. Encoding tries the byte table first and falls back to big-endian units when a unit has no
 * code or ForceUnicode is set.
 */
#include "pdfengine/reader/RodevuPDFLibraryEncoding.h"

#include <unordered_map>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryUnicode.h"

namespace pdfengine {

namespace {

struct TPDFDocTables {
  std::array<char16_t, 256> Unicode{};
  // The lowest code of each unit that the table holds.
  std::unordered_map<char16_t, uint8_t> Codes;
};

TPDFDocTables BuildTables() {
  static constexpr char16_t k18[] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
  static constexpr char16_t k80[] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
                                     0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
                                     0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
                                     0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD};
  TPDFDocTables t;
  for (int c = 0; c < 256; ++c) t.Unicode[c] = static_cast<char16_t>(c);
  t.Unicode[0x16] = 0x0017;
  for (int i = 0; i < 8; ++i) t.Unicode[0x18 + i] = k18[i];
  t.Unicode[0x7F] = 0xFFFD;
  for (int i = 0; i < 32; ++i) t.Unicode[0x80 + i] = k80[i];
  t.Unicode[0xA0] = 0x20AC;
  t.Unicode[0xAD] = 0xFFFD;
  // Filled from code 255 down, so a unit held by several codes keeps the lowest one: U+FFFD sits
  // at 0x7F, 0x9F and 0xAD and maps back to 0x7F, and U+0017 maps back to 0x16.
  for (int c = 255; c >= 0; --c) t.Codes[t.Unicode[c]] = static_cast<uint8_t>(c);
  return t;
}

const TPDFDocTables& Tables() {
  static const TPDFDocTables tables = BuildTables();
  return tables;
}

}  // namespace

const std::array<char16_t, 256>& PDFDocUnicode() { return Tables().Unicode; }

void InitPDFDocUnicode() { Tables(); }

int32_t ValidPDFDocWideChar(char16_t W) {
  const auto& t = Tables();
  // A unit whose own low byte decodes to it, as with plain ASCII, returns that byte without a hash
  // lookup. Other units, such as U+2022, are looked up in Codes.
  if (t.Unicode[W & 0xFF] == W) return W & 0xFF;
  const auto found = t.Codes.find(W);
  return found == t.Codes.end() ? -1 : found->second;
}

std::u16string ZEVDecodeTextString(const std::string& S) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(S[i]); };
  const size_t n = S.size();
  if (n >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    // Units in swapped order, the form the strict converter reads as big-endian.
    std::u16string units;
    units.reserve(n / 2 + 1);
    // The first byte of each pair becomes the low byte, so FE FF itself becomes the unit 0xFFFE.
    for (size_t i = 0; i + 1 < n; i += 2) units.push_back(static_cast<char16_t>(byte(i) | byte(i + 1) << 8));
    if (n % 2) units.push_back(byte(n - 1));
    std::u16string result;
    ZEVUnicodeConvert16To16(units, result, 2, 1, 1, 3);
    return result;
  }
  if (n >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    std::u16string result;
    result.reserve(n / 2);
    // Starts after the mark and stops when fewer than two bytes remain.
    for (size_t i = 2; i + 1 < n; i += 2) result.push_back(static_cast<char16_t>(byte(i) | byte(i + 1) << 8));
    return result;
  }
  const auto& table = PDFDocUnicode();
  std::u16string result(n, u'\0');
  for (size_t i = 0; i < n; ++i) result[i] = table[byte(i)];
  return result;
}

std::string ZEVEncodeTextString(const std::u16string& Text, bool ForceUnicode) {
  const std::u16string text = ZEVLengthAdjustment(Text);
  if (text.empty()) return {};
  if (!ForceUnicode) {
    std::string bytes(text.size(), '\0');
    bool all = true;
    // Stops at the first unit without a code; the partly filled bytes are then dropped in favour
    // of the UTF-16 form.
    for (size_t i = 0; i < text.size() && all; ++i) {
      const int32_t code = ValidPDFDocWideChar(text[i]);
      all = code >= 0;
      if (all) bytes[i] = static_cast<char>(code);
    }
    if (all) return bytes;
  }
  std::u16string units;
  ZEVUnicodeConvert16To16(text, units, 1, 1, 2, 3);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes += static_cast<char>(u >> 8);
    bytes += static_cast<char>(u & 0xFF);
  }
  return bytes;
}

}  // namespace pdfengine
