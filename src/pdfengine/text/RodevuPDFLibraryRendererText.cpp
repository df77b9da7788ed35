// Font selection and text showing.
#include "pdfengine/text/RodevuPDFLibraryRenderer.h"

namespace pdfengine {

void TPDFRenderer::SelectFont(TPDFContentRun& Run) { (void)Run; }

void TPDFRenderer::ExtractText(TPDFContentRun& Run) { (void)Run; }

}  // namespace pdfengine
