#include "pdfengine/text/RodevuPDFLibraryColorManagement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "FunctionObjects.h"

namespace pdfengine {
namespace {

using testing_support::PDFObjects;

// The colour key the interpreter makes of a 24-bit colour: "#" and red, green, blue.
std::string Key(uint32_t Color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
  return text;
}

TEST(ColorManager, CMYKToKeys) {
  struct Case {
    TPDFCMYKColor cmyk;
    bool fixedGamma;
    const char* key;
  };
  const Case cases[] = {
      {{0, 0, 0, 1}, true, "#231F20"},  {{0, 0, 0, 0}, true, "#FFFFFF"},  {{1, 0, 0, 0}, true, "#00ADEF"},
      {{0, 1, 0, 0}, true, "#EC008C"},  {{0, 0, 1, 0}, true, "#FFF200"},  {{0, 0, 0, 0.5}, true, "#918F90"},
      {{1, 1, 1, 1}, true, "#000000"},  {{0, 0, 0, 1}, false, "#000000"}, {{1, 0, 0, 0}, false, "#00FFFF"},
      {{0, 0, 0, 0.5}, false, "#808080"},
      // Mixed inks, where the cross terms count: M x Y, and C x Y (red 127.5 rounds to
      // the even 128).
      {{0, 1, 1, 0}, true, "#ED1C00"},  {{0.5, 0, 1, 0}, true, "#80CC3A"},
      // All four inks under full strength, where no channel is clamped and every three-
      // and four-ink term moves every channel.
      {{0.5, 0.5, 0.5, 0.5}, true, "#4C4240"}, {{0.2, 0.4, 0.6, 0.1}, true, "#B98755"},
      {{0.5, 0.5, 0.5, 0}, true, "#877977"},
  };
  TPDFSimpleColorManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cmyk.Cyan << " " << c.cmyk.Magenta << " " << c.cmyk.Yellow << " "
                                      << c.cmyk.Black << (c.fixedGamma ? " fixed" : " naive"));
    manager.SetFixedGamma(c.fixedGamma);
    TPDFRGBColor rgb = manager.CMYK2RGB(c.cmyk);
    EXPECT_EQ(Key(manager.RGB2Color(rgb)), c.key);
  }
  // The polynomial's own values before rounding, which pin each coefficient where a key
  // would round a small change away: CMYK 0 0 0 1 is (0.1373, 0.1216, 0.1255); at the
  // inner points every term counts (values worked out from the polynomial by hand).
  const struct {
    TPDFCMYKColor cmyk;
    TPDFRGBColor rgb;
  } values[] = {
      {{0, 0, 0, 1}, {0.1373, 0.1216, 0.1255}},
      {{0.5, 0.5, 0.5, 0.5}, {0.29804375, 0.259325, 0.25073125}},
      {{0.2, 0.4, 0.6, 0.1}, {0.72372832, 0.53002632, 0.3352692}},
  };
  manager.SetFixedGamma(true);
  for (const auto& v : values) {
    SCOPED_TRACE(::testing::Message() << v.cmyk.Cyan << " " << v.cmyk.Magenta << " " << v.cmyk.Yellow << " "
                                      << v.cmyk.Black);
    const TPDFRGBColor rgb = manager.CMYK2RGB(v.cmyk);
    EXPECT_NEAR(rgb.Red, v.rgb.Red, 1e-12);
    EXPECT_NEAR(rgb.Green, v.rgb.Green, 1e-12);
    EXPECT_NEAR(rgb.Blue, v.rgb.Blue, 1e-12);
  }
}

TEST(ColorManager, RGB2ColorClampsInPlace) {
  TPDFSimpleColorManager manager;
  TPDFRGBColor rgb{1.2, -0.1, 0.5};
  EXPECT_EQ(manager.RGB2Color(rgb), 0x8000FFu);
  EXPECT_EQ(rgb.Red, 1);
  EXPECT_EQ(rgb.Green, 0);
  EXPECT_EQ(rgb.Blue, 0.5);
  TPDFRGBColor nan{std::numeric_limits<double>::quiet_NaN(), 0, 0};
  EXPECT_EQ(manager.RGB2Color(nan), 0x0000FFu);
}

TEST(ColorManager, LabToKeys) {
  struct Case {
    TPDFLabColor lab;
    const char* key;
  };
  const Case cases[] = {
      {{50, 0, 0}, "#777777"},
      {{100, 0, 0}, "#FFFFFF"},
      {{150, 0, 0}, "#FFFFFF"},
      {{0, 0, 0}, "#000000"},
      // a and b away from zero, with the default white point and range.
      {{60, 40, -30}, "#AD77C3"},
      {{30, -20, 50}, "#414E00"},
      // Near black: an L below 8 puts (L + 16) / 116 under 6/29, on the straight segment
      // instead of the cube, and channels up to 0.0031308 take the straight 12.92 slope
      // instead of the power curve.
      {{1, 0, 0}, "#040404"},
      {{1, 1, 1}, "#060301"},
      {{4, -3, 5}, "#0D1003"},
  };
  TPDFSimpleColorManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lab.L << " " << c.lab.a << " " << c.lab.b);
    TPDFLabColor lab = c.lab;
    TPDFRGBColor rgb = manager.Lab2RGB(lab);
    EXPECT_EQ(Key(manager.RGB2Color(rgb)), c.key);
  }
  // The values of those dark colours before rounding (worked out from the formula by
  // hand): the straight segments' constants, down to the last digit.
  const struct {
    TPDFLabColor lab;
    TPDFRGBColor rgb;
  } values[] = {
      {{1, 0, 0}, {0.01430549372668004, 0.014304282248226646, 0.014301588961417016}},
      {{1, 1, 1}, {0.023858936467246045, 0.010871528740459699, 0.0051723663554526789}},
      {{4, -3, 5}, {0.052222706637531056, 0.060940285460388481, 0.011222125684583738}},
      // Either side of L = 8, where the line (Y = L * 27 / 24389) meets the cube: the two
      // join smoothly, so a knot moved off 6/29 changes these only in the sixth decimal
      // and no key shows it.
      {{7.9, 0, 0}, {0.09145264568242079, 0.091447477836572, 0.09143598807438819}},
      {{8.2, 0, 0}, {0.09375740152113751, 0.09375215234782047, 0.09374048176885214}},
      {{8.6, 0, 0}, {0.09683722570676745, 0.09683186785629705, 0.09681995565351034}},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(::testing::Message() << v.lab.L << " " << v.lab.a << " " << v.lab.b);
    TPDFLabColor lab = v.lab;
    const TPDFRGBColor rgb = manager.Lab2RGB(lab);
    EXPECT_NEAR(rgb.Red, v.rgb.Red, 1e-12);
    EXPECT_NEAR(rgb.Green, v.rgb.Green, 1e-12);
    EXPECT_NEAR(rgb.Blue, v.rgb.Blue, 1e-12);
  }
  EXPECT_TRUE(manager.SetWhitePoint(0.9642, 1, 0.8249));
  EXPECT_EQ(manager.WhitePoint[2], 0.8249);
  EXPECT_FALSE(manager.SetWhitePoint(0.9642, 2, 0.8249));
  EXPECT_EQ(manager.WhitePoint, (std::array<double, 3>{0.9505, 1.0, 1.089}));
}

// A Lab space converts with its own range and the default white point, whatever its
// /WhitePoint says.
TEST(ColorSpaces, LabSpaceUsesItsRangeNotItsWhitePoint) {
  PDFObjects objects;
  TPDFSimpleColorManager manager;
  TPDFLabColorSpace d50, d65, narrow, bare;
  d50.LoadFromArray(static_cast<TPDFArray*>(objects.Parse("[/Lab << /WhitePoint [0.9642 1 0.8249] >>]")));
  d65.LoadFromArray(static_cast<TPDFArray*>(objects.Parse("[/Lab << /WhitePoint [0.9505 1 1.089] >>]")));
  narrow.LoadFromArray(static_cast<TPDFArray*>(objects.Parse("[/Lab << /Range [0 10 0 10] >>]")));
  bare.LoadFromArray(static_cast<TPDFArray*>(objects.Parse("[/Lab]")));
  for (const TPDFLabColor lab : {TPDFLabColor{50, 0, 0}, TPDFLabColor{60, 40, -30}, TPDFLabColor{30, -20, 50}}) {
    SCOPED_TRACE(::testing::Message() << lab.L << " " << lab.a << " " << lab.b);
    EXPECT_EQ(d50.GetColor(lab, &manager), d65.GetColor(lab, &manager));
    // A range of 0..10 clamps a to 0..10; a space without a dictionary clamps a and b to 0.
    EXPECT_EQ(narrow.GetColor(lab, &manager), narrow.GetColor({lab.L, std::clamp(lab.a, 0.0, 10.0),
                                                               std::clamp(lab.b, 0.0, 10.0)}, &manager));
    EXPECT_EQ(bare.GetColor(lab, &manager), bare.GetColor({lab.L, 0, 0}, &manager));
  }
}

// ---- Separation ----

struct SeparationCase {
  const char* name;
  const char* array;
  double tint;
  const char* key;
  const char* resultName;
};

TEST(ColorSpaces, SeparationThroughItsTintTransform) {
  const char* const cmykRamp = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>";
  const std::string cmyk = std::string("[/Separation /Spot /DeviceCMYK ") + cmykRamp + "]";
  const std::string icc = std::string("[/Separation /Spot [/ICCBased 9 0 R] ") + cmykRamp + "]";
  const std::string rgbFromCMYK = std::string("[/Separation /Spot /DeviceRGB ") + cmykRamp + "]";
  const SeparationCase cases[] = {
      {"CMYK full", cmyk.c_str(), 1, "#231F20", "0 0 0 1 (Spot) findcmykcustomcolor 1 setcustomcolor"},
      {"CMYK none", cmyk.c_str(), 0, "#FFFFFF", "0 0 0 1 (Spot) findcmykcustomcolor 0 setcustomcolor"},
      {"ICCBased with N 4", icc.c_str(), 1, "#231F20", "0 0 0 1 (Spot) findcmykcustomcolor 1 setcustomcolor"},
      {"RGB", "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]", 1,
       "#FF0000", "1 0 0 setrgbcolor"},
      {"gray", "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]", 0.5,
       "#808080", "0.5 0.5 0.5 setrgbcolor"},
      {"Lab", "[/Separation /Spot [/Lab << >>] << /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [50 0 0] /N 1 >>]",
       1, "#777777", "0.466 0.466 0.466 setrgbcolor"},
      {"no tint transform", "[/Separation /Spot /DeviceCMYK]", 1, "#000000", "0.5 setgray"},
      {"two inputs", "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1 0 1] /C1 [0 0 0 1] >>]", 1,
       "#000000", "0.5 setgray"},
      {"outputs that fit no alternate", rgbFromCMYK.c_str(), 1, "#000000",
       "0.5 setgray"},
      // A stitching transform without pieces gives outputs of 0: no ink.
      {"stitching without pieces",
       "[/Separation /Spot /DeviceCMYK << /FunctionType 3 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Functions 3 >>]", 1,
       "#FFFFFF", "0 0 0 0 (Spot) findcmykcustomcolor 1 setcustomcolor"},
  };
  PDFObjects objects;
  objects.Number(9, objects.Stream("<< /N 4 >>", "profile"));
  TPDFSimpleColorManager manager;
  for (const SeparationCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFSeparationColorSpace space(&manager);
    space.FOnFindObject = objects.Lookup();
    space.LoadFromArray(static_cast<TPDFArray*>(objects.Parse(c.array)), "CS0");
    space.GetColor(c.tint, false);
    EXPECT_EQ(Key(space.ResultColor()), c.key);
    EXPECT_EQ(space.ResultName(), c.resultName);
    EXPECT_EQ(space.SeparationName(), "Spot");
  }
  TPDFSeparationColorSpace space(&manager);
  space.LoadFromArray(static_cast<TPDFArray*>(objects.Parse(cmyk)), "CS0");
  space.GetColor(0.5, true);
  EXPECT_EQ(space.CMYKColor().Black, 0.5);
  EXPECT_EQ(space.ResultName(), "0.5 setgray");
}

// Outputs beyond 0..1 (a transform without a Range) are packed in 64 bits and cut to 24;
// values beyond the 64-bit range saturate, and NaN and infinities count as 0 instead
// of reaching an integer conversion.
TEST(ColorSpaces, UnclampedOutputsArePackedSafely) {
  EXPECT_EQ(PackUnclampedRGB(1, 0, 0), 0x0000FFu);
  EXPECT_EQ(PackUnclampedRGB(2, 0, 0), 0x0001FEu);  // 510 spills into green
  EXPECT_EQ(PackUnclampedRGB(-1, 0, 0), 0xFFFF01u);
  EXPECT_EQ(PackUnclampedRGB(0, 0, 1e300), 0xFF0000u);  // saturated to the 64-bit limit
  EXPECT_EQ(PackUnclampedRGB(std::numeric_limits<double>::quiet_NaN(), 1, std::numeric_limits<double>::infinity()),
            0x00FF00u);
  PDFObjects objects;
  TPDFSimpleColorManager manager;
  TPDFSeparationColorSpace space(&manager);
  space.LoadFromArray(static_cast<TPDFArray*>(objects.Parse(
                          "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N -1 >>]")),
                      "CS0");
  space.GetColor(0, true);  // 0 to the power -1 is infinite
  EXPECT_EQ(space.ResultColor(), 0u);
}

TEST(ColorSpaces, SeparationReadsItsTransformThroughTheStreamEvent) {
  PDFObjects objects;
  TPDFStream* stream = objects.Stream("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>", "encrypted");
  objects.Number(4, stream);
  TPDFSimpleColorManager manager;
  TPDFSeparationColorSpace space(&manager);
  space.FOnFindObject = objects.Lookup();
  int reads = 0;
  space.FOnStreamBytes = [&](TPDFStream* s, TPDFIndRef* ref) -> std::string {
    ++reads;
    EXPECT_EQ(s, stream);
    EXPECT_EQ(ref->ObjNum, 4);
    return "{ 0 0 0 4 -1 roll }";
  };
  space.LoadFromArray(static_cast<TPDFArray*>(objects.Parse("[/Separation /Spot /DeviceCMYK 4 0 R]")), "CS0");
  space.GetColor(1, true);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(Key(space.ResultColor()), "#231F20");
  EXPECT_EQ(stream->FStream, "encrypted");
}

// ---- DeviceN ----

TEST(ColorSpaces, DeviceNCachesSingleTints) {
  PDFObjects objects;
  TPDFSimpleColorManager manager;
  TPDFDeviceNColorSpace one(&manager), two(&manager);
  one.LoadFromArray(static_cast<TPDFArray*>(objects.Parse(
                        "[/DeviceN [/Spot] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] >>]")),
                    "CS0");
  two.LoadFromArray(static_cast<TPDFArray*>(objects.Parse(
                        "[/DeviceN [/A 5 /B] /DeviceCMYK << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>]")),
                    "CS1");
  EXPECT_EQ(one.ColorNames(), "[Spot]");
  EXPECT_EQ(two.ColorNames(), "[A,,B]");
  EXPECT_EQ(two.ComponentCount(), 3);
  for (int i = 0; i < 2; ++i) {
    one.GetColor({1}, false);
    EXPECT_EQ(Key(one.ResultColor()), "#231F20");
    EXPECT_EQ(one.ResultName(), "0 0 0 1 ([Spot]) findcmykcustomcolor 1 setcustomcolor");
  }
  EXPECT_EQ(one.TransformRuns(), 1);
  // Three tints for a transform of two inputs: black, and nothing cached.
  two.GetColor({0.5, 0.5, 0.5}, false);
  two.GetColor({0.5, 0.5, 0.5}, false);
  EXPECT_EQ(two.ResultColor(), 0u);
  EXPECT_EQ(two.TransformRuns(), 0);
  // The cache holds 1001 tints (keys with three decimals, so whole numbers stay apart);
  // the next new tint starts it again with that one alone.
  TPDFDeviceNColorSpace three(&manager);
  three.LoadFromArray(static_cast<TPDFArray*>(objects.Parse(
                          "[/DeviceN [/Spot] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] >>]")),
                      "CS2");
  for (int i = 0; i <= 1000; ++i) three.GetColor({static_cast<double>(i)}, true);
  EXPECT_EQ(three.TransformRuns(), 1001);
  three.GetColor({0}, true);
  EXPECT_EQ(three.TransformRuns(), 1001);
  three.GetColor({1001}, true);
  EXPECT_EQ(three.TransformRuns(), 1002);
  three.GetColor({1001}, true);
  EXPECT_EQ(three.TransformRuns(), 1002);
  three.GetColor({0}, false);
  EXPECT_EQ(three.TransformRuns(), 1003);
  EXPECT_EQ(Key(three.ResultColor()), "#FFFFFF");
  EXPECT_EQ(three.ResultName(), "0 0 0 0 ([Spot]) findcmykcustomcolor 0 setcustomcolor");
}

// ---- Indexed ----

TEST(ColorSpaces, IndexedLooksColoursUp) {
  struct Case {
    const char* array;
    int index;
    const char* key;
  };
  const Case cases[] = {
      {"[/Indexed /DeviceRGB 1 <FF00000000FF>]", 0, "#FF0000"},
      {"[/Indexed /DeviceRGB 1 <FF00000000FF>]", 1, "#0000FF"},
      {"[/Indexed /DeviceRGB 1 <FF00000000FF>]", 2, "#FFFFFF"},
      {"[/Indexed [/CalRGB << >>] 0 <00FF00>]", 0, "#00FF00"},
      {"[/Indexed /DeviceCMYK 0 <000000FF>]", 0, "#231F20"},
      {"[/Indexed /DeviceGray 1 <00FF>]", 0, "#FFFFFF"},
      {"[/Indexed [/ICCBased 3 0 R] 0 <000000>]", 0, "#FFFFFF"},
      // An entry beyond the table, and a high value beyond a byte's range.
      {"[/Indexed /DeviceRGB 3 <FF0000>]", 1, "#FFFFFF"},
      {"[/Indexed /DeviceRGB 100000 <FF0000>]", 0, "#FF0000"},
  };
  PDFObjects objects;
  TPDFSimpleColorManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.array);
    TPDFIndexedColorSpace space;
    space.LoadFromArray(static_cast<TPDFArray*>(objects.Parse(c.array)));
    EXPECT_EQ(Key(space.GetColor(static_cast<uint8_t>(c.index), &manager)), c.key);
  }
  TPDFIndexedColorSpace space;
  space.LoadFromArray(static_cast<TPDFArray*>(objects.Parse("[/Indexed /DeviceRGB 100000 <FF0000>]")));
  EXPECT_EQ(space.HiVal(), 255);
}

}  // namespace
}  // namespace pdfengine
