/*
 * Checks TStringList. The tests cover comma and delimited text, name=value lines, lookups that
 * ignore case, sorted lists and their duplicate modes, ownership of attached objects, splitting of
 * text into lines, and exceptions on bad indexes. A lookup test also counts heap allocations.
 * Counting works only in AddressSanitizer builds, through its malloc hook. Elsewhere
 * AllocationsDuring returns -1 and that test skips its allocation check.
 */
#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "rtl/Strings.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC sets __SANITIZE_ADDRESS__, and Clang answers through __has_feature.
#define STAVRENE_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STAVRENE_COUNTS_ALLOCATIONS 1
#endif
#endif

#ifdef STAVRENE_COUNTS_ALLOCATIONS
// The sanitizer's allocator reports every allocation to hooks installed here.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

using namespace rtl;

namespace {

#ifdef STAVRENE_COUNTS_ALLOCATIONS
// The hook sees every allocation in the process, so this flag limits counting to the span of f.
// Both values are atomic because allocations may come from any thread.
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocations{0};
void OnMalloc(const volatile void*, size_t) {
  if (countingAllocations) ++allocations;
}
// Frees are not counted, but the install call takes both hooks.
void OnFree(const volatile void*) {}
#endif

// How many heap allocations `f` makes; -1 when this build cannot count them.
template <class F>
long AllocationsDuring(F&& f) {
#ifdef STAVRENE_COUNTS_ALLOCATIONS
  // Static, so the hooks are installed once per process. The code treats a nonzero result as
  // installed.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  if (!installed) return -1;
  allocations = 0;
  countingAllocations = true;
  f();
  countingAllocations = false;
  return allocations;
#else
  f();
  return -1;
#endif
}

// Copies the items into a vector so gtest can compare and print the whole list at once.
std::vector<std::u16string> Items(const TStringList& l) {
  std::vector<std::u16string> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

TEST(StringList, CommaTextReadsQuotedAndBareItems) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> items;
  };
  // Blanks separate items outside quotes. A quoted part followed by more text splits into two
  // items ("ab" then cd). A doubled quote inside quotes is one quote. A trailing comma adds an
  // empty item. Empty text gives no items, while "\"\"" gives one empty item.
  const std::vector<Case> cases = {
      {u"", {}},
      {u"\"A\",\"B\"", {u"A", u"B"}},
      {u"A,,B", {u"A", u"", u"B"}},
      {u"A,", {u"A", u""}},
      {u"\"a\"\"b\",c", {u"a\"b", u"c"}},
      {u"a b", {u"a", u"b"}},  // blanks separate outside quotes
      {u"\"a b\",c", {u"a b", u"c"}},
      {u"  a , b ", {u"a", u"b"}},
      {u"\"unterminated", {u"unterminated"}},
      {u"\"ab\"cd,e", {u"ab", u"cd", u"e"}},
      {u"\"x,y\"", {u"x,y"}},
      {u"\"\"", {u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TStringList l;
    l.SetCommaText(c.text);
    EXPECT_EQ(Items(l), c.items);
  }
}

TEST(StringList, CommaTextWritesWhatItReadsBack) {
  TStringList l{u"a b", u"", u"x,y", u"q\"r", u"plain"};
  // Items with a blank, comma or quote are quoted and their quotes doubled, and an empty item
  // among others is written as nothing. A single empty item needs "\"\"", or reading it back would
  // give no items.
  EXPECT_EQ(l.CommaText(), u"\"a b\",,\"x,y\",\"q\"\"r\",plain");
  TStringList back;
  back.SetCommaText(l.CommaText());
  EXPECT_EQ(Items(back), Items(l));
  TStringList one{u""};
  EXPECT_EQ(one.CommaText(), u"\"\"");

  // With StrictDelimiter only ';' splits, so the blank in "a b" stays.
  TStringList strict;
  strict.Delimiter = u';';
  strict.StrictDelimiter = true;
  strict.SetDelimitedText(u"a b;c");
  EXPECT_EQ(Items(strict), (std::vector<std::u16string>{u"a b", u"c"}));
}

TEST(StringList, NameValuePairs) {
  // Names is empty for a line without '=', and ValueFromIndex splits at the first '='. SetValues
  // rewrites a matching line with the name as passed ("key=other") and appends an unknown name. An
  // empty value removes the line, taking the count from 5 back to 4.
  TStringList l{u"Key=Value", u"empty=", u"novalue", u"a=b=c"};
  EXPECT_EQ(l.Names(0), u"Key");
  EXPECT_EQ(l.Names(2), u"");
  EXPECT_EQ(l.ValueFromIndex(3), u"b=c");
  EXPECT_EQ(l.Values(u"KEY"), u"Value");  // names ignore case
  EXPECT_EQ(l.Values(u"missing"), u"");
  l.SetValues(u"key", u"other");
  EXPECT_EQ(l[0], u"key=other");
  l.SetValues(u"new", u"1");
  EXPECT_EQ(l[4], u"new=1");
  l.SetValues(u"new", u"");
  EXPECT_EQ(l.Count(), 4);
}

TEST(StringList, FindIgnoresCaseUnlessAskedNotTo) {
  // The case-blind match reaches beyond ASCII: é matches É.
  TStringList l{u"Alpha", u"b\u00E9ta"};
  EXPECT_EQ(l.IndexOf(u"ALPHA"), 0);
  EXPECT_EQ(l.IndexOf(u"B\u00C9TA"), 1);
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf(u"ALPHA"), -1);
  EXPECT_EQ(l.IndexOf(u"Alpha"), 0);
}

// Look-ups run once per statement line against keyword lists: comparing without regard
// to case must not copy the texts it compares.
TEST(StringList, LookUpsIgnoringCaseCopyNothing) {
  TStringList list, sorted;
  sorted.SetSorted(true);
  for (int i = 0; i < 2000; ++i) {
    const std::u16string item = u"Keyword number " + FromAscii(std::to_string(i)) + u" \u00E9t\u00E9 long";
    list.Add(item);
    sorted.Add(item);
  }
  const std::u16string absent = u"KEYWORD NUMBER 99999 \u00C9T\u00C9 LONG";
  const std::u16string present = u"KEYWORD NUMBER 1999 \u00C9T\u00C9 LONG";
  // This also runs the search once before counting starts, so one-time loading is not counted.
  ASSERT_EQ(list.IndexOf(present), 1999);  // the case tables load on first use
  int at = -1, found = -1, index = 0;
  bool inSorted = false;
  const long n = AllocationsDuring([&] {
    at = list.IndexOf(absent);
    found = list.IndexOf(present);
    inSorted = sorted.Find(present, index);
  });
  EXPECT_EQ(at, -1);
  EXPECT_EQ(found, 1999);
  EXPECT_TRUE(inSorted);
  // The lookup results above are checked in every build before the skip.
  if (n < 0) GTEST_SKIP() << "allocations are counted in the sanitizer build only";
  EXPECT_EQ(n, 0);
}

TEST(StringList, SortedListKeepsOrderAndHandlesDuplicates) {
  TStringList l;
  l.SetSorted(true);
  // By default the sorted list drops "apple" because "Apple" is already there.
  for (auto s : {u"pear", u"Apple", u"fig", u"apple"}) l.Add(s);
  EXPECT_EQ(Items(l), (std::vector<std::u16string>{u"Apple", u"fig", u"pear"}));
  int index = -1;
  EXPECT_TRUE(l.Find(u"FIG", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(l.Find(u"banana", index));
  // A failed Find sets index to the place where the text would go: banana sorts between Apple at 0
  // and fig at 1.
  EXPECT_EQ(index, 1);
  // A sorted list refuses Insert at a chosen position.
  EXPECT_THROW(l.Insert(0, u"x"), EStringListError);
  l.Duplicates = TDuplicates::dupError;
  EXPECT_THROW(l.Add(u"PEAR"), EStringListError);
  l.Duplicates = TDuplicates::dupAccept;
  l.Add(u"PEAR");
  EXPECT_EQ(l.Count(), 4);
}

// Counts live instances through the shared counter, so the test sees exactly when each one is
// destroyed.
struct Tracked : TObject {
  explicit Tracked(int& alive) : alive_(alive) { ++alive_; }
  ~Tracked() override { --alive_; }
  int& alive_;
};

TEST(StringList, OwnedObjectsAreFreedReferencedOnesAreNot) {
  int alive = 0;
  Tracked outside(alive);
  {
    TStringList l;
    // Objects passed as unique_ptr belong to the list. A raw pointer is only referred to.
    l.AddObject(u"owned1", std::make_unique<Tracked>(alive));
    l.AddObject(u"owned2", std::make_unique<Tracked>(alive));
    l.AddObject(u"ref", &outside);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(l.Objects(2), &outside);
    EXPECT_EQ(l.IndexOfObject(&outside), 2);
    l.Delete(0);
    EXPECT_EQ(alive, 2);
    // A copy refers to the same objects, so only the list that owns them frees them. When the
    // scope ends, l frees owned2.
    TStringList copy = l;  // refers, never frees
    EXPECT_EQ(copy.Objects(0), l.Objects(0));
  }
  EXPECT_EQ(alive, 1);  // only the one outside the list is left
}

TEST(StringList, LinesAndBadIndexes) {
  TStringList l;
  // \r\n, \r and \n each end a line. Text() writes \n after every line, the last one included.
  l.SetText(u"one\r\ntwo\rthree\n\nfive");
  EXPECT_EQ(Items(l), (std::vector<std::u16string>{u"one", u"two", u"three", u"", u"five"}));
  EXPECT_EQ(l.Text(), u"one\ntwo\nthree\n\nfive\n");
  // Indexes run 0 to 4 here, so 5, -1 and 99 all throw.
  EXPECT_THROW(l.Strings(5), EStringListError);
  EXPECT_THROW(l.Delete(-1), EStringListError);
  EXPECT_THROW(l.Objects(99), EStringListError);
}

}  // namespace
