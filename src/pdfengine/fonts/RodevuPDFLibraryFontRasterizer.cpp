#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

#include <cstdint>

namespace pdfengine {

TPDFObject* TPDFFontRasterizer::FindObject(TPDFObject* Ref) const { return ResolveObject(Ref, FOnFindObject); }

std::string TPDFFontRasterizer::DecodedStream(TPDFStream* Stream, TPDFIndRef* Ref) const {
  if (!Stream) return {};
  return FOnStreamBytes ? FOnStreamBytes(Stream, Ref) : Stream->GetDecodedStreamWithLookup(FOnFindObject);
}

TPDFType3Rasterizer::TPDFType3Rasterizer() = default;

TPDFType3Rasterizer::~TPDFType3Rasterizer() = default;

void TPDFType3Rasterizer::LoadFromPDFDict(TPDFDictionary* Dict) {
  FDict = Dict;
  FontMatrix = TPDFXForm{};
  if (!Dict) return;
  TPDFArray* matrix = ToArray(FindObject(Dict->FindValueByKeyName("FontMatrix", false)));
  if (matrix && matrix->GetCount() == 6) {
    double* members[6] = {&FontMatrix.eM11, &FontMatrix.eM12, &FontMatrix.eM21,
                          &FontMatrix.eM22, &FontMatrix.eDx,  &FontMatrix.eDy};
    for (int32_t i = 0; i < 6; ++i) {
      if (TPDFNumeric* item = ToNumeric(matrix->GetItem(i))) *members[i] = item->AsDouble();
    }
  }
  if (TPDFDictionary* dict = ToDictionary(FindObject(Dict->FindValueByKeyName("CharProcs", false)))) {
    for (int32_t k = 0; k < dict->GetCount(); ++k) {
      const TPDFEntry entry = dict->GetEntry(k);
      CharNames.AddObject(entry.Key ? entry.Key->FValue : std::string(),
                          reinterpret_cast<void*>(static_cast<intptr_t>(k)));
      std::string proc;
      if (TPDFIndRef* ref = ToIndRef(entry.Value)) {
        if (TPDFStream* stream = ToStream(FindObject(ref))) proc = DecodedStream(stream, ref);
      }
      CharProcs.Add(proc);
    }
  }
  CharNames.SetSorted(true);
}

std::string TPDFType3Rasterizer::GetCharProc(const std::string& CharName) const {
  int32_t at = 0;
  if (!CharNames.Find(CharName, at)) return {};
  const auto k = static_cast<int32_t>(reinterpret_cast<intptr_t>(CharNames.GetObject(at)));
  return k >= 0 && k < CharProcs.Count() ? CharProcs.QGet(k) : std::string();
}

TPDFFontCollection::TPDFFontCollection() = default;

TPDFFontCollection::~TPDFFontCollection() = default;

}  // namespace pdfengine
