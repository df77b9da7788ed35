/*
 * Tests for the link that opens a PDF and for its document. They cover how opening turns out for
 * each kind of file, for locks and for passwords, and page lookup in any order, including trees
 * with cycles, oversized counts and a /Pages that names a page. They also cover MediaBox values
 * inherited from parent nodes, page contents and text lists, and replaced or new objects. Each
 * test opens a fresh link, then works through link->FDoc; FOkay and FOpenProblem report how
 * opening went.
 */
#include "pdfengine/reader/RodevuPDFLibrarySmartAccess.h"

#include <gtest/gtest.h>

#include <sys/file.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FilterOracles.h"
#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {
namespace {

using namespace testing_support;

// The name is given without ".pdf", so PageTree("two_nodes") is STAVRENE_TEST_DATA +
// "/pdfengine/reader/pagetree/two_nodes.pdf".
std::string PageTree(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfengine/reader/pagetree/" + name + ".pdf";
}

// Only the "base" lookup case reads from this folder.
std::string ReaderFixture(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfengine/reader/fixtures/" + name + ".pdf";
}

// The path is decoded from UTF-8 before opening, and the password defaults to empty. Each call
// yields its own link, freed when the unique_ptr goes.
std::unique_ptr<TRevuzIZOLink> OpenLink(const std::string& path, const std::u16string& password = u"") {
  return std::make_unique<TRevuzIZOLink>(ZEVUTF8Decode(path), password, true);
}

// The object number of the page a lookup found; 0 for none.
int32_t Found(const TPDFIndRef* ref) { return ref ? ref->ObjNum : 0; }

// ---- Opening ----

struct OpenCase {
  const char* name;
  std::string path;
  // Also whether FDoc, FReader and FInfo are expected to be set, since they follow FOkay in every
  // case.
  bool okay;
  // The expected FOpenProblem text, where "" means none was reported.
  const char* problem;
};

TEST(LinkOpen, ProblemsByKindOfFile) {
  // A text file under a .pdf name is expected to fail with "BadStructure", so the problem is
  // judged from the content and not from the name.
  const std::filesystem::path text = TempFile("not_a_pdf.pdf");
  WriteFile(text, "Dear customer,\nthis is no PDF file.\n");
  // A folder reports "FileNotFound" just like a missing path does. The last case fails while
  // leaving the problem text empty.
  const OpenCase cases[] = {
      {"sound file", PageTree("two_nodes"), true, ""},
      {"no such file", PageTree("no_such_file"), false, "FileNotFound"},
      {"a folder", std::string(STAVRENE_TEST_DATA) + "/pdfengine", false, "FileNotFound"},
      {"text named .pdf", text.string(), false, "BadStructure"},
      {"protected, no password", PageTree("encrypted"), false, "BadPassword"},
      {"protection without /V", PageTree("encrypt_unknown"), false, ""},
  };
  // SCOPED_TRACE adds the case name to any failure, so a row of the table can be told from the
  // others.
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto link = OpenLink(c.path);
    EXPECT_EQ(link->FOkay, c.okay);
    EXPECT_EQ(link->FOpenProblem, c.problem);
    EXPECT_EQ(link->FDoc != nullptr, c.okay);
    EXPECT_EQ(link->FReader != nullptr, c.okay);
    EXPECT_EQ(link->FInfo != nullptr, c.okay);
  }
  // The EXPECT checks don't abort the test, so the temporary file is removed even when a case
  // fails.
  std::filesystem::remove(text);
}

TEST(LinkOpen, AFileOthersHoldLockedCannotBeOpened) {
  const std::filesystem::path copy = TempFile("locked.pdf");
  std::filesystem::copy_file(PageTree("two_nodes"), copy, std::filesystem::copy_options::overwrite_existing);
  {
    // While this exclusive holder lives in the inner scope, opening gives "CouldNotOpen", a
    // problem distinct from "FileNotFound". Leaving the scope releases the file.
    const auto holder = ZEVCreateFileStream(ZEVUTF8Decode(copy.string()), fmOpenRead | fmShareExclusive);
    const auto link = OpenLink(copy.string());
    EXPECT_FALSE(link->FOkay);
    EXPECT_EQ(link->FOpenProblem, "CouldNotOpen");
  }
  EXPECT_TRUE(OpenLink(copy.string())->FOkay);  // once the other holder let go
  std::filesystem::remove(copy);
}

TEST(LinkOpen, AProtectedFileOpensWithItsPasswordsOnly) {
  // Both the user password ("secret") and the owner password open the file; an empty or wrong one
  // gives "BadPassword".
  const std::pair<std::u16string, bool> cases[] = {{u"secret", true}, {u"owner", true}, {u"", false}, {u"wrong", false}};
  for (const auto& [password, opens] : cases) {
    SCOPED_TRACE(ZEVUTF8Encode(password));
    const auto link = OpenLink(PageTree("encrypted"), password);
    EXPECT_EQ(link->FOkay, opens);
    EXPECT_EQ(link->FOpenProblem, opens ? "" : "BadPassword");
    if (opens) {
      // Reading four pages shows that the page tree could be read once the file was opened with
      // the password.
      EXPECT_EQ(link->FDoc->PageCount(), 4);
    }
  }
}

TEST(LinkOpen, ACallersStreamStaysTheCallers) {
  TZEVMemoryStream stream(ReadFile(PageTree("two_nodes")));
  {
    // Given a stream rather than a path, the link keeps no input stream of its own (FInputStream
    // stays null).
    TRevuzIZOLink link(stream, u"");
    EXPECT_TRUE(link.FOkay);
    EXPECT_EQ(link.FInputStream, nullptr);
    EXPECT_EQ(link.FDoc->PageCount(), 4);
  }
  // After the link is destroyed, the caller's stream still holds its bytes.
  EXPECT_GT(stream.GetSize(), 0);
}

// ---- Page lookup ----

struct LookupCase {
  const char* fixture;
  std::vector<int32_t> pages;     // asked for in this order
  std::vector<int32_t> expected;  // object numbers found, 0 for none
};

// Each case opens its own link, so only lookups within one sequence share state. The sequences run
// forwards, backwards and with repeats.
TEST(DocumentPages, LookupsInOrderAndOutOfOrder) {
  const LookupCase cases[] = {
      // Pages 2 to 4 after 1 come from the sibling step or, past the end of a node, the walk.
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
    // ASSERT stops the whole test, so a fixture that fails to open also skips every later case.
    ASSERT_TRUE(link->FOkay);
    std::vector<int32_t> found;
    for (int32_t page : c.pages) found.push_back(Found(link->FDoc->FindPage(page)));
    EXPECT_EQ(found, c.expected);
  }
}

// PageCount may exceed what FindPage can reach: kids_cycle counts 3 while every lookup in it finds
// nothing.
TEST(DocumentPages, CountsAreBoundedByTheObjectsOfTheFile) {
  const struct {
    const char* fixture;
    int32_t count;
  } cases[] = {
      {"two_nodes", 4},
      {"kids_cycle", 3},
      {"pages_is_page", 1},
      {"huge_count", 5},  // /Count 2000000000 in a file of five objects
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_EQ(OpenLink(PageTree(c.fixture))->FDoc->PageCount(), c.count);
  }
}

TEST(DocumentPages, PagesPointingAtAPageIsMendedIntoATree) {
  const auto link = OpenLink(PageTree("pages_is_page"));
  TRevuzIZODocument& doc = *link->FDoc;
  // The count is taken before any page query, so the one object added by mending can be measured.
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
  // Object 1 is the catalogue. Passing a structure gets a copy held in `copy`.
  auto* catalogue = static_cast<TPDFDictionary*>(doc.GetObject(1, &copy));
  ASSERT_EQ(catalogue->SpyType, 'D');
  EXPECT_EQ(catalogue->FindValueByKeyName("Pages", false)->Output(), doc.FPagesRef->Output());
  // Once replaced, object 1 is no longer reported as compact.
  EXPECT_FALSE(doc.IsCompact(1));
  // Without a structure, GetObject hands back the stored replacement itself, not a copy.
  EXPECT_EQ(doc.GetObject(objects + 1, nullptr), doc.FPagesDict);

  // The mended tree answers like a sound one, in and out of order.
  EXPECT_EQ(Found(doc.FindPage(2)), 0);
  EXPECT_EQ(Found(doc.FindPage(1)), 2);
  EXPECT_EQ(doc.PageCount(), 1);
  // A second round of queries adds no object, so mending happens only once.
  EXPECT_EQ(doc.ObjectCount(), objects + 1);
  EXPECT_EQ(doc.GetPageWidth(doc.FindPage(1)), 300);
}

// HandedOutPage holds only for references FindPage returned, which are owned by FLocalStructure.
// An equal reference made elsewhere is a page but was not handed out.
TEST(DocumentPages, IsPageAndHandedOutReferences) {
  const auto link = OpenLink(PageTree("two_nodes"));
  TRevuzIZODocument& doc = *link->FDoc;
  TPDFIndRef* page = doc.FindPage(1);
  EXPECT_TRUE(doc.IsPage(page));
  EXPECT_TRUE(doc.HandedOutPage(page));
  EXPECT_EQ(page->FOwner, doc.FLocalStructure.get());
  TPDFStructure s;
  // In two_nodes, object 3 is an intermediate node, object 6 a page and 99 no object at all.
  EXPECT_FALSE(doc.IsPage(s.NewIndirectRef(3, 0)));  // a node
  EXPECT_TRUE(doc.IsPage(s.NewIndirectRef(6, 0)));
  EXPECT_FALSE(doc.HandedOutPage(s.NewIndirectRef(6, 0)));
  EXPECT_FALSE(doc.IsPage(s.NewIndirectRef(99, 0)));
  EXPECT_FALSE(doc.IsPage(nullptr));
}

// ---- Inherited values and sizes ----

struct SizeCase {
  const char* fixture;
  int32_t page;
  double width;
  double height;
};

TEST(DocumentPages, SizesFromTheInheritedMediaBox) {
  // Sizes come from the corner differences taken as absolute values: page 4's reversed corners
  // still give 200 by 300, and page 2's box, though not at the origin, gives 420 by 595.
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
  // GetPageInheritedValue resolves the inherited reference to its array, while ReadInheritedValue
  // returns it as stored, "7 0 R".
  EXPECT_EQ(doc.GetPageInheritedValue(page, "MediaBox")->SpyType, 'A');
  EXPECT_EQ(doc.ReadInheritedValue(doc.PageDictFromRef(page), "MediaBox")->Output(), "7 0 R");
  // A key found on neither the page nor any parent gives null from both methods.
  EXPECT_EQ(doc.GetPageInheritedValue(page, "Rotate"), nullptr);
  EXPECT_EQ(doc.ReadInheritedValue(doc.PageDictFromRef(page), "Rotate"), nullptr);
  EXPECT_EQ(doc.GetPageInheritedValue(nullptr, "MediaBox"), nullptr);
}

// ---- Contents ----

std::string Shown(const std::string& line, int y = 700) {
  return "BT /F1 12 Tf 72 " + std::to_string(y) + " Td (" + line + ") Tj ET";
}

TEST(DocumentContents, EveryFormOfContentList) {
  const std::string first = Shown("first stream");
  // A page's contents are its streams' texts joined in list order, so page 2 expects first +
  // second and page 3 second + first.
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
  // One link serves every case, and each call parses into a fresh local structure that is dropped
  // after the call.
  const auto link = OpenLink(PageTree("content_lists"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    TPDFStructure s;
    EXPECT_EQ(link->FDoc->GetPageContents(link->FDoc->FindPage(c.page), &s), c.content);
  }
  // A null page with a null structure gives an empty string.
  EXPECT_EQ(link->FDoc->GetPageContents(nullptr, nullptr), "");
}

TEST(DocumentContents, TextListsOnlyForBlockOptionsAndPagesWithContent) {
  const auto link = OpenLink(PageTree("content_lists"));
  TRevuzIZODocument& doc = *link->FDoc;
  TZEVExtractionOptions options;
  // Only options 3 and 4 produce a list.
  for (int32_t option : {3, 4}) {
    const std::unique_ptr<TPDFTextList> list = doc.GetPageTextList(doc.FindPage(1), option, options);
    ASSERT_NE(list, nullptr) << option;
    EXPECT_EQ(list->TextCount(), 0);  // no interpreter yet: no runs
  }
  for (int32_t option : {0, 1, 2, 5, 8}) EXPECT_EQ(doc.GetPageTextList(doc.FindPage(1), option, options), nullptr);
  EXPECT_EQ(doc.GetPageTextList(doc.FindPage(5), 3, options), nullptr);  // no content
  EXPECT_EQ(doc.GetPageTextList(doc.FindPage(6), 3, options), nullptr);  // empty content
  // FTempStruct is null after these calls, so no temporary structure is kept between them.
  EXPECT_EQ(doc.FTempStruct, nullptr);
  // Every option tried gives empty text.
  for (int32_t option : {0, 1, 3, 8, 9}) EXPECT_EQ(doc.ExtractPageText(doc.FindPage(1), option, options), u"");
}

// ---- Objects ----

TEST(DocumentObjects, ReplacementsComeBeforeTheFilesObjects) {
  const auto link = OpenLink(PageTree("two_nodes"));
  TRevuzIZODocument& doc = *link->FDoc;
  TPDFStructure& local = *doc.FLocalStructure;
  // The replacement is built in the document's FLocalStructure.
  TPDFDictionary* replacement = local.NewDictionary();
  replacement->Add("Replaced", local.NewNumeric(1));
  doc.ChangeObject(9, replacement);
  EXPECT_EQ(doc.GetObject(9, nullptr), replacement);
  TPDFStructure mine;
  // With a structure, GetObject returns a copy owned by that structure whose output matches the
  // replacement.
  TPDFObject* copy = doc.GetObject(9, &mine);
  EXPECT_NE(copy, replacement);
  EXPECT_EQ(copy->FOwner, &mine);
  EXPECT_EQ(copy->Output(), replacement->Output());
  EXPECT_NE(doc.FindObject(mine.NewIndirectRef(9, 0)), replacement);  // the reader's, as it stands

  TPDFArray* other = local.NewArray();
  doc.ChangeObject(9, other);
  EXPECT_EQ(doc.DirectFindObject(mine.NewIndirectRef(9, 7)), other);  // generations are not compared
  // Replacing object 9 a second time adds no second entry to FNewObjNums.
  EXPECT_EQ(doc.FNewObjNums.Count(), 1);

  const int32_t count = doc.ObjectCount();
  // A new object takes the number after ObjectCount, here count + 1, and raises the count by one.
  TPDFIndRef* added = doc.NewObject(local.NewNumeric(42));
  EXPECT_EQ(added->ObjNum, count + 1);
  EXPECT_EQ(doc.ObjectCount(), count + 1);
  EXPECT_EQ(doc.DirectFindObject(added)->Output(), "42");
  // A null reference finds nothing.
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
  // The first walk parses all it needs, and the reader's object count after it is the baseline.
  walk();
  const int32_t parsed = link->FReader->FStructure->GetObjectCount();
  // Fifty more backward walks must leave that count unchanged.
  for (int i = 0; i < 50; ++i) walk();
  EXPECT_EQ(link->FReader->FStructure->GetObjectCount(), parsed);
}

TEST(DocumentObjects, FileIdentifiersAreNew16ByteStrings) {
  const auto link = OpenLink(PageTree("two_nodes"));
  // SetFileID puts /ID in the trailer: two 16-byte strings that differ from each other, the first
  // one in hex mode.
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

}  // namespace
}  // namespace pdfengine
