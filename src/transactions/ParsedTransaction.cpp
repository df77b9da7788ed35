/*
 * Keeps parsed transactions, the accounts they belong to and a shared table of securities
 * consistent with one another. A transaction points to its account and records its slot in the
 * account's list. The account nulls that slot on removal and compacts lazily. It keeps a date
 * range that is widened on each add and recomputed only when a bound may have been lost. Split
 * parents and parts link both ways, and destructors and ClearSplit undo those links. Accounts live
 * in a global owning list searched by label, securities in a lazily made global string list with a
 * hash index that catches up on each look-up, and ModelListWork counts the slots each search
 * walks.
 */
#include "transactions/ParsedTransaction.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "rtl/Clock.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/MatchHelper.h"
#include "transactions/ParserCommons.h"

namespace {

// Removes only the last occurrence: std::next(it).base() is the forward iterator to the element
// the reverse iterator points at.
void EraseOne(std::vector<TParsedTransaction*>& list, const TParsedTransaction* T) {
  // Search from the end: the list is usually emptied last-in first.
  auto it = std::find(list.rbegin(), list.rend(), T);
  if (it != list.rend()) list.erase(std::next(it).base());
}

// The first account with this label, or a new one.
TParsedAccount* AccountByLabel(const std::u16string& label, const std::u16string& fileName) {
  // Linear search of the global list, first match wins; the work counter grows by the slots
  // walked, i + 1 on a hit and the whole list on a miss.
  TParsedAccountList& accounts = ParsedAccounts();
  for (int i = 0; i < accounts.Count(); ++i) {
    if (accounts[i]->AccountLabel() == label) {
      ModelListWork().AccountSlots += i + 1;
      return accounts[i];
    }
  }
  ModelListWork().AccountSlots += accounts.Count();
  // Create also puts the new account into the global list, so the next search for this label finds
  // it.
  return TParsedAccount::Create(fileName);
}

// Null until Securities() first asks for the list; FreeSecurities resets it.
std::unique_ptr<rtl::TStringList>& SecurityList() {
  static std::unique_ptr<rtl::TStringList> list;
  return list;
}

// A statement may list thousands of securities, so look-ups go through a hash of the
// upper-cased key beside the list (the list's own look-up ignores case too). The
// first entry of a key wins, as in the list.
struct TSecurityIndex {
  std::unordered_map<std::u16string, int> byKey;
  int indexed = 0;  // entries of the list already in byKey
};

TSecurityIndex& SecurityIndex() {
  static TSecurityIndex index;
  return index;
}

// Takes in what was added to the list since the last look-up.
const std::unordered_map<std::u16string, int>& SyncedSecurityIndex() {
  TSecurityIndex& index = SecurityIndex();
  const rtl::TStringList& list = Securities();
  // A list shorter than what was indexed has been emptied or rebuilt, so the index starts over.
  if (list.Count() < index.indexed) index = {};
  ModelListWork().SecurityKeys += list.Count() - index.indexed;
  for (; index.indexed < list.Count(); ++index.indexed)
    index.byKey.emplace(rtl::UpperCase(list[index.indexed]), index.indexed);
  return index.byKey;
}

TSecurity* FindSecurity(const std::u16string& key) {
  // Does not create the list: with no list there is nothing to find.
  if (!SecuritiesExist()) return nullptr;
  const auto& byKey = SyncedSecurityIndex();
  ++ModelListWork().SecurityKeys;
  const auto it = byKey.find(rtl::UpperCase(key));
  // The hash only gives a position; the object stored at that position is the entry.
  return it == byKey.end() ? nullptr : dynamic_cast<TSecurity*>(Securities().Objects(it->second));
}

TSecurity* AddSecurity(const std::u16string& key) {
  // The list takes ownership; the returned pointer stays valid while the entry stays in the list.
  auto entry = std::make_unique<TSecurity>();
  TSecurity* raw = entry.get();
  Securities().AddObject(key, std::move(entry));
  return raw;
}

}  // namespace

// ---------------------------------------------------------------- TParsedTransaction

TParsedTransaction::TParsedTransaction() = default;

TParsedTransaction::TParsedTransaction(TParsedAccount* anAccount) {
  // The account sets FAccount and the slot when it registers the transaction.
  if (anAccount) anAccount->AddTransaction(this);
}

TParsedTransaction::TParsedTransaction(const std::u16string& anAccountLabel,
                                       const std::u16string& AFileName) {
  // Uses the first account with this label, creating one if none exists.
  AssignAccount(anAccountLabel, AFileName);
}

// Parts are unlinked first so that none keeps a pointer to this object, then the parent loses its
// single entry for this part and the account its slot.
TParsedTransaction::~TParsedTransaction() {
  // Only parts still pointing back here are touched, since a part may have moved to another
  // parent.
  for (TParsedTransaction* part : FSplit)
    if (part->FSplitOf == this) part->FSplitOf = nullptr;
  if (FSplitOf) EraseOne(FSplitOf->FSplit, this);
  if (FAccount) FAccount->RemoveTransaction(this);
}

TParsedAccount* TParsedTransaction::AssignAccount(const std::u16string& anAccountLabel,
                                                  const std::u16string& AFileName) {
  TParsedAccount* found = AccountByLabel(anAccountLabel, AFileName);
  // Moving is skipped when the account is unchanged, yet the transaction is still marked touched.
  if (found != FAccount) {
    if (FAccount) FAccount->RemoveTransaction(this);
    found->AddTransaction(this);
  }
  FTouched = true;
  return found;
}

TParsedAccount* TParsedTransaction::SwitchAccount(TParsedAccount* A) {
  // A null account leaves everything, the touched mark included, as it was.
  if (!A) return nullptr;
  if (A != FAccount) {
    if (FAccount) FAccount->RemoveTransaction(this);
    A->AddTransaction(this);
  }
  FTouched = true;
  return A;
}

int TParsedTransaction::AddSplitTransaction(TParsedTransaction* T) {
  // Returns -1 for a null part or for the transaction itself.
  if (!T || T == this) return -1;
  FSplitParent = true;
  T->FSplitPart = true;
  AppendSplitPart(T);
  // The index of the last part, which is T's after a fresh append.
  return static_cast<int>(FSplit.size()) - 1;
}

void TParsedTransaction::AppendSplitPart(TParsedTransaction* T) {
  // A part is listed once: freeing it takes exactly one entry out.
  if (!T || T == this || T->FSplitOf == this) return;
  // A part has one parent: it is first taken out of any other parent's list.
  if (T->FSplitOf && T->FSplitOf != this) EraseOne(T->FSplitOf->FSplit, T);
  FSplit.push_back(T);
  T->FSplitOf = this;
}

void TParsedTransaction::ClearSplit() {
  // Only back links pointing here are cleared; the parts are not freed and their flags stay set.
  for (TParsedTransaction* part : FSplit)
    if (part->FSplitOf == this) part->FSplitOf = nullptr;
  FSplit.clear();
}

double TParsedTransaction::GetSplitAmounts(int part) const {
  // Out-of-range parts read as zero here and as empty in GetSplitCategory.
  if (part < 0 || part >= static_cast<int>(FSplit.size())) return 0;
  return FSplit[static_cast<size_t>(part)]->SplitAmount();
}

std::u16string TParsedTransaction::GetSplitCategory(int part) const {
  if (part < 0 || part >= static_cast<int>(FSplit.size())) return {};
  return FSplit[static_cast<size_t>(part)]->RawCategory();
}

void TParsedTransaction::SetDate(TDate value) {
  const TDate old = FDate;
  FDate = value;
  // The first date set also becomes the initiated date.
  if (FInitiatedDate == 0) FInitiatedDate = value;
  // The account gets the old date so it can tell whether a bound of its range was lost.
  if (FAccount) FAccount->DateChanged(this, old);
  FTouched = true;
}

void TParsedTransaction::SetAmount(double x) {
  FAmountIn = 0;
  FAmountOut = 0;
  // The sign picks the side: -12.5 gives AmountOut 12.5 and AmountIn 0, and zero lands on the out
  // side.
  if (x > 0)
    FAmountIn = x;
  else
    FAmountOut = -x;
  FHasAmount = true;
  FTouched = true;
}

std::u16string TParsedTransaction::RawCategory() const {
  // Category, a space and slash, then the trimmed tag: "Food" and "Lunch" give "Food /Lunch".
  return Text(txRawJustCategory) + u" /" + rtl::Trim(View(txRawTag));
}

void TParsedTransaction::SetRawCategory(const std::u16string& v) {
  PutText(txRawJustCategory, CleanupText(v));
  FHasCategory = true;
  FTouched = true;
}

void TParsedTransaction::SetRawTag(const std::u16string& v) {
  std::u16string t = CleanupText(v);
  // Spacing around commas is taken out first, so "a , b" becomes "a,b" and then "a /b".
  t = rtl::ReplaceAll(t, u" , ", u",");
  t = rtl::ReplaceAll(t, u", ", u",");
  t = rtl::ReplaceAll(t, u" ,", u",");
  PutText(txRawTag, rtl::ReplaceAll(t, u",", u" /"));
  FTouched = true;
}

void TParsedTransaction::SetMemo(const std::u16string& v) {
  PutText(txMemo, CleanupText(v));
  FHasMemo = true;
  FTouched = true;
}

void TParsedTransaction::SetPayee(const std::u16string& v) {
  const std::u16string payee = CleanupText(v);
  // The mapped payee starts equal to the payee, and the packed texts keep that equal text once.
  PutText(txPayee, payee);
  PutText(txMappedPayee, payee);
  FTouched = true;
}

// Each generated setter stores the cleaned text under the field of the same name and marks the
// transaction touched.
#define STAVRENE_CLEAN_SETTER(Name)                             \
  void TParsedTransaction::Set##Name(const std::u16string& v) { \
    PutText(tx##Name, CleanupText(v));                          \
    FTouched = true;                                            \
  }
STAVRENE_CLEAN_SETTER(RawMemo)
STAVRENE_CLEAN_SETTER(RawName)
STAVRENE_CLEAN_SETTER(NameType)
STAVRENE_CLEAN_SETTER(Reference)
STAVRENE_CLEAN_SETTER(Reference2)
STAVRENE_CLEAN_SETTER(CheckNum)
STAVRENE_CLEAN_SETTER(Address)
STAVRENE_CLEAN_SETTER(Address2)
STAVRENE_CLEAN_SETTER(MappedPayee)
STAVRENE_CLEAN_SETTER(Currency)
#undef STAVRENE_CLEAN_SETTER

double TParsedTransaction::Price() const {
  // Derived only when no price is stored: amount -1005, commission 5 and quantity 3 give 1000 / 3,
  // kept as 333.3333.
  if (FPrice == 0 && FQuantity != 0 && Amount() != 0) {
    const double p = (std::fabs(Amount()) - std::fabs(FCommission)) / std::fabs(FQuantity);
    return std::nearbyint(p * 10000.0) / 10000.0;  // ties to even in the default mode
  }
  return FPrice;
}

double TParsedTransaction::SplitAmount() const {
  // A split parent contributes zero and a part its own split amount rather than its full amount.
  if (FSplitParent) return 0;
  if (FSplitPart) return FSplitAmount;
  return Amount();
}

std::u16string TParsedTransaction::Currency() const {
  // The transaction's own currency wins; without one it falls back to the account's, then to
  // empty.
  if (const std::u16string_view own = View(txCurrency); !own.empty()) return std::u16string(own);
  return FAccount ? FAccount->Currency() : std::u16string();
}

std::u16string TParsedTransaction::ClassTag() const {
  return View(txRawClass).empty() ? RawTag() : RawClass();
}

std::u16string TParsedTransaction::Notes() const { return rtl::Trim(Memo() + u" " + Reference2()); }

std::u16string TParsedTransaction::Description() const {
  return View(txPayee).empty() ? Memo() : Payee();
}

std::u16string TParsedTransaction::NotesWithoutCategory() const {
  // With both present the result is "Payee: Memo"; otherwise it is whichever is present, the memo
  // when the payee is empty.
  if (!View(txPayee).empty() && !View(txMemo).empty()) return Payee() + u": " + Memo();
  return View(txPayee).empty() ? Memo() : Payee();
}

std::u16string TParsedTransaction::AccountID() const {
  return FAccount ? FAccount->GetAccountID() : std::u16string();
}

// Each generated getter forwards to the account's method of the same name and gives empty without
// an account.
#define STAVRENE_ACCOUNT_TEXT(Name) \
  std::u16string TParsedTransaction::Name() const { return FAccount ? FAccount->Name() : std::u16string(); }
STAVRENE_ACCOUNT_TEXT(AccountName)
STAVRENE_ACCOUNT_TEXT(AccountRawType)
STAVRENE_ACCOUNT_TEXT(BankID)
STAVRENE_ACCOUNT_TEXT(BranchID)
STAVRENE_ACCOUNT_TEXT(FileName)
STAVRENE_ACCOUNT_TEXT(IntuBID)
STAVRENE_ACCOUNT_TEXT(FinancialOrganization)
STAVRENE_ACCOUNT_TEXT(FinancialOrganizationID)
#undef STAVRENE_ACCOUNT_TEXT

unsigned char TParsedTransaction::AccountType() const {
  // Without an account these read as atUnknown, order 0 and balance 0.
  return FAccount ? FAccount->AccountType() : atUnknown;
}
int TParsedTransaction::AccountOrderId() const { return FAccount ? FAccount->OrderID() : 0; }
double TParsedTransaction::AccountBalance() const { return FAccount ? FAccount->Balance() : 0; }

std::u16string TParsedTransaction::ParentAccountID() const {
  // Empty when there is no account or the account has no parent.
  return FAccount && FAccount->ParentAccount() ? FAccount->ParentAccount()->AccountID()
                                               : std::u16string();
}
std::u16string TParsedTransaction::ParentAccountName() const {
  return FAccount && FAccount->ParentAccount() ? FAccount->ParentAccount()->AccountName()
                                               : std::u16string();
}
std::u16string TParsedTransaction::ParentAccountType() const {
  return FAccount && FAccount->ParentAccount() ? FAccount->ParentAccount()->AccountRawType()
                                               : std::u16string();
}

void TParsedTransaction::EnhanceMemo() {
  static const std::u16string phrases =
      u"\"DEBIT PURCHASE\",\"DEBIT CARD PURCHASE\",\"Mobile Purchase Sign Based\","
      u"\"DEBIT PIN PURCHASE\",\"POS PURCHASE\",\"BILL PAYMENT\",\"ACH ELECTRONIC CREDIT\","
      u"\"OTHER DECREASE\",\"INCOMING WIRE TRANSFER\"";
  std::u16string payee = Payee(), memo = Memo();
  // First match wins. A payee matching the phrases with the first flag set is replaced by the
  // memo. One matching with that flag clear becomes the memo, and its old text is appended to the
  // memo. Otherwise a memo matching the phrases gets the payee put before it.
  if (TMatchHelper::Match(payee, phrases, true, true)) {
    payee = memo;
  } else if (TMatchHelper::Match(payee, phrases, false, true) && !memo.empty() && payee != memo) {
    const std::u16string oldPayee = payee;
    payee = memo;
    memo = memo + u" " + oldPayee;
  } else if (payee != memo && TMatchHelper::Match(memo, phrases, false, true)) {
    memo = payee + u" " + memo;
  }
  // Only these two fields are written, and unlike the setters this does not mark the transaction
  // touched.
  PutText(txPayee, CollapseBlanks(payee));
  PutText(txMemo, CollapseBlanks(memo));
}

int TParsedTransaction::NeedReverse() const {
  const std::u16string t = rtl::UpperCase(Memo() + Payee());
  const double amount = Amount();
  int result = 0;
  // Small nonzero amounts at the listed merchants give the amount's sign: 50 gives 1 and -50 gives
  // -1.
  if (amount != 0 && std::fabs(amount) < 200 &&
      TMatchHelper::Match(t, u"\"STARBUCKS\",\"DONALDS\",\"SHELL\",\"EXXO\""))
    result = amount > 0 ? 1 : -1;
  // Checked last, so it overrides the first rule and uses the opposite sign: a negative amount
  // gives 1.
  if (TMatchHelper::Match(t, u"\"PAYMENTTHANK\"")) {
    if (amount < 0) result = 1;
    else if (amount > 0) result = -1;
  }
  return result;
}

void TParsedTransaction::RegisterSecurityByName() {
  // Keyed by the trimmed, upper-cased name, the same key FindSecurity is asked for below.
  const std::u16string key = rtl::UpperCase(rtl::Trim(View(txSecurityName)));
  const std::u16string ticker = Ticker();
  if (key.empty()) return;
  TSecurity* entry = FindSecurity(key);
  if (!entry) {
    // A new entry's ID is the list count after adding: with 3 entries already there, "4".
    entry = AddSecurity(key);
    entry->ID = rtl::IntToStr(Securities().Count());
    entry->TypeID = u"INTERNAL";
    entry->Name = SecurityName();
    if (!ticker.empty()) entry->Ticker = ticker;
  } else if (!ticker.empty()) {
    entry->Ticker = ticker;
  } else {
    SetTicker(entry->Ticker);
  }
  // Every path that reaches here copies the entry's ID and type into the transaction.
  SetSecurityID(entry->ID);
  SetSecurityType(entry->TypeID);
}

void TParsedTransaction::PopulateSecurityByName() {
  if (!SecuritiesExist()) return;
  if (View(txSecurityName).empty()) {
    // Without a name, any ID and type are cleared, but the ticker is left.
    PutText(txSecurityID, {});
    PutText(txSecurityType, {});
    return;
  }
  if (TSecurity* entry = FindSecurity(rtl::UpperCase(rtl::Trim(View(txSecurityName))))) {
    PutText(txSecurityID, entry->ID);
    PutText(txSecurityType, entry->TypeID);
    // The ticker is overwritten even when the entry has none.
    PutText(txTicker, entry->Ticker);
  }
}

void TParsedTransaction::PopulateSecurityById() {
  if (!SecuritiesExist() || View(txSecurityID).empty()) return;
  // Keys have the form TYPE:ID, as RegisterSecurityLookup makes them; FindSecurity upper-cases the
  // whole key, so the type's case does not matter.
  if (TSecurity* entry = FindSecurity(SecurityType() + u":" + SecurityID())) {
    PutText(txSecurityName, entry->Name);
    PutText(txTicker, entry->Ticker);
  }
}

// ---------------------------------------------------------------- TParsedAccount

TParsedAccount::TParsedAccount(const std::u16string& AFileName) : FFileName(AFileName) {}

TParsedAccount* TParsedAccount::Create(const std::u16string& AFileName) {
  TParsedAccount* A = ParsedAccounts().Add(std::unique_ptr<TParsedAccount>(new TParsedAccount(AFileName)));
  // The count already includes this account, so the third account gets "A3-" followed by the tick
  // count.
  A->FListID = u"A" + rtl::IntToStr(ParsedAccounts().Count()) + u"-" +
               rtl::IntToStr(static_cast<std::int64_t>(rtl::GetTickCount()));
  return A;
}

TParsedAccount::~TParsedAccount() {
  // The transactions this account does not own live on without it.
  for (TParsedTransaction* T : FTransactions)
    if (T) T->FAccount = nullptr;
  // With every FAccount already null and the list empty, the owned transactions destroyed next do
  // not call back into this account.
  FTransactions.clear();
  // Moved out so FOwned is already empty while the owned transactions are destroyed.
  TParsedTransactionList adopted = std::move(FOwned);
  while (!adopted.empty()) adopted.pop_back();  // last first
  // Notifiers run last, when the account no longer holds any transactions.
  for (const TNotifyEvent& notify : FNotifiers)
    if (notify) notify(this);
}

void TParsedAccount::AddTransaction(TParsedTransaction* T) {
  if (!T || T->FAccount == this) return;
  // A transaction belongs to one account at a time.
  if (T->FAccount) T->FAccount->RemoveTransaction(T);
  // The slot is the index RemoveTransaction later nulls without searching.
  T->FAccountSlot = FTransactions.size();
  FTransactions.push_back(T);
  T->FAccount = this;
  // A dirty range is recomputed in full on the next read, so widening it now would gain nothing.
  if (!FRangeDirty) Widen(T->FDate);
}

void TParsedAccount::RemoveTransaction(TParsedTransaction* T) {
  if (!T || T->FAccount != this) return;
  // A hole rather than an erase keeps every other transaction's slot valid.
  FTransactions[T->FAccountSlot] = nullptr;
  ++FHoles;
  T->FAccount = nullptr;
  // The last transaction leaving resets the account to its empty state.
  if (!HasTransactions()) {
    FTransactions.clear();
    FHoles = 0;
    FMinDate = FMaxDate = 0;
    FRangeDirty = false;
    return;
  }
  // Removing a transaction that sat on a bound may narrow the range, so the range is recomputed on
  // the next read.
  if (T->FDate != 0 && (T->FDate == FMinDate || T->FDate == FMaxDate)) FRangeDirty = true;
  // Compacts once holes exceed half the slots: with 10 slots, the sixth hole triggers it.
  if (FHoles * 2 > FTransactions.size()) Compact();
}

const std::vector<TParsedTransaction*>& TParsedAccount::Transactions() const {
  // Callers never see null holes.
  Compact();
  return FTransactions;
}

void TParsedAccount::Compact() const {
  if (FHoles == 0) return;
  // Renumbers slots while packing, so each transaction's FAccountSlot stays equal to its index.
  ModelListWork().TransactionSlots += static_cast<int64_t>(FTransactions.size());
  size_t kept = 0;
  for (TParsedTransaction* T : FTransactions) {
    if (!T) continue;
    T->FAccountSlot = kept;
    FTransactions[kept++] = T;
  }
  FTransactions.resize(kept);
  FHoles = 0;
}

TParsedTransaction* TParsedAccount::AdoptTransaction(std::unique_ptr<TParsedTransaction> T) {
  if (!T) return nullptr;
  TParsedTransaction* raw = T.get();
  // A transaction already attached to this account is not added twice.
  if (raw->FAccount != this) AddTransaction(raw);
  FOwned.push_back(std::move(T));
  return raw;
}

void TParsedAccount::RefreshMinMaxDate() {
  FRangeDirty = true;
  CleanRange();
}

// Lazy: the full scan runs only after something marked the range dirty.
void TParsedAccount::CleanRange() const {
  if (!FRangeDirty) return;
  FRangeDirty = false;
  FMinDate = FMaxDate = 0;
  ModelListWork().TransactionSlots += static_cast<int64_t>(FTransactions.size());
  for (const TParsedTransaction* T : FTransactions)
    if (T) Widen(T->FDate);
}

TDate TParsedAccount::MinDate() const {
  CleanRange();
  return FMinDate;
}

TDate TParsedAccount::MaxDate() const {
  CleanRange();
  return FMaxDate;
}

void TParsedAccount::Widen(TDate d) const {
  // Zero means no date and never widens the range; a zero FMinDate means the range is empty.
  if (d == 0) return;
  if (FMinDate == 0 || d < FMinDate) FMinDate = d;
  if (d > FMaxDate) FMaxDate = d;
}

void TParsedAccount::UpdateMinMaxDateForTransaction(const TParsedTransaction* T) {
  CleanRange();
  Widen(T ? T->FDate : 0);
}

// For a range of 5 to 20, moving a date from 20 to 10 marks the range dirty, and moving one from
// 12 to 25 widens it to 25.
void TParsedAccount::DateChanged(const TParsedTransaction* T, TDate oldDate) {
  if (FRangeDirty) return;  // the recomputing sees the new date
  // The old date may have been the one that held a bound of the range.
  if (oldDate != 0 && oldDate != T->FDate && (oldDate == FMinDate || oldDate == FMaxDate))
    FRangeDirty = true;
  else
    Widen(T->FDate);
}

std::u16string TParsedAccount::GetAccountLabel(const std::u16string& AName,
                                               const std::u16string& AId,
                                               const std::u16string& ARawType) {
  // "Checking" and "123" give "Checking:123"; with all three empty the label is "Default".
  if (!AName.empty() && !AId.empty()) return AName + u":" + AId;
  if (!AId.empty()) return AId;
  if (!AName.empty()) return AName;
  if (!ARawType.empty()) return ARawType;
  return u"Default";
}

std::u16string TParsedAccount::AccountLabel() const {
  return GetAccountLabel(FAccountName, FAccountID, FAccountRawType);
}

std::u16string TParsedAccount::GetAccountID() const {
  if (FAccountID.empty()) return FSubAccountID;
  // Both present and different give "ID-SUB"; an empty account ID gives the sub-ID alone.
  if (!FSubAccountID.empty() && FSubAccountID != FAccountID) return FAccountID + u"-" + FSubAccountID;
  return FAccountID;
}

unsigned char TParsedAccount::GetAccountType(const std::u16string& s) {
  struct Rule {
    const char16_t* word;
    unsigned char code;
  };
  static const Rule rules[] = {
      {u"DEBIT", atChequing},       {u"BANK", atChequing},         {u"CREDITUNION", atChequing},
      {u"CHECKING", atChequing},    {u"CHEQUING", atChequing},     {u"CASH", atCash},
      {u"CREDITLINE", atCreditLine}, {u"SAVING", atSaving},        {u"INVESTMENT", atInvestment},
      {u"INVST", atInvestment},     {u"VISA", atCreditCard},       {u"MASTER", atCreditCard},
      {u"AMERICAN EXPRESS", atCreditCard}, {u"CREDITCARD", atCreditCard},
      {u"CREDIT CARD", atCreditCard}, {u"CCARD", atCreditCard},
  };
  const std::u16string upper = rtl::UpperCase(s);
  // Table order decides: "VISA DEBIT" yields atChequing because DEBIT is checked before VISA.
  for (const Rule& r : rules)
    if (rtl::ContainsStr(upper, r.word)) return r.code;
  return atUnknown;
}

std::u16string TParsedAccount::GetAccountRawType(unsigned char a) {
  static const char16_t* names[] = {u"UNKNOWN", u"CHEQUING",  u"CREDITCARD", u"CASH",  u"INVESTMENT",
                                    u"ASSET",   u"LIABILITY", u"CREDITLINE", u"SAVING"};
  // Codes past atSaving read as UNKNOWN.
  return a <= atSaving ? names[a] : u"UNKNOWN";
}

std::u16string TParsedAccount::FinalAccountID() const {
  return FTargetAccountID.empty() ? FAccountID : FTargetAccountID;
}
std::u16string TParsedAccount::FinalAccountName() const {
  return FTargetAccountName.empty() ? FAccountName : FTargetAccountName;
}
std::u16string TParsedAccount::FinalAccountRawType() const {
  return FTargetAccountRawType.empty() ? FAccountRawType : FTargetAccountRawType;
}
unsigned char TParsedAccount::FinalAccountType() const {
  // A target raw type is mapped through GetAccountType rather than stored as a code.
  return FTargetAccountRawType.empty() ? FAccountType : GetAccountType(FTargetAccountRawType);
}

void TParsedAccount::ApplyBalance(bool FromBeginning, bool Backwards) {
  double parsed = 0;
  // An unparsable raw balance leaves FBalance as it was.
  if (rtl::TryStrToFloat(FRawBalance, parsed)) FBalance = parsed;
  double b = FBalance;
  // Compacted first because the loops below dereference every slot.
  Compact();
  if (FromBeginning) {
    // From the start, each transaction gets the running balance before its own amount times Rate
    // is applied.
    for (TParsedTransaction* T : FTransactions) {
      T->SetBalance(b);
      b = Backwards ? b - T->Amount() * T->Rate() : b + T->Amount() * T->Rate();
    }
  } else {
    // From the end, each transaction gets the balance after itself: balance 100 and a last deposit
    // of 30 give that transaction 100 and the one before it 70.
    for (auto it = FTransactions.rbegin(); it != FTransactions.rend(); ++it) {
      TParsedTransaction* T = *it;
      T->SetBalance(b);
      b = Backwards ? b + T->AmountIn() - T->AmountOut() : b - T->AmountIn() + T->AmountOut();
    }
  }
}

void TParsedAccount::PopulateSecurities() {
  if (!SecuritiesExist()) return;
  for (TParsedTransaction* T : Transactions()) T->PopulateSecurityById();
}

TParsedAccount* TParsedAccount::AssignParentAccount(const std::u16string& anAccountLabel,
                                                    const std::u16string& AFileName) {
  TParsedAccount* found = AccountByLabel(anAccountLabel, AFileName);
  if (FParentAccount) --FParentAccount->FChildren;
  // Children counts follow the parent link, so freeing an account without children can skip the
  // search for them.
  FParentAccount = found;
  ++found->FChildren;
  return found;
}

std::u16string TParsedAccount::QBJAccountName() const {
  // "Chequing" and "42" give "CHEQUING#42".
  if (!FAccountName.empty() && !FAccountID.empty())
    return rtl::UpperCase(FAccountName) + u"#" + FAccountID;
  return rtl::UpperCase(FAccountName.empty() ? FAccountID : FAccountName);
}

void TParsedAccount::AddViewNotify(TNotifyEvent NotifyProc) {
  // Each notifier is called with this account when it is destroyed.
  FNotifiers.push_back(std::move(NotifyProc));
}

// ---------------------------------------------------------------- account list

TParsedAccountList& ParsedAccounts() {
  static TParsedAccountList list;
  return list;
}

TModelListWork& ModelListWork() {
  static TModelListWork work;
  return work;
}

int TParsedAccountList::IndexOf(const TParsedAccount* A) const {
  int i = 0;
  while (i < Count() && FItems[static_cast<size_t>(i)].get() != A) ++i;
  // Slots walked: i + 1 on a hit and the whole list on a miss.
  ModelListWork().AccountSlots += i < Count() ? i + 1 : i;
  return i < Count() ? i : -1;
}

TParsedAccount* TParsedAccountList::Add(std::unique_ptr<TParsedAccount> A) {
  FItems.push_back(std::move(A));
  return FItems.back().get();
}

int TParsedAccountList::IndexFromBack(const TParsedAccount* A) const {
  int i = Count() - 1;
  while (i >= 0 && FItems[static_cast<size_t>(i)].get() != A) --i;
  // Counts the slots walked from the back, the whole list on a miss.
  ModelListWork().AccountSlots += Count() - std::max(i, 0);
  return i;
}

void TParsedAccountList::Free(TParsedAccount* A) {
  // Searched from the back, where Add puts new accounts.
  const int i = IndexFromBack(A);
  if (i < 0) return;
  // Out of the list first, so that nothing finds the account while it is freed.
  std::unique_ptr<TParsedAccount> gone = std::move(FItems[static_cast<size_t>(i)]);
  FItems.erase(FItems.begin() + i);
  TModelListWork& work = ModelListWork();
  work.AccountSlots += Count() - i;  // moved up
  // The parent loses a child, and any children lose their parent, before gone is destroyed when it
  // leaves scope.
  if (A->FParentAccount) --A->FParentAccount->FChildren;
  A->FParentAccount = nullptr;
  if (A->FChildren > 0) {
    work.AccountSlots += Count();
    for (auto& other : FItems)
      if (other->FParentAccount == A) other->FParentAccount = nullptr;
  }
}

void TParsedAccountList::Free(const std::vector<TParsedAccount*>& gone) {
  // The set drops duplicates and makes each membership test constant.
  std::unordered_set<const TParsedAccount*> leaving(gone.begin(), gone.end());
  ModelListWork().AccountSlots += 2 * Count();  // sorted out, then searched for children
  std::vector<std::unique_ptr<TParsedAccount>> freed;
  size_t kept = 0;
  // Survivors keep their order, and the leaving accounts stay alive in freed so that their links
  // can be undone first.
  for (auto& item : FItems) {
    if (leaving.count(item.get()))
      freed.push_back(std::move(item));
    else
      FItems[kept++] = std::move(item);
  }
  FItems.resize(kept);
  for (auto& A : freed)
    if (A->FParentAccount) --A->FParentAccount->FChildren;
  for (auto& other : FItems)
    if (other->FParentAccount && leaving.count(other->FParentAccount)) other->FParentAccount = nullptr;
  // Destroyed only once no remaining account points at them.
  for (auto& A : freed) A.reset();
}

void TParsedAccountList::Clear() {
  // Nothing may point at an account freed before it.
  ModelListWork().AccountSlots += Count();
  for (auto& A : FItems) A->FParentAccount = nullptr;
  // Freed last first, each taken out of the list before it is destroyed.
  while (!FItems.empty()) {
    std::unique_ptr<TParsedAccount> gone = std::move(FItems.back());
    FItems.pop_back();
  }
}

// ---------------------------------------------------------------- securities

rtl::TStringList& Securities() {
  // Made on first use; SecuritiesExist checks without making it.
  if (!SecurityList()) SecurityList() = std::make_unique<rtl::TStringList>();
  return *SecurityList();
}

bool SecuritiesExist() { return SecurityList() != nullptr; }

void FreeSecurities() {
  SecurityList().reset();
  // The index is reset too, so no stale positions point into a new list.
  SecurityIndex() = {};
}

void RegisterSecurityLookup(const std::u16string& ID, const std::u16string& Type,
                            const std::u16string& Name, const std::u16string& Ticker) {
  // An empty type becomes INTERNAL, and the type is upper-cased in the key: ID "abc" with type
  // "stock" is keyed "STOCK:abc".
  const std::u16string type = Type.empty() ? u"INTERNAL" : Type;
  const std::u16string key = rtl::UpperCase(type) + u":" + ID;
  TSecurity* entry = FindSecurity(key);
  if (!entry) {
    const int position = Securities().Count();
    entry = AddSecurity(key);
    // A new entry's ID is its position, the count before adding: with 3 entries already there,
    // "3".
    entry->ID = rtl::IntToStr(position);
    entry->TypeID = type;
  }
  // Name and ticker are overwritten even when the entry already existed.
  entry->Name = Name;
  entry->Ticker = Ticker;
}

void RegisterSecurityLookup(const std::u16string& Name, const std::u16string& Ticker,
                            const std::u16string& Type) {
  const std::u16string key = rtl::UpperCase(rtl::Trim(Name));
  TSecurity* entry = FindSecurity(key);
  if (!entry) {
    entry = AddSecurity(key);
    entry->ID = rtl::IntToStr(Securities().Count());
    entry->TypeID = u"INTERNAL";
  }
  entry->Name = Name;
  // An empty ticker keeps the old one, while the type is always replaced by the one given.
  if (!Ticker.empty()) entry->Ticker = Ticker;
  entry->TypeID = Type;
}

// ---------------------------------------------------------------- duplicates

namespace {

bool SameTransaction(const TParsedTransaction* C, const TParsedTransaction* T) {
  // Amounts compare by absolute value, so a debit and a credit of the same size can match.
  if (std::fabs(C->Amount()) != std::fabs(T->Amount()) || C->Date() != T->Date() ||
      C->CheckNum() != T->CheckNum() || C->Reference() != T->Reference())
    return false;
  const std::u16string& a = C->RawMemo();
  const std::u16string& b = T->RawMemo();
  if (a.empty() || b.empty()) return false;  // an empty memo starts nothing
  // One memo must start the other: "AMAZON" and "AMAZON MKTP" match.
  return rtl::StartsStr(a, b) || rtl::StartsStr(b, a);
}

}  // namespace

// Null entries in the list are skipped, and a null T matches nothing.
bool TransactionExists(const std::vector<TParsedTransaction*>& list, const TParsedTransaction* T) {
  if (!T) return false;
  for (const TParsedTransaction* C : list)
    if (C && SameTransaction(C, T)) return true;
  return false;
}

bool TransactionExists(const TParsedTransactionList& list, const TParsedTransaction* T) {
  if (!T) return false;
  for (const auto& C : list)
    if (C && SameTransaction(C.get(), T)) return true;
  return false;
}
