// Content streams with inline images as the interpreter meets them: tokens are read, and
// at every BI the image is parsed and stepped over. The position only moves forward,
// the image data lies inside the content, and the end comes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"
#include "pdfengine/text/RodevuPDFLibraryImageDecoder.h"
#include "pdfengine/text/RodevuPDFLibraryRendererTokenizer.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  static TPDFStructure structure;
  static TPDFDictionary* resources = static_cast<TPDFDictionary*>(structure.Decode(
      "<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <FF000000FF00>] /CS1 [/Indexed [/CalRGB << >>] 300 (x)] "
      "/CS2 [/ICCBased 7 0 R] /CS3 /DeviceCMYK /CS4 [/Indexed /DeviceCMYK -5 <00>] /CS5 /ICCBased /CS6 /DeviceN "
      "/CS7 [/DeviceN] /CS8 [/ICCBased] /CS9 [/DeviceN [/A /B /C] /DeviceRGB 7 0 R] /CS10 7 /CS11 (DeviceRGB) "
      "/CS12 << /N 3 >> /CS13 [/Separation] /CS14 [/ICCBased << /N 4 >>] /CS15 [[/DeviceRGB] 1] >> >>"));
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  int32_t position = 1;
  for (size_t steps = 0;; ++steps) {
    if (steps > size + 1) std::abort();
    const int32_t before = position;
    const std::string_view token = NextToken(content, position);
    if (token.empty()) break;
    if (token != "BI") continue;
    TPDFInlineImage image;
    const int32_t at = position;
    const bool found = DecodeInlineImage(content, position, image, resources, {});
    if (position < at || position > static_cast<int32_t>(size) + 1) std::abort();
    if (!found && position != static_cast<int32_t>(size) + 1) std::abort();
    if (image.ImageData.size() > size) std::abort();
    if (position <= before) std::abort();
  }
  return 0;
}
