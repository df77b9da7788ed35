/*
 * Keeps the engine's integer, pair and string lists. The number and pair lists hold an array with
 * spare room plus a separate count. Add only appends, Sort orders the first count entries, and the
 * key and next-number lookups use a binary search that is correct only after Sort and before any
 * further Add. Two membership sets split a 32-bit value into a 64K block, allocated on first use,
 * and an offset inside it. The string list keeps texts with optional object pointers and compares
 * them with CompareStrings; in sorted mode it places each addition by binary search under its
 * duplicate rule.
 */
#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"

#include <algorithm>
#include <utility>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

namespace pdfengine {

namespace {

// Initial room, in entries, of the integer, 64-bit and pair arrays; the sorted 32-bit number list
// starts at 1024 instead.
constexpr int32_t kInitialRoom = 1000;
constexpr int32_t kInitialNumberRoom = 1024;

// Each out-of-range index that raises in this file raises here, as an EListError naming the index.
[[noreturn]] void ListIndexError(int32_t Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Makes room for one more entry, doubling a full array.
template <typename T>
void Grow(std::vector<T>& values, int32_t count) {
  // Called before writing at position count. When count has reached the array size, the array
  // doubles (for example 1000 to 2000 entries) so the write stays inside; an empty array gets
  // 1000.
  if (count >= static_cast<int32_t>(values.size())) values.resize(values.empty() ? kInitialRoom : values.size() * 2);
}

// The engine's Shell sort: gaps n/2, then gap/2.2 rounded half to even, down to 1.
// Entries are (key, value) pairs when Values is given, else bare keys.
template <typename K, typename V>
void ShellSort(std::vector<K>& keys, std::vector<V>* values, int32_t n) {
  // Holds the rounding mode at nearest for the sort and restores the caller's mode on return.
  const TZEVRoundModeGuard nearest(0);
  // For n = 10 the gaps are 5, then 5/2.2 = 2.27 rounds to 2, then 0.91 rounds to 1, then 0.45
  // rounds to 0 and ends the loop. Any gap of 2 or more yields at least 1, so the last pass always
  // has gap 1: a plain insertion sort that leaves the keys fully ordered.
  int32_t gap = n / 2;
  while (gap > 0) {
    for (int32_t i = gap; i < n; ++i) {
      const K key = keys[i];
      V value{};
      if (values) value = (*values)[i];
      int32_t j = i;
      // Shifts larger keys up by one gap and carries each key's value along, so pairs stay
      // together. Shell sort is not stable, so equal keys may end in any order.
      while (j >= gap && keys[j - gap] > key) {
        keys[j] = keys[j - gap];
        if (values) (*values)[j] = (*values)[j - gap];
        j -= gap;
      }
      keys[j] = key;
      if (values) (*values)[j] = value;
    }
    gap = static_cast<int32_t>(ZEVRound(static_cast<long double>(gap) / 2.2L));
  }
}

// First position whose key is not below Key.
template <typename K>
int32_t LowerBound(const std::vector<K>& keys, int32_t count, K key) {
  // Searches the first count entries only. For keys 2, 5, 5, 9 it returns 1 for 5, 3 for 6 and 4
  // (the count) for 10.
  int32_t lo = 0;
  int32_t hi = count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (keys[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Smallest stored value above Value, on sorted entries; when none is above, the last entry is
// returned, and an empty list gives 0. With 2, 5, 5, 9: 3 gives 5, 5 skips both 5s and gives 9,
// and both 9 and 10 give 9.
template <typename K>
K NextNum(const std::vector<K>& values, int32_t count, K value) {
  if (count <= 0) return 0;
  int32_t lo = LowerBound(values, count, value);
  if (lo >= count - 1) return values[count - 1];
  if (values[lo] != value) return values[lo];
  while (lo < count - 1 && values[lo] == value) ++lo;
  return values[lo];
}

}  // namespace

// ---- TVerorEDAIntegerList ----

int32_t TVerorEDAIntegerList::Add(int32_t Value) {
  FItems.push_back(Value);
  // Index of the new entry, which is always the last one.
  return Count() - 1;
}

int32_t TVerorEDAIntegerList::Get(int32_t Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[Index];
}

void TVerorEDAIntegerList::Put(int32_t Index, int32_t Value) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FItems[Index] = Value;
}

int32_t TVerorEDAIntegerList::IndexOf(int32_t Value) const {
  const auto at = std::find(FItems.begin(), FItems.end(), Value);
  return at == FItems.end() ? -1 : static_cast<int32_t>(at - FItems.begin());
}

bool TVerorEDAIntegerList::Find(int32_t Value) const { return IndexOf(Value) >= 0; }

void TVerorEDAIntegerList::Insert(int32_t Index, int32_t Item) {
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FItems.insert(FItems.begin() + Index, Item);
}

void TVerorEDAIntegerList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

// Compared with < rather than by the difference of the values, which would overflow
// for values of opposite sign far apart.
void TVerorEDAIntegerList::SortList() { std::sort(FItems.begin(), FItems.end()); }

// Descending order, with the same comparison-based sort as SortList.
void TVerorEDAIntegerList::SortListReverse() { std::sort(FItems.begin(), FItems.end(), std::greater<>()); }

// ---- TVerorEDAIntegerList2 ----

TVerorEDAIntegerList2::TVerorEDAIntegerList2() : FValues(kInitialRoom) {}

// Values keep their order of addition in FValues, while FContains answers membership without
// searching them.
void TVerorEDAIntegerList2::Add(int32_t Value) {
  Grow(FValues, FValueCount);
  FValues[FValueCount++] = Value;
  // The bit pattern's high 16 bits pick a block and its low 16 bits a byte. 70000 is block 1, byte
  // 4464, and a negative value such as -1 lands in block 65535, growing the block table to 65536
  // pointers.
  const uint32_t bits = static_cast<uint32_t>(Value);
  const uint32_t block = bits >> 16;
  if (block >= FContains.size()) FContains.resize(block + 1);
  // Each block is allocated once, on its first value, and holds one byte for each low half.
  if (!FContains[block]) FContains[block] = std::make_unique<uint8_t[]>(65536);  // zeroed
  FContains[block][bits & 0xFFFF] = 1;
}

bool TVerorEDAIntegerList2::Contains(int32_t Value) const {
  const uint32_t bits = static_cast<uint32_t>(Value);
  const uint32_t block = bits >> 16;
  return block < FContains.size() && FContains[block] && FContains[block][bits & 0xFFFF] != 0;
}

int32_t TVerorEDAIntegerList2::GetValue(int32_t Index) const {
  // An out-of-range index gives 0, which cannot be told apart from a stored 0.
  return Index >= 0 && Index < FValueCount ? FValues[Index] : 0;
}

// ---- Sorted number lists ----

TZEVSortedNumberList::TZEVSortedNumberList() : FValues(kInitialNumberRoom) {}

// Appends without ordering, so Sort must run before GetNextNum.
void TZEVSortedNumberList::Add(int32_t Value) {
  Grow(FValues, FValueCount);
  FValues[FValueCount++] = Value;
}

void TZEVSortedNumberList::Sort() { ShellSort<int32_t, int32_t>(FValues, nullptr, FValueCount); }

int32_t TZEVSortedNumberList::GetNumAt(int32_t Index) const {
  return Index >= 0 && Index < FValueCount ? FValues[Index] : 0;
}

int32_t TZEVSortedNumberList::GetNextNum(int32_t Value) const { return NextNum(FValues, FValueCount, Value); }

TZEVSortedInt64List::TZEVSortedInt64List() : FValues(kInitialRoom) {}

void TZEVSortedInt64List::Add(int64_t Value) {
  Grow(FValues, FValueCount);
  FValues[FValueCount++] = Value;
}

void TZEVSortedInt64List::Sort() { ShellSort<int64_t, int64_t>(FValues, nullptr, FValueCount); }

int64_t TZEVSortedInt64List::GetNextNum(int64_t Value) const { return NextNum(FValues, FValueCount, Value); }

// ---- Pair lists ----

TZEVIntegerPairList::TZEVIntegerPairList() : FKeys(kInitialRoom), FValues(kInitialRoom) {}

// Appends the pair at the same position in both arrays; GetValue needs Sort first.
void TZEVIntegerPairList::Add(int32_t Key, int32_t Value) {
  Grow(FKeys, FPairCount);
  Grow(FValues, FPairCount);
  FKeys[FPairCount] = Key;
  FValues[FPairCount++] = Value;
}

// Sorts by key and moves each value with its key.
void TZEVIntegerPairList::Sort() { ShellSort(FKeys, &FValues, FPairCount); }

// Binary search over the sorted keys, giving Missing when the key is absent. With duplicate keys
// it returns the value of whichever one the sort put first.
int32_t TZEVIntegerPairList::GetValue(int32_t Key, int32_t Missing) const {
  const int32_t at = LowerBound(FKeys, FPairCount, Key);
  return at < FPairCount && FKeys[at] == Key ? FValues[at] : Missing;
}

int32_t TZEVIntegerPairList::GetKey(int32_t Index, int32_t Missing) const {
  return Index >= 0 && Index < FPairCount ? FKeys[Index] : Missing;
}

int32_t TZEVIntegerPairList::GetValueAt(int32_t Index, int32_t Missing) const {
  return Index >= 0 && Index < FPairCount ? FValues[Index] : Missing;
}

TZEVInt64PairList::TZEVInt64PairList() : FKeys(kInitialRoom), FValues(kInitialRoom) {}

void TZEVInt64PairList::Add(int64_t Key, int64_t Value) {
  Grow(FKeys, FPairCount);
  Grow(FValues, FPairCount);
  FKeys[FPairCount] = Key;
  FValues[FPairCount++] = Value;
}

void TZEVInt64PairList::Sort() { ShellSort(FKeys, &FValues, FPairCount); }

int64_t TZEVInt64PairList::GetValue(int64_t Key) const {
  const int32_t at = LowerBound(FKeys, FPairCount, Key);
  return at < FPairCount && FKeys[at] == Key ? FValues[at] : 0;
}

TZEVWordPairList::TZEVWordPairList() : FKeys(kInitialRoom), FValues(kInitialRoom) {}

void TZEVWordPairList::Add(uint16_t Key, uint16_t Value) {
  Grow(FKeys, FPairCount);
  Grow(FValues, FPairCount);
  FKeys[FPairCount] = Key;
  FValues[FPairCount++] = Value;
}

void TZEVWordPairList::Sort() { ShellSort(FKeys, &FValues, FPairCount); }

// Unlike the other pair lists, this records in FFound whether the key was present, so a stored 0
// can be told from a missing key; that is why the method is not const.
uint16_t TZEVWordPairList::GetValue(uint16_t Key) {
  const int32_t at = LowerBound(FKeys, FPairCount, Key);
  FFound = at < FPairCount && FKeys[at] == Key;
  return FFound ? FValues[at] : 0;
}

// ---- TZEVSortedUniqueIntegerList ----

bool TZEVSortedUniqueIntegerList::AddUnique(int32_t New) {
  // Uses the same block scheme as TVerorEDAIntegerList2, with one flag per value. It returns true
  // only when New was absent before, so a second AddUnique of the same value returns false and
  // changes nothing.
  const uint32_t bits = static_cast<uint32_t>(New);
  const uint32_t block = bits >> 16;
  if (block >= FList.size()) FList.resize(block + 1);
  if (!FList[block]) FList[block] = std::make_unique<bool[]>(65536);  // all false: absent
  bool& present = FList[block][bits & 0xFFFF];
  if (present) return false;
  present = true;
  return true;
}

bool TZEVSortedUniqueIntegerList::Contains(int32_t Number) const {
  const uint32_t bits = static_cast<uint32_t>(Number);
  const uint32_t block = bits >> 16;
  return block < FList.size() && FList[block] && FList[block][bits & 0xFFFF];
}

// ---- TVerorEDAStringList ----

int TVerorEDAStringList::CompareStrings(const std::u16string& S1, const std::u16string& S2) const {
  // Compares without regard to case by upper-casing each code unit. The first differing unit
  // decides, and otherwise the shorter text sorts first: "abc" against "ABD" gives -1, "ab"
  // against "AB" gives 0, and "ab" against "abc" gives -1.
  const size_t n = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t a = ZEVWideUpperChar(S1[i]);
    const char16_t b = ZEVWideUpperChar(S2[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return S1.size() < S2.size() ? -1 : S1.size() > S2.size() ? 1 : 0;
}

int TVerorEDACaseSensitiveStringList::CompareStrings(const std::u16string& S1, const std::u16string& S2) const {
  // Exact code-unit order; only the sign of the result carries meaning.
  return S1.compare(S2);
}

void TVerorEDAStringList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
}

bool TVerorEDAStringList::FindWide(const std::u16string& S, int32_t& Index) const {
  // Binary search that assumes the items are ordered by CompareStrings. When nothing matches,
  // Index is the position where S would be inserted to keep that order.
  int32_t lo = 0;
  int32_t hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(FItems[mid].S, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without dupAccept, setting lo = mid while hi = mid - 1 ends the loop at once, so Index
        // is the matching entry. With dupAccept the search goes on to the left, and Index ends at
        // the first of the equal entries.
        if (FDuplicates != TZEVDuplicates::dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

int32_t TVerorEDAStringList::InsertItem(int32_t Index, std::u16string S, void* O) {
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FItems.insert(FItems.begin() + Index, TItem{std::move(S), O});
  return Index;
}

int32_t TVerorEDAStringList::AddItem(std::u16string S, void* O) {
  // Unsorted lists append; sorted ones insert at the position FindWide reports, which keeps the
  // order.
  if (!FSorted) return InsertItem(Count(), std::move(S), O);
  int32_t at;
  if (FindWide(S, at)) {
    // dupIgnore returns the existing entry's index and adds nothing, and dupError raises.
    // dupAccept falls through and inserts before the first equal entry.
    if (FDuplicates == TZEVDuplicates::dupIgnore) return at;
    if (FDuplicates == TZEVDuplicates::dupError) throw EListError("String list does not allow duplicates");
  }
  return InsertItem(at, std::move(S), O);
}

int32_t TVerorEDAStringList::Add(const std::string& S) { return AddItem(ZEVAnsiToNative(S), nullptr); }

int32_t TVerorEDAStringList::AddObject(const std::string& S, void* O) { return AddItem(ZEVAnsiToNative(S), O); }

void TVerorEDAStringList::Insert(int32_t Index, const std::string& S) {
  // Inserting at a chosen position would break a sorted list's order, so it is refused.
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  InsertItem(Index, ZEVCodePageToWide(S), nullptr);
}

void TVerorEDAStringList::InsertObject(int32_t Index, const std::string& S, void* O) {
  if (FSorted) throw EListError("Operation not allowed on sorted list");
  InsertItem(Index, ZEVAnsiToNative(S), O);
}

void TVerorEDAStringList::Delete(int32_t Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

int32_t TVerorEDAStringList::IndexOf(const std::string& S) const {
  const std::u16string wide = ZEVAnsiToNative(S);
  // Sorted lists search by halves and unsorted ones go through every entry. Both match with
  // CompareStrings, so the base list finds "Abc" for "abc".
  if (FSorted) {
    int32_t at;
    return FindWide(wide, at) ? at : -1;
  }
  for (int32_t i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[i].S, wide) == 0) return i;
  return -1;
}

bool TVerorEDAStringList::Find(const std::string& S, int32_t& Index) const {
  return FindWide(ZEVAnsiToNative(S), Index);
}

int32_t TVerorEDAStringList::IndexOfName(const std::string& Name) const {
  const std::u16string wide = ZEVCodePageToWide(Name);
  for (int32_t i = 0; i < Count(); ++i) {
    // Only entries holding "=" count, and only the text before the first "=" is compared with
    // Name.
    const size_t eq = FItems[i].S.find(u'=');
    if (eq != std::u16string::npos && CompareStrings(FItems[i].S.substr(0, eq), wide) == 0) return i;
  }
  return -1;
}

std::string TVerorEDAStringList::QGet(int32_t Index) const {
  CheckIndex(Index);
  const std::u16string& s = FItems[Index].S;
  std::string result(s.size(), '\0');
  // Keeps the low byte of each code unit: units up to U+00FF come back as their byte, while a
  // higher unit such as U+0141 comes back as 0x41.
  for (size_t i = 0; i < s.size(); ++i) result[i] = static_cast<char>(s[i] & 0xFF);
  return result;
}

void TVerorEDAStringList::QPut(int32_t Index, const std::string& S) {
  CheckIndex(Index);
  FItems[Index].S = ZEVAnsiToNative(S);
}

std::string TVerorEDAStringList::QGetValue(const std::string& Name) const {
  const int32_t at = IndexOfName(Name);
  if (at < 0) return {};
  // Skips the name and the "=" after it; an absent name gives an empty string.
  return QGet(at).substr(Name.size() + 1);
}

void TVerorEDAStringList::QSetValue(const std::string& Name, const std::string& Value) {
  int32_t at = IndexOfName(Name);
  // An empty value removes the entry rather than storing "Name=".
  if (Value.empty()) {
    if (at >= 0) Delete(at);
    return;
  }
  // A new name gets an entry appended through Add, which then has its text set.
  if (at < 0) at = Add("");
  QPut(at, Name + "=" + Value);
}

void TVerorEDAStringList::QSetTextStr(const std::string& S) {
  FItems.clear();
  const std::u16string text = ZEVCodePageToWide(S);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    AddItem(text.substr(start, end - start), nullptr);
    if (end < text.size() && text[end] == u'\r') {
      ++end;
      if (end < text.size() && text[end] == u'\n') ++end;
    } else if (end < text.size()) {
      ++end;  // the LF
    }
    start = end;
  }
}

std::string TVerorEDAStringList::QGetTextStr() const {
  std::u16string text;
  for (const TItem& item : FItems) {
    text += item.S;
    // Every entry, the last included, ends with LF, so text read as "a\r\nb" comes back as
    // "a\nb\n".
    text += u'\n';
  }
  return ZEVWideToCodePage(text);
}

void* TVerorEDAStringList::GetObject(int32_t Index) const {
  CheckIndex(Index);
  return FItems[Index].O;
}

void TVerorEDAStringList::PutObject(int32_t Index, void* O) {
  CheckIndex(Index);
  FItems[Index].O = O;
}

void TVerorEDAStringList::SetSorted(bool Value) {
  // Switching sorted mode on orders the items at once; switching it off keeps the current order.
  if (Value && !FSorted) {
    FSorted = true;
    Sort();
  }
  FSorted = Value;
}

void TVerorEDAStringList::Sort() {
  // Orders by the list's CompareStrings; std::sort does not keep the order of equal entries.
  std::sort(FItems.begin(), FItems.end(),
            [this](const TItem& a, const TItem& b) { return CompareStrings(a.S, b.S) < 0; });
}

}  // namespace pdfengine
