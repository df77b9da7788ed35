#pragma once
// Fixed program state for the transaction tests: a clock in June 2026 (so the current
// and the clock year are 2026), the default English format settings, month/day/year
// as the preferred date order, dots as date separators and 2021 as DefaultYear. The
// program-wide account and security lists are emptied after every test, and the count
// of list entries walked starts at nothing.

#include <gtest/gtest.h>

#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"
#include "transactions/ParsedTransaction.h"

inline double Day(int y, int m, int d) {
  double v = 0;
  EXPECT_TRUE(rtl::TryEncodeDate(y, m, d, v));
  return v;
}

class FixedStateTest : public testing::Test {
 protected:
  void SetUp() override {
    rtl::ResetFormatSettings();
    rtl::SetFixedClock({Day(2026, 6, 15) + rtl::EncodeTime(10, 0, 0, 0), 5000, -300});
    TDateHelper::ResetState();
    SetDefaultYear(2021);
    ModelListWork() = {};
  }
  void TearDown() override {
    ParsedAccounts().Clear();
    FreeSecurities();
    rtl::UseSystemClock();
    rtl::ResetFormatSettings();
    TDateHelper::ResetState();
  }
};
