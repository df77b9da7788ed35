/*
 * Stores and looks up CMap mappings in two forms: sections that map input codes of one byte size
 * to fixed-size byte targets, and CID and BF code ranges that are searched through a range index
 * built on first use. A section keeps its input codes sorted, with the targets packed alongside in
 * the same order, and is saved as a header followed by delta-coded inputs and the raw targets.
 * GetValue uses the ranges (or the identity flag), while the byte, string and word lookups use the
 * sections. The module routines find predefined CMaps by name, load code-page tables once and
 * cache them, and write a ToUnicode CMap as text.
 */
#include "pdfengine/fonts/RodevuPDFLibraryCMap.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "pdfengine/fonts/RodevuPDFLibraryEncoding.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontData.h"

namespace pdfengine {

namespace {

// Reads four bytes as a little-endian value, for example 01 02 00 00 gives 513. Once Ok is false,
// nothing more is read, and bytes that were not read stay zero.
uint32_t ReadCardinal(TZEVStream& Stream, bool& Ok) {
  uint8_t bytes[4] = {};
  Ok = Ok && Stream.Read(bytes, 4) == 4;
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Writes the same little-endian layout that ReadCardinal reads back.
void WriteCardinal(TZEVStream& Stream, uint32_t Value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8),
                            static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 24)};
  Stream.Write(bytes, 4);
}

// Bytes per stored input difference.
uint32_t InputWidth(uint32_t InputSize) { return InputSize == 1 ? 1 : InputSize == 2 ? 2 : 4; }

// Limits on a loaded section header; a section that exceeds them loads as empty but still counts
// as read.
constexpr uint32_t kMaxSectionInputSize = 4;
constexpr uint32_t kMaxSectionTargetSize = 64;
constexpr uint32_t kMaxSectionCount = 65535;

}  // namespace

// ---- Sections ----

int64_t TRodevuPDFLibraryCMapSection::IndexOf(uint32_t Code) const {
  // Needs Inputs in ascending order, which AddMapping and LoadFromStream keep; when a code appears
  // more than once, the earliest match is returned.
  const auto found = std::lower_bound(Inputs.begin(), Inputs.end(), Code);
  return found != Inputs.end() && *found == Code ? found - Inputs.begin() : -1;
}

bool TRodevuPDFLibraryCMapSection::ContainsCode(uint32_t Code) const { return IndexOf(Code) >= 0; }

// upper_bound puts a repeated code after the copies already there, so IndexOf keeps finding the
// first one added. The target is cut or zero-padded to TargetSize bytes, so index i always owns
// bytes i*TargetSize onward; with TargetSize 2, {0x41} is stored as 41 00.
void TRodevuPDFLibraryCMapSection::AddMapping(uint32_t Code, const TZEVByteArray& Target) {
  const auto at = std::upper_bound(Inputs.begin(), Inputs.end(), Code);
  const size_t index = static_cast<size_t>(at - Inputs.begin());
  Inputs.insert(at, Code);
  TZEVByteArray target(Target.begin(), Target.begin() + std::min<size_t>(Target.size(), TargetSize));
  target.resize(TargetSize, 0);
  Targets.insert(Targets.begin() + static_cast<std::ptrdiff_t>(index * TargetSize), target.begin(), target.end());
}

bool TRodevuPDFLibraryCMapSection::GetMappingToByteArray(uint32_t Code, TZEVByteArray& Target) const {
  const int64_t index = IndexOf(Code);
  if (index < 0) return false;
  const auto first = Targets.begin() + static_cast<std::ptrdiff_t>(index * TargetSize);
  Target.assign(first, first + TargetSize);
  return true;
}

// A one-byte target becomes one unit; longer targets are read as big-endian pairs, so 00 41 00 42
// gives "AB". An odd last byte is given a zero low byte, and TargetSize 0 gives an empty string.
std::u16string TRodevuPDFLibraryCMapSection::GetMappingToWideString(uint32_t Code) const {
  TZEVByteArray target;
  if (!GetMappingToByteArray(Code, target)) return {};
  if (TargetSize == 1) return std::u16string(1, target[0]);
  std::u16string result;
  for (size_t i = 0; i < target.size(); i += 2) {
    const uint8_t low = i + 1 < target.size() ? target[i + 1] : 0;
    result.push_back(static_cast<char16_t>(target[i] << 8 | low));
  }
  return result;
}

// Only one- and two-byte targets give a value (big-endian); a missing code and every other size
// both give 0.
uint16_t TRodevuPDFLibraryCMapSection::GetMappingToWord(uint32_t Code) const {
  TZEVByteArray target;
  if (!GetMappingToByteArray(Code, target)) return 0;
  if (TargetSize == 1) return target[0];
  if (TargetSize == 2) return static_cast<uint16_t>(target[0] << 8 | target[1]);
  return 0;
}

// Writes three cardinals, then each input as its difference from the previous one (the first from
// 0) in InputWidth bytes, then all targets. With InputSize 2, inputs 10, 12, 300 become 0A 00, 02
// 00, 20 01.
void TRodevuPDFLibraryCMapSection::SaveToStream(TZEVStream& OutputStream) const {
  WriteCardinal(OutputStream, InputSize);
  WriteCardinal(OutputStream, TargetSize);
  WriteCardinal(OutputStream, static_cast<uint32_t>(Inputs.size()));
  const uint32_t width = InputWidth(InputSize);
  uint32_t previous = 0;
  for (uint32_t input : Inputs) {
    const uint32_t difference = input - previous;
    previous = input;
    const uint8_t bytes[4] = {static_cast<uint8_t>(difference), static_cast<uint8_t>(difference >> 8),
                              static_cast<uint8_t>(difference >> 16), static_cast<uint8_t>(difference >> 24)};
    OutputStream.Write(bytes, width);
  }
  if (!Targets.empty()) OutputStream.Write(Targets.data(), static_cast<int64_t>(Targets.size()));
}

// Returns false only when the header or the data comes up short; the running sum of the
// differences rebuilds the sorted inputs.
bool TRodevuPDFLibraryCMapSection::LoadFromStream(TZEVStream& InputStream) {
  Inputs.clear();
  Targets.clear();
  bool ok = true;
  InputSize = ReadCardinal(InputStream, ok);
  TargetSize = ReadCardinal(InputStream, ok);
  const uint32_t count = ReadCardinal(InputStream, ok);
  if (!ok) return false;
  // The sizes read stay set even though the section is left empty here.
  if (InputSize > kMaxSectionInputSize || TargetSize > kMaxSectionTargetSize || count > kMaxSectionCount) return true;
  const uint32_t width = InputWidth(InputSize);
  const std::string inputs = InputStream.ReadString(int64_t{count} * width);
  const std::string targets = InputStream.ReadString(int64_t{count} * TargetSize);
  // Both blocks are read whole before parsing, so a truncated stream fails here and fills nothing.
  if (inputs.size() != size_t{count} * width || targets.size() != size_t{count} * TargetSize) return false;
  Inputs.resize(count);
  uint32_t value = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t difference = 0;
    for (uint32_t b = 0; b < width; ++b)
      difference |= static_cast<uint32_t>(static_cast<uint8_t>(inputs[i * width + b])) << (8 * b);
    value += difference;
    Inputs[i] = value;
  }
  Targets.assign(targets.begin(), targets.end());
  return true;
}

// ---- The CMap ----

void TRodevuPDFLibraryCMap::AddCodespaceRange(uint32_t StartCode, uint32_t EndCode, uint32_t CodeSize) {
  (void)CodeSize;
  // CodeSize is not stored; the range keeps an empty value.
  FCodespaceRanges.push_back({StartCode, EndCode, {}});
}

void TRodevuPDFLibraryCMap::AddCIDRange(uint32_t StartCode, uint32_t EndCode, uint32_t Ch) {
  // Only the low 16 bits of the first CID are kept, and GetValue adds the offset into the range to
  // them.
  FCIDRanges.push_back({StartCode, EndCode, {static_cast<uint16_t>(Ch & 0xFFFF), 0, 0, 0}});
}

// Up to Value.size() units of S are kept; extra units are dropped and any missing units stay 0.
void TRodevuPDFLibraryCMap::AddBFRange(uint32_t StartCode, uint32_t EndCode, const std::u16string& S) {
  TRodevuPDFLibraryCMapRange range{StartCode, EndCode, {}};
  for (size_t i = 0; i < S.size() && i < range.Value.size(); ++i) range.Value[i] = S[i];
  FBFRanges.push_back(range);
}

// Orders by StartCode only; std::sort is not stable, so the order of ranges with equal starts is
// unspecified.
void TRodevuPDFLibraryCMap::Sort(std::vector<TRodevuPDFLibraryCMapRange>& RangeArray) {
  std::sort(RangeArray.begin(), RangeArray.end(),
            [](const TRodevuPDFLibraryCMapRange& a, const TRodevuPDFLibraryCMapRange& b) {
              return a.StartCode < b.StartCode;
            });
}

// ---- The range index ----

void TRodevuPDFLibraryCMapRangeIndex::Build(const std::vector<TRodevuPDFLibraryCMapRange>& Ranges) {
  // FBuilt and FCount are set before any early return, so BuiltFor treats even an unusable index
  // as built for this many ranges. Every start and every end+1 (uint64 so a maximal end cannot
  // wrap) becomes a bound, and all codes between two adjacent bounds are covered by the same
  // ranges.
  FBuilt = true;
  FUsable = false;
  FCount = Ranges.size();
  FBounds.clear();
  FFirst.clear();
  FCovering.clear();
  // Keeps range positions within the uint32 entries of FCovering.
  if (Ranges.size() >= std::numeric_limits<uint32_t>::max()) return;
  for (const auto& r : Ranges) {
    if (r.StartCode > r.EndCode) continue;
    FBounds.push_back(r.StartCode);
    FBounds.push_back(uint64_t{r.EndCode} + 1);
  }
  std::sort(FBounds.begin(), FBounds.end());
  FBounds.erase(std::unique(FBounds.begin(), FBounds.end()), FBounds.end());
  const size_t segments = FBounds.empty() ? 0 : FBounds.size() - 1;

  // Each range's first and past-last segment; the entries they take together are
  // bounded, so that nested ranges cannot make the index grow with the square of them.
  const uint64_t limit = 8 * uint64_t{Ranges.size()} + 1024;
  uint64_t total = 0;
  std::vector<std::pair<uint32_t, uint32_t>> spans(Ranges.size(), {0, 0});
  std::vector<int64_t> change(segments + 1, 0);
  for (size_t i = 0; i < Ranges.size(); ++i) {
    const auto& r = Ranges[i];
    if (r.StartCode > r.EndCode) continue;
    const auto first = std::lower_bound(FBounds.begin(), FBounds.end(), uint64_t{r.StartCode}) - FBounds.begin();
    const auto last = std::lower_bound(FBounds.begin(), FBounds.end(), uint64_t{r.EndCode} + 1) - FBounds.begin();
    total += static_cast<uint64_t>(last - first);
    // Past the limit (9024 entries for 1000 ranges), FBounds is cleared and FUsable stays false,
    // so GetValue scans the ranges one by one instead.
    if (total > limit) {
      FBounds.clear();
      return;
    }
    spans[i] = {static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
    // Difference array: its prefix sums give the number of ranges that cover each segment.
    ++change[static_cast<size_t>(first)];
    --change[static_cast<size_t>(last)];
  }
  // FFirst[k] is segment k's offset into FCovering. For ranges [0,9] and [5,20], the bounds are
  // 0,5,10,21, the counts are 1,2,1, FFirst is 0,1,3,4 and FCovering is 0,0,1,1.
  FFirst.assign(segments + 1, 0);
  int64_t covering = 0;
  for (size_t k = 0; k < segments; ++k) {
    covering += change[k];
    FFirst[k + 1] = FFirst[k] + static_cast<uint32_t>(covering);
  }
  FCovering.assign(total, 0);
  // Each segment's next free slot, starting at its offset; with no segments FFirst holds a single
  // entry and none is dropped.
  std::vector<uint32_t> next(FFirst.begin(), FFirst.end() - (segments > 0 ? 1 : 0));
  // Ranges go in by ascending position, so every segment lists its ranges in list order.
  for (size_t i = 0; i < Ranges.size(); ++i)
    for (uint32_t k = spans[i].first; k < spans[i].second; ++k) FCovering[next[k]++] = static_cast<uint32_t>(i);
  FUsable = true;
}

// The segment is the one before the first bound above Code. In the example under Build, code 7
// falls in segment 1 and gives ranges 0 and 1, while codes below 0 or from 21 up give nothing.
std::span<const uint32_t> TRodevuPDFLibraryCMapRangeIndex::Covering(uint32_t Code) const {
  if (FBounds.size() < 2) return {};
  const auto above = std::upper_bound(FBounds.begin(), FBounds.end(), uint64_t{Code}) - FBounds.begin();
  if (above == 0 || static_cast<size_t>(above) >= FBounds.size()) return {};
  const auto k = static_cast<size_t>(above - 1);
  return {FCovering.data() + FFirst[k], FFirst[k + 1] - FFirst[k]};
}

// ---- Lookups ----

int32_t TRodevuPDFLibraryCMap::BFValue(size_t Index, uint32_t Code, std::array<uint16_t, 4>& Codes) const {
  // Each non-zero unit is moved by the code's offset into the range; for Value {0x41,0,0,0},
  // StartCode 0x20 and Code 0x22 this gives 0x43 and returns 1. The result is one past the last
  // unit that stays non-zero after the addition.
  const auto& r = FBFRanges[Index];
  int32_t result = 0;
  for (int j = 0; j < 4; ++j) {
    if (r.Value[j] == 0) continue;
    Codes[j] = static_cast<uint16_t>(r.Value[j] + (Code - r.StartCode));
    if (Codes[j] != 0) result = j + 1;
  }
  // A range with no non-zero unit wrote zeros only.
  return result;
}

// Returns the number of units written, or -1 when no range maps the code. The identity flag gives
// the code's low 16 bits. Both the index path and the scan take the first matching CID range in
// list order, so they agree.
int32_t TRodevuPDFLibraryCMap::GetValue(uint32_t Code, std::array<uint16_t, 4>& Codes) const {
  Codes.fill(0);
  if (FIdentityMapping) {
    Codes[0] = static_cast<uint16_t>(Code & 0xFFFF);
    return 1;
  }
  // Other map types, or an empty CID list, fall through to the BF ranges.
  if ((FCMapType == cmapToCode || FCMapType == cmapGIDToCID) && !FCIDRanges.empty()) {
    if (!FCIDIndex.BuiltFor(FCIDRanges.size())) FCIDIndex.Build(FCIDRanges);
    const TRodevuPDFLibraryCMapRange* found = nullptr;
    if (FCIDIndex.Usable()) {
      const auto covering = FCIDIndex.Covering(Code);
      if (!covering.empty()) {
        ++FRangesExamined;
        found = &FCIDRanges[covering.front()];
      }
    } else {
      for (const auto& r : FCIDRanges) {
        ++FRangesExamined;
        if (r.StartCode <= Code && Code <= r.EndCode) {
          found = &r;
          break;
        }
      }
    }
    if (found == nullptr) return -1;
    Codes[0] = static_cast<uint16_t>(found->Value[0] + (Code - found->StartCode));
    return 1;
  }
  // The covering ranges are tried in list order, and a range whose units all come out zero gives
  // way to the next one.
  if (!FBFIndex.BuiltFor(FBFRanges.size())) FBFIndex.Build(FBFRanges);
  if (FBFIndex.Usable()) {
    for (const uint32_t i : FBFIndex.Covering(Code)) {
      ++FRangesExamined;
      if (const int32_t result = BFValue(i, Code, Codes); result > 0) return result;
    }
    return -1;
  }
  for (size_t i = 0; i < FBFRanges.size(); ++i) {
    ++FRangesExamined;
    const auto& r = FBFRanges[i];
    if (r.StartCode > Code || Code > r.EndCode) continue;
    if (const int32_t result = BFValue(i, Code, Codes); result > 0) return result;
  }
  return -1;
}

// Sections are keyed by the pair of input size and target size; the first match takes the mapping,
// and otherwise a new section is appended.
void TRodevuPDFLibraryCMap::AddMapping(uint32_t InputSize, uint32_t Code, const TZEVByteArray& Target) {
  const auto targetSize = static_cast<uint32_t>(Target.size());
  for (const auto& section : FSections) {
    if (section->InputSize == InputSize && section->TargetSize == targetSize) {
      section->AddMapping(Code, Target);
      return;
    }
  }
  auto section = std::make_unique<TRodevuPDFLibraryCMapSection>();
  section->InputSize = InputSize;
  section->TargetSize = targetSize;
  section->AddMapping(Code, Target);
  FSections.push_back(std::move(section));
}

bool TRodevuPDFLibraryCMap::ContainsCode(uint32_t InputSize, uint32_t Code) const {
  if (FIdentityMapping) return true;
  return std::any_of(FSections.begin(), FSections.end(),
                     [&](const auto& s) { return s->InputSize == InputSize && s->ContainsCode(Code); });
}

// Under identity, and as the last resort, only two-byte inputs map: code 0x1234 gives {0x12,
// 0x34}, and other sizes give false.
bool TRodevuPDFLibraryCMap::GetMappingToByteArray(uint32_t InputSize, uint32_t Code, TZEVByteArray& Target) const {
  const TZEVByteArray twoBytes = {static_cast<uint8_t>((Code >> 8) & 0xFF), static_cast<uint8_t>(Code & 0xFF)};
  if (FIdentityMapping) {
    if (InputSize != 2) return false;
    Target = twoBytes;
    return true;
  }
  for (const auto& section : FSections) {
    if (section->InputSize != InputSize) continue;
    if (section->GetMappingToByteArray(Code, Target)) return true;
    // A section without the code stands in with the mapping of the space.
    if (section->GetMappingToByteArray(32, Target)) return true;
  }
  if (InputSize != 2) return false;
  Target = twoBytes;
  return true;
}

// Ignores the identity flag; uses the first section of this size that holds the code.
std::u16string TRodevuPDFLibraryCMap::GetMappingToWideString(uint32_t InputSize, uint32_t Code) const {
  for (const auto& section : FSections) {
    if (section->InputSize == InputSize && section->ContainsCode(Code)) return section->GetMappingToWideString(Code);
  }
  return {};
}

// InputSize 0 matches a section of any size.
uint16_t TRodevuPDFLibraryCMap::GetMappingToWord(uint32_t InputSize, uint32_t Code) const {
  for (const auto& section : FSections) {
    if ((InputSize == 0 || section->InputSize == InputSize) && section->ContainsCode(Code))
      return section->GetMappingToWord(Code);
  }
  return 0;
}

// Each range contributes at most kCMapMaxRangeWalk codes, up to kCMapMaxCIDListPairs pairs in all,
// each paired with its CID (the range's first CID plus the offset); the list is sorted at the end.
void TRodevuPDFLibraryCMap::GetCIDList(TZEVIntegerPairList& UnicodeToCIDMap) const {
  int64_t made = 0;
  for (const auto& r : FCIDRanges) {
    if (r.EndCode < r.StartCode) continue;
    const int64_t last = std::min<int64_t>(r.EndCode, int64_t{r.StartCode} + kCMapMaxRangeWalk - 1);
    for (int64_t c = r.StartCode; c <= last && made < kCMapMaxCIDListPairs; ++c, ++made) {
      const auto code = static_cast<uint32_t>(c);
      const uint32_t high = code >> 16;
      const uint32_t low = code & 0xFFFF;
      uint32_t key = code;
      // A code whose high half is above 0xD800, or is 0xD800 with a low half from 0xDC00, is
      // combined as a surrogate pair: 0xD83DDE00 gives 0x1F600.
      if (high > 0xD800 || (high == 0xD800 && low >= 0xDC00)) key = (high - 0xD800) * 1024 + (low - 0xDC00) + 0x10000;
      UnicodeToCIDMap.Add(static_cast<int32_t>(key), static_cast<int32_t>(r.Value[0] + (code - r.StartCode)));
    }
  }
  UnicodeToCIDMap.Sort();
}

// Saves only the sections; ranges and the identity flag are not written.
void TRodevuPDFLibraryCMap::SaveToStream(TZEVStream& OutputStream) const {
  WriteCardinal(OutputStream, static_cast<uint32_t>(FSections.size()));
  for (const auto& section : FSections) section->SaveToStream(OutputStream);
}

// Clearing the indexes makes BuiltFor fail, so the next lookup rebuilds them.
void TRodevuPDFLibraryCMap::ClearAll() {
  FSections.clear();
  FCodespaceRanges.clear();
  FCIDRanges.clear();
  FBFRanges.clear();
  FCIDIndex.Clear();
  FBFIndex.Clear();
}

void TRodevuPDFLibraryCMap::LoadFromStream(TZEVStream& InputStream) {
  ClearAll();
  bool ok = true;
  const uint32_t count = ReadCardinal(InputStream, ok);
  // Sections are made as they are read: a count the data cannot hold makes no more
  // of them than the data does.
  for (uint32_t i = 0; ok && i < count; ++i) {
    auto section = std::make_unique<TRodevuPDFLibraryCMapSection>();
    const int64_t start = InputStream.GetPosition();
    ok = section->LoadFromStream(InputStream);
    // A section whose data ran short after its 12-byte header was read is still kept, holding its
    // sizes but no entries; reading stops at the first failure.
    if (ok || InputStream.GetPosition() - start >= 12) FSections.push_back(std::move(section));
  }
}

// ---- Module routines ----

std::span<const char* const> PredefinedCMapNames() { return fontdata::kPredefinedCMapNames; }

// Returns the 1-based position of an exact name match, or 0 when none matches.
int32_t PredefinedCMapIndex(std::string_view Name) {
  const auto names = PredefinedCMapNames();
  const auto found = std::find_if(names.begin(), names.end(), [&](const char* n) { return Name == n; });
  return found == names.end() ? 0 : static_cast<int32_t>(found - names.begin()) + 1;
}

// Name is not used; the text is parsed by a fresh parser.
std::unique_ptr<TRodevuPDFLibraryCMap> ResourcesAddToUnicodeCMapFromString(const std::string& Name,
                                                                           const std::string& CMapAsString) {
  (void)Name;
  TZEVBuffer buffer;
  buffer.SetAnsiStringSource(CMapAsString);
  TRodevuPDFLibraryCMapParser parser;
  return parser.ParseCMap(&buffer);
}

// Names that are not predefined give an empty string; otherwise the resource number is offset by
// the name's position.
std::string GetCMapAsString(std::string_view Name) {
  const int32_t position = PredefinedCMapIndex(Name);
  return position > 0 ? InflateResource(11000 + position) : std::string();
}

// Code pages 936, 949 and 950 each have a slot, and any other code page uses slot 0. A slot is
// built from the table on its first call and that list is returned from then on. Entry k pairs
// code k with the k-th little-endian 16-bit value, for at most 65536 entries.
TZEVWordPairList* LoadCPToUnicode(int32_t CodePage) {
  static std::unique_ptr<TZEVWordPairList> slots[4];
  const int slot = CodePage == 936 ? 1 : CodePage == 949 ? 2 : CodePage == 950 ? 3 : 0;
  if (!slots[slot]) {
    auto list = std::make_unique<TZEVWordPairList>();
    const std::string table = InflateResource(11000 + CodePage);
    for (size_t k = 0; 2 * k + 1 < table.size() && k <= 0xFFFF; ++k) {
      const auto low = static_cast<uint8_t>(table[2 * k]);
      const auto high = static_cast<uint8_t>(table[2 * k + 1]);
      list->Add(static_cast<uint16_t>(k), static_cast<uint16_t>(low | high << 8));
    }
    list->Sort();
    slots[slot] = std::move(list);
  }
  return slots[slot].get();
}

// Writes a fixed header with a two-byte codespace, then bfchar blocks of at most 100 pairs each,
// so 250 pairs give blocks of 100, 100 and 50. Pairs beyond the shorter of the two lists are
// dropped, and each Unicode value is written as its UTF-16 units of four hex digits each.
std::string GenerateToUnicodeCMap(const std::vector<uint16_t>& Codes, const std::vector<uint32_t>& Unicodes) {
  TVerorEDAStringList lines;
  for (const char* line :
       {"%!PS-Adobe-3.0 Resource-CMap", "%%DocumentNeededResources: ProcSet (CIDInit)",
        "%%IncludeResource: ProcSet (CIDInit)", "%%BeginResource: CMap (Radev-Unicode-000)",
        "%%Title: (Radev-Unicode-000 Radev Unicode 0)", "%%EndComments", "/CIDInit /ProcSet findresource begin",
        "12 dict begin", "begincmap", "/CIDSystemInfo 3 dict dup begin", "  /Registry (Radev) def",
        "  /Ordering (Unicode) def", "  /Supplement 0 def", "end def", "/CMapName /Radev-Unicode-000 def",
        "/CMapType 2 def", "/WMode 0 def", "1 begincodespacerange", "<0000> <FFFF>", "endcodespacerange"})
    lines.Add(line);
  const size_t count = std::min(Codes.size(), Unicodes.size());
  for (size_t first = 0; first < count; first += 100) {
    const size_t block = std::min<size_t>(100, count - first);
    lines.Add(ZEVIntToStr(static_cast<int32_t>(block)) + " beginbfchar");
    for (size_t i = first; i < first + block; ++i) {
      std::string destination;
      for (char16_t unit : ZEVEncodeUTF16Code(Unicodes[i])) destination += ZEVIntToHex(unit, 4);
      lines.Add("<" + ZEVIntToHex(Codes[i], 4) + "> <" + destination + ">");
    }
    lines.Add("endbfchar");
  }
  for (const char* line : {"endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end",
                           "%%EndResource", "%%EOF"})
    lines.Add(line);
  return lines.QGetTextStr();
}

}  // namespace pdfengine
