#pragma once

// The PDF document component that the PDFium text source drives: one object per file,
// opened by file name and password, one current page at a time, and the text of that
// page as characters with boxes, as rectangles of text and as text inside a rectangle.
// Coordinates are PDF points with y upward.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdfstatement/pdfium/PdfiumLibrary.h"

namespace pdfium {

// A failure of the component. ErrorCode is PDFium's code (FPDF_ERR_*) when PDFium gave
// one, else 0.
class EPdfError : public std::runtime_error {
 public:
  EPdfError(unsigned long code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  unsigned long ErrorCode() const { return code_; }

 private:
  unsigned long code_;
};

// PDFium itself could not be loaded, so no document was tried. Callers tell this apart
// from a document that failed to open (no password prompt for it).
class EPdfUnavailable : public EPdfError {
 public:
  explicit EPdfUnavailable(const std::string& reason)
      : EPdfError(0, "PDFium is not available: " + reason) {}
};

// The message for one of PDFium's error codes; `none` is used for code 0.
std::string ErrorMessage(unsigned long code, const std::string& none);

struct TPdfRectangle {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

// One character of a page's text: one UTF-16 unit (U+FFFD for a value beyond 16 bits)
// and its box. Characters PDFium adds itself (a blank at a gap, a line break) have a box
// of no width or no height.
struct TPdfCharacter {
  char16_t Unicode = 0;
  TPdfRectangle Box;
};

// Owners of PDFium handles: each closes its handle through the library that made it.
struct DocumentCloser {
  const Api* api;
  void operator()(DocumentObject* document) const { api->FPDF_CloseDocument(document); }
};
struct PageCloser {
  const Api* api;
  void operator()(PageObject* page) const { api->FPDF_ClosePage(page); }
};
struct TextPageCloser {
  const Api* api;
  void operator()(TextPageObject* text) const { api->FPDFText_ClosePage(text); }
};
using Document = std::unique_ptr<DocumentObject, DocumentCloser>;
using Page = std::unique_ptr<PageObject, PageCloser>;
using TextPage = std::unique_ptr<TextPageObject, TextPageCloser>;

class TFPdf {
 public:
  // Uses the program's PDFium unless a test hands in another place to load it from.
  explicit TFPdf(Library& library = Library::Shared());
  TFPdf(const TFPdf&) = delete;
  TFPdf& operator=(const TFPdf&) = delete;
  ~TFPdf();

  // File name and password are the bytes handed to PDFium: the file name as the file
  // system spells it (UTF-8), the password in UTF-8 (PDFium also tries its Latin-1 form
  // for files of the older security revisions).
  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& file_name) { file_name_ = file_name; }
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& password) { password_ = password; }

  // Setting true loads PDFium on first use, then the document (no page yet); raises
  // EPdfUnavailable without the library and EPdfError with PDFium's code when the
  // document cannot be loaded. Setting false closes everything. Setting the current
  // value again does nothing.
  bool Active() const { return document_ != nullptr; }
  void SetActive(bool active);

  int PageCount() const;
  // 1-based; closes the current page and its text, then loads page n.
  int PageNumber() const { return page_number_; }
  void SetPageNumber(int page_number);
  double PageWidth() const;
  double PageHeight() const;

  // Text of the current page, loaded on the first of these calls for a page.
  int CharacterCount();
  // One UTF-16 unit; U+FFFD for a value beyond 16 bits.
  char16_t GetCharacter(int index);
  TPdfRectangle GetCharacterRectangle(int index);
  // Index of the character at a point, negative when there is none.
  int CharacterIndexAtPos(double x, double y, double tolerance_x, double tolerance_y);
  int RectangleCount(int start_index, int count);
  TPdfRectangle GetRectangle(int index);
  std::u16string TextInRectangle(double left, double top, double right, double bottom);

  // The whole text of the current page at once, into lists the caller reuses: every
  // character in PDFium's order with its box, and PDFium's text rectangles of all the
  // characters (in the characters' order; each the union of a run of characters).
  void GetCharacters(std::vector<TPdfCharacter>& characters);
  void GetRectangles(std::vector<TPdfRectangle>& rectangles);

  // Closes the current page and its text; what was read from them stays valid.
  void ClosePage();

 private:
  const Api& RequireDocument() const;
  const Api& RequirePage() const;
  FPDF_TEXTPAGE Text();

  Library& library_;
  const Api* api_ = nullptr;
  std::string file_name_;
  std::string password_;
  // Declared in opening order, so that they close in the reverse order.
  Document document_{nullptr, DocumentCloser{nullptr}};
  Page page_{nullptr, PageCloser{nullptr}};
  TextPage text_{nullptr, TextPageCloser{nullptr}};
  int page_number_ = 0;
  // Room for the text of one rectangle, kept between calls.
  std::vector<unsigned short> bounded_;
};

}  // namespace pdfium
