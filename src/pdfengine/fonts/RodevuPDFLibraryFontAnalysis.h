// The analysis of one font dictionary into a font record, used by the font collection
// only. The analysis works on local values, which a record receives at the end:
//   RodevuPDFLibraryFontAnalysis.cpp           order of the steps, encoding, the
//                                              record, ToUnicode and the display text
//   RodevuPDFLibraryFontAnalysisSimple.cpp     descriptor metrics, Type 1 and CFF
//                                              programs, the standard fonts, TrueType
//                                              programs, Type 3 fonts, simple widths
//   RodevuPDFLibraryFontAnalysisComposite.cpp  CID fonts: system info, encoding CMap,
//                                              character collections, widths, W2,
//                                              CIDToGIDMap
//   RodevuPDFLibraryFontChoice.cpp             the system font chosen for a font
//                                              without program
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

namespace pdfengine::fontanalysis {

// The standard fonts' alias lists ("name*name*...*"), substitute names and metrics, by
// index 1..14 (0 is unused).
struct TStandardFont {
  const char* Aliases;
  const char* Substitute;
  int32_t Ascent;
  int32_t Descent;
};
extern const TStandardFont kStandardFonts[15];
// The last standard font whose alias list holds Name + "*"; 0 for none.
int32_t StandardFontIndex(const std::string& Name);

// The name and style of a system font for a font without program, from the font's
// name and descriptor flags.
void MatchFont(TPDFSystemFont& Font, const std::string& FontName, int32_t Flags);
// A system-font drawer for a CJK face; its style from the font name's suffix.
std::unique_ptr<TPDFSimpleTrueTypeRasterizer> UseFont(const std::string& FontName, int32_t Charset,
                                                      const std::string& FaceName);
// The face of a CID font without program: by the start of its name, else by its Panose
// string, else by its flags. Table A serves CIDFontType0, table B CIDFontType2 (which
// may ask for another charset: Charset is changed then).
std::string CJKFaceA(const std::string& FontName, const std::string& Panose, int32_t Flags);
std::string CJKFaceB(const std::string& FontName, const std::string& Panose, int32_t Flags, int32_t& Charset);

// The built-in width table of HeiseiKakuGo-W5 (zlib-compressed blocks of 513 bytes).
const std::string& HeiseiKakuGoWidthTable();

class TFontAnalysis {
 public:
  TFontAnalysis(TPDFFontCollection& Fonts, TPDFDictionary* ParentDict);

  // The record made for RefOrDict; nullptr when the font makes none (a composite font
  // inside a composite font, or one without a single descendant).
  TPDFFontCollectionData* Run(TPDFObject* RefOrDict);

 private:
  // ---- Reading ----
  TPDFObject* Resolve(TPDFObject* Value) const { return Fonts.FindObject(Value); }
  // The font dictionary's value of Key, resolved.
  TPDFObject* Value(std::string_view Key) const;
  // The decoded bytes of the stream under Key (resolved); Found tells whether there
  // was one.
  std::string StreamUnder(TPDFDictionary* Dict, std::string_view Key, bool* Found = nullptr) const;

  // ---- Common steps ----
  void ReadEncoding();
  void SetEncodingName(const std::string& Name);
  static void ReadBBox(TPDFDictionary* Dict, TPDFFontBound& Bound);
  // Returns false for a composite font that is refused.
  bool Dispatch();
  void Tail();
  TPDFFontCollectionData* MakeRecord(TPDFIndRef* Ref);
  void FinalStage(TPDFFontCollectionData& Record, bool Composite);

  // ---- Simple fonts ----
  void DescriptorMetrics(bool TrueType);
  void Type1Branch();
  void StandardFont();
  void TrueTypeBranch();
  // What the stream of a TrueType font's program holds: a TrueType or OpenType program,
  // a Type 1 program, or a CFF program inside an OpenType one.
  static void ReadTrueTypeProgram(const TPDFFontCollection& Fonts, const std::string& Bytes,
                                  TPDFFontCollection::TProgram& Program);
  void TrueTypeProgram(const TPDFFontCollection::TProgram& Program);
  void Type3Branch();
  void SimpleWidths();

  // ---- Composite fonts ----
  bool Type0Branch();
  void CIDPreliminaries();
  std::string GetCIDSystemInfo(TPDFObject* Value) const;
  int32_t GetCharset(const std::string& CMapName);
  // The code page of the font's CID-to-Unicode list and the system charset of its
  // registered character collection (Adobe-Japan1, -GB1, -Korea1, -CNS1); 0 and 0 for
  // any other collection.
  struct TCollection {
    int32_t CodePage = 0;
    int32_t Charset = 0;
  };
  TCollection RegisteredCollection() const;
  // A CID font of a registered collection without ToUnicode program takes its
  // collection's CID-to-Unicode list when the branches chose none (a font with an
  // embedded program, or one without descriptor): the list is then the only source of
  // its text, as PDFium and mupdf read it, and stays so when a CIDToGIDMap stream later
  // becomes the glyph map. A font of the Identity ordering has no list.
  void CollectionUnicodeList();
  void CIDFontWithoutProgram(bool TrueType);
  void AdobeIdentity(bool TrueType);
  void CIDWidthsAndMetrics();
  void VerticalMetrics();
  void ReadCIDToGIDMap();
  void UseFontFor(int32_t Charset, const std::string& FaceName);

  TPDFFontCollection& Fonts;
  TPDFDictionary* ParentDict;
  TPDFIndRef* Ref = nullptr;
  TPDFDictionary* FontDict = nullptr;
  TPDFDictionary* Descriptor = nullptr;
  // The record made by a composite font's descendant.
  TPDFFontCollectionData* Descendant = nullptr;

  // ---- Local values ----
  std::string FontName = "Arial";
  std::string NameWithoutPrefix;
  std::string SubType;
  TPDFEncodingVector Vector = peStandard;
  TPDFCharsetNames Names;
  bool HasEncodingName = false;
  TPDFArray* Differences = nullptr;
  // A symbolic TrueType program's Differences, kept for the display text.
  TPDFArray* SymbolicDifferences = nullptr;
  bool Symbolic = false;
  TPDFCharsetWidths Widths{};
  double MissingWidth = 0;
  int32_t DW2_v = 880;
  int32_t DW2_w1 = -1000;
  std::vector<TPDFW2Entry> W2;
  int32_t DefaultWidth = 1000;
  int32_t Flags = 0;
  double Ascent = 0;
  double Descent = 0;
  double CapHeight = 0;
  TPDFFontBound Bound;
  int32_t FirstChar = 0;
  int32_t LastChar = 0;
  int32_t StandardIndex = 0;
  int32_t GIDToCIDMap = -1;
  TZEVWordPairList* CIDToGIDMap = nullptr;
  std::unique_ptr<TZEVWordPairList> OwnCIDToGIDMap;
  TZEVWordPairList* CIDToUnicodeList = nullptr;
  bool EncodingBuiltIn = false;
  bool AdobeGIDType0 = false;
  bool Embedded = false;
  bool Subsetted = false;
  std::string CIDEncoding;
  std::string CIDSystemInfo;
  std::string Panose;
  std::shared_ptr<TPDFFontRasterizer> Rasterizer;
  std::unique_ptr<TPDFCIDWidths> CIDWidths;
};

}  // namespace pdfengine::fontanalysis
