/*
 * Checks the parsed-transaction model: how transactions find, join and leave accounts; how
 * accounts derive labels, types, IDs, date ranges and running balances; how texts, categories,
 * splits and securities are stored and derived; and which object frees which. Accounts come from
 * TParsedAccount::Create or from a transaction's label and sit in the shared ParsedAccounts()
 * list, which tests empty with Clear or Free. Securities() and FormatSettings() are shared state
 * as well. Destroying a transaction takes it out of its account, and several tests rely on that to
 * watch date ranges and lists shrink. The last tests bound the list work through ModelListWork()
 * counters.
 */
#include "transactions/ParsedTransaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fixture.h"
#include "rtl/Numbers.h"

namespace {

using ModelTest = FixedStateTest;

// Makes a transaction in account A with the given amount; a date of 0 means no date is set, so the
// account's range is left alone.
std::unique_ptr<TParsedTransaction> NewIn(TParsedAccount* A, double amount, TDate date = 0) {
  auto T = std::make_unique<TParsedTransaction>(A);
  T->SetAmount(amount);
  if (date != 0) T->SetDate(date);
  return T;
}

TEST_F(ModelTest, AccountLabels) {
  struct Case {
    std::u16string name, id, type, label;
  };
  // The label is name:id, either one alone when the other is empty, the type when both are empty,
  // and "Default" when all three are empty.
  const std::vector<Case> cases = {
      {u"Visa", u"1234", u"X", u"Visa:1234"}, {u"", u"1234", u"X", u"1234"},
      {u"Visa", u"", u"X", u"Visa"},          {u"", u"", u"SAVING", u"SAVING"},
      {u"", u"", u"", u"Default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.label));
    EXPECT_EQ(TParsedAccount::GetAccountLabel(c.name, c.id, c.type), c.label);
  }
}

TEST_F(ModelTest, TransactionsFindOrCreateTheirAccountByLabel) {
  auto t1 = std::make_unique<TParsedTransaction>(u"Visa:1234", u"a.qif");
  ASSERT_NE(t1->Account(), nullptr);
  // A label given to the constructor is only a lookup key; the new account's own fields stay
  // empty, so its label is "Default".
  EXPECT_EQ(t1->Account()->AccountLabel(), u"Default");  // fields not filled yet
  EXPECT_EQ(t1->Account()->FileName(), u"a.qif");
  EXPECT_EQ(t1->Account()->ListID(), u"A1-5000");
  // Still no account labelled Visa:1234, so a second one is made.
  auto t2 = std::make_unique<TParsedTransaction>(u"Visa:1234", u"b.qif");
  EXPECT_NE(t2->Account(), t1->Account());
  EXPECT_EQ(ParsedAccounts().Count(), 2);
  // "Default" finds the first account whose fields are empty.
  auto t3 = std::make_unique<TParsedTransaction>(u"Default", u"c.pdf");
  EXPECT_EQ(t3->Account(), t1->Account());
  t1->Account()->SetAccountName(u"Visa");
  t1->Account()->SetAccountID(u"1234");
  // Once name and ID are set, t1's account now answers to Visa:1234, so t4 joins it and is marked
  // touched.
  auto t4 = std::make_unique<TParsedTransaction>(u"Visa:1234", u"d.qif");
  EXPECT_EQ(t4->Account(), t1->Account());
  EXPECT_TRUE(t4->isTouched());
  // t1, t3 and t4 all share this account, hence 3.
  EXPECT_EQ(t1->Account()->Transactions().size(), 3u);
}

TEST_F(ModelTest, AccountTypeCodesAndTexts) {
  for (unsigned char code : {0, 1, 2, 3, 4, 7, 8})
    EXPECT_EQ(TParsedAccount::GetAccountType(TParsedAccount::GetAccountRawType(code)), code);
  EXPECT_EQ(TParsedAccount::GetAccountType(TParsedAccount::GetAccountRawType(5)), 0);
  EXPECT_EQ(TParsedAccount::GetAccountType(TParsedAccount::GetAccountRawType(6)), 0);
  EXPECT_EQ(TParsedAccount::GetAccountRawType(9), u"UNKNOWN");
  struct Case {
    std::u16string text;
    unsigned char code;
  };
  for (const auto& c : std::vector<Case>{{u"Bank credit card", 1},
                                        {u"CASH BACK VISA", 3},
                                        {u"CREDIT LINE", 0},
                                        {u"credit card", 2},
                                        {u"Invst", 4},
                                        {u"Savings", 8},
                                        {u"", 0}}) {
    SCOPED_TRACE(rtl::ToUtf8(c.text));
    EXPECT_EQ(TParsedAccount::GetAccountType(c.text), c.code);
  }
  TParsedAccount* A = TParsedAccount::Create(u"");
  A->SetAccountType(atChequing);
  EXPECT_EQ(A->FinalAccountType(), atChequing);
  // A target raw type overrides the account's own type in FinalAccountType.
  A->SetTargetAccountRawType(u"CREDITCARD");
  EXPECT_EQ(A->FinalAccountType(), atCreditCard);
  A->SetAccountID(u"12");
  A->SetSubAccountID(u"34");
  // GetAccountID joins ID and sub-ID with a dash, while FinalAccountID uses the ID alone until a
  // target ID replaces it.
  EXPECT_EQ(A->GetAccountID(), u"12-34");
  EXPECT_EQ(A->FinalAccountID(), u"12");
  A->SetTargetAccountID(u"99");
  EXPECT_EQ(A->FinalAccountID(), u"99");
}

TEST_F(ModelTest, AmountsAndDates) {
  TParsedTransaction T;
  // A new transaction has rate 1 and is untouched.
  EXPECT_EQ(T.Rate(), 1.0);
  EXPECT_FALSE(T.isTouched());
  T.SetAmount(-12.5);
  // The amount is split by sign: -12.5 gives 0 in and 12.5 out, while Amount keeps the sign.
  EXPECT_EQ(T.AmountIn(), 0);
  EXPECT_EQ(T.AmountOut(), 12.5);
  EXPECT_EQ(T.Amount(), -12.5);
  T.SetAmount(0);
  EXPECT_EQ(T.AmountIn() + T.AmountOut(), 0);
  // A zero amount that was set still counts as an amount.
  EXPECT_TRUE(T.HasAmount());
  T.SetDate(Day(2020, 3, 5));
  EXPECT_EQ(T.InitiatedDate(), Day(2020, 3, 5));
  T.SetDate(Day(2020, 3, 9));
  // InitiatedDate keeps the first date set: the 5th stays after the date moves to the 9th.
  EXPECT_EQ(T.InitiatedDate(), Day(2020, 3, 5));
  T.SetNotTouched();
  T.SetRawInvestmentAction(u"BUY");
  // Setting the raw investment action does not mark the transaction touched.
  EXPECT_FALSE(T.isTouched());
}

TEST_F(ModelTest, DateRangeFollowsTheTransactions) {
  TParsedAccount* A = TParsedAccount::Create(u"f");
  TParsedTransactionList list;
  for (int i = 0; i < 3; ++i) list.push_back(NewIn(A, 1));
  list[0]->SetDate(Day(2020, 3, 5));
  list[1]->SetDate(Day(2020, 3, 1));
  list[2]->SetDate(Day(2020, 3, 9));
  // The range spans the earliest and latest dates, not the first and last added.
  EXPECT_EQ(A->MinDate(), Day(2020, 3, 1));
  EXPECT_EQ(A->MaxDate(), Day(2020, 3, 9));

  // A re-read date narrows the range instead of leaving the old bound.
  list[1]->SetDate(Day(2020, 3, 4));
  EXPECT_EQ(A->MinDate(), Day(2020, 3, 4));
  // A new year moves every date, and the range with them.
  for (auto& T : list) T->SetDate(T->Date() + 365);
  // From 2020-03-04 to 2021-03-04 is exactly 365 days because the span holds no 29 February, so
  // every date keeps its day and month.
  EXPECT_EQ(A->MinDate(), Day(2021, 3, 4));
  EXPECT_EQ(A->MaxDate(), Day(2021, 3, 9));

  // Erasing destroys the transaction, which leaves its account; the maximum falls back to the 5th.
  list.erase(list.begin() + 2);  // the latest one leaves
  EXPECT_EQ(A->MaxDate(), Day(2021, 3, 5));
  // An emptied account has no range left.
  list.clear();
  EXPECT_EQ(A->MinDate(), 0);
  EXPECT_EQ(A->MaxDate(), 0);
  // A dated transaction joining an empty account sets both bounds to its date.
  auto later = NewIn(A, 1, Day(2022, 1, 1));
  EXPECT_EQ(A->MinDate(), Day(2022, 1, 1));
  EXPECT_EQ(A->MaxDate(), Day(2022, 1, 1));
}

TEST_F(ModelTest, CategoriesTagsAndDerivedTexts) {
  TParsedTransaction T;
  // With neither category nor tags the joined form is " /".
  EXPECT_EQ(T.RawCategory(), u" /");
  T.SetRawCategory(u"Food");
  T.SetRawTag(u"a , b,c");
  // Tags are split at commas, trimmed, and joined after the category with " /", so "a , b,c" gives
  // "Food /a /b /c".
  EXPECT_EQ(T.RawCategory(), u"Food /a /b /c");
  EXPECT_EQ(T.ClassTag(), u"a /b /c");
  T.SetRawClass(u"Home");
  // A class, once set, replaces the tags in ClassTag.
  EXPECT_EQ(T.ClassTag(), u"Home");
  EXPECT_TRUE(T.HasCategory() && T.HasCategoryOrMemo());

  T.SetPayee(u"Caf\u00E9 \u2022 Bar");
  EXPECT_EQ(T.Payee(), u"Caf\u00E9 - Bar");  // setters clean bullets
  EXPECT_EQ(T.MappedPayee(), T.Payee());
  EXPECT_EQ(T.Description(), T.Payee());
  T.SetMemo(u"\u2018memo");
  EXPECT_EQ(T.Memo(), u"'memo");
  // The notes join payee and memo with ": "; after a payee is cleared, Description and the notes
  // fall back to the memo alone.
  EXPECT_EQ(T.NotesWithoutCategory(), u"Caf\u00E9 - Bar: 'memo");
  T.SetReference2(u"R2");
  // Notes join the memo and the second reference with a space.
  EXPECT_EQ(T.Notes(), u"'memo R2");
  T.SetPayee(u"");
  EXPECT_EQ(T.Description(), u"'memo");
  EXPECT_EQ(T.NotesWithoutCategory(), u"'memo");

  // Through the account, with and without one.
  EXPECT_EQ(T.AccountID(), u"");
  EXPECT_EQ(T.AccountType(), 0);
  EXPECT_EQ(T.Currency(), u"");
  TParsedAccount* A = TParsedAccount::Create(u"f");
  A->SetCurrency(u"CAD");
  A->SetAccountName(u"Main");
  TParsedAccount* parent = A->AssignParentAccount(u"Parent", u"p");
  parent->SetAccountID(u"P1");
  T.SwitchAccount(A);
  EXPECT_EQ(T.Currency(), u"CAD");
  T.SetCurrency(u"USD");
  // The currency comes from the account until the transaction sets its own.
  EXPECT_EQ(T.Currency(), u"USD");
  EXPECT_EQ(T.AccountName(), u"Main");
  EXPECT_EQ(T.ParentAccountID(), u"P1");
  EXPECT_EQ(T.ParentAccountName(), u"");
}

TEST_F(ModelTest, PriceSplitsAndSigns) {
  TParsedTransaction T;
  T.SetAmount(-101.5);
  T.SetCommission(1.5);
  T.SetQuantity(10);
  // Price is (|amount| - commission) / quantity: (101.5 - 1.5) / 10 = 10, and 100 / 3 is given
  // rounded to 4 places as 33.3333. SetPrice then overrides the derived value.
  EXPECT_EQ(T.Price(), 10);
  T.SetQuantity(3);
  EXPECT_EQ(T.Price(), 33.3333);
  T.SetPrice(7);
  EXPECT_EQ(T.Price(), 7);

  TParsedTransaction parent, a, b;
  a.SetSplitAmount(-4);
  b.SetRawCategory(u"Fuel");
  // AddSplitTransaction returns the part's index, or -1 for null.
  EXPECT_EQ(parent.AddSplitTransaction(&a), 0);
  EXPECT_EQ(parent.AddSplitTransaction(&b), 1);
  EXPECT_EQ(parent.AddSplitTransaction(nullptr), -1);
  EXPECT_TRUE(parent.SplitParent() && a.SplitPart());
  // A split parent's own split amount is 0; its amounts come from the parts, and an index out of
  // range gives 0 or an empty category.
  EXPECT_EQ(parent.SplitAmount(), 0);
  EXPECT_EQ(parent.GetSplitAmounts(0), -4);
  EXPECT_EQ(a.OutputAmount(), -4);
  EXPECT_EQ(parent.GetSplitCategory(1), u"Fuel /");
  EXPECT_EQ(parent.GetSplitAmounts(2), 0);
  EXPECT_EQ(parent.GetSplitCategory(-1), u"");

  struct SignCase {
    std::u16string memo;
    double amount;
    int expected;
  };
  // The same payee in both cases is reversed one way or the other depending on sign (1 or -1),
  // while 450 and an unlisted memo are left alone (0).
  for (const auto& c : std::vector<SignCase>{{u"STARBUCKS 123", 4.5, 1},
                                            {u"Starbucks", -4.5, -1},
                                            {u"STARBUCKS", 450, 0},
                                            {u"Payment - thank you", -100, 1},
                                            {u"PAYMENT THANK YOU", 100, -1},
                                            {u"Groceries", 10, 0}}) {
    SCOPED_TRACE(rtl::ToUtf8(c.memo));
    TParsedTransaction t;
    t.SetMemo(c.memo);
    t.SetAmount(c.amount);
    EXPECT_EQ(t.NeedReverse(), c.expected);
  }
}

TEST_F(ModelTest, EnhanceMemoRepairsGenericPayees) {
  struct Case {
    std::u16string payee, memo, newPayee, newMemo;
  };
  // Generic payees take the memo with runs of spaces collapsed, a numbered POS payee is also
  // appended to the memo, an empty memo keeps the payee, and a memo that differs gets the payee in
  // front.
  const std::vector<Case> cases = {
      {u"DEBIT PURCHASE", u"WALMART  STORE", u"WALMART STORE", u"WALMART STORE"},
      {u"POS PURCHASE 1234", u"SHELL OIL", u"SHELL OIL", u"SHELL OIL POS PURCHASE 1234"},
      {u"POS PURCHASE 1234", u"", u"POS PURCHASE 1234", u""},
      {u"ACME", u"BILL PAYMENT  ACME", u"ACME", u"ACME BILL PAYMENT ACME"},
      {u"ACME", u"ACME", u"ACME", u"ACME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.payee));
    TParsedTransaction T;
    T.SetPayee(c.payee);
    T.SetMemo(c.memo);
    T.SetNotTouched();
    T.EnhanceMemo();
    EXPECT_EQ(T.Payee(), c.newPayee);
    EXPECT_EQ(T.Memo(), c.newMemo);
    // EnhanceMemo changes the texts without marking the transaction touched.
    EXPECT_FALSE(T.isTouched());
  }
}

TEST_F(ModelTest, DuplicateTest) {
  TParsedTransactionList list;
  list.push_back(std::make_unique<TParsedTransaction>());
  list[0]->SetAmount(-20);
  list[0]->SetDate(Day(2020, 5, 1));
  list[0]->SetCheckNum(u"7");
  list[0]->SetReference(u"R");
  list[0]->SetRawMemo(u"COFFEE SHOP");
  TParsedTransaction T;
  T.SetAmount(20);
  T.SetDate(Day(2020, 5, 1));
  T.SetCheckNum(u"7");
  T.SetReference(u"R");
  T.SetRawMemo(u"COFFEE SHOP 123");
  // A match, although the amounts differ in sign and one memo only extends the other.
  EXPECT_TRUE(TransactionExists(list, &T));
  T.SetReference(u"r");
  EXPECT_FALSE(TransactionExists(list, &T));  // references compare case-sensitively
  T.SetReference(u"R");
  T.SetRawMemo(u"");
  list[0]->SetRawMemo(u"");
  EXPECT_FALSE(TransactionExists(list, &T));  // no memo, no duplicate
  // An empty list never holds a duplicate.
  EXPECT_FALSE(TransactionExists(std::vector<TParsedTransaction*>{}, &T));
}

TEST_F(ModelTest, Securities) {
  EXPECT_FALSE(SecuritiesExist());
  TParsedTransaction T;
  T.SetSecurityName(u"Acme Corp");
  T.PopulateSecurityByName();  // no list yet: nothing happens
  EXPECT_FALSE(SecuritiesExist());

  RegisterSecurityLookup(u" acme corp ", u"ACM", u"Stock");
  RegisterSecurityLookup(u"ACME CORP", u"", u"Fund");
  // Names differing only in case and outer spaces are one security: the later type replaces the
  // earlier one, and an empty ticker keeps the earlier ticker.
  ASSERT_EQ(Securities().Count(), 1);
  auto* s = dynamic_cast<TSecurity*>(Securities().Objects(0));
  EXPECT_EQ(s->ID, u"1");
  EXPECT_EQ(s->Name, u"ACME CORP");
  EXPECT_EQ(s->Ticker, u"ACM");
  EXPECT_EQ(s->TypeID, u"Fund");
  T.PopulateSecurityByName();
  EXPECT_EQ(T.SecurityID(), u"1");
  EXPECT_EQ(T.Ticker(), u"ACM");

  RegisterSecurityLookup(u"123456789", u"", u"Widget Inc", u"WID");
  // A security registered by ID is listed under its type in capitals, a colon and the ID.
  EXPECT_EQ(Securities()[1], u"INTERNAL:123456789");
  TParsedTransaction byId;
  byId.SetSecurityType(u"internal");
  byId.SetSecurityID(u"123456789");
  byId.PopulateSecurityById();
  EXPECT_EQ(byId.SecurityName(), u"Widget Inc");
  EXPECT_EQ(byId.Ticker(), u"WID");

  TParsedTransaction reg;
  reg.SetSecurityName(u"New Fund");
  reg.SetTicker(u"NF");
  reg.RegisterSecurityByName();
  // A new name gets the next number as its ID, here 3 after two entries, and the type INTERNAL.
  EXPECT_EQ(reg.SecurityID(), u"3");
  EXPECT_EQ(reg.SecurityType(), u"INTERNAL");
  TParsedTransaction again;
  again.SetSecurityName(u"new fund");
  again.RegisterSecurityByName();
  EXPECT_EQ(again.Ticker(), u"NF");
  // The lower-case name finds the existing entry and takes its ticker instead of adding a fourth.
  EXPECT_EQ(Securities().Count(), 3);
}

TEST_F(ModelTest, RunningBalances) {
  struct Case {
    bool fromBeginning, backwards;
    std::u16string raw;
    std::vector<double> expected;
  };
  // The amounts are 10, -5 and 20. Example (false, false): the last transaction gets 100, the one
  // before it 100 - 20 = 80, and the first 80 - (-5) = 85. For (true, false) the first gets 100
  // and each next one adds the previous amount: 110, then 105.
  const std::vector<Case> cases = {
      {false, false, u"100", {85, 80, 100}},
      {true, false, u"100", {100, 110, 105}},
      {true, true, u"100", {100, 90, 95}},
      {false, true, u"100", {115, 120, 100}},
      {false, false, u"not a number", {35, 30, 50}},  // walks from the stored balance
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.raw));
    TParsedAccount* A = TParsedAccount::Create(u"f");
    A->SetBalance(50);
    A->SetRawBalance(c.raw);
    TParsedTransactionList list;
    for (double amount : {10.0, -5.0, 20.0}) list.push_back(NewIn(A, amount));
    A->ApplyBalance(c.fromBeginning, c.backwards);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->Balance(), c.expected[i]);
  }
  // This changes shared format settings, so "12,5" parses as 12.5.
  rtl::FormatSettings().DecimalSeparator = u',';
  TParsedAccount* A = TParsedAccount::Create(u"f");
  A->SetRawBalance(u"12,5");
  A->ApplyBalance(true, false);
  EXPECT_EQ(A->Balance(), 12.5);
}

// Every transaction and account is freed exactly once, whatever is released first:
// the sanitizer build turns a double free or a dangling reference into a failure.
TEST_F(ModelTest, OwnershipHoldsInEveryOrderOfFreeing) {
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order);
    TParsedAccount* A = TParsedAccount::Create(u"f");
    TParsedTransactionList window;
    window.push_back(NewIn(A, -30, Day(2020, 1, 2)));
    window.push_back(NewIn(A, 10, Day(2020, 1, 3)));
    // Split parts stay in the account, which owns them.
    TParsedTransaction* parent = window[0].get();
    for (double part : {-10.0, -20.0}) {
      // The account owns each adopted part; the parent only lists it.
      TParsedTransaction* p = A->AdoptTransaction(std::make_unique<TParsedTransaction>(A));
      p->SetSplitAmount(part);
      parent->AddSplitTransaction(p);
    }
    int notified = 0;
    // Counts only calls whose sender is A; in either order exactly one is expected.
    A->AddViewNotify([&](TParsedAccount* sender) { notified += sender == A; });
    EXPECT_EQ(A->Transactions().size(), 4u);
    if (order == 0) {
      window.clear();  // the window first, as the program ends
      // The two split parts stay because the account owns them.
      EXPECT_EQ(A->Transactions().size(), 2u);
      ParsedAccounts().Clear();
    } else {
      ParsedAccounts().Clear();  // the accounts first
      EXPECT_EQ(window[0]->Account(), nullptr);
      // Clearing the accounts frees the parts too, and the parent's list forgets them instead of
      // keeping dangling pointers.
      EXPECT_TRUE(window[0]->Split().empty());  // its parts are gone with the account
      EXPECT_EQ(window[0]->GetSplitAmounts(0), 0);
      window.clear();
    }
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(ParsedAccounts().Count(), 0);
  }
}

TEST_F(ModelTest, APartAddedTwiceIsListedOnce) {
  TParsedTransaction parent;
  auto part = std::make_unique<TParsedTransaction>();
  part->SetSplitAmount(-7);
  EXPECT_EQ(parent.AddSplitTransaction(part.get()), 0);
  // Adding the same part again returns its old index and does not add it twice.
  EXPECT_EQ(parent.AddSplitTransaction(part.get()), 0);
  parent.AppendSplitPart(part.get());
  ASSERT_EQ(parent.Split().size(), 1u);
  EXPECT_EQ(parent.GetSplitAmounts(0), -7);
  part.reset();
  // Destroying the part takes it off the parent's list.
  EXPECT_TRUE(parent.Split().empty());
  EXPECT_EQ(parent.GetSplitAmounts(0), 0);
}

TEST_F(ModelTest, MovingAndFreeingSingleAccounts) {
  TParsedAccount* A = TParsedAccount::Create(u"a");
  TParsedAccount* B = TParsedAccount::Create(u"b");
  auto T = NewIn(A, 5, Day(2020, 2, 2));
  EXPECT_EQ(T->SwitchAccount(B), B);
  EXPECT_TRUE(A->Transactions().empty());
  EXPECT_EQ(A->MaxDate(), 0);
  EXPECT_EQ(B->MaxDate(), Day(2020, 2, 2));
  // Switching to null returns null and leaves the transaction in B.
  EXPECT_EQ(T->SwitchAccount(nullptr), nullptr);
  EXPECT_EQ(T->Account(), B);
  A->AddTransaction(T.get());  // joins A and leaves B: one account at a time
  EXPECT_TRUE(B->Transactions().empty());
  // Adding a transaction that is already there adds no second entry.
  A->AddTransaction(T.get());
  EXPECT_EQ(A->Transactions().size(), 1u);
  A->RemoveTransaction(T.get());
  EXPECT_EQ(T->Account(), nullptr);

  B->AssignParentAccount(u"Default", u"");
  // The empty-fielded A answers to "Default", so it becomes B's parent.
  EXPECT_EQ(B->ParentAccount(), A);
  ParsedAccounts().Free(A);
  // Freeing a parent clears the child's link to it.
  EXPECT_EQ(B->ParentAccount(), nullptr);
  EXPECT_EQ(ParsedAccounts().Count(), 1);
  T->SwitchAccount(B);
  ParsedAccounts().Free(B);
  // Freeing an account clears the account pointer of each transaction in it, so T can still be
  // destroyed afterwards.
  EXPECT_EQ(T->Account(), nullptr);
  T.reset();
}

// A 50 MB statement holds some 200,000 transactions: a new year, the account mapping and
// the reload that frees the window's list touch every one of them, front first. The
// accounts' lists are walked a few times over in all, not once per transaction.
TEST_F(ModelTest, LargeListsAreRedatedMovedAndFreedInLinearTime) {
  constexpr int n = 200000;
  const TDate first = Day(2020, 1, 1);
  TParsedAccount* A = TParsedAccount::Create(u"a");
  TParsedAccount* B = TParsedAccount::Create(u"b");
  TParsedTransactionList window;
  window.reserve(n);
  // 100 transactions share each day, so the last date is first + 1999.
  for (int i = 0; i < n; ++i) window.push_back(NewIn(A, i, first + i / 100));

  for (auto& T : window) T->SetDate(T->Date() + 365);
  EXPECT_EQ(A->MinDate(), first + 365);
  EXPECT_EQ(A->MaxDate(), first + 365 + (n - 1) / 100);

  // Even-indexed transactions move to B, leaving A the odd ones.
  for (int i = 0; i < n; i += 2) window[static_cast<size_t>(i)]->SwitchAccount(B);
  ASSERT_EQ(A->Transactions().size(), static_cast<size_t>(n / 2));
  ASSERT_EQ(B->Transactions().size(), static_cast<size_t>(n / 2));
  for (int i = 0; i < n / 2; ++i) {  // both keep the order the transactions came in
    ASSERT_EQ(A->Transactions()[static_cast<size_t>(i)], window[static_cast<size_t>(2 * i + 1)].get());
    ASSERT_EQ(B->Transactions()[static_cast<size_t>(i)], window[static_cast<size_t>(2 * i)].get());
  }
  EXPECT_EQ(B->MinDate(), first + 365);
  EXPECT_EQ(A->MaxDate(), first + 365 + (n - 1) / 100);

  // Freeing front first, all but the last transaction.
  for (size_t i = 0; i + 1 < window.size(); ++i) window[i].reset();
  EXPECT_EQ(A->MinDate(), A->MaxDate());  // the last one is left
  EXPECT_EQ(A->MaxDate(), window.back()->Date());
  EXPECT_EQ(A->Transactions().size(), 1u);
  EXPECT_TRUE(B->Transactions().empty());
  EXPECT_EQ(B->MinDate(), 0);
  window.clear();
  EXPECT_FALSE(A->HasTransactions());
  // The model's own count of list slots touched must stay within 8 per transaction, 1,600,000
  // here, where one walk per transaction would be near n²/2.
  EXPECT_LE(ModelListWork().TransactionSlots, 8 * n);
}

TEST_F(ModelTest, ALongAccountListIsClearedInLinearTime) {
  constexpr int n = 200000;
  for (int i = 0; i < n; ++i) TParsedAccount::Create(u"f");
  TParsedAccount* child = TParsedAccount::Create(u"child");
  child->AssignParentAccount(u"Default", u"");
  // Every account made by Create alone has empty fields, so "Default" finds the first one in the
  // list.
  EXPECT_EQ(child->ParentAccount(), ParsedAccounts()[0]);
  ParsedAccounts().Free(ParsedAccounts()[0]);  // a parent that goes leaves no link behind
  EXPECT_EQ(child->ParentAccount(), nullptr);
  child->AssignParentAccount(u"Default", u"");
  ParsedAccounts().Clear();
  EXPECT_EQ(ParsedAccounts().Count(), 0);
  // The same bound on account list work: 8 slots per account.
  EXPECT_LE(ModelListWork().AccountSlots, 8 * n);  // a few passes over the list
}

TEST_F(ModelTest, CategoriesStoreWhatTheyAreGiven) {
  TParsedCategory C;
  // A new category has type "E" and no tax flag.
  EXPECT_EQ(C.CategoryType(), u"E");
  EXPECT_FALSE(C.Tax());
  C.SetName(u"Food");
  C.SetBudget(12.5);
  C.SetTax(true);
  EXPECT_EQ(C.Name(), u"Food");
  EXPECT_EQ(C.Budget(), 12.5);
  EXPECT_TRUE(C.Tax());
}

}  // namespace
