// Any bytes read as a CFF font set (and as an OpenType font holding one), name-keyed and
// forced to be CID-keyed: INDEXes, DICTs, charsets, encodings and FDSelect are read
// without crashing, hanging or reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdfengine/fonts/RodevuPDFLibraryType1.h"

using namespace pdfengine;

namespace {
constexpr size_t kMaxInput = 1 << 18;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TPDFType1Decoder named;
  named.LoadCFFFromString(bytes);
  named.GetEncoding();
  named.GetCharStringName(named.GetCharStringCount() - 1);
  TPDFType1Decoder cid;
  cid.ForceCIDFont();
  cid.LoadCFFFromString(bytes);
  // The same bytes as a DICT of either kind.
  named.DecodeDict(bytes, false);
  named.DecodeDict(bytes, true);
  return 0;
}
