/*
 * Checks TMemIniFile, which holds an ini file in memory and writes it back with UpdateFile.
 * Reading trims lines and matches section and key names without regard to case. It keeps the first
 * of duplicate keys and drops comments, lines without '=' and keys before any section. A file is
 * written back in the encoding it was read with. A file that could not be read is never written
 * over. Each test gets its own temporary folder, which SetUp empties and creates and TearDown
 * removes.
 */
#include "rtl/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "rtl/Strings.h"

using namespace rtl;

namespace {

// Gives the raw bytes of UTF-16 text, two bytes per unit, high byte first when bigEndian. For
// example, U+FEFF gives FE FF big-endian and FF FE little-endian.
std::string Utf16(std::u16string_view s, bool bigEndian) {
  std::string out;
  for (char16_t c : s) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id: other checkouts may run the same test at the same moment.
    dir_ = std::filesystem::temp_directory_path() /
           ("inifile_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that ended before TearDown.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static void Put(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads every byte of the file, with no translation of line ends.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
};

TEST_F(IniFileTest, ReadsTrimmedLinesAndFindsNamesWithoutRegardToCase) {
  Put(Path("a.ini"),
      "; comment\r\n"
      "orphan=1\n"
      "  [Main]  \r\n"
      "\n"
      "  Key One =  value with blanks  \n"
      "key one=second is ignored\n"
      "noequals\n"
      "empty=\n"
      "[main_list]\n"
      "0=a=b\n");
  TMemIniFile ini(Path("a.ini"));
  EXPECT_FALSE(ini.ReadFailed());
  EXPECT_EQ(ini.ReadString(u"MAIN", u"KEY ONE", u"d"), u"value with blanks");
  EXPECT_EQ(ini.ReadString(u"main", u"empty", u"d"), u"");
  EXPECT_TRUE(ini.ValueExists(u"main", u"Empty"));
  EXPECT_FALSE(ini.ValueExists(u"main", u"noequals"));
  EXPECT_EQ(ini.ReadString(u"main", u"orphan", u"d"), u"d");
  EXPECT_EQ(ini.ReadString(u"main_LIST", u"0", u"d"), u"a=b");
  // Text() gives each section as its header and its kept keys, followed by a blank line. The
  // comment, orphan, duplicate and noequals lines are gone.
  EXPECT_EQ(ini.Text(), u"[Main]\nKey One=value with blanks\nempty=\n\n[main_list]\n0=a=b\n\n");
}

TEST_F(IniFileTest, WritesBackInTheEncodingItWasReadWith) {
  struct Case {
    const char* name;
    std::string bytes;  // the file as found; empty name: absent
    std::string written;
  };
  const std::string utf8Bom = "\xEF\xBB\xBF";
  // A file that is absent or UTF-8 without a mark is written as UTF-8 with a BOM, and é becomes C3
  // A9. A UTF-16 file keeps its byte order and its mark.
  const std::vector<Case> cases = {
      {"absent", "", utf8Bom + "[main]\nk=\xC3\xA9\n\n"},
      {"utf8 without mark", "[main]\n", utf8Bom + "[main]\nk=\xC3\xA9\n\n"},
      {"utf8 with mark", utf8Bom + "[main]\n", utf8Bom + "[main]\nk=\xC3\xA9\n\n"},
      {"utf16 le", Utf16(u"\uFEFF", false), Utf16(u"\uFEFF[main]\nk=\u00E9\n\n", false)},
      {"utf16 be", Utf16(u"\uFEFF", true), Utf16(u"\uFEFF[main]\nk=\u00E9\n\n", true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string(c.name) + ".ini");
    // The absent case creates no file, so TMemIniFile starts with nothing to read.
    if (std::string(c.name) != "absent") Put(path, c.bytes);
    TMemIniFile ini(path);
    ini.WriteString(u"main", u"k", u"é");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Get(path), c.written);
    // A fresh object reads the written file back, so the encoding must be recognised when reading.
    EXPECT_EQ(TMemIniFile(path).ReadString(u"main", u"k", u""), u"é");
  }
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
  // A folder where the file should be, and a file far too big to be settings.
  std::filesystem::create_directories(Path("folder.ini"));
  const std::string big = Path("big.ini");
  Put(big, "[main]\nkeep=1\n");
  // The extra bytes are zeros, so the first 14 bytes keep the original text.
  std::filesystem::resize_file(big, TMemIniFile::MaxFileSize + 1);
  for (const std::string& path : {Path("folder.ini"), big}) {
    SCOPED_TRACE(path);
    TMemIniFile ini(path);
    EXPECT_TRUE(ini.ReadFailed());
    ini.WriteString(u"main", u"k", u"v");
    EXPECT_FALSE(ini.UpdateFile());
  }
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder.ini")));
  EXPECT_EQ(std::filesystem::file_size(big), TMemIniFile::MaxFileSize + 1);
  // 14 is the length of "[main]\nkeep=1\n" (6 + 1 + 6 + 1).
  std::string head(14, '\0');
  std::ifstream(big, std::ios::binary).read(head.data(), 14);
  EXPECT_EQ(head, "[main]\nkeep=1\n");
}

TEST_F(IniFileTest, ALineBreakInAValueCannotAddALine) {
  TMemIniFile ini(Path("b.ini"));
  ini.WriteString(u"main", u"path", u"/tmp/a\nb\r\n[evil]\rx=1");
  ini.WriteString(u"main", u"next", u"2");
  ASSERT_TRUE(ini.UpdateFile());
  TMemIniFile again(Path("b.ini"));
  // Each of \n, \r\n and \r turns into one blank, so the value stays on one line and no [evil]
  // section appears.
  EXPECT_EQ(again.ReadString(u"main", u"path", u""), u"/tmp/a b [evil] x=1");
  EXPECT_EQ(again.ReadString(u"main", u"next", u""), u"2");
  EXPECT_FALSE(again.SectionExists(u"evil"));
}

TEST_F(IniFileTest, DeletesKeysAndSections) {
  TMemIniFile ini(Path("c.ini"));
  ini.SetText(u"[main]\na=1\nb=2\n[main_b]\n0=x\n");
  ini.DeleteKey(u"MAIN", u"A");
  ini.EraseSection(u"Main_B");
  // Key and section names match without regard to case, so "A" removes a and "Main_B" removes
  // main_b.
  EXPECT_EQ(ini.Text(), u"[main]\nb=2\n\n");
  EXPECT_FALSE(ini.SectionExists(u"main_b"));
}

}  // namespace
