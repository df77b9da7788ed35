// The standard security handler of an opened file, as the direct-access document meets
// it: what kind of protection the file has (TRevuzIZOInfo, made once per opened file),
// and the key holder (TRevuzIZOCrypt) that checks passwords, derives the file key and
// the key of each object, and decrypts strings and streams with RC4 or AES.
//
// Revisions 2 to 4 derive the file key with MD5 and RC4 from the padded password, the
// owner entry, the permission bits and the file identifier; revisions 5 and 6 check the
// password with SHA-2 against salted hashes and unwrap the file key with AES-256. Only
// the handler named "Standard" with the crypt filter "StdCF" is read, where streams
// and strings each use it or /Identity (stored as they are; also where the file names
// no filter for them); with any other filter every password fails. Nothing here
// raises: failures are false results or empty byte strings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pdfengine {

class TRevuzIZOReader;
class TPDFObject;
class TPDFDictionary;
class TPDFIndRef;
class TPDFStream;
class TPDFNumeric;

enum TRevuzIZOEncrypted : uint8_t {
  spDecrypted = 0,          // the trailer has no /Encrypt
  spEncrypted = 1,          // /Encrypt with a nonzero /V, whether or not it is read
  spUnknownEncryption = 2,  // an /Encrypt whose /V is 0, missing or not a number
};

enum TRevuzIZOEncryptionAlgorithm : uint8_t { eaRC4, eaAES };

enum TRevuzIZOEncryptionStrength : uint8_t {
  ssStd,              // RC4, 40 bits
  ss128Bit,           // RC4, 128 bits
  ssAES128Bit,        // AES-128
  ssAES256Bit,        // AES-256, revision 5
  ssVariable,         // RC4, 41 to 127 bits
  ssAES256BitAcroX,   // AES-256, revision 6
};

enum TRevuzIZOPermission : uint8_t { spCanPrint = 1, spCanCopy = 2, spCanChange = 4, spCanAddNotes = 8 };
using TRevuzIZOPermissions = uint8_t;  // a set of TRevuzIZOPermission bits
enum TRevuzIZOExtraPermission : uint8_t {
  spCanFillFields = 1,
  spCanCopyAccess = 2,
  spCanAssemble = 4,
  spCanPrintFull = 8,
};
using TRevuzIZOExtraPermissions = uint8_t;  // a set of TRevuzIZOExtraPermission bits

// The values of /Encrypt, zero or empty where nothing supported was found.
struct TRevuzIZOEncryption {
  // In bits for RC4, as the crypt filter says for AES-128 (16 or 128), 32 for AES-256.
  int32_t Length = 0;
  int32_t R = 0;
  int32_t V = 0;
  std::string O;
  std::string U;
  uint32_t P = 0;  // the bit pattern of the signed number in the file
  TRevuzIZOEncryptionAlgorithm Algorithm = eaRC4;
  std::string OE;
  std::string UE;
  std::string Perms;
  bool EncryptMetadata = true;
  // Whether streams (/StmF) and strings (/StrF) go through the crypt filter; false where
  // they are /Identity, named so or left out, which stores them as they are. Both true
  // for versions 1 and 2, and wherever the dictionary is not read.
  bool EncryptStreams = true;
  bool EncryptStrings = true;
};

// The key holder: password checks, the file key and the keys of objects.
class TRevuzIZOCrypt {
 public:
  TRevuzIZOCrypt(const TRevuzIZOEncryption& Parm, TRevuzIZOEncrypted Encrypted, const std::string& FileID);
  // A key holder of no file (tests put a cipher of their own behind it).
  TRevuzIZOCrypt() = default;
  virtual ~TRevuzIZOCrypt() = default;
  TRevuzIZOCrypt(const TRevuzIZOCrypt&) = delete;
  TRevuzIZOCrypt& operator=(const TRevuzIZOCrypt&) = delete;

  // Accepts Password when it is the user or the owner password: the file key it gives
  // becomes the one objects are decrypted with. A wrong one leaves that key as it was.
  void SetPassword(const std::u16string& NewPassword);
  // The password checks. Each leaves the file key it computed in EncryptionKey (for
  // revisions 5 and 6 only when it succeeded). A password is put through each check once:
  // asking again gives the remembered answer and key without the work.
  bool IsUserPassword(const std::u16string& Password);
  bool IsOwnerPassword(const std::u16string& Password);

  // The key of one indirect object: the file key itself for AES-256, else derived from
  // it and the object's number and generation.
  std::string MakeKey(int32_t ObjNum, int32_t GenNum) const;
  // Every string and stream inside Obj decrypted (encrypted) in place with Key, each
  // only where it uses the crypt filter. Streams stored in the clear (see IsClearStream)
  // are left as they are, dictionary included, both ways.
  void DecryptObject(const std::string& Key, TPDFObject* Obj) const;
  void EncryptObject(const std::string& Key, TPDFObject* Obj) const;
  // Every string inside Obj (stream dictionaries included) decrypted in place; stream
  // data is left for DecryptStreamData.
  void DecryptStrings(const std::string& Key, TPDFObject* Obj) const;
  // Whether a protected file stores Stream's data encrypted: not when streams are
  // /Identity, nor for the streams it stores in the clear (see IsClearStream). Every
  // decryption and encryption of a stream's data asks this.
  bool IsEncryptedStream(const TPDFStream* Stream) const;
  // Whether Stream is stored in the clear, dictionary included: cross-reference streams
  // always, metadata streams when the file says /EncryptMetadata false.
  bool IsClearStream(const TPDFStream* Stream) const;
  // The stream's stored bytes decrypted, as a copy: the stream is not changed. The stored
  // bytes unchanged for a file that is not protected and for streams stored in the clear.
  std::string DecryptStreamData(const std::string& Key, const TPDFStream* Stream) const;
  // The reverse: the stream's bytes encrypted into their stored form, as a copy.
  std::string EncryptStreamData(const std::string& Key, const TPDFStream* Stream) const;

  // The MD5 and RC4 key derivation of revisions 2 to 4 (work fields in, work fields out).
  void GenerateEncryptionKeys();
  // The revision 6 password hash of Input (password, salt and, for owner checks, the 48
  // bytes of /U in UserEntry); 32 bytes.
  std::string CalculateVer6Hash(const std::string& Input, const std::string& Password,
                                const std::string& UserEntry) const;
  void DecodePermKey(uint32_t P);

  // How many password checks did their work rather than answer from memory.
  int64_t ChecksComputed() const { return FChecksComputed; }

  std::string IndObjEncKey;
  std::string EncryptionKey;
  // "!" and the password once SetPassword accepted it; empty otherwise.
  std::u16string FPassword;
  TRevuzIZOEncryption FEncryption;
  TRevuzIZOEncrypted FEncrypted = spDecrypted;
  // The file's /EncryptMetadata (true unless a version 4 dictionary says false).
  bool FEncryptMetadata = true;
  uint32_t PermKey = 0;
  TRevuzIZOPermissions FPermissions = 0;
  TRevuzIZOExtraPermissions FExtraPermissions = 0;
  TRevuzIZOEncryptionStrength FEncryptionStrength = ssStd;
  std::string OwnerKey;
  std::string UserKey;
  std::string FOwnerPassword;
  std::string FUserPassword;
  bool MalformedPermKey = false;
  // The /OE, /UE and /Perms of new revision 6 encryption set up for writing a file; this
  // engine only reads, so they stay empty.
  std::string OwnerEncKey;
  std::string UserEncKey;
  std::string PermsKey;
  std::string FFileID;

 protected:
  // The cipher of a stream's stored bytes.
  virtual std::string DecryptStreamBytes(const std::string& Key, const std::string& Data) const;

 private:
  // A check done, and what it left behind.
  struct TCheck {
    std::u16string Password;
    bool Owner = false;
    bool Result = false;
    std::string Key;  // EncryptionKey after the check
    uint32_t P = 0;   // FEncryption.P after the check
  };

  bool Check(const std::u16string& Password, bool Owner);
  void SetStrength();
  bool IsAES256() const;
  // The length of an MD5-derived file key, and whether the strong form applies.
  size_t KeyBytes() const;
  bool Strong() const;
  bool CheckRC4User(const std::string& Password);
  bool CheckRC4Owner(const std::string& Password);
  // UserKey against /U: in full for 40-bit revision 2, else on 16 bytes.
  bool UserKeyMatches() const;
  bool CheckAES256(const std::string& Password, bool Owner);
  // Hash of Data for the revision-5/6 checks: SHA-256, or the revision 6 hash.
  std::string Hash(const std::string& Data, const std::string& Password, const std::string& UserEntry) const;
  void ReadPerms();
  enum class TWalk { Decrypt, Encrypt, StringsOnly };
  void Walk(const std::string& Key, TPDFObject* Obj, TWalk How, int Depth) const;
  std::string Cipher(const std::string& Key, const std::string& Bytes, bool Decrypt) const;

  std::vector<TCheck> FChecks;
  int64_t FChecksComputed = 0;
};

class TRevuzIZOInfo {
 public:
  // Reads /Encrypt and the file identifier of the reader's file, hooks the reader's
  // object-stream and identifier events and gives the key holder InitialPassword. With
  // NoBasic true the catalogue facts are read as well (for an unprotected file, or a
  // protected one whose password fits).
  TRevuzIZOInfo(TRevuzIZOReader* Reader, const std::u16string& InitialPassword, bool NoBasic);
  ~TRevuzIZOInfo();
  TRevuzIZOInfo(const TRevuzIZOInfo&) = delete;
  TRevuzIZOInfo& operator=(const TRevuzIZOInfo&) = delete;

  // Whether Password is the user or the owner password of the file.
  bool CheckPassword(const std::u16string& Password) const;
  // Whether the file's pages read without any key: a protected file whose streams and
  // strings are both /Identity (named so or left out), so that at most what /EFF covers
  // (attachments) is encrypted. Such a file opens without a password.
  bool NeedsNoKey() const;
  // Keeps the password, gives it to the key holder and reads the catalogue facts.
  void SetPassword(const std::u16string& Password);
  // The bytes of the first string of the trailer's direct /ID array; empty otherwise.
  std::string GetFileID() const;
  // Decrypts in place what Obj, read from the file as object ObjNum, still holds
  // encrypted: a stream's data. Its strings were decrypted when it was read, and an
  // object stored inside an object stream has nothing encrypted of its own.
  void DecryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const;
  // The reverse of DecryptObject: a stream's data encrypted back into its stored form
  // (with RC4 the very bytes of the file; AES draws a new vector). Strings stay as the
  // reader keeps them, decrypted.
  void CryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const;
  bool IsOwnerPassword() const;
  void GetBasic();
  // The reader's event handlers. Once a password was accepted, the strings of every
  // object the reader parses from the file are decrypted (the /Encrypt dictionary's own
  // are stored in the clear), and the data of every object stream it loads.
  void ReaderObjStreamDecrypt(int32_t ObjNum, TPDFStream* Stream);
  void ReaderObjectDecrypt(int32_t ObjNum, int32_t GenNum, TPDFObject* Object);
  void ReaderIDChange(void* Sender);

  TRevuzIZOCrypt* Crypt() const { return FCrypt.get(); }
  // Puts Crypt in the place of the key holder; it takes over what the handler read of
  // the file's protection.
  void SetCrypt(std::unique_ptr<TRevuzIZOCrypt> Crypt);

  int32_t FPageCount = 0;
  TPDFDictionary* FRootDict = nullptr;
  TPDFIndRef* FRootRef = nullptr;
  TPDFDictionary* FInfoDict = nullptr;
  TPDFIndRef* FInfoRef = nullptr;
  TPDFDictionary* FPagesDict = nullptr;
  TPDFIndRef* FPagesRef = nullptr;
  TPDFDictionary* FEncryptDict = nullptr;
  TPDFDictionary* FAcroFormDict = nullptr;
  std::string FVersion;
  TRevuzIZOEncrypted FEncrypted = spDecrypted;
  TRevuzIZOEncryption FEncryption;
  std::u16string FPassword;
  int32_t FFieldCount = 0;
  // Stays empty: only a report on the file, outside the reading of text, would fill it.
  std::string FDocID;

 private:
  void GetEncryption();
  void GetBasicProperties();
  void GetFormFields();
  // The version 4 and 5 crypt filter "StdCF" of /CF; nullptr when there is none. /CF,
  // the filter and the filter's /CFM and /Length may be references; the other values of
  // /Encrypt are read direct only.
  TPDFDictionary* StdCryptFilter(TPDFDictionary& Encrypt) const;
  std::string FilterMethod(const TPDFDictionary& Filter) const;
  const TPDFNumeric* FilterLength(const TPDFDictionary& Filter) const;

  TRevuzIZOReader* FReader;
  std::unique_ptr<TRevuzIZOCrypt> FCrypt;
  // The object number of an indirect /Encrypt dictionary; 0 for a direct one.
  int32_t FEncryptObjNum = 0;
  // What the reader's events reach: this handler, or nothing once it is gone.
  std::shared_ptr<TRevuzIZOInfo*> FHookTarget;
};

}  // namespace pdfengine
