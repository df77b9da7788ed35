#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rtl/Strings.h"

using namespace rtl;

namespace {

std::vector<std::u16string> Items(const TStringList& l) {
  std::vector<std::u16string> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

TEST(StringList, CommaTextReadsQuotedAndBareItems) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> items;
  };
  const std::vector<Case> cases = {
      {u"", {}},
      {u"\"A\",\"B\"", {u"A", u"B"}},
      {u"A,,B", {u"A", u"", u"B"}},
      {u"A,", {u"A", u""}},
      {u"\"a\"\"b\",c", {u"a\"b", u"c"}},
      {u"a b", {u"a", u"b"}},  // blanks separate outside quotes
      {u"\"a b\",c", {u"a b", u"c"}},
      {u"  a , b ", {u"a", u"b"}},
      {u"\"unterminated", {u"unterminated"}},
      {u"\"ab\"cd,e", {u"ab", u"cd", u"e"}},
      {u"\"x,y\"", {u"x,y"}},
      {u"\"\"", {u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TStringList l;
    l.SetCommaText(c.text);
    EXPECT_EQ(Items(l), c.items);
  }
}

TEST(StringList, CommaTextWritesWhatItReadsBack) {
  TStringList l{u"a b", u"", u"x,y", u"q\"r", u"plain"};
  EXPECT_EQ(l.CommaText(), u"\"a b\",,\"x,y\",\"q\"\"r\",plain");
  TStringList back;
  back.SetCommaText(l.CommaText());
  EXPECT_EQ(Items(back), Items(l));
  TStringList one{u""};
  EXPECT_EQ(one.CommaText(), u"\"\"");

  TStringList strict;
  strict.Delimiter = u';';
  strict.StrictDelimiter = true;
  strict.SetDelimitedText(u"a b;c");
  EXPECT_EQ(Items(strict), (std::vector<std::u16string>{u"a b", u"c"}));
}

TEST(StringList, NameValuePairs) {
  TStringList l{u"Key=Value", u"empty=", u"novalue", u"a=b=c"};
  EXPECT_EQ(l.Names(0), u"Key");
  EXPECT_EQ(l.Names(2), u"");
  EXPECT_EQ(l.ValueFromIndex(3), u"b=c");
  EXPECT_EQ(l.Values(u"KEY"), u"Value");  // names ignore case
  EXPECT_EQ(l.Values(u"missing"), u"");
  l.SetValues(u"key", u"other");
  EXPECT_EQ(l[0], u"key=other");
  l.SetValues(u"new", u"1");
  EXPECT_EQ(l[4], u"new=1");
  l.SetValues(u"new", u"");
  EXPECT_EQ(l.Count(), 4);
}

TEST(StringList, FindIgnoresCaseUnlessAskedNotTo) {
  TStringList l{u"Alpha", u"b\u00E9ta"};
  EXPECT_EQ(l.IndexOf(u"ALPHA"), 0);
  EXPECT_EQ(l.IndexOf(u"B\u00C9TA"), 1);
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf(u"ALPHA"), -1);
  EXPECT_EQ(l.IndexOf(u"Alpha"), 0);
}

TEST(StringList, SortedListKeepsOrderAndHandlesDuplicates) {
  TStringList l;
  l.SetSorted(true);
  for (auto s : {u"pear", u"Apple", u"fig", u"apple"}) l.Add(s);
  EXPECT_EQ(Items(l), (std::vector<std::u16string>{u"Apple", u"fig", u"pear"}));
  int index = -1;
  EXPECT_TRUE(l.Find(u"FIG", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(l.Find(u"banana", index));
  EXPECT_EQ(index, 1);
  EXPECT_THROW(l.Insert(0, u"x"), EStringListError);
  l.Duplicates = TDuplicates::dupError;
  EXPECT_THROW(l.Add(u"PEAR"), EStringListError);
  l.Duplicates = TDuplicates::dupAccept;
  l.Add(u"PEAR");
  EXPECT_EQ(l.Count(), 4);
}

struct Tracked : TObject {
  explicit Tracked(int& alive) : alive_(alive) { ++alive_; }
  ~Tracked() override { --alive_; }
  int& alive_;
};

TEST(StringList, OwnedObjectsAreFreedReferencedOnesAreNot) {
  int alive = 0;
  Tracked outside(alive);
  {
    TStringList l;
    l.AddObject(u"owned1", std::make_unique<Tracked>(alive));
    l.AddObject(u"owned2", std::make_unique<Tracked>(alive));
    l.AddObject(u"ref", &outside);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(l.Objects(2), &outside);
    EXPECT_EQ(l.IndexOfObject(&outside), 2);
    l.Delete(0);
    EXPECT_EQ(alive, 2);
    TStringList copy = l;  // refers, never frees
    EXPECT_EQ(copy.Objects(0), l.Objects(0));
  }
  EXPECT_EQ(alive, 1);  // only the one outside the list is left
}

TEST(StringList, LinesAndBadIndexes) {
  TStringList l;
  l.SetText(u"one\r\ntwo\rthree\n\nfive");
  EXPECT_EQ(Items(l), (std::vector<std::u16string>{u"one", u"two", u"three", u"", u"five"}));
  EXPECT_EQ(l.Text(), u"one\ntwo\nthree\n\nfive\n");
  EXPECT_THROW(l.Strings(5), EStringListError);
  EXPECT_THROW(l.Delete(-1), EStringListError);
  EXPECT_THROW(l.Objects(99), EStringListError);
}

}  // namespace
