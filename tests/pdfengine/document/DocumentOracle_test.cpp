// The direct-access document against qpdf and pdfinfo: page count (qpdf --show-npages),
// every page's media box size (pdfinfo -box), and every page's decoded content (the
// concatenation of qpdf's filtered data of the streams qpdf --show-pages lists for it),
// over the file reader's fixtures, the statement fixtures, the sound page-tree fixtures
// and, where present, the shared corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../Oracles.h"
#include "../reader/QpdfOracle.h"
#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"

namespace pdfengine {
namespace {

using namespace testing_support;

struct QpdfPage {
  int object = 0;
  std::vector<int> contents;
};

std::vector<QpdfPage> QpdfPages(const std::string& path) {
  std::vector<QpdfPage> pages;
  std::istringstream lines(RunTool("qpdf --show-pages '" + path + "'", ""));
  std::string line;
  while (std::getline(lines, line)) {
    int page = 0, object = 0, gen = 0;
    if (std::sscanf(line.c_str(), "page %d: %d %d R", &page, &object, &gen) == 3) {
      pages.push_back({object, {}});
    } else if (!pages.empty() && std::sscanf(line.c_str(), " %d %d R", &object, &gen) == 2) {
      pages.back().contents.push_back(object);
    }
  }
  return pages;
}

// Width and height of each page's media box, by page number.
std::map<int, std::pair<double, double>> PdfinfoSizes(const std::string& path, int pages) {
  std::map<int, std::pair<double, double>> sizes;
  std::istringstream lines(
      RunTool("pdfinfo -f 1 -l " + std::to_string(pages) + " -box '" + path + "'", ""));
  std::string line;
  while (std::getline(lines, line)) {
    int page = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (std::sscanf(line.c_str(), "Page %d MediaBox: %lf %lf %lf %lf", &page, &x1, &y1, &x2, &y2) == 5)
      sizes[page] = {x2 - x1, y2 - y1};
  }
  return sizes;
}

// Compares one file; returns false when the file was not compared (protected, or one
// that qpdf reads only with repairs).
bool ExpectAgreesWithOracles(const std::string& path) {
  SCOPED_TRACE(path);
  TRevuzIZOLink link(ZEVUTF8Decode(path), u"", true);
  if (link.FOpenProblem == opBadPassword) return false;  // needs a password: see the decryption tests
  if (!QpdfReadsCleanly(path)) return false;
  EXPECT_TRUE(link.FOkay);
  if (!link.FOkay) return true;
  TRevuzIZODocument& doc = *link.FDoc;

  // The pages qpdf walks to (its --show-npages repeats the root's /Count, true or not).
  const std::vector<QpdfPage> pages = QpdfPages(path);
  const int count = static_cast<int>(pages.size());
  EXPECT_EQ(doc.PageCount(), count);
  const auto sizes = PdfinfoSizes(path, count);
  for (int n = 1; n <= count && n <= static_cast<int>(pages.size()); ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    TPDFIndRef* page = doc.FindPage(n);
    EXPECT_NE(page, nullptr);
    if (!page) continue;
    EXPECT_EQ(page->ObjNum, pages[static_cast<size_t>(n - 1)].object);
    // pdfinfo reads no page of some files qpdf reads cleanly (an object found by its
    // number rather than its entry's index): their sizes are checked elsewhere.
    const auto size = sizes.find(n);
    EXPECT_TRUE(size != sizes.end() || sizes.empty());
    if (size != sizes.end()) {
      // pdfinfo prints two decimals.
      EXPECT_NEAR(doc.GetPageWidth(page), size->second.first, 0.0051);
      EXPECT_NEAR(doc.GetPageHeight(page), size->second.second, 0.0051);
    }
    std::string expected;
    for (int stream : pages[static_cast<size_t>(n - 1)].contents) expected += QpdfFilteredStream(path, stream);
    TPDFStructure s;
    EXPECT_EQ(doc.GetPageContents(page, &s), expected);
  }
  return true;
}

std::vector<std::string> PdfFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DocumentOracle, PagesSizesAndContentsOfTheFixtures) {
  if (!HaveTool("qpdf") || !HaveTool("pdfinfo")) MISSING_ORACLE("qpdf or pdfinfo is not installed");
  const std::string data = STAVRENE_TEST_DATA;
  std::vector<std::string> files = PdfFilesIn(data + "/pdfengine/reader/fixtures");
  const std::vector<std::string> statements = PdfFilesIn(data + "/pdfstatement/fixtures");
  files.insert(files.end(), statements.begin(), statements.end());
  for (const char* name : {"two_nodes", "inherited_mediabox"})
    files.push_back(data + "/pdfengine/document/pagetree/" + name + ".pdf");
  int compared = 0;
  for (const std::string& file : files) compared += ExpectAgreesWithOracles(file) ? 1 : 0;
  // Most fixtures are sound; the damaged ones qpdf repairs are left out.
  EXPECT_GE(compared, 30);
}

TEST(DocumentOracle, ProtectedStatementsOpenWithTheirPasswordsOnly) {
  struct Case {
    const char* name;
    const char16_t* user;
    const char16_t* owner;
  };
  for (const Case c : {Case{"credit_card_owner_only", u"", u"lantern-owner"},
                       Case{"us_checking_aes256", u"harbor-aes", u"owner-aes-1200"},
                       Case{"us_checking_rc4", u"harbor-rc4", u"owner-rc4-1200"}}) {
    SCOPED_TRACE(c.name);
    const std::u16string path =
        ZEVUTF8Decode(std::string(STAVRENE_TEST_DATA) + "/pdfstatement/fixtures/" + c.name + ".pdf");
    for (const char16_t* password : {c.user, c.owner}) {
      TRodevuPDFLibrary facade;
      const int32_t h = facade.DAOpenFileReadOnly(path, password);
      EXPECT_NE(h, 0);
      EXPECT_EQ(facade.LastErrorCode(), 0);
      EXPECT_EQ(facade.DAGetPageCount(h), 2);
      EXPECT_NE(facade.DAFindPage(h, 2), 0);
    }
    TRodevuPDFLibrary facade;
    EXPECT_EQ(facade.DAOpenFileReadOnly(path, u"lantern"), 0);
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorBadPassword);
  }
}

// ---- The shared corpus of public sample files ----

TEST(DocumentOracle, SharedCorpusOpensWithoutHarmAndAgreesWhereQpdfReadsCleanly) {
  const std::filesystem::path corpus = test_oracles::Corpus();
  if (!std::filesystem::is_directory(corpus)) MISSING_ORACLE("no corpus at " << corpus);
  if (!HaveTool("qpdf") || !HaveTool("pdfinfo")) MISSING_ORACLE("qpdf or pdfinfo is not installed");
  int compared = 0;
  for (const std::string& file : PdfFilesIn(corpus)) {
    SCOPED_TRACE(file);
    // Every page through the facade, as the text source walks it.
    TRodevuPDFLibrary facade;
    const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(file), u"");
    for (int32_t n = 1; h != 0 && n <= facade.DAGetPageCount(h) && n <= 2000; ++n) {
      const int32_t page = facade.DAFindPage(h, n);
      facade.DAGetPageWidth(h, page);
      facade.DAReleaseTextBlocks(facade.DAExtractPageTextBlocks(h, page, 3));
    }
    compared += ExpectAgreesWithOracles(file) ? 1 : 0;
  }
  std::printf("compared %d corpus files with qpdf and pdfinfo\n", compared);
}

// ---- Files of other readers' test suites once refused or read short ----

TEST(DocumentOracle, SharedCasesGiveTheirPagesAndSizes) {
  const std::filesystem::path folder = test_oracles::Cases() / "reader";
  if (!std::filesystem::is_directory(folder)) MISSING_ORACLE("no cases at " << folder);
  const bool oracles = HaveTool("qpdf") && HaveTool("pdfinfo");
  // The pages qpdf finds and the media box pdfinfo -box (or, where poppler cannot read
  // the file, its page dictionary) gives every page.
  const struct {
    const char* file;
    int32_t pages;
    double width;
    double height;
  } cases[] = {
      {"pdfium_bug_1484283.pdf", 1, 200, 350},          // /Prev shared by a table and its /XRefStm
      {"pdfium_page_tree_empty_node.pdf", 2, 200, 200},  // no /Count at the root
      {"pdfjs_bug1851498.pdf", 1, 612, 792},             // /Prev into blanks before "N G obj"
      {"pdfjs_bug1978317.pdf", 1, 612, 792},             // object-stream indices written modulo 65536
      {"pdfjs_issue16091.pdf", 1, 544.25, 354.33},       // object stream 156334 in a file of 107355 bytes
      {"pdfjs_poppler-67295-0.pdf", 1, 612, 792},        // /Count 9999999999
      {"qpdf_object-stream-self-ref.pdf", 1, 612, 792},  // indices counted without the stream's own pair
      // Page dictionaries written in /Kids directly: the page walk takes references only.
      {"qpdf_direct-pages.pdf", 2, -1, -1},
  };
  for (const auto& c : cases) {
    const std::string path = (folder / c.file).string();
    SCOPED_TRACE(path);
    TRodevuPDFLibrary facade;
    const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(path), u"");
    ASSERT_NE(h, 0) << facade.LastErrorCode();
    EXPECT_EQ(facade.DAGetPageCount(h), c.pages);
    for (int32_t n = 1; n <= c.pages; ++n) {
      SCOPED_TRACE("page " + std::to_string(n));
      const int32_t page = facade.DAFindPage(h, n);
      if (c.width < 0) {
        EXPECT_EQ(page, 0);
        continue;
      }
      ASSERT_NE(page, 0);
      EXPECT_NEAR(facade.DAGetPageWidth(h, page), c.width, 0.0051);
      EXPECT_NEAR(facade.DAGetPageHeight(h, page), c.height, 0.0051);
    }
    if (oracles) ExpectAgreesWithOracles(path);
  }

  // Protected, with text before the header: the open fails for a reason until the
  // protection can be read, then the file has its 30 pages.
  TRodevuPDFLibrary facade;
  const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode((folder / "qpdf_leading-junk.pdf").string()), u"");
  if (h == 0)
    EXPECT_NE(facade.LastErrorCode(), 0);
  else
    EXPECT_EQ(facade.DAGetPageCount(h), 30);
  if (!oracles) MISSING_ORACLE("qpdf or pdfinfo is not installed");
}

}  // namespace
}  // namespace pdfengine
