// The reader of one PDF file: header, cross-reference data and trailers, and objects on
// demand, parsed from the file's bytes (read whole once) or from object streams.
// Objects asked for without a structure are parsed once and kept for the reader's life:
// callers hold on to them (the catalogue, page-tree nodes). They are kept by number and
// by the offset they were parsed at, so entries that share an offset share one object,
// and a number or offset that holds no object is not searched again; memory is bounded
// by the file rather than by the number of lookups, and in all by ZEVKeptValuesLimit():
// once the reader keeps that many values, an object not kept by then is parsed for a
// caller that can let it go again (GetKeptOrParsed), and is an error for one that would
// have to keep it (GetCachedObject raises EPDFKeptValuesError): it is never taken for
// an object that is not there.
// Decoded object streams are kept up to kZEVMaxKeptObjectStreamBytes (the least
// recently used go first and are decoded again when needed).
//
// Opening never raises: FErrorCode tells whether the header and the cross-reference data
// could be read. Offsets count from the start of the file, or from the header when bytes
// stand before it and the entries name their objects there. Objects are identified by
// number alone; generation numbers are not compared. A compressed object is taken from
// the pair of its object stream's header that its entry's index names, or, when that
// pair names another object, from the first pair that names it. An object that is asked
// for while it is being loaded (a /Length naming its own stream, an object stream listed
// inside itself) yields nothing, as does a chain of such loads deeper than
// kZEVMaxObjectLoadDepth.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

enum class TRevuzIZOErrorCode { ecNone, ecBadHeader, ecBadTrailer };

// An object that would have to be kept to be read once the reader keeps no more values.
class EPDFKeptValuesError : public EZEVError {
 public:
  using EZEVError::EZEVError;
};

// One entry of the table, indexed by object number. T is 'n', 'f', 'c' or ' ' (byte 0
// while the entry was never filled); N the offset ('n'), the next free object ('f') or
// the containing object stream ('c'); G the generation, or the index within the object
// stream for 'c'.
struct TPDFXRefEntry {
  int32_t O = 0;
  int64_t N = 0;
  int32_t G = 0;
  char T = 0;
};

// Called with an object stream, still as stored, before it is first decoded.
using TObjStreamDecryptEvent = std::function<void(int32_t ObjNum, TPDFStream* Stream)>;
// Called with every object parsed from the file's own bytes (not from an object stream)
// while the file is protected, before anyone sees it; the handler may change its strings.
using TObjectDecryptEvent = std::function<void(int32_t ObjNum, int32_t GenNum, TPDFObject* Object)>;
using TNotifyEvent = std::function<void(void* Sender)>;

class TRevuzIZOReader {
 public:
  // Reads the stream whole (it stays the caller's), then the header and the
  // cross-reference data.
  explicit TRevuzIZOReader(TZEVStream& InputStream);
  virtual ~TRevuzIZOReader() = default;
  TRevuzIZOReader(const TRevuzIZOReader&) = delete;
  TRevuzIZOReader& operator=(const TRevuzIZOReader&) = delete;

  // With a Structure, a fresh parse into it (not cached); with nullptr, the cached
  // object (parsed into the reader's own structure once, valid until the reader goes).
  TPDFObject* GetObject(int32_t ObjectNumber, TPDFStructure* Structure);
  // nullptr when the object has no source text. Without a Structure, the cached object
  // (a fresh object of the reader's own structure on every call would grow it without
  // bound).
  TPDFObject* GetRawObject(int32_t ObjectNumber, TPDFStructure* Structure);
  // Raises EPDFKeptValuesError for an object that is there but can no longer be kept.
  TPDFObject* GetCachedObject(int32_t ObjectNumber);
  // The cached object; one that can no longer be kept is parsed into Scratch instead.
  TPDFObject* GetKeptOrParsed(int32_t ObjectNumber, TPDFStructure& Scratch);
  // The objects GetCachedObject could not keep so far.
  int64_t RefusedObjects() const { return FRefusedObjects; }
  // Resolves a reference to the cached object of its number (the generation is not
  // compared), for the typed accessors of dictionaries.
  TPDFFindObjectEvent CachedLookup();
  // The object's text after "obj" (or from its object stream); empty when none.
  std::string GetObjectSource(int32_t ObjectNumber);
  std::string GetObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum, int32_t Index);
  // Whether an object text is a stream: the 1-based start and the length of its data,
  // the declared /Length mended where "endstream" shows it wrong.
  bool IsStream(std::string_view Content, int64_t& SStart, int64_t& SLen);

  // A trailer entry (the newest trailer first, then older ones) resolved to a
  // dictionary; nullptr when it is not one.
  TPDFDictionary* FindDict(std::string_view Name);
  // A trailer entry that is an indirect reference, from the newest trailer that has it.
  TPDFIndRef* FindDictRef(std::string_view Name);

  // Valid numbers are 1 to GetObjectCount().
  int32_t GetGenNum(int32_t ObjectNumber) const;
  int64_t GetObjectPosition(int32_t ObjectNumber) const;
  bool IsCompact(int32_t ObjNum) const;
  int32_t GetObjectCount() const;
  TPDFDictionary* GetPreviousTrailer() const;
  // Readies the newest trailer for writing a new file (size, /Info, /Root, a new /ID);
  // not used on the reading road.
  void FixTrailer();

  // The file's bytes.
  std::string_view FileData() const { return FData; }
  // The object streams whose decoded data is kept now, the bytes they hold, and how often
  // object streams were decoded.
  int64_t KeptObjectStreams() const { return static_cast<int64_t>(FObjectStreamUse.size()); }
  int64_t KeptObjectStreamBytes() const { return FObjectStreamBytes; }
  int64_t ObjectStreamDecodings() const { return FObjectStreamDecodings; }
  // How often an object's text was looked for in the file, and the bytes looked through
  // for its "obj" in all.
  int64_t FileObjectSearches() const { return FFileObjectSearches; }
  int64_t BytesSearchedForObj() const { return FBytesSearchedForObj; }

  std::string FVersion;
  TZEVStream* FStream;
  std::unique_ptr<TPDFStructure> FStructure = std::make_unique<TPDFStructure>();
  TPDFDictionary* FTrailerDict = nullptr;
  TRevuzIZOErrorCode FErrorCode = TRevuzIZOErrorCode::ecNone;
  int64_t FLastXRefPos = 0;
  TNotifyEvent FOnIDChange;
  TObjStreamDecryptEvent FOnObjStreamDecrypt;
  TObjectDecryptEvent FOnObjectDecrypt;
  bool FIsEncrypted = false;
  std::vector<TPDFXRefEntry> XRefEntries;
  // The distinct offsets of in-use entries (of every section), sorted.
  TZEVSortedInt64List ObjectPosList;
  std::vector<TPDFDictionary*> PreviousTrailers;
  bool FHasXRefStream = false;
  int64_t FHeaderPosition = -1;
  bool FShiftedHeader = false;
  int32_t MaxObjectNumber = 0;
  int64_t MaxFileSize = 0;

 private:
  // An object stream's decoded data and header, while they are kept.
  struct TObjectStreamIndex {
    std::shared_ptr<const std::string> Data;  // nullptr while not decoded (or let go)
    bool Missing = false;  // the object is no stream
    bool Valid = false;    // /Type /ObjStm, numeric /N and /First, a header of 2 × /N numbers
    int64_t First = 0;
    int64_t Count = 0;  // /N
    // Object number and offset, by turns; an offset outside the data is -1.
    std::vector<int32_t> Numbers;
    // The pairs by object number (number, pair), the first of equal numbers first; made
    // when an object is not found at the index its entry gives.
    std::vector<std::pair<int32_t, int32_t>> ByNumber;
    int64_t Bytes = 0;                  // what Data, Numbers and ByNumber hold
    std::list<int32_t>::iterator Use;  // in FObjectStreamUse while kept
  };
  // An object's text and what keeps it alive (the decoded data of its object stream).
  struct TObjectSource {
    std::string_view Text;
    std::shared_ptr<const std::string> Keep;
  };

  // The 2 × /N numbers at the start of Data (its first /First bytes); false when they
  // are not there.
  static bool ReadObjectStreamHeader(std::string_view Data, TObjectStreamIndex& Index);

  void AnalyseFile();
  bool ReadHeader();
  bool ReadTrailer();
  bool ReadXRefWithOffset(int64_t Offset, int64_t Start);
  // Whether the in-use entries read name their objects better when their offsets are
  // counted from the header.
  bool EntriesCountFromHeader() const;
  void XRefItem(int32_t O, int64_t N, int32_t G, char T);
  void XRefTrailer(const std::string& Trailer);

  // The object's text: a view of the file, or of the decoded data of its object stream.
  TObjectSource ObjectSource(int32_t ObjectNumber);
  // The text after the "obj" near Offset, up to the next listed offset.
  std::string_view FileObjectText(int64_t Offset) const;
  TObjectSource ObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum, int32_t Index);
  // The pair of the object stream's header that holds ObjNum: the one at Index when it
  // names ObjNum, else the first that does; -1 when none does.
  int64_t PairOf(TObjectStreamIndex& Index, int32_t ObjNum, int32_t At);
  // The object stream decoded and indexed (again, when it was let go); nullptr when the
  // object is no stream.
  TObjectStreamIndex* ObjectStream(int32_t StreamObjectNum);
  void KeepObjectStreamsWithinBudget();
  // The file offset the object's text is cut at; -1 for free and compressed entries.
  int64_t SourceOffset(int32_t ObjectNumber) const;
  // The kept object of a number, kept now when it can be; nullptr with Refused set for
  // an object that is there but can no longer be kept.
  TPDFObject* KeptObject(int32_t ObjectNumber, bool& Refused);
  // The object parsed into Target; nullptr without source text, and with Busy set when
  // the object is being loaded already.
  TPDFObject* LoadObject(int32_t ObjectNumber, TPDFStructure& Target, bool& Busy);
  // IsStream for a dictionary already parsed from Content, which ended before the
  // 1-based position AfterDict.
  bool StreamBounds(std::string_view Content, const TPDFDictionary& Dict, int64_t AfterDict, int64_t& SStart,
                    int64_t& SLen);
  // The text of Length bytes at a file offset (shifted when the header is), clamped
  // to the file.
  std::string_view FileSlice(int64_t Offset, int64_t Length) const;
  // The newest trailer, then every reported one, newest first; empty without a trailer.
  std::vector<TPDFDictionary*> SearchedTrailers() const;

  // The file's bytes, read straight into storage that nothing filled before (a string
  // of the file's size would be zeroed first, a pass over the whole file for nothing),
  // followed by a zero byte.
  std::unique_ptr<char[]> FBytes;
  std::string_view FData;
  // Objects by number and by the offset they were parsed at (nullptr: none there).
  std::unordered_map<int32_t, TPDFObject*> FObjectCache;
  std::unordered_map<int64_t, TPDFObject*> FObjectsAtOffset;
  std::unordered_map<int32_t, TObjectStreamIndex> FObjectStreamIndex;
  // The object streams whose data is kept, most recently used first, and their bytes.
  std::list<int32_t> FObjectStreamUse;
  int64_t FObjectStreamBytes = 0;
  int64_t FObjectStreamDecodings = 0;
  mutable int64_t FFileObjectSearches = 0;
  mutable int64_t FBytesSearchedForObj = 0;
  std::unordered_set<int32_t> FLoading;
  int64_t FItemsReported = 0;
  int64_t FRefusedObjects = 0;
  // While the sections are read: one bit per file offset, set once the offset is listed.
  std::vector<uint64_t> FOffsetListed;
};

}  // namespace pdfengine
