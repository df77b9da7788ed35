// The text-block dump's contract: later checks call it by name and read its output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../reader/FilterOracles.h"

namespace pdfengine {
namespace {

using namespace testing_support;

std::string PageTree(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfengine/document/pagetree/" + name + ".pdf";
}

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun TextBlocks(const std::string& args) {
  const auto out = TempFile("textblocks_out");
  const auto err = TempFile("textblocks_err");
  const int raw = std::system((std::string(STAVRENE_BIN_DIR) + "/pdf_textblocks " + args + " >" + out.string() +
                               " 2>" + err.string())
                                  .c_str());
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

TEST(PdfTextBlocks, PagesWithTheirSizesInPoints) {
  const struct {
    const char* fixture;
    const char* options;
    const char* out;
  } cases[] = {
      {"inherited_mediabox", "",
       "page\t1\t612\t792\npage\t2\t420\t595\npage\t3\t842\t595\npage\t4\t200\t300\n"},
      // A page the facade cannot find is left out; the others keep their numbers.
      {"kids_self", "", "page\t2\t612\t792\n"},
      {"no_mediabox", "", "page\t1\t0\t0\n"},
      {"encrypted", " --password secret",
       "page\t1\t612\t792\npage\t2\t612\t792\npage\t3\t612\t792\npage\t4\t612\t792\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const ToolRun run = TextBlocks("'" + PageTree(c.fixture) + "'" + c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST(PdfTextBlocks, FailsWithTheFacadesErrorCode) {
  const std::filesystem::path text = TempFile("textblocks_letter.pdf");
  WriteFile(text, "Dear customer,\nthis is no PDF file.\n");
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {"'" + PageTree("missing") + "'", "cannot open (error 411)"},
      {"'" + text.string() + "'", "cannot open (error 409)"},
      {"'" + PageTree("encrypted") + "'", "cannot open (error 404)"},
      {"'" + PageTree("encrypted") + "' --password wrong", "cannot open (error 404)"},
      {"'" + PageTree("encrypt_unknown") + "'", "cannot open (error 0)"},
      {"", "usage"},
      {"'" + PageTree("two_nodes") + "' --pages 2", "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = TextBlocks(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  std::filesystem::remove(text);
}

}  // namespace
}  // namespace pdfengine
