// Issuer and kind of a statement, found from keywords in the file name and page text.

#include "pdfstatement/PDFStatementBank.h"

#include "pdfstatement/PDFStatementKeywords.h"
#include "pdfstatement/PDFStatementParser.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/applog.h"

namespace {

int& BankCodeValue() {
  static int value = 0;
  return value;
}

int& StatementTypeValue() {
  static int value = stUnknown;
  return value;
}

enum class Mode { Contains, StartsWith, Exactly };

// One issuer test: it runs while no issuer is known, or when the known one is `refines`
// (bcUnknown: none), and gives `result` when s meets `words` in `mode`. Keywords are written the
// way the matcher normalises page text (no blanks, no punctuation), so that printed names, web
// addresses and telephone numbers all meet them.
struct BankTest {
  TBankCode refines;
  Mode mode;
  const char16_t* words;
  TBankCode result;
};

// Some issuers are known by a telephone number (toll-free form, 11 digits) or a web host
// (dots removed) that their statements print, not by their name.
// Tried in order; the first test that runs and matches decides.
const BankTest kBankTests[] = {
    {bcRbc, Mode::Contains,
     u"\"VISA Business Platinum Avion\",\"ESSO VISA CLASSIC\",\"RBC REWARDS VISA\","
     u"\"RBC BUISNESS CASH BACK MASTERCARD\",\"RBC Rewards\",\"VISA PLATINUM\"",
     bcRbcCard},
    {bcUnknown, Mode::Contains, u"\"RBC\",\"ROYALBANKOFCANADA\"", bcRbc},
    {bcTdBank, Mode::Contains, u"\"EMERALD\"", bcTdCanada},
    {bcUnknown, Mode::Contains, u"\"TDCANADA\",\"18007770314\",\"TDSTM\"", bcTdCanada},
    {bcUnknown, Mode::Contains, u"\"TDBANK\",\"TDCANADA\"", bcTdBank},
    {bcBmo, Mode::Contains, u"\"BMOHARRIS\",\"HARRISBANK\"", bcBmoHarris},
    {bcUnknown, Mode::Contains, u"\"BMO\",\"Bank of Montreal\"", bcBmo},
    {bcUnknown, Mode::Contains, u"\"HSBC\"", bcHsbc},
    {bcUnknown, Mode::Contains, u"\"FNBKCOM\",\"FNBBusiness\"", bcFnb},  // fnbk.com
    {bcUnknown, Mode::StartsWith, u"\"CHASE\",\"JPMorgan Chase\"", bcChase},
    {bcUnknown, Mode::Contains, u"\"CAPITALONE\"", bcCapitalOne},
    {bcUnknown, Mode::Exactly, u"\"NAB\"", bcNab},
    {bcUnknown, Mode::Exactly, u"\"18887770529\"", bcTdByTelephone},
    {bcUnknown, Mode::Contains, u"\"WSBCOM\"", bcWsb},  // wsb.com
    {bcUnknown, Mode::Contains, u"\"American Express\"", bcAmericanExpress},
    {bcUnknown, Mode::Contains, u"\"PNC\"", bcPnc},
    {bcUnknown, Mode::Contains, u"\"NCB\"", bcNcb},
    {bcUnknown, Mode::Contains, u"\"ECUCOM\"", bcEcu},  // ecu.com
    {bcUnknown, Mode::Contains, u"\"BBT\"", bcBbt},
    {bcUnknown, Mode::Contains, u"\"KEYBANK\"", bcKeyBank},
    {bcUnknown, Mode::Contains, u"\"bank of america\"", bcBankOfAmerica},
    {bcUnknown, Mode::Contains, u"\"SUNWESTCOM\"", bcSunwest},  // sunwest.com
    {bcUnknown, Mode::Contains, u"\"CITIZENS\"", bcCitizens},
    {bcUnknown, Mode::Contains, u"\"SMILE CURRENT ACCOUNT\"", bcSmile},
    {bcUnknown, Mode::Contains, u"\"AAdvantage\"", bcAAdvantage},
    {bcUnknown, Mode::Contains, u"\"ABSA\"", bcAbsa},
    {bcUnknown, Mode::Contains, u"\"ALLIEDCOM\"", bcAllied},  // allied.com
    {bcUnknown, Mode::Contains, u"\"santander\"", bcSantander},
    {bcUnknown, Mode::Contains, u"\"UBANKCOM\"", bcUbank},  // ubank.com
    {bcUnknown, Mode::Contains, u"\"discover\"", bcDiscover},
    {bcUnknown, Mode::Contains, u"\"BARCLAYS\"", bcBarclays},
    {bcUnknown, Mode::Contains, u"\"TRUEEARNINGS\"", bcTrueEarnings},
    {bcUnknown, Mode::Contains, u"\"OAKVALCOM\"", bcOakval},  // oakval.com
    {bcUnknown, Mode::Contains, u"\"Guilford\"", bcGuilford},
};

const char16_t* const kCardWords =
    u"\"Platinum Card\",\"Total Credit Limit\",\"Credit Card\",\"MINIMUM PAYMENT\","
    u"\"PAYMENT INFORMATION\",\"PAYMENT DUE DATE\",\"CARD SERVICES\",\"CREDIT LIMIT\","
    u"\"VISA\",\"SPARKBUSINESS\",\"SPARK REWARDS\",\"MASTERCARD\",\"AMERICAN EXPRESS\","
    u"\"SKYMILES\",\"EMERALD\",\"CARDHOLDER\",\"PLATEBNÍCH KARET\",\"Límite de crédito\","
    u"\"Estado de Cuenta Platinum\",\"VISA Business Platinum Avion\",\"ESSO VISA CLASSIC\","
    u"\"RBC REWARDS VISA\",\"RBC BUISNESS CASH BACK MASTERCARD\",\"RBC Rewards\","
    u"\"VISA PLATINUM\",\"your statements for interest charge information\"";

// Words of card statements that also stand on bank-account statements (card terminals,
// debit cards, card payments from the account).
const char16_t* const kCardVetoWords = u"\"TERMINAL\",\"NEW\",\"CREDITCARDPAYMENT\",\"DEBIT\"";

const char16_t* const kBankAccountWords =
    u"\"CHECKING\",\"CHEQUING\",\"Convenience Plus\",\"CCD DEPOSIT\",\"ELECTRONIC DEPOSITS\","
    u"\"Cheque Acc\",\"Gold Business Account\",\"Bank Charges\",\"SAVINGSACCOUNT\","
    u"\"DOCUMENTO\",\"PLATIMUN BUSINESS CHECKING\"";

bool IsLetter(char16_t c) {
  if (rtl::IsAsciiLetter(c)) return true;
  if (c < 0x80) return false;
  const std::u16string one(1, c);
  return rtl::UpperCase(one) != one || rtl::LowerCase(one) != one;
}

// Whether a word of the list starts one of the words of s. The matcher compares texts
// without their blanks, so a plain containment test finds VISA inside DIVISA (the
// currency line of Spanish and Italian statements).
bool StartsAWordWith(const std::u16string& s, keywords::List list) {
  for (size_t k = 0; k < s.size(); ++k) {
    if (!IsLetter(s[k]) || (k > 0 && IsLetter(s[k - 1]))) continue;
    if (keywords::Match(s.substr(k), list, false, true)) return true;
  }
  return false;
}

bool Runs(const BankTest& test, int current) { return current == 0 || current == test.refines; }

bool Meets(const std::u16string& s, const BankTest& test) {
  return keywords::Match(s, test.words, test.mode == Mode::Exactly,
                             test.mode == Mode::StartsWith);
}

}  // namespace

int BankCode() { return BankCodeValue(); }
void SetBankCode(int value) { BankCodeValue() = value; }
int StatementType() { return StatementTypeValue(); }
void SetStatementType(int value) { StatementTypeValue() = value; }

int TPDFStatementParser::DetermineBank(const std::u16string& s, int currentOption) {
  int result = currentOption;
  for (const BankTest& test : kBankTests) {
    if (Runs(test, currentOption) && Meets(s, test)) {
      result = test.result;
      break;
    }
  }
  if (result > 0) applog::log(u"bank:" + rtl::IntToStr(result));
  return result;
}

int TPDFStatementParser::DetermineType(const std::u16string& s, int currentType) {
  if (currentType != stUnknown) return stUnknown;
  if (StartsAWordWith(s, kCardWords) && !keywords::Match(s, kCardVetoWords, false, false)) {
    return stCreditCard;
  }
  if (keywords::Match(s, kBankAccountWords, false, false)) return stBankAccount;
  return stUnknown;
}
