// The per-document cache of analysed fonts, as the direct-access document and the
// interpreter set it up, and the font-program objects a font record owns: the common
// base of the rasterizers and the Type 3 font. Only the collection's outline stands
// here: the settings and events they give it; the font analysis fills it in.
//
// Nothing in this program paints a page, so the rasterizers keep what text extraction
// needs of them (a Type 3 font's matrix and fill colour, a TrueType program's widths,
// a Type 1 or CFF program's built-in encoding) and no glyph drawing.
#pragma once

#include <cstdint>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"
#include "pdfengine/reader/RodevuPDFLibraryMatrix.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

class TPDFFontRasterizer {
 public:
  TPDFFontRasterizer() = default;
  virtual ~TPDFFontRasterizer() = default;
  TPDFFontRasterizer(const TPDFFontRasterizer&) = delete;
  TPDFFontRasterizer& operator=(const TPDFFontRasterizer&) = delete;

  // How the program's glyph space relates to 1000 units per em.
  virtual double FontMatrixScaling() const = 0;

  // Ref resolved: OnFindObject's answer when it is set, else the reference's own lookup;
  // any other object comes back as it is.
  TPDFObject* FindObject(TPDFObject* Ref) const;
  // The decoded bytes of a stream reached through Ref (nullptr for a direct one), read
  // through OnStreamBytes, which decrypts a copy in a protected file.
  std::string DecodedStream(TPDFStream* Stream, TPDFIndRef* Ref) const;

  TPDFFindObjectEvent FOnFindObject;
  // How the font collection reads streams; unassigned: the stream's own decoding.
  TPDFStreamBytesEvent FOnStreamBytes;
  // Decrypt a stream in place and encrypt it back; streams are read through
  // FOnStreamBytes instead.
  TPDFCryptStreamEvent FOnDecrypt;
  TPDFCryptStreamEvent FOnEncrypt;
  // The text rendering mode of the text being shown, set by the text-showing code.
  int32_t RenderingMode = 0;
};

class TPDFType3Rasterizer : public TPDFFontRasterizer {
 public:
  TPDFType3Rasterizer();
  ~TPDFType3Rasterizer() override;

  double FontMatrixScaling() const override { return 1.0; }
  void LoadFromPDFDict(TPDFDictionary* Dict);
  // The decoded glyph procedure of CharName; empty when the font has none.
  std::string GetCharProc(const std::string& CharName) const;

  TPDFDictionary* Type3FontDict() const { return FDict; }
  uint32_t FillColor() const { return FFillColor; }
  void SetFillColor(uint32_t Value) { FFillColor = Value; }

  TPDFDictionary* FDict = nullptr;  // not owned
  // Glyph name -> index into CharProcs (kept as the item's object), sorted after loading.
  TVerorEDACaseSensitiveStringList CharNames;
  TVerorEDAStringList CharProcs;
  uint32_t FFillColor = 0;
  TPDFXForm FontMatrix;
};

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
