// A PDF statement read to transactions through PDFium, against PDFium's own pass over
// the same file (load the document, every page, every character with its box), on
// generated checking statements of 500 and 2000 pages with 55 rows a page. Every row is
// one text run whose cells are set apart by positioning gaps, as ghostscript writes
// tables, so the text source has to split the runs into cells.
//
// Printed per size, as CPU times of the middle pass (BenchSupport.h): the time of both,
// their ratio (x_pdfium), pages/s, and for the larger size the growth of the road's time
// against the growth of the pages; and, from one fresh process per measurement, the peak
// resident memory of the road and of PDFium's pass at both sizes and the road's growth per
// page between them.
//
//   pdfium_statement_bench [benchmark flags]
//   pdfium_statement_bench --write PAGES FILE   (writes the statement, to look at or profile)
//   pdfium_statement_bench --run road|source|pdfium FILE
//       (one run of the statement road, of the text source alone or of PDFium's pass, then
//       the peak memory in KiB)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PdfiumPass.h"
#include "pdfstatement/PDFExtractorPDFium.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PasswordPrompt.h"
#include "pdfstatement/pdfium/FPdf.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"

namespace {

constexpr int kRowsPerPage = 55;
constexpr double kFontSize = 8;
constexpr double kCourierAdvance = 0.6 * kFontSize;  // every Courier glyph is 600/1000 em
constexpr double kRowStep = 12;

std::string Money(long cents) {
  const std::string whole = std::to_string(std::labs(cents) / 100);
  std::string text = cents < 0 ? "-" : "";
  // Thousands separators, as statements print them.
  for (size_t k = 0; k < whole.size(); ++k) {
    if (k > 0 && (whole.size() - k) % 3 == 0) text.push_back(',');
    text.push_back(whole[k]);
  }
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%02ld", std::labs(cents) % 100);
  return text.append(fraction);
}

struct Cell {
  double x;  // left edge in points; a right-aligned cell gives its right edge
  bool right;
  std::string text;
};

// One row as one text run: the cells joined by TJ gaps that move to each cell's place.
std::string Row(double y, const std::vector<Cell>& cells) {
  std::string out = "BT /F1 8 Tf 1 0 0 1 ";
  double at = 0;
  std::string run;
  for (size_t k = 0; k < cells.size(); ++k) {
    const Cell& c = cells[k];
    const double width = static_cast<double>(c.text.size()) * kCourierAdvance;
    const double left = c.right ? c.x - width : c.x;
    // Appended piece by piece: a chain of "+" trips a false warning of g++ 12.
    if (k == 0) {
      out.append(std::to_string(left)).append(" ").append(std::to_string(y)).append(" Tm [");
    } else {
      run.append(" ")
          .append(std::to_string(-static_cast<int>((left - at) / kFontSize * 1000)))
          .append(" ");
    }
    run.append("(").append(c.text).append(")");
    at = left + width;
  }
  return out + run + "] TJ ET\n";
}

std::string PageContent(int page, int pages, long& balance, int& row) {
  std::string s;
  double y = 760;
  s += Row(y, {{40, false, "Harborview Savings Bank"}, {420, false, "Everyday Checking"}});
  y -= 14;
  if (page == 0) {
    s += Row(y, {{300, false, "Statement Period: April 1, 2024 through April 30, 2024"}});
    y -= 14;
    s += Row(y, {{40, false, "Account Activity"}});
    y -= 14;
  }
  s += Row(y, {{40, false, "Date"}, {90, false, "Description"}, {340, false, "Withdrawals"},
               {430, false, "Deposits"}, {520, false, "Balance"}});
  y -= kRowStep;
  for (int k = 0; k < kRowsPerPage; ++k, ++row) {
    const bool deposit = row % 4 == 0;
    const long cents = deposit ? 50000 + (row * 7919L) % 60000 : 100 + (row * 7919L) % 25000;
    balance += deposit ? cents : -cents;
    char date[8];
    std::snprintf(date, sizeof date, "04/%02d", 1 + row % 28);
    const std::string description = row % 11 == 3 ? "CHECK " + std::to_string(1000 + row)
                                                   : "POS PURCHASE GREENLEAF MARKET #" +
                                                         std::to_string(row % 300);
    s += Row(y, {{40, false, date},
                 {90, false, description},
                 {deposit ? 480.0 : 400.0, true, Money(cents)},
                 {570, true, Money(balance)}});
    y -= kRowStep;
  }
  s += Row(30, {{270, false, "Page " + std::to_string(page + 1) + " of " + std::to_string(pages)}});
  return s;
}

// Catalog 1, page tree 2, font 3, then per page a page object and its content stream.
std::string MakeStatement(int pages) {
  bench::TPdfWriter writer;
  const auto object = [&](int n, const std::string& body) { writer.Object(n, body); };
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                " /MediaBox [0 0 612 792] >>");
  object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  long balance = 2315'40;
  int row = 0;
  for (int p = 0; p < pages; ++p) {
    const int page = 4 + 2 * p;
    object(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) +
                     " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    const std::string content = bench::Deflate(PageContent(p, pages, balance, row));
    object(page + 1, "<< /Length " + std::to_string(content.size()) +
                         " /Filter /FlateDecode >>\nstream\n" + content + "\nendstream");
  }
  return writer.Finish();
}

// The generated statements, written once per size and removed when the program ends.
std::string Statement(int pages) {
  static std::map<int, std::unique_ptr<bench::TTempFile>> files;
  std::unique_ptr<bench::TTempFile>& file = files[pages];
  if (!file) {
    file = std::make_unique<bench::TTempFile>("statement_" + std::to_string(pages) + ".pdf",
                                              MakeStatement(pages));
  }
  return file->path().string();
}

// The text source alone: every page's words, as the walk receives them.
size_t TextSource(const std::string& file) {
  TDateHelper::ConsiderDotAsSeparator(true);
  TTextArena arena;
  TPageList pages;
  TPDFExtractorPDFium source;
  source.SetKeepPieces(false);
  source.Process(rtl::FromUtf8(file), pages, arena, nullptr);
  size_t words = 0;
  for (const auto& page : pages) words += page->Texts.size();
  return words;
}

// The statement road: text source, words, the walk and the transactions.
size_t StatementRoad(const std::string& file) {
  TPDFStatementParser parser(std::make_unique<TPDFExtractorPDFium>());
  TParsedTransactionList transactions;
  parser.Parse(rtl::FromUtf8(file), transactions, nullptr, nullptr);
  return transactions.size();
}

// Both runs in every pass, after one of each outside the timing; the benchmark's time is
// the road's CPU time.
void BM_PdfiumStatement(benchmark::State& state) {
  if (!pdfium::Library::Shared().Available()) {
    state.SkipWithError("PDFium is not available");
    return;
  }
  const int pages = static_cast<int>(state.range(0));
  const std::string file = Statement(pages);
  benchmark::DoNotOptimize(bench::PdfiumPass(file));
  size_t transactions = StatementRoad(file);
  bench::TPassTimes road, pass;
  for (auto _ : state) {
    double start = bench::CpuNow();
    benchmark::DoNotOptimize(bench::PdfiumPass(file));
    pass.Add(bench::CpuNow() - start);
    start = bench::CpuNow();
    transactions = StatementRoad(file);
    const double seconds = bench::CpuNow() - start;
    road.Add(seconds);
    state.SetIterationTime(seconds);
  }
  const double typical = road.Median();
  const double peer = pass.Median();
  state.counters["pdfium_s"] = peer;
  state.counters["x_pdfium"] = typical / peer;
  state.counters["pages/s"] = pages / typical;
  state.counters["transactions"] = static_cast<double>(transactions);
  bench::TGrowth::Keep("road", pages, typical);
  const auto [grew, sized] = bench::TGrowth::Against("road", pages);
  if (grew > 0) state.counters["time_growth_per_page_growth"] = grew / sized;
}
BENCHMARK(BM_PdfiumStatement)
    ->Arg(500)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_PeakMemory(benchmark::State& state) {
  const int small = 500, large = 2000;
  double road[2] = {0, 0}, pass[2] = {0, 0};
  for (auto _ : state) {
    int k = 0;
    for (int pages : {small, large}) {
      const std::string file = Statement(pages);
      road[k] = bench::PeakMB("road", file);
      pass[k] = bench::PeakMB("pdfium", file);
      ++k;
    }
  }
  if (road[0] < 0 || pass[0] < 0) state.SkipWithError("a measuring process failed");
  state.counters["road500_MB"] = road[0];
  state.counters["road2000_MB"] = road[1];
  state.counters["pdfium500_MB"] = pass[0];
  state.counters["pdfium2000_MB"] = pass[1];
  state.counters["road_KB/page"] = (road[1] - road[0]) * 1024.0 / (large - small);
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
    std::ofstream(argv[3], std::ios::binary) << MakeStatement(std::atoi(argv[2]));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
    const std::string what = argv[2];
    const size_t found = what == "pdfium"   ? bench::PdfiumPass(argv[3])
                         : what == "source" ? TextSource(argv[3])
                                            : StatementRoad(argv[3]);
    if (found == 0) return 1;
    std::printf("%ld\n", bench::HighWaterKiB());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
