/*
 * Tests TOFXParser reading OFX SGML, OFX XML and OFC statements, from lines or from a file, into
 * TParsedTransaction objects with their TParsedAccount and the program-wide security list.
 * Transactions are handed one by one to a sink, mostly the fixture's Keep(), which gathers them
 * into received. The tests then check fields, accounts, running balances and what was logged.
 * Progress callbacks are checked for stopping the scan early, and large inputs are checked against
 * the ModelListWork() counters for linear work. A round trip writes a sample book in every OFX
 * version and encoding and reads it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "ofx_samples.h"
#include "reader_fixture.h"
#include "rtl/Numbers.h"
#include "rtl/TextEncoding.h"
#include "transactions/OFXParser.h"

namespace {

class OFXReaderTest : public ReaderTest {
 protected:
  // Reads text split into lines as if it came from the given path. The account is expected to keep
  // only the file name of the default path, "may.ofx".
  int Read(const std::u16string& text, const std::u16string& file = u"/data/may.ofx") {
    return TOFXParser::ParseStrings(LinesOf(text), file, {}, Keep());
  }
};

// A bank statement of two transactions in SGML form, with values that have no end tags. kXml below
// holds the same statement in XML form, so the two can be compared field by field.
const std::u16string kSgml =
    u"OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<SIGNONMSGSRSV1><SONRS>\n"
    u"<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n<DTSERVER>20260301120000\n</SONRS></SIGNONMSGSRSV1>\n"
    u"<BANKMSGSRSV1>\n<STMTTRNRS>\n<TRNUID>1\n<STMTRS>\n<CURDEF>CAD\n<BANKACCTFROM>\n"
    u"<BANKID>0001\n<ACCTID>12345\n<ACCTTYPE>SAVINGS\n</BANKACCTFROM>\n<BANKTRANLIST>\n"
    u"<DTSTART>20260101\n<DTEND>20260131\n"
    u"<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20260105120000.000[-5:EST]\n<TRNAMT>-12.50\n"
    u"<FITID>F1\n<CHECKNUM>101\n<NAME>AT&amp;T\n<MEMO>Phone &amp;amp; data\n</STMTTRN>\n"
    u"<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>20260106\n<TRNAMT>100.00\n<FITID>F2\n"
    u"<REFNUM>R2\n<NAME>Salary\n</STMTTRN>\n"
    u"</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>1234.56\n<DTASOF>20260131\n</LEDGERBAL>\n"
    u"<AVAILBAL>\n<BALAMT>99\n<DTASOF>20260131\n</AVAILBAL>\n"
    u"</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";

const std::u16string kXml =
    u"<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n<OFX><SIGNONMSGSRSV1><SONRS>"
    u"<STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS><DTSERVER>20260301120000</DTSERVER>"
    u"</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STMTRS><CURDEF>CAD</CURDEF>"
    u"<BANKACCTFROM><BANKID>0001</BANKID><ACCTID>12345</ACCTID><ACCTTYPE>SAVINGS</ACCTTYPE>"
    u"</BANKACCTFROM><BANKTRANLIST><DTSTART>20260101</DTSTART><DTEND>20260131</DTEND>\n"
    u"<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20260105120000.000[-5:EST]</DTPOSTED>"
    u"<TRNAMT>-12.50</TRNAMT><FITID>F1</FITID><CHECKNUM>101</CHECKNUM><NAME>AT&amp;T</NAME>"
    u"<MEMO>Phone &amp;amp; data</MEMO></STMTTRN>\n"
    u"<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20260106</DTPOSTED><TRNAMT>100.00</TRNAMT>"
    u"<FITID>F2</FITID><REFNUM>R2</REFNUM><NAME>Salary</NAME></STMTTRN>\n"
    u"</BANKTRANLIST><LEDGERBAL><BALAMT>1234.56</BALAMT><DTASOF>20260131</DTASOF></LEDGERBAL>"
    u"<AVAILBAL><BALAMT>99</BALAMT><DTASOF>20260131</DTASOF></AVAILBAL>"
    u"</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

TEST_F(OFXReaderTest, SgmlAndXmlReadAlike) {
  // Accounts and received are cleared for each form, so the second read starts from the same empty
  // state.
  for (const std::u16string* text : {&kSgml, &kXml}) {
    SCOPED_TRACE(text == &kSgml ? "SGML" : "XML");
    ParsedAccounts().Clear();
    received.clear();
    ASSERT_EQ(Read(*text), 2);
    ASSERT_EQ(received.size(), 2u);
    const TParsedTransaction& a = *received[0];
    EXPECT_EQ(a.Row(), 1);
    // The 12:00:00.000 time is kept, and the [-5:EST] zone is not applied to the date.
    EXPECT_EQ(a.Date(), Day(2026, 1, 5) + rtl::EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(a.Amount(), -12.5);
    EXPECT_EQ(a.Reference(), u"F1");
    EXPECT_EQ(a.CheckNum(), u"101");
    EXPECT_EQ(a.Payee(), u"AT&T");
    EXPECT_EQ(a.Memo(), u"Phone &amp; data");  // one level of entities only
    EXPECT_EQ(a.TransType(), u"DEBIT");
    const TParsedTransaction& b = *received[1];
    EXPECT_EQ(b.Reference2(), u"R2");
    EXPECT_EQ(b.Date(), Day(2026, 1, 6));
    TParsedAccount* A = a.Account();
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(b.Account(), A);
    EXPECT_EQ(A->AccountID(), u"12345");
    EXPECT_EQ(A->BankID(), u"0001");
    EXPECT_EQ(A->Currency(), u"CAD");
    EXPECT_EQ(A->AccountRawType(), u"SAVINGS");
    EXPECT_EQ(A->AccountType(), atSaving);
    EXPECT_EQ(A->FileName(), u"may.ofx");
    EXPECT_EQ(A->RawBalance(), u"1234.56");  // the available balance is not the ledger's
    // Running balances from the closing balance back.
    EXPECT_DOUBLE_EQ(b.Balance(), 1234.56);
    // Transaction a comes before b's credit of 100, so its balance is 1234.56 - 100.00 = 1134.56.
    EXPECT_DOUBLE_EQ(a.Balance(), 1134.56);
  }
}

TEST_F(OFXReaderTest, ScanningRules) {
  // A value broken over two lines is joined without a blank; tags in any case.
  ASSERT_EQ(Read(u"<OFX><stmtrs><acctid>9\n<StmtTrn><TrnAmt>-1<NAME>ABC\nDEF\n<FITID>x\n"), 1);
  EXPECT_EQ(received[0]->Payee(), u"ABCDEF");
  // An ACCTID placed directly inside STMTRS, without BANKACCTFROM, still names the account.
  EXPECT_EQ(received[0]->Account()->AccountID(), u"9");
  // The start marker is case-sensitive.
  EXPECT_EQ(Read(u"<ofx><STMTRS><STMTTRN><TRNAMT>-1\n"), 0);
  // The rejected text leaves this message in the log that Logged searches.
  EXPECT_TRUE(Logged(u"no <OFX> or <OFC> start marker"));
  // OFC files have their own marker; a stray ">" before a tag is skipped.
  EXPECT_EQ(Read(u"<OFC>> junk <BANKTRANLIST><STMTTRN><TRNAMT>5</STMTTRN>\n"), 1);
  // A closing statement tag outside a statement opens nothing.
  EXPECT_EQ(Read(u"<OFX></STMTRS><STMTTRN><TRNAMT>5</STMTTRN>\n"), 0);
}

TEST_F(OFXReaderTest, StatementsAccountsAndRows) {
  const std::u16string text =
      u"<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>-1<STMTTRN><TRNAMT>-2<STMTTRN><TRNAMT>-3"
      u"</STMTRS><CCSTMTRS><CCACCTFROM><ACCTID>2</CCACCTFROM><STMTTRN><TRNAMT>-4"
      u"<DTUSER>20260201</STMTTRN><STMTTRN><DTPOSTED>20260203<TRNAMT>-5</STMTTRN></CCSTMTRS></OFX>";
  std::vector<int> handed;
  const int n = TOFXParser::ParseStrings(LinesOf(text), u"f.ofx", {},
                                         [&](std::unique_ptr<TParsedTransaction> T) {
                                           handed.push_back(T->Row());
                                           received.push_back(std::move(T));
                                         });
  EXPECT_EQ(n, 5);
  // All five transactions are handed over in row order across both statements, and each statement
  // gets its own account.
  EXPECT_EQ(handed, (std::vector<int>{1, 2, 3, 4, 5}));
  ASSERT_EQ(ParsedAccounts().Count(), 2);
  EXPECT_EQ(received[2]->Amount(), -3);  // the last open transaction of the statement
  TParsedAccount* card = received[3]->Account();
  // A CCSTMTRS statement gives a credit-card account with raw type "CREDITCARD", though the file
  // names no ACCTTYPE.
  EXPECT_EQ(card->AccountType(), atCreditCard);
  EXPECT_EQ(card->AccountRawType(), u"CREDITCARD");
  EXPECT_EQ(received[3]->Date(), Day(2026, 2, 1));  // the user date stands in
  // For the fifth transaction the posted date is expected in InitiatedDate.
  EXPECT_EQ(received[4]->InitiatedDate(), Day(2026, 2, 3));
}

TEST_F(OFXReaderTest, InvestmentTransactionsAndSecurities) {
  const std::u16string text =
      u"<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><CURDEF>USD<INVACCTFROM><BROKERID>b"
      u"<ACCTID>77</INVACCTFROM><INVTRANLIST><BUYSTOCK><INVBUY><INVTRAN><FITID>B1"
      u"<DTTRADE>20260110</INVTRAN><SECID><UNIQUEID>123<UNIQUEIDTYPE>CUSIP</SECID>"
      u"<UNITS>10<UNITPRICE>9.5<COMMISSION>1<TOTAL>-96</INVBUY><BUYTYPE>BUY</BUYSTOCK>"
      u"<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260111<TRNAMT>5<FITID>C1</STMTTRN>"
      u"<SUBACCTFUND>CASH</INVBANKTRAN></INVTRANLIST></INVSTMTRS></INVSTMTTRNRS>"
      u"</INVSTMTMSGSRSV1><SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>123"
      u"<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Acme &amp; Co<TICKER>ACME</SECINFO></STOCKINFO>"
      u"</SECLIST></SECLISTMSGSRSV1></OFX>";
  ASSERT_EQ(Read(text), 2);
  const TParsedTransaction& buy = *received[0];
  // The buy takes its outer aggregate's name, BUYSTOCK, as InvestmentAction, TOTAL as its amount,
  // UNITS as its quantity and DTTRADE as its date.
  EXPECT_EQ(buy.InvestmentAction(), u"BUYSTOCK");
  EXPECT_EQ(buy.Amount(), -96);
  EXPECT_EQ(buy.Quantity(), 10);
  EXPECT_EQ(buy.Date(), Day(2026, 1, 10));
  EXPECT_EQ(buy.SecurityID(), u"123");
  EXPECT_EQ(buy.Account()->AccountType(), atInvestment);
  // The security list comes after the statement; the window looks it up by ID later.
  ASSERT_TRUE(SecuritiesExist());
  // Securities are keyed as UNIQUEIDTYPE and UNIQUEID joined by a colon.
  EXPECT_GE(Securities().IndexOf(u"CUSIP:123"), 0);
  // The cash transaction inside INVBANKTRAN has no investment action.
  EXPECT_EQ(received[1]->InvestmentAction(), u"");
  EXPECT_EQ(received[1]->Amount(), 5);
  // GetInvestmentAction trims blanks and ignores case, mapping " buystock " to BUY and "reinvest"
  // to REINVEST.
  EXPECT_EQ(TOFXParser::GetInvestmentAction(u" buystock "), u"BUY");
  EXPECT_EQ(TOFXParser::GetInvestmentAction(u"reinvest"), u"REINVEST");
}

// Large files must read in time linear in their size: a security list of thousands of
// entries, and thousands of statements without a transaction. Each security key is
// indexed once and looked up in the index, and the account list is walked a few times
// over in all, not once per statement.
TEST_F(OFXReaderTest, ManySecuritiesAreListedInLinearTime) {
  constexpr int n = 20000;
  // The buy refers to ID19999, the last of the n securities listed after it, so resolving it must
  // reach the end of the list.
  std::u16string text =
      u"<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><CURDEF>USD<INVACCTFROM><BROKERID>b"
      u"<ACCTID>77</INVACCTFROM><INVTRANLIST><BUYSTOCK><INVBUY><INVTRAN><FITID>B1"
      u"<DTTRADE>20260110</INVTRAN><SECID><UNIQUEID>ID19999<UNIQUEIDTYPE>CUSIP</SECID>"
      u"<UNITS>10<TOTAL>-96</INVBUY><BUYTYPE>BUY</BUYSTOCK></INVTRANLIST></INVSTMTRS>"
      u"</INVSTMTTRNRS></INVSTMTMSGSRSV1><SECLISTMSGSRSV1><SECLIST>\n";
  for (int i = 0; i < n; ++i) {
    const std::u16string k = rtl::IntToStr(i);
    text += u"<STOCKINFO><SECINFO><SECID><UNIQUEID>ID" + k + u"<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Fund " +
            k + u"<TICKER>T" + k + u"</SECINFO></STOCKINFO>\n";
  }
  text += u"</SECLIST></SECLISTMSGSRSV1></OFX>";
  ASSERT_EQ(Read(text), 1);
  EXPECT_EQ(Securities().Count(), n);
  TParsedTransaction& buy = *received[0];
  buy.SetSecurityType(u"cusip");  // looked up without regard to case
  buy.PopulateSecurityById();
  EXPECT_EQ(buy.SecurityName(), u"Fund 19999");
  EXPECT_EQ(buy.Ticker(), u"T19999");
  // With n = 20000, the security keys may be touched at most 60000 times, a constant three per
  // security.
  EXPECT_LE(ModelListWork().SecurityKeys, 3 * n);
}

TEST_F(OFXReaderTest, ManyEmptyStatementsAreDroppedInLinearTime) {
  constexpr int n = 50000;
  std::u16string text = u"<OFX><BANKMSGSRSV1>\n";
  for (int i = 0; i < n; ++i) {
    text += u"<STMTRS><BANKACCTFROM><ACCTID>A" + rtl::IntToStr(i) + u"</BANKACCTFROM></STMTRS>\n";
    // The one statement with a transaction sits in the middle, at i = 25000, so empty statements
    // on both sides of it get dropped.
    if (i == n / 2)
      text += u"<STMTRS><BANKACCTFROM><ACCTID>KEPT</BANKACCTFROM><BANKTRANLIST>"
              u"<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260105<TRNAMT>-1<FITID>F1</STMTTRN>"
              u"</BANKTRANLIST></STMTRS>\n";
  }
  text += u"</BANKMSGSRSV1></OFX>";
  ASSERT_EQ(Read(text), 1);
  ASSERT_EQ(ParsedAccounts().Count(), 1);
  EXPECT_EQ(ParsedAccounts()[0]->AccountID(), u"KEPT");
  EXPECT_EQ(received[0]->Account(), ParsedAccounts()[0]);
  // With n = 50000, at most 250000 account slots may be walked, five per statement.
  EXPECT_LE(ModelListWork().AccountSlots, 5 * n);
}

TEST_F(OFXReaderTest, CardTransferTargetsSplitSubAccounts) {
  const std::u16string text =
      u"<OFX><CCSTMTRS><CCACCTFROM><ACCTID>5000</CCACCTFROM>"
      u"<STMTTRN><TRNAMT>-1<CCACCTTO><ACCTID>11</CCACCTTO></STMTTRN>"
      u"<STMTTRN><TRNAMT>-2<CCACCTTO><ACCTID>22<ACCTTYPE>CHECKING</CCACCTTO></STMTTRN>"
      u"<STMTTRN><TRNAMT>-3<CCACCTTO><ACCTID>22</CCACCTTO></STMTTRN></CCSTMTRS></OFX>";
  ASSERT_EQ(Read(text), 3);
  TParsedAccount* first = received[0]->Account();
  TParsedAccount* second = received[1]->Account();
  ASSERT_NE(first, second);
  // The third transaction names target 22 again without an ACCTTYPE and is expected on the same
  // sub-account as the second.
  EXPECT_EQ(received[2]->Account(), second);
  // A card transfer target becomes a sub-account whose ID joins the card's ID and the target's
  // with a hyphen: 5000-11 and 5000-22.
  EXPECT_EQ(first->GetAccountID(), u"5000-11");
  EXPECT_EQ(second->GetAccountID(), u"5000-22");
  // The target's type does not change the card's.
  EXPECT_EQ(second->AccountType(), atCreditCard);
}

// The account tags of a transfer target describe the other account. OFC files give
// their own account before the statement, so it has no ID there.
TEST_F(OFXReaderTest, TransferTargetsLeaveTheStatementAccountAlone) {
  struct Case {
    const char16_t* text;
    const char16_t *id, *bank, *branch;
    unsigned char type;
  };
  const std::vector<Case> cases = {
      {u"<OFX><STMTRS><BANKACCTFROM><BANKID>111<BRANCHID>1<ACCTID>1000<ACCTTYPE>CHECKING"
       u"</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNTYPE>XFER<TRNAMT>-50<FITID>X1"
       u"<BANKACCTTO><BANKID>999<BRANCHID>9<ACCTID>2000<ACCTTYPE>SAVINGS</BANKACCTTO>"
       u"<NAME>To savings</STMTTRN></BANKTRANLIST></STMTRS></OFX>",
       u"1000", u"111", u"1", atChequing},
      {u"<OFX><INVSTMTRS><INVACCTFROM><BROKERID>b<ACCTID>77</INVACCTFROM><INVTRANLIST>"
       u"<STMTTRN><TRNAMT>-50<INVACCTTO><BROKERID>z<ACCTID>88<ACCTTYPE>CHECKING</INVACCTTO>"
       u"<NAME>To savings</STMTTRN></INVTRANLIST></INVSTMTRS></OFX>",
       u"77", u"", u"", atInvestment},
      {u"<OFC><ACCTSTMT><ACCTFROM><BANKID>111<BRANCHID>1<ACCTID>1000<ACCTTYPE>0</ACCTFROM>"
       u"<STMTRS><STMTTRN><TRNTYPE>3<DTPOSTED>20260105<TRNAMT>-50<FITID>X1<NAME>To savings"
       u"<ACCTTO><BANKID>999<BRANCHID>9<ACCTID>2000<ACCTTYPE>SAVINGS</ACCTTO></STMTTRN>"
       u"</STMTRS></ACCTSTMT></OFC>",
       u"", u"", u"", atChequing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text));
    ParsedAccounts().Clear();
    received.clear();
    // Each case reads one transaction. The account it lands on must carry the values of the FROM
    // aggregate, not those of the TO aggregate.
    ASSERT_EQ(Read(c.text), 1);
    const TParsedAccount* A = received[0]->Account();
    EXPECT_EQ(A->AccountID(), c.id);
    EXPECT_EQ(A->BankID(), c.bank);
    EXPECT_EQ(A->BranchID(), c.branch);
    EXPECT_EQ(A->AccountType(), c.type);
    EXPECT_EQ(received[0]->Payee(), u"To savings");
  }
}

// A transaction is kept when it was given a value; a currency rate that is not above 0
// is not set, so it gives none.
TEST_F(OFXReaderTest, TransactionsWithoutValuesAreDropped) {
  struct Case {
    const char16_t* transaction;
    int kept;
    double rate;
  };
  // An empty transaction is dropped. CURRATE 0 or -2 is not set, so those are dropped too. CURRATE
  // 1.25 is kept as the rate. With a TRNAMT the transaction is kept, and its rate is 1 because
  // CURRATE 0 was ignored.
  const std::vector<Case> cases = {
      {u"<STMTTRN></STMTTRN>", 0, 0},
      {u"<STMTTRN><CURRATE>0</STMTTRN>", 0, 0},
      {u"<STMTTRN><CURRATE>-2</STMTTRN>", 0, 0},
      {u"<STMTTRN><CURRATE>1.25</STMTTRN>", 1, 1.25},
      {u"<STMTTRN><CURRATE>0<TRNAMT>-3</STMTTRN>", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.transaction));
    ParsedAccounts().Clear();
    received.clear();
    ASSERT_EQ(Read(u"<OFX><STMTRS><ACCTID>1" + std::u16string(c.transaction) + u"</STMTRS></OFX>"), c.kept);
    if (c.kept > 0) {
      EXPECT_EQ(received[0]->Rate(), c.rate);
    }
  }
}

TEST_F(OFXReaderTest, EmptyStatementsLeaveNoAccountBehind) {
  // The first statement has no transaction: its account goes when the next tag outside
  // a statement comes, and the finishing pass must not touch it any more.
  const std::u16string text =
      u"<OFX><STMTRS><ACCTID>1<LEDGERBAL><BALAMT>5</LEDGERBAL></STMTRS><STMTTRNRS>"
      u"<STMTRS><ACCTID>2<STMTTRN><TRNAMT>-1</STMTTRN></STMTRS></STMTTRNRS>"
      u"<STMTRS><ACCTID>3</STMTRS></OFX>";
  // Only the callback's mode-2 calls are counted here, and exactly one is expected.
  int ends = 0;
  const int n = TOFXParser::ParseStrings(LinesOf(text), u"f.ofx",
                                         [&](int mode, int) {
                                           ends += mode == 2;
                                           return true;
                                         },
                                         Keep());
  // Only account 2's statement keeps a transaction. Accounts 1 and 3 are both dropped, the last
  // one at the end of the file.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ends, 1);
  ASSERT_EQ(ParsedAccounts().Count(), 1);
  EXPECT_EQ(ParsedAccounts()[0]->AccountID(), u"2");
}

TEST_F(OFXReaderTest, ProgressCanStopTheScanAndTheHandOver) {
  // Stop the scan once a transaction is made: what was read is still handed over.
  const int n = TOFXParser::ParseStrings(LinesOf(kSgml), u"f.ofx",
                                         [&](int mode, int made) { return mode != 1 || made < 1; },
                                         Keep());
  // Returning false for mode 1 once made reaches 1 stops the scan after the first transaction.
  // That transaction is still handed over, so n and received are both 1.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(received.size(), 1u);
  // A False after the first handed-out transaction keeps the rest with the account.
  ParsedAccounts().Clear();
  received.clear();
  int calls = 0;
  // This run only counts the mode-1 calls, to locate the call that follows the first hand-over.
  TOFXParser::ParseStrings(LinesOf(kSgml), u"f.ofx", [&](int mode, int) { return calls += mode == 1, true; },
                           Keep());
  ParsedAccounts().Clear();
  received.clear();
  const int firstHandOver = calls - 1;  // the last two calls follow the two hand-overs
  calls = 0;
  // Returning false on that call stops further hand-overs. One transaction reaches received, and
  // both stay in the account's Transactions.
  TOFXParser::ParseStrings(LinesOf(kSgml), u"f.ofx",
                           [&](int mode, int) { return mode != 1 || ++calls != firstHandOver; },
                           Keep());
  EXPECT_EQ(received.size(), 1u);
  ASSERT_EQ(ParsedAccounts().Count(), 1);
  EXPECT_EQ(ParsedAccounts()[0]->Transactions().size(), 2u);
}

TEST_F(OFXReaderTest, DatesAndEntities) {
  struct Case {
    const char16_t* text;
    TDate date;
  };
  // OFXStrToDate takes yyyymmdd, optionally followed by hhmm or hhmmss and milliseconds, and
  // ignores a bracketed zone. Month 13, seven digits, letters, an empty text or hour 25 each give
  // 0.
  const std::vector<Case> cases = {
      {u"20260304", Day(2026, 3, 4)},
      {u"20260304103015.250[-5:EST]", Day(2026, 3, 4) + rtl::EncodeTime(10, 30, 15, 250)},
      {u"202603041030", Day(2026, 3, 4) + rtl::EncodeTime(10, 30, 0, 0)},
      {u"20261304", 0},
      {u"2026034", 0},
      {u"", 0},
      {u"2026XX04", 0},
      {u"20260304256000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text));
    EXPECT_EQ(TOFXParser::OFXStrToDate(c.text), c.date);
  }
  // Entity names match in any case and decode one level only, so "&amp;amp;" keeps one "&amp;". An
  // unknown "&x" stays as written.
  EXPECT_EQ(ConvertSpecialCharacters(u"a&AMP;b &lt;c&gt; &amp;amp; &x"), u"a&b <c> &amp; &x");
  EXPECT_EQ(EscapeOFXString(u"a&b<c>"), u"a&amp;b&lt;c&gt;");
}

TEST_F(OFXReaderTest, LedgerBalanceFollowsTheDecimalSeparator) {
  rtl::FormatSettings().DecimalSeparator = u',';
  ASSERT_EQ(Read(kSgml), 2);
  // With a comma as the decimal separator, the raw balance is rewritten as "1234,56" and still
  // converts to 1234.56.
  EXPECT_EQ(received[0]->Account()->RawBalance(), u"1234,56");
  EXPECT_DOUBLE_EQ(received[0]->Account()->Balance(), 1234.56);
}

// ---------------------------------------------------------------- bad input

TEST_F(OFXReaderTest, TruncatedFilesKeepWhatWasRead) {
  // Cutting just before "<FITID>F2" leaves the second transaction open, with its amount 100 and no
  // end tag.
  const size_t cut = kSgml.find(u"<FITID>F2");
  ASSERT_EQ(Read(kSgml.substr(0, cut)), 2);
  EXPECT_EQ(received[1]->Amount(), 100);  // the open transaction is kept with what it got
  EXPECT_TRUE(Logged(u"ends inside a transaction"));
  // Cut inside a tag.
  ParsedAccounts().Clear();
  received.clear();
  // Adding 4 characters cuts after "<FIT", inside the tag itself.
  ASSERT_EQ(Read(kSgml.substr(0, kSgml.find(u"<FITID>F2") + 4)), 2);
  EXPECT_TRUE(Logged(u"ends inside a tag"));
}

TEST_F(OFXReaderTest, BinaryJunkNeverCrashes) {
  // A fixed seed makes the junk the same on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    // Odd rounds start with a start marker so the scanner gets past it. Even rounds must fail on
    // the missing marker, which is logged.
    std::u16string text = round % 2 ? u"<OFX><STMTRS>" : u"";
    for (int i = 0; i < 2000; ++i) {
      const auto r = random();
      // Mostly bytes, with the characters that matter to the scanner mixed in.
      static const char16_t special[] = u"<>/&\n\r STMTRN";
      // Three in four characters are a random value from 0 to 255; the fourth is one of the 13
      // characters of special.
      text += r % 4 ? static_cast<char16_t>(r % 256) : special[r % 13];
    }
    EXPECT_GE(Read(text), 0);
    received.clear();
    ParsedAccounts().Clear();
  }
  EXPECT_TRUE(Logged(u"no <OFX> or <OFC> start marker"));
}

TEST_F(OFXReaderTest, AWholeFileOnOneLineReadsTheSame) {
  std::u16string oneLine = kSgml.substr(kSgml.find(u"<OFX>"));
  // From <OFX> on, every line break becomes a blank, leaving one line. The payee must not keep the
  // blank that replaced its line break.
  std::replace(oneLine.begin(), oneLine.end(), u'\n', u' ');
  ASSERT_EQ(Read(oneLine), 2);
  EXPECT_EQ(received[1]->Payee(), u"Salary");
  EXPECT_EQ(received[0]->Memo(), u"Phone &amp; data");
}

TEST_F(OFXReaderTest, VeryLongLinesAreReadWhole) {
  // A 100000-character name, 20000 "&amp;" entities decoding to 20000 '&', 100000 stray '>' and
  // 50000 empty "<>" tags must all read without losing text.
  const std::u16string longName(100000, u'n');
  std::u16string entities;
  for (int i = 0; i < 20000; ++i) entities += u"&amp;";
  std::u16string emptyTags;
  for (int i = 0; i < 50000; ++i) emptyTags += u"<>";
  const std::u16string text = u"<OFX><STMTRS><STMTTRN><TRNAMT>-1<NAME>" + longName +
                              u"\n</STMTTRN>" + std::u16string(100000, u'>') +
                              u"\n<STMTTRN><TRNAMT>-2<MEMO>" + entities + u"\n" + emptyTags +
                              u"\n</STMTRS>";
  ASSERT_EQ(Read(text), 2);
  EXPECT_EQ(received[0]->Payee(), longName);
  EXPECT_EQ(received[1]->Memo(), std::u16string(20000, u'&'));
}

TEST_F(OFXReaderTest, UnknownTagsAndMissingEndTagsAreTolerated) {
  // Unknown tags such as FOO, X-CUSTOM and WHATEVER are skipped. A new STMTTRN closes the open
  // one, and the end of input closes the last.
  const std::u16string text =
      u"<OFX><FOO>bar<STMTRS><ACCTID>1<X-CUSTOM>1<STMTTRN><TRNAMT>-1<WHATEVER>z<NAME>A"
      u"<STMTTRN><TRNAMT>-2<NAME>B";  // no end tag at all
  ASSERT_EQ(Read(text), 2);
  EXPECT_EQ(received[0]->Payee(), u"A");
  EXPECT_EQ(received[1]->Payee(), u"B");
}

TEST_F(OFXReaderTest, FilesInAnotherEncodingAndEmptyFiles) {
  const std::string path = testing::TempDir() + "stavrene_reader.ofx";
  // A Windows-1252 file is no UTF-8: it is read in 1252 and the log says so.
  ASSERT_TRUE(rtl::WriteFileBytes(path, "<OFX><STMTRS><STMTTRN><TRNAMT>-1<NAME>Caf\xE9</STMTTRN>"));
  ASSERT_EQ(TOFXParser::ParseFile(rtl::FromUtf8(path), {}, Keep()), 1);
  EXPECT_EQ(received[0]->Payee(), u"Caf\u00E9");
  EXPECT_TRUE(Logged(u"not UTF-8"));
  // An empty file and an empty text each give 0 transactions. After the file is removed, reading
  // it gives 0 and logs that it cannot be read.
  ASSERT_TRUE(rtl::WriteFileBytes(path, ""));
  EXPECT_EQ(TOFXParser::ParseFile(rtl::FromUtf8(path), {}, Keep()), 0);
  EXPECT_EQ(Read(u""), 0);
  std::remove(path.c_str());
  EXPECT_EQ(TOFXParser::ParseFile(rtl::FromUtf8(path), {}, Keep()), 0);
  EXPECT_TRUE(Logged(u"cannot read"));
}

// ---------------------------------------------------------------- round trip

// What the writer wrote, read back by the reader, for every target and encoding.
class RoundTripTest : public WriterTest {};

TEST_F(RoundTripTest, TheReaderReadsBackWhatTheWriterWrote) {
  rtl::TStringList targets;
  // One round trip runs for each OFX version that FillOFXVersions lists and for each encoding
  // name.
  TOFXParser::FillOFXVersions(targets);
  for (int target = 0; target < targets.Count(); ++target) {
    for (const char16_t* encoding :
         {u"Western", u"Western (ANSI)", u"UTF8", u"Polish", u"Hebrew", u"Japanese"}) {
      SCOPED_TRACE(rtl::ToUtf8(targets[target] + u" / " + encoding));
      ParsedAccounts().Clear();
      TOFXParser::SetOFXVersion(target);
      TOFXParser::SetEncoding(encoding);
      TSampleBook book;
      book.Fill();
      const rtl::TStringList lines = book.Write();
      const std::string bytes = TOFXParser::EncodeOFXLines(lines);
      rtl::TStringList back;
      // A UTF-8 byte order mark at the very start is skipped before the bytes are decoded with the
      // encoding's code page.
      back.SetText(rtl::DecodeText(bytes.substr(bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0),
                                   TOFXParser::OFXCodePage(encoding)));
      TParsedTransactionList read;
      TOFXParser::ParseStrings(back, u"back.ofx", {},
                               [&](std::unique_ptr<TParsedTransaction> T) { read.push_back(std::move(T)); });
      // Every STMTTRN block against the transaction read from it.
      size_t k = 0;
      for (int i = 0; i < lines.Count(); ++i) {
        if (lines[i] != u"<STMTTRN>") continue;
        ASSERT_LT(k, read.size());
        const TParsedTransaction& T = *read[k++];
        std::map<std::u16string, std::u16string> v;
        // A block's tag-value lines run up to the matching </STMTTRN>. Each line is split at its
        // first '>': the tag, with its '>', becomes the key and the entity-decoded rest becomes
        // the value.
        for (int j = i + 1; lines[j] != u"</STMTTRN>"; ++j) {
          const size_t gt = lines[j].find(u'>');
          v[lines[j].substr(0, gt + 1)] = ConvertSpecialCharacters(lines[j].substr(gt + 1));
        }
        EXPECT_EQ(T.Reference(), v[u"<FITID>"]);
        // The amount is compared after formatting with two decimals, as written, and the date by
        // its first eight characters, yyyymmdd.
        EXPECT_EQ(rtl::FormatFloat(u"0.00", T.Amount()), v[u"<TRNAMT>"]);
        EXPECT_EQ(rtl::FormatDateTime(u"yyyymmdd", T.Date()), v[u"<DTPOSTED>"].substr(0, 8));
        // Texts come back as the code page holds them.
        const auto held = [&](const std::u16string& t) {
          const int cp = TOFXParser::OFXCodePage(encoding);
          // Encoding and then decoding through the code page gives the text as that code page can
          // hold it, which is what the reader is expected to return.
          return rtl::DecodeText(rtl::EncodeText(t, cp), cp);
        };
        EXPECT_EQ(T.Payee(), held(v[u"<NAME>"]));
        EXPECT_EQ(T.Memo(), held(v[u"<MEMO>"]));
        EXPECT_EQ(T.CheckNum(), v[u"<CHECKNUM>"]);
        EXPECT_EQ(T.Reference2(), v[u"<REFNUM>"]);
      }
      EXPECT_EQ(k, read.size());
      // The sample book is expected to write eleven transactions, each matched by one transaction
      // read back.
      EXPECT_EQ(k, 11u);
      read.clear();
    }
  }
}

}  // namespace
