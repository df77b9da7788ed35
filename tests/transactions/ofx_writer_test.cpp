/*
 * Tests the OFX writer of TOFXParser by building sample accounts and transactions, writing them
 * through the header, statement and footer calls, and inspecting the lines or encoded bytes that
 * come out. The helpers split the output into STMTTRN blocks, read an element's value from a
 * block, check that aggregates nest and close properly, and find a line's index. The writer keeps
 * its settings (target, encoding, deterministic references, balance, default types) between calls,
 * so each test sets what it needs, and the WriterTest fixture resets them around every test. A
 * book is built on fresh accounts, and ParsedAccounts() is cleared before a test fills another
 * book.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ofx_samples.h"
#include "rtl/Numbers.h"
#include "rtl/TextEncoding.h"
#include "transactions/OFXParser.h"
#include "transactions/utils_cmd.h"

namespace {

// Gives gtest messages readable text, since the writer's lines are UTF-16.
std::string U8(const std::u16string& s) { return rtl::ToUtf8(s); }

// Copies the list into a vector so the helpers below can use range-for over it.
std::vector<std::u16string> Lines(const rtl::TStringList& list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

// The element lines of every STMTTRN block, in order.
std::vector<std::vector<std::u16string>> TransactionBlocks(const rtl::TStringList& lines) {
  // Lines outside any STMTTRN are dropped, and the opening and closing tags are not part of a
  // block.
  std::vector<std::vector<std::u16string>> blocks;
  bool inside = false;
  for (const std::u16string& line : Lines(lines)) {
    if (line == u"<STMTTRN>") {
      inside = true;
      blocks.emplace_back();
    } else if (line == u"</STMTTRN>") {
      inside = false;
    } else if (inside) {
      // blocks.back() exists here because `inside` only turns true after a block has been
      // appended.
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

// The value of the element `tag` ("<NAME>") in a block, "" when absent.
std::u16string Value(const std::vector<std::u16string>& block, const std::u16string& tag) {
  // The tag includes its ">", so "<NAME>" cannot match "<NAMEX>"; for example, "<TRNAMT>-12.50"
  // yields "-12.50". The first matching line wins.
  for (const auto& line : block)
    if (rtl::StartsStr(tag, line)) return line.substr(tag.size());
  return {};
}

// Checks that every aggregate is closed by its own end tag, in nesting order. Element
// lines carry a value after their tag; aggregate lines are a bare tag.
::testing::AssertionResult Balanced(const rtl::TStringList& lines) {
  // Holds the names of the aggregates still open, innermost last.
  std::vector<std::u16string> stack;
  // Header lines before <OFX> are not tags, so checking starts at <OFX>.
  bool body = false;
  for (const std::u16string& line : Lines(lines)) {
    if (line == u"<OFX>") body = true;
    if (!body || line.empty() || line[0] != u'<') continue;
    const size_t close = line.find(u'>');
    // A line that starts with "<" but never closes the tag is reported as it stands.
    if (close == std::u16string::npos) return ::testing::AssertionFailure() << U8(line);
    // For "<TRNAMT>-1.00", close is 7 and the size is 14, so the line is an element and opens
    // nothing.
    if (close + 1 != line.size()) continue;  // an element with its value
    if (line[1] == u'/') {
      // For "</STMTTRN>", substr(2, close - 2) gives "STMTTRN", to compare with the innermost open
      // name.
      const std::u16string name = line.substr(2, close - 2);
      if (stack.empty() || stack.back() != name)
        return ::testing::AssertionFailure()
               << "</" << U8(name) << "> closes " << (stack.empty() ? "nothing" : U8(stack.back()));
      stack.pop_back();
    } else {
      stack.push_back(line.substr(1, close - 1));
    }
  }
  if (!stack.empty()) return ::testing::AssertionFailure() << U8(stack.back()) << " left open";
  return ::testing::AssertionSuccess();
}

// Returns the first exact match or -1, so the tests compare with 0 for presence and compare
// indices for order.
int IndexOf(const rtl::TStringList& lines, const std::u16string& s) {
  for (int i = 0; i < lines.Count(); ++i)
    if (lines[i] == s) return i;
  return -1;
}

// Compares the encoded bytes of the sample book, for three targets and encodings, with stored
// files. Deterministic references keep FITIDs independent of the clock.
TEST_F(WriterTest, GoldenFiles) {
  struct Case {
    const char* file;
    int target;
    const char16_t* encoding;
  };
  const TOFXTargetPositions& t = TOFXParser::OFXTargets();
  const std::vector<Case> cases = {
      {"regular_ansi.ofx", t.Regular, u"Western (ANSI)"},
      {"dominio_utf8.ofx", t.DominioContabil, u"UTF8"},
      {"peachtree_western.ofx", t.PeachTree, u"Western"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each round starts from no parsed accounts, so the book is built the same way every time.
    ParsedAccounts().Clear();
    TOFXParser::SetOFXVersion(c.target);
    TOFXParser::SetEncoding(c.encoding);
    TOFXParser::SetDeterministicReference(true);
    TSampleBook book;
    book.Fill();
    const std::string bytes = TOFXParser::EncodeOFXLines(book.Write());
    const std::string path = std::string(STAVRENE_TEST_DATA) + "/transactions/golden/" + c.file;
    // With STAVRENE_UPDATE_GOLDEN set, the golden file is rewritten before it is read, so the
    // comparison then passes by construction.
    if (std::getenv("STAVRENE_UPDATE_GOLDEN")) rtl::WriteFileBytes(path, bytes);
    std::string golden;
    ASSERT_TRUE(rtl::ReadFileBytes(path, golden)) << path;
    EXPECT_EQ(bytes, golden);
  }
}

// The order list gives each element's allowed position; blocks may leave elements out but must
// never go backwards.
TEST_F(WriterTest, ElementsStandInTheOrderOfTheStatementTransaction) {
  const std::vector<std::u16string> order = {u"<TRNTYPE>", u"<DTPOSTED>", u"<DTUSER>",
                                             u"<TRNAMT>",  u"<FITID>",    u"<CHECKNUM>",
                                             u"<REFNUM>",  u"<NAME>",     u"<MEMO>"};
  TSampleBook book;
  book.Fill();
  const auto blocks = TransactionBlocks(book.Write());
  ASSERT_FALSE(blocks.empty());
  bool sawRefnumAndFitid = false;
  for (const auto& block : blocks) {
    size_t last = 0;
    for (const auto& line : block) {
      // The tag is everything up to and including the first ">", so "<TRNAMT>-12.50" gives
      // "<TRNAMT>".
      const std::u16string tag = line.substr(0, line.find(u'>') + 1);
      const auto it = std::find(order.begin(), order.end(), tag);
      ASSERT_NE(it, order.end()) << U8(line);
      const size_t at = static_cast<size_t>(it - order.begin());
      EXPECT_GE(at, last) << U8(line) << " out of order";
      last = at;
    }
    // At least one block must carry both REFNUM and FITID, so the two are written as separate
    // elements.
    sawRefnumAndFitid |= !Value(block, u"<REFNUM>").empty() && !Value(block, u"<FITID>").empty();
  }
  EXPECT_TRUE(sawRefnumAndFitid);
}

TEST_F(WriterTest, TextsAreCutBeforeTheyAreEscapedAndEveryValueIsEscaped) {
  auto A = TParsedAccount::Create(u"x.ofx");
  // The account ID is escaped in the account header as well as the transaction values.
  A->SetAccountID(u"1<2>&3");
  TSampleBook book;
  // 31 letters and "&": the cut at 32 keeps the whole ampersand.
  const std::u16string name31(31, u'N');
  // The name has 35 letters. Cut to 32 it keeps name31 plus "&", which then becomes "&amp;".
  // Escaping before the cut would split the entity. The reference supplies the FITID and
  // Reference2 supplies the REFNUM.
  TParsedTransaction* T = book.Add(A, Day(2026, 2, 1), -1, name31 + u"&XYZ", u"M&M", u"", u"F&1<2>");
  T->SetReference2(u"R&D");
  // A surrogate pair (U+1F600) across the cut at 32 is dropped whole.
  book.Add(A, Day(2026, 2, 2), -1, name31 + u"\U0001F600", u"", u"", u"F2");
  TOFXParser::SetEncoding(u"UTF8");
  rtl::TStringList lines;
  TOFXParser::AddAccountHeader(lines, A);
  // The account header and transactions are written without a message set, since only the blocks
  // and the ACCTID line are checked.
  for (TParsedTransaction* t : book.listed) TOFXParser::AddTransaction(lines, t);
  const auto blocks = TransactionBlocks(lines);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(Value(blocks[0], u"<NAME>"), name31 + u"&amp;");
  EXPECT_EQ(Value(blocks[0], u"<MEMO>"), u"M&amp;M");
  EXPECT_EQ(Value(blocks[0], u"<FITID>"), u"F&amp;1&lt;2&gt;");
  EXPECT_EQ(Value(blocks[0], u"<REFNUM>"), u"R&amp;D");
  EXPECT_EQ(Value(blocks[1], u"<NAME>"), name31);
  EXPECT_GE(IndexOf(lines, u"<ACCTID>1&lt;2&gt;&amp;3"), 0);
}

TEST_F(WriterTest, MessageSetsAreOpenedAndClosedByTheirOwnKindInOrder) {
  TSampleBook book;
  book.Fill();
  // The window's grouping puts investment accounts with the bank accounts and writes
  // accounts in the order of their transactions.
  std::vector<TParsedTransaction*> order;
  // Investment transactions come first here. The expected order of the message sets below shows
  // that AddStatements groups accounts by kind whatever order it is given.
  for (TParsedTransaction* T : book.listed)
    if (T->Account() == book.invest) order.push_back(T);
  for (TParsedTransaction* T : book.listed)
    if (T->Account() != book.invest) order.push_back(T);
  rtl::TStringList lines;
  TOFXParser::AddOFXHeader(lines, u"");
  TOFXParser::AddStatements(lines, order, &book.securities);
  TOFXParser::AddOFXFooter(lines);
  EXPECT_TRUE(Balanced(lines));
  const int bank = IndexOf(lines, u"<BANKMSGSRSV1>"), card = IndexOf(lines, u"<CREDITCARDMSGSRSV1>"),
            inv = IndexOf(lines, u"<INVSTMTMSGSRSV1>"), sec = IndexOf(lines, u"<SECLISTMSGSRSV1>");
  // The indices are streamed without separators and only help to read a failure.
  EXPECT_TRUE(bank >= 0 && bank < card && card < inv && inv < sec) << bank << card << inv << sec;
  // Investment cash moves are bank transactions inside INVBANKTRAN.
  const int wrap = IndexOf(lines, u"<INVBANKTRAN>");
  ASSERT_GT(wrap, inv);
  // The cash move's STMTTRN follows INVBANKTRAN on the very next line.
  EXPECT_EQ(lines[wrap + 1], u"<STMTTRN>");
  EXPECT_GE(IndexOf(lines, u"<SUBACCTFUND>CASH"), 0);
  // Security names are escaped like transaction texts.
  EXPECT_GE(IndexOf(lines, u"<SECNAME>Fund &amp; Co &lt;Growth&gt;"), 0);

  // The same through the single calls in the window's order: one group opened by a
  // bank account and closed after an investment account stays balanced too.
  rtl::TStringList single;
  TOFXParser::AddOFXHeader(single, u"");
  // Only the bank account opens a type header and only the investment account closes one. For both
  // closing tags to appear in a balanced list, the calls between them must close the bank set and
  // open an investment set.
  TOFXParser::AddAccountTypeHeader(single, book.bank);
  for (TParsedAccount* A : {book.bank, book.invest}) {
    TOFXParser::AddAccountHeader(single, A);
    for (TParsedTransaction* T : book.listed)
      if (T->Account() == A) TOFXParser::AddTransaction(single, T);
    TOFXParser::AddAccountFooter(single, A);
  }
  TOFXParser::AddAccountTypeFooter(single, book.invest);
  TOFXParser::OFXSecurities(single, book.securities);
  TOFXParser::AddOFXFooter(single);
  EXPECT_TRUE(Balanced(single));
  EXPECT_GE(IndexOf(single, u"</BANKMSGSRSV1>"), 0);
  EXPECT_GE(IndexOf(single, u"</INVSTMTMSGSRSV1>"), 0);
}

// Two separate builds must give the same FITIDs, so the references depend only on the
// transactions' contents.
TEST_F(WriterTest, DeterministicReferencesAreUniqueAndStable) {
  TOFXParser::SetDeterministicReference(true);
  std::vector<std::u16string> first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    TSampleBook book;
    book.Fill();
    std::vector<std::u16string> fitids;
    for (const auto& block : TransactionBlocks(book.Write()))
      if (Value(block, u"<NAME>") == u"COFFEE") fitids.push_back(Value(block, u"<FITID>"));
    ASSERT_EQ(fitids.size(), 2u);
    // The two identical coffees differ only by a suffix; the second gets "-2".
    EXPECT_EQ(fitids[1], fitids[0] + u"-2");
    // The first keeps the plain hash of date, amount and name.
    EXPECT_EQ(fitids[0], u"R" + FNV1aHash(u"20260108000000.000[-5]-5.00COFFEE"));
    if (run == 0)
      first = fitids;
    else
      EXPECT_EQ(fitids, first);
    ParsedAccounts().Clear();
  }
}

// Identical purchases of one day: each gets the next free suffix, one the source already
// uses is passed over, and no suffix is given twice.
TEST_F(WriterTest, RepeatedPurchasesTakeTheNextFreeSuffix) {
  TOFXParser::SetDeterministicReference(true);
  auto A = TParsedAccount::Create(u"x.qif");
  const std::u16string base = u"R" + FNV1aHash(u"20260108000000.000[-5]-5.00COFFEE");
  TSampleBook book;
  // TEA already uses suffix -3 of the coffee hash, so the coffees below must skip it.
  book.Add(A, Day(2026, 1, 9), -7, u"TEA", u"", u"", base + u"-3");
  for (int i = 0; i < 4; ++i) book.Add(A, Day(2026, 1, 8), -5, u"COFFEE", u"", u"", u"");
  rtl::TStringList lines;
  TOFXParser::AddOFXHeader(lines, u"");
  for (TParsedTransaction* t : book.listed) TOFXParser::AddTransaction(lines, t);
  std::vector<std::u16string> fitids;
  for (const auto& block : TransactionBlocks(lines)) fitids.push_back(Value(block, u"<FITID>"));
  // The four coffees get the plain hash, then -2, then -4 (skipping the -3 taken by TEA), then -5.
  const std::vector<std::u16string> expected = {base + u"-3", base, base + u"-2", base + u"-4",
                                                base + u"-5"};
  EXPECT_EQ(fitids, expected);
}

TEST_F(WriterTest, SplitPartsCarryTheirCategoryWithoutAnEmptyTagSuffix) {
  TSampleBook book;
  book.Fill();
  std::vector<std::u16string> names, memos;
  for (const auto& block : TransactionBlocks(book.Write())) {
    const std::u16string name = Value(block, u"<NAME>");
    if (rtl::ContainsStr(name, u"SHOP")) {
      names.push_back(name);
      memos.push_back(Value(block, u"<MEMO>"));
    }
  }
  // The part of amount 0 is left out and the parent gets no block of its own.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Groceries- SHOP", u"Household /home- SHOP"}));
  EXPECT_EQ(memos, (std::vector<std::u16string>{u"Groceries - weekly", u"Household /home - weekly"}));

  // With splits kept whole, only the parent is written, with its full amount of -80.00.
  TOFXParser::MakeSplitTransactionsSeparate(false);
  ParsedAccounts().Clear();
  TSampleBook whole;
  whole.Fill();
  int shops = 0;
  for (const auto& block : TransactionBlocks(whole.Write()))
    if (Value(block, u"<NAME>") == u"SHOP") {
      ++shops;
      EXPECT_EQ(Value(block, u"<TRNAMT>"), u"-80.00");
    }
  EXPECT_EQ(shops, 1);
}

TEST_F(WriterTest, EncodingsWriteWhatTheHeaderDeclares) {
  struct Case {
    const char16_t* name;
    const char* charset;
    // Letters a code page cannot hold become "?".
    std::string bytes;  // what "Łé ש 日" becomes
    bool bom;
  };
  const std::vector<Case> cases = {
      {u"Western (ANSI)", "CHARSET:1252", "?\xE9 ? ?", false},
      {u"Western", "CHARSET:1252", "?? ? ?", false},  // ASCII only
      {u"Polish", "CHARSET:1250", "\xA3\xE9 ? ?", false},
      {u"Hebrew", "CHARSET:1255", "?? \xF9 ?", false},
      {u"Japanese", "CHARSET:932", "?? ? \x93\xFA", false},
      {u"UTF8", "CHARSET:CSUNICODE", "\xC5\x81\xC3\xA9 \xD7\xA9 \xE6\x97\xA5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.name));
    TOFXParser::SetEncoding(c.name);
    auto A = TParsedAccount::Create(u"x.ofx");
    TParsedTransactionList keep;
    keep.push_back(std::make_unique<TParsedTransaction>(A));
    keep.back()->SetAmount(-1);
    keep.back()->SetPayee(u"\u0141\u00E9 \u05E9 \u65E5");
    rtl::TStringList lines;
    TOFXParser::AddOFXHeader(lines, u"");
    TOFXParser::AddAccountHeader(lines, A);
    TOFXParser::AddTransaction(lines, keep.back().get());
    const std::string bytes = TOFXParser::EncodeOFXLines(lines);
    // rfind at position 0 tests for a prefix: only UTF8 output starts with a byte order mark.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, c.bom);
    // The "\n" after the charset shows that header lines end with a line feed in the encoded
    // bytes.
    EXPECT_NE(bytes.find(std::string(c.charset) + "\n"), std::string::npos);
    EXPECT_NE(bytes.find("<NAME>" + c.bytes + "\n"), std::string::npos) << bytes;
  }
}

// The rules of the transaction block, each shown on one transaction.
TEST_F(WriterTest, TransactionBlockRules) {
  const TOFXTargetPositions& t = TOFXParser::OFXTargets();
  struct Case {
    const char* what;
    int target;
    bool nonNumeric;
    unsigned char accountType;
    double amount;
    std::u16string payee, memo, check;
    std::u16string trntype, trnamt, name, checknum;
  };
  const std::u16string p40 = u"0123456789012345678901234567890123456789";
  const std::vector<Case> cases = {
      {"check", t.Regular, true, atChequing, -12.5, u"P", u"", u"101", u"CHECK", u"-12.50", u"P", u"101"},
      {"card check", t.Regular, true, atCreditCard, -12.5, u"P", u"", u"101", u"DEBIT", u"-12.50", u"P", u""},
      {"xero check", t.Xero, true, atChequing, -1, u"P", u"", u"7", u"DEBIT", u"-1.00", u"P", u"7"},
      {"letters", t.Regular, false, atChequing, -1, u"P", u"", u"A12", u"DEBIT", u"-1.00", u"P", u""},
      {"zero check", t.Regular, false, atChequing, -1, u"P", u"", u"0", u"DEBIT", u"-1.00", u"P", u""},
      {"padded", t.Regular, false, atChequing, -1, u"P", u"", u"0012", u"CHECK", u"-1.00", u"P", u"0012"},
      {"long check", t.Regular, true, atChequing, -1, u"P", u"", u"1234567890123456", u"CHECK", u"-1.00",
       u"P", u"123456789012"},
      {"zero", t.Regular, true, atChequing, 0, u"P", u"", u"", u"DEBIT", u"0.00", u"P", u""},
      {"thousands", t.Regular, true, atChequing, -1234.5, u"P", u"", u"", u"DEBIT", u"-1234.50", u"P", u""},
      {"credit", t.Regular, true, atChequing, 3, u"P", u"", u"5", u"CREDIT", u"3.00", u"P", u"5"},
      {"name 32", t.Regular, true, atChequing, -1, p40, u"", u"", u"DEBIT", u"-1.00", p40.substr(0, 32), u""},
      {"ynab name", t.YNAB, true, atChequing, -1, p40, u"", u"", u"DEBIT", u"-1.00", p40, u""},
      {"markup", t.Regular, true, atChequing, -1, u"A<b>C x<BR>y", u"", u"", u"DEBIT", u"-1.00",
       u"AbC xy", u""},
      {"no payee", t.Regular, true, atChequing, -1, u" <br> ", u"", u"", u"DEBIT", u"-1.00", u"", u""},
      {"dominio", t.DominioContabil, true, atChequing, -1, u"SHOP", u"SHOP 12", u"", u"DEBIT", u"-1.00",
       u"", u"202603047"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOFXParser::SetOFXVersion(c.target);
    TOFXParser::SetNonNumericChecks(c.nonNumeric);
    auto A = TParsedAccount::Create(u"x.ofx");
    A->SetAccountType(c.accountType);
    TParsedTransaction T(A);
    T.SetDate(Day(2026, 3, 4));
    T.SetAmount(c.amount);
    T.SetPayee(c.payee);
    if (!c.memo.empty()) T.SetMemo(c.memo);
    T.SetCheckNum(c.check);
    T.SetRow(7);
    rtl::TStringList lines;
    TOFXParser::AddTransaction(lines, &T);
    const auto blocks = TransactionBlocks(lines);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(Value(blocks[0], u"<TRNTYPE>"), c.trntype);
    EXPECT_EQ(Value(blocks[0], u"<TRNAMT>"), c.trnamt);
    EXPECT_EQ(Value(blocks[0], u"<NAME>"), c.name);
    EXPECT_EQ(Value(blocks[0], u"<CHECKNUM>"), c.checknum);
    EXPECT_EQ(Value(blocks[0], u"<MEMO>"), c.memo);
    // No Reference2 is set, so no REFNUM may appear.
    EXPECT_EQ(Value(blocks[0], u"<REFNUM>"), u"");
  }
  // Restores the target and check-number rule that the loop changed, so the checks below do not
  // depend on the last case.
  TOFXParser::SetOFXVersion(t.Regular);
  TOFXParser::SetNonNumericChecks(true);
  // The memo limit, and the cleaned check number stays with the transaction.
  auto A = TParsedAccount::Create(u"x.ofx");
  TParsedTransaction T(A);
  T.SetAmount(-1);
  T.SetMemo(std::u16string(300, u'm'));
  T.SetCheckNum(u"<12>");
  rtl::TStringList lines;
  TOFXParser::AddTransaction(lines, &T);
  // A memo of 300 letters is cut to 255.
  EXPECT_EQ(Value(TransactionBlocks(lines)[0], u"<MEMO>").size(), 255u);
  // The writer cleans the check number on the transaction itself, so "<12>" stays "12" after the
  // write.
  EXPECT_EQ(T.CheckNum(), u"12");
}

// Without deterministic references, each FITID is "R", the fixed clock's time stamp, and a
// counter.
TEST_F(WriterTest, GeneratedReferencesCountOnAcrossSaves) {
  auto A = TParsedAccount::Create(u"x.ofx");
  TParsedTransaction T1(A), T2(A);
  T1.SetAmount(-1);
  T2.SetAmount(-2);
  rtl::TStringList lines;
  TOFXParser::AddTransaction(lines, &T1);
  TOFXParser::AddTransaction(lines, &T2);
  // Writing the same transaction again still takes the next counter value rather than reusing its
  // old one.
  TOFXParser::AddTransaction(lines, &T1);  // a second save of the same transaction
  const auto blocks = TransactionBlocks(lines);
  const std::u16string stamp = u"R20260615100000000";
  std::vector<int> counters;
  for (const auto& block : blocks) {
    const std::u16string fitid = Value(block, u"<FITID>");
    ASSERT_TRUE(rtl::StartsStr(stamp, fitid)) << U8(fitid);
    // StrToIntDef gives -1 when the tail after the stamp is not a number, which fails the checks
    // below.
    counters.push_back(rtl::StrToIntDef(fitid.substr(stamp.size()), -1));
  }
  EXPECT_EQ(counters[1], counters[0] + 1);
  EXPECT_EQ(counters[2], counters[1] + 1);
}

TEST_F(WriterTest, AccountBlocks) {
  TSampleBook book;
  book.Fill();
  book.bank->SetTargetAccountID(u"99-1");
  // Zero means the account's own balance, 1000.5, which is written as 1000.50.
  TOFXParser::SetBalance(0);  // zero: the account's own balance
  rtl::TStringList lines;
  TOFXParser::AddAccountHeader(lines, book.bank);
  TOFXParser::AddAccountFooter(lines, book.bank);
  // The target account ID "99-1" is written without its dash.
  EXPECT_GE(IndexOf(lines, u"<ACCTID>991"), 0);
  EXPECT_GE(IndexOf(lines, u"<BALAMT>1000.50"), 0);
  EXPECT_GE(IndexOf(lines, u"<ACCTTYPE>CHECKING"), 0);
  EXPECT_GE(IndexOf(lines, u"<BANKID>122000661"), 0);

  // A non-zero setting replaces the account's balance of -45.99.
  TOFXParser::SetBalance(1500.25);
  rtl::TStringList card;
  TOFXParser::AddAccountHeader(card, book.card);
  TOFXParser::AddAccountFooter(card, book.card);
  EXPECT_GE(IndexOf(card, u"<BALAMT>1500.25"), 0);
  // Card accounts get CCACCTFROM and no BANKID.
  EXPECT_LT(IndexOf(card, u"<BANKID>122000661"), 0);
  EXPECT_GE(IndexOf(card, u"<CCACCTFROM>"), 0);

  rtl::TStringList inv;
  TOFXParser::AddAccountHeader(inv, book.invest);
  TOFXParser::AddAccountFooter(inv, book.invest);
  // The investment statement's DTASOF is the date of the account's last transaction, and it comes
  // before CURDEF.
  const int asof = IndexOf(inv, u"<DTASOF>20260113000000.000[-5]");
  EXPECT_TRUE(asof >= 0 && asof < IndexOf(inv, u"<CURDEF>USD"));
  EXPECT_GE(IndexOf(inv, u"<BROKERID>1"), 0);
  EXPECT_GE(IndexOf(inv, u"<ACCTID>B77"), 0);
  EXPECT_GE(IndexOf(inv, u"<INVTRANLIST>"), 0);
  // Investment statements carry no ledger balance and no ACCTTYPE.
  EXPECT_LT(IndexOf(inv, u"<LEDGERBAL>"), 0);
  EXPECT_LT(IndexOf(inv, u"<ACCTTYPE>CHECKING"), 0);
}

// An account without a type is written with the type the default text names; only a
// text that names none stands as it is.
TEST_F(WriterTest, AccountsWithoutATypeTakeTheDefaultTypesCode) {
  struct Case {
    const char16_t* defaultType;
    const char16_t* written;
  };
  // A code name such as "CHEQUING" maps to its OFX code, mixed case is accepted, and "MONEYMRKT"
  // is written as it is.
  for (const Case& c : std::vector<Case>{{u"CHEQUING", u"CHECKING"},
                                         {u"SAVINGS", u"SAVINGS"},
                                         {u"CreditLine", u"CREDITLINE"},
                                         {u"MONEYMRKT", u"MONEYMRKT"}}) {
    SCOPED_TRACE(U8(c.defaultType));
    TOFXParser::SetDefaultAccountType(c.defaultType);
    TParsedAccount* A = TParsedAccount::Create(u"x.qif");
    rtl::TStringList lines;
    TOFXParser::AddAccountHeader(lines, A);
    EXPECT_GE(IndexOf(lines, std::u16string(u"<ACCTTYPE>") + c.written), 0) << U8(lines.Text());
  }
}

TEST_F(WriterTest, DateTextsByTarget) {
  const TOFXTargetPositions& t = TOFXParser::OFXTargets();
  const TDate d = Day(2026, 3, 4);
  struct Case {
    int target;
    const char16_t* text;
  };
  // Each target has its own date text: full with zone, no milliseconds, no fraction or zone, or
  // the day alone.
  for (const Case& c : std::vector<Case>{{t.Regular, u"20260304000000.000[-5]"},
                                         {t.DominioContabil, u"20260304000000[-5]"},
                                         {t.MSMoney99, u"20260304000000"},
                                         {t.PeachTree, u"20260304"}}) {
    TOFXParser::SetOFXVersion(c.target);
    EXPECT_EQ(TOFXParser::OFXDateToStr(d), c.text);
  }
  TOFXParser::SetOFXVersion(t.Regular);
  // No date: the current moment; a zone beyond +12 is cut to 12.
  rtl::SetFixedClock({Day(2026, 6, 15) + rtl::EncodeTime(10, 0, 0, 0), 5000, 14 * 60});
  EXPECT_EQ(TOFXParser::OFXDateToStr(0), u"20260615100000.000[12]");
  // 330 minutes, five and a half hours, is written as the whole hour 5.
  rtl::SetFixedClock({Day(2026, 6, 15), 5000, 330});
  EXPECT_EQ(TOFXParser::OFXDateToStr(d), u"20260304000000.000[5]");
  // Before the target list is filled, index 0 is the regular target only.
  TOFXParser::ResetTargetPositions();
  TOFXParser::SetOFXVersion(0);
  EXPECT_EQ(TOFXParser::OFXDateToStr(d), u"20260304000000.000[5]");
}

TEST_F(WriterTest, ChoiceListsRecordTheirPositions) {
  rtl::TStringList list;
  list.Add(u"old");
  TOFXParser::FillOFXVersions(list);
  // A list that held "old" ends with 11 entries after FillOFXVersions.
  ASSERT_EQ(list.Count(), 11);
  EXPECT_EQ(list[TOFXParser::OFXTargets().Xero], u"Xero");
  EXPECT_EQ(list[TOFXParser::OFXTargets().DominioContabil], u"Dom\u00EDnio Cont\u00E1bil");
  TOFXParser::FillOFXEncoding(list);
  // FillOFXEncoding replaces the list's contents: exactly five names remain.
  EXPECT_EQ(list.CommaText(), u"Western,UTF8,Polish,Hebrew,Japanese");
  TOFXParser::FillCurrencies(list);
  EXPECT_EQ(list[0], u"USD");
  EXPECT_EQ(list[list.Count() - 1], u"ETH");
  EXPECT_EQ(TOFXParser::OFXAccountType(u"Savings"), u"SAVINGS");
  EXPECT_EQ(TOFXParser::OFXAccountType(u"VISA"), u"CREDITCARD");
  // A type the writer does not know, such as "ASSET", becomes CHECKING.
  EXPECT_EQ(TOFXParser::OFXAccountType(u"ASSET"), u"CHECKING");
  // A bank ID of only spaces leaves the default in place.
  TOFXParser::SetDefaultBankID(u"  ");
  EXPECT_EQ(TOFXParser::GetDefaultBankID(), u"122000661");
}

}  // namespace
