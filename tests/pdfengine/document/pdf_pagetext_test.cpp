// The page-text dump's contract (later checks call it by name and read its output), its
// agreement with the text-block dump, and the page text against pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../Oracles.h"
#include "TestTools.h"

namespace pdfengine {
namespace {

using namespace testing_support;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

ToolRun PageText(const std::string& args) { return RunTestTool("pdf_pagetext", args); }

// The dump split by its "page<TAB>N" lines: each page's text by page number, in order.
std::vector<std::pair<int, std::string>> Pages(const std::string& out) {
  std::vector<std::pair<int, std::string>> pages;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    int number = 0;
    char rest = 0;
    if (std::sscanf(line.c_str(), "page\t%d%c", &number, &rest) == 1 && line == "page\t" + std::to_string(number))
      pages.push_back({number, ""});
    else if (!pages.empty())
      pages.back().second += line + (end == std::string::npos ? "" : "\n");
  }
  return pages;
}

std::vector<int> Numbers(const std::vector<std::pair<int, std::string>>& pages) {
  std::vector<int> numbers;
  for (const auto& page : pages) numbers.push_back(page.first);
  return numbers;
}

std::vector<std::string> StatementFixtures() {
  std::vector<std::string> files;
  const std::filesystem::path dir = std::filesystem::path(STAVRENE_TEST_DATA) / "pdfstatement" / "fixtures";
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PdfPageText, EveryPageFoundThenItsText) {
  const struct {
    std::string args;
    std::vector<int> pages;
  } cases[] = {
      {Quoted(PageTreeFixture("inherited_mediabox")) + " --option 8", {1, 2, 3, 4}},
      {"--option 3 " + Quoted(PageTreeFixture("inherited_mediabox")), {1, 2, 3, 4}},
      // A page the facade cannot find is left out; the others keep their numbers.
      {Quoted(PageTreeFixture("kids_self")) + " --option 7", {2}},
      {Quoted(PageTreeFixture("two_nodes")) + " --password unused --option 5", {1, 2, 3, 4}},
      // Options that give no text still list the pages.
      {Quoted(PageTreeFixture("content_lists")) + " --option 2", {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = PageText(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("page\t", 0), 0u) << run.out;
    EXPECT_EQ(Numbers(Pages(run.out)), c.pages);
  }
  const ToolRun none = PageText(Quoted(PageTreeFixture("content_lists")) + " --option 9");
  EXPECT_EQ(none.out, "page\t1\npage\t2\npage\t3\npage\t4\npage\t5\npage\t6\n");
}

TEST(PdfPageText, FailsWithTheFacadesErrorCode) {
  const std::filesystem::path text = TempFile("pagetext_letter.pdf");
  WriteFile(text, "Dear customer,\nthis is no PDF file.\n");
  const std::string tree = Quoted(PageTreeFixture("two_nodes"));
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {Quoted(PageTreeFixture("missing")) + " --option 8", "cannot open (error 411)"},
      {Quoted(text.string()) + " --option 8", "cannot open (error 409)"},
      {Quoted(PageTreeFixture("encrypted")) + " --option 8", "cannot open (error 404)"},
      {Quoted(PageTreeFixture("encrypted")) + " --password wrong --option 8", "cannot open (error 404)"},
      {Quoted(PageTreeFixture("encrypt_unknown")) + " --option 8", "cannot open (error 0)"},
      {"", "usage"},
      {tree, "usage"},
      {tree + " --option", "usage"},
      {tree + " --option eight", "usage"},
      {tree + " --option 8x", "usage"},
      {tree + " --option 99999999999", "usage"},
      {tree + " --option 8 --option 3", "usage"},
      {tree + " " + tree + " --option 8", "usage"},
      {tree + " --pages 2 --option 8", "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ExpectFailure(PageText(c.args), c.message);
  }
  std::filesystem::remove(text);
}

// ---- Page text against the blocks and against pdftotext ----

// A block's text as the raw page text writes it, in the block dump's notation: control
// characters as \xNN, a carriage return as a blank and double quotes after a backslash.
std::string AsRawText(std::string field) {
  for (size_t at = 0; (at = field.find("\\x0D", at)) != std::string::npos;) field.replace(at, 4, " ");
  for (size_t at = 0; (at = field.find('"', at)) != std::string::npos; at += 2) field.insert(at, "\\");
  return field;
}

// A raw page text's lines in the block dump's notation.
std::vector<std::string> RawLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string line;
    for (char c : text.substr(at, end - at)) {
      if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
        line += escaped;
      } else {
        line += c;
      }
    }
    lines.push_back(line);
  }
  EXPECT_EQ(at, text.size()) << "the raw text ends in a line without CR LF";
  return lines;
}

// Each block dump page's block texts (the last field of a block line), by page number.
std::map<int, std::vector<std::string>> BlockTexts(const std::string& out) {
  std::map<int, std::vector<std::string>> pages;
  std::istringstream lines(out);
  std::string line;
  int page = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("page\t", 0) == 0) {
      page = std::atoi(line.c_str() + 5);
      pages[page];
    } else {
      pages[page].push_back(AsRawText(line.substr(line.rfind('\t') + 1)));
    }
  }
  return pages;
}

std::vector<std::string> AgreementFixtures() {
  std::vector<std::string> files = StatementFixtures();
  for (const char* name : {"inherited_mediabox", "content_lists", "two_nodes", "kids_self"})
    files.push_back(PageTreeFixture(name));
  return files;
}

// The plain page text holds the text of the blocks the text source reads, block by
// block and in their order.
TEST(PdfPageText, PlainTextIsTheTextOfTheBlocks) {
  bool anyText = false;
  for (const std::string& file : AgreementFixtures()) {
    SCOPED_TRACE(file);
    const ToolRun blocks = RunTestTool("pdf_textblocks", Quoted(file));
    const ToolRun text = PageText(Quoted(file) + " --option 8");
    if (blocks.status == 2 && text.status == 2) continue;  // wants a password
    ASSERT_EQ(blocks.status, 0) << blocks.err;
    ASSERT_EQ(text.status, 0) << text.err;
    const auto blockTexts = BlockTexts(blocks.out);
    const auto pages = Pages(text.out);
    ASSERT_EQ(pages.size(), blockTexts.size());
    for (const auto& [number, pageText] : pages) {
      SCOPED_TRACE(number);
      anyText = anyText || !pageText.empty();
      ASSERT_TRUE(blockTexts.count(number));
      EXPECT_EQ(RawLines(pageText), blockTexts.at(number));
    }
  }
  EXPECT_TRUE(anyText) << "no fixture page gave any text";
}

std::string WithoutBlanks(const std::string& text) {
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f') kept += c;
  return kept;
}

// A raw text line's characters as printed: its double quotes without their backslash.
std::string Unescaped(std::string line) {
  for (size_t at = 0; (at = line.find("\\\"", at)) != std::string::npos; ++at) line.erase(at, 1);
  return line;
}

// Every statement page's plain text holds the characters pdftotext finds there, and the
// text of each of its blocks stands, in its order, within one of pdftotext's lines.
TEST(PdfPageText, PlainTextOfStatementsAgreesWithPdftotext) {
  if (!HaveTool("pdftotext")) MISSING_ORACLE("pdftotext is not installed");
  bool anyText = false;
  for (const std::string& file : StatementFixtures()) {
    SCOPED_TRACE(file);
    // Its fake-bold copies stay in our text: the statement reader's settings keep overlap
    // removal off, so duplicates are not looked for; pdftotext drops such copies.
    if (std::filesystem::path(file).filename() == "fake_bold.pdf") continue;
    const ToolRun text = PageText(Quoted(file) + " --option 8");
    if (text.status == 2) continue;  // wants a password
    ASSERT_EQ(text.status, 0) << text.err;
    for (const auto& [number, pageText] : Pages(text.out)) {
      SCOPED_TRACE(number);
      if (pageText.empty()) continue;
      anyText = true;
      const std::string page = std::to_string(number);
      const std::string theirs =
          RunTool("pdftotext -layout -enc UTF-8 -f " + page + " -l " + page + " " + Quoted(file) + " -", "");
      std::vector<std::string> theirLines;
      std::istringstream lines(theirs);
      for (std::string line; std::getline(lines, line);) theirLines.push_back(WithoutBlanks(line));
      std::string ours;
      for (const std::string& line : RawLines(pageText)) {
        const std::string block = WithoutBlanks(Unescaped(line));
        ours += block;
        if (block.empty()) continue;
        EXPECT_TRUE(std::any_of(theirLines.begin(), theirLines.end(),
                                [&](const std::string& their) { return their.find(block) != std::string::npos; }))
            << "block \"" << line << "\" is on no line of pdftotext's";
      }
      std::string all = WithoutBlanks(theirs);
      std::sort(ours.begin(), ours.end());
      std::sort(all.begin(), all.end());
      EXPECT_EQ(ours, all) << "the page's characters differ from pdftotext's";
    }
  }
  EXPECT_TRUE(anyText) << "no fixture page gave any text";
}

}  // namespace
}  // namespace pdfengine
