// The number readers and writers, the integer rule, tokens, page ranges and the
// pattern formatters. Input: one byte of decimals, then the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const int decimals = static_cast<int8_t>(data[0]) % 24;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const double value = PelmToFloat(text);
  PelmIsFloat(text);
  const double exponent = ExpToFloatVar(text);
  ZEVStrToIntDef(text, 0);
  ZEVStrToInt64Def(text, 0);
  try {
    ZEVStrToInt(text);
  } catch (const EConvertError&) {
  }
  for (double v : {value, exponent}) {
    const std::string written = ZEVDoubleToStrConst(v, decimals);
    if (written.empty() || written.find_first_not_of("-.0123456789") != std::string::npos) std::abort();
    if (written.back() == '.' || written == "-0") std::abort();
    // What is written reads back to the value rounded to its decimals.
    if (std::fabs(v) < 1e9 && decimals >= 0 && decimals <= 6 &&
        std::fabs(PelmToFloat(written) - v) > 0.5000001 * std::pow(10.0, -decimals) + 1e-9)
      std::abort();
    int32_t narrow;
    ZEVTryRoundInt(v, narrow);
    ZEVTryTruncInt(v, narrow);
    ZEVRound(v);
    ZEVFloatToStr(v);
    ZEVPaddedDouble(v, decimals, decimals);
  }
  const std::string pattern = text.substr(0, 64);
  ZEVFormatFloat(pattern, value);
  ZEVFormatDateTime(pattern, value);
  ZEVFormatDateTime(pattern, exponent);
  GetTokCount(text, ',');
  GetTok(text, ',', decimals);
  TVerorEDAPageList pages;
  ZEVParsePageRangeList(text.substr(0, 200), 1, 1000, data[0] & 1, data[0] & 2, data[0] & 4, data[0] & 8,
                        data[0] & 16, pages);
  if (pages.size() > 200 * 1000) std::abort();
  return 0;
}
