// The file reader on a generated 2,000-page statement file: open it (header,
// cross-reference data) and fetch every object, decoding every stream (and once without
// decoding); with classic tables, and with object streams. qpdf --show-npages on the same files gives a
// reference time (it opens the file and walks the page tree).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"

using namespace pdfengine;

namespace {

constexpr int kPages = 2000;
constexpr int kPagesPerNode = 50;

// A page of statement lines as a content stream.
std::string PageContent(int page) {
  std::string text = "BT /F1 9 Tf 11 TL 50 760 Td\n";
  for (int line = 0; line < 50; ++line) {
    char row[160];
    std::snprintf(row, sizeof row, "(%02d/%02d  CARD PURCHASE %05d MERCHANT NAME %03d  %8d.%02d  %9d.%02d) Tj T*\n",
                  1 + line % 12, 1 + line % 28, page * 50 + line, line, (page * 7 + line * 13) % 9999, line % 100,
                  100000 + page * 31 + line, (line * 7) % 100);
    text += row;
  }
  return text + "ET\n";
}

// Catalog 1, page-tree root 2, font 3, then per node one object and per page two
// (page, content stream); a classic cross-reference table.
std::string MakeStatementFile() {
  bench::TPdfWriter writer;
  const int nodes = kPages / kPagesPerNode;
  const int firstNode = 4, firstPage = firstNode + nodes;
  const auto object = [&](int n, const std::string& body) { writer.Object(n, body); };
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int k = 0; k < nodes; ++k) kids += std::to_string(firstNode + k) + " 0 R ";
  object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " /MediaBox [0 0 612 792] >>");
  object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  for (int k = 0; k < nodes; ++k) {
    std::string pageKids;
    for (int p = k * kPagesPerNode; p < (k + 1) * kPagesPerNode; ++p) pageKids += std::to_string(firstPage + 2 * p) + " 0 R ";
    object(firstNode + k, "<< /Type /Pages /Parent 2 0 R /Kids [" + pageKids + "] /Count " + std::to_string(kPagesPerNode) + " >>");
  }
  for (int p = 0; p < kPages; ++p) {
    const int page = firstPage + 2 * p;
    const int node = firstNode + p / kPagesPerNode;
    object(page, "<< /Type /Page /Parent " + std::to_string(node) + " 0 R /Contents " + std::to_string(page + 1) +
                     " 0 R /Resources << /Font << /F1 3 0 R >> /ProcSet [/PDF /Text] >> >>");
    const std::string content = bench::Deflate(PageContent(p));
    object(page + 1, "<< /Length " + std::to_string(content.size()) + " /Filter /FlateDecode >>\nstream\n" + content +
                         "\nendstream");
  }
  return writer.Finish();
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The two files, written once for the run and removed when it ends: classic tables, and
// the same through qpdf with object streams (when qpdf is there).
const std::filesystem::path& File(bool objectStreams) {
  static const bench::TTempFile classic("2000_pages.pdf", MakeStatementFile());
  static const bool announced = [] {
    std::printf("classic file: %s (%ju bytes)\n", classic.path().c_str(),
                static_cast<uintmax_t>(std::filesystem::file_size(classic.path())));
    return true;
  }();
  (void)announced;
  static const bench::TTempFile compressed("2000_pages_objstm.pdf");
  static const bool made = [] {
    const std::string command = "qpdf --object-streams=generate " + classic.path().string() + " " +
                                compressed.path().string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    std::printf("object-stream file: %s (%ju bytes)\n", compressed.path().c_str(),
                static_cast<uintmax_t>(std::filesystem::file_size(compressed.path())));
    return true;
  }();
  static const std::filesystem::path none;
  if (!objectStreams) return classic.path();
  return made ? compressed.path() : none;
}

void OpenAndFetchEveryObject(benchmark::State& state, bool objectStreams, bool decode) {
  const std::filesystem::path& path = File(objectStreams);
  if (path.empty()) {
    state.SkipWithError("qpdf is not installed");
    return;
  }
  const std::string bytes = ReadAll(path);
  size_t decoded = 0;
  int objects = 0;
  for (auto _ : state) {
    TZEVMemoryStream stream(bytes);
    TRevuzIZOReader reader(stream);
    objects = 0;
    for (int32_t n = 1; n <= reader.GetObjectCount(); ++n) {
      const TPDFObject* object = reader.GetObject(n, nullptr);
      if (!object) continue;
      ++objects;
      if (decode && object->SpyType == 'S') decoded += static_cast<const TPDFStream*>(object)->GetDecodedStream().size();
    }
    benchmark::DoNotOptimize(decoded);
  }
  state.counters["objects"] = objects;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_ReaderClassicTables(benchmark::State& state) { OpenAndFetchEveryObject(state, false, true); }
void BM_ReaderObjectStreams(benchmark::State& state) { OpenAndFetchEveryObject(state, true, true); }
// The same without decoding the streams: what the reader itself costs.
void BM_ReaderClassicTablesUndecoded(benchmark::State& state) { OpenAndFetchEveryObject(state, false, false); }
void BM_ReaderObjectStreamsUndecoded(benchmark::State& state) { OpenAndFetchEveryObject(state, true, false); }

void QpdfShowNpages(benchmark::State& state, bool objectStreams) {
  const std::filesystem::path& path = File(objectStreams);
  if (path.empty() || std::system("command -v qpdf >/dev/null 2>&1") != 0) {
    state.SkipWithError("qpdf is not installed");
    return;
  }
  const std::string command = "qpdf --show-npages " + path.string() + " >/dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}

void BM_QpdfShowNpagesClassicTables(benchmark::State& state) { QpdfShowNpages(state, false); }
void BM_QpdfShowNpagesObjectStreams(benchmark::State& state) { QpdfShowNpages(state, true); }

}  // namespace

BENCHMARK(BM_ReaderClassicTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderObjectStreams)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderClassicTablesUndecoded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderObjectStreamsUndecoded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QpdfShowNpagesClassicTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QpdfShowNpagesObjectStreams)->Unit(benchmark::kMillisecond);
