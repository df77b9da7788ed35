/*
 * Exercises the engine's list types. The sorted numeric and pair lists follow the pattern Add,
 * then Sort, then lookup: a lookup of an absent key or an out-of-range index gives 0 or the
 * default passed in, and the storage may be longer than the count. Further tests cover the integer
 * lists' range errors and sorting, and the string lists' byte preservation, case rules, text
 * splitting, name=value entries and sorted insertion.
 */
#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <random>

#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

namespace pdfengine {
namespace {

// GetNextNum gives the smallest stored value above its argument, or the largest value when none is
// above it. The list {10, 20, 20, 30} keeps its duplicate. For example, 15 gives 20, while 30 and
// 35 both give 30.
TEST(TZEVSortedInt64List, NextNumAfterAnOffset) {
  TZEVSortedInt64List list;
  for (int64_t v : {30, 20, 10, 20}) list.Add(v);
  list.Sort();
  const std::pair<int64_t, int64_t> cases[] = {{20, 30}, {15, 20}, {30, 30}, {35, 30}, {5, 10}, {10, 20}};
  for (const auto& [value, next] : cases) EXPECT_EQ(list.GetNextNum(value), next) << value;

  TZEVSortedInt64List single;
  single.Add(10);
  single.Sort();
  EXPECT_EQ(single.GetNextNum(10), 10);
  TZEVSortedInt64List empty;
  empty.Sort();
  // An empty list gives 0.
  EXPECT_EQ(empty.GetNextNum(10), 0);
}

TEST(TZEVSortedInt64List, SortsPastItsInitialRoomAndKeepsTheRoundingMode) {
  std::mt19937_64 random(3);
  std::vector<int64_t> values(5000);
  TZEVSortedInt64List list;
  for (auto& v : values) {
    v = static_cast<int64_t>(random());
    list.Add(v);
  }
  // Sort runs under upward rounding and must leave that mode as it found it. The mode is reset to
  // nearest afterwards, so later tests are not affected.
  std::fesetround(FE_UPWARD);
  list.Sort();
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  std::fesetround(FE_TONEAREST);
  std::sort(values.begin(), values.end());
  ASSERT_EQ(list.FValueCount, 5000);
  // Only the first FValueCount slots are compared, because FValues may hold spare room past the
  // count.
  EXPECT_TRUE(std::equal(values.begin(), values.end(), list.FValues.begin()));
  EXPECT_GE(list.FValues.size(), 5000u);
}

TEST(TZEVSortedNumberList, SortedAccess) {
  TZEVSortedNumberList list;
  for (int32_t v : {5, -3, 9, 0}) list.Add(v);
  list.Sort();
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetNumAt(0), -3);
  EXPECT_EQ(list.GetNumAt(3), 9);
  // Indexes outside 0..3 give 0.
  EXPECT_EQ(list.GetNumAt(4), 0);
  EXPECT_EQ(list.GetNumAt(-1), 0);
  EXPECT_EQ(list.GetNextNum(0), 5);
  // Four values still occupy 1024 slots of initial room.
  EXPECT_EQ(list.FValues.size(), 1024u);
}

TEST(TZEVIntegerPairList, SortedLookupByKey) {
  TZEVIntegerPairList list;
  list.Add(5, 50);
  list.Add(1, 10);
  list.Add(3, 30);
  list.Sort();
  // GetValue looks up by key, and GetKey and GetValueAt look up by sorted index. Each returns the
  // default passed in when nothing is found.
  EXPECT_EQ(list.GetValue(3, -1), 30);
  EXPECT_EQ(list.GetValue(4, -1), -1);
  EXPECT_EQ(list.GetKey(0, -1), 1);
  EXPECT_EQ(list.GetValueAt(2, -1), 50);
  EXPECT_EQ(list.GetKey(3, -1), -1);
  EXPECT_EQ(list.GetValueAt(-1, -9), -9);
}

// Equal keys end where the Shell sort with gaps n/2, gap/2.2 puts them: here the
// second zero key overtakes the first, which a stable sort would not do.
TEST(TZEVIntegerPairList, EqualKeysFollowTheExactShellSort) {
  TZEVIntegerPairList list;
  const int32_t keys[] = {1, 1, 1, 0, 0};
  for (int32_t i = 0; i < 5; ++i) list.Add(keys[i], 10 + i);
  // Traced with the gap-2 pass: 0 (value 13) moves back one step to index 1, then 0 (value 14)
  // passes both 1 (value 12) and 1 (value 10) to reach index 0. This gives 14, 13, 10, 11, 12, and
  // the gap-1 pass then finds nothing out of order.
  list.Sort();
  const int32_t expected[] = {14, 13, 10, 11, 12};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(list.GetValueAt(i, -1), expected[i]) << i;
  // Key 0 is found as value 14, the pair now at index 0.
  EXPECT_EQ(list.GetValue(0, -1), 14);
}

TEST(TZEVIntegerPairList, SignedKeysAndManyPairs) {
  TZEVIntegerPairList list;
  std::mt19937 random(5);
  for (int i = 0; i < 3000; ++i) list.Add(static_cast<int32_t>(random()), i);
  list.Add(INT32_MIN, -1);
  list.Add(INT32_MAX, -2);
  list.Sort();
  // FKeys may be longer than FPairCount, so only the filled part is checked.
  EXPECT_TRUE(std::is_sorted(list.FKeys.begin(), list.FKeys.begin() + list.FPairCount));
  EXPECT_EQ(list.GetValue(INT32_MIN, 0), -1);
  EXPECT_EQ(list.GetValue(INT32_MAX, 0), -2);
}

TEST(TZEVInt64PairList, AbsentKeyGivesZero) {
  TZEVInt64PairList list;
  list.Add(1LL << 40, 7);
  list.Add(-5, 9);
  list.Sort();
  EXPECT_EQ(list.GetValue(1LL << 40), 7);
  EXPECT_EQ(list.GetValue(-5), 9);
  // An absent key gives 0, which cannot be told apart from a stored 0.
  EXPECT_EQ(list.GetValue(0), 0);
}

TEST(TZEVWordPairList, FoundTellsZeroValuesFromAbsentKeys) {
  TZEVWordPairList list;
  list.Add(0xFFFF, 1);
  list.Add(0x8000, 0);
  list.Add(2, 3);
  list.Sort();
  EXPECT_EQ(list.FKeys[0], 2);  // unsigned order
  EXPECT_EQ(list.FKeys[2], 0xFFFF);
  EXPECT_EQ(list.GetValue(7), 0);
  // FFound is set by each GetValue, so a stored 0 can be told from a missing key.
  EXPECT_FALSE(list.FFound);
  EXPECT_EQ(list.GetValue(0x8000), 0);
  EXPECT_TRUE(list.FFound);
  EXPECT_EQ(list.GetValue(0xFFFF), 1);
}

TEST(Sorts, EmptyAndSingleListsAreUnchanged) {
  TZEVWordPairList empty;
  empty.Sort();
  EXPECT_EQ(empty.FPairCount, 0);
  TZEVIntegerPairList one;
  one.Add(4, 2);
  one.Sort();
  EXPECT_EQ(one.GetKey(0, -1), 4);
  EXPECT_EQ(one.GetValueAt(0, -1), 2);
}

TEST(TZEVSortedUniqueIntegerList, AddUniqueContainsClear) {
  TZEVSortedUniqueIntegerList list;
  EXPECT_TRUE(list.AddUnique(7));
  // A duplicate is not added and returns false. After Clear, the same value can be added again.
  EXPECT_FALSE(list.AddUnique(7));
  EXPECT_TRUE(list.Contains(7));
  EXPECT_FALSE(list.Contains(8));
  EXPECT_TRUE(list.AddUnique(-1));
  EXPECT_TRUE(list.Contains(-1));
  EXPECT_FALSE(list.Contains(INT32_MAX));
  list.Clear();
  EXPECT_FALSE(list.Contains(7));
  EXPECT_TRUE(list.AddUnique(7));
}

TEST(TVerorEDAIntegerList2, KeepsRepeatsAndFlagsMembership) {
  TVerorEDAIntegerList2 list;
  list.Add(5);
  list.Add(5);
  EXPECT_EQ(list.FValueCount, 2);
  EXPECT_EQ(list.GetValue(1), 5);
  // Index 2 is past the two stored values, so 0 is returned.
  EXPECT_EQ(list.GetValue(2), 0);
  EXPECT_TRUE(list.Contains(5));
  EXPECT_FALSE(list.Contains(70000));
  EXPECT_FALSE(list.Contains(6));
  // A huge object number from a file costs one block, not every block below it.
  list.Add(INT32_MAX);
  EXPECT_TRUE(list.Contains(INT32_MAX));
  EXPECT_FALSE(list.Contains(INT32_MAX - 1));
  EXPECT_FALSE(list.Contains(70000));
  for (int i = 0; i < 2500; ++i) list.Add(i);
  // Two fives, INT32_MAX and 2500 more values make 2503 entries, so index 2502 is the last one
  // added.
  EXPECT_EQ(list.GetValue(2502), 2499);
}

TEST(TVerorEDAIntegerList, IndexErrorsAndSorting) {
  TVerorEDAIntegerList list;
  for (int32_t v : {3, 1, 2, 1}) list.Add(v);
  // IndexOf returns the first of the two 1s.
  EXPECT_EQ(list.IndexOf(1), 1);
  EXPECT_EQ(list.IndexOf(9), -1);
  EXPECT_TRUE(list.Find(2));
  EXPECT_THROW(list.Get(4), EListError);
  EXPECT_THROW(list.Put(-1, 0), EListError);
  // Insert accepts an index up to Count, where it appends, so 4 is valid and 6 throws.
  EXPECT_THROW(list.Insert(6, 0), EListError);
  list.Insert(4, 9);
  list.Insert(0, INT32_MIN);
  list.SortList();
  EXPECT_EQ(list.Get(0), INT32_MIN);
  // After two inserts there are six values, sorted from INT32_MIN to 9.
  EXPECT_EQ(list.Get(5), 9);
  list.Add(INT32_MAX);
  list.SortListReverse();
  EXPECT_EQ(list.Get(0), INT32_MAX);
  EXPECT_EQ(list.Get(6), INT32_MIN);
}

TEST(TVerorEDAStringList, BytesComeBackUnchanged) {
  TVerorEDAStringList list;
  std::string all;
  // Every byte value is used, so any conversion would show in the round trip.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  list.Add("\xe9");
  list.Add(all);
  EXPECT_EQ(list.QGet(0), "\xe9");
  EXPECT_EQ(list.QGet(1), all);
  list.QPut(0, "\x80\xff");
  EXPECT_EQ(list.QGet(0), "\x80\xff");
  EXPECT_EQ(list.IndexOf(all), 1);
  EXPECT_THROW(list.QGet(2), EListError);
  EXPECT_THROW(list.QPut(-1, ""), EListError);
}

TEST(TVerorEDAStringList, CaseInsensitiveUnlessCaseSensitiveList) {
  TVerorEDAStringList plain;
  TVerorEDACaseSensitiveStringList exact;
  EXPECT_FALSE(plain.FCaseSensitive);
  EXPECT_TRUE(exact.FCaseSensitive);
  plain.Add("name");
  exact.Add("name");
  // The plain list matches case-insensitively, and the case-sensitive one matches only the exact
  // spelling.
  EXPECT_EQ(plain.IndexOf("Name"), 0);
  EXPECT_EQ(exact.IndexOf("Name"), -1);
  EXPECT_EQ(exact.IndexOf("name"), 0);
}

TEST(TVerorEDAStringList, LinesAndNameValuePairs) {
  TVerorEDAStringList list;
  list.Add("a");
  list.Add("b");
  // Every line, the last one included, ends with "\n".
  EXPECT_EQ(list.QGetTextStr(), "a\nb\n");
  // CR LF, a lone CR and a lone LF each end a line, so this gives x, y, z, an empty line and w. A
  // final line with no terminator is kept, but a trailing terminator adds no empty line.
  list.QSetTextStr("x\r\ny\rz\n\nw");
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.QGet(2), "z");
  EXPECT_EQ(list.QGet(3), "");
  EXPECT_EQ(list.QGet(4), "w");
  list.QSetTextStr("only\n");
  EXPECT_EQ(list.Count(), 1);
  list.QSetTextStr("");
  EXPECT_EQ(list.Count(), 0);

  list.Add("Key=val=ue");
  // The key matches case-insensitively, and the value is everything after the first '='.
  EXPECT_EQ(list.QGetValue("key"), "val=ue");
  EXPECT_EQ(list.QGetValue("missing"), "");
  list.QSetValue("other", "1");
  EXPECT_EQ(list.QGet(1), "other=1");
  list.QSetValue("KEY", "2");
  // Setting an existing key rewrites the whole entry with the spelling just given. An unknown key
  // is appended, and an empty value deletes the entry.
  EXPECT_EQ(list.QGet(0), "KEY=2");
  list.QSetValue("key", "");
  EXPECT_EQ(list.Count(), 1);
}

TEST(TVerorEDAStringList, InsertGoesThroughTheCodePage) {
  TVerorEDAStringList list;
  list.Insert(0, "\x80");  // the euro sign's code unit keeps only its low byte
  EXPECT_EQ(list.QGet(0), "\xac");
  list.InsertObject(0, "\x80", &list);
  // InsertObject keeps the bytes unchanged, unlike Insert. An entry added without an object
  // returns nullptr.
  EXPECT_EQ(list.QGet(0), "\x80");
  EXPECT_EQ(list.GetObject(0), &list);
  EXPECT_EQ(list.GetObject(1), nullptr);
  EXPECT_THROW(list.Insert(5, "x"), EListError);
}

TEST(TVerorEDAStringList, SortedListsSearchByHalvingAndIgnoreDuplicates) {
  TVerorEDAStringList list;
  list.Add("pear");
  list.Add("Apple");
  list.Add("fig");
  // Sorting ignores case, which puts "Apple" first.
  list.SetSorted(true);
  EXPECT_EQ(list.QGet(0), "Apple");
  EXPECT_EQ(list.QGet(2), "pear");
  // A duplicate that differs only in case is not added, and Add returns the index of the existing
  // entry. A new string goes to its sorted place, so "banana" lands at 1 and "pear" moves to 3.
  EXPECT_EQ(list.Add("APPLE"), 0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Add("banana"), 1);
  EXPECT_EQ(list.IndexOf("PEAR"), 3);
  EXPECT_EQ(list.IndexOf("kiwi"), -1);
  // Inserting at a chosen index into a sorted list throws, and so does adding a duplicate under
  // dupError.
  EXPECT_THROW(list.Insert(0, "x"), EListError);
  list.SetDuplicates(TZEVDuplicates::dupError);
  EXPECT_THROW(list.Add("fig"), EListError);
  list.Delete(0);
  EXPECT_EQ(list.QGet(0), "banana");
}

}  // namespace
}  // namespace pdfengine
