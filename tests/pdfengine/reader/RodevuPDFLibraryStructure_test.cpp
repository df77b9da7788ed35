/*
 * Exercises the object model of TPDFStructure: objects are made by and counted in a structure,
 * write themselves back in PDF syntax, and give typed values out of dictionaries. Settings held by
 * the structure, PDFPrecNum and OldFormat, change how its objects write from then on, so tests
 * check output after changing them. References reach their targets through a lookup passed to a
 * call or, when that is null, through the structure's FOnIndObjLookup callback. Parsed objects
 * start unchanged, and edits mark them changed.
 */
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace pdfengine {
namespace {

using namespace std::string_literals;

TEST(TPDFObjectOutput, ScalarsInPDFSyntax) {
  TPDFStructure s;
  EXPECT_EQ(s.NewNumeric(12)->Output(), "12");
  EXPECT_EQ(s.NewNumeric(0.5)->Output(), "0.5");
  // Numbers default to four decimals with trailing zeros dropped, so 0.5 stays 0.5 and one third
  // gives 0.3333.
  EXPECT_EQ(s.NewNumeric(1.0 / 3)->Output(), "0.3333");
  EXPECT_EQ(s.NewNumeric(-0.25)->Output(), "-0.25");
  EXPECT_EQ(s.NewBoolean(true)->Output(), "true");
  EXPECT_EQ(s.NewNull()->Output(), "null");
  EXPECT_EQ(s.NewIndirectRef(12, 0)->Output(), "12 0 R");
  EXPECT_EQ(s.NewString("a(b)c", TPDFStringMode::smLiteral)->Output(), "(a\\(b\\)c)");
  // Parentheses, the backslash and these five control characters are escaped, while 0x01 and 0xFF
  // are written raw.
  EXPECT_EQ(s.NewString("\b\t\n\f\r\\\x01\xFF"s, TPDFStringMode::smLiteral)->Output(), "(\\b\\t\\n\\f\\r\\\\\x01\xFF)"s);
  EXPECT_EQ(s.NewString("\x00\xFF"s, TPDFStringMode::smHex)->Output(), "<00FF>");
  EXPECT_EQ(s.NewString("", TPDFStringMode::smHex)->Output(), "<>");
  // Names escape a space, and '#' itself, as '#' plus two uppercase hex digits.
  EXPECT_EQ(s.NewName("A B#")->Output(), "/A#20B#23");
  // The delimiters /, ( and ) and bytes from 0x7F up are escaped the same way.
  EXPECT_EQ(s.NewName("a/b(c)\x7F\x80"s)->Output(), "/a#2Fb#28c#29#7F#80");
  // Precision is read when output is written, so the same kind of value now gets eight decimals.
  s.PDFPrecNum = 8;
  EXPECT_EQ(s.NewNumeric(1.0 / 3)->Output(), "0.33333333");
}

TEST(TPDFNumeric, AsIntegerRoundsHalfToEvenAndFailsToZero) {
  TPDFStructure s;
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, and -2.5 to -2. A value outside the
  // 32-bit range, here 3e9, gives 0, and so does NaN.
  EXPECT_EQ(s.NewNumeric(2.5)->AsInteger(), 2);
  EXPECT_EQ(s.NewNumeric(3.5)->AsInteger(), 4);
  EXPECT_EQ(s.NewNumeric(-2.5)->AsInteger(), -2);
  EXPECT_EQ(s.NewNumeric(3e9)->AsInteger(), 0);
  EXPECT_EQ(s.NewNumeric(std::numeric_limits<double>::quiet_NaN())->AsInteger(), 0);
}

TEST(TPDFArrayOutput, BreaksLinesPastEightyCharacters) {
  TPDFStructure s;
  EXPECT_EQ(s.NewArray()->Output(), "[ ]");
  EXPECT_EQ(s.NewIntArray({0, 0, 612, 792})->Output(), "[ 0 0 612 792 ]");
  std::vector<int32_t> forty(40, 12345);
  const std::string out = s.NewIntArray(forty)->Output();
  // Each item with its space is 6 characters; the line breaks after the item that
  // takes it past 80 characters: "[ " and 14 items make 86.
  const size_t firstBreak = out.find('\n');
  EXPECT_EQ(firstBreak, 2u + 14 * 6);
  // The second line holds 14 items too, having no "[ " in front; the 40 items split 14, 14 and 12.
  EXPECT_EQ(out.find('\n', firstBreak + 1), firstBreak + 1 + 14 * 6);
  EXPECT_EQ(out.substr(out.size() - 2), " ]");
}

TEST(TPDFDictionaryOutput, OldAndCompactLayouts) {
  TPDFStructure s;
  TPDFDictionary* empty = s.NewDictionary();
  // In the default layout even an empty dictionary puts its brackets on separate lines, with one
  // entry per line.
  EXPECT_EQ(empty->Output(), "<<\n>>\n");
  TPDFDictionary* d = s.NewDictionary();
  d->Add("Type", s.NewName("Page"));
  EXPECT_EQ(d->Output(), "<<\n/Type /Page\n>>\n");
  d->Add("Kids", s.NewArray({s.NewIndirectRef(3, 0)}));
  EXPECT_EQ(d->Output(), "<<\n/Type /Page\n/Kids [ 3 0 R ]\n>>\n");
  // In the compact layout an empty dictionary, or one with a single numeric entry, fits on one
  // line. The two-entry outer dictionary still takes a line per entry while its inner dictionary
  // stays compact.
  s.OldFormat = false;
  EXPECT_EQ(empty->Output(), "<< >>\n");
  TPDFDictionary* one = s.NewDictionary();
  one->Add("N", s.NewNumeric(1));
  EXPECT_EQ(one->Output(), "<< /N 1 >>\n");
  TPDFDictionary* nested = s.NewDictionary();
  nested->Add("A", one);
  nested->Add("B", s.NewNumeric(2));
  EXPECT_EQ(nested->Output(), "<<\n/A << /N 1 >>\n/B 2\n>>\n");
}

TEST(TPDFDictionary, CommonKeysAreSharedAndParsedKeysAreNot) {
  TPDFStructure s;
  TPDFDictionary* a = s.NewDictionary();
  TPDFDictionary* b = s.NewDictionary();
  a->Add("Type", s.NewName("Page"));
  b->Add("Type", s.NewName("Pages"));
  // Keys added by name here are the structure's shared name objects, so both dictionaries hold the
  // same Type key.
  EXPECT_EQ(a->GetEntry(0).Key, b->GetEntry(0).Key);
  EXPECT_TRUE(a->GetEntry(0).Key->FCommon);
  a->Add("Foo", s.NewNumeric(1));
  b->Add("Foo", s.NewNumeric(2));
  // Foo is not shared between the two dictionaries, yet its key is still flagged FCommon.
  EXPECT_NE(a->GetEntry(1).Key, b->GetEntry(1).Key);
  EXPECT_TRUE(b->GetEntry(1).Key->FCommon);

  auto* parsed = static_cast<TPDFDictionary*>(s.Decode("<< /Type /Page >>"));
  // Keys read by the parser are separate objects and are not flagged common.
  EXPECT_NE(parsed->GetEntry(0).Key, a->GetEntry(0).Key);
  EXPECT_FALSE(parsed->GetEntry(0).Key->FCommon);

  // Renaming a shared key renames it in every dictionary that uses it.
  a->RenameKey("Type", "Kind");
  // b held the shared key, so b now has no /Type and DictType reads empty.
  EXPECT_EQ(b->DictType(), "");
  EXPECT_NE(b->FindValueByKeyName("Kind", false), nullptr);
}

TEST(TPDFDictionary, AddReplacesInPlaceAndRefusesItself) {
  TPDFStructure s;
  auto* d = static_cast<TPDFDictionary*>(s.Decode("<< /A 1 /B 2 >>"));
  EXPECT_FALSE(d->HasChanged());
  // Replacing an existing key keeps its position and marks the parsed dictionary changed.
  d->Add("A", s.NewNumeric(3));
  EXPECT_EQ(d->GetEntry(0).Key->FValue, "A");
  EXPECT_EQ(d->IntValue("A", -1), 3);
  EXPECT_TRUE(d->HasChanged());
  auto* e = static_cast<TPDFDictionary*>(s.Decode("<< /A 1 >>"));
  // Adding a dictionary into itself is refused and the count stays 1, yet the dictionary still
  // counts as changed.
  e->Add("Self", e);
  EXPECT_EQ(e->GetCount(), 1);
  EXPECT_TRUE(e->HasChanged());
  // An index past the end gives an entry with a null key.
  EXPECT_EQ(d->GetEntry(5).Key, nullptr);
  // B holds a number, so StringValue gives empty; IntValue gives the default for a missing key.
  EXPECT_EQ(d->StringValue("B"), "");
  EXPECT_EQ(d->IntValue("Missing", 7), 7);
}

TEST(TPDFStructure, RemoveObjectSparesHeldObjectsAndCommonNames) {
  TPDFStructure s;
  auto* d = static_cast<TPDFDictionary*>(s.Decode("<< /A [ 1 2 ] >>"));
  TPDFObject* array = d->FindValueByKeyName("A", false);
  const int32_t count = s.GetObjectCount();
  // The dictionary still holds the array, so RemoveObject leaves it and the count unchanged.
  s.RemoveObject(array);
  EXPECT_EQ(s.GetObjectCount(), count);
  TPDFDictionary* other = s.NewDictionary();
  other->Add("Type", s.NewName("X"));
  TPDFName* key = other->GetEntry(0).Key;
  other->DeleteEntryByKeyName("Type");
  // Even once its entry is deleted, the common Type name stays in the structure.
  s.RemoveObject(key);
  EXPECT_EQ(s.FindName("Type"), key);  // common: never freed this way

  // A purged array is freed, its items (still held by it when offered) are not.
  TPDFArray* lone = s.NewIntArray({1, 2});
  const int32_t before = s.GetObjectCount();
  // Purge frees one object, the array, and not the two numbers it holds.
  lone->Purge();
  EXPECT_EQ(s.GetObjectCount(), before - 1);

  TPDFStructure elsewhere;
  // An object of another structure is not freed through s, and its own structure still counts it.
  s.RemoveObject(elsewhere.NewNull());
  EXPECT_EQ(elsewhere.GetObjectCount(), 1);
}

TEST(TPDFStream, SetStreamSetToAndDecodedData) {
  TPDFStructure s;
  // Compressing sets /Filter /FlateDecode and /Length to the size of the compressed bytes, and
  // decoding gives the text back.
  TPDFStream* stream = s.NewStream("hello hello hello hello", true);
  EXPECT_EQ(stream->FDictionary->StringValue("Filter"), "FlateDecode");
  EXPECT_EQ(stream->FDictionary->IntValue("Length", -1), static_cast<int32_t>(stream->FStream.size()));
  EXPECT_EQ(stream->GetDecodedStream(), "hello hello hello hello");
  // SetTo without compression removes /Filter and sets /Length to the new size. The stream writes
  // as the dictionary, "stream", a newline, the bytes, a newline and "endstream".
  stream->SetTo("plain", false);
  EXPECT_EQ(stream->FDictionary->FindValueByKeyName("Filter", false), nullptr);
  EXPECT_EQ(stream->FDictionary->IntValue("Length", -1), 5);
  EXPECT_EQ(stream->Output(), "<<\n/Length 5\n>>\nstream\nplain\nendstream");
  // Without the flag, text is stored one byte per character (the euro sign U+20AC as 0xA0) and
  // decodes back to the same text.
  TPDFStream* text = s.NewTextStream(u"\x20AC" u"5", false);
  EXPECT_EQ(text->FStream, "\xA0" "5");
  EXPECT_EQ(text->GetDecodedTextStream(), u"\x20AC" u"5");
}

TEST(TPDFString, TextStringOptions) {
  TPDFStructure s;
  struct Case {
    int options;
    std::string bytes;
    TPDFStringMode mode;
  };
  // Option 1 writes UTF-16BE after the FE FF mark, and option 2 selects hexadecimal output. Option
  // 4 keeps the old bytes and mode, though the string still counts as changed.
  for (const Case& c : {Case{0, "A", TPDFStringMode::smLiteral}, Case{1, "\xFE\xFF\x00\x41"s, TPDFStringMode::smLiteral},
                        Case{2, "A", TPDFStringMode::smHex}, Case{3, "\xFE\xFF\x00\x41"s, TPDFStringMode::smHex},
                        Case{4, "old", TPDFStringMode::smLiteral}}) {
    SCOPED_TRACE(c.options);
    TPDFString* str = s.NewString("old", TPDFStringMode::smLiteral);
    // Clearing the flag first lets HasChanged show that SetToTextString sets it.
    str->FChanged = false;
    str->SetToTextString(u"A", c.options);
    EXPECT_EQ(str->AsString(), c.bytes);
    EXPECT_EQ(str->StringMode, c.mode);
    EXPECT_TRUE(str->HasChanged());
  }
}

TEST(TPDFRectangle, SwapsInvertedCornersAndRejectsNonBoxes) {
  TPDFStructure s;
  TPDFRectangle r(static_cast<TPDFArray*>(s.Decode("[612 792 0 0]")));
  // Corners given upper right first are swapped, so left is 0 and width and height come out
  // positive.
  ASSERT_TRUE(r.IsRectangle());
  EXPECT_EQ(r.GetWidth(), 612);
  EXPECT_EQ(r.GetHeight(), 792);
  EXPECT_EQ(r.GetDimension(TPDFDimension::pdLeft), 0);
  // Three numbers, a reference among the items, or no array at all are not rectangles, and a
  // rejected one reports width 0.
  EXPECT_FALSE(TPDFRectangle(static_cast<TPDFArray*>(s.Decode("[0 0 612]"))).IsRectangle());
  TPDFRectangle withRef(static_cast<TPDFArray*>(s.Decode("[0 0 612 5 0 R]")));
  EXPECT_FALSE(withRef.IsRectangle());
  EXPECT_EQ(withRef.GetWidth(), 0);
  EXPECT_FALSE(TPDFRectangle(nullptr).IsRectangle());

  auto* box = static_cast<TPDFArray*>(s.Decode("[10 20 0 0]"));
  TPDFRectangle fixed(box);
  fixed.Fix();  // the pointers were swapped already, so the values stay
  EXPECT_EQ(box->Output(), "[ 10 20 0 0 ]");
}

TEST(TPDFIndRef, ObjThroughTheStructuresLookup) {
  TPDFStructure s;
  TPDFIndRef* ref = s.NewIndirectRef(4, 0);
  // With no callback set, Obj finds nothing.
  EXPECT_EQ(ref->Obj(), nullptr);
  TPDFObject* target = s.NewNumeric(9);
  // The callback gets the reference itself as sender plus its object number, and returns the
  // target through obj.
  s.FOnIndObjLookup = [&](void* sender, int32_t objNum, int32_t, TPDFObject*& obj) {
    EXPECT_EQ(sender, ref);
    obj = objNum == 4 ? target : nullptr;
  };
  EXPECT_EQ(ref->Obj(), target);
}

TEST(TPDFDictionary, AssignAcrossStructuresCopiesThroughText) {
  TPDFStructure a, b;
  auto* source = static_cast<TPDFDictionary*>(a.Decode("<< /Type /Font /W [1 2] >>"));
  TPDFDictionary* target = b.NewDictionary();
  // Copying from another structure goes through the text form, so the copied values belong to b.
  target->Assign(source);
  EXPECT_EQ(target->DictType(), "Font");
  EXPECT_EQ(target->GetEntry(1).Value->FOwner, &b);
  TPDFDictionary* more = b.NewDictionary();
  more->Add("Type", b.NewName("Keep"));
  // AddDict keeps keys already present: Type stays Keep and only /W is added, giving two entries.
  more->AddDict(source);
  EXPECT_EQ(more->DictType(), "Keep");
  EXPECT_EQ(more->GetCount(), 2);
}

// Every typed lookup of every key: the one of the value's kind finds it (an indirect
// value resolved once through the lookup), all others find nothing.
TEST(TypedAccess, EachKeyIsFoundAsItsOwnKindOnly) {
  TPDFStructure s;
  // ToNothing resolves to nothing. ToReference resolves to another reference, which is not
  // followed further and so has kind 'I'. Null has kind '0'. No getter takes 'I' or '0', so each
  // getter gives null for those keys.
  TPDFDictionary* dict = ToDictionary(s.Decode(
      "<< /B true /n 7 /s (x) /N /Name /A [1 2] /D << /K 1 >> /Null null "
      "/ToNumber 5 0 R /ToStream 7 0 R /ToNothing 6 0 R /ToReference 8 0 R >>"));
  ASSERT_NE(dict, nullptr);
  TPDFNumeric* five = s.NewNumeric(5);
  TPDFStream* stream = s.NewStream("data", false);
  TPDFIndRef* toFive = s.NewIndirectRef(5, 0);
  const TPDFFindObjectEvent lookup = [&](TPDFIndRef* ref) -> TPDFObject* {
    switch (ref->ObjNum) {
      case 5: return five;
      case 7: return stream;
      case 8: return toFive;
      default: return nullptr;
    }
  };
  // Each getter is paired with the SpyType of the values it should return.
  const std::pair<char, std::function<TPDFObject*(std::string_view)>> getters[] = {
      {'B', [&](std::string_view key) { return dict->GetBooleanFor(key, lookup); }},
      {'n', [&](std::string_view key) { return dict->GetNumericFor(key, lookup); }},
      {'s', [&](std::string_view key) { return dict->GetStringFor(key, lookup); }},
      {'N', [&](std::string_view key) { return dict->GetNameFor(key, lookup); }},
      {'A', [&](std::string_view key) { return dict->GetArrayFor(key, lookup); }},
      {'D', [&](std::string_view key) { return dict->GetDictFor(key, lookup); }},
      {'S', [&](std::string_view key) { return dict->GetStreamFor(key, lookup); }},
  };
  struct Case {
    const char* key;
    char kind;  // of the value found; 0 for none
  };
  const Case cases[] = {
      {"B", 'B'},         {"n", 'n'},           {"s", 's'},          {"N", 'N'},
      {"A", 'A'},         {"D", 'D'},           {"Null", '0'},       {"ToNumber", 'n'},
      {"ToStream", 'S'},  {"ToNothing", 0},     {"ToReference", 'I'}, {"Missing", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // GetResolvedFor returns a value of any kind; a typed getter must give that same pointer
    // exactly when its kind matches, and null otherwise.
    TPDFObject* resolved = dict->GetResolvedFor(c.key, lookup);
    EXPECT_EQ(resolved ? resolved->SpyType : 0, c.kind);
    for (const auto& [kind, get] : getters) {
      SCOPED_TRACE(kind);
      EXPECT_EQ(get(c.key), kind == c.kind ? resolved : nullptr);
    }
  }
}

TEST(TypedAccess, WithoutALookupAReferenceGoesThroughTheStructure) {
  TPDFStructure s;
  TPDFDictionary* dict = ToDictionary(s.Decode("<< /Size 4 0 R >>"));
  ASSERT_NE(dict, nullptr);
  // A null lookup falls back to FOnIndObjLookup, which is unset here, so the reference resolves to
  // nothing.
  EXPECT_EQ(dict->GetNumericFor("Size", nullptr), nullptr);
  TPDFNumeric* four = s.NewNumeric(4);
  s.FOnIndObjLookup = [&](void*, int32_t objNum, int32_t, TPDFObject*& obj) { obj = objNum == 4 ? four : nullptr; };
  EXPECT_EQ(dict->GetNumericFor("Size", nullptr), four);
  // The To* casts pass null through, accept const pointers, and give null for a value of another
  // kind.
  EXPECT_EQ(ToNumeric(static_cast<TPDFObject*>(nullptr)), nullptr);
  const TPDFObject* constFour = four;
  EXPECT_EQ(ToNumeric(constFour), four);
  EXPECT_EQ(ToName(constFour), nullptr);
}

}  // namespace
}  // namespace pdfengine
