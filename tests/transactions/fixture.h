#pragma once
// Fixed program state for the transaction tests: a clock in June 2026 (so the current
// and the clock year are 2026), the default English format settings, month/day/year
// as the preferred date order, dots as date separators and 2021 as DefaultYear. The
// program-wide account and security lists are emptied after every test.

#include <gtest/gtest.h>

#include <chrono>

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

// Tests that feed a few hundred thousand items to code that must stay linear: linear
// code takes well under a second even under the sanitizers, code quadratic in the count
// takes minutes, so this loose budget never fails a sound build on a busy machine.
inline constexpr auto kLinearBudget = std::chrono::seconds(10);

class FixedStateTest : public testing::Test {
 protected:
  void SetUp() override {
    rtl::ResetFormatSettings();
    rtl::SetFixedClock({Day(2026, 6, 15) + rtl::EncodeTime(10, 0, 0, 0), 5000, -300});
    TDateHelper::ResetState();
    SetDefaultYear(2021);
  }
  void TearDown() override {
    ParsedAccounts().Clear();
    FreeSecurities();
    rtl::UseSystemClock();
    rtl::ResetFormatSettings();
    TDateHelper::ResetState();
  }
};
