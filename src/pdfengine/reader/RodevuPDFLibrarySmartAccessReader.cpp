#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "pdfengine/crypt/RodevuPDFLibraryDigest.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryXRef.h"

namespace pdfengine {

namespace {

constexpr size_t npos = std::string_view::npos;

// Marks an object as being loaded for as long as the guard lives; Busy when it already
// was, or when loads are nested too deeply.
class TLoadGuard {
 public:
  TLoadGuard(std::unordered_set<int32_t>& Loading, int32_t ObjNum) : FLoading(Loading), FObjNum(ObjNum) {
    FBusy = static_cast<int32_t>(Loading.size()) >= kZEVMaxObjectLoadDepth || !Loading.insert(ObjNum).second;
  }
  ~TLoadGuard() {
    if (!FBusy) FLoading.erase(FObjNum);
  }
  TLoadGuard(const TLoadGuard&) = delete;
  TLoadGuard& operator=(const TLoadGuard&) = delete;
  bool Busy() const { return FBusy; }

 private:
  std::unordered_set<int32_t>& FLoading;
  int32_t FObjNum;
  bool FBusy;
};

// Reads integers from Text, with white space and comments between them, handing each
// to Take until Take returns false; the first token that is not an integer ends the
// reading. Values beyond the 64-bit range saturate.
template <typename TTake>
void ReadIntegers(std::string_view Text, TTake&& Take) {
  size_t i = 0;
  for (;;) {
    for (;;) {
      while (i < Text.size() && ZEVIsPDFWhite(Text[i])) ++i;
      if (i >= Text.size() || Text[i] != '%') break;
      while (i < Text.size() && Text[i] != '\n' && Text[i] != '\r') ++i;
    }
    const bool negative = i < Text.size() && Text[i] == '-';
    size_t j = negative ? i + 1 : i;
    if (j >= Text.size() || !ZEVIsDigit(Text[j])) return;
    int64_t value = 0;
    for (; j < Text.size() && ZEVIsDigit(Text[j]); ++j) {
      const int digit = Text[j] - '0';
      value = value > (std::numeric_limits<int64_t>::max() - digit) / 10 ? std::numeric_limits<int64_t>::max()
                                                                        : value * 10 + digit;
    }
    if (j < Text.size() && !ZEVIsPDFWhite(Text[j]) && !ZEVIsPDFDelimiter(Text[j])) return;
    if (!Take(negative ? -value : value)) return;
    i = j;
  }
}

}  // namespace

bool TRevuzIZOReader::ReadObjectStreamHeader(std::string_view Data, TObjectStreamIndex& Index) {
  const auto size = static_cast<int64_t>(Data.size());
  // Each pair takes at least four bytes ("1 0 " but the last blank), and a stream holds
  // no more objects than there are object numbers: a count beyond either is false, and
  // no room is made for it.
  if (Index.Count < 0 || Index.Count > kZEVMaxObjectNumber || Index.First < 0 || Index.First > size ||
      4 * Index.Count - 1 > Index.First)
    return false;
  const auto wanted = 2 * static_cast<size_t>(Index.Count);
  if (wanted == 0) return true;
  Index.Numbers.reserve(wanted);
  ReadIntegers(Data.substr(0, static_cast<size_t>(Index.First)), [&](int64_t Value) {
    if (Index.Numbers.size() % 2 == 0) {
      Index.Numbers.push_back(static_cast<int32_t>(std::clamp<int64_t>(Value, -1, std::numeric_limits<int32_t>::max())));
    } else {
      // An offset before the data or beyond it names no object (-1).
      const bool outside = Value < 0 || Value > size - Index.First || Value > std::numeric_limits<int32_t>::max();
      Index.Numbers.push_back(outside ? -1 : static_cast<int32_t>(Value));
    }
    return Index.Numbers.size() < wanted;
  });
  if (Index.Numbers.size() < wanted) {
    Index.Numbers = {};
    return false;
  }
  return true;
}

TRevuzIZOReader::TRevuzIZOReader(TZEVStream& InputStream) : FStream(&InputStream) {
  InputStream.SetPosition(0);
  const int64_t size = std::max<int64_t>(InputStream.GetSize(), 0);
  // One byte more, a zero after the data, as a string would have it.
  FBytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size) + 1);
  const int64_t got = size > 0 ? std::clamp<int64_t>(InputStream.Read(FBytes.get(), size), 0, size) : 0;
  FBytes[static_cast<size_t>(got)] = 0;
  FData = std::string_view(FBytes.get(), static_cast<size_t>(got));
  AnalyseFile();
}

void TRevuzIZOReader::AnalyseFile() {
  if (!ReadHeader()) {
    FErrorCode = TRevuzIZOErrorCode::ecBadHeader;
    return;
  }
  if (ReadTrailer() && !PreviousTrailers.empty())
    FTrailerDict = PreviousTrailers.front();
  else
    FErrorCode = TRevuzIZOErrorCode::ecBadTrailer;
  FIsEncrypted = FTrailerDict && FTrailerDict->FindIndexByKeyName("Encrypt") >= 0;
}

bool TRevuzIZOReader::ReadHeader() {
  const std::string_view head = std::string_view(FData).substr(0, 1024);
  const size_t pdf = head.find("%PDF-");
  const size_t ps = head.find("%!PS-Adobe-");
  if (pdf == npos && ps == npos) return false;
  FHeaderPosition = pdf == npos ? -1 : static_cast<int64_t>(pdf);
  std::string_view after;
  if (pdf != npos) {
    after = std::string_view(FData).substr(pdf + 5, 10);
  } else {
    const std::string_view rest = std::string_view(FData).substr(ps + 11, 20);
    const size_t marker = rest.find("PDF-");
    if (marker == npos) return false;
    after = std::string_view(FData).substr(ps + 11 + marker + 4, 10);
  }
  const size_t length = after.find_first_not_of("0123456789.");
  const std::string version(after.substr(0, length));
  if (version.empty() || !PelmIsFloat(version)) return false;
  FVersion = version;
  return true;
}

bool TRevuzIZOReader::ReadTrailer() {
  TPDFXRefReader finder(FData.data(), static_cast<int64_t>(FData.size()));
  FLastXRefPos = finder.FindXRefPos();
  if (FLastXRefPos <= 0) return false;
  bool result = ReadXRefWithOffset(0, FLastXRefPos);
  // Offsets counted from a header that does not start the file: the first reading
  // reported nothing, or (the keyword being near enough to be found all the same) its
  // entries name their objects at the header's distance from where they stand.
  if (FHeaderPosition > 0 && (FItemsReported == 0 || EntriesCountFromHeader())) {
    const bool firstReported = FItemsReported > 0;
    PreviousTrailers.clear();
    ObjectPosList = TZEVSortedInt64List();
    result = ReadXRefWithOffset(FHeaderPosition, FLastXRefPos);
    if (FItemsReported > 0) {
      FShiftedHeader = true;
    } else if (firstReported) {
      PreviousTrailers.clear();
      result = ReadXRefWithOffset(0, FLastXRefPos);
    }
  }
  // A table numbered one too high: its free-list head sits at entry 1 and entry 2
  // points at object 1.
  if (XRefEntries.size() >= 3 && XRefEntries[1].N == 0 && XRefEntries[1].G == 65535 && XRefEntries[0].N == 0 &&
      XRefEntries[0].G == 0 && FileSlice(XRefEntries[2].N, 7) == "1 0 obj") {
    for (size_t i = 0; i + 1 < XRefEntries.size(); ++i) {
      XRefEntries[i] = XRefEntries[i + 1];
      --XRefEntries[i].O;
    }
  }
  ObjectPosList.Sort();
  return result;
}

bool TRevuzIZOReader::EntriesCountFromHeader() const {
  // "N G obj" at Offset, N being the entry's object number.
  const auto headerAt = [&](int64_t Offset, size_t Number) {
    if (Offset < 0 || Offset >= static_cast<int64_t>(FData.size())) return false;
    const std::string_view text = std::string_view(FData).substr(static_cast<size_t>(Offset), 40);
    const std::string number = std::to_string(Number);
    if (text.substr(0, number.size()) != number) return false;
    size_t i = number.size();
    const auto white = [&] {
      const size_t from = i;
      while (i < text.size() && ZEVIsPDFWhite(text[i])) ++i;
      return i > from;
    };
    if (!white()) return false;
    const size_t digits = i;
    while (i < text.size() && ZEVIsDigit(text[i])) ++i;
    return i > digits && white() && text.substr(i, 3) == "obj";
  };
  // A few in-use entries decide; each stands where it says or at the header's distance.
  constexpr int kSample = 16;
  int sampled = 0, atOffset = 0, fromHeader = 0;
  for (size_t n = 1; n < XRefEntries.size() && sampled < kSample; ++n) {
    const TPDFXRefEntry& entry = XRefEntries[n];
    if (entry.T != 'n' || entry.N <= 0) continue;
    ++sampled;
    atOffset += headerAt(entry.N, n) ? 1 : 0;
    fromHeader += headerAt(entry.N + FHeaderPosition, n) ? 1 : 0;
  }
  return fromHeader > atOffset;
}

bool TRevuzIZOReader::ReadXRefWithOffset(int64_t Offset, int64_t Start) {
  TPDFXRefReader reader(FData.data(), static_cast<int64_t>(FData.size()));
  reader.SetOffset(Offset);
  reader.FOnXRefItem = [this](int32_t O, int64_t N, int32_t G, char T) { XRefItem(O, N, G, T); };
  reader.FOnXRefTrailer = [this](const std::string& Trailer) { XRefTrailer(Trailer); };
  MaxObjectNumber = 0;
  MaxFileSize = static_cast<int64_t>(FData.size());
  FItemsReported = 0;
  XRefEntries.clear();
  FOffsetListed.assign(static_cast<size_t>(MaxFileSize / 64 + 1), 0);
  const bool result = reader.ReadXRef(Start);
  FOffsetListed = {};
  XRefEntries.resize(static_cast<size_t>(MaxObjectNumber) + 1);
  FHasXRefStream = reader.HasXRefStream();
  return result;
}

void TRevuzIZOReader::XRefItem(int32_t O, int64_t N, int32_t G, char T) {
  if (O < 0 || O > kZEVMaxObjectNumber) return;
  ++FItemsReported;
  MaxObjectNumber = std::max(MaxObjectNumber, O);
  if (XRefEntries.size() < static_cast<size_t>(O) + 1) XRefEntries.resize(static_cast<size_t>(O) + 1000);
  // An offset past the end of the file names no object. Only an in-use entry holds an
  // offset: a compressed one names its object stream (whose number may well exceed the
  // file size), a free one the next free object.
  if (T == 'n' && N > MaxFileSize) {
    N = 0;
    G = 0;
  }
  // Each offset is listed once: sections may repeat one offset millions of times, and
  // the next offset after it is all that is asked of the list. A negative offset reads
  // no text and delimits none.
  if (T == 'n' && N >= 0) {
    uint64_t& word = FOffsetListed[static_cast<size_t>(N / 64)];
    const uint64_t bit = uint64_t{1} << (N % 64);
    if (!(word & bit)) {
      word |= bit;
      ObjectPosList.Add(N);
    }
  }
  TPDFXRefEntry& entry = XRefEntries[static_cast<size_t>(O)];
  if (entry.O == O) return;  // the newest section's report wins (and entry 0 stays empty)
  entry = TPDFXRefEntry{O, N, G, T};
}

void TRevuzIZOReader::XRefTrailer(const std::string& Trailer) {
  TPDFObject* parsed = FStructure->Decode(Trailer);
  if (TPDFDictionary* trailer = ToDictionary(parsed)) PreviousTrailers.push_back(trailer);
}

std::string_view TRevuzIZOReader::FileSlice(int64_t Offset, int64_t Length) const {
  const int64_t size = static_cast<int64_t>(FData.size());
  if (Offset < 0 || Length <= 0 || Offset > size) return {};
  const int64_t at = Offset + (FShiftedHeader ? FHeaderPosition : 0);
  if (at < 0 || at >= size) return {};
  return std::string_view(FData).substr(static_cast<size_t>(at), static_cast<size_t>(std::min(Length, size - at)));
}

// ---- Object texts ----

std::string_view TRevuzIZOReader::FileObjectText(int64_t Offset) const {
  const int64_t next = ObjectPosList.GetNextNum(Offset);
  std::string_view text = next > Offset ? FileSlice(Offset, next - Offset)
                                        : FileSlice(Offset, std::numeric_limits<int64_t>::max());
  // "obj" is looked for near the offset only: an offset that points elsewhere must not
  // make every lookup of the object search the file.
  ++FFileObjectSearches;
  const auto findObj = [&] {
    const std::string_view near = text.substr(0, kZEVMaxObjectHeaderSearch);
    FBytesSearchedForObj += static_cast<int64_t>(near.size());
    return near.find("obj");
  };
  size_t obj = findObj();
  // An offset into the end of the previous object: its "endobj" comes first.
  if (obj != npos && obj >= 3 && text.substr(obj - 3, 3) == "end") {
    text.remove_prefix(obj + 3);
    obj = findObj();
  }
  if (obj == npos) return {};
  return text.substr(obj + 3);
}

TRevuzIZOReader::TObjectSource TRevuzIZOReader::ObjectSource(int32_t ObjectNumber) {
  if (ObjectNumber < 1 || static_cast<size_t>(ObjectNumber) >= XRefEntries.size()) return {};
  const TPDFXRefEntry entry = XRefEntries[static_cast<size_t>(ObjectNumber)];
  if (entry.T == 'f') return {};
  if (entry.T == 'c') {
    if (entry.N < 0 || entry.N > std::numeric_limits<int32_t>::max()) return {};
    return ObjectSourceFromStream(static_cast<int32_t>(entry.N), ObjectNumber, entry.G);
  }
  return {FileObjectText(entry.N), nullptr};
}

std::string TRevuzIZOReader::GetObjectSource(int32_t ObjectNumber) { return std::string(ObjectSource(ObjectNumber).Text); }

TRevuzIZOReader::TObjectStreamIndex* TRevuzIZOReader::ObjectStream(int32_t StreamObjectNum) {
  TObjectStreamIndex& index = FObjectStreamIndex[StreamObjectNum];
  if (index.Data) {
    FObjectStreamUse.splice(FObjectStreamUse.begin(), FObjectStreamUse, index.Use);
    return &index;
  }
  if (index.Missing) return nullptr;
  // The stream is read anew from the file for each decoding (the first, or again after
  // it was let go), so the decryption event always gets the stored bytes.
  TPDFStructure scratch;
  bool busy = false;
  TPDFStream* stream = ToStream(LoadObject(StreamObjectNum, scratch, busy));
  if (!stream) {
    index.Missing = !busy;  // asked for while it loads: it may be had later
    return nullptr;
  }
  if (FIsEncrypted && FOnObjStreamDecrypt) FOnObjStreamDecrypt(StreamObjectNum, stream);
  index.Data = std::make_shared<const std::string>(stream->GetDecodedStream());
  ++FObjectStreamDecodings;

  const TPDFDictionary* dict = stream->FDictionary;
  const TPDFNumeric* n = ToNumeric(dict->FindValueByKeyName("N", false));
  const TPDFNumeric* first = ToNumeric(dict->FindValueByKeyName("First", false));
  index.Valid = false;
  index.Numbers = {};
  index.ByNumber = {};
  if (dict->DictType() == "ObjStm" && n && first) {
    index.Count = n->AsInteger();
    index.First = first->AsInteger();
    index.Valid = ReadObjectStreamHeader(*index.Data, index);
  }
  index.Bytes = static_cast<int64_t>(index.Data->capacity() + index.Numbers.capacity() * sizeof(int32_t));
  FObjectStreamBytes += index.Bytes;
  FObjectStreamUse.push_front(StreamObjectNum);
  index.Use = FObjectStreamUse.begin();
  KeepObjectStreamsWithinBudget();
  return &index;
}

void TRevuzIZOReader::KeepObjectStreamsWithinBudget() {
  // The stream used last stays, whatever its size; the others go, least recently used
  // first, until the rest fits.
  while (FObjectStreamBytes > kZEVMaxKeptObjectStreamBytes && FObjectStreamUse.size() > 1) {
    TObjectStreamIndex& oldest = FObjectStreamIndex[FObjectStreamUse.back()];
    FObjectStreamBytes -= oldest.Bytes;
    oldest.Data.reset();
    oldest.Numbers = {};
    oldest.ByNumber = {};
    oldest.Bytes = 0;
    FObjectStreamUse.pop_back();
  }
}

int64_t TRevuzIZOReader::PairOf(TObjectStreamIndex& Index, int32_t ObjNum, int32_t At) {
  if (At >= 0 && At < Index.Count && Index.Numbers[2 * static_cast<size_t>(At)] == ObjNum) return At;
  // Entries whose index does not fit their field (the index of object 65541 written in
  // two bytes), or that count a stream's pair for itself when it lists itself: the header
  // says where the object is, as it does for readers that look objects up by number.
  if (Index.ByNumber.empty() && Index.Count > 0) {
    Index.ByNumber.reserve(static_cast<size_t>(Index.Count));
    for (int32_t i = 0; i < Index.Count; ++i) Index.ByNumber.emplace_back(Index.Numbers[2 * static_cast<size_t>(i)], i);
    std::stable_sort(Index.ByNumber.begin(), Index.ByNumber.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    const auto bytes = static_cast<int64_t>(Index.ByNumber.capacity() * sizeof(Index.ByNumber[0]));
    Index.Bytes += bytes;
    FObjectStreamBytes += bytes;
    KeepObjectStreamsWithinBudget();
  }
  const auto found = std::lower_bound(Index.ByNumber.begin(), Index.ByNumber.end(), ObjNum,
                                      [](const auto& Pair, int32_t Number) { return Pair.first < Number; });
  return found != Index.ByNumber.end() && found->first == ObjNum ? found->second : -1;
}

TRevuzIZOReader::TObjectSource TRevuzIZOReader::ObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum,
                                                                       int32_t Index) {
  TObjectStreamIndex* index = ObjectStream(StreamObjectNum);
  if (!index || !index->Valid) return {};
  const int64_t pair = PairOf(*index, ObjNum, Index);
  if (pair < 0) return {};
  const auto at = 2 * static_cast<size_t>(pair);
  if (index->Numbers[at + 1] < 0) return {};
  // Offsets were checked against the data when the header was read: no sum overflows.
  const std::string_view data = *index->Data;
  const auto size = static_cast<int64_t>(data.size());
  const int64_t start = index->First + index->Numbers[at + 1];
  int64_t end = size;
  if (pair + 1 < index->Count && index->Numbers[at + 3] >= 0) end = index->First + index->Numbers[at + 3];
  if (end <= start) return {};
  return {data.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)), index->Data};
}

std::string TRevuzIZOReader::GetObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum, int32_t Index) {
  return std::string(ObjectSourceFromStream(StreamObjectNum, ObjNum, Index).Text);
}

// ---- Streams ----

bool TRevuzIZOReader::IsStream(std::string_view Content, int64_t& SStart, int64_t& SLen) {
  SStart = 0;
  SLen = 0;
  if (Content.find("stream") == npos) return false;
  TPDFStructure scratch;
  int64_t length = 0;
  const TPDFDictionary* dict = ToDictionary(scratch.DecodeWithLength(Content, length, 1));
  return dict && StreamBounds(Content, *dict, 1 + length, SStart, SLen);
}

bool TRevuzIZOReader::StreamBounds(std::string_view Content, const TPDFDictionary& Dict, int64_t AfterDict,
                                   int64_t& SStart, int64_t& SLen) {
  SStart = 0;
  SLen = 0;
  const auto size = static_cast<int64_t>(Content.size());
  if (size - AfterDict < 13) return false;
  // 1-based positions as the rules count them; -1 outside the text.
  const auto at = [&](int64_t p) { return p >= 1 && p <= size ? static_cast<uint8_t>(Content[static_cast<size_t>(p - 1)]) : -1; };
  const auto startsAt = [&](int64_t p, std::string_view word) {
    return p >= 1 && p <= size && Content.substr(static_cast<size_t>(p - 1), word.size()) == word;
  };
  const size_t keyword = Content.find("stream", static_cast<size_t>(AfterDict - 1));
  if (keyword == npos) return false;
  int64_t d = static_cast<int64_t>(keyword) + 7;
  while (at(d) >= 0 && ZEVIsPDFBlank(static_cast<char>(at(d)))) ++d;
  if (at(d) == '\r' && at(d + 1) == '\n')
    d += 2;
  else if (at(d) == '\r' || at(d) == '\n')
    ++d;
  else
    return false;

  // An indirect length the reader can no longer keep is read all the same.
  std::optional<TPDFStructure> scratch;
  const TPDFNumeric* length = Dict.GetNumericFor("Length", [&](TPDFIndRef* Ref) {
    if (!scratch) scratch.emplace();
    return GetKeptOrParsed(Ref->ObjNum, *scratch);
  });
  if (!length) return false;
  // The declared length, kept within the bytes there are.
  const int64_t available = size - d + 1;
  SLen = std::clamp<int64_t>(ZEVRound(length->AsDouble()), 0, std::max<int64_t>(available, 0));

  int64_t p = d + SLen;
  if (p > size) {
    p = size - 1;
    while (p >= size - 20 && !startsAt(p, "endstream")) --p;
    if (p < size - 20) p = size - 21;
  }
  if (at(p) >= 0 && ZEVIsPDFBlank(static_cast<char>(at(p)))) ++p;
  if (at(p) == 'n') --p;
  if (at(p) == '\r') ++p;
  if (at(p) == '\n') ++p;
  int64_t k = 0;
  const size_t found = Content.find("endstream", static_cast<size_t>(std::clamp<int64_t>(p - 1, 0, size)));
  if (found != npos) k = static_cast<int64_t>(found) + 1 - std::max<int64_t>(p, 1) + 1;
  if (k == 0) {
    for (int64_t back = 0; back <= 21 && k == 0; ++back, --p)
      if (startsAt(p, "endstream")) k = 1;
  }
  if (k == 0) return false;
  SStart = d;
  if (k > 1) SLen = std::min(SLen + k - 1, std::max<int64_t>(available, 0));
  return true;
}

// ---- Objects ----

TPDFObject* TRevuzIZOReader::GetObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  return Structure ? GetRawObject(ObjectNumber, Structure) : GetCachedObject(ObjectNumber);
}

TPDFFindObjectEvent TRevuzIZOReader::CachedLookup() {
  return [this](TPDFIndRef* Ref) { return GetCachedObject(Ref->ObjNum); };
}

int64_t TRevuzIZOReader::SourceOffset(int32_t ObjectNumber) const {
  if (ObjectNumber < 1 || static_cast<size_t>(ObjectNumber) >= XRefEntries.size()) return -1;
  const TPDFXRefEntry& entry = XRefEntries[static_cast<size_t>(ObjectNumber)];
  return entry.T == 'f' || entry.T == 'c' ? -1 : entry.N;
}

TPDFObject* TRevuzIZOReader::LoadObject(int32_t ObjectNumber, TPDFStructure& Target, bool& Busy) {
  const TLoadGuard guard(FLoading, ObjectNumber);
  Busy = guard.Busy();
  if (Busy) return nullptr;
  // The source stays alive while it is parsed, also when loading the /Length of a
  // stream lets the decoded data of its object stream go.
  const TObjectSource source = ObjectSource(ObjectNumber);
  if (source.Text.empty()) return nullptr;
  int64_t length = 0;
  TPDFObject* parsed = Target.DecodeWithLength(source.Text, length, 1);
  TPDFDictionary* dict = ToDictionary(parsed);
  int64_t start = 0, count = 0;
  if (dict && StreamBounds(source.Text, *dict, 1 + length, start, count))
    parsed = Target.NewStreamWithDict(
        std::string(source.Text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count))), dict);
  // Objects inside object streams are encrypted with their stream, not on their own.
  if (FIsEncrypted && FOnObjectDecrypt && XRefEntries[static_cast<size_t>(ObjectNumber)].T == 'n')
    FOnObjectDecrypt(ObjectNumber, GetGenNum(ObjectNumber), parsed);
  return parsed;
}

TPDFObject* TRevuzIZOReader::GetRawObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  if (!Structure) return GetCachedObject(ObjectNumber);
  // An offset known to hold no object is not searched again.
  const auto atOffset = FObjectsAtOffset.find(SourceOffset(ObjectNumber));
  if (atOffset != FObjectsAtOffset.end() && !atOffset->second) return nullptr;
  bool busy = false;
  return LoadObject(ObjectNumber, *Structure, busy);
}

TPDFObject* TRevuzIZOReader::GetCachedObject(int32_t ObjectNumber) {
  bool refused = false;
  TPDFObject* object = KeptObject(ObjectNumber, refused);
  if (refused) {
    ++FRefusedObjects;
    throw EPDFKeptValuesError("object " + std::to_string(ObjectNumber) + " is needed after " +
                              std::to_string(ZEVKeptValuesLimit()) + " values were kept");
  }
  return object;
}

TPDFObject* TRevuzIZOReader::GetKeptOrParsed(int32_t ObjectNumber, TPDFStructure& Scratch) {
  bool refused = false;
  TPDFObject* object = KeptObject(ObjectNumber, refused);
  return refused ? GetRawObject(ObjectNumber, &Scratch) : object;
}

TPDFObject* TRevuzIZOReader::KeptObject(int32_t ObjectNumber, bool& Refused) {
  Refused = false;
  if (ObjectNumber < 1 || static_cast<size_t>(ObjectNumber) >= XRefEntries.size()) return nullptr;
  const auto known = FObjectCache.find(ObjectNumber);
  if (known != FObjectCache.end()) return known->second;
  // Numbers whose entries give one offset share the object parsed there, so an offset
  // named by many entries is parsed (or found empty) once.
  const int64_t offset = SourceOffset(ObjectNumber);
  const auto atOffset = FObjectsAtOffset.find(offset);
  if (atOffset != FObjectsAtOffset.end()) return FObjectCache.emplace(ObjectNumber, atOffset->second).first->second;
  // Beyond the budget nothing more is kept; what was handed out stays valid. An object
  // that is not there, or that is being loaded, yields nothing as before.
  if (FStructure->GetObjectCount() >= ZEVKeptValuesLimit()) {
    if (FLoading.contains(ObjectNumber)) return nullptr;
    Refused = !ObjectSource(ObjectNumber).Text.empty();
    if (!Refused) FObjectCache.emplace(ObjectNumber, nullptr);
    return nullptr;
  }
  bool busy = false;
  TPDFObject* object = LoadObject(ObjectNumber, *FStructure, busy);
  // An object asked for while it loads may be had later; any other answer, also none,
  // is remembered.
  if (busy) return nullptr;
  FObjectCache.emplace(ObjectNumber, object);
  if (offset >= 0) FObjectsAtOffset.emplace(offset, object);
  return object;
}

// ---- Trailers ----

std::vector<TPDFDictionary*> TRevuzIZOReader::SearchedTrailers() const {
  if (!FTrailerDict) return {};
  std::vector<TPDFDictionary*> trailers{FTrailerDict};
  trailers.insert(trailers.end(), PreviousTrailers.begin(), PreviousTrailers.end());
  return trailers;
}

TPDFDictionary* TRevuzIZOReader::FindDict(std::string_view Name) {
  for (TPDFDictionary* trailer : SearchedTrailers()) {
    if (TPDFObject* value = trailer->GetResolvedFor(Name, CachedLookup())) return ToDictionary(value);
  }
  return nullptr;
}

TPDFIndRef* TRevuzIZOReader::FindDictRef(std::string_view Name) {
  for (TPDFDictionary* trailer : SearchedTrailers()) {
    if (TPDFObject* value = trailer->FindValueByKeyName(Name, false)) return ToIndRef(value);
  }
  return nullptr;
}

TPDFDictionary* TRevuzIZOReader::GetPreviousTrailer() const {
  return PreviousTrailers.empty() ? nullptr : PreviousTrailers.front();
}

// ---- Entry queries ----

int32_t TRevuzIZOReader::GetGenNum(int32_t ObjectNumber) const {
  if (ObjectNumber < 1 || static_cast<size_t>(ObjectNumber) >= XRefEntries.size()) return 0;
  const TPDFXRefEntry& entry = XRefEntries[static_cast<size_t>(ObjectNumber)];
  return entry.T == 'c' ? 0 : entry.G;
}

int64_t TRevuzIZOReader::GetObjectPosition(int32_t ObjectNumber) const {
  if (ObjectNumber < 1 || static_cast<size_t>(ObjectNumber) >= XRefEntries.size()) return -1;
  const TPDFXRefEntry& entry = XRefEntries[static_cast<size_t>(ObjectNumber)];
  return entry.T == 'c' ? -1 : entry.N;
}

bool TRevuzIZOReader::IsCompact(int32_t ObjNum) const {
  return ObjNum >= 1 && static_cast<size_t>(ObjNum) < XRefEntries.size() && XRefEntries[static_cast<size_t>(ObjNum)].T == 'c';
}

int32_t TRevuzIZOReader::GetObjectCount() const {
  return XRefEntries.empty() ? 0 : static_cast<int32_t>(XRefEntries.size()) - 1;
}

// ---- Writing ----

void TRevuzIZOReader::FixTrailer() {
  if (!FTrailerDict) return;
  TPDFStructure& s = *FStructure;
  FTrailerDict->PurgeKey("Size");
  FTrailerDict->Add("Size", s.NewNumeric(GetObjectCount() + 1));
  if (FTrailerDict->FindIndexByKeyName("Info") < 0) {
    if (TPDFIndRef* info = FindDictRef("Info"))
      FTrailerDict->Add("Info", info);
    else
      FTrailerDict->PurgeKey("Info");
  }
  if (FTrailerDict->FindIndexByKeyName("Root") < 0)
    if (TPDFIndRef* root = FindDictRef("Root")) FTrailerDict->Add("Root", root);

  const std::string id = MD5DigestToString(MD5String(ZEVRandomID()));
  TPDFString* fresh = s.NewString(id, TPDFStringMode::smHex);
  TPDFObject* current = FTrailerDict->GetResolvedFor("ID", CachedLookup());
  if (TPDFArray* ids = ToArray(current)) {
    if (TPDFString* second = ToPDFString(ids->GetItem(1))) {
      second->SetTo(id);
      second->StringMode = TPDFStringMode::smHex;
    }
  } else if (!current) {
    FTrailerDict->Add("ID", s.NewArray({fresh, fresh}));
    if (FOnIDChange) FOnIDChange(this);
  }
  for (const char* key : {"Prev", "DecodeParms", "Filter", "Length", "Type", "W", "Index"}) FTrailerDict->PurgeKey(key);
}

}  // namespace pdfengine
