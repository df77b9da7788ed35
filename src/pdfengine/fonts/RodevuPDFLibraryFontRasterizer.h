// The per-document cache of analysed fonts, the record of one analysed font, and the
// font-program objects a record owns: the common base of the rasterizers, the Type 3
// font and the stand-in for a system font.
//
// Whenever a content stream selects a font, the interpreter asks the collection for
// the font's record (GetFontData, GetFontDataFromDict) and then reads FoundFontData()
// field by field. A font is analysed once per indirect object, and direct font
// dictionaries once per set of entries, whether the analysis made a record, none, or
// raised; the records live as long as the collection. A
// document keeps one collection for all its pages, so a font shown on every page is
// analysed once, and an embedded program is read once however many fonts name it:
// records hold their own copies of what they need (or share a program read for
// several), never a pointer into a page's objects.
//
// Nothing in this program paints a page, so the rasterizers keep what text extraction
// needs of them (a Type 3 font's matrix and fill colour, a TrueType program's widths,
// a Type 1 or CFF program's built-in encoding) and no glyph drawing.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"
#include "pdfengine/reader/RodevuPDFLibraryMatrix.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"
#include "pdfengine/fonts/RodevuPDFLibraryCMap.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"

namespace pdfengine {

class TPDFType3Rasterizer;
class TPDFType1Decoder;
class TPDFTrueTypeParser;

class TPDFFontRasterizer {
 public:
  TPDFFontRasterizer() = default;
  virtual ~TPDFFontRasterizer() = default;
  TPDFFontRasterizer(const TPDFFontRasterizer&) = delete;
  TPDFFontRasterizer& operator=(const TPDFFontRasterizer&) = delete;

  // How the program's glyph space relates to 1000 units per em.
  virtual double FontMatrixScaling() const = 0;
  // This rasterizer as a Type 3 font's, else nullptr; asked by every text-showing
  // operator, so without a type lookup.
  virtual TPDFType3Rasterizer* AsType3() { return nullptr; }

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
  // The text rendering mode of the text being shown, set by the text-showing code
  // before each use (a program read once may serve several fonts).
  int32_t RenderingMode = 0;
};

// The system font a rasterizer would draw with: what is left of a canvas font when
// nothing is drawn. This program lists no installed fonts, so the choice always ends
// in its fallbacks.
struct TPDFSystemFont {
  std::string Name;
  bool Bold = false;
  bool Italic = false;
};

// Draws with a system font instead of an embedded program (CJK fonts without program,
// standard fonts when painting uses system fonts directly).
class TPDFSimpleTrueTypeRasterizer : public TPDFFontRasterizer {
 public:
  double FontMatrixScaling() const override { return 1.0; }
  TPDFSystemFont& Font() { return FFont; }
  const TPDFSystemFont& Font() const { return FFont; }

  TPDFSystemFont FFont;
};

class TPDFType3Rasterizer : public TPDFFontRasterizer {
 public:
  TPDFType3Rasterizer();
  ~TPDFType3Rasterizer() override;

  double FontMatrixScaling() const override { return 1.0; }
  TPDFType3Rasterizer* AsType3() override { return this; }
  // Takes the font's matrix and decoded glyph procedures. Nothing of Dict is kept: the
  // record serves every page of the document, and a dictionary may not outlive the
  // page it was read for.
  void LoadFromPDFDict(TPDFDictionary* Dict);
  // The decoded glyph procedure of CharName; empty when the font has none.
  std::string GetCharProc(const std::string& CharName) const;

  uint32_t FillColor() const { return FFillColor; }
  void SetFillColor(uint32_t Value) { FFillColor = Value; }

  // Glyph name -> index into CharProcs (kept as the item's object), sorted after loading.
  TVerorEDACaseSensitiveStringList CharNames;
  TVerorEDAStringList CharProcs;
  uint32_t FFillColor = 0;
  TPDFXForm FontMatrix;
};

// Vertical metrics of the CIDs StartCID..EndCID (a font's W2).
struct TPDFW2Entry {
  int32_t StartCID = 0;
  int32_t EndCID = 0;
  int32_t w1y = 0;
  int32_t v1x = 0;
  int32_t v1y = 0;
};

// A font bounding box: Left = llx, Bottom = lly, Right = urx, Top = ury.
struct TPDFFontBound {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// The widths of a CID font: the entry "Default" and entries "CID:" + decimal CID, each
// with its width in glyph units. Lookups find the first entry of a key. Only the first
// entry of a CID is kept: a later one could never be found, and a font's W array may
// repeat a range of 65536 CIDs any number of times. CIDs are 0..65535, the values a
// shown code or its CMap can give.
class TPDFCIDWidths {
 public:
  static constexpr int32_t kDefault = -1;
  static constexpr int32_t kLastCID = 0xFFFF;

  // Appends an entry for CID (kDefault: "Default"); a CID that has an entry, and one
  // outside 0..kLastCID, is passed over.
  void Add(int32_t CID, int32_t Width);
  // Puts a "Default" entry in front of all others.
  void InsertDefault(int32_t Width);

  int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
  // "Default" or "CID:" + decimal CID.
  std::string QGet(int32_t Index) const;
  int32_t Width(int32_t Index) const { return FEntries.at(static_cast<size_t>(Index)).second; }
  // Index of the first entry of Key ("Default", "CID:" + decimal; letter case ignored);
  // -1 when none.
  int32_t IndexOf(std::string_view Key) const;
  int32_t IndexOfCID(int32_t CID) const;
  int32_t IndexOfDefault() const;
  // Index when it names an entry (>= 0), else the index of "Default" (-1 when none). A
  // CID's own entry is never the "Default" entry.
  int32_t IndexOrDefault(int32_t Index) const { return Index >= 0 ? Index : FFirstDefault; }
  // The width of CID's entry, else of "Default"; false when there is neither.
  bool FindWidth(int32_t CID, int32_t& Result) const;

 private:
  std::vector<std::pair<int32_t, int32_t>> FEntries;  // CID (or kDefault), width
  // By CID, the index of its first entry (-1: none), as far as the highest CID added.
  std::vector<int32_t> FFirst;
  int32_t FFirstDefault = -1;
};

// One analysed font. Widths are in thousandths of a text-space unit (glyph space for
// a Type 3 font). Single-byte codes index the 256-entry arrays; a composite font's
// codes go through its CMaps.
class TPDFFontCollectionData {
 public:
  TPDFFontCollectionData() = default;
  TPDFFontCollectionData(const TPDFFontCollectionData&) = delete;
  TPDFFontCollectionData& operator=(const TPDFFontCollectionData&) = delete;

  // The font's object number (0 for a direct dictionary).
  int32_t ObjNum = 0;
  TPDFCharsetWidths Widths{};
  // DW2: vertical origin y and vertical displacement.
  int32_t DW2_v = 880;
  int32_t DW2_w1 = -1000;
  std::vector<TPDFW2Entry> W2;
  // BaseFont, or the substitute name of a standard font; the descendant's for a
  // composite font.
  std::string FontName = "Arial";
  // Shared with the other records of fonts that name the same embedded Type 1 or CFF
  // program.
  std::shared_ptr<TPDFFontRasterizer> Rasterizer;
  // Glyph name of each code, Differences applied.
  TPDFCharsetNames Encoding;
  bool IsComposite = false;
  std::unique_ptr<TPDFCIDWidths> CIDWidths;  // CID fonts only
  double Ascent = 0;
  double Descent = 0;
  TPDFFontBound Bound;
  // Unicode text of each single-byte code.
  TPDFCharsetWide DisplayCSW;
  // The ToUnicode program's code ranges.
  TPDFCMap DisplayCS2;
  int32_t FirstChar = 0;
  int32_t LastChar = 0;
  // CID -> glyph index from the font's CIDToGIDMap stream (owned, HasOwnCIDToGIDMap),
  // or the shared CID-to-Unicode list of a CJK character collection (not owned).
  TZEVWordPairList* CIDToGIDMap = nullptr;
  bool HasOwnCIDToGIDMap = false;
  // The shared CID-to-Unicode list of the font's character collection (not owned);
  // nullptr when none was chosen. A CIDToGIDMap stream replaces the list as the glyph
  // map, but the CIDs' text stays the collection's.
  TZEVWordPairList* CIDToUnicodeList = nullptr;
  // The encoding CMap is embedded in the file.
  bool EncodingBuiltIn = false;
  // Id of the encoding CMap in the collection's CMap list; -1 for none.
  int32_t GIDToCIDMap = -1;
  std::unique_ptr<TRodevuPDFLibraryCMap> ToUnicodeMap;
  bool SingleByteCMap = false;
  // Name of the encoding CMap; ending in "-V": vertical writing.
  std::string CIDEncoding;
  // Registry-Ordering-Supplement.
  std::string CIDSystemInfo;
  // A CID font of Adobe-Identity-0 without embedded program.
  bool AdobeGIDType0 = false;
  TPDFEncodingVector Enc = peStandard;
  std::string Panose;
  bool Embedded = false;
  bool Subsetted = false;
  // The dictionary's Subtype; the descendant's for a composite font.
  std::string SubType;

  // Holds CIDToGIDMap when the record read it from its own stream.
  std::unique_ptr<TZEVWordPairList> FOwnCIDToGIDMap;
};

class TPDFFontCollection {
 public:
  TPDFFontCollection();
  ~TPDFFontCollection();
  TPDFFontCollection(const TPDFFontCollection&) = delete;
  TPDFFontCollection& operator=(const TPDFFontCollection&) = delete;

  // ---- Fonts ----

  // Selects the font of an indirect reference, analysing it on first use (the object
  // number is the key). FoundFontData() is nullptr for a font that makes no record (a
  // composite font without one usable descendant). A reference that leads to no
  // dictionary (object 0, a free or missing object, anything else) names no font and
  // leaves the selection as it was. A font whose analysis raised raises the same again
  // at every later selection, without being analysed again, and leaves the selection
  // as it was; but an analysis that wanted an object the reader could no longer keep
  // (EPDFKeptValuesError) is not remembered: the next selection analyses the font again.
  void GetFontData(TPDFIndRef* Ref);
  // Selects the font of a direct font dictionary. Dictionaries of the same entries
  // (references compared by their numbers) are one font, analysed once per collection:
  // a page's copy of a font goes with its page, while its entries can be met again on
  // any page. The dictionary's address is remembered too, so that every later Tf of it
  // is a lookup by address: for the collection's life when a structure the collection
  // was told of (KeepAddressesOf) owns the dictionary, else until
  // ForgetDictionaryAddresses. An analysis that raised is remembered the same ways,
  // and its exception raised again as GetFontData raises it, but for want of room,
  // which is never remembered.
  void GetFontDataFromDict(TPDFDictionary* Dict);
  // The objects of Structure outlive the collection, and none of them changes while it
  // lives: a direct font dictionary among them is known by its address, and written
  // out as a key once however many pages select it.
  void KeepAddressesOf(const TPDFStructure* Structure);
  // Whether a structure told of by KeepAddressesOf owns Dict, which then stays, unchanged,
  // for the collection's life.
  bool Keeps(const TPDFDictionary* Dict) const;
  // The direct dictionaries selected so far that no such structure owns may go (their
  // page is done with): the next selection of one finds its font by its entries.
  void ForgetDictionaryAddresses() { FDictionaryAddresses.clear(); }
  // Selects the record of an object number already analysed; unchanged when none.
  void FastGetFontData(int32_t ObjNum);
  TPDFFontCollectionData* FoundFontData() const { return FFoundFontData; }
  // No font selected, as at the start of a page: a page that shows text before any
  // font selection shows none, whatever the page before selected last.
  void ClearSelection() { FFoundFontData = nullptr; }
  // How many font dictionaries were analysed (a composite font and its descendant are
  // two).
  int64_t AnalysisCount() const { return FAnalyses; }
  // Object numbers compared by the map's searches and insertions so far.
  int64_t FontsCompared() const { return FFontsCompared; }
  // How many embedded programs were read from their streams.
  int64_t ProgramReadCount() const { return FProgramReads; }
  // The bytes written so far for the keys of direct dictionaries.
  int64_t DictionaryKeyBytes() const { return FKeyBytes; }

  // ---- Embedded programs ----

  // What a font program stream gave when read one way. The readers are shared by every
  // font that names the stream; nullptr where the reading made none.
  struct TProgram {
    // A Type 1 or CFF program (also one found where a TrueType program was expected).
    std::shared_ptr<TPDFType1Decoder> Decoder;
    // The tables of a TrueType or OpenType program without CFF outlines.
    std::shared_ptr<TPDFTrueTypeParser> TrueType;
    // The decoder read a Type 1 program in place of a TrueType one.
    bool Type1InPlace = false;
    // The stream decoded to no bytes.
    bool Empty = false;
  };
  // How a stream is read as a program; a stream read another way is another program.
  enum TProgramReading : uint8_t { prType1 = 1, prCFF, prTrueType };
  // The program of the stream Value names, read by Read on its first request for this
  // reading and given again after: a reference is known by its object number, as the
  // fonts are. A read that raised raises the same again, but for want of room, which
  // is read again at the next request. A stream not reached through a reference is read
  // at every request.
  TProgram ReadProgram(TPDFObject* Value, TProgramReading Reading, const std::function<void(TProgram&)>& Read);

  // Analyses a font dictionary (ParentDict: the composite font of a descendant, else
  // nullptr) and appends its record, which it returns; nullptr when the font makes
  // none. An exception from a stream or program read ends the analysis: the records
  // it appended are dropped and the exception reaches the caller.
  TPDFFontCollectionData* AnalyseFont(TPDFObject* RefOrDict, TPDFDictionary* ParentDict);
  // The codes of a shown string in the selected composite font: big-endian byte pairs
  // for a font without CIDSystemInfo, else as its encoding CMap splits them (none when
  // it has no CMap).
  void GetCodeList(const std::string& Text, TVerorEDACodeList& CodeList) const;
  // Unicode text of one code of the selected font by its own tables.
  std::u16string GetWideMap(int32_t CharCode) const;
  // The same text without a copy: a view into the font's record, or into Buffer when
  // the text is made for the code. Valid while the record lives and Buffer is unchanged.
  std::u16string_view GetWideMap(int32_t CharCode, std::u16string& Buffer) const;
  // The Unicode text of Code of the selected composite font, as text showing reads it:
  // the ToUnicode program's alone when the font has one; else, by the CID the encoding
  // CMap gives Code (Code itself when it gives none), the text of the CID in the
  // collection's CID-to-Unicode list (for a font without list, the number of the glyph
  // its CIDToGIDMap gives the CID, read as text), else the standard string of a CID
  // font of Adobe-Identity without program, else the CID itself. Empty when none; a
  // view as GetWideMap gives. CID receives the key of the code's width: that CID, or
  // Code for a font with ToUnicode.
  std::u16string_view GetCompositeText(uint16_t Code, int32_t& CID, std::u16string& Buffer) const;
  // The index of the selected composite font's CIDWidths entry for CID (as
  // GetCompositeText gave it), else for the value its encoding CMap gives CID, else of
  // "Default"; -1 when there is none of them.
  int32_t CompositeWidthIndex(int32_t CID) const;

  // Ref resolved through OnFindObject (the reference's own lookup when unassigned); any
  // other object as it is.
  TPDFObject* FindObject(TPDFObject* Ref) const;
  // The decoded bytes of a stream reached through Ref (nullptr for a direct one).
  std::string StreamBytes(TPDFStream* Stream, TPDFIndRef* Ref) const;

  // Enters the records made since the last update into the map, each under its object
  // number; a number already there keeps its record.
  void UpdateMapObjNum();
  // Index in FFontData of the record of ObjNum; -1 when none.
  int32_t FindMapObjNum(int32_t ObjNum) const;

  // A CID font's W array: "Default" -> DefaultWidth, then an entry per CID of its
  // ranges (CIDs 0..65535; a range reaching past them is cut).
  std::unique_ptr<TPDFCIDWidths> DecodeCIDWidths(TPDFArray* W, int32_t DefaultWidth, double Scale) const;
  // A built-in width table: zlib-compressed blocks of 513 bytes (a high byte, then the
  // big-endian widths of its 256 codes; 0 for none): "Default" -> 0, then the entries.
  static std::unique_ptr<TPDFCIDWidths> DecodeCJKCIDWidths(const std::string& Table, int32_t DefaultWidth);

  int32_t FontDataCount() const { return static_cast<int32_t>(FFontData.size()); }
  TPDFFontCollectionData* FontData(int32_t Index) const { return FFontData.at(static_cast<size_t>(Index)).get(); }

  // Embedded font programs, Type 3 fonts and substitutes for fonts without program are
  // read and made.
  bool FInstallFonts = false;
  // The collection serves text extraction.
  bool FUsingTextFunnel = false;
  // Painting draws standard fonts with system fonts directly.
  bool FDirectFonts = false;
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

  // Each object number compared is counted in the collection's FFontsCompared.
  struct TCountedLess {
    int64_t* Count;
    bool operator()(int32_t A, int32_t B) const {
      ++*Count;
      return A < B;
    }
  };
  int64_t FFontsCompared = 0;
  // The cache: the index in FFontData of the record of each object number, in order of
  // the numbers. A tree: a page of thousands of fonts adds each in the time of a search,
  // where a sorted array moves or sorts all the others for each.
  std::map<int32_t, int32_t, TCountedLess> FMapIndex{TCountedLess{&FFontsCompared}};
  // The records of FFontData entered into the map, from the first.
  size_t FMapped = 0;
  // Every record made, in the order of analysis.
  std::vector<std::unique_ptr<TPDFFontCollectionData>> FFontData;
  TPDFFontCollectionData* FFoundFontData = nullptr;
  // Names of temporary font files to delete with the collection (nothing adds any).
  TVerorEDAStringList ResourceList;
  // The interpreter's indexes of the font resource dictionaries that kept structures own
  // (the first entry of each name), each made at the dictionary's first search of a
  // page and kept, as the dictionary is, for the collection's life: every page that
  // shares the dictionary (inherited from the page tree, a resource object, the
  // resources of a form drawn on every page) finds its names without indexing it again.
  std::unordered_map<const TPDFDictionary*, std::unordered_map<std::string_view, TPDFObject*>> FKeptFontIndexes;

 private:
  // What the analysis of a font gave: its record (nullptr: none), or the exception it
  // raised. A font is analysed once, whatever it gave: a font that raised would
  // otherwise be analysed again (and a direct one written out as a key again) at every
  // selection, on every page that draws it. Want of room is the one failure that makes
  // no outcome: it is the reader's state, not the font's.
  struct TOutcome {
    TPDFFontCollectionData* Record = nullptr;
    std::exception_ptr Failure;
  };
  // Object numbers of fonts whose analysis made no record, each with the exception it
  // raised (null for a font that makes none).
  std::unordered_map<int32_t, std::exception_ptr> FUnrecorded;
  // Direct font dictionaries already analysed, by their entries written as
  // DictionaryKey writes them.
  std::unordered_map<std::string, TOutcome> FDirectDictFonts;
  // The same outcomes by the address of a dictionary selected since the last
  // ForgetDictionaryAddresses.
  std::unordered_map<const TPDFDictionary*, TOutcome> FDictionaryAddresses;
  // The structures told of by KeepAddressesOf, and the outcomes by the address of each
  // dictionary of theirs selected so far.
  std::vector<const TPDFStructure*> FKeptStructures;
  std::unordered_map<const TPDFDictionary*, TOutcome> FKeptAddresses;
  int64_t FKeyBytes = 0;
  int64_t FAnalyses = 0;
  // Programs read, by object number and reading; a read that raised keeps its exception.
  struct TReadProgram {
    TProgram Program;
    std::exception_ptr Failure;
  };
  std::unordered_map<uint64_t, TReadProgram> FPrograms;
  int64_t FProgramReads = 0;

  // Dict's entries written so that two dictionaries give the same text exactly when
  // every value is the same (names, strings and numbers by their exact bytes and bits,
  // references by their numbers); false for one that holds a stream or nests deeper
  // than a parsed object can.
  static bool DictionaryKey(const TPDFDictionary& Dict, std::string& Key);

  // Analyses a direct font dictionary as a font of its own (number 0).
  TOutcome AnalyseDirect(TPDFDictionary* Dict);
  // Selects the record of Outcome, or raises its exception and leaves the selection.
  void Select(const TOutcome& Outcome);

  // Parses the program in Buffer and registers it under Encoding.
  int32_t AddParsedCMap(const std::string& Encoding, TZEVBuffer& Buffer);
  // GetWideMap for all but a simple font's code that has text of its own.
  std::u16string_view MadeWideMap(int32_t CharCode, std::u16string& Buffer) const;
};

// Inline: text showing asks it for every code, and most are a simple font's.
inline std::u16string_view TPDFFontCollection::GetWideMap(int32_t CharCode, std::u16string& Buffer) const {
  const TPDFFontCollectionData* font = FFoundFontData;
  if (font && !font->IsComposite && CharCode >= 0 && CharCode <= 255) {
    const std::u16string& text = font->DisplayCSW[static_cast<size_t>(CharCode)];
    if (text.size() != 1 || text[0] != u'\0') return text;
  }
  return MadeWideMap(CharCode, Buffer);
}

}  // namespace pdfengine
