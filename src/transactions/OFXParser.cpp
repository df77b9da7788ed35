// The reading half of TOFXParser: OFX 1.x SGML, OFX 2.x XML and OFC read alike as a
// flat stream of tags, each followed by the text up to the next tag.
#include "transactions/OFXParser.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "rtl/FormatSettings.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "rtl/TextEncoding.h"
#include "rtl/TextLines.h"
#include "transactions/AmountHelper.h"
#include "transactions/applog.h"

namespace {

// Investment transactions open with one of these aggregates. A tag counts when its
// name occurs anywhere in the text.
const std::u16string kTransactionStartNames =
    u"BUYDEBT,BUYMF,BUYOPT,BUYOTHER,BUYSTOCK,CLOSUREOPT,INCOME,INVEXPENSE,JRNLFUND,JRNLSEC,"
    u"MARGININTEREST,REINVEST,RETOFCAP,SELLDEBT,SELLMF,SELLOPT,SELLOTHER,SELLSTOCK,SPLIT,TRANSFER";

// A plain substring search over the comma-joined list, so a name counts when it lies anywhere
// inside it; for example "SELLMF" and "MF" both count, while "INVBUY" does not.
bool IsTransactionStartName(const std::u16string& name) {
  // The empty name must be refused here: find of an empty string returns 0 and would count as
  // found. 14 is the length of MARGININTEREST, the longest listed name.
  if (name.empty() || name.size() > 14) return false;  // longer than any of the names
  return kTransactionStartNames.find(name) != std::u16string::npos;
}

// The *End values stand for the same names with a leading "/". Other covers every name missing
// from Classify's table, including the investment aggregates, which HandleTransactionTag then
// tests by text.
enum class Tag {
  Other,
  SecList, SecListEnd, SecInfoEnd, SecName, Ticker, UniqueId, UniqueIdType,
  StmtRs, CcStmtRs, InvStmtRs, BankTranList, InvTranList, StmtRsEnd, CcStmtRsEnd, InvStmtRsEnd,
  AcctId, CcAcctTo, CcAcctToEnd, BankAcctTo, BankAcctToEnd, InvAcctTo, InvAcctToEnd,
  AcctTo, AcctToEnd, BankId, BranchId, IntuBid, Org, Fid, AcctType, CurDef, DtStart, DtEnd,
  LedgerBal, AvailBal, LedgerBalEnd, BalAmt,
  StmtTrn, StmtTrnEnd,
  TrnType, DtPosted, DtUser, DtSettle, DtTrade, TrnAmt, Total, FitId, Name, Memo, CheckNum,
  RefNum, CurRate, CurSym, Units, UnitPrice, Markup, Commission, OptSellType, OptBuyType, Fees,
};

// Takes the name without its brackets and already upper-cased. The lookup is exact, so a name
// carrying attributes or blanks, such as an XML declaration, comes back as Other.
Tag Classify(const std::u16string& name) {
  static const std::unordered_map<std::u16string, Tag> tags = {
      {u"SECLIST", Tag::SecList}, {u"/SECLIST", Tag::SecListEnd}, {u"/SECINFO", Tag::SecInfoEnd},
      {u"SECNAME", Tag::SecName}, {u"TICKER", Tag::Ticker}, {u"UNIQUEID", Tag::UniqueId},
      {u"UNIQUEIDTYPE", Tag::UniqueIdType}, {u"STMTRS", Tag::StmtRs}, {u"CCSTMTRS", Tag::CcStmtRs},
      {u"INVSTMTRS", Tag::InvStmtRs}, {u"BANKTRANLIST", Tag::BankTranList},
      {u"INVTRANLIST", Tag::InvTranList}, {u"/STMTRS", Tag::StmtRsEnd},
      {u"/CCSTMTRS", Tag::CcStmtRsEnd}, {u"/INVSTMTRS", Tag::InvStmtRsEnd},
      {u"ACCTID", Tag::AcctId}, {u"CCACCTTO", Tag::CcAcctTo}, {u"/CCACCTTO", Tag::CcAcctToEnd},
      {u"BANKACCTTO", Tag::BankAcctTo}, {u"/BANKACCTTO", Tag::BankAcctToEnd},
      {u"INVACCTTO", Tag::InvAcctTo}, {u"/INVACCTTO", Tag::InvAcctToEnd},
      {u"ACCTTO", Tag::AcctTo}, {u"/ACCTTO", Tag::AcctToEnd},
      {u"BANKID", Tag::BankId}, {u"BRANCHID", Tag::BranchId}, {u"INTU.BID", Tag::IntuBid},
      {u"ORG", Tag::Org}, {u"FID", Tag::Fid}, {u"ACCTTYPE", Tag::AcctType},
      {u"CURDEF", Tag::CurDef}, {u"DTSTART", Tag::DtStart}, {u"DTEND", Tag::DtEnd},
      {u"LEDGERBAL", Tag::LedgerBal}, {u"AVAILBAL", Tag::AvailBal},
      {u"/LEDGERBAL", Tag::LedgerBalEnd}, {u"BALAMT", Tag::BalAmt}, {u"STMTTRN", Tag::StmtTrn},
      {u"/STMTTRN", Tag::StmtTrnEnd}, {u"TRNTYPE", Tag::TrnType}, {u"DTPOSTED", Tag::DtPosted},
      {u"DTUSER", Tag::DtUser}, {u"DTSETTLE", Tag::DtSettle}, {u"DTTRADE", Tag::DtTrade},
      {u"TRNAMT", Tag::TrnAmt}, {u"TOTAL", Tag::Total}, {u"FITID", Tag::FitId},
      {u"NAME", Tag::Name}, {u"MEMO", Tag::Memo}, {u"CHECKNUM", Tag::CheckNum},
      {u"REFNUM", Tag::RefNum}, {u"CURRATE", Tag::CurRate}, {u"CURSYM", Tag::CurSym},
      {u"UNITS", Tag::Units}, {u"UNITPRICE", Tag::UnitPrice}, {u"MARKUP", Tag::Markup},
      {u"COMMISSION", Tag::Commission}, {u"OPTSELLTYPE", Tag::OptSellType},
      {u"OPTBUYTYPE", Tag::OptBuyType}, {u"FEES", Tag::Fees},
  };
  // Unknown names are not an error; they fall through to the transaction handler, which ignores
  // them unless they open or close an investment aggregate.
  const auto it = tags.find(name);
  return it == tags.end() ? Tag::Other : it->second;
}

// Upper-cases a tag in place (the buffer is reused from tag to tag).
void UpperTag(std::u16string_view s, std::u16string& out) {
  // ASCII letters are upper-cased in the copy itself; any character from 0x80 up only raises a
  // flag.
  out.assign(s);
  bool ascii = true;
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    else if (c >= 0x80) ascii = false;
  }
  // The full Unicode upper-casing is run on the untouched view `s`, not on `out`, so the ASCII
  // letters already changed in `out` do not matter.
  if (!ascii) out = rtl::UpperCase(s);
}

// The values one transaction collects before it is completed. Cleared, not replaced,
// between transactions: the strings keep their room, which spares the allocator a
// great many small blocks on large files.
struct TCollected {
  // Each field holds the raw text of the latest tag of its kind, so a repeated tag overwrites the
  // earlier one. TRNAMT and TOTAL both land in Amount. InvestmentAction is the opening aggregate's
  // name, or empty for STMTTRN.
  std::u16string TrnType, Amount, Posted, Settle, User, Trade, FitId, Name, Memo, CheckNum,
      RefNum, UniqueId, UniqueIdType, Units, UnitPrice, Markup, Commission, Fees, OptSellType,
      OptBuyType, CurSym, CurRate, InvestmentAction;
  void Clear() {
    for (std::u16string* v : {&TrnType, &Amount, &Posted, &Settle, &User, &Trade, &FitId, &Name,
                              &Memo, &CheckNum, &RefNum, &UniqueId, &UniqueIdType, &Units,
                              &UnitPrice, &Markup, &Commission, &Fees, &OptSellType, &OptBuyType,
                              &CurSym, &CurRate, &InvestmentAction})
      v->clear();
  }
};

// One SECINFO's values, filled between SECLIST and /SECINFO and handed on by CommitSecurity.
struct TSecurityValues {
  std::u16string UniqueId, UniqueIdType, Name, Ticker;
};

// The text of the lines from the start marker on, handed out as tags and values. The
// lines are trimmed and joined without a separator, and read only as the scan needs
// them; what has been handed out is dropped from the front now and then, so the cost
// stays linear in the size of the input whatever its line structure.
class TTagStream {
 public:
  // The constructor already consumes lines up to the start marker; when none is found, Started
  // stays false and Next always returns false.
  explicit TTagStream(rtl::TLineSource& lines) : lines_(lines) { FindStart(); }

  bool Started() const { return started_; }

  // The next tag (upper-cased, with its brackets) and its value; false at the end of
  // the input. `truncated` tells that the input ended inside a tag.
  bool Next(std::u16string& tag, std::u16string& value, bool& truncated) {
    // Example: with the buffer "<TRNTYPE>DEBIT<DTPOSTED>2020", the first call gives tag
    // "<TRNTYPE>" and value "DEBIT" and leaves pos_ on the following "<".
    truncated = false;
    if (!started_) return false;
    size_t lt, gt;
    // Where the search for ">" resumes: once more lines have been appended, only the new text is
    // searched, so a long tag spread over many lines is not rescanned each time.
    size_t searchGt = pos_;
    while (true) {
      lt = buf_.find(u'<', pos_);
      if (lt == std::u16string::npos) {
        // Text outside any tag is dropped; more lines may bring the next tag.
        pos_ = buf_.size();
        Compact();
        if (!ReadLine()) return false;
        searchGt = pos_;
        continue;
      }
      // Stray text and ">" before the next "<" belong to no tag.
      pos_ = lt;
      // A ">" before the "<" is skipped by starting past lt. Because lines are joined without a
      // separator, a tag split across lines reads as one tag.
      gt = buf_.find(u'>', std::max(searchGt, lt + 1));
      if (gt != std::u16string::npos) break;
      searchGt = buf_.size();
      // The input ended after a "<" without a ">": the partial tag is not handed out.
      if (!ReadLine()) {
        truncated = true;
        return false;
      }
    }
    UpperTag(std::u16string_view(buf_).substr(lt, gt - lt + 1), tag);
    pos_ = gt + 1;
    // A value runs up to the next "<", so lines are read until one appears or the input ends.
    // Lines of a value are joined with nothing between them: "AB" followed by the line "CD" gives
    // "ABCD".
    size_t next = buf_.find(u'<', pos_);
    while (next == std::u16string::npos) {
      const size_t searched = buf_.size();
      if (!ReadLine()) break;
      next = buf_.find(u'<', searched);
    }
    const size_t end = next == std::u16string::npos ? buf_.size() : next;
    size_t b = pos_, e = end;
    while (b < e && buf_[b] <= u' ') ++b;
    while (e > b && buf_[e - 1] <= u' ') --e;
    // Characters up to and including the blank are trimmed from both ends, so control characters
    // go as well.
    value.assign(buf_, b, e - b);
    // pos_ is left on the next "<", which the following call finds at once.
    pos_ = end;
    Compact();
    return true;
  }

 private:
  // The marker is searched case-sensitively and only as written, without attributes. Text before
  // it, and every earlier line, is skipped. Both markers are 5 characters long, so the skip past
  // them is the same.
  void FindStart() {
    std::u16string_view s;
    while (lines_.Next(s)) {
      size_t at = s.find(u"<OFX>");
      if (at == std::u16string::npos) at = s.find(u"<OFC>");
      if (at == std::u16string::npos) continue;
      started_ = true;
      buf_ = rtl::Trim(s.substr(at + 5));
      return;
    }
  }

  bool ReadLine() {
    std::u16string_view s;
    if (!lines_.Next(s)) return false;
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    // No separator is added, matching the way values and tags are joined in Next.
    buf_.append(s.substr(b, e - b));
    return true;
  }

  void Compact() {
    // Drops the consumed front only after more than 4096 characters have been consumed and they
    // make up more than half of the buffer. For example, pos_ 5000 with size 8000 erases, while
    // size 12000 keeps. Each erase therefore removes at least as much as it keeps, so the copying
    // stays linear.
    if (pos_ > 4096 && pos_ * 2 > buf_.size()) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
  }

  // The line source is referenced, not owned, and must outlive the stream. buf_ holds the joined
  // text, and pos_ is the index of its first character not yet handed out.
  rtl::TLineSource& lines_;
  bool started_ = false;
  std::u16string buf_;
  size_t pos_ = 0;
};

// A state machine fed one tag at a time. Flags tell whether a statement, transaction, ledger
// balance, transfer target or security list is open. Transactions are collected into TCollected,
// become TParsedTransaction objects on completion, and are handed over only in Finish, after
// balances are applied.
class TOFXReader {
 public:
  TOFXReader(const std::u16string& fileName, const TLoadCallback& load,
             const TImportItemCallback& view)
      : fileName_(fileName), load_(load), view_(view) {}

  // load_ is called with (0,0) at the start, with (1,count) before each tag, where false stops
  // reading, and with (2,0) at the end. The result is the number of transactions kept, which is
  // also the last row number given.
  int Run(rtl::TLineSource& lines) {
    if (load_) load_(0, 0);
    TTagStream stream(lines);
    if (!stream.Started()) applog::log(u"OFX: no <OFX> or <OFC> start marker in " + fileName_);
    std::u16string tag, value;
    bool truncated = false;
    // Without a load callback the whole input is read.
    while (!load_ || load_(1, count_)) {
      if (!stream.Next(tag, value, truncated)) break;
      Handle(tag, value);
    }
    if (truncated) applog::log(u"OFX: the input ends inside a tag");
    // The open transaction is completed before Finish so that it takes part in balancing and
    // hand-over.
    if (inTransaction_) {
      // A cut file keeps what its last transaction got so far.
      applog::log(u"OFX: the input ends inside a transaction");
      Complete();
    }
    Finish();
    if (load_) load_(2, 0);
    return count_;
  }

 private:
  // Strips the brackets, so "<MEMO>" gives "MEMO" and "</STMTTRN>" gives "/STMTTRN". The order of
  // the tests below matters: the security list first, then statement start and end, then tags
  // outside a statement, then account tags, and only then transaction tags.
  void Handle(const std::u16string& tagText, const std::u16string& rawValue) {
    if (tagText.size() >= 2)
      name_.assign(tagText, 1, tagText.size() - 2);
    else
      name_.clear();
    const std::u16string& name = name_;
    // Entities are decoded only when a "&" is present; the decoded text goes into the reused
    // member decoded_.
    const bool entities = rawValue.find(u'&') != std::u16string::npos;
    const std::u16string& value = entities ? (decoded_ = ConvertSpecialCharacters(rawValue)) : rawValue;
    const Tag tag = Classify(name);
    // Inside SECLIST, UNIQUEID and UNIQUEIDTYPE belong to the security and never reach a
    // transaction.
    if (HandleSecurityList(tag, value)) return;
    // A statement start inside an open statement ends that one first and is then
    // handled again.
    while (IsStatementStart(tag)) {
      // This loop runs at most twice. A STMTRS inside an open statement ends it, and then, with
      // inStatement_ false, it opens a new account. BANKTRANLIST and INVTRANLIST start a statement
      // only when none is open.
      if (!inStatement_) {
        OpenStatement(tag);
        return;
      }
      EndStatement();
    }
    if (tag == Tag::StmtRsEnd || tag == Tag::CcStmtRsEnd || tag == Tag::InvStmtRsEnd) {
      if (inStatement_) EndStatement();
      inCardTarget_ = inTransferTarget_ = inLedger_ = false;
      return;
    }
    // Any tag outside a statement, such as a closing wrapper after /STMTRS, drops the latest
    // account if it received no transaction.
    if (!inStatement_) {
      DropEmptyCurrentAccount();
      return;
    }
    if (HandleAccountTag(tag, value)) return;
    HandleTransactionTag(tag, name, value);
  }

  // Only this check decides what opens an account; OpenStatement receives the same tag to choose
  // the type.
  bool IsStatementStart(Tag tag) const {
    return tag == Tag::StmtRs || tag == Tag::CcStmtRs || tag == Tag::InvStmtRs ||
           (!inStatement_ && (tag == Tag::BankTranList || tag == Tag::InvTranList));
  }

  // Returns true when the tag was used here. Outside SECLIST only the three list tags are taken;
  // inside it, other tags fall through to normal handling.
  bool HandleSecurityList(Tag tag, const std::u16string& value) {
    switch (tag) {
      case Tag::SecList:
        inSecList_ = true;
        security_ = {};
        return true;
      case Tag::SecInfoEnd:
        CommitSecurity();
        return true;
      case Tag::SecListEnd:
        CommitSecurity();
        inSecList_ = false;
        return true;
      default:
        break;
    }
    if (!inSecList_) return false;
    switch (tag) {
      case Tag::UniqueId: security_.UniqueId = value; return true;
      case Tag::UniqueIdType: security_.UniqueIdType = value; return true;
      case Tag::SecName: security_.Name = value; return true;
      case Tag::Ticker: security_.Ticker = value; return true;
      default: return false;
    }
  }

  // A security is registered only with a UniqueId. The values are reset each time, so a /SECLIST
  // right after the last /SECINFO registers nothing again.
  void CommitSecurity() {
    if (!security_.UniqueId.empty())
      RegisterSecurityLookup(security_.UniqueId, security_.UniqueIdType, security_.Name,
                             security_.Ticker);
    security_ = {};
  }

  // The type chosen here is a first guess from the opening tag; a later ACCTTYPE replaces it.
  void OpenStatement(Tag tag) {
    // The account is named after the part of the file name following the last "/".
    TParsedAccount* A = TParsedAccount::Create(rtl::CopyFrom(fileName_, rtl::LastPos(u'/', fileName_) + 1));
    if (tag == Tag::CcStmtRs) {
      A->SetAccountType(atCreditCard);
      A->SetAccountRawType(u"CREDITCARD");
    } else if (tag == Tag::InvStmtRs || tag == Tag::InvTranList) {
      A->SetAccountType(atInvestment);
      A->SetAccountRawType(u"INVESTMENT");
    } else {
      A->SetAccountType(atChequing);
      A->SetAccountRawType(u"CHECKING");
    }
    accounts_.push_back(A);
    current_ = A;
    inStatement_ = true;
    inLedger_ = false;
  }

  // Completing the open transaction must come before the flags are cleared, or it would be lost.
  void EndStatement() {
    if (inTransaction_) Complete();
    inStatement_ = inTransaction_ = inCardTarget_ = inTransferTarget_ = inLedger_ = false;
  }

  // An account whose statement held no transaction goes again, from the program's
  // list and from ours.
  void DropAccount(TParsedAccount* A) {
    // The account dropped while reading is the latest one.
    auto it = std::find(accounts_.rbegin(), accounts_.rend(), A);
    // std::next(it).base() is the forward iterator to the same element the reverse iterator points
    // at.
    if (it != accounts_.rend()) accounts_.erase(std::next(it).base());
    if (current_ == A) current_ = nullptr;
    ParsedAccounts().Free(A);
  }

  void DropEmptyCurrentAccount() {
    if (current_ && !current_->HasTransactions()) DropAccount(current_);
  }

  // Returns true for every account tag, even one ignored in a target, so that it never reaches the
  // transaction handler. Without a current account nothing is consumed.
  bool HandleAccountTag(Tag tag, const std::u16string& value) {
    TParsedAccount* A = current_;
    if (!A) return false;
    // Inside a transfer target the account tags describe the other account.
    const bool target = inTransferTarget_ || inCardTarget_;
    switch (tag) {
      // In a card target the ID names a sub-account; in a transfer target it is the other
      // account's ID and is ignored.
      case Tag::AcctId:
        if (inCardTarget_)
          SubAccount(value);
        else if (!inTransferTarget_)
          A->SetAccountID(value);
        return true;
      case Tag::CcAcctTo: inCardTarget_ = true; return true;
      case Tag::CcAcctToEnd: inCardTarget_ = false; return true;
      case Tag::AcctTo:  // OFC's
      case Tag::BankAcctTo:
      case Tag::InvAcctTo: inTransferTarget_ = true; return true;
      case Tag::AcctToEnd:
      case Tag::BankAcctToEnd:
      case Tag::InvAcctToEnd: inTransferTarget_ = false; return true;
      case Tag::BankId: if (!target) A->SetBankID(value); return true;
      case Tag::BranchId: if (!target) A->SetBranchID(value); return true;
      case Tag::IntuBid: A->SetIntuBID(value); return true;
      case Tag::Org: A->SetFinancialOrganization(value); return true;
      case Tag::Fid: A->SetFinancialOrganizationID(value); return true;
      // ACCTTYPE also clears the account name and maps the raw text to the program's type,
      // replacing the type chosen from the statement tag.
      case Tag::AcctType:
        if (!target) {
          A->SetAccountName(u"");
          A->SetAccountRawType(value);
          A->SetAccountType(TParsedAccount::GetAccountType(value));
        }
        return true;
      case Tag::CurDef: A->SetCurrency(value); return true;
      case Tag::DtStart:
      case Tag::DtEnd: return true;
      // BALAMT counts only between LEDGERBAL and /LEDGERBAL; AVAILBAL ends that span, so the
      // available balance is ignored.
      case Tag::LedgerBal: inLedger_ = true; return true;
      case Tag::AvailBal:
      case Tag::LedgerBalEnd: inLedger_ = false; return true;
      case Tag::BalAmt:
        if (inLedger_) {
          std::u16string raw = value;
          const char16_t sep = rtl::FormatSettings().DecimalSeparator;
          // Only the first "." is replaced by the local decimal separator; for example "1234.56"
          // becomes "1234,56" when the separator is ",".
          const size_t dot = raw.find(u'.');
          if (sep != u'.' && dot != std::u16string::npos) raw[dot] = sep;
          A->SetRawBalance(raw);
        }
        return true;
      default:
        return false;
    }
  }

  // The first card-target ID becomes the sub-account, and the same ID again changes nothing. A
  // different ID creates a copy of the account, which becomes current, so later transactions go to
  // the copy while earlier ones stay with the first.
  void SubAccount(const std::u16string& id) {
    TParsedAccount* A = current_;
    if (A->SubAccountID().empty()) {
      A->SetSubAccountID(id);
      return;
    }
    if (A->SubAccountID() == id) return;
    // Organization, organization ID and balance are not among the copied fields.
    TParsedAccount* B = TParsedAccount::Create(A->FileName());
    B->SetAccountID(A->AccountID());
    B->SetAccountName(A->AccountName());
    B->SetAccountRawType(A->AccountRawType());
    B->SetAccountType(A->AccountType());
    B->SetCurrency(A->Currency());
    B->SetBankID(A->BankID());
    B->SetBranchID(A->BranchID());
    B->SetIntuBID(A->IntuBID());
    B->SetSubAccountID(id);
    accounts_.push_back(B);
    current_ = B;
  }

  // STMTTRN or an investment aggregate opens a transaction, and its closing tag completes it.
  void HandleTransactionTag(Tag tag, const std::u16string& name, const std::u16string& value) {
    // No known tag is part of a start name, so only unknown ones need the text search.
    const bool other = tag == Tag::Other;
    // A start while a transaction is open completes the earlier one first, so unclosed
    // transactions still each yield one.
    if (tag == Tag::StmtTrn || (other && IsTransactionStartName(name))) {
      if (inTransaction_) Complete();  // and then this tag opens the next one
      inTransaction_ = true;
      collected_.Clear();
      // For investment aggregates the raw name, e.g. "BUYSTOCK", is kept as the action.
      collected_.InvestmentAction = tag == Tag::StmtTrn ? std::u16string() : name;
      return;
    }
    if (tag == Tag::StmtTrnEnd ||
        (other && name.size() > 1 && name[0] == u'/' && IsTransactionStartName(name.substr(1)))) {
      if (inTransaction_) Complete();
      return;
    }
    // Field tags outside a transaction, such as statement-level ones, are dropped.
    if (!inTransaction_) return;
    TCollected& c = collected_;
    // A tag repeated within one transaction overwrites its field; TRNAMT and TOTAL share Amount,
    // so the later of the two wins.
    switch (tag) {
      case Tag::TrnType: c.TrnType = value; break;
      case Tag::DtPosted: c.Posted = value; break;
      case Tag::DtUser: c.User = value; break;
      case Tag::DtSettle: c.Settle = value; break;
      case Tag::DtTrade: c.Trade = value; break;
      case Tag::TrnAmt:
      case Tag::Total: c.Amount = value; break;
      case Tag::FitId: c.FitId = value; break;
      case Tag::Name: c.Name = value; break;
      case Tag::Memo: c.Memo = value; break;
      case Tag::CheckNum: c.CheckNum = value; break;
      case Tag::RefNum: c.RefNum = value; break;
      case Tag::CurRate: c.CurRate = value; break;
      case Tag::CurSym: c.CurSym = value; break;
      case Tag::UniqueId: c.UniqueId = value; break;
      case Tag::UniqueIdType: c.UniqueIdType = value; break;
      case Tag::Units: c.Units = value; break;
      case Tag::UnitPrice: c.UnitPrice = value; break;
      case Tag::Markup: c.Markup = value; break;
      case Tag::Commission: c.Commission = value; break;
      case Tag::OptSellType: c.OptSellType = value; break;
      case Tag::OptBuyType: c.OptBuyType = value; break;
      case Tag::Fees: c.Fees = value; break;
      default: break;
    }
  }

  static double Amount(const std::u16string& s) { return TAmountHelper::ConvertAmount(s); }

  void Complete() {
    inTransaction_ = false;
    const TCollected& c = collected_;
    auto T = std::make_unique<TParsedTransaction>();
    // The first non-empty of posted, user, settle and trade date. For example, with only DTTRADE
    // "20200115", all four dates of the transaction come from it.
    const std::u16string& dateText =
        !c.Posted.empty() ? c.Posted : !c.User.empty() ? c.User : !c.Settle.empty() ? c.Settle : c.Trade;
    if (!dateText.empty()) T->SetDate(TOFXParser::OFXStrToDate(dateText));
    T->SetInitiatedDate(!c.User.empty() ? TOFXParser::OFXStrToDate(c.User) : T->Date());
    T->SetSettleDate(!c.Settle.empty() ? TOFXParser::OFXStrToDate(c.Settle) : T->Date());
    T->SetTradeDate(!c.Trade.empty() ? TOFXParser::OFXStrToDate(c.Trade) : T->Date());
    // Those three always touch the transaction; only collected values decide below.
    T->SetNotTouched();
    // A date alone is enough to keep the transaction.
    bool any = !dateText.empty();
    const auto text = [&](const std::u16string& v, auto setter) {
      if (!v.empty()) {
        (T.get()->*setter)(v);
        any = true;
      }
    };
    // Numbers are read by TAmountHelper::ConvertAmount from the raw text.
    const auto number = [&](const std::u16string& v, void (TParsedTransaction::*setter)(double)) {
      if (!v.empty()) {
        (T.get()->*setter)(Amount(v));
        any = true;
      }
    };
    text(c.OptSellType, &TParsedTransaction::SetOptionSellType);
    text(c.OptBuyType, &TParsedTransaction::SetOptionBuyType);
    number(c.Amount, &TParsedTransaction::SetAmount);
    text(c.CurSym, &TParsedTransaction::SetCurrency);
    // A rate that is not above 0 is not set, so it gives the transaction nothing.
    if (!c.CurRate.empty()) {
      const double rate = Amount(c.CurRate);
      if (rate > 0) {
        T->SetRate(rate);
        any = true;
      }
    }
    // Memo and name are each stored twice: as raw text and as the working memo and payee.
    text(c.Memo, &TParsedTransaction::SetRawMemo);
    text(c.Memo, &TParsedTransaction::SetMemo);
    text(c.Name, &TParsedTransaction::SetRawName);
    text(c.Name, &TParsedTransaction::SetPayee);
    text(c.CheckNum, &TParsedTransaction::SetCheckNum);
    text(c.RefNum, &TParsedTransaction::SetReference2);
    text(c.FitId, &TParsedTransaction::SetReference);
    text(c.InvestmentAction, &TParsedTransaction::SetInvestmentAction);
    text(c.TrnType, &TParsedTransaction::SetTransType);
    if (!c.UniqueId.empty()) {
      T->SetSecurityID(c.UniqueId);
      T->SetSecurityType(c.UniqueIdType);
      any = true;
    }
    number(c.UnitPrice, &TParsedTransaction::SetPrice);
    number(c.Commission, &TParsedTransaction::SetCommission);
    number(c.Units, &TParsedTransaction::SetQuantity);
    number(c.Fees, &TParsedTransaction::SetFees);
    number(c.Markup, &TParsedTransaction::SetMarkup);
    collected_.Clear();
    // When nothing was collected or there is no account, the unique_ptr destroys the transaction
    // and count_ does not move, so row numbers of kept transactions run 1, 2, 3 without gaps.
    if (!any || !current_) return;  // nothing was given: no transaction
    T->SetTouched();
    // The account gets a raw pointer, while pending_ owns the object until Finish hands it over.
    T->SetRow(++count_);
    current_->AddTransaction(T.get());
    pending_[current_].push_back(std::move(T));
  }

  void Finish() {
    for (TParsedAccount* A : std::vector<TParsedAccount*>(accounts_)) {
      const auto& list = A->Transactions();
      // A list whose first date is later than its last, e.g. 2020-03-31 then 2020-03-01, is taken
      // as newest first. A list of fewer than two transactions counts as in order.
      const bool reversed = list.size() >= 2 && list.front()->Date() > list.back()->Date();
      A->ApplyBalance(reversed, reversed);
      A->PopulateSecurities();
      // Hand-over in the account's order; what is not handed over stays with the account.
      TParsedTransactionList items = std::move(pending_[A]);
      bool handing = static_cast<bool>(view_);
      // Each transaction gets EnhanceMemo and then goes to view_. Once load_ returns false, the
      // rest, and all of them when there is no view_, are adopted by the account instead. The
      // check comes after each hand-over, so at least one is handed when view_ is set.
      for (size_t i = 0; i < items.size(); ++i) {
        items[i]->EnhanceMemo();
        if (!handing) {
          A->AdoptTransaction(std::move(items[i]));
          continue;
        }
        view_(std::move(items[i]));
        if (load_ && !load_(1, static_cast<int>(i))) handing = false;
      }
    }
    pending_.clear();
    // Accounts that stayed empty (a statement without transactions) go, all at once: a
    // file may hold thousands of empty statements.
    std::vector<TParsedAccount*> empty;
    // An in-place stable compaction: kept accounts keep their order, and the empty ones are
    // collected and freed by a single call.
    size_t kept = 0;
    for (TParsedAccount* A : accounts_) {
      if (A->HasTransactions())
        accounts_[kept++] = A;
      else
        empty.push_back(A);
    }
    accounts_.resize(kept);
    // current_ must not keep pointing at an account freed just below.
    if (current_ && !current_->HasTransactions()) current_ = nullptr;
    ParsedAccounts().Free(empty);
  }

  // load_ and view_ are references to the caller's callbacks, which must outlive the reader, as
  // they do in ParseStrings and ParseFile.
  std::u16string fileName_;
  const TLoadCallback& load_;
  const TImportItemCallback& view_;
  std::vector<TParsedAccount*> accounts_;
  // The transactions created, by account, until they are handed over.
  std::unordered_map<TParsedAccount*, TParsedTransactionList> pending_;
  TParsedAccount* current_ = nullptr;
  bool inStatement_ = false, inTransaction_ = false, inLedger_ = false;
  bool inCardTarget_ = false, inTransferTarget_ = false, inSecList_ = false;
  TCollected collected_;
  TSecurityValues security_;
  std::u16string decoded_, name_;
  int count_ = 0;
};

// Digits only; a field that is cut short, missing or holds anything else is 0.
int Field(std::u16string_view s, size_t index, size_t count) {
  // A zero month or day then makes TryEncodeDate fail, while zero time fields simply mean
  // midnight.
  if (index + count > s.size()) return 0;
  int v = 0;
  for (char16_t c : s.substr(index, count)) {
    if (!rtl::IsDigit(c)) return 0;
    v = v * 10 + (c - u'0');
  }
  return v;
}

}  // namespace

// Reads lines already held in memory; the same reader handles them as a file.
int TOFXParser::ParseStrings(const rtl::TStringList& list, const std::u16string& filename,
                             const TLoadCallback& LoadCallback,
                             const TImportItemCallback& ViewCallback) {
  TOFXReader reader(filename, LoadCallback, ViewCallback);
  rtl::TListLines lines(list);
  return reader.Run(lines);
}

int TOFXParser::ParseFile(const std::u16string& filename, const TLoadCallback& LoadCallback,
                          const TImportItemCallback& ViewCallback) {
  std::string bytes;
  // An unreadable file logs and returns 0 without calling the load callback.
  if (!rtl::ReadFileBytes(rtl::ToUtf8(filename), bytes)) {
    applog::log(u"OFX: cannot read " + filename);
    return 0;
  }
  // Read a line at a time from the bytes: a large file is not held again as lines.
  rtl::TDecodedLines lines(bytes);
  if (lines.FellBack()) applog::log(u"OFX: not UTF-8, read as Windows-1252: " + filename);
  TOFXReader reader(filename, LoadCallback, ViewCallback);
  return reader.Run(lines);
}

TDate TOFXParser::OFXStrToDate(const std::u16string& s) {
  // The zone in brackets is cut off and not applied. For example, "20200131120000.500[-5:EST]"
  // becomes "20200131120000.500".
  std::u16string_view part = std::u16string_view(s).substr(0, s.find(u'['));
  int msec = 0;
  const size_t dot = part.find(u'.');
  if (dot != std::u16string_view::npos) {
    double fraction = 0;
    // The fraction is parsed with its dot: ".500" gives 0.5 and so 500 ms. A fraction that fails
    // to parse leaves 0 ms, and the digits after the dot are dropped either way.
    if (rtl::TryStrToFloat(part.substr(dot), fraction) && fraction >= 0 && fraction < 1)
      msec = static_cast<int>(fraction * 1000);
    part = part.substr(0, dot);
  }
  rtl::TDateTime date = 0, time = 0;
  // "20200131" alone gives 31 January 2020 at 00:00; "20201331" fails and gives 0. A failing time
  // also gives 0, not the date alone.
  if (!rtl::TryEncodeDate(Field(part, 0, 4), Field(part, 4, 2), Field(part, 6, 2), date)) return 0;
  if (!rtl::TryEncodeTime(Field(part, 8, 2), Field(part, 10, 2), Field(part, 12, 2), msec, time))
    return 0;
  return date + time;
}

// "buystock" gives "BUY" and "SELLMF" gives "SELL"; anything else, e.g. "INCOME", comes back
// trimmed and upper-cased.
std::u16string TOFXParser::GetInvestmentAction(const std::u16string& RawAction) {
  const std::u16string a = rtl::UpperCase(rtl::Trim(RawAction));
  if (rtl::StartsStr(u"BUY", a)) return u"BUY";
  if (rtl::StartsStr(u"SELL", a)) return u"SELL";
  return a;
}

// Only &amp;, &lt; and &gt; are decoded, in any letter case; other entities such as "&quot;" stay
// as written.
std::u16string ConvertSpecialCharacters(const std::u16string& s) {
  if (s.find(u'&') == std::u16string::npos) return s;
  std::u16string out;
  out.reserve(s.size());
  // A single pass: the text produced is not scanned again, so "&amp;lt;" becomes "&lt;", not "<".
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      const std::u16string_view rest = std::u16string_view(s).substr(i);
      const auto entity = [&](std::u16string_view name) {
        return rest.size() >= name.size() && rtl::SameText(rest.substr(0, name.size()), name);
      };
      if (entity(u"&amp;")) {
        out += u'&';
        // The skip is one less than the entity's length because the loop's ++i moves past its last
        // character.
        i += 4;
        continue;
      }
      if (entity(u"&lt;")) {
        out += u'<';
        i += 3;
        continue;
      }
      if (entity(u"&gt;")) {
        out += u'>';
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}
