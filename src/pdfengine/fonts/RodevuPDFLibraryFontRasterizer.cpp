#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "pdfengine/fonts/RodevuPDFLibraryFontAnalysis.h"
#include "pdfengine/reader/RodevuPDFLibraryFlate.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"

namespace pdfengine {

TPDFObject* TPDFFontRasterizer::FindObject(TPDFObject* Ref) const { return ResolveObject(Ref, FOnFindObject); }

std::string TPDFFontRasterizer::DecodedStream(TPDFStream* Stream, TPDFIndRef* Ref) const {
  if (!Stream) return {};
  return FOnStreamBytes ? FOnStreamBytes(Stream, Ref) : Stream->GetDecodedStreamWithLookup(FOnFindObject);
}

TPDFType3Rasterizer::TPDFType3Rasterizer() = default;

TPDFType3Rasterizer::~TPDFType3Rasterizer() = default;

void TPDFType3Rasterizer::LoadFromPDFDict(TPDFDictionary* Dict) {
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

// ---- CID widths ----

void TPDFCIDWidths::Add(int32_t CID, int32_t Width) {
  if (CID == kDefault) {
    if (FFirstDefault < 0) FFirstDefault = Count();
  } else {
    if (CID < 0 || CID > kLastCID || IndexOfCID(CID) >= 0) return;
    if (static_cast<size_t>(CID) >= FFirst.size()) FFirst.resize(static_cast<size_t>(CID) + 1, -1);
    FFirst[static_cast<size_t>(CID)] = Count();
  }
  FEntries.emplace_back(CID, Width);
}

void TPDFCIDWidths::InsertDefault(int32_t Width) {
  FEntries.emplace(FEntries.begin(), kDefault, Width);
  for (int32_t& index : FFirst) {
    if (index >= 0) ++index;
  }
  FFirstDefault = 0;
}

std::string TPDFCIDWidths::QGet(int32_t Index) const {
  const int32_t cid = FEntries.at(static_cast<size_t>(Index)).first;
  return cid == kDefault ? "Default" : "CID:" + std::to_string(cid);
}

int32_t TPDFCIDWidths::IndexOf(std::string_view Key) const {
  const std::string key = ZEVLowerCase(std::string(Key));
  if (key == "default") return IndexOfDefault();
  if (key.size() < 5 || key.size() > 14 || key.compare(0, 4, "cid:") != 0) return -1;
  const std::string digits = key.substr(4);
  // Keys are written without leading zeros.
  if (!std::all_of(digits.begin(), digits.end(), ZEVIsDigit) || (digits.size() > 1 && digits[0] == '0')) return -1;
  const int64_t cid = std::stoll(digits);
  return cid > INT32_MAX ? -1 : IndexOfCID(static_cast<int32_t>(cid));
}

int32_t TPDFCIDWidths::IndexOfCID(int32_t CID) const {
  return CID >= 0 && static_cast<size_t>(CID) < FFirst.size() ? FFirst[static_cast<size_t>(CID)] : -1;
}

int32_t TPDFCIDWidths::IndexOfDefault() const { return FFirstDefault; }

bool TPDFCIDWidths::FindWidth(int32_t CID, int32_t& Result) const {
  const int32_t index = IndexOrDefault(IndexOfCID(CID));
  if (index < 0) return false;
  Result = Width(index);
  return true;
}

// ---- The collection ----

TPDFFontCollection::TPDFFontCollection() = default;

TPDFFontCollection::~TPDFFontCollection() {
  for (int32_t i = 0; i < ResourceList.Count(); ++i) ZEVDeleteFile(ZEVUTF8Decode(ResourceList.QGet(i)));
}

TPDFObject* TPDFFontCollection::FindObject(TPDFObject* Ref) const { return ResolveObject(Ref, FOnFindObject); }

std::string TPDFFontCollection::StreamBytes(TPDFStream* Stream, TPDFIndRef* Ref) const {
  if (!Stream) return {};
  return FOnStreamBytes ? FOnStreamBytes(Stream, Ref) : Stream->GetDecodedStreamWithLookup(FOnFindObject);
}

TPDFFontCollectionData* TPDFFontCollection::AnalyseFont(TPDFObject* RefOrDict, TPDFDictionary* ParentDict) {
  const size_t before = FFontData.size();
  ++FAnalyses;
  try {
    fontanalysis::TFontAnalysis analysis(*this, ParentDict);
    return analysis.Run(RefOrDict);
  } catch (...) {
    // Nothing refers to the records of a failed analysis yet; kept, they would pile up
    // at every selection of the font.
    FFontData.resize(before);
    throw;
  }
}

void TPDFFontCollection::GetFontData(TPDFIndRef* Ref) {
  if (!Ref) {
    FFoundFontData = nullptr;
    return;
  }
  const int32_t index = FindMapObjNum(Ref->ObjNum);
  if (index >= 0) {
    FFoundFontData = FFontData[static_cast<size_t>(index)].get();
    return;
  }
  if (const auto unrecorded = FUnrecorded.find(Ref->ObjNum); unrecorded != FUnrecorded.end()) {
    Select(TOutcome{nullptr, unrecorded->second});
    return;
  }
  // A reference that leads to no font dictionary (object 0, a free or missing object,
  // a number, a stream) names no font, as a name the resources lack names none: the
  // font selected before stays.
  if (Ref->ObjNum <= 0 || !ToDictionary(FindObject(Ref))) return;
  TPDFFontCollectionData* record = nullptr;
  try {
    record = AnalyseFont(Ref, nullptr);
  } catch (const EPDFKeptValuesError&) {
    // Want of room is no fault of the font's: never remembered (see AnalyseDirect).
    throw;
  } catch (...) {
    FUnrecorded.emplace(Ref->ObjNum, std::current_exception());
    throw;
  }
  if (!record) {
    FUnrecorded.emplace(Ref->ObjNum, nullptr);
    FFoundFontData = nullptr;
    return;
  }
  // A composite font's record was made while its descendant was analysed.
  record->ObjNum = Ref->ObjNum;
  UpdateMapObjNum();
  FFoundFontData = record;
}

void TPDFFontCollection::GetFontDataFromDict(TPDFDictionary* Dict) {
  if (!Dict) {
    FFoundFontData = nullptr;
    return;
  }
  auto& addresses = Keeps(Dict) ? FKeptAddresses : FDictionaryAddresses;
  if (const auto known = addresses.find(Dict); known != addresses.end()) {
    Select(known->second);
    return;
  }
  std::string key;
  TOutcome outcome;
  const bool keyed = DictionaryKey(*Dict, key);
  FKeyBytes += static_cast<int64_t>(key.size());
  if (keyed) {
    const auto known = FDirectDictFonts.find(key);
    if (known != FDirectDictFonts.end()) {
      outcome = known->second;
    } else {
      outcome = AnalyseDirect(Dict);
      FDirectDictFonts.emplace(std::move(key), outcome);
    }
  } else {
    // Not to be told apart by its entries: analysed once per page that selects it (once
    // for good when it is kept).
    outcome = AnalyseDirect(Dict);
  }
  addresses.emplace(Dict, outcome);
  Select(outcome);
}

TPDFFontCollection::TOutcome TPDFFontCollection::AnalyseDirect(TPDFDictionary* Dict) {
  TOutcome outcome;
  try {
    outcome.Record = AnalyseFont(Dict, nullptr);
  } catch (const EPDFKeptValuesError&) {
    // An object the font needs that the reader could no longer keep is no fault of the
    // font's, and passes: raised again from the memo, it would no longer be counted as
    // a refusal, and the page that met it would be read short with no error. Every
    // later selection analyses the font again, and either fails the same way or, once
    // there is room, reads it.
    throw;
  } catch (...) {
    outcome.Failure = std::current_exception();
  }
  if (outcome.Record) outcome.Record->ObjNum = 0;
  return outcome;
}

void TPDFFontCollection::Select(const TOutcome& Outcome) {
  if (Outcome.Failure) std::rethrow_exception(Outcome.Failure);
  FFoundFontData = Outcome.Record;
}

void TPDFFontCollection::KeepAddressesOf(const TPDFStructure* Structure) {
  if (Structure && std::find(FKeptStructures.begin(), FKeptStructures.end(), Structure) == FKeptStructures.end())
    FKeptStructures.push_back(Structure);
}

bool TPDFFontCollection::Keeps(const TPDFDictionary* Dict) const {
  return Dict && std::find(FKeptStructures.begin(), FKeptStructures.end(), Dict->FOwner) != FKeptStructures.end();
}

namespace {

void PutNumber(std::string& Key, uint64_t Value, size_t Bytes) {
  for (size_t i = 0; i < Bytes; ++i) Key += static_cast<char>((Value >> (8 * i)) & 0xFF);
}

// Every value is a tag and what tells it apart: lengths before bytes and counts before
// items, so that no two different values write the same text.
bool PutValue(std::string& Key, const TPDFObject* Value, int Depth) {
  if (!Value) {
    Key += '-';
    return true;
  }
  if (Depth > kZEVMaxObjectNesting) return false;
  if (const TPDFName* name = ToName(Value)) {
    Key += 'N';
    PutNumber(Key, name->FValue.size(), 8);
    Key += name->FValue;
  } else if (const TPDFString* string = ToPDFString(Value)) {
    Key += 's';
    PutNumber(Key, string->FValue.size(), 8);
    Key += string->FValue;
  } else if (const TPDFNumeric* number = ToNumeric(Value)) {
    uint64_t bits = 0;
    std::memcpy(&bits, &number->FValue, sizeof bits);
    Key += 'n';
    PutNumber(Key, bits, 8);
  } else if (const TPDFIndRef* ref = ToIndRef(Value)) {
    Key += 'R';
    PutNumber(Key, static_cast<uint32_t>(ref->ObjNum), 4);
    PutNumber(Key, static_cast<uint32_t>(ref->GenNum), 4);
  } else if (const TPDFBoolean* boolean = ToBoolean(Value)) {
    Key += boolean->FValue ? 'T' : 'F';
  } else if (const TPDFArray* array = ToArray(Value)) {
    Key += 'A';
    PutNumber(Key, array->Items.size(), 8);
    for (const TPDFObject* item : array->Items)
      if (!PutValue(Key, item, Depth + 1)) return false;
  } else if (const TPDFDictionary* dict = ToDictionary(Value)) {
    Key += 'D';
    PutNumber(Key, dict->Entries.size(), 8);
    for (const TPDFEntry& entry : dict->Entries) {
      if (!PutValue(Key, entry.Key, Depth + 1) || !PutValue(Key, entry.Value, Depth + 1)) return false;
    }
  } else if (PDFObjectAs<TPDFNull>(Value)) {
    Key += '0';
  } else {
    return false;  // a stream, which only an indirect object can be
  }
  return true;
}

}  // namespace

bool TPDFFontCollection::DictionaryKey(const TPDFDictionary& Dict, std::string& Key) {
  Key.clear();
  return PutValue(Key, &Dict, 0);
}

TPDFFontCollection::TProgram TPDFFontCollection::ReadProgram(TPDFObject* Value, TProgramReading Reading,
                                                             const std::function<void(TProgram&)>& Read) {
  const TPDFIndRef* ref = ToIndRef(Value);
  if (!ref) {
    TProgram program;
    ++FProgramReads;
    Read(program);
    return program;
  }
  const uint64_t key = uint64_t{static_cast<uint32_t>(ref->ObjNum)} << 8 | Reading;
  const auto [at, isNew] = FPrograms.try_emplace(key);
  TReadProgram& entry = at->second;
  if (isNew) {
    ++FProgramReads;
    try {
      Read(entry.Program);
    } catch (const EPDFKeptValuesError&) {
      // Read again at the next use, as a font that wanted room is analysed again.
      FPrograms.erase(key);
      throw;
    } catch (...) {
      entry.Program = TProgram{};
      entry.Failure = std::current_exception();
    }
  }
  if (entry.Failure) std::rethrow_exception(entry.Failure);
  return entry.Program;
}

void TPDFFontCollection::FastGetFontData(int32_t ObjNum) {
  const int32_t index = FindMapObjNum(ObjNum);
  if (index >= 0) FFoundFontData = FFontData[static_cast<size_t>(index)].get();
}

void TPDFFontCollection::UpdateMapObjNum() {
  // The records of direct dictionaries carry number 0, which no font object has: a
  // lookup by number must never find one of them.
  for (; FMapped < FFontData.size(); ++FMapped)
    if (FFontData[FMapped]->ObjNum > 0) FMapIndex.emplace(FFontData[FMapped]->ObjNum, static_cast<int32_t>(FMapped));
}

int32_t TPDFFontCollection::FindMapObjNum(int32_t ObjNum) const {
  const auto found = FMapIndex.find(ObjNum);
  return found == FMapIndex.end() ? -1 : found->second;
}

void TPDFFontCollection::GetCodeList(const std::string& Text, TVerorEDACodeList& CodeList) const {
  CodeList.clear();
  if (Text.empty() || !FFoundFontData) return;
  if (!FFoundFontData->CIDSystemInfo.empty()) {
    ResourceCMapCodeSplit(FFoundFontData->GIDToCIDMap, Text, CodeList);
    return;
  }
  CodeList.resize(Text.size() / 2);
  for (size_t i = 0; i < CodeList.size(); ++i)
    CodeList[i] = static_cast<uint16_t>(static_cast<uint8_t>(Text[2 * i]) << 8 | static_cast<uint8_t>(Text[2 * i + 1]));
}

std::u16string TPDFFontCollection::GetWideMap(int32_t CharCode) const {
  std::u16string buffer;
  return std::u16string(GetWideMap(CharCode, buffer));
}

std::u16string_view TPDFFontCollection::MadeWideMap(int32_t CharCode, std::u16string& Buffer) const {
  const TPDFFontCollectionData* font = FFoundFontData;
  if (!font) return {};
  if (font->IsComposite) {
    if (font->DisplayCS2.empty()) {
      if (font->CIDSystemInfo.empty()) return {};
      Buffer.assign(1, static_cast<char16_t>(CharCode));
      return Buffer;
    }
    for (const TPDFCMapEntry& range : font->DisplayCS2) {
      if (CharCode < range.StartCode || CharCode > range.EndCode) continue;
      Buffer.clear();
      for (int32_t r : range.ResultCodes)
        Buffer.push_back(static_cast<char16_t>((int64_t{r} + CharCode - range.StartCode) & 0xFFFF));
      return Buffer;
    }
    return {};
  }
  if (CharCode < 0 || CharCode > 255) return {};
  // A simple font's code whose text is a single U+0000 stands for itself.
  const std::u16string& text = font->DisplayCSW[static_cast<size_t>(CharCode)];
  if (text.size() == 1 && text[0] == u'\0') {
    Buffer.assign(1, static_cast<char16_t>(CharCode));
    return Buffer;
  }
  return text;
}

std::u16string_view TPDFFontCollection::GetCompositeText(uint16_t Code, int32_t& CID, std::u16string& Buffer) const {
  const TPDFFontCollectionData* font = FFoundFontData;
  CID = Code;
  if (!font) return {};
  if (font->ToUnicodeMap) {
    std::array<uint16_t, 4> units{};
    const int32_t n = font->ToUnicodeMap->GetValue(Code, units);
    if (n <= 0) return {};
    Buffer.assign(units.begin(), units.begin() + std::min(n, 4));
    return Buffer;
  }
  // A code of a predefined CMap is first turned into its CID, which the lists then take
  // too, not only for fonts without such a CMap: PDFium reads these fonts' text the
  // same way.
  if (font->GIDToCIDMap != -1) {
    const int32_t v = ResourceCMapGetValue(font->GIDToCIDMap, CID);
    if (v != -1) CID = v & 0xFFFF;
  }
  // A CIDToGIDMap stream gives glyph numbers, read as text only where the font's
  // collection has no list: no other reader recovers such a font's text either.
  if (TZEVWordPairList* map = font->CIDToUnicodeList ? font->CIDToUnicodeList : font->CIDToGIDMap) {
    const uint16_t value = map->GetValue(static_cast<uint16_t>(CID));
    if (value != 0) {
      const std::u16string_view text = GetWideMap(value, Buffer);
      if (!text.empty()) return text;
    }
  }
  if (font->AdobeGIDType0 && CID < 355) {
    // Built-in CFF glyph order: the standard string's Unicode value.
    const auto entry = static_cast<uint16_t>(GetStandardStringUnicode()[static_cast<size_t>(CID)] & 0xFFFF);
    Buffer.assign(1, static_cast<char16_t>(font->SubType == "CIDFontType0" ? entry : static_cast<uint16_t>(entry - 2)));
    return Buffer;
  }
  return GetWideMap(CID, Buffer);
}

int32_t TPDFFontCollection::CompositeWidthIndex(int32_t CID) const {
  const TPDFFontCollectionData* font = FFoundFontData;
  if (!font || !font->CIDWidths) return -1;
  const TPDFCIDWidths& widths = *font->CIDWidths;
  int32_t entry = widths.IndexOfCID(CID);
  if (entry < 0 && font->GIDToCIDMap != -1 && (font->SubType == "CIDFontType2" || font->SubType == "CIDFontType0")) {
    const int32_t v = ResourceCMapGetValue(font->GIDToCIDMap, CID);
    if (v != -1) entry = widths.IndexOfCID(v);
  }
  return widths.IndexOrDefault(entry);
}

// ---- CID widths from a font's W array and from a built-in table ----

std::unique_ptr<TPDFCIDWidths> TPDFFontCollection::DecodeCIDWidths(TPDFArray* W, int32_t DefaultWidth,
                                                                   double Scale) const {
  auto list = std::make_unique<TPDFCIDWidths>();
  list->Add(TPDFCIDWidths::kDefault, DefaultWidth);
  if (!W) return list;
  constexpr int64_t kLastCID = TPDFCIDWidths::kLastCID;
  const auto width = [Scale](const TPDFNumeric* Number) {
    return static_cast<int32_t>(std::clamp<int64_t>(ZEVRound(static_cast<long double>(Number->AsInteger()) * Scale),
                                                    INT32_MIN, INT32_MAX));
  };
  // The next CID at or after c without an entry, so that a range repeated any number of
  // times costs no more than the CIDs it adds.
  std::vector<int32_t> next;
  const auto unlisted = [&next](int32_t c) {
    while (next[static_cast<size_t>(c)] != c) c = next[static_cast<size_t>(c)] = next[static_cast<size_t>(next[static_cast<size_t>(c)])];
    return c;
  };
  const int32_t count = W->GetCount();
  int32_t i = 0;
  while (i < count - 1) {
    const TPDFNumeric* firstNumber = ToNumeric(FindObject(W->GetItem(i)));
    if (!firstNumber || firstNumber->AsInteger() < 0) break;
    const int64_t first = firstNumber->AsInteger();
    TPDFObject* second = FindObject(W->GetItem(i + 1));
    if (const TPDFNumeric* lastNumber = ToNumeric(second)) {
      const TPDFNumeric* value = i + 2 < count ? ToNumeric(FindObject(W->GetItem(i + 2))) : nullptr;
      if (!value) break;
      const int64_t last = std::min<int64_t>(lastNumber->AsInteger(), kLastCID);
      if (first <= last) {
        if (next.empty()) {
          next.resize(kLastCID + 2);
          std::iota(next.begin(), next.end(), 0);
        }
        const int32_t w = width(value);
        for (int32_t c = unlisted(static_cast<int32_t>(first)); c <= last; c = unlisted(c)) {
          list->Add(c, w);
          next[static_cast<size_t>(c)] = c + 1;
        }
      }
      i += 3;
    } else if (const TPDFArray* widths = ToArray(second)) {
      for (int32_t k = 0; k < widths->GetCount() && first + k <= kLastCID; ++k) {
        if (const TPDFNumeric* value = ToNumeric(widths->GetItem(k))) list->Add(static_cast<int32_t>(first + k), width(value));
      }
      i += 2;
    } else {
      break;
    }
  }
  return list;
}

std::unique_ptr<TPDFCIDWidths> TPDFFontCollection::DecodeCJKCIDWidths(const std::string& Table, int32_t DefaultWidth) {
  (void)DefaultWidth;
  auto list = std::make_unique<TPDFCIDWidths>();
  list->Add(TPDFCIDWidths::kDefault, 0);
  const std::string data = InflateStr(Table);
  constexpr size_t kBlock = 513;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
  for (size_t block = 0; block + kBlock <= data.size(); block += kBlock) {
    const int32_t high = byte(block);
    for (int32_t j = 0; j < 256; ++j) {
      const int32_t w = byte(block + 1 + 2 * j) << 8 | byte(block + 2 + 2 * j);
      if (w != 0) list->Add(high * 256 + j, w);
    }
  }
  return list;
}

}  // namespace pdfengine
