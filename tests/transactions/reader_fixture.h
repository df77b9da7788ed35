#pragma once
// Runs a reader on a text and keeps what it hands over, with the log attached so tests
// see what the reader reported.

#include <string>

#include "fixture.h"
#include "rtl/StringList.h"
#include "transactions/applog.h"

class ReaderTest : public FixedStateTest {
 protected:
  void SetUp() override {
    FixedStateTest::SetUp();
    applog::SetLogTarget(&log_);
  }
  void TearDown() override {
    applog::SetLogTarget(nullptr);
    received.clear();  // before the accounts go
    FixedStateTest::TearDown();
  }

  static rtl::TStringList LinesOf(const std::u16string& text) {
    rtl::TStringList lines;
    lines.SetText(text);
    return lines;
  }

  TImportItemCallback Keep() {
    return [this](std::unique_ptr<TParsedTransaction> T) { received.push_back(std::move(T)); };
  }

  // Whether a log line holds the text.
  bool Logged(const std::u16string& text) const {
    for (int i = 0; i < log_.Count(); ++i)
      if (rtl::ContainsStr(log_[i], text)) return true;
    return false;
  }

  TParsedTransactionList received;
  rtl::TStringList log_;
};
