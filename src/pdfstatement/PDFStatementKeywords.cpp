#include "pdfstatement/PDFStatementKeywords.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rtl/StringList.h"
#include "rtl/Strings.h"
#include "transactions/MatchHelper.h"

namespace {

// One list split into its items, the items grouped by their first character so that a
// test looks only at the items that can start where it looks.
struct SplitList {
  bool made = false;
  std::u16string list;  // the text the items were made from
  std::vector<std::u16string> items;
  std::unordered_set<std::u16string> exact;
  std::unordered_map<char16_t, std::vector<const std::u16string*>> byFirst;
};

// Lists are constants (see the header), found by the address and length of their text;
// their first and last characters are checked as well. Bounded in case a caller makes
// lists from data; every clearing starts a new generation of the results remembered
// below.
constexpr size_t kMaxLists = 4096;
std::uint64_t generation = 1;

// A check that the list at a known address is the one split there: its length and a few
// characters (lists are constants, so this guards against a misuse, not a change).
bool SameList(const std::u16string& made, std::u16string_view list) {
  if (made.size() != list.size()) return false;
  for (size_t k : {list.size() / 3, list.size() / 2, 2 * list.size() / 3, list.size() - 1})
    if (k < list.size() && made[k] != list[k]) return false;
  return true;
}

const SplitList& SplitSlow(std::u16string_view list);

// The lists met lately, by address, before the look-up in all of them.
const SplitList& Split(std::u16string_view list) {
  struct Recent {
    const char16_t* data = nullptr;
    size_t size = 0;
    const SplitList* split = nullptr;
    std::uint64_t generation = 0;
  };
  static std::array<Recent, 256> recent;
  Recent& r = recent[(reinterpret_cast<std::uintptr_t>(list.data()) >> 3) % recent.size()];
  if (r.data == list.data() && r.size == list.size() && r.generation == generation) return *r.split;
  const SplitList& split = SplitSlow(list);
  r = {list.data(), list.size(), &split, generation};
  return split;
}

const SplitList& SplitSlow(std::u16string_view list) {
  static std::unordered_map<const char16_t*, SplitList> lists;
  if (lists.size() >= kMaxLists) {
    lists.clear();
    ++generation;
  }
  SplitList& entry = lists[list.data()];
  if (entry.made && SameList(entry.list, list)) return entry;
  // As the matcher splits its lists: upper case, no blanks and no points, comma text.
  rtl::TStringList items;
  items.SetCommaText(rtl::RemoveAll(rtl::RemoveAll(rtl::UpperCase(list), u" "), u"."));
  if (entry.made) ++generation;  // another list at an address seen before
  entry.made = true;
  entry.list = list;
  entry.items.clear();
  entry.exact.clear();
  entry.byFirst.clear();
  for (int i = 0; i < items.Count(); ++i) entry.items.push_back(items[i]);
  entry.exact.insert(entry.items.begin(), entry.items.end());
  for (const std::u16string& item : entry.items)
    if (!item.empty()) entry.byFirst[item[0]].push_back(&item);
  return entry;
}

bool Test(const SplitList& split, const std::u16string& v, bool exact, bool start) {
  if (exact) return split.exact.count(v) > 0;
  const size_t last = start ? 1 : v.size();
  for (size_t p = 0; p < last && p < v.size(); ++p) {
    const auto bucket = split.byFirst.find(v[p]);
    if (bucket == split.byFirst.end()) continue;
    for (const std::u16string* item : bucket->second)
      if (v.compare(p, item->size(), *item) == 0) return true;
  }
  return false;
}

// TMatchHelper::NormalizeValue, done here for plain ASCII texts (most page words), where
// upper case is A to Z: without the characters the matcher ignores, upper case, "PAYMENT
// S" kept apart from PAYMENTS, no blanks. Other texts go to the matcher's own.
std::u16string Normalize(const std::u16string& value) {
  static const std::array<bool, 128> ignored = [] {
    std::array<bool, 128> table{};
    for (char16_t c : std::u16string_view(u"():/$*&\\|.=-#'`")) table[c] = true;
    return table;
  }();
  std::u16string v;
  v.reserve(value.size());
  for (char16_t c : value) {
    if (c >= 0x80) return TMatchHelper::NormalizeValue(value);
    if (ignored[c]) continue;
    v.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
  }
  if (v.size() > 5) {
    static const std::u16string apart = u"PAYMENT S";
    for (size_t p = v.find(apart); p != std::u16string::npos; p = v.find(apart, p + apart.size()))
      v[p + 7] = u'_';
  }
  std::u16string out;
  out.reserve(v.size());
  for (char16_t c : v)
    if (c != u' ') out.push_back(c);
  return out;
}

// Values seen lately, normalised, with the answers already given for them: a word is
// tested against many lists, and often against the same list again.
struct Seen {
  std::u16string value;
  std::u16string normalized;
  std::uint64_t generation = 0;
  struct Answer {
    const SplitList* list;
    std::uint8_t mode;
    bool result;
  };
  std::vector<Answer> answers;
};

constexpr size_t kSeenSlots = 4096;

Seen& Remember(const std::u16string& value) {
  static std::vector<Seen> seen(kSeenSlots);
  // The tests come in runs on the same value: the slot of the last one is tried first.
  static Seen* last = nullptr;
  if (last != nullptr && last->generation == generation && last->value.size() == value.size() &&
      std::memcmp(last->value.data(), value.data(), value.size() * sizeof(char16_t)) == 0) {
    return *last;
  }
  Seen& slot = seen[std::hash<std::u16string>()(value) % kSeenSlots];
  last = &slot;
  if (slot.generation != 0 && slot.value.size() == value.size() &&
      std::memcmp(slot.value.data(), value.data(), value.size() * sizeof(char16_t)) == 0) {
    if (slot.generation != generation) {
      slot.answers.clear();
      slot.generation = generation;
    }
    return slot;
  }
  slot.value = value;
  slot.normalized = Normalize(value);
  slot.generation = generation;
  slot.answers.clear();
  slot.answers.reserve(16);
  return slot;
}

}  // namespace

std::u16string keywords::Normalized(const std::u16string& value) { return Normalize(value); }

bool keywords::MatchOnce(const std::u16string& value, List list, bool exact, bool start) {
  return Test(Split(list.Text()), Normalize(value), exact, start);
}

bool keywords::Match(const std::u16string& value, List list, bool exact, bool start) {
  const SplitList& split = Split(list.Text());
  Seen& seen = Remember(value);
  const std::uint8_t mode = exact ? 2 : (start ? 1 : 0);
  for (size_t k = 0; k < seen.answers.size(); ++k) {
    const Seen::Answer a = seen.answers[k];
    if (a.list != &split || a.mode != mode) continue;
    // The answers asked for most often come first.
    if (k > 0) std::swap(seen.answers[k], seen.answers[k - 1]);
    return a.result;
  }
  const bool result = Test(split, seen.normalized, exact, start);
  seen.answers.push_back({&split, mode, result});
  return result;
}
