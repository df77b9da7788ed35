#include "pdfengine/text/RodevuPDFLibraryPicasso.h"

namespace pdfengine {

void DefaultGDIPlusSettings(TGDIPlusSettings& Settings) { Settings = TGDIPlusSettings(); }

}  // namespace pdfengine
