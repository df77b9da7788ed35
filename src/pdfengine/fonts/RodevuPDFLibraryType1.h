// The reader of embedded Type 1 and CFF font programs. It keeps what text extraction
// needs of a program: the built-in encoding (a glyph name per code), the font matrix,
// the glyph names with their charstrings, and the subroutines a charstring interpreter
// would use.
//
// The Type 1 side (RodevuPDFLibraryType1.cpp) reads PFB segments or the three portions
// of a PDF FontFile stream, turns the clear-text font dictionary into a dictionary
// object and decrypts the eexec portion for Subrs and CharStrings. The CFF side
// (RodevuPDFLibraryType1CFF.cpp) reads a Compact Font Format font set, bare or in an
// OpenType font's "CFF " table, turning each DICT into dictionary text for the same
// object store. Loads keep copies of what they read; nothing refers back to the bytes
// or stream a program came from. Nothing here raises: loads and decodes answer false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontBytes.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"
#include "pdfengine/reader/RodevuPDFLibraryMatrix.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

// The Font DICT of each glyph of a CID-keyed CFF font.
using TFDSelect = std::vector<int32_t>;

class TPDFType1Decoder : public TPDFFontRasterizer {
 public:
  TPDFType1Decoder();
  ~TPDFType1Decoder() override;

  // FFontMatrix.eM11: 1 for the usual matrix [0.001 0 0 0.001 0 0].
  double FontMatrixScaling() const override { return FFontMatrix.eM11; }

  // ---- Type 1 ----
  bool LoadPFBFromStream(TZEVStream& Stream);
  bool LoadPFBFromString(const std::string& Source);
  bool LoadPFBFromFile(const std::u16string& FileName);
  // The three portions of a FontFile stream by its Length1, Length2 and Length3; the
  // stream is read through OnStreamBytes under Ref, the reference it was reached by.
  bool LoadPFBFromPDFStream(TPDFStream* Stream, TPDFIndRef* Ref = nullptr);
  bool DecodeFontDict();
  bool DecodeEncryptedPortion();
  std::string DecryptedEncryptionPortion() const;

  // ---- CFF ----
  bool LoadCFFFromPDFStream(TPDFStream* Stream, TPDFIndRef* Ref = nullptr);
  // Reads a font set (or an OpenType font holding one) from the stream's position.
  bool LoadCFFFromStream(TZEVStream& Stream);
  bool LoadCFFFromString(const std::string& Source);
  // Moves the stream to the OpenType font's CFF table when it has one; answers false.
  bool LoadOpenTypeFromStream(TZEVStream& Stream);
  // The next CFF load treats the font as CID-keyed.
  void ForceCIDFont() { FForceCIDFont = true; }

  // ---- Queries ----
  int32_t GetCharStringCount() const { return FCharStringNames->Count(); }
  int32_t CharStringCount() const { return GetCharStringCount(); }
  std::string GetCharStringName(int32_t Index) const;
  TPDFCharsetNames GetEncoding() const { return FEncoding; }
  const std::string& ClearTextPortion() const { return FClearTextPortion; }
  const std::string& EncryptedPortion() const { return FEncryptedPortion; }
  const std::string& FixedContentPortion() const { return FFixedContentPortion; }
  TPDFDictionary* FontDict() const { return FFontDict; }

  // eexec decryption from 6 bytes after the first "eexec" (or from the start), the first
  // Skip plain bytes dropped.
  static std::string Decrypt(uint16_t Key, int32_t Skip, const std::string& Source);
  // The PostScript tokens of Text, with Subrs taken out into FSubrs and the program's
  // RD, ND and NP names found (FRD, FND, FNP).
  void Tokenize(const std::string& Text, std::vector<std::string>& List);
  // A CFF DICT as dictionary text; Private selects the Private DICT's operators. The
  // strings put into the text take their bytes from Budget (one sized by Data when none
  // is given); once it is spent they are written empty.
  std::string DecodeDict(std::string_view Data, bool Private, TZEVFontWorkBudget* Budget = nullptr) const;
  std::string GetSID(int32_t SID) const;

  std::unique_ptr<TVerorEDAStringList> FSubrs;
  std::unique_ptr<TVerorEDAStringList> FGlobalSubrs;
  std::vector<std::unique_ptr<TVerorEDAStringList>> FCIDSubrs;
  TFDSelect FCIDSelect;
  std::unique_ptr<TPDFStructure> FStructure;
  TPDFDictionary* FFontDict = nullptr;  // owned by FStructure
  std::string FClearTextPortion;
  std::string FEncryptedPortion;
  std::string FFixedContentPortion;
  std::unique_ptr<TVerorEDACaseSensitiveStringList> FCharStringNames;
  std::unique_ptr<TVerorEDAStringList> FCharStringValues;
  std::string FRD, FND, FNP;
  int32_t FCharStringType = 1;
  TPDFCharsetNames FEncoding;
  TPDFArray* FFontBBox = nullptr;         // owned by FStructure
  TPDFArray* FFontMatrixArray = nullptr;  // owned by FStructure
  TPDFXForm FFontMatrix;
  bool FIsCIDFont = false;
  bool FForceCIDFont = false;
  int32_t FLenIV = 4;
  // The work the last CFF load did (INDEX entries, glyph entries and bytes copied): tests
  // show with it that fonts of a set sharing their data do not read it again.
  int64_t FCFFWork = 0;

 private:
  struct TCFFLoad;
  bool IsRDToken(const std::string& T, const std::string& RDName) const;
  bool IsNDToken(const std::string& T, const std::string& NDName) const;
  // FontMatrix array of a parsed dictionary into FFontMatrixArray and FFontMatrix;
  // true when it was an array.
  bool TakeFontMatrix(TPDFDictionary* Dict);
  bool LoadCFFData(std::string Data, int64_t Start);
  void LoadTopDict(TCFFLoad& L, std::string_view TopDict, bool& MatrixSet);
  void ReadCharset(TCFFLoad& L, int64_t Charset);
  void DefaultCharset(TCFFLoad& L, int64_t Charset);
  void ReadEncoding(TCFFLoad& L);
  void DefaultEncoding(int64_t Encoding);
  void ReadFDSelect(TCFFLoad& L);
  void ReadFDArray(TCFFLoad& L, bool MatrixSet);
  // The Private DICT named by Dict's "Private" [offset size]; nullptr when none.
  TPDFDictionary* GetPrivateDict(TCFFLoad& L, TPDFDictionary* Dict, int64_t& PrivateOffset);
  // The Subrs INDEX of a Private DICT into List.
  void ReadPrivateSubrs(TCFFLoad& L, TPDFDictionary* Dict, TVerorEDAStringList& List);

  // Set while a CFF load runs (the String INDEX for GetSID).
  const std::vector<std::string_view>* FStrings = nullptr;
};

}  // namespace pdfengine
