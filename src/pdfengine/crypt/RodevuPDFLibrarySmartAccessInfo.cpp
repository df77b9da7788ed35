#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "pdfengine/crypt/RodevuPDFLibraryAES.h"
#include "pdfengine/crypt/RodevuPDFLibraryDigest.h"
#include "pdfengine/crypt/RodevuPDFLibraryEncrypt.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

namespace {

// The pad that fills a password to 32 bytes in revisions 2 to 4.
const std::string kPad(
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
    32);
const std::string kZeroIV(16, '\0');
// The crypt filter name that stores streams or strings as they are.
constexpr std::string_view kIdentityFilter = "Identity";
// Revision 5 and 6 passwords count up to this many bytes of their UTF-8 form.
constexpr size_t kMaxAES256PasswordBytes = 127;
// A check holds the remembered answers to this many passwords (both checks each).
constexpr size_t kRememberedChecks = 8;

std::string Padded(const std::string& Password) { return (Password.substr(0, 32) + kPad).substr(0, 32); }

std::string MD5(const std::string& S) { return MD5DigestToString(MD5String(S)); }

std::string XorEach(const std::string& Key, uint8_t I) {
  std::string k = Key;
  for (char& c : k) c = static_cast<char>(static_cast<uint8_t>(c) ^ I);
  return k;
}

std::string LowBytes(uint32_t Value, int Count) {
  std::string bytes;
  for (int i = 0; i < Count; ++i) bytes += static_cast<char>(Value >> (8 * i));
  return bytes;
}

template <size_t N>
std::string Sha(void (*Digest)(const std::vector<uint8_t>&, std::array<uint8_t, N>&), const std::string& Data) {
  std::array<uint8_t, N> d;
  Digest(std::vector<uint8_t>(Data.begin(), Data.end()), d);
  return std::string(d.begin(), d.end());
}

// Bytes From..From+Count-1 of Entry when it holds 48 bytes at least; zero bytes otherwise.
std::string SaltOf(const std::string& Entry, size_t From, size_t Count) {
  return Entry.size() >= 48 ? Entry.substr(From, Count) : std::string(Count, '\0');
}

// ---- Reading /Encrypt: its own values direct only ----

template <typename T>
T* Direct(const TPDFDictionary& Dict, std::string_view Key) {
  return PDFObjectAs<T>(Dict.FindValueByKeyName(Key, false));
}

int32_t IntegerOf(const TPDFDictionary& Dict, std::string_view Key) {
  const TPDFNumeric* value = Direct<TPDFNumeric>(Dict, Key);
  return value ? value->AsInteger() : 0;
}

std::string StringOf(const TPDFDictionary& Dict, std::string_view Key) {
  const TPDFString* value = Direct<TPDFString>(Dict, Key);
  return value ? value->AsString() : std::string();
}

std::string NameOf(const TPDFDictionary& Dict, std::string_view Key) {
  const TPDFName* value = Direct<TPDFName>(Dict, Key);
  return value ? value->FValue : std::string();
}

// The crypt filter a use of /Encrypt (/StmF for streams, /StrF for strings) names.
enum class TFilterUse { Identity, StdCF, Unknown };

// /Identity stores the use's data as it is, and is what a use left out gets. Any other
// name, or a value that is no direct name, is a filter this handler does not serve.
TFilterUse FilterUseOf(const TPDFDictionary& Encrypt, std::string_view Key) {
  if (!Encrypt.FindValueByKeyName(Key, false)) return TFilterUse::Identity;
  const std::string name = NameOf(Encrypt, Key);
  if (name == "StdCF") return TFilterUse::StdCF;
  if (name == kIdentityFilter) return TFilterUse::Identity;
  return TFilterUse::Unknown;
}

// /P as its 32 bits: negative numbers as they are, others rounded with their low 32 bits
// kept, so the unsigned spelling of a negative number gives the same bits.
uint32_t PermissionsOf(const TPDFDictionary& Dict) {
  const TPDFNumeric* value = Direct<TPDFNumeric>(Dict, "P");
  if (!value || !std::isfinite(value->AsDouble())) return 0;
  if (value->AsDouble() < 0) return static_cast<uint32_t>(value->AsInteger());
  return static_cast<uint32_t>(std::fmod(std::nearbyint(value->AsDouble()), 4294967296.0));
}

}  // namespace

// ---- The key holder ----

TRevuzIZOCrypt::TRevuzIZOCrypt(const TRevuzIZOEncryption& Parm, TRevuzIZOEncrypted Encrypted,
                               const std::string& FileID)
    : FEncryption(Parm), FEncrypted(Encrypted), FEncryptMetadata(Parm.EncryptMetadata), FFileID(FileID) {
  DecodePermKey(Parm.P);
}

void TRevuzIZOCrypt::DecodePermKey(uint32_t P) {
  PermKey = P;
  MalformedPermKey = (P & 0xFFFF0000u) == 0;
  FPermissions = 0;
  if (P & 4) FPermissions |= spCanPrint;
  if (P & 8) FPermissions |= spCanChange;
  if (P & 16) FPermissions |= spCanCopy;
  if (P & 32) FPermissions |= spCanAddNotes;
  FExtraPermissions = 0;
  if (P & 256) FExtraPermissions |= spCanFillFields;
  if (P & 512) FExtraPermissions |= spCanCopyAccess;
  if (P & 1024) FExtraPermissions |= spCanAssemble;
  if (P & 2048) FExtraPermissions |= spCanPrintFull;
}

void TRevuzIZOCrypt::SetPassword(const std::u16string& NewPassword) {
  if (IsUserPassword(NewPassword) || IsOwnerPassword(NewPassword)) {
    FPassword = u"!" + NewPassword;
    IndObjEncKey = EncryptionKey;
  } else {
    FPassword.clear();
  }
}

bool TRevuzIZOCrypt::IsUserPassword(const std::u16string& Password) { return Check(Password, false); }

bool TRevuzIZOCrypt::IsOwnerPassword(const std::u16string& Password) { return Check(Password, true); }

bool TRevuzIZOCrypt::Check(const std::u16string& Password, bool Owner) {
  if (FEncrypted == spDecrypted) return Password.empty();
  SetStrength();
  for (const TCheck& done : FChecks)
    if (done.Owner == Owner && done.Password == Password) {
      // What the check left behind, as it left it: a failed revision 5 or 6 check
      // leaves the key alone.
      if (done.Result || !IsAES256()) {
        EncryptionKey = done.Key;
        FEncryption.P = done.P;
      }
      return done.Result;
    }
  ++FChecksComputed;
  bool result = false;
  if (IsAES256()) {
    result = CheckAES256(ZEVUTF8Encode(Password).substr(0, kMaxAES256PasswordBytes), Owner);
  } else {
    const std::string bytes = ZEVWideToCodePage(Password);
    result = Owner ? CheckRC4Owner(bytes) : CheckRC4User(bytes);
  }
  if (FChecks.size() == kRememberedChecks) FChecks.erase(FChecks.begin());
  FChecks.push_back({Password, Owner, result, EncryptionKey, FEncryption.P});
  return result;
}

void TRevuzIZOCrypt::SetStrength() {
  const int32_t length = FEncryption.Length;
  if (length == 40) {
    FEncryptionStrength = ssStd;
  } else if (length > 40 && length < 128) {
    FEncryptionStrength = ssVariable;
  } else {
    FEncryptionStrength = ss128Bit;
  }
  if (FEncryption.Algorithm == eaAES) {
    FEncryptionStrength = ssAES128Bit;
    if (length == 32) FEncryptionStrength = FEncryption.R == 6 ? ssAES256BitAcroX : ssAES256Bit;
  }
}

bool TRevuzIZOCrypt::IsAES256() const {
  return FEncryptionStrength == ssAES256Bit || FEncryptionStrength == ssAES256BitAcroX;
}

size_t TRevuzIZOCrypt::KeyBytes() const {
  switch (FEncryptionStrength) {
    case ssStd:
      return 5;
    case ssVariable:
      return static_cast<size_t>(FEncryption.Length / 8);
    default:
      return 16;
  }
}

bool TRevuzIZOCrypt::Strong() const { return FEncryptionStrength != ssStd || FEncryption.R > 2; }

void TRevuzIZOCrypt::GenerateEncryptionKeys() {
  EncryptionKey.clear();
  const size_t n = KeyBytes();
  const bool strong = Strong();
  if (OwnerKey.empty()) {
    // The owner entry, from the owner password (the user password when there is none).
    std::string d = MD5(Padded(FOwnerPassword.empty() ? FUserPassword : FOwnerPassword));
    if (strong)
      for (int i = 0; i < 50; ++i) d = MD5(d);
    const std::string k = d.substr(0, n);
    if (!UserKey.empty()) {
      EncryptionKey = k;  // the key an owner check decrypts /O with
    } else {
      UserKey = FUserPassword;
    }
    OwnerKey = ARC4Encrypt(k, Padded(UserKey));
    if (strong)
      for (uint8_t i = 1; i <= 19; ++i) OwnerKey = ARC4Encrypt(XorEach(k, i), OwnerKey);
  }

  // The file key.
  std::string s = Padded(FUserPassword) + OwnerKey + LowBytes(PermKey, 4) + FFileID;
  if (!FEncryption.EncryptMetadata) s += "\xFF\xFF\xFF\xFF";
  std::string d = MD5(s);
  if (strong)
    for (int i = 0; i < 50; ++i) d = MD5(d.substr(0, n));
  const std::string k = d.substr(0, n);
  if (EncryptionKey.empty()) EncryptionKey = k;

  // The user entry this key gives.
  if (!strong) {
    UserKey = ARC4Encrypt(k, kPad);
    return;
  }
  UserKey = ARC4Encrypt(k, MD5(kPad + FFileID));
  for (uint8_t i = 1; i <= 19; ++i) UserKey = ARC4Encrypt(XorEach(k, i), UserKey);
  UserKey.append(16, '\0');
}

bool TRevuzIZOCrypt::UserKeyMatches() const {
  if (FEncryption.Length == 40 && FEncryption.R < 3) return UserKey == FEncryption.U;
  return UserKey.substr(0, 16) == FEncryption.U.substr(0, 16);
}

bool TRevuzIZOCrypt::CheckRC4User(const std::string& Password) {
  FUserPassword = Password;
  FOwnerPassword.clear();
  OwnerKey = FEncryption.O;
  UserKey.clear();
  GenerateEncryptionKeys();
  return UserKeyMatches();
}

bool TRevuzIZOCrypt::CheckRC4Owner(const std::string& Password) {
  FOwnerPassword = Password;
  FUserPassword = Password;
  OwnerKey.clear();
  UserKey = FEncryption.U;
  GenerateEncryptionKeys();
  // The user password the owner entry holds, decrypted with the owner password's key.
  if (FEncryption.R == 2) {
    FUserPassword = ARC4Encrypt(EncryptionKey, FEncryption.O);
  } else if (FEncryption.R == 3 || FEncryption.R == 4) {
    FUserPassword = FEncryption.O;
    for (int i = 19; i >= 0; --i)
      FUserPassword = ARC4Encrypt(XorEach(EncryptionKey, static_cast<uint8_t>(i)), FUserPassword);
  }
  OwnerKey = FEncryption.O;
  UserKey.clear();
  GenerateEncryptionKeys();
  return UserKeyMatches();
}

std::string TRevuzIZOCrypt::Hash(const std::string& Data, const std::string& Password,
                                 const std::string& UserEntry) const {
  if (FEncryption.R == 6) return CalculateVer6Hash(Data, Password, UserEntry);
  return Sha(SHA256ByteArray, Data);
}

std::string TRevuzIZOCrypt::CalculateVer6Hash(const std::string& Input, const std::string& Password,
                                              const std::string& UserEntry) const {
  std::string k = Sha(SHA256ByteArray, Input);
  for (int i = 0;; ++i) {
    const std::string once = Password + k + UserEntry;
    std::string k1;
    k1.reserve(once.size() * 64);
    for (int copy = 0; copy < 64; ++copy) k1 += once;
    const std::string e = AESEncryptStringNoPadding(k.substr(0, 16), k.substr(16, 16), k1);
    if (e.size() < 16) return std::string(32, '\0');  // cannot happen: k1 is whole blocks
    // The first 16 bytes as a big-endian number, least significant word first.
    uint32_t value[4];
    for (int w = 0; w < 4; ++w) {
      const auto* at = reinterpret_cast<const uint8_t*>(e.data()) + 12 - 4 * w;
      value[w] = static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
                 static_cast<uint32_t>(at[2]) << 8 | at[3];
    }
    switch (ZEVInt128Mod(value, 3)) {
      case 0:
        k = Sha(SHA256ByteArray, e);
        break;
      case 1:
        k = Sha(SHA384ByteArray, e);
        break;
      default:
        k = Sha(SHA512ByteArray, e);
        break;
    }
    if (i >= 63 && static_cast<uint8_t>(e.back()) <= i - 31) break;
  }
  return k.substr(0, 32);
}

bool TRevuzIZOCrypt::CheckAES256(const std::string& Password, bool Owner) {
  const std::string& o = FEncryption.O;
  const std::string& u = FEncryption.U;
  const std::string userEntry = SaltOf(u, 0, 48);
  const std::string& entry = Owner ? o : u;
  const std::string extra = Owner ? userEntry : std::string();
  const std::string h = Hash(Password + SaltOf(entry, 32, 8) + extra, Password, extra);
  if (h != entry.substr(0, 32)) return false;
  const std::string h2 = Hash(Password + SaltOf(entry, 40, 8) + extra, Password, extra);
  const std::string& wrapped = Owner ? FEncryption.OE : FEncryption.UE;
  // A wrapped key of another length would unwrap to a key of the wrong size (or to one
  // that only looks right): every object then decrypts to nothing instead of garbage.
  EncryptionKey = wrapped.size() == 32 ? AES256DecryptString(h2, kZeroIV, wrapped) : std::string();
  ReadPerms();
  return true;
}

void TRevuzIZOCrypt::ReadPerms() {
  const std::string q = AES256DecryptString(EncryptionKey, kZeroIV, FEncryption.Perms);
  if (q.empty() || q.find("adb") != 9) return;
  FEncryption.P = static_cast<uint32_t>(static_cast<uint8_t>(q[0])) |
                  static_cast<uint32_t>(static_cast<uint8_t>(q[1])) << 8 |
                  static_cast<uint32_t>(static_cast<uint8_t>(q[2])) << 16 |
                  static_cast<uint32_t>(static_cast<uint8_t>(q[3])) << 24;
}

std::string TRevuzIZOCrypt::MakeKey(int32_t ObjNum, int32_t GenNum) const {
  if (IsAES256()) return EncryptionKey;
  std::string s = IndObjEncKey + LowBytes(static_cast<uint32_t>(ObjNum), 3) + LowBytes(static_cast<uint32_t>(GenNum), 2);
  if (FEncryption.Algorithm == eaAES) s += "sAlT";
  return MD5(s).substr(0, std::min<size_t>(IndObjEncKey.size() + 5, 16));
}

std::string TRevuzIZOCrypt::Cipher(const std::string& Key, const std::string& Bytes, bool Decrypt) const {
  if (FEncryption.Algorithm == eaAES) return Decrypt ? AESDecryptString(Key, Bytes) : AESEncryptString(Key, Bytes);
  return ARC4Encrypt(Key, Bytes);
}

bool TRevuzIZOCrypt::IsClearStream(const TPDFStream* Stream) const {
  const std::string type = Stream && Stream->FDictionary ? Stream->FDictionary->DictType() : std::string();
  if (type == "XRef") return true;
  return type == "Metadata" && !FEncryptMetadata;
}

bool TRevuzIZOCrypt::IsEncryptedStream(const TPDFStream* Stream) const {
  return FEncryption.EncryptStreams && !IsClearStream(Stream);
}

void TRevuzIZOCrypt::Walk(const std::string& Key, TPDFObject* Obj, TWalk How, int Depth) const {
  if (!Obj || Depth > kZEVMaxObjectNesting) return;
  if (TPDFString* string = ToPDFString(Obj)) {
    if (FEncryption.EncryptStrings) string->SetTo(Cipher(Key, string->AsString(), How != TWalk::Encrypt));
  } else if (TPDFArray* array = ToArray(Obj)) {
    for (TPDFObject* item : array->Items) Walk(Key, item, How, Depth + 1);
  } else if (TPDFDictionary* dict = ToDictionary(Obj)) {
    for (const TPDFEntry& entry : dict->Entries) Walk(Key, entry.Value, How, Depth + 1);
  } else if (TPDFStream* stream = ToStream(Obj); stream && !IsClearStream(stream)) {
    // The dictionary of a stream whose data is /Identity still holds encrypted strings.
    if (How != TWalk::StringsOnly && IsEncryptedStream(stream))
      stream->SetStream(Cipher(Key, stream->FStream, How == TWalk::Decrypt));
    Walk(Key, stream->FDictionary, How, Depth + 1);
  }
}

void TRevuzIZOCrypt::DecryptObject(const std::string& Key, TPDFObject* Obj) const {
  Walk(Key, Obj, TWalk::Decrypt, 0);
}

void TRevuzIZOCrypt::EncryptObject(const std::string& Key, TPDFObject* Obj) const {
  Walk(Key, Obj, TWalk::Encrypt, 0);
}

void TRevuzIZOCrypt::DecryptStrings(const std::string& Key, TPDFObject* Obj) const {
  if (FEncryption.EncryptStrings) Walk(Key, Obj, TWalk::StringsOnly, 0);
}

std::string TRevuzIZOCrypt::DecryptStreamData(const std::string& Key, const TPDFStream* Stream) const {
  if (!Stream) return {};
  if (FEncrypted != spEncrypted || !IsEncryptedStream(Stream)) return Stream->FStream;
  return DecryptStreamBytes(Key, Stream->FStream);
}

std::string TRevuzIZOCrypt::EncryptStreamData(const std::string& Key, const TPDFStream* Stream) const {
  if (!Stream) return {};
  if (FEncrypted != spEncrypted || !IsEncryptedStream(Stream)) return Stream->FStream;
  return Cipher(Key, Stream->FStream, false);
}

std::string TRevuzIZOCrypt::DecryptStreamBytes(const std::string& Key, const std::string& Data) const {
  return Cipher(Key, Data, true);
}

// ---- The handler ----

TRevuzIZOInfo::TRevuzIZOInfo(TRevuzIZOReader* Reader, const std::u16string& InitialPassword, bool NoBasic)
    : FReader(Reader), FHookTarget(std::make_shared<TRevuzIZOInfo*>(this)) {
  // The reader reaches the handler made for it last; a handler that is gone is no
  // longer reached.
  const std::weak_ptr<TRevuzIZOInfo*> target = FHookTarget;
  FReader->FOnIDChange = [target](void* Sender) {
    if (const auto info = target.lock(); info && *info) (*info)->ReaderIDChange(Sender);
  };
  FReader->FOnObjStreamDecrypt = [target](int32_t ObjNum, TPDFStream* Stream) {
    if (const auto info = target.lock(); info && *info) (*info)->ReaderObjStreamDecrypt(ObjNum, Stream);
  };
  FReader->FOnObjectDecrypt = [target](int32_t ObjNum, int32_t GenNum, TPDFObject* Object) {
    if (const auto info = target.lock(); info && *info) (*info)->ReaderObjectDecrypt(ObjNum, GenNum, Object);
  };
  FVersion = FReader->FVersion;
  GetEncryption();
  FCrypt = std::make_unique<TRevuzIZOCrypt>(FEncryption, FEncrypted, GetFileID());
  FCrypt->SetPassword(InitialPassword);
  if (NoBasic && (FEncrypted == spDecrypted || (FEncrypted == spEncrypted && CheckPassword(InitialPassword)))) {
    GetBasicProperties();
    GetFormFields();
  }
}

TRevuzIZOInfo::~TRevuzIZOInfo() { *FHookTarget = nullptr; }

void TRevuzIZOInfo::SetCrypt(std::unique_ptr<TRevuzIZOCrypt> Crypt) {
  Crypt->FEncrypted = FCrypt->FEncrypted;
  Crypt->FEncryptMetadata = FCrypt->FEncryptMetadata;
  Crypt->FEncryption.EncryptStreams = FCrypt->FEncryption.EncryptStreams;
  Crypt->FEncryption.EncryptStrings = FCrypt->FEncryption.EncryptStrings;
  FCrypt = std::move(Crypt);
}

TPDFDictionary* TRevuzIZOInfo::StdCryptFilter(TPDFDictionary& Encrypt) const {
  // Writers may keep the crypt filters in objects of their own; they hold no strings, so
  // nothing read here waits for a key.
  const TPDFFindObjectEvent lookup = FReader->CachedLookup();
  const TPDFDictionary* filters = Encrypt.GetDictFor("CF", lookup);
  return filters ? filters->GetDictFor("StdCF", lookup) : nullptr;
}

std::string TRevuzIZOInfo::FilterMethod(const TPDFDictionary& Filter) const {
  const TPDFName* method = Filter.GetNameFor("CFM", FReader->CachedLookup());
  return method ? method->FValue : std::string();
}

const TPDFNumeric* TRevuzIZOInfo::FilterLength(const TPDFDictionary& Filter) const {
  return Filter.GetNumericFor("Length", FReader->CachedLookup());
}

void TRevuzIZOInfo::GetEncryption() {
  FEncryption = TRevuzIZOEncryption();
  FEncryptDict = FReader->FindDict("Encrypt");
  if (const TPDFIndRef* ref = FReader->FindDictRef("Encrypt")) FEncryptObjNum = ref->ObjNum;
  if (!FEncryptDict) {
    FEncrypted = spDecrypted;
    return;
  }
  const TPDFDictionary& e = *FEncryptDict;
  const int32_t v = IntegerOf(e, "V");
  const int32_t r = IntegerOf(e, "R");
  const int32_t length = IntegerOf(e, "Length");
  // Versions 1 and 2 send streams and strings through their one filter; versions 4 and 5
  // name a filter for each, and each resolves on its own. /CF is read only for a filter
  // that one of them names: where neither does, nothing needs the key, yet a password
  // given is still checked, with the key length of the version.
  const TFilterUse streams = v >= 4 ? FilterUseOf(e, "StmF") : TFilterUse::StdCF;
  const TFilterUse strings = v >= 4 ? FilterUseOf(e, "StrF") : TFilterUse::StdCF;
  const bool served = streams != TFilterUse::Unknown && strings != TFilterUse::Unknown;
  const bool keyed = streams == TFilterUse::StdCF || strings == TFilterUse::StdCF;
  const TPDFDictionary* filter = v >= 4 && served && keyed ? StdCryptFilter(*FEncryptDict) : nullptr;
  const std::string method = filter ? FilterMethod(*filter) : std::string();
  const TPDFNumeric* filterLength = filter ? FilterLength(*filter) : nullptr;
  const auto lengthOr = [&](int32_t Default) { return filterLength ? filterLength->AsInteger() : Default; };
  const auto store = [&](int32_t Length) {
    FEncryption.EncryptStreams = streams == TFilterUse::StdCF;
    FEncryption.EncryptStrings = strings == TFilterUse::StdCF;
    FEncryption.R = r;
    FEncryption.V = v;
    FEncryption.O = StringOf(e, "O");
    FEncryption.U = StringOf(e, "U");
    FEncryption.P = PermissionsOf(e);
    FEncryption.Length = Length;
  };
  if (NameOf(e, "Filter") == "Standard") {
    if ((v == 1 || v == 2) && (r == 2 || r == 3)) {
      store(v > 1 || r == 3 ? length : 40);
    } else if (v == 4 && r == 4) {
      if (const TPDFBoolean* flag = Direct<TPDFBoolean>(e, "EncryptMetadata"))
        FEncryption.EncryptMetadata = flag->AsBoolean();
      if (served && !keyed) {
        // Version 4 keys are of 128 bits; /Length belongs to versions 2 and 3 (qpdf
        // reads such a file so).
        store(128);
      } else if (method == "AESV2") {
        store(lengthOr(128));
        FEncryption.Algorithm = eaAES;
      } else if (method == "V2") {
        // A crypt filter without /Length has the key length of the dictionary: taking
        // 40 bits then would refuse the right password of a 128-bit file.
        store(lengthOr(length != 0 ? length : 40));
      }
    } else if (v == 5 && (r == 5 || r == 6) && served && (!keyed || method == "AESV3")) {
      const int32_t aesLength = lengthOr(32);
      store(aesLength == 256 ? 32 : aesLength);
      FEncryption.Algorithm = eaAES;
      FEncryption.OE = StringOf(e, "OE");
      FEncryption.UE = StringOf(e, "UE");
      FEncryption.Perms = StringOf(e, "Perms");
    }
  }
  FEncrypted = v != 0 ? spEncrypted : spUnknownEncryption;
}

std::string TRevuzIZOInfo::GetFileID() const {
  if (!FReader->FTrailerDict) return {};
  const TPDFArray* ids = Direct<TPDFArray>(*FReader->FTrailerDict, "ID");
  const TPDFString* first = ids ? ToPDFString(ids->GetItem(0)) : nullptr;
  return first ? first->AsString() : std::string();
}

bool TRevuzIZOInfo::CheckPassword(const std::u16string& Password) const {
  return FCrypt->IsUserPassword(Password) || FCrypt->IsOwnerPassword(Password);
}

bool TRevuzIZOInfo::NeedsNoKey() const {
  // R is stored only for a dictionary the handler reads in full.
  return FEncrypted == spEncrypted && FEncryption.R != 0 && !FEncryption.EncryptStreams &&
         !FEncryption.EncryptStrings;
}

void TRevuzIZOInfo::SetPassword(const std::u16string& Password) {
  FPassword = Password;
  FCrypt->SetPassword(Password);
  GetBasicProperties();
}

bool TRevuzIZOInfo::IsOwnerPassword() const { return FCrypt->IsOwnerPassword(FPassword); }

void TRevuzIZOInfo::GetBasic() {
  GetBasicProperties();
  GetFormFields();
}

void TRevuzIZOInfo::DecryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const {
  TPDFStream* stream = ToStream(Obj);
  if (!stream || FCrypt->FEncrypted != spEncrypted || FReader->IsCompact(ObjNum)) return;
  stream->SetStream(FCrypt->DecryptStreamData(FCrypt->MakeKey(ObjNum, GenNum), stream));
}

void TRevuzIZOInfo::CryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const {
  TPDFStream* stream = ToStream(Obj);
  if (!stream || FCrypt->FEncrypted != spEncrypted || FReader->IsCompact(ObjNum)) return;
  stream->SetStream(FCrypt->EncryptStreamData(FCrypt->MakeKey(ObjNum, GenNum), stream));
}

void TRevuzIZOInfo::ReaderObjStreamDecrypt(int32_t ObjNum, TPDFStream* Stream) {
  // The stream's dictionary was read as an object of the file: its strings are done.
  if (FCrypt && FCrypt->FEncrypted == spEncrypted && Stream)
    Stream->SetStream(FCrypt->DecryptStreamData(FCrypt->MakeKey(ObjNum, 0), Stream));
}

void TRevuzIZOInfo::ReaderObjectDecrypt(int32_t ObjNum, int32_t GenNum, TPDFObject* Object) {
  // Before a password fits there is no key; objects read then (the /Encrypt dictionary)
  // stay as stored.
  if (!FCrypt || FCrypt->FEncrypted != spEncrypted || FCrypt->FPassword.empty()) return;
  if (ObjNum == FEncryptObjNum) return;
  FCrypt->DecryptStrings(FCrypt->MakeKey(ObjNum, GenNum), Object);
}

void TRevuzIZOInfo::ReaderIDChange(void*) {
  if (FCrypt) FCrypt->FFileID = GetFileID();
}

void TRevuzIZOInfo::GetBasicProperties() {
  if (!FReader->FTrailerDict) return;
  FRootRef = FReader->FindDictRef("Root");
  FRootDict = FReader->FindDict("Root");
  FInfoRef = FReader->FindDictRef("Info");
  FInfoDict = FReader->FindDict("Info");
  if (!FRootDict) return;
  FPagesRef = ToIndRef(FRootDict->FindValueByKeyName("Pages", false));
  if (!FPagesRef) return;
  FPagesDict = ToDictionary(FReader->GetObject(FPagesRef->ObjNum, nullptr));
  if (!FPagesDict) return;
  if (FPagesDict->DictType() != "Pages" && FPagesDict->FindIndexByKeyName("Kids") < 0) return;
  if (const TPDFNumeric* count = FPagesDict->GetNumericFor("Count", FReader->CachedLookup()))
    FPageCount = count->AsInteger();
}

void TRevuzIZOInfo::GetFormFields() {
  if (!FRootDict) return;
  FAcroFormDict = FRootDict->GetDictFor("AcroForm", FReader->CachedLookup());
  if (!FAcroFormDict) return;
  if (const TPDFArray* fields = FAcroFormDict->GetArrayFor("Fields", FReader->CachedLookup()))
    FFieldCount = fields->GetCount();
}

}  // namespace pdfengine
