// Inputs wide where statements are narrow, through the built-in engine against PDFium in
// one process run: one page-tree node whose /Kids lists every page (20,000 and 80,000
// pages of one line of text each), the same with kids that are no pages after each page
// (a missing object, a number, a name and a string; 10,000 and 40,000 pages), a tree as
// deep as it has pages, each node holding a page and the node below (4,000 and 16,000
// pages), and one
// page whose font dictionary names thousands of fonts, each an object of its own shown
// once (5,000 and 20,000 fonts). Both engines
// make their whole pass over the same file: ours every page's text blocks through the
// facade (FacadePass.h), PDFium every character with its box (PdfiumPass.h).
//
// Printed per file, as CPU times of the middle pass (BenchSupport.h): our seconds,
// PDFium's, their ratio (speed_vs_pdfium, above 1 when ours is faster), and for the
// larger file of each shape how each engine's time grew against the smaller one's
// (time_growth, for four times the pages or fonts).
//
//   wide_inputs_bench [benchmark flags]
//   wide_inputs_bench --write pages|between|deep|fonts FILE COUNT   (writes one of the files)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FacadePass.h"
#include "PassComparison.h"
#include "PdfiumPass.h"

namespace {

std::string Stream(const std::string& content) {
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// A page of node Parent showing the content Content in Helvetica, object Font.
std::string PageObject(int Parent, int Content, int Font) {
  return "<< /Type /Page /Parent " + std::to_string(Parent) + " 0 R /Contents " + std::to_string(Content) +
         " 0 R /Resources << /Font << /F1 " + std::to_string(Font) + " 0 R >> >> >>";
}

std::string PageContent(int Page, int Pages) {
  return Stream("BT /F1 12 Tf 72 720 Td (Statement page " + std::to_string(Page) + " of " + std::to_string(Pages) +
                ") Tj ET");
}

// Catalog 1, the one node 2, Helvetica 3, then per page a page object and its content.
// Between follows each page in the node's /Kids.
std::string MakeFlatTree(int Pages, const std::string& Between = "") {
  bench::TPdfWriter writer;
  writer.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < Pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R " + Between;
  writer.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) +
                       " /MediaBox [0 0 612 792] >>");
  writer.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int p = 0; p < Pages; ++p) {
    const int page = 4 + 2 * p;
    writer.Object(page, PageObject(2, page + 1, 3));
    writer.Object(page + 1, PageContent(p + 1, Pages));
  }
  return writer.Finish();
}

// Catalog 1, Helvetica 2, then per page its node, the page object and its content: the
// node holds the page and then the next page's node.
std::string MakeDeepTree(int Pages) {
  bench::TPdfWriter writer;
  writer.Object(1, "<< /Type /Catalog /Pages 3 0 R >>");
  writer.Object(2, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int p = 0; p < Pages; ++p) {
    const int node = 3 + 3 * p;
    std::string kids = std::to_string(node + 1) + " 0 R";
    if (p + 1 < Pages) kids += " " + std::to_string(node + 3) + " 0 R";
    const std::string parent = p == 0 ? "" : " /Parent " + std::to_string(node - 3) + " 0 R";
    writer.Object(node, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages - p) + parent +
                            (p == 0 ? " /MediaBox [0 0 612 792]" : "") + " >>");
    writer.Object(node + 1, PageObject(node, node + 2, 2));
    writer.Object(node + 2, PageContent(p + 1, Pages));
  }
  return writer.Finish();
}

// Catalog 1, node 2, the page 3 and its content 4, then the fonts, each a Helvetica of
// its own, shown in turn once each: an "a" in rows of fifty.
std::string MakeManyFonts(int Fonts) {
  bench::TPdfWriter writer;
  writer.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string names, content = "BT\n";
  for (int f = 0; f < Fonts; ++f) {
    names += "/F" + std::to_string(f) + " " + std::to_string(5 + f) + " 0 R ";
    char show[96];
    std::snprintf(show, sizeof show, "/F%d 10 Tf 1 0 0 1 %d %d Tm (a) Tj\n", f, 20 + (f % 50) * 11,
                  20 + (f / 50) % 70 * 10);
    content += show;
  }
  writer.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << " +
                       names + ">> >> >>");
  writer.Object(4, Stream(content + "ET"));
  for (int f = 0; f < Fonts; ++f)
    writer.Object(5 + f, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  return writer.Finish();
}

// Kids that are no pages: a missing object, a number, a name and a string.
constexpr const char* kNoPages = "999999 0 R 7 /X (s) ";

// The file of a shape and size; empty for a shape there is none of.
std::string Make(const std::string& shape, int count) {
  if (shape == "pages") return MakeFlatTree(count);
  if (shape == "between") return MakeFlatTree(count, kNoPages);
  if (shape == "deep") return MakeDeepTree(count);
  if (shape == "fonts") return MakeManyFonts(count);
  return {};
}

// The file of a shape and size, written once for the run.
const std::string& File(const std::string& shape, int count) {
  return bench::KeptFile("wide_" + shape + "_" + std::to_string(count) + ".pdf",
                         [&] { return Make(shape, count); });
}

void Compare(benchmark::State& state, const std::string& shape) {
  const int count = static_cast<int>(state.range(0));
  const auto [oursTime, theirsTime] = bench::CompareWithPdfium(state, File(shape, count), bench::FacadePass);
  if (oursTime <= 0) return;
  state.counters["radev_s"] = oursTime;
  state.counters["pdfium_s"] = theirsTime;
  bench::TGrowth::Keep("radev_" + shape, count, oursTime);
  bench::TGrowth::Keep("pdfium_" + shape, count, theirsTime);
  if (const auto [grew, sized] = bench::TGrowth::Against("radev_" + shape, count); grew > 0) {
    state.counters["radev_time_growth"] = grew;
    state.counters["pdfium_time_growth"] = bench::TGrowth::Against("pdfium_" + shape, count).first;
    state.counters["size_growth"] = sized;
  }
}

void BM_OneNodeOfPages(benchmark::State& state) { Compare(state, "pages"); }
BENCHMARK(BM_OneNodeOfPages)->Arg(20000)->Arg(80000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PagesAmongKidsThatAreNoPages(benchmark::State& state) { Compare(state, "between"); }
BENCHMARK(BM_PagesAmongKidsThatAreNoPages)
    ->Arg(10000)
    ->Arg(40000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ATreeAsDeepAsItHasPages(benchmark::State& state) { Compare(state, "deep"); }
BENCHMARK(BM_ATreeAsDeepAsItHasPages)
    ->Arg(4000)
    ->Arg(16000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_OnePageOfFonts(benchmark::State& state) { Compare(state, "fonts"); }
BENCHMARK(BM_OnePageOfFonts)->Arg(5000)->Arg(20000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--write") == 0) {
    const int count = std::atoi(argv[4]);
    const std::string file = count < 1 ? std::string() : Make(argv[2], count);
    if (file.empty()) return 1;
    std::ofstream(argv[3], std::ios::binary) << file;
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
