#include "transactions/MatchHelper.h"

#include <unordered_map>
#include <vector>

#include "rtl/Numbers.h"
#include "rtl/Strings.h"

namespace {

bool IsIgnoredInValue(char16_t c) {
  static const std::u16string ignored = u"():/$\u20AC\u00A3\u00A5\u00C2\u2122\u00AE*&\\|.=-#'`";
  return ignored.find(c) != std::u16string::npos;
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
  if (v.size() > 5) v = rtl::StringReplace(v, u"payment s", u"payment_s", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  return rtl::UpperCase(rtl::RemoveAll(v, u" "));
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
