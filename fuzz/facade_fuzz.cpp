// Opens any bytes as a PDF file through the engine's facade, set up as the built-in text
// source sets it up, and walks its pages as that source does: page count, each page with
// its size and its text blocks (the page's content interpreted: forms, annotations, fonts
// and text showing), every block's text, corners, font and character widths, then a few
// pages again out of order. The facade opens files by name, so the bytes go to a file of
// this process first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfstatement/PDFExtractorRodevu.h"
#include "rtl/Strings.h"

namespace {

// Pages walked per input: a claimed count is bounded by the objects of the file, which
// a small input can still make large; the walk's cost per page is what is fuzzed here.
constexpr int32_t kMaxPages = 1000;

// The file the bytes go to, removed when the process ends.
class TInputFile {
 public:
  TInputFile() {
    const std::filesystem::path shm("/dev/shm");
    const std::filesystem::path folder = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    path_ = (folder / ("stavrene_facade_fuzz_" + std::to_string(::getpid()) + ".pdf")).string();
  }
  ~TInputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const std::string& InputFile() {
  static const TInputFile file;
  return file.Path();
}

void WalkPages(pdfengine::TRodevuPDFLibrary& facade, int32_t h) {
  const int32_t count = facade.DAGetPageCount(h);
  for (int32_t n = 1; n <= count && n <= kMaxPages; ++n) {
    const int32_t page = facade.DAFindPage(h, n);
    if (page == 0) continue;
    if (facade.DAGetPageWidth(h, page) < 0 || facade.DAGetPageHeight(h, page) < 0) std::abort();
    const int32_t list = facade.DAExtractPageTextBlocks(h, page, pdfengine::ptTextBlocks);
    for (int32_t i = 1; i <= facade.DAGetTextBlockCount(list); ++i) {
      const std::u16string text = facade.DAGetTextBlockText(list, i);
      for (int32_t k = 1; k <= 8; ++k) facade.DAGetTextBlockBound(list, i, k);
      facade.DAGetTextBlockFontName(list, i);
      facade.DAGetTextBlockFontSize(list, i);
      for (size_t k = 1; k <= text.size(); ++k) facade.DAGetTextBlockCharWidth(list, i, static_cast<int32_t>(k));
    }
    facade.DAReleaseTextBlocks(list);
  }
  for (int32_t n : {count, 2, 1, count - 1}) facade.DAGetPageWidth(h, facade.DAFindPage(h, n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  // A lower cap keeps runs fast; the code that enforces it is the same. The values the
  // reader keeps are capped low too, as many as a few kilobytes of input make, so that
  // the pages of many inputs are also read past that budget (a few fail for it).
  static const int64_t cap = (pdfengine::ZEVSetDecodedStreamLimit(4 << 20), pdfengine::ZEVDecodedStreamLimit());
  static const int64_t kept = (pdfengine::ZEVSetKeptValuesLimit(1 << 8), pdfengine::ZEVKeptValuesLimit());
  (void)cap;
  (void)kept;
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const auto facade = TPDFExtractorRodevu::QPFactory();
  const int32_t h = facade->DAOpenFileReadOnly(rtl::FromUtf8(InputFile()), u"");
  const int32_t code = facade->LastErrorCode();
  using namespace pdfengine;
  if (h == 0 && code != kDAErrorNone && code != kDAErrorBadPassword && code != kDAErrorBadStructure &&
      code != kDAErrorTooLarge)
    std::abort();
  if (h != 0) {
    WalkPages(*facade, h);
    if (facade->DACloseFile(h) != 1) std::abort();
  }
  return 0;
}
