// FlateDecode: zlib inflation driven in 32 KiB chunks, and the PNG and TIFF predictor
// stage that Flate and LZW streams share. Decoding never raises to the caller:
// damaged or truncated data yields what was decoded before the damage, a stream
// without a valid zlib header yields nothing, and no result grows beyond
// ZEVDecodedStreamLimit().
#pragma once

#include <cstdint>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

namespace pdfengine {

// The /DecodeParms values a predictor reads, with the decoder chain's defaults.
struct TPDFFlateParms {
  int32_t Predictor = 1;
  int32_t Colors = 1;
  int32_t BitsPerComponent = 8;
  int32_t Columns = 1;
  bool ExpandedTo8Bit = false;
  std::string ColorSpace;
};

// zlib reported a failure other than damaged or truncated data.
class EZCompressionError : public EZEVError {
 public:
  using EZEVError::EZEVError;
};

std::string InflateStr(const std::string& S);
// InflateStr, then the predictor stage; empty when the predictor parameters are
// unusable.
std::string InflateStrParms(const std::string& S, const TPDFFlateParms& Parms);
// Inflates the rest of InStream into OutStream; returns the code of the final
// clean-up. Raises EZCompressionError where InflateStr gives an empty result.
int ZEVZDecompressStream(TZEVStream& InStream, TZEVStream& OutStream);
// Raise EZCompressionError with zlib's message for a negative code; return it otherwise.
int ZEVZCompressCheck(int Code);
int ZEVZCompressCheckIgnoreDataErrorOrBufferError(int Code);

uint8_t PaethPredictor(uint8_t A, uint8_t B, uint8_t C);

// Undoes a predictor on decoded data. Predictor 2 is TIFF (1, 2, 4, 8 or 16 bits per
// component), 10 and above PNG (each row names its filter), other values only cut the
// data into rows. Returns false, leaving Result empty, for parameters outside the
// limits (bits per component other than 1, 2, 4, 8, 16; Colors outside 1..32;
// Columns below 1; a row longer than kZEVMaxPredictorRowBytes).
bool ZEVUndoPredictor(const std::string& Data, int32_t Predictor, int32_t Colors, int32_t BitsPerComponent,
                      int32_t Columns, std::string& Result);

}  // namespace pdfengine
