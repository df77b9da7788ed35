// Inflation: the engine's InflateStr against one bare zlib call on the same data, and
// the PNG predictor stage. Reports decoded MB/s.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryFlate.h"

namespace {

// Page-content-like text: operators, numbers and strings, about 4:1 compressible.
const std::string& Decoded() {
  static const std::string text = [] {
    std::mt19937 random(11);
    std::string s;
    while (s.size() < (8u << 20)) {
      s += "BT /F" + std::to_string(random() % 4) + " " + std::to_string(8 + random() % 6) + " Tf " +
           std::to_string(random() % 600) + "." + std::to_string(random() % 100) + " " +
           std::to_string(random() % 800) + " Td (";
      for (int i = 0, n = 5 + random() % 30; i < n; ++i) s += static_cast<char>('A' + random() % 58);
      s += ") Tj ET\n";
    }
    return s;
  }();
  return text;
}

const std::string& Compressed() {
  static const std::string z = [] {
    uLongf size = compressBound(Decoded().size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Decoded().data()),
              Decoded().size(), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
  }();
  return z;
}

void BM_InflateStr(benchmark::State& state) {
  const std::string& compressed = Compressed();  // made before the timing, not in it
  benchmark::DoNotOptimize(pdfengine::InflateStr(compressed));  // the first pass, untimed
  for (auto _ : state) benchmark::DoNotOptimize(pdfengine::InflateStr(compressed));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Decoded().size()));
}
BENCHMARK(BM_InflateStr)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The floor: zlib inflating into a buffer already of the right size.
void BM_BareZlibUncompress(benchmark::State& state) {
  Compressed();
  std::string out(Decoded().size(), '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Compressed().data()),
               Compressed().size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Decoded().size()));
}
BENCHMARK(BM_BareZlibUncompress)->Unit(benchmark::kMillisecond)->Repetitions(3);

// A bare call that, like InflateStr, hands back new memory each time (allocated, not
// cleared, of the size known in advance).
void BM_BareZlibUncompressFreshBuffer(benchmark::State& state) {
  Compressed();
  for (auto _ : state) {
    uLongf size = Decoded().size();
    std::unique_ptr<Bytef[]> out(new Bytef[size]);
    uncompress(out.get(), &size, reinterpret_cast<const Bytef*>(Compressed().data()), Compressed().size());
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Decoded().size()));
}
BENCHMARK(BM_BareZlibUncompressFreshBuffer)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_PNGPredictor(benchmark::State& state) {
  // Rows of 4 RGB columns... of an image 1000 pixels wide: 3000 bytes plus the type.
  std::string rows;
  std::mt19937 random(5);
  while (rows.size() < (8u << 20)) {
    rows += static_cast<char>(random() % 5);
    for (int i = 0; i < 3000; ++i) rows += static_cast<char>(random());
  }
  std::string out;
  for (auto _ : state) {
    pdfengine::ZEVUndoPredictor(rows, 15, 3, 8, 1000, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_PNGPredictor)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
