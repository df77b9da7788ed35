// Any bytes opened as a PDF file: the header, the cross-reference data and every object
// it lists are read, streams decoded and objects written back as text. Nothing may
// crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"

using namespace pdfengine;

namespace {
// Larger inputs only repeat work; the objects fetched per input are capped for the same
// reason (an input can list millions of entries that all read the same bytes).
constexpr size_t kMaxInput = 1 << 18;
constexpr int kMaxObjects = 4000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  // Lower caps keep runs fast; the code that enforces them is the same. The values the
  // reader keeps are as many as a few kilobytes of input make: past them, an object not
  // kept is an error for a reader that would keep it, and parsed all the same into a
  // structure of the caller's.
  static const int64_t cap = (ZEVSetDecodedStreamLimit(4 << 20), ZEVDecodedStreamLimit());
  static const int64_t kept = (ZEVSetKeptValuesLimit(1 << 8), ZEVKeptValuesLimit());
  (void)kept;
  TZEVMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
  TRevuzIZOReader reader(stream);
  if (reader.FErrorCode != TRevuzIZOErrorCode::ecNone) return 0;
  try {
    reader.FindDict("Root");
  } catch (const EPDFKeptValuesError&) {
  }
  reader.FindDictRef("Info");
  int fetched = 0;
  for (int32_t n = 1; n <= reader.GetObjectCount() && fetched < kMaxObjects; ++n) {
    const char type = reader.XRefEntries[static_cast<size_t>(n)].T;
    if (type == 0 || type == 'f') continue;
    ++fetched;
    TPDFStructure scratch;
    TPDFObject* object = nullptr;
    try {
      object = reader.GetObject(n, nullptr);
    } catch (const EPDFKeptValuesError&) {
      object = reader.GetKeptOrParsed(n, scratch);
    }
    if (!object) continue;
    object->Output();
    if (object->SpyType == 'S' &&
        static_cast<int64_t>(static_cast<TPDFStream*>(object)->GetDecodedStream().size()) > cap)
      std::abort();
    // A fresh parse into a structure of our own, also for objects already cached.
    TPDFStructure own;
    reader.GetObject(n, &own);
  }
  try {
    reader.FixTrailer();
  } catch (const EPDFKeptValuesError&) {
  }
  return 0;
}
