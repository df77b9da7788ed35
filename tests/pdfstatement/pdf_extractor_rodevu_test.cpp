// The built-in engine's text source: blocks to pieces in recogniser units, the page and
// block walk over a scripted facade, the password question, the facade's settings, and
// real files through the real facade.

#include "pdfstatement/PDFExtractorRodevu.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../pdfengine/document/WideNodes.h"
#include "../pdfengine/reader/FilterOracles.h"
#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfstatement/PasswordPrompt.h"
#include "pdfstatement/pdfium/FPdf.h"
#include "rtl/Strings.h"
#include "transactions/applog.h"

namespace {

using pdfengine::TVerorEDA;

constexpr double K = kUnitsPerPoint;

std::string FixturePath(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfstatement/fixtures/" + name + ".pdf";
}

// Collects the diagnostic log while it lives.
class LogCapture {
 public:
  LogCapture() { applog::SetLogTarget(&lines_); }
  ~LogCapture() { applog::SetLogTarget(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // Whether the log holds exactly these lines after their times of day.
  bool Holds(const std::vector<std::u16string>& expected) const {
    if (lines_.Count() != static_cast<int>(expected.size())) return false;
    for (int i = 0; i < lines_.Count(); ++i)
      if (!rtl::EndsStr(u":" + expected[static_cast<size_t>(i)], lines_[i])) return false;
    return true;
  }
  std::string Text() const { return rtl::ToUtf8(lines_.Text()); }

 private:
  rtl::TStringList lines_;
};

// ---- Blocks to pieces ----

// Corners in points: x1 = x4 = left, x2 = x3 = right, y1 = y2 = low, y3 = y4 = high.
std::array<double, 8> Box(double left, double right, double low, double high) {
  return {left * K, low * K, right * K, low * K, right * K, high * K, left * K, high * K};
}

struct PieceCase {
  const char* name;
  std::u16string text;
  std::array<double, 8> bounds;
  bool kept;
  int top, left, height, width;
};

TEST(RodevuBlockToPiece, PositionsAndSizesInRecogniserUnits) {
  const std::u16string ten = u"0123456789";
  const std::u16string forty = ten + ten + ten + ten;
  std::array<double, 8> rotated = Box(100, 200, 700, 710);
  rotated[6] = 101 * K;
  const PieceCase cases[] = {
      {"an upright block", ten, Box(100, 200, 700, 710), true, 384, 416, 41, 416},
      // Tall for its characters: flattened to 1.6 average character widths.
      {"a tall block", forty, Box(100, 200, 700, 750), true, 384, 416, 17, 416},
      // The right edge beyond the page ends at 100 units, not at the page's edge.
      {"beyond the right edge", ten, Box(100, 700, 700, 710), true, 384, 416, 41, 316},
      {"a low block", u"X", Box(100, 105, 700, 700.96), true, 384, 416, 8, 20},
      {"never above 100 units", u"ab", Box(100, 200, 700, 760), true, 384, 416, 100, 416},
      // No width: flattening goes as far as it can.
      {"no width", ten, Box(100, 100, 700, 710), true, 384, 416, 1, 0},
      // Too tall for 32 bits: passed over. Too wide: width 1 (and flattened).
      {"height beyond 32 bits", ten, Box(100, 200, 700, 1e12), false, 0, 0, 0, 0},
      {"width beyond 32 bits", ten, Box(1e12, 1e12, 700, 710), true, 384, 100000000, 1, 1},
      {"a rotated block", ten, rotated, false, 0, 0, 0, 0},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTextArena arena;
    TPage page(arena);
    page.Number = 1;
    page.Height = 3300;
    page.Width = 2550;
    const TTextElement* e = TPDFExtractorRodevu::BlockToPiece(page, c.text, c.bounds);
    EXPECT_EQ(e != nullptr, c.kept);
    EXPECT_EQ(page.Chars.size(), c.kept ? 1u : 0u);
    if (!e) continue;
    EXPECT_EQ(e->Value(), c.text);
    EXPECT_EQ(e->Top, c.top);
    EXPECT_EQ(e->Left, c.left);
    EXPECT_EQ(e->Height, c.height);
    EXPECT_EQ(e->Width, c.width);
  }
}

TEST(RodevuBlockToPiece, LogsWhatItKeepsAndWhatItPassesOver) {
  LogCapture log;
  TTextArena arena;
  TPage page(arena);
  page.Number = 2;
  page.Height = 3300;
  page.Width = 2550;
  std::array<double, 8> rotated = Box(100, 200, 700, 710);
  rotated[0] = 99 * K;
  TPDFExtractorRodevu::BlockToPiece(page, u"Opening balance", Box(100, 200, 700, 710));
  TPDFExtractorRodevu::BlockToPiece(page, u"sideways", rotated);
  TPDFExtractorRodevu::BlockToPiece(page, u"tall", Box(100, 200, 700, 1e12));
  EXPECT_TRUE(log.Holds({
      u"extract: p. 2:Opening balance;(t:384;b:424;l:416;r:831;h:41;t:text)",
      u"sideways - skipped, text orientation is not default",
      u"--------------tall",
  })) << log.Text();
}

// ---- The page and block walk over a scripted facade ----

struct ScriptBlock {
  std::u16string text;
  std::array<double, 8> points;  // corners in points
};

struct ScriptPage {
  double width = 612;
  double height = 792;
  bool found = true;
  bool counted = true;  // the list tells how many blocks it has
  std::vector<ScriptBlock> blocks;
};

// What the facade is to answer, and what it was asked.
struct Script {
  std::vector<ScriptPage> pages;
  std::optional<std::u16string> password;  // a protected file's password
  int32_t laterRefusal = 404;              // why an open after the first fails
  std::vector<std::u16string> opens;       // the passwords tried
  std::vector<int32_t> extractOptions;
  std::vector<int32_t> released;
  std::vector<std::u16string> pageTexts;   // for the line-text source
  int32_t tooLargeAt = 0;                  // a page the facade cannot find for want of room
  bool freed = false;
};

constexpr int32_t kFile = 7;
constexpr int32_t kPageBase = 100;
constexpr int32_t kListBase = 200;

class TScriptedFacade : public TVerorEDA {
 public:
  explicit TScriptedFacade(Script& script) : s_(script) {}
  ~TScriptedFacade() override { s_.freed = true; }

  int32_t DAOpenFileReadOnly(const std::u16string&, const std::u16string& Password) override {
    s_.opens.push_back(Password);
    if (s_.password && Password != *s_.password) {
      code_ = s_.opens.size() == 1 ? 404 : s_.laterRefusal;
      return 0;
    }
    return kFile;
  }
  int32_t LastErrorCode() override { return std::exchange(code_, 0); }
  int32_t DAGetPageCount(int32_t) override { return static_cast<int32_t>(s_.pages.size()); }
  int32_t DAFindPage(int32_t, int32_t Page) override {
    if (Page == s_.tooLargeAt) {
      code_ = pdfengine::kDAErrorTooLarge;
      return 0;
    }
    return Page >= 1 && Found(Page) ? kPageBase + Page : 0;
  }
  double DAGetPageWidth(int32_t, int32_t PageRef) override { return PageOf(PageRef).width; }
  double DAGetPageHeight(int32_t, int32_t PageRef) override { return PageOf(PageRef).height; }
  int32_t DAExtractPageTextBlocks(int32_t, int32_t PageRef, int32_t ExtractOptions) override {
    s_.extractOptions.push_back(ExtractOptions);
    return PageOf(PageRef).blocks.empty() ? 0 : kListBase + (PageRef - kPageBase);
  }
  int32_t DAGetTextBlockCount(int32_t List) override {
    const ScriptPage& page = ListOf(List);
    return page.counted ? static_cast<int32_t>(page.blocks.size()) : 0;
  }
  std::u16string DAGetTextBlockText(int32_t List, int32_t Index) override {
    const ScriptPage& page = ListOf(List);
    return Index >= 1 && Index <= static_cast<int32_t>(page.blocks.size()) ? page.blocks[Index - 1].text : u"";
  }
  double DAGetTextBlockBound(int32_t List, int32_t Index, int32_t Bound) override {
    return ListOf(List).blocks.at(static_cast<size_t>(Index - 1)).points.at(static_cast<size_t>(Bound - 1));
  }
  int32_t DAReleaseTextBlocks(int32_t List) override {
    s_.released.push_back(List);
    return List != 0 ? 1 : 0;
  }
  std::u16string DAExtractPageText(int32_t, int32_t PageRef, int32_t Options) override {
    s_.extractOptions.push_back(Options);
    return s_.pageTexts.at(static_cast<size_t>(PageRef - kPageBase - 1));
  }

 private:
  bool Found(int32_t Page) const {
    return Page <= static_cast<int32_t>(s_.pages.size()) && s_.pages[static_cast<size_t>(Page - 1)].found;
  }
  const ScriptPage& PageOf(int32_t PageRef) const { return s_.pages.at(static_cast<size_t>(PageRef - kPageBase - 1)); }
  const ScriptPage& ListOf(int32_t List) const { return s_.pages.at(static_cast<size_t>(List - kListBase - 1)); }

  Script& s_;
  int32_t code_ = 0;
};

TPDFExtractorRodevu::TFacadeFactory ScriptedFactory(Script& script) {
  return [&script] { return std::make_unique<TScriptedFacade>(script); };
}

// Answers the password question from a list and records the questions.
class PromptScript {
 public:
  explicit PromptScript(std::vector<std::optional<std::u16string>> answers) : answers_(std::move(answers)) {
    previous_ = SetPasswordPrompt([this](const std::u16string& caption, const std::u16string& prompt) {
      questions.push_back(caption + u"|" + prompt);
      if (answers_.empty()) return std::optional<std::u16string>();
      std::optional<std::u16string> answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
  }
  ~PromptScript() { SetPasswordPrompt(previous_); }
  PromptScript(const PromptScript&) = delete;
  PromptScript& operator=(const PromptScript&) = delete;

  std::vector<std::u16string> questions;

 private:
  std::vector<std::optional<std::u16string>> answers_;
  TPasswordPrompt previous_;
};

struct Parsed {
  TTextArena arena;
  TPageList pages;
};

std::unique_ptr<Parsed> ParseWith(TPDFExtractor& source, const std::string& file = FixturePath("us_checking")) {
  auto parsed = std::make_unique<Parsed>();
  source.Parse(rtl::FromUtf8(file), parsed->pages, parsed->arena, nullptr);
  return parsed;
}

TEST(RodevuSource, PagesKeepTheirNumbersAndSizes) {
  Script script;
  script.pages.resize(4);
  script.pages[1].found = false;
  script.pages[2].width = 0;
  script.pages[2].height = 0;
  script.pages[3].width = 595.28;
  script.pages[3].height = 841.89;
  TPDFExtractorRodevu source(ScriptedFactory(script));
  const auto parsed = ParseWith(source);
  ASSERT_EQ(parsed->pages.size(), 3u);
  const int expected[][3] = {{1, 2550, 3300}, {3, 10000, 10000}, {4, 2480, 3508}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parsed->pages[i]->Number, expected[i][0]);
    EXPECT_EQ(parsed->pages[i]->Width, expected[i][1]);
    EXPECT_EQ(parsed->pages[i]->Height, expected[i][2]);
    EXPECT_EQ(parsed->pages[i]->Filename, i == 0 ? rtl::FromUtf8(FixturePath("us_checking")) : u"");
  }
  EXPECT_EQ(script.extractOptions, (std::vector<int32_t>{3, 3, 3}));
  EXPECT_EQ(script.released, (std::vector<int32_t>{0, 0, 0}));  // pages without blocks
  EXPECT_TRUE(script.freed);
}

TEST(RodevuSource, BlocksAreReadByCountOrUntilTheFirstEmptyText) {
  const ScriptBlock opening{u"Opening\u00A0balance ", {72, 700, 130, 700, 130, 710, 72, 710}};
  const ScriptBlock empty{u"  ", {72, 680, 130, 680, 130, 690, 72, 690}};
  const ScriptBlock longText{std::u16string(1001, u'x'), {72, 660, 130, 660, 130, 670, 72, 670}};
  const ScriptBlock closing{u"Closing", {72, 640, 130, 640, 130, 650, 72, 650}};
  Script script;
  script.pages.resize(2);
  script.pages[0].blocks = {opening, empty, longText, closing};
  script.pages[1].blocks = {opening, empty, closing};
  script.pages[1].counted = false;
  TPDFExtractorRodevu source(ScriptedFactory(script));
  const auto parsed = ParseWith(source);
  ASSERT_EQ(parsed->pages.size(), 2u);
  std::vector<std::u16string> first, second;
  for (const TTextElement* e : parsed->pages[0]->Chars) first.push_back(e->Value());
  for (const TTextElement* e : parsed->pages[1]->Chars) second.push_back(e->Value());
  EXPECT_EQ(first, (std::vector<std::u16string>{u"Opening balance", u"Closing"}));
  EXPECT_EQ(second, (std::vector<std::u16string>{u"Opening balance"}));
  EXPECT_EQ(script.released, (std::vector<int32_t>{kListBase + 1, kListBase + 2}));
  // The corners arrive in points and become units.
  EXPECT_EQ(parsed->pages[0]->Chars[0]->Left, 299);  // 72 x 4.1666666 = 299.99999...
  EXPECT_EQ(parsed->pages[0]->Chars[0]->Top, 3300 - 2916);
}

// What Parse gives, with the text of the error it raised about a password in `error`
// (empty for none); no pages then.
std::unique_ptr<Parsed> ParseOrError(TPDFExtractor& source, const std::string& file, std::string& error) {
  error.clear();
  try {
    return ParseWith(source, file);
  } catch (const pdfium::EPdfError& e) {
    error = e.what();
    EXPECT_EQ(e.ErrorCode(), pdfium::FPDF_ERR_PASSWORD);
    return std::make_unique<Parsed>();
  }
}

// The password question comes once; a file that stays closed for want of its password
// is reported as through PDFium, one that fails for another reason gives no pages.
TEST(RodevuSource, AsksForThePasswordOnceWhenTheEngineReportsABadOne) {
  const char* refused = "Password required or incorrect password";
  const struct {
    const char* name;
    std::vector<std::optional<std::u16string>> answers;
    int32_t laterRefusal;
    size_t pages;
    std::vector<std::u16string> opens;
    const char* error;
  } cases[] = {
      {"the right password", {u"harbor"}, 404, 1, {u"", u"harbor"}, ""},
      {"a wrong password", {u"nope", u"harbor"}, 404, 0, {u"", u"nope"}, refused},
      {"an empty answer", {u""}, 404, 0, {u"", u""}, refused},
      {"cancelled", {std::nullopt}, 404, 0, {u""}, refused},
      {"refused for another reason the second time", {u"nope"}, 411, 0, {u"", u"nope"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script script;
    script.pages.resize(1);
    script.password = u"harbor";
    script.laterRefusal = c.laterRefusal;
    PromptScript prompt(c.answers);
    TPDFExtractorRodevu source(ScriptedFactory(script));
    std::string error;
    const auto parsed = ParseOrError(source, FixturePath("us_checking"), error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(parsed->pages.size(), c.pages);
    EXPECT_EQ(script.opens, c.opens);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_TRUE(rtl::EndsStr(u"|PDF Password:", prompt.questions[0]));
    EXPECT_TRUE(script.freed);
  }
}

TEST(RodevuSource, NothingHappensForAMissingFile) {
  Script script;
  script.pages.resize(1);
  TPDFExtractorRodevu source(ScriptedFactory(script));
  const auto parsed = ParseWith(source, testing::TempDir() + "stavrene_no_such_statement.pdf");
  EXPECT_TRUE(parsed->pages.empty());
  EXPECT_TRUE(script.opens.empty());
}

TEST(RodevuLineTextSource, OnePiecePerLineOfThePagesRawText) {
  Script script;
  script.pages.resize(2);
  script.pageTexts = {u"05/02 Opening\r\nCard payment -42.10\r\n", u""};
  TPDFExtractorRodevuText source(ScriptedFactory(script));
  const auto parsed = ParseWith(source);
  ASSERT_EQ(parsed->pages.size(), 2u);
  EXPECT_EQ(script.extractOptions, (std::vector<int32_t>{8, 8}));
  const TPage& page = *parsed->pages[0];
  ASSERT_EQ(page.Chars.size(), 2u);
  EXPECT_EQ(page.Chars[1]->Value(), u"Card payment -42.10");
  EXPECT_EQ(page.Chars[1]->Top, 24);
  EXPECT_EQ(page.Chars[1]->Left, 0);
  EXPECT_EQ(page.Chars[1]->Height, 10);
  EXPECT_EQ(page.Chars[1]->Width, 190);
  EXPECT_TRUE(parsed->pages[1]->Chars.empty());
}

// A file the engine cannot read whole for want of room is reported, not read short.
TEST(RodevuSource, APageTheFacadeHasNoRoomForIsReported) {
  Script script;
  script.pages.resize(3);
  script.tooLargeAt = 2;
  TPDFExtractorRodevu source(ScriptedFactory(script));
  EXPECT_THROW(ParseWith(source), pdfium::EPdfError);
  EXPECT_TRUE(script.freed);
}

// ---- The facade the source makes ----

TEST(RodevuSource, FacadeSetUpForStatements) {
  const auto facade = TPDFExtractorRodevu::QPFactory();
  const pdfengine::TZEVExtractionOptions& o = facade->DATextExtractOptions();
  EXPECT_EQ(o.WordGap, 0.2);
  EXPECT_TRUE(o.IgnoreDuplicates);
  EXPECT_TRUE(o.SplitOnDoubleSpace);
  EXPECT_TRUE(o.IgnoreRotated);
  EXPECT_TRUE(o.IgnoreColor);
  for (const bool off : {o.IgnoreFont, o.IgnoreBlocks, o.OutputCMYK, o.SortBlocks, o.IgnoreDescenders,
                         o.IgnoreOverlaps, o.TrimCharsOutsideArea, o.SpecialMatch, o.TrimWhitespace, o.OutputNonAscii,
                         o.RemoveUnderscoreLines, o.HasArea})
    EXPECT_FALSE(off);
  EXPECT_EQ(o.HorzScaleFactor, 5.0);
  EXPECT_EQ(o.VertScaleFactor, 8.0);
  EXPECT_EQ(facade->MeasurementUnits(), 0);
  EXPECT_EQ(TPDFExtractorRodevu::alphaonly(u"(555) 123-4567 x"), u"5551234567x");
}

// ---- Real files through the real facade ----

TEST(RodevuSource, RealStatementsGiveTheirPages) {
  TPDFExtractorRodevu source;
  const auto parsed = ParseWith(source);
  ASSERT_EQ(parsed->pages.size(), 2u);
  EXPECT_EQ(parsed->pages[0]->Width, 2550);
  EXPECT_EQ(parsed->pages[0]->Height, 3300);
  EXPECT_EQ(parsed->pages[1]->Number, 2);
  EXPECT_EQ(parsed->pages[0]->Filename, rtl::FromUtf8(FixturePath("us_checking")));

}

// A file that needs more values kept than the engine keeps is reported with a message
// rather than read short: at its open, at the second page (whose font comes after the
// budget is spent), or at the last page, where no later call would see what the facade
// answered: a last page that cannot be found (its node, read once the budget is spent,
// has more kids than the walk copies) and a last page found but not read (its font
// comes after the budget is spent). With room, every page is read.
TEST(RodevuSource, AFileNeedingMoreThanTheEngineKeepsIsReported) {
  using namespace pdfengine::testing_support;
  const WideNodesShape threePages{.Nodes = 3, .Font = WideNodesShape::FontObjectPerPage};
  const struct {
    const char* name;
    WideNodesShape shape;
    std::optional<int64_t> room;  // kept values after the open; none: not even the open fits
  } cases[] = {
      {"no room for the open", threePages, std::nullopt},
      {"no room for the second page's font", threePages, 1050},
      {"the last page's node has too many kids to copy", {.Nodes = 3, .MoreKidsOfLast = 5000}, 1050},
      {"no room for the last page's font", {.Nodes = 2, .Font = WideNodesShape::FontObjectPerPage}, 1050},
  };
  const std::string file = TempFile("wide_nodes_source.pdf").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = WideNodes(c.shape);
    WriteFile(file, pdf);
    const KeptValuesLimit limit(c.room ? KeptAtOpen(pdf) + *c.room : 1);
    TPDFExtractorRodevu source;
    try {
      ParseWith(source, file);
      ADD_FAILURE() << "no error";
    } catch (const pdfium::EPdfError& e) {
      EXPECT_STREQ(e.what(), "The file holds more than the built-in PDF engine can read");
    }
  }
  WriteFile(file, WideNodes(threePages));
  TPDFExtractorRodevu source;
  const auto parsed = ParseWith(source, file);
  ASSERT_EQ(parsed->pages.size(), 3u);
  EXPECT_EQ(parsed->pages[1]->Chars.at(0)->Value(), u"PG 2");
  std::filesystem::remove(file);
}

// A protected statement: the question comes once when the file needs a password, and
// the pages are there when the answer fits (user or owner password); otherwise the
// password is named as the reason. A file with an empty user password, or one whose
// pages are stored unencrypted (only attachments are), opens without the question.
TEST(RodevuSource, ProtectedStatementsAskOnceForThePassword) {
  struct Case {
    const char* fixture;
    std::vector<std::optional<std::u16string>> answers;
    size_t questions, pages;
  };
  const Case cases[] = {
      {"us_checking_aes256", {u"harbor-aes"}, 1, 2},
      {"us_checking_rc4", {u"owner-rc4-1200"}, 1, 2},
      {"us_checking_rc4", {u"not-it", u"harbor-rc4"}, 1, 0},
      {"us_checking_aes256", {std::nullopt}, 1, 0},
      {"credit_card_owner_only", {}, 0, 2},
      {"us_checking_identity", {u"not-it"}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    PromptScript prompt(c.answers);
    TPDFExtractorRodevu source;
    std::string error;
    const auto parsed = ParseOrError(source, FixturePath(c.fixture), error);
    EXPECT_EQ(error, c.pages ? "" : "Password required or incorrect password");
    ASSERT_EQ(prompt.questions.size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(prompt.questions[0], u"|PDF Password:");
    }
    ASSERT_EQ(parsed->pages.size(), c.pages);
    if (c.pages) {
      EXPECT_EQ(parsed->pages[0]->Width, 2550);
    }
  }
}

}  // namespace
