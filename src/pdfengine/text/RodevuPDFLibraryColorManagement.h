// Colours of text runs: the colour manager converts CMYK, RGB and CIE Lab components,
// and the Lab, Separation, DeviceN and Indexed colour spaces turn their components into
// a 24-bit colour (red in bits 0-7, green 8-15, blue 16-23; 0xFFFFFF is white), from
// which the interpreter makes the run's colour key. Conversion never fails: missing or
// unusable parts give black (Separation, DeviceN) or white (Indexed).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"
#include "pdfengine/text/RodevuPDFLibraryFunctions.h"

namespace pdfengine {

struct TPDFCMYKColor {
  double Cyan = 0, Magenta = 0, Yellow = 0, Black = 0;
};
struct TPDFRGBColor {
  double Red = 0, Green = 0, Blue = 0;
};
// L from 0 to 100, a and b within the Lab range.
struct TPDFLabColor {
  double L = 0, a = 0, b = 0;
};
struct TPDFXYZColor {
  double X = 0, Y = 0, Z = 0;
};
// One tint per colorant.
using TPDFDeviceNColor = std::vector<double>;

class TPDFColorManager {
 public:
  virtual ~TPDFColorManager() = default;
  virtual TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& Color) = 0;
  // Clamps Color to 0..1 in place.
  virtual uint32_t RGB2Color(TPDFRGBColor& Color) = 0;
  virtual TPDFRGBColor Lab2RGB(TPDFLabColor& Color) = 0;

  bool FixedGamma() const { return FFixedGamma; }
  void SetFixedGamma(bool Value) { FFixedGamma = Value; }

 protected:
  bool FFixedGamma = false;
};

class TPDFSimpleColorManager : public TPDFColorManager {
 public:
  TPDFSimpleColorManager();

  // With FixedGamma a fixed polynomial that imitates a print profile, else the naive
  // 1 - min(1, K + (1 - K) * component).
  TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& Color) override;
  uint32_t RGB2Color(TPDFRGBColor& Color) override;
  TPDFRGBColor Lab2RGB(TPDFLabColor& Color) override;

  // A white point with Y = 1 and positive X and Z is taken (true); anything else
  // restores the default D65 white (false).
  bool SetWhitePoint(double WX, double WY, double WZ);
  void SetLabRange(double AMin, double AMax, double BMin, double BMax);
  // Clamps Color to L 0..100 and the Lab range, in place.
  TPDFXYZColor Lab2XYZ(TPDFLabColor& Color);
  TPDFRGBColor XYZ2RGB(const TPDFXYZColor& Color);

  std::array<double, 3> WhitePoint;
  std::array<double, 4> LabRange;  // aMin, aMax, bMin, bMax
};

class TPDFLabColorSpace {
 public:
  void LoadFromArray(TPDFArray* Source);
  // Converts with the manager's Lab range set to this space's; the space's own white
  // point is not applied (the manager's goes back to the default). The settings stay in
  // the manager afterwards.
  uint32_t GetColor(const TPDFLabColor& Input, TPDFColorManager* ColorManager);
  double ScaleA(int32_t Input, double MaxInput) const;
  double ScaleB(int32_t Input, double MaxInput) const;

  std::array<double, 3> FWhitePoint{};
  std::array<double, 4> FLabRange{};
  TPDFFindObjectEvent FOnFindObject;
};

// What Separation and DeviceN spaces share: the alternate space, the tint transform and
// the turning of its outputs into a colour.
class TPDFTintColorSpace {
 public:
  explicit TPDFTintColorSpace(TPDFColorManager* ColorManager) : FColorManager(ColorManager) {}
  virtual ~TPDFTintColorSpace() = default;
  TPDFTintColorSpace(const TPDFTintColorSpace&) = delete;
  TPDFTintColorSpace& operator=(const TPDFTintColorSpace&) = delete;

  uint32_t ResultColor() const { return FResultColor; }
  const std::string& ResultName() const { return FResultName; }
  const std::string& ResName() const { return FResName; }
  const std::string& Alternate() const { return FAlternate; }
  TPDFFunction* TintTransform() const { return FTintTransform.get(); }

  TPDFFindObjectEvent FOnFindObject;
  // Reads the tint transform's stream; unassigned: the stream's own decoding.
  TPDFStreamBytesEvent FOnStreamBytes;

 protected:
  TPDFObject* FindObject(TPDFObject* Value) const { return ResolveObject(Value, FOnFindObject); }
  // The state before an array is loaded: no alternate and no tint transform.
  void Clear(const std::string& AResName);
  // Elements 2 (the alternate space) and 3 (the tint transform) of the space's array.
  void LoadAlternateAndTransform(TPDFArray* Source);
  void ResetResult() {
    FResultColor = 0;
    FResultName = "0.5 setgray";
  }

  std::string FAlternate;
  std::unique_ptr<TPDFLabColorSpace> FLabColorSpace;
  std::unique_ptr<TPDFFunction> FTintTransform;
  std::string FResName;
  uint32_t FResultColor = 0;
  std::string FResultName;
  TPDFColorManager* FColorManager;  // the renderer's; not owned
};

class TPDFSeparationColorSpace : public TPDFTintColorSpace {
 public:
  using TPDFTintColorSpace::TPDFTintColorSpace;

  void LoadFromArray(TPDFArray* Source, const std::string& AResName);
  // Fast leaves ResultName alone.
  void GetColor(double Input, bool Fast);

  const std::string& SeparationName() const { return FSeparationName; }
  const TPDFCMYKColor& CMYKColor() const { return FCMYKColor; }
  const TPDFRGBColor& RGBColor() const { return FRGBColor; }

 private:
  TPDFCMYKColor FCMYKColor;
  TPDFRGBColor FRGBColor;
  std::string FSeparationName;
};

class TPDFDeviceNColorSpace : public TPDFTintColorSpace {
 public:
  using TPDFTintColorSpace::TPDFTintColorSpace;

  void LoadFromArray(TPDFArray* Source, const std::string& AResName);
  // Colours of a single tint are cached per space (up to 1001 of them).
  void GetColor(const TPDFDeviceNColor& Input, bool Fast);

  int32_t ComponentCount() const { return FComponentCount; }
  const std::string& ColorNames() const { return FColorNames; }
  // Times the tint transform ran; the cache saves the runs.
  int64_t TransformRuns() const { return FTransformRuns; }

 private:
  struct TCached {
    uint32_t Color;
    std::string Name;
  };
  std::string FColorNames;
  int32_t FComponentCount = 0;
  std::unordered_map<std::string, TCached> FResultCache;
  int64_t FTransformRuns = 0;
};

class TPDFIndexedColorSpace {
 public:
  void LoadFromArray(TPDFArray* Source);
  uint32_t GetColor(uint8_t Input, TPDFColorManager* ColorManager) const;

  const std::string& BaseColorSpace() const { return FBaseColorSpace; }
  int32_t HiVal() const { return FHiVal; }

  TPDFFindObjectEvent FOnFindObject;
  // Reads a lookup stream; unassigned: the stream's own decoding.
  TPDFStreamBytesEvent FOnStreamBytes;

 private:
  std::string FBaseColorSpace;
  int32_t FHiVal = 0;
  std::string FColorTable;
};

// A colour from components that may lie outside 0..1 (tint transforms without a Range):
// each component times 255 rounded (halves to even), packed in 64 bits and cut to the
// low 24 bits; values beyond the 64-bit range saturate, NaN and infinities count as 0.
uint32_t PackUnclampedRGB(double R, double G, double B);

// Indexed colour spaces index bytes: no table holds more than 256 entries.
constexpr int32_t kPDFMaxIndexedHiVal = 255;

}  // namespace pdfengine
