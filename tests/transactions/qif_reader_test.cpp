#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "reader_fixture.h"
#include "rtl/Clock.h"
#include "rtl/TextEncoding.h"
#include "transactions/DateHelper.h"
#include "transactions/ParserHelper.h"
#include "transactions/QIFParser.h"

namespace {

class QIFReaderTest : public ReaderTest {
 protected:
  int Read(const std::u16string& text, const std::u16string& file = u"/data/book.qif") {
    return TQIFParser::ParseStrings(LinesOf(text), file, {}, Keep(), {}, {}, {}, u"m/d/y", u"EUR");
  }
};

TEST_F(QIFReaderTest, FieldLines) {
  struct Case {
    const char16_t* line;
    const char16_t *tag, *sub, *value, *full;
  };
  const std::vector<Case> cases = {
      {u"  !Type:Bank ", u"!", u"Type", u"Bank", u"Type:Bank"},
      {u"!Account", u"!", u"", u"Account", u"Account"},
      {u"Mnote: with colon", u"M", u"note", u"with colon", u"note: with colon"},
      {u"LFood:Groceries", u"L", u"", u"Food:Groceries", u"Food:Groceries"},
      {u"KC", u"KC", u"", u"", u""},
      {u"XAStreet 1", u"XA", u"", u"Street 1", u"Street 1"},
      {u"\"PShop\"", u"P", u"", u"Shop", u"Shop"},
      {u"\"", u"", u"", u"", u""},
      {u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.line));
    const TQIFValue v = getQIFValue(c.line);
    EXPECT_EQ(v.Tag, c.tag);
    EXPECT_EQ(v.SubTag, c.sub);
    EXPECT_EQ(v.Value, c.value);
    EXPECT_EQ(v.FullValue, c.full);
  }
}

TEST_F(QIFReaderTest, TransactionRecords) {
  const std::u16string text =
      u"D03/04/2021\nT-12.50\nPShop\nMnote: with colon\nN123\nLFood:Groceries\nA1 Main St\nASpringfield\n"
      u"XAline one\nXAline two\nCX\nKC\n^\n"
      u"D03/05/2021\nU7\nT1,234.56\n^\n"
      u"^\n"          // a record of "^" alone gives nothing
      u"^D03/06/2021\nT5\nU9\n^\n";  // "^" with the next line on it
  ASSERT_EQ(Read(text), 3);
  const TParsedTransaction& a = *received[0];
  EXPECT_EQ(a.Row(), 1);
  EXPECT_EQ(a.AmountOut(), 12.5);
  EXPECT_EQ(a.AmountIn(), 0);
  EXPECT_EQ(a.Payee(), u"Shop");
  EXPECT_EQ(a.Memo(), u"note: with colon");
  EXPECT_EQ(a.CheckNum(), u"123");
  EXPECT_EQ(a.RawJustCategory(), u"Food:Groceries");
  EXPECT_EQ(a.Address(), u"1 Main St Springfield");
  EXPECT_EQ(a.Address2(), u"line one line two");
  EXPECT_EQ(a.Cleared(), u"X");
  EXPECT_EQ(a.TransType(), u"Check transaction");
  EXPECT_EQ(a.RawDate(), u"03/04/2021");
  EXPECT_EQ(TDate(std::floor(a.Date())), Day(2021, 3, 4));
  EXPECT_EQ(received[1]->AmountIn(), 1234.56);  // "U" before "T" is overwritten
  EXPECT_EQ(received[2]->Row(), 3);
  EXPECT_EQ(received[2]->Amount(), 5);  // "U" after a non-zero "T" changes nothing
  // No "!" line: one account named after the file, type 0.
  TParsedAccount* A = a.Account();
  EXPECT_EQ(A->FileName(), u"book.qif");
  EXPECT_EQ(A->AccountType(), atUnknown);
  EXPECT_EQ(A->Currency(), u"EUR");
  EXPECT_EQ(A->Transactions().size(), 3u);
}

TEST_F(QIFReaderTest, SectionsAndAccounts) {
  ASSERT_EQ(Read(u"!Type:Bank\nD1/2/2021\nT1\n^\n"), 1);
  TParsedAccount* A = received[0]->Account();
  EXPECT_EQ(A->AccountType(), atChequing);
  EXPECT_EQ(A->AccountRawType(), u"Bank");
  EXPECT_EQ(A->AccountName(), u"Bank");
  ParsedAccounts().Clear();
  received.clear();
  ASSERT_EQ(Read(u"!Account\nNChecking\nTBank\n^\n!Type:Bank\nT1\n^\n"), 1);
  EXPECT_EQ(received[0]->Account()->AccountName(), u"Checking");
  ParsedAccounts().Clear();
  received.clear();
  // Investment accounts read "N" as the action.
  ASSERT_EQ(Read(u"!Type:Invst\nNBuy\nYAcme\nQ10\nI9.5\nO1\nT-96\n^\n"), 1);
  EXPECT_EQ(received[0]->InvestmentAction(), u"Buy");
  EXPECT_EQ(received[0]->CheckNum(), u"");
  EXPECT_EQ(received[0]->Quantity(), 10);
  EXPECT_EQ(received[0]->SecurityName(), u"Acme");
}

TEST_F(QIFReaderTest, EmptyLinesBeforeAClearedLineEndARecord) {
  ASSERT_EQ(Read(u"T1\nPA\n\nCX\nT2\n^\n\nT3\n^\n"), 3);
  EXPECT_EQ(received[1]->Cleared(), u"X");
  EXPECT_EQ(received[1]->Amount(), 2);
}

TEST_F(QIFReaderTest, Splits) {
  ASSERT_EQ(Read(u"T-80\nPSHOP\nSFood\nEweekly\n$-50\nEhome\nSHouse\n$-30\nSBank\n$0\n^\n"
                 u"T-5\nSA\n$0\nSB\n$0\n^\n"
                 u"T0\n$7\n^\nT4\n$9\n^\n"),
            4);
  const TParsedTransaction& t = *received[0];
  ASSERT_TRUE(t.SplitParent());
  ASSERT_EQ(t.Split().size(), 3u);
  EXPECT_EQ(t.Split()[0]->RawJustCategory(), u"Food");
  EXPECT_EQ(t.Split()[0]->Memo(), u"weekly");
  EXPECT_EQ(t.Split()[0]->SplitAmount(), -50);
  EXPECT_EQ(t.Split()[1]->RawJustCategory(), u"House");  // "E" before "S": the same part
  EXPECT_EQ(t.Split()[1]->Memo(), u"home");
  EXPECT_EQ(t.Split()[1]->Payee(), u"SHOP");
  EXPECT_TRUE(t.Split()[1]->SplitPart());
  // All parts 0: no split.
  EXPECT_FALSE(received[1]->SplitParent());
  EXPECT_TRUE(received[1]->Split().empty());
  EXPECT_EQ(received[2]->Amount(), 7);
  EXPECT_EQ(received[3]->AmountTransferred(), 9);
}

TEST_F(QIFReaderTest, CategoriesSecuritiesAndMemorized) {
  std::vector<std::unique_ptr<TParsedCategory>> categories;
  const std::u16string text =
      u"!Type:Cat\nNFood\nDEating\nE\nB100\n^\nNSalary\nI\nT\nRLine 1\n^\n"
      u"!Type:Security\nNAcme Corp\nSACME\nTStock\n^\nNNo Symbol\nTFund\n^\n"
      u"!Type:Memorized\nKC\nT-5\nPRent\n^\n";
  TQIFParser::ParseStrings(
      LinesOf(text), u"book.qif", {}, Keep(),
      [&](std::unique_ptr<TParsedCategory> C) { categories.push_back(std::move(C)); }, {}, {},
      u"m/d/y", u"");
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[0]->Name(), u"Food");
  EXPECT_EQ(categories[0]->Description(), u"Eating");
  EXPECT_EQ(categories[0]->Budget(), 100);
  EXPECT_EQ(categories[1]->CategoryType(), u"I");
  EXPECT_TRUE(categories[1]->Tax());
  EXPECT_EQ(categories[1]->Row(), 2);
  // A security record without symbol does not take the previous record's.
  ASSERT_TRUE(SecuritiesExist());
  EXPECT_GE(Securities().IndexOf(u"ACME CORP"), 0);
  EXPECT_LT(Securities().IndexOf(u"NO SYMBOL"), 0);
  // Memorized transactions without a receiver stay with the account.
  EXPECT_TRUE(received.empty());
  ASSERT_EQ(ParsedAccounts().Count(), 1);
  EXPECT_EQ(ParsedAccounts()[0]->FileName(), u"Memorized(Internal)");
  EXPECT_EQ(ParsedAccounts()[0]->Transactions().size(), 1u);
}

TEST_F(QIFReaderTest, RunningBalancesStayWithTheirOwnAccount) {
  const std::u16string text =
      u"!Account\nNA\nTBank\n^\n!Type:Bank\nT100\n^\nT-30\n^\n"
      u"!Account\nNB\nTBank\n^\n!Type:Bank\nT50\n^\nT-20\n^\n";
  ASSERT_EQ(Read(text), 4);
  std::vector<double> balances;
  for (const auto& T : received) balances.push_back(T->Balance());
  EXPECT_EQ(balances, (std::vector<double>{100, 70, 50, 30}));
  EXPECT_EQ(received[0]->Account()->Balance(), 70);
  EXPECT_EQ(received[2]->Account()->Balance(), 30);
  // A record left open across an account line counts in the account it was made in.
  ParsedAccounts().Clear();
  received.clear();
  ASSERT_EQ(Read(u"!Type:Bank\nT10\n!Account\nNB\n^\n!Type:Bank\nT5\n^\n"), 1);
  EXPECT_EQ(received[0]->Amount(), 5);
  EXPECT_EQ(received[0]->Balance(), 5);
  EXPECT_EQ(received[0]->Account()->Balance(), 5);
  EXPECT_EQ(ParsedAccounts().Count(), 1);  // the second account stayed empty
}

// A memorized record is a pattern for later transactions: its amount enters neither the
// running balances of the statement's transactions nor the account's balance, whether it
// comes before, between or after them, and also when the account is finished by the
// next account line.
TEST_F(QIFReaderTest, MemorizedRecordsStayOutOfTheBalance) {
  for (const char16_t* text :
       {u"!Type:Memorized\nKC\nT-5\nPRent\n^\n!Type:Bank\nT-3\n^\nT-4\n^\n",
        u"!Type:Bank\nT-3\n^\n!Type:Memorized\nT-5\n^\n!Type:Bank\nT-4\n^\n!Account\nNB\n^\n",
        u"!Type:Bank\nT-3\n^\nT-4\n^\n!Type:Memorized\nT-5\n^\n!Account\nNB\n^\n"}) {
    SCOPED_TRACE(rtl::ToUtf8(text));
    ParsedAccounts().Clear();
    received.clear();
    Read(text);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]->Balance(), -3);
    EXPECT_EQ(received[1]->Balance(), -7);
    EXPECT_EQ(received[0]->Account()->Balance(), -7);
  }
}

// The window reads a file again in another order of day and month when the dates that
// prove an order end on another one than it asked for. A date text that comes back
// proves its order again, as a new text would.
TEST_F(QIFReaderTest, RepeatedDatesProveTheirOrderAgain) {
  for (const char16_t* last : {u"01/13/2021", u"1/13/2021"}) {
    SCOPED_TRACE(rtl::ToUtf8(last));
    ParsedAccounts().Clear();
    received.clear();
    ASSERT_EQ(Read(u"D01/13/2021\nT1\n^\nD13/01/2021\nT2\n^\nD02/03/2021\nT3\n^\nD" + std::u16string(last) +
                   u"\nT4\n^\n"),
              4);
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), u"m/d/y");
    EXPECT_FALSE(TDateHelper::RescanNeeded());
    EXPECT_EQ(TDate(std::floor(received[2]->Date())), Day(2021, 2, 3));
    EXPECT_EQ(TDate(std::floor(received[1]->Date())), Day(2021, 1, 13));
  }
  // A text that proves nothing leaves the order that the texts before it proved.
  ParsedAccounts().Clear();
  received.clear();
  ASSERT_EQ(Read(u"D02/03/2021\nT1\n^\nD13/01/2021\nT2\n^\nD02/03/2021\nT3\n^\n"), 3);
  EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), u"d/m/y");
}

TEST_F(QIFReaderTest, ProgressStopsTheReadingButCompletesThePending) {
  int ends = 0, calls = 0;
  // Stop before the fifth line: the record of T2 is pending then and still completed.
  const int n = TQIFParser::ParseStrings(LinesOf(u"T1\n^\nT2\nPB\nT3\n^\n"), u"b.qif",
                                         [&](int mode, int) {
                                           ends += mode == 2;
                                           return mode != 1 || ++calls < 5;
                                         },
                                         Keep(), {}, {}, {}, u"m/d/y", u"");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ends, 1);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1]->Amount(), 2);
  EXPECT_EQ(received[1]->Payee(), u"B");
}

TEST_F(QIFReaderTest, ErrorsFromCallbacksPassAfterTheClosingSteps) {
  int ends = 0;
  EXPECT_THROW(TQIFParser::ParseStrings(
                   LinesOf(u"T1\n^\n"), u"b.qif", [&](int mode, int) { return ends += mode == 2, true; },
                   [](std::unique_ptr<TParsedTransaction>) { throw std::runtime_error("view"); }, {},
                   {}, {}, u"m/d/y", u""),
               std::runtime_error);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(ParsedAccounts().Count(), 0);  // the account had no transaction left
}

TEST_F(QIFReaderTest, TheReaderIsChosenByExtension) {
  struct Case {
    const char16_t* file;
    int count;
  };
  const std::u16string qif = u"T1\n^\n";
  const std::u16string ofx = u"<OFX><STMTRS><STMTTRN><TRNAMT>1<STMTTRN><TRNAMT>2</STMTRS>";
  for (const Case& c : std::vector<Case>{{u"a.qif", 1}, {u"a.QMTF", 1}, {u"a.ofx", 2},
                                         {u"a.Qfx", 2}, {u"a.ofc", 2}, {u"a.qbo", 2}, {u"a.aso", 2},
                                         {u"noext", 2}, {u"a.FX", 2}, {u"a.o", 2}, {u"a.csv", 0},
                                         {u"dir.qif/a.pdf", 0}}) {
    SCOPED_TRACE(rtl::ToUtf8(c.file));
    const std::u16string& text = c.count == 1 ? qif : ofx;
    EXPECT_EQ(TParserHelper::GetImportTransactions(LinesOf(text), c.file, u"m/d/y", {}, Keep(), {},
                                                   {}, {}, u""),
              c.count);
  }
}

// ---------------------------------------------------------------- bad input

TEST_F(QIFReaderTest, TruncatedFilesKeepTheirLastRecord) {
  ASSERT_EQ(Read(u"T1\n^\nD1/2/2021\nT2\nPcut her"), 2);
  EXPECT_EQ(received[1]->Payee(), u"cut her");
  EXPECT_TRUE(Logged(u"ends inside a transaction record"));
}

TEST_F(QIFReaderTest, BinaryJunkNeverCrashes) {
  std::mt19937 random(11);
  for (int round = 0; round < 50; ++round) {
    std::u16string text = round % 2 ? u"!Type:Bank\n" : u"";
    for (int i = 0; i < 3000; ++i) {
      const auto r = random();
      static const char16_t special[] = u"^!\n\r:TDSE$\"KX";
      text += r % 3 ? static_cast<char16_t>(r % 256) : special[r % 14];
    }
    EXPECT_GE(Read(text), 0);
    received.clear();
    ParsedAccounts().Clear();
    FreeSecurities();
  }
  EXPECT_TRUE(Logged(u"QIF: line "));
}

TEST_F(QIFReaderTest, AWholeFileOnOneLineGivesWhatItCan) {
  // Carriage returns alone end lines too.
  EXPECT_EQ(Read(u"!Type:Bank\rD1/2/2021\rT1\r^\rD1/3/2021\rT2\r^"), 2);
  received.clear();
  ParsedAccounts().Clear();
  // Without any line end the file is one field line: one record, and the log says why
  // its amount is wrong.
  EXPECT_EQ(Read(u"T1^T2^T3^"), 1);
  EXPECT_TRUE(Logged(u"unreadable amount 1^T2^T3^"));
}

TEST_F(QIFReaderTest, VeryLongLines) {
  const std::u16string payee(100000, u'p');
  EXPECT_EQ(Read(u"P" + payee + u"\nT1\n^\n" + std::u16string(100000, u'^') + u"T2\n^\n"), 2);
  EXPECT_EQ(received[0]->Payee(), payee);
  EXPECT_EQ(received[1]->Amount(), 2);
}

TEST_F(QIFReaderTest, UnknownCodesAndHeadersAreSkipped) {
  ASSERT_EQ(Read(u"!Type:Bank\nZzz\nT1\n^\n!Frobnicate\nT2\n^\n!Type:Class\nNx\n^\n"), 2);
  EXPECT_TRUE(Logged(u"unknown header Frobnicate"));
}

TEST_F(QIFReaderTest, MissingEndMarksAndUnreadableValues) {
  ASSERT_EQ(Read(u"D99/99/9999\nTabc\nPA\n"), 1);
  EXPECT_EQ(TDate(std::floor(received[0]->Date())), rtl::Date());  // today stands in
  EXPECT_EQ(received[0]->RawDate(), u"99/99/9999");
  EXPECT_EQ(received[0]->Amount(), 0);
  EXPECT_TRUE(Logged(u"unreadable date 99/99/9999"));
  EXPECT_TRUE(Logged(u"unreadable amount abc"));
}

TEST_F(QIFReaderTest, FilesInAnotherEncodingAndEmptyFiles) {
  const std::string path = testing::TempDir() + "stavrene_reader.qif";
  ASSERT_TRUE(rtl::WriteFileBytes(path, "!Type:Bank\nPCaf\xE9\nT1\n^\n"));
  const auto parse = [&] {
    return TQIFParser::ParseFile(rtl::FromUtf8(path), {}, Keep(), {}, {}, {}, u"m/d/y", u"");
  };
  ASSERT_EQ(parse(), 1);
  EXPECT_EQ(received[0]->Payee(), u"Caf\u00E9");
  EXPECT_TRUE(Logged(u"not UTF-8"));
  ASSERT_TRUE(rtl::WriteFileBytes(path, ""));
  EXPECT_EQ(parse(), 0);
  EXPECT_EQ(ParsedAccounts().Count(), 1);  // the first file's account only
  std::remove(path.c_str());
  EXPECT_EQ(parse(), 0);
  EXPECT_TRUE(Logged(u"cannot read"));
  EXPECT_EQ(Read(u""), 0);
}

}  // namespace
