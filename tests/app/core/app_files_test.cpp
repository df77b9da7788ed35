/*
 * Checks three app/core helpers against case tables in a per-test folder: VersionText on an origin
 * file, AnsiCodePageForLanguage on language tags, and ReadStatementLines by mark, UTF-8 and code
 * page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/core/ansi_codepage.h"
#include "app/core/statement_file.h"
#include "app/core/version_info.h"
#include "rtl/Strings.h"

namespace {

using AppFilesTest = TempFolderTest;

TEST_F(AppFilesTest, TheVersionTakesItsSuffixFromTheFirstLineOfTheOriginFile) {
  struct Case {
    const char* name;
    std::string content;  // "-" for no file
    std::u16string version;
  };
  // An absent or empty file and a blank first line all leave the bare version. The suffix is
  // trimmed, a UTF-8 mark is dropped, and the suffix is cut at 50 characters. A four-byte
  // character starting at position 50 is dropped whole, leaving 49 a's.
  const std::vector<Case> cases = {
      {"absent", "-", u"3.8.6"},
      {"empty", "", u"3.8.6"},
      {"blank line", "  \t \nsecond\n", u"3.8.6"},
      {"suffix", "  web-2024 \r\nignored\n", u"3.8.6-web-2024"},
      {"with mark", "\xEF\xBB\xBF" "store\n", u"3.8.6-store"},
      {"long", std::string(60, 'x'), u"3.8.6-" + std::u16string(50, u'x')},
      {"cut in a pair", std::string(49, 'a') + "\xF0\x9F\x98\x80", u"3.8.6-" + std::u16string(49, u'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string(c.name) + ".txt");
    if (c.content != "-") Put(path, c.content);
    EXPECT_EQ(VersionText(path), c.version);
  }
}

TEST_F(AppFilesTest, EachLanguageHasItsWindowsCodePage) {
  struct Case {
    const char16_t* language;
    int codePage;
  };
  // Region and script parts after '-' or '_' still map; sr-Latn-RS gives 1250 while bare sr gives
  // 1251, and empty or unknown tags fall back to 1252.
  for (const Case& c : {Case{u"en-US", 1252}, Case{u"de", 1252}, Case{u"pl-PL", 1250}, Case{u"ru_RU", 1251},
                        Case{u"el", 1253}, Case{u"tr", 1254}, Case{u"he-IL", 1255}, Case{u"ar", 1256},
                        Case{u"lt", 1257}, Case{u"vi", 1258}, Case{u"th", 874}, Case{u"ja-JP", 932},
                        Case{u"zh-CN", 936}, Case{u"zh-Hans-CN", 936}, Case{u"zh-TW", 950}, Case{u"zh-Hant", 950},
                        Case{u"ko", 949}, Case{u"sr-Latn-RS", 1250}, Case{u"sr", 1251}, Case{u"", 1252},
                        Case{u"xx", 1252}}) {
    SCOPED_TRACE(rtl::ToUtf8(c.language));
    EXPECT_EQ(AnsiCodePageForLanguage(c.language), c.codePage);
  }
}

TEST_F(AppFilesTest, StatementFilesAreReadByMarkThenAsUtf8ThenInTheLanguagesCodePage) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string language;
    std::u16string first;  // first line
  };
  // The UTF-16 bytes hold NULs, hence the explicit length 10. The Polish bytes are not valid
  // UTF-8, so only code page 1250, chosen from pl, reads them.
  const std::vector<Case> cases = {
      {"utf8", "Caf\xC3\xA9\r\nsecond", u"en", u"Café"},
      {"utf8 mark", "\xEF\xBB\xBF" "Caf\xC3\xA9\n", u"en", u"Café"},
      {"utf16 mark", std::string("\xFF\xFE" "C\0a\0f\0\xE9\0", 10), u"en", u"Café"},
      {"western", "Caf\xE9\n", u"en", u"Café"},
      {"polish", "\xA3\xF3" "d\x9F\n", u"pl", u"Łódź"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(Path("s.qif"), c.bytes);
    rtl::TStringList lines;
    ASSERT_TRUE(ReadStatementLines(rtl::FromUtf8(Path("s.qif")), c.language, lines));
    ASSERT_GE(lines.Count(), 1);
    EXPECT_EQ(lines[0], c.first);
  }
}

TEST_F(AppFilesTest, AFileThatCannotBeOpenedGivesNoLinesButNoFailure) {
  // The list starts non-empty, so a count of zero shows the call clears it even when the file
  // cannot be opened.
  rtl::TStringList lines{u"stale"};
  EXPECT_TRUE(ReadStatementLines(rtl::FromUtf8(Path("absent.ofx")), u"en", lines));
  EXPECT_EQ(lines.Count(), 0);
}

}  // namespace
