// The pdf_fontfile contract (one line per mapped code, CODE<TAB>GLYPHNAME) on the
// generated fonts, and the same lines from fontTools over the system's fonts and the
// programs embedded in the corpus's PDF files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "../../Oracles.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(STAVRENE_BIN_DIR) / "pdf_fontfile";
const fs::path kHere = fs::path(STAVRENE_TEST_DATA) / "pdfengine/fonts";

// Output and exit status of a shell command.
std::pair<std::string, int> Shell(const std::string& Command) {
  std::string out;
  FILE* pipe = popen(Command.c_str(), "r");
  if (!pipe) return {"", -1};
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string Quoted(const fs::path& P) { return "'" + P.string() + "'"; }

bool HaveFontTools() { return Shell("/usr/bin/python3 -c 'import fontTools' 2>/dev/null").second == 0; }

// The oracle script compares Type 1 and CFF programs with FreeType where it loads, and
// without it would leave that comparison out unseen.
bool HaveFreeType() {
  return Shell("/usr/bin/python3 -c 'import ctypes; ctypes.CDLL(\"libfreetype.so.6\")' 2>/dev/null").second == 0;
}

// Each program's verdict line of the oracle script, counted by the PDF file it came
// from (the script names a pulled-out program FILE-OBJECT.SUFFIX); lines that are not
// "same" are failures.
std::map<std::string, int> SamePrograms(const std::string& Out) {
  std::map<std::string, int> same;
  std::istringstream lines(Out);
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    const std::string verdict = line.substr(0, tab);
    if (verdict != "same") {
      ADD_FAILURE() << line;
      continue;
    }
    const std::string program = fs::path(line.substr(tab + 1)).filename().string();
    ++same[program.substr(0, program.rfind('-'))];
  }
  return same;
}

TEST(PdfFontfile, LinesForEachKindOfProgram) {
  struct Case {
    const char* File;
    const char* Lines;
  };
  const Case cases[] = {
      {"post2.ttf", "65\tA\n66\tB\n67\tC\n68\tAdot\n"},
      {"post3.ttf", "65\tglyph00001\n"},  // no post names
      {"pair.ttc", "65\tA\n66\tB\n67\tC\n68\tAdot\n"},
      {"cmap0.ttf", ""},  // no Unicode cmap
      {"name.otf", "65\tA\n66\tB\n67\tC\n"},
      {"name.cff", "65\tA\n66\tB\n67\tC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const auto [out, status] = Shell(Quoted(kTool) + " " + Quoted(kHere / "fixtures" / c.File));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, c.Lines);
  }
  const auto [tiny, status] = Shell(Quoted(kTool) + " " + Quoted(kHere / "fixtures/tiny.pfb"));
  EXPECT_EQ(status, 0);
  EXPECT_NE(tiny.find("65\tA\n66\tB\n67\tC\n"), std::string::npos);  // C from the standard encoding
  // A dictionary written before the encoding (its "<<" and ">>" on lines of their own)
  // leaves the encoding readable.
  const auto [hostcode, hostcodeStatus] = Shell(Quoted(kTool) + " " + Quoted(kHere / "fixtures/hostcode.pfb"));
  EXPECT_EQ(hostcodeStatus, 0);
  EXPECT_EQ(hostcode.rfind("1\tuni0053\n2\tuni0054\n32\tspace\n", 0), 0u) << hostcode;
  EXPECT_EQ(Shell(Quoted(kTool) + " " + Quoted(kHere / "FontPrograms.h") + " 2>/dev/null").second, 1);
}

// A bounded set of the system's fonts: each kind of program once or twice.
TEST(PdfFontfile, AgreesWithFontToolsOnSystemFonts) {
  if (!HaveFontTools()) MISSING_ORACLE("python3-fonttools is not installed");
  if (!HaveFreeType()) MISSING_ORACLE("FreeType (libfreetype6) is not installed");
  std::string paths;
  for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
                        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "/usr/share/fonts/type1/urw-base35/C059-Roman.t1",
                        "/usr/share/fonts/type1/urw-base35/D050000L.t1", "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1",
                        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf", "/usr/share/fonts/opentype/urw-base35/D050000L.otf"}) {
    if (fs::exists(f))
      paths += " " + Quoted(f);
    else if (test_oracles::Required())
      ADD_FAILURE() << f << " is missing (fonts-dejavu-core, fonts-ipafont-gothic, fonts-urw-base35)";
  }
  for (const char* f : {"post2.ttf", "post3.ttf", "pair.ttc", "cmap0.ttf", "name.otf", "name.cff", "hostcode.pfb"})
    paths += " " + Quoted(kHere / "fixtures" / f);
  const auto [out, status] = Shell("/usr/bin/python3 " + Quoted(kHere / "fontfile_oracle.py") + " " + Quoted(kTool) + paths);
  EXPECT_EQ(status, 0) << out;
}

// The programs embedded in a fixed list of the corpus's PDF files, pulled out with qpdf,
// with the number of programs each holds: every one reads as fontTools reads it. Between
// them they hold TrueType, Type 1 (also multiple master) and CFF programs, simple and CID.
TEST(PdfFontfile, AgreesWithFontToolsOnCorpusPrograms) {
  const fs::path corpus = test_oracles::Corpus() / "pdf-engine";
  if (!fs::is_directory(corpus)) MISSING_ORACLE("no corpus at " << corpus);
  if (!HaveFontTools()) MISSING_ORACLE("python3-fonttools is not installed");
  if (!HaveFreeType()) MISSING_ORACLE("FreeType (libfreetype6) is not installed");
  if (!test_oracles::HaveCommand("qpdf")) MISSING_ORACLE("qpdf is not installed");
  const std::map<std::string, int> programs = {
      {"pdfjs_ArabicCIDTrueType.pdf", 8},    {"pdfjs_TrueType_without_cmap.pdf", 1}, {"pdfjs_bug1146106.pdf", 1},
      {"pdfjs_bug1157493.pdf", 1},           {"pdfjs_copy_paste_ligatures.pdf", 2},  {"pdfjs_german-umlaut-r.pdf", 1},
      {"pdfjs_issue11718_reduced.pdf", 1},   {"pdfjs_issue12399_reduced.pdf", 1},    {"pdfjs_issue14048.pdf", 1},
      {"pdfjs_issue4684.pdf", 1},            {"pdfjs_issue4801.pdf", 1},             {"pdfjs_issue5202.pdf", 1},
      {"pdfjs_issue5501.pdf", 1},            {"pdfjs_issue5686.pdf", 1},             {"pdfjs_issue6901.pdf", 1},
      {"pdfjs_issue7101.pdf", 1},            {"pdfjs_issue845r.pdf", 1},             {"pdfjs_mmtype1.pdf", 1},
      {"pdfjs_noembed-identity.pdf", 1},     {"pdfjs_noembed-jis7.pdf", 1},          {"pdfjs_text_clip_cff_cid.pdf", 1},
      {"pdfjs_vertical.pdf", 1},             {"qpdf_digitally-signed.pdf", 1},       {"qpdf_form-filled-by-acrobat.pdf", 2},
      {"qpdf_fuzz-16214.pdf", 1},            {"qpdf_need-appearances.pdf", 2},       {"qpdf_xref-with-short-size.pdf", 1},
  };
  std::string paths;
  for (const auto& [file, count] : programs) paths += " " + Quoted(corpus / file);
  const auto [out, status] =
      Shell("/usr/bin/python3 " + Quoted(kHere / "fontfile_oracle.py") + " " + Quoted(kTool) + paths);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(SamePrograms(out), programs);
}

}  // namespace
