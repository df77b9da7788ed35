// The analysis of an arbitrary font over a small synthetic document. The input is a
// list of objects separated by "\n%%\n"; the k-th (from 1) is object k: a value in PDF
// syntax, or a dictionary followed by "stream\n" and the stream's bytes (a font
// program, a CMap, a CIDToGIDMap, a glyph procedure). Object 1 is the font, selected
// by reference and again as a direct dictionary (by its address, then by its entries),
// object 2 when a dictionary as a second direct font; then strings are split into codes
// and the codes' text and widths read as the text-showing code reads them. Nothing may
// crash, hang or read out of bounds; a raised engine error is an allowed outcome, which
// a second selection of the same font must give again.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "../tests/pdfengine/fonts/FontObjects.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

using namespace pdfengine;

namespace {

constexpr size_t kMaxInput = 1 << 18;
constexpr std::string_view kSeparator = "\n%%\n";
constexpr std::string_view kStream = "stream\n";

void AddObject(testing_support::FontObjects& Doc, int32_t Num, std::string_view Text) {
  const size_t stream = Text.find(kStream);
  if (stream == std::string_view::npos) {
    Doc.Obj(Num, Text);
    return;
  }
  Doc.Stream(Num, Text.substr(0, stream), std::string(Text.substr(stream + kStream.size())));
}

void ReadCodes(const TPDFFontCollection& Fonts) {
  const TPDFFontCollectionData* font = Fonts.FoundFontData();
  if (!font) return;
  TVerorEDACodeList codes;
  Fonts.GetCodeList(std::string("\x00\x41\x81\x40\xFF\xFF\x20", 7), codes);
  std::u16string buffer;
  for (uint16_t code : codes) {
    Fonts.GetWideMap(code);
    if (font->ToUnicodeMap) {
      std::array<uint16_t, 4> units{};
      font->ToUnicodeMap->GetValue(code, units);
    }
    int32_t cid = code;
    Fonts.GetCompositeText(code, cid, buffer);
    Fonts.CompositeWidthIndex(cid);
    int32_t width = 0;
    if (font->CIDWidths) font->CIDWidths->FindWidth(code, width);
  }
  for (int32_t code : {-1, 0, 32, 65, 255, 256, 0xFFFF}) Fonts.GetWideMap(code);
}

// The message of the engine error Select raised; empty when it raised none. A program
// or stream the engine refuses ends the analysis with its error.
std::string Outcome(const std::function<void()>& Select) {
  try {
    Select();
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  testing_support::FontObjects doc;
  int32_t num = 1;
  for (size_t at = 0; at <= input.size() && num < 64; ++num) {
    const size_t end = std::min(input.find(kSeparator, at), input.size());
    AddObject(doc, num, input.substr(at, end - at));
    at = end + kSeparator.size();
  }
  TPDFFontCollection fonts;
  doc.Attach(fonts);
  // A font gives the same at every selection: its record, no font, or the error its
  // analysis raised, leaving the selection as it was.
  const auto same = [&fonts](const std::function<void()>& Select) {
    const std::string first = Outcome(Select);
    const TPDFFontCollectionData* record = fonts.FoundFontData();
    ReadCodes(fonts);
    if (Outcome(Select) != first || fonts.FoundFontData() != record) __builtin_trap();
  };
  same([&] { fonts.GetFontData(doc.Ref(1)); });
  if (TPDFDictionary* direct = ToDictionary(doc.Objects[1])) {
    same([&] { fonts.GetFontDataFromDict(direct); });
    fonts.ForgetDictionaryAddresses();
    Outcome([&] { fonts.GetFontDataFromDict(direct); });  // by its entries
    ReadCodes(fonts);
  }
  // Another font, which may name the programs the first one read.
  const auto second = doc.Objects.find(2);
  if (TPDFDictionary* other = second != doc.Objects.end() ? ToDictionary(second->second) : nullptr) {
    Outcome([&] { fonts.GetFontDataFromDict(other); });
    ReadCodes(fonts);
  }
  return 0;
}
