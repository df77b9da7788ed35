#pragma once
// The recogniser's keyword lists: header words of every column kind, section titles and
// the words of lines that close a table, in the languages statements are printed in.
// Each list is one text of comma-separated items in double quotes, the form that
// TMatchHelper::Match takes; items stand in their order, repeated ones as often as they
// are repeated, and variant or damaged spellings (accents lost in extraction) stand
// beside the correct ones on purpose.

#include <string>

// Header words of a date column.
extern const std::u16string DateMatches;
// Words above or before another word of a two-line date header.
extern const std::u16string DatePartMatches;
// Beginnings of a date header (starts-with tests).
extern const std::u16string DateShortMatches;
// Date header words (contains tests).
extern const std::u16string DateStrictMatches;
// Header words of a signed amount column.
extern const std::u16string AmountMatches;
// Header words of a money-out column.
extern const std::u16string DebitMatches;
// Header words of a money-in column.
extern const std::u16string CreditMatches;
// Header words of a description column; ends with MemoSureMatches.
extern const std::u16string MemoMatches;
// Description header words that make a text a sure header start.
extern const std::u16string MemoSureMatches;
// Header words of a column holding the date and the description together.
extern const std::u16string MemoShortMatches;
// Header words of a transaction-type column.
extern const std::u16string TypeMatches;
// Header words of a check-number column.
extern const std::u16string CheckMatches;
// Header words of a running-balance column.
extern const std::u16string BalanceMatches;
// Header words of reference, account and identifier columns.
extern const std::u16string ReferenceMatches;
// Account column words.
extern const std::u16string AccountMatches;
// Header words of a currency column.
extern const std::u16string CurrencyMatches;
// First words of two-word headers.
extern const std::u16string InstrumentMatches;
// Texts that look like header words but are none.
extern const std::u16string NotHeaderMatches;
// Total lines.
extern const std::u16string TotalMatches;
// Titles of summary, daily-balance and information sections.
extern const std::u16string SummaryMatches;
// Titles of transaction sections.
extern const std::u16string ActivityMatches;
// Titles of check sections.
extern const std::u16string ChecksSectionMatches;
// Titles of deposit and credit sections.
extern const std::u16string DepositsSectionMatches;
// Titles of withdrawal, purchase and debit sections.
extern const std::u16string WithdrawalsSectionMatches;
// Texts that interrupt a table.
extern const std::u16string NoiseMatches;
// Opening-balance, closing-balance and total lines.
extern const std::u16string ClosingMatches;

// Joined lists: the lists named beside each, in that order.
// Every word that may stand in a table header: DateMatches, DebitMatches, CreditMatches,
// AmountMatches, CheckMatches, MemoMatches, TypeMatches, BalanceMatches, ReferenceMatches,
// AccountMatches, CurrencyMatches, InstrumentMatches.
extern const std::u16string HeaderWordMatches;
// Words enough to take a text for the start of a header: DateMatches, DatePartMatches,
// AmountMatches, DebitMatches, CreditMatches, MemoSureMatches, TypeMatches.
extern const std::u16string SureHeaderMatches;
// Section titles and other texts before which a header or a table ends: TotalMatches,
// SummaryMatches, ActivityMatches, "TRANSFERS", ChecksSectionMatches, DepositsSectionMatches,
// WithdrawalsSectionMatches, NoiseMatches.
extern const std::u16string SectionTitleMatches;
// Check and deposit section titles: ChecksSectionMatches, DepositsSectionMatches.
extern const std::u16string ChecksDepositsSectionMatches;
// Header words of date, amount, reference and balance columns: DateMatches, DebitMatches,
// CreditMatches, AmountMatches, ReferenceMatches, BalanceMatches.
extern const std::u16string ColumnWordMatches;
// Header words of date, amount and type columns: DateStrictMatches, AmountMatches, TypeMatches,
// DebitMatches, CreditMatches.
extern const std::u16string DateAmountWordMatches;
// Header words of money-out and money-in columns: DebitMatches, CreditMatches.
extern const std::u16string DebitCreditMatches;
// Words of the columns that hold descriptive text: MemoMatches, CheckMatches, TypeMatches.
extern const std::u16string MemoColumnMatches;
// Words of the columns that hold money amounts: DebitMatches, CreditMatches, AmountMatches,
// BalanceMatches.
extern const std::u16string AmountColumnMatches;
// Balance and total lines: ClosingMatches, TotalMatches.
extern const std::u16string ClosingTotalMatches;
// Balance, total and noise lines: ClosingMatches, TotalMatches, NoiseMatches.
extern const std::u16string ClosingNoiseMatches;
// Texts before which a table ends: SectionTitleMatches, ClosingMatches, TotalMatches.
extern const std::u16string TableEndMatches;
// Header words of amount and balance columns: AmountMatches, BalanceMatches.
extern const std::u16string AmountBalanceMatches;
