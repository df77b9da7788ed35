/*
 * Turns PDF colour values into packed 0xBBGGRR integers. Unless Fast is set, it also builds a
 * PostScript colour text. The simple manager converts CMYK with a fixed polynomial or a naive
 * formula, and converts Lab through XYZ using a white point and an a/b range before packing RGB.
 * The Lab, Separation, DeviceN and Indexed spaces load themselves from a colour-space array, then
 * run their tint transform or lookup table and pass results in an alternate space to the manager.
 * The Lab space writes the default white point and its own range into a simple manager before each
 * conversion, so that manager state is shared between calls.
 */
#include "pdfengine/text/RodevuPDFLibraryColorManagement.h"

#include <cmath>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

namespace pdfengine {

namespace {

// The white point that SetWhitePoint restores when it rejects its input, and that the Lab space's
// GetColor installs.
constexpr std::array<double, 3> kDefaultWhitePoint = {0.9505, 1.0, 1.089};

// A colour component in the PostScript colour text: three decimals and a space.
std::string F(double Value) { return ZEVDoubleToStrConst(Value, 3) + " "; }

// Callers pass values already clamped to 0..1, so the result fits one byte.
uint32_t RoundByte(double Value) { return static_cast<uint32_t>(ZEVRound(Value * 255)); }

double Clip(double Value, double Low, double High) {
  if (Value < Low) Value = Low;
  if (Value > High) Value = High;
  return Value;
}

// Alternate spaces whose three tint-transform outputs are packed directly as red, green and blue.
bool IsRGBAlternate(const std::string& Name) {
  return Name == "DeviceRGB" || Name == "CalRGB" || Name == "ICCBased";
}

}  // namespace

// Unlike RGB2Color, this does not clamp, so an out-of-range byte carries into its neighbour before
// the 24-bit mask. Example: R = 1.2, G = B = 0 gives 306 = 0x132, so red shows 0x32 and green
// 0x01. A non-finite component counts as 0.
uint32_t PackUnclampedRGB(double R, double G, double B) {
  auto byte = [](double Value) -> uint64_t {
    const double scaled = Value * 255;
    if (!std::isfinite(scaled)) return 0;
    return static_cast<uint64_t>(ZEVRound(scaled));
  };
  return static_cast<uint32_t>((byte(B) * 65536 + byte(G) * 256 + byte(R)) & 0xFFFFFF);
}

// ---- Colour manager ----

TPDFSimpleColorManager::TPDFSimpleColorManager() : WhitePoint(kDefaultWhitePoint), LabRange{-128, 127, -128, 127} {
  // Selects the polynomial CMYK conversion.
  FFixedGamma = true;
}

TPDFRGBColor TPDFSimpleColorManager::CMYK2RGB(const TPDFCMYKColor& Color) {
  const double C = Color.Cyan, M = Color.Magenta, Y = Color.Yellow, K = Color.Black;
  TPDFRGBColor result;
  // Example: pure black (K = 1, others 0) gives red 0.1373, green 0.1216 and blue 0.1255, not
  // zero. All zeros give white (1, 1, 1).
  if (FFixedGamma) {
    // Each sum term by term in this order, unclamped: the keys of existing output depend
    // on the exact doubles.
    result.Red = 1 - C - 0.8627 * K - 0.0745 * M + 0.2549 * C * M + 0.8627 * C * K + 0.0784 * K * M -
                 0.0275 * K * Y + 0.0039 * M * Y - 0.2588 * C * K * M + 0.0275 * C * K * Y + 0.0275 * C * M * Y +
                 0.0157 * K * M * Y - 0.0471 * C * K * M * Y;
    result.Green = 1 - M - 0.8784 * K - 0.051 * Y - 0.3216 * C + 0.2588 * C * K + 0.5138 * C * M +
                   0.8784 * K * M + 0.0236 * C * Y + 0.0314 * K * Y + 0.1608 * M * Y - 0.451 * C * K * M +
                   0.0117 * C * K * Y - 0.1137 * C * M * Y - 0.1412 * K * M * Y + 0.0784 * C * K * M * Y;
    result.Blue = 1 - Y - 0.8745 * K - 0.451 * M - 0.0627 * C + 0.0784 * C * K + 0.0862 * C * M +
                  0.3255 * K * M + 0.5176 * C * Y + 0.8745 * K * Y + 0.451 * M * Y - 0.0941 * C * K * M -
                  0.5333 * C * K * Y - 0.3176 * C * M * Y - 0.3255 * K * M * Y + 0.3255 * C * K * M * Y;
    return result;
  }
  // Example: C = 0.5 and K = 0.2 give 1 − (0.2 + 0.8 × 0.5) = 0.4.
  auto naive = [K](double Component) {
    double v = K + (1 - K) * Component;
    if (v > 1) v = 1;
    return 1 - v;
  };
  result.Red = naive(C);
  result.Green = naive(M);
  result.Blue = naive(Y);
  return result;
}

// Clamps the caller's colour in place, then packs blue high and red low.
uint32_t TPDFSimpleColorManager::RGB2Color(TPDFRGBColor& Color) {
  // "Not <= 1" also catches NaN.
  for (double* c : {&Color.Red, &Color.Green, &Color.Blue}) {
    if (!(*c <= 1)) *c = 1;
    if (*c < 0) *c = 0;
  }
  return RoundByte(Color.Blue) * 65536 + RoundByte(Color.Green) * 256 + RoundByte(Color.Red);
}

TPDFRGBColor TPDFSimpleColorManager::Lab2RGB(TPDFLabColor& Color) { return XYZ2RGB(Lab2XYZ(Color)); }

// Accepts only positive X and Z with Y exactly 1. Anything else restores the default white point
// and returns false.
bool TPDFSimpleColorManager::SetWhitePoint(double WX, double WY, double WZ) {
  if (WX > 0 && WY == 1 && WZ > 0) {
    WhitePoint = {WX, 1.0, WZ};
    return true;
  }
  WhitePoint = kDefaultWhitePoint;
  return false;
}

void TPDFSimpleColorManager::SetLabRange(double AMin, double AMax, double BMin, double BMax) {
  LabRange = {AMin, AMax, BMin, BMax};
}

// Clips the caller's colour in place to L 0..100 and the current a/b range. Below 6/29 the inverse
// curve uses its linear segment. Example: L = 100, a = b = 0 give fy = 1, which yields the white
// point itself.
TPDFXYZColor TPDFSimpleColorManager::Lab2XYZ(TPDFLabColor& Color) {
  Color.L = Clip(Color.L, 0, 100);
  Color.a = Clip(Color.a, LabRange[0], LabRange[1]);
  Color.b = Clip(Color.b, LabRange[2], LabRange[3]);
  const double fy = (Color.L + 16) / 116;
  const double fx = Color.a / 500 + fy;
  const double fz = fy - Color.b / 200;
  auto g = [](double t) { return t >= 6.0 / 29 ? t * t * t : (t - 4.0 / 29) * (108.0 / 841); };
  return {g(fx) * WhitePoint[0], g(fy) * WhitePoint[1], g(fz) * WhitePoint[2]};
}

TPDFRGBColor TPDFSimpleColorManager::XYZ2RGB(const TPDFXYZColor& Color) {
  const double X = Color.X, Y = Color.Y, Z = Color.Z;
  // Applies sRGB-style companding, then clamps; a NaN becomes 1 through the negated test.
  auto gamma = [](double c) {
    c = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    if (c < 0) c = 0;
    if (!(c <= 1)) c = 1;
    return c;
  };
  return {gamma(2.0416 * X - 0.565 * Y - 0.3447 * Z), gamma(-0.9692 * X + 1.876 * Y + 0.0416 * Z),
          gamma(0.0134 * X - 0.1184 * Y + 1.0152 * Z)};
}

// ---- Lab ----

void TPDFLabColorSpace::LoadFromArray(TPDFArray* Source) {
  // Needs at least the family name and the parameter dictionary at index 1.
  if (!Source || Source->GetCount() < 2) return;
  TPDFDictionary* dict = ToDictionary(ResolveObject(Source->GetItem(1), FOnFindObject));
  if (!dict) return;
  auto numbers = [&](const char* Key, int32_t Count) -> TPDFArray* {
    TPDFArray* array = dict->GetArrayFor(Key, FOnFindObject);
    return array && array->GetCount() == Count && array->AllItemsNumeric() ? array : nullptr;
  };
  // Used only on arrays that numbers() has checked for count and numeric items.
  auto item = [](TPDFArray* Array, int32_t Index) { return ToNumeric(Array->GetItem(Index))->AsDouble(); };
  if (TPDFArray* white = numbers("WhitePoint", 3)) FWhitePoint = {item(white, 0), item(white, 1), item(white, 2)};
  // Without a usable /Range, a and b span -100..100. A missing /WhitePoint keeps the earlier
  // value.
  FLabRange = {-100, 100, -100, 100};
  if (TPDFArray* range = numbers("Range", 4))
    FLabRange = {item(range, 0), item(range, 1), item(range, 2), item(range, 3)};
}

// Other managers keep their own white point and range.
uint32_t TPDFLabColorSpace::GetColor(const TPDFLabColor& Input, TPDFColorManager* ColorManager) {
  if (auto* simple = dynamic_cast<TPDFSimpleColorManager*>(ColorManager)) {
    simple->WhitePoint = kDefaultWhitePoint;
    simple->SetLabRange(FLabRange[0], FLabRange[1], FLabRange[2], FLabRange[3]);
  }
  // Lab2RGB clips its argument in place, so the constant input is copied.
  TPDFLabColor copy = Input;
  TPDFRGBColor rgb = ColorManager->Lab2RGB(copy);
  return ColorManager->RGB2Color(rgb);
}

// Maps 0..MaxInput onto the a range. Example: a range of -100..100 with MaxInput 255 maps 0 to
// -100 and 255 to 100.
double TPDFLabColorSpace::ScaleA(int32_t Input, double MaxInput) const {
  return FLabRange[0] + Input * (FLabRange[1] - FLabRange[0]) / MaxInput;
}

double TPDFLabColorSpace::ScaleB(int32_t Input, double MaxInput) const {
  return FLabRange[2] + Input * (FLabRange[3] - FLabRange[2]) / MaxInput;
}

// ---- Separation and DeviceN ----

void TPDFTintColorSpace::Clear(const std::string& AResName) {
  FResName = AResName;
  FAlternate.clear();
  FTintTransform.reset();
  FLabColorSpace.reset();
}

void TPDFTintColorSpace::LoadAlternateAndTransform(TPDFArray* Source) {
  // The alternate space is item 2 and the tint transform is item 3.
  if (Source->GetCount() > 2) {
    TPDFObject* alternate = FindObject(Source->GetItem(2));
    if (TPDFName* name = ToName(alternate)) {
      FAlternate = name->FValue;
    } else if (TPDFArray* array = ToArray(alternate)) {
      if (TPDFName* family = ToName(FindObject(array->GetItem(0)))) {
        FAlternate = family->FValue;
        if (FAlternate == "ICCBased") {
          // The profile stands for the device space of its /Alternate or its /N.
          if (TPDFStream* profile = ToStream(FindObject(array->GetItem(1)))) {
            TPDFDictionary* dict = profile->FDictionary;
            if (TPDFName* named = dict->GetNameFor("Alternate", FOnFindObject)) {
              FAlternate = named->FValue;
            } else if (TPDFNumeric* n = dict->GetNumericFor("N", FOnFindObject)) {
              // Maps the profile's component count to a device space; other counts leave
              // FAlternate as "ICCBased".
              switch (n->AsInteger()) {
                case 1: FAlternate = "DeviceGray"; break;
                case 3: FAlternate = "DeviceRGB"; break;
                case 4: FAlternate = "DeviceCMYK"; break;
                default: break;
              }
            }
          }
        } else if (FAlternate == "Lab" && array->GetCount() > 1) {
          // A Lab alternate gets its own Lab space, loaded from the alternate array so its white
          // point and range apply.
          FLabColorSpace = std::make_unique<TPDFLabColorSpace>();
          FLabColorSpace->FOnFindObject = FOnFindObject;
          FLabColorSpace->LoadFromArray(array);
        }
      }
    }
  }
  if (Source->GetCount() >= 4)
    FTintTransform = TPDFFunction::FunctionFactory(Source->GetItem(3), FOnFindObject, FOnStreamBytes);
}

void TPDFSeparationColorSpace::LoadFromArray(TPDFArray* Source, const std::string& AResName) {
  Clear(AResName);
  FSeparationName.clear();
  // A null array leaves the space cleared, with no transform, so GetColor produces only the reset
  // result.
  if (!Source) return;
  if (Source->GetCount() > 1) {
    if (TPDFName* name = ToName(FindObject(Source->GetItem(1)))) FSeparationName = name->FValue;
  }
  LoadAlternateAndTransform(Source);
}

void TPDFSeparationColorSpace::GetColor(double Input, bool Fast) {
  ResetResult();
  // A Separation needs a transform that takes exactly one tint.
  if (!FTintTransform || FTintTransform->InputValueCount() != 1) return;
  const int32_t n = FTintTransform->OutputValueCount();
  TPDFDoubleArray y(static_cast<size_t>(n > 0 ? n : 0), 0.0);
  FTintTransform->RunFunction({Input}, y);
  // A stitching function hands the array to a sub-function that may give fewer values.
  if (static_cast<int32_t>(y.size()) < n) y.resize(static_cast<size_t>(n), 0.0);
  if (n == 4 && FAlternate == "DeviceCMYK") {
    FCMYKColor = {y[0], y[1], y[2], y[3]};
    FRGBColor = FColorManager->CMYK2RGB(FCMYKColor);
    FResultColor = FColorManager->RGB2Color(FRGBColor);
    if (!Fast) {
      TPDFDoubleArray full(4, 0.0);
      // The text names the colour by its full-strength CMYK (the transform run at tint 1), then
      // applies the actual tint with setcustomcolor.
      FTintTransform->RunFunction({1.0}, full);
      if (full.size() < 4) full.resize(4, 0.0);
      FResultName = F(full[0]) + F(full[1]) + F(full[2]) + F(full[3]) + "(" + FSeparationName + ") " +
                    "findcmykcustomcolor " + F(Input) + "setcustomcolor";
    }
  } else if (n == 3 && IsRGBAlternate(FAlternate)) {
    // RGB outputs are packed without clamping and without the manager.
    FResultColor = PackUnclampedRGB(y[0], y[1], y[2]);
    if (!Fast) FResultName = F(y[0]) + F(y[1]) + F(y[2]) + "setrgbcolor";
  } else if (n == 3 && FAlternate == "Lab") {
    TPDFLabColor lab{y[0], y[1], y[2]};
    FRGBColor = FColorManager->Lab2RGB(lab);
    FResultColor = FColorManager->RGB2Color(FRGBColor);
    if (!Fast) FResultName = F(FRGBColor.Red) + F(FRGBColor.Green) + F(FRGBColor.Blue) + "setrgbcolor";
  } else if (n == 1 && FAlternate == "DeviceGray") {
    // A gray output is repeated for all three channels.
    FResultColor = PackUnclampedRGB(y[0], y[0], y[0]);
    if (!Fast) FResultName = F(y[0]) + F(y[0]) + F(y[0]) + "setrgbcolor";
  }
}

void TPDFDeviceNColorSpace::LoadFromArray(TPDFArray* Source, const std::string& AResName) {
  Clear(AResName);
  FColorNames.clear();
  if (!Source) return;
  if (Source->GetCount() > 1) {
    if (TPDFArray* names = ToArray(FindObject(Source->GetItem(1)))) {
      // Builds text such as "[Cyan,Spot]". A name that does not resolve leaves an empty slot, but
      // its comma is still written.
      FComponentCount = names->GetCount();
      FColorNames = "[";
      for (int32_t i = 0; i < FComponentCount; ++i) {
        if (TPDFName* name = ToName(FindObject(names->GetItem(i)))) FColorNames += name->FValue;
        if (i < FComponentCount - 1) FColorNames += ",";
      }
      FColorNames += "]";
    }
  }
  LoadAlternateAndTransform(Source);
}

void TPDFDeviceNColorSpace::GetColor(const TPDFDeviceNColor& Input, bool Fast) {
  // The key uses the three-decimal text of each tint, so tints that agree to three decimals share
  // one cache entry.
  std::string key;
  for (double tint : Input) key += F(tint);
  // Only inputs of zero or one component are looked up and stored.
  const bool cached = Input.size() <= 1;
  if (cached) {
    const auto hit = FResultCache.find(key);
    if (hit != FResultCache.end()) {
      FResultColor = hit->second.Color;
      FResultName = hit->second.Name;
      return;
    }
  }
  ResetResult();
  // The transform must take as many inputs as there are tints; otherwise the reset result stands.
  if (FTintTransform && FTintTransform->InputValueCount() == static_cast<int32_t>(Input.size())) {
    const int32_t n = FTintTransform->OutputValueCount();
    TPDFDoubleArray y(static_cast<size_t>(n > 0 ? n : 0), 0.0);
    FTintTransform->RunFunction(Input, y);
    ++FTransformRuns;
    if (static_cast<int32_t>(y.size()) < n) y.resize(static_cast<size_t>(n), 0.0);
    if (n == 4 && FAlternate == "DeviceCMYK") {
      TPDFRGBColor rgb = FColorManager->CMYK2RGB({y[0], y[1], y[2], y[3]});
      FResultColor = FColorManager->RGB2Color(rgb);
      if (!Fast) {
        FResultName = F(y[0]) + F(y[1]) + F(y[2]) + F(y[3]) + "(" + FColorNames + ") " + "findcmykcustomcolor ";
        for (double tint : Input) FResultName += F(tint);
        FResultName += "setcustomcolor";
      }
    } else if (n == 3 && IsRGBAlternate(FAlternate)) {
      FResultColor = PackUnclampedRGB(y[0], y[1], y[2]);
      if (!Fast) FResultName = F(y[0]) + F(y[1]) + F(y[2]) + "setrgbcolor";
    } else if (n == 3 && FAlternate == "Lab") {
      TPDFLabColor lab{y[0], y[1], y[2]};
      TPDFRGBColor rgb = FColorManager->Lab2RGB(lab);
      FResultColor = FColorManager->RGB2Color(rgb);
      if (!Fast) FResultName = F(rgb.Red) + F(rgb.Green) + F(rgb.Blue) + "setrgbcolor";
    }
  }
  if (cached) {
    // After 1001 keys the cache starts again.
    if (FResultCache.size() > 1000) FResultCache.clear();
    // An entry stored during a Fast call holds an empty name.
    FResultCache[key] = {FResultColor, Fast ? std::string() : FResultName};
  }
}

// ---- Indexed ----

void TPDFIndexedColorSpace::LoadFromArray(TPDFArray* Source) {
  FBaseColorSpace.clear();
  if (!Source || Source->GetCount() < 4) return;
  // The base space is either a bare family name or the first item of an array.
  TPDFObject* base = ResolveObject(Source->GetItem(1), FOnFindObject);
  if (TPDFName* name = ToName(base)) {
    FBaseColorSpace = name->FValue;
  } else if (TPDFArray* array = ToArray(base)) {
    if (TPDFName* family = ToName(ResolveObject(array->GetItem(0), FOnFindObject))) FBaseColorSpace = family->FValue;
  }
  if (TPDFNumeric* hival = ToNumeric(ResolveObject(Source->GetItem(2), FOnFindObject)))
    FHiVal = std::min(hival->AsInteger(), kPDFMaxIndexedHiVal);
  TPDFObject* lookup = Source->GetItem(3);
  TPDFObject* table = ResolveObject(lookup, FOnFindObject);
  if (TPDFStream* stream = ToStream(table)) {
    // The unresolved item is passed as well, so the reader receives its indirect reference.
    FColorTable = ReadPDFStreamBytes(stream, ToIndRef(lookup), FOnStreamBytes, FOnFindObject);
  } else if (TPDFString* text = ToPDFString(table)) {
    FColorTable = text->AsString();
  }
}

uint32_t TPDFIndexedColorSpace::GetColor(uint8_t Input, TPDFColorManager* ColorManager) const {
  size_t size = 0;
  if (FBaseColorSpace == "DeviceRGB" || FBaseColorSpace == "CalRGB") {
    size = 3;
  } else if (FBaseColorSpace == "DeviceCMYK") {
    size = 4;
  }
  // Bases other than RGB, CalRGB and CMYK, indices above FHiVal, and entries past the table's end
  // all give white. Example: an RGB base with Input 2 reads bytes 6..8, so the table must hold at
  // least 9 bytes.
  if (size == 0 || Input > FHiVal || static_cast<size_t>(Input) * size + size > FColorTable.size()) return 0xFFFFFF;
  const auto* entry = reinterpret_cast<const uint8_t*>(FColorTable.data()) + static_cast<size_t>(Input) * size;
  // RGB table bytes are packed directly as 0xBBGGRR.
  if (size == 3) return entry[0] + entry[1] * 256u + entry[2] * 65536u;
  // CMYK table bytes are scaled to 0..1 and then go through the manager.
  TPDFRGBColor rgb = ColorManager->CMYK2RGB({entry[0] / 255.0, entry[1] / 255.0, entry[2] / 255.0, entry[3] / 255.0});
  return ColorManager->RGB2Color(rgb);
}

}  // namespace pdfengine
