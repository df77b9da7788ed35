// Page text through the built-in engine against PDFium, in one process run: every page's
// text blocks (text, corners and character widths read back) through the engine's facade,
// and PDFium's pass over the same file (load the document, every page, every character
// with its box). Three files: generated statements of 500 and 2,000 pages in standard
// fonts (Helvetica, Flate-compressed content), and a 12-page statement in an embedded
// subset TrueType font (tests/pdfengine/text/fixtures/pages/rl_embedded.pdf).
//
// Printed per file, as CPU times of the middle pass (BenchSupport.h): our pages/s,
// PDFium's pages/s and their ratio (speed_vs_pdfium, above 1 when ours is faster); and,
// from one fresh process per measurement, the peak resident memory of each engine's pass
// over the 500- and the 2,000-page statement beside the files' sizes, with how much the
// peak grew from the one to the other (growth_2000_vs_500: a pass whose memory stays
// bounded per page grows only by what the larger file itself holds).
//
//   page_text_bench [benchmark flags]
//   page_text_bench --write FILE [PAGES]    (writes the statement, 500 pages unless given)
//   page_text_bench --run radev|pdfium FILE (one pass, then the peak memory in KiB)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FacadePass.h"
#include "PassComparison.h"

namespace {

constexpr int kPages = 500;
constexpr int kLongPages = 2000;
constexpr int kRowsPerPage = 55;

std::string Cell(const char* font, double x, double y, const std::string& text) {
  char head[96];
  std::snprintf(head, sizeof head, "BT /%s 8 Tf 1 0 0 1 %.2f %.2f Tm (", font, x, y);
  return head + text + ") Tj ET\n";
}

std::string PageContent(int page, int& row, long& balance) {
  std::string s = Cell("F2", 40, 760, "Harborview Savings Bank") + Cell("F1", 420, 760, "Everyday Checking");
  double y = 740;
  s += Cell("F2", 40, y, "Date") + Cell("F2", 90, y, "Description") + Cell("F2", 440, y, "Amount") +
       Cell("F2", 520, y, "Balance");
  for (int k = 0; k < kRowsPerPage; ++k, ++row) {
    y -= 12;
    const long cents = (row % 4 == 0 ? 1 : -1) * (100 + (row * 7919L) % 25000);
    balance += cents;
    char date[8], amount[24], total[24];
    std::snprintf(date, sizeof date, "04/%02d", 1 + row % 28);
    std::snprintf(amount, sizeof amount, "%.2f", static_cast<double>(cents) / 100);
    std::snprintf(total, sizeof total, "%.2f", static_cast<double>(balance) / 100);
    s += Cell("F1", 40, y, date) + Cell("F1", 90, y, "POS PURCHASE GREENLEAF MARKET #" + std::to_string(row % 300)) +
         Cell("F1", 440, y, amount) + Cell("F1", 520, y, total);
  }
  return s + Cell("F1", 280, 30, "Page " + std::to_string(page + 1));
}

// Catalog 1, page tree 2, fonts 3 and 4, then per page a page object and its content.
std::string MakeStatement(int Pages) {
  bench::TPdfWriter writer;
  const auto object = [&](int n, const std::string& body) { writer.Object(n, body); };
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < Pages; ++p) kids += std::to_string(5 + 2 * p) + " 0 R ";
  object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) + " /MediaBox [0 0 612 792] >>");
  object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  int row = 0;
  long balance = 231540;
  for (int p = 0; p < Pages; ++p) {
    const int page = 5 + 2 * p;
    object(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) +
                     " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>");
    const std::string content = bench::Deflate(PageContent(p, row, balance));
    object(page + 1, "<< /Length " + std::to_string(content.size()) + " /Filter /FlateDecode >>\nstream\n" + content +
                         "\nendstream");
  }
  return writer.Finish();
}

const std::string& Statement() {
  return bench::KeptFile("page_text_500.pdf", [] { return MakeStatement(kPages); });
}

const std::string& LongStatement() {
  return bench::KeptFile("page_text_2000.pdf", [] { return MakeStatement(kLongPages); });
}

const std::string kEmbedded = std::string(STAVRENE_TEST_DATA) + "/pdfengine/text/fixtures/pages/rl_embedded.pdf";

void Compare(benchmark::State& state, const std::string& file) { bench::CompareWithPdfium(state, file, bench::FacadePass); }

void BM_Standard500(benchmark::State& state) { Compare(state, Statement()); }
BENCHMARK(BM_Standard500)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Standard2000(benchmark::State& state) { Compare(state, LongStatement()); }
BENCHMARK(BM_Standard2000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_EmbeddedSubset(benchmark::State& state) { Compare(state, kEmbedded); }
BENCHMARK(BM_EmbeddedSubset)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PeakMemory(benchmark::State& state) { bench::PeakMemoryOfBoth(state, Statement(), LongStatement()); }
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::MainOfPasses(argc, argv, kPages, MakeStatement, bench::FacadePass); }
