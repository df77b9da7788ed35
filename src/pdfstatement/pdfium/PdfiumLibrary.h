#pragma once

// The few C functions of PDFium that the program calls, declared here from PDFium's
// public C interface, and the run-time loading of the shared library that provides them.
// PDFium is optional: nothing links against it; it is looked for with dlopen when a PDF
// is first opened through it and stays loaded for the life of the process.

#include <mutex>
#include <string>
#include <vector>

namespace pdfium {

// Opaque handles of the C interface.
struct DocumentObject;
struct PageObject;
struct TextPageObject;
using FPDF_DOCUMENT = DocumentObject*;
using FPDF_PAGE = PageObject*;
using FPDF_TEXTPAGE = TextPageObject*;
using FPDF_BOOL = int;

// Codes of FPDF_GetLastError.
enum : unsigned long {
  FPDF_ERR_SUCCESS = 0,
  FPDF_ERR_UNKNOWN = 1,
  FPDF_ERR_FILE = 2,
  FPDF_ERR_FORMAT = 3,
  FPDF_ERR_PASSWORD = 4,
  FPDF_ERR_SECURITY = 5,
  FPDF_ERR_PAGE = 6,
};

// Entry points, named as the library exports them. Boxes come back in PDF points with
// y upward; note the argument orders: GetCharBox is left, right, bottom, top, while
// GetRect is left, top, right, bottom.
struct Api {
  void (*FPDF_InitLibrary)();
  void (*FPDF_DestroyLibrary)();
  FPDF_DOCUMENT (*FPDF_LoadDocument)(const char* file_path, const char* password);
  unsigned long (*FPDF_GetLastError)();
  int (*FPDF_GetPageCount)(FPDF_DOCUMENT document);
  FPDF_PAGE (*FPDF_LoadPage)(FPDF_DOCUMENT document, int page_index);
  double (*FPDF_GetPageWidth)(FPDF_PAGE page);
  double (*FPDF_GetPageHeight)(FPDF_PAGE page);
  void (*FPDF_ClosePage)(FPDF_PAGE page);
  void (*FPDF_CloseDocument)(FPDF_DOCUMENT document);
  FPDF_TEXTPAGE (*FPDFText_LoadPage)(FPDF_PAGE page);
  void (*FPDFText_ClosePage)(FPDF_TEXTPAGE text_page);
  int (*FPDFText_CountChars)(FPDF_TEXTPAGE text_page);
  unsigned int (*FPDFText_GetUnicode)(FPDF_TEXTPAGE text_page, int index);
  FPDF_BOOL (*FPDFText_GetCharBox)(FPDF_TEXTPAGE text_page, int index, double* left,
                                   double* right, double* bottom, double* top);
  int (*FPDFText_GetCharIndexAtPos)(FPDF_TEXTPAGE text_page, double x, double y,
                                    double x_tolerance, double y_tolerance);
  int (*FPDFText_CountRects)(FPDF_TEXTPAGE text_page, int start_index, int count);
  FPDF_BOOL (*FPDFText_GetRect)(FPDF_TEXTPAGE text_page, int rect_index, double* left,
                                double* top, double* right, double* bottom);
  int (*FPDFText_GetBoundedText)(FPDF_TEXTPAGE text_page, double left, double top,
                                 double right, double bottom, unsigned short* buffer,
                                 int buffer_length);
  FPDF_BOOL (*FPDFText_GetCharOrigin)(FPDF_TEXTPAGE text_page, int index, double* x, double* y);
  // 1 for a character PDFium made up (a space between words, a line break), 0 for one
  // the page shows, -1 for an index out of range.
  int (*FPDFText_IsGenerated)(FPDF_TEXTPAGE text_page, int index);
};

// File name of the library; "pdfium" in the platform's naming.
inline constexpr const char* kLibraryFileName = "libpdfium.so";

// One place PDFium may be loaded from. A candidate is a path (tried as given) or a bare
// file name (looked up along the system's library search path).
class Library {
 public:
  explicit Library(std::vector<std::string> candidates);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The library the program uses: libpdfium.so beside the executable, else along the
  // system's search path.
  static Library& Shared();

  // The entry points, loading the library and initialising PDFium on the first call.
  // Null when no candidate could be loaded; a later call tries again.
  const Api* Functions();
  bool Available() { return Functions() != nullptr; }
  // Why the last load failed ("" when loaded or not yet tried).
  std::string Failure();

 private:
  std::vector<std::string> candidates_;
  std::mutex mutex_;
  bool loaded_ = false;
  Api api_{};
  std::string failure_;
};

// Folder of the running executable ("" when the system does not say).
std::string ExecutableDirectory();

}  // namespace pdfium
