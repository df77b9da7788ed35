// The text-block dump's contract: later checks call it by name and read its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TestTools.h"

namespace pdfengine {
namespace {

using namespace testing_support;

// Args reach the shell unchanged, so each fixture path below is wrapped in single quotes.
ToolRun TextBlocks(const std::string& args) { return RunTestTool("pdf_textblocks", args); }

// The whole stdout must equal out: one "page, width, height" line per page, e.g. page 2 of
// inherited_mediabox is 420 by 595 points, and 0 by 0 when no media box is found.
TEST(PdfTextBlocks, PagesWithTheirSizesInPoints) {
  const struct {
    const char* fixture;
    // Appended right after the closing quote, so a non-empty value starts with a blank.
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
    const ToolRun run = TextBlocks("'" + PageTreeFixture(c.fixture) + "'" + c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

// Each case must give exit status 2, an empty stdout and one stderr line holding the message.
TEST(PdfTextBlocks, FailsWithTheFacadesErrorCode) {
  // Plain text under a .pdf name, so opening fails on the content (409) rather than on a missing
  // file (411).
  const std::filesystem::path text = TempFile("textblocks_letter.pdf");
  WriteFile(text, "Dear customer,\nthis is no PDF file.\n");
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {"'" + PageTreeFixture("missing") + "'", "cannot open (error 411)"},
      {"'" + text.string() + "'", "cannot open (error 409)"},
      {"'" + PageTreeFixture("encrypted") + "'", "cannot open (error 404)"},
      {"'" + PageTreeFixture("encrypted") + "' --password wrong", "cannot open (error 404)"},
      {"'" + PageTreeFixture("encrypt_unknown") + "'", "cannot open (error 0)"},
      {"", "usage"},
      {"'" + PageTreeFixture("two_nodes") + "' --pages 2", "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ExpectFailure(TextBlocks(c.args), c.message);
  }
  // ExpectFailure only uses EXPECT checks, so the loop always finishes and this removal runs.
  std::filesystem::remove(text);
}

}  // namespace
}  // namespace pdfengine
