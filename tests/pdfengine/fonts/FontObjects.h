// Numbered PDF objects made in memory from their text, found by a font collection
// through its lookup: the small synthetic documents of the font analysis' tests and
// fuzz target.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine::testing_support {

class FontObjects {
 public:
  // One value in PDF syntax, not numbered.
  TPDFObject* Value(std::string_view Text) { return Structure.Decode(Text); }
  TPDFDictionary* Dict(std::string_view Text) { return ToDictionary(Value(Text)); }
  // Object Num from its text; with Data given after the dictionary, a stream of it.
  TPDFObject* Obj(int32_t Num, std::string_view Text) { return Objects[Num] = Value(Text); }
  TPDFStream* Stream(int32_t Num, std::string_view DictText, std::string Data) {
    TPDFDictionary* dict = Dict(DictText);
    if (!dict) dict = Structure.NewDictionary();
    TPDFStream* stream = Structure.NewStreamWithDict(std::move(Data), dict);
    Objects[Num] = stream;
    return stream;
  }
  TPDFIndRef* Ref(int32_t Num) { return Structure.NewIndirectRef(Num, 0); }

  // The collection's lookup finds the objects made here; text extraction's settings.
  void Attach(TPDFFontCollection& Fonts) {
    Fonts.FInstallFonts = true;
    Fonts.FUsingTextFunnel = true;
    Fonts.FOnFindObject = [this](TPDFIndRef* R) -> TPDFObject* {
      const auto it = R ? Objects.find(R->ObjNum) : Objects.end();
      return it == Objects.end() ? nullptr : it->second;
    };
  }

  TPDFStructure Structure;
  std::map<int32_t, TPDFObject*> Objects;
};

}  // namespace pdfengine::testing_support
