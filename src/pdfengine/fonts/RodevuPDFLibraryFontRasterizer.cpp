#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

#include <cstdint>

namespace pdfengine {

TPDFObject* TPDFFontRasterizer::FindObject(TPDFObject* Ref) const {
  if (!Ref || Ref->SpyType != 'I') return Ref;
  auto* ref = static_cast<TPDFIndRef*>(Ref);
  return FOnFindObject ? FOnFindObject(ref) : ref->Obj();
}

std::string TPDFFontRasterizer::DecodedStream(TPDFStream* Stream, TPDFIndRef* Ref) const {
  if (!Stream) return {};
  if (Ref && FOnDecrypt) FOnDecrypt(Stream, Ref);
  std::string decoded = Stream->GetDecodedStream();
  if (Ref && FOnEncrypt) FOnEncrypt(Stream, Ref);
  return decoded;
}

TPDFType3Rasterizer::TPDFType3Rasterizer() = default;

TPDFType3Rasterizer::~TPDFType3Rasterizer() = default;

void TPDFType3Rasterizer::LoadFromPDFDict(TPDFDictionary* Dict) {
  FDict = Dict;
  FontMatrix = TPDFXForm{};
  if (!Dict) return;
  TPDFObject* matrix = FindObject(Dict->FindValueByKeyName("FontMatrix", false));
  if (matrix && matrix->SpyType == 'A' && static_cast<TPDFArray*>(matrix)->GetCount() == 6) {
    double* members[6] = {&FontMatrix.eM11, &FontMatrix.eM12, &FontMatrix.eM21,
                          &FontMatrix.eM22, &FontMatrix.eDx,  &FontMatrix.eDy};
    for (int32_t i = 0; i < 6; ++i) {
      TPDFObject* item = static_cast<TPDFArray*>(matrix)->GetItem(i);
      if (item && item->SpyType == 'n') *members[i] = static_cast<TPDFNumeric*>(item)->AsDouble();
    }
  }
  TPDFObject* procs = FindObject(Dict->FindValueByKeyName("CharProcs", false));
  if (procs && procs->SpyType == 'D') {
    auto* dict = static_cast<TPDFDictionary*>(procs);
    for (int32_t k = 0; k < dict->GetCount(); ++k) {
      const TPDFEntry entry = dict->GetEntry(k);
      CharNames.AddObject(entry.Key ? entry.Key->FValue : std::string(),
                          reinterpret_cast<void*>(static_cast<intptr_t>(k)));
      std::string proc;
      if (entry.Value && entry.Value->SpyType == 'I') {
        auto* ref = static_cast<TPDFIndRef*>(entry.Value);
        TPDFObject* target = FindObject(ref);
        if (target && target->SpyType == 'S') proc = DecodedStream(static_cast<TPDFStream*>(target), ref);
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
