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
#include "pdfengine/fonts/RodevuPDFLibraryCMap.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"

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

  // ---- The CMap list, and the ToUnicode ranges of fonts ----
  // A CMap's id is its index in the list; ids never change (the list only grows), and
  // the collection owns every CMap in it. Fonts keep the id (-1 for none).

  int32_t CMapCount() const { return static_cast<int32_t>(CMapList.size()); }
  // The first unit (a CID or a UTF-16 unit) the CMap gives Code, asking its "usecmap"
  // parent (one level) when it gives none; -1 for none and for a bad id.
  int32_t ResourceCMapGetValue(int32_t CMapId, int32_t Code) const;
  // The id of the CMap registered as Encoding, or of a new one parsed from CMapAsString
  // (an empty Encoding always adds one). A parse error reaches the caller and leaves
  // the list as it was.
  int32_t ResourcesAddCMapFromString(const std::string& Encoding, const std::string& CMapAsString);
  // The same, reading the program from a stream (the caller keeps it); the name is
  // compared even when empty.
  int32_t ResourcesAddCMapFromStream(const std::string& Encoding, TZEVStream* FS);
  // The id of the CMap last registered as Encoding or, for a predefined CMap, of the
  // one loaded now together with its "usecmap" parent; -1 when the name is neither.
  int32_t GetCMAP(const std::string& Encoding);
  // Splits shown bytes into codes with the CMap GIDToCIDMap: with a single-byte CMap,
  // one byte where the CMap maps it, else two; otherwise big-endian byte pairs (an odd
  // last byte is dropped). False, CodeList untouched, for id -1 or no bytes.
  bool ResourceCMapCodeSplit(int32_t GIDToCIDMap, const std::string& Text, TVerorEDACodeList& CodeList) const;

  // The decoded bytes of the stream a font dictionary names under Key (a ToUnicode
  // program, an embedded encoding CMap), read through FOnStreamBytes with the reference
  // it was reached through when that is set, else decoded by the stream itself with
  // FOnFindObject. Empty when the value is no stream.
  std::string CMapStreamBytes(TPDFDictionary* Font, std::string_view Key) const;

  // ---- ToUnicode ranges (steps of the font analysis) ----

  // The ranges of a ToUnicode program, read leniently as text: the first codespace
  // range (two hexadecimal digits set SingleByte), then the bfrange/bfchar (or
  // cidrange/cidchar) sections in order. Never raises.
  static void ProcessCMap(const std::string& CMap, bool& SingleByte, TPDFCMap& Ranges);
  // Base with the ranges laid over codes 0..255 (a later covering entry wins).
  static void ConvertCMapWideBase(const TPDFCMap& Ranges, const TPDFCharsetWide& Base, TPDFCharsetWide& Result);

  std::vector<std::unique_ptr<TRodevuPDFLibraryCMap>> CMapList;

 private:
  // Parses the program in Buffer and registers it under Encoding.
  int32_t AddParsedCMap(const std::string& Encoding, TZEVBuffer& Buffer);
};

}  // namespace pdfengine
