// ASCII85 decoding of any bytes; encoded data must decode back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/pdfengine/reader/FilterEncoders.h"
#include "pdfengine/reader/RodevuPDFLibraryAscii85.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs above 1 MiB return at once without being decoded.
  if (size > (1 << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string decoded = Ascii85Decode(input);
  // The bound allows four bytes per five-character group plus four per input character, which
  // covers the z shorthand turning one character into four zero bytes; any longer output aborts.
  if (decoded.size() > (size / 5 + 1) * 4 + size * 4) std::abort();
  if (Ascii85Decode(testing_support::EncodeAscii85(input)) != input) std::abort();
  return 0;
}
