// The lenient reading of ToUnicode programs into code ranges and the 256-entry text
// table made from them. Input: a ToUnicode program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string program(reinterpret_cast<const char*>(data), size);
  bool singleByte = false;
  TPDFCMap ranges;
  TPDFFontCollection::ProcessCMap(program, singleByte, ranges);
  for (const auto& r : ranges) {
    if (r.ResultCodes.empty()) std::abort();
  }
  TPDFCharsetWide base;
  TPDFCharsetWide result;
  TPDFFontCollection::ConvertCMapWideBase(ranges, base, result);
  return 0;
}
