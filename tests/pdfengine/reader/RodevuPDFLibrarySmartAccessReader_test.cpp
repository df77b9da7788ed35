#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../Oracles.h"
#include "AllocationMeter.h"
#include "QpdfOracle.h"
#include "TestPdf.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryXRef.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;
using namespace testing_support;

std::string Fixture(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfengine/reader/fixtures/" + name + ".pdf";
}

// A reader over a file's bytes in memory.
struct Opened {
  explicit Opened(std::string bytes) : stream(std::move(bytes)), reader(stream) {}
  TZEVMemoryStream stream;
  TRevuzIZOReader reader;
};

std::unique_ptr<Opened> Open(const std::string& path) { return std::make_unique<Opened>(ReadFile(path)); }

// Our in-use entries in qpdf's terms.
std::map<int, QpdfEntry> OurEntries(const TRevuzIZOReader& reader) {
  std::map<int, QpdfEntry> entries;
  for (size_t n = 1; n < reader.XRefEntries.size(); ++n) {
    const TPDFXRefEntry& e = reader.XRefEntries[n];
    if (e.T == 'n') entries[static_cast<int>(n)] = {e.G, false, e.N, 0};
    if (e.T == 'c') entries[static_cast<int>(n)] = {0, true, e.N, e.G};
  }
  return entries;
}

std::string Describe(const std::map<int, QpdfEntry>& entries) {
  std::string out;
  for (const auto& [n, e] : entries)
    out += std::to_string(n) + "/" + std::to_string(e.gen) + (e.compressed ? " in " : " at ") + std::to_string(e.where) +
           (e.compressed ? "#" + std::to_string(e.index) : "") + "\n";
  return out;
}

// "" when equal, else the sizes and where the bytes part.
std::string FirstDifference(const std::string& ours, const std::string& theirs) {
  if (ours == theirs) return "";
  size_t i = 0;
  while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) ++i;
  return std::to_string(ours.size()) + " bytes against " + std::to_string(theirs.size()) + ", first difference at " +
         std::to_string(i);
}

// qpdf knows the cross-reference streams it read, also those that do not list themselves.
bool IsXRefStream(const Json& member) {
  const Json* stream = member.Find("stream");
  const Json* dict = stream ? stream->Find("dict") : nullptr;
  const Json* type = dict ? dict->Find("/Type") : nullptr;
  return type && type->text == "/XRef";
}

// Whether every filter of the stream is one the decoder chain applies (qpdf decodes
// image filters and abbreviations that the chain passes over).
bool DecodesAllFilters(const TPDFStream& stream) {
  static const std::set<std::string> decoded = {"FlateDecode", "Fl",  "RunLengthDecode", "RL",
                                                 "ASCII85Decode", "A85", "ASCIIHexDecode",  "LZWDecode"};
  const TPDFObject* filter = stream.FDictionary->FindValueByKeyName("Filter", false);
  if (!filter) return true;
  if (filter->SpyType == 'N') return decoded.count(static_cast<const TPDFName*>(filter)->FValue) > 0;
  if (filter->SpyType != 'A') return false;
  for (const TPDFObject* item : static_cast<const TPDFArray*>(filter)->Items)
    if (item->SpyType != 'N' || !decoded.count(static_cast<const TPDFName*>(item)->FValue)) return false;
  return true;
}

// Our entries, objects, stream data and trailer against qpdf's reading of the same file;
// the objects in Skipped are left out.
void ExpectAgreesWithQpdf(const std::string& path, const std::set<int>& Skipped = {}) {
  SCOPED_TRACE(path);
  const auto opened = Open(path);
  TRevuzIZOReader& reader = opened->reader;
  ASSERT_EQ(reader.FErrorCode, TRevuzIZOErrorCode::ecNone);

  EXPECT_EQ(Describe(OurEntries(reader)), Describe(QpdfXref(path)));

  const Json objects = QpdfObjects(path);
  ASSERT_EQ(objects.kind, Json::kObject);
  for (const auto& [key, member] : objects.members) {
    if (key.rfind("obj:", 0) != 0) continue;
    const int n = std::stoi(key.substr(4));
    if (Skipped.count(n)) continue;
    TPDFStructure s;
    const TPDFObject* fresh = reader.GetObject(n, &s);
    if (!fresh && IsXRefStream(member) &&
        (reader.XRefEntries.size() <= static_cast<size_t>(n) || reader.XRefEntries[static_cast<size_t>(n)].T == 0))
      continue;
    EXPECT_EQ(CompareObject(fresh, member, key), "");
    if (!fresh) continue;
    if (fresh->SpyType == 'S') {
      if (!DecodesAllFilters(*static_cast<const TPDFStream*>(fresh))) continue;
      const std::string data = static_cast<const TPDFStream*>(fresh)->GetDecodedStream();
      EXPECT_EQ(FirstDifference(data, QpdfFilteredStream(path, n)), "") << key;
    } else {
      // The cached road gives the same object.
      const TPDFObject* cached = reader.GetObject(n, nullptr);
      ASSERT_NE(cached, nullptr) << key;
      EXPECT_EQ(cached->Output(), fresh->Output()) << key;
    }
  }

  const Json* trailer = objects.Find("trailer");
  ASSERT_NE(trailer, nullptr);
  const Json& value = *trailer->Find("value");
  for (const std::string key : {"Root", "Info"}) {
    if (const Json* theirs = value.Find("/" + key)) {
      const TPDFIndRef* ref = reader.FindDictRef(key);
      EXPECT_EQ(CompareWithJson(ref, *theirs, "trailer /" + key), "");
    }
  }
  if (const Json* id = value.Find("/ID")) {
    EXPECT_EQ(CompareWithJson(reader.FTrailerDict->FindValueByKeyName("ID", false), *id, "trailer /ID"), "");
  }
}

class ReaderAgreesWithQpdf : public ::testing::TestWithParam<const char*> {};

TEST_P(ReaderAgreesWithQpdf, EntriesObjectsStreamsAndTrailer) {
  if (!HaveTool("qpdf")) MISSING_ORACLE("qpdf is not installed");
  ExpectAgreesWithQpdf(Fixture(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderAgreesWithQpdf,
                         ::testing::Values("base", "incremental", "hybrid", "objstm", "objstm_disabled", "qdf",
                                           "linearized", "linearized_objstm", "uncompressed", "incremental_objstm",
                                           "objstm_update", "xref_stream_index", "entries_19_bytes", "eof_cut_short",
                                           "junk_before_header", "objstm_index_overflow", "objstm_lists_itself",
                                           "objstm_number_past_size", "hybrid_shared_prev",
                                           "linearized_update_prev_in_blanks"),
                         [](const auto& info) { return std::string(info.param); });

// ---- Damaged files: what the reader makes of them ----

// The text of object n as the reader parses it, "" when it has none.
std::string ObjectText(TRevuzIZOReader& reader, int n) {
  TPDFStructure s;
  const TPDFObject* o = reader.GetObject(n, &s);
  return o ? o->Output() : "";
}

// Every object of the undamaged base document, as the reader parses it there.
const std::vector<std::string>& BaseObjects() {
  static const std::vector<std::string> texts = [] {
    const auto base = Open(Fixture("base"));
    std::vector<std::string> t(18);
    for (int n = 1; n < 18; ++n) t[static_cast<size_t>(n)] = ObjectText(base->reader, n);
    return t;
  }();
  return texts;
}

void ExpectBaseObjects(TRevuzIZOReader& reader, int last = 17) {
  for (int n = 1; n <= last; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(BaseObjects()[static_cast<size_t>(n)].empty());
    EXPECT_EQ(ObjectText(reader, n), BaseObjects()[static_cast<size_t>(n)]);
  }
}

struct RepairCase {
  const char* name;
  const char* what;
};

class ReaderRepairs : public ::testing::TestWithParam<RepairCase> {};

// Each file is the base document damaged one way; the reader still finds every object.
TEST_P(ReaderRepairs, FindsEveryObjectOfTheBaseDocument) {
  const auto opened = Open(Fixture(GetParam().name));
  ASSERT_EQ(opened->reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  ExpectBaseObjects(opened->reader);
  EXPECT_EQ(opened->reader.FindDictRef("Root")->ObjNum, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ReaderRepairs,
    ::testing::Values(RepairCase{"startxref_before", "startxref 5 bytes before xref"},
                      RepairCase{"startxref_inside", "startxref on the r of xref"},
                      RepairCase{"startxref_lf_run", "startxref at 3000 line feeds before xref"},
                      RepairCase{"entries_19_bytes", "entries ending in a bare line feed"},
                      RepairCase{"junk_before_header", "50 bytes before the header"},
                      RepairCase{"ps_header", "a PostScript-style header"},
                      RepairCase{"eof_cut_short", "%%EO at the end"},
                      RepairCase{"offset_at_endobj", "an offset at the previous endobj"},
                      RepairCase{"numbered_from_one", "first subsection numbered from 1"},
                      RepairCase{"one_too_high", "table lines one object too high"},
                      RepairCase{"more_entries_announced", "20 entries announced, 18 present"},
                      RepairCase{"huge_entry_count", "4000000000 entries announced"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderRepairs, HeaderVariants) {
  const auto junk = Open(Fixture("junk_before_header"));
  EXPECT_TRUE(junk->reader.FShiftedHeader);
  EXPECT_EQ(junk->reader.FHeaderPosition, 50);
  EXPECT_EQ(junk->reader.FVersion, "1.7");
  const auto ps = Open(Fixture("ps_header"));
  EXPECT_EQ(ps->reader.FVersion, "1.4");
  EXPECT_EQ(ps->reader.FHeaderPosition, -1);
  EXPECT_FALSE(ps->reader.FShiftedHeader);
  // Fourteen bytes before the header: the table is found from the file's start all the
  // same, but its entries name their objects fourteen bytes on.
  const auto near = Open(Fixture("leading_junk_encrypted"));
  EXPECT_EQ(near->reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  EXPECT_EQ(near->reader.FHeaderPosition, 14);
  EXPECT_TRUE(near->reader.FShiftedHeader);
  EXPECT_TRUE(near->reader.FIsEncrypted);
  const TPDFDictionary* encrypt = near->reader.FindDict("Encrypt");
  ASSERT_NE(encrypt, nullptr);
  EXPECT_EQ(encrypt->IntValue("V", 0), 2);
  EXPECT_EQ(encrypt->IntValue("R", 0), 3);
  EXPECT_EQ(near->reader.FindDict("Root")->DictType(), "Catalog");
}

TEST(ReaderRepairs, TwentyOneByteEntriesLoseTheEntriesBeyondTwentyBytesEach) {
  // 18 entries of 21 bytes: the 360 bytes read hold entries 0 to 16 whole.
  const auto opened = Open(Fixture("entries_21_bytes"));
  ExpectBaseObjects(opened->reader, 16);
  EXPECT_EQ(ObjectText(opened->reader, 17), "");
}

TEST(ReaderRepairs, StreamLengthsMendedByEndstream) {
  TPDFStructure s;
  const auto base = Open(Fixture("base"));
  const auto* good = static_cast<const TPDFStream*>(base->reader.GetObject(5, &s));
  ASSERT_EQ(good->SpyType, 'S');

  // Ten bytes too short: the data runs to endstream, the line break before it included.
  const auto shortFile = Open(Fixture("short_length"));
  const auto* shortStream = static_cast<const TPDFStream*>(shortFile->reader.GetObject(5, &s));
  ASSERT_EQ(shortStream->SpyType, 'S');
  EXPECT_EQ(shortStream->FStream, good->FStream + "\n");
  EXPECT_EQ(shortStream->GetDecodedStream(), good->GetDecodedStream());

  // Five bytes too long, within the object's text: the declared length stands.
  const auto longFile = Open(Fixture("long_length"));
  const auto* longStream = static_cast<const TPDFStream*>(longFile->reader.GetObject(5, &s));
  ASSERT_EQ(longStream->SpyType, 'S');
  EXPECT_EQ(longStream->FStream, good->FStream + "\nends");
  EXPECT_EQ(longStream->GetDecodedStream(), good->GetDecodedStream());
}

TEST(ReaderRepairs, OffsetPastTheEndReadsAsNoObject) {
  const auto opened = Open(Fixture("offset_past_end"));
  ASSERT_EQ(opened->reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  EXPECT_EQ(opened->reader.XRefEntries[14].T, 'n');
  EXPECT_EQ(opened->reader.XRefEntries[14].N, 0);
  EXPECT_EQ(opened->reader.GetObject(14, nullptr), nullptr);
  EXPECT_EQ(ObjectText(opened->reader, 13), BaseObjects()[13]);
}

// qpdf rebuilds these files by scanning for objects; the reader does not rebuild and
// refuses them.
TEST(ReaderRefuses, PrevChainsThatLoop) {
  for (const char* name : {"prev_to_itself", "prev_pair_loop"}) {
    SCOPED_TRACE(name);
    const auto opened = Open(Fixture(name));
    EXPECT_EQ(opened->reader.FErrorCode, TRevuzIZOErrorCode::ecBadTrailer);
  }
}

TEST(ReaderRefuses, FilesWithoutHeaderOrCrossReferenceData) {
  Opened text("just some text that is not a PDF file at all\n");
  EXPECT_EQ(text.reader.FErrorCode, TRevuzIZOErrorCode::ecBadHeader);
  EXPECT_EQ(text.reader.FTrailerDict, nullptr);
  Opened noVersion("%PDF-x.y\n1 0 obj\n<< >>\nendobj\n");
  EXPECT_EQ(noVersion.reader.FErrorCode, TRevuzIZOErrorCode::ecBadHeader);
  Opened noXref("%PDF-1.4\n1 0 obj\n<< >>\nendobj\n%%EOF\n");
  EXPECT_EQ(noXref.reader.FErrorCode, TRevuzIZOErrorCode::ecBadTrailer);
  Opened empty("");
  EXPECT_EQ(empty.reader.FErrorCode, TRevuzIZOErrorCode::ecBadHeader);
}

TEST(ReaderXRefStreams, IndexPairsAndBadWidths) {
  const auto indexed = Open(Fixture("xref_stream_index"));
  std::vector<int> numbers;
  for (const auto& [n, e] : OurEntries(indexed->reader)) numbers.push_back(n);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 10, 11, 12}));
  for (int n : {1, 2, 3, 4, 10, 11, 12}) EXPECT_NE(ObjectText(indexed->reader, n), "") << n;
  EXPECT_EQ(ObjectText(indexed->reader, 10), "(ten)");
  EXPECT_TRUE(indexed->reader.FHasXRefStream);

  // Widths wider than eight bytes, or of no bytes at all: no entries, but the
  // dictionary still serves as the trailer.
  for (const char* name : {"xref_stream_wide_field", "xref_stream_no_width"}) {
    SCOPED_TRACE(name);
    const auto opened = Open(Fixture(name));
    EXPECT_EQ(opened->reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
    EXPECT_EQ(opened->reader.GetObjectCount(), 0);
    EXPECT_EQ(opened->reader.FindDictRef("Root")->ObjNum, 1);
  }

  // An indirect /Length leaves the stream's entries unread; /Prev is still followed.
  const auto indirect = Open(Fixture("xref_stream_indirect_length"));
  EXPECT_EQ(indirect->reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  ExpectBaseObjects(indirect->reader);
  EXPECT_EQ(indirect->reader.PreviousTrailers.size(), 2u);
}

// Mends: an object that is needed while it is being loaded yields nothing.
TEST(ReaderMends, ObjectsNeededWhileLoadedYieldNothing) {
  const auto self = Open(Fixture("length_of_itself"));
  const TPDFObject* five = self->reader.GetObject(5, nullptr);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->SpyType, 'D');  // no /Length to delimit the data: a plain dictionary
  EXPECT_EQ(ObjectText(self->reader, 6), BaseObjects()[6]);

  const auto inItself = Open(Fixture("objstm_in_itself"));
  ASSERT_EQ(inItself->reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  for (int n : {20, 21, 22}) EXPECT_EQ(inItself->reader.GetObject(n, nullptr), nullptr) << n;
  EXPECT_EQ(ObjectText(inItself->reader, 2), "<<\n/Type /Pages\n/Kids [ ]\n/Count 0\n>>\n");
}

// Files that other readers read without a warning, each of a shape the reader once
// refused or read short: the object named is read, and holds the text given.
TEST(ReaderMends, FilesOtherReadersRead) {
  const struct {
    const char* fixture;
    int object;
    const char* holds;
  } cases[] = {
      // An entry whose index holds another object of its stream: the header says where
      // the object is (an index written modulo 256; indices counted without the pair the
      // stream gives itself; one entry naming another's pair).
      {"objstm_index_overflow", 1, "/Type /Catalog"},
      {"objstm_index_overflow", 3, "/MediaBox [ 0 0 300 400 ]"},
      {"objstm_index_overflow", 266, "(filler 256)"},
      {"objstm_lists_itself", 1, "/Type /Catalog"},
      {"objstm_lists_itself", 3, "/Type /Page\n"},
      {"objstm_wrong_index", 21, "(twenty-one)"},
      {"objstm_wrong_index", 22, "(twenty-two)"},
      // Compressed in object stream 9000, in a file of fewer bytes than that.
      {"objstm_number_past_size", 2, "/Type /Pages"},
      // The table and its /XRefStm stream both name the older table as /Prev.
      {"hybrid_shared_prev", 2, "/MediaBox [ 0 0 200 350 ]"},
      {"hybrid_shared_prev", 14, "(changed in the hybrid update)"},
      {"hybrid_shared_prev", 7, "/BaseFont /Helvetica"},
      // /Prev names the blanks before the older cross-reference stream's "N G obj".
      {"linearized_update_prev_in_blanks", 19, "(Updated after linearizing)"},
      {"linearized_update_prev_in_blanks", 11, "/Type /Catalog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.object));
    const auto opened = Open(Fixture(c.fixture));
    ASSERT_EQ(opened->reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
    EXPECT_NE(ObjectText(opened->reader, c.object).find(c.holds), std::string::npos) << ObjectText(opened->reader, c.object);
  }
  const auto pastSize = Open(Fixture("objstm_number_past_size"));
  EXPECT_EQ(pastSize->reader.XRefEntries[2].T, 'c');
  EXPECT_EQ(pastSize->reader.XRefEntries[2].N, 9000);
}

TEST(ReaderMends, ObjectNumbersAboveTheLimitAreIgnored) {
  const auto opened = Open(Fixture("object_numbers_too_high"));
  ASSERT_EQ(opened->reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  EXPECT_EQ(opened->reader.GetObjectCount(), 8388607);
  EXPECT_EQ(opened->reader.XRefEntries[8388607].T, 'n');
  ExpectBaseObjects(opened->reader);
}

TEST(ReaderMends, HugeAnnouncedCountsEndWithTheirText) {
  const auto opened = Open(Fixture("huge_entry_count"));
  EXPECT_EQ(opened->reader.GetObjectCount(), 17);
  // The eighteen entries the table holds are read, not the four billion it announces.
  const std::string bytes = ReadFile(Fixture("huge_entry_count"));
  TPDFXRefReader xref(bytes.data(), static_cast<int64_t>(bytes.size()));
  int64_t entries = 0;
  xref.FOnXRefItem = [&](int32_t, int64_t, int32_t, char) { ++entries; };
  EXPECT_TRUE(xref.ReadXRef(xref.FindXRefPos()));
  EXPECT_EQ(entries, 18);
}

// ---- Incremental updates and the trailers ----

TEST(ReaderUpdates, NewestSectionWinsAndFreeEntriesHideOlderOnes) {
  const auto opened = Open(Fixture("incremental"));
  TRevuzIZOReader& reader = opened->reader;
  EXPECT_EQ(ObjectText(reader, 14), "(the string, updated)");
  EXPECT_EQ(reader.XRefEntries[15].T, 'f');
  EXPECT_EQ(reader.GetObject(15, nullptr), nullptr);
  EXPECT_EQ(ObjectText(reader, 18), "<<\n/Added true\n>>\n");
  ASSERT_EQ(reader.PreviousTrailers.size(), 2u);
  EXPECT_EQ(reader.FTrailerDict, reader.PreviousTrailers[0]);
  EXPECT_EQ(reader.FTrailerDict->IntValue("Size", 0), 19);
  EXPECT_EQ(reader.GetPreviousTrailer(), reader.FTrailerDict);
  TPDFDictionary* info = reader.FindDict("Info");
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->FindValueByKeyName("Title", false), nullptr);
  EXPECT_EQ(reader.FindDict("Missing"), nullptr);
  EXPECT_EQ(reader.FindDict("Size"), nullptr);  // a number, not a dictionary
  EXPECT_EQ(reader.GetGenNum(15), 1);
  EXPECT_FALSE(reader.FIsEncrypted);
}

TEST(ReaderUpdates, LookupsFallBackToOlderTrailers) {
  // The newest trailer lacks /Info; an older one has it.
  std::string pdf = ReadFile(Fixture("base"));
  const size_t prev = pdf.rfind("\nxref\n") + 1;
  const size_t at = pdf.size();
  pdf += "14 0 obj\n(newer)\nendobj\n";
  const size_t xref = pdf.size();
  char line[64];
  std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
  pdf += "xref\n14 1\n"s + line + "trailer\n<< /Size 18 /Root 1 0 R /Prev " + std::to_string(prev) +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  Opened opened(pdf);
  ASSERT_EQ(opened.reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  EXPECT_EQ(opened.reader.FTrailerDict->FindValueByKeyName("Info", false), nullptr);
  ASSERT_NE(opened.reader.FindDictRef("Info"), nullptr);
  EXPECT_EQ(opened.reader.FindDictRef("Info")->ObjNum, 10);
  EXPECT_NE(opened.reader.FindDict("Info"), nullptr);
  EXPECT_EQ(ObjectText(opened.reader, 14), "(newer)");
}

TEST(ReaderUpdates, HybridSectionsAreReportedInTheOrderTheyChain) {
  const std::string data = ReadFile(Fixture("hybrid"));
  TPDFXRefReader xref(data.data(), static_cast<int64_t>(data.size()));
  std::vector<std::string> events;
  xref.FOnXRefItem = [&](int32_t O, int64_t, int32_t, char T) { events.push_back(std::to_string(O) + T); };
  xref.FOnXRefTrailer = [&](const std::string&) { events.push_back("trailer"); };
  ASSERT_TRUE(xref.ReadXRef(xref.FindXRefPos()));
  EXPECT_TRUE(xref.FHybrid);
  // The update's table, its trailer, the /XRefStm stream's entries and dictionary, then
  // the older table and its trailer.
  const std::vector<std::string> head(events.begin(), events.begin() + 11);
  EXPECT_EQ(head, (std::vector<std::string>{"0f", "14n", "20n", "21n", "trailer", "18c", "19c", "20n", "trailer", "0f", "1n"}));
  EXPECT_EQ(events.back(), "trailer");
  const auto opened = Open(Fixture("hybrid"));
  EXPECT_EQ(ObjectText(opened->reader, 19), "(nineteen)");
  EXPECT_TRUE(opened->reader.IsCompact(18));
  EXPECT_FALSE(opened->reader.IsCompact(14));
}

// ---- The cross-reference reader on small texts ----

TEST(TPDFXRefReaderFindXRefPos, EndMarkersAndTheLineAfterStartxref) {
  struct Case {
    std::string tail;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {"startxref\n1234\n%%EOF\n", 1234},
      {"startxref\r\n1234\r\n%%EOF", 1234},
      {"startxref\n1234\n%%EO", 1234},
      {"startxref\n1234 % comment\n%%EOF\n", 1234},
      {"startxref\n1234\n\n\n\n%%EOF\n", 0},
      {"startxref\n99\n%%EOF\nstartxref\n1234\n%%EOF\n", 1234},
      {"startxref 77 %%EOF\n", 77},
      {"no marker at all", 0},
      {"1234\n%%EOF\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.tail));
    const std::string file = std::string(3000, ' ') + c.tail;
    TPDFXRefReader xref(file.data(), static_cast<int64_t>(file.size()));
    EXPECT_EQ(xref.FindXRefPos(), c.expected);
  }
}

// A file of Count incremental sections, each naming the one before.
std::string ChainOfSections(int count) {
  std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  int64_t prev = 0;
  for (int i = 0; i < count; ++i) {
    const size_t xref = pdf.size();
    pdf += "xref\n1 1\n0000000009 00000 n \ntrailer\n<< /Size 2 /Root 1 0 R" +
           (prev ? " /Prev " + std::to_string(prev) : std::string()) + " >>\n";
    prev = static_cast<int64_t>(xref);
  }
  return pdf + "startxref\n" + std::to_string(prev) + "\n%%EOF\n";
}

TEST(TPDFXRefReaderReadXRef, ChainsAreCappedAndReadWithoutRecursion) {
  for (const int count : {kZEVMaxXRefSections, kZEVMaxXRefSections + 1}) {
    SCOPED_TRACE(count);
    const std::string chain = ChainOfSections(count);
    TPDFXRefReader xref(chain.data(), static_cast<int64_t>(chain.size()));
    int trailers = 0;
    xref.FOnXRefTrailer = [&](const std::string&) { ++trailers; };
    // Beyond the cap the oldest sections are left unread; the ones read stand.
    EXPECT_TRUE(xref.ReadXRef(xref.FindXRefPos()));
    EXPECT_EQ(trailers, kZEVMaxXRefSections);
  }
  Opened opened(ChainOfSections(kZEVMaxXRefSections + 1));
  EXPECT_EQ(opened.reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  EXPECT_EQ(ObjectText(opened.reader, 1), "<<\n/Type /Catalog\n>>\n");
}

// Sections of cross-reference streams, each naming the one before and claiming Count
// in-use objects at offset 0 in one byte each.
std::string ChainOfWideSections(int sections, int64_t count) {
  const std::string data = Deflate(std::string(static_cast<size_t>(count), '\1'));
  std::string pdf = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  size_t prev = 0;
  for (int i = 0; i < sections; ++i) {
    const size_t at = pdf.size();
    pdf += std::to_string(2 + i) + " 0 obj\n" +
           StreamBody("/Type /XRef /Size " + std::to_string(count) + " /Root 1 0 R /W [1 0 0] /Filter /FlateDecode" +
                          (prev ? " /Prev " + std::to_string(prev) : std::string()),
                      data) +
           "\nendobj\n";
    prev = at;
  }
  return pdf + "startxref\n" + std::to_string(prev) + "\n%%EOF\n";
}

TEST(TPDFXRefReaderReadXRef, EntriesOfAllSectionsAreCapped) {
  const std::string chain = ChainOfWideSections(3, kZEVMaxObjectNumber);
  TPDFXRefReader xref(chain.data(), static_cast<int64_t>(chain.size()));
  int64_t entries = 0;
  int trailers = 0;
  xref.FOnXRefItem = [&](int32_t, int64_t, int32_t, char) { ++entries; };
  xref.FOnXRefTrailer = [&](const std::string&) { ++trailers; };
  EXPECT_TRUE(xref.ReadXRef(xref.FindXRefPos()));
  EXPECT_EQ(entries, kZEVMaxXRefEntries);
  EXPECT_EQ(trailers, 3);
}

// A table of 20,000 subsections, each announcing 99,999,999 entries and holding eight:
// each subsection's entries are read in place, not copied with the rest of the file.
TEST(ReaderHostile, TableSubsectionsAreReadInPlace) {
  TestPdf pdf("%PDF-1.4\n");
  pdf.Obj(1, "<< /Type /Catalog >>");
  std::string table = pdf.Classic();
  std::string subsections;
  for (int i = 0; i < 20000; ++i) {
    subsections += "8388600 99999999\n";
    for (int e = 0; e < 8; ++e) subsections += "0000000009 00000 n \n";
  }
  table.insert(table.rfind("trailer"), subsections);
  Opened opened(table);
  EXPECT_EQ(opened.reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  EXPECT_EQ(opened.reader.GetObjectCount(), kZEVMaxObjectNumber);
  EXPECT_EQ(ObjectText(opened.reader, 1), "<<\n/Type /Catalog\n>>\n");

  // Reading the table copies less than the file once; a copy of the rest of the file per
  // subsection would come to gigabytes.
  TPDFXRefReader xref(table.data(), static_cast<int64_t>(table.size()));
  int64_t entries = 0;
  xref.FOnXRefItem = [&](int32_t, int64_t, int32_t, char) { ++entries; };
  const AllocationMeter meter;
  EXPECT_TRUE(xref.ReadXRef(xref.FindXRefPos()));
  EXPECT_EQ(entries, 2 + 20000 * 8);  // and the table's first two
  if (AllocationMeter::Available()) {
    EXPECT_LT(meter.TotalBytes(), static_cast<int64_t>(table.size()));
  }
}

// Every section lists the same offsets again: the reader keeps each offset once.
TEST(ReaderHostile, RepeatedOffsetsAreListedOnce) {
  Opened opened(ChainOfWideSections(2, 1 << 20));
  EXPECT_EQ(opened.reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  EXPECT_EQ(opened.reader.GetObjectCount(), (1 << 20) - 1);
  // One value to list and sort, not two million.
  EXPECT_EQ(opened.reader.ObjectPosList.FValueCount, 1);
}

TEST(TPDFXRefReaderReadXRef, TableEntriesAndTheirTypes) {
  const std::string pdf =
      "%PDF-1.4\nxref\n0 3\n0000000000 65535 f \n0000000017 00000 n\r\n00000000zz 000x1 q \n"
      "5 1\n0000000023 00002 n \ntrailer\n<< /Size 6 >>\nstartxref\n9\n%%EOF\n";
  TPDFXRefReader xref(pdf.data(), static_cast<int64_t>(pdf.size()));
  std::vector<std::string> items;
  xref.FOnXRefItem = [&](int32_t O, int64_t N, int32_t G, char T) {
    items.push_back(std::to_string(O) + " " + std::to_string(N) + " " + std::to_string(G) + " " + T);
  };
  EXPECT_TRUE(xref.ReadXRef(9));
  // Fields that do not read as numbers read as 0; the type is whatever stands there.
  EXPECT_EQ(items, (std::vector<std::string>{"0 0 65535 f", "1 17 0 n", "2 0 0 q", "5 23 2 n"}));
}

// ---- The object cache ----

// A file of Count small objects (numbers 1 to Count) with a correct table.
std::string ManyObjects(int count) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (int n = 1; n <= count; ++n) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(n) + " 0 obj\n<< /N " + std::to_string(n) + " >>\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(count + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size " + std::to_string(count + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

// Lookups of cached objects must not make memory grow with their number: a walk over
// many objects, repeated, parses each object once and hands out the same one again.
TEST(ReaderCache, ParsesEachObjectOnceHoweverOftenItIsAskedFor) {
  Opened opened(ManyObjects(150));
  TRevuzIZOReader& reader = opened.reader;
  std::vector<TPDFObject*> first;
  for (int n = 1; n <= 150; ++n) first.push_back(reader.GetObject(n, nullptr));
  const int32_t parsed = reader.FStructure->GetObjectCount();
  for (int round = 0; round < 3; ++round)
    for (int n = 150; n >= 1; --n) EXPECT_EQ(reader.GetObject(n, nullptr), first[static_cast<size_t>(n - 1)]);
  EXPECT_EQ(reader.FStructure->GetObjectCount(), parsed);
  ASSERT_EQ(first[149]->SpyType, 'D');
  EXPECT_EQ(static_cast<TPDFDictionary*>(first[149])->IntValue("N", 0), 150);

  TPDFStructure mine;
  TPDFObject* raw = reader.GetObject(7, &mine);
  EXPECT_EQ(raw->FOwner, &mine);
  EXPECT_NE(raw, first[6]);
  EXPECT_EQ(reader.GetObject(0, nullptr), nullptr);
  EXPECT_EQ(reader.GetObject(151, nullptr), nullptr);
  EXPECT_EQ(reader.GetObject(-3, nullptr), nullptr);
  EXPECT_EQ(reader.FStructure->GetObjectCount(), parsed);  // misses keep nothing
}

TEST(ReaderCache, ObjectStreamsAreDecodedOnceAndKept) {
  const auto opened = Open(Fixture("objstm"));
  TRevuzIZOReader& reader = opened->reader;
  int decrypts = 0;
  reader.FOnObjStreamDecrypt = [&](int32_t, TPDFStream*) { ++decrypts; };
  reader.FIsEncrypted = true;  // the event fires only for protected files
  for (int n = 2; n <= 10; ++n) EXPECT_NE(reader.GetObject(n, nullptr), nullptr) << n;
  EXPECT_EQ(decrypts, 1);
  EXPECT_EQ(reader.ObjectStreamDecodings(), 1);
  EXPECT_GT(reader.KeptObjectStreamBytes(), 0);
  // The decoded data is kept beside the stream object, which stays as stored.
  const TPDFObject* stream = reader.GetObject(1, nullptr);
  ASSERT_EQ(stream->SpyType, 'S');
  EXPECT_NE(static_cast<const TPDFStream*>(stream)->FDictionary->FindValueByKeyName("Filter", false), nullptr);
  EXPECT_EQ(reader.GetObjectSourceFromStream(1, 3, 1), reader.GetObjectSource(3));
  // Index 1 holds object 3: object 4 is found where the header puts it; a number the
  // header does not list names nothing.
  EXPECT_EQ(reader.GetObjectSourceFromStream(1, 4, 1), reader.GetObjectSource(4));
  EXPECT_NE(reader.GetObjectSource(4), "");
  EXPECT_EQ(reader.GetObjectSourceFromStream(1, 99, 1), "");
  EXPECT_EQ(reader.GetObjectPosition(3), -1);
  EXPECT_EQ(reader.GetObjectPosition(1), 15);
}

TEST(ReaderFixTrailer, PreparesTheTrailerForAFreshFile) {
  const auto opened = Open(Fixture("objstm"));
  TRevuzIZOReader& reader = opened->reader;
  int idChanges = 0;
  reader.FOnIDChange = [&](void* sender) {
    EXPECT_EQ(sender, &reader);
    ++idChanges;
  };
  reader.FixTrailer();
  TPDFDictionary* trailer = reader.FTrailerDict;
  EXPECT_EQ(trailer->IntValue("Size", 0), reader.GetObjectCount() + 1);
  for (const char* key : {"Prev", "DecodeParms", "Filter", "Length", "Type", "W", "Index"})
    EXPECT_EQ(trailer->FindValueByKeyName(key, false), nullptr) << key;
  const auto* ids = static_cast<TPDFArray*>(trailer->FindValueByKeyName("ID", false));
  ASSERT_EQ(ids->SpyType, 'A');
  EXPECT_EQ(static_cast<TPDFString*>(ids->GetItem(1))->FValue.size(), 16u);
  EXPECT_EQ(idChanges, 0);  // the file had an /ID already

  Opened bare(ManyObjects(3));
  bare.reader.FOnIDChange = [&](void*) { ++idChanges; };
  bare.reader.FixTrailer();
  EXPECT_EQ(idChanges, 1);
  EXPECT_NE(bare.reader.FTrailerDict->FindValueByKeyName("ID", false), nullptr);
}

TEST(ReaderIsStream, DelimitsStreamData) {
  const auto opened = Open(Fixture("base"));
  int64_t start = 0, length = 0;
  EXPECT_TRUE(opened->reader.IsStream("<< /Length 5 >>\nstream\r\nhello\r\nendstream\nendobj", start, length));
  EXPECT_EQ(start, 25);
  EXPECT_EQ(length, 5);
  EXPECT_FALSE(opened->reader.IsStream("<< /Length 5 >>\nstreamXhello\nendstream\nendobj", start, length));
  EXPECT_FALSE(opened->reader.IsStream("<< /Length /Five >>\nstream\nhello\nendstream\nendobj", start, length));
  EXPECT_FALSE(opened->reader.IsStream("[ 1 2 ] stream\nhello\nendstream\nendobj", start, length));
  // /Length 2 where "endstream" comes after seven bytes: the data runs up to it.
  EXPECT_TRUE(opened->reader.IsStream("<< /Length 2 >>\nstream\nhello\r\nendstream\nendobj", start, length));
  EXPECT_EQ(length, 7);
}

// ---- Hostile input: each file below once cost gigabytes or hours, or overflowed ----

// A catalogue, a pages node and, as object 3, a page kept in object stream 10 after a
// header of eight megabytes of pairs; the pairs name object 0 at the end of the page.
std::string PageAfterLongHeader(const std::string& count = "") {
  const std::string page = "<< /Type /Page /MediaBox [0 0 612 792] >>";
  std::string header = "3 0 ";
  const std::string pair = "0 " + std::to_string(page.size()) + " ";
  while (header.size() < (8u << 20)) header += pair;
  const std::string n = count.empty() ? std::to_string((header.size() - 4) / pair.size() + 1) : count;
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Obj(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  pdf.Obj(10, StreamBody("/Type /ObjStm /N " + n + " /First " + std::to_string(header.size()) + " /Filter /FlateDecode",
                         Deflate(header + page)));
  pdf.Compressed(3, 10, 0);
  return pdf.WithXRefStream(11);
}

TEST(ReaderHostile, ObjectStreamHeadersAreReadAsNumbersOnly) {
  Opened opened(PageAfterLongHeader());
  const AllocationMeter meter;
  EXPECT_EQ(ObjectText(opened.reader, 3), "<<\n/Type /Page\n/MediaBox [ 0 0 612 792 ]\n>>\n");
  // The header's 1.7 million pairs are read as numbers, not parsed into objects.
  if (AllocationMeter::Available()) {
    EXPECT_LT(meter.PeakBytes(), int64_t{100} << 20);
  }

  // More pairs than /First bytes can hold: the stream has no objects.
  Opened tooMany(PageAfterLongHeader("3000000"));
  EXPECT_EQ(ObjectText(tooMany.reader, 3), "");
}

TEST(ReaderHostile, ObjectStreamOffsetsOutsideTheDataNameNoObject) {
  const auto file = [](const std::string& header, const std::string& first) {
    TestPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog >>");
    pdf.Obj(10, StreamBody("/Type /ObjStm /N 3 /First " + first + " /Filter /FlateDecode",
                           Deflate(header + "(three) (four) (five)")));
    for (int n : {3, 4, 5}) pdf.Compressed(n, 10, n - 3);
    return pdf.WithXRefStream(11);
  };
  const std::string header = "3 0 4 9223372036854774784 5 -8 ";
  Opened offsets(file(header, std::to_string(header.size())));
  EXPECT_EQ(ObjectText(offsets.reader, 3), "(three)");
  EXPECT_EQ(ObjectText(offsets.reader, 4), "");
  EXPECT_EQ(ObjectText(offsets.reader, 5), "");
  // /First beyond the data: no object at all.
  Opened first(file(header, "20000000"));
  EXPECT_EQ(ObjectText(first.reader, 3), "");
}

// A cross-reference stream (/W [1 4 0]) with the given /Index over the given entries
// (type and offset); objects 1 and 2 stand at offsets 9 and 40.
std::string XRefStreamFile(const std::string& index, const std::vector<std::pair<int, int64_t>>& rows) {
  std::string pdf = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  pdf.resize(40, '\n');
  pdf += "2 0 obj\n(two)\nendobj\n";
  std::string data;
  for (const auto& [type, offset] : rows) {
    data += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((offset >> shift) & 0xFF);
  }
  const size_t at = pdf.size();
  return pdf + "3 0 obj\n" +
         StreamBody("/Type /XRef /Size 3 /Root 1 0 R /W [1 4 0] /Index [" + index + "] /Filter /FlateDecode",
                    Deflate(data)) +
         "\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

TEST(ReaderHostile, IndexRangesBeyondTheObjectNumbersKeepTheirBytes) {
  // The first ranges name no object (the first would pass the 64-bit range); their
  // entries are passed over, and the last range still reads its own two.
  std::vector<std::pair<int, int64_t>> rows(1000000 + 2, {1, 12345});
  rows.push_back({1, 9});
  rows.push_back({1, 40});
  Opened opened(XRefStreamFile("9223372036854000000 1000000 -1 2 1 2", rows));
  ASSERT_EQ(opened.reader.FErrorCode, TRevuzIZOErrorCode::ecNone);
  EXPECT_EQ(opened.reader.GetObjectCount(), 2);
  EXPECT_EQ(ObjectText(opened.reader, 1), "<<\n/Type /Catalog\n>>\n");
  EXPECT_EQ(ObjectText(opened.reader, 2), "(two)");
}

// Entries of many numbers that give one offset share the object parsed there: a page
// with a long array, named by 100 entries, is parsed once.
TEST(ReaderHostile, NumbersSharingAnOffsetShareItsObject) {
  std::string junk;
  for (int i = 0; i < 100000; ++i) junk += "0 ";
  TestPdf pdf("%PDF-1.4\n");
  pdf.Obj(1, "<< /Type /Catalog >>");
  const int64_t page = pdf.Size();
  pdf.Obj(3, "<< /Type /Page /Junk [" + junk + "] >>");
  for (int n = 4; n < 104; ++n) pdf.Entry(n, page);
  Opened opened(pdf.Classic());
  TRevuzIZOReader& reader = opened.reader;
  TPDFObject* first = reader.GetObject(3, nullptr);
  ASSERT_NE(first, nullptr);
  const int32_t parsed = reader.FStructure->GetObjectCount();
  for (int n = 4; n < 104; ++n) EXPECT_EQ(reader.GetObject(n, nullptr), first) << n;
  EXPECT_EQ(reader.FStructure->GetObjectCount(), parsed);
}

// 2,000 entries that point into eight megabytes without "obj": each lookup searches near
// the offset only, and a number or offset without an object is not searched again.
TEST(ReaderHostile, LookupsOfMissingObjectsStayCheap) {
  TestPdf pdf("%PDF-1.4\n");
  pdf.Obj(1, "<< /Type /Catalog >>");
  const int64_t junk = pdf.Size();
  pdf.Raw("%" + std::string(8 << 20, 'x') + "\n");
  for (int n = 2; n < 2002; ++n) pdf.Entry(n, junk);
  Opened opened(pdf.Classic());
  for (int round = 0; round < 5; ++round) {
    for (int n = 2; n < 2002; ++n) {
      EXPECT_EQ(opened.reader.GetObject(n, nullptr), nullptr);
      TPDFStructure s;
      EXPECT_EQ(opened.reader.GetObject(n, &s), nullptr);
    }
  }
  // 20,000 lookups, one search of a few bytes.
  EXPECT_EQ(opened.reader.FileObjectSearches(), 1);
  EXPECT_LE(opened.reader.BytesSearchedForObj(), kZEVMaxObjectHeaderSearch);
  EXPECT_EQ(ObjectText(opened.reader, 1), "<<\n/Type /Catalog\n>>\n");
}

// Object streams that unpack to 24 MiB each: their decoded data is kept up to the
// budget, the least recently used let go and decoded again when asked for.
TEST(ReaderHostile, DecodedObjectStreamsAreKeptWithinABudget) {
  const int64_t padding = int64_t{24} << 20;
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog >>");
  for (int i = 0; i < 4; ++i) {
    const std::string object = "(object " + std::to_string(i) + ")";
    const std::string header = std::to_string(100 + i) + " 0 ";
    pdf.Obj(10 + i, StreamBody("/Type /ObjStm /N 1 /First " + std::to_string(header.size()) + " /Filter /FlateDecode",
                               Deflate(header + object + std::string(static_cast<size_t>(padding), ' '))));
    pdf.Compressed(100 + i, 10 + i, 0);
  }
  Opened opened(pdf.WithXRefStream(20));
  TRevuzIZOReader& reader = opened.reader;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ObjectText(reader, 100 + i), "(object " + std::to_string(i) + ")");
    // Within the budget, or the one stream used last alone.
    EXPECT_EQ(reader.KeptObjectStreams(), 1);
  }
  EXPECT_EQ(reader.ObjectStreamDecodings(), 4);
  EXPECT_EQ(ObjectText(reader, 103), "(object 3)");  // still kept
  EXPECT_EQ(reader.ObjectStreamDecodings(), 4);
  EXPECT_EQ(ObjectText(reader, 100), "(object 0)");  // let go, decoded again
  EXPECT_EQ(reader.ObjectStreamDecodings(), 5);
}

// ---- Optional: the shared corpus of public sample files ----

TEST(ReaderCorpus, NoCrashAndAgreementWhereQpdfReadsCleanly) {
  const std::filesystem::path corpus = test_oracles::Corpus();
  if (!std::filesystem::is_directory(corpus)) MISSING_ORACLE("no corpus at " << corpus);
  if (!HaveTool("qpdf")) MISSING_ORACLE("qpdf is not installed");
  int compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    const auto opened = Open(path);
    for (int n = 1; n <= opened->reader.GetObjectCount(); ++n) {
      TPDFStructure s;
      if (const TPDFObject* o = opened->reader.GetObject(n, &s); o && o->SpyType == 'S')
        static_cast<const TPDFStream*>(o)->GetDecodedStream();
    }
    if (opened->reader.FErrorCode != TRevuzIZOErrorCode::ecNone || opened->reader.FIsEncrypted ||
        !QpdfReadsCleanly(path))
      continue;
    // Where the reader reads an object as its rules say and qpdf repairs differently.
    static const std::map<std::string, std::set<int>> differences = {
        // The cross-reference stream's entry for itself gives the offset of object 1;
        // objects are not checked against their header, so 109 reads as object 1.
        {"qpdf_hybrid-xref.pdf", {109}},
        // Object 7 ends where the header puts object 8, without a blank between them.
        {"qpdf_no-space-compressed-object.pdf", {7}},
    };
    const auto known = differences.find(entry.path().filename().string());
    ExpectAgreesWithQpdf(path, known == differences.end() ? std::set<int>{} : known->second);
    ++compared;
  }
  std::printf("compared %d corpus files with qpdf\n", compared);
}

}  // namespace
}  // namespace pdfengine
