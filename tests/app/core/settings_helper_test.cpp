/*
 * Checks the settings storage. It covers where InitStorage places the program's settings file and
 * the company settings file, and how a TStorage reads typed values with their defaults. It also
 * covers writing each change to disk at once, keeping a string list as a count plus a section of
 * numbered items, and how the application identity holds both storages. Each test works in the
 * temporary folder of TempFolderTest. TearDown finalizes the global storages and resets the format
 * settings, so no test inherits another's storages or separators.
 */
#include "app/core/settings_helper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "app/core/app3.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"

namespace {

class StorageTest : public TempFolderTest {
 protected:
  // Finalizes the global storages before the base teardown runs, and resets the format settings,
  // which tests may change.
  void TearDown() override {
    FinalizeStorages();
    rtl::ResetFormatSettings();
    TempFolderTest::TearDown();
  }
  // The temporary folder in UTF-16, the form InitStorage and FileName use.
  std::u16string Folder() const { return rtl::FromUtf8(dir_.string()); }
  std::u16string U(const std::string& path) const { return rtl::FromUtf8(path); }
};

TEST_F(StorageTest, FilesArePlacedWhereTheyAreFoundElseInTheCompanyFolder) {
  struct Case {
    const char* name;
    bool appInPlace, companyInPlace;
  };
  for (const Case& c : {Case{"neither", false, false}, Case{"program file in place", true, false},
                        Case{"both in place", true, true}}) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, so files left by the previous case cannot decide
    // where this case's files go.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (c.appInPlace) Put(Path("Stavrene.ini"), "[main]\nx=1\n");
    if (c.companyInPlace) Put(Path("zentavio.ini"), "");
    InitStorage(u"Stavrene", Folder());
    // A file already found directly in the folder is used where it is; otherwise the file is
    // expected in the subfolder named here, e.g. with neither file present both paths point into
    // that subfolder.
    const std::string app = c.appInPlace ? Path("Stavrene.ini") : Path("Zentavio/Stavrene.ini");
    const std::string company = c.companyInPlace ? Path("zentavio.ini") : Path("Zentavio/zentavio.ini");
    EXPECT_EQ(Storage().FileName(), U(app));
    EXPECT_EQ(ZentavioStorage().FileName(), U(company));
    // Both files exist after InitStorage even when neither existed before, so initialization
    // creates a file at the chosen path.
    EXPECT_TRUE(std::filesystem::is_regular_file(app));
    EXPECT_TRUE(std::filesystem::is_regular_file(company));
    // StorageFolder is the program file's parent folder with a trailing slash.
    EXPECT_EQ(Storage().StorageFolder(), U(std::filesystem::path(app).parent_path().string() + "/"));
    if (c.appInPlace) {
      // The file holds x, but X is read, so keys are matched without regard to case.
      EXPECT_EQ(Storage().ReadString(u"X", u""), u"1");
    }
    // Finalized inside the loop so that the next case can initialize the storages again.
    FinalizeStorages();
  }
}

// A TStorage with no assigned file keeps nothing: the write is dropped, reads return their
// defaults and ValueStored reports false.
TEST_F(StorageTest, WithoutAFileReadsGiveDefaultsAndWritesAreDropped) {
  TStorage s;
  s.WriteString(u"a", u"b");
  EXPECT_EQ(s.ReadString(u"a", u"def"), u"def");
  EXPECT_EQ(s.ReadInteger(u"a", 7), 7);
  EXPECT_FALSE(s.ValueStored(u"a"));
}

TEST_F(StorageTest, ValuesReadAsTheirKindOrGiveTheDefault) {
  Put(Path("s.ini"),
      "[main]\nbool2=2\nboolyes=yes\nbool0=0\nint=-42\nintbad=4x\nfloat=1.5\nfloatcomma=1,5\n"
      "date=03/04/2026\n");
  TStorage s;
  s.AssignFile(U(Path("s.ini")));
  // Booleans are read as integers: 2 gives true and 0 gives false. The text yes is no integer, so
  // the default comes back whichever it is.
  EXPECT_TRUE(s.ReadBoolean(u"bool2", false));
  EXPECT_FALSE(s.ReadBoolean(u"boolyes", false));
  EXPECT_TRUE(s.ReadBoolean(u"boolyes", true));
  EXPECT_FALSE(s.ReadBoolean(u"bool0", true));
  EXPECT_TRUE(s.ReadBoolean(u"absent", true));
  // INT finds int regardless of case; 4x is not a whole number, so the default 9 is returned.
  EXPECT_EQ(s.ReadInteger(u"INT", 0), -42);
  EXPECT_EQ(s.ReadInteger(u"intbad", 9), 9);
  EXPECT_EQ(s.ReadFloat(u"float", 0), 1.5);
  // Under the reset settings the decimal separator is a point, so 1,5 does not parse and the
  // default 9 comes back.
  EXPECT_EQ(s.ReadFloat(u"floatcomma", 9), 9);
  rtl::TDateTime d = 0;
  ASSERT_TRUE(rtl::TryEncodeDate(2026, 3, 4, d));
  // Under the reset settings 03/04/2026 is read month first, as 4 March 2026.
  EXPECT_EQ(s.ReadDate(u"date", 0), d);
  s.WriteBoolean(u"b", true);
  s.WriteFloat(u"f", 0.1);
  s.WriteDate(u"d", d);
  // WriteBoolean stores true as the text 1.
  EXPECT_EQ(s.ReadString(u"b", u""), u"1");
  // 0.1 reads back exactly equal, so the written text keeps enough digits to round-trip.
  EXPECT_EQ(s.ReadFloat(u"f", 0), 0.1);
  EXPECT_EQ(s.ReadDate(u"d", 0), d);
}

TEST_F(StorageTest, EveryWriteIsOnDiskAtOnce) {
  TStorage s;
  s.AssignFile(U(Path("w.ini")));
  // Assigning a file already writes it, holding only the three-byte prefix.
  EXPECT_EQ(Get(Path("w.ini")), "\xEF\xBB\xBF");
  s.WriteInteger(u"formwidth", 812);
  EXPECT_EQ(Get(Path("w.ini")), "\xEF\xBB\xBF[main]\nformwidth=812\n\n");
  // DeleteValue matches FORMWIDTH to formwidth; the emptied [main] header and its blank line stay
  // in the file.
  s.DeleteValue(u"FORMWIDTH");
  EXPECT_EQ(Get(Path("w.ini")), "\xEF\xBB\xBF[main]\n\n");
}

TEST_F(StorageTest, StringListsAreACountAndASectionOfItems) {
  TStorage s;
  s.AssignFile(U(Path("l.ini")));
  s.WriteString(u"before", u"x");
  // A list is stored as its count under the key in [main], plus a section named main_ followed by
  // the key, holding items numbered from 0.
  s.WriteStringList(u"K", rtl::TStringList{u"one", u"two", u"three"});
  EXPECT_EQ(Get(Path("l.ini")),
            "\xEF\xBB\xBF[main]\nbefore=x\nK=3\n\n[main_K]\n0=one\n1=two\n2=three\n\n");
  // back starts with an item, so the check shows that ReadStringList replaces the list rather than
  // appending to it.
  rtl::TStringList back{u"stale"};
  s.ReadStringList(u"k", back);
  EXPECT_EQ(back.CommaText(), u"one,two,three");

  // Writing an empty list removes both the count key and the item section rather than writing K=0.
  s.WriteStringList(u"K", rtl::TStringList{});
  EXPECT_EQ(Get(Path("l.ini")), "\xEF\xBB\xBF[main]\nbefore=x\n\n");
  s.ReadStringList(u"K", back);
  EXPECT_EQ(back.Count(), 0);
}

TEST_F(StorageTest, EmptyOrMissingListItemsAreDropped) {
  // A count of 4 asks for items 0 to 3. Item 1 is empty and item 2 is absent, so only a and d
  // remain, in order.
  Put(Path("m.ini"), "[main]\nK=4\n[main_K]\n0=a\n1=\n3=d\n");
  TStorage s;
  s.AssignFile(U(Path("m.ini")));
  rtl::TStringList l;
  s.ReadStringList(u"K", l);
  EXPECT_EQ(l.CommaText(), u"a,d");
}

TEST_F(StorageTest, AnUnreadableSettingsFileKeepsItsContent) {
  // A folder stands where the settings file belongs. Reads give their defaults, the write does not
  // replace the folder, and finalizing leaves it in place.
  std::filesystem::create_directories(Path("Zentavio/Stavrene.ini"));
  InitStorage(u"Stavrene", Folder());
  EXPECT_EQ(Storage().ReadString(u"x", u"def"), u"def");
  Storage().WriteString(u"x", u"1");
  FinalizeStorages();
  EXPECT_TRUE(std::filesystem::is_directory(Path("Zentavio/Stavrene.ini")));
}

TEST_F(StorageTest, ReloadReadsTheFileAgain) {
  TStorage s;
  s.AssignFile(U(Path("r.ini")));
  s.WriteString(u"id", u" 123 ");
  EXPECT_EQ(Get(Path("r.ini")), "\xEF\xBB\xBF[main]\nid= 123 \n\n");
  // The file keeps the spaces written, but after Reload the value reads back trimmed.
  s.Reload();
  EXPECT_EQ(s.ReadString(u"id", u""), u"123");
}

TEST_F(StorageTest, TheIdentityKeepsTheStorages) {
  // MyApp stores the two pointers it is given; the last line hands back nullptr, so the identity
  // keeps no pointers once TearDown finalizes the storages.
  MyApp().InitStorage(&Storage(), &ZentavioStorage());
  EXPECT_EQ(MyApp().AppStorage(), &Storage());
  EXPECT_EQ(MyApp().CompanyStorage(), &ZentavioStorage());
  EXPECT_EQ(MyApp().Caption(), u"Stavrene (3.8.6)");
  MyApp().InitStorage(nullptr, nullptr);
}

}  // namespace
