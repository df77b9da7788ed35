// Small helpers that the interpreter's modules share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryMatrix.h"
#include "pdfengine/text/RodevuPDFLibraryRenderer.h"

namespace pdfengine {

inline TPDFXForm Mat(double A, double B, double C, double D, double E, double F) { return TPDFXForm{A, B, C, D, E, F}; }

// A value from content or a file rounded (halves to even) into 32 bits: NaN gives 0 and
// values beyond the range saturate, so no conversion is ever undefined.
inline int32_t RoundToInt32(double Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(ZEVRound(Value), std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

inline void MoveTo(TPDFGraphicsState& GS, const TPDFDoublePoint& P) {
  GS.XPos = P.X;
  GS.YPos = P.Y;
}

// A name or other operand without its first byte (the slash of a name).
inline std::string_view WithoutFirst(std::string_view S) { return S.empty() ? S : S.substr(1); }

}  // namespace pdfengine
