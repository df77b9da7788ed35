// Dumps the text blocks of a PDF file as the engine's facade hands them to the built-in
// text source, opened the way that source opens it (the same extraction options).
//
//   pdf_textblocks FILE [--password PW] [--chars [--engine radev|pdfium]]
//
// For every page the facade finds, a line
//   page<TAB>N<TAB>WIDTH<TAB>HEIGHT                       (points)
// then one line per text block
//   X1<TAB>Y1<TAB>X2<TAB>Y2<TAB>X3<TAB>Y3<TAB>X4<TAB>Y4<TAB>FONTNAME<TAB>FONTSIZE<TAB>COLOR<TAB>TEXT
// with the corners in points, numbers with at most four decimals and no trailing zeros,
// COLOR the block's colour key ("#RRGGBB", or eight hexadecimal digits for CMYK output)
// and TEXT in UTF-8 with control characters written as \xNN. Without --password the
// empty password is tried. Exit status 0 on success, 2 with a one-line message on stderr
// when the file cannot be opened (the facade's error code in it), the arguments are
// wrong, or the facade reports that the file needs more than it keeps (after the pages
// read before).
//
// With --chars, each page line is followed instead by one line per character of every
// block, in block order:
//   X<TAB>Y<TAB>CODEPOINT
// X, Y is where the character starts: the block's first corner moved along its lower
// edge (the baseline less the font's descent) by the widths of the characters before
// it, in points; CODEPOINT is decimal, a surrogate pair giving one line.
// PDFium's characters (FPDFText_GetCharOrigin, FPDFText_GetUnicode) compare with these
// line by line: with --engine pdfium the same lines come from PDFium, X and Y its
// character origin (on the baseline), the characters PDFium made up itself (spaces and
// line breaks between pieces of text) left out. Exit status 3 when PDFium is not there.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ElementsDump.h"
#include "FacadeTool.h"
#include "pdfstatement/pdfium/FPdf.h"

using pdfengine::TRodevuPDFLibrary;

namespace {

std::string Number(double value) { return pdfengine::ZEVDoubleToStrConst(value, 4); }

// The colour key, as the block's labelled form gives it.
std::string ColorKey(TRodevuPDFLibrary& facade, int32_t list, int32_t index) {
  const std::u16string labelled = facade.DAGetTextBlockAsString(list, index);
  const size_t at = labelled.find(u"\r\nCLR:");
  if (at == std::u16string::npos) return {};
  const size_t start = at + 6;
  return rtl::ToUtf8(labelled.substr(start, labelled.find(u"\r\n", start) - start));
}

std::string Blocks(TRodevuPDFLibrary& facade, int32_t list) {
  std::string out;
  const int32_t count = facade.DAGetTextBlockCount(list);
  for (int32_t i = 1; i <= count; ++i) {
    for (int32_t k = 1; k <= 8; ++k) out += Number(facade.DAGetTextBlockBound(list, i, k)) + "\t";
    out += elements_dump::Field(facade.DAGetTextBlockFontName(list, i)) + "\t" +
           Number(facade.DAGetTextBlockFontSize(list, i)) + "\t" + ColorKey(facade, list, i) + "\t" +
           elements_dump::Field(facade.DAGetTextBlockText(list, i)) + "\n";
  }
  return out;
}

std::string Chars(TRodevuPDFLibrary& facade, int32_t list) {
  std::string out;
  const int32_t count = facade.DAGetTextBlockCount(list);
  for (int32_t i = 1; i <= count; ++i) {
    const std::u16string text = facade.DAGetTextBlockText(list, i);
    const double x1 = facade.DAGetTextBlockBound(list, i, 1);
    const double y1 = facade.DAGetTextBlockBound(list, i, 2);
    const double x2 = facade.DAGetTextBlockBound(list, i, 3);
    const double y2 = facade.DAGetTextBlockBound(list, i, 4);
    // The characters follow the block's lower edge, from its first corner to its second.
    const double length = std::hypot(x2 - x1, y2 - y1);
    const double ux = length > 0 ? (x2 - x1) / length : 1;
    const double uy = length > 0 ? (y2 - y1) / length : 0;
    double along = 0;
    for (size_t k = 0; k < text.size(); ++k) {
      char32_t code = text[k];
      const bool pair = code >= 0xD800 && code < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 &&
                        text[k + 1] < 0xE000;
      if (pair) code = 0x10000 + ((code - 0xD800) << 10) + (text[k + 1] - 0xDC00);
      out += Number(x1 + along * ux) + "\t" + Number(y1 + along * uy) + "\t" +
             std::to_string(static_cast<uint32_t>(code)) + "\n";
      along += facade.DAGetTextBlockCharWidth(list, i, static_cast<int32_t>(k) + 1);
      if (pair) along += facade.DAGetTextBlockCharWidth(list, i, static_cast<int32_t>(++k) + 1);
    }
  }
  return out;
}

// The same listing from PDFium, in its own order of characters.
int PdfiumChars(const std::string& file, const std::string& password) {
  pdfium::TFPdf pdf;
  pdf.SetFileName(file);
  pdf.SetPassword(password);
  try {
    pdf.SetActive(true);
  } catch (const pdfium::EPdfUnavailable& e) {
    std::fprintf(stderr, "pdf_textblocks: %s\n", e.what());
    return 3;
  } catch (const pdfium::EPdfError& e) {
    return facade_tool::Fail("pdf_textblocks", file + ": " + e.what());
  }
  std::string out;
  for (int n = 1; n <= pdf.PageCount(); ++n) {
    pdf.SetPageNumber(n);
    out = "page\t" + std::to_string(n) + "\t" + Number(pdf.PageWidth()) + "\t" + Number(pdf.PageHeight()) + "\n";
    const int count = pdf.CharacterCount();
    for (int i = 0; i < count; ++i) {
      double x = 0, y = 0;
      if (pdf.IsGenerated(i) || !pdf.GetCharacterOrigin(i, x, y)) continue;
      out += Number(x) + "\t" + Number(y) + "\t" + std::to_string(pdf.GetCodePoint(i)) + "\n";
    }
    facade_tool::Write(out);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* const tool = "pdf_textblocks";
  std::string file;
  std::string password;
  std::string engine = "radev";
  bool chars = false;
  const bool read = facade_tool::ReadArguments(argc, argv, file, password, [&](const std::string& arg, int& i) {
    if (arg == "--chars") return chars = true;
    if (arg != "--engine" || i + 1 >= argc) return false;
    engine = argv[++i];
    return true;
  });
  if (!read || (engine != "radev" && engine != "pdfium") || (engine == "pdfium" && !chars))
    return facade_tool::Fail(tool, "usage: pdf_textblocks FILE [--password PW] [--chars [--engine radev|pdfium]]");
  if (engine == "pdfium") return PdfiumChars(file, password);
  int32_t h = 0;
  const std::unique_ptr<TRodevuPDFLibrary> facade = facade_tool::Open(tool, file, password, h);
  if (h == 0) return 2;
  const bool whole = facade_tool::ForEachPage(tool, *facade, h, [&](int32_t n, int32_t page) {
    std::string out = "page\t" + std::to_string(n) + "\t" + Number(facade->DAGetPageWidth(h, page)) + "\t" +
                      Number(facade->DAGetPageHeight(h, page)) + "\n";
    const int32_t list = facade->DAExtractPageTextBlocks(h, page, pdfengine::ptTextBlocks);
    out += chars ? Chars(*facade, list) : Blocks(*facade, list);
    facade->DAReleaseTextBlocks(list);
    facade_tool::Write(out);
  });
  return whole ? 0 : 2;
}
