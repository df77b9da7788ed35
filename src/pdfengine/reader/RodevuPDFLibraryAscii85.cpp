#include "pdfengine/reader/RodevuPDFLibraryAscii85.h"

#include <cstdint>

#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {

namespace {
void PutWord(std::string& out, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out += static_cast<char>(value >> (24 - 8 * i));
}
}  // namespace

std::string Ascii85Decode(const std::string& S) {
  const auto limit = static_cast<size_t>(ZEVDecodedStreamLimit());
  std::string out;
  out.reserve(std::min(S.size() / 5 * 4 + 4, limit));
  uint32_t value = 0;  // kept modulo 2^32, as a damaged group may overflow
  int digits = 0;
  for (const char c : S) {
    if (out.size() + 4 > limit) break;
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
    if (c == 'z') {
      PutWord(out, 0, 4);  // a group begun before it is dropped
      value = 0;
      digits = 0;
      continue;
    }
    if (c < '!' || c > 'u') break;
    value = value * 85 + static_cast<uint32_t>(c - '!');
    if (++digits == 5) {
      PutWord(out, value, 4);
      value = 0;
      digits = 0;
    }
  }
  if (digits >= 2 && out.size() + 4 <= limit) {
    // The missing digits count as the highest digit, which rounds the bytes kept up.
    for (int i = digits; i < 5; ++i) value = value * 85 + 84;
    PutWord(out, value, digits - 1);
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace pdfengine
