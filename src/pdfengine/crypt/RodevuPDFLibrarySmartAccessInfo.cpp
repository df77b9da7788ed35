#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"

#include <utility>

#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

namespace {

// The kind of protection the newest trailer declares.
TRevuzIZOEncrypted ProtectionOf(TRevuzIZOReader& Reader) {
  if (!Reader.FIsEncrypted) return spDecrypted;
  const TPDFDictionary* encrypt = Reader.FindDict("Encrypt");
  const TPDFNumeric* version = encrypt ? encrypt->GetNumericFor("V", Reader.CachedLookup()) : nullptr;
  return version && version->AsInteger() != 0 ? spEncrypted : spUnknownEncryption;
}

bool EncryptsMetadata(TRevuzIZOReader& Reader) {
  const TPDFDictionary* encrypt = Reader.FIsEncrypted ? Reader.FindDict("Encrypt") : nullptr;
  const TPDFBoolean* value = encrypt ? encrypt->GetBooleanFor("EncryptMetadata", Reader.CachedLookup()) : nullptr;
  return !value || value->AsBoolean();
}

std::string FirstFileID(TRevuzIZOReader& Reader) {
  if (!Reader.FTrailerDict) return {};
  const TPDFArray* ids = Reader.FTrailerDict->GetArrayFor("ID", Reader.CachedLookup());
  const TPDFString* first = ids ? ToPDFString(ids->GetItem(0)) : nullptr;
  return first ? first->AsString() : std::string();
}

}  // namespace

// ---- The key holder: reached only for files opened as protected, which the outline
// never opens ----

std::string TRevuzIZOCrypt::MakeKey(int32_t, int32_t) const { return {}; }

void TRevuzIZOCrypt::DecryptObject(const std::string&, TPDFObject*) const {}

void TRevuzIZOCrypt::EncryptObject(const std::string&, TPDFObject*) const {}

bool TRevuzIZOCrypt::IsEncryptedStream(const TPDFStream* Stream) const {
  const std::string type = Stream->FDictionary ? Stream->FDictionary->DictType() : std::string();
  if (type == "XRef") return false;
  return type != "Metadata" || FEncryptMetadata;
}

std::string TRevuzIZOCrypt::DecryptStreamData(const std::string& Key, const TPDFStream* Stream) const {
  return IsEncryptedStream(Stream) ? DecryptStreamBytes(Key, Stream->FStream) : Stream->FStream;
}

std::string TRevuzIZOCrypt::DecryptStreamBytes(const std::string&, const std::string& Data) const { return Data; }

// ---- The handler ----

TRevuzIZOInfo::TRevuzIZOInfo(TRevuzIZOReader* Reader, const std::u16string& InitialPassword, bool)
    : FReader(Reader), FPassword(InitialPassword) {
  FEncrypted = ProtectionOf(*FReader);
  FCrypt->FEncrypted = FEncrypted;
  FCrypt->FEncryptMetadata = EncryptsMetadata(*FReader);
  FFileID = FirstFileID(*FReader);
}

void TRevuzIZOInfo::SetCrypt(std::unique_ptr<TRevuzIZOCrypt> Crypt) {
  Crypt->FEncrypted = FCrypt->FEncrypted;
  Crypt->FEncryptMetadata = FCrypt->FEncryptMetadata;
  FCrypt = std::move(Crypt);
}

// No password is known to be right until the keys can be derived: a protected file
// reads as one whose password was wrong rather than as garbage.
bool TRevuzIZOInfo::CheckPassword(const std::u16string&) const { return false; }

void TRevuzIZOInfo::SetPassword(const std::u16string& Password) { FPassword = Password; }

void TRevuzIZOInfo::DecryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const {
  FCrypt->DecryptObject(FCrypt->MakeKey(ObjNum, GenNum), Obj);
}

void TRevuzIZOInfo::ReaderObjStreamDecrypt(int32_t, TPDFStream*) {}

void TRevuzIZOInfo::ReaderIDChange(void*) { FFileID = FirstFileID(*FReader); }

}  // namespace pdfengine
