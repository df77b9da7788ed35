#pragma once
// Clean-up of statement texts before they are stored or shown: payees cut out of
// memo texts, check numbers, and the swapping of transaction fields.

#include <string>

class TParsedTransaction;

// Bullets (U+00B7, U+2022) become "-", the left single quote (U+2018) "'".
std::u16string CleanupText(const std::u16string& s);
// Every run of blanks becomes one blank.
std::u16string CollapseBlanks(std::u16string s);
// Removes digits, "-", "/", ",", "." and blanks.
std::u16string CleanText(const std::u16string& s);
// Drops lead phrases ("BILL PAYMENT TO" ...) and a date at either end.
std::u16string CleanupMemoForPayee(const std::u16string& s);
// A payee name from a raw description ("POS PURCHASE 1234 AT WALMART #55" -> WALMART).
std::u16string CleanupPayee(const std::u16string& s);
std::u16string CleanUpCheck(const std::u16string& s);
// The check number a memo names ("Check No. 1234" -> 1234), or empty.
std::u16string ExtractCheckFromMemo(const std::u16string& memo);
// Each code picks the field's new value from the values before the call: 1 the check
// number, 2 the memo, 3 the payee, 4 the category, 5 empty; others leave it alone.
void RemapTransaction(TParsedTransaction* T, unsigned char PayeeAs, unsigned char MemoAs,
                      unsigned char CheckAs, unsigned char CategoryAs);
