/*
 * Holds the shared TrueType parser behind a font and turns the font's 256 character codes into
 * advance widths through the glyph names of the program's post table.
 */
#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeRasterizer.h"

namespace pdfengine {

TPDFTrueTypeRasterizer2::TPDFTrueTypeRasterizer2() : FParser(std::make_shared<TPDFTrueTypeParser>()) {}

TPDFTrueTypeRasterizer2::TPDFTrueTypeRasterizer2(std::shared_ptr<TPDFTrueTypeParser> Parser)
    : FParser(Parser ? std::move(Parser) : std::make_shared<TPDFTrueTypeParser>()) {}

TPDFTrueTypeRasterizer2::~TPDFTrueTypeRasterizer2() = default;

void TPDFTrueTypeRasterizer2::GetWidths(const TPDFCharsetNames& CharSet, TPDFCharsetWidths& Widths) const {
  for (int32_t i = 0; i < 256; ++i) {
    // The post index from HasPostName goes straight to GetWidth as a glyph index; a negative one
    // means the name is unknown, so code 65 then takes glyph 36's width.
    const int32_t k = FParser->HasPostName(CharSet[static_cast<size_t>(i)]);
    if (k >= 0)
      Widths[static_cast<size_t>(i)] = FParser->GetWidth(k);
    else if (i >= 29)
      Widths[static_cast<size_t>(i)] = FParser->GetWidth(i - 29);
  }
}

}  // namespace pdfengine
