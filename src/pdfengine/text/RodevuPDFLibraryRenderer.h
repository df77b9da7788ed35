// The content-stream interpreter as the direct-access document drives it: it is made on
// a font collection, given a page dictionary, an object lookup and the reading of stream
// bytes (decrypting those of protected files), and Render leaves the page's text runs grouped into
// blocks in its text funnel.
//
// Render does not interpret content yet: it empties the funnel, so every page yields an
// empty block list. The content-stream interpreter replaces the body of Render (and adds
// its own state here); the document's set-up around it stays as it is.
#pragma once

#include <cstdint>
#include <memory>

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"
#include "pdfengine/text/RodevuPDFLibraryPicasso.h"
#include "pdfengine/text/RodevuPDFLibraryRendererTokenizer.h"
#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

namespace pdfengine {

class TPDFFontCollection;

// Where the interpreter sends what it meets. The text road uses only the text funnel;
// the other destinations paint.
enum TPDFRenderDest : int32_t {
  rdTextFunnel = 5,
};

class TPDFRenderer {
 public:
  // The font collection stays the caller's and must outlive the renderer.
  explicit TPDFRenderer(TPDFFontCollection* FontCollection);
  ~TPDFRenderer();
  TPDFRenderer(const TPDFRenderer&) = delete;
  TPDFRenderer& operator=(const TPDFRenderer&) = delete;

  // Interprets the page set in FPageDict for FDestination. Content that cannot be read
  // yields fewer or no blocks; nothing is raised to the caller.
  void Render();

  TPDFTextFunnel* Funnel() const { return FFunnel.get(); }
  TPDFFontCollection* FontCollection() const { return FFontCollection; }

  // The page to interpret (not owned).
  TPDFDictionary* FPageDict = nullptr;
  TPDFRenderDest FDestination = rdTextFunnel;
  // Every indirect reference met while interpreting is resolved through this.
  TPDFFindObjectEvent FOnFindObject;
  // The decoded bytes of every stream read while interpreting (content streams, form
  // XObjects, function streams), decrypted in a copy for protected files. Unassigned:
  // the stream's own GetDecodedStreamWithLookup.
  TPDFStreamBytesEvent FOnStreamBytes;
  // Set for protected files only: decrypt a stream in place and encrypt it back.
  // Streams are read through FOnStreamBytes instead.
  TPDFCryptStreamEvent FOnDecrypt;
  TPDFCryptStreamEvent FOnEncrypt;
  TGDIPlusSettings FRenderSettings;
  std::unique_ptr<TPDFTextFunnel> FFunnel = std::make_unique<TPDFTextFunnel>();

 private:
  TPDFFontCollection* FFontCollection;
};

}  // namespace pdfengine
