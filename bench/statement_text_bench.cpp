// The recogniser classifies every text element of every page as date, amount or
// keyword; these are the per-element costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "transactions/AmountHelper.h"
#include "transactions/DateHelper.h"
#include "transactions/MatchHelper.h"

namespace {

// The eight sample texts are built once, on the first call, and shared by all three benchmarks, so
// every iteration classifies the same eight texts.
const std::vector<std::u16string>& PageTexts() {
  static const std::vector<std::u16string> texts = {
      u"12/31/2020", u"Dec 31",      u"WALMART STORE #1234", u"1,234.56",
      u"Thu Dec 31 2020 10:15:00 EST", u"Description", u"(45.10) CR", u"5 janvier 2020"};
  return texts;
}

void BM_IsDate(benchmark::State& state) {
  // DoNotOptimize keeps each result alive, so the classification call is not dropped as unused
  // work.
  for (auto _ : state)
    for (const auto& t : PageTexts()) benchmark::DoNotOptimize(TDateHelper::IsDate(t));
  // Items are counted per text, not per loop: with 8 texts and 1,000 iterations the reported rate
  // covers 8,000 classifications.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(PageTexts().size()));
}
BENCHMARK(BM_IsDate);

void BM_IsThisAmount(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& t : PageTexts()) benchmark::DoNotOptimize(TAmountHelper::isThisAmount(t));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(PageTexts().size()));
}
BENCHMARK(BM_IsThisAmount);

void BM_Match(benchmark::State& state) {
  // The header list is built outside the timed loop, so only Match itself is measured against each
  // of the eight texts.
  const std::u16string headers =
      u"\"DATE\",\"POSTING DATE\",\"TRANS DATE\",\"DESCRIPTION\",\"AMOUNT\",\"BALANCE\"";
  for (auto _ : state)
    for (const auto& t : PageTexts()) benchmark::DoNotOptimize(TMatchHelper::Match(t, headers));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(PageTexts().size()));
}
BENCHMARK(BM_Match);

}  // namespace
