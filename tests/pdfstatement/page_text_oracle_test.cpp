// The built-in engine's page text against PDFium's. Per page, the characters our engine
// extracts (pdf_textblocks --chars) equal the ones PDFium finds (the same tool with
// --engine pdfium), blanks and the characters PDFium makes up aside, and their x origins
// agree within half a point; every statement fixture gives the same transactions through
// both engines (pdf_statement). The files: the statement fixtures, the font fixtures of
// every kind of font (reportlab, mutool create, ps2pdf, pdftocairo, Type 3 by hand), the
// generated text fixtures (groff, reportlab's text operators; pdfengine/text/fixtures/pages/
// generate) and, where present, the shared corpus (a bounded set unless
// STAVRENE_FULL_SWEEP is set).
//
// Where our engine rightly differs from PDFium, the case is named below with its reason
// and the characters it concerns; a named case must still differ, so the list stays true.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../Oracles.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace {

// ---- The legitimate differences ----

constexpr const char* kAny = "*";  // every character of the file may differ

struct Difference {
  const char* File;
  // The characters (UTF-8) whose counts or origins may differ; kAny for all.
  const char* Chars;
  const char* Reason;
};

const char* const kOverprint =
    "Overprinted duplicates: the statement reader's settings keep overlap removal off (duplicates are dropped "
    "only among overlapping runs), so a fake-bold copy drawn 0.3 pt to the right stays; PDFium drops it";
const char* const kSymbolWidths =
    "Symbol without program: its glyphs, named by their Unicode value, are no names of the standard-font widths "
    "and take the width of an unknown glyph, 750, so the characters after the first on its line stand elsewhere "
    "(see the font analysis's comparison)";
const char* const kDingbatsEncoding =
    "ZapfDingbats without program and without Encoding takes StandardEncoding's Latin names, so its codes give "
    "Latin characters, not the dingbats (see the font analysis's comparison)";
const char* const kEuroWidth =
    "Euro in a standard font: its width is the standard metrics' one; PDFium measures it in the font it draws "
    "with, so the characters after it on the line stand elsewhere";
const char* const kTurned =
    "A page turned by a quarter: the tool measures our characters along the box's lower edge, which on turned "
    "text lies the font's descent beside the baseline PDFium's origins are on";
const char* const kAnnotations =
    "Annotation appearance text: our engine reads the appearance streams of annotations; PDFium's page text "
    "leaves them out";
const char* const kLigatures =
    "Ligatures: a ToUnicode entry of several characters gives them all at the glyph's origin spread over its "
    "width in our engine; PDFium keeps the ligature character or places every piece at the origin";

const char* const kIdentityGlyphMap =
    "A CID font of the Identity ordering with a CIDToGIDMap stream and neither ToUnicode nor a collection's "
    "list: no reader recovers its text (A, B, C); our engine reads the glyph numbers the map gives, control "
    "characters that make blanks, PDFium the CIDs";

const Difference kDifferences[] = {
    {"hand_cid2_identity.pdf", "\"#$", kIdentityGlyphMap},
    {"fake_bold.pdf", kAny, kOverprint},
    {"rl_standard.pdf", "\u03b2\u03b3\u0391\u0392123", kSymbolWidths},
    {"rl_standard.pdf", "\u2701\u2702\u2703\u2776\u2777\u2022!\"#\u00b6", kDingbatsEncoding},
    {"hand_symbol.pdf", "\u03b1\u2200\u00d7", kSymbolWidths},
    {"rl_standard.pdf", "\u00df0", kEuroWidth},
    {"groff_statement.pdf", "i", kLigatures},
    {"monopoly_example_statement.pdf", "4A", kLigatures},
    {"us_bofa_checking_ocr_template.pdf", "CEGTUYatv", kLigatures},
    {"synthetic_bank_statement_mixed_date_formats.pdf", kAny, kAnnotations},
    {"us_senate_expenditure_ledger.pdf", kAny, kTurned},
};

// ---- Characters ----

struct Char {
  char32_t Code;
  double X;
};

using Pages = std::map<int, std::vector<Char>>;

bool Blank(char32_t C) { return C == U' ' || C == 0xA0 || C == U'\t' || C == U'\r' || C == U'\n'; }

// The characters of every page as the tool lists them; status in Status.
Pages ReadChars(const std::string& File, const std::string& Password, const char* Engine, int& Status) {
  const tool_run::ToolRun run = tool_run::Run(
      "pdf_textblocks", "'" + File + "' --chars --engine " + Engine + (Password.empty() ? "" : " --password " + Password));
  Status = run.status;
  Pages pages;
  std::istringstream lines(run.out);
  std::string line;
  int page = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("page\t", 0) == 0) {
      page = std::atoi(line.c_str() + 5);
      pages[page];
      continue;
    }
    std::istringstream fields(line);
    double x = 0, y = 0;
    unsigned long code = 0;
    if (fields >> x >> y >> code && !Blank(static_cast<char32_t>(code))) pages[page].push_back({static_cast<char32_t>(code), x});
  }
  return pages;
}

std::u32string Utf32(const std::string& S) {
  std::u32string out;
  for (size_t i = 0; i < S.size();) {
    const auto byte = static_cast<unsigned char>(S[i]);
    const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t c = extra ? byte & (0x3F >> extra) : byte;
    for (int k = 1; k <= extra; ++k) c = c << 6 | (static_cast<unsigned char>(S[i + k]) & 0x3F);
    out += c;
    i += 1 + extra;
  }
  return out;
}

// The characters whose counts or x origins differ on some page, with a description.
std::map<char32_t, std::string> Compare(const Pages& Ours, const Pages& Theirs) {
  std::map<char32_t, std::string> differing;
  std::set<int> numbers;
  for (const auto& [n, chars] : Ours) numbers.insert(n);
  for (const auto& [n, chars] : Theirs) numbers.insert(n);
  for (const int n : numbers) {
    std::map<char32_t, std::vector<double>> ours, theirs;
    if (Ours.count(n))
      for (const Char& c : Ours.at(n)) ours[c.Code].push_back(c.X);
    if (Theirs.count(n))
      for (const Char& c : Theirs.at(n)) theirs[c.Code].push_back(c.X);
    std::set<char32_t> codes;
    for (const auto& [c, x] : ours) codes.insert(c);
    for (const auto& [c, x] : theirs) codes.insert(c);
    for (const char32_t code : codes) {
      std::vector<double> a = ours[code], b = theirs[code];
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      std::ostringstream what;
      if (a.size() != b.size()) {
        what << "page " << n << ": " << a.size() << " here, " << b.size() << " in PDFium";
      } else {
        for (size_t i = 0; i < a.size(); ++i)
          if (std::fabs(a[i] - b[i]) > 0.5) {
            what << "page " << n << ": x " << a[i] << " here, " << b[i] << " in PDFium";
            break;
          }
      }
      if (!what.str().empty() && !differing.count(code)) differing[code] = what.str();
    }
  }
  return differing;
}

// Compares one file; false when PDFium is not there.
bool ExpectSameChars(const fs::path& File, const std::string& Password = "") {
  int theirsStatus = 0, oursStatus = 0;
  const Pages theirs = ReadChars(File.string(), Password, "pdfium", theirsStatus);
  if (theirsStatus == 3) return false;
  const Pages ours = ReadChars(File.string(), Password, "radev", oursStatus);
  const std::string name = File.filename().string();
  // Every named difference of the file: its characters, and whether one covers all.
  std::u32string allowed;
  bool any = false;
  const char* reason = nullptr;
  for (const Difference& d : kDifferences) {
    if (name != d.File) continue;
    allowed += Utf32(d.Chars);
    any = any || std::string(d.Chars) == kAny;
    reason = d.Reason;
  }
  if (oursStatus != 0 || theirsStatus != 0) {
    EXPECT_EQ(oursStatus, theirsStatus) << name << " opens in one engine only";
    return true;
  }
  const std::map<char32_t, std::string> differing = Compare(ours, theirs);
  for (const auto& [code, what] : differing)
    EXPECT_TRUE(any || allowed.find(code) != std::u32string::npos)
        << name << ": U+" << std::hex << static_cast<unsigned>(code) << std::dec << " " << what;
  if (reason) EXPECT_FALSE(differing.empty()) << name << " no longer differs: " << reason;
  return true;
}

std::vector<fs::path> PdfFiles(const fs::path& Folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(Folder)) return files;
  for (const auto& entry : fs::directory_iterator(Folder))
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

const fs::path kTests = STAVRENE_TEST_DATA;

// Passwords of the protected statement fixtures.
std::string PasswordOf(const fs::path& File) {
  const std::string name = File.filename().string();
  if (name == "us_checking_rc4.pdf") return "harbor-rc4";
  if (name == "us_checking_aes256.pdf") return "harbor-aes";
  return "";
}

TEST(PageTextOracle, FixturesGivePDFiumsCharactersAtItsOrigins) {
  if (!tool_run::Built("pdf_textblocks")) MISSING_ORACLE("pdf_textblocks is not built");
  std::vector<fs::path> files = PdfFiles(kTests / "pdfstatement/fixtures");
  for (const char* folder : {"pdfengine/fonts/fixtures/pdf", "pdfengine/text/fixtures/pages"})
    for (const fs::path& f : PdfFiles(kTests / folder)) files.push_back(f);
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    if (!ExpectSameChars(file, PasswordOf(file))) MISSING_ORACLE("PDFium is not available");
  }
}

// ---- The shared corpus ----

// The corpus files the ordinary run compares (all of them with STAVRENE_FULL_SWEEP):
// statements and the engine cases that show text in the ways statements do.
const char* const kBoundedCorpus[] = {
    "pdf-statements/au_anz_homeloan_template.pdf",
    "pdf-statements/uk_santander_current_account_template.pdf",
    "pdf-statements/uk_bank_statement_example_ocr.pdf",
    "pdf-statements/us_cfpb_sample_credit_card_statement.pdf",
    "pdf-statements/usa_chase_checking_template.pdf",
    "pdf-statements/usa_woodforest_checking_template.pdf",
    "pdf-statements/synthetic_bank_statement_mixed_date_formats.pdf",
    "pdf-statements/us_senate_expenditure_ledger.pdf",
    "pdf-engine/pdfium_font_matrix.pdf",
    "pdf-engine/pdfjs_ContentStreamCycleType3insideType3.pdf",
    "pdf-engine/pdfjs_Type3WordSpacing.pdf",
    "pdf-engine/pdfjs_text_clip_cff_cid.pdf",
    "pdf-engine/pdfjs_noembed-sjis.pdf",
    "pdf-engine/qpdf_nested-form-xobjects.pdf",
    "pdf-engine/qpdf_form-xobjects-no-resources.pdf",
    "pdf-engine/qpdf_content-stream-errors.pdf",
};

TEST(PageTextOracle, CorpusGivesPDFiumsCharactersAtItsOrigins) {
  const fs::path corpus = test_oracles::Corpus();
  if (!fs::is_directory(corpus)) MISSING_ORACLE("no corpus at " << corpus);
  if (!tool_run::Built("pdf_textblocks")) MISSING_ORACLE("pdf_textblocks is not built");
  std::vector<fs::path> files;
  if (std::getenv("STAVRENE_FULL_SWEEP")) {
    files = PdfFiles(corpus / "pdf-statements");
    for (const fs::path& f : PdfFiles(corpus / "pdf-engine")) files.push_back(f);
  } else {
    for (const char* name : kBoundedCorpus) {
      if (fs::exists(corpus / name))
        files.push_back(corpus / name);
      else
        ADD_FAILURE() << name << " is not in the corpus";
    }
  }
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    if (!ExpectSameChars(file)) MISSING_ORACLE("PDFium is not available");
  }
}

// ---- Transactions ----

TEST(PageTextOracle, StatementFixturesGiveTheSameTransactionsThroughBothEngines) {
  if (!tool_run::Built("pdf_statement")) MISSING_ORACLE("pdf_statement is not built");
  for (const fs::path& file : PdfFiles(kTests / "pdfstatement/fixtures")) {
    SCOPED_TRACE(file.string());
    const std::string password = PasswordOf(file);
    const std::string arguments = "'" + file.string() + "'" + (password.empty() ? "" : " --password " + password);
    const tool_run::ToolRun theirs = tool_run::Run("pdf_statement", arguments + " --engine pdfium");
    if (theirs.status == 3 || theirs.err.find("PDFium is not available") != std::string::npos)
      MISSING_ORACLE("PDFium is not available");
    const tool_run::ToolRun ours = tool_run::Run("pdf_statement", arguments + " --engine radev");
    EXPECT_EQ(ours.status, theirs.status);
    if (file.filename() == "fake_bold.pdf")
      EXPECT_NE(ours.out, theirs.out) << kOverprint;
    else
      EXPECT_EQ(ours.out, theirs.out);
  }
}

}  // namespace
