#pragma once
// The text dump of pdf_statement, shared with the tests that compare recognised
// statements against their expected lists: one line per transaction,
//   DATE<TAB>AMOUNT<TAB>PAYEE<TAB>MEMO<TAB>CHECKNUM
// DATE as YYYY-MM-DD, AMOUNT with a "." and two decimals (money in minus money out),
// texts in UTF-8 with control characters written as \xNN.

#include <cmath>
#include <cstdio>
#include <string>

#include "ElementsDump.h"
#include "rtl/DateTime.h"
#include "transactions/ParsedTransaction.h"
#include "transactions/ParserCommons.h"

namespace statement_dump {

// Payee and memo as the window fills them from the recognised texts.
inline void FillPayeeAndMemo(TParsedTransaction& T) {
  T.SetMemo(T.RawMemo());
  T.SetPayee(!T.RawName().empty() ? T.RawName() : CleanupPayee(T.Memo()));
}

inline std::string Date(TDate date) {
  int y = 0, m = 0, d = 0;
  rtl::DecodeDate(date, y, m, d);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

inline std::string Amount(double amount) {
  char text[64];
  // Cents, rounded half away from zero, so that 0.005 steps never print as -0.00.
  const double cents = std::round(amount * 100.0);
  std::snprintf(text, sizeof text, "%.2f", cents / 100.0 == 0 ? 0.0 : cents / 100.0);
  return text;
}

inline std::string Line(const TParsedTransaction& T) {
  return Date(T.Date()) + "\t" + Amount(T.Amount()) + "\t" + elements_dump::Field(T.Payee()) +
         "\t" + elements_dump::Field(T.Memo()) + "\t" + elements_dump::Field(T.CheckNum());
}

}  // namespace statement_dump
