// The pdf_fontfile contract (one line per mapped code, CODE<TAB>GLYPHNAME) on the
// generated fonts, and the same lines from fontTools over the system's fonts and the
// programs embedded in the corpus's PDF files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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
  if (!HaveFontTools()) GTEST_SKIP() << "python3-fonttools is not installed";
  std::string paths;
  for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
                        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "/usr/share/fonts/type1/urw-base35/C059-Roman.t1",
                        "/usr/share/fonts/type1/urw-base35/D050000L.t1", "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1",
                        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf", "/usr/share/fonts/opentype/urw-base35/D050000L.otf"})
    if (fs::exists(f)) paths += " " + Quoted(f);
  for (const char* f : {"post2.ttf", "post3.ttf", "pair.ttc", "cmap0.ttf", "name.otf", "name.cff", "hostcode.pfb"})
    paths += " " + Quoted(kHere / "fixtures" / f);
  const auto [out, status] = Shell("/usr/bin/python3 " + Quoted(kHere / "fontfile_oracle.py") + " " + Quoted(kTool) + paths);
  EXPECT_EQ(status, 0) << out;
}

// The programs embedded in the corpus's PDF files, pulled out with qpdf: the first 24 in
// file order, so that the run stays short.
TEST(PdfFontfile, AgreesWithFontToolsOnCorpusPrograms) {
  const char* env = std::getenv("STAVRENE_CORPUS");
  const fs::path corpus = fs::path(env ? env : STAVRENE_CORPUS) / "pdf-engine";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  if (!HaveFontTools() || Shell("qpdf --version >/dev/null 2>&1").second != 0) GTEST_SKIP() << "fontTools or qpdf missing";
  const auto [out, status] =
      Shell("/usr/bin/python3 " + Quoted(kHere / "fontfile_oracle.py") + " --limit 24 " + Quoted(kTool) + " " + Quoted(corpus));
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("same\t"), std::string::npos);
}

}  // namespace
