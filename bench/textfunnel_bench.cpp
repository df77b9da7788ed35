// Grouping cost of the text funnel: a run is weighed against the blocks that end near
// its baseline, so a page costs about its runs times the blocks of one line. A
// statement page is a few hundred words; the scattered case is a page of
// single-character runs, far apart. The larger size of each prints how its time grew
// against the size ten times smaller (1 is linear), and the blocks weighed per run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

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

}  // namespace
