// The pdf_fonts contract: per font resource a block
//   font<TAB>RESNAME<TAB>OBJNUM<TAB>SUBTYPE<TAB>BASEFONT<TAB>COMPOSITE
// followed by CODE<TAB>UNICODE-HEX<TAB>WIDTH lines; exit status 2 with a message for a
// file, page or option it cannot take.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../pdfstatement/ToolRun.h"
#include "../reader/TestPdf.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(STAVRENE_TEST_DATA) / "pdfengine/fonts/fixtures/pdf";

// Standard output and error together, and the exit status.
std::pair<std::string, int> RunTool(const std::string& Arguments) {
  const tool_run::ToolRun run = tool_run::Run("pdf_fonts", Arguments);
  return {run.out + run.err, run.status};
}

// The lines of the block of font resource Name (its font line first).
std::vector<std::string> Block(const std::string& Output, const std::string& Name) {
  std::vector<std::string> lines;
  std::istringstream in(Output);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("font\t", 0) == 0) inside = line.rfind("font\t" + Name + "\t", 0) == 0;
    if (inside) lines.push_back(line);
  }
  return lines;
}

bool Has(const std::vector<std::string>& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

TEST(PdfFonts, BlocksOfGeneratedFiles) {
  const std::string file = "'" + (kFixtures / "rl_standard.pdf").string() + "'";
  const auto [out, status] = RunTool(file + " --page 1");
  ASSERT_EQ(status, 0) << out;
  const std::vector<std::string> helvetica = Block(out, "F1");
  ASSERT_FALSE(helvetica.empty());
  EXPECT_EQ(helvetica[0], "font\tF1\t2\tType1\tHelvetica\t0");
  EXPECT_EQ(helvetica.size(), 257u);  // every code has text or a width
  EXPECT_TRUE(Has(helvetica, "65\t0041\t667"));
  EXPECT_TRUE(Has(helvetica, "128\t20AC\t556"));
  EXPECT_EQ(Block(out, "F5")[0], "font\tF5\t6\tType1\tSymbol\t0");

  const auto [cjk, cjkStatus] = RunTool("'" + (kFixtures / "rl_cjk.pdf").string() + "'");
  ASSERT_EQ(cjkStatus, 0) << cjk;
  bool composite = false;
  for (const char* name : {"F1", "F2", "F3"}) {
    const std::vector<std::string> block = Block(cjk, name);
    if (!block.empty() && block[0].back() == '1') composite = true;
  }
  EXPECT_TRUE(composite) << cjk.substr(0, 200);
}

// Fonts given directly in the resources, and a composite font that names itself as its
// descendant: the first is dumped with object number 0, the second has no code lines.
TEST(PdfFonts, DirectAndRefusedFonts) {
  pdfengine::testing_support::TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << "
             "/D << /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 65 /LastChar 65 /Widths [612.5] >> "
             "/L 5 0 R >> >> >>");
  pdf.Obj(4, pdfengine::testing_support::StreamBody("", "BT /D 10 Tf (A) Tj /L 10 Tf <0041> Tj ET"));
  pdf.Obj(5, "<< /Type /Font /Subtype /Type0 /BaseFont /Loop /Encoding /Identity-H /DescendantFonts [5 0 R] >>");
  const fs::path file = fs::temp_directory_path() / ("pdf_fonts_direct_" + std::to_string(getpid()) + ".pdf");
  std::ofstream(file, std::ios::binary) << pdf.Classic();
  const auto [out, status] = RunTool("'" + file.string() + "'");
  fs::remove(file);
  ASSERT_EQ(status, 0) << out;
  const std::vector<std::string> direct = Block(out, "D");
  ASSERT_FALSE(direct.empty());
  EXPECT_EQ(direct[0], "font\tD\t0\tType1\tCourier\t0");
  EXPECT_TRUE(Has(direct, "65\t0041\t612.5"));
  EXPECT_TRUE(Has(direct, "66\t0042\t0"));
  EXPECT_EQ(Block(out, "L"), std::vector<std::string>{"font\tL\t5\tType0\tLoop\t0"});
}

TEST(PdfFonts, Refusals) {
  const std::string file = "'" + (kFixtures / "rl_standard.pdf").string() + "'";
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"", "usage: pdf_fonts FILE"},
      {"/no/such/file.pdf", "cannot open /no/such/file.pdf"},
      {file + " --page 2", "has no page 2"},
      {file + " --page 0", "not a page number: 0"},
      {file + " --page", "missing value after --page"},
      {file + " --colour red", "unknown option --colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto [out, status] = RunTool(c.arguments);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(out.find("font\t"), std::string::npos);
  }
}

}  // namespace
