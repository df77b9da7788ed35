// Shows what the engine's file reader sees in a PDF file: the header version, one line
// per cross-reference entry (OBJNUM, GEN, free/used/compressed, the offset or
// "stream N index I") and the newest trailer; or, with --stream N, the decoded data of
// object N's stream, decrypted with the password given by --password (the empty one
// without it) when the file is protected. Exit status 2 with a one-line message when the
// file or the object cannot be read, or the password does not fit.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"
#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"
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

struct TOptions {
  std::string file;
  std::u16string password;
  std::optional<std::string> stream;
};

bool ParseOptions(int argc, char** argv, TOptions& o) {
  if (argc < 2) return false;
  o.file = argv[1];
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return false;
    const std::string option = argv[i];
    if (option == "--password") {
      o.password = ZEVUTF8Decode(argv[i + 1]);
    } else if (option == "--stream" && !o.stream) {
      o.stream = argv[i + 1];
    } else {
      return false;
    }
  }
  return true;
}

// The decoded data of the stream, decrypted when the file is protected; nothing when the
// password does not fit.
std::optional<std::string> StreamData(TRevuzIZOReader& reader, int32_t number, TPDFStream* stream,
                                      const std::u16string& password) {
  TRevuzIZOInfo info(&reader, password, false);
  if (info.FEncrypted == spEncrypted && !info.CheckPassword(password)) return std::nullopt;
  info.SetPassword(password);
  TRevuzIZODocument doc(&reader);
  doc.FSmartInfo = &info;
  TPDFStructure refs;
  return doc.GetDecodedStreamBytes(stream, refs.NewIndirectRef(number, reader.GetGenNum(number)));
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!ParseOptions(argc, argv, o)) return Fail("usage: pdf_probe FILE [--password PW] [--stream N]");
  std::unique_ptr<TVerorEDAWideFileStream> stream;
  try {
    stream = ZEVCreateFileStream(ZEVUTF8Decode(o.file), fmOpenRead | fmShareDenyNone);
  } catch (const std::exception&) {
    return Fail("cannot open " + o.file);
  }
  TRevuzIZOReader reader(*stream);
  if (reader.FErrorCode == TRevuzIZOErrorCode::ecBadHeader) return Fail(o.file + ": no PDF header");
  if (reader.FErrorCode != TRevuzIZOErrorCode::ecNone) return Fail(o.file + ": no usable cross-reference data");

  if (!o.stream) {
    std::printf("%s\n", reader.FVersion.c_str());
    ShowEntries(reader);
    std::fputs(reader.FTrailerDict->Output().c_str(), stdout);
    return 0;
  }
  const int32_t number = ZEVStrToIntDef(*o.stream, -1);
  if (number < 1) return Fail("not an object number: " + *o.stream);
  TPDFObject* object = reader.GetObject(number, nullptr);
  if (!object) return Fail("object " + std::to_string(number) + " cannot be read");
  TPDFStream* streamObject = ToStream(object);
  if (!streamObject) return Fail("object " + std::to_string(number) + " is not a stream");
  const std::optional<std::string> data = StreamData(reader, number, streamObject, o.password);
  if (!data) return Fail(o.file + ": the password does not fit");
  std::fwrite(data->data(), 1, data->size(), stdout);
  return 0;
}
