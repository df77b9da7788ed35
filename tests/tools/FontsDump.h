#pragma once
// The text dump of pdf_fonts, shared with the tests that compare the font analysis with
// other readers. For every font resource of a page, one block:
//   font<TAB>RESNAME<TAB>OBJNUM<TAB>SUBTYPE<TAB>BASEFONT<TAB>COMPOSITE
//   CODE<TAB>UNICODE-HEX<TAB>WIDTH      (one line per code that has text or a width)
// RESNAME is the resource name, OBJNUM the font's object number (0 for a direct
// dictionary), SUBTYPE and BASEFONT the font dictionary's (empty when absent),
// COMPOSITE 1 for a composite font. CODE is decimal; UNICODE-HEX the text's UTF-16
// units, four upper-case hexadecimal digits each (empty for none); WIDTH in
// thousandths of an em as the record holds it (glyph space for a Type 3 font).
//
// A code's text and width are read from the record as the text-showing code reads
// them: a simple font's ToUnicode CMap, else its own table; a composite font's through
// the collection's own lookups of a composite code's text and width. A composite code
// has a width when an entry other than the default names it.

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

namespace fonts_dump {

using namespace pdfengine;

struct CodeInfo {
  std::u16string Text;
  double Width = 0;
  bool HasWidth = false;
};

// The text a ToUnicode CMap gives Code; empty when none.
inline std::u16string ToUnicodeText(const TPDFFontCollectionData& Font, int32_t Code) {
  if (!Font.ToUnicodeMap) return {};
  std::array<uint16_t, 4> units{};
  const int32_t n = Font.ToUnicodeMap->GetValue(static_cast<uint32_t>(Code), units);
  std::u16string text;
  for (int32_t i = 0; i < n && i < 4; ++i) text.push_back(static_cast<char16_t>(units[static_cast<size_t>(i)]));
  return text;
}

// Code of the selected simple font.
inline CodeInfo SimpleCode(const TPDFFontCollection& Fonts, int32_t Code) {
  const TPDFFontCollectionData& font = *Fonts.FoundFontData();
  CodeInfo info;
  info.Text = ToUnicodeText(font, Code);
  if (info.Text.empty()) info.Text = Fonts.GetWideMap(Code);
  info.Width = font.Widths[static_cast<size_t>(Code)];
  info.HasWidth = info.Width != 0;
  return info;
}

// Code (a code the encoding CMap splits out) of the selected composite font.
inline CodeInfo CompositeCode(const TPDFFontCollection& Fonts, int32_t Code) {
  const TPDFFontCollectionData& font = *Fonts.FoundFontData();
  CodeInfo info;
  int32_t cid = Code;
  std::u16string buffer;
  info.Text = std::u16string(Fonts.GetCompositeText(static_cast<uint16_t>(Code), cid, buffer));
  info.Width = 1000;
  if (font.CIDWidths) {
    const int32_t index = Fonts.CompositeWidthIndex(cid);
    // A code has a width of its own when it is not the "Default" one it falls back to.
    info.HasWidth = index >= 0 && index != font.CIDWidths->IndexOfDefault();
    if (index >= 0) info.Width = font.CIDWidths->Width(index);
  }
  return info;
}

inline std::string Hex(const std::u16string& Text) {
  std::string out;
  char unit[8];
  for (char16_t c : Text) {
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
    out += unit;
  }
  return out;
}

inline std::string Width(double W) { return ZEVDoubleToStrConst(W, 4); }

// The code lines of the selected font.
inline std::string CodeLines(const TPDFFontCollection& Fonts) {
  const TPDFFontCollectionData* font = Fonts.FoundFontData();
  if (!font) return {};
  std::string out;
  const int32_t last = font->IsComposite ? 0xFFFF : 255;
  for (int32_t code = 0; code <= last; ++code) {
    const CodeInfo info = font->IsComposite ? CompositeCode(Fonts, code) : SimpleCode(Fonts, code);
    if (info.Text.empty() && !info.HasWidth) continue;
    out += std::to_string(code) + "\t" + Hex(info.Text) + "\t" + Width(info.Width) + "\n";
  }
  return out;
}

// A collection set up as page-text extraction sets it up.
inline void SetUpCollection(TPDFFontCollection& Fonts, TRevuzIZODocument& Doc) {
  Fonts.FInstallFonts = true;
  Fonts.FUsingTextFunnel = true;
  Fonts.FOnFindObject = [&Doc](TPDFIndRef* Ref) { return Doc.DirectFindObject(Ref); };
  Fonts.FOnStreamBytes = [&Doc](TPDFStream* Stream, TPDFIndRef* Ref) { return Doc.GetDecodedStreamBytes(Stream, Ref); };
}

// Selects the font of a resource value (a reference or a direct dictionary); none for a
// value that names no font.
inline void SelectFont(TPDFFontCollection& Fonts, TPDFObject* Value) {
  Fonts.ClearSelection();
  if (TPDFIndRef* ref = ToIndRef(Value))
    Fonts.GetFontData(ref);
  else
    Fonts.GetFontDataFromDict(ToDictionary(Value));
}

// The blocks of one page's font resources; an analysis that fails is reported through
// OnError and its block has no code lines.
inline std::string DumpPage(TRevuzIZODocument& Doc, TPDFFontCollection& Fonts, TPDFIndRef* PageRef,
                            const std::function<void(const std::string&)>& OnError = {}) {
  const TPDFFindObjectEvent lookup = [&Doc](TPDFIndRef* Ref) { return Doc.DirectFindObject(Ref); };
  TPDFDictionary* resources = ToDictionary(Doc.GetPageInheritedValue(PageRef, "Resources"));
  TPDFDictionary* fontDict = resources ? resources->GetDictFor("Font", lookup) : nullptr;
  if (!fontDict) return {};
  std::string out;
  for (int32_t i = 0; i < fontDict->GetCount(); ++i) {
    const TPDFEntry entry = fontDict->GetEntry(i);
    const TPDFIndRef* ref = ToIndRef(entry.Value);
    TPDFDictionary* dict = ToDictionary(ResolveObject(entry.Value, lookup));
    const auto name = [&](std::string_view Key) {
      const TPDFName* value = dict ? dict->GetNameFor(Key, lookup) : nullptr;
      return value ? value->FValue : std::string();
    };
    bool failed = false;
    try {
      SelectFont(Fonts, entry.Value);
    } catch (const std::exception& e) {
      failed = true;
      if (OnError) OnError(entry.Key->FValue + ": " + e.what());
    }
    const TPDFFontCollectionData* font = failed ? nullptr : Fonts.FoundFontData();
    out += "font\t" + entry.Key->FValue + "\t" + std::to_string(ref ? ref->ObjNum : 0) + "\t" + name("Subtype") +
           "\t" + name("BaseFont") + "\t" + (font && font->IsComposite ? "1" : "0") + "\n";
    if (font) out += CodeLines(Fonts);
  }
  return out;
}

}  // namespace fonts_dump
