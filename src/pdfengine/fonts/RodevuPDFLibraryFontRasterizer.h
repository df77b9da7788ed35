// The per-document cache of analysed fonts, as the direct-access document and the
// interpreter set it up. Only its outline stands here: the settings and events they
// give it. Fonts are analysed once the interpreter selects them, which it does not do
// yet; the font analysis fills this class in.
#pragma once

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

class TPDFFontCollection {
 public:
  TPDFFontCollection();
  ~TPDFFontCollection();
  TPDFFontCollection(const TPDFFontCollection&) = delete;
  TPDFFontCollection& operator=(const TPDFFontCollection&) = delete;

  // Embedded font programs are read.
  bool FInstallFonts = false;
  // The collection serves text extraction.
  bool FUsingTextFunnel = false;
  // Resolves every indirect reference of a font.
  TPDFFindObjectEvent FOnFindObject;
  // The decoded bytes of every stream the collection reads (font programs, CMaps,
  // function streams), decrypted in a copy for protected files. Unassigned: the
  // stream's own GetDecodedStreamWithLookup.
  TPDFStreamBytesEvent FOnStreamBytes;
  // Decrypt a stream in place and encrypt it back; streams are read through
  // FOnStreamBytes instead.
  TPDFCryptStreamEvent FOnDecrypt;
  TPDFCryptStreamEvent FOnEncrypt;
};

}  // namespace pdfengine
