/*
 * Stores strings in a deque of items, each with an object pointer and, for objects handed over by
 * unique_ptr, their owner. With sorted_ set, insertions go through InsertItem and Find, a binary
 * search over Compare, so the order holds and Duplicates rules equal strings; Insert refuses
 * sorted lists. Compare follows caseSensitive_, so changing it re-sorts a sorted list. Name=value
 * access splits each string at its first NameValueSeparator, and Delimited, SplitDelimited and
 * SetText build and parse whole texts.
 */
#include "rtl/StringList.h"

#include <algorithm>

#include "rtl/Strings.h"

namespace rtl {

TStringList::TStringList(std::initializer_list<std::u16string_view> items) {
  for (auto s : items) Add(std::u16string(s));
}

TStringList::TStringList(const TStringList& other) { *this = other; }

// The copy points at the same objects but owns none of them, so they live only as long as the
// source keeps them; the order is copied without re-sorting.
TStringList& TStringList::operator=(const TStringList& other) {
  if (this == &other) return *this;
  items_.clear();
  for (const auto& it : other.items_) items_.push_back(Item{it.str, it.obj, nullptr});
  Delimiter = other.Delimiter;
  QuoteChar = other.QuoteChar;
  NameValueSeparator = other.NameValueSeparator;
  StrictDelimiter = other.StrictDelimiter;
  Duplicates = other.Duplicates;
  caseSensitive_ = other.caseSensitive_;
  sorted_ = other.sorted_;
  return *this;
}

// Every indexed accessor calls this first.
void TStringList::Check(int i) const {
  if (i < 0 || i >= Count()) throw EStringListError("List index out of bounds");
}

int TStringList::Compare(std::u16string_view a, std::u16string_view b) const {
  return caseSensitive_ ? a.compare(b) : CompareText(a, b);
}

const std::u16string& TStringList::Strings(int i) const {
  Check(i);
  return items_[static_cast<size_t>(i)].str;
}

void TStringList::SetStrings(int i, std::u16string s) {
  Check(i);
  items_[static_cast<size_t>(i)].str = std::move(s);
}

TObject* TStringList::Objects(int i) const {
  Check(i);
  return items_[static_cast<size_t>(i)].obj;
}

// Setting a different object deletes an owned one; passing the owned pointer itself keeps
// ownership.
void TStringList::SetObjects(int i, TObject* ref) {
  Check(i);
  Item& it = items_[static_cast<size_t>(i)];
  if (it.owned.get() != ref) it.owned.reset();
  it.obj = ref;
}

// For an equal string on a sorted list, dupIgnore returns the existing index and drops the new
// item with any object it owns, dupError throws, and dupAccept inserts it.
int TStringList::InsertItem(Item item) {
  if (!sorted_) {
    items_.push_back(std::move(item));
    return Count() - 1;
  }
  int index = 0;
  if (Find(item.str, index)) {
    if (Duplicates == TDuplicates::dupIgnore) return index;
    if (Duplicates == TDuplicates::dupError)
      throw EStringListError("String list does not allow duplicates");
  }
  items_.insert(items_.begin() + index, std::move(item));
  return index;
}

int TStringList::Add(std::u16string s) { return InsertItem(Item{std::move(s), nullptr, nullptr}); }

int TStringList::AddObject(std::u16string s, TObject* ref) {
  return InsertItem(Item{std::move(s), ref, nullptr});
}

// raw is read before the move, so obj and owned point at one object.
int TStringList::AddObject(std::u16string s, std::unique_ptr<TObject> owned) {
  TObject* raw = owned.get();
  return InsertItem(Item{std::move(s), raw, std::move(owned)});
}

// i may equal Count(), which appends.
void TStringList::Insert(int i, std::u16string s) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (i < 0 || i > Count()) throw EStringListError("List index out of bounds");
  items_.insert(items_.begin() + i, Item{std::move(s), nullptr, nullptr});
}

void TStringList::Delete(int i) {
  Check(i);
  // Take the item out before its object is freed, so the object's destructor never
  // sees a list that still holds it.
  Item gone = std::move(items_[static_cast<size_t>(i)]);
  items_.erase(items_.begin() + i);
}

// The items are swapped out first, so the list is already empty while objects are freed, from the
// last to the first.
void TStringList::Clear() {
  std::deque<Item> gone;
  gone.swap(items_);
  while (!gone.empty()) gone.pop_back();  // last first
}

void TStringList::Exchange(int i, int j) {
  Check(i);
  Check(j);
  std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
}

// Sorted lists use Find; otherwise a linear scan returns the first match.
int TStringList::IndexOf(std::u16string_view s) const {
  if (sorted_) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(items_[static_cast<size_t>(i)].str, s) == 0) return i;
  return -1;
}

int TStringList::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].obj == obj) return i;
  return -1;
}

// Splits at the first separator, so "a=b=c" gives name "a" and value "b=c"; a string without a
// separator has an empty name and an empty value.
std::u16string TStringList::Names(int i) const {
  const std::u16string& s = Strings(i);
  size_t p = s.find(NameValueSeparator);
  return p == std::u16string::npos ? std::u16string() : s.substr(0, p);
}

std::u16string TStringList::ValueFromIndex(int i) const {
  const std::u16string& s = Strings(i);
  size_t p = s.find(NameValueSeparator);
  return p == std::u16string::npos ? std::u16string() : s.substr(p + 1);
}

// The scan is linear even on a sorted list, and only strings that contain the separator can match.
int TStringList::IndexOfName(std::u16string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::u16string& s = items_[static_cast<size_t>(i)].str;
    size_t p = s.find(NameValueSeparator);
    if (p != std::u16string::npos && Compare(std::u16string_view(s).substr(0, p), name) == 0)
      return i;
  }
  return -1;
}

std::u16string TStringList::Values(std::u16string_view name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::u16string() : ValueFromIndex(i);
}

// An empty value deletes the entry; a new name goes through Add, so a sorted list keeps its order.
void TStringList::SetValues(std::u16string_view name, std::u16string_view value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::u16string item = std::u16string(name) + NameValueSeparator + std::u16string(value);
  if (i < 0)
    Add(std::move(item));
  else
    SetStrings(i, std::move(item));
}

// A lone empty string becomes two quotes, since empty text reads back as no items. Quotes inside a
// string are doubled: a"b gives "a""b".
std::u16string TStringList::Delimited(char16_t delimiter, char16_t quote, bool strict) const {
  if (Count() == 1 && items_[0].str.empty()) return std::u16string(2, quote);
  std::u16string out;
  for (int i = 0; i < Count(); ++i) {
    const std::u16string& s = items_[static_cast<size_t>(i)].str;
    bool needsQuotes = std::any_of(s.begin(), s.end(), [&](char16_t c) {
      return c == quote || c == delimiter || c == 0 || (!strict && c <= u' ');
    });
    if (i > 0) out.push_back(delimiter);
    if (needsQuotes) {
      out.push_back(quote);
      for (char16_t c : s) {
        if (c == quote) out.push_back(quote);
        out.push_back(c);
      }
      out.push_back(quote);
    } else {
      out += s;
    }
  }
  return out;
}

void TStringList::SetDelimited(std::u16string_view text, char16_t delimiter, char16_t quote,
                               bool strict) {
  Clear();
  for (std::u16string& item : SplitDelimited(text, delimiter, quote, strict)) Add(std::move(item));
}

// Unless strict, characters from 1 to the space also separate items, so "a b" gives two. Two
// delimiters in a row, or one at the very end, give empty items: "a,,b," gives "a", "", "b", "".
std::vector<std::u16string> TStringList::SplitDelimited(std::u16string_view text,
                                                        char16_t delimiter, char16_t quote,
                                                        bool strict) {
  std::vector<std::u16string> items;
  const size_t n = text.size();
  auto isSpace = [&](size_t k) { return !strict && k < n && text[k] >= 1 && text[k] <= u' '; };
  size_t p = 0;
  while (isSpace(p)) ++p;
  while (p < n) {
    std::u16string item;
    if (text[p] == quote) {
      ++p;
      while (p < n) {
        if (text[p] == quote) {
          if (p + 1 < n && text[p + 1] == quote) {
            item.push_back(quote);
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item.push_back(text[p++]);
      }
    } else {
      while (p < n && text[p] != delimiter && !(!strict && text[p] <= u' ' && text[p] >= 1))
        item.push_back(text[p++]);
    }
    items.push_back(std::move(item));
    while (isSpace(p)) ++p;
    if (p < n && text[p] == delimiter) {
      if (p + 1 == n) items.emplace_back();
      do {
        ++p;
      } while (isSpace(p));
    }
  }
  return items;
}

std::u16string TStringList::DelimitedText() const {
  return Delimited(Delimiter, QuoteChar, StrictDelimiter);
}

void TStringList::SetDelimitedText(std::u16string_view text) {
  SetDelimited(text, Delimiter, QuoteChar, StrictDelimiter);
}

std::u16string TStringList::CommaText() const { return Delimited(u',', u'"', false); }

void TStringList::SetCommaText(std::u16string_view text) { SetDelimited(text, u',', u'"', false); }

// Every string, the last one too, ends with a line feed.
std::u16string TStringList::Text() const {
  std::u16string out;
  for (const auto& it : items_) {
    out += it.str;
    out.push_back(u'\n');
  }
  return out;
}

// A final break adds no empty line, so SetText(Text()) gives back the same strings when none of
// them holds a line break.
void TStringList::SetText(std::u16string_view text) {
  Clear();
  size_t start = 0;
  const size_t n = text.size();
  while (start < n) {
    size_t p = start;
    while (p < n && text[p] != u'\r' && text[p] != u'\n') ++p;
    Add(std::u16string(text.substr(start, p - start)));
    if (p < n && text[p] == u'\r') ++p;
    if (p < n && text[p] == u'\n') ++p;
    start = p;
  }
}

void TStringList::SetCaseSensitive(bool value) {
  if (caseSensitive_ == value) return;
  caseSensitive_ = value;
  if (sorted_) Sort();
}

// Switching sorting off keeps the current order.
void TStringList::SetSorted(bool value) {
  if (value && !sorted_) {
    sorted_ = true;
    Sort();
  }
  sorted_ = value;
}

// stable_sort keeps equal strings in their previous order.
void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [&](const Item& a, const Item& b) { return Compare(a.str, b.str) < 0; });
}

// index gets the position of the match or the insertion point; for ["a","c"] and "b" it is 1 and
// the result is false. With dupAccept the search goes on to the left and ends on the first equal
// string; otherwise setting lo to mid stops the loop at this hit.
bool TStringList::Find(std::u16string_view s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = Compare(items_[static_cast<size_t>(mid)].str, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

}  // namespace rtl
