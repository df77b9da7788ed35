#include "pdfengine/text/RodevuPDFLibraryRenderer.h"

#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

namespace pdfengine {

TPDFRenderer::TPDFRenderer(TPDFFontCollection* FontCollection) : FFontCollection(FontCollection) {
  DefaultGDIPlusSettings(FRenderSettings);
}

TPDFRenderer::~TPDFRenderer() = default;

void TPDFRenderer::Render() {
  if (FDestination != rdTextFunnel) return;
  FFunnel->Clear();
  // The page's content streams and annotation appearances are interpreted here, each
  // text run handed to FFunnel->AddText; with no interpreter yet the page has none.
}

}  // namespace pdfengine
