// The font analysis against PDFium and mupdf: the Unicode text and the advance of every
// code a page shows, as the record gives them (FontsDump.h reads it as the
// text-showing code does), equal what PDFium reports (its characters' text and the
// advance from one character's origin to the next) and what `mutool draw -F stext`
// reports, over the generated fixtures (fixtures/pdf/generate) and, where present, the
// shared corpus's font cases. Where the analysis defines a code's text or width
// otherwise than those readers, the case is listed below with its reason; a listed
// case must still differ, so that the list stays true.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../Oracles.h"
#include "../../tools/FontsDump.h"
#include "pdfengine/text/RodevuPDFLibraryRendererTokenizer.h"

namespace fs = std::filesystem;

namespace pdfengine {
namespace {

const fs::path kFixtures = fs::path(STAVRENE_TEST_DATA) / "pdfengine/fonts/fixtures/pdf";

// ---- Running the oracles ----

std::pair<std::string, int> Shell(const std::string& Command) {
  std::string out;
  FILE* pipe = popen(Command.c_str(), "r");
  if (!pipe) return {"", -1};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string Quoted(const fs::path& P) { return "'" + P.string() + "'"; }

enum class Oracle { PDFium, Mupdf };

const char* Name(Oracle Who) { return Who == Oracle::PDFium ? "PDFium" : "mupdf"; }

struct OracleChar {
  char32_t Unicode = 0;
  double X = 0;
};

void AppendUtf16(std::u16string& Out, char32_t C) {
  if (C >= 0x10000) {
    Out.push_back(static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10)));
    Out.push_back(static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF)));
  } else {
    Out.push_back(static_cast<char16_t>(C));
  }
}

// PDFium's characters of page 1 without the ones it made up; nullopt without PDFium.
std::optional<std::vector<OracleChar>> PdfiumChars(const fs::path& File) {
  const auto [out, status] = Shell(Quoted(fs::path(STAVRENE_BIN_DIR) / "pdfium_chars") + " " + Quoted(File));
  if (status == 3) return std::nullopt;
  EXPECT_EQ(status, 0) << File;
  std::vector<OracleChar> chars;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    unsigned code = 0;
    double x = 0, y = 0, size = 0;
    int generated = 0;
    if (std::sscanf(line.c_str(), "%X\t%lf\t%lf\t%lf\t%d", &code, &x, &y, &size, &generated) == 5 && !generated)
      chars.push_back({code, x});
  }
  return chars;
}

// The value of attribute Name in an XML element, entities resolved.
std::u32string Attribute(const std::string& Element, const std::string& Name) {
  const size_t at = Element.find(" " + Name + "=\"");
  if (at == std::string::npos) return {};
  const size_t start = at + Name.size() + 3;
  const std::string raw = Element.substr(start, Element.find('"', start) - start);
  std::u32string value;
  for (size_t i = 0; i < raw.size();) {
    const auto byte = static_cast<unsigned char>(raw[i]);
    if (raw[i] == '&') {
      const size_t end = raw.find(';', i);
      const std::string entity = raw.substr(i + 1, end - i - 1);
      if (entity[0] == '#')
        value += static_cast<char32_t>(std::strtoul(entity.c_str() + (entity[1] == 'x' ? 2 : 1), nullptr,
                                                    entity[1] == 'x' ? 16 : 10));
      else
        value += entity == "amp" ? U'&' : entity == "lt" ? U'<' : entity == "gt" ? U'>' : entity == "quot" ? U'"' : U'\'';
      i = end + 1;
    } else if (byte < 0x80) {
      value += byte;
      ++i;
    } else {
      const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
      char32_t c = byte & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k) c = c << 6 | (static_cast<unsigned char>(raw[i + k]) & 0x3F);
      value += c;
      i += 1 + extra;
    }
  }
  return value;
}

// mupdf's characters of page 1; nullopt without mutool.
std::optional<std::vector<OracleChar>> MupdfChars(const fs::path& File) {
  if (Shell("command -v mutool >/dev/null 2>&1").second != 0) return std::nullopt;
  const auto [out, status] = Shell("mutool draw -q -F stext -O inhibit-spaces,preserve-ligatures,preserve-whitespace -o - " +
                                   Quoted(File) + " 1 2>/dev/null");
  EXPECT_EQ(status, 0) << File;
  std::vector<OracleChar> chars;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("<char ", 0) != 0) continue;
    const std::u32string c = Attribute(line, "c");
    const std::u32string x = Attribute(line, "x");
    chars.push_back({c.empty() ? 0 : c[0], std::strtod(std::string(x.begin(), x.end()).c_str(), nullptr)});
  }
  return chars;
}

// ---- What the analysis says of the codes a page shows ----

struct Shown {
  std::string Font;  // resource name
  int32_t Code = 0;
  std::u16string Text;
  double Width = 0;     // as the record holds it
  double PerUnit = 0;   // points per unit of Width
  double Spacing = 0;   // character and word spacing, in points
  int32_t Run = 0;      // shown strings are numbered; the advance of a run's last code is not compared
  double Advance() const { return Width * PerUnit + Spacing; }
};

// The codes page 1 shows in its content stream, in order, with their text and advance.
std::vector<Shown> AnalysedCodes(const fs::path& File) {
  std::vector<Shown> shown;
  TRevuzIZOLink link(ZEVUTF8Decode(File.string()), u"", true);
  EXPECT_TRUE(link.FOkay) << File;
  if (!link.FOkay) return shown;
  TRevuzIZODocument& doc = *link.FDoc;
  TPDFIndRef* page = doc.FindPage(1);
  TPDFStructure temp;
  const std::string content = doc.GetPageContents(page, &temp);
  const TPDFFindObjectEvent lookup = [&doc](TPDFIndRef* Ref) { return doc.DirectFindObject(Ref); };
  TPDFDictionary* resources = ToDictionary(doc.GetPageInheritedValue(page, "Resources"));
  TPDFDictionary* fontDict = resources ? resources->GetDictFor("Font", lookup) : nullptr;
  TPDFFontCollection fonts;
  fonts_dump::SetUpCollection(fonts, doc);

  std::string font;
  double size = 0;
  // The horizontal scale of the text matrix and of the transformation (the fixtures
  // neither rotate nor skew text).
  double textScale = 1;
  std::vector<double> ctmScale = {1};
  double charSpacing = 0, wordSpacing = 0, horizontalScale = 1;
  int32_t run = 0;
  std::vector<std::string_view> operands;
  const auto show = [&](std::string_view Token) {
    const TPDFFontCollectionData* record = fonts.FoundFontData();
    if (!record || Token.empty() || (Token[0] != '(' && Token[0] != '<')) return;
    const std::string bytes = Token[0] == '(' ? temp.DecodeString(Token) : temp.DecodeHex(Token);
    ++run;
    double scale = 1.0 / 1000;
    if (const auto* type3 = dynamic_cast<const TPDFType3Rasterizer*>(record->Rasterizer.get()))
      scale = type3->FontMatrix.eM11;
    std::vector<int32_t> codes;
    if (record->IsComposite) {
      TVerorEDACodeList list;
      fonts.GetCodeList(bytes, list);
      codes.assign(list.begin(), list.end());
    } else {
      for (char c : bytes) codes.push_back(static_cast<uint8_t>(c));
    }
    for (int32_t code : codes) {
      const fonts_dump::CodeInfo info =
          record->IsComposite ? fonts_dump::CompositeCode(fonts, code) : fonts_dump::SimpleCode(fonts, code);
      const double toPoints = textScale * ctmScale.back() * horizontalScale;
      const bool wordSpace = code == 32 && (!record->IsComposite || record->SingleByteCMap);
      shown.push_back({font, code, info.Text, info.Width, scale * size * toPoints,
                       (charSpacing + (wordSpace ? wordSpacing : 0)) * toPoints, run});
    }
  };
  int32_t position = 1;
  for (std::string_view token = NextToken(content, position); !token.empty(); token = NextToken(content, position)) {
    const char first = token[0];
    const bool operand = first == '/' || first == '(' || first == '<' || first == '[' || first == ']' ||
                         first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9');
    if (operand) {
      operands.push_back(token);
      continue;
    }
    const auto number = [&](size_t FromEnd) {
      return std::strtod(std::string(operands[operands.size() - FromEnd]).c_str(), nullptr);
    };
    if (token == "q") {
      ctmScale.push_back(ctmScale.back());
    } else if (token == "Q" && ctmScale.size() > 1) {
      ctmScale.pop_back();
    } else if (token == "cm" && operands.size() >= 6) {
      ctmScale.back() *= number(6);
    } else if (token == "Tm" && operands.size() >= 6) {
      textScale = number(6);
    } else if (token == "BT") {
      textScale = 1;
    } else if (token == "Tc" && !operands.empty()) {
      charSpacing = number(1);
    } else if (token == "Tw" && !operands.empty()) {
      wordSpacing = number(1);
    } else if (token == "Tz" && !operands.empty()) {
      horizontalScale = number(1) / 100;
    } else if (token == "Tf" && operands.size() >= 2) {
      font = std::string(operands[operands.size() - 2].substr(1));
      size = number(1);
      TPDFObject* value = fontDict ? fontDict->FindValueByKeyName(font, false) : nullptr;
      fonts_dump::SelectFont(fonts, value);
    } else if ((token == "Tj" || token == "'" || token == "\"") && !operands.empty()) {
      show(operands.back());
    } else if (token == "TJ") {
      for (std::string_view item : operands) show(item);
    }
    operands.clear();
  }
  return shown;
}

// ---- Where the analysis differs from a reader, and why ----

struct Difference {
  const char* File;
  const char* Font;
  int32_t Code;               // kEveryCode: all codes of the font
  std::optional<Oracle> Who;  // nullopt: both readers
  // The reader's text (its UTF-16 units in hexadecimal, four digits each) when the text
  // differs, else nullptr; kOwnText: one character of the reader's own.
  const char* Text;
  // The reader's width in the record's units when it differs, else NaN; kWholeUnits:
  // the width without its fraction.
  double Width;
  const char* Reason;
};

constexpr int32_t kEveryCode = -1;
constexpr const char* kOwnText = "*";
constexpr double kSame = NAN;
constexpr double kWholeUnits = -1;

const char* const kSymbolWidths =
    "Symbol without program: its glyphs are named U+ and their Unicode value, which gives a code its text but "
    "is no name of the standard-font widths, so every glyph has the width of an unknown glyph, 750";
const char* const kDingbatsEncoding =
    "ZapfDingbats without program and without Encoding: its codes take the names of StandardEncoding, so a "
    "code's text is that of the Latin glyph at the code, not the dingbat";
const char* const kEuroWidth =
    "Euro in a standard font: the standard-font widths give it the width of the standard metrics (556 in "
    "Helvetica, 500 in Times-Roman); PDFium measures it in the font it draws with";
const char* const kWholeUnitWidths = "Widths with fractions: the record keeps the fraction, PDFium whole units";
const char* const kType3Rounding =
    "A Type 3 width in glyph space of 1/100: mupdf keeps the advance in whole thousandths of an em";
const char* const kParentToUnicode =
    "A ToUnicode program that takes its entries from /Adobe-Korea1-UCS2 usecmap: that CMap is not one of the "
    "predefined ones, so the codes outside the program's own entries have no text; the readers know it";
const char* const kLigature =
    "The ToUnicode program maps the glyph to the ligature U+FB00; both readers write its two letters";
const char* const kType3Names =
    "Type 3 glyphs named a and b without ToUnicode: their text is that of the glyph names, as PDFium gives it; "
    "mupdf gives characters of its own";

// Files a reader is not compared on.
struct Skipped {
  const char* File;
  Oracle Who;
  const char* Reason;
};
const Skipped kSkipped[] = {
    {"pdfjs_ArabicCIDTrueType.pdf", Oracle::PDFium,
     "PDFium turns Arabic presentation forms into their letters and right-to-left runs into logical order; "
     "the codes' text is the presentation forms, as mupdf gives them"},
    {"pdfjs_90ms_rksj_h_sample.pdf", Oracle::Mupdf, "mupdf shows the Shift-JIS bytes one by one"},
};

const Difference kDifferences[] = {
    {"rl_standard.pdf", "F5", 97, std::nullopt, nullptr, 631, kSymbolWidths},
    {"rl_standard.pdf", "F5", 98, std::nullopt, nullptr, 549, kSymbolWidths},
    {"rl_standard.pdf", "F5", 103, std::nullopt, nullptr, 411, kSymbolWidths},
    {"rl_standard.pdf", "F5", 32, std::nullopt, nullptr, 250, kSymbolWidths},
    {"rl_standard.pdf", "F5", 65, std::nullopt, nullptr, 722, kSymbolWidths},
    {"rl_standard.pdf", "F5", 66, std::nullopt, nullptr, 667, kSymbolWidths},
    {"rl_standard.pdf", "F5", 49, std::nullopt, nullptr, 500, kSymbolWidths},
    {"rl_standard.pdf", "F5", 50, std::nullopt, nullptr, 500, kSymbolWidths},
    {"hand_symbol.pdf", "F1", 97, std::nullopt, nullptr, 631, kSymbolWidths},
    {"hand_symbol.pdf", "F1", 34, std::nullopt, nullptr, 713, kSymbolWidths},
    {"hand_symbol.pdf", "F1", 180, std::nullopt, nullptr, 549, kSymbolWidths},
    {"rl_standard.pdf", "F6", 33, Oracle::PDFium, "2701", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F6", 34, Oracle::PDFium, "2702", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F6", 35, Oracle::PDFium, "2703", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F6", 182, Oracle::PDFium, "2776", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F6", 183, Oracle::PDFium, "2777", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F6", 33, Oracle::Mupdf, "FFFD", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F6", 34, Oracle::Mupdf, "FFFD", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F6", 35, Oracle::Mupdf, "00CA", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F6", 182, Oracle::Mupdf, "0082", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F6", 183, Oracle::Mupdf, "0083", kSame, kDingbatsEncoding},
    {"rl_standard.pdf", "F1", 128, Oracle::PDFium, nullptr, 667, kEuroWidth},
    {"rl_standard.pdf", "F2", 128, Oracle::PDFium, nullptr, 722, kEuroWidth},
    {"rl_standard.pdf", "F4", 128, Oracle::PDFium, nullptr, 722, kEuroWidth},
    {"rl_truetype.pdf", "F2+0", kEveryCode, Oracle::PDFium, nullptr, kWholeUnits, kWholeUnitWidths},
    {"hand_type3.pdf", "F2", 66, Oracle::Mupdf, nullptr, 59.9, kType3Rounding},
    {"pdfjs_issue5010.pdf", "F1", kEveryCode, std::nullopt, kOwnText, kSame, kParentToUnicode},
    {"pdfjs_issue11718_reduced.pdf", "C0_1", 0, std::nullopt, "00660066", kSame, kLigature},
    {"pdfjs_simpletype3font.pdf", "F0", 97, Oracle::Mupdf, "25A1", kSame, kType3Names},
    {"pdfjs_simpletype3font.pdf", "F0", 98, Oracle::Mupdf, "25B3", kSame, kType3Names},
    {"pdfjs_Type3WordSpacing.pdf", "FTyp3", 97, Oracle::Mupdf, "25A1", kSame, kType3Names},
    {"pdfjs_Type3WordSpacing.pdf", "FTyp3", 98, Oracle::Mupdf, "25B3", kSame, kType3Names},
};

const Difference* FindDifference(const std::string& File, const std::string& Font, int32_t Code, Oracle Who) {
  for (const Difference& d : kDifferences) {
    if (File == d.File && Font == d.Font && (Code == d.Code || d.Code == kEveryCode) && (!d.Who || *d.Who == Who))
      return &d;
  }
  return nullptr;
}

// The advance the reader gives a code: from its own width where that differs.
double ReaderAdvance(const std::string& File, const Shown& S, Oracle Who) {
  const Difference* d = FindDifference(File, S.Font, S.Code, Who);
  if (!d || std::isnan(d->Width)) return S.Advance();
  return (d->Width == kWholeUnits ? std::trunc(S.Width) : d->Width) * S.PerUnit + S.Spacing;
}

std::u16string ParseHexUnits(const char* Hex) {
  std::u16string out;
  for (size_t i = 0; Hex[i] && Hex[i + 1] && Hex[i + 2] && Hex[i + 3]; i += 4)
    out.push_back(static_cast<char16_t>(std::strtoul(std::string(Hex + i, 4).c_str(), nullptr, 16)));
  return out;
}

std::string Hex(const std::u16string& Text) { return fonts_dump::Hex(Text); }

// Compares the shown codes with a reader's characters. Spaces are left out on both
// sides: the readers make up spaces of their own (mupdf over a gap between a drawn
// glyph and the next, PDFium in place of a space shown alone), and a space's text
// needs no reader. Its width still counts: the advance from a code to the next code
// that is not a space spans the spaces between them.
void Compare(const std::string& File, const std::vector<Shown>& Ours, std::vector<OracleChar> Theirs, Oracle Who) {
  SCOPED_TRACE(std::string(Name(Who)) + " " + File);
  std::erase_if(Theirs, [](const OracleChar& c) { return c.Unicode == U' '; });
  const bool dump = std::getenv("STAVRENE_FONT_ORACLE_DUMP") != nullptr;
  const auto isSpace = [](const Shown& S) { return S.Text == u" "; };
  // Index of the reader's first character of each code that is not a space.
  std::vector<size_t> first(Ours.size(), Theirs.size());
  size_t at = 0;
  for (size_t k = 0; k < Ours.size(); ++k) {
    const Shown& s = Ours[k];
    if (isSpace(s)) continue;
    const Difference* d = FindDifference(File, s.Font, s.Code, Who);
    const bool own = d && d->Text == kOwnText;
    const std::u16string expected = own ? u"?" : d && d->Text ? ParseHexUnits(d->Text) : s.Text;
    first[k] = at;
    std::u16string theirs;
    while (theirs.size() < expected.size() && at < Theirs.size()) AppendUtf16(theirs, Theirs[at++].Unicode);
    if (own) continue;
    if (dump)
      std::fprintf(stderr, "%s\t%s\t%s\t%d\tours %s\ttheirs %s\n", Name(Who), File.c_str(), s.Font.c_str(), s.Code,
                   Hex(s.Text).c_str(), Hex(theirs).c_str());
    if (d && d->Text) {
      EXPECT_NE(Hex(s.Text), d->Text) << s.Font << " code " << s.Code << " is listed but agrees";
      EXPECT_EQ(Hex(theirs), d->Text) << s.Font << " code " << s.Code;
    } else {
      EXPECT_EQ(Hex(theirs), Hex(s.Text)) << s.Font << " code " << s.Code;
    }
  }
  EXPECT_EQ(at, Theirs.size()) << "characters left over";

  for (size_t k = 0; k < Ours.size(); ++k) {
    const Shown& s = Ours[k];
    const double readers = ReaderAdvance(File, s, Who);
    const Difference* d = FindDifference(File, s.Font, s.Code, Who);
    if (d && d->Code != kEveryCode && !std::isnan(d->Width)) {
      EXPECT_GT(std::abs(readers - s.Advance()), 0.001) << s.Font << " code " << s.Code << " is listed but agrees";
    }
    if (isSpace(s)) continue;
    double expected = readers;
    double advance = s.Advance();
    size_t m = k + 1;
    for (; m < Ours.size() && Ours[m].Run == s.Run && isSpace(Ours[m]); ++m) {
      expected += ReaderAdvance(File, Ours[m], Who);
      advance += Ours[m].Advance();
    }
    if (m == Ours.size() || Ours[m].Run != s.Run || first[m] >= Theirs.size() || first[k] >= Theirs.size()) continue;
    const double theirs = Theirs[first[m]].X - Theirs[first[k]].X;
    if (dump)
      std::fprintf(stderr, "%s\t%s\t%s\t%d\tadvance ours %.4f theirs %.4f\n", Name(Who), File.c_str(),
                   s.Font.c_str(), s.Code, advance, theirs);
    EXPECT_NEAR(theirs, expected, 0.01) << s.Font << " code " << s.Code;
  }
}

bool IsSkipped(const std::string& File, Oracle Who) {
  for (const Skipped& s : kSkipped) {
    if (File == s.File && Who == s.Who) return true;
  }
  return false;
}

// Each reader that is here compares; a missing one is reported once the others have.
void CompareWithOracles(const fs::path& File, const std::string& Label) {
  const std::vector<Shown> ours = AnalysedCodes(File);
  EXPECT_FALSE(ours.empty()) << File;
  bool missing = false;
  for (const Oracle who : {Oracle::PDFium, Oracle::Mupdf}) {
    if (IsSkipped(Label, who)) continue;
    const auto chars = who == Oracle::PDFium ? PdfiumChars(File) : MupdfChars(File);
    if (chars)
      Compare(Label, ours, *chars, who);
    else
      missing = true;
  }
  if (missing) MISSING_ORACLE("PDFium (pdfium_chars) or mutool is not here");
}

// The corpus's font cases: CID TrueType, Shift-JIS CMaps, TrueType without cmap, font
// matrices, Type 3 fonts, CFF programs.
TEST(FontOracle, CorpusFonts) {
  const fs::path folder = test_oracles::Corpus() / "pdf-engine";
  if (!fs::is_directory(folder)) MISSING_ORACLE("no corpus at " << folder);
  for (const char* name : {"pdfjs_ArabicCIDTrueType.pdf", "pdfjs_90ms_rksj_h_sample.pdf", "pdfjs_noembed-sjis.pdf",
                           "pdfjs_TrueType_without_cmap.pdf", "pdfium_font_matrix.pdf", "pdfjs_simpletype3font.pdf",
                           "pdfjs_Type3WordSpacing.pdf", "pdfjs_french_diacritics.pdf", "pdfjs_issue2840.pdf",
                           "pdfjs_issue5202.pdf", "pdfjs_issue12399_reduced.pdf", "pdfjs_issue14048.pdf",
                           "pdfjs_issue7101.pdf", "pdfjs_issue5010.pdf", "pdfjs_issue11718_reduced.pdf"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(folder / name));
    CompareWithOracles(folder / name, name);
  }
}

TEST(FontOracle, GeneratedFixtures) {
  for (const char* name : {"rl_standard.pdf", "rl_truetype.pdf", "rl_cjk.pdf", "mt_type1.pdf", "mt_truetype.pdf",
                           "mt_cjk.pdf", "gs_type1c.pdf", "cairo_cid.pdf", "hand_type3.pdf", "hand_truetype.pdf",
                           "hand_type1.pdf", "hand_symbol.pdf", "hand_cid.pdf", "hand_cid2_japan1.pdf",
                           "hand_cid2_gb1.pdf", "hand_cid2_cns1.pdf", "hand_cid2_korea1.pdf"}) {
    CompareWithOracles(kFixtures / name, name);
  }
}

// The page text the engine gives for fonts whose text comes from neither an Encoding nor
// a ToUnicode program, as PDFium, mupdf and pdftotext give it (pdftotext is asked here,
// the other two by the comparisons above and the page-text comparison with PDFium).
TEST(FontFixtures, TextWithoutEncodingOrToUnicode) {
  const struct {
    const char* File;
    const char* Text;
    bool Readers = true;  // the readers give the same text
  } cases[] = {
      // The program's own encoding, after a dictionary written before it.
      {"hand_type1.pdf", "Statement Sea"},
      // Symbol's glyphs: alpha, the universal quantifier and the multiplication sign.
      {"hand_symbol.pdf", "\u03b1\u2200\u00d7\u03b1"},
      // An embedded CID program of Adobe-Japan1: the collection's text of CIDs 34, 35,
      // 36, 841 and 843.
      {"hand_cid.pdf", "ABC\uff5a\u3042"},
      // Embedded TrueType programs whose CIDToGIDMap streams put CIDs 34, 35, 36 and the
      // collection's CID of U+4E2D (and of U+D55C) on glyphs 1, 2, ...: the glyph map
      // serves the glyphs, the collection's list the text.
      {"hand_cid2_japan1.pdf", "ABC\u4e2d"},
      {"hand_cid2_gb1.pdf", "ABC\u4e2d"},
      {"hand_cid2_cns1.pdf", "ABC\u4e2d"},
      {"hand_cid2_korea1.pdf", "ABC\u4e2d\ud55c"},
      // The same font of the Identity ordering has no list, and no reader recovers its
      // text: the glyph numbers 1, 2, 3 stay its text, control characters that read as
      // one blank.
      {"hand_cid2_identity.pdf", " ", false},
  };
  const bool pdftotext = test_oracles::HaveCommand("pdftotext");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const auto [out, status] =
        Shell(Quoted(fs::path(STAVRENE_BIN_DIR) / "pdf_pagetext") + " " + Quoted(kFixtures / c.File) + " --option 8");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, std::string("page\t1\n") + c.Text + "\r\n");
    if (pdftotext && c.Readers)
      EXPECT_EQ(Shell("pdftotext -q -raw " + Quoted(kFixtures / c.File) + " -").first, std::string(c.Text) + "\n\f");
  }
  if (!pdftotext) MISSING_ORACLE("pdftotext is not here");
}

}  // namespace
}  // namespace pdfengine
