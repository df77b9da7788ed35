// The writing half of TOFXParser: OFX 1.02 SGML for the targets we support.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "rtl/Clock.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "rtl/TextEncoding.h"
#include "transactions/OFXParser.h"
#include "transactions/utils_cmd.h"

namespace {

// Bank ID written when the account's own is not kept; SetDefaultBankID falls back to it whenever
// the given text is blank after trimming.
const char16_t* const kDefaultBankID = u"122000661";
// Account ID used when an account has neither a target ID nor an ID of its own, and the value
// SetDefaultAccountID restores on blank input.
const char16_t* const kDefaultAccountID = u"10000001";
const char16_t* const kAmountFormat = u"0.00;-0.00";
// Longest NAME most importers accept; YNAB takes the OFX maximum.
constexpr int kShortNameLimit = 32;
// Cap for NAME on the YNAB targets, for name and memo under "Western" before the description is
// added to the payee, for security names, and the initial memo limit.
constexpr int kLongTextLimit = 255;
// CHECKNUM values are cut to this many UTF-16 units.
constexpr int kCheckNumLimit = 12;

// One process-wide instance, reached through Settings(); every writer call reads it, so the values
// stay from one file to the next until they are set again or ResetWriterSettings runs.
struct TWriterSettings {
  std::u16string DefaultCurrency = u"USD";
  std::u16string DefaultBankID = kDefaultBankID;
  std::u16string DefaultAccountID = kDefaultAccountID;
  std::u16string DefaultAccountType = u"CHECKING";
  std::u16string BranchID;
  double Balance = 0;
  // SetBalance always sets this flag, but the footer also requires a non-zero Balance, so setting
  // 0 still leaves each account's own balance in place.
  bool BalanceSet = false;
  std::u16string Encoding = u"Western";
  // Index of the selected target; 0 equals Regular's position even before FillOFXVersions runs,
  // while every other target position is -2 until then.
  int OFXVersion = 0;
  // Starts at -3, unlike the -2 of unfilled QFX positions, so before FillQFXVersions the YNAB
  // name-length rule cannot match.
  int QFXVersion = -3;
  // Units the memo is cut to, after markup is stripped and the text is trimmed.
  int LimitMemo = kLongTextLimit;
  bool AddDescriptionToPayee = false;
  bool CloseAllTags = false;
  bool GenerateUniqueReference = false;
  bool DeterministicReference = false;
  // True: any non-empty check number makes a check. False: only a number that parses as a non-zero
  // integer does.
  bool NonNumericChecks = true;
  bool KeepAsInSource = false;
  bool ForceCurrency = false;
  // True: a split parent is written as its parts, not as one transaction.
  bool SeparateSplitParts = true;
};

// Function-local static, created on first use and shared by every writer call.
TWriterSettings& Settings() {
  static TWriterSettings settings;
  return settings;
}

// List positions of the targets, written by FillOFXVersions and compared by IsTarget.
TOFXTargetPositions& Targets() {
  static TOFXTargetPositions positions;
  return positions;
}

// List positions of the QFX versions, written by FillQFXVersions.
TQFXVersionPositions& QFXPositions() {
  static TQFXVersionPositions positions;
  return positions;
}

// What one file being written needs to stay well-formed: the message set that is open
// and the references already given, so that no two transactions share one.
struct TFileState {
  // Non-zero means one message-set tag has been opened and not yet closed; the value picks the
  // closing tag.
  unsigned char OpenSet = 0;  // 0 none, else the kind (1 bank, 2 card, 4 investment)
  // Every reference written in the current file, source ones included, so a generated reference
  // never repeats one already used.
  std::unordered_set<std::u16string> Fitids;
  // Per generated reference, the suffix to try next: every lower one is taken, so a
  // statement of many identical purchases does not try them all again each time.
  std::unordered_map<std::u16string, int> NextSuffix;
};

// Lives across calls; AddOFXHeader replaces it for each file, so lines written without a header
// first see the references of the previous file.
TFileState& FileState() {
  static TFileState state;
  return state;
}

// With the lists unfilled every target but Regular is -2, so only Regular can match a non-negative
// index.
bool IsTarget(int position) { return Settings().OFXVersion == position; }

// Bank (1), credit card (2) or investment (4): the three statement kinds of OFX.
unsigned char StatementKind(const TParsedAccount* A) {
  // A null account counts as unknown and takes the default account type.
  unsigned char code = A ? A->FinalAccountType() : atUnknown;
  if (code == atUnknown) code = TParsedAccount::GetAccountType(Settings().DefaultAccountType);
  // Savings, credit lines and every other type fall through to the bank kind, so they are written
  // in the bank message set.
  if (code == atCreditCard || code == atInvestment) return code;
  return atChequing;
}

// Opening and closing tag name of the message set for a statement kind.
const char16_t* MessageSetName(unsigned char kind) {
  switch (kind) {
    case atCreditCard: return u"CREDITCARDMSGSRSV1";
    case atInvestment: return u"INVSTMTMSGSRSV1";
    default: return u"BANKMSGSRSV1";
  }
}

struct TBlockNames {
  const char16_t *Wrapper, *Statement, *AccountFrom, *TranList;
};

// Element names of one statement; credit cards keep the bank transaction list name.
TBlockNames BlockNames(unsigned char kind) {
  switch (kind) {
    case atCreditCard: return {u"CCSTMTTRNRS", u"CCSTMTRS", u"CCACCTFROM", u"BANKTRANLIST"};
    case atInvestment: return {u"INVSTMTTRNRS", u"INVSTMTRS", u"INVACCTFROM", u"INVTRANLIST"};
    default: return {u"STMTTRNRS", u"STMTRS", u"BANKACCTFROM", u"BANKTRANLIST"};
  }
}

std::u16string Open(const char16_t* name) { return u"<" + std::u16string(name) + u">"; }
std::u16string Close(const char16_t* name) { return u"</" + std::u16string(name) + u">"; }

// The same kind is a no-op, so AddAccountTypeHeader followed by AddAccountHeader opens the set
// once. Another kind closes the open set first: with a bank set open, a card account adds
// </BANKMSGSRSV1> and then <CREDITCARDMSGSRSV1>.
void OpenMessageSet(rtl::TStringList& lines, unsigned char kind) {
  TFileState& state = FileState();
  if (state.OpenSet == kind) return;
  if (state.OpenSet != 0) lines.Add(Close(MessageSetName(state.OpenSet)));
  lines.Add(Open(MessageSetName(kind)));
  state.OpenSet = kind;
}

// Does nothing when no set is open, so AddAccountTypeFooter, OFXSecurities and AddOFXFooter can
// each call it in turn.
void CloseMessageSet(rtl::TStringList& lines) {
  TFileState& state = FileState();
  if (state.OpenSet == 0) return;
  lines.Add(Close(MessageSetName(state.OpenSet)));
  state.OpenSet = 0;
}

// The first `n` UTF-16 units, never ending on the first half of a surrogate pair.
std::u16string CutText(const std::u16string& s, int n) {
  // A negative count gives an empty result for any non-empty text.
  if (n < 0) n = 0;
  if (s.size() <= static_cast<size_t>(n)) return s;
  size_t len = static_cast<size_t>(n);
  // For example, n = 5 where unit 5 is a high surrogate returns 4 units, so the pair is dropped
  // whole instead of split.
  if (len > 0 && s[len - 1] >= 0xD800 && s[len - 1] <= 0xDBFF) --len;
  return s.substr(0, len);
}

// Statement texts carry HTML line breaks and stray angle brackets.
std::u16string StripMarkup(const std::u16string& s) {
  // Text without any angle bracket is returned without a copy.
  if (s.find_first_of(u"<>") == std::u16string::npos) return s;  // nothing to take out
  // "<br>" in any case is removed before lone brackets, so "a<br>b" becomes "ab" while "a <b>"
  // becomes "a b".
  std::u16string t = rtl::StringReplace(s, u"<br>", u"", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  t = rtl::RemoveAll(t, u">");
  return rtl::RemoveAll(t, u"<");
}

// A category as a text: the tag suffix " /" only when there is a tag.
std::u16string CategoryText(const TParsedTransaction* T) {
  // A tag made only of spaces counts as no tag.
  return rtl::Trim(T->RawTag()).empty() ? T->RawJustCategory() : T->RawCategory();
}

// OFX amounts always take a point, whatever the user's locale says; the process-wide
// settings stay the user's, so the grid keeps showing their separator meanwhile.
std::u16string FormatAmount(double v) { return rtl::FormatFloat(kAmountFormat, v, rtl::TFormatSettings()); }

// Status block shared by the sign-on and every statement; Domínio Contábil gets no MESSAGE
// element.
void AddStatusBlock(rtl::TStringList& lines) {
  lines.Add(u"<STATUS>");
  TOFXParser::AddOFXTag(lines, u"<CODE>", u"0");
  TOFXParser::AddOFXTag(lines, u"<SEVERITY>", u"INFO");
  if (!IsTarget(Targets().DominioContabil)) TOFXParser::AddOFXTag(lines, u"<MESSAGE>", u"OK");
  lines.Add(u"</STATUS>");
}

// The reference of a written transaction; a generated one that another transaction of
// this file already has gets "-2", "-3" ... in the order the transactions are written,
// so the same file gets the same references every time.
std::u16string UniqueFitid(const std::u16string& fitid, bool generated) {
  // For example, a generated "R7" written three times gives "R7", "R7-2" and "R7-3". A source
  // reference is recorded but never changed, so a generated one that equals it also gets a suffix.
  TFileState& state = FileState();
  std::u16string result = fitid;
  if (generated && state.Fitids.count(result)) {
    // try_emplace sets 2 only the first time; n refers into the map, so the increment is kept for
    // the next duplicate.
    int& n = state.NextSuffix.try_emplace(fitid, 2).first->second;
    do result = fitid + u"-" + rtl::IntToStr(n++);
    while (state.Fitids.count(result));
  }
  state.Fitids.insert(result);
  return result;
}

// The transaction's own reference is used unless GenerateUniqueReference is set; otherwise a
// reference is generated and `generated` tells UniqueFitid that it may add a suffix.
std::u16string MakeFitid(const TParsedTransaction* T, const std::u16string& dtposted,
                         const std::u16string& trnamt, const std::u16string& name,
                         bool& generated) {
  const TWriterSettings& s = Settings();
  generated = false;
  if (!T->Reference().empty() && !s.GenerateUniqueReference) return T->Reference();
  generated = true;
  if (s.DeterministicReference)
    return u"R" + FNV1aHash(dtposted + trnamt + rtl::UpperCase(CutText(name, 30)));
  // Time of writing plus the program-wide counter, so the reference is different on every run.
  return u"R" + rtl::FormatDateTime(u"YYYYMMDDHHNNSSZZZ", rtl::Now()) +
         rtl::IntToStr(RowCounter());
}

// Each part takes the parent's date, a payee prefixed with its category and, when it has none, a
// memo built from the parent; the parts themselves are changed.
void WriteSplitParts(rtl::TStringList& lines, TParsedTransaction* T) {
  // Copy the list: writing a part never changes it, but stay safe against callers.
  const std::vector<TParsedTransaction*> parts = T->Split();
  for (TParsedTransaction* part : parts) {
    if (!part) continue;
    part->SetDate(T->Date());
    const std::u16string category = CategoryText(part);
    // For example, category "Food" and payee "Shop" give "Food- Shop".
    part->SetMappedPayee(category + u"- " + T->MappedPayee());
    if (part->RawMemo().empty())
      part->SetRawMemo(category.empty() ? T->RawMemo() : category + u" - " + T->RawMemo());
    part->SetMemo(part->RawMemo());
    // Parts with a zero amount are filled in but not written.
    if (part->SplitAmount() != 0) TOFXParser::AddTransaction(lines, part);
  }
}

}  // namespace

// ------------------------------------------------------------------ settings

void TOFXParser::SetDefaultCurrency(const std::u16string& value) { Settings().DefaultCurrency = value; }
std::u16string TOFXParser::GetDefaultCurrency() { return Settings().DefaultCurrency; }

// Surrounding spaces are dropped; a blank value restores the built-in bank ID.
void TOFXParser::SetDefaultBankID(const std::u16string& value) {
  const std::u16string v = rtl::Trim(value);
  Settings().DefaultBankID = v.empty() ? kDefaultBankID : v;
}
std::u16string TOFXParser::GetDefaultBankID() { return Settings().DefaultBankID; }

void TOFXParser::SetDefaultAccountID(const std::u16string& value) {
  const std::u16string v = rtl::Trim(value);
  Settings().DefaultAccountID = v.empty() ? kDefaultAccountID : v;
}
std::u16string TOFXParser::GetDefaultAccountID() { return Settings().DefaultAccountID; }

void TOFXParser::SetDefaultAccountType(const std::u16string& value) {
  Settings().DefaultAccountType = value;
}
std::u16string TOFXParser::GetDefaultAccountType() { return Settings().DefaultAccountType; }

// Stored trimmed; an empty branch ID writes no BRANCHID line, because AddOFXTag skips empty
// values.
void TOFXParser::SetBranchID(const std::u16string& value) { Settings().BranchID = rtl::Trim(value); }

// The balance replaces account balances only when it is non-zero; see AddAccountFooter.
void TOFXParser::SetBalance(double value) {
  Settings().Balance = value;
  Settings().BalanceSet = true;
}

void TOFXParser::SetEncoding(const std::u16string& value) { Settings().Encoding = value; }
std::u16string TOFXParser::GetEncoding() { return Settings().Encoding; }
void TOFXParser::SetOFXVersion(int value) { Settings().OFXVersion = value; }
void TOFXParser::SetQFXVersion(int value) { Settings().QFXVersion = value; }
void TOFXParser::SetLimitMemo(bool, int limit) { Settings().LimitMemo = limit; }
void TOFXParser::SetAddDescriptionToPayee(bool value) { Settings().AddDescriptionToPayee = value; }
void TOFXParser::SetCloseAllTags(bool value) { Settings().CloseAllTags = value; }
void TOFXParser::SetGenerateUniqueReference(bool value) {
  Settings().GenerateUniqueReference = value;
}
void TOFXParser::SetDeterministicReference(bool value) { Settings().DeterministicReference = value; }
void TOFXParser::SetNonNumericChecks(bool value) { Settings().NonNumericChecks = value; }
void TOFXParser::SetKeepAsInSource(bool value) { Settings().KeepAsInSource = value; }
// The currency always becomes the default one, even when Force is false.
void TOFXParser::SetForceCurrency(bool Force, const std::u16string& Currency) {
  Settings().ForceCurrency = Force;
  Settings().DefaultCurrency = Currency;
}
void TOFXParser::MakeSplitTransactionsSeparate(bool value) { Settings().SeparateSplitParts = value; }

// Also clears the file state, so the next file starts with no open set and no references.
void TOFXParser::ResetWriterSettings() {
  Settings() = TWriterSettings();
  FileState() = TFileState();
}

// ------------------------------------------------------------------ choice lists

void TOFXParser::FillOFXVersions(rtl::TStringList& list) {
  // The list is cleared first so that the positions stored below are the indexes Add returns,
  // starting with Regular at 0; SetOFXVersion takes the same indexes.
  list.Clear();
  TOFXTargetPositions& p = Targets();
  p.Regular = list.Add(u"Regular OFX");
  p.QBOnline = list.Add(u"QB Online");
  p.YNAB = list.Add(u"YNAB");
  p.iBank = list.Add(u"iBank");
  p.Ariett = list.Add(u"Ariett");
  p.MSMoney99 = list.Add(u"MS Money 99");
  p.GoDaddyOutright = list.Add(u"GoDaddy Outright");
  p.PeachTree = list.Add(u"PeachTree");
  p.DominioContabil = list.Add(u"Dom\u00EDnio Cont\u00E1bil");
  p.Xero = list.Add(u"Xero");
  p.SimplyAccounting = list.Add(u"Simply Accounting");
}

// Positions are the indexes Add returns here; SetQFXVersion is compared against them.
void TOFXParser::FillQFXVersions(rtl::TStringList& list) {
  list.Clear();
  TQFXVersionPositions& p = QFXPositions();
  p.Quicken2018 = list.Add(u"Quicken 2018");
  p.Quicken2017 = list.Add(u"Quicken 2017");
  p.Quicken2016 = list.Add(u"Quicken 2016");
  p.Quicken2015 = list.Add(u"Quicken 2015");
  p.YNAB = list.Add(u"YNAB");
  p.AsRegularQFX = list.Add(u"As regular QFX");
}

// Encoding names matched by AddOFXHeader, NormalizeASCII and OFXCodePage.
void TOFXParser::FillOFXEncoding(rtl::TStringList& list) {
  list.Clear();
  for (const char16_t* name : {u"Western", u"UTF8", u"Polish", u"Hebrew", u"Japanese"})
    list.Add(name);
}

void TOFXParser::FillCurrencies(rtl::TStringList& list) {
  // Currency codes come as one comma-separated text.
  list.Delimiter = u',';
  list.SetDelimitedText(
      u"USD,GBP,EUR,AUD,CAD,NZD,BRL,AED,AFN,ALL,AMD,ANG,AOA,ARS,AUD,AWG,AZN,BAM,BBD,BDT,BGN,BHD,"
      u"BIF,BMD,BND,BOB,BRL,BSD,BTN,BWP,BYR,BZD,CAD,CDF,CHF,CLP,CNY,COP,CRC,CUC,CUP,CVE,CZK,DJF,"
      u"DKK,DOP,DZD,EGP,ERN,ETB,EUR,FJD,FKP,GBP,GEL,GGP,GHS,GIP,GMD,GNF,GTQ,GYD,HKD,HNL,HRK,HTG,"
      u"HUF,IDR,ILS,IMP,INR,IQD,IRR,ISK,JAD,JEP,JMD,JOD,JPY,KES,KGS,KHR,KMF,KPW,KRW,KWD,KYD,KZT,"
      u"LAK,LBP,LKR,LRD,LSL,LTL,LVL,LYD,MAD,MDL,MGA,MKD,MMK,MNT,MOP,MRO,MUR,MVR,MWK,MXN,MXP,MYR,"
      u"MZN,NAD,NGN,NIO,NOK,NPR,NZD,OMR,PAB,PEN,PGK,PHP,PKR,PLN,PLZ,PYG,QAR,RON,RSD,RUB,RWF,SAR,"
      u"SBD,SCR,SDG,SEK,SGD,SHP,SLL,SOS,SPL,SRD,STD,SVC,SYP,SZL,THB,TJS,TMT,TND,TOP,TRY,TTD,TVD,"
      u"TWD,TZS,UAH,UGX,USD,UYU,UZS,VEF,VND,VUV,WST,XAF,XCD,XDR,XOF,XPF,YER,ZAR,ZMK,ZWD,BTC,ETH");
}

const TOFXTargetPositions& TOFXParser::OFXTargets() { return Targets(); }
const TQFXVersionPositions& TOFXParser::QFXVersions() { return QFXPositions(); }
// Back to the -2 positions, so IsTarget matches no target but Regular.
void TOFXParser::ResetTargetPositions() {
  Targets() = TOFXTargetPositions();
  QFXPositions() = TQFXVersionPositions();
}

// ------------------------------------------------------------------ element lines

void TOFXParser::AddOFXTag(rtl::TStringList& OFXLines, const std::u16string& OFXTag,
                           const std::u16string& value, bool CloseThisTag) {
  // Values that are blank after trimming give no line at all, which is how optional elements drop
  // out.
  const std::u16string v = rtl::Trim(value);
  if (v.empty()) return;
  std::u16string line = OFXTag + EscapeOFXString(v);
  // The closing tag drops the opening "<" of the tag and prefixes "</", so "<NAME>" with "Shop"
  // gives "<NAME>Shop</NAME>".
  if (CloseThisTag || Settings().CloseAllTags) line += u"</" + rtl::CopyFrom(OFXTag, 2);
  OFXLines.Add(std::move(line));
}

// Never asks for a closing tag itself; CloseAllTags still adds one.
void TOFXParser::TransactionItemToOFX(rtl::TStringList& OFXLines, const std::u16string& OFXType,
                                      const std::u16string& OFXValue) {
  AddOFXTag(OFXLines, OFXType, rtl::Trim(OFXValue), false);
}

// PeachTree gets the date alone and MS Money 99 gets seconds with no zone. Domínio Contábil gets
// seconds plus the zone, and all other targets get the given or default pattern plus the zone.
std::u16string TOFXParser::OFXDateToStr(TDate d, const std::u16string& ADateFormat) {
  static const std::u16string defaultPattern = u"yyyyMMDDHHNNSS'.000'";
  const TOFXTargetPositions& t = Targets();
  std::u16string pattern = ADateFormat.empty() ? defaultPattern : ADateFormat;
  if (IsTarget(t.PeachTree))
    pattern = u"yyyyMMDD";
  else if (IsTarget(t.MSMoney99) || IsTarget(t.DominioContabil))
    pattern = u"YYYYMMDDHHNNSS";

  std::u16string suffix;
  if (!IsTarget(t.PeachTree) && !IsTarget(t.MSMoney99)) {
    // A zero date means the time of writing, but only for targets that get a zone suffix.
    if (d == 0) d = rtl::Now();
    // The offset is cut toward zero: UTC-5:30 is -330 minutes and gives "[-5]". Offsets above 12
    // hours are written as 12.
    int hours = rtl::UtcOffsetMinutes() / 60;  // whole hours, toward zero
    if (hours > 12) hours = 12;
    suffix = u"[" + rtl::IntToStr(hours) + u"]";
  }
  int y, m, day;
  rtl::DecodeDate(d, y, m, day);
  // A date whose year decodes to 0 is replaced by the time of writing in the default pattern,
  // whatever the target.
  if (y == 0) return rtl::FormatDateTime(defaultPattern, rtl::Now()) + suffix;
  return rtl::FormatDateTime(pattern, d) + suffix;
}

// The target overrides in OFXDateToStr still apply, so PeachTree, MS Money 99 and Domínio Contábil
// keep their own patterns.
std::u16string TOFXParser::OFXDateToStrShort(TDate d) { return OFXDateToStr(d, u"YYYYMMDD"); }

// For example, under "Western" the text "Café" followed by a tab becomes "Caf? ", with a "?" for
// the accented letter and a space for the tab.
std::u16string TOFXParser::NormalizeASCII(const std::u16string& s) {
  // Control characters (tabs, line breaks) never belong in an element value, whatever
  // the encoding; only "Western" also limits the text to ASCII.
  const bool ascii = Settings().Encoding == u"Western";
  std::u16string out = s;
  for (char16_t& c : out) {
    if (c < 32)
      c = u' ';
    else if (ascii && c >= 0x80)
      c = u'?';
  }
  return out;
}

// Types that GetAccountType does not map to one of these four are written as CHECKING.
std::u16string TOFXParser::OFXAccountType(const std::u16string& RawAccountType) {
  switch (TParsedAccount::GetAccountType(RawAccountType)) {
    case atCreditCard: return u"CREDITCARD";
    case atInvestment: return u"INVESTMENT";
    case atCreditLine: return u"CREDITLINE";
    case atSaving: return u"SAVINGS";
    default: return u"CHECKING";
  }
}

// ------------------------------------------------------------------ file blocks

void TOFXParser::AddOFXHeader(rtl::TStringList& OFXLines, const std::u16string&) {
  // Each header starts a new file, so references and the open message set begin empty.
  FileState() = TFileState();  // a new file
  const std::u16string& enc = Settings().Encoding;
  // Fixed OFX 1.02 SGML header; only the ENCODING and CHARSET lines below depend on the settings.
  for (const char16_t* line : {u"OFXHEADER:100", u"DATA:OFXSGML", u"VERSION:102", u"SECURITY:NONE"})
    OFXLines.Add(line);
  // The CHARSET here must match the code page that OFXCodePage gives for the same name; any
  // unknown name falls to 1252 in both places.
  if (enc == u"Japanese") {
    OFXLines.Add(u"ENCODING:USASCII");
    OFXLines.Add(u"CHARSET:932");
  } else if (enc == u"Hebrew") {
    OFXLines.Add(u"ENCODING:USASCII");
    OFXLines.Add(u"CHARSET:1255");
  } else if (enc == u"Unicode" || enc == u"UTF8") {
    OFXLines.Add(u"ENCODING:UTF-8");
    OFXLines.Add(u"CHARSET:CSUNICODE");
  } else if (enc == u"Polish") {
    OFXLines.Add(u"ENCODING:USASCII");
    OFXLines.Add(u"CHARSET:1250");
  } else {
    OFXLines.Add(u"ENCODING:USASCII");
    OFXLines.Add(u"CHARSET:1252");
  }
  // The empty line ends the header before the SGML body.
  for (const char16_t* line : {u"COMPRESSION:NONE", u"OLDFILEUID:NONE", u"NEWFILEUID:NONE", u""})
    OFXLines.Add(line);
  OFXLines.Add(u"<OFX>");
  OFXLines.Add(u"<SIGNONMSGSRSV1>");
  OFXLines.Add(u"<SONRS>");
  AddStatusBlock(OFXLines);
  // The server time is the time of writing.
  AddOFXTag(OFXLines, u"<DTSERVER>", OFXDateToStr(rtl::Now()));
  AddOFXTag(OFXLines, u"<LANGUAGE>", IsTarget(Targets().DominioContabil) ? u"POR" : u"ENG");
  OFXLines.Add(u"</SONRS>");
  OFXLines.Add(u"</SIGNONMSGSRSV1>");
}

void TOFXParser::AddAccountTypeHeader(rtl::TStringList& OFXLines, const TParsedAccount* A) {
  OpenMessageSet(OFXLines, StatementKind(A));
}

void TOFXParser::AddAccountTypeFooter(rtl::TStringList& OFXLines, const TParsedAccount*) {
  CloseMessageSet(OFXLines);
}

void TOFXParser::AddAccountHeader(rtl::TStringList& OFXLines, const TParsedAccount* A) {
  const TWriterSettings& s = Settings();
  const unsigned char kind = StatementKind(A);
  const TBlockNames names = BlockNames(kind);
  // Without an account both dates are 0, which OFXDateToStr writes as the time of writing on most
  // targets.
  const TDate minDate = A ? A->MinDate() : 0, maxDate = A ? A->MaxDate() : 0;
  OpenMessageSet(OFXLines, kind);  // a statement never stands in another kind's set

  OFXLines.Add(Open(names.Wrapper));
  AddOFXTag(OFXLines, u"<TRNUID>", u"0");
  AddStatusBlock(OFXLines);
  OFXLines.Add(Open(names.Statement));
  // Investment statements carry their as-of date before the currency.
  if (kind == atInvestment) AddOFXTag(OFXLines, u"<DTASOF>", OFXDateToStr(maxDate));
  // The account's currency is used unless it is empty or ForceCurrency is set; it is written
  // uppercased.
  const std::u16string currency = A && !A->Currency().empty() && !s.ForceCurrency
                                      ? A->Currency()
                                      : s.DefaultCurrency;
  AddOFXTag(OFXLines, u"<CURDEF>", rtl::UpperCase(currency));
  OFXLines.Add(Open(names.AccountFrom));
  // Investment accounts get a fixed broker ID; credit-card accounts get no bank or branch ID.
  if (kind == atInvestment) {
    AddOFXTag(OFXLines, u"<BROKERID>", u"1");
  } else if (kind != atCreditCard) {
    // The account's own bank ID is used only with KeepAsInSource.
    const std::u16string bank =
        A && !A->BankID().empty() && s.KeepAsInSource ? A->BankID() : s.DefaultBankID;
    AddOFXTag(OFXLines, u"<BANKID>", rtl::Trim(bank));
    AddOFXTag(OFXLines, u"<BRANCHID>", s.BranchID);
  }
  // ACCTID comes from the target ID, then the account's own ID, then the default, with dashes
  // removed: "12-34" becomes "1234".
  std::u16string id = A ? rtl::Trim(A->TargetAccountID()) : std::u16string();
  if (id.empty()) id = rtl::Trim(A && !A->AccountID().empty() ? A->AccountID() : s.DefaultAccountID);
  AddOFXTag(OFXLines, u"<ACCTID>", rtl::RemoveAll(id, u"-"));
  // ACCTTYPE belongs only to bank statements, so card and investment statements omit it.
  if (kind == atChequing) {
    // An account without a type takes the default type's code; only a default text
    // that names no type is written as it stands.
    unsigned char code = A ? A->FinalAccountType() : atUnknown;
    if (code == atUnknown) code = TParsedAccount::GetAccountType(s.DefaultAccountType);
    std::u16string type = u"CHECKING";
    if (code == atCreditLine)
      type = u"CREDITLINE";
    else if (code == atSaving)
      type = u"SAVINGS";
    else if (code == atUnknown)
      type = s.DefaultAccountType;
    AddOFXTag(OFXLines, u"<ACCTTYPE>", type);
  }
  OFXLines.Add(Close(names.AccountFrom));
  OFXLines.Add(Open(names.TranList));
  // The date range comes from the account's earliest and latest transactions.
  AddOFXTag(OFXLines, u"<DTSTART>", OFXDateToStr(minDate));
  AddOFXTag(OFXLines, u"<DTEND>", OFXDateToStr(maxDate));
}

void TOFXParser::AddAccountFooter(rtl::TStringList& OFXLines, const TParsedAccount* A) {
  const TWriterSettings& s = Settings();
  const unsigned char kind = StatementKind(A);
  const TBlockNames names = BlockNames(kind);
  OFXLines.Add(Close(names.TranList));
  if (kind != atInvestment) {
    // Investment statements get no ledger balance; others take the set balance when it is
    // non-zero, else the account's own, else 0.
    const double balance = s.BalanceSet && s.Balance != 0 ? s.Balance : (A ? A->Balance() : 0);
    OFXLines.Add(u"<LEDGERBAL>");
    AddOFXTag(OFXLines, u"<BALAMT>", FormatAmount(balance));
    AddOFXTag(OFXLines, u"<DTASOF>", OFXDateToStr(A ? A->MaxDate() : 0));
    OFXLines.Add(u"</LEDGERBAL>");
  }
  OFXLines.Add(Close(names.Statement));
  OFXLines.Add(Close(names.Wrapper));
}

void TOFXParser::OFXSecurities(rtl::TStringList& OFXLines, const rtl::TStringList& LSecurities) {
  // The open investment set is closed first, so SECLIST always stands outside it.
  CloseMessageSet(OFXLines);  // the security list is a message set of its own
  OFXLines.Add(u"<SECLISTMSGSRSV1>");
  OFXLines.Add(u"<SECLIST>");
  for (int i = 0; i < LSecurities.Count(); ++i) {
    // List entries whose object is not a TSecurity are skipped. These lines bypass AddOFXTag, so
    // CloseAllTags and its skipping of blank values do not apply.
    const auto* sec = dynamic_cast<const TSecurity*>(LSecurities.Objects(i));
    if (!sec) continue;
    OFXLines.Add(u"<MFINFO>");
    OFXLines.Add(u"<SECINFO>");
    OFXLines.Add(u"<SECID>");
    OFXLines.Add(u"<UNIQUEID>" + EscapeOFXString(sec->ID));
    OFXLines.Add(u"<UNIQUEIDTYPE>" + EscapeOFXString(sec->TypeID));
    OFXLines.Add(u"</SECID>");
    OFXLines.Add(u"<SECNAME>" + EscapeOFXString(CutText(sec->Name, kLongTextLimit)));
    if (!sec->Ticker.empty()) OFXLines.Add(u"<TICKER>" + EscapeOFXString(sec->Ticker));
    OFXLines.Add(u"</SECINFO>");
    // Every security is written as a mutual fund of type OTHER.
    OFXLines.Add(u"<MFTYPE>OTHER");
    OFXLines.Add(u"</MFINFO>");
  }
  OFXLines.Add(u"</SECLIST>");
  OFXLines.Add(u"</SECLISTMSGSRSV1>");
}

void TOFXParser::AddOFXFooter(rtl::TStringList& OFXLines) {
  CloseMessageSet(OFXLines);
  OFXLines.Add(u"</OFX>");
}

// ------------------------------------------------------------------ transactions

void TOFXParser::AddTransaction(rtl::TStringList& OFXLines, TParsedTransaction* T) {
  if (!T) return;
  const TWriterSettings& s = Settings();
  const TOFXTargetPositions& t = Targets();
  // A split parent is replaced by its parts when separation is on; otherwise it is written as one
  // transaction with its own amount.
  if (T->SplitParent() && s.SeparateSplitParts) {
    WriteSplitParts(OFXLines, T);
    return;
  }
  const double amount = T->SplitPart() ? T->SplitAmount() : T->Amount();
  const unsigned char kind = StatementKind(T->Account());
  // Cash moves of an investment account are bank transactions inside INVBANKTRAN.
  const bool investment = kind == atInvestment;

  // Credit-card transactions never count as checks.
  bool isCheck = !T->CheckNum().empty() && kind != atCreditCard;
  if (isCheck && !s.NonNumericChecks) {
    int n = 0;
    // For example "0012" gives 12 and is a check, while "A12" and "0" are not.
    isCheck = rtl::TryStrToInt(T->CheckNum(), n) && n != 0;
  }
  // A zero or negative amount is DEBIT, positive is CREDIT; Xero never gets CHECK.
  std::u16string trntype = u"DEBIT";
  if (amount > 0)
    trntype = u"CREDIT";
  else if (isCheck && !IsTarget(t.Xero))
    trntype = u"CHECK";
  // Date and amount texts are built once and used both for the elements and for a deterministic
  // reference.
  const std::u16string dtposted = OFXDateToStr(T->Date());
  const std::u16string trnamt = FormatAmount(amount);

  std::u16string name = StripMarkup(T->MappedPayee());
  std::u16string memo = StripMarkup(T->Memo());
  // The stripped check number is written back into the transaction.
  T->SetCheckNum(StripMarkup(T->CheckNum()));
  // Under "Western" name and memo are cut to 255 units first, so the payee with the description
  // added stays bounded.
  if (s.Encoding == u"Western") {
    name = NormalizeASCII(CutText(rtl::Trim(name), kLongTextLimit));
    memo = NormalizeASCII(CutText(rtl::Trim(memo), kLongTextLimit));
  }
  if (s.AddDescriptionToPayee) name = name + u" " + memo;
  // YNAB, chosen as OFX target or as QFX version, takes long names; all others are cut to 32
  // units.
  const bool longNames = IsTarget(t.YNAB) || s.QFXVersion == QFXPositions().YNAB;
  // Texts are cut before they are escaped (AddOFXTag), so no entity is ever cut apart.
  name = NormalizeASCII(CutText(rtl::Trim(name), longNames ? kLongTextLimit : kShortNameLimit));
  // The memo is cut to the configured limit whatever the encoding.
  memo = NormalizeASCII(CutText(rtl::Trim(memo), s.LimitMemo));

  bool generated = false;
  // The escaped name goes into the reference hash, while NAME itself is escaped later by
  // AddOFXTag.
  std::u16string fitid = MakeFitid(T, dtposted, trnamt, EscapeOFXString(name), generated);
  fitid = UniqueFitid(fitid, generated);

  // Investment cash moves are STMTTRN wrapped in INVBANKTRAN, with SUBACCTFUND added after it.
  if (investment) OFXLines.Add(u"<INVBANKTRAN>");
  OFXLines.Add(u"<STMTTRN>");
  // The order OFX's STMTTRN requires; importers drop elements out of place.
  AddOFXTag(OFXLines, u"<TRNTYPE>", trntype);
  AddOFXTag(OFXLines, u"<DTPOSTED>", dtposted);
  AddOFXTag(OFXLines, u"<TRNAMT>", trnamt);
  TransactionItemToOFX(OFXLines, u"<FITID>", fitid);
  // Domínio Contábil gets the posting date as yyyyMMDD followed by the row number in place of any
  // check number; for example, row 7 appends "7" to that date text.
  if (IsTarget(t.DominioContabil))
    TransactionItemToOFX(OFXLines, u"<CHECKNUM>",
                         rtl::FormatDateTime(u"yyyyMMDD", T->Date()) + rtl::IntToStr(T->Row()));
  else if (isCheck)
    TransactionItemToOFX(OFXLines, u"<CHECKNUM>", CutText(T->CheckNum(), kCheckNumLimit));
  TransactionItemToOFX(OFXLines, u"<REFNUM>", T->Reference2());
  // Domínio Contábil drops NAME when the memo starts with it: name "Shop" with memo "Shop 123"
  // writes only the memo.
  if (!IsTarget(t.DominioContabil) || rtl::Copy(memo, 1, static_cast<int>(name.size())) != name)
    TransactionItemToOFX(OFXLines, u"<NAME>", name);
  TransactionItemToOFX(OFXLines, u"<MEMO>", memo);
  OFXLines.Add(u"</STMTTRN>");
  if (investment) {
    AddOFXTag(OFXLines, u"<SUBACCTFUND>", u"CASH");
    OFXLines.Add(u"</INVBANKTRAN>");
  }
}

// A null transaction has nothing to write.
bool TOFXParser::HasMoneyToWrite(const TParsedTransaction* T) {
  if (!T) return false;
  if (T->AmountIn() != 0 || T->AmountOut() != 0) return true;
  // A split parent with zero amounts counts only when its parts are written separately and one of
  // them has a non-zero amount.
  if (!T->SplitParent() || !Settings().SeparateSplitParts) return false;
  for (const TParsedTransaction* part : T->Split())
    if (part && part->SplitAmount() != 0) return true;
  return false;
}

void TOFXParser::AddStatements(rtl::TStringList& OFXLines,
                               const std::vector<TParsedTransaction*>& transactions,
                               const rtl::TStringList* LSecurities) {
  // Accounts in the order their first transaction comes, each with its transactions.
  std::vector<std::pair<TParsedAccount*, std::vector<TParsedTransaction*>>> accounts;
  // Room for one reference per transaction, added to those already held in this file.
  FileState().Fitids.reserve(FileState().Fitids.size() + transactions.size());
  for (TParsedTransaction* T : transactions) {
    // Parts are written through their parent; empty transactions not at all.
    if (!T || T->SplitPart() || !HasMoneyToWrite(T)) continue;
    auto it = std::find_if(accounts.begin(), accounts.end(),
                           [&](const auto& a) { return a.first == T->Account(); });
    // A new account is appended at the end, so accounts keep the order of their first transaction.
    if (it == accounts.end()) it = accounts.insert(accounts.end(), {T->Account(), {}});
    it->second.push_back(T);
  }
  // The kinds are written in this fixed order whatever the order of the input.
  for (unsigned char kind : {atChequing, atCreditCard, atInvestment}) {
    bool opened = false;
    for (auto& [A, list] : accounts) {
      if (StatementKind(A) != kind) continue;
      // The message set is opened once per kind, before its first account.
      if (!opened) AddAccountTypeHeader(OFXLines, A);
      opened = true;
      AddAccountHeader(OFXLines, A);
      for (TParsedTransaction* T : list) AddTransaction(OFXLines, T);
      AddAccountFooter(OFXLines, A);
    }
    if (!opened) continue;
    AddAccountTypeFooter(OFXLines, nullptr);
    // After investment statements a security list is always written, empty when none was given.
    if (kind == atInvestment) OFXSecurities(OFXLines, LSecurities ? *LSecurities : rtl::TStringList());
  }
}

// ------------------------------------------------------------------ bytes

int TOFXParser::OFXCodePage(const std::u16string& encodingName) {
  // Unknown names give the Western code page, matching the CHARSET fallback in AddOFXHeader.
  if (encodingName == u"Japanese") return 932;
  if (encodingName == u"Hebrew") return 1255;
  if (encodingName == u"UTF8" || encodingName == u"Unicode") return rtl::cpUtf8;
  if (encodingName == u"Polish") return 1250;
  return rtl::cpWestern;
}

std::string TOFXParser::EncodeOFXLines(const rtl::TStringList& OFXLines) {
  // The code page is taken from the same Encoding setting the header was written from.
  const int codePage = OFXCodePage(Settings().Encoding);
  const bool utf8 = codePage == rtl::cpUtf8;
  size_t size = 0;
  bool ascii = true;
  for (int i = 0; i < OFXLines.Count(); ++i) {
    const std::u16string& line = OFXLines[i];
    // The size counts one line feed per line.
    size += line.size() + 1;
    ascii = ascii && std::all_of(line.begin(), line.end(), [](char16_t c) { return c < 0x80; });
  }
  // A file of ASCII alone (the most common, and every "Western" one whose account texts
  // are plain) goes to bytes without a second copy of the whole text.
  if (ascii && rtl::KeepsAscii(codePage)) {
    // UTF-8 output on this path starts with the bytes EF BB BF.
    std::string bytes = utf8 ? "\xEF\xBB\xBF" : "";
    bytes.reserve(bytes.size() + size);
    for (int i = 0; i < OFXLines.Count(); ++i) {
      // Every unit is below 0x80 on this path, so it is already its own byte.
      for (char16_t c : OFXLines[i]) bytes.push_back(static_cast<char>(c));
      bytes.push_back('\n');
    }
    return bytes;
  }
  // Text with units of 0x80 or above is joined into one string and handed to the library encoder.
  std::u16string text;
  text.reserve(size);
  for (int i = 0; i < OFXLines.Count(); ++i) {
    text += OFXLines[i];
    text += u'\n';
  }
  return rtl::EncodeText(text, codePage, utf8);
}

// ------------------------------------------------------------------ unit routines

std::u16string EscapeOFXString(const std::u16string& s) {
  // Text without any of the three characters is returned as it is.
  if (s.find_first_of(u"&<>") == std::u16string::npos) return s;
  std::u16string out;
  // Sixteen extra units allow for a few entities before the string has to grow.
  out.reserve(s.size() + 16);
  for (char16_t c : s) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// The counter is never reset, not even by ResetWriterSettings, so time-based references stay
// distinct within one millisecond.
int RowCounter() {
  static int counter = 0;
  return ++counter;
}
