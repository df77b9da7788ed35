// LZWDecode: variable-width codes from 9 to 12 bits, clear code 256, end code 257,
// optionally widening one code early. Damaged data ends decoding and keeps what was
// written: a code the table does not define yet, or a full table that would need one
// more entry, ends it too, as does the decoded-stream limit.
#pragma once

#include <cstdint>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryFlate.h"

namespace pdfengine {

// Least or most significant bit first.
enum class TPDFLZWFillOrder { foBottom, foTop };

using TPDFLZWParms = TPDFFlateParms;

class TPDFLZWDecompressor {
 public:
  std::string Decompress(const std::string& Input);
  // Decompress, then the predictor stage when Parms.Predictor is above 1 (empty when
  // its parameters are unusable).
  std::string Decompress(const std::string& Input, const TPDFLZWParms& Parms);

  TPDFLZWFillOrder FFillOrder = TPDFLZWFillOrder::foTop;
  bool FEarlyChange = false;
  int32_t FInitialCodeSize = 9;

 private:
  static constexpr int kClearCode = 256;
  static constexpr int kEOICode = 257;
  static constexpr int kTableSize = 4096;

  void Initialize();
  void ResetTable();
  int GetNextCode();
  // Appends the string of Code; false when the output limit stopped it.
  bool Output(int Code);
  void AddEntry(int Prefix, uint8_t Suffix);

  const std::string* FInput = nullptr;
  int64_t FInputBits = 0;   // bits in the input
  int64_t FBitPos = 0;      // bits read so far
  int FCodeSize = 9;
  int FNextCode = 258;
  int FChangeCode = 511;
  int64_t FOutputLimit = 0;
  std::string FOutput;
  // The string table as prefix chains: entry c is entry FPrefix[c] followed by
  // FSuffix[c]; FFirst and FLength describe the whole string.
  uint16_t FPrefix[kTableSize] = {};
  uint8_t FSuffix[kTableSize] = {};
  uint8_t FFirst[kTableSize] = {};
  uint16_t FLength[kTableSize] = {};
};

}  // namespace pdfengine
