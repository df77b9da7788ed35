// Hexadecimal text to bytes and back, for the known-answer tables of the cipher tests.
#pragma once

#include <string>

#include "../reader/QpdfOracle.h"

namespace pdfengine::testing_support {

inline std::string FromHex(const std::string& Hex) {
  std::string bytes;
  const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 0; i + 1 < Hex.size(); i += 2)
    bytes += static_cast<char>(digit(Hex[i]) * 16 + digit(Hex[i + 1]));
  return bytes;
}

// Lower-case digits, two per byte.
inline std::string ToHex(const std::string& Bytes) { return HexOf(Bytes); }

}  // namespace pdfengine::testing_support
