// The branches of a font's analysis that read its descriptor and embedded program:
// Type 1 and CFF programs, the standard fonts without descriptor, TrueType programs
// (with Type 1 and CFF programs found in their place), Type 3 fonts, and the widths of
// simple fonts.
#include "pdfengine/fonts/RodevuPDFLibraryFontAnalysis.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"
#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeRasterizer.h"
#include "pdfengine/fonts/RodevuPDFLibraryType1.h"

namespace pdfengine::fontanalysis {

namespace {

// A descriptor metric: descriptors that give metrics in text-space units (a value that
// rounds to -1, 0 or 1) are scaled to glyph units.
void ReadScaled(TPDFObject* Value, double& Metric) {
  // AsInteger rounds, so a text-space value such as 0.72 gives 1 and is stored as 720, and -0.21
  // gives 0 and is stored as -210; a value such as 880.4 is outside -1..1 and is stored as the
  // rounded 880.
  const TPDFNumeric* number = ToNumeric(Value);
  // A missing or non-numeric entry leaves Metric as it was, so an earlier default survives.
  if (!number) return;
  const int32_t rounded = number->AsInteger();
  Metric = rounded >= -1 && rounded <= 1 ? number->AsDouble() * 1000 : rounded;
}

}  // namespace

// Descriptor must be set before this runs, since it is dereferenced without a check. CapHeight is
// read only for TrueType, because only TrueTypeBranch uses it to repair Ascent.
void TFontAnalysis::DescriptorMetrics(bool TrueType) {
  // Each key is looked up directly in the descriptor and then passed through Resolve, so an
  // indirect reference reaches the number it points to.
  const auto value = [&](std::string_view Key) { return Resolve(Descriptor->FindValueByKeyName(Key, false)); };
  ReadScaled(value("Ascent"), Ascent);
  ReadScaled(value("Descent"), Descent);
  if (TrueType) ReadScaled(value("CapHeight"), CapHeight);
  ReadBBox(Descriptor, Bound);
  if (const TPDFNumeric* flags = ToNumeric(value("Flags"))) Flags = flags->AsInteger();
}

// A new Type 1 or CFF reader that reads streams as the collection does.
static std::unique_ptr<TPDFType1Decoder> NewDecoder(const TPDFFontCollection& Fonts) {
  // The two handlers are copied from the collection so the decoder finds objects and stream bytes
  // through the same callbacks as the collection.
  auto decoder = std::make_unique<TPDFType1Decoder>();
  decoder->FOnFindObject = Fonts.FOnFindObject;
  decoder->FOnStreamBytes = Fonts.FOnStreamBytes;
  return decoder;
}

// FontFile (Type 1) is read only when fonts are installed, but FontFile3 (CFF) is read either way.
// When both are present, the CFF program runs last, so its Rasterizer and Names replace the Type 1
// ones.
void TFontAnalysis::Type1Branch() {
  DescriptorMetrics(false);
  TPDFObject* fontFile = Descriptor->FindValueByKeyName("FontFile", false);
  if (TPDFStream* stream = ToStream(Resolve(fontFile))) {
    // Embedded is set before the FInstallFonts check, so the font counts as embedded even when its
    // program is not read.
    Embedded = true;
    if (Fonts.FInstallFonts) {
      const TPDFFontCollection::TProgram program =
          Fonts.ReadProgram(fontFile, TPDFFontCollection::prType1, [&](TPDFFontCollection::TProgram& Read) {
            std::shared_ptr<TPDFType1Decoder> decoder = NewDecoder(Fonts);
            decoder->LoadPFBFromPDFStream(stream, ToIndRef(fontFile));
            decoder->DecodeFontDict();
            // A program whose encrypted portion does not decode is left to the substitute.
            if (decoder->DecodeEncryptedPortion()) Read.Decoder = std::move(decoder);
          });
      if (program.Decoder) {
        // The program's own encoding is used only when the font dictionary names no encoding.
        if (!HasEncodingName) Names = program.Decoder->GetEncoding();
        Rasterizer = program.Decoder;
      }
    }
  }
  TPDFObject* fontFile3 = Descriptor->FindValueByKeyName("FontFile3", false);
  if (TPDFStream* stream = ToStream(Resolve(fontFile3))) {
    const TPDFFontCollection::TProgram program =
        Fonts.ReadProgram(fontFile3, TPDFFontCollection::prCFF, [&](TPDFFontCollection::TProgram& Read) {
          std::shared_ptr<TPDFType1Decoder> decoder = NewDecoder(Fonts);
          decoder->LoadCFFFromPDFStream(stream, ToIndRef(fontFile3));
          Read.Decoder = std::move(decoder);
        });
    if (!HasEncodingName) Names = program.Decoder->GetEncoding();
    Rasterizer = program.Decoder;
    Embedded = true;
  }
  // This fallback also runs when FInstallFonts is off, or when the Type 1 program did not decode.
  if (!Rasterizer) CIDFontWithoutProgram(false);
}

void TFontAnalysis::StandardFont() {
  std::string name;
  if (const TPDFName* base = ToName(Value("BaseFont"))) name = base->FValue;
  // The trailing "MT" is cut first and then the first "MT-". For example, "Name-BoldMT" becomes
  // "Name-Bold", and "NameMT-Bold" also becomes "Name-Bold".
  if (ZEVEndsWith(name, "MT")) name.resize(name.size() - 2);
  if (const size_t mt = name.find("MT-"); mt != std::string::npos) name.erase(mt, 3);
  StandardIndex = StandardFontIndex(name);
  // An index of 0 means the name is not a standard font, and every field stays as it was.
  if (!StandardIndex) return;
  const TStandardFont& font = kStandardFonts[StandardIndex];
  Ascent = font.Ascent;
  Descent = font.Descent;
  // Row 13 is the Symbol row. Its names take the "U+hhhh" form, which GetGlyphUnicode turns back
  // into Unicode values.
  if (StandardIndex == 13) {
    Vector = peSymbol;
    GetUnicodeNames(peSymbol, Names);
  }
  if (!Fonts.FInstallFonts) return;
  // Row 14 gets the program that GetDingbats returns instead of a system font, so it needs no font
  // search.
  if (StandardIndex == 14) {
    FontName = "DBNDingbats";
    auto dingbats = std::make_unique<TPDFTrueTypeRasterizer2>();
    std::string program;
    GetDingbats(program);
    dingbats->Parser().LoadFromString(program);
    Rasterizer = std::move(dingbats);
    return;
  }
  FontName = font.Substitute;
  // With direct fonts the system font is drawn as matched. Otherwise the matched font is loaded
  // into a TrueType rasterizer through LoadFromFont.
  if (Fonts.FDirectFonts) {
    auto direct = std::make_unique<TPDFSimpleTrueTypeRasterizer>();
    MatchFont(direct->Font(), FontName, Flags);
    Rasterizer = std::move(direct);
  } else {
    auto holder = std::make_unique<TPDFTrueTypeRasterizer2>();
    MatchFont(holder->GetFont(), FontName, Flags);
    holder->LoadFromFont();
    Rasterizer = std::move(holder);
  }
}

void TFontAnalysis::TrueTypeBranch() {
  DescriptorMetrics(true);
  // Example: Ascent -200, Descent 800 and CapHeight 700 become Ascent 900 and Descent -800. When
  // both are 0, Ascent becomes CapHeight and Descent stays 0.
  if (Ascent < Descent || (Ascent == 0 && Descent == 0)) {
    Ascent = CapHeight - Ascent;
    Descent = -Descent;
  }
  // FontFile2 wins whenever the key exists, even if its value is not a stream. Only when the key
  // is absent is FontFile3 used.
  const char* key = Descriptor->FindIndexByKeyName("FontFile2") >= 0 ? "FontFile2" : "FontFile3";
  // This removes a subset tag of six characters and '+', so "ABCDEF+Name" gives "Name". Only the
  // '+' at position 6 is checked, and at most 99 characters are kept.
  NameWithoutPrefix = FontName.size() > 7 && FontName[6] == '+' ? FontName.substr(7, 99) : FontName;
  // Metrics and NameWithoutPrefix are set before this return, so they hold even when no program is
  // read.
  if (!Fonts.FInstallFonts) return;
  TPDFObject* value = Descriptor->FindValueByKeyName(key, false);
  TPDFStream* stream = ToStream(Resolve(value));
  TPDFFontCollection::TProgram program;
  // Empty starts as true so that a missing stream leads to the CID fallback, or to no rasterizer
  // at all.
  program.Empty = true;
  if (stream) {
    Embedded = true;
    program = Fonts.ReadProgram(value, TPDFFontCollection::prTrueType, [&](TPDFFontCollection::TProgram& Read) {
      ReadTrueTypeProgram(Fonts, Fonts.StreamBytes(stream, ToIndRef(value)), Read);
    });
  }
  // With no program and no CID encoding, Rasterizer stays unset.
  if (!program.Empty)
    TrueTypeProgram(program);
  else if (!CIDEncoding.empty())
    CIDFontWithoutProgram(true);
}

void TFontAnalysis::ReadTrueTypeProgram(const TPDFFontCollection& Fonts, const std::string& Bytes,
                                        TPDFFontCollection::TProgram& Program) {
  // Empty bytes mark the program as empty and leave both Decoder and TrueType null.
  Program.Empty = Bytes.empty();
  if (Program.Empty) return;
  // The Type 1 header is searched for only in the first 100 bytes. A Type 1 program found in a
  // TrueType slot is flagged Type1InPlace, so TrueTypeProgram may take its encoding.
  if (Bytes.substr(0, 100).find("!PS-AdobeFont") != std::string::npos) {
    std::shared_ptr<TPDFType1Decoder> decoder = NewDecoder(Fonts);
    decoder->LoadPFBFromString(Bytes);
    decoder->DecodeFontDict();
    decoder->DecodeEncryptedPortion();
    Program.Decoder = std::move(decoder);
    Program.Type1InPlace = true;
    return;
  }
  auto parser = std::make_shared<TPDFTrueTypeParser>();
  parser->LoadFromString(Bytes);
  // A positive CFF position means the sfnt wraps CFF outlines. The whole byte string is then given
  // to the CFF decoder, and the parser is dropped.
  if (parser->GetCFFDataPosition() > 0) {
    std::shared_ptr<TPDFType1Decoder> decoder = NewDecoder(Fonts);
    TZEVMemoryStream stream(Bytes);
    decoder->LoadCFFFromStream(stream);
    Program.Decoder = std::move(decoder);
    return;
  }
  Program.TrueType = std::move(parser);
}

// Exactly one of Decoder and TrueType is set by ReadTrueTypeProgram for a non-empty program, and
// that decides which branch runs here.
void TFontAnalysis::TrueTypeProgram(const TPDFFontCollection::TProgram& Program) {
  if (Program.Decoder) {
    // The encoding is taken only from an in-place Type 1 program, and only when the dictionary
    // names no encoding or the descriptor's Symbolic flag (4) is set. A CFF program keeps the
    // existing Names.
    if (Program.Type1InPlace && (!HasEncodingName || (Flags & 4))) Names = Program.Decoder->GetEncoding();
    Rasterizer = Program.Decoder;
    return;
  }
  auto holder = std::make_unique<TPDFTrueTypeRasterizer2>(Program.TrueType);
  // The flags are set before Symbolic() is asked.
  holder->SetFlags(Flags);
  if (holder->Symbolic()) {
    // The codes of a symbolic program are its own; their text comes from the ToUnicode
    // program or the codes themselves.
    Symbolic = true;
    // Each code c is named "CID:c". GetWinAnsiDisplay reads the number after "CID:" back as a
    // Unicode value when the name itself has none.
    for (int32_t i = 0; i < 256; ++i) Names[static_cast<size_t>(i)] = "CID:" + std::to_string(i);
    SymbolicDifferences = Differences;
    // The Differences are kept in SymbolicDifferences and are cleared from Differences unless the
    // text funnel is in use.
    if (!Fonts.FUsingTextFunnel) Differences = nullptr;
  }
  Rasterizer = std::move(holder);
}

void TFontAnalysis::Type3Branch() {
  // All four handlers are set before LoadFromPDFDict, the step that reads the Type 3 dictionary.
  auto type3 = std::make_unique<TPDFType3Rasterizer>();
  type3->FOnFindObject = Fonts.FOnFindObject;
  type3->FOnStreamBytes = Fonts.FOnStreamBytes;
  type3->FOnDecrypt = Fonts.FOnDecrypt;
  type3->FOnEncrypt = Fonts.FOnEncrypt;
  type3->LoadFromPDFDict(FontDict);
  Rasterizer = std::move(type3);
}

void TFontAnalysis::SimpleWidths() {
  const TPDFNumeric* first = ToNumeric(Value("FirstChar"));
  // A missing FirstChar counts as 0. A missing LastChar counts as 255, and a larger one is capped
  // at 255, so a stored code never exceeds 255.
  FirstChar = first ? first->AsInteger() : 0;
  const TPDFNumeric* last = ToNumeric(Value("LastChar"));
  LastChar = last ? std::min(last->AsInteger(), 255) : 255;
  const TPDFArray* widths = ToArray(Value("Widths"));
  // Without a Widths array, Widths is left untouched, not filled with MissingWidth.
  if (!widths) return;
  Widths.fill(MissingWidth);
  // Example: with FirstChar -2, LastChar 255 and five entries, the first two entries are skipped
  // and codes 0 to 2 take the rest. With FirstChar 300, the loop stops at once.
  for (int32_t i = 0; i < widths->GetCount(); ++i) {
    // In 64 bits: a FirstChar near the top of the 32-bit range must not wrap.
    const int64_t code = int64_t{FirstChar} + i;
    if (code > LastChar) break;
    if (code < 0) continue;
    const TPDFNumeric* width = ToNumeric(Resolve(widths->GetItem(i)));
    // An entry that is not a number gives width 0, not MissingWidth.
    Widths[static_cast<size_t>(code)] = width ? width->AsDouble() : 0;
  }
}

}  // namespace pdfengine::fontanalysis
