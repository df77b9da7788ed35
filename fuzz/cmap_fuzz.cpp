// The CMap program parser, and what the font collection does with a parsed CMap:
// lookups, code splitting and the CID list. Input: a CMap program.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

using namespace pdfengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string program(reinterpret_cast<const char*>(data), size);
  TPDFFontCollection fonts;
  int32_t id;
  try {
    id = fonts.ResourcesAddCMapFromString("", program);
  } catch (const EConvertError&) {
    // Programs with a decimal token that is no number end the parse by design.
    if (fonts.CMapCount() != 0) std::abort();
    return 0;
  }
  const TRodevuPDFLibraryCMap& cmap = *fonts.CMapList[id];
  std::array<uint16_t, 4> codes;
  for (uint32_t code : {0u, 0x20u, 0x41u, 0xFFu, 0x100u, 0x8140u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
    const int32_t n = cmap.GetValue(code, codes);
    if (n < -1 || n > 4) std::abort();
  }
  TVerorEDACodeList split;
  fonts.ResourceCMapCodeSplit(id, program.substr(0, 64), split);
  // The list's bounds are tested elsewhere; here only lists small enough to keep the
  // fuzzer fast are made.
  int64_t span = 0;
  for (const auto& r : cmap.FCIDRanges) span += r.EndCode >= r.StartCode ? int64_t{r.EndCode} - r.StartCode + 1 : 0;
  if (span <= 4096) {
    TZEVIntegerPairList cids;
    cmap.GetCIDList(cids);
  }
  return 0;
}
