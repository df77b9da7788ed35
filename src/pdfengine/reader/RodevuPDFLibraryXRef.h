// The cross-reference reader: finds the last startxref, reads classic tables with their
// trailers and cross-reference streams, follows /XRefStm of hybrid files and the /Prev
// chain of incremental updates, and reports every entry and trailer through events. It
// keeps no table of its own.
//
// It is tolerant of the usual damage: offsets a few bytes before or after "xref" or in
// a run of white space before the keyword, a first subsection numbered from 1, entries of
// 19 bytes, comments, an end marker cut short. It never loops: every section start is
// read once per run (a /Prev chain that returns to a section it passed fails; one that
// reaches a section read on the way of a /XRefStm chain goes on from it), the chain is
// followed without recursion and the numbers of sections and of entries are capped (what
// lies beyond the cap is left unread, what was read stands); entries stop where the
// table's text or the stream's data runs out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

namespace pdfengine {

// One entry: T is 'n' (in use: N the offset, G the generation), 'f' (free: N the next
// free object, G the generation), 'c' (compressed: N the object stream, G the index
// in it), or ' ' for a type a cross-reference stream does not define.
using TPDFXRefItemEvent = std::function<void(int32_t O, int64_t N, int32_t G, char T)>;
// One trailer (or cross-reference stream dictionary) as PDF text.
using TPDFXRefTrailerEvent = std::function<void(const std::string& Trailer)>;
// A section about to be read; the negated offset when it could not be read.
using TPDFXRefReadEvent = std::function<void(int64_t Pos)>;

class TPDFXRefReader {
 public:
  // Reads the whole stream once; the stream stays the caller's.
  explicit TPDFXRefReader(TZEVStream& Stream);
  // Reads from a memory block that must outlive the reader.
  TPDFXRefReader(const void* SourcePtr, int64_t SourceLength);

  // The offset named after the last "startxref"; 0 when there is none.
  int64_t FindXRefPos();
  // Reads the section at Start and everything its trailers chain to, firing the events;
  // true when the section and the /Prev chain behind it were read.
  bool ReadXRef(int64_t Start);

  bool HasXRefStream() const { return FHasXRefStream; }
  int64_t LastStartPos() const { return FLastStartPos; }
  int64_t Offset() const { return FOffset; }
  void SetOffset(int64_t Value) { FOffset = Value; }

  TPDFXRefItemEvent FOnXRefItem;
  TPDFXRefTrailerEvent FOnXRefTrailer;
  TPDFXRefReadEvent FOnXRefRead;
  bool FHasXRefStream = false;
  bool FHybrid = false;
  int64_t FLastStartPos = -1;
  // Added to every position read: the offset of the header in a file with bytes in
  // front of it.
  int64_t FOffset = 0;
  int64_t FMaxLength = 0;

 private:
  // What one section asks to read next.
  struct TSectionOutcome {
    bool Read = false;
    int64_t Prev = 0;      // followed when above 0
    int64_t XRefStm = -1;  // read (without counting for the result) when 0 or above
  };

  // Up to Count bytes at Pos + FOffset (at 0 when that is negative), cut at the end.
  std::string_view ReadString(int64_t Count, int64_t Pos) const;
  TSectionOutcome ReadSection(int64_t Start);
  TSectionOutcome ReadXRefTable(int64_t Start);
  TSectionOutcome ReadXRefStream(int64_t Start);
  // Reports one entry (numbers outside the object numbers are counted, not reported);
  // false, reporting nothing, once the entries of one file reach their cap.
  bool Item(int64_t O, int64_t N, int64_t G, char T);
  bool EntriesFull() const { return FEntriesRead >= kZEVMaxXRefEntries; }

  std::string FOwnedSource;
  const char* FSource = nullptr;
  // Every section start read in one run: whether it was read, whether the /Prev chain
  // that decides the result passed it, and the /Prev it names.
  struct TVisit {
    bool Read = false;
    bool Counts = false;
    int64_t Prev = 0;
  };
  std::unordered_map<int64_t, TVisit> FVisited;
  int32_t FSectionsRead = 0;
  int64_t FEntriesRead = 0;
};

}  // namespace pdfengine
