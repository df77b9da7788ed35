#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

namespace pdfengine {

TPDFFontCollection::TPDFFontCollection() = default;

TPDFFontCollection::~TPDFFontCollection() = default;

}  // namespace pdfengine
