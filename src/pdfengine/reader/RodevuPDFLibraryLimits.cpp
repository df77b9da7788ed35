#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {

namespace {
int64_t& DecodedStreamLimit() {
  static int64_t limit = kZEVMaxDecodedStreamSize;
  return limit;
}
}  // namespace

int64_t ZEVDecodedStreamLimit() { return DecodedStreamLimit(); }

int64_t ZEVSetDecodedStreamLimit(int64_t Limit) {
  const int64_t previous = DecodedStreamLimit();
  DecodedStreamLimit() = Limit > 0 ? Limit : kZEVMaxDecodedStreamSize;
  return previous;
}

}  // namespace pdfengine
