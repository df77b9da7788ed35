/*
 * RC4 in one call: the key shuffles a 256-byte table, then each data byte is XORed with the next
 * byte drawn from that table.
 */
#include "pdfengine/crypt/RodevuPDFLibraryEncrypt.h"

#include <array>
#include <cstdint>
#include <utility>

namespace pdfengine {

std::string ARC4Encrypt(const std::string& Key, const std::string& Data) {
  if (Key.empty()) return {};
  std::array<uint8_t, 256> s;
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  // The key repeats cyclically, so a 5-byte key's bytes 0..4 feed positions 5..9 again.
  for (size_t i = 0; i < s.size(); ++i) {
    j = static_cast<uint8_t>(j + s[i] + static_cast<uint8_t>(Key[i % Key.size()]));
    std::swap(s[i], s[j]);
  }
  std::string result(Data.size(), '\0');
  uint8_t x = 0;
  uint8_t y = 0;
  for (size_t k = 0; k < Data.size(); ++k) {
    // x and y wrap at 256 through their uint8_t type.
    x = static_cast<uint8_t>(x + 1);
    y = static_cast<uint8_t>(y + s[x]);
    std::swap(s[x], s[y]);
    const uint8_t stream = s[static_cast<uint8_t>(s[x] + s[y])];
    result[k] = static_cast<char>(static_cast<uint8_t>(Data[k]) ^ stream);
  }
  return result;
}

}  // namespace pdfengine
