// Every statement fixture through the parser with the PDFium text source, against the
// list of transactions a careful reader takes off the printed statement, and the
// pdf_statement tool as later checks call it.
//
// The lists hold the printed description; the parser keeps it as the memo after the
// memo clean-up (lead phrases and a date at either end dropped, "#" made a blank), and
// the payee is what the window makes of that memo.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../Oracles.h"
#include "../tools/StatementDump.h"
#include "StatementPages.h"
#include "ToolRun.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PasswordPrompt.h"
#include "pdfstatement/pdfium/PdfiumLibrary.h"
#include "rtl/Strings.h"
#include "transactions/ParserCommons.h"

namespace {

std::string FixturePath(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfstatement/fixtures/" + name + ".pdf";
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// An expected line (DATE, AMOUNT, DESCRIPTION, CHECKNUM) as the tool prints the
// transaction: the description becomes the memo as the parser cleans it, a check listed
// without one is named after its number.
std::string ExpectedLine(const std::string& line) {
  std::vector<std::string> f = Split(line);
  f.resize(4);
  const std::u16string description = rtl::FromUtf8(f[2]);
  const std::u16string check = rtl::FromUtf8(f[3]);
  TParsedTransaction T;
  T.SetRawMemo(description.empty() && !check.empty() ? u"Check #" + check
                                                     : CleanupMemoForPayee(description));
  T.SetCheckNum(check);
  statement_dump::FillPayeeAndMemo(T);
  return f[0] + "\t" + f[1] + "\t" + elements_dump::Field(T.Payee()) + "\t" +
         elements_dump::Field(T.Memo()) + "\t" + f[3];
}

struct FixtureCase {
  const char* name;
  const char* password;  // the prompt's answer; nullptr: cancel it
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class StatementFixturesTest : public statement_pages::StatementTest,
                              public testing::WithParamInterface<FixtureCase> {
 protected:
  void SetUp() override {
    if (!pdfium::Library::Shared().Available()) {
      FAIL() << "PDFium did not load (scripts/bootstrap fetches it): "
             << pdfium::Library::Shared().Failure();
    }
    StatementTest::SetUp();
    rtl::TStringList engines;
    TPDFStatementParser::FillPDFLibraries(engines);
  }
  void TearDown() override {
    SetPasswordPrompt(nullptr);
    ResetPDFLibraryIndexes();
    StatementTest::TearDown();
  }

  // The transactions of a fixture (by name) or of a file (by path).
  std::vector<std::string> Recognise(const std::string& name, const char* password) {
    SetPasswordPrompt([password](const std::u16string&, const std::u16string&) {
      return password ? std::optional<std::u16string>(rtl::FromUtf8(password)) : std::nullopt;
    });
    TParsedTransactionList transactions;
    TPDFStatementParser parser(static_cast<std::uint8_t>(PDFiumLibraryIndex()));
    parser.Parse(rtl::FromUtf8(name.find('/') == std::string::npos ? FixturePath(name) : name),
                 transactions, nullptr, nullptr);
    std::vector<std::string> lines;
    for (const auto& T : transactions) {
      statement_dump::FillPayeeAndMemo(*T);
      lines.push_back(statement_dump::Line(*T));
    }
    return lines;
  }

  static std::vector<std::string> Expected(const std::string& name) {
    // The memo clean-up reads dates with dots as the statements that print them leave the
    // date rule, whatever the statement read before taught it.
    TDateHelper::ConsiderDotAsSeparator(true);
    std::vector<std::string> lines;
    const std::string path = std::string(STAVRENE_TEST_DATA) + "/pdfstatement/fixtures/" +
                             name + ".expected.tsv";
    for (const std::string& line : ReadLines(path)) lines.push_back(ExpectedLine(line));
    return lines;
  }
};

TEST_P(StatementFixturesTest, RecognisedListIsTheExpectedList) {
  const FixtureCase& c = GetParam();
  const std::vector<std::string> expected = Expected(c.name);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Recognise(c.name, c.password), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, StatementFixturesTest,
    testing::Values(FixtureCase{"us_checking", nullptr}, FixtureCase{"us_checking_no_repeat", nullptr},
                    FixtureCase{"sectioned_checking", nullptr}, FixtureCase{"credit_card", nullptr},
                    FixtureCase{"signed_amount", nullptr}, FixtureCase{"de_kontoauszug", nullptr},
                    FixtureCase{"fr_releve", nullptr}, FixtureCase{"es_extracto", nullptr},
                    FixtureCase{"web_printed", nullptr}, FixtureCase{"single_run_rows", nullptr},
                    FixtureCase{"fake_bold", nullptr}, FixtureCase{"typeset_checking", nullptr},
                    FixtureCase{"word_objects", nullptr}, FixtureCase{"shaded_digits", nullptr},
                    FixtureCase{"us_checking_rc4", "harbor-rc4"},
                    FixtureCase{"us_checking_aes256", "harbor-aes"},
                    FixtureCase{"credit_card_owner_only", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Statements read one after another in one program run: what one statement taught the
// date rule (dots in dates or in amounts) does not change how the next one is read.
TEST_F(StatementFixturesTest, StatementsReadInTurnGiveTheirOwnLists) {
  const char* const order[] = {"us_checking", "de_kontoauszug", "signed_amount", "fr_releve",
                               "es_extracto", "credit_card"};
  std::vector<std::vector<std::string>> expected;
  for (const char* name : order) expected.push_back(Expected(name));
  for (size_t k = 0; k < std::size(order); ++k) {
    SCOPED_TRACE(order[k]);
    EXPECT_EQ(Recognise(order[k], nullptr), expected[k]);
  }
}

// An OCR text layer over scanned pages (text placed glyph by glyph, boxes overlapping),
// from the shared corpus when it is there: every row's date and amount as the list beside
// it gives them, and no total line. The list also holds the balance brought forward, which
// the statement prints without a date and which is no transaction.
TEST_F(StatementFixturesTest, OcrStatementGivesTheDatesAndAmountsOfItsRows) {
  const std::string folder = (test_oracles::Corpus() / "pdf-statements/").string();
  const std::string pdf = folder + "monopoly_example_statement.pdf";
  const std::vector<std::string> listed = ReadLines(folder + "monopoly_example_statement.expected.csv");
  if (listed.size() < 2 || !std::ifstream(pdf)) MISSING_ORACLE("no corpus at " << folder);
  std::vector<std::string> expected;
  for (size_t k = 1; k < listed.size(); ++k) {  // after the column names
    const std::string& line = listed[k];
    if (line.find("LAST MONTH'S BALANCE") != std::string::npos) continue;
    // date,description,amount: DD/MM, and the amount with up to two decimals.
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", std::stod(line.substr(line.rfind(',') + 1)));
    expected.push_back(line.substr(3, 2) + "-" + line.substr(0, 2) + " " + amount);
  }
  std::vector<std::string> recognised;
  for (const std::string& line : Recognise(pdf, nullptr)) {
    const std::vector<std::string> f = Split(line);
    recognised.push_back(f[0].substr(5) + " " + f[1]);
  }
  EXPECT_EQ(recognised, expected);
}

// The tool, as later checks call it.
tool_run::ToolRun RunStatementTool(const std::string& arguments) {
  return tool_run::Run("pdf_statement", arguments);
}

TEST(PdfStatementTool, PrintsTransactionsAndFailsAsAgreed) {
  if (!tool_run::Built("pdf_statement")) MISSING_ORACLE("pdf_statement is not built");
  const std::string file = FixturePath("sectioned_checking");
  tool_run::ToolRun run = RunStatementTool("'" + file + "' --engine pdfium");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty());
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "2024-03-01\t2210.88\tPayroll Brightwater Clinic PPD ID:\t"
                           "Payroll Deposit Brightwater Clinic PPD ID: 4400127\t");
  EXPECT_EQ(lines.back(), "2024-03-26\t-210.00\tCheck\tCheck #2110\t2110");

  tool_run::ToolRun encrypted = RunStatementTool("--password harbor-aes '" + FixturePath("us_checking_aes256") + "'");
  EXPECT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_EQ(encrypted.out, RunStatementTool("'" + FixturePath("us_checking") + "'").out);

  // A page without text: no transactions, and no failure either.
  const std::string blank = testing::TempDir() + "stavrene_blank.pdf";
  std::ofstream(blank, std::ios::binary)
      << "%PDF-1.4\n1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
         "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
         "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>> endobj\n"
         "trailer <</Root 1 0 R>>\n%%EOF\n";
  tool_run::ToolRun none = RunStatementTool("'" + blank + "'");
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(none.out.empty());
  EXPECT_TRUE(none.err.empty());
  std::remove(blank.c_str());

  // The built-in engine reads the statement without a failure.
  tool_run::ToolRun radev = RunStatementTool("'" + file + "' --engine radev");
  EXPECT_EQ(radev.status, 0) << radev.err;
  EXPECT_TRUE(radev.err.empty()) << radev.err;

  // Not a PDF at all.
  const std::string notPdf = std::string(STAVRENE_TEST_DATA) + "/pdfstatement/fixtures/README.md";
  struct Failure {
    std::string arguments;
    const char* message;
  };
  const Failure failures[] = {
      // No password given: the prompt is cancelled, through either engine.
      {"'" + FixturePath("us_checking_aes256") + "'", "Password required or incorrect password"},
      {"'" + FixturePath("us_checking_aes256") + "' --engine radev", "Password required or incorrect password"},
      {"--password nope '" + FixturePath("us_checking_aes256") + "'",
       "Password required or incorrect password"},
      {"'" + testing::TempDir() + "stavrene_nowhere.pdf'", "cannot open file"},
      {"'" + notPdf + "'", "File not in PDF format or corrupted"},
      {"'" + file + "' --engine other", "usage"},
      {"", "usage"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.arguments);
    tool_run::ToolRun failed = RunStatementTool(f.arguments);
    EXPECT_EQ(failed.status, 2);
    EXPECT_TRUE(failed.out.empty());
    EXPECT_NE(failed.err.find(f.message), std::string::npos) << failed.err;
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
  }
}

}  // namespace
