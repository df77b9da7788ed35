// LZW decoding. Input: one flag byte (early change, fill order, predictor choice),
// then the codes. Data is also encoded by the tests' encoder and must decode back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tests/pdfengine/reader/FilterEncoders.h"
#include "pdfengine/reader/RodevuPDFLibraryLZW.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 18)) return 0;
  static const int64_t cap = (ZEVSetDecodedStreamLimit(4 << 20), ZEVDecodedStreamLimit());
  const uint8_t flags = data[0];
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);

  TPDFLZWDecompressor lzw;
  lzw.FEarlyChange = flags & 1;
  lzw.FFillOrder = flags & 2 ? TPDFLZWFillOrder::foBottom : TPDFLZWFillOrder::foTop;
  TPDFLZWParms parms;
  parms.Predictor = flags & 4 ? 12 : (flags & 8 ? 2 : 1);
  parms.Colors = 1 + (flags >> 4) % 4;
  parms.BitsPerComponent = 8;
  parms.Columns = 1 + (flags >> 6);
  const std::string decoded = lzw.Decompress(input);
  if (static_cast<int64_t>(decoded.size()) > cap) std::abort();
  lzw.Decompress(input, parms);

  testing_support::LZWOptions options;
  options.earlyChange = flags & 1;
  options.msbFirst = !(flags & 2);
  options.endCode = !(flags & 16);
  if (lzw.Decompress(testing_support::LZWEncode(input, options)) != input) std::abort();
  return 0;
}
