#pragma once
// The data model every reader, the statement recogniser, the writer and the window
// exchange: transactions, the accounts they belong to, the program-wide account and
// security lists, QIF categories and the reader callbacks.
//
// Ownership: every object has exactly one owner.
// - A transaction is owned by whoever holds its unique_ptr: the window's list
//   (TParsedTransactionList), a reader until it hands the transaction over, or an
//   account that adopted it (AdoptTransaction: split parts and memorized
//   transactions that nobody takes). An account's Transactions list and a
//   transaction's Split list only refer.
// - Accounts are owned by the program-wide list ParsedAccounts().
// Freeing never leaves a dangling reference: a transaction leaves its account's list
// and its split parent when it is freed, and an account that is freed first detaches
// the transactions it does not own (their Account becomes null) and frees only those
// it adopted. So the window's list and the account list may be released in either
// order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/StringList.h"
#include "transactions/PackedTexts.h"

using TDate = rtl::TDateTime;

class TParsedAccount;
class TParsedTransaction;
class TParsedCategory;

// Account type codes (TParsedAccount::AccountType).
inline constexpr unsigned char atUnknown = 0;
inline constexpr unsigned char atChequing = 1;
inline constexpr unsigned char atCreditCard = 2;
inline constexpr unsigned char atCash = 3;
inline constexpr unsigned char atInvestment = 4;
inline constexpr unsigned char atAsset = 5;
inline constexpr unsigned char atLiability = 6;
inline constexpr unsigned char atCreditLine = 7;
inline constexpr unsigned char atSaving = 8;

// An owning list of transactions (the window's list, a recogniser's result).
using TParsedTransactionList = std::vector<std::unique_ptr<TParsedTransaction>>;

// Reader callbacks; an empty std::function stands for "none given". A transaction
// handed to an item callback belongs to the callback from then on.
using TLoadCallback = std::function<bool(int loadmode, int progress)>;
using TImportItemCallback = std::function<void(std::unique_ptr<TParsedTransaction> T)>;
using TImportCategoryItemCallback = std::function<void(std::unique_ptr<TParsedCategory> C)>;
using TImportMemorizedItemCallback = std::function<void(std::unique_ptr<TParsedTransaction> C)>;
using TImportResetCallback = std::function<void()>;
using TNotifyEvent = std::function<void(TParsedAccount* Sender)>;

class TParsedTransaction : public rtl::TObject {
 public:
  TParsedTransaction();
  explicit TParsedTransaction(TParsedAccount* anAccount);
  TParsedTransaction(const std::u16string& anAccountLabel, const std::u16string& AFileName);
  ~TParsedTransaction() override;
  TParsedTransaction(const TParsedTransaction&) = delete;
  TParsedTransaction& operator=(const TParsedTransaction&) = delete;

  // Finds the account with this label (or creates one) and moves the transaction to it.
  TParsedAccount* AssignAccount(const std::u16string& anAccountLabel,
                                const std::u16string& AFileName);
  TParsedAccount* SwitchAccount(TParsedAccount* A);

  // Split parts (the list refers; the parts are owned elsewhere).
  int AddSplitTransaction(TParsedTransaction* T);  // marks parent and part
  void AppendSplitPart(TParsedTransaction* T);     // appends only
  void ClearSplit();
  const std::vector<TParsedTransaction*>& Split() const { return FSplit; }
  double GetSplitAmounts(int part) const;
  std::u16string GetSplitCategory(int part) const;

  bool HasCategory() const { return FHasCategory; }
  bool HasMemo() const { return FHasMemo; }
  bool HasAmount() const { return FHasAmount; }
  bool HasCategoryOrMemo() const { return FHasCategory || FHasMemo; }
  bool isTouched() const { return FTouched; }
  void SetTouched() { FTouched = true; }
  void SetNotTouched() { FTouched = false; }

  void EnhanceMemo();
  int NeedReverse() const;
  void RegisterSecurityByName();
  void PopulateSecurityByName();
  void PopulateSecurityById();

  // Plain stored values.
  int Row() const { return FRow; }
  void SetRow(int v) { FRow = v; FTouched = true; }
  int Id() const { return FId; }
  void SetId(int v) { FId = v; FTouched = true; }
  std::u16string RawDate() const { return Text(txRawDate); }
  void SetRawDate(const std::u16string& v) { PutText(txRawDate, v); FTouched = true; }
  TDate Date() const { return FDate; }
  void SetDate(TDate value);
  TDate SettleDate() const { return FSettleDate; }
  void SetSettleDate(TDate v) { FSettleDate = v; FTouched = true; }
  TDate TradeDate() const { return FTradeDate; }
  void SetTradeDate(TDate v) { FTradeDate = v; FTouched = true; }
  TDate InitiatedDate() const { return FInitiatedDate; }
  void SetInitiatedDate(TDate v) { FInitiatedDate = v; FTouched = true; }
  int TransactionType() const { return FTransactionType; }
  void SetTransactionType(int v) { FTransactionType = v; FTouched = true; }
  double AmountIn() const { return FAmountIn; }
  void SetAmountIn(double v) { FAmountIn = v; FHasAmount = true; FTouched = true; }
  double AmountOut() const { return FAmountOut; }
  void SetAmountOut(double v) { FAmountOut = v; FHasAmount = true; FTouched = true; }
  double Amount() const { return FAmountIn - FAmountOut; }
  void SetAmount(double x);
  int Category() const { return FCategory; }
  void SetCategory(int v) { FCategory = v; FTouched = true; }
  double Rate() const { return FRate; }
  void SetRate(double v) { FRate = v; FTouched = true; }
  std::u16string RawClass() const { return Text(txRawClass); }
  void SetRawClass(const std::u16string& v) { PutText(txRawClass, v); FTouched = true; }
  std::u16string ParentClass() const { return Text(txParentClass); }
  void SetParentClass(const std::u16string& v) { PutText(txParentClass, v); FTouched = true; }
  std::u16string IIFType() const { return Text(txIIFType); }
  void SetIIFType(const std::u16string& v) { PutText(txIIFType, v); FTouched = true; }
  std::u16string RawJustCategory() const { return Text(txRawJustCategory); }
  std::u16string RawCategory() const;  // category + " /" + trimmed tag, always joined
  void SetRawCategory(const std::u16string& v);
  std::u16string RawTag() const { return Text(txRawTag); }
  void SetRawTag(const std::u16string& v);
  std::u16string RawMemo() const { return Text(txRawMemo); }
  void SetRawMemo(const std::u16string& v);
  std::u16string Memo() const { return Text(txMemo); }
  void SetMemo(const std::u16string& v);
  std::u16string Payee() const { return Text(txPayee); }
  void SetPayee(const std::u16string& v);
  std::u16string RawName() const { return Text(txRawName); }
  void SetRawName(const std::u16string& v);
  std::u16string NameType() const { return Text(txNameType); }
  void SetNameType(const std::u16string& v);
  std::u16string Reference() const { return Text(txReference); }
  void SetReference(const std::u16string& v);
  std::u16string Reference2() const { return Text(txReference2); }
  void SetReference2(const std::u16string& v);
  std::u16string CheckNum() const { return Text(txCheckNum); }
  void SetCheckNum(const std::u16string& v);
  std::u16string TransType() const { return Text(txTransType); }
  void SetTransType(const std::u16string& v) { PutText(txTransType, v); FTouched = true; }
  int AlreadyAdded() const { return FAlreadyAdded; }
  void SetAlreadyAdded(int v) { FAlreadyAdded = v; FTouched = true; }
  double Balance() const { return FBalance; }
  void SetBalance(double v) { FBalance = v; }
  std::u16string Address() const { return Text(txAddress); }
  void SetAddress(const std::u16string& v);
  std::u16string Address2() const { return Text(txAddress2); }
  void SetAddress2(const std::u16string& v);
  std::u16string Cleared() const { return Text(txCleared); }
  void SetCleared(const std::u16string& v) { PutText(txCleared, v); FTouched = true; }
  std::u16string Reimbursed() const { return Text(txReimbursed); }
  void SetReimbursed(const std::u16string& v) { PutText(txReimbursed, v); FTouched = true; }
  std::u16string InvestmentAction() const { return Text(txInvestmentAction); }
  void SetInvestmentAction(const std::u16string& v) { PutText(txInvestmentAction, v); FTouched = true; }
  std::u16string RawInvestmentAction() const { return Text(txRawInvestmentAction); }
  void SetRawInvestmentAction(const std::u16string& v) { PutText(txRawInvestmentAction, v); }
  std::u16string SecurityName() const { return Text(txSecurityName); }
  void SetSecurityName(const std::u16string& v) { PutText(txSecurityName, v); FTouched = true; }
  std::u16string SecurityID() const { return Text(txSecurityID); }
  void SetSecurityID(const std::u16string& v) { PutText(txSecurityID, v); FTouched = true; }
  std::u16string Ticker() const { return Text(txTicker); }
  void SetTicker(const std::u16string& v) { PutText(txTicker, v); FTouched = true; }
  std::u16string SecurityType() const { return Text(txSecurityType); }
  void SetSecurityType(const std::u16string& v) { PutText(txSecurityType, v); FTouched = true; }
  double Price() const;  // derived from amount and quantity when none is stored
  void SetPrice(double v) { FPrice = v; FTouched = true; }
  double Quantity() const { return FQuantity; }
  void SetQuantity(double v) { FQuantity = v; FTouched = true; }
  double Commission() const { return FCommission; }
  void SetCommission(double v) { FCommission = v; FTouched = true; }
  double AmountTransferred() const { return FAmountTransferred; }
  void SetAmountTransferred(double v) { FAmountTransferred = v; FTouched = true; }
  bool SplitPart() const { return FSplitPart; }
  void SetSplitPart(bool v) { FSplitPart = v; FTouched = true; }
  bool SplitParent() const { return FSplitParent; }
  void SetSplitParent(bool v) { FSplitParent = v; FTouched = true; }
  double SplitAmount() const;
  void SetSplitAmount(double v) { FSplitAmount = v; FTouched = true; }
  double OutputAmount() const { return FSplitPart ? SplitAmount() : Amount(); }
  double Fees() const { return FFees; }
  void SetFees(double v) { FFees = v; FTouched = true; }
  double Markup() const { return FMarkup; }
  void SetMarkup(double v) { FMarkup = v; FTouched = true; }
  std::u16string OptionSellType() const { return Text(txOptionSellType); }
  void SetOptionSellType(const std::u16string& v) { PutText(txOptionSellType, v); FTouched = true; }
  std::u16string OptionBuyType() const { return Text(txOptionBuyType); }
  void SetOptionBuyType(const std::u16string& v) { PutText(txOptionBuyType, v); FTouched = true; }
  bool IsAdjustment() const { return FIsAdjustment; }
  void SetIsAdjustment(bool v) { FIsAdjustment = v; FTouched = true; }
  std::u16string Entry() const { return Text(txEntry); }
  void SetEntry(const std::u16string& v) { PutText(txEntry, v); FTouched = true; }
  bool Billable() const { return FBillable; }
  void SetBillable(bool v) { FBillable = v; FTouched = true; }
  std::u16string MappedPayee() const { return Text(txMappedPayee); }
  void SetMappedPayee(const std::u16string& v);
  std::u16string InvItem() const { return Text(txInvItem); }
  void SetInvItem(const std::u16string& v) { PutText(txInvItem, v); FTouched = true; }
  std::u16string Currency() const;  // own, else the account's
  void SetCurrency(const std::u16string& v);
  std::u16string MappedCategory() const { return Text(txMappedCategory); }
  void SetMappedCategory(const std::u16string& v) { PutText(txMappedCategory, v); FTouched = true; }

  // Derived texts.
  std::u16string ClassTag() const;
  std::u16string Notes() const;
  std::u16string Description() const;
  std::u16string DescriptionOriginal() const { return Description(); }
  std::u16string NotesWithoutCategory() const;

  // Through the account (empty or 0 without one).
  TParsedAccount* Account() const { return FAccount; }
  std::u16string AccountID() const;
  std::u16string AccountName() const;
  std::u16string AccountRawType() const;
  std::u16string BankID() const;
  std::u16string BranchID() const;
  std::u16string FileName() const;
  std::u16string IntuBID() const;
  std::u16string FinancialOrganization() const;
  std::u16string FinancialOrganizationID() const;
  unsigned char AccountType() const;
  int AccountOrderId() const;
  double AccountBalance() const;
  std::u16string ParentAccountID() const;
  std::u16string ParentAccountName() const;
  std::u16string ParentAccountType() const;

 private:
  friend class TParsedAccount;
  // The text fields, as kept in FTexts.
  enum TTextField : uint8_t {
    txRawDate, txRawClass, txParentClass, txIIFType, txRawJustCategory, txRawTag, txRawMemo,
    txMemo, txPayee, txRawName, txNameType, txReference, txReference2, txCheckNum, txTransType,
    txAddress, txAddress2, txCleared, txReimbursed, txInvestmentAction, txRawInvestmentAction,
    txSecurityName, txSecurityID, txTicker, txSecurityType, txOptionSellType, txOptionBuyType,
    txEntry, txMappedPayee, txInvItem, txCurrency, txMappedCategory,
  };
  std::u16string Text(TTextField f) const { return std::u16string(FTexts.Get(f)); }
  std::u16string_view View(TTextField f) const { return FTexts.Get(f); }
  void PutText(TTextField f, std::u16string_view v) { FTexts.Set(f, v); }

  // Large files hold hundreds of thousands of these: wide members first, then the
  // narrow ones, so that no room goes to padding.
  TDate FDate = 0;
  TDate FSettleDate = 0;
  TDate FTradeDate = 0;
  TDate FInitiatedDate = 0;
  double FAmountIn = 0;
  double FAmountOut = 0;
  double FRate = 1.0;
  double FBalance = 0;
  double FPrice = 0, FQuantity = 0, FCommission = 0, FAmountTransferred = 0;
  double FSplitAmount = 0;
  double FFees = 0, FMarkup = 0;
  TParsedAccount* FAccount = nullptr;
  size_t FAccountSlot = 0;  // where FAccount's list holds this transaction
  std::vector<TParsedTransaction*> FSplit;
  TParsedTransaction* FSplitOf = nullptr;  // the parent whose Split list holds this one
  TPackedTexts FTexts;  // every text field (TTextField names them)
  int FRow = 0;
  int FId = 0;
  int FTransactionType = 0;
  int FCategory = 0;
  int FAlreadyAdded = 0;
  bool FTouched = false;
  bool FSplitPart = false;
  bool FSplitParent = false;
  bool FIsAdjustment = false;
  bool FBillable = false;
  bool FHasCategory = false, FHasMemo = false, FHasAmount = false;
};

class TParsedAccount : public rtl::TObject {
 public:
  // A new account with this file name, owned by ParsedAccounts().
  static TParsedAccount* Create(const std::u16string& AFileName);
  ~TParsedAccount() override;
  TParsedAccount(const TParsedAccount&) = delete;
  TParsedAccount& operator=(const TParsedAccount&) = delete;

  void AddTransaction(TParsedTransaction* T);
  void RemoveTransaction(TParsedTransaction* T);
  // Takes ownership of a transaction that no list took (a split part, a memorized
  // transaction without a receiver); it joins the account when not there yet.
  TParsedTransaction* AdoptTransaction(std::unique_ptr<TParsedTransaction> T);
  const std::vector<TParsedTransaction*>& Transactions() const;
  bool HasTransactions() const { return FTransactions.size() > FHoles; }
  void RefreshMinMaxDate();
  void UpdateMinMaxDateForTransaction(const TParsedTransaction* T);

  std::u16string AccountLabel() const;
  static std::u16string GetAccountLabel(const std::u16string& AName, const std::u16string& AId,
                                        const std::u16string& ARawType);
  std::u16string GetAccountID() const;
  static unsigned char GetAccountType(const std::u16string& s);
  static std::u16string GetAccountRawType(unsigned char a);
  std::u16string FinalAccountID() const;
  std::u16string FinalAccountName() const;
  std::u16string FinalAccountRawType() const;
  unsigned char FinalAccountType() const;
  void ApplyBalance(bool FromBeginning, bool Backwards);
  void PopulateSecurities();
  TParsedAccount* AssignParentAccount(const std::u16string& anAccountLabel,
                                      const std::u16string& AFileName);
  std::u16string QBJAccountName() const;
  void AddViewNotify(TNotifyEvent NotifyProc);

  TDate MinDate() const;
  TDate MaxDate() const;
  const std::u16string& AccountName() const { return FAccountName; }
  void SetAccountName(const std::u16string& v) { FAccountName = v; }
  const std::u16string& BankID() const { return FBankID; }
  void SetBankID(const std::u16string& v) { FBankID = v; }
  const std::u16string& BranchID() const { return FBranchID; }
  void SetBranchID(const std::u16string& v) { FBranchID = v; }
  const std::u16string& AccountID() const { return FAccountID; }
  void SetAccountID(const std::u16string& v) { FAccountID = v; }
  const std::u16string& SubAccountID() const { return FSubAccountID; }
  void SetSubAccountID(const std::u16string& v) { FSubAccountID = v; }
  const std::u16string& AccountRawType() const { return FAccountRawType; }
  void SetAccountRawType(const std::u16string& v) { FAccountRawType = v; }
  unsigned char AccountType() const { return FAccountType; }
  void SetAccountType(unsigned char v) { FAccountType = v; }
  const std::u16string& Currency() const { return FCurrency; }
  void SetCurrency(const std::u16string& v) { FCurrency = v; }
  const std::u16string& RawBalance() const { return FRawBalance; }
  void SetRawBalance(const std::u16string& v) { FRawBalance = v; }
  double Balance() const { return FBalance; }
  void SetBalance(double v) { FBalance = v; }
  const std::u16string& FileName() const { return FFileName; }
  void SetFileName(const std::u16string& v) { FFileName = v; }
  const std::u16string& IntuBID() const { return FIntuBID; }
  void SetIntuBID(const std::u16string& v) { FIntuBID = v; }
  const std::u16string& FinancialOrganization() const { return FFinancialOrganization; }
  void SetFinancialOrganization(const std::u16string& v) { FFinancialOrganization = v; }
  const std::u16string& FinancialOrganizationID() const { return FFinancialOrganizationID; }
  void SetFinancialOrganizationID(const std::u16string& v) { FFinancialOrganizationID = v; }
  const std::u16string& TargetAccountName() const { return FTargetAccountName; }
  void SetTargetAccountName(const std::u16string& v) { FTargetAccountName = v; }
  const std::u16string& TargetAccountID() const { return FTargetAccountID; }
  void SetTargetAccountID(const std::u16string& v) { FTargetAccountID = v; }
  const std::u16string& TargetAccountRawType() const { return FTargetAccountRawType; }
  void SetTargetAccountRawType(const std::u16string& v) { FTargetAccountRawType = v; }
  const std::u16string& ListID() const { return FListID; }
  int OrderID() const { return FOrderID; }
  void SetOrderID(int v) { FOrderID = v; }
  TParsedAccount* ParentAccount() const { return FParentAccount; }

 private:
  friend class TParsedTransaction;
  friend class TParsedAccountList;
  explicit TParsedAccount(const std::u16string& AFileName);
  // Keeps the range right when a listed transaction's date moves from `oldDate`.
  void DateChanged(const TParsedTransaction* T, TDate oldDate);
  void Widen(TDate d) const;
  void CleanRange() const;
  void Compact() const;

  // Re-dating or freeing every transaction of a large file must stay linear: a bound
  // that moves only marks the range for recomputing when it is next read, and a freed
  // transaction leaves a hole in the list (found through its slot) that is squeezed
  // out when the list is next read or when holes outnumber the transactions.
  mutable TDate FMinDate = 0, FMaxDate = 0;
  mutable bool FRangeDirty = false;
  mutable size_t FHoles = 0;
  std::u16string FAccountName, FBankID, FBranchID, FAccountID, FSubAccountID, FAccountRawType;
  unsigned char FAccountType = atUnknown;
  std::u16string FCurrency, FRawBalance;
  double FBalance = 0;
  mutable std::vector<TParsedTransaction*> FTransactions;
  TParsedTransactionList FOwned;  // adopted transactions
  std::u16string FFileName, FIntuBID, FFinancialOrganization, FFinancialOrganizationID;
  std::u16string FTargetAccountName, FTargetAccountID, FTargetAccountRawType;
  std::vector<TNotifyEvent> FNotifiers;
  std::u16string FListID;
  int FOrderID = 0;
  TParsedAccount* FParentAccount = nullptr;
  int FChildren = 0;  // accounts whose parent this is: freeing one without any is quick
};

// The program-wide list of accounts in creation order; it owns them.
class TParsedAccountList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TParsedAccount* Items(int i) const { return FItems.at(static_cast<size_t>(i)).get(); }
  TParsedAccount* operator[](int i) const { return Items(i); }
  int IndexOf(const TParsedAccount* A) const;
  // Frees one account (the readers drop an account that stayed empty).
  void Free(TParsedAccount* A);
  // Frees these accounts in the list's order, with one pass over the list (a reader
  // dropping every account that stayed empty).
  void Free(const std::vector<TParsedAccount*>& gone);
  // Frees every account, the last one first (program end; tests).
  void Clear();
  ~TParsedAccountList() { Clear(); }

 private:
  friend class TParsedAccount;
  TParsedAccount* Add(std::unique_ptr<TParsedAccount> A);
  // The accounts a reader frees are its own, the latest ones: found from the back.
  int IndexFromBack(const TParsedAccount* A) const;
  std::vector<std::unique_ptr<TParsedAccount>> FItems;
};

TParsedAccountList& ParsedAccounts();

// The entries that the upkeep of the model's lists walked over, counted a walk at a time
// (the length walked, not one step at a time), so that tests can show that re-dating,
// moving and freeing the transactions of a large file, dropping its empty accounts and
// listing its securities stay linear in its size.
struct TModelListWork {
  int64_t TransactionSlots = 0;  // date ranges recomputed, freed slots squeezed out
  int64_t AccountSlots = 0;      // accounts searched, moved up or visited when one goes
  int64_t SecurityKeys = 0;      // keys taken into the security index or looked up in it
};
TModelListWork& ModelListWork();  // program-wide; tests set it back to {}

class TSecurity : public rtl::TObject {
 public:
  std::u16string ID, TypeID, Name, Ticker;
};

class TParsedCategory : public rtl::TObject {
 public:
  const std::u16string& Name() const { return FName; }
  void SetName(const std::u16string& v) { FName = v; }
  const std::u16string& Description() const { return FDescription; }
  void SetDescription(const std::u16string& v) { FDescription = v; }
  const std::u16string& CategoryType() const { return FCategoryType; }
  void SetCategoryType(const std::u16string& v) { FCategoryType = v; }
  bool Tax() const { return FTax; }
  void SetTax(bool v) { FTax = v; }
  double Budget() const { return FBudget; }
  void SetBudget(double v) { FBudget = v; }
  const std::u16string& TaxSchedule() const { return FTaxSchedule; }
  void SetTaxSchedule(const std::u16string& v) { FTaxSchedule = v; }
  int Row() const { return FRow; }
  void SetRow(int v) { FRow = v; }

 private:
  std::u16string FName, FDescription, FCategoryType = u"E";
  bool FTax = false;
  double FBudget = 0;
  std::u16string FTaxSchedule;
  int FRow = 0;
};

// The program-wide security list (created on first use; owns its entries). Keys are
// the upper-cased trimmed name, or the upper-cased type, ":" and the ID.
rtl::TStringList& Securities();
bool SecuritiesExist();
void FreeSecurities();  // program end; tests
// OFX security list entry.
void RegisterSecurityLookup(const std::u16string& ID, const std::u16string& Type,
                            const std::u16string& Name, const std::u16string& Ticker);
// QIF security list entry.
void RegisterSecurityLookup(const std::u16string& Name, const std::u16string& Ticker,
                            const std::u16string& Type);

// True when the list holds a transaction with the same absolute amount, date, check
// number and reference, whose raw memo and T's are both non-empty and one starts
// the other.
bool TransactionExists(const std::vector<TParsedTransaction*>& list, const TParsedTransaction* T);
bool TransactionExists(const TParsedTransactionList& list, const TParsedTransaction* T);
