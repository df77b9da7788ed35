/*
 * Holds the caption table indexed by TParsedColumn, a process-wide table of column ids, and width
 * and alignment rules per caption. Ids start as NoColumnId and are filled in by SetColumnId.
 * ColumnId and ColumnById read that table in both directions, and the attribute lookup copies the
 * first matching row into the caller's record.
 */
#include "app/core/ParsedTransactionColumnNames.h"

#include <initializer_list>

// The order must match the TParsedColumn enumerators exactly, because lookups index this array by
// enumerator; for example pcDate is 6, and entry 6 is "Date".
const std::array<std::u16string_view, pcColumnCaptionCount> ParsedColumnCaptions = {
    u"Row #",
    u"Account Type",
    u"Account Name",
    u"Account #",
    u"Parent Acc. Name",
    u"Parent Acc. #",
    u"Date",
    u"Settle Date",
    u"Trade Date",
    u"Sell Type",
    u"Buy Type",
    u"Initiated",
    u"Name (Payee/r)",
    u"Name Type",
    u"Memo",
    u"Description",
    u"Original Description",
    u"Entry No.",
    u"Is adjustment?",
    u"Billable?",
    u"In",
    u"Out",
    u"Debit",
    u"Credit",
    u"Amount",
    u"Withdrawal",
    u"Deposit",
    u"Notes",
    u"Balance",
    u"Currency",
    u"Doc/Check #",
    u"Unique Trans. ID",
    u"Reference",
    u"DEBIT/CREDIT",
    u"Bank ID",
    u"Branch ID",
    u"FileName",
    u"Cleared",
    u"Address",
    u"Address2",
    u"Category",
    u"Tags",
    u"Class",
    u"Parent Class",
    u"TransType",
    u"Reimburse",
    u"Investment Action",
    u"Security Name",
    u"Price",
    u"Quantity of Shares",
    u"Commission",
    u"Transferred",
    u"FI_ORG",
    u"FI_ID",
    u"Intu_BID",
    u"Inv.Item",
    u"Ticker",
    u"Security ID",
    u"Rate",
    u"Split 1",
    u"Split 2",
    u"Split 3",
    u"Split 4",
    u"Split 5",
    u"Split 6",
    u"Split 7",
    u"Split 8",
    u"Split Category 1",
    u"Split Category 2",
    u"Split Category 3",
    u"Split Category 4",
    u"Split Category 5",
    u"Split Category 6",
    u"Split Category 7",
    u"Split Category 8",
};

namespace {

// A function-local static, so the table exists before the first SetColumnId whatever the static
// initialisation order; every entry starts as NoColumnId.
std::array<unsigned char, pcColumnCaptionCount>& Ids() {
  static std::array<unsigned char, pcColumnCaptionCount> ids = [] {
    std::array<unsigned char, pcColumnCaptionCount> a{};
    a.fill(NoColumnId);
    return a;
  }();
  return ids;
}

// All captions listed in one row share its width, in grid units, and its alignment.
struct TAttributeRow {
  std::initializer_list<TParsedColumn> captions;
  int width;
  bool right;
};

// Searched in this order; the first caption that matches decides.
const TAttributeRow AttributeRows[] = {
    {{pcRowNo}, 5, true},
    {{pcDate}, 7, false},
    {{pcAmount, pcDebit, pcCredit}, 7, true},
    {{pcPayee, pcNameType}, 11, false},
    {{pcMemo, pcNotes, pcDescription}, 12, false},
    {{pcCheckNum}, 4, false},
    {{pcBalance}, 8, true},
    {{pcUniqueID}, 8, false},
    {{pcAddress, pcAddress2}, 10, false},
    {{pcCategory}, 6, false},
    {{pcCleared, pcReimburse, pcInvestmentAction, pcSecurityID, pcSecurityName, pcTicker}, 4, false},
    {{pcPrice, pcRate}, 6, true},
    {{pcQuantity, pcCommission}, 10, true},
    {{pcInitiated, pcSettleDate, pcTradeDate}, 6, false},
    {{pcCurrency}, 7, false},
    {{pcBankID}, 6, false},
    {{pcDebitCredit}, 5, false},
    {{pcAccountName, pcAccountType, pcAccountNo}, 12, false},
    {{static_cast<TParsedColumn>(pcSplit1), static_cast<TParsedColumn>(pcSplit1 + 1),
      static_cast<TParsedColumn>(pcSplit1 + 2), static_cast<TParsedColumn>(pcSplit1 + 3),
      static_cast<TParsedColumn>(pcSplit1 + 4), static_cast<TParsedColumn>(pcSplit1 + 5),
      static_cast<TParsedColumn>(pcSplit1 + 6), static_cast<TParsedColumn>(pcSplit1 + 7)},
     10,
     true},
};

}  // namespace

// A linear scan with exact, case-sensitive comparison.
TParsedColumn FindParsedColumn(std::u16string_view caption) {
  for (int i = 0; i < pcColumnCaptionCount; ++i)
    if (ParsedColumnCaptions[static_cast<std::size_t>(i)] == caption) return static_cast<TParsedColumn>(i);
  return pcColumnCaptionCount;
}

unsigned char ColumnId(TParsedColumn c) {
  // Values outside the table, including the pcColumnCaptionCount sentinel, read as NoColumnId
  // instead of indexing past the array.
  return c >= 0 && c < pcColumnCaptionCount ? Ids()[static_cast<std::size_t>(c)] : NoColumnId;
}

// at() throws std::out_of_range for a c outside the table rather than writing past it.
void SetColumnId(TParsedColumn c, unsigned char id) { Ids().at(static_cast<std::size_t>(c)) = id; }

TParsedColumn ColumnById(int N) {
  // Asking for NoColumnId or above finds nothing, so unassigned captions never match. If two
  // captions share an id, the lowest enumerator wins.
  if (N < 0 || N >= NoColumnId) return pcColumnCaptionCount;
  for (int i = 0; i < pcColumnCaptionCount; ++i)
    if (Ids()[static_cast<std::size_t>(i)] == N) return static_cast<TParsedColumn>(i);
  return pcColumnCaptionCount;
}

TParsedColumnAttributes ParsedColumnAttributes(int width, bool rightAligned) {
  return TParsedColumnAttributes{rightAligned, width};
}

// Compares caption text against each row in order. For example, "Debit" matches the third row and
// gives width 7, right-aligned. Text in no row, such as "Tags", leaves the record unchanged.
void GetParsedColumnAttributes(std::u16string_view caption, TParsedColumnAttributes& record) {
  for (const TAttributeRow& row : AttributeRows)
    for (TParsedColumn c : row.captions)
      if (ColumnCaption(c) == caption) {
        record = ParsedColumnAttributes(row.width, row.right);
        return;
      }
}
