#include "transactions/MatchHelper.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "rtl/Numbers.h"
#include "rtl/Strings.h"

namespace {

bool IsIgnoredInValue(char16_t c) {
  // Every character of every value goes through here: a switch, not a search.
  switch (c) {
    case u'(': case u')': case u':': case u'/': case u'$': case u'\u20AC': case u'\u00A3':
    case u'\u00A5': case u'\u00C2': case u'\u2122': case u'\u00AE': case u'*': case u'&':
    case u'\\': case u'|': case u'.': case u'=': case u'-': case u'#': case u'\'': case u'`':
      return true;
    default:
      return false;
  }
}

// Keyword lists are program constants tested over and over (every text element of
// every page), so their split form is kept. The cache is bounded in case a caller
// builds lists from data.
const std::vector<std::u16string>& KeywordItems(const std::u16string& list) {
  static std::unordered_map<std::u16string, std::vector<std::u16string>> cache;
  auto it = cache.find(list);
  if (it != cache.end()) return it->second;
  if (cache.size() >= 4096) cache.clear();
  std::u16string upper = rtl::RemoveAll(rtl::RemoveAll(rtl::UpperCase(list), u" "), u".");
  rtl::TStringList items;
  items.SetCommaText(upper);
  std::vector<std::u16string> out;
  out.reserve(static_cast<size_t>(items.Count()));
  for (int i = 0; i < items.Count(); ++i) out.push_back(items[i]);
  return cache.emplace(list, std::move(out)).first->second;
}

// Whether "payment" stands in the text in any case: the replacement below is costly and
// needed only then.
bool ContainsPayment(std::u16string_view v) {
  static constexpr std::u16string_view word = u"payment";
  for (size_t i = 0; i + word.size() <= v.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && (v[i + k] | 0x20) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

bool ItemMatches(const std::u16string& item, const std::u16string& value, bool exact,
                 bool startWith) {
  if (exact) return item == value;
  const int p = rtl::Pos(item, value);
  return startWith ? p == 1 : p > 0;
}

}  // namespace

std::u16string TMatchHelper::NormalizeValue(const std::u16string& sValue) {
  std::u16string v;
  v.reserve(sValue.size());
  for (char16_t c : sValue)
    if (!IsIgnoredInValue(c)) v.push_back(c);
  if (v.size() > 5 && ContainsPayment(v))
    v = rtl::StringReplace(v, u"payment s", u"payment_s", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  v.erase(std::remove(v.begin(), v.end(), u' '), v.end());
  return rtl::UpperCase(v);
}

bool TMatchHelper::Match(const std::u16string& sValue, const std::u16string& MatchesAsString,
                         bool HasToBeExact, bool HastoStartWith,
                         const std::u16string& ExtraValue) {
  const std::u16string value = NormalizeValue(sValue);
  for (const auto& item : KeywordItems(MatchesAsString))
    if (ItemMatches(item, value, HasToBeExact, HastoStartWith)) return true;
  // The extra value is one more item; when the list already holds it, it has been
  // tried above and gives the same answer again.
  return !ExtraValue.empty() &&
         ItemMatches(rtl::UpperCase(ExtraValue), value, HasToBeExact, HastoStartWith);
}

int TMatchHelper::MatchList(const rtl::TStringList& list, const std::u16string& MatchesAsString,
                            bool HasToBeExact, bool HastoStartWith,
                            const std::u16string& ExtraValue, rtl::TStringList* ExcludeList,
                            const std::u16string& NegativeMatch, bool NegativeMatchStart,
                            bool dry) {
  for (int i = 0; i < list.Count(); ++i) {
    const std::u16string line = rtl::AsciiUpperCase(rtl::UpperCase(list[i]));
    if (ExcludeList && ExcludeList->IndexOf(line) >= 0) continue;
    if (!NegativeMatch.empty() && Match(line, NegativeMatch, false, NegativeMatchStart)) continue;
    std::u16string tested = line;
    const int hash = rtl::Pos(u"#", line);
    int number = 0;
    if (hash > 0 && rtl::TryStrToInt(rtl::CopyFrom(line, hash + 1), number))
      tested = rtl::Trim(rtl::Copy(line, 1, hash - 1));
    if (!Match(tested, MatchesAsString, HasToBeExact, HastoStartWith, ExtraValue)) continue;
    if (ExcludeList && !dry) ExcludeList->Add(line);
    return i;
  }
  return -1;
}
