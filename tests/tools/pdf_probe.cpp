// Shows what the engine's file reader sees in a PDF file: the header version, one line
// per cross-reference entry (OBJNUM, GEN, free/used/compressed, the offset or
// "stream N index I") and the newest trailer; or, with --stream N, the decoded data of
// object N's stream. Exit status 2 with a one-line message when the file or the object
// cannot be read.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"

using namespace pdfengine;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "pdf_probe: %s\n", message.c_str());
  return 2;
}

void ShowEntries(const TRevuzIZOReader& reader) {
  for (size_t n = 1; n < reader.XRefEntries.size(); ++n) {
    const TPDFXRefEntry& e = reader.XRefEntries[n];
    switch (e.T) {
      case 'n':
        std::printf("%zu\t%d\tused\t%lld\n", n, e.G, static_cast<long long>(e.N));
        break;
      case 'f':
        std::printf("%zu\t%d\tfree\t%lld\n", n, e.G, static_cast<long long>(e.N));
        break;
      case 'c':
        std::printf("%zu\t0\tcompressed\tstream %lld index %d\n", n, static_cast<long long>(e.N), e.G);
        break;
      default:
        break;  // never listed, or of a type no section defines
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--stream"))
    return Fail("usage: pdf_probe FILE [--stream N]");
  const std::string file = argv[1];
  std::unique_ptr<TVerorEDAWideFileStream> stream;
  try {
    stream = ZEVCreateFileStream(ZEVUTF8Decode(file), fmOpenRead | fmShareDenyNone);
  } catch (const std::exception&) {
    return Fail("cannot open " + file);
  }
  TRevuzIZOReader reader(*stream);
  if (reader.FErrorCode == TRevuzIZOErrorCode::ecBadHeader) return Fail(file + ": no PDF header");
  if (reader.FErrorCode != TRevuzIZOErrorCode::ecNone) return Fail(file + ": no usable cross-reference data");

  if (argc == 2) {
    std::printf("%s\n", reader.FVersion.c_str());
    ShowEntries(reader);
    std::fputs(reader.FTrailerDict->Output().c_str(), stdout);
    return 0;
  }
  const int32_t number = ZEVStrToIntDef(argv[3], -1);
  if (number < 1) return Fail(std::string("not an object number: ") + argv[3]);
  const TPDFObject* object = reader.GetObject(number, nullptr);
  if (!object) return Fail("object " + std::to_string(number) + " cannot be read");
  if (object->SpyType != 'S') return Fail("object " + std::to_string(number) + " is not a stream");
  const std::string data = static_cast<const TPDFStream*>(object)->GetDecodedStream();
  std::fwrite(data.data(), 1, data.size(), stdout);
  return 0;
}
