#include "pdfengine/reader/RodevuPDFLibraryLZW.h"

#include <algorithm>

#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {

void TPDFLZWDecompressor::ResetTable() {
  FCodeSize = std::clamp(FInitialCodeSize, 9, 12);
  FChangeCode = (1 << FCodeSize) - 1 - (FEarlyChange ? 1 : 0);
  FNextCode = 258;
}

void TPDFLZWDecompressor::Initialize() {
  FOutput.clear();
  FBitPos = 0;
  FOutputLimit = ZEVDecodedStreamLimit();
  for (int c = 0; c < 256; ++c) {
    FPrefix[c] = 0;
    FSuffix[c] = static_cast<uint8_t>(c);
    FFirst[c] = static_cast<uint8_t>(c);
    FLength[c] = 1;
  }
  FLength[kClearCode] = FLength[kEOICode] = 0;
  ResetTable();
}

// The end code once fewer bits remain than a code has: the padding of the last byte
// is never read as a code.
int TPDFLZWDecompressor::GetNextCode() {
  if (FBitPos + FCodeSize > FInputBits) return kEOICode;
  const auto byteAt = [this](int64_t i) {
    return i < static_cast<int64_t>(FInput->size()) ? static_cast<uint8_t>((*FInput)[static_cast<size_t>(i)]) : 0u;
  };
  const int64_t first = FBitPos / 8;
  const int used = static_cast<int>(FBitPos % 8);
  uint32_t code;
  if (FFillOrder == TPDFLZWFillOrder::foTop) {
    const uint32_t window = (byteAt(first) << 16) | (byteAt(first + 1) << 8) | byteAt(first + 2);
    code = window >> (24 - used - FCodeSize);
  } else {
    const uint32_t window = byteAt(first) | (byteAt(first + 1) << 8) | (byteAt(first + 2) << 16);
    code = window >> used;
  }
  FBitPos += FCodeSize;
  return static_cast<int>(code & ((1u << FCodeSize) - 1));
}

bool TPDFLZWDecompressor::Output(int Code) {
  const size_t length = FLength[Code];
  const size_t old = FOutput.size();
  const auto room = static_cast<size_t>(FOutputLimit) - old;
  FOutput.resize(old + std::min(length, room));
  // The string is written from its last byte back along the prefix chain; bytes
  // beyond the limit are skipped.
  size_t at = old + length;
  for (int c = Code; at > old; c = FPrefix[c]) {
    --at;
    if (at < FOutput.size()) FOutput[at] = static_cast<char>(FSuffix[c]);
  }
  return length <= room;
}

void TPDFLZWDecompressor::AddEntry(int Prefix, uint8_t Suffix) {
  const int entry = FNextCode++;
  FPrefix[entry] = static_cast<uint16_t>(Prefix);
  FSuffix[entry] = Suffix;
  FFirst[entry] = FFirst[Prefix];
  FLength[entry] = static_cast<uint16_t>(FLength[Prefix] + 1);
  if (entry == FChangeCode && FCodeSize < 12) {
    ++FCodeSize;
    FChangeCode = (1 << FCodeSize) - 1 - (FEarlyChange ? 1 : 0);
  }
}

std::string TPDFLZWDecompressor::Decompress(const std::string& Input) {
  FInput = &Input;
  FInputBits = static_cast<int64_t>(Input.size()) * 8;
  Initialize();
  FOutput.reserve(static_cast<size_t>(std::min<int64_t>(FInputBits / 2, FOutputLimit)));  // about 4:1
  int previous = -1;  // no string yet: the next code must be a single byte
  for (;;) {
    const int code = GetNextCode();
    if (code == kEOICode) break;
    if (code == kClearCode) {
      ResetTable();
      previous = -1;
      continue;
    }
    if (previous < 0) {
      // Right after the start or a clear code the table holds single bytes only.
      if (code > 255 || !Output(code)) break;
      previous = code;
      continue;
    }
    // A code the table does not define yet, or a full table that would need a new
    // entry, ends the data instead of reading an undefined string or overwriting one.
    if (code > FNextCode || FNextCode >= kTableSize) {
      if (code < FNextCode) Output(code);
      break;
    }
    if (code == FNextCode)
      AddEntry(previous, FFirst[previous]);
    else
      AddEntry(previous, FFirst[code]);
    if (!Output(code)) break;
    previous = code;
  }
  FInput = nullptr;
  return std::move(FOutput);
}

std::string TPDFLZWDecompressor::Decompress(const std::string& Input, const TPDFLZWParms& Parms) {
  std::string decoded = Decompress(Input);
  if (Parms.Predictor <= 1) return decoded;
  std::string result;
  ZEVUndoPredictor(decoded, Parms.Predictor, Parms.Colors, Parms.BitsPerComponent, Parms.Columns, result);
  return result;
}

}  // namespace pdfengine
