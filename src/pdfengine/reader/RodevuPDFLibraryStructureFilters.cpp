/*
 * Both decoders read their input once from the front into a new string; short or malformed input
 * shortens the result instead of failing, and the run-length output is capped by
 * ZEVDecodedStreamLimit.
 */
#include "pdfengine/reader/RodevuPDFLibraryStructureFilters.h"

#include <algorithm>
#include <cstdint>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {

std::string RLEDecode(const std::string& S) {
  const auto limit = static_cast<size_t>(ZEVDecodedStreamLimit());
  std::string out;
  size_t i = 0;
  while (i < S.size() && out.size() < limit) {
    const auto length = static_cast<uint8_t>(S[i++]);
    if (length == 128) break;
    if (length < 128) {
      // The copy is clipped to the bytes left and to the room left under the limit, while i still
      // moves the full L + 1, so the loop ends once it passes the end: L = 4 with two bytes left
      // copies two.
      const size_t n = std::min<size_t>({length + 1u, S.size() - i, limit - out.size()});
      out.append(S, i, n);
      i += length + 1u;
    } else {
      if (i >= S.size()) break;
      // A repeat with no byte after it ends decoding; L = 255 repeats twice, L = 129 repeats 128
      // times.
      out.append(std::min<size_t>(257u - length, limit - out.size()), S[i++]);
    }
  }
  return out;
}

std::string SODecodeHex(const std::string& S) {
  if (S.size() < 2 || S.front() != '<' || S.back() != '>') return {};
  std::string kept;
  kept.reserve(S.size());
  for (size_t i = 1; i + 1 < S.size(); ++i) {
    char c = S[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept += c;
  }
  if (kept.size() % 2) kept += '0';
  std::string out(kept.size() / 2, '\0');
  for (size_t k = 0; k < out.size(); ++k) {
    const int high = ZEVHexDigitValue(kept[2 * k]);
    const int low = ZEVHexDigitValue(kept[2 * k + 1]);
    out[k] = high < 0 || low < 0 ? '\0' : static_cast<char>(high * 16 + low);
  }
  return out;
}

}  // namespace pdfengine
