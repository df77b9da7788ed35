#include "pdfengine/fonts/RodevuPDFLibraryType1.h"

#include <gtest/gtest.h>

#include "FontPrograms.h"

using namespace pdfengine;
using namespace fonttest;

namespace {

std::string Segment(int Type, const std::string& Data, int64_t Length = -1) {
  const uint32_t n = static_cast<uint32_t>(Length < 0 ? static_cast<int64_t>(Data.size()) : Length);
  return U8(0x80) + U8(static_cast<uint32_t>(Type)) + U8(n) + U8(n >> 8) + U8(n >> 16) + U8(n >> 24) + Data;
}

std::unique_ptr<TPDFType1Decoder> DecodedClearText(const std::string& Text) {
  auto d = std::make_unique<TPDFType1Decoder>();
  d->FClearTextPortion = Text;
  EXPECT_TRUE(d->DecodeFontDict());
  return d;
}

TEST(Type1Decoder, PfbSegments) {
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Result;
    std::string Clear, Encrypted, Fixed;
  };
  const Case cases[] = {
      {"three portions", Segment(1, "clear") + Segment(2, "secret") + Segment(1, "zeros") + U8(0x80) + U8(3), true,
       "clear", "secret", "zeros"},
      // The second segment claims more than is there: the bytes present are kept.
      {"short second", Segment(1, "clear") + Segment(2, "sec", 100), false, "clear", "sec", ""},
      // A length of 2 GiB over a few bytes: only those bytes are read (nothing is
      // allocated for the rest).
      {"huge length", Segment(1, "abc", 0x7FFFFFFF), false, "abc", "", ""},
      {"no header (PFA text)", "%!PS-AdobeFont-1.0", false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFType1Decoder d;
    EXPECT_EQ(d.LoadPFBFromString(c.Bytes), c.Result);
    EXPECT_EQ(d.ClearTextPortion(), c.Clear);
    EXPECT_EQ(d.EncryptedPortion(), c.Encrypted);
    EXPECT_EQ(d.FixedContentPortion(), c.Fixed);
  }
  TPDFType1Decoder empty;
  EXPECT_FALSE(empty.LoadPFBFromString(""));
}

TEST(Type1Decoder, FontFileStreamPortions) {
  struct Case {
    int Length1, Length2, Length3;
    bool Result;
  };
  const std::string data = "clear" "secret";
  for (const Case c : {Case{5, 6, 0, true}, Case{5, 6, 10, false}, Case{0, 6, 0, false}, Case{5, 0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.Length1 << " " << c.Length2 << " " << c.Length3);
    TPDFStructure s;
    TPDFDictionary* dict = s.NewDictionary();
    dict->Add("Length1", s.NewNumeric(c.Length1));
    dict->Add("Length2", s.NewNumeric(c.Length2));
    dict->Add("Length3", s.NewNumeric(c.Length3));
    TPDFStream* stream = s.NewStreamWithDict(data, dict);
    TPDFType1Decoder d;
    EXPECT_EQ(d.LoadPFBFromPDFStream(stream), c.Result);
    if (c.Length1 > 0 && c.Length2 > 0) {
      EXPECT_EQ(d.ClearTextPortion(), "clear");
      EXPECT_EQ(d.EncryptedPortion(), "secret");
    } else {
      EXPECT_EQ(d.ClearTextPortion(), "");
    }
  }
}

TEST(Type1Decoder, BuiltInEncodingAndMatrix) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::pair<int, std::string>> Expected;
  };
  const std::string head = "%!FontType1\n10 dict begin\n/FontName /T def\n";
  const Case cases[] = {
      {"standard", head + "/Encoding StandardEncoding def\ncurrentdict end\ncurrentfile eexec\n",
       {{65, "A"}, {32, "space"}, {128, ".notdef"}}},
      // Codes the program does not put keep their standard names.
      {"two codes", head + "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /Alpha put\n"
                           "dup 66 /Beta put\nreadonly def\ncurrentdict end\ncurrentfile eexec\n",
       {{65, "Alpha"}, {66, "Beta"}, {67, "C"}, {32, "space"}}},
      // A number sets the code, names do not advance it: code 32 ends as exclam.
      {"one code two names", head + "/Encoding 256 array\ndup 32 /space /exclam put\nreadonly def\ncurrentdict end\n",
       {{32, "exclam"}, {33, "exclam"}}},
      // A dictionary before the encoding, its brackets on lines of their own.
      {"dictionary first", head + "/GlyphNames2HostCode <<\n>> def\n/Encoding 256 array\n"
                                  "0 1 255 {1 index exch /.notdef put} for\ndup 1 /uni0053 put\nreadonly def\n"
                                  "currentdict end\ncurrentfile eexec\n",
       {{1, "uni0053"}, {65, "A"}}},
      // A code outside 0..255 stores nothing.
      {"code out of range", head + "/Encoding 256 array\ndup 300 /Alpha put\ndup -1 /Beta put\nreadonly def\nend\n",
       {{44, "comma"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPDFCharsetNames encoding = DecodedClearText(c.Text)->GetEncoding();
    for (const auto& [code, name] : c.Expected) EXPECT_EQ(encoding[static_cast<size_t>(code)], name) << code;
  }

  EXPECT_EQ(DecodedClearText(head + "/FontMatrix [0.0005 0 0 0.0005 0 0] readonly def\nend\n")->FontMatrixScaling(), 0.5);
  TPDFType1Decoder none;
  EXPECT_EQ(none.FontMatrixScaling(), 1);
  EXPECT_FALSE(none.DecodeFontDict());
  EXPECT_EQ(none.GetEncoding()[65], "A");
}

// tiny.pfb (made by the fixture generator): Private defines RD as -|, two Subrs,
// lenIV -1, CharStrings announced with 2 entries: A (5 bytes) and B (3 bytes).
TEST(Type1Decoder, ReadsAProgramWithItsOwnRDName) {
  TPDFType1Decoder d;
  ASSERT_TRUE(d.LoadPFBFromString(ReadFile(Fixture("tiny.pfb"))));
  ASSERT_TRUE(d.DecodeFontDict());
  EXPECT_EQ(d.GetEncoding()[65], "A");
  EXPECT_EQ(d.FontMatrixScaling(), 0.5);
  ASSERT_TRUE(d.DecodeEncryptedPortion());
  EXPECT_EQ(d.FRD, "-|");
  EXPECT_EQ(d.FLenIV, -1);
  ASSERT_EQ(d.FSubrs->Count(), 2);
  EXPECT_EQ(d.FSubrs->QGet(0), "\x01\x02\x03");
  EXPECT_EQ(d.FSubrs->QGet(1), "\x04\x05");
  ASSERT_EQ(d.GetCharStringCount(), 2);
  EXPECT_EQ(d.GetCharStringName(0), "A");
  EXPECT_EQ(d.FCharStringValues->QGet(0), "\x0a\x0b\x0c\x0d\x0e");
  EXPECT_EQ(d.GetCharStringName(1), "B");
  EXPECT_EQ(d.FCharStringValues->QGet(1), "\x1a\x1b\x1c");
  EXPECT_EQ(d.GetCharStringName(2), "");
}

TEST(Type1Decoder, EncryptedPortions) {
  struct Case {
    const char* Name;
    std::string Plain;
    bool Result;
    std::vector<std::string> Names;
    int32_t LenIV;
  };
  const Case cases[] = {
      {"plain", "/lenIV 4 def /CharStrings 2 dict dup begin /A 2 RD xy ND /B 1 RD z ND end", true, {"A", "B"}, 4},
      {"no lenIV", "2 index /CharStrings 1 dict begin /A 1 RD q ND end", true, {"A"}, 4},
      // A negative size reads nothing and never moves the reading backwards (read as
      // written, -6 would step back over the same text for ever).
      {"negative size", "2 index /CharStrings 2 dict begin /A -6 RD xyz ND /B 1 RD q ND end", true, {"A", "B"}, 4},
      // A size beyond the text takes what is left.
      {"oversized", "2 index /CharStrings 1 dict begin /A 99999 RD xyz", true, {"A"}, 4},
      // The list ends right after the RD token: the walk stops at its end.
      {"ends at RD", "2 index /CharStrings 5 /A 1 RD", true, {"A"}, 4},
      {"no CharStrings", "/Private 3 dict begin end", false, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFType1Decoder d;
    d.FEncryptedPortion = Eexec(c.Plain);
    EXPECT_EQ(d.DecodeEncryptedPortion(), c.Result);
    std::vector<std::string> names;
    for (int32_t i = 0; i < d.GetCharStringCount(); ++i) names.push_back(d.GetCharStringName(i));
    EXPECT_EQ(names, c.Names);
    EXPECT_EQ(d.FLenIV, c.LenIV);
  }
  TPDFType1Decoder negative;
  negative.FEncryptedPortion = Eexec("/lenIV -1 def");
  negative.DecodeEncryptedPortion();
  EXPECT_EQ(negative.FLenIV, -1);
}

TEST(Type1Decoder, EexecDecryption) {
  // Without "eexec" the decryption starts at the first byte and drops four plain bytes.
  EXPECT_EQ(TPDFType1Decoder::Decrypt(55665, 4, Eexec("hello")), "hello");
  TPDFType1Decoder d;
  d.FEncryptedPortion = Eexec("hello");
  EXPECT_EQ(d.DecryptedEncryptionPortion(), "hello");
  // After "eexec" and one separating byte.
  EXPECT_EQ(TPDFType1Decoder::Decrypt(55665, 4, "currentfile eexec\r" + Eexec("abc")), "abc");
  EXPECT_EQ(TPDFType1Decoder::Decrypt(55665, 4, "eexec"), "");
}

TEST(Type1Decoder, TokenizerFindsTheProgramsNames) {
  TPDFType1Decoder d;
  std::vector<std::string> tokens;
  d.Tokenize("/Private 5 dict dup begin /-| {string currentfile exch readstring pop} executeonly def "
             "/|- {noaccess def} def /| {noaccess put} def (a (nested) \\) string) <0A0B> % comment\n[1.5.3] "
             "<</a<0C>>>",
             tokens);
  EXPECT_EQ(d.FRD, "-|");
  EXPECT_EQ(d.FND, "|-");
  EXPECT_EQ(d.FNP, "|");
  const std::vector<std::string> tail(tokens.end() - 10, tokens.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"(a (nested) \\) string)", "0A0B", "[", "1.5", ".3", "]", "<<", "/a",
                                            "0C", ">>"}));
  d.Tokenize("", tokens);
  EXPECT_TRUE(tokens.empty());
  EXPECT_EQ(d.FRD, "");
}

}  // namespace
