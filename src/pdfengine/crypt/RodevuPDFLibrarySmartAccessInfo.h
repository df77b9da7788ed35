// The security handler of an opened file as the direct-access document meets it: what
// kind of protection the file has, the password check, and the key holder that
// decrypts strings and streams of protected files.
//
// This is the handler's outline only. It tells protected files from others, and it
// accepts no password yet, so every protected file reports a bad password and is never
// opened; the key holder's operations are therefore never reached from a file. The
// standard security handler (keys, RC4, AES) replaces the bodies of CheckPassword,
// SetPassword, MakeKey and the decryption routines (DecryptObject, EncryptObject,
// DecryptStreamBytes), and hooks the reader's object-stream and identifier events in
// the constructor; the document calls nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pdfengine {

class TRevuzIZOReader;
class TPDFObject;
class TPDFStream;

enum TRevuzIZOEncrypted : uint8_t {
  spDecrypted = 0,          // the trailer has no /Encrypt
  spEncrypted = 1,          // protected by a handler this engine reads
  spUnknownEncryption = 2,  // an /Encrypt whose /V is 0 or missing
};

// Holds the file key and makes the key of each object.
class TRevuzIZOCrypt {
 public:
  virtual ~TRevuzIZOCrypt() = default;

  // The object key for an object and generation number.
  std::string MakeKey(int32_t ObjNum, int32_t GenNum) const;
  // Every string and stream inside Obj, decrypted (encrypted) in place with Key.
  void DecryptObject(const std::string& Key, TPDFObject* Obj) const;
  void EncryptObject(const std::string& Key, TPDFObject* Obj) const;
  // Whether a protected file stores Stream encrypted: cross-reference streams never
  // are, metadata streams not when the file says /EncryptMetadata false. Every
  // decryption and encryption of a stream asks this.
  bool IsEncryptedStream(const TPDFStream* Stream) const;
  // A decrypted copy of Stream's stored bytes (the bytes as they are for a stream that
  // is not encrypted); Stream is not changed.
  std::string DecryptStreamData(const std::string& Key, const TPDFStream* Stream) const;

  TRevuzIZOEncrypted FEncrypted = spDecrypted;
  // The file's /EncryptMetadata (true when absent).
  bool FEncryptMetadata = true;

 protected:
  // The cipher of a stream's bytes. The outline returns Data as it is; tests put a
  // cipher of their own here.
  virtual std::string DecryptStreamBytes(const std::string& Key, const std::string& Data) const;
};

class TRevuzIZOInfo {
 public:
  // Reads the kind of protection and the file identifier of the reader's file. With
  // NoBasic false (the only use) the catalogue is not loaded yet.
  TRevuzIZOInfo(TRevuzIZOReader* Reader, const std::u16string& InitialPassword, bool NoBasic);
  TRevuzIZOInfo(const TRevuzIZOInfo&) = delete;
  TRevuzIZOInfo& operator=(const TRevuzIZOInfo&) = delete;

  // Whether Password is the user or the owner password of the file.
  bool CheckPassword(const std::u16string& Password) const;
  // Keeps the password and derives the file key from it.
  void SetPassword(const std::u16string& Password);
  // The bytes of the first string of the trailer's /ID; empty when there is none.
  std::string GetFileID() const { return FFileID; }
  // Every string and stream inside Obj, decrypted in place with the key of the object.
  void DecryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const;
  // The reader's event handlers.
  void ReaderObjStreamDecrypt(int32_t ObjNum, TPDFStream* Stream);
  void ReaderIDChange(void* Sender);

  TRevuzIZOCrypt* Crypt() const { return FCrypt.get(); }
  // Puts Crypt in the place of the key holder; it takes over what the handler read of
  // the file's protection.
  void SetCrypt(std::unique_ptr<TRevuzIZOCrypt> Crypt);

  TRevuzIZOEncrypted FEncrypted = spDecrypted;

 private:
  TRevuzIZOReader* FReader;
  std::unique_ptr<TRevuzIZOCrypt> FCrypt = std::make_unique<TRevuzIZOCrypt>();
  std::u16string FPassword;
  std::string FFileID;
};

}  // namespace pdfengine
