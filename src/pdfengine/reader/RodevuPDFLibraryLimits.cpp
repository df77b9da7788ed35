/*
 * Keeps the decoded-stream cap and the kept-values cap in function-local statics that start at
 * their compile-time defaults; the setters replace them, turning zero or below into the default,
 * and return the old cap.
 */
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {

namespace {
int64_t& DecodedStreamLimit() {
  static int64_t limit = kZEVMaxDecodedStreamSize;
  return limit;
}

int64_t& KeptValuesLimit() {
  static int64_t limit = kZEVMaxKeptValues;
  return limit;
}
}  // namespace

int64_t ZEVDecodedStreamLimit() { return DecodedStreamLimit(); }

int64_t ZEVSetDecodedStreamLimit(int64_t Limit) {
  const int64_t previous = DecodedStreamLimit();
  // For example, setting 0 restores 256 MiB and returns the cap that was in force.
  DecodedStreamLimit() = Limit > 0 ? Limit : kZEVMaxDecodedStreamSize;
  return previous;
}

int64_t ZEVKeptValuesLimit() { return KeptValuesLimit(); }

int64_t ZEVSetKeptValuesLimit(int64_t Limit) {
  const int64_t previous = KeptValuesLimit();
  KeptValuesLimit() = Limit > 0 ? Limit : kZEVMaxKeptValues;
  return previous;
}

}  // namespace pdfengine
