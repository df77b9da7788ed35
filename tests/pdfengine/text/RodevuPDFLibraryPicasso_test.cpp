/*
 * Checks that DefaultGDIPlusSettings returns a TGDIPlusSettings to its defaults: the test first
 * moves every field off its default, then ExpectDefaults checks each one.
 */
#include "pdfengine/text/RodevuPDFLibraryPicasso.h"

#include <gtest/gtest.h>

namespace pdfengine {
namespace {

void ExpectDefaults(const TGDIPlusSettings& s) {
  // The five fields the text road reads.
  EXPECT_TRUE(s.RenderFormFields);
  EXPECT_TRUE(s.RenderAnnotations);
  EXPECT_TRUE(s.UseGammaCorrection);
  EXPECT_FALSE(s.RenderFormFieldsOnly);
  EXPECT_FALSE(s.DirectFonts);
  // Painting.
  EXPECT_EQ(s.FileName, u"gdiplus.dll");
  // Fields sharing a default are grouped with && and ||, so a failure names the group, not the
  // single field.
  EXPECT_TRUE(s.Smoothing && s.UseGDIPlus && s.AccurateInterpolation && s.ProcessNullPath &&
              s.DLLSuppressBackgroundThread);
  EXPECT_FALSE(s.SmoothImages || s.DLLAllowPiggyBack || s.IgnoreICCProfiles || s.IsPrinting);
  EXPECT_EQ(s.DLLStartup, dsNotIfPiggyback);
  EXPECT_EQ(s.PathCombineMode, cmNormalPaths);
  // OR-ing the integer fields gives zero only when every one of them is zero.
  EXPECT_EQ(s.MonoThreshold | s.UpdateAppearanceStreams | s.EnhanceThinLines | s.SmoothingMode |
                s.InterpolationMode | s.PixelOffsetMode | s.ProgressWindow | s.ProgressMessage |
                s.ProgressData | s.PrintMode,
            0);
}

TEST(GDIPlusSettings, DefaultGDIPlusSettingsRestoresEveryField) {
  TGDIPlusSettings s;
  // Each assignment below gives its field a value other than its default, so any field the reset
  // skips shows up in ExpectDefaults.
  s.FileName = u"other";
  s.Smoothing = s.UseGDIPlus = s.AccurateInterpolation = s.ProcessNullPath = false;
  s.DLLSuppressBackgroundThread = s.RenderFormFields = s.RenderAnnotations = false;
  s.UseGammaCorrection = false;
  s.SmoothImages = s.DLLAllowPiggyBack = s.IgnoreICCProfiles = s.IsPrinting = true;
  s.RenderFormFieldsOnly = s.DirectFonts = true;
  s.DLLStartup = dsAlways;
  s.PathCombineMode = cmCombinePaths;
  s.MonoThreshold = s.UpdateAppearanceStreams = s.EnhanceThinLines = s.SmoothingMode = 7;
  s.InterpolationMode = s.PixelOffsetMode = s.ProgressWindow = s.ProgressMessage = 7;
  s.ProgressData = s.PrintMode = 7;
  DefaultGDIPlusSettings(s);
  ExpectDefaults(s);
}

}  // namespace
}  // namespace pdfengine
