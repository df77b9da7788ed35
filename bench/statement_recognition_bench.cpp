// Recognition alone: the statement walk and the conversion of its tables into
// transactions, on a checking statement whose pages are already extracted into words
// (the text source's cost is not measured). Run with 25 to 200 pages: the cost per page
// stays the same, so the time grows linearly with the pages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "pdfstatement/PDFStatementParser.h"
#include "rtl/Numbers.h"
#include "transactions/DateHelper.h"

namespace {

constexpr int kRowsPerPage = 24;
constexpr int kWordHeight = 30;
constexpr int kCharWidth = 18;

struct Word {
  int left;
  std::u16string text;
};

class PageWriter {
 public:
  explicit PageWriter(TPDFStatementParser& parser) : parser_(parser) {}

  TPage& NewPage(TPageList& pages) {
    pages.push_back(std::make_unique<TPage>(parser_.Arena()));
    page_ = pages.back().get();
    page_->Number = static_cast<int>(pages.size());
    page_->Width = 2550;
    page_->Height = 3300;
    return *page_;
  }

  void Line(int top, const std::vector<Word>& words) {
    for (const Word& w : words) {
      const int width = static_cast<int>(w.text.size()) * kCharWidth;
      page_->Texts.push_back(parser_.Arena().NewElement(w.text, top, w.left, kWordHeight, width));
    }
  }

 private:
  TPDFStatementParser& parser_;
  TPage* page_ = nullptr;
};

std::u16string Money(int cents) {
  std::u16string text = rtl::IntToStr(cents / 100) + u".";
  const int rest = cents % 100;
  return text + (rest < 10 ? u"0" : u"") + rtl::IntToStr(rest);
}

std::u16string Day(int row) {
  const int day = 1 + row % 28;
  return u"04/" + std::u16string(day < 10 ? u"0" : u"") + rtl::IntToStr(day);
}

// A checking statement of `count` pages: a period line and a header on the first page,
// the header repeated on every other page, rows with wrapped descriptions, checks and a
// page footer.
void WriteStatement(TPDFStatementParser& parser, TPageList& pages, int count) {
  PageWriter w(parser);
  int row = 0;
  int balance = 2315'40;
  for (int p = 0; p < count; ++p) {
    w.NewPage(pages);
    w.Line(140, {{170, u"Harborview Savings Bank"}, {2002, u"Everyday Checking"}});
    int top = 300;
    if (p == 0) {
      w.Line(258, {{1534, u"Statement Period: April 1, 2024 through April 30, 2024"}});
      w.Line(812, {{167, u"Account Activity"}});
      top = 883;
    }
    if (p % 2 == 0) {
      w.Line(top, {{177, u"Date"}, {358, u"Description"}, {1499, u"Withdrawals"},
                   {1892, u"Deposits"}, {2239, u"Balance"}});
      top += 62;
    }
    for (int k = 0; k < kRowsPerPage; ++k, ++row) {
      const int cents = 1'00 + (row * 7919) % 250'00;
      const bool deposit = row % 5 == 0;
      balance += deposit ? cents : -cents;
      const std::u16string amount = Money(cents);
      std::vector<Word> words = {{176, Day(row)}};
      if (row % 11 == 3) {
        words.push_back({358, u"CHECK " + rtl::IntToStr(1000 + row)});
      } else {
        words.push_back({358, u"POS PURCHASE GREENLEAF MARKET #" + rtl::IntToStr(row % 300)});
      }
      words.push_back({deposit ? 1903 : 1600, amount});
      words.push_back({2237, Money(balance)});
      w.Line(top, words);
      top += 54;
      if (row % 3 == 0) {
        w.Line(top - 12, {{361, u"CONCORD NH CARD 5521"}});
        top += 42;
      }
    }
    w.Line(3100, {{1100, u"Page " + rtl::IntToStr(p + 1) + u" of " + rtl::IntToStr(count)}});
  }
}

void BM_RecogniseStatement(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // As a parse starts: the text source classifies the words it makes.
    TDateHelper::ResetState();
    TTextElement::ForgetClassifications();
    auto parser = std::make_unique<TPDFStatementParser>(std::unique_ptr<TPDFExtractor>());
    TPageList pages;
    WriteStatement(*parser, pages, count);
    TParsedTransactionList transactions;
    state.ResumeTiming();

    parser->Run(pages, transactions);

    state.PauseTiming();
    found = transactions.size();
    transactions.clear();
    pages.clear();
    parser.reset();
    state.ResumeTiming();
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["transactions"] = static_cast<double>(found);
  state.SetComplexityN(count);
}
BENCHMARK(BM_RecogniseStatement)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
