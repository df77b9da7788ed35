// Hexadecimal text to bytes and back, for the known-answer tables of the cipher tests.
#pragma once

#include <string>

namespace pdfengine::testing_support {

inline std::string FromHex(const std::string& Hex) {
  std::string bytes;
  const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 0; i + 1 < Hex.size(); i += 2)
    bytes += static_cast<char>(digit(Hex[i]) * 16 + digit(Hex[i + 1]));
  return bytes;
}

inline std::string ToHex(const std::string& Bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : Bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

}  // namespace pdfengine::testing_support
