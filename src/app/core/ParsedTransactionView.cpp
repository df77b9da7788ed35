/*
 * Renders parsed transactions as rows of text for the grid and for several export layouts.
 * Header() builds the grid's column list once and assigns each caption its position as its id.
 * ColumnValue and RenderColumn map an id back to a caption through ColumnById, so until Header()
 * has run, every column renders empty. Formats live in one process-wide TFormats: the setters
 * change the view or output set, and SetFormats copies one of the two into Current, which
 * ColumnValue reads.
 */
#include "app/core/ParsedTransactionView.h"

#include <cmath>

#include "rtl/DateTime.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"

namespace {

// One pattern set: Date goes to rtl::FormatDateTime, and the number patterns go to
// rtl::FormatFloat.
struct TFormatSet {
  std::u16string Date, Amount, Price, Quantity;
};

const TFormatSet InitialViewFormats{u"MM\"/\"DD\"/\"YYYY", u",0.00;-,0.00", u",0.000000;-,0.000000",
                                    u",0.000000;-,0.000000"};
// The output number patterns are the view patterns without the ',' that the view patterns carry.
const TFormatSet InitialOutputFormats{u"MM\"/\"DD\"/\"YYYY", u"0.00;-0.00", u"0.000000;-0.000000",
                                      u"0.000000;-0.000000"};

struct TFormats {
  TFormatSet View = InitialViewFormats;
  TFormatSet Output = InitialOutputFormats;
  // Current starts as the view set, so ColumnValue uses view formats until SetFormats is called.
  TFormatSet Current = InitialViewFormats;
};

// Created on first use and shared by every caller in the process.
TFormats& Formats() {
  static TFormats formats;
  return formats;
}

// The column list in its order; appending assigns each caption its position as id.
const TParsedColumn HeaderColumns[] = {
    pcRowNo, pcDate, pcAmount, pcDeposit, pcWithdrawal, pcPayee, pcMemo, pcCheckNum,
    pcReference, pcUniqueID, pcCurrency, pcBankID, pcDebitCredit, pcAccountType, pcAccountNo, pcBalance,
};

}  // namespace

const rtl::TStringList& TParsedTransactionView::Header() {
  static const rtl::TStringList list = [] {
    rtl::TStringList l;
    // The position returned by l.Add, cast to a byte, becomes the caption's id; for example
    // pcRowNo gets 0, pcDate 1, and pcBalance 15.
    auto append = [&l](TParsedColumn c) { SetColumnId(c, static_cast<unsigned char>(l.Add(std::u16string(ColumnCaption(c))))); };
    for (TParsedColumn c : HeaderColumns) append(c);
    // Splits and split categories interleave after the 16 fixed columns: Split 1 is at 16, Split
    // Category 1 at 17, Split 2 at 18, and so on up to Split Category 8 at 31.
    for (int i = 0; i < 8; ++i) {
      append(static_cast<TParsedColumn>(pcSplit1 + i));
      append(static_cast<TParsedColumn>(pcSplitCategory1 + i));
    }
    return l;
  }();
  return list;
}

int TParsedTransactionView::ColumnCount() { return Header().Count(); }

const rtl::TStringList& TParsedTransactionView::RightColumns() {
  static const rtl::TStringList list = [] {
    rtl::TStringList l;
    for (TParsedColumn c : {pcRowNo, pcDebit, pcCredit, pcAmount, pcPrice, pcRate, pcQuantity, pcCommission,
                            pcWithdrawal, pcDeposit, pcBalance})
      l.Add(std::u16string(ColumnCaption(c)));
    for (int i = 0; i < 8; ++i) l.Add(std::u16string(ColumnCaption(static_cast<TParsedColumn>(pcSplit1 + i))));
    return l;
  }();
  return list;
}

const rtl::TStringList& TParsedTransactionView::DateAmountColumns() {
  // Only the latest list is kept, and each call replaces it, so a reference returned earlier is
  // valid only until the next call.
  static std::unique_ptr<rtl::TStringList> newest;
  auto l = std::make_unique<rtl::TStringList>(RightColumns());
  for (TParsedColumn c : {pcDate, pcSettleDate, pcTradeDate, pcInitiated}) l->Add(std::u16string(ColumnCaption(c)));
  newest = std::move(l);
  return *newest;
}

void TParsedTransactionView::SetViewDateFormat(const std::u16string& s) { Formats().View.Date = s; }
void TParsedTransactionView::SetViewAmountFormat(const std::u16string& s) { Formats().View.Amount = s; }
void TParsedTransactionView::SetViewPriceFormat(const std::u16string& s) { Formats().View.Price = s; }
void TParsedTransactionView::SetViewQuantityFormat(const std::u16string& s) { Formats().View.Quantity = s; }
void TParsedTransactionView::SetOutputDateFormat(const std::u16string& s) { Formats().Output.Date = s; }
void TParsedTransactionView::SetOutputAmountFormat(const std::u16string& s) { Formats().Output.Amount = s; }
void TParsedTransactionView::SetOutputPriceFormat(const std::u16string& s) { Formats().Output.Price = s; }
void TParsedTransactionView::SetOutputQuantityFormat(const std::u16string& s) { Formats().Output.Quantity = s; }

void TParsedTransactionView::SetFormats(bool output) {
  // Copies the patterns, so later setter calls do not change Current until SetFormats runs again.
  Formats().Current = output ? Formats().Output : Formats().View;
}

// Resets only the formats; column ids already assigned by Header() remain.
void TParsedTransactionView::ResetFormats() { Formats() = TFormats(); }

std::u16string TParsedTransactionView::ColumnValue(const TParsedTransaction& T, int N) {
  // Shows the mapped payee, all 8 split amounts and 6 split categories, so Split Category 7 and 8
  // render empty. The price and quantity patterns are not used.
  return RenderColumn(T, N, {Formats().Current.Date, Formats().Current.Amount, true, 8, 6});
}

std::u16string TParsedTransactionView::RenderColumn(const TParsedTransaction& T, int N,
                                                    const TColumnRendering& how) {
  auto amount = [&](double v) { return rtl::FormatFloat(how.AmountPattern, v); };
  // Deposit and withdrawal show nothing, rather than a formatted zero, when the value is exactly
  // 0.
  auto amountOrEmpty = [&](double v) { return v == 0 ? std::u16string() : amount(v); };
  // An id that Header() never assigned gives pcColumnCaptionCount, which falls through to the
  // default branch and yields an empty string.
  const TParsedColumn c = ColumnById(N);
  // The split ranges are checked before the switch. For example, Split 4 gives c - pcSplit1 = 3
  // and formats split amount index 3 with the amount pattern.
  if (c >= pcSplit1 && c < pcSplit1 + how.SplitAmounts) return amount(T.GetSplitAmounts(c - pcSplit1));
  if (c >= pcSplitCategory1 && c < pcSplitCategory1 + how.SplitCategories)
    return T.GetSplitCategory(c - pcSplitCategory1);
  switch (c) {
    case pcRowNo:
      return rtl::IntToStr(T.Row());
    case pcDate:
      return rtl::FormatDateTime(how.DatePattern, T.Date());
    case pcAmount:
      return amount(T.Amount());
    case pcDeposit:
      return amountOrEmpty(T.AmountIn());
    case pcWithdrawal:
      return amountOrEmpty(T.AmountOut());
    case pcPayee:
      return how.MappedPayee ? T.MappedPayee() : T.Payee();
    case pcMemo:
      return T.Memo();
    case pcCheckNum:
      return T.CheckNum();
    case pcReference:
      return T.Reference2();
    case pcUniqueID:
      return T.Reference();
    case pcCurrency:
      return T.Currency();
    case pcBankID:
      return T.BankID();
    case pcAccountType:
      return T.AccountRawType();
    case pcAccountNo:
      return T.AccountID();
    case pcDebitCredit:
      return T.TransType();
    case pcBalance:
      return amount(T.Balance());
    default:
      return {};
  }
}

rtl::TStringList TParsedTransactionView::Row(const TParsedTransaction& T, bool output) {
  rtl::TStringList row;
  Row(T, output, row);
  return row;
}

void TParsedTransactionView::Row(const TParsedTransaction& T, bool output, rtl::TStringList& existingRow) {
  // Sets Current as a side effect, so later ColumnValue calls keep these formats.
  SetFormats(output);
  existingRow.Clear();
  // ColumnCount() calls Header(), so the first Row also assigns the column ids before ColumnValue
  // looks them up.
  for (int N = 0; N < ColumnCount(); ++N) existingRow.Add(ColumnValue(T, N));
}

rtl::TStringList TParsedTransactionView::MintHeader() {
  return {u"Date",     u"Description",  u"Original Description", u"Amount", u"Transaction Type",
          u"Category", u"Account Name", u"Labels",               u"Notes"};
}

rtl::TStringList TParsedTransactionView::MintRow(const TParsedTransaction& T) {
  // The description falls back from mapped payee to memo to mapped category, each trimmed, and the
  // same text fills both Description and Original Description.
  std::u16string payee = rtl::Trim(T.MappedPayee());
  if (payee.empty()) payee = rtl::Trim(T.Memo());
  if (payee.empty()) payee = rtl::Trim(T.MappedCategory());
  const double amount = T.OutputAmount();
  rtl::TStringList row;
  row.Add(rtl::FormatDateTime(u"m\"/\"dd\"/\"yyyy", T.Date()));
  row.Add(MintCleanup(payee));
  row.Add(MintCleanup(payee));
  // The amount is written without its sign, and the sign moves into the type column: positive
  // gives "credit", while zero or negative gives "debit". For example, -12.5 is formatted as 12.5
  // with "debit".
  row.Add(rtl::FormatFloat(Formats().Output.Amount, std::fabs(amount)));
  row.Add(amount > 0 ? u"credit" : u"debit");
  row.Add(MintCleanup(rtl::Trim(T.MappedCategory())));
  row.Add(MintCleanup(T.AccountName()));
  row.Add(MintCleanup(T.RawClass()));
  row.Add(MintCleanup(T.Notes()));
  return row;
}

std::u16string TParsedTransactionView::MintCleanup(const std::u16string& s) {
  static const std::pair<std::u16string_view, std::u16string_view> Letters[] = {
      {u"á", u"a"}, {u"â", u"a"}, {u"é", u"e"}, {u"í", u"i"}, {u"ó", u"o"}, {u"ú", u"u"}, {u"ü", u"u"},
      {u"ñ", u"n"}, {u"Á", u"A"}, {u"Â", u"A"}, {u"É", u"E"}, {u"Í", u"I"}, {u"Ó", u"O"}, {u"Ú", u"U"},
      {u"Ý", u"Y"}, {u"Ñ", u"N"},
  };
  // The euro sign becomes "E" first, in any case. Then each listed accented letter is replaced by
  // its plain letter, and letters not in the table, such as "à", pass through.
  std::u16string out = rtl::StringReplace(s, u"€", u"E", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  for (const auto& [from, to] : Letters) out = rtl::ReplaceAll(out, from, to);
  return out;
}

rtl::TStringList TParsedTransactionView::POSHHeader() { return {u"tran_date", u"tran_amount", u"description"}; }

rtl::TStringList TParsedTransactionView::POSHRow(const TParsedTransaction& T) {
  rtl::TStringList row;
  // Uses a fixed day-first date and a fixed signed amount pattern, ignoring the output formats.
  row.Add(rtl::FormatDateTime(u"dd\"/\"mm\"/\"yyyy", T.Date()));
  row.Add(rtl::FormatFloat(u"0.00;-0.00", T.OutputAmount()));
  row.Add(T.Notes());
  return row;
}

rtl::TStringList TParsedTransactionView::QBHeader() { return {u"Date", u"Description", u"Amount"}; }

rtl::TStringList TParsedTransactionView::QBRow(const TParsedTransaction& T) {
  rtl::TStringList row;
  // Uses a fixed month-first date, while the amount follows the output amount format and keeps its
  // sign.
  row.Add(rtl::FormatDateTime(u"MM\"/\"DD\"/\"YYYY", T.Date()));
  row.Add(T.Notes());
  row.Add(rtl::FormatFloat(Formats().Output.Amount, T.OutputAmount()));
  return row;
}

rtl::TStringList TParsedTransactionView::XeroHeader() {
  return {u"Date", u"Amount", u"Payee", u"Description", u"Reference", u"Check Number"};
}

rtl::TStringList TParsedTransactionView::XeroRow(const TParsedTransaction& T) {
  rtl::TStringList row;
  // Date and amount follow the output formats the user set, unlike the fixed date patterns of the
  // other layouts.
  row.Add(rtl::FormatDateTime(Formats().Output.Date, T.Date()));
  row.Add(rtl::FormatFloat(Formats().Output.Amount, T.OutputAmount()));
  row.Add(T.MappedPayee());
  row.Add(T.Memo());
  row.Add(T.Reference2());
  row.Add(T.CheckNum());
  return row;
}
