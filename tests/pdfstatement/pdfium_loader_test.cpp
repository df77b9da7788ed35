// The PDFium layer against the real library and the fixture statements: page counts and
// sizes as pdfinfo reads them, the printed words in PDFium's characters and rectangles,
// passwords, damaged and missing files, and a library that cannot be loaded.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../Oracles.h"
#include "pdfstatement/pdfium/FPdf.h"

namespace {

using pdfium::EPdfError;
using pdfium::EPdfUnavailable;
using pdfium::TFPdf;
using pdfium::TPdfRectangle;

// The name carries its own extension, so callers add ".pdf" or ".expected.tsv" themselves.
std::string FixturePath(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfstatement/fixtures/" + name;
}

// Turns PDFium's UTF-16 text into UTF-8 so the expected words can be searched as plain byte
// strings. A high surrogate followed by a low one becomes one code point. A lone surrogate is
// written as a three-byte sequence of its own value.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Merges the pair and steps past the low half. For example, D83D DE00 gives 0x10000 + (0x3D
      // << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    // Uses the shortest UTF-8 form: one byte below 0x80, two below 0x800, three below 0x10000,
    // four above. For example, U+00E9 becomes 0xC3 0xA9.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Every word of every description in NAME.expected.tsv.
std::vector<std::string> ExpectedWords(const std::string& name) {
  // Each row is date, amount and description, split by tabs. Only the description is broken into
  // words, and later fields are ignored. A missing file yields no words, which the caller rejects.
  std::ifstream in(FixturePath(name + ".expected.tsv"));
  std::vector<std::string> words;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string date, amount, description;
    std::getline(fields, date, '\t');
    std::getline(fields, amount, '\t');
    std::getline(fields, description, '\t');
    std::istringstream split(description);
    for (std::string word; split >> word;) words.push_back(word);
  }
  return words;
}

struct PageSize {
  double width;
  double height;
};

// Page sizes as pdfinfo reports them; empty when pdfinfo cannot be run.
std::vector<PageSize> PdfinfoSizes(const std::string& path, const std::string& password) {
  // Asks for every page from 1 up to a far last page, so pdfinfo prints one size line per page.
  // The user password is passed only when one is given.
  std::string command = "pdfinfo -f 1 -l 100000";
  if (!password.empty()) command += " -upw '" + password + "'";
  command += " '" + path + "' 2>/dev/null";
  // pclose runs when the pointer leaves scope, on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<PageSize> sizes;
  // A shell that cannot start gives an empty list. A failing pdfinfo prints no size lines because
  // its errors are discarded, so both read as "not available" to the caller.
  if (!pipe) return sizes;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    int page = 0;
    PageSize size{};
    // Only lines shaped "Page N size: W x H" count. The page number itself is not checked, so
    // sizes are kept in the order printed.
    if (sscanf(buffer, "Page %d size: %lf x %lf", &page, &size.width, &size.height) == 3) {
      sizes.push_back(size);
    }
  }
  return sizes;
}

// Joins the current page's characters in index order, PDFium's generated line breaks included.
std::string PageCharacters(TFPdf& pdf) {
  std::u16string text;
  int count = pdf.CharacterCount();
  for (int i = 0; i < count; ++i) text += pdf.GetCharacter(i);
  return Utf8(text);
}

// Reads the same page back rectangle by rectangle, one line each. This gives the word check a
// second reading built from PDFium's regions rather than its character stream.
std::string PageRectangleTexts(TFPdf& pdf) {
  std::string text;
  int count = pdf.RectangleCount(0, 2147483647);
  for (int i = 0; i < count; ++i) {
    TPdfRectangle r = pdf.GetRectangle(i);
    text += Utf8(pdf.TextInRectangle(r.Left, r.Top, r.Right, r.Bottom)) + "\n";
  }
  return text;
}

// File and password must be set before activation, because activation is where the file is opened
// and where an open error is thrown.
void Open(TFPdf& pdf, const std::string& name, const std::string& password = "") {
  pdf.SetFileName(FixturePath(name + ".pdf"));
  pdf.SetPassword(password);
  pdf.SetActive(true);
}

struct FixtureCase {
  const char* name;
  const char* password;
};

// Lets gtest show a case by its fixture name rather than the struct's raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class PdfiumFixtureTest : public testing::TestWithParam<FixtureCase> {
 protected:
  // Without PDFium every instance fails at once with the loader's reason, instead of failing later
  // at the open.
  void SetUp() override {
    if (!pdfium::Library::Shared().Available()) {
      FAIL() << "PDFium did not load (scripts/bootstrap fetches it): "
             << pdfium::Library::Shared().Failure();
    }
  }
};

TEST_P(PdfiumFixtureTest, PagesMatchPdfinfoAndHoldThePrintedWords) {
  const std::string name = GetParam().name;
  const std::string password = GetParam().password;
  TFPdf pdf;
  Open(pdf, name, password);
  ASSERT_TRUE(pdf.Active());

  // pdfinfo is the outside reference for page count and sizes. When it gives nothing, the test
  // goes to MISSING_ORACLE instead of being judged.
  std::vector<PageSize> expected = PdfinfoSizes(FixturePath(name + ".pdf"), password);
  if (expected.empty()) MISSING_ORACLE("pdfinfo is not available");
  ASSERT_EQ(pdf.PageCount(), static_cast<int>(expected.size()));

  std::string characters;
  std::string rectangles;
  // Pages count from 1. A page must be selected before the page-level calls, or they raise the
  // inactive-page error.
  for (int n = 1; n <= pdf.PageCount(); ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    pdf.SetPageNumber(n);
    EXPECT_EQ(pdf.PageNumber(), n);
    // pdfinfo prints sizes to two decimals at most.
    EXPECT_NEAR(pdf.PageWidth(), expected[n - 1].width, 0.01);
    EXPECT_NEAR(pdf.PageHeight(), expected[n - 1].height, 0.01);
    characters += PageCharacters(pdf);
    rectangles += PageRectangleTexts(pdf);
  }
  // A word only has to appear somewhere in the whole document's text, on any page. It is checked
  // against both the character reading and the rectangle reading separately.
  std::vector<std::string> words = ExpectedWords(name);
  ASSERT_FALSE(words.empty());
  for (const std::string& word : words) {
    EXPECT_NE(characters.find(word), std::string::npos) << word << " not among the characters";
    EXPECT_NE(rectangles.find(word), std::string::npos) << word << " not in the rectangles";
  }
}

// The last argument names each instance after its fixture. The protected files carry their user
// passwords, and the owner-only file opens with none.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PdfiumFixtureTest,
    testing::Values(FixtureCase{"us_checking", ""}, FixtureCase{"us_checking_no_repeat", ""},
                    FixtureCase{"sectioned_checking", ""}, FixtureCase{"credit_card", ""},
                    FixtureCase{"signed_amount", ""}, FixtureCase{"de_kontoauszug", ""},
                    FixtureCase{"fr_releve", ""}, FixtureCase{"es_extracto", ""},
                    FixtureCase{"web_printed", ""}, FixtureCase{"single_run_rows", ""},
                    FixtureCase{"fake_bold", ""}, FixtureCase{"us_checking_rc4", "harbor-rc4"},
                    FixtureCase{"us_checking_aes256", "harbor-aes"},
                    FixtureCase{"credit_card_owner_only", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct PasswordCase {
  const char* file;
  const char* password;
  unsigned long error;  // 0: opens
};

// Each protected file opens with its user or owner password and with nothing else. A wrong,
// wrongly cased or empty password gives PDFium's password code, and the component stays inactive.
TEST(PdfiumPasswords, OpenWithTheirPasswordsOnly) {
  const PasswordCase cases[] = {
      {"us_checking_rc4", "harbor-rc4", 0},
      {"us_checking_rc4", "owner-rc4-1200", 0},
      {"us_checking_rc4", "harbor-aes", pdfium::FPDF_ERR_PASSWORD},
      {"us_checking_rc4", "", pdfium::FPDF_ERR_PASSWORD},
      {"us_checking_aes256", "harbor-aes", 0},
      {"us_checking_aes256", "owner-aes-1200", 0},
      {"us_checking_aes256", "Harbor-aes", pdfium::FPDF_ERR_PASSWORD},
      {"us_checking_aes256", "", pdfium::FPDF_ERR_PASSWORD},
      {"credit_card_owner_only", "", 0},
      {"credit_card_owner_only", "lantern-owner", 0},
      // PDFium does not fall back to the empty user password after a wrong one.
      {"credit_card_owner_only", "wrong", pdfium::FPDF_ERR_PASSWORD},
  };
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " with \"" + c.password + "\"");
    TFPdf pdf;
    // A case that should open runs outside the try, so any exception from it fails the test
    // directly.
    if (c.error == 0) {
      Open(pdf, c.file, c.password);
      EXPECT_EQ(pdf.PageCount(), 2);
      continue;
    }
    // EPdfUnavailable is caught first, so a missing library shows as a failure rather than being
    // matched by the general handler.
    try {
      Open(pdf, c.file, c.password);
      ADD_FAILURE() << "opened";
    } catch (const EPdfUnavailable& e) {
      ADD_FAILURE() << e.what();
    } catch (const EPdfError& e) {
      EXPECT_EQ(e.ErrorCode(), c.error);
      EXPECT_STREQ(e.what(), "Password required or incorrect password");
      EXPECT_FALSE(pdf.Active());
    }
  }
}

// A failed activation leaves the component usable: setting the password and activating again opens
// the same file.
TEST(PdfiumPasswords, SecondAttemptWithThePasswordOpens) {
  TFPdf pdf;
  pdf.SetFileName(FixturePath("us_checking_aes256.pdf"));
  EXPECT_THROW(pdf.SetActive(true), EPdfError);
  pdf.SetPassword("harbor-aes");
  pdf.SetActive(true);
  EXPECT_TRUE(pdf.Active());
  EXPECT_EQ(pdf.PageCount(), 2);
}

struct BadFileCase {
  const char* label;
  std::string contents;  // written to a scratch file; none for a missing file
  bool exists;
  unsigned long error;
  const char* message;
};

// Each bad input goes to its own scratch file. The file is removed first, so a leftover from an
// earlier run cannot make a "missing" case exist, and removed again afterwards.
TEST(PdfiumBadFiles, ReportPdfiumsCode) {
  // The real statement is read whole so its first half can serve as a truncated PDF. The size
  // check confirms the fixture was actually found.
  std::ifstream real(FixturePath("us_checking.pdf"), std::ios::binary);
  std::string statement((std::istreambuf_iterator<char>(real)), std::istreambuf_iterator<char>());
  ASSERT_GT(statement.size(), 1000u);
  const BadFileCase cases[] = {
      {"missing", "", false, pdfium::FPDF_ERR_FILE, "File not found or could not be opened"},
      {"empty", "", true, pdfium::FPDF_ERR_FORMAT, "File not in PDF format or corrupted"},
      {"text", "these are not the statements you are looking for\n", true,
       pdfium::FPDF_ERR_FORMAT, "File not in PDF format or corrupted"},
      {"header only", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", true, pdfium::FPDF_ERR_FORMAT,
       "File not in PDF format or corrupted"},
      {"first half", statement.substr(0, statement.size() / 2), true, pdfium::FPDF_ERR_FORMAT,
       "File not in PDF format or corrupted"},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.label);
    // &c - cases is the case's index in the table, which gives each case a distinct path.
    std::string path = testing::TempDir() + "pdfium_bad_" + std::to_string(&c - cases) + ".pdf";
    std::remove(path.c_str());
    if (c.exists) {
      // The temporary stream is flushed and closed at the end of this statement, before PDFium
      // opens the path.
      std::ofstream(path, std::ios::binary) << c.contents;
    }
    TFPdf pdf;
    pdf.SetFileName(path);
    try {
      pdf.SetActive(true);
      ADD_FAILURE() << "opened";
    } catch (const EPdfError& e) {
      EXPECT_EQ(e.ErrorCode(), c.error);
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(pdf.Active());
    std::remove(path.c_str());
  }
}

// Each candidate set fails to give a library: the path is absent, the file is not a shared object,
// the library lacks PDFium's functions, or there is no candidate at all. In every case the Library
// reports a reason, and opening throws EPdfUnavailable with code 0.
TEST(PdfiumLibrary, MissingLibraryIsReportedNotCrashed) {
  const std::vector<std::string> places[] = {
      {"/nonexistent/stavrene/libpdfium.so"},
      {FixturePath("us_checking.pdf")},  // a file, but no shared library
      {"libm.so.6"},                     // a library without PDFium's functions
      {},
  };
  for (const auto& candidates : places) {
    SCOPED_TRACE(candidates.empty() ? "nowhere" : candidates.front());
    pdfium::Library library(candidates);
    EXPECT_FALSE(library.Available());
    EXPECT_FALSE(library.Failure().empty());
    TFPdf pdf(library);
    pdf.SetFileName(FixturePath("us_checking.pdf"));
    try {
      pdf.SetActive(true);
      ADD_FAILURE() << "opened without a library";
    } catch (const EPdfUnavailable& e) {
      EXPECT_EQ(e.ErrorCode(), 0u);
      // rfind from position 0 tests that the message starts with the prefix.
      EXPECT_EQ(std::string(e.what()).rfind("PDFium is not available: ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(pdf.Active());
    // Since the open failed, a document-level call still meets the inactive-component error.
    EXPECT_THROW(pdf.PageCount(), EPdfError);
  }
}

// Passes only when the library file sits in the test binary's directory.
TEST(PdfiumLibrary, SharedLibraryLiesBesideTheExecutable) {
  std::string beside = pdfium::ExecutableDirectory() + "/" + pdfium::kLibraryFileName;
  pdfium::Library library({beside});
  EXPECT_TRUE(library.Available()) << library.Failure();
}

// Document-level calls need an active component, and page-level calls need a page selected after
// opening. Misuse carries code 0, while an out-of-range page carries PDFium's page code.
TEST(PdfiumComponent, OperationsNeedADocumentAndAPage) {
  TFPdf pdf;
  auto expect_error = [](auto operation, unsigned long code, const std::string& message) {
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const EPdfError& e) {
      EXPECT_EQ(e.ErrorCode(), code);
      EXPECT_EQ(e.what(), message);
    }
  };
  const std::string inactive = "Cannot perform this operation on an inactive  component";
  const std::string no_page = "Cannot perform this operation on an inactive page";
  expect_error([&] { pdf.PageCount(); }, 0, inactive);
  expect_error([&] { pdf.SetPageNumber(1); }, 0, inactive);

  Open(pdf, "us_checking");
  expect_error([&] { pdf.CharacterCount(); }, 0, no_page);
  expect_error([&] { pdf.PageWidth(); }, 0, no_page);
  expect_error([&] { pdf.RectangleCount(0, 2147483647); }, 0, no_page);
  const std::string bad_page = "Page not found or content error";
  // This fixture has two pages, so 0 and 3 are both out of range. A failed selection leaves no
  // page current.
  expect_error([&] { pdf.SetPageNumber(0); }, pdfium::FPDF_ERR_PAGE, bad_page);
  expect_error([&] { pdf.SetPageNumber(3); }, pdfium::FPDF_ERR_PAGE, bad_page);
  expect_error([&] { pdf.CharacterCount(); }, 0, no_page);

  pdf.SetPageNumber(2);
  EXPECT_GT(pdf.CharacterCount(), 0);
  // Deactivating drops the document and the page. Activating again reopens the file from the
  // stored name.
  pdf.SetActive(false);
  expect_error([&] { pdf.PageCount(); }, 0, inactive);
  expect_error([&] { pdf.CharacterCount(); }, 0, no_page);
  pdf.SetActive(true);
  EXPECT_EQ(pdf.PageCount(), 2);
}

// A row of the line-printer statement: its rectangle, found by the start of its text.
TPdfRectangle RowRectangle(TFPdf& pdf, const std::string& start) {
  // Returns the first rectangle, in PDFium's order, whose text starts with the prefix. A miss
  // records a failure and returns a zero rectangle so the caller can go on.
  int count = pdf.RectangleCount(0, 2147483647);
  for (int i = 0; i < count; ++i) {
    TPdfRectangle r = pdf.GetRectangle(i);
    if (Utf8(pdf.TextInRectangle(r.Left, r.Top, r.Right, r.Bottom)).rfind(start, 0) == 0) {
      return r;
    }
  }
  ADD_FAILURE() << "no row starts with " << start;
  return {};
}

// Each printable character whose box is at least one point wide and high must be found again at
// its box's centre. Spaces, control characters and smaller boxes are skipped.
TEST(PdfiumGeometry, CharactersAreFoundAtTheirBoxes) {
  TFPdf pdf;
  Open(pdf, "single_run_rows");
  pdf.SetPageNumber(1);
  int count = pdf.CharacterCount();
  ASSERT_GT(count, 500);
  int checked = 0;
  for (int i = 0; i < count; ++i) {
    char16_t c = pdf.GetCharacter(i);
    TPdfRectangle box = pdf.GetCharacterRectangle(i);
    // Boxes use PDF coordinates with y growing upward, so Top is never below Bottom.
    ASSERT_LE(box.Left, box.Right);
    ASSERT_LE(box.Bottom, box.Top);
    if (c <= u' ' || box.Right - box.Left < 1 || box.Top - box.Bottom < 1) continue;
    SCOPED_TRACE("character " + std::to_string(i));
    double x = (box.Left + box.Right) / 2;
    double y = (box.Bottom + box.Top) / 2;
    EXPECT_EQ(pdf.CharacterIndexAtPos(x, y, 0, 0), i);
    ++checked;
  }
  EXPECT_GT(checked, 500);
  // A point off the page gives a negative index, and reading one past the last character gives a
  // value below 1.
  EXPECT_LT(pdf.CharacterIndexAtPos(-100, -100, 0, 0), 0);
  EXPECT_LT(pdf.GetCharacter(count), 1);

  // Just left of a row's first character: nothing without tolerance, the character with it.
  TPdfRectangle row = RowRectangle(pdf, "03/01 ATM");
  double middle = (row.Top + row.Bottom) / 2;
  // One point inside the row's left edge hits the date's first digit. One point outside misses
  // with zero tolerance but hits with a tolerance of 2 each way.
  int first = pdf.CharacterIndexAtPos(row.Left + 1, middle, 0, 0);
  ASSERT_GE(first, 0);
  EXPECT_EQ(pdf.GetCharacter(first), u'0');
  EXPECT_LT(pdf.CharacterIndexAtPos(row.Left - 1, middle, 0, 0), 0);
  EXPECT_EQ(pdf.CharacterIndexAtPos(row.Left - 1, middle, 2, 2), first);
}

// PDFium's rectangle of a row reaches down to the lowest glyph, so one point above its
// bottom lies below the baseline when the row holds a descender (g, p, y, comma): the
// first character is not found there, only at the row's vertical middle. Rows whose
// lowest glyph is the slash of the date are found either way.
TEST(PdfiumGeometry, DescendersMoveTheRowBottomBelowTheFirstCharacter) {
  struct RowCase {
    const char* start;
    bool found_above_bottom;
  };
  const RowCase rows[] = {
      {"03/01 ATM Withdrawal", true},
      {"03/12 CHECK 3318", true},
      {"03/29 Interest Paid", true},
      {"03/04 Payroll Deposit", false},
      {"03/07 Debit Card Purchase", false},
      {"03/21 Transfer to Savings", false},
  };
  TFPdf pdf;
  Open(pdf, "single_run_rows");
  pdf.SetPageNumber(1);
  for (const RowCase& c : rows) {
    SCOPED_TRACE(c.start);
    TPdfRectangle row = RowRectangle(pdf, c.start);
    // The vertical middle always finds the first digit. One point above the bottom finds it only
    // when no descender pulls the rectangle below the digits.
    int at_middle = pdf.CharacterIndexAtPos(row.Left + 1, (row.Top + row.Bottom) / 2, 0, 0);
    ASSERT_GE(at_middle, 0);
    EXPECT_EQ(pdf.GetCharacter(at_middle), u'0');
    int above_bottom = pdf.CharacterIndexAtPos(row.Left + 1, row.Bottom + 1, 0, 0);
    EXPECT_EQ(above_bottom >= 0, c.found_above_bottom);
    if (above_bottom >= 0) {
      // When both heights find a character, it must be the same one.
      EXPECT_EQ(above_bottom, at_middle);
    }
  }
}

// PDFium ends every line of its text with a generated "\r\n" whose boxes have no size;
// the text of a row's rectangle holds neither.
TEST(PdfiumGeometry, LinesEndInGeneratedBreaks) {
  TFPdf pdf;
  Open(pdf, "single_run_rows");
  pdf.SetPageNumber(1);
  TPdfRectangle row = RowRectangle(pdf, "03/12 CHECK 3318");
  // The rectangle's text leaves out the generated break, though the character stream holds one
  // after this row.
  std::u16string text = pdf.TextInRectangle(row.Left, row.Top, row.Right, row.Bottom);
  EXPECT_EQ(text.find_first_of(u"\r\n"), std::u16string::npos);
  int first = pdf.CharacterIndexAtPos(row.Left + 1, (row.Top + row.Bottom) / 2, 0, 0);
  ASSERT_GE(first, 0);
  // From the row's first character, scans to the next carriage return, which ends this row's line.
  int i = first;
  while (i < pdf.CharacterCount() && pdf.GetCharacter(i) != u'\r') ++i;
  ASSERT_LT(i + 1, pdf.CharacterCount());
  EXPECT_EQ(pdf.GetCharacter(i + 1), u'\n');
  // The character before the break is the row's last printed digit, so the break belongs to this
  // row.
  EXPECT_EQ(pdf.GetCharacter(i - 1), u'5');  // the row ends in the balance 337.95
  // Both generated characters have boxes of zero width and zero height.
  for (int k : {i, i + 1}) {
    TPdfRectangle box = pdf.GetCharacterRectangle(k);
    EXPECT_EQ(box.Left, box.Right);
    EXPECT_EQ(box.Bottom, box.Top);
  }
}

}  // namespace
