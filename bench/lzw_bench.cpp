// LZW decoding of page-content-like text, with and without early change. Reports
// decoded MB/s.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "../tests/pdfengine/reader/FilterEncoders.h"
#include "pdfengine/reader/RodevuPDFLibraryLZW.h"

namespace {

// Builds at least 4 MiB (4u << 20 = 4,194,304 bytes) of "x y m (word) Tj" lines from a fixed seed,
// so every run encodes the same text.
std::string Text() {
  std::mt19937 random(13);
  std::string s;
  while (s.size() < (4u << 20)) {
    s += std::to_string(random() % 800) + " " + std::to_string(random() % 800) + " m (";
    // Each word has 3 to 22 lowercase letters.
    for (int i = 0, n = 3 + random() % 20; i < n; ++i) s += static_cast<char>('a' + random() % 26);
    s += ") Tj\n";
  }
  return s;
}

void BM_LZWDecompress(benchmark::State& state) {
  // Static, so the text is built once and shared by both arguments.
  static const std::string text = Text();
  pdfengine::testing_support::LZWOptions options;
  options.earlyChange = state.range(0) != 0;
  const std::string encoded = pdfengine::testing_support::LZWEncode(text, options);
  pdfengine::TPDFLZWDecompressor lzw;
  // The decoder must use the encoder's early-change setting to read its codes back.
  lzw.FEarlyChange = options.earlyChange;
  for (auto _ : state) benchmark::DoNotOptimize(lzw.Decompress(encoded));
  // MB/s counts decoded bytes, the text's size, per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LZWDecompress)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
