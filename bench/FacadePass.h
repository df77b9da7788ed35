#pragma once
// The built-in engine's pass over a file, as the statement reader makes it, the one the
// benchmarks set against PDFium's (PdfiumPass.h): every page's text blocks through the
// engine's facade, with the text, corners and character widths of each read back.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfstatement/PDFExtractorRodevu.h"
#include "rtl/Strings.h"

namespace bench {

// The characters seen; the page count in Pages.
inline size_t FacadePass(const std::string& file, int& pages) {
  const std::unique_ptr<pdfengine::TRodevuPDFLibrary> facade = TPDFExtractorRodevu::QPFactory();
  const int32_t h = facade->DAOpenFileReadOnly(rtl::FromUtf8(file), u"");
  if (h == 0) return 0;
  size_t seen = 0;
  pages = facade->DAGetPageCount(h);
  for (int32_t n = 1; n <= pages; ++n) {
    const int32_t list = facade->DAExtractPageTextBlocks(h, facade->DAFindPage(h, n), pdfengine::ptTextBlocks);
    for (int32_t i = 1; i <= facade->DAGetTextBlockCount(list); ++i) {
      const std::u16string text = facade->DAGetTextBlockText(list, i);
      for (int32_t k = 1; k <= 8; ++k) benchmark::DoNotOptimize(facade->DAGetTextBlockBound(list, i, k));
      for (size_t c = 1; c <= text.size(); ++c)
        benchmark::DoNotOptimize(facade->DAGetTextBlockCharWidth(list, i, static_cast<int32_t>(c)));
      seen += text.size();
    }
    facade->DAReleaseTextBlocks(list);
  }
  facade->DACloseFile(h);
  return seen;
}

}  // namespace bench
