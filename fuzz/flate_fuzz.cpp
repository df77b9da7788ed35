// Inflation and the predictor stage. Input: four parameter bytes (predictor, colors,
// bits per component, columns), then the zlib data. The predictor also runs on the
// raw data, which random input reaches far more often than a valid zlib stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryFlate.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1 << 20)) return 0;
  // A lower cap keeps runs fast; the code that enforces it is the same.
  static const int64_t cap = (ZEVSetDecodedStreamLimit(4 << 20), ZEVDecodedStreamLimit());
  static const int32_t kPredictors[] = {1, 2, 3, 10, 11, 12, 13, 14, 15, 255, -1, 0};
  TPDFFlateParms parms;
  parms.Predictor = kPredictors[data[0] % (sizeof kPredictors / sizeof kPredictors[0])];
  parms.Colors = static_cast<int8_t>(data[1]) % 40;
  parms.BitsPerComponent = data[2] % 20;
  parms.Columns = data[3] < 250 ? data[3] : (data[3] - 250) * 100000000;
  const std::string input(reinterpret_cast<const char*>(data) + 4, size - 4);

  const std::string inflated = InflateStr(input);
  if (static_cast<int64_t>(inflated.size()) > cap) std::abort();
  std::string undone;
  if (ZEVUndoPredictor(input, parms.Predictor, parms.Colors, parms.BitsPerComponent, parms.Columns, undone)) {
    const int64_t rowBytes =
        (static_cast<int64_t>(parms.BitsPerComponent) * parms.Colors * parms.Columns + 7) / 8;
    if (undone.size() % rowBytes != 0 || static_cast<int64_t>(undone.size()) > cap) std::abort();
  } else if (!undone.empty()) {
    std::abort();
  }
  InflateStrParms(input, parms);
  TZEVMemoryStream in(input), out;
  try {
    ZEVZDecompressStream(in, out);
  } catch (const EZCompressionError&) {
  }
  if (out.DataString() != inflated && !inflated.empty()) std::abort();
  return 0;
}
