#pragma once
// The statement recogniser's driver and the state it shares with the rest of the
// recogniser for one statement: the issuer (BankCode), the kind of statement
// (StatementType) and the positions of the two PDF engines in the window's engine list.

#include <string>

#include "rtl/StringList.h"

// Issuer of the statement being read: 0 unknown, else 1 to 34 (28 is never given).
// The layout rules of single issuers test it by number.
int BankCode();
void SetBankCode(int value);

// Kind of the statement being read.
enum : int {
  stUnknown = 0,
  stBankAccount = 1,
  stCreditCard = 2,
};
int StatementType();
void SetStatementType(int value);

// Engine positions in the engine list, recorded when the list is filled. The line-text
// source's index is never the position of an entry, so it is never chosen.
int RadevLibraryIndex();
int PDFiumLibraryIndex();
inline constexpr int TextOnlyLibraryIndex = -2;
// Back to the values before the list was filled (-1 and -3); for tests.
void ResetPDFLibraryIndexes();

class TPDFStatementParser {
 public:
  // Fills the window's engine list: "Radev" (the built-in engine), then "PDFium", and
  // records their positions.
  static void FillPDFLibraries(rtl::TStringList& list);

  // The issuer named by text s (a file name or a piece of page text), given the issuer
  // known so far; `currentOption` when s names none. A known issuer changes only to a
  // card programme or a sister bank of the same issuer (1 -> 15, 2 -> 3, 26 -> 30).
  static int DetermineBank(const std::u16string& s, int currentOption);
  // The kind of statement that text s shows: stCreditCard or stBankAccount while the
  // kind is unknown (currentType 0); stUnknown otherwise, also once a kind is known.
  static int DetermineType(const std::u16string& s, int currentType);
};
