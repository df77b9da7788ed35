// Grouping cost of the text funnel: a run is weighed only against the blocks of its own
// keys whose end lies within reach of its start, found through an index, so a page
// costs about its runs times the logarithm of its blocks. A statement page is a few
// hundred words; the scattered case is a page of single-character runs, far apart. The
// larger size of each prints how its time grew against the size ten times smaller (1 is
// linear), and the blocks weighed per run.
//
// One baseline of runs that never join, whole files through the engine's page text
// (extraction option 8, as pdf_pagetext --option 8 reads them) against PDFium's pass
// over the same file (PassComparison.h), at 10,000, 40,000 and 160,000 runs in a 1-point
// font: runs 3 points apart, one character shown again and again at one point, and
// runs that each change the horizontal scaling. Printed per size, as CPU times of the
// middle pass: both times, their ratio (vs_pdfium, ours over PDFium's) and how our time
// grew against the size four times smaller (time_growth_per_4x_runs). A pass over the
// largest files asks for blocks of more memory than the C library keeps between passes
// (32 MB), so both engines meet fresh pages in every pass there; run with
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295
// to see the growth of the work alone.
//
// Baselines a hair apart, whole files the same way, at 10,000 and 40,000 runs of a
// 10-point font that never join (the statements' word gap of 0.2): a line of 59 runs 10
// points apart drawn again and again on one exact baseline, the same line with each
// baseline moved by up to 0.001 point as rounding writes it, and staircases in 19 and in
// 3 columns 30 points apart, each run 0.0001 point above the one before. Printed beside
// the times and the ratio to PDFium's: the ratio to the exact baseline's time at the same
// size (vs_exact_baseline). PDFium's pass over all but the 3-column staircase grows with
// the square of the runs (seconds at 40,000), so no larger size is timed here.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PassComparison.h"
#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"
#include "pdfstatement/PDFExtractorRodevu.h"
#include "rtl/Strings.h"

namespace {

using pdfengine::TPDFTextColor;
using pdfengine::TPDFTextFunnel;

const TPDFTextColor kBlack{"#000000", {0, 0, 0}};

// Times every pass of `page` (a funnel filled with `runs` runs and its list made) and
// reports the middle pass's growth against the size measured before it.
template <typename Page>
void Measure(benchmark::State& state, const std::string& name, int runs, Page&& page) {
  uint64_t examined = page();  // the first pass, untimed
  bench::TPassTimes passes;
  for (auto _ : state) {
    const double start = bench::CpuNow();
    examined = page();
    passes.Add(bench::CpuNow() - start);
  }
  state.SetItemsProcessed(state.iterations() * runs);
  const double typical = passes.Median();
  state.counters["blocks_weighed_per_run"] = static_cast<double>(examined) / runs;
  bench::TGrowth::Keep(name, runs, typical);
  const auto [grew, sized] = bench::TGrowth::Against(name, runs);
  if (grew > 0) state.counters["time_growth_per_size_growth"] = grew / sized;
}

// Lines of words, each word a run of its own as TJ arrays with word spacing make them.
void BM_StatementPage(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::u16string word = u"Deposit";
  const std::vector<double> offsets{0, 5, 10, 15, 20, 25, 30};
  Measure(state, "statement", lines * 12, [&] {
    TPDFTextFunnel funnel;
    funnel.SetWordGap(0.2);
    funnel.SetIgnoreDuplicates(true);
    for (int line = 0; line < lines; ++line) {
      const double y = 750 - 12.0 * line;
      for (int w = 0; w < 12; ++w) {
        const double x = 36 + 45.0 * w;
        std::vector<double> at(offsets);
        for (double& o : at) o += x;
        funnel.AddText({}, word, kBlack, "F1", 10, x, y, 35, 10, at);
      }
    }
    benchmark::DoNotOptimize(funnel.GetTextList());
    return funnel.BlocksExamined();
  });
}
BENCHMARK(BM_StatementPage)->Arg(60)->Arg(600)->Repetitions(3);

// Every run far from every other: each one makes a block of its own.
void BM_ScatteredRuns(benchmark::State& state) {
  const int runs = static_cast<int>(state.range(0));
  Measure(state, "scattered", runs, [&] {
    TPDFTextFunnel funnel;
    for (int i = 0; i < runs; ++i)
      funnel.AddText({}, u"x", kBlack, "F1", 10, 20.0 * (i % 30), 20.0 * (i / 30), 5, 10,
                     {20.0 * (i % 30)});
    benchmark::DoNotOptimize(funnel.GetTextList());
    return funnel.BlocksExamined();
  });
}
BENCHMARK(BM_ScatteredRuns)->Arg(1000)->Arg(10000)->Repetitions(3);

enum TShape { kApart, kOnePoint, kScaling };
const char* const kShapeNames[] = {"apart", "one_point", "scaling"};

std::string ShapeContent(TShape Shape, int Runs) {
  std::string s = Shape == kOnePoint ? "BT /F1 1 Tf\n" : "BT /F1 1 Tf 10 700 Td\n";
  for (int k = 0; k < Runs; ++k) {
    switch (Shape) {
      case kApart:
        s += "(a) Tj 3 0 Td\n";
        break;
      case kOnePoint:
        s += "1 0 0 1 100 100 Tm (a) Tj\n";
        break;
      case kScaling:
        s += "(a) Tj 0 0 Td " + std::to_string(51 + k) + " Tz\n";
        break;
    }
  }
  return s + "ET\n";
}

enum TNearShape { kExactBaseline, kJittered, kStaircase19, kStaircase3 };
const char* const kNearShapeNames[] = {"exact_baseline", "jittered", "staircase_19", "staircase_3"};

// Every run placed by its own text matrix, its baseline written with six decimals.
std::string NearShapeContent(TNearShape Shape, int Runs) {
  std::string s = "BT /F1 10 Tf\n";
  char line[80];
  for (int k = 0; k < Runs; ++k) {
    double x = 10 + 10.0 * (k % 59), y = 700;
    switch (Shape) {
      case kExactBaseline:
        break;
      case kJittered:
        y += 1e-6 * ((k * 7919L) % 1001);
        break;
      case kStaircase19:
      case kStaircase3:
        x = 10 + 30.0 * (k % (Shape == kStaircase19 ? 19 : 3));
        y += 0.0001 * k;
        break;
    }
    std::snprintf(line, sizeof line, "1 0 0 1 %.0f %.6f Tm (a) Tj\n", x, y);
    s += line;
  }
  return s + "ET\n";
}

std::string PageFile(const std::string& Content) {
  bench::TPdfWriter writer;
  writer.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>");
  writer.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
  const std::string content = bench::Deflate(Content);
  writer.Object(4, "<< /Length " + std::to_string(content.size()) + " /Filter /FlateDecode >>\nstream\n" + content +
                       "\nendstream");
  writer.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  return writer.Finish();
}

std::string ShapeFile(TShape Shape, int Runs) { return PageFile(ShapeContent(Shape, Runs)); }

// Every page's plain text as pdf_pagetext --option 8 asks for it: the units written.
size_t PageTextPass(const std::string& File, int& Pages) {
  const std::unique_ptr<pdfengine::TRodevuPDFLibrary> facade = TPDFExtractorRodevu::QPFactory();
  const int32_t h = facade->DAOpenFileReadOnly(rtl::FromUtf8(File), u"");
  if (h == 0) return 0;
  size_t units = 0;
  Pages = facade->DAGetPageCount(h);
  for (int32_t n = 1; n <= Pages; ++n)
    units += facade->DAExtractPageText(h, facade->DAFindPage(h, n), 8).size();
  facade->DACloseFile(h);
  return units;
}

void BM_OneBaseline(benchmark::State& state) {
  const auto shape = static_cast<TShape>(state.range(0));
  const int runs = static_cast<int>(state.range(1));
  const std::string name = kShapeNames[shape];
  const bench::TTempFile file(name + "_" + std::to_string(runs) + ".pdf", ShapeFile(shape, runs));
  const auto [typical, theirs] = bench::CompareWithPdfium(state, file.path().string(), PageTextPass);
  if (typical <= 0) return;
  state.counters["radev_s"] = typical;
  state.counters["pdfium_s"] = theirs;
  state.counters["vs_pdfium"] = typical / theirs;
  bench::TGrowth::Keep(name, runs, typical);
  const auto [grew, sized] = bench::TGrowth::Against(name, runs);
  if (grew > 0) state.counters["time_growth_per_4x_runs"] = grew;
  state.SetLabel(name);
}
BENCHMARK(BM_OneBaseline)
    ->ArgsProduct({{kApart, kOnePoint, kScaling}, {10000, 40000, 160000}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The exact baseline comes first, so that the shapes after it are set beside its times.
void BM_BaselinesAHairApart(benchmark::State& state) {
  static std::map<int, double> exact;
  const auto shape = static_cast<TNearShape>(state.range(0));
  const int runs = static_cast<int>(state.range(1));
  const std::string name = kNearShapeNames[shape];
  const bench::TTempFile file(name + "_" + std::to_string(runs) + ".pdf", PageFile(NearShapeContent(shape, runs)));
  const auto [typical, theirs] = bench::CompareWithPdfium(state, file.path().string(), PageTextPass);
  if (typical <= 0) return;
  state.counters["radev_s"] = typical;
  state.counters["pdfium_s"] = theirs;
  state.counters["vs_pdfium"] = typical / theirs;
  if (shape == kExactBaseline) exact[runs] = typical;
  if (exact.count(runs) != 0) state.counters["vs_exact_baseline"] = typical / exact[runs];
  bench::TGrowth::Keep(name, runs, typical);
  const auto [grew, sized] = bench::TGrowth::Against(name, runs);
  if (grew > 0) state.counters["time_growth_per_4x_runs"] = grew;
  state.SetLabel(name);
}
BENCHMARK(BM_BaselinesAHairApart)
    ->ArgsProduct({{kExactBaseline, kJittered, kStaircase19, kStaircase3}, {10000, 40000}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
