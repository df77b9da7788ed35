#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"

#include <gtest/gtest.h>

#include <sys/file.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../reader/FilterOracles.h"
#include "../reader/TestPdf.h"
#include "../text/TextFunnelRuns.h"
#include "FlatTree.h"
#include "FontPastTheBudget.h"
#include "WideNodes.h"
#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {
namespace {

using namespace testing_support;

std::string PageTree(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfengine/document/pagetree/" + name + ".pdf";
}

std::string ReaderFixture(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfengine/reader/fixtures/" + name + ".pdf";
}

std::unique_ptr<TRevuzIZOLink> OpenLink(const std::string& path, const std::u16string& password = u"") {
  return std::make_unique<TRevuzIZOLink>(ZEVUTF8Decode(path), password, true);
}

// The object number of the page a lookup found; 0 for none.
int32_t Found(const TPDFIndRef* ref) { return ref ? ref->ObjNum : 0; }

// ---- Opening ----

struct OpenCase {
  const char* name;
  std::string path;
  bool okay;
  TRevuzIZOOpenProblem problem;
};

TEST(LinkOpen, ProblemsByKindOfFile) {
  const std::filesystem::path text = TempFile("not_a_pdf.pdf");
  WriteFile(text, "Dear customer,\nthis is no PDF file.\n");
  const OpenCase cases[] = {
      {"sound file", PageTree("two_nodes"), true, opNone},
      {"no such file", PageTree("no_such_file"), false, opFileNotFound},
      {"a folder", std::string(STAVRENE_TEST_DATA) + "/pdfengine", false, opFileNotFound},
      {"text named .pdf", text.string(), false, opBadStructure},
      {"protected, no password", PageTree("encrypted"), false, opBadPassword},
      {"protection without /V", PageTree("encrypt_unknown"), false, opNone},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto link = OpenLink(c.path);
    EXPECT_EQ(link->FOkay, c.okay);
    EXPECT_EQ(link->FOpenProblem, c.problem);
    EXPECT_EQ(link->FDoc != nullptr, c.okay);
    EXPECT_EQ(link->FReader != nullptr, c.okay);
    EXPECT_EQ(link->FInfo != nullptr, c.okay);
  }
  std::filesystem::remove(text);
}

TEST(LinkOpen, AFileOthersHoldLockedCannotBeOpened) {
  const std::filesystem::path copy = TempFile("locked.pdf");
  std::filesystem::copy_file(PageTree("two_nodes"), copy, std::filesystem::copy_options::overwrite_existing);
  {
    const auto holder = ZEVCreateFileStream(ZEVUTF8Decode(copy.string()), fmOpenRead | fmShareExclusive);
    const auto link = OpenLink(copy.string());
    EXPECT_FALSE(link->FOkay);
    EXPECT_EQ(link->FOpenProblem, opCouldNotOpen);
  }
  EXPECT_TRUE(OpenLink(copy.string())->FOkay);  // once the other holder let go
  std::filesystem::remove(copy);
}

TEST(LinkOpen, AProtectedFileOpensWithItsPasswordsOnly) {
  const std::pair<std::u16string, bool> cases[] = {{u"secret", true}, {u"owner", true}, {u"", false}, {u"wrong", false}};
  for (const auto& [password, opens] : cases) {
    SCOPED_TRACE(ZEVUTF8Encode(password));
    const auto link = OpenLink(PageTree("encrypted"), password);
    EXPECT_EQ(link->FOkay, opens);
    EXPECT_EQ(link->FOpenProblem, opens ? opNone : opBadPassword);
    if (opens) {
      EXPECT_EQ(link->FDoc->PageCount(), 4);
    }
  }
}

TEST(LinkOpen, ACallersStreamStaysTheCallers) {
  TZEVMemoryStream stream(ReadFile(PageTree("two_nodes")));
  {
    TRevuzIZOLink link(stream, u"");
    EXPECT_TRUE(link.FOkay);
    EXPECT_EQ(link.FInputStream, nullptr);
    EXPECT_EQ(link.FDoc->PageCount(), 4);
  }
  EXPECT_GT(stream.GetSize(), 0);
}

// ---- Page lookup ----

struct LookupCase {
  const char* fixture;
  std::vector<int32_t> pages;     // asked for in this order
  std::vector<int32_t> expected;  // object numbers found, 0 for none
};

TEST(DocumentPages, LookupsInOrderAndOutOfOrder) {
  const LookupCase cases[] = {
      // Pages 2 to 4 after 1 are the steps of the walk that found the page before.
      {"two_nodes", {1, 2, 3, 4}, {5, 6, 7, 8}},
      {"two_nodes", {3}, {7}},
      {"two_nodes", {4, 3, 2, 1}, {8, 7, 6, 5}},
      {"two_nodes", {3, 2, 2, 3}, {7, 6, 6, 7}},
      {"two_nodes", {0, -1, 5, 2147483647}, {0, 0, 0, 0}},
      {"inherited_mediabox", {1, 2, 3, 4}, {3, 4, 6, 8}},
      // A node whose kids name itself yields nothing for its page; the page after it is found.
      {"kids_self", {1, 2}, {0, 4}},
      {"kids_self", {2, 1, 2}, {4, 0, 4}},
      // Nodes whose kids name each other, and a root among its own kids.
      {"kids_cycle", {1, 2, 3, 1}, {0, 0, 0, 0}},
      {"huge_count", {1, 2, 3, 4, 5}, {3, 4, 0, 0, 0}},
      {"base", {1, 2, 3}, {3, 4, 0}},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    const auto link = OpenLink(std::string(c.fixture) == "base" ? ReaderFixture(c.fixture) : PageTree(c.fixture));
    ASSERT_TRUE(link->FOkay);
    std::vector<int32_t> found;
    for (int32_t page : c.pages) found.push_back(Found(link->FDoc->FindPage(page)));
    EXPECT_EQ(found, c.expected);
  }
}

TEST(DocumentPages, CountsAreBoundedByTheObjectsOfTheFile) {
  const struct {
    const char* fixture;
    int32_t count;
  } cases[] = {
      {"two_nodes", 4},
      {"kids_cycle", 3},
      {"pages_is_page", 1},
      // /Count 2000000000 in a file of five objects: the two pages the tree reaches.
      {"huge_count", 2},
      // Beyond 32 bits over one page; no /Count at the root, an empty node before two pages.
      {"count_beyond_32_bits", 1},
      {"empty_node_first", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_EQ(OpenLink(PageTree(c.fixture))->FDoc->PageCount(), c.count);
  }
}

TEST(DocumentPages, PagesPointingAtAPageIsMendedIntoATree) {
  const auto link = OpenLink(PageTree("pages_is_page"));
  TRevuzIZODocument& doc = *link->FDoc;
  const int32_t objects = doc.ObjectCount();
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(Found(doc.FindPage(2)), 0);  // not the one page under another number
  ASSERT_EQ(Found(doc.FindPage(1)), 2);

  // The new node is a replacement object after the file's own, and the catalogue
  // (itself replaced) names it.
  EXPECT_EQ(doc.ObjectCount(), objects + 1);
  ASSERT_NE(doc.FPagesRef, nullptr);
  EXPECT_EQ(doc.FPagesRef->ObjNum, objects + 1);
  EXPECT_EQ(doc.FPagesDict->DictType(), "Pages");
  TPDFStructure copy;
  auto* catalogue = static_cast<TPDFDictionary*>(doc.GetObject(1, &copy));
  ASSERT_EQ(catalogue->SpyType, 'D');
  EXPECT_EQ(catalogue->FindValueByKeyName("Pages", false)->Output(), doc.FPagesRef->Output());
  EXPECT_FALSE(doc.IsCompact(1));
  EXPECT_EQ(doc.GetObject(objects + 1, nullptr), doc.FPagesDict);

  // The mended tree answers like a sound one, in and out of order.
  EXPECT_EQ(Found(doc.FindPage(2)), 0);
  EXPECT_EQ(Found(doc.FindPage(1)), 2);
  EXPECT_EQ(doc.PageCount(), 1);
  EXPECT_EQ(doc.ObjectCount(), objects + 1);
  EXPECT_EQ(doc.GetPageWidth(doc.FindPage(1)), 300);
}

TEST(DocumentPages, IsPageAndHandedOutReferences) {
  const auto link = OpenLink(PageTree("two_nodes"));
  TRevuzIZODocument& doc = *link->FDoc;
  TPDFIndRef* page = doc.FindPage(1);
  EXPECT_TRUE(doc.IsPage(page));
  EXPECT_TRUE(doc.HandedOutPage(page));
  EXPECT_EQ(page->FOwner, doc.FLocalStructure.get());
  TPDFStructure s;
  EXPECT_FALSE(doc.IsPage(s.NewIndirectRef(3, 0)));  // a node
  EXPECT_TRUE(doc.IsPage(s.NewIndirectRef(6, 0)));
  EXPECT_FALSE(doc.HandedOutPage(s.NewIndirectRef(6, 0)));
  EXPECT_FALSE(doc.IsPage(s.NewIndirectRef(99, 0)));
  EXPECT_FALSE(doc.IsPage(nullptr));
}

// Files that other readers read, each of a shape whose pages were once not found: every
// page in order with its size; page 0 where the walk finds none.
TEST(DocumentPages, TreesOtherReadersRead) {
  struct FoundPage {
    int32_t object;
    double width;
    double height;
  };
  const struct {
    std::string path;
    int32_t count;
    std::vector<FoundPage> pages;
  } cases[] = {
      {PageTree("empty_node_first"), 2, {{5, 200, 200}, {6, 200, 200}}},
      {PageTree("count_beyond_32_bits"), 1, {{3, 612, 792}}},
      {ReaderFixture("objstm_index_overflow"), 1, {{3, 300, 400}}},
      {ReaderFixture("objstm_lists_itself"), 1, {{3, 612, 792}}},
      {ReaderFixture("objstm_number_past_size"), 1, {{3, 544.25, 354.33}}},
      {ReaderFixture("hybrid_shared_prev"), 2, {{3, 200, 350}, {4, 595.28, 841.89}}},
      {ReaderFixture("linearized_update_prev_in_blanks"), 2, {{13, 612, 792}, {1, 595.28, 841.89}}},
      // Page dictionaries written in /Kids directly: the walk takes references only
      // (a page is handed out as one), so the count stands and no page is found.
      {PageTree("direct_kids"), 2, {{0, 0, 0}, {0, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto link = OpenLink(c.path);
    ASSERT_TRUE(link->FOkay);
    TRevuzIZODocument& doc = *link->FDoc;
    EXPECT_EQ(doc.PageCount(), c.count);
    for (size_t n = 1; n <= c.pages.size(); ++n) {
      SCOPED_TRACE("page " + std::to_string(n));
      TPDFIndRef* page = doc.FindPage(static_cast<int32_t>(n));
      const FoundPage& expected = c.pages[n - 1];
      EXPECT_EQ(Found(page), expected.object);
      if (!page) continue;
      EXPECT_DOUBLE_EQ(doc.GetPageWidth(page), expected.width);
      EXPECT_DOUBLE_EQ(doc.GetPageHeight(page), expected.height);
    }
    EXPECT_EQ(Found(doc.FindPage(c.count + 1)), 0);
  }
}

// Pages of one node asked for one after another: each is the next step of the walk
// that found the page before, so a node of thousands of pages costs each kid a look or
// two, not a search from the node's first kid for every page, and one reading.
TEST(DocumentPages, EachPageOfANodeIsFoundFromThePageBefore) {
  constexpr int32_t kMany = 2000;
  std::vector<int32_t> many, inOrder, expected;
  for (int32_t n = 1; n <= kMany + 1; ++n) {
    if (n <= kMany) many.push_back(2 + n);
    inOrder.push_back(n);
    expected.push_back(n <= kMany ? 2 + n : 0);
  }
  TZEVMemoryStream stream(FlatTree(many));
  TRevuzIZOLink link(stream, u"");
  ASSERT_TRUE(link.FOkay);
  std::vector<int32_t> found;
  for (const int32_t page : inOrder) found.push_back(Found(link.FDoc->FindPage(page)));
  EXPECT_EQ(found, expected);
  // Each kid is counted once and compared with the need once or twice; the walk past
  // the last page searches the kids counted.
  EXPECT_LE(link.FDoc->KidsVisited(), 3 * kMany + 12);
  // Each page is read once: the object its count read is the one the lookup looks at.
  EXPECT_LE(link.FReader->FileObjectSearches(), kMany + 10);
}

// Page numbers 1 to Count.
std::vector<int32_t> PagesInOrder(int32_t Count) {
  std::vector<int32_t> pages(static_cast<size_t>(Count));
  std::iota(pages.begin(), pages.end(), 1);
  return pages;
}

// Page numbers Count down to 1.
std::vector<int32_t> PagesInReverse(int32_t Count) {
  std::vector<int32_t> pages = PagesInOrder(Count);
  std::reverse(pages.begin(), pages.end());
  return pages;
}

// Trees that name a page twice in one node, or whose page names as /Parent a node of
// which it is a kid but that is no node of the tree: every page is the one that stands
// at its place in the tree, whether the pages are read one after another, in reverse,
// out of order or each alone by its number, and past the last page there is none.
TEST(DocumentPages, EveryRoadToAPageGivesThePageAtItsPlace) {
  // Pages 3 to 6; page 3's /Parent is node 9 (over page 3 and the stray page 10) when
  // StrayParent is set.
  const auto tree = [](const std::vector<int32_t>& Kids, bool StrayParent) {
    TestPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (const int32_t kid : Kids) kids += std::to_string(kid) + " 0 R ";
    pdf.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Kids.size()) + " >>");
    for (int32_t n = 3; n <= 6; ++n)
      pdf.Obj(n, "<< /Type /Page /Parent " + std::string(StrayParent && n == 3 ? "9" : "2") + " 0 R >>");
    pdf.Obj(9, "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 2 >>");
    pdf.Obj(10, "<< /Type /Page /Parent 9 0 R >>");
    return pdf.Classic();
  };
  const struct {
    const char* name;
    std::vector<int32_t> kids;
    bool strayParent;
  } cases[] = {
      {"a page named again after another", {3, 4, 3, 5}, false},
      {"a page named twice in a row", {3, 3, 4, 5}, false},
      {"a page named again two pages on", {3, 4, 5, 4, 6}, false},
      {"a page whose parent is a node outside the tree", {3, 4, 5}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = tree(c.kids, c.strayParent);
    const auto count = static_cast<int32_t>(c.kids.size());
    std::vector<int32_t> expected = c.kids;
    expected.push_back(0);
    // The pages Asked for, in turn, from one document (or each from a document of its
    // own), by page number.
    const auto read = [&](const std::vector<int32_t>& Asked, bool Alone) {
      std::vector<int32_t> found(Asked.size());
      TZEVMemoryStream stream(pdf);
      auto link = std::make_unique<TRevuzIZOLink>(stream, u"");
      for (const int32_t page : Asked) {
        if (Alone) link = std::make_unique<TRevuzIZOLink>(stream, u"");
        EXPECT_TRUE(link->FOkay);
        found[static_cast<size_t>(page - 1)] = Found(link->FDoc->FindPage(page));
      }
      return found;
    };
    const std::vector<int32_t> inOrder = PagesInOrder(count + 1);
    // From the third page on (the first of them found by a walk, the next by its step),
    // then the first two; every second page, then the others.
    std::vector<int32_t> thirdOn(inOrder.begin() + 2, inOrder.end()), everySecond;
    thirdOn.insert(thirdOn.end(), {1, 2});
    for (const int32_t first : {2, 1})
      for (int32_t page = first; page <= count + 1; page += 2) everySecond.push_back(page);
    const struct {
      const char* name;
      std::vector<int32_t> pages;
      bool alone;
    } orders[] = {
        {"in order", inOrder, false},
        {"in reverse", {inOrder.rbegin(), inOrder.rend()}, false},
        {"from the third page on", thirdOn, false},
        {"every second page first", everySecond, false},
        {"each alone", inOrder, true},
    };
    for (const auto& order : orders) EXPECT_EQ(read(order.pages, order.alone), expected) << order.name;
  }
}

// A page tree made in memory, with the object each page number names in it.
struct TreeWithPages {
  std::string pdf;
  std::vector<int32_t> pages;  // from page 1
};

// The pages Asked for, in turn, from one document of Tree, each found where the tree
// names it (none before the first or past the last); the kids the lookups looked at.
int64_t KidsVisitedFindingEach(const TreeWithPages& Tree, const std::vector<int32_t>& Asked) {
  TZEVMemoryStream stream(Tree.pdf);
  TRevuzIZOLink link(stream, u"");
  EXPECT_TRUE(link.FOkay);
  if (!link.FOkay) return 0;
  const auto count = static_cast<int32_t>(Tree.pages.size());
  std::vector<int32_t> found, expected;
  for (const int32_t page : Asked) {
    found.push_back(Found(link.FDoc->FindPage(page)));
    expected.push_back(page >= 1 && page <= count ? Tree.pages[static_cast<size_t>(page - 1)] : 0);
  }
  EXPECT_EQ(found, expected);
  return link.FDoc->KidsVisited();
}

// One node whose kids put after each page a missing object, a number, a name and a string.
TreeWithPages PagesAmongOtherKids(int32_t Size) {
  TestPdf pdf;
  TreeWithPages tree;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int32_t p = 0; p < Size; ++p) {
    tree.pages.push_back(3 + p);
    kids += std::to_string(3 + p) + " 0 R 999999 0 R 7 /X (s) ";
    pdf.Obj(3 + p, "<< /Type /Page /Parent 2 0 R >>");
  }
  pdf.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Size) + " >>");
  tree.pdf = pdf.Classic();
  return tree;
}

// One node whose kids run in fours: a page, a node of /Count -1 (object 3, the same every
// time), a page the running count never stops at (it only gets back to the count of the
// first) and a page. The counts before each kid go up and down.
TreeWithPages CountsThatFallBack(int32_t Size) {
  TestPdf pdf;
  TreeWithPages tree;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(3, "<< /Type /Pages /Kids [] /Count -1 >>");
  std::string kids;
  for (int32_t k = 0; k < Size / 2; ++k) {
    const int32_t first = 4 + 3 * k;
    tree.pages.push_back(first);
    tree.pages.push_back(first + 2);
    kids += std::to_string(first) + " 0 R 3 0 R " + std::to_string(first + 1) + " 0 R " + std::to_string(first + 2) +
            " 0 R ";
    for (int32_t n = first; n < first + 3; ++n) pdf.Obj(n, "<< /Type /Page /Parent 2 0 R >>");
  }
  pdf.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(tree.pages.size()) + " >>");
  tree.pdf = pdf.Classic();
  return tree;
}

// A root over the nodes 3, 4 and 3 again, each node's pages among kids that are no pages.
TreeWithPages ANodeNamedTwice(int32_t Size) {
  TestPdf pdf;
  TreeWithPages tree;
  const int32_t each = Size / 2;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] /Count " + std::to_string(3 * each) + " >>");
  for (int32_t node = 3; node <= 4; ++node) {
    const int32_t first = node == 3 ? 5 : 5 + each;
    std::string kids;
    for (int32_t n = first; n < first + each; ++n) {
      kids += std::to_string(n) + " 0 R 999999 0 R [1] ";
      pdf.Obj(n, "<< /Type /Page /Parent " + std::to_string(node) + " 0 R >>");
    }
    pdf.Obj(node, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " + std::to_string(each) + " >>");
  }
  for (const int32_t first : {5, 5 + each, 5})
    for (int32_t n = first; n < first + each; ++n) tree.pages.push_back(n);
  tree.pdf = pdf.Classic();
  return tree;
}

// Every page of trees whose nodes hold kids that are no pages, asked for in order, in
// reverse and at random: each found where the tree names it, and the kids looked at grow
// with the pages, not with their square: four times the pages cost about four times the
// looks (a little more, as a page is searched for among four times the kids), where a
// count from a node's first kid for each page would cost sixteen times.
TEST(DocumentPages, PagesAmongKidsThatAreNoPagesAreFoundInLinearWorkInAnyOrder) {
  const struct {
    const char* name;
    TreeWithPages (*make)(int32_t);
  } shapes[] = {
      {"pages among other kids", PagesAmongOtherKids},
      {"counts that fall back", CountsThatFallBack},
      {"a node named twice", ANodeNamedTwice},
  };
  const struct {
    const char* name;
    std::function<std::vector<int32_t>(int32_t)> pages;
  } orders[] = {
      {"in order", PagesInOrder},
      {"in reverse", PagesInReverse},
      {"at random",
       [&](int32_t Count) {
         std::vector<int32_t> pages = PagesInOrder(Count);
         std::shuffle(pages.begin(), pages.end(), std::mt19937(20240611));
         return pages;
       }},
  };
  constexpr int32_t kSize = 200;
  for (const auto& shape : shapes) {
    for (const auto& order : orders) {
      SCOPED_TRACE(std::string(shape.name) + ", " + order.name);
      int64_t visits[2] = {0, 0};
      for (int32_t k = 0; k < 2; ++k) {
        const TreeWithPages tree = shape.make(kSize * (k == 0 ? 1 : 4));
        const auto count = static_cast<int32_t>(tree.pages.size());
        std::vector<int32_t> asked = order.pages(count);
        asked.push_back(count + 1);
        asked.push_back(0);
        visits[k] = KidsVisitedFindingEach(tree, asked);
      }
      EXPECT_LE(visits[1], 6 * visits[0]);
    }
  }
}

// A tree as deep as it has pages: node 2 + k holds a page and then the node below it (or
// the node below and then its page, so the deepest page comes first). With Scale, each
// node claims Scale times its pages; with a ring, the deepest node leads back to the root.
struct ChainShape {
  bool pageFirst = true;
  int32_t scale = 1;
  bool ring = false;
};

TreeWithPages Chain(int32_t Size, ChainShape Shape) {
  TestPdf pdf;
  TreeWithPages tree;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const auto node = [](int32_t k) { return 2 + k; };
  const auto page = [&](int32_t k) { return 2 + Size + k; };
  for (int32_t k = 0; k < Size; ++k) {
    const std::string own = std::to_string(page(k)) + " 0 R";
    const std::string below = k + 1 < Size ? std::to_string(node(k + 1)) + " 0 R" : Shape.ring ? "2 0 R" : "";
    const std::string kids = Shape.pageFirst ? own + " " + below : below + " " + own;
    const std::string parent = k == 0 ? "" : " /Parent " + std::to_string(node(k - 1)) + " 0 R";
    pdf.Obj(node(k), "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Shape.scale * (Size - k)) +
                         parent + " >>");
    pdf.Obj(page(k), "<< /Type /Page /Parent " + std::to_string(node(k)) + " 0 R >>");
  }
  for (int32_t k = 0; k < Size; ++k) tree.pages.push_back(page(Shape.pageFirst ? k : Size - 1 - k));
  tree.pdf = pdf.Classic();
  return tree;
}

// Pages of a tree as deep as it has pages, asked for one after another in either
// direction: each walk goes on from the deepest node of the walk before that the page
// lies under, so four times the pages cost about four times the kids and nodes looked
// at, where a walk down from the root for each page would cost sixteen times. At random
// the pages are found where the tree names them too.
TEST(DocumentPages, PagesOfADeepTreeAreFoundFromTheWalkBefore) {
  const struct {
    const char* name;
    ChainShape shape;
  } shapes[] = {
      {"each node's page before the node below", {true, 1, false}},
      {"each node's page after the node below", {false, 1, false}},
  };
  const struct {
    const char* name;
    bool reverse;
  } orders[] = {{"in order", false}, {"in reverse", true}};
  constexpr int32_t kSize = 200;
  for (const auto& shape : shapes) {
    for (const auto& order : orders) {
      SCOPED_TRACE(std::string(shape.name) + ", " + order.name);
      int64_t visits[2] = {0, 0};
      for (int32_t k = 0; k < 2; ++k) {
        const TreeWithPages tree = Chain(kSize * (k == 0 ? 1 : 4), shape.shape);
        std::vector<int32_t> asked = PagesInOrder(static_cast<int32_t>(tree.pages.size()));
        if (order.reverse) std::reverse(asked.begin(), asked.end());
        visits[k] = KidsVisitedFindingEach(tree, asked);
      }
      EXPECT_LE(visits[1], 6 * visits[0]);
    }
    SCOPED_TRACE(std::string(shape.name) + ", at random");
    const TreeWithPages tree = Chain(kSize, shape.shape);
    TZEVMemoryStream stream(tree.pdf);
    TRevuzIZOLink link(stream, u"");
    ASSERT_TRUE(link.FOkay);
    std::vector<int32_t> asked = PagesInOrder(kSize);
    std::shuffle(asked.begin(), asked.end(), std::mt19937(20261215));
    for (const int32_t page : asked)
      EXPECT_EQ(Found(link.FDoc->FindPage(page)), tree.pages[static_cast<size_t>(page - 1)]) << "page " << page;
  }
}

// The pages under nodes the reader can no longer keep, asked for one after another in
// either direction, or each followed by a page past the last (which leaves the node
// above them): the walk keeps copies of those nodes' kids, so four times the pages cost
// about four times the kids looked at, where reading such a node again and counting its
// kids from the first for every page would cost sixteen times.
TEST(DocumentPages, PagesUnderNodesTheReaderCannotKeepAreFoundInLinearWork) {
  const struct {
    const char* name;
    std::function<std::vector<int32_t>(int32_t)> pages;
  } orders[] = {
      {"in order", PagesInOrder},
      {"in reverse", PagesInReverse},
      {"each followed by a page past the last",
       [](int32_t Count) {
         std::vector<int32_t> pages;
         for (int32_t page = 1; page <= Count; ++page) pages.insert(pages.end(), {page, Count + 1});
         return pages;
       }},
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order.name);
    int64_t visits[2] = {0, 0};
    for (int32_t k = 0; k < 2; ++k) {
      const int32_t pages = 100 * (k == 0 ? 1 : 4);
      const std::string pdf = WideNodes({.Nodes = pages, .Numbers = 100, .Middle = true, .WideMiddle = true});
      const KeptValuesLimit limit(KeptAtOpen(pdf));
      TZEVMemoryStream stream(pdf);
      TRevuzIZOLink link(stream, u"");
      ASSERT_TRUE(link.FOkay);
      for (const int32_t page : order.pages(pages))
        EXPECT_EQ(Found(link.FDoc->FindPage(page)), page <= pages ? 10 * page + 1 : 0) << "page " << page;
      visits[k] = link.FDoc->KidsVisited();
    }
    EXPECT_LE(visits[1], 6 * visits[0]);
  }
}

// The walk by the counts that goes on from where the last one went answers as a walk
// from the root:
// in trees whose counts claim more pages than there are, whose kids lead back to the
// root or name a node twice, whose counts fall back, every page asked for at random
// (and those before the first and past the last, each twice) is the one a document
// that was asked for nothing else finds.
TEST(DocumentPages, AWalkFromTheLastOneFindsWhatAWalkFromTheRootFinds) {
  const struct {
    const char* name;
    std::function<std::string()> pdf;
  } trees[] = {
      {"a chain claiming three times its pages", [] { return Chain(30, {true, 3, false}).pdf; }},
      {"a chain whose deepest node leads back to the root", [] { return Chain(30, {true, 1, true}).pdf; }},
      {"a chain, deepest page first, in a ring", [] { return Chain(30, {false, 2, true}).pdf; }},
      {"counts that fall back", [] { return CountsThatFallBack(40).pdf; }},
      {"a node named twice", [] { return ANodeNamedTwice(20).pdf; }},
      {"kids in a cycle", [] { return ReadFile(PageTree("kids_cycle")); }},
      {"a huge count", [] { return ReadFile(PageTree("huge_count")); }},
      {"an empty node first", [] { return ReadFile(PageTree("empty_node_first")); }},
      {"two nodes", [] { return ReadFile(PageTree("two_nodes")); }},
  };
  for (const auto& tree : trees) {
    SCOPED_TRACE(tree.name);
    const std::string pdf = tree.pdf();
    TZEVMemoryStream stream(pdf);
    TRevuzIZOLink link(stream, u"");
    ASSERT_TRUE(link.FOkay);
    const int32_t last = 3 * link.FDoc->PageCount() + 2;
    std::vector<int32_t> asked;
    for (int32_t round = 0; round < 2; ++round)
      for (int32_t page = -1; page <= last; ++page) asked.push_back(page);
    std::shuffle(asked.begin(), asked.end(), std::mt19937(7));
    for (const int32_t page : asked) {
      TZEVMemoryStream alone(pdf);
      TRevuzIZOLink fresh(alone, u"");
      ASSERT_TRUE(fresh.FOkay);
      EXPECT_EQ(Found(link.FDoc->FindPageRef(page)), Found(fresh.FDoc->FindPageRef(page))) << "page " << page;
    }
  }
}

// ---- Inherited values and sizes ----

struct SizeCase {
  const char* fixture;
  int32_t page;
  double width;
  double height;
};

TEST(DocumentPages, SizesFromTheInheritedMediaBox) {
  const SizeCase cases[] = {
      {"inherited_mediabox", 1, 612, 792},  // the root's
      {"inherited_mediabox", 2, 420, 595},  // its own, not at the origin
      {"inherited_mediabox", 3, 842, 595},  // its node's, an indirect array
      {"inherited_mediabox", 4, 200, 300},  // corners given the other way round
      {"two_nodes", 3, 612, 792},           // from two levels up
      {"no_mediabox", 1, 0, 0},
      {"parent_cycle", 1, 0, 0},  // parents in a ring: the walk ends
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " page " + std::to_string(c.page));
    const auto link = OpenLink(PageTree(c.fixture));
    TPDFIndRef* page = link->FDoc->FindPage(c.page);
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(link->FDoc->GetPageWidth(page), c.width);
    EXPECT_DOUBLE_EQ(link->FDoc->GetPageHeight(page), c.height);
  }
}

TEST(DocumentPages, InheritedValuesAsStoredAndResolved) {
  const auto link = OpenLink(PageTree("inherited_mediabox"));
  TRevuzIZODocument& doc = *link->FDoc;
  TPDFIndRef* page = doc.FindPage(3);
  EXPECT_EQ(doc.GetPageInheritedValue(page, "MediaBox")->SpyType, 'A');
  EXPECT_EQ(doc.ReadInheritedValue(doc.PageDictFromRef(page), "MediaBox")->Output(), "7 0 R");
  EXPECT_EQ(doc.GetPageInheritedValue(page, "Rotate"), nullptr);
  EXPECT_EQ(doc.ReadInheritedValue(doc.PageDictFromRef(page), "Rotate"), nullptr);
  EXPECT_EQ(doc.GetPageInheritedValue(nullptr, "MediaBox"), nullptr);
}

std::u16string Utf16(const std::string& Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

constexpr const char* kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// A tree as deep as it has pages whose root alone has a /MediaBox and /Resources: node
// 3 + 3k holds page k + 1 (the object after it, showing "Page k + 1 of Size" in the
// root's font) and then the next node.
std::string InheritingChain(int32_t Size) {
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 3 0 R >>");
  pdf.Obj(2, kHelvetica);
  for (int32_t k = 0; k < Size; ++k) {
    const int32_t node = 3 + 3 * k;
    std::string kids = std::to_string(node + 1) + " 0 R";
    if (k + 1 < Size) kids += " " + std::to_string(node + 3) + " 0 R";
    const std::string above = k == 0 ? " /MediaBox [0 0 612 792] /Resources << /Font << /F1 2 0 R >> >>"
                                     : " /Parent " + std::to_string(node - 3) + " 0 R";
    pdf.Obj(node, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Size - k) + above + " >>");
    pdf.Obj(node + 1, "<< /Type /Page /Parent " + std::to_string(node) + " 0 R /Contents " +
                          std::to_string(node + 2) + " 0 R >>");
    pdf.Obj(node + 2, StreamBody("", "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(k + 1) + " of " +
                                         std::to_string(Size) + ") Tj ET"));
  }
  return pdf.Classic();
}

// Every page of a tree as deep as it has pages takes its size and its font from the
// root: what a walk up from one page found from each node it passed serves the pages
// after it, so four times the pages cost about four times the parents looked at, not
// sixteen.
TEST(DocumentPages, ValuesInheritedDownADeepTreeAreLookedUpOncePerNode) {
  TZEVExtractionOptions options;
  int64_t visits[2] = {0, 0};
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t size = 100 * (k == 0 ? 1 : 4);
    const std::string pdf = InheritingChain(size);
    TZEVMemoryStream stream(pdf);
    TRevuzIZOLink link(stream, u"");
    ASSERT_TRUE(link.FOkay);
    TRevuzIZODocument& doc = *link.FDoc;
    for (int32_t page = 1; page <= size; ++page) {
      SCOPED_TRACE(testing::Message() << size << " pages, page " << page);
      TPDFIndRef* ref = doc.FindPage(page);
      EXPECT_EQ(doc.GetPageWidth(ref), 612);
      EXPECT_EQ(doc.GetPageHeight(ref), 792);
      const std::u16string text = doc.ExtractPageText(ref, ptTextBlocks, options);
      EXPECT_NE(text.find(Utf16("Page " + std::to_string(page) + " of " + std::to_string(size))),
                std::u16string::npos);
    }
    visits[k] = doc.ParentsVisited();
  }
  EXPECT_LE(visits[1], 6 * visits[0]);
}

// What the walks up the parents keep from the nodes answers as a walk of its own. In
// trees whose node names resources and a box that are not there (the walk for a value
// stops there, the renderer's walk for the page's resources passes over them to the
// root's), whose pages name parents written into them, whose parents run in a ring, or
// whose root's parent is one of its pages, every page has the same size, inherited
// resources and text whether the pages before it were read or not, in order and again
// in reverse.
TEST(DocumentPages, WhatTheWalksUpKeepAnswersAsAWalkOfItsOwn) {
  const std::string rootValues = " /MediaBox [0 0 612 792] /Resources << /Font << /F1 2 0 R >> >>";
  const auto page = [](int32_t Parent, int32_t Content, const std::string& Extra = "") {
    return "<< /Type /Page /Parent " + std::to_string(Parent) + " 0 R /Contents " + std::to_string(Content) +
           " 0 R" + Extra + " >>";
  };
  const auto shows = [](const std::string& Line) {
    return StreamBody("", "BT /F1 12 Tf 72 700 Td (" + Line + ") Tj ET");
  };
  // The root 3 over two pages, its parent 6, whose parent is the root; Values in 6.
  const auto ring = [&](const std::string& Values) {
    return std::vector<std::pair<int, std::string>>{
        {3, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /Parent 6 0 R >>"},
        {6, "<< /Type /Pages /Kids [] /Count 0 /Parent 3 0 R" + Values + " >>"},
        {4, page(3, 7)},
        {5, page(3, 7)},
        {7, shows("shown")}};
  };
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string>> objects;  // 1 and 2 are the catalogue and the font
    std::vector<double> widths;                          // of each page
    std::vector<bool> textShown;
  } cases[] = {
      {"a node naming resources and a box that are not there",
       {{3, "<< /Type /Pages /Kids [4 0 R 7 0 R] /Count 3" + rootValues + " >>"},
        {4, "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 /Parent 3 0 R /Resources 999 0 R /MediaBox 998 0 R >>"},
        {5, page(4, 8)},
        {6, page(4, 9)},
        {7, page(3, 10)},
        {8, shows("first")},
        {9, shows("second")},
        {10, shows("third")}},
       {0, 0, 612},
       {true, true, true}},
      {"parents written into the pages",
       {{3, "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3" + rootValues + " >>"},
        {4, "<< /Type /Page /Parent << /MediaBox [0 0 100 200] /Parent 3 0 R >> /Contents 7 0 R >>"},
        {5, "<< /Type /Page /Parent << /MediaBox [0 0 300 400] /Parent 3 0 R >> /Contents 7 0 R >>"},
        {6, "<< /Type /Page /Parent << /Parent 3 0 R >> /Contents 7 0 R >>"},
        {7, shows("shown")}},
       {100, 300, 612},
       {true, true, true}},
      {"parents in a ring", ring(""), {0, 0}, {false, false}},
      {"parents in a ring that has the values", ring(rootValues), {612, 612}, {true, true}},
      {"a root whose parent is one of its pages",
       {{3, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /Parent 4 0 R >>"},
        {4, page(3, 7, rootValues)},
        {5, page(3, 7)},
        {7, shows("shown")}},
       {612, 612},
       {true, true}},
  };
  TZEVExtractionOptions options;
  struct Answer {
    double width = 0;
    std::string resources;
    std::u16string text;
    bool operator==(const Answer&) const = default;
  };
  const auto answer = [&](TRevuzIZODocument& Doc, int32_t Page) {
    TPDFIndRef* ref = Doc.FindPage(Page);
    const TPDFObject* resources = Doc.GetPageInheritedValue(ref, "Resources");
    return Answer{Doc.GetPageWidth(ref), resources ? resources->Output() : "none",
                  Doc.ExtractPageText(ref, ptTextBlocks, options)};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPdf made;
    made.Obj(1, "<< /Type /Catalog /Pages 3 0 R >>");
    made.Obj(2, kHelvetica);
    for (const auto& [number, body] : c.objects) made.Obj(number, body);
    const std::string pdf = made.Classic();
    TZEVMemoryStream stream(pdf);
    TRevuzIZOLink link(stream, u"");
    ASSERT_TRUE(link.FOkay);
    const auto pages = static_cast<int32_t>(c.widths.size());
    std::vector<int32_t> asked = PagesInOrder(pages);
    for (int32_t n = pages; n >= 1; --n) asked.push_back(n);
    for (const int32_t n : asked) {
      SCOPED_TRACE(testing::Message() << "page " << n);
      TZEVMemoryStream own(pdf);
      TRevuzIZOLink alone(own, u"");
      ASSERT_TRUE(alone.FOkay);
      const Answer expected = answer(*alone.FDoc, n);
      EXPECT_EQ(answer(*link.FDoc, n), expected);
      EXPECT_EQ(expected.width, c.widths[static_cast<size_t>(n - 1)]);
      EXPECT_EQ(!expected.text.empty(), c.textShown[static_cast<size_t>(n - 1)]);
    }
  }
}

// ---- Contents ----

std::string Shown(const std::string& line, int y = 700) {
  return "BT /F1 12 Tf 72 " + std::to_string(y) + " Td (" + line + ") Tj ET";
}

TEST(DocumentContents, EveryFormOfContentList) {
  const std::string first = Shown("first stream");
  const std::string second = "\n" + Shown("second stream", 680);
  const struct {
    int32_t page;
    std::string content;
  } cases[] = {
      {1, first},           // one stream, compressed
      {2, first + second},  // [10 0 R 5 11 0 R]: the number is passed over
      {3, second + first},  // an indirect array
      {4, first},           // a reference to a reference
      {5, ""},              // no /Contents
      {6, ""},              // an empty stream
  };
  const auto link = OpenLink(PageTree("content_lists"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    TPDFStructure s;
    EXPECT_EQ(link->FDoc->GetPageContents(link->FDoc->FindPage(c.page), &s), c.content);
  }
  EXPECT_EQ(link->FDoc->GetPageContents(nullptr, nullptr), "");
}

TEST(DocumentContents, TextListsOnlyForBlockOptionsAndPagesWithContent) {
  const auto link = OpenLink(PageTree("content_lists"));
  TRevuzIZODocument& doc = *link->FDoc;
  TZEVExtractionOptions options;
  for (int32_t option : {3, 4}) {
    const std::unique_ptr<TPDFTextList> list = doc.GetPageTextList(doc.FindPage(1), option, options);
    ASSERT_NE(list, nullptr) << option;
    EXPECT_EQ(list->TextCount(), 0);  // no interpreter yet: no runs
  }
  for (int32_t option : {0, 1, 2, 5, 8}) EXPECT_EQ(doc.GetPageTextList(doc.FindPage(1), option, options), nullptr);
  EXPECT_EQ(doc.GetPageTextList(doc.FindPage(5), 3, options), nullptr);  // no content
  EXPECT_EQ(doc.GetPageTextList(doc.FindPage(6), 3, options), nullptr);  // empty content
  EXPECT_EQ(doc.FTempStruct, nullptr);
  for (int32_t option : {0, 1, 3, 8, 9}) EXPECT_EQ(doc.ExtractPageText(doc.FindPage(1), option, options), u"");
}

// Three pages sharing a standard font (5) and a Type 3 font (6, glyph procedure 7); the
// second page shows text before it selects a font of its own (the name it selects is
// none of its resources), and the third selects both fonts through the same names.
std::string SharedFontsFile() {
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [10 0 R 12 0 R 14 0 R] /Count 3 /MediaBox [0 0 612 792] >>");
  pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.Obj(6,
          "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
          "/CharProcs << /x 7 0 R /y 7 0 R >> /Encoding << /Type /Encoding /Differences [120 /x /y] >> "
          "/FirstChar 120 /LastChar 121 /Widths [500 600] >>");
  pdf.Obj(7, StreamBody("", "500 0 d0"));
  const char* contents[] = {
      "BT /F1 12 Tf 72 700 Td (Opening balance) Tj /T3 12 Tf 0 -20 Td (xyx) Tj ET",
      "BT /Nope 10 Tf 72 700 Td (unselected) Tj /T3 10 Tf (yy) Tj /F1 10 Tf 0 -20 Td (Deposit 12.50) Tj ET",
      "BT /T3 14 Tf 72 700 Td (xy) Tj /F1 9 Tf 0 -20 Td (Closing balance) Tj ET",
  };
  for (int k = 0; k < 3; ++k) {
    pdf.Obj(10 + 2 * k, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(11 + 2 * k) +
                            " 0 R /Resources << /Font << /F1 5 0 R /T3 6 0 R >> >> >>");
    pdf.Obj(11 + 2 * k, StreamBody("", contents[k]));
  }
  const std::filesystem::path path = TempFile("shared_fonts.pdf");
  WriteFile(path, pdf.Classic());
  return path.string();
}

// A document analyses each font once for all its pages, and a page reads the same
// whether the pages before it were read or not.
TEST(DocumentContents, FontsAreAnalysedOncePerDocumentWithUnchangedText) {
  const std::string file = SharedFontsFile();
  TZEVExtractionOptions options;
  const auto alone = [&](int32_t page) {
    const auto link = OpenLink(file);
    return link->FDoc->ExtractPageText(link->FDoc->FindPage(page), ptTextBlocks, options);
  };
  const auto link = OpenLink(file);
  TRevuzIZODocument& doc = *link->FDoc;
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t page = 1; page <= 3; ++page) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", page " << page);
      const std::u16string text = doc.ExtractPageText(doc.FindPage(page), ptTextBlocks, options);
      EXPECT_EQ(text, alone(page));
      EXPECT_EQ(doc.Fonts().AnalysisCount(), 2);  // Helvetica and the Type 3 font
    }
  }
  const std::u16string first = alone(1), second = alone(2);
  EXPECT_NE(first.find(u"Opening balance"), std::u16string::npos);
  EXPECT_NE(first.find(u"xyx"), std::u16string::npos);
  EXPECT_EQ(second.find(u"unselected"), std::u16string::npos);
  EXPECT_NE(second.find(u"yy"), std::u16string::npos);

  // A replaced object may be a font: the analyses start again.
  doc.ChangeObject(5, doc.GetObject(5, nullptr));
  EXPECT_EQ(doc.ExtractPageText(doc.FindPage(3), ptTextBlocks, options), alone(3));
  EXPECT_EQ(doc.Fonts().AnalysisCount(), 2);
}

// Six pages, each naming its font by a dictionary of its own resources, all of them one
// embedded TrueType program (3, a glyph for each of A B C) through one descriptor (4);
// the even pages' dictionaries show the code of "A" as "Z".
std::string DirectFontsFile() {
  std::ifstream in(std::string(STAVRENE_TEST_DATA) + "/pdfengine/fonts/fixtures/post2.ttf", std::ios::binary);
  const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [10 0 R 12 0 R 14 0 R 16 0 R 18 0 R 20 0 R] /Count 6 /MediaBox [0 0 612 792] >>");
  pdf.Obj(3, StreamBody("/Length1 " + std::to_string(program.size()), program));
  pdf.Obj(4, "<< /Type /FontDescriptor /FontName /Post /Flags 32 /FontFile2 3 0 R >>");
  for (int k = 0; k < 6; ++k) {
    const std::string encoding = k % 2 ? "<< /Differences [65 /Z] >>" : "/WinAnsiEncoding";
    pdf.Obj(10 + 2 * k, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(11 + 2 * k) +
                            " 0 R /Resources << /Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont /Post "
                            "/Encoding " + encoding + " /FontDescriptor 4 0 R >> >> >> >>");
    pdf.Obj(11 + 2 * k, StreamBody("", "BT /F1 12 Tf 72 700 Td (ABC page " + std::to_string(k + 1) + ") Tj ET"));
  }
  const std::filesystem::path path = TempFile("direct_fonts.pdf");
  WriteFile(path, pdf.Classic());
  return path.string();
}

// Pages whose own dictionaries name one font by the same entries share its analysis,
// and every dictionary naming the embedded program shares its reading, in whatever
// order the pages are read; each page still shows its own font's text.
TEST(DocumentContents, DirectFontsOfTheSameEntriesAreAnalysedOnceAndTheirProgramReadOnce) {
  const std::string file = DirectFontsFile();
  const auto link = OpenLink(file);
  TRevuzIZODocument& doc = *link->FDoc;
  TPDFFontCollection& fonts = doc.Fonts();
  int32_t programReads = 0;
  const TPDFStreamBytesEvent read = fonts.FOnStreamBytes;
  fonts.FOnStreamBytes = [&](TPDFStream* Stream, TPDFIndRef* Ref) {
    if (Ref && Ref->ObjNum == 3) ++programReads;
    return read(Stream, Ref);
  };
  TZEVExtractionOptions options;
  for (int32_t page : {4, 1, 2, 6, 3, 5, 1, 4, 4, 2}) {
    SCOPED_TRACE(page);
    const std::string shown = (page % 2 ? "ABC page " : "ZBC page ") + std::to_string(page);
    const std::u16string text = doc.ExtractPageText(doc.FindPage(page), ptTextBlocks, options);
    EXPECT_NE(text.find(std::u16string(shown.begin(), shown.end())), std::u16string::npos);
  }
  EXPECT_EQ(fonts.AnalysisCount(), 2);
  EXPECT_EQ(programReads, 1);
}

// Where a font given as a dictionary of its own stands.
enum class TFontPlace {
  Form,               // the resources of a form every page draws
  Inherited,          // the resources of the page-tree node, which the pages inherit
  ResourcesObject,    // a resource dictionary of its own, which every page names
  PagesOwnResources,  // each page's own resources, a copy a page
};

// Pages pages whose content shows Text with the font dictionary Fonts standing where
// Place says: catalogue 1, page-tree node 2, the form 3 or resources 4, the objects
// Objects (numbered 5 to 9), then the pages from 10 with their contents.
std::string FontPages(int Pages, TFontPlace Place, const std::string& Fonts, const std::string& Text,
                      const std::vector<std::string>& Objects = {}) {
  TestPdf pdf;
  std::string kids;
  for (int p = 0; p < Pages; ++p) kids += std::to_string(10 + 2 * p) + " 0 R ";
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(Pages) + " /MediaBox [0 0 612 792] " +
                 (Place == TFontPlace::Inherited ? "/Resources << /Font " + Fonts + " >>" : "") + " >>");
  pdf.Obj(3, StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font " + Fonts + " >>", Text));
  pdf.Obj(4, "<< /Font " + Fonts + " >>");
  for (size_t k = 0; k < Objects.size(); ++k) pdf.Obj(5 + static_cast<int>(k), Objects[k]);
  for (int p = 0; p < Pages; ++p) {
    std::string resources;
    if (Place == TFontPlace::Form) resources = "/Resources << /XObject << /X 3 0 R >> >>";
    if (Place == TFontPlace::ResourcesObject) resources = "/Resources 4 0 R";
    if (Place == TFontPlace::PagesOwnResources) resources = "/Resources << /Font " + Fonts + " >>";
    pdf.Obj(10 + 2 * p, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(11 + 2 * p) + " 0 R " + resources +
                            " >>");
    pdf.Obj(11 + 2 * p, StreamBody("", Place == TFontPlace::Form ? "/X Do" : Text));
  }
  return pdf.Classic();
}

// Widths of 600 for the printable codes.
std::string PrintableWidths() {
  std::string widths;
  for (int c = 32; c <= 126; ++c) widths += "600 ";
  return "/FirstChar 32 /LastChar 126 /Widths [" + widths + "]";
}

// Where the fonts of FontPages stand, and whether the pages share one copy of them (an
// object the document keeps) or each has its own.
constexpr struct {
  const char* what;
  TFontPlace place;
  bool shared;
} kFontPlaces[] = {
    {"a form on every page", TFontPlace::Form, true},
    {"inherited resources", TFontPlace::Inherited, true},
    {"a resource object", TFontPlace::ResourcesObject, true},
    {"each page's own resources", TFontPlace::PagesOwnResources, false},
};

// The work Measure counts on a document of kFewPages pages and on one of four times as
// many, made by Make for a page count, after Read has read each of its pages.
constexpr int kFewPages = 6;
std::array<int64_t, 2> WorkOfFewAndMany(const std::function<std::string(int)>& Make,
                                        const std::function<void(TRevuzIZODocument&, int32_t)>& Read,
                                        const std::function<int64_t(TRevuzIZODocument&)>& Measure) {
  std::array<int64_t, 2> work = {0, 0};
  for (const int pages : {kFewPages, 4 * kFewPages}) {
    SCOPED_TRACE(pages);
    TZEVMemoryStream stream(Make(pages));
    TRevuzIZOLink link(stream, u"");
    EXPECT_TRUE(link.FOkay);
    if (!link.FOkay) return work;
    for (int32_t page = 1; page <= pages; ++page) Read(*link.FDoc, page);
    work[pages == kFewPages ? 0 : 1] = Measure(*link.FDoc);
  }
  return work;
}

// Pages pages showing "ABC" in Helvetica given as a direct dictionary, with widths for
// the printable codes and Differences that show the code of "A" as "Z", standing where
// Place says.
std::string DirectFontPages(int Pages, TFontPlace Place) {
  return FontPages(Pages, Place,
                   "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica " + PrintableWidths() +
                       " /Encoding << /Differences [65 /Z] >> >> >>",
                   "BT /F1 12 Tf 72 700 Td (ABC) Tj /F1 10 Tf 0 -20 Td (ABC) Tj ET");
}

// A font given as a dictionary inside an object the document keeps (a form drawn on
// every page, resources inherited from the tree or named by every page) is written out
// as a key once for the document, however many pages select it: the work stays that of
// the file. A page's own copy goes with its page and is written out once for it.
TEST(DocumentContents, ADirectFontInAKeptObjectIsWrittenOutOnceForAllPages) {
  for (const auto& c : kFontPlaces) {
    SCOPED_TRACE(c.what);
    const std::array<int64_t, 2> keyBytes = WorkOfFewAndMany(
        [&](int Pages) { return DirectFontPages(Pages, c.place); },
        [](TRevuzIZODocument& Doc, int32_t Page) {
          TZEVExtractionOptions options;
          const std::u16string text = Doc.ExtractPageText(Doc.FindPage(Page), ptTextBlocks, options);
          EXPECT_NE(text.find(u"ZBC"), std::u16string::npos) << Page;
          EXPECT_EQ(text.find(u"ABC"), std::u16string::npos) << Page;
        },
        [](TRevuzIZODocument& Doc) {
          EXPECT_EQ(Doc.Fonts().AnalysisCount(), 1);
          return Doc.Fonts().DictionaryKeyBytes();
        });
    EXPECT_GT(keyBytes[0], 0);
    EXPECT_EQ(keyBytes[1], c.shared ? keyBytes[0] : 4 * keyBytes[0]);
  }
}

// A font whose analysis raises (its ToUnicode program does not parse) ends the content
// run that selects it on every page as on the first: the text before it stays. Its
// analysis is not run again on a later page, nor is a direct one written out as a key
// again when an object the document keeps holds it; a page's own copy is written out
// once for its page, a font by reference never.
TEST(DocumentContents, AFontWhoseAnalysisRaisesIsAnalysedOnceForAllPages) {
  const std::string broken = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica " + PrintableWidths() +
                             " /ToUnicode 5 0 R >>";
  const std::vector<std::string> objects = {
      StreamBody("", "/CIDInit /ProcSet findresource begin\nbegincmap\n1 begincodespacerange <00> <FF> "
                     "endcodespacerange\n1 beginbfchar <41> /space endbfchar\nendcmap\n"),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>", broken};
  const std::string direct = "<< /F0 6 0 R /F1 " + broken + " >>";
  const struct {
    const char* what;
    TFontPlace place;
    std::string fonts;
    int keyedPerPage;  // 0: the key is written once, 1: once a page
  } cases[] = {
      {"a form on every page", TFontPlace::Form, direct, 0},
      {"inherited resources", TFontPlace::Inherited, direct, 0},
      {"a resource object", TFontPlace::ResourcesObject, direct, 0},
      {"each page's own resources", TFontPlace::PagesOwnResources, direct, 1},
      {"a reference in each page's own resources", TFontPlace::PagesOwnResources, "<< /F0 6 0 R /F1 7 0 R >>", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::array<int64_t, 2> keyBytes = WorkOfFewAndMany(
        [&](int Pages) {
          return FontPages(Pages, c.place, c.fonts,
                           "BT /F0 12 Tf 72 700 Td (ok) Tj /F1 12 Tf 0 -20 Td (ABC) Tj ET", objects);
        },
        [](TRevuzIZODocument& Doc, int32_t Page) {
          TZEVExtractionOptions options;
          EXPECT_EQ(Doc.ExtractPageText(Doc.FindPage(Page), ptRawText, options), u"ok\r\n") << Page;
        },
        [](TRevuzIZODocument& Doc) {
          EXPECT_EQ(Doc.Fonts().AnalysisCount(), 2);
          EXPECT_EQ(Doc.Fonts().FontDataCount(), 1);
          return Doc.Fonts().DictionaryKeyBytes();
        });
    EXPECT_EQ(keyBytes[1], c.keyedPerPage ? 4 * keyBytes[0] : keyBytes[0]);
    EXPECT_EQ(keyBytes[0] > 0, c.fonts == direct);
  }
}

// A page that meets an object the reader can no longer keep stops there: it fails all
// the same, and going on would analyse the font that led to it again for every form
// drawn after. Each reading of the page analyses it once, and finds it again.
TEST(DocumentContents, APageEndsAtTheFirstObjectThatCannotBeKept) {
  const std::string pdf = FontPastTheBudget(TSecondFont::Form, 1000);
  TZEVMemoryStream stream(pdf);
  const KeptValuesLimit limit(KeptAtOpen(pdf) + 300);
  TRevuzIZOLink link(stream, u"");
  ASSERT_TRUE(link.FOkay);
  TRevuzIZODocument& doc = *link.FDoc;
  TZEVExtractionOptions options;
  EXPECT_EQ(doc.ExtractPageText(doc.FindPage(1), ptRawText, options), u"First\r\n");
  for (int read = 0; read < 2; ++read) {
    SCOPED_TRACE(read);
    const int64_t before = doc.Fonts().AnalysisCount();
    EXPECT_THROW(doc.ExtractPageText(doc.FindPage(2), ptRawText, options), EPDFKeptValuesError);
    EXPECT_EQ(doc.Fonts().AnalysisCount() - before, 1);
  }
}

// A font dictionary of more names than the interpreter remembers by themselves is
// indexed by name once for all the pages that share it (inherited from the page tree,
// a resource object, the resources of a form every page draws): more pages cost only
// their own selections. A page's own copy is indexed for its page.
TEST(DocumentContents, ASharedFontDictionaryIsIndexedOnceForAllPages) {
  constexpr int kNames = 400;
  std::string fonts = "<<";
  for (int i = 0; i < kNames; ++i) fonts += " /N" + std::to_string(i) + (i % 2 ? " 6 0 R" : " 5 0 R");
  fonts += " >>";
  const std::vector<std::string> objects = {
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"};
  for (const auto& c : kFontPlaces) {
    SCOPED_TRACE(c.what);
    const std::array<int64_t, 2> compared = WorkOfFewAndMany(
        [&](int Pages) {
          return FontPages(Pages, c.place, fonts,
                           "BT /N7 12 Tf 72 700 Td (A) Tj /N300 12 Tf 0 -20 Td (B) Tj /N7 12 Tf "
                           "0 -20 Td (C) Tj ET",
                           objects);
        },
        [](TRevuzIZODocument& Doc, int32_t Page) {
          TZEVExtractionOptions options;
          const std::unique_ptr<TPDFTextList> list = Doc.GetPageTextList(Doc.FindPage(Page), ptTextBlocks, options);
          ASSERT_NE(list, nullptr);
          ASSERT_EQ(list->TextCount(), 3) << Page;
          EXPECT_EQ(list->TextFontName(1), "CourierNew") << Page;
          EXPECT_EQ(list->TextFontName(2), "Arial") << Page;
          EXPECT_EQ(list->TextFontName(3), "CourierNew") << Page;
        },
        [](TRevuzIZODocument& Doc) { return Doc.FontNamesCompared(); });
    // The pages read beyond the first few: each of their three selections compares the
    // names its page selected before (at most 32) and looks into an index once; a page
    // that indexes the dictionary again enters all its names.
    const int64_t more = compared[1] - compared[0];
    if (c.shared)
      EXPECT_LE(more, 3 * kFewPages * 3 * (32 + 1));
    else
      EXPECT_GE(more, 3 * kFewPages * kNames);
  }
}

// A font resource that names object 0, a free or missing object, or something that is
// no dictionary names no font, as a name the resources lack names none: the text after
// it shows in the font selected before it, never under the analysis of another font
// (the records of direct dictionaries all carry number 0), on the page that gave a
// direct dictionary its record and on a later one.
TEST(DocumentContents, AFontReferenceToNoDictionaryIsAMissingFont) {
  const struct {
    const char* what;
    const char* reference;
  } cases[] = {
      {"object 0", "0 0 R"},     {"a free object", "7 0 R"}, {"a missing object", "99 0 R"},
      {"a number", "5 0 R"},     {"a stream", "6 0 R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fonts =
        "/F2 3 0 R /F3 " + std::string(c.reference);
    TestPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [10 0 R 12 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    pdf.Obj(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.Obj(5, "42");
    pdf.Obj(6, StreamBody("", "BT ET"));
    pdf.Free(7);
    pdf.Obj(10, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /Resources << /Font << /F1 << /Type /Font /Subtype "
                "/Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /Z] >> >> " + fonts + " >> >> >>");
    pdf.Obj(11, StreamBody("", "BT /F1 12 Tf 72 700 Td (A) Tj /F2 12 Tf 0 -20 Td (B) Tj /F3 12 Tf 0 -20 Td (AAA) Tj ET"));
    pdf.Obj(12, "<< /Type /Page /Parent 2 0 R /Contents 13 0 R /Resources << /Font << " + fonts + " >> >> >>");
    pdf.Obj(13, StreamBody("", "BT /F2 12 Tf 72 700 Td (B) Tj /F3 12 Tf 0 -20 Td (AAA) Tj ET"));
    const std::string file = pdf.Classic();
    const std::u16string texts[] = {u"Z\r\nB\r\nAAA\r\n", u"B\r\nAAA\r\n"};
    for (const std::vector<int32_t>& order : std::vector<std::vector<int32_t>>{{1, 2}, {2}}) {
      TZEVMemoryStream stream(file);
      TRevuzIZOLink link(stream, u"");
      ASSERT_TRUE(link.FOkay);
      TRevuzIZODocument& doc = *link.FDoc;
      TZEVExtractionOptions options;
      for (const int32_t page : order) {
        SCOPED_TRACE(page);
        const std::u16string text = doc.ExtractPageText(doc.FindPage(page), ptRawText, options);
        EXPECT_EQ(text, texts[page - 1]);
      }
    }
  }
}

// What each page-text option sets up in the funnel and the text it takes from it, over
// the same runs: "ab" and "cd" three points apart, and "ef" right after "cd" in
// another font and colour.
TEST(DocumentContents, EachPageTextOptionSetsUpTheFunnelAndPicksItsOutput) {
  using namespace funnel_runs;
  const std::u16string blocks = u"\"F1\",#000000,10,100,500,123,500,123,510,100,510,\"ab cd\"\r\n";
  const std::u16string ab = u"\"F1\",#000000,10,100,500,110,500,110,510,100,510,\"ab\"\r\n";
  const std::u16string cd = u"\"F1\",#000000,10,113,500,123,500,123,510,113,510,\"cd\"\r\n";
  const std::u16string ef = u"\"F2\",#FF0000,10,123,500,133,500,133,510,123,510,\"ef\"\r\n";
  std::u16string laidOut;
  for (int i = 0; i < 33; ++i) laidOut += u"\r\n";  // to row 35 (Top 282)
  laidOut += std::u16string(21, u' ') + u"ab cdef\r\n";
  const struct {
    int32_t option;
    std::u16string text;
  } cases[] = {
      {2, u""},
      {ptTextBlocks, blocks + ef},
      {ptWords, ab + cd + ef},
      {ptTextBlocksWithWidths, blocks + u"5,5,3,5,5\r\n" + ef + u"5,5\r\n"},
      {ptWordsWithWidths, ab + u"5,5\r\n" + cd + u"5,5\r\n" + ef + u"5,5\r\n"},
      {ptTextLines, laidOut},  // font and colour do not part a line
      {ptRawText, u"ab cd\r\nef\r\n"},
      {9, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    TPDFTextFunnel funnel;
    funnel.SetPageWidth(612);
    funnel.SetPageHeight(792);
    TRevuzIZODocument::SetUpPageText(funnel, c.option);
    Add(funnel, {.text = "ab"});
    Add(funnel, {.text = "cd", .x = 113});
    Add(funnel, {.text = "ef", .x = 123, .font = "F2", .color = kRed});
    EXPECT_EQ(TRevuzIZODocument::PageText(funnel, c.option), c.text);
  }
}

// A root without /Count has the pages its tree reaches: counted again once an object of
// the tree is replaced.
TEST(DocumentPages, PagesAreCountedAgainAfterAnObjectIsReplaced) {
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] >>");
  pdf.Obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] >>");
  for (const int n : {4, 5}) pdf.Obj(n, "<< /Type /Page /Parent 3 0 R >>");
  const std::string file = pdf.Classic();
  TZEVMemoryStream stream(file);
  TRevuzIZOLink link(stream, u"");
  ASSERT_TRUE(link.FOkay);
  TRevuzIZODocument& doc = *link.FDoc;
  EXPECT_EQ(doc.PageCount(), 2);
  TPDFStructure& local = *doc.FLocalStructure;
  TPDFDictionary* node = local.NewDictionary();
  node->Add("Type", local.NewName("Pages"));
  node->Add("Kids", local.NewArray({local.NewIndirectRef(4, 0)}));
  doc.ChangeObject(3, node);
  EXPECT_EQ(doc.PageCount(), 1);
}

// What the walks keep of the tree (the path down, the counts of the kids and the kid
// found last in each node, the values found up from the nodes) is dropped when an object
// is replaced: after an inner node is replaced (with other kids, or with a box of its
// own), the root's kids are reordered in place, or the root gets another box, the pages
// read in order, in reverse and out of order are those of the tree as it now stands,
// with its sizes, whether the reader keeps the inner nodes or reads them for each page
// without keeping them.
TEST(DocumentPages, PagesAreReadAgainFromTheTreeAsItStandsAfterAnObjectIsReplaced) {
  // The root 2 over node 3 (page 5) and node 4 (pages 6, 7 and 8).
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 /MediaBox [0 0 612 792] >>");
  pdf.Obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>");
  pdf.Obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R 8 0 R] /Count 3 >>");
  for (const int n : {5, 6, 7, 8}) pdf.Obj(n, "<< /Type /Page /Parent " + std::string(n == 5 ? "3" : "4") + " 0 R >>");
  const std::string file = pdf.Classic();
  // Node 4 replaced by one of the kids Kids, with the box [0 0 300 400] of its own if Box.
  const auto ReplaceNode4 = [](std::vector<int32_t> Kids, bool Box) {
    return [=](TRevuzIZODocument& Doc) {
      TPDFStructure& local = *Doc.FLocalStructure;
      TPDFDictionary* node = local.NewDictionary();
      node->Add("Type", local.NewName("Pages"));
      node->Add("Parent", local.NewIndirectRef(2, 0));
      TPDFArray* kids = local.NewArray();
      for (const int32_t kid : Kids) kids->Add(local.NewIndirectRef(kid, 0));
      node->Add("Kids", kids);
      node->Add("Count", local.NewNumeric(3));
      if (Box)
        node->Add("MediaBox", local.NewArray({local.NewNumeric(0), local.NewNumeric(0), local.NewNumeric(300),
                                              local.NewNumeric(400)}));
      Doc.ChangeObject(4, node);
    };
  };
  const struct {
    const char* name;
    std::function<void(TRevuzIZODocument&)> change;
    std::vector<int32_t> pages;  // found for pages 1 to 5
    std::vector<double> widths;  // of pages 1 to 4
  } cases[] = {
      {"an inner node replaced", ReplaceNode4({8, 7, 6}, false), {5, 8, 7, 6, 0}, {612, 612, 612, 612}},
      {"an inner node replaced by one with a box of its own", ReplaceNode4({6, 7, 8}, true), {5, 6, 7, 8, 0},
       {612, 300, 300, 300}},
      {"the root's kids reordered in place",
       [](TRevuzIZODocument& Doc) {
         std::vector<TPDFObject*>& kids = ToArray(Doc.FPagesDict->FindValueByKeyName("Kids", false))->Items;
         std::swap(kids[0], kids[1]);
         Doc.ChangeObject(2, Doc.FPagesDict);
       },
       {6, 7, 8, 5, 0},
       {612, 612, 612, 612}},
      {"the root given another box",
       [](TRevuzIZODocument& Doc) {
         TPDFStructure& local = *Doc.FLocalStructure;
         Doc.FPagesDict->Add("MediaBox", local.NewArray({local.NewNumeric(0), local.NewNumeric(0),
                                                         local.NewNumeric(300), local.NewNumeric(400)}));
         Doc.ChangeObject(2, Doc.FPagesDict);
       },
       {5, 6, 7, 8, 0},
       {300, 300, 300, 300}},
  };
  const struct {
    const char* name;
    std::vector<int32_t> pages;
  } orders[] = {
      {"in order", {1, 2, 3, 4, 5}},
      {"in reverse", {5, 4, 3, 2, 1}},
      {"out of order", {2, 4, 1, 3, 5}},
  };
  const struct {
    const char* name;
    int64_t limit;  // of the values kept; 0 for the reader's own
  } budgets[] = {
      {"every object kept", 0},
      {"nothing kept after the open", KeptAtOpen(file)},
  };
  for (const auto& c : cases) {
    for (const auto& order : orders) {
      for (const auto& budget : budgets) {
        SCOPED_TRACE(std::string(c.name) + ", " + order.name + ", " + budget.name);
        const KeptValuesLimit limit(budget.limit);
        TZEVMemoryStream stream(file);
        TRevuzIZOLink link(stream, u"");
        ASSERT_TRUE(link.FOkay);
        TRevuzIZODocument& doc = *link.FDoc;
        // Everything the walks keep, made from the tree as it was; the path ends in node 4.
        for (const int32_t page : {4, 3, 2, 1, 1, 2, 3}) EXPECT_EQ(doc.GetPageWidth(doc.FindPage(page)), 612);
        c.change(doc);
        std::vector<int32_t> found(order.pages.size());
        for (const int32_t page : order.pages) {
          TPDFIndRef* ref = doc.FindPage(page);
          found[static_cast<size_t>(page - 1)] = Found(ref);
          if (ref) {
            EXPECT_EQ(doc.GetPageWidth(ref), c.widths[static_cast<size_t>(page - 1)]) << "page " << page;
          }
        }
        EXPECT_EQ(found, c.pages);
      }
    }
  }
}

// ---- Objects ----

TEST(DocumentObjects, ReplacementsComeBeforeTheFilesObjects) {
  const auto link = OpenLink(PageTree("two_nodes"));
  TRevuzIZODocument& doc = *link->FDoc;
  TPDFStructure& local = *doc.FLocalStructure;
  TPDFDictionary* replacement = local.NewDictionary();
  replacement->Add("Replaced", local.NewNumeric(1));
  doc.ChangeObject(9, replacement);
  EXPECT_EQ(doc.GetObject(9, nullptr), replacement);
  TPDFStructure mine;
  TPDFObject* copy = doc.GetObject(9, &mine);
  EXPECT_NE(copy, replacement);
  EXPECT_EQ(copy->FOwner, &mine);
  EXPECT_EQ(copy->Output(), replacement->Output());
  EXPECT_NE(doc.FindObject(mine.NewIndirectRef(9, 0)), replacement);  // the reader's, as it stands

  TPDFArray* other = local.NewArray();
  doc.ChangeObject(9, other);
  EXPECT_EQ(doc.DirectFindObject(mine.NewIndirectRef(9, 7)), other);  // generations are not compared
  EXPECT_EQ(doc.FNewObjNums.Count(), 1);

  const int32_t count = doc.ObjectCount();
  TPDFIndRef* added = doc.NewObject(local.NewNumeric(42));
  EXPECT_EQ(added->ObjNum, count + 1);
  EXPECT_EQ(doc.ObjectCount(), count + 1);
  EXPECT_EQ(doc.DirectFindObject(added)->Output(), "42");
  EXPECT_EQ(doc.DirectFindObject(nullptr), nullptr);
}

// Walking the pages again and again parses nothing more into the reader: its objects are
// parsed once, and each lookup's own objects go with the lookup.
TEST(DocumentObjects, RepeatedWalksDoNotGrowTheReader) {
  const auto link = OpenLink(PageTree("two_nodes"));
  TRevuzIZODocument& doc = *link->FDoc;
  const auto walk = [&] {
    for (int32_t page = 4; page >= 1; --page) {
      TPDFIndRef* ref = doc.FindPage(page);
      doc.GetPageWidth(ref);
      TPDFStructure s;
      doc.GetPageContents(ref, &s);
    }
  };
  walk();
  const int32_t parsed = link->FReader->FStructure->GetObjectCount();
  for (int i = 0; i < 50; ++i) walk();
  EXPECT_EQ(link->FReader->FStructure->GetObjectCount(), parsed);
}

TEST(DocumentObjects, FileIdentifiersAreNew16ByteStrings) {
  const auto link = OpenLink(PageTree("two_nodes"));
  link->FDoc->SetFileID();
  const TPDFObject* ids = link->FReader->FTrailerDict->FindValueByKeyName("ID", false);
  ASSERT_EQ(ids->SpyType, 'A');
  const auto* array = static_cast<const TPDFArray*>(ids);
  ASSERT_EQ(array->GetCount(), 2);
  const auto* a = static_cast<const TPDFString*>(array->GetItem(0));
  const auto* b = static_cast<const TPDFString*>(array->GetItem(1));
  EXPECT_EQ(a->AsString().size(), 16u);
  EXPECT_EQ(b->AsString().size(), 16u);
  EXPECT_NE(a->AsString(), b->AsString());
  EXPECT_EQ(a->StringMode, TPDFStringMode::smHex);
}

// ---- Stream bytes of protected files ----

std::string Xor(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
  return bytes;
}

// A stand-in cipher that XORs every byte, counts its calls and fails while told to.
class TXorCrypt : public TRevuzIZOCrypt {
 public:
  mutable int Calls = 0;
  mutable int Failures = 0;

 protected:
  std::string DecryptStreamBytes(const std::string&, const std::string& Data) const override {
    ++Calls;
    if (Failures > 0) {
      --Failures;
      throw std::runtime_error("cipher failed");
    }
    return Xor(Data);
  }
};

const std::string kContent = "BT /F1 12 Tf 72 700 Td (Balance 12.50) Tj ET";
const std::string kMetadata = "<x:xmpmeta/>";
const std::string kXRefRows = "plain rows";

// How /Encrypt names the filters of streams and strings: both the crypt filter, both
// /Identity, or neither named (which stands for /Identity).
enum class TUses { CryptFilter, Identity, LeftOut };

const std::string kNote = "Paid in full";

// A one-page protected file whose streams are stored XORed where they use the crypt
// filter, except those the file keeps in the clear: the cross-reference stream, and the
// metadata when EncryptMetadata is false. Objects: 4 the page content, 5 damaged
// compressed data, 6 the metadata, 7 a cross-reference stream, 9 a dictionary with a
// string, stored as it is (it is read only where strings are /Identity).
std::string ProtectedFile(bool EncryptMetadata, TUses Uses = TUses::CryptFilter) {
  const bool encrypted = Uses == TUses::CryptFilter;
  const auto stored = [&](const std::string& Data) { return encrypted ? Xor(Data) : Data; };
  const char* filters = Uses == TUses::CryptFilter ? " /StmF /StdCF /StrF /StdCF"
                        : Uses == TUses::Identity  ? " /StmF /Identity /StrF /Identity"
                                                   : "";
  testing_support::TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  pdf.Obj(4, testing_support::StreamBody("/Filter /FlateDecode", stored(testing_support::Deflate(kContent))));
  pdf.Obj(5, testing_support::StreamBody("/Filter /FlateDecode", stored("no zlib data")));
  pdf.Obj(6, testing_support::StreamBody("/Type /Metadata /Subtype /XML",
                                         EncryptMetadata ? stored(kMetadata) : kMetadata));
  pdf.Obj(7, testing_support::StreamBody("/Type /XRef /Filter /FlateDecode", testing_support::Deflate(kXRefRows)));
  pdf.Obj(8, std::string("<< /Filter /Standard /V 4 /R 4 /CF << /StdCF << /CFM /V2 >> >>") + filters +
                 " /EncryptMetadata " + (EncryptMetadata ? "true" : "false") + " >>");
  pdf.Obj(9, "<< /Note (" + kNote + ") >>");
  return pdf.Classic("/Encrypt 8 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");
}

// The file opened as the link opens a protected file once its password is right, with
// the XOR cipher in the key holder.
struct TProtectedDocument {
  explicit TProtectedDocument(bool EncryptMetadata = true, TUses Uses = TUses::CryptFilter)
      : Input(ProtectedFile(EncryptMetadata, Uses)), Reader(Input), Info(&Reader, u"", false), Doc(&Reader) {
    auto crypt = std::make_unique<TXorCrypt>();
    // Accepted while the key holder knows no file yet, so objects read later go through it.
    crypt->SetPassword(u"");
    Crypt = crypt.get();
    Info.SetCrypt(std::move(crypt));
    Doc.FSmartInfo = &Info;
  }
  // The reader's cached object.
  TPDFStream* Cached(int32_t ObjNum) { return ToStream(Doc.GetObject(ObjNum, nullptr)); }
  std::string Bytes(int32_t ObjNum) { return Doc.GetDecodedStreamBytes(Cached(ObjNum), Refs.NewIndirectRef(ObjNum, 0)); }

  TZEVMemoryStream Input;
  TRevuzIZOReader Reader;
  TRevuzIZOInfo Info;
  TRevuzIZODocument Doc;
  TXorCrypt* Crypt = nullptr;
  TPDFStructure Refs;
};

// A key holder put in place takes over what the file says of its filters: streams and
// strings that are /Identity, named so or left out, are read as stored and the cipher
// never runs.
TEST(ProtectedStreams, AKeyHolderPutInPlaceKeepsIdentityStreamsAndStringsAsStored) {
  for (const TUses uses : {TUses::Identity, TUses::LeftOut}) {
    SCOPED_TRACE(uses == TUses::Identity ? "named /Identity" : "left out");
    TProtectedDocument f(true, uses);
    ASSERT_EQ(f.Info.FEncrypted, spEncrypted);
    ASSERT_FALSE(f.Crypt->FPassword.empty());
    EXPECT_EQ(f.Bytes(4), kContent);
    EXPECT_EQ(f.Bytes(6), kMetadata);
    TPDFStructure s;
    EXPECT_EQ(f.Doc.GetPageContents(f.Doc.FindPage(1), &s), kContent);
    const TPDFDictionary* noted = ToDictionary(f.Doc.GetObject(9, nullptr));
    ASSERT_NE(noted, nullptr);
    const TPDFString* note = noted->GetStringFor("Note", nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->AsString(), kNote);
    EXPECT_EQ(f.Crypt->Calls, 0);
  }
}

TEST(ProtectedStreams, EveryReadGivesThePlainBytesAndTheStreamStaysAsStored) {
  TProtectedDocument f;
  ASSERT_EQ(f.Info.FEncrypted, spEncrypted);
  TPDFStream* content = f.Cached(4);
  ASSERT_NE(content, nullptr);
  const std::string stored = content->FStream;
  for (int read = 1; read <= 2; ++read) {
    SCOPED_TRACE(read);
    EXPECT_EQ(f.Bytes(4), kContent);
    EXPECT_EQ(f.Doc.Fonts().FOnStreamBytes(content, f.Refs.NewIndirectRef(4, 0)), kContent);
    TPDFStructure s;
    EXPECT_EQ(f.Doc.GetPageContents(f.Doc.FindPage(1), &s), kContent);
    EXPECT_EQ(content->FStream, stored);
  }
  // Without the reference there is no key.
  EXPECT_EQ(f.Doc.GetDecodedStreamBytes(content, nullptr), "");
  EXPECT_EQ(f.Doc.GetDecodedStreamBytes(nullptr, f.Refs.NewIndirectRef(4, 0)), "");
}

TEST(ProtectedStreams, AFailureOnTheWayLeavesTheStreamAsStored) {
  TProtectedDocument f;
  TPDFStream* damaged = f.Cached(5);
  TPDFStream* content = f.Cached(4);
  ASSERT_NE(damaged, nullptr);
  ASSERT_NE(content, nullptr);
  const std::string storedDamaged = damaged->FStream;
  const std::string storedContent = content->FStream;

  // Data that does not decode gives nothing, as often as it is read.
  EXPECT_EQ(f.Bytes(5), "");
  EXPECT_EQ(f.Bytes(5), "");
  EXPECT_EQ(damaged->FStream, storedDamaged);

  // An error raised between decryption and decoding reaches the caller; the next read
  // starts from the stored bytes again.
  f.Crypt->Failures = 1;
  EXPECT_THROW(f.Bytes(4), std::runtime_error);
  EXPECT_EQ(content->FStream, storedContent);
  EXPECT_EQ(f.Bytes(4), kContent);
  EXPECT_EQ(content->FStream, storedContent);
}

TEST(ProtectedStreams, StreamsStoredInTheClearAreNotDecrypted) {
  for (const bool encryptMetadata : {true, false}) {
    SCOPED_TRACE(encryptMetadata ? "metadata encrypted" : "metadata in the clear");
    TProtectedDocument f(encryptMetadata);
    EXPECT_EQ(f.Crypt->FEncryptMetadata, encryptMetadata);
    const struct {
      int32_t objNum;
      std::string plain;
      int ciphered;  // calls of the cipher per read
    } cases[] = {
        {6, kMetadata, encryptMetadata ? 1 : 0},
        {7, kXRefRows, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.objNum);
      TPDFStream* stream = f.Cached(c.objNum);
      ASSERT_NE(stream, nullptr);
      const std::string stored = stream->FStream;
      for (int read = 1; read <= 2; ++read) {
        const int calls = f.Crypt->Calls;
        EXPECT_EQ(f.Bytes(c.objNum), c.plain);
        EXPECT_EQ(f.Crypt->Calls - calls, c.ciphered);
      }
      EXPECT_EQ(stream->FStream, stored);
    }
  }
}

}  // namespace
}  // namespace pdfengine
