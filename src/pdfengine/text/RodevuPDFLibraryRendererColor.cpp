// Colour selection, graphics-state resources and the text colour of the interpreter:
// the colour operators set the fill and stroke colours of the current state, and every
// text run takes its colour key from the fill colour.
#include <bit>
#include <cmath>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/text/RodevuPDFLibraryRenderer.h"
#include "pdfengine/text/RodevuPDFLibraryRendererSupport.h"

namespace pdfengine {

namespace {

bool StartsWith(std::string_view S, std::string_view Prefix) { return S.substr(0, Prefix.size()) == Prefix; }

// The handle written after a family name in colour-space text; 0 when it is no number.
int32_t HandleAfter(const std::string& Space, size_t Prefix) {
  // Prefix is the length of the family name: 10 for "Separation", 7 for "DeviceN" and "Indexed", 3
  // for "Lab". So "Separation1476395008" gives 1476395008, the handle of the first entry in
  // FIntCasts (0x58000000 + 0).
  return ZEVStrToIntDef(Space.size() > Prefix ? Space.substr(Prefix) : std::string(), 0);
}

// An Indexed colour operand as the byte its integer part gives (the low eight bits);
// a value with no integer part that fits 64 bits gives 0.
uint8_t IndexByte(double Value) {
  // The bound keeps the cast to int64_t defined, and NaN and the infinities fail the test and give
  // 0. For example, 257.9 truncates to 257, whose low byte is 1, and -1.0 becomes all ones as
  // uint64_t, so it gives 255.
  if (!(std::fabs(Value) < 9.2e18)) return 0;
  return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(Value)) & 0xFF);
}

// Two hexadecimal digits (more for values above 255, eight for negative ones).
std::string HexByte(int64_t Value) {
  // Clamping first keeps the narrowing to int32_t inside its range, so a huge rounded component
  // cannot wrap before it is formatted.
  return ZEVIntToHex(static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                               std::numeric_limits<int32_t>::max())),
                     2);
}

// Names are matched exactly and in table order. "Compatible" counts as Normal, and any unknown
// name leaves Current as it was.
TPDFBlendMode BlendModeOf(const std::string& Name, TPDFBlendMode Current) {
  static const std::pair<const char*, TPDFBlendMode> kModes[] = {
      {"Normal", bmNormal},         {"Compatible", bmNormal},     {"Multiply", bmMultiply},
      {"Screen", bmScreen},         {"Overlay", bmOverlay},       {"Darken", bmDarken},
      {"Lighten", bmLighten},       {"ColorDodge", bmColorDodge}, {"ColorBurn", bmColorBurn},
      {"HardLight", bmHardLight},   {"SoftLight", bmSoftLight},   {"Difference", bmDifference},
      {"Exclusion", bmExclusion},   {"Hue", bmHue},               {"Saturation", bmSaturation},
      {"Color", bmColor},           {"Luminosity", bmLuminosity},
  };
  for (const auto& [name, mode] : kModes)
    if (Name == name) return mode;
  return Current;
}

}  // namespace

// ---- Colour spaces ----

std::string TPDFRenderer::FindColorSpace(TPDFContentRun& Run, std::string_view Name) {
  // The three device spaces and /Pattern need no resource lookup: "/DeviceCMYK" gives
  // "DeviceCMYK". With no resource dictionary, any other name falls back to DeviceRGB, and nothing
  // is cached.
  if (Name == "/DeviceRGB" || Name == "/DeviceGray" || Name == "/DeviceCMYK" || Name == "/Pattern")
    return std::string(Name.substr(1));
  if (!Run.Resources) return "DeviceRGB";
  // The key pairs the resource dictionary with the operand as written, slash included. The same
  // name in two resource dictionaries is therefore resolved twice, but each colour-space object is
  // made only once per key.
  const auto key = std::make_pair(static_cast<const TPDFDictionary*>(Run.Resources), std::string(Name));
  const auto known = FColorSpaceByName.find(key);
  if (known != FColorSpaceByName.end()) return known->second;

  std::string result;
  if (TPDFDictionary* spaces = Run.Resources->GetDictFor("ColorSpace", FOnFindObject)) {
    TPDFObject* entry = FindObject(spaces->FindValueByKeyName(WithoutFirst(Name), false));
    // A name entry is accepted only when it names a device space. Any other name, like a missing
    // or unsupported entry, leaves result empty.
    if (const TPDFName* name = ToName(entry)) {
      if (name->FValue == "DeviceRGB" || name->FValue == "DeviceGray" || name->FValue == "DeviceCMYK")
        result = name->FValue;
    } else if (TPDFArray* array = ToArray(entry)) {
      result = MakeColorSpace(array, Name);
    }
  }
  // The DeviceRGB fallback is cached too, so a name that fails is not looked up again at the next
  // cs.
  if (result.empty()) result = "DeviceRGB";
  FColorSpaceByName.emplace(key, result);
  return result;
}

// An empty result means the family is not supported, and FindColorSpace then uses DeviceRGB. For
// ICCBased, the profile's Alternate name is returned as it stands. Without one, the component
// count N picks the space: 1 gives DeviceGray, 3 DeviceRGB and 4 DeviceCMYK, and any other count
// gives empty.
std::string TPDFRenderer::MakeColorSpace(TPDFArray* Entry, std::string_view Name) {
  const TPDFName* family = ToName(FindObject(Entry->GetItem(0)));
  if (!family) return {};
  const std::string& n = family->FValue;
  if (n == "ICCBased") {
    TPDFStream* profile = ToStream(FindObject(Entry->GetItem(1)));
    if (!profile || !profile->FDictionary) return {};
    if (const TPDFName* alternate = profile->FDictionary->GetNameFor("Alternate", FOnFindObject))
      return alternate->FValue;
    const TPDFNumeric* components = profile->FDictionary->GetNumericFor("N", FOnFindObject);
    switch (components ? components->AsInteger() : 0) {
      case 1:
        return "DeviceGray";
      case 3:
        return "DeviceRGB";
      case 4:
        return "DeviceCMYK";
      default:
        return {};
    }
  }
  if (n == "Separation") {
    // Separation, Lab, DeviceN and Indexed spaces are owned by their vector until
    // ClearCachedResources. They are named in the text by the IntCast handle that PopColor turns
    // back into the object. They get the renderer's lookup callbacks so that they can resolve
    // references and read their stream data.
    auto space = std::make_unique<TPDFSeparationColorSpace>(FColorManager.get());
    space->FOnFindObject = FOnFindObject;
    space->FOnStreamBytes = FOnStreamBytes;
    space->LoadFromArray(Entry, std::string(Name));
    FSeparationColors.push_back(std::move(space));
    return "Separation" + ZEVIntToStr(IntCast(FSeparationColors.back().get(), 'S'));
  }
  if (n == "Lab") {
    auto space = std::make_unique<TPDFLabColorSpace>();
    space->FOnFindObject = FOnFindObject;
    space->LoadFromArray(Entry);
    FLabColors.push_back(std::move(space));
    return "Lab" + ZEVIntToStr(IntCast(FLabColors.back().get(), 'L'));
  }
  if (n == "DeviceN") {
    auto space = std::make_unique<TPDFDeviceNColorSpace>(FColorManager.get());
    space->FOnFindObject = FOnFindObject;
    space->FOnStreamBytes = FOnStreamBytes;
    space->LoadFromArray(Entry, std::string(Name));
    FDeviceNColors.push_back(std::move(space));
    return "DeviceN" + ZEVIntToStr(IntCast(FDeviceNColors.back().get(), 'D'));
  }
  // CalGray is read as DeviceGray. Any family not tested here returns empty.
  if (n == "CalGray") return "DeviceGray";
  if (n == "Pattern") {
    // An uncoloured pattern keeps its base space: [/Pattern /DeviceRGB] gives
    // "Pattern[DeviceRGB]".
    const TPDFName* base = ToName(FindObject(Entry->GetItem(1)));
    return base ? "Pattern[" + base->FValue + "]" : "Pattern";
  }
  if (n == "Indexed") {
    auto space = std::make_unique<TPDFIndexedColorSpace>();
    space->FOnFindObject = FOnFindObject;
    space->FOnStreamBytes = FOnStreamBytes;
    space->LoadFromArray(Entry);
    FIndexedColors.push_back(std::move(space));
    return "Indexed" + ZEVIntToStr(IntCast(FIndexedColors.back().get(), 'I'));
  }
  return {};
}

// ---- Colours ----

void TPDFRenderer::ChoosePattern(TPDFContentRun& Run, std::string& Space) {
  // Non-pattern spaces pop nothing. Any earlier ":operand" is cut off, so only the latest pattern
  // follows: "Pattern[DeviceRGB]:/P0" with a new operand /P1 becomes "Pattern[DeviceRGB]:/P1".
  if (!StartsWith(Space, "Pattern")) return;
  const size_t colon = Space.find(':');
  if (colon != std::string::npos) Space.resize(colon);
  Space += ':';
  Space += PopString(Run);
}

bool TPDFRenderer::PopColor(TPDFContentRun& Run, const std::string& Space, uint32_t& Color, TPDFCMYKColor* CMYK,
                            std::string* Alternate) {
  // Components are popped last first, because the operand stack ends with the final one. "1 0 0
  // rg" pops 0 as blue, 0 as green and then 1 as red.
  if (Space == "DeviceRGB") {
    TPDFRGBColor rgb;
    rgb.Blue = PopDouble(Run);
    rgb.Green = PopDouble(Run);
    rgb.Red = PopDouble(Run);
    Color = FColorManager->RGB2Color(rgb);
    return true;
  }
  // The exact CMYK components are kept alongside the packed colour, so that GetHexColor can report
  // them when the funnel asks for CMYK.
  if (Space == "DeviceCMYK") {
    TPDFCMYKColor cmyk;
    cmyk.Black = PopDouble(Run);
    cmyk.Yellow = PopDouble(Run);
    cmyk.Magenta = PopDouble(Run);
    cmyk.Cyan = PopDouble(Run);
    TPDFRGBColor rgb = FColorManager->CMYK2RGB(cmyk);
    Color = FColorManager->RGB2Color(rgb);
    if (CMYK) *CMYK = cmyk;
    return true;
  }
  if (Space == "DeviceGray") {
    // Unclamped: a level above 1 spills into the other bytes, as the packing always did.
    const auto v = static_cast<uint64_t>(ZEVRound(PopDouble(Run) * 255.0));
    // The gray byte is repeated into all three bytes: a level of 0.2 gives 51, and 51*65536 +
    // 51*256 + 51 is 0x333333.
    Color = static_cast<uint32_t>(v * 65536 + v * 256 + v);
    return true;
  }
  if (StartsWith(Space, "Separation")) {
    // When the handle does not lead back to a Separation space, false is returned and the colour
    // is left untouched.
    auto* space = static_cast<TPDFSeparationColorSpace*>(const_cast<void*>(IntUncast(HandleAfter(Space, 10), 'S')));
    if (!space) return false;
    space->GetColor(PopDouble(Run), false);
    Color = space->ResultColor();
    if (Alternate) *Alternate = space->Alternate();
    // The CMYK copy is taken only when the alternate is DeviceCMYK, which is the same test
    // GetHexColor makes on AlternateFillCS.
    if (CMYK && space->Alternate() == "DeviceCMYK") *CMYK = space->CMYKColor();
    return true;
  }
  if (StartsWith(Space, "DeviceN")) {
    auto* space = static_cast<TPDFDeviceNColorSpace*>(const_cast<void*>(IntUncast(HandleAfter(Space, 7), 'D')));
    if (!space) return false;
    // Exactly as many operands are popped as the space has components, each filling values from
    // the back. A negative count is read as zero, and then nothing is popped.
    TPDFDeviceNColor values(static_cast<size_t>(std::max(space->ComponentCount(), 0)), 0.0);
    for (size_t k = values.size(); k-- > 0;) values[k] = PopDouble(Run);
    space->GetColor(values, false);
    Color = space->ResultColor();
    return true;
  }
  if (StartsWith(Space, "Indexed")) {
    const auto* space = static_cast<const TPDFIndexedColorSpace*>(IntUncast(HandleAfter(Space, 7), 'I'));
    if (!space) return false;
    // An Indexed colour takes a single operand, reduced to its table byte by IndexByte.
    Color = space->GetColor(IndexByte(PopDouble(Run)), FColorManager.get());
    return true;
  }
  if (StartsWith(Space, "Lab")) {
    auto* space = static_cast<TPDFLabColorSpace*>(const_cast<void*>(IntUncast(HandleAfter(Space, 3), 'L')));
    if (!space) return false;
    TPDFLabColor lab;
    lab.b = PopDouble(Run);
    lab.a = PopDouble(Run);
    lab.L = PopDouble(Run);
    Color = space->GetColor(lab, FColorManager.get());
    return true;
  }
  return false;
}

void TPDFRenderer::SetFillColor(TPDFContentRun& Run) {
  if (Run.ColorLocked) return;
  TPDFGraphicsState& gs = Run.GState;
  // The pattern and alternate are cleared first, so that a later device colour keeps neither from
  // before. A pattern space with no chosen operand, or whose name does not resolve, sets the fill
  // to 0xFFFFFF.
  gs.FillPattern = nullptr;
  gs.AlternateFillCS.clear();
  if (StartsWith(gs.FillColorSpace, "Pattern")) {
    const size_t colon = gs.FillColorSpace.find(':');
    if (colon != std::string::npos) gs.FillPattern = GetPattern(Run, std::string_view(gs.FillColorSpace).substr(colon + 1));
    if (!gs.FillPattern) gs.FillColor = 0xFFFFFF;
    return;
  }
  // The result of PopColor is not checked. When it fails, the fill colour stays as it was, even
  // though the pattern and alternate have already been cleared.
  PopColor(Run, gs.FillColorSpace, gs.FillColor, &gs.FillColorCMYK, &gs.AlternateFillCS);
}

void TPDFRenderer::SetStrokeColor(TPDFContentRun& Run) {
  if (Run.ColorLocked) return;
  TPDFGraphicsState& gs = Run.GState;
  gs.StrokePattern = nullptr;
  if (StartsWith(gs.StrokeColorSpace, "Pattern")) {
    const size_t colon = gs.StrokeColorSpace.find(':');
    if (colon != std::string::npos)
      gs.StrokePattern = GetPattern(Run, std::string_view(gs.StrokeColorSpace).substr(colon + 1));
    if (!gs.StrokePattern) gs.StrokeColor = 0xFFFFFF;
    return;
  }
  // The stroke colour keeps neither CMYK components nor an alternate space, because only the fill
  // colour feeds the text colour.
  PopColor(Run, gs.StrokeColorSpace, gs.StrokeColor, nullptr, nullptr);
}

// Pattern resources are searched first, then Shading resources under the same name. Patterns are
// cached by their dictionary, so one dictionary reached through different names or resource
// dictionaries yields one TZEVPattern. StreamRef is set only when the resource entry was an
// indirect reference.
const TZEVPattern* TPDFRenderer::GetPattern(TPDFContentRun& Run, std::string_view Name) {
  if (!Run.Resources) return nullptr;
  const std::string_view key = WithoutFirst(Name);
  TPDFObject* raw = nullptr;
  if (TPDFDictionary* patterns = Run.Resources->GetDictFor("Pattern", FOnFindObject))
    raw = patterns->FindValueByKeyName(key, false);
  if (!raw) {
    if (TPDFDictionary* shadings = Run.Resources->GetDictFor("Shading", FOnFindObject))
      raw = shadings->FindValueByKeyName(key, false);
  }
  TPDFObject* value = FindObject(raw);
  TPDFStream* stream = ToStream(value);
  TPDFDictionary* dict = stream ? stream->FDictionary : ToDictionary(value);
  if (!dict) return nullptr;
  const auto known = FPatternByDict.find(dict);
  if (known != FPatternByDict.end()) return known->second;
  auto pattern = std::make_unique<TZEVPattern>();
  pattern->SourceDict = dict;
  pattern->Stream = stream;
  pattern->StreamRef = ToIndRef(raw);
  FPatterns.push_back(std::move(pattern));
  FPatternByDict.emplace(dict, FPatterns.back().get());
  return FPatterns.back().get();
}

// ---- Graphics-state resources ----

void TPDFRenderer::FindGraphicsState(TPDFContentRun& Run, std::string_view Name) {
  // A missing resource dictionary, ExtGState dictionary or entry ends the call without any change.
  // The entry's Type must be absent or ExtGState.
  if (!Run.Resources) return;
  TPDFDictionary* states = Run.Resources->GetDictFor("ExtGState", FOnFindObject);
  if (!states) return;
  TPDFDictionary* entry = ToDictionary(FindObject(states->FindValueByKeyName(WithoutFirst(Name), false)));
  if (!entry) return;
  const std::string type = entry->DictType();
  if (!type.empty() && type != "ExtGState") return;

  TPDFGraphicsState& gs = Run.GState;
  // Each key is applied only when it resolves to a number, so absent keys leave the state as it
  // was.
  auto number = [&](const char* Key, auto Apply) {
    if (const TPDFNumeric* value = entry->GetNumericFor(Key, FOnFindObject)) Apply(value->AsDouble());
  };
  number("LW", [&](double V) { gs.LineWidth = V; });
  number("LC", [&](double V) { gs.LineCap = RoundToInt32(V); });
  number("LJ", [&](double V) { gs.LineJoin = RoundToInt32(V); });
  number("ML", [&](double V) { gs.MiterLimit = V; });
  // Font is used only as a two-element array whose first item is a reference and whose second
  // resolves to a number. Otherwise the text font and size are kept.
  if (const TPDFArray* font = entry->GetArrayFor("Font", FOnFindObject); font && font->GetCount() == 2) {
    const TPDFIndRef* ref = ToIndRef(font->GetItem(0));
    const TPDFNumeric* size = ToNumeric(FindObject(font->GetItem(1)));
    if (ref && size) {
      // Selected by the next Tf or Q, through the reference's text.
      gs.TextFont = ref->Output();
      gs.TextSize = size->AsDouble();
    }
  }
  if (const TPDFArray* dash = entry->GetArrayFor("D", FOnFindObject)) {
    // A D entry always replaces the dash array. A first item that is not an array leaves it empty,
    // a length that is not numeric becomes 0, and the phase changes only when it is numeric.
    gs.DashArray.clear();
    if (const TPDFArray* lengths = ToArray(FindObject(dash->GetItem(0)))) {
      gs.DashArray.assign(lengths->Items.size(), 0.0);
      for (size_t k = 0; k < lengths->Items.size(); ++k)
        if (const TPDFNumeric* length = ToNumeric(FindObject(lengths->Items[k]))) gs.DashArray[k] = length->AsDouble();
    }
    if (const TPDFNumeric* phase = ToNumeric(FindObject(dash->GetItem(1)))) gs.DashPhase = phase->AsDouble();
  }
  number("CA", [&](double V) { gs.StrokeAlpha = V; });
  number("ca", [&](double V) { gs.FillAlpha = V; });
  // Only a single blend-mode name is read. An array of names leaves the mode unchanged.
  if (const TPDFName* mode = entry->GetNameFor("BM", FOnFindObject)) gs.BlendMode = BlendModeOf(mode->FValue, gs.BlendMode);
}

// ---- The text colour ----

const TPDFTextColor& TPDFRenderer::GetHexColor(const TPDFContentRun& Run) {
  const TPDFGraphicsState& gs = Run.GState;
  TTextColorSource source;
  // CMYK output is chosen only when the funnel asks for it and the fill space, or the Separation
  // alternate, is DeviceCMYK. The doubles are compared by their bit patterns, and the branch not
  // taken stays zero, so the defaulted comparison is exact.
  source.CMYK = FFunnel->OutputCMYK() && (gs.FillColorSpace == "DeviceCMYK" || gs.AlternateFillCS == "DeviceCMYK");
  const TPDFCMYKColor& c = gs.FillColorCMYK;
  if (source.CMYK)
    source.CMYKBits = {std::bit_cast<uint64_t>(c.Cyan), std::bit_cast<uint64_t>(c.Magenta),
                       std::bit_cast<uint64_t>(c.Yellow), std::bit_cast<uint64_t>(c.Black)};
  else
    source.RGB = gs.FillColor & 0xFFFFFF;
  // When consecutive runs share the same colour source, the formatted colour from the last call is
  // returned without being rebuilt.
  if (FHasTextColor && source == FTextColorSource) return FTextColor;

  TPDFTextColor& result = FTextColor;
  if (source.CMYK) {
    // A CMYK key has four bytes and no "#": cyan 1 with black 0.2 gives the bytes 255, 0, 0 and
    // 51, in that order.
    result.HexColor = HexByte(ZEVRound(c.Cyan * 255.0)) + HexByte(ZEVRound(c.Magenta * 255.0)) +
                      HexByte(ZEVRound(c.Yellow * 255.0)) + HexByte(ZEVRound(c.Black * 255.0));
    result.Color = {c.Cyan, c.Magenta, c.Yellow, c.Black};
  } else {
    // The fill is stored as 0x00BBGGRR, so red is the low byte: 0x00336699 gives red 0x99, green
    // 0x66 and blue 0x33, which is "#996633".
    const uint32_t red = gs.FillColor & 0xFF;
    const uint32_t green = (gs.FillColor >> 8) & 0xFF;
    const uint32_t blue = (gs.FillColor >> 16) & 0xFF;
    result.HexColor = "#" + HexByte(red) + HexByte(green) + HexByte(blue);
    result.Color = {red / 255.0, green / 255.0, blue / 255.0};
  }
  FTextColorSource = source;
  FHasTextColor = true;
  return result;
}

}  // namespace pdfengine
