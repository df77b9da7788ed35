// Any bytes read as an sfnt font program (and as the member of a collection): every
// table loads and every query answers without crashing, hanging or reading out of
// bounds. A unitsPerEm of 0 raises the division error, as the reader documents.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeParser.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

using namespace pdfengine;

namespace {
// Larger inputs only repeat work.
constexpr size_t kMaxInput = 1 << 18;

void Query(TPDFTrueTypeParser& Parser) {
  TZEVIntegerPairList toUnicode, toGlyph;
  Parser.GetUnicodeChars(toUnicode, toGlyph);
  for (int32_t i = -1; i <= std::min(Parser.GlyphCount(), 300); ++i) {
    Parser.GetWidth(i);
    Parser.GetGlyphData(i);
  }
  Parser.HasPostName("A");
  Parser.Getcmap(Parser.Findcmap(3, 1));
  Parser.GetCFFData();
  Parser.ReadNameTable();
  TPDFTTMetrics metrics;
  Parser.GetMetrics(metrics);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    TPDFTrueTypeParser parser;
    parser.LoadFromString(bytes);
    Query(parser);
  } catch (const EZeroDivide&) {
  }
  try {
    TZEVMemoryStream stream(bytes);
    TPDFTrueTypeParser member;
    member.LoadFromStream(stream, 1);
    Query(member);
  } catch (const EZeroDivide&) {
  }
  try {
    TZEVMemoryStream stream(bytes);
    TPDFTrueTypeParser subset;
    subset.LoadFromStreamSubset(stream);
    subset.GetRawGlyphData(0);
    std::string copy = bytes;
    TPDFTrueTypeParser shifter;
    shifter.ShiftTableOffsets(copy, 12);
  } catch (const EZeroDivide&) {
  }
  return 0;
}
