#pragma once
// The transaction view: the list of the grid's columns (which assigns the column ids),
// the display and output formats, and a transaction rendered as a row of texts, also in
// the layouts of other finance programs.

#include <memory>
#include <string>

#include "app/core/ParsedTransactionColumnNames.h"
#include "rtl/StringList.h"
#include "transactions/ParsedTransaction.h"

// How RenderColumn writes a transaction's columns.
struct TColumnRendering {
  std::u16string DatePattern, AmountPattern;
  bool MappedPayee = true;  // "Name (Payee/r)" shows the mapped payee, else the payee
  int SplitAmounts = 8;     // "Split 1" ... up to this many show their part's amount
  int SplitCategories = 6;  // "Split Category 1" ... up to this many show a category
};

class TParsedTransactionView {
 public:
  // The grid's 32 columns; built on the first call, which assigns their ids. The same
  // list is returned every time and lives until the program ends.
  static const rtl::TStringList& Header();
  static int ColumnCount();

  static const rtl::TStringList& RightColumns();
  // RightColumns and the date columns; a new list on every call (the newest is kept).
  static const rtl::TStringList& DateAmountColumns();

  static void SetViewDateFormat(const std::u16string& s);
  static void SetViewAmountFormat(const std::u16string& s);
  static void SetViewPriceFormat(const std::u16string& s);
  static void SetViewQuantityFormat(const std::u16string& s);
  static void SetOutputDateFormat(const std::u16string& s);
  static void SetOutputAmountFormat(const std::u16string& s);
  static void SetOutputPriceFormat(const std::u16string& s);
  static void SetOutputQuantityFormat(const std::u16string& s);
  // Makes the output set (true) or the view set (false) the current formats.
  static void SetFormats(bool output);
  // Back to the formats set at program start (tests).
  static void ResetFormats();

  // The text of column N in the current formats; empty for a column it does not know.
  static std::u16string ColumnValue(const TParsedTransaction& T, int N);
  // The text of column N written as `how` says; numbers and dates follow the
  // process-wide format settings.
  static std::u16string RenderColumn(const TParsedTransaction& T, int N, const TColumnRendering& how);
  // ColumnValue of every column of Header, in the output or the view formats; fills
  // existingRow when one is given, else a new list.
  static rtl::TStringList Row(const TParsedTransaction& T, bool output);
  static void Row(const TParsedTransaction& T, bool output, rtl::TStringList& existingRow);

  static rtl::TStringList MintHeader();
  static rtl::TStringList MintRow(const TParsedTransaction& T);
  static std::u16string MintCleanup(const std::u16string& s);
  static rtl::TStringList POSHHeader();
  static rtl::TStringList POSHRow(const TParsedTransaction& T);
  static rtl::TStringList QBHeader();
  static rtl::TStringList QBRow(const TParsedTransaction& T);
  static rtl::TStringList XeroHeader();
  static rtl::TStringList XeroRow(const TParsedTransaction& T);
};
