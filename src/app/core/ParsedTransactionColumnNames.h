#pragma once
// The captions of the transaction columns, the column ids that the view assigns when it
// builds its column list, and the width and alignment that belong to a caption.

#include <array>
#include <string>
#include <string_view>

// Every caption a transaction column can carry, in the order of ParsedColumnCaptions.
enum TParsedColumn : int {
  pcRowNo,
  pcAccountType,
  pcAccountName,
  pcAccountNo,
  pcParentAccountName,
  pcParentAccountNo,
  pcDate,
  pcSettleDate,
  pcTradeDate,
  pcSellType,
  pcBuyType,
  pcInitiated,
  pcPayee,
  pcNameType,
  pcMemo,
  pcDescription,
  pcOriginalDescription,
  pcEntryNo,
  pcIsAdjustment,
  pcBillable,
  pcIn,
  pcOut,
  pcDebit,
  pcCredit,
  pcAmount,
  pcWithdrawal,
  pcDeposit,
  pcNotes,
  pcBalance,
  pcCurrency,
  pcCheckNum,
  pcUniqueID,
  pcReference,
  pcDebitCredit,
  pcBankID,
  pcBranchID,
  pcFileName,
  pcCleared,
  pcAddress,
  pcAddress2,
  pcCategory,
  pcTags,
  pcClass,
  pcParentClass,
  pcTransType,
  pcReimburse,
  pcInvestmentAction,
  pcSecurityName,
  pcPrice,
  pcQuantity,
  pcCommission,
  pcTransferred,
  pcFIOrg,
  pcFIID,
  pcIntuBID,
  pcInvItem,
  pcTicker,
  pcSecurityID,
  pcRate,
  pcSplit1,  // pcSplit1 + i for "Split i+1"
  pcSplitCategory1 = pcSplit1 + 8,
  pcColumnCaptionCount = pcSplitCategory1 + 8,
};

extern const std::array<std::u16string_view, pcColumnCaptionCount> ParsedColumnCaptions;

inline std::u16string_view ColumnCaption(TParsedColumn c) { return ParsedColumnCaptions[c]; }
// The caption's entry, or pcColumnCaptionCount for a text that is no caption.
TParsedColumn FindParsedColumn(std::u16string_view caption);

// Column ids: the caption's position in the view's column list, or NoColumnId while it
// has none. Only the captions of the column list ever get a position.
inline constexpr unsigned char NoColumnId = 255;
unsigned char ColumnId(TParsedColumn c);
void SetColumnId(TParsedColumn c, unsigned char id);
// The caption whose id is N, or pcColumnCaptionCount when none has it.
TParsedColumn ColumnById(int N);

struct TParsedColumnAttributes {
  bool RightAligned = false;
  int Width = 0;  // units; the grid multiplies them by 13
};

TParsedColumnAttributes ParsedColumnAttributes(int width, bool rightAligned);
// Fills the record for a known caption and leaves it unchanged for any other text.
void GetParsedColumnAttributes(std::u16string_view caption, TParsedColumnAttributes& record);
