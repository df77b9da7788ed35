// Hexadecimal strings and ASCIIHexDecode data: one byte per pair of the letters and
// digits between the brackets.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryStructureFilters.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  SODecodeHex(input);
  const std::string decoded = SODecodeHex("<" + input + ">");
  size_t kept = 0;
  for (unsigned char c : input) kept += (c < 128 && std::isalnum(c)) ? 1 : 0;
  if (decoded.size() != (kept + 1) / 2) std::abort();
  return 0;
}
