#pragma once
// OFX: the reader of OFX 1.x (SGML), OFX 2.x (XML), OFC, QFX, QBO and ASO statements,
// and the writer of OFX 1.02 SGML files for the finance programs we target. Class
// methods only; the writer's options are class-level settings set before a run.

#include <string>
#include <vector>

#include "rtl/StringList.h"
#include "transactions/ParsedTransaction.h"

// Where each target was added to the caller's choice list; -2 until the list is
// filled (Regular: 0), so before that no target-specific rule applies.
struct TOFXTargetPositions {
  int Regular = 0, QBOnline = -2, YNAB = -2, iBank = -2, Ariett = -2, MSMoney99 = -2,
      GoDaddyOutright = -2, PeachTree = -2, DominioContabil = -2, Xero = -2,
      SimplyAccounting = -2;
};
struct TQFXVersionPositions {
  int Quicken2018 = -2, Quicken2017 = -2, Quicken2016 = -2, Quicken2015 = -2, YNAB = -2,
      AsRegularQFX = -2;
};

class TOFXParser {
 public:
  // ------------------------------------------------------------------ writer settings
  static void SetDefaultCurrency(const std::u16string& value);
  static std::u16string GetDefaultCurrency();
  static void SetDefaultBankID(const std::u16string& value);  // empty restores the default
  static std::u16string GetDefaultBankID();
  static void SetDefaultAccountID(const std::u16string& value);  // empty restores the default
  static std::u16string GetDefaultAccountID();
  static void SetDefaultAccountType(const std::u16string& value);
  static std::u16string GetDefaultAccountType();
  static void SetBranchID(const std::u16string& value);
  // Once set, a non-zero balance replaces every account's own balance.
  static void SetBalance(double value);
  // "Western", "Western (ANSI)", "UTF8", "Unicode", "Polish", "Hebrew", "Japanese".
  static void SetEncoding(const std::u16string& value);
  static std::u16string GetEncoding();
  static void SetOFXVersion(int value);  // index of the selected target
  static void SetQFXVersion(int value);
  static void SetLimitMemo(bool value, int limit);
  static void SetAddDescriptionToPayee(bool value);
  static void SetCloseAllTags(bool value);
  static void SetGenerateUniqueReference(bool value);
  static void SetDeterministicReference(bool value);
  static void SetNonNumericChecks(bool value);
  static void SetKeepAsInSource(bool value);
  static void SetForceCurrency(bool Force, const std::u16string& Currency);
  static void MakeSplitTransactionsSeparate(bool value);
  // Every setting back to its initial value (tests).
  static void ResetWriterSettings();

  // ------------------------------------------------------------------ choice lists
  static void FillOFXVersions(rtl::TStringList& list);
  static void FillQFXVersions(rtl::TStringList& list);
  static void FillOFXEncoding(rtl::TStringList& list);
  static void FillCurrencies(rtl::TStringList& list);
  static const TOFXTargetPositions& OFXTargets();
  static const TQFXVersionPositions& QFXVersions();
  static void ResetTargetPositions();  // as before any list was filled (tests)

  // ------------------------------------------------------------------ writer
  // Call order: AddOFXHeader; per message set AddAccountTypeHeader, then per account
  // AddAccountHeader, AddTransaction..., AddAccountFooter; AddAccountTypeFooter
  // (OFXSecurities after investment accounts); AddOFXFooter. The writer remembers the
  // message set it opened, so a set is always closed by its own tag and an account
  // of another kind gets its own set.
  static void AddOFXHeader(rtl::TStringList& OFXLines, const std::u16string& INTUBID);
  static void AddAccountTypeHeader(rtl::TStringList& OFXLines, const TParsedAccount* A);
  static void AddAccountHeader(rtl::TStringList& OFXLines, const TParsedAccount* A);
  static void AddTransaction(rtl::TStringList& OFXLines, TParsedTransaction* T);
  static void AddAccountFooter(rtl::TStringList& OFXLines, const TParsedAccount* A);
  static void AddAccountTypeFooter(rtl::TStringList& OFXLines, const TParsedAccount* A);
  static void OFXSecurities(rtl::TStringList& OFXLines, const rtl::TStringList& LSecurities);
  static void AddOFXFooter(rtl::TStringList& OFXLines);

  // Whether a transaction gives the file anything: money in or out, or a split whose
  // parts carry money while its own total is 0 (the parts are written separately).
  static bool HasMoneyToWrite(const TParsedTransaction* T);
  // The statements of these transactions (in their order; those without money to
  // write are left out), one statement per account, in message sets
  // ordered as OFX requires: bank accounts, credit cards, investment accounts, then
  // the security list when investment accounts were written.
  static void AddStatements(rtl::TStringList& OFXLines,
                            const std::vector<TParsedTransaction*>& transactions,
                            const rtl::TStringList* LSecurities = nullptr);

  // The bytes of the finished lines in the encoding the settings name (what the header
  // declares); every line ends with a line feed.
  static std::string EncodeOFXLines(const rtl::TStringList& OFXLines);
  // The code page an encoding name writes (rtl::cpUtf8 for "UTF8" and "Unicode").
  static int OFXCodePage(const std::u16string& encodingName);

  static void AddOFXTag(rtl::TStringList& OFXLines, const std::u16string& OFXTag,
                        const std::u16string& value, bool CloseThisTag = false);
  static void TransactionItemToOFX(rtl::TStringList& OFXLines, const std::u16string& OFXType,
                                   const std::u16string& OFXValue);
  static std::u16string OFXDateToStr(TDate d, const std::u16string& ADateFormat = {});
  static std::u16string OFXDateToStrShort(TDate d);
  static std::u16string NormalizeASCII(const std::u16string& s);
  static std::u16string OFXAccountType(const std::u16string& RawAccountType);

  // ------------------------------------------------------------------ reader
  // Reads the lines of a statement file; accounts are created in ParsedAccounts() and
  // every transaction kept goes to ViewCallback once the whole file is read. Returns
  // the number of transactions created. Problems met on the way (no start marker, a
  // text that ends inside a tag or a transaction) are written to the log.
  static int ParseStrings(const rtl::TStringList& list, const std::u16string& filename,
                          const TLoadCallback& LoadCallback,
                          const TImportItemCallback& ViewCallback);
  // Reads the file (by byte-order mark, else UTF-8, else Windows-1252); 0 when it
  // cannot be read.
  static int ParseFile(const std::u16string& filename, const TLoadCallback& LoadCallback,
                       const TImportItemCallback& ViewCallback);
  static TDate OFXStrToDate(const std::u16string& s);
  static std::u16string GetInvestmentAction(const std::u16string& RawAction);
};

// "&", "<" and ">" as entities.
std::u16string EscapeOFXString(const std::u16string& s);
// The entities OFX writers use ("&amp;", "&lt;", "&gt;", any case) back to characters.
std::u16string ConvertSpecialCharacters(const std::u16string& s);
// 1, 2, 3 ... for the life of the program.
int RowCounter();
