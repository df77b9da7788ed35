// Message digests of the PDF engine: MD5 (RFC 1321) for file identifiers and the key
// derivation of the standard security handler, SHA-256, SHA-384 and SHA-512
// (FIPS 180-4) for the password checks of its newer revisions.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pdfengine {

// ---- MD5 ----

using TMD5Digest = std::array<uint8_t, 16>;

// RFC 1321's context: state, bit count (low word first), input buffer.
struct TMacMD5Context {
  uint32_t State[4];
  uint32_t Count[2];
  uint8_t Buffer[64];
};

TMD5Digest MD5String(const std::string& S);
std::string MD5DigestToString(const TMD5Digest& Digest);
// 32 lower-case hexadecimal digits, high digit of each byte first.
std::string MD5Print(const TMD5Digest& Digest);
// The 16 digest bytes of the whole in-memory stream; an empty stream leaves Result
// as it was.
void MD5Stream(const std::string& Stream, std::string& Result);

void MacMD5Init(TMacMD5Context& Context);
void MacMD5Update(TMacMD5Context& Context, const uint8_t* Input, uint32_t InputLen);
// Writes the digest and wipes the context.
void MacMD5Final(TMD5Digest& Digest, TMacMD5Context& Context);
void MacMD5String(const std::string& S, TMD5Digest& Digest);

// RFC 1321's building blocks.
uint32_t MacF(uint32_t X, uint32_t Y, uint32_t Z);
uint32_t MacG(uint32_t X, uint32_t Y, uint32_t Z);
uint32_t MacH(uint32_t X, uint32_t Y, uint32_t Z);
uint32_t MacI(uint32_t X, uint32_t Y, uint32_t Z);
uint32_t Macrot(uint32_t X, uint32_t N);
void MacFF(uint32_t& A, uint32_t B, uint32_t C, uint32_t D, uint32_t X, uint32_t S, uint32_t AC);
void MacGG(uint32_t& A, uint32_t B, uint32_t C, uint32_t D, uint32_t X, uint32_t S, uint32_t AC);
void MacHH(uint32_t& A, uint32_t B, uint32_t C, uint32_t D, uint32_t X, uint32_t S, uint32_t AC);
void MacII(uint32_t& A, uint32_t B, uint32_t C, uint32_t D, uint32_t X, uint32_t S, uint32_t AC);
// 64 bytes to sixteen words, lowest byte first.
void MacEncode(uint32_t (&Output)[16], const uint8_t* Input);
// Words to bytes, lowest byte first.
void MacDecode(uint8_t* Output, const uint32_t* Input, uint32_t WordCount);
void MacTransform(uint32_t (&State)[4], const uint8_t* Block);

// ---- SHA-2 ----

// Raised by Update and Final on an object that is not initialised.
class EDCP_hash : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TDCP_hash {
 public:
  virtual ~TDCP_hash() = default;
  virtual void Init() = 0;
  virtual void Final(void* Digest) = 0;  // ends with Burn
  virtual void Burn() = 0;
  virtual void Update(const void* Buffer, uint32_t Size) = 0;

 protected:
  void CheckInitialized() const;
  bool fInitialized = false;
};

class TDCP_sha256 : public TDCP_hash {
 public:
  ~TDCP_sha256() override { Burn(); }
  void Init() override;
  void Final(void* Digest) override;  // 32 bytes
  void Burn() override;
  void Update(const void* Buffer, uint32_t Size) override;

 private:
  void Compress();
  uint32_t LenHi = 0, LenLo = 0;
  uint32_t Index = 0;
  uint32_t CurrentHash[8] = {};
  uint8_t HashBuffer[64] = {};
};

class TDCP_sha512base : public TDCP_hash {
 public:
  ~TDCP_sha512base() override { Burn(); }
  void Burn() override;
  void Update(const void* Buffer, uint32_t Size) override;

 protected:
  void Compress();
  // Pads, appends the length and writes the first DigestSize bytes of the state.
  void FinalBytes(void* Digest, uint32_t DigestSize);
  uint64_t LenHi = 0, LenLo = 0;
  uint32_t Index = 0;
  uint64_t CurrentHash[8] = {};
  uint8_t HashBuffer[128] = {};
};

class TDCP_sha384 : public TDCP_sha512base {
 public:
  void Init() override;
  void Final(void* Digest) override;  // 48 bytes
};

class TDCP_sha512 : public TDCP_sha512base {
 public:
  void Init() override;
  void Final(void* Digest) override;  // 64 bytes
};

void SHA256ByteArray(const std::vector<uint8_t>& Data, std::array<uint8_t, 32>& Digest);
void SHA384ByteArray(const std::vector<uint8_t>& Data, std::array<uint8_t, 48>& Digest);
void SHA512ByteArray(const std::vector<uint8_t>& Data, std::array<uint8_t, 64>& Digest);

uint32_t SwapDWord(uint32_t A);
uint64_t SwapDWord64(uint64_t A);

}  // namespace pdfengine
