/*
 * Checks the font constant tables and their lookups: charset names per encoding vector, the CFF
 * standard strings and Mac glyph order, glyph-name to Unicode conversion, Differences arrays,
 * WinAnsi and PDFDoc conversions, and the built-in AFM widths. Many tests first fill an output
 * with a marker such as "stale", "keep" or -1, so a slot the function failed to write shows up as
 * a failure. Two tests compare against files from installed packages and call MISSING_ORACLE when
 * those files are absent. Tables are checked by their lengths and by sampled entries, not in full.
 */
#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "../../Oracles.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;

// One expectation: the name GetCharsetNames must put at code for the given vector.
struct NameCase {
  TPDFEncodingVector vector;
  int code;
  std::string name;
};

// Samples cover ordinary names, codes a vector leaves as .notdef, WinAnsi's repeated bullet, space
// and hyphen slots, and vectors with no table (Identity-H, MacExpert, the out-of-range value 42),
// which give .notdef at the sampled code. Symbol's 0x7F expects an empty name, not .notdef.
TEST(GetCharsetNames, NamesAndDefaultsOfEachVector) {
  const std::vector<NameCase> cases = {
      {peStandard, 0x41, "A"},           {peStandard, 0x27, "quoteright"},
      {peStandard, 0x60, "quoteleft"},   {peStandard, 0xE1, "AE"},
      {peStandard, 0x80, ".notdef"},     {peStandard, 0x20, "space"},
      {peWinAnsi, 0x80, "Euro"},         {peWinAnsi, 0x81, "bullet"},
      {peWinAnsi, 0x95, "bullet"},       {peWinAnsi, 0x7F, "bullet"},
      {peWinAnsi, 0x20, "space"},        {peWinAnsi, 0xA0, "space"},
      {peWinAnsi, 0x2D, "hyphen"},       {peWinAnsi, 0xAD, "hyphen"},
      {peWinAnsi, 0x1F, ".notdef"},      {peWinAnsi, 0x27, "quotesingle"},
      {peMacRoman, 0xCA, "space"},       {peMacRoman, 0xDB, "currency"},
      {peMacRoman, 0x80, "Adieresis"},   {peMacRoman, 0xF0, ".notdef"},
      {pePDFDoc, 0xA0, "Euro"},          {pePDFDoc, 0x18, "breve"},
      {pePDFDoc, 0x7F, ".notdef"},       {peSymbol, 0x61, "alpha"},
      {peSymbol, 0x7F, ""},              {peSymbol, 0x20, "space"},
      {peIdentityH, 0x41, ".notdef"},    {peMacExpertEncoding, 0x41, ".notdef"},
      {static_cast<TPDFEncodingVector>(42), 0x41, ".notdef"},
  };
  TPDFCharsetNames names;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.vector) << " code " << c.code);
    // Refilling before each call proves GetCharsetNames writes the sampled slot itself, rather
    // than leaving what an earlier case put there.
    names.fill("stale");
    GetCharsetNames(c.vector, names);
    EXPECT_EQ(names[c.code], c.name);
  }
}

// Each table is checked by its length and a few indexed entries. The ASSERT stops a table of the
// wrong length before the sampled indexes could read past its end.
TEST(FontReaderTables, CFFStandardStringsAndMacGlyphOrder) {
  const struct {
    std::span<const char* const> names;
    size_t count;
    std::vector<std::pair<size_t, std::string>> samples;
  } tables[] = {
      {GetCFFStandardStrings(), 391, {{0, ".notdef"}, {1, "space"}, {96, "exclamdown"}, {390, "Semibold"}}},
      {GetMacGlyphNames(), 258, {{0, ".notdef"}, {2, "nonmarkingreturn"}, {3, "space"}, {257, "dcroat"}}},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.count);
    ASSERT_EQ(t.names.size(), t.count);
    for (const auto& [index, name] : t.samples) EXPECT_EQ(t.names[index], name);
  }
}

// Names of "C" followed by decimal digits take their value from the digits, cut to 16 bits: C65601
// gives 65601 & 0xFFFF = 65. Any other character after the C, as in C6a, gives 0. Plain "C" and
// "Cdot" are looked up as names. Lookups are case-sensitive and exact, so "Space", "spac" and
// "spaces" give 0.
TEST(GetGlyphUnicode, TableAndCDigitsNames) {
  const std::vector<std::pair<std::string, uint16_t>> cases = {
      {"space", 0x0020}, {"Euro", 0x20AC}, {"minus", 0x2212}, {"A", 0x0041}, {"zero", 0x0030},
      {"zukatakana", 0x30BA},  // the last name of the table
      {"AE", 0x00C6},          // the first letter's table slot, not its first entry
      {"dalethatafpatah", 0x05D3},  // several values: the first is kept
      {"C65", 65}, {"C0065", 65}, {"C65601", 65601 & 0xFFFF}, {"C6a", 0},
      {"C", 0x0043},  // a name of the list, read from the table like any other
      // The Symbol font's names of GetUnicodeNames: "U+" and four to six hexadecimal
      // digits, a value of 16 bits.
      {"U+03B1", 0x03B1}, {"U+0020", 0x0020}, {"U+00F8E5", 0xF8E5}, {"U+1F600", 0}, {"U+03B", 0}, {"U+03BG", 0},
      {"U+0000041", 0}, {"u+03B1", 0},
      {"", 0}, {".notdef", 0}, {"uni0041", 0}, {"Space", 0}, {"spac", 0},
      {"spaces", 0}, {"~tilde", 0}, {"\x80"s, 0}, {"Cdot", 0x010A},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetGlyphUnicode(name), value);
  }
  // Beyond the 32-bit range: the conversion error that ends a font's analysis.
  EXPECT_THROW(GetGlyphUnicode("C4294967296"), EConvertError);
  EXPECT_THROW(GetGlyphUnicode("C99999999999999999999999"), EConvertError);
  EXPECT_EQ(GetGlyphUnicode("C2147483647"), 0xFFFF);
}

// Every name of the glyph list, as aglfn ships it, gives the first value of its line.
TEST(GetGlyphUnicode, AgreesWithTheGlyphList) {
  // Each line of the list that is not a comment reads name;hex. Only the first four hex digits
  // after the semicolon are kept, so a name with several values expects the first, as the
  // dalethatafpatah case above does.
  std::ifstream in("/usr/share/aglfn/glyphlist.txt");
  if (!in) MISSING_ORACLE("aglfn is not installed");
  std::map<std::string, uint16_t> expected;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t semi = line.find(';');
    expected.emplace(line.substr(0, semi), static_cast<uint16_t>(std::stoul(line.substr(semi + 1, 4), nullptr, 16)));
  }
  // The count catches a list file of another shape, and stops the test before the name-by-name
  // comparison.
  ASSERT_EQ(expected.size(), 4281u);
  int wrong = 0;
  // Every mismatch is counted, but only the first nine are named, so a broken table does not flood
  // the output.
  for (const auto& [name, value] : expected) {
    // "C" + digits names are read as numbers first; the list has none of that form.
    if (GetGlyphUnicode(name) != value && ++wrong < 10) ADD_FAILURE() << name;
  }
  EXPECT_EQ(wrong, 0);
}

// GetUnicodeNames gives each Symbol glyph a "U+" name that GetGlyphUnicode reads back to the same
// value. Codes without a Symbol glyph get an empty name, and the sampled WinAnsi code gets an
// empty name too.
TEST(GetUnicodeNames, SymbolGlyphsAsUnicodeNames) {
  TPDFCharsetNames names;
  names.fill("stale");
  GetUnicodeNames(peSymbol, names);
  EXPECT_EQ(names[0x61], "U+03B1");
  EXPECT_EQ(names[0x20], "U+0020");
  EXPECT_EQ(names[0x7F], "");
  EXPECT_EQ(GetGlyphUnicode(names[0x61]), 0x03B1);
  GetUnicodeNames(peWinAnsi, names);
  EXPECT_EQ(names[0x41], "");
}

// The running code starts at each number and rises by one per name, and names outside 0..255 are
// dropped rather than wrapped. 300 places neither at300 nor at301. 255 puts c at 255 and drops
// at256. 65 puts x at 65; the reference and the string are skipped without advancing, so z lands
// at 66. -1 drops neg, and zero lands at 0.
TEST(ApplyDifferencesArray, RunningCodeAndSkippedItems) {
  TPDFStructure structure;
  TPDFArray* differences = structure.NewArray(
      {structure.NewNumeric(300), structure.NewName("at300"), structure.NewName("at301"), structure.NewNumeric(255),
       structure.NewName("c"), structure.NewName("at256"), structure.NewNumeric(65), structure.NewName("x"),
       structure.NewIndirectRef(5, 0), structure.NewString("y", TPDFStringMode::smLiteral), structure.NewName("z"),
       // The top of the 32-bit range: the running code must not wrap back to 0..255.
       structure.NewNumeric(2147483647), structure.NewName("big1"), structure.NewName("big2"),
       structure.NewNumeric(-1), structure.NewName("neg"), structure.NewName("zero")});
  TPDFCharsetNames names;
  GetCharsetNames(peStandard, names);
  ApplyDifferencesArray(names, differences);
  EXPECT_EQ(names[255], "c");
  EXPECT_EQ(names[65], "x");
  EXPECT_EQ(names[66], "z");  // the reference and the string are skipped
  EXPECT_EQ(names[0], "zero");
  EXPECT_EQ(names[1], ".notdef");
  // Every slot is scanned, so an out-of-range name that landed anywhere, for example after
  // wrapping modulo 256, fails here.
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_NE(names[code], "big1");
    EXPECT_NE(names[code], "big2");
    EXPECT_NE(names[code], "at300");
    EXPECT_NE(names[code], "at301");
    EXPECT_NE(names[code], "at256");
  }
  ApplyDifferencesArray(names, nullptr);  // no array: nothing changes
  EXPECT_EQ(names[255], "c");
}

// GetUnicode gives each code exactly one UTF-16 unit. That unit is the glyph's value, or a single
// NUL when the name is unknown or, for code 0x00, .notdef; it is never an empty string.
TEST(GetUnicode, OneUnitPerCodeEvenWithoutValue) {
  TPDFCharsetNames names;
  GetCharsetNames(peWinAnsi, names);
  names[0x42] = "nosuchglyph";
  TPDFCharsetWide wide;
  GetUnicode(names, wide);
  EXPECT_EQ(wide[0x41], u"A");
  EXPECT_EQ(wide[0x80], u"\x20AC");
  EXPECT_EQ(wide[0x42], std::u16string(1, u'\0'));
  EXPECT_EQ(wide[0x00], std::u16string(1, u'\0'));
}

// GetWinAnsiFromUnicode returns the WinAnsi byte carrying that value, or 0 when no code carries
// it.
TEST(WinAnsiLookups, DisplayUnicodeAndGlyphNames) {
  EXPECT_EQ(GetWinAnsiFromUnicode(0x002D), 0x2D);  // "minus" carries U+002D but "hyphen" comes first
  EXPECT_EQ(GetWinAnsiFromUnicode(0x20AC), 0x80);
  EXPECT_EQ(GetWinAnsiFromUnicode(0x2212), 0);
  EXPECT_EQ(GetWinAnsiFromUnicode(0x0141), 0);  // Lslash has no WinAnsi code
  EXPECT_EQ(GetWinAnsiFromUnicode(0x03B1), 0);

  // Three kinds of name: a glyph name with a WinAnsi code; a "CID:" name, whose decimal number is
  // taken as the byte (233 is 0xE9); and names without a code, or empty ones, which give a single
  // NUL byte.
  TPDFCharsetNames names;
  names.fill("");
  names[1] = "Euro";
  names[2] = "CID:233";
  names[4] = "alpha";
  TPDFCharsetNames display;
  GetWinAnsiDisplay(names, display);
  EXPECT_EQ(display[1], "\x80");
  EXPECT_EQ(display[2], "\xE9");
  EXPECT_EQ(display[4], std::string(1, '\0'));
  EXPECT_EQ(display[0], std::string(1, '\0'));
  // A "CID:" name whose number is not digits makes the whole conversion throw EConvertError.
  names[3] = "CID:x";
  EXPECT_THROW(GetWinAnsiDisplay(names, display), EConvertError);

  // GetUnicodeGlyph overwrites the string only when the value has a glyph name. For U+4E00 it
  // leaves "keep" as it was.
  std::string glyph = "keep";
  GetUnicodeGlyph(0x00E9, glyph);
  EXPECT_EQ(glyph, "eacute");
  GetUnicodeGlyph(0x03B1, glyph);
  EXPECT_EQ(glyph, "alpha");
  GetUnicodeGlyph(0x002D, glyph);
  EXPECT_EQ(glyph, "hyphen");
  glyph = "keep";
  GetUnicodeGlyph(0x4E00, glyph);
  EXPECT_EQ(glyph, "keep");

  // Matches must be exact: a trailing space gives 0, as does a name outside the set. The IDs of
  // Zcaron and a are consecutive.
  EXPECT_EQ(GetCharID("A"), 1);
  EXPECT_EQ(GetCharID("zero"), 229);
  EXPECT_EQ(GetCharID("Zcaron") + 1, GetCharID("a"));
  EXPECT_EQ(GetCharID("alpha"), 0);
  EXPECT_EQ(GetCharID("a "), 0);
}

// A name the font knows takes its width from the font's table. A name it lacks, .notdef included,
// gets 750. Font 14 is filled by code, not by name: 127 and 150 get 0, while 31 and 255 are left
// untouched. Fonts 0 and 15 write nothing.
TEST(GetAFMWidths, ByNameByCodeAndUnknown) {
  TPDFCharsetNames names;
  GetCharsetNames(peWinAnsi, names);
  names[0x42] = "nosuchglyph";
  TPDFCharsetWidths widths;
  widths.fill(-1);
  GetAFMWidths(5, names, widths);
  EXPECT_EQ(widths[0x41], 667);
  EXPECT_EQ(widths[0x20], 278);
  EXPECT_EQ(widths[0x42], 750);
  EXPECT_EQ(widths[0x00], 750);  // .notdef is no Latin name
  GetAFMWidths(1, names, widths);
  EXPECT_EQ(widths[0x41], 600);

  GetCharsetNames(peSymbol, names);
  GetAFMWidths(13, names, widths);
  EXPECT_EQ(widths[0x61], 631);  // alpha
  EXPECT_EQ(widths[0x7F], 750);

  widths.fill(-1);
  GetAFMWidths(14, names, widths);
  EXPECT_EQ(widths[0x21], 974);
  EXPECT_EQ(widths[127], 0);
  EXPECT_EQ(widths[150], 0);
  EXPECT_EQ(widths[31], -1);
  EXPECT_EQ(widths[255], -1);

  widths.fill(-1);
  GetAFMWidths(0, names, widths);
  GetAFMWidths(15, names, widths);
  EXPECT_EQ(widths[0x41], -1);
}

// Collects each metric line of an AFM file that has C, WX and N fields in that order. The map is
// keyed by glyph name, or by the code as decimal text when ByCode is set. A file that cannot be
// opened gives an empty map.
std::map<std::string, int> ReadAFMWidths(const std::filesystem::path& File, bool ByCode) {
  std::map<std::string, int> widths;
  std::ifstream in(File);
  static const std::regex metric(R"(C (-?\d+) ; WX (\d+) ; N (\S+) ;)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, metric)) widths[ByCode ? m[1].str() : m[3].str()] = std::stoi(m[2]);
  }
  return widths;
}

// The metric-compatible URW fonts give the same widths. Their fraction slash is drawn
// narrower in the sans family, so that one glyph differs there.
TEST(GetAFMWidths, AgreeWithMetricCompatibleFonts) {
  const std::filesystem::path dir = "/usr/share/fonts/type1/urw-base35";
  if (!std::filesystem::exists(dir / "NimbusSans-Regular.afm")) MISSING_ORACLE("fonts-urw-base35 is not installed");
  const char* const files[] = {"NimbusMonoPS-Regular", "NimbusMonoPS-Bold", "NimbusMonoPS-BoldItalic",
                               "NimbusMonoPS-Italic",  "NimbusSans-Regular", "NimbusSans-Bold",
                               "NimbusSans-BoldItalic", "NimbusSans-Italic",  "NimbusRoman-Regular",
                               "NimbusRoman-Bold",     "NimbusRoman-Italic", "NimbusRoman-BoldItalic",
                               "StandardSymbolsPS"};
  // Fonts 1 to 13 pair with the file names by position. The symbol font reads names through the
  // Symbol vector and the rest through PDFDoc, so most glyphs get a code. At least 181 comparisons
  // must remain after the skips, so the test cannot pass by skipping everything.
  for (int font = 1; font <= 13; ++font) {
    SCOPED_TRACE(files[font - 1]);
    const auto afm = ReadAFMWidths(dir / (std::string(files[font - 1]) + ".afm"), false);
    TPDFCharsetNames names;
    GetCharsetNames(font == 13 ? peSymbol : pePDFDoc, names);
    TPDFCharsetWidths widths;
    GetAFMWidths(font, names, widths);
    int compared = 0;
    for (int code = 0; code < 256; ++code) {
      const auto found = afm.find(names[code]);
      if (found == afm.end() || names[code] == ".notdef" || (names[code] == "fraction" && font >= 5 && font <= 8))
        continue;
      EXPECT_EQ(widths[code], found->second) << names[code];
      ++compared;
    }
    EXPECT_GT(compared, 180);
  }
  // Dingbats are compared by code. Each code from 32 to 254 must equal the AFM width, or 0 when
  // the AFM has no such code; the array starts zero-filled.
  const auto dingbats = ReadAFMWidths(dir / "D050000L.afm", true);
  TPDFCharsetWidths widths;
  widths.fill(0);
  TPDFCharsetNames names;
  GetAFMWidths(14, names, widths);
  for (int code = 32; code <= 254; ++code) {
    const auto found = dingbats.find(std::to_string(code));
    EXPECT_EQ(widths[code], found == dingbats.end() ? 0 : found->second) << code;
  }
}

// An FE FF prefix makes the rest big-endian UTF-16, with no check of surrogates. A trailing odd
// byte becomes the high byte of a last unit, so 0x20 gives U+2000. Without the full prefix, each
// byte is mapped through PDFDoc: 0x80 gives U+2022, 0xA0 gives U+20AC, and a lone FE stays U+00FE.
TEST(PDFDocStrings, WideUTF8AndWinAnsi) {
  EXPECT_EQ(GetWideStringFromPDFDoc("\xFE\xFF\x00\x41\x20"s), u"A\x2000");
  EXPECT_EQ(GetWideStringFromPDFDoc("\xFE\xFF\xD8\x00"s), u"\xD800");  // no check of the units
  EXPECT_EQ(GetWideStringFromPDFDoc("\xFE\xFF"s), u"");
  EXPECT_EQ(GetWideStringFromPDFDoc("\x80\xA0\x41"s), u"\x2022\x20AC" u"A");
  EXPECT_EQ(GetWideStringFromPDFDoc("\xFE"s), u"\xFE");
  EXPECT_EQ(GetUTF8FromPDFDoc("\xA0"s), "\xE2\x82\xAC");

  // Each byte is rewritten on its own, even after FE FF. Sorting and comparing all 256 outputs
  // shows the mapping is a permutation.
  EXPECT_EQ(GetPDFDocFromWinAnsi("\x80\x95\x41\xAD\x9D"s), "\xA0\x80\x41\x9B\xAD"s);
  EXPECT_EQ(GetPDFDocFromWinAnsi("\xFE\xFF\x80"s), "\xFE\xFF\x80"s);
  // A permutation: every byte has exactly one source.
  std::string all(256, '\0');
  for (int c = 0; c < 256; ++c) all[c] = static_cast<char>(c);
  std::string mapped = GetPDFDocFromWinAnsi(all);
  std::sort(mapped.begin(), mapped.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(mapped, all);
}

// The table is indexed by CFF standard string ID, with -1 for no text. Names with a WinAnsi code
// get its Unicode value, and names without one, such as fraction, get -1.
TEST(StandardStringUnicode, LatinTextOfTheCFFStrings) {
  const auto& table = GetStandardStringUnicode();
  EXPECT_EQ(table[0], -1);
  EXPECT_EQ(table[1], 0x20);     // space
  EXPECT_EQ(table[34], 0x41);    // A
  EXPECT_EQ(table[106], -1);     // guillemotleft stays without text
  EXPECT_EQ(table[107], 0x2039); // guilsinglleft
  EXPECT_EQ(table[99], -1);     // fraction has no WinAnsi code
  EXPECT_EQ(table[229], -1);
  EXPECT_EQ(table[253], 0x20AC);
  EXPECT_EQ(table[330], 0xAD);
  EXPECT_EQ(table[354], 0x20);
}

// GetDingbats empties its argument. ScreenFonts returns the same empty list for both argument
// pairs tried.
TEST(BuiltInPrograms, NoDingbatsProgramAndNoScreenFonts) {
  std::string program = "stale";
  GetDingbats(program);
  EXPECT_EQ(program, "");
  EXPECT_EQ(ScreenFonts(0, 0)->Count(), 0);
  EXPECT_EQ(ScreenFonts(1, 2), ScreenFonts(0, 0));
}

}  // namespace
}  // namespace pdfengine
