// The render settings that every renderer, and the engine's facade, carry. Text
// extraction always runs with the defaults; of the fields only RenderFormFields,
// RenderAnnotations, UseGammaCorrection, RenderFormFieldsOnly and DirectFonts steer the
// text road, the others steer painting and are kept so that the record stays whole.
#pragma once

#include <cstdint>
#include <string>

namespace pdfengine {

enum TGDIPlusDLLStartup { dsNever, dsNotIfPiggyback, dsAlways };

enum TZEVPathCombineMode { cmNormalPaths, cmCombinePaths };

struct TGDIPlusSettings {
  std::u16string FileName = u"gdiplus.dll";
  bool Smoothing = true;
  bool UseGDIPlus = true;
  bool AccurateInterpolation = true;
  bool SmoothImages = false;
  bool ProcessNullPath = true;
  int32_t MonoThreshold = 0;
  bool DLLSuppressBackgroundThread = true;
  bool DLLAllowPiggyBack = false;
  TGDIPlusDLLStartup DLLStartup = dsNotIfPiggyback;
  int32_t UpdateAppearanceStreams = 0;
  // Annotations that are form fields take part in the annotation passes.
  bool RenderFormFields = true;
  // Annotations that are not form fields take part in the annotation passes.
  bool RenderAnnotations = true;
  // Copied to the colour manager: the fixed CMYK-to-RGB conversion.
  bool UseGammaCorrection = true;
  bool IgnoreICCProfiles = false;
  // Page and form content is skipped; only the appearances of form fields are run.
  bool RenderFormFieldsOnly = false;
  bool IsPrinting = false;
  int32_t EnhanceThinLines = 0;
  int32_t SmoothingMode = 0;
  int32_t InterpolationMode = 0;
  int32_t PixelOffsetMode = 0;
  TZEVPathCombineMode PathCombineMode = cmNormalPaths;
  // The font collection reads fonts directly.
  bool DirectFonts = false;
  int32_t ProgressWindow = 0;
  int32_t ProgressMessage = 0;
  int32_t ProgressData = 0;
  int32_t PrintMode = 0;
};

// Gives every field of Settings its default (a new record starts with them too).
void DefaultGDIPlusSettings(TGDIPlusSettings& Settings);

}  // namespace pdfengine
