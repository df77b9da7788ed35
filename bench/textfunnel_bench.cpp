// Grouping cost of the text funnel: every run is compared with every block, so a page
// costs blocks x runs comparisons. A statement page is a few hundred words; the
// scattered case is the worst a page of single-character runs can make.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

namespace {

using pdfengine::TPDFTextColor;
using pdfengine::TPDFTextFunnel;

const TPDFTextColor kBlack{"#000000", {0, 0, 0}};

// Lines of words, each word a run of its own as TJ arrays with word spacing make them.
void BM_StatementPage(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::u16string word = u"Deposit";
  const std::vector<double> offsets{0, 5, 10, 15, 20, 25, 30};
  for (auto _ : state) {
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
  }
  state.SetItemsProcessed(state.iterations() * lines * 12);
}
BENCHMARK(BM_StatementPage)->Arg(60)->Arg(600);

// Every run far from every other: each one makes a block and is compared with all.
void BM_ScatteredRuns(benchmark::State& state) {
  const int runs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TPDFTextFunnel funnel;
    for (int i = 0; i < runs; ++i)
      funnel.AddText({}, u"x", kBlack, "F1", 10, 20.0 * (i % 30), 20.0 * (i / 30), 5, 10,
                     {20.0 * (i % 30)});
    benchmark::DoNotOptimize(funnel.GetTextList());
  }
  state.SetItemsProcessed(state.iterations() * runs);
}
BENCHMARK(BM_ScatteredRuns)->Arg(1000)->Arg(10000);

}  // namespace
