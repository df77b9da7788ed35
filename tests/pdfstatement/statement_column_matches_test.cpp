// The keyword lists: every list has its exact number of items (a lost, doubled or merged
// item shows), the joined lists are their parts in order, and the lists answer the
// matcher the way header recognition relies on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdfstatement/StatementColumnMatches.h"
#include "rtl/Strings.h"
#include "transactions/MatchHelper.h"

namespace {

// Splits a list strictly: every item must be enclosed in double quotes and followed by
// a comma or the end, so that a missing quote or comma fails instead of merging items.
std::vector<std::u16string> Items(const std::u16string& list) {
  std::vector<std::u16string> items;
  // i always stands at the next item's opening quote: for the list "A","B" the first pass reads A
  // and moves i to 4, the second reads B and leaves i at 7, the size, so the loop ends with two
  // items.
  size_t i = 0;
  while (i < list.size()) {
    // The expectation only records an unquoted item; the next line then returns no items at all,
    // so the caller's count check fails as well.
    EXPECT_EQ(list[i], u'"') << "item " << items.size() << " is not quoted";
    // The search starts after the opening quote, so an item can hold no double quote, and "" gives
    // an empty item that the trim check of the count test rejects.
    size_t close = list.find(u'"', i + 1);
    if (list[i] != u'"' || close == std::u16string::npos) return {};
    // The text between the quotes is kept untrimmed, so a leading or trailing blank stays part of
    // the item and of every comparison.
    items.push_back(list.substr(i + 1, close - i - 1));
    i = close + 1;
    if (i < list.size()) {
      // Nothing may stand between a comma and the next quote: with "A", "B" the blank lands on the
      // quote check at the top of the loop.
      EXPECT_EQ(list[i], u',') << "no comma after item " << items.size();
      ++i;
      // A comma as the last character leaves i at the size, so the loop ends with the items read
      // so far and only this expectation reports it.
      EXPECT_LT(i, list.size()) << "trailing comma";
    }
  }
  return items;
}

// Counts exact matches only, so case, accents and blanks all tell items apart; the bool adds 0 or
// 1.
int Occurrences(const std::vector<std::u16string>& items, const std::u16string& item) {
  int n = 0;
  for (const auto& it : items) n += it == item;
  return n;
}

struct ListCase {
  const char* name;
  const std::u16string* list;
  size_t count;
};

TEST(StatementColumnMatches, EveryListHasItsItems) {
  const ListCase cases[] = {
      {"DateMatches", &DateMatches, 52},
      {"DatePartMatches", &DatePartMatches, 19},
      {"DateShortMatches", &DateShortMatches, 17},
      {"DateStrictMatches", &DateStrictMatches, 16},
      {"AmountMatches", &AmountMatches, 19},
      {"DebitMatches", &DebitMatches, 39},
      {"CreditMatches", &CreditMatches, 37},
      {"MemoMatches", &MemoMatches, 67},
      {"MemoSureMatches", &MemoSureMatches, 27},
      {"MemoShortMatches", &MemoShortMatches, 7},
      {"TypeMatches", &TypeMatches, 3},
      {"CheckMatches", &CheckMatches, 21},
      {"BalanceMatches", &BalanceMatches, 9},
      {"ReferenceMatches", &ReferenceMatches, 16},
      {"AccountMatches", &AccountMatches, 2},
      {"CurrencyMatches", &CurrencyMatches, 5},
      {"InstrumentMatches", &InstrumentMatches, 7},
      {"NotHeaderMatches", &NotHeaderMatches, 4},
      {"TotalMatches", &TotalMatches, 15},
      {"SummaryMatches", &SummaryMatches, 32},
      {"ActivityMatches", &ActivityMatches, 24},
      {"ChecksSectionMatches", &ChecksSectionMatches, 9},
      {"DepositsSectionMatches", &DepositsSectionMatches, 17},
      {"WithdrawalsSectionMatches", &WithdrawalsSectionMatches, 39},
      {"NoiseMatches", &NoiseMatches, 4},
      {"ClosingMatches", &ClosingMatches, 49},
      {"HeaderWordMatches", &HeaderWordMatches, 277},
      {"SureHeaderMatches", &SureHeaderMatches, 196},
      {"SectionTitleMatches", &SectionTitleMatches, 141},
      {"ChecksDepositsSectionMatches", &ChecksDepositsSectionMatches, 26},
      {"ColumnWordMatches", &ColumnWordMatches, 172},
      {"DateAmountWordMatches", &DateAmountWordMatches, 114},
      {"DebitCreditMatches", &DebitCreditMatches, 76},
      {"MemoColumnMatches", &MemoColumnMatches, 91},
      {"AmountColumnMatches", &AmountColumnMatches, 104},
      {"ClosingTotalMatches", &ClosingTotalMatches, 64},
      {"ClosingNoiseMatches", &ClosingNoiseMatches, 68},
      {"TableEndMatches", &TableEndMatches, 205},
      {"AmountBalanceMatches", &AmountBalanceMatches, 28},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> items = Items(*c.list);
    EXPECT_EQ(items.size(), c.count);
    // Each item must hold more than blanks, which also rejects an empty "" item.
    for (const auto& item : items) EXPECT_FALSE(rtl::Trim(item).empty());
  }
}

// Joins the parts' items end to end in the order given; each part is split by Items too, so a
// malformed part fails here as well.
std::vector<std::u16string> Concatenated(std::initializer_list<const std::u16string*> lists) {
  std::vector<std::u16string> all;
  for (const std::u16string* list : lists) {
    std::vector<std::u16string> items = Items(*list);
    all.insert(all.end(), items.begin(), items.end());
  }
  return all;
}

TEST(StatementColumnMatches, JoinedListsAreTheirPartsInOrder) {
  // A one-item list in the quoted form, so the lone TRANSFERS item between the activity and checks
  // parts of the section titles compares like any other part.
  const std::u16string transfers = u"\"TRANSFERS\"";
  struct JoinCase {
    const char* name;
    const std::u16string* list;
    std::initializer_list<const std::u16string*> parts;
  };
  const JoinCase cases[] = {
      {"HeaderWordMatches",
       &HeaderWordMatches,
       {&DateMatches, &DebitMatches, &CreditMatches, &AmountMatches, &CheckMatches, &MemoMatches,
        &TypeMatches, &BalanceMatches, &ReferenceMatches, &AccountMatches, &CurrencyMatches,
        &InstrumentMatches}},
      {"SureHeaderMatches",
       &SureHeaderMatches,
       {&DateMatches, &DatePartMatches, &AmountMatches, &DebitMatches, &CreditMatches,
        &MemoSureMatches, &TypeMatches}},
      {"SectionTitleMatches",
       &SectionTitleMatches,
       {&TotalMatches, &SummaryMatches, &ActivityMatches, &transfers, &ChecksSectionMatches,
        &DepositsSectionMatches, &WithdrawalsSectionMatches, &NoiseMatches}},
      {"ChecksDepositsSectionMatches",
       &ChecksDepositsSectionMatches,
       {&ChecksSectionMatches, &DepositsSectionMatches}},
      {"ColumnWordMatches",
       &ColumnWordMatches,
       {&DateMatches, &DebitMatches, &CreditMatches, &AmountMatches, &ReferenceMatches,
        &BalanceMatches}},
      {"DateAmountWordMatches",
       &DateAmountWordMatches,
       {&DateStrictMatches, &AmountMatches, &TypeMatches, &DebitMatches, &CreditMatches}},
      {"DebitCreditMatches", &DebitCreditMatches, {&DebitMatches, &CreditMatches}},
      {"MemoColumnMatches", &MemoColumnMatches, {&MemoMatches, &CheckMatches, &TypeMatches}},
      {"AmountColumnMatches",
       &AmountColumnMatches,
       {&DebitMatches, &CreditMatches, &AmountMatches, &BalanceMatches}},
      {"ClosingTotalMatches", &ClosingTotalMatches, {&ClosingMatches, &TotalMatches}},
      {"ClosingNoiseMatches",
       &ClosingNoiseMatches,
       {&ClosingMatches, &TotalMatches, &NoiseMatches}},
      {"TableEndMatches", &TableEndMatches, {&SectionTitleMatches, &ClosingMatches, &TotalMatches}},
      {"AmountBalanceMatches", &AmountBalanceMatches, {&AmountMatches, &BalanceMatches}},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole vectors are compared, so order and repeats matter: SectionTitleMatches is 15 + 32 + 24
    // + 1 + 9 + 17 + 39 + 4 = 141 items, and TableEndMatches adds 49 and 15 to reach 205.
    EXPECT_EQ(Items(*c.list), Concatenated(c.parts));
  }
}

TEST(StatementColumnMatches, RepeatedAndSharedItemsStay) {
  // These counts fail if the date list loses its repeats, since each repeated item must appear
  // exactly that many times.
  std::vector<std::u16string> dates = Items(DateMatches);
  EXPECT_EQ(Occurrences(dates, u"DATE OF TRANSACTION"), 3);
  EXPECT_EQ(Occurrences(dates, u"OKFDATUM"), 4);
  EXPECT_EQ(Occurrences(dates, u"TRANSACTION DATE"), 2);
  EXPECT_EQ(Occurrences(dates, u"EFF DATE"), 2);

  // The description list ends with every sure description word, in their order.
  std::vector<std::u16string> memo = Items(MemoMatches);
  std::vector<std::u16string> sure = Items(MemoSureMatches);
  // With 67 memo items and 27 sure ones, the sure words begin at index 40, so memo[39] checked
  // below is the last item before them.
  ASSERT_EQ(memo.size(), 67u);
  EXPECT_EQ(std::vector<std::u16string>(memo.end() - 27, memo.end()), sure);
  EXPECT_EQ(memo.front(), u"DETAILS");
  EXPECT_EQ(memo[39], u"Opération");

  // Damaged spellings beside the right one, and words in other scripts.
  std::vector<std::u16string> debit = Items(DebitMatches);
  // Occurrences compares exactly, so each variant is counted apart from the others and exactly one
  // of each must be present.
  for (const char16_t* word : {u"DÉBITO", u"DŽBITO", u"D_BITO", u"DBITO", u"Расход", u"支払総額"})
    EXPECT_EQ(Occurrences(debit, word), 1) << rtl::ToUtf8(word);
  // Expected twice in the debit list, a repeat that removing duplicates would lose.
  EXPECT_EQ(Occurrences(debit, u"saídas"), 2);
  // The leading blank belongs to the item: Items does not trim, and the trim check only rejects
  // items made of blanks alone.
  EXPECT_EQ(Occurrences(Items(SummaryMatches), u" Movimentazione depositi vincolati"), 1);
}

TEST(StatementColumnMatches, MatcherReadsTheListsAsHeaderRecognitionExpects) {
  // text is the page text, list the keyword list; exact and start go unchanged to
  // TMatchHelper::Match, and expected is the answer it must give.
  struct MatchCase {
    const char16_t* text;
    const std::u16string* list;
    bool exact;
    bool start;
    bool expected;
  };
  const MatchCase cases[] = {
      {u"PARTICULARS", &MemoMatches, true, true, true},
      {u"PARTICULARS", &MemoSureMatches, true, true, true},
      {u"Date of transaction:", &DateMatches, true, true, true},
      {u"USD", &AmountMatches, true, true, true},
      {u"Withdrawals", &DebitMatches, false, false, true},    // contains WITHDRAWAL
      {u"DEPOSITS", &SectionTitleMatches, true, true, true},  // and a credit word too
      {u"DEPOSITS", &CreditMatches, false, false, true},
      {u"Buchungstag", &DateMatches, false, false, false},
      {u"Dt. Contábil", &DateMatches, true, true, true},
      {u"Дата", &DateMatches, true, true, true},
      {u"TRANSACTION DETAILS", &DateShortMatches, false, true, true},
      {u"Balance", &BalanceMatches, true, true, true},
      {u"Ending balance", &ClosingMatches, false, false, true},  // ALANCE
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text));
    // Each case is one call to the shared matcher; the trace prints the text in UTF-8 so a failing
    // case is named.
    EXPECT_EQ(TMatchHelper::Match(c.text, *c.list, c.exact, c.start), c.expected);
  }
}

}  // namespace
