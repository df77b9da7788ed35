// The branches of a font's analysis for composite fonts: the descendant, the CID
// font's system info and encoding CMap, the character collection of a CJK font and its
// CID-to-Unicode list, its widths, vertical metrics and CIDToGIDMap.
#include <algorithm>
#include <zlib.h>

#include "pdfengine/fonts/RodevuPDFLibraryFontAnalysis.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"

namespace pdfengine::fontanalysis {

namespace {

// The CMaps of Adobe-Japan1 whose names carry no "JIS" or "RKSJ".
constexpr std::string_view kJapaneseCMaps =
    "*H*V*78-H*78-V*EUC-H*EUC-V*78-EUC-H*78-EUC-V*Ext-H*Ext-V*NWP-H*NWP-V*Add-H*Add-V*Hankaku*Hiragana*Katakana*"
    "Roman*WP-Symbol*";

bool Contains(const std::string& S, std::string_view Part) { return S.find(Part) != std::string::npos; }

// A rounded number, 0 for anything else.
int32_t RoundedOrZero(const TPDFObject* Value) {
  const TPDFNumeric* number = ToNumeric(Value);
  return number ? number->AsInteger() : 0;
}

}  // namespace

bool TFontAnalysis::Type0Branch() {
  const TPDFArray* descendants = ToArray(Value("DescendantFonts"));
  // No DescendantFonts array, or one with zero or several entries, refuses the font, and Run
  // returns nullptr.
  if (!descendants || descendants->GetCount() != 1) return false;
  // The record is the one the descendant's analysis made, found by its identity.
  Descendant = Fonts.AnalyseFont(descendants->GetItem(0), FontDict);
  return Descendant != nullptr;
}

std::string TFontAnalysis::GetCIDSystemInfo(TPDFObject* AValue) const {
  TPDFDictionary* info = ToDictionary(Resolve(AValue));
  // Without a dictionary the info stays empty, so RegisteredCollection later gives no collection.
  if (!info) return {};
  const auto value = [&](std::string_view Key) { return Resolve(info->FindValueByKeyName(Key, false)); };
  std::string result;
  if (const TPDFString* registry = ToPDFString(value("Registry"))) result += registry->AsString();
  // The dashes are written even when a part is missing: Registry "Adobe", Ordering "Japan1" and
  // Supplement 4 give "Adobe-Japan1-4"; without Ordering the result is "Adobe--4".
  result += '-';
  if (const TPDFString* ordering = ToPDFString(value("Ordering"))) result += ordering->AsString();
  result += '-';
  if (const TPDFNumeric* supplement = ToNumeric(value("Supplement"))) result += std::to_string(supplement->AsInteger());
  return result;
}

void TFontAnalysis::CIDPreliminaries() {
  if (FontDict->FindIndexByKeyName("CIDSystemInfo") >= 0)
    CIDSystemInfo = GetCIDSystemInfo(FontDict->FindValueByKeyName("CIDSystemInfo", false));
  if (ParentDict) {
    // The encoding of a CID font sits on its Type0 parent, so a font analysed without a parent has
    // no CIDEncoding here.
    TPDFObject* encoding = ParentDict->FindValueByKeyName("Encoding", false);
    TPDFObject* resolved = Resolve(encoding);
    if (const TPDFName* name = ToName(resolved)) {
      CIDEncoding = name->FValue;
    } else if (TPDFStream* stream = ToStream(resolved)) {
      // The stream is decoded before the name is known; its text is used only when the stream
      // dictionary gives a CMapName.
      const std::string text = Fonts.StreamBytes(stream, ToIndRef(encoding));
      if (stream->FDictionary) {
        if (const TPDFName* name = ToName(stream->FDictionary->FindValueByKeyName("CMapName", true)))
          CIDEncoding = name->FValue;
      }
      if (!CIDEncoding.empty()) {
        // The embedded CMap is registered under its own name, and EncodingBuiltIn records that it
        // came from the file.
        GIDToCIDMap = Fonts.ResourcesAddCMapFromString(CIDEncoding, text);
        EncodingBuiltIn = true;
      }
    }
  }
  // This lookup also runs for an embedded CMap and overwrites the index stored by the
  // registration.
  if (!CIDEncoding.empty()) GIDToCIDMap = Fonts.GetCMAP(CIDEncoding);
  if (Descriptor) {
    if (TPDFDictionary* style = ToDictionary(Descriptor->FindValueByKeyName("Style", true))) {
      if (const TPDFString* panose = ToPDFString(Resolve(style->FindValueByKeyName("Panose", false))))
        Panose = panose->AsString();
    }
  }
  if (ParentDict) {
    const TPDFArray* descendants = ToArray(Resolve(ParentDict->FindValueByKeyName("DescendantFonts", false)));
    if (descendants && descendants->GetCount() == 1) {
      if (TPDFDictionary* descendant = ToDictionary(Resolve(descendants->GetItem(0)))) {
        // The descendant's DW replaces the default of 1000 only when it is numeric.
        DefaultWidth = 1000;
        if (const TPDFNumeric* dw = ToNumeric(Resolve(descendant->FindValueByKeyName("DW", false))))
          DefaultWidth = dw->AsInteger();
      }
    }
  }
}

int32_t TFontAnalysis::GetCharset(const std::string& CMapName) {
  GIDToCIDMap = Fonts.GetCMAP(CMapName);
  const auto collection = [&](int32_t CodePage, int32_t Charset) {
    // The collection's list serves both as the CID-to-GID map and as the CID-to-Unicode list.
    CIDToGIDMap = CIDToUnicodeList = LoadCPToUnicode(CodePage);
    return Charset;
  };
  // The whole name is searched with stars around it, so "H" matches the entry "*H*" and not the
  // ends of "78-H" or "EUC-H"; "GBK-EUC-H" matches no Japanese test and reaches the GB test,
  // giving 936.
  if (Contains(CMapName, "JIS") || Contains(CMapName, "RKSJ") || Contains(std::string(kJapaneseCMaps), "*" + CMapName + "*"))
    return collection(932, 128);
  if (Contains(CMapName, "GB")) return collection(936, 134);
  if (Contains(CMapName, "KSC") || Contains(CMapName, "UniKS")) return collection(949, 129);
  if (Contains(CMapName, "B5") || Contains(CMapName, "CNS")) return collection(950, 136);
  // Identity-H and Identity-V take the collection named in CIDSystemInfo; every other name not
  // matched above gives 0 and no list.
  if (ZEVStartsWith(CMapName, "Identity-")) {
    const TCollection registered = RegisteredCollection();
    if (registered.CodePage) return collection(registered.CodePage, registered.Charset);
  }
  return 0;
}

TFontAnalysis::TCollection TFontAnalysis::RegisteredCollection() const {
  // Each prefix ends in a dash, so "Adobe-Japan1-6" matches but "Adobe-Japan2-0" does not.
  if (ZEVStartsWith(CIDSystemInfo, "Adobe-Japan1-")) return {932, 128};
  if (ZEVStartsWith(CIDSystemInfo, "Adobe-GB1-")) return {936, 134};
  if (ZEVStartsWith(CIDSystemInfo, "Adobe-Korea1-")) return {949, 129};
  if (ZEVStartsWith(CIDSystemInfo, "Adobe-CNS1-")) return {950, 136};
  return {};
}

void TFontAnalysis::CollectionUnicodeList() {
  if (CIDToUnicodeList) return;
  // For a composite font the ToUnicode that FinalStage reads sits on the Type0 dictionary, so that
  // is the one checked.
  TPDFDictionary* owner = ParentDict ? ParentDict : FontDict;
  TPDFObject* toUnicode = Resolve(owner->FindValueByKeyName("ToUnicode", false));
  // A ToUnicode stream or name leaves the list unset, so the text comes from ToUnicode.
  if (ToStream(toUnicode) || ToName(toUnicode)) return;
  if (const int32_t codePage = RegisteredCollection().CodePage)
    CIDToGIDMap = CIDToUnicodeList = LoadCPToUnicode(codePage);
}

void TFontAnalysis::UseFontFor(int32_t Charset, const std::string& FaceName) {
  Rasterizer = UseFont(FontName, Charset, FaceName);
}

void TFontAnalysis::CIDFontWithoutProgram(bool TrueType) {
  // With a CIDEncoding a CJK face is chosen; without one a CIDFontType2 stops here, while a
  // CIDFontType0 goes on to the Adobe-Identity check.
  if (!CIDEncoding.empty()) {
    int32_t charset = GetCharset(CIDEncoding);
    // CJKFaceB may change charset, so the charset is chosen before the face and used after it.
    const std::string face = TrueType ? CJKFaceB(FontName, Panose, Flags, charset) : CJKFaceA(FontName, Panose, Flags);
    UseFontFor(charset, face);
  } else if (TrueType) {
    return;
  }
  // Only the exact string "Adobe-Identity-0" qualifies; any other supplement number does not.
  if (CIDSystemInfo == "Adobe-Identity-0") AdobeIdentity(TrueType);
}

void TFontAnalysis::AdobeIdentity(bool TrueType) {
  AdobeGIDType0 = true;
  static constexpr std::pair<std::string_view, std::string_view> kCourier[] = {
      {"CourierStd-Bold", "Courier,Bold"},
      {"CourierStd-BoldOblique", "Courier,BoldItalic"},
      {"CourierStd-Oblique", "Courier,Italic;"},
      {"CourierStd", "Courier"},
  };
  // Names must match whole, so "CourierStd" is renamed only when it has no style suffix.
  for (const auto& [from, to] : kCourier) {
    if (FontName == from) {
      FontName = to;
      break;
    }
  }
  if (TrueType && ZEVStartsWith(NameWithoutPrefix, "DFKaiShu")) FontName = "DFKai-SB";
  // With an empty CIDEncoding no test in GetCharset matches, so the charset is 0.
  UseFontFor(GetCharset(CIDEncoding), FontName);
}

void TFontAnalysis::CIDWidthsAndMetrics() {
  TPDFArray* w = ToArray(Value("W"));
  // The built-in table is used for this font even when the dictionary has a W array.
  if (SubType == "CIDFontType0" && ZEVStartsWith(FontName, "HeiseiKakuGo-W5")) {
    CIDWidths = TPDFFontCollection::DecodeCJKCIDWidths(HeiseiKakuGoWidthTable(), DefaultWidth);
    CIDWidths->InsertDefault(DefaultWidth);
  } else if (w) {
    CIDWidths = Fonts.DecodeCIDWidths(w, DefaultWidth, 1.0);
  } else {
    CIDWidths = std::make_unique<TPDFCIDWidths>();
    // Without a W array every CID takes DefaultWidth.
    CIDWidths->Add(TPDFCIDWidths::kDefault, DefaultWidth);
  }
  VerticalMetrics();
  // Only a CIDFontType2 reads a CIDToGIDMap.
  if (SubType == "CIDFontType2") ReadCIDToGIDMap();
}

void TFontAnalysis::VerticalMetrics() {
  // DW2 replaces the defaults of 880 and -1000 only when it has exactly two numeric entries.
  if (const TPDFArray* dw2 = ToArray(Value("DW2")); dw2 && dw2->GetCount() == 2) {
    const TPDFNumeric* v = ToNumeric(dw2->GetItem(0));
    const TPDFNumeric* w1 = ToNumeric(dw2->GetItem(1));
    if (v && w1) {
      DW2_v = v->AsInteger();
      DW2_w1 = w1->AsInteger();
    }
  }
  const TPDFArray* w2 = ToArray(FontDict->FindValueByKeyName("W2", true));
  if (!w2 || w2->GetCount() < 2) return;
  const int32_t count = w2->GetCount();
  int32_t i = 0;
  // W2 mixes two forms: five numbers "first last w1 vx vy" for a range, and "first [w1 vx vy ...]"
  // for consecutive CIDs; the first entry that fits neither form ends the reading.
  while (i < count - 1) {
    const TPDFNumeric* first = ToNumeric(w2->GetItem(i));
    if (!first) break;
    const TPDFObject* second = w2->GetItem(i + 1);
    // Requires all five numbers to be present; a shorter numeric tail ends the loop through the
    // break below.
    if (ToNumeric(second) && i + 4 < count) {
      W2.push_back({first->AsInteger(), RoundedOrZero(second), RoundedOrZero(w2->GetItem(i + 2)),
                    RoundedOrZero(w2->GetItem(i + 3)), RoundedOrZero(w2->GetItem(i + 4))});
      i += 5;
    } else if (const TPDFArray* triples = ToArray(second)) {
      // Example: [10 [-1000 500 880 -900 400 880]] gives CIDs 10 and 11; one or two leftover
      // numbers are ignored, and the 64-bit index avoids overflowing 3 * k.
      for (int32_t k = 0; 3 * int64_t{k} + 2 < triples->GetCount(); ++k) {
        const int64_t cid = int64_t{first->AsInteger()} + k;
        if (cid > INT32_MAX) break;
        W2.push_back({static_cast<int32_t>(cid), static_cast<int32_t>(cid), RoundedOrZero(triples->GetItem(3 * k)),
                      RoundedOrZero(triples->GetItem(3 * k + 1)), RoundedOrZero(triples->GetItem(3 * k + 2))});
      }
      i += 2;
    } else {
      break;
    }
  }
}

void TFontAnalysis::ReadCIDToGIDMap() {
  TPDFObject* value = FontDict->FindValueByKeyName("CIDToGIDMap", false);
  TPDFObject* resolved = Resolve(value);
  if (TPDFStream* stream = ToStream(resolved)) {
    const std::string bytes = Fonts.StreamBytes(stream, ToIndRef(value));
    // Keys are 16-bit: a map past 65536 CIDs holds no more glyphs a code can reach.
    const size_t pairs = std::min<size_t>(bytes.size() / 2, 0x10000);
    auto map = std::make_unique<TZEVWordPairList>();
    for (size_t k = 0; k < pairs; ++k)
      map->Add(static_cast<uint16_t>(k), static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * k]) << 8 |
                                                                static_cast<uint8_t>(bytes[2 * k + 1])));
    // The map replaces any collection list held in CIDToGIDMap, while CIDToUnicodeList keeps that
    // list.
    CIDToGIDMap = map.get();
    OwnCIDToGIDMap = std::move(map);
  } else if (const TPDFName* name = ToName(resolved)) {
    // A name such as Identity fills CIDEncoding only when the parent gave none.
    if (CIDEncoding.empty()) CIDEncoding = name->FValue;
  }
}

// ---- The built-in widths of HeiseiKakuGo-W5 ----

namespace {

// The font's proportional widths by CID (the W array its metrics publish); the other
// CIDs take the default width. Keyed by CID, not by the codes of its CMap, because the
// text-showing code looks a composite font's widths up by CID: so they agree with the
// advances PDFium and mupdf give the font.
struct TWidthRun {
  int32_t FirstCID;
  int32_t LastCID;
  std::initializer_list<int32_t> Widths;  // one per CID, or one for the whole run
};

const TWidthRun kHeiseiKakuGoWidths[] = {
    {1, 16, {277, 305, 500, 668, 668, 906, 727, 305, 445, 445, 508, 668, 305, 379, 305, 539}},
    {17, 26, {668}},
    {27, 95, {305, 305, 668, 668, 668, 566, 871, 727, 637, 652, 699, 574, 555, 676, 687, 242, 492, 664,
              582, 789, 707, 734, 582, 734, 605, 605, 641, 668, 727, 945, 609, 609, 574, 445, 668, 445,
              668, 668, 590, 555, 609, 547, 602, 574, 391, 609, 582, 234, 277, 539, 234, 895, 582, 605,
              602, 602, 387, 508, 441, 582, 562, 781, 531, 570, 555, 449, 246, 449, 668}},
    {231, 632, {500}},
};

std::string MakeHeiseiKakuGoTable() {
  constexpr size_t kBlock = 513;
  std::string blocks;
  for (const TWidthRun& run : kHeiseiKakuGoWidths) {
    for (int32_t cid = run.FirstCID; cid <= run.LastCID; ++cid) {
      // A run with one width repeats it for every CID: 17 to 26 all get 668; otherwise the width
      // is indexed by the distance from FirstCID.
      const size_t offset = run.Widths.size() == 1 ? 0 : static_cast<size_t>(cid - run.FirstCID);
      const int32_t width = *(run.Widths.begin() + offset);
      // A block is one byte holding the CID's high byte, then 256 two-byte widths with the high
      // byte first: CID 300 (0x12C) goes in block 1 at offset 1 + 2 * 44.
      const auto high = static_cast<char>(cid >> 8);
      size_t block = 0;
      while (block < blocks.size() && blocks[block] != high) block += kBlock;
      if (block == blocks.size()) {
        blocks += high;
        blocks.append(kBlock - 1, '\0');
      }
      const size_t at = block + 1 + 2 * static_cast<size_t>(cid & 0xFF);
      blocks[at] = static_cast<char>(width >> 8);
      blocks[at + 1] = static_cast<char>(width & 0xFF);
    }
  }
  // compressBound gives an upper bound; compress2 stores the real length in size, which then trims
  // the output.
  uLongf size = compressBound(static_cast<uLong>(blocks.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(blocks.data()),
            static_cast<uLong>(blocks.size()), Z_BEST_COMPRESSION);
  out.resize(size);
  return out;
}

}  // namespace

const std::string& HeiseiKakuGoWidthTable() {
  // Built on the first call only; later calls return the same string.
  static const std::string table = MakeHeiseiKakuGoTable();
  return table;
}

}  // namespace pdfengine::fontanalysis
