// The PDFium text source on the statement fixtures: whole pages of pieces and words
// against the reviewed dumps in expected/, the password prompt, and every way a file can
// fail to open.
//
// The expected dumps are in pdf_elements' format. After a deliberate change of the text
// source, run the tests with STAVRENE_UPDATE_EXPECTED=1 to rewrite them, and review the
// difference against the printed pages before committing it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../Oracles.h"
#include "../tools/ElementsDump.h"
#include "ToolRun.h"
#include "pdfstatement/PDFExtractorPDFium.h"
#include "pdfstatement/PasswordPrompt.h"
#include "pdfstatement/pdfium/FPdf.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"

namespace {

using elements_dump::Level;
using pdfium::EPdfError;
using pdfium::EPdfUnavailable;

std::string Fixture(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfstatement/fixtures/" + name + ".pdf";
}

std::string ExpectedPath(const std::string& name, Level level) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfstatement/expected/" + name +
         (level == Level::Pieces ? ".pieces.tsv" : ".words.tsv");
}

using tool_run::ReadFile;

// The prompt as a test scripts it: the answers to give, in order, and the questions
// asked.
struct ScriptedPrompt {
  std::vector<std::optional<std::u16string>> answers;
  std::vector<std::pair<std::u16string, std::u16string>> asked;
};

class PdfiumSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!pdfium::Library::Shared().Available()) {
      FAIL() << "PDFium did not load (scripts/bootstrap fetches it): "
             << pdfium::Library::Shared().Failure();
    }
    rtl::ResetFormatSettings();
    rtl::TDateTime now = 0;
    rtl::TryEncodeDate(2024, 6, 15, now);
    rtl::SetFixedClock({now + 0.5, 0, 0});
    TDateHelper::ResetState();
    // As the statement walk leaves it for the next file.
    TDateHelper::ConsiderDotAsSeparator(true);
    previous_ =
        SetPasswordPrompt([this](const std::u16string& caption, const std::u16string& prompt) {
          prompt_.asked.emplace_back(caption, prompt);
          if (prompt_.answers.empty()) return std::optional<std::u16string>();
          std::optional<std::u16string> answer = prompt_.answers.front();
          prompt_.answers.erase(prompt_.answers.begin());
          return answer;
        }, u"Stavrene");
  }
  void TearDown() override {
    SetPasswordPrompt(previous_);
    rtl::UseSystemClock();
    TDateHelper::ResetState();
  }

  void Read(const std::string& file, pdfium::Library* library = nullptr) {
    std::unique_ptr<TPDFExtractorPDFium> source =
        library ? std::make_unique<TPDFExtractorPDFium>(*library)
                : std::make_unique<TPDFExtractorPDFium>();
    source->Process(rtl::FromUtf8(file), pages_, arena_, nullptr);
  }

  // The piece of a page whose value is `value`; null when there is none.
  const TTextElement* Piece(int page, const std::u16string& value) const {
    for (const TTextElement* e : pages_.at(static_cast<size_t>(page - 1))->Chars)
      if (e->Value() == value) return e;
    return nullptr;
  }

  ScriptedPrompt prompt_;
  TPasswordPrompt previous_;
  TTextArena arena_;
  TPageList pages_;
};

// The first line where two dumps differ, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ha = static_cast<bool>(std::getline(a, la));
    const bool hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "no difference";
    if (!ha || !hb || la != lb) {
      return "line " + std::to_string(line) + "\n  expected: " + (ha ? la : "(end)") +
             "\n  actual:   " + (hb ? lb : "(end)");
    }
  }
}

struct DumpCase {
  const char* fixture;
  const char* expected;  // the dump it must give (an encrypted copy gives its original's)
  const char* password;  // the prompt's answer; nullptr: no prompt expected
};

void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.fixture; }

class PdfiumPagesTest : public PdfiumSourceTest, public testing::WithParamInterface<DumpCase> {};

TEST_P(PdfiumPagesTest, PiecesAndWordsMatchThePrintedPages) {
  const DumpCase& c = GetParam();
  if (c.password) prompt_.answers.push_back(rtl::FromUtf8(c.password));
  Read(Fixture(c.fixture));
  EXPECT_EQ(prompt_.asked.size(), c.password ? 1u : 0u);
  ASSERT_FALSE(pages_.empty());
  EXPECT_EQ(pages_[0]->Filename, rtl::FromUtf8(Fixture(c.fixture)));
  for (size_t i = 1; i < pages_.size(); ++i) EXPECT_TRUE(pages_[i]->Filename.empty());
  for (Level level : {Level::Pieces, Level::Words}) {
    SCOPED_TRACE(level == Level::Pieces ? "pieces" : "words");
    const std::string actual = elements_dump::Dump(pages_, level);
    const std::string path = ExpectedPath(c.expected, level);
    if (std::getenv("STAVRENE_UPDATE_EXPECTED") && std::string(c.fixture) == c.expected) {
      std::ofstream(path, std::ios::binary) << actual;
    }
    const std::string expected = ReadFile(path);
    ASSERT_FALSE(expected.empty()) << path;
    EXPECT_TRUE(expected == actual) << FirstDifference(expected, actual);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PdfiumPagesTest,
    testing::Values(DumpCase{"us_checking", "us_checking", nullptr},
                    DumpCase{"us_checking_no_repeat", "us_checking_no_repeat", nullptr},
                    DumpCase{"sectioned_checking", "sectioned_checking", nullptr},
                    DumpCase{"credit_card", "credit_card", nullptr},
                    DumpCase{"signed_amount", "signed_amount", nullptr},
                    DumpCase{"de_kontoauszug", "de_kontoauszug", nullptr},
                    DumpCase{"fr_releve", "fr_releve", nullptr},
                    DumpCase{"es_extracto", "es_extracto", nullptr},
                    DumpCase{"web_printed", "web_printed", nullptr},
                    DumpCase{"single_run_rows", "single_run_rows", nullptr},
                    DumpCase{"fake_bold", "fake_bold", nullptr},
                    DumpCase{"typeset_checking", "typeset_checking", nullptr},
                    DumpCase{"word_objects", "word_objects", nullptr},
                    DumpCase{"us_checking_rc4", "us_checking", "harbor-rc4"},
                    DumpCase{"us_checking_aes256", "us_checking", "harbor-aes"},
                    DumpCase{"credit_card_owner_only", "credit_card", nullptr}),
    [](const auto& info) { return std::string(info.param.fixture); });

TEST_F(PdfiumSourceTest, PromptShowsTheCaptionInstalledWithIt) {
  prompt_.answers.push_back(u"owner-aes-1200");  // the owner password opens it too
  Read(Fixture("us_checking_aes256"));
  ASSERT_EQ(prompt_.asked.size(), 1u);
  EXPECT_EQ(prompt_.asked[0].first, u"Stavrene");
  EXPECT_EQ(prompt_.asked[0].second, u"PDF Password:");
  EXPECT_EQ(pages_.size(), 2u);
}

struct FailureCase {
  const char* label;
  std::string file;
  std::vector<std::optional<std::u16string>> answers;
  size_t prompts;       // how often the user is asked
  unsigned long code;   // PDFium's code in the error
  const char* message;  // the error's text; nullptr: no error at all
};

TEST_F(PdfiumSourceTest, FailuresGiveTheirOwnOutcome) {
  const std::string damaged = testing::TempDir() + "stavrene_damaged.pdf";
  {
    const std::string statement = ReadFile(Fixture("us_checking"));
    std::ofstream(damaged, std::ios::binary) << statement.substr(0, statement.size() / 2);
  }
  // No answer is taken as a wrong one: the file stays closed for want of its password.
  const char* refused = "Password required or incorrect password";
  const std::vector<FailureCase> cases = {
      {"wrong password", Fixture("us_checking_rc4"), {u"harbor-aes"}, 1, 4, refused},
      {"cancelled prompt", Fixture("us_checking_rc4"), {std::nullopt}, 1, 4, refused},
      {"empty answer", Fixture("us_checking_aes256"), {u""}, 1, 4, refused},
      {"damaged file", damaged, {u"harbor-rc4"}, 0, 3, "File not in PDF format or corrupted"},
      {"missing file", testing::TempDir() + "stavrene_nowhere.pdf", {u"x"}, 0, 0, nullptr},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    prompt_ = ScriptedPrompt{c.answers, {}};
    pages_.clear();
    try {
      Read(c.file);
      EXPECT_EQ(c.message, nullptr) << "no error";
    } catch (const EPdfUnavailable& e) {
      ADD_FAILURE() << e.what();
    } catch (const EPdfError& e) {
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.ErrorCode(), c.code);
    }
    EXPECT_EQ(prompt_.asked.size(), c.prompts);
    EXPECT_TRUE(pages_.empty());
  }
  std::remove(damaged.c_str());
}

TEST_F(PdfiumSourceTest, WithoutAPromptTheQuestionIsCancelled) {
  SetPasswordPrompt(nullptr);
  try {
    Read(Fixture("us_checking_aes256"));
    ADD_FAILURE() << "opened";
  } catch (const EPdfError& e) {
    EXPECT_STREQ(e.what(), "Password required or incorrect password");
  }
  EXPECT_TRUE(pages_.empty());
}

TEST_F(PdfiumSourceTest, MissingLibraryAsksNothing) {
  pdfium::Library nowhere({"/nonexistent/stavrene/libpdfium.so"});
  prompt_.answers.push_back(u"harbor-rc4");
  EXPECT_THROW(Read(Fixture("us_checking_rc4"), &nowhere), EPdfUnavailable);
  EXPECT_TRUE(prompt_.asked.empty());
  EXPECT_TRUE(pages_.empty());
}

// Rows with descenders: one point above their bottom lies below the first glyph, where
// PDFium finds no character at that point; a row's characters are taken from the row's
// own run instead, so these rows are split into their cells like the others.
TEST_F(PdfiumSourceTest, RowsWithDescendersAreSplitToo) {
  Read(Fixture("single_run_rows"));
  pdfium::TFPdf pdf;
  pdf.SetFileName(Fixture("single_run_rows"));
  pdf.SetActive(true);
  pdf.SetPageNumber(1);
  struct Row {
    const char16_t* date;
    const char16_t* description;
    const char16_t* amount;
  };
  const Row rows[] = {
      {u"03/04", u"Payroll Deposit - Copperleaf Dental Group", u"1,520.00"},
      {u"03/07", u"Debit Card Purchase - Village Grocery", u"47.36"},
      {u"03/21", u"Transfer to Savings Acct ending 7731", u"1,250.00"},
  };
  int missed_above_bottom = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(rtl::ToUtf8(row.description));
    const TTextElement* description = Piece(1, row.description);
    ASSERT_NE(description, nullptr);
    const TTextElement* amount = Piece(1, row.amount);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Top, description->Top);
    EXPECT_GT(amount->Left, description->Right());
    bool dated = false;
    for (const TTextElement* e : pages_[0]->Chars)
      dated |= e->Value() == row.date && e->Top == description->Top && e->isDate();
    EXPECT_TRUE(dated);
    // PDFium's rectangle of the whole row: one point above its bottom there is nothing.
    const std::u16string start = std::u16string(row.date) + u" " + row.description;
    for (int i = 0; i < pdf.RectangleCount(0, 2147483647); ++i) {
      const pdfium::TPdfRectangle r = pdf.GetRectangle(i);
      if (!rtl::StartsStr(start, pdf.TextInRectangle(r.Left, r.Top, r.Right, r.Bottom))) continue;
      missed_above_bottom += pdf.CharacterIndexAtPos(r.Left + 1, r.Bottom + 1, 0, 0) < 0;
    }
  }
  EXPECT_EQ(missed_above_bottom, 3);
}

TEST_F(PdfiumSourceTest, SplitPiecesEndAtTheirLine) {
  Read(Fixture("es_extracto"));
  // The last row's balance ends the page's table; the notice lines below it stay out of
  // it and stay pieces of their own.
  const TTextElement* balance = Piece(1, u"3.906,54 \u20ac");
  ASSERT_NE(balance, nullptr);
  EXPECT_EQ(balance->ElementType, tenumber);
  EXPECT_LT(balance->Width, 200);
  EXPECT_NE(Piece(1,
                  u"Conserve este documento: sirve como justificante de las operaciones "
                  u"realizadas."),
            nullptr);
  for (const auto& page : pages_)
    for (const TTextElement* e : page->Chars)
      EXPECT_EQ(e->Value().find_first_of(u"\r\n"), std::u16string::npos) << rtl::ToUtf8(e->Value());
}

TEST_F(PdfiumSourceTest, CellsDrawnOutOfOrderStayApart) {
  // The balance is drawn before the amount left of it; the walk along PDFium's
  // characters jumps back to the left there.
  Read(Fixture("signed_amount"));
  struct Row {
    const char16_t* amount;
    const char16_t* balance;
  };
  for (const Row& row : {Row{u"150.00 -", u"$4,662.60"}, Row{u"$23.15 DR", u"$589.20"},
                         Row{u"$1,741.05 CR", u"$2,330.25"}}) {
    SCOPED_TRACE(rtl::ToUtf8(row.amount));
    const TTextElement* amount = Piece(1, row.amount);
    const TTextElement* balance = Piece(1, row.balance);
    ASSERT_NE(amount, nullptr);
    ASSERT_NE(balance, nullptr);
    EXPECT_TRUE(amount->isAmount());
    EXPECT_LT(amount->Right(), balance->Left);
    EXPECT_GT(amount->Width, 50);
  }
}

TEST_F(PdfiumSourceTest, NarrowFirstGlyphsAreFound) {
  Read(Fixture("credit_card"));
  const TTextElement* label = Piece(1, u"Interest Charged");
  const TTextElement* amount = Piece(1, u"+$12.34");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(amount, nullptr);
  EXPECT_LT(label->Right(), amount->Left);
}

// The statement road lets every page's pieces go once its words are built; the words are
// the same as when the pieces are kept, also where the date rule stays on to the end (dates
// written with dots) and words are built only then.
TEST_F(PdfiumSourceTest, WordsAreTheSameWhenPiecesAreLetGo) {
  for (const char* name : {"us_checking", "de_kontoauszug", "fr_releve", "typeset_checking"}) {
    SCOPED_TRACE(name);
    pages_.clear();
    TDateHelper::ConsiderDotAsSeparator(true);
    Read(Fixture(name));
    const std::string kept = elements_dump::Dump(pages_, Level::Words);
    TPageList released;
    TTextArena arena;
    TDateHelper::ConsiderDotAsSeparator(true);
    TPDFExtractorPDFium source;
    source.SetKeepPieces(false);
    source.Process(rtl::FromUtf8(Fixture(name)), released, arena, nullptr);
    EXPECT_TRUE(elements_dump::Dump(released, Level::Words) == kept);
    for (const auto& page : released) {
      EXPECT_TRUE(page->Chars.empty());
      EXPECT_TRUE(page->Lines.empty());
    }
  }
}

// The characters of a text, blanks aside, in order of their codes: what a page's pieces
// hold between them must be what PDFium reports, each character once.
std::u16string Letters(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'\u2013' || c == u'\u2014') c = u'-';  // the words read dashes as hyphens
  std::erase_if(text, [](char16_t c) { return c == u' ' || c == u'\u00A0' || c < u' '; });
  std::sort(text.begin(), text.end());
  return text;
}

// Text set word by word with kerning (groff), a row per text run (ghostscript), cells in
// their own runs, fake bold: every character PDFium reports stands in exactly one piece.
TEST_F(PdfiumSourceTest, EveryCharacterStandsInOnePiece) {
  for (const char* name : {"typeset_checking", "us_checking", "signed_amount", "single_run_rows",
                           "fake_bold", "fr_releve", "web_printed"}) {
    SCOPED_TRACE(name);
    pages_.clear();
    Read(Fixture(name));
    pdfium::TFPdf pdf;
    pdf.SetFileName(Fixture(name));
    pdf.SetActive(true);
    ASSERT_EQ(pdf.PageCount(), static_cast<int>(pages_.size()));
    std::vector<pdfium::TPdfCharacter> characters;
    for (const auto& page : pages_) {
      pdf.SetPageNumber(page->Number);
      pdf.GetCharacters(characters);
      std::u16string reported, pieces;
      for (const pdfium::TPdfCharacter& c : characters) reported += c.Unicode;
      for (const TTextElement* e : page->Chars) pieces += e->Value();
      EXPECT_TRUE(Letters(reported) == Letters(pieces)) << "page " << page->Number;
    }
  }
}

// The dump tool, as later checks call it.
tool_run::ToolRun RunTool(const std::string& arguments) {
  return tool_run::Run("pdf_elements", arguments);
}

TEST(PdfElementsTool, DumpsAndFailsAsAgreed) {
  if (!tool_run::Built("pdf_elements")) MISSING_ORACLE("pdf_elements is not built");
  const std::string file = Fixture("us_checking");
  tool_run::ToolRun pieces = RunTool("'" + file + "' --level pieces --engine pdfium");
  EXPECT_EQ(pieces.status, 0) << pieces.err;
  EXPECT_TRUE(pieces.out == ReadFile(ExpectedPath("us_checking", Level::Pieces)))
      << FirstDifference(ReadFile(ExpectedPath("us_checking", Level::Pieces)), pieces.out);
  tool_run::ToolRun words = RunTool("'" + file + "'");
  EXPECT_EQ(words.status, 0);
  EXPECT_TRUE(words.out == ReadFile(ExpectedPath("us_checking", Level::Words)));
  tool_run::ToolRun encrypted = RunTool("--password harbor-aes '" + Fixture("us_checking_aes256") + "'");
  EXPECT_EQ(encrypted.status, 0);
  EXPECT_TRUE(encrypted.out == words.out);

  // The built-in engine gives the pages with their sizes (Letter: 612 x 792 points).
  tool_run::ToolRun radev = RunTool("'" + file + "' --engine radev --level pieces");
  EXPECT_EQ(radev.status, 0) << radev.err;
  std::string radevPages;
  for (size_t at = 0; at < radev.out.size();) {
    const size_t end = radev.out.find('\n', at);
    const std::string line = radev.out.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    if (line.rfind("page\t", 0) == 0) radevPages += line;
    at = end == std::string::npos ? radev.out.size() : end + 1;
  }
  EXPECT_EQ(radevPages, "page\t1\t2550\t3300\npage\t2\t2550\t3300\n");

  struct Failure {
    std::string arguments;
    const char* message;
  };
  const Failure failures[] = {
      // No password given: the prompt is cancelled.
      {"'" + Fixture("us_checking_aes256") + "'", "Password required or incorrect password"},
      {"'" + Fixture("us_checking_aes256") + "' --engine radev", "Password required or incorrect password"},
      {"--password nope '" + Fixture("us_checking_aes256") + "'",
       "Password required or incorrect password"},
      {"'" + testing::TempDir() + "stavrene_nowhere.pdf'", "cannot open file"},
      {"'" + file + "' --level lines", "usage"},
      {"", "usage"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.arguments);
    tool_run::ToolRun run = RunTool(f.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find(f.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
