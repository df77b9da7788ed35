// Pages whose resources give their font as a dictionary of their own, every page's copy
// naming one embedded TrueType program (DejaVu Sans, Debian's fonts-dejavu-core), read
// through the engine's facade against PDFium's pass over the same file, in one run.
// Two files, of 500 and 2,000 pages, are written for the run; each page holds
//   /F1 << /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding
//          /FirstChar 32 /LastChar 126 /FontDescriptor 4 0 R >>
// and a dozen lines of text.
//
// Printed per file: the CPU time of the middle pass of each engine (BenchSupport.h), our
// pages/s, PDFium's and their ratio (speed_vs_pdfium, above 1 when ours is faster); and
// from one fresh process per measurement, the peak resident memory of each engine's pass
// over both files, with how much it grew from the one to the other (a document whose
// pages all share one font should grow by little more than the larger file).
//
// Two more shapes put one direct font dictionary, with an array of 500,000 numbers
// among its entries, where every page finds the same copy: in the resources of a form
// XObject that each page draws (BM_FormFont), and in the resources of the page-tree
// node that every page inherits (BM_InheritedFont); files of 250 and 1,000 pages, each
// page a dozen lines. The time of the 1,000-page file over the 250-page one tells
// whether the font is dealt with once per file or once per page.
//
//   direct_fonts_bench [benchmark flags]
//   direct_fonts_bench --write FILE [PAGES]    (writes the file, 500 pages unless given)
//   direct_fonts_bench --run radev|pdfium FILE (one pass, then the peak memory in KiB)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "FacadePass.h"
#include "PassComparison.h"

namespace {

constexpr int kPages = 500;
constexpr int kLongPages = 2000;
constexpr int kRowsPerPage = 12;
constexpr const char* kProgram = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string ReadProgram() {
  std::ifstream in(kProgram, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Catalog 1, page tree 2, the program 3 and its descriptor 4, then per page a page
// object and its content. Empty when the program is missing.
std::string MakeDocument(int Pages) {
  const std::string program = ReadProgram();
  if (program.empty()) return {};
  bench::TPdfWriter writer;
  writer.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < Pages; ++p) kids += std::to_string(5 + 2 * p) + " 0 R ";
  writer.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) +
                       " /MediaBox [0 0 612 792] >>");
  const std::string packed = bench::Deflate(program);
  writer.Object(3, "<< /Length " + std::to_string(packed.size()) + " /Length1 " + std::to_string(program.size()) +
                       " /Filter /FlateDecode >>\nstream\n" + packed + "\nendstream");
  writer.Object(4, "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                   "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 3 0 R >>");
  for (int p = 0; p < Pages; ++p) {
    const int page = 5 + 2 * p;
    writer.Object(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) +
                            " 0 R /Resources << /Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont "
                            "/DejaVuSans /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 126 "
                            "/FontDescriptor 4 0 R >> >> >> >>");
    std::string content;
    for (int row = 0; row < kRowsPerPage; ++row)
      content += "BT /F1 9 Tf 40 " + std::to_string(700 - 14 * row) + " Td (04/" + std::to_string(1 + row % 28) +
                 " CARD PURCHASE GREENLEAF MARKET #" + std::to_string(p * kRowsPerPage + row) + " 12.34) Tj ET\n";
    const std::string packedContent = bench::Deflate(content);
    writer.Object(page + 1, "<< /Length " + std::to_string(packedContent.size()) + " /Filter /FlateDecode >>\nstream\n" +
                                packedContent + "\nendstream");
  }
  return writer.Finish();
}

enum TKeptShape { ksForm, ksInherited };

// Catalog 1, page tree 2 (holding the font for ksInherited), the form 3 (holding it for
// ksForm), then per page a page object and its content.
std::string MakeKeptDocument(int Pages, TKeptShape Shape) {
  std::string numbers;
  numbers.reserve(1000000);
  for (int i = 0; i < 500000; ++i) numbers += "0 ";
  const std::string fonts = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                            "/WinAnsiEncoding /Unused [" + numbers + "] >> >>";
  bench::TPdfWriter writer;
  writer.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < Pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  writer.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) +
                       " /MediaBox [0 0 612 792] " + (Shape == ksInherited ? "/Resources << " + fonts + " >>" : "") +
                       " >>");
  const std::string form = "BT /F1 9 Tf 40 40 Td (FORM FOOTER) Tj ET";
  writer.Object(3, "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << " + fonts + " >> /Length " +
                       std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream");
  for (int p = 0; p < Pages; ++p) {
    const int page = 4 + 2 * p;
    const std::string resources = Shape == ksForm ? " /Resources << /XObject << /X 3 0 R >> >>" : "";
    writer.Object(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R" + resources +
                            " >>");
    std::string content;
    for (int row = 0; row < kRowsPerPage; ++row) {
      const std::string line = "40 " + std::to_string(700 - 14 * row) + " Td (04/" + std::to_string(1 + row % 28) +
                               " CARD PURCHASE GREENLEAF MARKET #" + std::to_string(p * kRowsPerPage + row) +
                               " 12.34) Tj ET\n";
      content += Shape == ksForm ? "/X Do BT /F1 9 Tf " + line : "BT /F1 9 Tf " + line;
    }
    const std::string packedContent = bench::Deflate(content);
    writer.Object(page + 1, "<< /Length " + std::to_string(packedContent.size()) + " /Filter /FlateDecode >>\nstream\n" +
                                packedContent + "\nendstream");
  }
  return writer.Finish();
}

const std::string& KeptDocument(int Pages, TKeptShape Shape) {
  const std::string name = std::string(Shape == ksForm ? "form_font_" : "inherited_font_") + std::to_string(Pages) + ".pdf";
  return bench::KeptFile(name, [=] { return MakeKeptDocument(Pages, Shape); });
}

const std::string& Document() {
  return bench::KeptFile("direct_fonts_500.pdf", [] { return MakeDocument(kPages); });
}

const std::string& LongDocument() {
  return bench::KeptFile("direct_fonts_2000.pdf", [] { return MakeDocument(kLongPages); });
}

void Compare(benchmark::State& state, const std::string& file) {
  if (!std::filesystem::exists(kProgram)) {
    state.SkipWithError("DejaVuSans.ttf is not installed (fonts-dejavu-core)");
    return;
  }
  bench::CompareWithPdfium(state, file, bench::FacadePass);
}

void BM_DirectFonts500(benchmark::State& state) { Compare(state, Document()); }
BENCHMARK(BM_DirectFonts500)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DirectFonts2000(benchmark::State& state) { Compare(state, LongDocument()); }
BENCHMARK(BM_DirectFonts2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FormFont(benchmark::State& state) {
  bench::CompareWithPdfium(state, KeptDocument(static_cast<int>(state.range(0)), ksForm), bench::FacadePass);
}
BENCHMARK(BM_FormFont)->Arg(250)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_InheritedFont(benchmark::State& state) {
  bench::CompareWithPdfium(state, KeptDocument(static_cast<int>(state.range(0)), ksInherited), bench::FacadePass);
}
BENCHMARK(BM_InheritedFont)->Arg(250)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PeakMemory(benchmark::State& state) {
  if (!std::filesystem::exists(kProgram)) {
    state.SkipWithError("DejaVuSans.ttf is not installed (fonts-dejavu-core)");
    return;
  }
  bench::PeakMemoryOfBoth(state, Document(), LongDocument());
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::MainOfPasses(argc, argv, kPages, MakeDocument, bench::FacadePass); }
