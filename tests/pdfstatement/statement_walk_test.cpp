// The statement walk on pages built word by word: the rules that decide where tables
// begin and end, which words form a row, and which year and sign each transaction gets.
// Each test is a small statement whose list changes when its rule breaks.

#include <gtest/gtest.h>

#include "StatementPages.h"
#include "rtl/Numbers.h"

namespace {

using statement_pages::Statement;
using statement_pages::StatementTest;
using Lines = std::vector<std::string>;

// Column positions of a checking statement's table.
constexpr int kDate = 176;
constexpr int kDesc = 358;
constexpr int kOut = 1600;
constexpr int kIn = 1930;
constexpr int kBalance = 2237;

void CheckingHeader(Statement& s, int top) {
  s.Line(top, {{170, u"Date"}, {kDesc, u"Description"}, {1500, u"Withdrawals"},
               {1890, u"Deposits"}, {kBalance, u"Balance"}});
}

class StatementWalkTest : public StatementTest {};

// Date and description of a row.
using Rows = std::vector<std::pair<std::u16string, std::u16string>>;

// A statement with a period line and a checking table of one withdrawal per row (10.00,
// 11.00, ...), read from a fresh date state.
Lines RunWithPeriod(const std::u16string& period, const Rows& rows) {
  TDateHelper::ResetState();
  Statement s;
  s.NewPage();
  s.Line(250, {{1400, period}});
  CheckingHeader(s, 880);
  for (size_t k = 0; k < rows.size(); ++k) {
    s.Line(945 + 54 * static_cast<int>(k),
           {{kDate, rows[k].first}, {kDesc, rows[k].second},
            {kOut, rtl::IntToStr(10 + static_cast<int>(k)) + u".00"}, {kBalance, u"900.00"}});
  }
  return s.Run();
}

TEST_F(StatementWalkTest, RowsUnderAHeaderWithWrappedDescriptions) {
  Statement s;
  s.NewPage();
  s.Line(140, {{170, u"Harbor Test Bank"}, {2002, u"Everyday Checking"}});
  CheckingHeader(s, 880);
  s.Line(945, {{kDate, u"04/01"}, {kDesc, u"Beginning Balance"}, {kBalance, u"2,315.40"}});
  s.Line(999, {{kDate, u"04/01"}, {kDesc, u"ONLINE TRANSFER TO SAVINGS"}, {kOut, u"200.00"},
               {kBalance, u"2,115.40"}});
  s.Line(1042, {{361, u"REF #IB0412KX7"}});
  s.Line(1095, {{kDate, u"04/03"}, {kDesc, u"DIRECT DEPOSIT NORTHWIND"}, {kIn, u"1,741.05"},
                {kBalance, u"3,856.45"}});
  s.Line(1149, {{kDate, u"04/05"}, {kDesc, u"CHECK 1043"}, {kOut, u"125.00"},
                {kBalance, u"3,731.45"}});
  s.Line(1203, {{kDate, u"04/30"}, {kDesc, u"Ending Balance"}, {kBalance, u"3,731.45"}});
  s.Line(1400, {{170, u"Thank you for banking with us."}});
  EXPECT_EQ(s.Run(), (Lines{"2024-04-01 -200.00 ONLINE TRANSFER TO SAVINGS REF  IB0412KX7",
                            "2024-04-03 1741.05 DIRECT DEPOSIT NORTHWIND",
                            "2024-04-05 -125.00 CHECK 1043 [1043]"}));
}

// A later page that starts with rows goes on under the first page's header, so its amounts
// keep their columns; a later page without a date drops the header, so the words under its
// columns make no rows.
TEST_F(StatementWalkTest, PageTopKeepsTheHeaderOnlyForPagesWithRows) {
  Statement s;
  s.NewPage();
  CheckingHeader(s, 880);
  s.Line(945, {{kDate, u"05/02"}, {kDesc, u"GROCERY MARKET"}, {kOut, u"86.42"},
               {kBalance, u"2,028.98"}});
  s.Line(999, {{kDate, u"05/03"}, {kDesc, u"PAYROLL DEPOSIT"}, {kIn, u"1,741.05"},
               {kBalance, u"3,770.03"}});
  s.NewPage();
  s.Line(300, {{kDate, u"05/20"}, {kDesc, u"CARD PURCHASE HARDWARE"}, {kOut, u"50.00"},
               {kBalance, u"3,720.03"}});
  s.Line(354, {{kDate, u"05/21"}, {kDesc, u"RETURNED ITEM REFUND"}, {kIn, u"20.00"},
               {kBalance, u"3,740.03"}});
  s.NewPage();
  s.Line(300, {{kDesc, u"Overdraft item fee"}, {kOut, u"35.00"}});
  s.Line(354, {{kDesc, u"Stop payment fee"}, {kOut, u"25.00"}});
  EXPECT_EQ(s.Run(), (Lines{"2024-05-02 -86.42 GROCERY MARKET", "2024-05-03 1741.05 PAYROLL DEPOSIT",
                            "2024-05-20 -50.00 CARD PURCHASE HARDWARE",
                            "2024-05-21 20.00 RETURNED ITEM REFUND"}));
}

// Section titles open tables that tell the direction of their amounts, and summaries open
// tables that give no transactions; totals under a section are no transactions either.
TEST_F(StatementWalkTest, SectionTitlesGiveDirectionAndSkipSummaries) {
  Statement s;
  s.NewPage();
  s.Line(600, {{176, u"DEPOSITS AND ADDITIONS"}});
  s.Line(680, {{176, u"DATE"}, {400, u"DESCRIPTION"}, {2237, u"AMOUNT"}});
  s.Line(740, {{176, u"03/01"}, {400, u"Payroll Deposit Brightwater Clinic"}, {2218, u"2,210.88"}});
  s.Line(790, {{176, u"03/08"}, {400, u"Remote Online Deposit"}, {2237, u"380.00"}});
  s.Line(850, {{176, u"Total Deposits and Additions"}, {2200, u"$2,590.88"}});
  s.Line(1000, {{176, u"WITHDRAWALS"}});
  s.Line(1080, {{176, u"DATE"}, {400, u"DESCRIPTION"}, {2237, u"AMOUNT"}});
  s.Line(1140, {{176, u"03/04"}, {400, u"Online Payment To Kestrelbrook Mortgage"},
                {2218, u"1,512.40"}});
  s.Line(1190, {{176, u"03/27"}, {400, u"Monthly Service Fee"}, {2255, u"15.00"}});
  s.Line(1250, {{176, u"Total Withdrawals"}, {2200, u"$1,527.40"}});
  s.Line(1400, {{176, u"DAILY BALANCE SUMMARY"}});
  s.Line(1480, {{176, u"DATE"}, {500, u"AMOUNT"}, {1000, u"DATE"}, {1400, u"AMOUNT"}});
  s.Line(1540, {{176, u"03/01"}, {480, u"6,421.21"}, {1000, u"03/04"}, {1380, u"4,908.81"}});
  s.Line(1590, {{176, u"03/08"}, {480, u"6,801.21"}, {1000, u"03/27"}, {1380, u"5,275.69"}});
  EXPECT_EQ(s.Run(),
            (Lines{"2024-03-01 2210.88 Payroll Deposit Brightwater Clinic",
                   "2024-03-08 380.00 Remote Online Deposit",
                   "2024-03-04 -1512.40 Online Payment To Kestrelbrook Mortgage",
                   "2024-03-27 -15.00 Monthly Service Fee"}));
}

// A daily balance listing without a header line of its own: every row forms a table of its
// own, and each of them stays skipped, so no balance becomes a transaction.
TEST_F(StatementWalkTest, HeaderlessRowsOfASkippedSectionStaySkipped) {
  Statement s;
  s.NewPage();
  s.Line(600, {{176, u"ACCOUNT ACTIVITY"}});
  s.Line(660, {{176, u"07/02"}, {400, u"PAYROLL NORTHWIND"}, {1482, u"1,741.05"}});
  s.Line(710, {{176, u"07/05"}, {400, u"COFFEE CORNER"}, {1500, u"-6.75"}});
  s.Line(900, {{176, u"DAILY ENDING BALANCE"}});
  s.Line(960, {{176, u"07/02"}, {848, u"98,727.40"}, {1531, u"07/21"}, {2061, u"129,173.36"}});
  s.Line(1015, {{176, u"07/08"}, {848, u"97,030.35"}, {1531, u"07/23"}, {2061, u"162,311.36"}});
  s.Line(1070, {{176, u"07/09"}, {829, u"121,640.35"}, {1531, u"07/25"}, {2061, u"162,061.36"}});
  EXPECT_EQ(s.Run(), (Lines{"2024-07-02 1741.05 PAYROLL NORTHWIND", "2024-07-05 -6.75 COFFEE CORNER"}));
}

// Rows without a header get one made from the row: a check section's rows start with the
// check number, other rows with their date.
TEST_F(StatementWalkTest, RowsWithoutAHeaderGetAnArtificialOne) {
  Statement s;
  s.NewPage();
  s.Line(600, {{176, u"CHECKS PAID"}});
  s.Line(660, {{176, u"1043"}, {400, u"04/05"}, {700, u"125.00"}});
  s.Line(710, {{176, u"1044*"}, {400, u"04/10"}, {682, u"1,250.00"}});
  s.Line(900, {{176, u"ACCOUNT ACTIVITY"}});
  s.Line(960, {{176, u"04/12"}, {400, u"COFFEE CORNER CONCORD"}, {1500, u"-6.75"}});
  s.Line(1010, {{176, u"04/17"}, {400, u"PAYROLL NORTHWIND"}, {1482, u"1,741.05"}});
  EXPECT_EQ(s.Run(), (Lines{"2024-04-05 -125.00 Check #1043 [1043]",
                            "2024-04-10 -1250.00 Check #1044 [1044]",
                            "2024-04-12 -6.75 COFFEE CORNER CONCORD",
                            "2024-04-17 1741.05 PAYROLL NORTHWIND"}));
}

// A header without a description word is not complete; its debit and credit columns are
// remembered and place the amounts of every row that follows without a header, so a debit
// stays money out on every row, not only on the first. (Only dates and amounts are compared:
// such rows keep no description column.)
TEST_F(StatementWalkTest, RememberedDebitAndCreditColumnsServeEveryHeaderlessRow) {
  Statement s;
  s.NewPage();
  s.Line(354, {{211, u"Date"}, {628, u"Party"}, {1336, u"Debit"}, {1751, u"Credit"},
               {2169, u"Balance"}});
  s.Line(478, {{212, u"15/03/2024"}, {626, u"Opening Balance"}, {2170, u"10000.00"}});
  s.Line(561, {{212, u"16/03/2024"}, {626, u"Salary Deposit"}, {1751, u"5000.00"},
               {2170, u"15000.00"}});
  s.Line(645, {{212, u"18/03/2024"}, {626, u"Grocery Store"}, {1336, u"500.00"},
               {2170, u"14500.00"}});
  s.Line(728, {{212, u"25/03/2024"}, {626, u"Utility Bill"}, {1337, u"150.00"},
               {2170, u"14350.00"}});
  Lines dated;
  for (const std::string& line : s.Run()) dated.push_back(line.substr(0, line.find(' ', 11)));
  EXPECT_EQ(dated, (Lines{"2024-03-16 5000.00", "2024-03-18 -500.00", "2024-03-25 -150.00"}));
}

struct ContinuationCase {
  const char* label;
  int top;  // of a line of text alone, below the first of two rows (1100)
  std::vector<statement_pages::Word> words;
  Lines expected;
};

// A description line printed apart from its row (more than a line below it) becomes a row
// of its own with the date of the row before it, and joins that row's memo; a footer far
// below the last row (further than the table's line spacing) joins nothing.
TEST_F(StatementWalkTest, ContinuationRowsJoinTheTransactionBefore) {
  const std::vector<ContinuationCase> cases = {
      {"description line below its row",
       1025,
       {{kDesc, u"WEB PMT CONF 55102934"}},
       {"2024-04-08 -142.87 QUILLFIELD ELECTRIC CO WEB PMT CONF 55102934",
        "2024-04-09 -23.15 HILLTOP PHARMACY"}},
      {"page footer far below the last row",
       3100,
       {{1100, u"Page"}, {1190, u"1"}, {1225, u"of"}, {1290, u"2"}},
       {"2024-04-08 -142.87 QUILLFIELD ELECTRIC CO", "2024-04-09 -23.15 HILLTOP PHARMACY"}},
  };
  for (const ContinuationCase& c : cases) {
    SCOPED_TRACE(c.label);
    Statement s;
    s.NewPage();
    CheckingHeader(s, 880);
    s.Line(945, {{kDate, u"04/08"}, {kDesc, u"QUILLFIELD ELECTRIC CO"}, {kOut, u"142.87"},
                 {kBalance, u"3,426.17"}});
    if (c.top < 1100) s.Line(c.top, c.words);
    s.Line(1100, {{kDate, u"04/09"}, {kDesc, u"HILLTOP PHARMACY"}, {kOut, u"23.15"},
                  {kBalance, u"3,403.02"}});
    if (c.top > 1100) s.Line(c.top, c.words);
    EXPECT_EQ(s.Run(), c.expected);
  }
}

struct TotalLineCase {
  const char* label;
  std::u16string date;  // empty: the line prints none and carries the row's above
  std::u16string description;
  bool imported;
};

// Lines that close a table with its total are no transactions, whatever follows the word
// TOTAL; a purchase at a merchant whose name begins with the word stays one when it
// prints its own date, and so does one whose name only begins with the letters.
TEST_F(StatementWalkTest, TotalLinesAfterTheRowsAreNoTransactions) {
  const std::vector<TotalLineCase> cases = {
      {"subtotal", u"", u"SUBTOTAL", false},
      {"total", u"", u"TOTAL", false},
      {"total amount due", u"", u"TOTAL AMOUNT DUE", false},
      {"total balance due", u"", u"Total Balance Due", false},
      {"merchant named Total, dated", u"04/09", u"TOTAL WINE & MORE", true},
      {"merchant whose name begins with the letters", u"", u"TOTALENERGIES STATION", true},
  };
  for (const TotalLineCase& c : cases) {
    SCOPED_TRACE(c.label);
    Statement s;
    s.NewPage();
    s.Line(880, {{170, u"Date"}, {kDesc, u"Description"}, {kOut, u"Amount"}});
    s.Line(945, {{kDate, u"04/07"}, {kDesc, u"MORNING BITES CAFE"}, {kOut, u"-4.20"}});
    s.Line(999, {{kDate, u"04/08"}, {kDesc, u"PAYMENT THANK YOU"}, {kOut, u"412.16"}});
    std::vector<statement_pages::Word> words = {{kDesc, c.description}, {kOut, u"-407.96"}};
    if (!c.date.empty()) words.insert(words.begin(), {kDate, c.date});
    s.Line(1095, words);
    Lines expected = {"2024-04-07 -4.20 MORNING BITES CAFE", "2024-04-08 412.16 PAYMENT THANK YOU"};
    if (c.imported) {
      expected.push_back((c.date.empty() ? "2024-04-08" : "2024-04-09") + std::string(" -407.96 ") +
                         rtl::ToUtf8(c.description));
    }
    EXPECT_EQ(s.Run(), expected);
  }
}

struct PeriodCase {
  const char* label;
  std::u16string period;
  std::vector<std::u16string> dates;  // of the rows, as printed
  Lines expected;
};

// Dates printed without a year take it from the statement period; a period across the new
// year gives December and January their own years, and a 29 February moved into a year
// without it becomes 28 February.
TEST_F(StatementWalkTest, YearFromTheStatementPeriod) {
  const std::vector<PeriodCase> cases = {
      {"period in one year", u"Statement Period: December 1, 2023 through December 31, 2023",
       {u"12/05", u"12/28"},
       {"2023-12-05 -10.00 ROW 1", "2023-12-28 -11.00 ROW 2"}},
      {"period across the new year", u"Opening/Closing Date 12/12/23 - 01/11/24",
       {u"12/15", u"01/05"},
       {"2023-12-15 -10.00 ROW 1", "2024-01-05 -11.00 ROW 2"}},
      {"29 February into a year without it", u"Statement Period: 02/01/2023 through 02/28/2023",
       {u"02/27/2023", u"02/29/2024"},
       {"2023-02-27 -10.00 ROW 1", "2023-02-28 -11.00 ROW 2"}},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(c.label);
    Rows rows;
    for (size_t k = 0; k < c.dates.size(); ++k)
      rows.push_back({c.dates[k], u"ROW " + rtl::IntToStr(static_cast<int>(k) + 1)});
    EXPECT_EQ(RunWithPeriod(c.period, rows), c.expected);
  }
}

struct DateOrderCase {
  const char* label;
  std::u16string period;
  Rows rows;
  Lines expected;
};

// The order of day and month comes from the dates of the rows and of the statement period;
// a description that only looks like a date ("21 5TH", "15.07") teaches it nothing.
TEST_F(StatementWalkTest, DescriptionsDoNotDecideTheOrderOfDayAndMonth) {
  const std::vector<DateOrderCase> cases = {
      {"street number in a description", u"Statement Period 01/01/2024 through 01/31/2024",
       {{u"01/02", u"CAFE 21 5TH AVE NEW YORK"}, {u"01/05", u"GROCERY"}, {u"01/09", u"FUEL"}},
       {"2024-01-02 -10.00 CAFE 21 5TH AVE NEW YORK", "2024-01-05 -11.00 GROCERY",
        "2024-01-09 -12.00 FUEL"}},
      {"day and month in a description", u"Statement Period 01/01/2024 through 01/31/2024",
       {{u"01/02", u"Parking 15.07"}, {u"01/05", u"GROCERY"}, {u"01/09", u"FUEL"}},
       {"2024-01-02 -10.00 Parking 15.07", "2024-01-05 -11.00 GROCERY",
        "2024-01-09 -12.00 FUEL"}},
      {"day first, shown by a row", u"Statement Period 01/03/2024 - 31/03/2024",
       {{u"02/03/2024", u"GROCERY"}, {u"15/03/2024", u"FUEL"}},
       {"2024-03-02 -10.00 GROCERY", "2024-03-15 -11.00 FUEL"}},
      {"day first, shown by the period alone", u"Statement Period 01/03/2024 - 31/03/2024",
       {{u"02/03", u"GROCERY"}, {u"05/03", u"FUEL"}},
       {"2024-03-02 -10.00 GROCERY", "2024-03-05 -11.00 FUEL"}},
  };
  for (const DateOrderCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(RunWithPeriod(c.period, c.rows), c.expected);
  }
}

struct MarkCase {
  const char* label;
  std::u16string kind;  // a line that tells the kind of statement
  std::vector<std::vector<std::u16string>> rows;  // date, description, amount, mark
  Lines expected;
};

// A CR or DR printed as a word of its own after the amount: on a bank account CR is money in
// and DR (or DB) money out; on a card statement, whose amounts all change sign, CR marks a
// payment or refund.
TEST_F(StatementWalkTest, CreditAndDebitMarksPrintedApart) {
  const std::vector<MarkCase> cases = {
      {"bank account", u"Everyday Checking",
       {{u"03/04", u"PAYROLL NORTHWIND", u"2,500.00", u"CR"},
        {u"03/05", u"RENT KESTRELBROOK", u"1,200.00", u"DR"},
        {u"03/06", u"CARD FEE", u"45.00", u"DB"}},
       {"2024-03-04 2500.00 PAYROLL NORTHWIND", "2024-03-05 -1200.00 RENT KESTRELBROOK",
        "2024-03-06 -45.00 CARD FEE"}},
      {"card", u"Platinum Card",
       {{u"03/04", u"PAYMENT THANK YOU", u"500.00", u"CR"},
        {u"03/05", u"HILLTOP PHARMACY", u"82.10", u""}},
       {"2024-03-04 500.00 PAYMENT THANK YOU", "2024-03-05 -82.10 HILLTOP PHARMACY"}},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.label);
    Statement s;
    s.NewPage();
    s.Line(140, {{170, u"Harbor Test Bank"}, {2002, c.kind}});
    s.Line(880, {{170, u"Date"}, {kDesc, u"Description"}, {1700, u"Amount"}, {kBalance, u"Balance"}});
    for (size_t k = 0; k < c.rows.size(); ++k) {
      const std::vector<std::u16string>& r = c.rows[k];
      std::vector<statement_pages::Word> words = {{kDate, r[0]}, {kDesc, r[1]}, {1700, r[2]}};
      if (!r[3].empty()) words.push_back({1700 + 18 * static_cast<int>(r[2].size()) + 12, r[3]});
      words.push_back({kBalance, u"900.00"});
      s.Line(945 + 54 * static_cast<int>(k), words);
    }
    EXPECT_EQ(s.Run(), c.expected);
  }
}

// An untitled table drops a row like a transaction already listed (the same date, amount,
// check number and reference, one memo starting the other), also one of a statement read
// before; a titled table keeps its repeats.
TEST_F(StatementWalkTest, UntitledTablesDropRepeats) {
  const auto rows = [](Statement& s, int top) {
    CheckingHeader(s, top);
    s.Line(top + 65, {{kDate, u"05/02"}, {kDesc, u"GROCERY MARKET"}, {kOut, u"86.42"},
                      {kBalance, u"2,028.98"}});
    s.Line(top + 119, {{kDate, u"05/02"}, {kDesc, u"GROCERY MARKET #2"}, {kOut, u"86.42"},
                       {kBalance, u"1,942.56"}});
    s.Line(top + 173, {{kDate, u"05/03"}, {kDesc, u"PAYROLL"}, {kIn, u"500.00"},
                       {kBalance, u"2,442.56"}});
  };
  Statement untitled;
  untitled.NewPage();
  rows(untitled, 880);
  EXPECT_EQ(untitled.Run(), (Lines{"2024-05-02 -86.42 GROCERY MARKET", "2024-05-03 500.00 PAYROLL"}));

  Statement titled;
  titled.NewPage();
  titled.Line(800, {{170, u"ACCOUNT ACTIVITY"}});
  rows(titled, 880);
  EXPECT_EQ(titled.Run(), (Lines{"2024-05-02 -86.42 GROCERY MARKET",
                                 "2024-05-02 -86.42 GROCERY MARKET  2",
                                 "2024-05-03 500.00 PAYROLL"}));

  // A statement read into a list that holds the same payroll already.
  Statement next;
  next.NewPage();
  CheckingHeader(next, 880);
  next.Line(945, {{kDate, u"05/03"}, {kDesc, u"PAYROLL NORTHWIND"}, {kIn, u"500.00"},
                  {kBalance, u"2,442.56"}});
  next.Line(999, {{kDate, u"05/04"}, {kDesc, u"COFFEE"}, {kOut, u"4.50"}, {kBalance, u"2,438.06"}});
  TParsedTransactionList list;
  auto earlier = std::make_unique<TParsedTransaction>();
  earlier->SetDate(45415 + 13.0 / 24);  // 2024-05-03 at 13:00
  earlier->SetAmount(500);
  earlier->SetRawMemo(u"PAYROLL");
  list.push_back(std::move(earlier));
  EXPECT_EQ(next.Run(list), (Lines{"2024-05-04 -4.50 COFFEE"}));
}

}  // namespace
