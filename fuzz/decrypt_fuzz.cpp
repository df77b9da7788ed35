// Any bytes opened as a protected PDF file with a password: the input is the password,
// a line feed and the file (no line feed within the first 128 bytes: the empty password
// and the whole input as the file). The password is checked as user and owner password,
// and when it fits, every page's content and every object's strings and stream data are
// decrypted and decoded. Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

using namespace pdfengine;

namespace {

// Larger inputs only repeat work; pages and objects per input are capped for the same
// reason.
constexpr size_t kMaxInput = 1 << 18;
constexpr size_t kMaxPasswordLine = 128;
constexpr int32_t kMaxPages = 200;
constexpr int32_t kMaxObjects = 2000;

void ReadObjects(TRevuzIZODocument& doc) {
  TPDFStructure refs;
  for (int32_t n = 1; n <= doc.ObjectCount() && n <= kMaxObjects; ++n) {
    TPDFObject* object = doc.GetObject(n, nullptr);
    if (!object) continue;
    object->Output();
    TPDFStream* stream = ToStream(object);
    if (!stream) continue;
    const std::string stored = stream->FStream;
    TPDFIndRef* ref = refs.NewIndirectRef(n, doc.FReader->GetGenNum(n));
    const std::string first = doc.GetDecodedStreamBytes(stream, ref);
    // Reading never changes the object, so reading again gives the same.
    if (stream->FStream != stored || doc.GetDecodedStreamBytes(stream, ref) != first) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  // A lower cap keeps runs fast; the code that enforces it is the same.
  static const int64_t cap = (ZEVSetDecodedStreamLimit(4 << 20), ZEVDecodedStreamLimit());
  (void)cap;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.substr(0, kMaxPasswordLine).find('\n');
  const std::u16string password = end == std::string::npos ? u"" : ZEVUTF8Decode(input.substr(0, end));
  TZEVMemoryStream stream(end == std::string::npos ? input : input.substr(end + 1));

  TRevuzIZOLink link(stream, password);
  if (!link.FOkay) {
    if (link.FOpenProblem != opNone && link.FOpenProblem != opBadPassword && link.FOpenProblem != opBadStructure &&
        link.FOpenProblem != opTooLarge)
      std::abort();
    return 0;
  }
  TRevuzIZODocument& doc = *link.FDoc;
  // Past the values the reader keeps, what would have to be kept is an error.
  try {
    const int32_t pages = doc.PageCount();
    for (int32_t p = 1; p <= pages && p <= kMaxPages; ++p) {
      TPDFStructure temp;
      if (TPDFIndRef* page = doc.FindPage(p)) doc.GetPageContents(page, &temp);
    }
    ReadObjects(doc);
  } catch (const EPDFKeptValuesError&) {
  }
  return 0;
}
