// Dumps the text blocks of a PDF file as the engine's facade hands them to the built-in
// text source, opened the way that source opens it (the same extraction options).
//
//   pdf_textblocks FILE [--password PW]
//
// For every page the facade finds, a line
//   page<TAB>N<TAB>WIDTH<TAB>HEIGHT                       (points)
// then one line per text block
//   X1<TAB>Y1<TAB>X2<TAB>Y2<TAB>X3<TAB>Y3<TAB>X4<TAB>Y4<TAB>FONTNAME<TAB>FONTSIZE<TAB>COLOR<TAB>TEXT
// with the corners in points, numbers with at most four decimals and no trailing zeros,
// COLOR the block's colour key ("#RRGGBB", or eight hexadecimal digits for CMYK output)
// and TEXT in UTF-8 with control characters written as \xNN. Without --password the
// empty password is tried. Exit status 0 on success, 2 with a one-line message on stderr
// when the file cannot be opened (the facade's error code in it) or the arguments are
// wrong.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ElementsDump.h"
#include "FacadeTool.h"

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

}  // namespace

int main(int argc, char** argv) {
  const char* const tool = "pdf_textblocks";
  std::string file;
  std::string password;
  if (!facade_tool::ReadArguments(argc, argv, file, password))
    return facade_tool::Fail(tool, "usage: pdf_textblocks FILE [--password PW]");
  int32_t h = 0;
  const std::unique_ptr<TRodevuPDFLibrary> facade = facade_tool::Open(tool, file, password, h);
  if (h == 0) return 2;
  std::string out;
  facade_tool::ForEachPage(*facade, h, [&](int32_t n, int32_t page) {
    out += "page\t" + std::to_string(n) + "\t" + Number(facade->DAGetPageWidth(h, page)) + "\t" +
           Number(facade->DAGetPageHeight(h, page)) + "\n";
    const int32_t list = facade->DAExtractPageTextBlocks(h, page, pdfengine::ptTextBlocks);
    out += Blocks(*facade, list);
    facade->DAReleaseTextBlocks(list);
  });
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
