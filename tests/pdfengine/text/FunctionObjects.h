// Function and colour-space objects written as PDF text for the tests: a structure that
// owns them, numbered objects that "N 0 R" names, and the lookup that resolves them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine::testing_support {

class PDFObjects {
 public:
  // Object text ("<< ... >>", "[ ... ]", ...).
  TPDFObject* Parse(std::string_view Text) { return FStructure.Decode(Text); }
  // A stream with the dictionary text and Data as its stored (unfiltered) bytes.
  TPDFStream* Stream(std::string_view DictText, std::string Data) {
    return FStructure.NewStreamWithDict(std::move(Data), static_cast<TPDFDictionary*>(Parse(DictText)));
  }
  // Makes Obj the indirect object Number ("Number 0 R").
  TPDFObject* Number(int32_t Number, TPDFObject* Obj) {
    if (static_cast<int32_t>(FNumbered.size()) < Number) FNumbered.resize(static_cast<size_t>(Number), nullptr);
    FNumbered[Number - 1] = Obj;
    return Obj;
  }
  TPDFFindObjectEvent Lookup() {
    return [this](TPDFIndRef* Ref) -> TPDFObject* {
      ++FLookups;
      return Ref->ObjNum >= 1 && Ref->ObjNum <= static_cast<int32_t>(FNumbered.size()) ? FNumbered[Ref->ObjNum - 1]
                                                                                        : nullptr;
    };
  }
  int64_t Lookups() const { return FLookups; }

 private:
  TPDFStructure FStructure;
  std::vector<TPDFObject*> FNumbered;
  int64_t FLookups = 0;
};

}  // namespace pdfengine::testing_support
