// Limits on what a hostile file can make the engine do, named in one place. The file
// format sets none of these; they are chosen so that real files never meet them.
#pragma once

#include <cstdint>

namespace pdfengine {

// No decoded stream grows beyond this: reaching it ends decoding like a data error,
// keeping what was decoded.
constexpr int64_t kZEVMaxDecodedStreamSize = int64_t{256} << 20;

// Predictor parameters: the colour components per pixel (the most colorants a
// colour space may have) and the bytes of one row (a row of a million 16-bit CMYK
// pixels is 8 MiB).
constexpr int32_t kZEVMaxPredictorColors = 32;
constexpr int64_t kZEVMaxPredictorRowBytes = int64_t{16} << 20;

// The decoded-stream cap in force; tests lower it to reach it cheaply.
int64_t ZEVDecodedStreamLimit();
// Sets the cap (a value of 0 or below restores the default) and returns the old one.
int64_t ZEVSetDecodedStreamLimit(int64_t Limit);

}  // namespace pdfengine
