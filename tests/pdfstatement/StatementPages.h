#pragma once
// Statement pages built word by word for the tests of the statement walk: every word a
// line of the page gets, at its place, in reading order, as a text source would deliver
// it; and the transactions the walk finds, one compact line each.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../tools/StatementDump.h"
#include "pdfstatement/PDFStatementParser.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"

namespace statement_pages {

// Units of the recogniser: a letter-size page, words 30 high, about 18 wide per
// character (8.5 point type).
inline constexpr int kPageWidth = 2550;
inline constexpr int kPageHeight = 3300;
inline constexpr int kWordHeight = 30;
inline constexpr int kCharWidth = 18;

struct Word {
  int left;
  std::u16string text;
};

class Statement {
 public:
  Statement() : parser_(std::unique_ptr<TPDFExtractor>()) {}

  TPDFStatementParser& Parser() { return parser_; }

  // Starts a new page; the lines that follow go on it.
  TPage& NewPage() {
    pages_.push_back(std::make_unique<TPage>(parser_.Arena()));
    TPage& page = *pages_.back();
    page.Number = static_cast<int>(pages_.size());
    page.Width = kPageWidth;
    page.Height = kPageHeight;
    return page;
  }

  // One printed line: its words from left to right.
  void Line(int top, const std::vector<Word>& words) {
    TPage& page = *pages_.back();
    for (const Word& w : words) {
      const int width = static_cast<int>(w.text.size()) * kCharWidth;
      page.Texts.push_back(parser_.Arena().NewElement(w.text, top, w.left, kWordHeight, width));
    }
  }

  // Walks the pages and gives each transaction it appends to `transactions` as
  // "DATE AMOUNT MEMO [CHECK]".
  std::vector<std::string> Run(TParsedTransactionList& transactions) {
    const size_t before = transactions.size();
    parser_.Run(pages_, transactions);
    std::vector<std::string> lines;
    for (size_t k = before; k < transactions.size(); ++k) {
      TParsedTransaction* T = transactions[k].get();
      statement_dump::FillPayeeAndMemo(*T);
      std::string line = statement_dump::Date(T->Date()) + " " + statement_dump::Amount(T->Amount()) +
                         " " + rtl::ToUtf8(T->Memo());
      if (!T->CheckNum().empty()) line += " [" + rtl::ToUtf8(T->CheckNum()) + "]";
      lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::string> Run() {
    TParsedTransactionList transactions;
    return Run(transactions);
  }

 private:
  TPDFStatementParser parser_;
  TPageList pages_;
};

// A fixed clock and fresh date and recogniser state for every test.
class StatementTest : public testing::Test {
 protected:
  void SetUp() override {
    rtl::ResetFormatSettings();
    rtl::TDateTime now = 0;
    rtl::TryEncodeDate(2024, 6, 15, now);
    rtl::SetFixedClock({now + 0.5, 0, 0});
    TDateHelper::ResetState();
    SetBankCode(0);
    SetStatementType(stUnknown);
  }
  void TearDown() override {
    SetBankCode(0);
    SetStatementType(stUnknown);
    TDateHelper::ResetState();
    rtl::UseSystemClock();
  }
};

}  // namespace statement_pages
