// Lists the characters PDFium finds on a PDF page, for tests that compare the engine's
// font analysis with PDFium's: one line per character
//   UNICODE-HEX<TAB>ORIGIN-X<TAB>ORIGIN-Y<TAB>FONTSIZE<TAB>GENERATED
// with the character's code point in upper-case hexadecimal, its origin in points,
// its font size, and 1 for a character PDFium made up (a space or line break between
// pieces of text), else 0.
//
//   pdfium_chars FILE [--page N]      (page 1 by default)
//
// PDFium is loaded as the program loads it. Exit status 0 on success, 2 with a
// one-line message when the file or page cannot be read, 3 when PDFium is not there.

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "pdfstatement/pdfium/PdfiumLibrary.h"

namespace {

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "pdfium_chars: %s\n", message.c_str());
  return status;
}

using pdfium::FPDF_TEXTPAGE;

// The functions the program itself does not call, from the library it loaded.
struct Extra {
  int (*GetCharOrigin)(FPDF_TEXTPAGE, int, double*, double*) = nullptr;
  double (*GetFontSize)(FPDF_TEXTPAGE, int) = nullptr;
  int (*IsGenerated)(FPDF_TEXTPAGE, int) = nullptr;
};

bool LoadExtra(Extra& extra) {
  for (const std::string& candidate : {pdfium::ExecutableDirectory() + "/" + pdfium::kLibraryFileName,
                                       std::string(pdfium::kLibraryFileName)}) {
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) continue;
    extra.GetCharOrigin = reinterpret_cast<decltype(extra.GetCharOrigin)>(dlsym(handle, "FPDFText_GetCharOrigin"));
    extra.GetFontSize = reinterpret_cast<decltype(extra.GetFontSize)>(dlsym(handle, "FPDFText_GetFontSize"));
    extra.IsGenerated = reinterpret_cast<decltype(extra.IsGenerated)>(dlsym(handle, "FPDFText_IsGenerated"));
    return extra.GetCharOrigin && extra.GetFontSize && extra.IsGenerated;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--page"))
    return Fail(2, "usage: pdfium_chars FILE [--page N]");
  const int page = argc == 4 ? std::atoi(argv[3]) : 1;
  const pdfium::Api* api = pdfium::Library::Shared().Functions();
  Extra extra;
  if (!api || !LoadExtra(extra)) return Fail(3, "PDFium is not available");
  pdfium::FPDF_DOCUMENT doc = api->FPDF_LoadDocument(argv[1], nullptr);
  if (!doc) return Fail(2, std::string("cannot open ") + argv[1]);
  pdfium::FPDF_PAGE p = page >= 1 ? api->FPDF_LoadPage(doc, page - 1) : nullptr;
  if (!p) {
    api->FPDF_CloseDocument(doc);
    return Fail(2, std::string(argv[1]) + " has no page " + std::to_string(page));
  }
  FPDF_TEXTPAGE text = api->FPDFText_LoadPage(p);
  const int count = text ? api->FPDFText_CountChars(text) : 0;
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0;
    extra.GetCharOrigin(text, i, &x, &y);
    std::printf("%04X\t%.4f\t%.4f\t%.4f\t%d\n", api->FPDFText_GetUnicode(text, i), x, y, extra.GetFontSize(text, i),
                extra.IsGenerated(text, i) ? 1 : 0);
  }
  if (text) api->FPDFText_ClosePage(text);
  api->FPDF_ClosePage(p);
  api->FPDF_CloseDocument(doc);
  return 0;
}
