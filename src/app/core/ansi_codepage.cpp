/*
 * Maps a language tag to a Windows ANSI code page. It lower-cases the tag, splits off the primary
 * subtag at the first '-' or '_', and looks that subtag up in a fixed table. Chinese and Serbian
 * are decided by the rest of the tag, and any other unknown language gets 1252.
 */
#include "app/core/ansi_codepage.h"

#include <string_view>

#include "rtl/Strings.h"

namespace {

struct TLanguageCodePage {
  std::u16string_view language;
  int codePage;
};

const TLanguageCodePage Table[] = {
    {u"cs", 1250}, {u"hu", 1250}, {u"pl", 1250}, {u"ro", 1250}, {u"hr", 1250}, {u"sk", 1250},
    {u"sl", 1250}, {u"sq", 1250}, {u"bs", 1250}, {u"ru", 1251}, {u"uk", 1251}, {u"be", 1251},
    {u"bg", 1251}, {u"mk", 1251}, {u"kk", 1251}, {u"ky", 1251}, {u"tt", 1251}, {u"mn", 1251},
    {u"el", 1253}, {u"tr", 1254}, {u"az", 1254}, {u"uz", 1254}, {u"he", 1255}, {u"iw", 1255},
    {u"yi", 1255}, {u"ar", 1256}, {u"fa", 1256}, {u"ur", 1256}, {u"et", 1257}, {u"lv", 1257},
    {u"lt", 1257}, {u"vi", 1258}, {u"th", 874},  {u"ja", 932},  {u"ko", 949},
};

}  // namespace

int AnsiCodePageForLanguage(const std::u16string& language) {
  const std::u16string lower = rtl::AsciiLowerCase(language);
  const std::size_t cut = lower.find_first_of(u"-_");
  const std::u16string primary = lower.substr(0, cut);
  const std::u16string rest = cut == std::u16string::npos ? std::u16string() : lower.substr(cut + 1);
  if (primary == u"zh") {
    // Traditional script: Taiwan, Hong Kong and Macao, or the script named outright.
    for (std::u16string_view traditional : {u"tw", u"hk", u"mo", u"hant"})
      if (rest.find(traditional) != std::u16string::npos) return 950;
    return 936;
  }
  // Serbian with "latn" anywhere after the primary subtag gets 1250; any other Serbian tag gets
  // 1251.
  if (primary == u"sr") return rest.find(u"latn") != std::u16string::npos ? 1250 : 1251;
  for (const TLanguageCodePage& row : Table)
    if (row.language == primary) return row.codePage;
  return 1252;
}
