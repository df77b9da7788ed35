/*
 * Wraps PDFium's C text interface as an object with one open document, one current page and that
 * page's text page. SetActive fetches the entry points from the Library and loads the document,
 * SetPageNumber loads a page, and Text() loads the text page on the first text query and keeps it
 * until ClosePage. The three handles live in unique_ptrs whose deleters call back through the same
 * Api table. Failures throw EPdfError with PDFium's last error code, or with 0 when no document or
 * page is open.
 */
#include "pdfstatement/pdfium/FPdf.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace pdfium {

namespace {

// The component carries no name, hence the two blanks.
const char* const kInactiveDocument = "Cannot perform this operation on an inactive  component";
const char* const kInactivePage = "Cannot perform this operation on an inactive page";

}  // namespace

// FPDF_ERR_UNKNOWN has no case of its own and falls to the default; `none` lets each caller name
// the failure when PDFium reports code 0.
std::string ErrorMessage(unsigned long code, const std::string& none) {
  switch (code) {
    case FPDF_ERR_SUCCESS: return none;
    case FPDF_ERR_FILE: return "File not found or could not be opened";
    case FPDF_ERR_FORMAT: return "File not in PDF format or corrupted";
    case FPDF_ERR_PASSWORD: return "Password required or incorrect password";
    case FPDF_ERR_SECURITY: return "Unsupported security scheme";
    case FPDF_ERR_PAGE: return "Page not found or content error";
    default: return "Unknown error";
  }
}

TFPdf::TFPdf(Library& library) : library_(library) {}

TFPdf::~TFPdf() = default;

// api_ survives deactivation, so the library is asked for its functions only until that once
// succeeds. Closing runs the page and its text first, then the document.
void TFPdf::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) {
    ClosePage();
    document_.reset();
    return;
  }
  if (api_ == nullptr) {
    api_ = library_.Functions();
    if (api_ == nullptr) throw EPdfUnavailable(library_.Failure());
  }
  FPDF_DOCUMENT document = api_->FPDF_LoadDocument(file_name_.c_str(), password_.c_str());
  if (document == nullptr) {
    unsigned long code = api_->FPDF_GetLastError();
    throw EPdfError(code, ErrorMessage(code, "Cannot load PDF document"));
  }
  // document_ is set only after every step above succeeded, so Active() stays false whenever one
  // of them throws.
  document_ = Document(document, DocumentCloser{api_});
}

const Api& TFPdf::RequireDocument() const {
  if (document_ == nullptr) throw EPdfError(0, kInactiveDocument);
  return *api_;
}

const Api& TFPdf::RequirePage() const {
  if (page_ == nullptr) throw EPdfError(0, kInactivePage);
  return *api_;
}

int TFPdf::PageCount() const {
  return RequireDocument().FPDF_GetPageCount(document_.get());
}

// The text page is released before the page it was loaded from; page number 0 means that no page
// is open.
void TFPdf::ClosePage() {
  text_.reset();
  page_.reset();
  page_number_ = 0;
}

// The old page is closed before any check, so a failed call leaves no page open. Page n is
// PDFium's index n-1: in a 3-page document, page 1 loads index 0, while 0 or 4 throws
// FPDF_ERR_PAGE.
void TFPdf::SetPageNumber(int page_number) {
  const Api& api = RequireDocument();
  ClosePage();
  // PDFium leaves its last error untouched when a page fails, so a page outside the
  // document is reported here rather than with a stale code.
  if (page_number < 1 || page_number > PageCount()) {
    throw EPdfError(FPDF_ERR_PAGE, ErrorMessage(FPDF_ERR_PAGE, ""));
  }
  FPDF_PAGE page = api.FPDF_LoadPage(document_.get(), page_number - 1);
  if (page == nullptr) {
    unsigned long code = api.FPDF_GetLastError();
    throw EPdfError(code, ErrorMessage(code, "Cannot open page " + std::to_string(page_number)));
  }
  page_ = Page(page, PageCloser{api_});
  page_number_ = page_number;
}

double TFPdf::PageWidth() const {
  return RequirePage().FPDF_GetPageWidth(page_.get());
}

double TFPdf::PageHeight() const {
  return RequirePage().FPDF_GetPageHeight(page_.get());
}

// Every text query comes through here, so each one needs an open page; the text page is loaded
// once per page and cached in text_.
FPDF_TEXTPAGE TFPdf::Text() {
  const Api& api = RequirePage();
  if (text_ == nullptr) {
    FPDF_TEXTPAGE text = api.FPDFText_LoadPage(page_.get());
    if (text == nullptr) {
      unsigned long code = api.FPDF_GetLastError();
      throw EPdfError(code, ErrorMessage(code, "Cannot open text page"));
    }
    text_ = TextPage(text, TextPageCloser{api_});
  }
  return text_.get();
}

int TFPdf::CharacterCount() {
  FPDF_TEXTPAGE text = Text();
  return std::max(api_->FPDFText_CountChars(text), 0);
}

// E.g. 0x1F600 does not fit one UTF-16 unit, so it becomes U+FFFD instead of being cut to 0xF600.
char16_t TFPdf::GetCharacter(int index) {
  unsigned int code = api_->FPDFText_GetUnicode(Text(), index);
  return code > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(code);
}

TPdfRectangle TFPdf::GetCharacterRectangle(int index) {
  TPdfRectangle box;
  FPDF_TEXTPAGE text = Text();
  if (!api_->FPDFText_GetCharBox(text, index, &box.Left, &box.Right, &box.Bottom, &box.Top)) {
    return {};
  }
  return box;
}

// CharacterCount loads the text page, so text_ is valid on the next line. A box that PDFium cannot
// give is zeroed.
void TFPdf::GetCharacters(std::vector<TPdfCharacter>& characters) {
  const int count = CharacterCount();
  FPDF_TEXTPAGE text = text_.get();
  characters.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TPdfCharacter& c = characters[static_cast<size_t>(i)];
    const unsigned int code = api_->FPDFText_GetUnicode(text, i);
    c.Unicode = code > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(code);
    TPdfRectangle& box = c.Box;
    if (!api_->FPDFText_GetCharBox(text, i, &box.Left, &box.Right, &box.Bottom, &box.Top)) box = {};
  }
}

void TFPdf::GetRectangles(std::vector<TPdfRectangle>& rectangles) {
  const int count = RectangleCount(0, INT_MAX);
  FPDF_TEXTPAGE text = Text();
  rectangles.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TPdfRectangle& r = rectangles[static_cast<size_t>(i)];
    if (!api_->FPDFText_GetRect(text, i, &r.Left, &r.Top, &r.Right, &r.Bottom)) r = {};
  }
}

int TFPdf::CharacterIndexAtPos(double x, double y, double tolerance_x, double tolerance_y) {
  FPDF_TEXTPAGE text = Text();
  return api_->FPDFText_GetCharIndexAtPos(text, x, y, tolerance_x, tolerance_y);
}

// Out-of-range starts and non-positive counts give 0 without calling PDFium. E.g. with 120
// characters, start 100 with count INT_MAX becomes count 20.
int TFPdf::RectangleCount(int start_index, int count) {
  int characters = CharacterCount();
  if (start_index < 0 || start_index >= characters || count <= 0) return 0;
  // "All characters" arrives as the largest int; PDFium adds it to the start index.
  count = std::min(count, characters - start_index);
  return std::max(api_->FPDFText_CountRects(text_.get(), start_index, count), 0);
}

TPdfRectangle TFPdf::GetRectangle(int index) {
  TPdfRectangle rect;
  FPDF_TEXTPAGE text = Text();
  if (!api_->FPDFText_GetRect(text, index, &rect.Left, &rect.Top, &rect.Right, &rect.Bottom)) {
    return {};
  }
  return rect;
}

std::u16string TFPdf::TextInRectangle(double left, double top, double right, double bottom) {
  FPDF_TEXTPAGE text = Text();
  // Every call goes through all the characters of the page, so it is made once with room
  // for the page's characters and a terminating NUL, which PDFium copies when there is
  // room for it; only a text that fills the room (line breaks PDFium adds between the
  // lines a rectangle crosses) is asked for its length and read again.
  int room = static_cast<int>(std::min<long long>(CharacterCount() + 1LL, INT_MAX));
  if (bounded_.size() < static_cast<size_t>(room)) bounded_.resize(static_cast<size_t>(room));
  int written =
      api_->FPDFText_GetBoundedText(text, left, top, right, bottom, bounded_.data(), room);
  // A full buffer with no final NUL may hold a cut text. With 50 characters, room is 51, and 51
  // units without a NUL lead to a length query and a second read of length+1 units.
  if (written >= room && bounded_[static_cast<size_t>(room) - 1] != 0) {
    const int length = api_->FPDFText_GetBoundedText(text, left, top, right, bottom, nullptr, 0);
    if (length <= 0) return {};
    room = static_cast<int>(std::min<long long>(length + 1LL, INT_MAX));
    if (bounded_.size() < static_cast<size_t>(room)) bounded_.resize(static_cast<size_t>(room));
    written = api_->FPDFText_GetBoundedText(text, left, top, right, bottom, bounded_.data(), room);
  }
  // Trailing NULs, PDFium's terminator among them, are dropped before the units become the string.
  size_t used = static_cast<size_t>(std::clamp(written, 0, room));
  while (used > 0 && bounded_[used - 1] == 0) --used;
  return std::u16string(bounded_.begin(), bounded_.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace pdfium
