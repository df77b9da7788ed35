#include "pdfengine/document/RodevuPDFLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../reader/AllocationMeter.h"
#include "../reader/FilterOracles.h"
#include "../reader/TestPdf.h"
#include "FlatTree.h"
#include "FontPastTheBudget.h"
#include "WideNodes.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {
namespace {

using namespace testing_support;

std::u16string PageTree(const std::string& name) {
  return ZEVUTF8Decode(std::string(STAVRENE_TEST_DATA) + "/pdfengine/document/pagetree/" + name + ".pdf");
}

// The facade with a way to hand it text-block lists made by the test, since pages yield
// none until the interpreter runs their content.
class TTestFacade : public TRodevuPDFLibrary {
 public:
  int32_t Adopt(std::unique_ptr<TPDFTextList> List) {
    FTextBlockLists.push_back(std::move(List));
    return IntCast(FTextBlockLists.back().get());
  }
  int32_t HandleOf(const void* Item) { return IntCast(Item); }
};

std::unique_ptr<TPDFTextList> TwoBlocks() {
  auto list = std::make_unique<TPDFTextList>();
  TPDFTextListItem item;
  item.Bounds = {72, 700, 130, 700, 130, 712, 72, 712};
  item.Text = u"Opening";
  item.Color = {"#1A2B3C", {0.1, 0.2, 0.3}};
  item.FontName = "Helvetica";
  item.FontSize = 12;
  item.Widths = {8, 7, 7, 7, 3, 7, 7};
  list->AddText(item);
  item.Text = u"balance";
  item.Bounds = {140, 700, 190, 700, 190, 712, 140, 712};
  list->AddText(item);
  return list;
}

// ---- Opening and error codes ----

TEST(FacadeOpen, ErrorCodesAreKeptForOneQuery) {
  const std::filesystem::path text = TempFile("letter.pdf");
  WriteFile(text, "Dear customer,\nthis is no PDF file.\n");
  const std::filesystem::path locked = TempFile("locked_for_facade.pdf");
  std::filesystem::copy_file(std::string(STAVRENE_TEST_DATA) + "/pdfengine/document/pagetree/two_nodes.pdf", locked,
                             std::filesystem::copy_options::overwrite_existing);
  const auto holder = ZEVCreateFileStream(ZEVUTF8Decode(locked.string()), fmOpenRead | fmShareExclusive);
  const struct {
    const char* name;
    std::u16string file;
    std::u16string password;
    int32_t code;
  } cases[] = {
      {"no such file", PageTree("missing"), u"", 411},
      {"text named .pdf", ZEVUTF8Decode(text.string()), u"", 409},
      {"held locked by another", ZEVUTF8Decode(locked.string()), u"", 401},
      {"protected, empty password", PageTree("encrypted"), u"", 404},
      {"protected, wrong password", PageTree("encrypted"), u"guess", 404},
      // A protection the engine does not read fails without a reason.
      {"protection without /V", PageTree("encrypt_unknown"), u"", 0},
  };
  TRodevuPDFLibrary facade;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(facade.DAOpenFileReadOnly(c.file, c.password), 0);
    EXPECT_EQ(facade.LastErrorCode(), c.code);
    EXPECT_EQ(facade.LastErrorCode(), 0);  // read once
  }
  // A failed open leaves the reason until the next open, which clears it.
  EXPECT_EQ(facade.DAOpenFileReadOnly(PageTree("missing"), u""), 0);
  const int32_t file = facade.DAOpenFileReadOnly(PageTree("two_nodes"), u"");
  EXPECT_NE(file, 0);
  EXPECT_EQ(facade.LastErrorCode(), 0);
  std::filesystem::remove(text);
  std::filesystem::remove(locked);
}

// Text before the header of a protected file: its offsets count from the header, so the
// protection is found, and the open fails for a reason until it can be read (the user
// password is empty), when the file has its two pages.
TEST(FacadeOpen, ProtectedFileAfterLeadingJunk) {
  TRodevuPDFLibrary facade;
  const int32_t h = facade.DAOpenFileReadOnly(
      ZEVUTF8Decode(std::string(STAVRENE_TEST_DATA) + "/pdfengine/reader/fixtures/leading_junk_encrypted.pdf"), u"");
  if (h == 0)
    EXPECT_NE(facade.LastErrorCode(), 0);
  else
    EXPECT_EQ(facade.DAGetPageCount(h), 2);
}

// ---- Handles ----

TEST(FacadeHandles, MadeFromTheTableAndCheckedBeforeUse) {
  TTestFacade facade;
  const int32_t file = facade.DAOpenFileReadOnly(PageTree("two_nodes"), u"");
  EXPECT_EQ(file, 1476395008);
  EXPECT_EQ(facade.HandleOf(&facade), 1476395009);
  EXPECT_EQ(facade.HandleOf(&facade), 1476395009);  // the same object, the same handle
  EXPECT_EQ(facade.HandleOf(nullptr), 0);
  const int32_t page = facade.DAFindPage(file, 1);
  EXPECT_EQ(page, 1476395010);
  const int32_t list = facade.Adopt(TwoBlocks());

  const struct {
    const char* name;
    int32_t handle;
  } notFiles[] = {
      {"zero", 0},
      {"a small number", 1},
      {"beyond the table", kVerorEDAHandleBase + 99},
      {"without the handle bits", 10},
      {"negative", -1},
      {"a page", page},
      {"a text-block list", list},
      {"another object", 1476395009},
  };
  for (const auto& c : notFiles) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(facade.DAGetPageCount(c.handle), 0);
    EXPECT_EQ(facade.DAFindPage(c.handle, 1), 0);
    EXPECT_EQ(facade.DAGetPageWidth(c.handle, page), 0);
    EXPECT_EQ(facade.DAExtractPageTextBlocks(c.handle, page, 3), 0);
    EXPECT_EQ(facade.DAExtractPageText(c.handle, page, 8), u"");
    EXPECT_EQ(facade.DACloseFile(c.handle), 0);
  }
  const struct {
    const char* name;
    int32_t handle;
  } notPages[] = {
      {"zero", 0},
      {"the file", file},
      {"a text-block list", list},
      {"beyond the table", kVerorEDAHandleBase + 99},
  };
  for (const auto& c : notPages) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(facade.DAGetPageWidth(file, c.handle), 0);
    EXPECT_EQ(facade.DAGetPageHeight(file, c.handle), 0);
    EXPECT_EQ(facade.DAExtractPageTextBlocks(file, c.handle, 3), 0);
  }
  for (const int32_t notList : {0, file, page, kVerorEDAHandleBase + 99}) {
    SCOPED_TRACE(notList);
    EXPECT_EQ(facade.DAGetTextBlockCount(notList), 0);
    EXPECT_EQ(facade.DAGetTextBlockText(notList, 1), u"");
    EXPECT_EQ(facade.DAGetTextBlockBound(notList, 1, 1), 0);
    EXPECT_EQ(facade.DAReleaseTextBlocks(notList), 0);
  }
  EXPECT_EQ(facade.DAGetPageWidth(file, page), 612);
}

TEST(FacadeHandles, ReleasedListsAndClosedFilesAreNeverTouchedAgain) {
  TTestFacade facade;
  const int32_t file = facade.DAOpenFileReadOnly(PageTree("two_nodes"), u"");
  const int32_t page = facade.DAFindPage(file, 2);
  const int32_t list = facade.Adopt(TwoBlocks());
  EXPECT_EQ(facade.DAGetTextBlockCount(list), 2);
  EXPECT_EQ(facade.DAReleaseTextBlocks(list), 1);
  EXPECT_EQ(facade.DAGetTextBlockCount(list), 0);
  EXPECT_EQ(facade.DAGetTextBlockText(list, 1), u"");
  EXPECT_EQ(facade.DAGetTextBlockFontName(list, 1), u"");
  EXPECT_EQ(facade.DAReleaseTextBlocks(list), 0);

  EXPECT_EQ(facade.DACloseFile(file), 1);
  EXPECT_EQ(facade.DACloseFile(file), 0);
  EXPECT_EQ(facade.DAGetPageCount(file), 0);
  EXPECT_EQ(facade.DAGetPageWidth(file, page), 0);
  // A second file's pages are not those of the first, whatever numbers they carry.
  const int32_t again = facade.DAOpenFileReadOnly(PageTree("two_nodes"), u"");
  EXPECT_NE(again, 0);
  EXPECT_EQ(facade.DAGetPageWidth(again, page), 0);
  EXPECT_EQ(facade.DAGetPageWidth(again, facade.DAFindPage(again, 2)), 612);
}

// Each page of a file of thousands gets the next handle of the table, found without a
// search of the handles made before it: the entries compared to make the handles of 4n
// pages are about four times those for n, where a search from the start of the table
// compares sixteen times as many.
TEST(FacadeHandles, HandlesOfThousandsOfPagesAreMadeWithoutASearchOfTheTable) {
  const auto comparedFor = [](int32_t Pages) {
    const std::filesystem::path path = TempFile("many_pages.pdf");
    WriteFile(path, FlatTree(Pages));
    TTestFacade facade;
    const int32_t file = facade.DAOpenFileReadOnly(ZEVUTF8Decode(path.string()), u"");
    EXPECT_EQ(file, kVerorEDAHandleBase);
    for (int32_t n = 1; n <= Pages && !::testing::Test::HasFailure(); ++n) {
      const int32_t page = facade.DAFindPage(file, n);
      EXPECT_EQ(page, kVerorEDAHandleBase + n);
      EXPECT_EQ(facade.DAGetPageWidth(file, page), 612);
    }
    const int64_t compared = facade.HandleEntriesCompared();
    // An object asked for again keeps its handle, and the count sees the comparison that
    // found it: a search the count does not see would make the figures above say nothing.
    EXPECT_EQ(facade.HandleOf(&facade), kVerorEDAHandleBase + Pages + 1);
    const int64_t before = facade.HandleEntriesCompared();
    EXPECT_EQ(facade.HandleOf(&facade), kVerorEDAHandleBase + Pages + 1);
    EXPECT_GE(facade.HandleEntriesCompared(), before + 1);
    std::filesystem::remove(path);
    return compared;
  };
  constexpr int32_t kPages = 500;
  const int64_t few = comparedFor(kPages);
  const int64_t many = comparedFor(4 * kPages);
  // Four times the smaller run, and one comparison more for each page of the larger.
  EXPECT_LE(many, 4 * few + 4 * kPages);
}

// ---- Pages ----

TEST(FacadePages, CountsLookupsAndSizes) {
  TRodevuPDFLibrary facade;
  const int32_t file = facade.DAOpenFileReadOnly(PageTree("inherited_mediabox"), u"");
  ASSERT_NE(file, 0);
  EXPECT_EQ(facade.DAGetPageCount(file), 4);
  const double sizes[][2] = {{612, 792}, {420, 595}, {842, 595}, {200, 300}};
  for (int32_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const int32_t page = facade.DAFindPage(file, n);
    ASSERT_NE(page, 0);
    EXPECT_DOUBLE_EQ(facade.DAGetPageWidth(file, page), sizes[n - 1][0]);
    EXPECT_DOUBLE_EQ(facade.DAGetPageHeight(file, page), sizes[n - 1][1]);
  }
  for (int32_t n : {0, 5, -3}) EXPECT_EQ(facade.DAFindPage(file, n), 0) << n;

  const int32_t cycle = facade.DAOpenFileReadOnly(PageTree("kids_cycle"), u"");
  EXPECT_EQ(facade.DAGetPageCount(cycle), 3);
  for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(facade.DAFindPage(cycle, n), 0) << n;
}

TEST(FacadePages, TextBlockListsForPagesWithContent) {
  TRodevuPDFLibrary facade;
  const int32_t file = facade.DAOpenFileReadOnly(PageTree("content_lists"), u"");
  const int32_t withContent = facade.DAFindPage(file, 1);
  const int32_t list = facade.DAExtractPageTextBlocks(file, withContent, 3);
  ASSERT_NE(list, 0);
  EXPECT_EQ(facade.DAGetTextBlockCount(list), 0);
  EXPECT_EQ(facade.DAGetTextBlockText(list, 1), u"");
  EXPECT_EQ(facade.DAGetTextBlockBound(list, 1, 1), -1);
  EXPECT_EQ(facade.DAReleaseTextBlocks(list), 1);
  EXPECT_NE(facade.DAExtractPageTextBlocks(file, withContent, 4), 0);
  EXPECT_EQ(facade.DAExtractPageTextBlocks(file, withContent, 8), 0);
  EXPECT_EQ(facade.DAExtractPageTextBlocks(file, facade.DAFindPage(file, 5), 3), 0);  // no /Contents
  EXPECT_EQ(facade.DAExtractPageText(file, withContent, 8), u"");
}

// A released list's storage goes to the next page's list, never its blocks: every page
// reads as it does through a facade that read nothing before, whether the lists before
// it were released or are still held.
TEST(FacadePages, ListsAfterReleasedOnesHoldOnlyTheirPage) {
  const std::u16string file =
      ZEVUTF8Decode(std::string(STAVRENE_TEST_DATA) + "/pdfengine/text/fixtures/pages/rl_embedded.pdf");
  const auto blocks = [](TRodevuPDFLibrary& facade, int32_t list) {
    std::u16string all;
    for (int32_t i = 1; i <= facade.DAGetTextBlockCount(list); ++i) {
      const std::string left = ZEVFloatToStr(facade.DAGetTextBlockBound(list, i, 1));
      all += facade.DAGetTextBlockText(list, i) + u"|" + ZEVUTF8Decode(left) + u"\n";
    }
    return all;
  };
  const auto alone = [&](int32_t n) {
    TRodevuPDFLibrary facade;
    const int32_t h = facade.DAOpenFileReadOnly(file, u"");
    return blocks(facade, facade.DAExtractPageTextBlocks(h, facade.DAFindPage(h, n), ptTextBlocks));
  };
  TRodevuPDFLibrary facade;
  const int32_t h = facade.DAOpenFileReadOnly(file, u"");
  ASSERT_GE(facade.DAGetPageCount(h), 3);
  const int32_t held = facade.DAExtractPageTextBlocks(h, facade.DAFindPage(h, 1), ptTextBlocks);
  for (int32_t n : {2, 3, 1, 3}) {
    SCOPED_TRACE(n);
    const int32_t list = facade.DAExtractPageTextBlocks(h, facade.DAFindPage(h, n), ptTextBlocks);
    const std::u16string text = blocks(facade, list);
    EXPECT_NE(text, u"");
    EXPECT_EQ(text, alone(n));
    EXPECT_EQ(facade.DAReleaseTextBlocks(list), 1);
  }
  EXPECT_EQ(blocks(facade, held), alone(1));
}

// A statement of Pages pages in one page-tree node, each page a dozen lines of text in
// a compressed content stream; with DirectFonts, each page names its font by a
// dictionary of its own resources, every other page under an encoding that shows the
// code of "A" as "Z".
std::string Statement(int Pages, bool DirectFonts = false) {
  TestPdf pdf("%PDF-1.4\n");
  std::string kids;
  for (int p = 0; p < Pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) + " /MediaBox [0 0 612 792] >>");
  pdf.Obj(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int p = 0; p < Pages; ++p) {
    const std::string encoding = p % 2 ? "<< /Differences [65 /Z] >>" : "/WinAnsiEncoding";
    const std::string font =
        DirectFonts ? "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding " + encoding + " >>" : "3 0 R";
    pdf.Obj(4 + 2 * p, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(5 + 2 * p) +
                           " 0 R /Resources << /Font << /F1 " + font + " >> >> >>");
    std::string content;
    for (int row = 0; row < 12; ++row)
      content += "BT /F1 9 Tf 40 " + std::to_string(700 - 14 * row) + " Td (AAA page " + std::to_string(p + 1) +
                 " row " + std::to_string(row) + ") Tj ET\n";
    pdf.Obj(5 + 2 * p, StreamBody("/Filter /FlateDecode", Deflate(content)));
  }
  return pdf.Classic();
}

// What reading pages one after another holds on to: the most the heap held at once
// above its level after the first page (which analyses the font and makes the storage
// the later pages reuse), over the pages after it up to page Pages.
int64_t PeakOfPass(const std::u16string& File, int32_t Pages) {
  TRodevuPDFLibrary facade;
  const int32_t h = facade.DAOpenFileReadOnly(File, u"");
  if (h == 0) return -1;
  std::optional<AllocationMeter> meter;
  for (int32_t n = 1; n <= Pages; ++n) {
    const int32_t page = facade.DAFindPage(h, n);
    if (facade.DAGetPageWidth(h, page) != 612) return -1;
    const int32_t list = facade.DAExtractPageTextBlocks(h, page, ptTextBlocks);
    if (facade.DAGetTextBlockCount(list) != 12) return -1;
    facade.DAReleaseTextBlocks(list);
    if (n == 1) meter.emplace();
  }
  return meter->PeakBytes();
}

// A page's content streams and dictionary go once the reader has moved on: a pass over
// three times the pages holds little more (the handles of the pages found, a few dozen
// bytes each), where keeping each page's objects would hold a kilobyte and more a page.
// Pages that name their font by a dictionary of their own go as well, and their copies
// of one font are not analysed again page after page.
TEST(FacadePages, PagesReadOneAfterAnotherLeaveLittleBehind) {
  if (!AllocationMeter::Available()) GTEST_SKIP() << "the allocator hooks could not be installed";
  for (const bool directFonts : {false, true}) {
    SCOPED_TRACE(directFonts ? "fonts in each page's own resources" : "one font object");
    const std::filesystem::path file = TempFile("facade_statement.pdf");
    WriteFile(file, Statement(90, directFonts));
    const std::u16string name = ZEVUTF8Decode(file.string());
    const int64_t few = PeakOfPass(name, 30);
    const int64_t many = PeakOfPass(name, 90);
    std::filesystem::remove(file);
    ASSERT_GT(few, 0);
    ASSERT_GT(many, 0);
    EXPECT_LT(many - few, 60 * 512) << "bytes kept per page: " << (many - few) / 60;
  }
}

// Fonts given as dictionaries in a page's own resources go with their page: a page read
// after another never takes the font of one read before (whose dictionary's place its
// own may take), in whatever order the pages are read.
TEST(FacadePages, FontsInAPagesOwnResourcesStayWithTheirPage) {
  const std::filesystem::path file = TempFile("facade_direct_fonts.pdf");
  WriteFile(file, Statement(6, true));
  TRodevuPDFLibrary facade;
  const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(file.string()), u"");
  ASSERT_NE(h, 0);
  for (int32_t n : {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 6, 3, 2}) {
    SCOPED_TRACE(n);
    const int32_t list = facade.DAExtractPageTextBlocks(h, facade.DAFindPage(h, n), ptTextBlocks);
    EXPECT_EQ(facade.DAGetTextBlockText(list, 1).substr(0, 3), n % 2 ? u"AAA" : u"ZZZ");
    facade.DAReleaseTextBlocks(list);
  }
  facade.DACloseFile(h);
  std::filesystem::remove(file);
}

// Trees of wide nodes read once the reader keeps no more values: a node, a /Kids array,
// a /Count, a /Length or a parent with the media box that it can no longer keep is read
// all the same, so every page has its place, size and text, read in order, in reverse
// or by number, and the page count stands.
TEST(FacadePages, EveryPageIsReadOnceTheKeptValuesAreSpent) {
  const struct {
    const char* name;
    WideNodesShape shape;
    int64_t room;  // values kept after the open
    double width, height;
  } shapes[] = {
      // Two nodes fit; the walk to the others, and up from their pages to the root's box,
      // passes nodes that do not.
      {"nodes holding a page and an array each", {}, 1500, 612, 792},
      {"boxes on the nodes, kids, count and lengths as objects",
       {.BoxOnNodes = true, .IndirectParts = true}, 1500, 300, 400},
      {"no count at the root, a node between", {.RootCount = false, .Middle = true}, 1500, 612, 792},
      // Nothing more is kept: the walk goes down through two nodes that are not, and keeps
      // copies of their kids.
      {"a wide node between, nothing kept after the open",
       {.Middle = true, .WideMiddle = true, .Font = WideNodesShape::FontInPage}, 0, 612, 792},
  };
  const struct {
    const char* name;
    std::vector<int32_t> pages;
  } orders[] = {
      {"in order", {1, 2, 3, 4, 5, 6, 7}},
      {"in reverse", {7, 6, 5, 4, 3, 2, 1}},
      {"by number", {1, 3, 5, 7, 2, 4, 6}},
  };
  for (const auto& shape : shapes) {
    const std::string pdf = WideNodes(shape.shape);
    const std::filesystem::path file = TempFile("wide_nodes.pdf");
    WriteFile(file, pdf);
    for (const auto& order : orders) {
      SCOPED_TRACE(std::string(shape.name) + ", " + order.name);
      const KeptValuesLimit limit(KeptAtOpen(pdf) + shape.room);
      TRodevuPDFLibrary facade;
      const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(file.string()), u"");
      ASSERT_NE(h, 0) << facade.LastErrorCode();
      for (const int32_t n : order.pages) {
        SCOPED_TRACE(n);
        const int32_t page = facade.DAFindPage(h, n);
        if (n > 6) {
          EXPECT_EQ(page, 0);
          continue;
        }
        EXPECT_NE(page, 0);
        EXPECT_EQ(facade.DAGetPageWidth(h, page), shape.width);
        EXPECT_EQ(facade.DAGetPageHeight(h, page), shape.height);
        EXPECT_EQ(facade.DAExtractPageText(h, page, ptRawText), u"PG " + ZEVUTF8Decode(std::to_string(n)) + u"\r\n");
      }
      EXPECT_EQ(facade.DAGetPageCount(h), 6);
      EXPECT_EQ(facade.LastErrorCode(), kDAErrorNone);
    }
    std::filesystem::remove(file);
  }
}

// The most a facade on File, keeping at most Limit values, holds at once while Step
// takes its steps 2 to Steps (Step 1 goes before the measure); -1 when a step answers
// false or the facade is left with an error.
int64_t PeakAfterFirstStep(const std::filesystem::path& File, int64_t Limit, int32_t Steps,
                           const std::function<bool(TRodevuPDFLibrary&, int32_t, int32_t)>& Step) {
  const KeptValuesLimit limit(Limit);
  TRodevuPDFLibrary facade;
  const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(File.string()), u"");
  std::optional<AllocationMeter> meter;
  for (int32_t step = 1; step <= Steps; ++step) {
    if (!Step(facade, h, step)) return -1;
    if (step == 1) meter.emplace();
  }
  return facade.LastErrorCode() == kDAErrorNone ? meter->PeakBytes() : -1;
}

// What the reader can no longer keep is let go again: once the budget is spent, a
// pass over three times the wide nodes holds no more at once than a pass over a third of
// them, whether the walk up from a page passes the node or finds the page's box there,
// where keeping what it read would hold every node passed.
TEST(FacadePages, WhatTheReaderCannotKeepIsLetGoAgain) {
  if (!AllocationMeter::Available()) GTEST_SKIP() << "the allocator hooks could not be installed";
  constexpr int32_t kNumbers = 2000;
  for (const bool boxOnNodes : {false, true}) {
    SCOPED_TRACE(boxOnNodes ? "boxes on the nodes" : "the box on the root");
    const std::string pdf = WideNodes(
        {.Nodes = 12, .Numbers = kNumbers, .BoxOnNodes = boxOnNodes, .Font = WideNodesShape::FontInPage});
    const std::filesystem::path file = TempFile("wide_nodes_pass.pdf");
    WriteFile(file, pdf);
    // The first node is kept, then nothing more; the pass is measured from page 2 on.
    const auto peakOfPass = [&](int32_t Pages) {
      return PeakAfterFirstStep(file, KeptAtOpen(pdf) + 1, Pages, [&](TRodevuPDFLibrary& Facade, int32_t H, int32_t N) {
        const int32_t page = Facade.DAFindPage(H, N);
        return Facade.DAGetPageWidth(H, page) == (boxOnNodes ? 300 : 612) &&
               Facade.DAExtractPageText(H, page, ptRawText) == u"PG " + ZEVUTF8Decode(std::to_string(N)) + u"\r\n";
      });
    };
    const int64_t few = peakOfPass(4);
    const int64_t many = peakOfPass(12);
    std::filesystem::remove(file);
    ASSERT_GT(few, 0);
    ASSERT_GT(many, 0);
    EXPECT_LT(many - few, kNumbers * 8) << "bytes held per node passed: " << (many - few) / 8;
  }
}

// What the walks up the parents keep of their answers grows with the nodes the reader
// keeps, not with the pages read: a node read for a page without being kept goes with
// the page, and no answer stays for it. Once nothing more is kept, the sizes of the pages
// under such nodes read forty times over hold no more at once than read twice, where an
// answer kept for each node read would hold a few dozen bytes a page read.
TEST(FacadePages, SizesReadAgainUnderNodesThatAreNotKeptHoldNoMore) {
  if (!AllocationMeter::Available()) GTEST_SKIP() << "the allocator hooks could not be installed";
  constexpr int32_t kNodes = 8;
  const std::string pdf = WideNodes({.Nodes = kNodes, .Numbers = 10});
  const std::filesystem::path file = TempFile("wide_nodes_read_again.pdf");
  WriteFile(file, pdf);
  // The most held at once over the passes after the first, which finds the pages.
  const auto peakOfPasses = [&](int32_t Passes) {
    std::vector<int32_t> pages;
    return PeakAfterFirstStep(file, KeptAtOpen(pdf), Passes, [&](TRodevuPDFLibrary& Facade, int32_t H, int32_t Pass) {
      for (int32_t n = 1; Pass == 1 && n <= kNodes; ++n) pages.push_back(Facade.DAFindPage(H, n));
      for (const int32_t page : pages)
        if (Facade.DAGetPageWidth(H, page) != 612 || Facade.DAGetPageHeight(H, page) != 792) return false;
      return true;
    });
  };
  const int64_t few = peakOfPasses(2);
  const int64_t many = peakOfPasses(40);
  std::filesystem::remove(file);
  ASSERT_GT(few, 0);
  ASSERT_GT(many, 0);
  constexpr int64_t kMoreReads = (40 - 2) * kNodes;
  EXPECT_LT(many - few, 4 * kMoreReads) << "bytes held per page read: " << (many - few) / kMoreReads;
}

// An object a page needs that the reader can no longer keep (a font seen first on that
// page) makes its reading fail with the facade's code for it, and so does a file whose
// open needs more than the reader keeps; the page is found and sized all the same. The
// failure leaves nothing behind: with room again, the same facade reads the page.
// A node the reader cannot keep whose kids are more than the walk copies fails the
// lookup of the pages under it in the same way.
TEST(FacadePages, AnObjectThatCannotBeKeptFailsThePageWithItsCode) {
  {
    const std::string pdf = WideNodes({.Nodes = 2, .Middle = true, .WideMiddle = true, .MoreKids = 5000});
    const std::filesystem::path file = TempFile("wide_nodes_many_kids.pdf");
    WriteFile(file, pdf);
    const KeptValuesLimit limit(KeptAtOpen(pdf));
    TRodevuPDFLibrary facade;
    const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(file.string()), u"");
    ASSERT_NE(h, 0);
    EXPECT_EQ(facade.DAFindPage(h, 1), 0);
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorTooLarge);
    std::filesystem::remove(file);
  }
  const std::string pdf = WideNodes({.Nodes = 3, .Font = WideNodesShape::FontObjectPerPage});
  const std::filesystem::path file = TempFile("wide_nodes_fonts.pdf");
  WriteFile(file, pdf);
  const std::u16string name = ZEVUTF8Decode(file.string());
  TRodevuPDFLibrary facade;
  {
    const KeptValuesLimit none(1);
    EXPECT_EQ(facade.DAOpenFileReadOnly(name, u""), 0);
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorTooLarge);
  }
  const int32_t h = facade.DAOpenFileReadOnly(name, u"");
  ASSERT_NE(h, 0);
  {
    // The first two nodes (of a thousand values each) and the first page's font fit.
    const KeptValuesLimit limit(KeptAtOpen(pdf) + 1050);
    EXPECT_EQ(facade.DAExtractPageText(h, facade.DAFindPage(h, 1), ptRawText), u"PG 1\r\n");
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorNone);
    const int32_t page = facade.DAFindPage(h, 2);
    ASSERT_NE(page, 0);
    EXPECT_EQ(facade.DAGetPageWidth(h, page), 612);
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorNone);
    EXPECT_EQ(facade.DAExtractPageText(h, page, ptRawText), u"");
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorTooLarge);
    EXPECT_EQ(facade.DAExtractPageTextBlocks(h, page, ptTextBlocks), 0);
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorTooLarge);
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorNone);
  }
  EXPECT_EQ(facade.DAExtractPageText(h, facade.DAFindPage(h, 2), ptRawText), u"PG 2\r\n");
  EXPECT_EQ(facade.LastErrorCode(), kDAErrorNone);
  std::filesystem::remove(file);
}

// What a page reads without keeping is held for that page only, parsed once however
// often the page needs it, and only as much as one parse may make: the walk up from a
// page through two nodes that are not kept gives the page its size and text as often as
// they are asked for when the nodes hold 300,000 values each (parsed again for each
// answer, they would be more than one parse makes), and fails them with the facade's
// code, every time, when they hold 600,000 each.
TEST(FacadePages, APageNeedsAtMostOneParseOfValuesThatAreNotKept) {
  const struct {
    int32_t numbers;  // in each of the two nodes
    bool read;
  } cases[] = {{300000, true}, {600000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numbers);
    const std::string pdf = WideNodes({.Nodes = 1, .Numbers = c.numbers, .Middle = true, .WideMiddle = true,
                                       .Font = WideNodesShape::FontInPage});
    const std::filesystem::path file = TempFile("wide_nodes_two_levels.pdf");
    WriteFile(file, pdf);
    const KeptValuesLimit limit(KeptAtOpen(pdf));
    TRodevuPDFLibrary facade;
    const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(file.string()), u"");
    const int32_t page = facade.DAFindPage(h, 1);
    ASSERT_NE(page, 0);
    const int32_t code = c.read ? kDAErrorNone : kDAErrorTooLarge;
    for (int read = 0; read < 2; ++read) {
      SCOPED_TRACE(read);
      EXPECT_EQ(facade.DAGetPageWidth(h, page), c.read ? 612 : 0);
      EXPECT_EQ(facade.LastErrorCode(), code);
      EXPECT_EQ(facade.DAGetPageHeight(h, page), c.read ? 792 : 0);
      EXPECT_EQ(facade.LastErrorCode(), code);
      EXPECT_EQ(facade.DAExtractPageText(h, page, ptRawText), c.read ? u"PG 1\r\n" : u"");
      EXPECT_EQ(facade.LastErrorCode(), code);
    }
    std::filesystem::remove(file);
  }
}

// A node the reader keeps is walked as it stands: the walk copies the kids of the nodes
// it cannot keep alone, so a kept node takes none of the room for those copies however
// many kids it has, and the pages under a kept node of 5,000 kids are found and read
// once nothing more is kept.
TEST(FacadePages, APageUnderAKeptNodeOfManyKidsIsFound) {
  const std::string pdf =
      WideNodes({.Nodes = 2, .Middle = true, .MoreKids = 5000, .Font = WideNodesShape::FontInPage});
  const std::filesystem::path file = TempFile("wide_nodes_kept_many_kids.pdf");
  WriteFile(file, pdf);
  // The node between the root and the wide nodes is kept, then nothing more.
  const KeptValuesLimit limit(KeptAtOpen(pdf) + 1);
  TRodevuPDFLibrary facade;
  const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(file.string()), u"");
  ASSERT_NE(h, 0);
  for (const int32_t n : {1, 2}) {
    SCOPED_TRACE(n);
    const int32_t page = facade.DAFindPage(h, n);
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorNone);
    ASSERT_NE(page, 0);
    EXPECT_EQ(facade.DAGetPageWidth(h, page), 612);
    EXPECT_EQ(facade.DAExtractPageText(h, page, ptRawText), u"PG " + ZEVUTF8Decode(std::to_string(n)) + u"\r\n");
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorNone);
  }
  std::filesystem::remove(file);
}

// What the walks up the parents keep of their answers is kept for nodes the reader
// keeps, from parents it keeps: a node or parent read for one page without being kept
// goes with that page, and what was found in it with it (a node read for a later page
// may stand where it stood). Pages under nodes that are not kept, every other node with
// a box of its own, and pages under kept nodes whose parents outside the tree are not
// kept (each with its own box), have each their own size and text, read in order and
// once more, after every page was found (which keeps the nodes that fit).
TEST(FacadePages, PagesUnderParentsThatAreNotKeptHaveTheirOwnSizesEveryTime) {
  struct Size {
    double width, height;
  };
  const struct {
    const char* name;
    WideNodesShape shape;
    int64_t room;  // values kept after the open
    std::vector<Size> sizes;  // of each page
  } cases[] = {
      {"nodes not kept, every other one with its own box",
       {.Nodes = 8, .BoxOnOddNodes = true, .Font = WideNodesShape::FontInPage},
       0,
       {{300, 400}, {612, 792}, {300, 400}, {612, 792}, {300, 400}, {612, 792}, {300, 400}, {612, 792}}},
      // Both nodes fit while their pages are found; their parents, read afterwards, do not.
      {"kept nodes whose parents outside the tree are not",
       {.Nodes = 2, .ParentsOutside = true, .Font = WideNodesShape::FontInPage},
       1500,
       {{100, 400}, {200, 400}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = WideNodes(c.shape);
    const std::filesystem::path file = TempFile("wide_nodes_own_sizes.pdf");
    WriteFile(file, pdf);
    const KeptValuesLimit limit(KeptAtOpen(pdf) + c.room);
    TRodevuPDFLibrary facade;
    const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(file.string()), u"");
    ASSERT_NE(h, 0);
    const auto count = static_cast<int32_t>(c.sizes.size());
    std::vector<int32_t> pages;
    for (int32_t n = 1; n <= count; ++n) pages.push_back(facade.DAFindPage(h, n));
    for (int pass = 0; pass < 2; ++pass) {
      for (int32_t n = 1; n <= count; ++n) {
        SCOPED_TRACE(testing::Message() << "pass " << pass << ", page " << n);
        const int32_t page = pages[static_cast<size_t>(n - 1)];
        ASSERT_NE(page, 0);
        EXPECT_EQ(facade.DAGetPageWidth(h, page), c.sizes[static_cast<size_t>(n - 1)].width);
        EXPECT_EQ(facade.DAGetPageHeight(h, page), c.sizes[static_cast<size_t>(n - 1)].height);
        EXPECT_EQ(facade.DAExtractPageText(h, page, ptRawText), u"PG " + ZEVUTF8Decode(std::to_string(n)) + u"\r\n");
        EXPECT_EQ(facade.LastErrorCode(), kDAErrorNone);
      }
    }
    std::filesystem::remove(file);
  }
}

// A font that needs an object the reader can no longer keep fails every page that
// selects it with the facade's code, wherever the font stands and in whatever order the
// pages are read: no page is ever read short or empty without the code, however often
// the failure is met again (as a caller may go on past it). With room again, the same
// facade reads every page whole.
TEST(FacadePages, AFontPastTheBudgetFailsEveryPageThatSelectsIt) {
  const struct {
    const char* name;
    TSecondFont where;
  } places[] = {
      {"a dictionary in the root's resources", TSecondFont::RootResources},
      {"a dictionary in a form's resources", TSecondFont::Form},
      {"a dictionary inherited from a node between", TSecondFont::Node},
      {"an object kept before the budget was spent", TSecondFont::Object},
  };
  const struct {
    const char* name;
    std::vector<int32_t> pages;
    std::vector<int32_t> failing;  // the pages read after page 1 spent the budget
  } orders[] = {
      {"in order", {1, 2, 3, 4}, {2, 3, 4}},
      {"in reverse", {4, 3, 2, 1}, {}},
      {"by number", {1, 3, 2, 4}, {3, 2, 4}},
  };
  for (const auto& place : places) {
    const std::string pdf = FontPastTheBudget(place.where);
    const std::filesystem::path file = TempFile("font_past_the_budget.pdf");
    WriteFile(file, pdf);
    const std::u16string name = ZEVUTF8Decode(file.string());
    std::u16string whole[5];
    {
      TRodevuPDFLibrary facade;
      const int32_t h = facade.DAOpenFileReadOnly(name, u"");
      ASSERT_NE(h, 0);
      for (int32_t n = 1; n <= 4; ++n) whole[n] = facade.DAExtractPageText(h, facade.DAFindPage(h, n), ptRawText);
      ASSERT_NE(whole[2].find(place.where == TSecondFont::Form ? u"Boxed" : u"TwoB"), std::u16string::npos);
      ASSERT_NE(whole[3].find(u"ThirdB"), std::u16string::npos);
    }
    for (const auto& order : orders) {
      SCOPED_TRACE(std::string(place.name) + ", " + order.name);
      TRodevuPDFLibrary facade;
      const int32_t h = facade.DAOpenFileReadOnly(name, u"");
      ASSERT_NE(h, 0);
      {
        const KeptValuesLimit limit(KeptAtOpen(pdf) + 300);
        for (const int32_t n : order.pages) {
          SCOPED_TRACE(n);
          const int32_t page = facade.DAFindPage(h, n);
          ASSERT_NE(page, 0);
          const bool fails = std::find(order.failing.begin(), order.failing.end(), n) != order.failing.end();
          EXPECT_EQ(facade.DAExtractPageText(h, page, ptRawText), fails ? u"" : whole[n]);
          EXPECT_EQ(facade.LastErrorCode(), fails ? kDAErrorTooLarge : kDAErrorNone);
        }
      }
      for (int32_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(facade.DAExtractPageText(h, facade.DAFindPage(h, n), ptRawText), whole[n]);
        EXPECT_EQ(facade.LastErrorCode(), kDAErrorNone);
      }
    }
    std::filesystem::remove(file);
  }
}

// ---- Text blocks ----

TEST(FacadeTextBlocks, AccessorsPassTheListsAnswersThrough) {
  TTestFacade facade;
  const int32_t list = facade.Adopt(TwoBlocks());
  EXPECT_EQ(facade.DAGetTextBlockCount(list), 2);
  EXPECT_EQ(facade.DAGetTextBlockText(list, 2), u"balance");
  EXPECT_EQ(facade.DAGetTextBlockBound(list, 2, 1), 140);
  EXPECT_EQ(facade.DAGetTextBlockBound(list, 1, 8), 712);
  EXPECT_EQ(facade.DAGetTextBlockFontName(list, 1), u"Helvetica");
  EXPECT_EQ(facade.DAGetTextBlockFontSize(list, 1), 12);
  EXPECT_EQ(facade.DAGetTextBlockColorType(list, 1), 3);
  EXPECT_EQ(facade.DAGetTextBlockColor(list, 1, 2), 0.2);
  EXPECT_EQ(facade.DAGetTextBlockCharWidth(list, 1, 1), 8);
  const std::u16string labelled = facade.DAGetTextBlockAsString(list, 1);
  EXPECT_NE(labelled.find(u"CLR:#1A2B3C\r\n"), std::u16string::npos);
  EXPECT_NE(labelled.find(u"TXT:Opening"), std::u16string::npos);

  const struct {
    const char* name;
    std::function<bool()> outOfRange;
  } cases[] = {
      {"text 0", [&] { return facade.DAGetTextBlockText(list, 0).empty(); }},
      {"text 3", [&] { return facade.DAGetTextBlockText(list, 3).empty(); }},
      {"bound 0", [&] { return facade.DAGetTextBlockBound(list, 1, 0) == -1; }},
      {"bound 9", [&] { return facade.DAGetTextBlockBound(list, 1, 9) == -1; }},
      {"bound of block 3", [&] { return facade.DAGetTextBlockBound(list, 3, 1) == -1; }},
      {"font name 3", [&] { return facade.DAGetTextBlockFontName(list, 3).empty(); }},
      {"colour component 4", [&] { return facade.DAGetTextBlockColor(list, 1, 4) == -1; }},
      {"character 8", [&] { return facade.DAGetTextBlockCharWidth(list, 1, 8) == -1; }},
      {"as string 0", [&] { return facade.DAGetTextBlockAsString(list, 0).empty(); }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.outOfRange()) << c.name;
}

// ---- Settings ----

TEST(FacadeSettings, ExtractionSwitchesByOptionNumber) {
  TRodevuPDFLibrary facade;
  const TZEVExtractionOptions& o = facade.DATextExtractOptions();
  EXPECT_EQ(o.WordGap, 0.7);
  EXPECT_EQ(o.HorzScaleFactor, 5.0);
  EXPECT_EQ(o.VertScaleFactor, 8.0);
  const struct {
    int32_t option;
    const bool* field;
  } switches[] = {
      {1, &o.IgnoreFont},         {2, &o.IgnoreColor},           {3, &o.IgnoreBlocks},
      {4, &o.OutputCMYK},         {5, &o.SortBlocks},            {6, &o.IgnoreDescenders},
      {7, &o.IgnoreOverlaps},     {8, &o.IgnoreDuplicates},      {9, &o.SplitOnDoubleSpace},
      {10, &o.TrimCharsOutsideArea}, {11, &o.SpecialMatch},      {12, &o.IgnoreRotated},
      {13, &o.TrimWhitespace},    {14, &o.OutputNonAscii},       {15, &o.RemoveUnderscoreLines},
  };
  for (const auto& s : switches) {
    SCOPED_TRACE(s.option);
    EXPECT_FALSE(*s.field);
    EXPECT_EQ(facade.DASetTextExtractionOptions(s.option, 1), 1);
    EXPECT_TRUE(*s.field);
    EXPECT_EQ(facade.DASetTextExtractionOptions(s.option, 2), 0);
    EXPECT_TRUE(*s.field);
    EXPECT_EQ(facade.DASetTextExtractionOptions(s.option, 0), 1);
    EXPECT_FALSE(*s.field);
  }
  for (int32_t option : {0, 16, -1}) EXPECT_EQ(facade.DASetTextExtractionOptions(option, 1), 0) << option;
  EXPECT_FALSE(o.HasArea);
  EXPECT_EQ(facade.DASetTextExtractionWordGap(0.2), 1);
  EXPECT_EQ(o.WordGap, 0.2);
  const int32_t units[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
  for (const auto& u : units) {
    EXPECT_EQ(facade.SetMeasurementUnits(u[0]), 1);
    EXPECT_EQ(facade.MeasurementUnits(), u[1]);
  }
}

}  // namespace
}  // namespace pdfengine
