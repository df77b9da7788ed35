// ASCII85 and run-length decoding. Reports decoded MB/s.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "../tests/pdfengine/reader/FilterEncoders.h"
#include "pdfengine/reader/RodevuPDFLibraryAscii85.h"
#include "pdfengine/reader/RodevuPDFLibraryStructureFilters.h"

namespace {

// Eight MiB from a fixed seed, so every run decodes the same bytes; the first 64 of each 512 are
// zero, giving runs of equal bytes between random stretches.
std::string Binary() {
  std::mt19937 random(17);
  std::string s(8u << 20, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i % 512 < 64 ? 0 : random());
  return s;
}

void BM_Ascii85Decode(benchmark::State& state) {
  // Static, so the data is built once for all the framework's calls; the encoding runs before the
  // loop and stays out of the timing.
  static const std::string data = Binary();
  const std::string encoded = pdfengine::testing_support::EncodeAscii85(data);
  for (auto _ : state) benchmark::DoNotOptimize(pdfengine::Ascii85Decode(encoded));
  // Counts the decoded size, not the encoded one, so the rate is decoded MB/s.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Ascii85Decode)->Unit(benchmark::kMillisecond);

void BM_RLEDecode(benchmark::State& state) {
  static const std::string data = Binary();
  const std::string encoded = pdfengine::testing_support::EncodeRunLength(data);
  for (auto _ : state) benchmark::DoNotOptimize(pdfengine::RLEDecode(encoded));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_RLEDecode)->Unit(benchmark::kMillisecond);

}  // namespace
