#include "pdfengine/reader/RodevuPDFLibraryXRef.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

namespace {

constexpr int64_t kAll = std::numeric_limits<int64_t>::max();
constexpr size_t npos = std::string_view::npos;

int64_t ToInt64(std::string_view S, int64_t Default) { return ZEVStrToInt64Def(std::string(S), Default); }

// The lines of a text as a string list holds them: CR, LF or CR LF end a line, and a
// final line break does not start an empty line.
std::vector<std::string_view> SplitLines(std::string_view Text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find_first_of("\r\n", start);
    if (end == npos) {
      lines.push_back(Text.substr(start));
      break;
    }
    lines.push_back(Text.substr(start, end - start));
    start = end + (Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// The bytes of a table's entries followed by "trailer" as a stop mark, read in place.
class TMarkedEntries {
 public:
  explicit TMarkedEntries(std::string_view Bytes) : FBytes(Bytes) {}
  std::string_view Bytes() const { return FBytes; }
  // The byte at I; 0 beyond the mark.
  char At(size_t I) const {
    if (I < FBytes.size()) return FBytes[I];
    I -= FBytes.size();
    return I < kMark.size() ? kMark[I] : '\0';
  }
  // Up to Length bytes from At, fewer where the mark ends.
  std::string Field(size_t From, size_t Length) const {
    std::string out;
    for (size_t i = From; i < From + Length && i < FBytes.size() + kMark.size(); ++i) out += At(i);
    return out;
  }

 private:
  static constexpr std::string_view kMark = "trailer";
  std::string_view FBytes;
};

// Big-endian unsigned field of a cross-reference stream entry.
uint64_t ReadValue(std::string_view Data, size_t& At, int32_t Width) {
  if (Width < 1 || Width > 8) return 0;
  uint64_t value = 0;
  for (int32_t i = 0; i < Width; ++i) value = value << 8 | static_cast<uint8_t>(Data[At++]);
  return value;
}

}  // namespace

TPDFXRefReader::TPDFXRefReader(TZEVStream& Stream) {
  Stream.SetPosition(0);
  FOwnedSource = Stream.ReadString(Stream.GetSize());
  FSource = FOwnedSource.data();
  FMaxLength = static_cast<int64_t>(FOwnedSource.size());
}

TPDFXRefReader::TPDFXRefReader(const void* SourcePtr, int64_t SourceLength)
    : FMaxLength(SourcePtr ? std::max<int64_t>(SourceLength, 0) : 0), FSource(static_cast<const char*>(SourcePtr)) {}

std::string_view TPDFXRefReader::ReadString(int64_t Count, int64_t Pos) const {
  if (Count < 1 || Pos > FMaxLength) return {};
  const int64_t at = std::max<int64_t>(Pos + FOffset, 0);
  if (at >= FMaxLength) return {};
  return {FSource + at, static_cast<size_t>(std::min(Count, FMaxLength - at))};
}

bool TPDFXRefReader::Item(int64_t O, int64_t N, int64_t G, char T) {
  if (EntriesFull()) return false;
  ++FEntriesRead;
  if (O >= 0 && O <= kZEVMaxObjectNumber && FOnXRefItem) FOnXRefItem(static_cast<int32_t>(O), N, static_cast<int32_t>(G), T);
  return true;
}

int64_t TPDFXRefReader::FindXRefPos() {
  const std::string_view all(FSource, static_cast<size_t>(FMaxLength));
  int64_t end;
  const std::string_view tail = all.substr(all.size() - std::min<size_t>(all.size(), 10));
  const size_t mark = tail.find("%%E");
  if (mark != npos && tail.substr(mark, 5) != "%%EOF") {
    // An end marker cut short: it ends one byte before its last "%%E".
    end = static_cast<int64_t>(all.rfind("%%E")) - 1;
  } else {
    const size_t eof = all.rfind("%%EOF");
    if (eof == npos) return 0;
    end = static_cast<int64_t>(eof);
  }
  if (end <= 0) return 0;
  const size_t start = all.substr(0, static_cast<size_t>(end)).rfind("startxref");
  if (start == npos) return 0;
  const size_t from = start + 9;
  if (from > static_cast<size_t>(end)) return 0;
  const std::vector<std::string_view> lines = SplitLines(all.substr(from, static_cast<size_t>(end) - from));
  if (lines.empty()) return 0;
  std::string line = ZEVTrim(std::string(lines.back()));
  line = ZEVTrim(line.substr(0, line.find('%')));
  return ZEVStrToInt64Def(line, 0);
}

bool TPDFXRefReader::ReadXRef(int64_t Start) {
  // The /Prev chain decides the result; /XRefStm sections (and whatever they chain to)
  // are read on the way without counting. A stack instead of recursion keeps the order
  // in which a recursive reading would report the sections.
  struct TPending {
    int64_t Start;
    bool Counts;
  };
  std::vector<TPending> pending{{Start, true}};
  bool result = true;
  while (!pending.empty()) {
    const TPending next = pending.back();
    pending.pop_back();
    // Sections beyond the cap are left unread: the newer ones read so far stand.
    if (FSectionsRead >= kZEVMaxXRefSections) continue;
    const auto visited = FVisited.find(next.Start);
    if (visited != FVisited.end()) {
      if (!next.Counts) continue;
      // A section the chain itself has passed is a loop. One read on the way of a
      // /XRefStm chain (a hybrid update's stream and its table may name the same older
      // section) is taken into the chain as it was read, and its /Prev is followed.
      TVisit& seen = visited->second;
      if (seen.Counts || !seen.Read) {
        result = false;
        continue;
      }
      seen.Counts = true;
      if (seen.Prev > 0) pending.push_back({seen.Prev, true});
      continue;
    }
    ++FSectionsRead;
    const TSectionOutcome outcome = ReadSection(next.Start);
    FVisited.emplace(next.Start, TVisit{outcome.Read, next.Counts, outcome.Prev});
    if (!outcome.Read) {
      if (FOnXRefRead) FOnXRefRead(-next.Start);
      if (next.Counts) result = false;
    } else if (outcome.Prev > 0) {
      pending.push_back({outcome.Prev, next.Counts});
    }
    if (outcome.XRefStm >= 0) pending.push_back({outcome.XRefStm, false});
  }
  return result;
}

TPDFXRefReader::TSectionOutcome TPDFXRefReader::ReadSection(int64_t Start) {
  if (FOnXRefRead) FOnXRefRead(Start);
  if (Start < 0 || Start > FMaxLength) return {};
  const int64_t back = Start < 10 ? Start : 10;
  int64_t windowPos = Start - back;
  size_t txref = npos, xref = npos, obj = npos;
  const auto look = [&] {
    const std::string_view window = ReadString(40, windowPos);
    txref = window.find("txref");
    xref = window.find("xref");
    obj = window.find(" obj");
    return txref != npos || xref != npos || obj != npos;
  };
  if (!look()) {
    // The offset may point into white space before the keyword (a run of line feeds or
    // NUL bytes, or the blanks a writer pads an object with): the window moves past the
    // run (as far as ten reads of 2048 × i bytes would see), as the tokenizer skips it.
    const std::string_view ahead = ReadString(10 * 2048, Start);
    size_t run = 0;
    while (run < ahead.size() && ZEVIsPDFWhite(ahead[run])) ++run;
    int64_t lastK = -1;
    for (int64_t i = 1; i <= 10; ++i) {
      const auto readLength = static_cast<int64_t>(std::min<size_t>(ahead.size(), static_cast<size_t>(i * 2048)));
      const int64_t k = std::min<int64_t>(static_cast<int64_t>(run), std::max<int64_t>(readLength - 1, 0));
      if (k == lastK) continue;
      lastK = k;
      windowPos = Start + k + 1 - back;
      if (look()) break;
    }
  }
  if (xref != npos && txref != npos && xref == txref + 1) xref = npos;  // the "xref" of "startxref"
  if (xref == npos && obj != npos) return ReadXRefStream(windowPos + static_cast<int64_t>(obj) + 4);
  if (xref != npos && (obj == npos || xref < obj)) return ReadXRefTable(windowPos + static_cast<int64_t>(xref) + 4);
  return {};
}

TPDFXRefReader::TSectionOutcome TPDFXRefReader::ReadXRefTable(int64_t Start) {
  int64_t pos = Start;
  for (;;) {
    // Subsection header: first object number and count, then the first entry.
    const std::string_view header = ReadString(30, pos);
    if (header.substr(0, 3).find('%') != npos || header.find("trailer") != npos) break;
    size_t i = 0;
    const auto skipOthers = [&] {
      while (i < header.size() && !ZEVIsDigit(header[i])) ++i;
    };
    const auto digits = [&] {
      const size_t from = i;
      while (i < header.size() && ZEVIsDigit(header[i])) ++i;
      return header.substr(from, i - from);
    };
    skipOthers();
    const std::string_view firstText = digits();
    skipOthers();
    if (i >= header.size()) break;
    const std::string_view countText = digits();
    skipOthers();
    pos += static_cast<int64_t>(i);
    int64_t number = ToInt64(firstText, -1);
    const int64_t count = ToInt64(countText, -1);
    if (number < 0 || count <= 0) break;

    // The entries: the bytes a table of 20-byte entries takes, and a stop mark after them.
    const TMarkedEntries t(ReadString(count > kAll / 20 ? kAll : count * 20, pos));
    if (number == 1 && ToInt64(t.Field(0, 10), 0) == 0 && ToInt64(t.Field(11, 5), 0) == 65535) number = 0;
    size_t k = 0;
    for (int64_t j = 0; j < count; ++j, ++number) {
      if (k >= t.Bytes().size() || t.Field(k, 7) == "trailer") break;
      if (number > kZEVMaxObjectNumber) break;
      if (!Item(number, ToInt64(t.Field(k, 10), 0), ToInt64(t.Field(k + 11, 5), 0), t.At(k + 17))) break;
      k += 18;
      while (k < t.Bytes().size() && (t.At(k) == ' ' || t.At(k) == '\n' || t.At(k) == '\r')) ++k;
    }
    pos += static_cast<int64_t>(k);
  }

  // The trailer keyword, then its dictionary parsed whole.
  std::string_view rest = ReadString(kAll, pos);
  const size_t keyword = rest.find("trailer");
  if (keyword != npos) rest.remove_prefix(keyword + 7);
  TSectionOutcome outcome;
  if (keyword == npos || rest.find("<<") == npos || rest.find(">>") == npos) return outcome;
  TPDFStructure structure;
  const TPDFDictionary* trailer = ToDictionary(structure.Decode(rest));
  if (!trailer) return outcome;
  if (FOnXRefTrailer) FOnXRefTrailer(trailer->Output());
  const int64_t xrefStm = ZEVNumberAsInt64(trailer->FindValueByKeyName("XRefStm", false), -1);
  if (xrefStm >= 0) {
    FHybrid = true;
    outcome.XRefStm = xrefStm;
  }
  const TPDFNumeric* prevValue = ToNumeric(trailer->FindValueByKeyName("Prev", false));
  const int64_t prev = ZEVNumberAsInt64(prevValue, 0);
  if (prevValue && prev == FLastStartPos) return outcome;
  if (prevValue) {
    FLastStartPos = prev;
    outcome.Prev = prev;
  }
  outcome.Read = true;
  return outcome;
}

TPDFXRefReader::TSectionOutcome TPDFXRefReader::ReadXRefStream(int64_t Start) {
  FHasXRefStream = true;
  TSectionOutcome outcome;
  TPDFStructure structure;
  const std::string_view text = ReadString(kAll, Start);
  int64_t dictLength = 0;
  TPDFDictionary* dict = ToDictionary(structure.DecodeWithLength(text, dictLength, 1));
  if (!dict || dict->DictType() != "XRef") return outcome;

  // The stream's own object number, from the "N 0 obj" in front of Start.
  std::string head(ReadString(21, Start - 20));
  const auto chopUntil = [&](std::string_view suffix) {
    while (!head.empty() && !ZEVEndsWith(head, std::string(suffix))) head.pop_back();
  };
  chopUntil("obj");
  chopUntil("0");
  chopUntil(" ");
  while (!head.empty() && head.back() == ' ') head.pop_back();
  size_t digitsFrom = head.size();
  while (digitsFrom > 1 && ZEVIsDigit(head[digitsFrom - 1])) --digitsFrom;
  const int64_t ownNumber = ToInt64(std::string_view(head).substr(digitsFrom), 0);

  const TPDFNumeric* size = ToNumeric(dict->FindValueByKeyName("Size", false));
  if (!size) return outcome;
  std::vector<std::pair<int64_t, int64_t>> ranges;
  if (const TPDFArray* pairs = ToArray(dict->FindValueByKeyName("Index", false))) {
    for (int32_t i = 0; i + 1 < pairs->GetCount(); i += 2)
      ranges.emplace_back(ZEVNumberAsInt64(pairs->GetItem(i), 0), ZEVNumberAsInt64(pairs->GetItem(i + 1), 0));
  } else {
    ranges.emplace_back(0, ZEVNumberAsInt64(size, 0));
  }
  const int64_t prev = ZEVNumberAsInt64(dict->FindValueByKeyName("Prev", false), 0);

  int32_t widths[3] = {0, 0, 0};
  bool haveWidths = false;
  const TPDFArray* w = ToArray(dict->FindValueByKeyName("W", false));
  if (w && w->GetCount() >= 3) {
    haveWidths = true;
    int32_t sum = 0;
    for (int32_t i = 0; i < 3; ++i) {
      const TPDFNumeric* item = ToNumeric(w->GetItem(i));
      widths[i] = item ? item->AsInteger() : 0;
      // Fields wider than eight bytes cannot hold a number, and entries of no bytes
      // would never exhaust the data.
      if (widths[i] < 0 || widths[i] > 8) haveWidths = false;
      sum += std::max(widths[i], 0);
    }
    if (sum < 1) haveWidths = false;
  }

  // The data: after the first "stream" behind the dictionary and its end of line.
  int64_t dataPos = -1;
  const size_t keyword = static_cast<size_t>(dictLength) <= text.size() ? text.find("stream", static_cast<size_t>(dictLength)) : npos;
  if (haveWidths && keyword != npos) {
    size_t p = keyword + 6;
    while (p < text.size() && ZEVIsPDFBlank(text[p])) ++p;
    if (p < text.size() && text[p] == '\r') {
      ++p;
      if (p < text.size() && text[p] == '\n') ++p;
      dataPos = Start + static_cast<int64_t>(p);
    } else if (p < text.size() && text[p] == '\n') {
      dataPos = Start + static_cast<int64_t>(p) + 1;
    }
  }
  const TPDFNumeric* length = ToNumeric(dict->FindValueByKeyName("Length", false));
  if (dataPos >= 0 && length && !EntriesFull()) {
    const int64_t count = std::max<int64_t>(ZEVNumberAsInt64(length, 0), 0);
    TPDFStream* stream = structure.NewStreamWithDict(std::string(ReadString(count, dataPos)), dict);
    const std::string decoded = stream->GetDecodedStream();
    const std::string_view data = decoded;
    const auto entrySize = static_cast<size_t>(widths[0] + widths[1] + widths[2]);
    size_t at = 0;
    for (const auto& [first, count2] : ranges) {
      if (first < 0 || first > kZEVMaxObjectNumber) {
        // No entry of the range names an object, but its entries take their bytes, so
        // the ranges after it read their own.
        const auto whole = static_cast<int64_t>((data.size() - at) / entrySize);
        at += static_cast<size_t>(std::clamp<int64_t>(count2, 0, whole)) * entrySize;
        continue;
      }
      for (int64_t i = 0; i < count2 && at + entrySize <= data.size() && !EntriesFull(); ++i) {
        const int64_t j = first + i;
        const uint64_t type = widths[0] == 0 ? 1 : ReadValue(data, at, widths[0]);
        const uint64_t f2 = ReadValue(data, at, widths[1]);
        const uint64_t f3 = ReadValue(data, at, widths[2]);
        const auto n = static_cast<int64_t>(f2);
        const auto g = static_cast<int64_t>(f3);
        switch (type) {
          case 0:
            Item(j, n, g, 'f');
            break;
          case 1: {
            int64_t offset = n;
            // Some writers give the stream's own entry its object number as offset.
            if (ownNumber > 0 && j == ownNumber && offset == j &&
                !ZEVStartsWith(std::string(ReadString(20, offset)), std::to_string(j)))
              offset = dataPos;
            Item(j, offset, widths[2] == 0 ? 0 : g, 'n');
            break;
          }
          case 2:
            Item(j, n, g, 'c');
            break;
          default:
            Item(j, 0, 0, ' ');
        }
      }
    }
  }
  if (FOnXRefTrailer) FOnXRefTrailer(dict->Output());
  outcome.Read = true;
  outcome.Prev = prev;
  return outcome;
}

}  // namespace pdfengine
