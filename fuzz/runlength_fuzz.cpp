// Run-length decoding of any bytes; encoded data must decode back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/pdfengine/reader/FilterEncoders.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryStructureFilters.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs over 1 MiB (1 << 20 bytes) are skipped before any decoding.
  if (size > (1 << 20)) return 0;
  // Runs once per process: sets the decoded-stream limit to 4 MiB, then reads back the limit in
  // force for the size check below.
  static const int64_t cap = (ZEVSetDecodedStreamLimit(4 << 20), ZEVDecodedStreamLimit());
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Decoding arbitrary bytes must stay within that limit; std::abort makes the fuzzer report the
  // input.
  if (static_cast<int64_t>(RLEDecode(input).size()) > cap) std::abort();
  // The round trip must give back the exact input, the empty input included.
  if (RLEDecode(testing_support::EncodeRunLength(input)) != input) std::abort();
  return 0;
}
