// The order of a font's analysis, its encoding, the record it makes, and the Unicode
// text of the record's codes from the ToUnicode program and the glyph names.
#include "pdfengine/fonts/RodevuPDFLibraryFontAnalysis.h"

#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"
#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeRasterizer.h"

namespace pdfengine::fontanalysis {

namespace {

// Type0 is not counted, so the CID steps of Run apply to descendant dictionaries and not to the
// composite font holding them.
bool IsCIDFont(const std::string& SubType) { return SubType == "CIDFontType0" || SubType == "CIDFontType2"; }

}  // namespace

TFontAnalysis::TFontAnalysis(TPDFFontCollection& AFonts, TPDFDictionary* AParentDict)
    : Fonts(AFonts), ParentDict(AParentDict) {
  // Names is filled from the default peStandard vector at once, so a record made before any
  // encoding is read still carries glyph names; ReadEncoding fills it again when Vector changes.
  GetCharsetNames(Vector, Names);
}

TPDFObject* TFontAnalysis::Value(std::string_view Key) const {
  // Needs FontDict, so it can only be used after Run has resolved the font dictionary.
  return Resolve(FontDict->FindValueByKeyName(Key, false));
}

std::string TFontAnalysis::StreamUnder(TPDFDictionary* Dict, std::string_view Key, bool* Found) const {
  TPDFObject* value = Dict->FindValueByKeyName(Key, false);
  TPDFStream* stream = ToStream(Resolve(value));
  if (Found) *Found = stream != nullptr;
  // The indirect reference of the value, when it was one, goes along with the stream; Found is set
  // before decoding, and a missing stream is passed on as nullptr.
  return Fonts.StreamBytes(stream, ToIndRef(value));
}

TPDFFontCollectionData* TFontAnalysis::Run(TPDFObject* RefOrDict) {
  // Ref stays null when a direct dictionary is given, and the record's ObjNum is then 0.
  Ref = ToIndRef(RefOrDict);
  FontDict = ToDictionary(Resolve(RefOrDict));
  // Not a font dictionary: a record of the start values, without Unicode text.
  if (!FontDict) return MakeRecord(Ref);

  Descriptor = ToDictionary(Value("FontDescriptor"));
  if (Descriptor) {
    if (const TPDFNumeric* missing = ToNumeric(Resolve(Descriptor->FindValueByKeyName("MissingWidth", false))))
      MissingWidth = missing->AsDouble();
    // Every code starts at MissingWidth (0 without that key); the width steps in Tail overwrite
    // the codes they cover.
    Widths.fill(MissingWidth);
  }
  if (const TPDFName* base = ToName(Value("BaseFont"))) {
    FontName = base->FValue;
    // A subset name carries a six-letter tag and a plus sign, as in "ABCDEF+Helvetica", so index 6
    // is '+'.
    Subsetted = FontName.size() > 7 && FontName[6] == '+';
  }
  // The encoding is read before the branches so that Vector and Names are set when they run.
  ReadEncoding();
  ReadBBox(FontDict, Bound);
  if (const TPDFName* subtype = ToName(Value("Subtype"))) {
    SubType = subtype->FValue;
    // A composite font nested in a composite font (itself included) is refused: it has
    // no glyphs of its own, and following it could go round for ever.
    if (SubType == "Type0" && ParentDict) return nullptr;
    // The CID preliminaries come first because the branches use the CIDEncoding, Panose and
    // DefaultWidth they set.
    if (IsCIDFont(SubType)) CIDPreliminaries();
    if (!Dispatch()) return nullptr;
    // This runs after the branches so that a list already chosen through GetCharset is kept.
    if (IsCIDFont(SubType)) CollectionUnicodeList();
  }
  Tail();

  if (SubType == "Type0") {
    // Type0Branch set Descendant, since Dispatch returned false otherwise; the Type0 font makes no
    // record of its own and reuses the descendant's.
    TPDFFontCollectionData& record = *Descendant;
    record.IsComposite = true;
    record.SingleByteCMap = false;
    // GIDToCIDMap is -1 when no CMap was found, so it is range-checked before indexing CMapList.
    if (record.GIDToCIDMap >= 0 && record.GIDToCIDMap < Fonts.CMapCount() &&
        Fonts.CMapList[static_cast<size_t>(record.GIDToCIDMap)]->FSingleByteCMap)
      record.SingleByteCMap = true;
    FinalStage(record, true);
    return &record;
  }
  TPDFFontCollectionData* record = MakeRecord(Ref);
  // A symbolic simple font is treated as composite in FinalStage: a ToUnicode name gives the
  // identity map, and without ToUnicode its SymbolicDifferences are applied again.
  FinalStage(*record, Symbolic);
  return record;
}

void TFontAnalysis::SetEncodingName(const std::string& Name) {
  HasEncodingName = true;
  // An unknown name leaves Vector unchanged, but HasEncodingName is still set.
  if (Name == "StandardEncoding")
    Vector = peStandard;
  else if (Name == "WinAnsiEncoding")
    Vector = peWinAnsi;
  else if (Name == "MacRomanEncoding")
    Vector = peMacRoman;
  else if (Name == "PDFDocEncoding")
    Vector = pePDFDoc;
  else if (Name == "MacExpertEncoding")
    Vector = peMacExpertEncoding;
}

void TFontAnalysis::ReadEncoding() {
  TPDFObject* encoding = Value("Encoding");
  if (const TPDFName* name = ToName(encoding)) {
    SetEncodingName(name->FValue);
  } else if (TPDFDictionary* dict = ToDictionary(encoding)) {
    if (const TPDFName* base = ToName(Resolve(dict->FindValueByKeyName("BaseEncoding", false))))
      SetEncodingName(base->FValue);
    // Differences is only kept here; it is applied to Names in Tail, after the base encoding has
    // been loaded again below.
    if (TPDFArray* differences = ToArray(Resolve(dict->FindValueByKeyName("Differences", false))))
      Differences = differences;
  }
  GetCharsetNames(Vector, Names);
}

void TFontAnalysis::ReadBBox(TPDFDictionary* Dict, TPDFFontBound& Bound) {
  const TPDFArray* box = ToArray(Dict->FindValueByKeyName("FontBBox", true));
  // Any array length other than four leaves Bound unchanged; a non-numeric entry leaves only its
  // own side unchanged.
  if (!box || box->GetCount() != 4) return;
  int32_t* members[4] = {&Bound.Left, &Bound.Bottom, &Bound.Right, &Bound.Top};
  for (int32_t i = 0; i < 4; ++i) {
    if (const TPDFNumeric* number = ToNumeric(box->GetItem(i))) *members[i] = number->AsInteger();
  }
}

bool TFontAnalysis::Dispatch() {
  if (SubType == "Type1" || SubType == "MMType1" || SubType == "CIDFontType0") {
    // A Type 1 font without descriptor is handled as one of the standard fonts.
    if (Descriptor)
      Type1Branch();
    else
      StandardFont();
  } else if (SubType == "TrueType" || SubType == "CIDFontType2") {
    // A TrueType font without descriptor gets nothing here and is left to the substitute in Tail.
    if (Descriptor) TrueTypeBranch();
  } else if (SubType == "Type3") {
    if (Fonts.FInstallFonts) Type3Branch();
  } else if (SubType == "Type0") {
    // Only this branch can refuse the font.
    return Type0Branch();
  }
  return true;
}

void TFontAnalysis::Tail() {
  // The substitute is made only when installing fonts and when no branch has already set a drawer.
  if (Fonts.FInstallFonts && !Rasterizer && SubType != "Type0") {
    // A substitute for a font without program: a system font, whose widths (750 from
    // code 29 on, the holder having no program) stand until the font's own widths.
    auto substitute = std::make_unique<TPDFTrueTypeRasterizer2>();
    substitute->SetIsZapfDingbats(FontName == "ZapfDingbats");
    if (substitute->IsZapfDingbats())
      substitute->GetFont().Name = "Symbol";
    else
      MatchFont(substitute->GetFont(), FontName, Flags);
    substitute->LoadFromFont();
    if (Differences) {
      ApplyDifferencesArray(Names, Differences);
      // Applied before GetWidths so the substitute measures the renamed glyphs, then cleared so
      // the step below does not apply it a second time.
      Differences = nullptr;
    }
    substitute->GetWidths(Names, Widths);
    Rasterizer = std::move(substitute);
  }
  if (Differences) ApplyDifferencesArray(Names, Differences);
  // A standard font's AFM widths overwrite the substitute's widths for the names they cover.
  if (StandardIndex) GetAFMWidths(StandardIndex, Names, Widths);
  // The font's own widths come last, so they win over both the substitute and the AFM widths.
  if (IsCIDFont(SubType))
    CIDWidthsAndMetrics();
  else
    SimpleWidths();
}

TPDFFontCollectionData* TFontAnalysis::MakeRecord(TPDFIndRef* ARef) {
  // The collection owns the record through FFontData; the returned pointer stays valid while the
  // collection keeps it.
  auto made = std::make_unique<TPDFFontCollectionData>();
  TPDFFontCollectionData& record = *made;
  record.ObjNum = ARef ? ARef->ObjNum : 0;
  record.Widths = Widths;
  record.DW2_v = DW2_v;
  record.DW2_w1 = DW2_w1;
  record.W2 = W2;
  record.FontName = FontName;
  // Rasterizer, CIDWidths and OwnCIDToGIDMap are moved out, so a second record from the same
  // analysis would get them empty.
  record.Rasterizer = std::move(Rasterizer);
  record.Encoding = Names;
  record.CIDWidths = std::move(CIDWidths);
  record.Ascent = Ascent;
  record.Descent = Descent;
  record.Bound = Bound;
  record.FirstChar = FirstChar;
  record.LastChar = LastChar;
  record.CIDToGIDMap = CIDToGIDMap;
  record.FOwnCIDToGIDMap = std::move(OwnCIDToGIDMap);
  record.HasOwnCIDToGIDMap = record.FOwnCIDToGIDMap != nullptr;
  record.CIDToUnicodeList = CIDToUnicodeList;
  record.EncodingBuiltIn = EncodingBuiltIn;
  record.AdobeGIDType0 = AdobeGIDType0;
  record.GIDToCIDMap = GIDToCIDMap;
  record.CIDEncoding = CIDEncoding;
  record.CIDSystemInfo = CIDSystemInfo;
  record.Panose = Panose;
  record.Embedded = Embedded;
  record.Subsetted = Subsetted;
  record.SubType = SubType;
  // The record becomes the last entry, which FinalStage uses for the name of a simple font's
  // ToUnicode CMap.
  Fonts.FFontData.push_back(std::move(made));
  return &record;
}

void TFontAnalysis::FinalStage(TPDFFontCollectionData& Record, bool Composite) {
  TPDFObject* value = Value("ToUnicode");
  std::string text;
  bool present = false;
  const bool isStream = ToStream(value) != nullptr;
  if (isStream) {
    text = StreamUnder(FontDict, "ToUnicode");
    present = true;
  } else if (const TPDFName* name = ToName(value)) {
    text = name->FValue;
    present = true;
  }

  if (present) {
    // The ToUnicode CMap is registered under the position of the last record in the collection, as
    // a decimal string.
    const std::string index = std::to_string(Fonts.FontDataCount() - 1);
    if (Composite && !isStream) {
      Record.ToUnicodeMap = std::make_unique<TRodevuPDFLibraryCMap>();
      // For a composite font a ToUnicode name gives an identity mapping, but the name's text is
      // still passed to ProcessCMap below.
      Record.ToUnicodeMap->SetIdentityMapping();
    } else {
      Record.ToUnicodeMap = ResourcesAddToUnicodeCMapFromString(index, text);
    }
    // A single-byte encoding CMap stays single-byte whatever the ToUnicode program's
    // codespace says.
    bool scratch = false;
    // Example: a composite record already marked single-byte points singleByte at scratch, so
    // ProcessCMap cannot clear the flag; otherwise it writes the record's flag directly.
    bool& singleByte = Composite && Record.SingleByteCMap ? scratch : Record.SingleByteCMap;
    TPDFCMap ranges;
    TPDFFontCollection::ProcessCMap(text, singleByte, ranges);
    Record.DisplayCS2 = std::move(ranges);
    TPDFCharsetWide base;
    GetUnicode(Names, base);
    // The display text combines the CMap's ranges with the Unicode values of the glyph names.
    TPDFFontCollection::ConvertCMapWideBase(Record.DisplayCS2, base, Record.DisplayCSW);
    return;
  }
  if (Composite && SymbolicDifferences) {
    // Names is rebuilt from the base vector, which drops the Differences applied in Tail, before
    // only the symbolic Differences are applied.
    GetCharsetNames(Vector, Names);
    ApplyDifferencesArray(Names, SymbolicDifferences);
  }
  // With no ToUnicode, the display text comes from the glyph names alone.
  GetUnicode(Names, Record.DisplayCSW);
}

}  // namespace pdfengine::fontanalysis
