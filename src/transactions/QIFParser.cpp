#include "transactions/QIFParser.h"

#include <memory>
#include <unordered_map>

#include "rtl/Clock.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "rtl/TextEncoding.h"
#include "rtl/TextLines.h"
#include "transactions/AmountHelper.h"
#include "transactions/DateHelper.h"
#include "transactions/ParserCommons.h"
#include "transactions/applog.h"

namespace {

struct TRemapCodes {
  unsigned char PayeeAs = 0, MemoAs = 0, CheckAs = 0, CategoryAs = 0;
};

TRemapCodes& Remap() {
  static TRemapCodes codes;
  return codes;
}

// Bad input can hold a problem on every line; the log gets the first ones and a count.
constexpr int kMaxLoggedProblems = 20;

enum class Section { Transactions, AccountList, None, Categories, Memorized, Securities, Ignored };

// QIF writes an investment record's total as a positive number whichever way the cash
// goes; these actions take cash out of the account (a purchase, with or without the
// money transferred in, a short covered, an expense, margin interest, a transfer out).
// The model carries the cash effect's sign, as the OFX reader gives it.
bool PaysOut(const std::u16string& action) {
  const std::u16string a = rtl::UpperCase(rtl::Trim(action));
  if (rtl::StartsStr(u"BUY", a)) return true;
  for (const char16_t* word : {u"CVRSHRT", u"CVRSHRTX", u"MISCEXP", u"MISCEXPX", u"MARGINT",
                               u"MARGINTX", u"XOUT"})
    if (a == word) return true;
  return false;
}

unsigned char QIFAccountType(const std::u16string& upper) {
  if (upper == u"BANK") return atChequing;
  if (upper == u"CCARD") return atCreditCard;
  if (upper == u"CASH") return atCash;
  if (upper == u"INVST") return atInvestment;
  if (upper == u"OTH A") return atAsset;
  if (upper == u"OTH L") return atLiability;
  return atUnknown;
}

std::u16string_view TrimView(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

// getQIFValue into a record whose strings are reused from line to line.
void ReadQIFValue(std::u16string_view line, TQIFValue& v) {
  v.Tag.clear();
  v.SubTag.clear();
  v.Value.clear();
  v.FullValue.clear();
  std::u16string_view s = TrimView(line);
  if (s.empty()) return;
  if (s[0] == u'"') {
    s.remove_prefix(1);
    if (!s.empty() && s.back() == u'"') s.remove_suffix(1);
    if (s.empty()) return;
  }
  const size_t tagLength = (s[0] == u'K' || s[0] == u'X') && s.size() >= 2 ? 2 : 1;
  v.Tag.assign(s.substr(0, tagLength));
  v.FullValue.assign(s.substr(tagLength));
  const size_t colon = v.FullValue.find(u':');
  if ((v.Tag == u"M" || v.Tag == u"!") && colon != std::u16string::npos) {
    const std::u16string_view full(v.FullValue);
    v.SubTag.assign(TrimView(full.substr(0, colon)));
    v.Value.assign(TrimView(full.substr(colon + 1)));
  } else {
    v.Value.assign(v.FullValue);
  }
}

class TQIFReader {
 public:
  TQIFReader(const std::u16string& filename, const TLoadCallback& load,
             const TImportItemCallback& view, const TImportCategoryItemCallback& viewCategory,
             const TImportMemorizedItemCallback& viewMemorized, const std::u16string& dateFormat,
             const std::u16string& currency)
      : fileName_(rtl::CopyFrom(filename, rtl::LastPos(u'/', filename) + 1)),
        load_(load),
        view_(view),
        viewCategory_(viewCategory),
        viewMemorized_(viewMemorized),
        dateFormat_(dateFormat),
        currency_(currency) {}

  int Run(rtl::TLineSource& lines) {
    TDateHelper::SetPreferredDateFormat(dateFormat_);
    if (load_) load_(0, 0);
    try {
      ReadLines(lines);
      if (category_) HandOutCategory();
      if (pending_) {
        problem(u"the input ends inside a transaction record");
        pending_->PopulateSecurityByName();
        Complete();
      }
    } catch (...) {
      // The closing steps run before the error passes on; what is pending is dropped.
      pending_.reset();
      category_.reset();
      Close();
      throw;
    }
    Close();
    return count_;
  }

 private:
  void ReadLines(rtl::TLineSource& lines) {
    // The rest of a line that starts with "^" is read as the next line. It stays a view
    // into the line it came from, so a long run of "^" costs no more than its length.
    std::u16string_view carry, next;
    bool haveCarry = false;
    while (haveCarry || lines.Peek(next)) {
      if (load_ && !load_(1, count_)) break;
      std::u16string_view line = carry;
      if (!haveCarry) lines.Next(line);
      line = TrimView(line);
      haveCarry = false;
      ++lineNumber_;
      if (line.size() > 1 && line[0] == u'^') {
        carry = line.substr(1);
        haveCarry = true;
        line = line.substr(0, 1);
      }
      if (line.empty() && pending_ && pending_->isTouched()) {
        if (haveCarry) next = carry;
        else if (!lines.Peek(next)) next = line;
        ReadQIFValue(next, field_);
        if (field_.Tag == u"C") line = u"^";
      }
      ReadQIFValue(line, field_);
      ReadLine(field_);
    }
  }

  void ReadLine(const TQIFValue& v) {
    if (v.Tag == u"!" && SectionLine(v)) return;
    if (category_ && section_ != Section::Categories) HandOutCategory();
    switch (section_) {
      case Section::Transactions:
      case Section::Memorized: TransactionField(v); break;
      case Section::AccountList: AccountField(v); break;
      case Section::Categories: CategoryField(v); break;
      case Section::Securities: SecurityField(v); break;
      case Section::None:
      case Section::Ignored: break;
    }
  }

  // Changes the section; false for a "!" line that names none (read as a field).
  bool SectionLine(const TQIFValue& v) {
    const std::u16string sub = rtl::UpperCase(v.SubTag), value = rtl::UpperCase(v.Value);
    if (sub.empty() && value == u"ACCOUNT") {
      FinishAccount();
      NewAccount(fileName_);
      section_ = Section::AccountList;
    } else if (sub == u"TYPE") {
      if (value == u"CAT") {
        section_ = Section::Categories;
      } else if (value == u"MEMORIZED") {
        section_ = Section::Memorized;
      } else if (value == u"SECURITY") {
        section_ = Section::Securities;
      } else if (value == u"CLASS" || value == u"TAG" || value == u"PRICES" ||
                 value == u"BUDGET" || value == u"INVITEM" || value == u"TEMPLATE") {
        section_ = Section::Ignored;
      } else {
        section_ = Section::Transactions;
        if (!account_) NewAccount(fileName_);
        if (account_->AccountType() == atUnknown) {
          account_->SetAccountRawType(v.Value);
          account_->SetAccountType(QIFAccountType(value));
          account_->SetAccountName(v.Value);
        }
      }
    } else if (sub == u"CLEAR" && value == u"AUTOSWITCH") {
      section_ = Section::None;
    } else if (sub == u"OPTION" && value == u"AUTOSWITCH") {
      section_ = Section::Ignored;
    } else {
      problem(u"unknown header " + v.FullValue);
      return false;
    }
    return true;
  }

  void NewAccount(const std::u16string& fileName) {
    account_ = TParsedAccount::Create(fileName);
    account_->SetCurrency(currency_);
    memorizedListed_ = false;
  }

  // An account is done when the next one starts. Every transaction got the running
  // balance after it when it was completed; the closing balance carried back from the
  // last transaction gives the same values, the split parts included. Memorized records
  // listed with the account would take their amounts out of it on the way back, so
  // such an account keeps the balances given at completion.
  void FinishAccount() {
    if (!account_) return;
    if (!account_->HasTransactions())
      ParsedAccounts().Free(account_);
    else if (!memorizedListed_)
      account_->ApplyBalance(false, false);
    account_ = nullptr;
  }

  void AccountField(const TQIFValue& v) {
    if (!account_) return;
    if (v.Tag == u"N") {
      account_->SetAccountName(v.Value);
    } else if (v.Tag == u"T") {
      account_->SetAccountRawType(v.Value);
      const unsigned char code = QIFAccountType(rtl::UpperCase(v.Value));
      if (code != atUnknown) account_->SetAccountType(code);
    } else if (v.Tag == u"^") {
      section_ = Section::None;
    }
  }

  void TransactionField(const TQIFValue& v) {
    if (!account_)
      NewAccount(section_ == Section::Memorized ? std::u16string(u"Memorized(Internal)") : fileName_);
    if (v.Tag == u"^") {
      Complete();
      return;
    }
    if (!pending_) pending_ = std::make_unique<TParsedTransaction>(account_);
    TParsedTransaction& T = *pending_;
    const std::u16string& tag = v.Tag;
    if (tag.size() == 1) {
      switch (tag[0]) {
        case u'D': Date(T, v.Value); return;
        case u'M':
          T.SetRawMemo(v.FullValue);
          T.SetMemo(v.FullValue);
          return;
        case u'P':
          T.SetRawName(v.Value);
          T.SetPayee(v.Value);
          return;
        case u'N':
          if (T.AccountType() == atInvestment) {
            T.SetInvestmentAction(v.Value);
            T.SetRawInvestmentAction(v.Value);
          } else {
            T.SetCheckNum(v.Value);
          }
          return;
        case u'U':
          if (T.Amount() != 0) return;
          [[fallthrough]];
        case u'T': {
          const double a = Amount(v.Value);
          if (a > 0) {
            T.SetAmountIn(a);
            T.SetAmountOut(0);
          } else {
            T.SetAmountOut(-a);
            T.SetAmountIn(0);
          }
          return;
        }
        case u'A': T.SetAddress(rtl::Trim(T.Address() + u" " + v.Value)); return;
        case u'L': T.SetRawCategory(v.Value); return;
        case u'C': T.SetCleared(v.Value); return;
        case u'F': T.SetReimbursed(v.Value); return;
        case u'Y': T.SetSecurityName(v.Value); return;
        case u'I': T.SetPrice(Amount(v.Value)); return;
        case u'Q': T.SetQuantity(Amount(v.Value)); return;
        case u'O': T.SetCommission(Amount(v.Value)); return;
        case u'S':
          if (!part_ || part_->HasCategory()) NewPart(T);
          part_->SetRawCategory(v.Value);
          T.SetTouched();
          return;
        case u'E':
          if (!part_ || part_->HasMemo()) NewPart(T);
          part_->SetRawMemo(v.Value);
          part_->SetMemo(v.Value);
          return;
        case u'$':
          if (part_)
            part_->SetSplitAmount(Amount(v.Value));
          else if (T.Amount() != 0)
            T.SetAmountTransferred(Amount(v.Value));
          else
            T.SetAmount(Amount(v.Value));
          return;
        default: return;
      }
    }
    if (tag == u"XA") T.SetAddress2(rtl::Trim(T.Address2() + u" " + v.Value));
    else if (tag == u"KC") T.SetTransType(u"Check transaction");
    else if (tag == u"KD") T.SetTransType(u"Deposit transaction");
    else if (tag == u"KP") T.SetTransType(u"Payment transaction");
    else if (tag == u"KI") T.SetTransType(u"Investment transaction");
    else if (tag == u"KE") T.SetTransType(u"Electronic payee transaction");
  }

  void Date(TParsedTransaction& T, const std::u16string& value) {
    T.SetRawDate(value);
    TDate d = 0;
    if (ConvertDate(value, d)) {
      T.SetDate(d);
    } else {
      problem(u"unreadable date " + value);
      T.SetDate(rtl::Date());
    }
  }

  // Statement files repeat their dates; within one read the same text always gives the
  // same date (the format is fixed for the read), so each text is recognised once. But a
  // conversion may also prove the order of day and month, and the text that proves it
  // last decides which order the window reads the file with again: what a text proved is
  // kept with its date and proved again each time the text comes back.
  bool ConvertDate(const std::u16string& value, TDate& d) {
    const auto it = dates_.find(value);
    if (it != dates_.end()) {
      const TKnownDate& known = it->second;
      if (!known.Proves.empty()) TDateHelper::SetConfirmedDateFormat(known.Proves);
      d = known.Date;
      return d != 0;
    }
    if (dates_.size() >= 4096) dates_.clear();
    // Emptied for the conversion, the confirmed format shows what the text proves, also
    // when that is the order confirmed already; left as it was when the text proves none.
    const std::u16string confirmed = TDateHelper::ConfirmedDateFormat();
    TDateHelper::SetConfirmedDateFormat(u"");
    TKnownDate known;
    if (!TDateHelper::ConvertDate(rtl::RemoveAll(value, u" "), known.Date, dateFormat_, 0)) known.Date = 0;
    known.Proves = TDateHelper::ConfirmedDateFormat();
    if (known.Proves.empty()) TDateHelper::SetConfirmedDateFormat(confirmed);
    d = known.Date;
    dates_.emplace(value, std::move(known));
    return d != 0;
  }

  double Amount(const std::u16string& value) {
    if (!value.empty() && !TAmountHelper::isThisAmount(value)) problem(u"unreadable amount " + value);
    return TAmountHelper::ConvertAmount(value);
  }

  void NewPart(TParsedTransaction& T) {
    auto part = std::make_unique<TParsedTransaction>(T.Account());
    part->SetDate(T.Date());
    part->SetRawDate(T.RawDate());
    part->SetPayee(T.Payee());
    part->SetSplitPart(true);
    T.AppendSplitPart(part.get());
    if (!T.SplitPart()) T.SetSplitParent(true);
    // Parts are owned by their account; the parent's Split list refers to them.
    part_ = part.get();
    if (T.Account())
      T.Account()->AdoptTransaction(std::move(part));
    else
      orphans_.push_back(std::move(part));
  }

  void Complete() {
    part_ = nullptr;
    std::unique_ptr<TParsedTransaction> T = std::move(pending_);
    if (!T || !T->isTouched()) return;  // nothing given: no transaction
    T->SetRow(++count_);
    if (T->SplitParent()) {
      bool any = false;
      for (const TParsedTransaction* part : T->Split()) any |= part->SplitAmount() != 0;
      if (!any) {
        T->SetSplitParent(false);
        T->ClearSplit();
      }
    }
    if (PaysOut(T->InvestmentAction()) && T->Amount() > 0) T->SetAmount(-T->Amount());
    // The balance of the transaction's own account, whatever account is current now. A
    // memorized record is a pattern for transactions to come, not one of the statement's:
    // its amount stays out of the balance.
    const bool memorized = section_ == Section::Memorized;
    if (TParsedAccount* A = T->Account(); A && !T->SplitPart() && !memorized) {
      A->SetBalance(A->Balance() + T->Amount());
      T->SetBalance(A->Balance());
    }
    if (memorized && T->Account() == account_) memorizedListed_ = true;
    const TRemapCodes& r = Remap();
    RemapTransaction(T.get(), r.PayeeAs, r.MemoAs, r.CheckAs, r.CategoryAs);
    if (memorized) {
      if (viewMemorized_)
        viewMemorized_(std::move(T));
      else if (T->Account())
        T->Account()->AdoptTransaction(std::move(T));
    } else if (view_) {
      view_(std::move(T));
    } else if (T->Account()) {
      T->Account()->AdoptTransaction(std::move(T));
    }
  }

  void CategoryField(const TQIFValue& v) {
    if (v.Tag == u"^") {
      if (category_) HandOutCategory();
      return;
    }
    if (!category_) {
      category_ = std::make_unique<TParsedCategory>();
      category_->SetRow(++categoryCount_);
    }
    TParsedCategory& C = *category_;
    if (v.Tag == u"N") C.SetName(v.Value);
    else if (v.Tag == u"D") C.SetDescription(v.Value);
    else if (v.Tag == u"I") C.SetCategoryType(u"I");
    else if (v.Tag == u"E") C.SetCategoryType(u"E");
    else if (v.Tag == u"B") C.SetBudget(Amount(v.Value));
    else if (v.Tag == u"T") C.SetTax(true);
    else if (v.Tag == u"R") C.SetTaxSchedule(v.Value);
  }

  void HandOutCategory() {
    std::unique_ptr<TParsedCategory> C = std::move(category_);
    if (viewCategory_) viewCategory_(std::move(C));
  }

  void SecurityField(const TQIFValue& v) {
    if (v.Tag == u"N") {
      securityName_ = v.Value;
    } else if (v.Tag == u"S") {
      securitySymbol_ = v.Value;
    } else if (v.Tag == u"T") {
      securityType_ = v.Value;
    } else if (v.Tag == u"^") {
      if (!securityName_.empty() && !securitySymbol_.empty())
        RegisterSecurityLookup(securityName_, securitySymbol_, securityType_);
      // Each record stands alone: no record takes another one's symbol.
      securityName_.clear();
      securitySymbol_.clear();
      securityType_.clear();
    }
  }

  void Close() {
    if (account_ && !account_->HasTransactions()) {
      ParsedAccounts().Free(account_);
      account_ = nullptr;
    }
    if (problems_ > kMaxLoggedProblems)
      applog::log(u"QIF: " + rtl::IntToStr(problems_ - kMaxLoggedProblems) + u" more problems");
    if (load_) load_(2, count_);
  }

  void problem(const std::u16string& text) {
    if (++problems_ <= kMaxLoggedProblems)
      applog::log(u"QIF: line " + rtl::IntToStr(lineNumber_) + u": " + text);
  }

  std::u16string fileName_;
  const TLoadCallback& load_;
  const TImportItemCallback& view_;
  const TImportCategoryItemCallback& viewCategory_;
  const TImportMemorizedItemCallback& viewMemorized_;
  std::u16string dateFormat_, currency_;

  Section section_ = Section::Transactions;
  TParsedAccount* account_ = nullptr;
  bool memorizedListed_ = false;  // account_ lists a memorized record
  std::unique_ptr<TParsedTransaction> pending_;
  TParsedTransaction* part_ = nullptr;
  TParsedTransactionList orphans_;  // parts of a transaction that has no account
  std::unique_ptr<TParsedCategory> category_;
  std::u16string securityName_, securitySymbol_, securityType_;
  // A date text's date (0 when it reads as none) and the format it proved, if any.
  struct TKnownDate {
    TDate Date = 0;
    std::u16string Proves;
  };
  std::unordered_map<std::u16string, TKnownDate> dates_;
  TQIFValue field_;
  int count_ = 0, categoryCount_ = 0, lineNumber_ = 0, problems_ = 0;
};

}  // namespace

TQIFValue getQIFValue(const std::u16string& line) {
  TQIFValue v;
  ReadQIFValue(line, v);
  return v;
}

int TQIFParser::ParseStrings(const rtl::TStringList& list, const std::u16string& filename,
                             const TLoadCallback& LoadCallback,
                             const TImportItemCallback& ViewCallback,
                             const TImportCategoryItemCallback& ViewCategoryCallback,
                             const TImportMemorizedItemCallback& ViewMemorizedCallback,
                             const TImportResetCallback&, const std::u16string& aDateFormat,
                             const std::u16string& aCurrency) {
  TQIFReader reader(filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                    ViewMemorizedCallback, aDateFormat, aCurrency);
  rtl::TListLines lines(list);
  return reader.Run(lines);
}

int TQIFParser::ParseFile(const std::u16string& filename, const TLoadCallback& LoadCallback,
                          const TImportItemCallback& ViewCallback,
                          const TImportCategoryItemCallback& ViewCategoryCallback,
                          const TImportMemorizedItemCallback& ViewMemorizedCallback,
                          const TImportResetCallback&,
                          const std::u16string& aDateFormat, const std::u16string& aCurrency) {
  try {
    std::string bytes;
    if (!rtl::ReadFileBytes(rtl::ToUtf8(filename), bytes)) {
      applog::log(u"QIF: cannot read " + filename);
      return 0;
    }
    // Read a line at a time from the bytes: a large file is not held again as lines.
    rtl::TDecodedLines lines(bytes);
    if (lines.FellBack()) applog::log(u"QIF: not UTF-8, read as Windows-1252: " + filename);
    TQIFReader reader(filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                      ViewMemorizedCallback, aDateFormat, aCurrency);
    return reader.Run(lines);
  } catch (...) {
    return 0;
  }
}

void TQIFParser::SetRemap(unsigned char PayeeAs, unsigned char MemoAs, unsigned char CheckAs,
                          unsigned char CategoryAs) {
  Remap() = {PayeeAs, MemoAs, CheckAs, CategoryAs};
}
