#pragma once
// Our engine's pass over a generated file against PDFium's, for the benchmarks that read
// whole documents page by page: CPU times of both in one run, and the peak memory of each
// in a fresh process (the benchmark program started again with "--run WHAT FILE").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "BenchSupport.h"
#include "PdfiumPass.h"

namespace bench {

// Both passes over File, each timed by CPU (RadevPass(File, Pages) gives the characters
// it saw): our pages/s, PDFium's pages/s and their ratio (speed_vs_pdfium, above 1 when
// ours is faster), from the middle pass of each. Gives those two middle CPU times, ours
// first; zeros when PDFium is not there.
template <typename Pass>
std::pair<double, double> CompareWithPdfium(benchmark::State& state, const std::string& File, Pass&& RadevPass) {
  if (!pdfium::Library::Shared().Available()) {
    state.SkipWithError("PDFium is not available");
    return {0, 0};
  }
  int pages = 0;
  benchmark::DoNotOptimize(RadevPass(File, pages));
  benchmark::DoNotOptimize(PdfiumPass(File, &pages));
  TPassTimes ours, theirs;
  size_t chars = 0;
  for (auto _ : state) {
    double start = CpuNow();
    chars = RadevPass(File, pages);
    const double seconds = CpuNow() - start;
    ours.Add(seconds);
    state.SetIterationTime(seconds);
    start = CpuNow();
    benchmark::DoNotOptimize(PdfiumPass(File, &pages));
    theirs.Add(CpuNow() - start);
  }
  state.counters["pages"] = pages;
  state.counters["chars"] = static_cast<double>(chars);
  state.counters["radev_pages/s"] = pages / ours.Median();
  state.counters["pdfium_pages/s"] = pages / theirs.Median();
  state.counters["speed_vs_pdfium"] = theirs.Median() / ours.Median();
  return {ours.Median(), theirs.Median()};
}

inline double FileMB(const std::string& File) {
  return static_cast<double>(std::filesystem::file_size(File)) / (1024.0 * 1024.0);
}

// The peak resident memory of each engine's pass over a file of 500 pages and one of
// 2,000, beside the files' sizes, with how much each peak grew from the one to the other
// (a pass whose memory stays bounded per page grows only by what the larger file holds).
inline void PeakMemoryOfBoth(benchmark::State& state, const std::string& File, const std::string& LongFile) {
  double ours = 0, theirs = 0, oursLong = 0, theirsLong = 0;
  for (auto _ : state) {
    ours = PeakMB("radev", File);
    theirs = PeakMB("pdfium", File);
    oursLong = PeakMB("radev", LongFile);
    theirsLong = PeakMB("pdfium", LongFile);
  }
  if (ours <= 0 || theirs <= 0 || oursLong <= 0 || theirsLong <= 0) {
    state.SkipWithError("a measuring process failed");
    return;
  }
  state.counters["radev_MB"] = ours;
  state.counters["pdfium_MB"] = theirs;
  state.counters["file_MB"] = FileMB(File);
  state.counters["radev_MB_2000"] = oursLong;
  state.counters["pdfium_MB_2000"] = theirsLong;
  state.counters["file_MB_2000"] = FileMB(LongFile);
  state.counters["radev_growth_2000_vs_500"] = oursLong / ours;
  state.counters["pdfium_growth_2000_vs_500"] = theirsLong / theirs;
}

// "--run radev|pdfium FILE": one pass in this process, then its peak memory in KiB on
// standard output (what PeakMB reads). 1 when the pass saw nothing.
template <typename Pass>
int RunOnePass(const char* What, const char* File, Pass&& RadevPass) {
  int pages = 0;
  const size_t seen = std::strcmp(What, "pdfium") == 0 ? PdfiumPass(File, &pages) : RadevPass(File, pages);
  if (seen == 0) return 1;
  std::printf("%ld\n", HighWaterKiB());
  return 0;
}

// The main of a bench over a generated file: "--write FILE [PAGES]" writes Make(PAGES)
// (Pages when not given; 1 for a count below one), "--run radev|pdfium FILE" makes one
// pass (RunOnePass, ours by RadevPass), anything else runs the benchmarks.
template <typename MakeFile, typename Pass>
int MainOfPasses(int argc, char** argv, int Pages, MakeFile&& Make, Pass&& RadevPass) {
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--write") == 0) {
    const int pages = argc == 4 ? std::atoi(argv[3]) : Pages;
    if (pages < 1) return 1;
    std::ofstream(argv[2], std::ios::binary) << Make(pages);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--run") == 0) return RunOnePass(argv[2], argv[3], RadevPass);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
