#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;

// What a parse gives, written back in PDF syntax (strings in hexadecimal so that
// every byte shows), with the characters consumed.
struct ParseCase {
  std::string source;
  std::string output;  // "" for a TPDFNull result
  int64_t consumed;
};

std::string Show(TPDFObject* o) {
  if (o->SpyType == 's') static_cast<TPDFString*>(o)->StringMode = TPDFStringMode::smHex;
  if (o->SpyType == 'A')
    for (TPDFObject* item : static_cast<TPDFArray*>(o)->Items)
      if (item && item->SpyType == 's') static_cast<TPDFString*>(item)->StringMode = TPDFStringMode::smHex;
  return o->SpyType == '0' ? "" : o->Output();
}

TEST(DecodeWithLength, ValuesAndWhatTheyConsume) {
  const std::vector<ParseCase> cases = {
      // dictionaries
      {"<< /A 1 /B >>", "<<\n/A 1\n>>\n", 13},
      {"<< /A 1 2 /B 3 >>", "<<\n/A 1\n>>\n", 12},
      {"<</A 1/A 2>>", "<<\n/A 2\n>>\n", 12},
      {"<< /A 1", "<<\n/A 1\n>>\n", 7},
      {"<<>>", "<<\n>>\n", 4},
      {"<<>", "<>", 3},  // too short for a dictionary: a hexadecimal string
      // arrays and references
      {"[ 1 0 R 2 0 R ]", "[ 1 0 R 2 0 R ]", 15},
      {"[1 2 3]", "[ 1 2 3 ]", 7},
      {"[1 2 R]", "[ 1 2 R ]", 7},
      {"[1 2", "[ 1 2 ]", 4},
      {"12 0 obj", "12", 2},
      {"12 0 Rx", "12 0 R", 6},
      {"4 0 % comment\n R", "4 0 R", 16},
      {"1.0 0 R", "1", 3},
      // numbers
      {".5", "0.5", 2},
      {"5.", "5", 2},
      {"-.25", "-0.25", 4},
      {"1E3", "1000", 3},
      {"1e3", "1", 1},
      {"123456789", "123456789", 9},
      {"1.2.3", "1.2", 3},
      {"-", "0", 1},
      {"+5", "", 0},
      {"4-2", "4", 1},
      // keywords
      {"true", "true", 4},
      {"true]", "true", 4},
      {"truex", "", 0},
      {"nullify", "", 0},
      {"null", "", 4},
      {"false ", "false", 5},
      // names
      {"/A#20B", "/A#20B", 6},
      {"/A#2", "/A#232", 4},
      {"/ x", "/", 1},
      {"/Name/Next", "/Name", 5},
      {"/", "", 0},
      // strings
      {"(a\\053b)", "<612B62>", 8},
      {"(a\\8b)", "<613862>", 6},
      {"(a\\\r\nb)", "<6162>", 7},
      {"(a\r\nb)", "<610A62>", 6},
      {"(a\rb)", "<610A62>", 5},
      {"(a(b)c)", "<61286229" "63>", 7},
      {"(a\\)b)", "<612962>", 6},
      {"(\\0053)", "<0533>", 7},
      {"(\\777)", "<FF>", 6},
      {"(abc", "", 0},
      {"<4142 43>", "<414243>", 9},
      {"<414>", "<4140>", 5},
      {"<41g42>", "<4142>", 7},
      {"<4142", "<4140>", 5},  // unterminated: the last character is left out
      // whitespace, comments and nothing
      {"  % first\n% second\r 7", "7", 21},
      {"\x00\t\f 7"s, "7", 5},
      {"obj", "", 0},
      {">>", "", 0},
      {")", "", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    TPDFStructure s;
    int64_t consumed = -1;
    TPDFObject* o = s.DecodeWithLength(c.source, consumed, 1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Show(o), c.output);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_FALSE(o->HasChanged());
  }
}

TEST(DecodeWithLength, StartsAtAGivenPosition) {
  TPDFStructure s;
  const std::string text = "1 0 obj << /Length 5 >> stream";
  int64_t consumed = 0;
  TPDFObject* o = s.DecodeWithLength(text, consumed, 8);
  ASSERT_EQ(o->SpyType, 'D');
  EXPECT_EQ(8 + consumed, static_cast<int64_t>(text.find("stream")) );
}

TEST(DecodeWithLength, ArraysOfReferencesReserveTheirRoom) {
  TPDFStructure s;
  std::string kids = "[";
  for (int i = 1; i <= 500; ++i) kids += " " + std::to_string(i) + " 0 R";
  kids += "]";
  auto* array = static_cast<TPDFArray*>(s.Decode(kids));
  ASSERT_EQ(array->GetCount(), 500);
  EXPECT_EQ(static_cast<TPDFIndRef*>(array->GetItem(499))->ObjNum, 500);
}

// A dictionary of thousands of keys (the fonts of a page) is read with each key looked
// up among those before it at once; a key given again still takes the first one's place
// and keeps its position, in a small dictionary and in a large one.
TEST(DecodeWithLength, DictionariesOfManyKeysAreReadInLinearWork) {
  const struct {
    int keys;
    int again;  // the key given a second time, with the value -1
  } cases[] = {{3, 1}, {15, 14}, {16, 0}, {17, 16}, {2000, 0}, {8000, 4321}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string text = "<<";
    for (int i = 0; i < c.keys; ++i) text += " /K" + std::to_string(i) + " " + std::to_string(i);
    text += " /K" + std::to_string(c.again) + " -1 /Last << /K0 /Inner >> >>";
    TPDFStructure s;
    const TPDFDictionary* dict = ToDictionary(s.Decode(text));
    ASSERT_NE(dict, nullptr);
    ASSERT_EQ(dict->GetCount(), c.keys + 1);
    const TPDFEntry& again = dict->Entries[static_cast<size_t>(c.again)];
    EXPECT_EQ(again.Key->FValue, "K" + std::to_string(c.again));
    EXPECT_EQ(again.Value->Output(), "-1");
    EXPECT_EQ(dict->FindValueByKeyName("K0", false)->Output(), c.again == 0 ? "-1" : "0");
    EXPECT_EQ(dict->Entries.back().Key->FValue, "Last");
    // Each key after the sixteenth is looked up once (and the sixteen before it are
    // entered into the index once); the first sixteen are compared with those before.
    EXPECT_LE(s.FKeysCompared, 16 * 15 / 2 + 2 * (c.keys + 2));
  }
}

TEST(DecodeWithLength, ReferencePartsOutsideTheIntegerRangeNameNoObject) {
  TPDFStructure s;
  auto* ref = static_cast<TPDFIndRef*>(s.Decode("99999999999 0 R"));
  ASSERT_EQ(ref->SpyType, 'I');
  EXPECT_EQ(ref->ObjNum, 0);
}

// Nesting is bounded: hostile files cannot exhaust the stack, and what lies deeper than
// the limit reads as nothing.
TEST(DecodeWithLength, NestingDeeperThanSixtyFourReadsAsNothing) {
  TPDFStructure s;
  const auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
  TPDFObject* o = s.Decode(nested(64));
  int depth = 0;
  while (o && o->SpyType == 'A') {
    ++depth;
    o = static_cast<TPDFArray*>(o)->GetItem(0);
  }
  EXPECT_EQ(depth, 64);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Output(), "1");

  o = s.Decode(nested(65));
  depth = 0;
  while (o && o->SpyType == 'A') {
    ++depth;
    o = static_cast<TPDFArray*>(o)->GetItem(0);
  }
  EXPECT_EQ(depth, 64);
  EXPECT_EQ(o, nullptr);  // the innermost array is nothing, so its parent is empty

  std::string dicts;
  for (int i = 0; i < 100000; ++i) dicts += "<</A ";
  EXPECT_EQ(s.Decode(dicts)->SpyType, 'D');
  EXPECT_EQ(s.Decode(std::string(1000000, '['))->SpyType, 'A');
}

// One parse makes at most kZEVMaxObjectValues values: the rest of a longer text reads
// as if the text ended there.
TEST(DecodeWithLength, ValuesOfOneParseAreCapped) {
  std::string text = "[";
  for (int64_t i = 0; i < kZEVMaxObjectValues + 1000; ++i) text += "7 ";
  TPDFStructure s;
  TPDFObject* o = s.Decode(text + "]");
  ASSERT_EQ(o->SpyType, 'A');
  EXPECT_EQ(static_cast<TPDFArray*>(o)->GetCount(), kZEVMaxObjectValues - 1);  // the array is one of them
  EXPECT_EQ(s.Decode("[7 7]")->Output(), "[ 7 7 ]");  // the next parse starts afresh
}

TEST(DecodeString, EscapesOfLiteralStringOperands) {
  TPDFStructure s;
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"(a\\\\b)", "a\\b"},
           {"(\\101)", "A"},
           {"(\\1011)", "A1"},
           {"(\\12)", "\n"},
           {"(\\1)", "\x01"},
           {"(\\8)", "8"},
           {"(a\\\r\nb\\\rc\\\nd)", "abcd"},
           {"(a\rb)", "a\rb"},
           {"(\\n\\r\\t\\b\\f\\(\\))", "\n\r\t\b\f()"},
           {"(ab\\)", "ab"},
           {"[x]", "x"},
           {"(", ""},
       }) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(s.DecodeString(c.in), c.out);
  }
}

TEST(DecodeHex, KeepsLettersBeyondFAsZeroBytes) {
  TPDFStructure s;
  EXPECT_EQ(s.DecodeHex("<4G>"), "\x00"s);
  EXPECT_EQ(s.DecodeHex("<41 42\n4>"), "AB@");
  EXPECT_EQ(s.DecodeHex("4142"), "");
}

TEST(KillWhitespace, OneTokenPerLine) {
  TPDFStructure s;
  EXPECT_EQ(s.KillWhitespace("<</Type /Page /Kids [1 0 R] /T (a b) /H <41 42>>>"),
            "<<\n/Type\n/Page\n/Kids\n[\n1\n0\nR\n]\n/T\n(a b)\n/H\n<4142>\n>>\n");
}

}  // namespace
}  // namespace pdfengine
