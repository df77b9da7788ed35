// The holder of an embedded TrueType program: it holds the program's parser (shared by
// the fonts that name one program), tells whether the font is symbolic and gives
// widths by glyph name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeParser.h"

namespace pdfengine {

class TPDFTrueTypeRasterizer2 : public TPDFFontRasterizer {
 public:
  // With a parser of its own, empty until loaded.
  TPDFTrueTypeRasterizer2();
  // With a parser that has read its program.
  explicit TPDFTrueTypeRasterizer2(std::shared_ptr<TPDFTrueTypeParser> Parser);
  ~TPDFTrueTypeRasterizer2() override;

  double FontMatrixScaling() const override { return 1.0; }
  // The Symbolic flag (4) of a font descriptor's Flags.
  void SetFlags(int32_t Flags) { FSymbolic = (Flags & 4) != 0; }
  // A system font stands for the program only when painting; nothing to load here.
  void LoadFromFont() {}
  // The system font chosen for a font without program.
  TPDFSystemFont& GetFont() { return FFont; }
  const TPDFSystemFont& GetFont() const { return FFont; }
  // Widths of the 256 codes by their glyph names' post entries; a name the program does
  // not know gives the width of glyph code - 29 for codes from 29 on (the glyph order of
  // the standard Macintosh set against the character codes), else keeps the width given.
  void GetWidths(const TPDFCharsetNames& CharSet, TPDFCharsetWidths& Widths) const;

  TPDFTrueTypeParser& Parser() { return *FParser; }
  const TPDFTrueTypeParser& Parser() const { return *FParser; }
  bool Symbolic() const { return FSymbolic; }
  bool HasCFFTable() const { return FHasCFFTable; }
  const std::string& FontData() const { return FFontData; }
  bool IsZapfDingbats() const { return FIsZapfDingbats; }
  void SetIsZapfDingbats(bool Value) { FIsZapfDingbats = Value; }

  bool FSymbolic = false;
  std::shared_ptr<TPDFTrueTypeParser> FParser;
  bool FHasCFFTable = false;
  std::string FFontData;
  bool FIsZapfDingbats = false;
  TPDFSystemFont FFont;
};

}  // namespace pdfengine
