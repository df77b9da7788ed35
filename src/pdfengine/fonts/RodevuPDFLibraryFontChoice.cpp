// The system font that stands for a font without embedded program: the standard
// fonts' aliases and substitutes, the name and style a font's name and flags ask for,
// and the face of a CJK font. This program lists no installed fonts, so every search
// among them finds nothing and the choice ends in its fallbacks; none of it changes
// extracted text.
#include <algorithm>
#include <span>

#include "pdfengine/fonts/RodevuPDFLibraryFontAnalysis.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"

namespace pdfengine::fontanalysis {

// Row 0 is empty so that index 0 can mean "not a standard font". Each row holds aliases, each
// ending in '*', then the substitute name in the comma-style form that MatchFont and UseFont
// parse, then an ascent and a descent.
const TStandardFont kStandardFonts[15] = {
    {"", "", 0, 0},
    {"Courier*CourierNew*CourierNewPS*", "CourierNew", 629, -157},
    {"Courier-Bold*Courier,Bold*CourierNew-Bold*CourierNew,Bold*CourierNewPS,Bold*CourierNewPS,BoldMT,Bold*"
     "CourierNewPS-Bold*",
     "CourierNew,Bold", 626, -142},
    {"Courier-BoldOblique*Courier,BoldItalic*CourierNew-BoldItalic*CourierNew,BoldItalic*CourierNewPS-BoldItalic*",
     "CourierNew,BoldItalic", 626, -142},
    {"Courier-Oblique*Courier,Italic*CourierNew-Italic*CourierNew,Italic*CourierNewPS-Italic*"
     "CourierNewPS,ItalicMT,Italic*",
     "CourierNew,Italic", 629, -157},
    {"Helvetica*Arial*ArialMT*HelveticaNeue-Roman*HelveticaNeue-UltraLight*", "Arial", 718, -207},
    {"Helvetica-Bold*Arial,BoldMT,Bold*Helvetica,Bold*Arial-Bold*Arial,Bold*Arial-Bold*HelveticaNeue,Bold*",
     "Arial,Bold", 718, -207},
    {"Helvetica-BoldOblique*Helvetica-BoldItalic*Helvetica,BoldItalic*Arial-BoldItalic*Arial,BoldItalic*",
     "Arial,BoldItalic", 718, -207},
    {"Helvetica-Oblique*Helvetica-Italic*Helvetica,Italic*Arial-Italic*Arial,Italic*", "Arial,Italic", 718, -207},
    {"Times-Roman*TimesNewRoman*TimesNewRomanPS*", "TimesNewRoman", 683, -217},
    {"Times-Bold*TimesNewRoman-Bold*TimesNewRoman,Bold*TimesNewRomanPS-Bold*TimesNewRomanPS,Bold*",
     "TimesNewRoman,Bold", 676, -205},
    {"Times-Italic*TimesNewRoman-Italic*TimesNewRoman,Italic*TimesNewRomanPS-Italic*", "TimesNewRoman,Italic", 683,
     -205},
    {"Times-BoldItalic*TimesNewRoman-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRomanPS-BoldItalic*",
     "TimesNewRoman,BoldItalic", 699, -205},
    {"Symbol*", "Symbol", 699, -205},
    {"ZapfDingbats*", "ZapfDingbats", 699, -205},
};

int32_t StandardFontIndex(const std::string& Name) {
  // The '*' makes the name match only where an alias ends, but find also matches the tail of a
  // longer alias. The loop never stops early, so the last matching row wins. For example,
  // "Courier" matches only row 1, because row 2 holds "Courier,Bold*" and not "Courier*".
  const std::string key = Name + "*";
  int32_t index = 0;
  for (int32_t i = 1; i <= 14; ++i) {
    if (std::string_view(kStandardFonts[i].Aliases).find(key) != std::string_view::npos) index = i;
  }
  return index;
}

namespace {

bool EndsWith(const std::string& S, std::string_view Suffix) { return ZEVEndsWith(S, std::string(Suffix)); }

// Cuts Suffix from the end of Name when it is there.
bool CutSuffix(std::string& Name, std::string_view Suffix) {
  if (!EndsWith(Name, Suffix)) return false;
  Name.resize(Name.size() - Suffix.size());
  return true;
}

// The face is looked up in the list that ScreenFonts returns for this charset.
bool IsInstalledFace(const std::string& Face, int32_t Charset) {
  return ScreenFonts(Charset, 0)->IndexOf(Face) >= 0;
}

// The faces whose system names are Japanese or Chinese, with their names in code page
// 932 (the two Japanese "MS" faces also written with a space after the letters).
struct TLocalizedFace {
  // Face is the plain name that UseFont compares against. Local and Spaced are other spellings to
  // try, and Spaced is null in the rows that have none.
  const char* Face;
  const char* Local;
  const char* Spaced;
};
// UseFont takes the first row whose Face starts the requested face name and stops there, so the
// row order matters.
const TLocalizedFace kLocalizedFaces[] = {
    {"MS PMincho", "\x82\x6C\x82\x72\x82\x6F\x96\xBE\x92\xA9", "\x82\x6C\x82\x72\x82\x6F\x20\x96\xBE\x92\xA9"},
    {"MS Mincho", "\x82\x6C\x82\x72\x96\xBE\x92\xA9", "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"},
    {"MS PGothic", "\x82\x6C\x82\x72\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
     "\x82\x6C\x82\x72\x82\x6F\x20\x83\x53\x83\x56\x83\x62\x83\x4E"},
    {"MS Gothic", "\x82\x6C\x82\x72\x83\x53\x83\x56\x83\x62\x83\x4E", "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"},
    {"PMingLiu", "\x90\x56\x8D\xD7\x96\xBE\xE9\x93", nullptr},
    {"MingLiu", "\x8D\xD7\x96\xBE\xE9\x93", nullptr},
    {"DFKai-SB", "\x95\x57\x9E\xB2\xE9\x93", nullptr},
    {"NSimSun", "\x90\x56\x91\x76\xE9\x93", nullptr},
    {"SimSun", "\x91\x76\xE9\x93", nullptr},
};

using TFaceRow = std::pair<const char*, const char*>;

// The face of the first row whose prefix the name starts with; empty when none.
std::string ByPrefix(const std::string& Name, std::span<const TFaceRow> Table) {
  // The first row whose prefix matches wins, so a row that is a prefix of a later row would hide
  // it.
  for (const auto& [prefix, face] : Table) {
    if (ZEVStartsWith(Name, prefix)) return face;
  }
  return {};
}

std::string ByPanose(const std::string& Panose) {
  // Bytes past the end read as -1, which matches no test, so a PANOSE string shorter than four
  // bytes gets the last return. Byte 2 is never read.
  const auto byte = [&](size_t i) { return i < Panose.size() ? static_cast<uint8_t>(Panose[i]) : -1; };
  if (byte(0) == 2 && byte(1) == 11 && byte(3) == 9) return "MS PGothic";
  if (byte(0) == 2 && byte(1) == 11 && byte(3) == 0) return "MS Gothic";
  if (byte(0) == 2 && byte(1) == 2 && byte(3) == 9) return "MS PMincho";
  return "MS Mincho";
}

constexpr int32_t kFixedPitch = 1;
constexpr int32_t kSerif = 2;
constexpr int32_t kSymbolic = 4;
constexpr int32_t kScript = 8;

// FixedOther: the face of a fixed-pitch font with none of the other flags.
std::string ByFlags(int32_t Flags, const std::string& FixedOther) {
  if (Flags & kFixedPitch) {
    if ((Flags & (kSerif | kSymbolic | kScript)) == (kSerif | kSymbolic | kScript)) return "MS PMincho";
    if (Flags & kSerif) return "MS PMincho";
    if (Flags & kSymbolic) return "MS PGothic";
    if (Flags & kScript) return "MS PMincho";
    return FixedOther;
  }
  if (Flags & kSerif) return "MS Mincho";
  if (Flags & kSymbolic) return "MS Gothic";
  return "MS Mincho";
}

}  // namespace

void MatchFont(TPDFSystemFont& Font, const std::string& FontName, int32_t Flags) {
  std::string name = FontName;
  // The trailing "MT" and the first "MT-" are removed here, as StandardFont does before its
  // lookup.
  CutSuffix(name, "MT");
  if (const size_t mt = name.find("MT-"); mt != std::string::npos) name.erase(mt, 3);
  // The subset tag is removed only when its six characters are all uppercase A to Z, unlike the
  // plain '+' check in TrueTypeBranch.
  if (name.size() > 7 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    name.erase(0, 7);
  // A standard alias is replaced by its substitute, which already carries a ",Bold"-style suffix.
  if (const int32_t index = StandardFontIndex(name)) name = kStandardFonts[index].Substitute;
  // Anything from a remaining '+' onward is dropped.
  if (const size_t plus = name.find('+'); plus != std::string::npos) name.resize(plus);

  static const std::pair<const char*, const char*> kStyles[] = {
      {"-Bold", ",Bold"},       {"-Medium", ",Bold"},           {"-Italic", ",Italic"},         {"-It", ",Italic"},
      {"-Oblique", ",Italic"}, {"-BoldItalic", ",BoldItalic"}, {"-BoldOblique", ",BoldItalic"},
  };
  // Each suffix is tested in table order against the name as it stands after the earlier
  // replacements. "Name-BoldItalic" matches only "-BoldItalic", because "-Bold" and "-Italic" need
  // the hyphen directly before them.
  for (const auto& [suffix, style] : kStyles) {
    if (EndsWith(name, suffix)) name = ZEVStringReplace(name, suffix, style);
  }
  // After the duplicate is collapsed, every hyphen is removed, so the installed faces are compared
  // without hyphens as well.
  name = ZEVStringReplace(ZEVStringReplace(name, ",Bold,Bold", ",Bold"), "-", "");
  bool bold = false;
  bool italic = false;
  // Example: "ABCDEF+Name-BoldMT" becomes "Name-Bold", then "Name,Bold", then "Name" with bold set
  // and italic unset.
  if (CutSuffix(name, ",Bold")) bold = true;
  if (CutSuffix(name, ",Italic")) italic = true;
  if (CutSuffix(name, ",BoldItalic")) bold = italic = true;

  // An installed face with the same name (spaces and hyphens aside), with the style
  // added to the name or without a final "Regular".
  const auto bare = [](std::string Face) {
    Face.erase(std::remove_if(Face.begin(), Face.end(), [](char c) { return c == ' ' || c == '-'; }), Face.end());
    return Face;
  };
  // Bold takes precedence, so a bold italic font is tried as name plus "Bold".
  const std::string styled = bold ? name + "Bold" : italic ? name + "Italic" : name;
  std::string plain = name;
  CutSuffix(plain, "Regular");
  const TVerorEDAStringList& faces = *ScreenFonts(0, 0);
  for (int32_t i = 0; i < faces.Count() && !name.empty(); ++i) {
    const std::string face = faces.QGet(i);
    // Comparing the first character skips most faces before the cost of bare().
    if (face.empty() || face[0] != name[0]) continue;
    if (bare(face) == styled || bare(face) == plain) {
      // An installed face keeps the bold and italic flags parsed from the name.
      Font = {face, bold, italic};
      return;
    }
  }
  // Serif takes precedence over FixedPitch. Bold is cleared, and Italic comes only from the
  // descriptor's Italic flag (64), not from the name.
  Font.Name = (Flags & kSerif) ? "Times New Roman" : (Flags & kFixedPitch) ? "Courier New" : "Arial";
  Font.Bold = false;
  Font.Italic = (Flags & 64) != 0;
}

std::unique_ptr<TPDFSimpleTrueTypeRasterizer> UseFont(const std::string& FontName, int32_t Charset,
                                                      const std::string& FaceName) {
  auto drawer = std::make_unique<TPDFSimpleTrueTypeRasterizer>();
  TPDFSystemFont& font = drawer->Font();
  // The style comes from the suffix of FontName only; FaceName's own spelling does not set it.
  if (EndsWith(FontName, ",Bold")) font.Bold = true;
  if (EndsWith(FontName, ",Italic")) font.Italic = true;
  if (EndsWith(FontName, ",BoldItalic")) font.Bold = font.Italic = true;
  if (IsInstalledFace(FaceName, Charset)) {
    font.Name = FaceName;
    return drawer;
  }
  // Only the first row whose Face starts FaceName is tried. Its Local and Spaced spellings are
  // checked in that order, and the break ends the search even when neither is installed.
  for (const TLocalizedFace& local : kLocalizedFaces) {
    if (!ZEVStartsWith(FaceName, local.Face)) continue;
    for (const char* name : {local.Local, local.Spaced}) {
      if (name && IsInstalledFace(name, Charset)) {
        font.Name = name;
        return drawer;
      }
    }
    break;
  }
  // MatchFont runs only when the charset's list has entries. With Flags 0, its fallback is the
  // third face and Italic is false. When the list is empty, the drawer keeps whatever name it was
  // created with.
  if (ScreenFonts(Charset, 0)->Count() > 0) MatchFont(font, FontName, 0);
  return drawer;
}

std::string CJKFaceA(const std::string& FontName, const std::string& Panose, int32_t Flags) {
  static const TFaceRow kTable[] = {
      {"HeiseiKakuGo-W5", "MS Gothic"},
      {"HYGoThic", "Dotum"},
      {"STSongStd-Light-Acro", "MS Mincho"},
      {"AdobeSongStd-Light", "MS PMincho"},
      {"AdobeMingStd-Light", "MS Mincho"},
      {"KozMinPr6N", "MS PMincho"},
      {"KozGoPr6N", "MS PGothic"},
      {"GothicBBB", "MS PGothic"},
      {"Ryumin-Light", "MS Mincho"},
      {"RodinPlus-DB", "MS PGothic"},
      {"MatissePlus-DB", "MS PMincho"},
      {"MatissePlus-M", "MS PMincho"},
      {"MatissePlus-B", "MS Mincho"},
  };
  std::string face = ByPrefix(FontName, kTable);
  if (!face.empty()) return face;
  // The prefix table wins, then PANOSE, then the flags. A fixed-pitch font with no other flags
  // gets the same face as ByFlags' own last return.
  return Panose.empty() ? ByFlags(Flags, "MS Mincho") : ByPanose(Panose);
}

std::string CJKFaceB(const std::string& FontName, const std::string& Panose, int32_t Flags, int32_t& Charset) {
  // For these two prefixes, only the full set of Serif, Symbolic and Script picks the first face;
  // any other flags pick the second.
  if (ZEVStartsWith(FontName, "HGPSoeiKakugothicUB") || ZEVStartsWith(FontName, "HGSSoeiKakugothicUB"))
    return (Flags & (kSerif | kSymbolic | kScript)) == (kSerif | kSymbolic | kScript) ? "MS PMincho" : "MS PGothic";
  if (ZEVStartsWith(FontName, "MS-Mincho")) {
    // This is the only path that changes Charset; every other return leaves the caller's value as
    // it was.
    Charset = 128;
    return "MS Mincho";
  }
  static const TFaceRow kTable[] = {
      {"HGPGothicE", "MS PGothic"},
      {"HGSSoeiKakupoptai", "MS PGothic"},
      {"SimSun", "SimSun"},
      {"HYSMyeongJo", "SimSun"},
      {"HGPSoeiKakupoptai", "MS PMincho"},
      {"YentiEGP-Medium-SJIS", "MS PGothic"},
      {"HGPSoeiPresenceEB", "MS PMincho"},
      {"MS-PGothic", "MS PGothic"},
      {"MS-Gothic", "MS Gothic"},
      {"Century", "MS Gothic"},
      {"\x82\x6C\x82\x72\x82\x6F\x96\xBE\x92\xA9", "MS PMincho"},
      {"\x82\x6C\x82\x72\x82\x6F\x20\x96\xBE\x92\xA9", "MS PMincho"},
      {"\x82\x6C\x82\x72\x96\xBE\x92\xA9", "MS Mincho"},
      {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "MS Mincho"},
      {"\x82\x6C\x82\x72\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "MS PGothic"},
      {"\x82\x6C\x82\x72\x82\x6F\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "MS PGothic"},
      {"\x82\x6C\x82\x72\x83\x53\x83\x56\x83\x62\x83\x4E", "MS Gothic"},
      {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "MS Gothic"},
      {"Meiryo", "MS PGothic"},
      {"\x8D\xD7\x96\xBE\xE9\x93", "MingLiu"},
      {"\x90\x56\x8D\xD7\x96\xBE\xE9\x93", "PMingLiu"},
      {"\x95\x57\x9E\xB2\xE9\x93", "DFKai-SB"},
      {"\x91\x76\xE9\x93", "SimSun"},
      {"\x90\x56\x91\x76\xE9\x93", "NSimSun"},
      {"RodinPlus-DB", "MS PGothic"},
      {"MatissePlus-DB", "MS PGothic"},
      {"MatissePlus-M", "MS PGothic"},
      {"MatissePlus-B", "MS PGothic"},
      {"HGMaruGothicMPRO", "MS PMincho"},
      {"DFKaiShu-SB-Estd-BF", "DFKai-SB"},
      {"PMingLiU", "PMingLiU"},
  };
  std::string face = ByPrefix(FontName, kTable);
  if (!face.empty()) return face;
  // Here FixedOther is the font's own name, so a fixed-pitch font with no other flags keeps its
  // own name as the face.
  return Panose.empty() ? ByFlags(Flags, FontName) : ByPanose(Panose);
}

}  // namespace pdfengine::fontanalysis
