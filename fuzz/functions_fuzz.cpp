// PDF functions built from any objects and evaluated: nothing may crash, hang or read
// outside its arrays. The input is a list of objects separated by "%%\n"; object k
// (from 1) is what "k 0 R" names, and the first object is the function. An object of
// the form "<<...>> stream\n..." is a stream with that dictionary and the bytes after
// the line as its decoded data.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"
#include "pdfengine/text/RodevuPDFLibraryColorManagement.h"
#include "pdfengine/text/RodevuPDFLibraryFunctions.h"

using namespace pdfengine;

namespace {

TPDFObject* ParseObject(TPDFStructure& structure, std::string_view text) {
  const size_t marker = text.find("stream\n");
  if (marker == std::string_view::npos) return structure.Decode(text);
  TPDFObject* head = structure.Decode(text.substr(0, marker));
  if (head->SpyType != 'D') return head;
  return structure.NewStreamWithDict(std::string(text.substr(marker + 7)), static_cast<TPDFDictionary*>(head));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TPDFStructure structure;
  std::vector<TPDFObject*> objects;
  for (size_t start = 0; start <= input.size() && objects.size() < 64;) {
    const size_t end = input.find("%%\n", start);
    const std::string_view piece = input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    objects.push_back(ParseObject(structure, piece));
    if (end == std::string_view::npos) break;
    start = end + 3;
  }
  const TPDFFindObjectEvent lookup = [&](TPDFIndRef* ref) -> TPDFObject* {
    return ref->ObjNum >= 1 && static_cast<size_t>(ref->ObjNum) <= objects.size() ? objects[ref->ObjNum - 1] : nullptr;
  };
  std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(objects[0], lookup);
  if (!function) return 0;
  static const double kInputs[] = {0, 0.5, 1, -1, 0.25, 1e10, -1e300, std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()};
  TPDFDoubleArray x, y;
  for (double value : kInputs) {
    x.assign(static_cast<size_t>(std::max(function->InputValueCount(), 1)), value);
    try {
      function->RunFunction(x, y);
    } catch (const EPDFFunctionError&) {
    }
  }
  // The same objects as the tint transform of a Separation and a DeviceN space.
  TPDFSimpleColorManager manager;
  for (const char* family : {"/DeviceCMYK", "/DeviceRGB", "/DeviceGray", "[/Lab << >>]"}) {
    TPDFArray* array = structure.NewArray();
    array->Add(structure.Decode("/Separation"));
    array->Add(structure.Decode("/Spot"));
    array->Add(structure.Decode(family));
    array->Add(objects[0]);
    TPDFSeparationColorSpace separation(&manager);
    separation.FOnFindObject = lookup;
    TPDFDeviceNColorSpace deviceN(&manager);
    deviceN.FOnFindObject = lookup;
    try {
      separation.LoadFromArray(array, "CS0");
      separation.GetColor(0.5, false);
      array->Replace(1, structure.Decode("[/A /B]"));
      deviceN.LoadFromArray(array, "CS1");
      deviceN.GetColor({0.25, 0.75}, false);
    } catch (const EPDFFunctionError&) {
    }
  }
  return 0;
}
