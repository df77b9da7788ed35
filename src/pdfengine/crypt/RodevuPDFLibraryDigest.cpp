/*
 * Implements MD5, SHA-256, SHA-384 and SHA-512 as init, update and final steps over a fixed block
 * buffer, plus one-shot helpers for strings and byte vectors. MD5 keeps its state in a
 * TMacMD5Context that MacMD5Init, MacMD5Update and MacMD5Final must see in that order, with
 * MacTransform compressing each 64-byte block. The SHA classes share lengths, Index, HashBuffer
 * and CurrentHash: Init loads the start words, Update feeds Absorb, which calls Compress for every
 * full block, and Final pads, appends the length, writes the digest and burns the state.
 * CheckInitialized makes Update or Final throw EDCP_hash outside an Init-to-Final span. Scratch
 * buffers are cleared with Wipe after use.
 */
#include "pdfengine/crypt/RodevuPDFLibraryDigest.h"

#include <algorithm>
#include <cstring>

namespace pdfengine {

namespace {
// Clears memory that held key material; the volatile store keeps the compiler from
// dropping it as dead.
void Wipe(void* p, size_t n) {
  volatile auto* bytes = static_cast<volatile uint8_t*>(p);
  while (n--) *bytes++ = 0;
}
}  // namespace

// ---- MD5 ----

uint32_t MacF(uint32_t X, uint32_t Y, uint32_t Z) { return (X & Y) | (~X & Z); }
// Selects Y where Z is 0 and X where Z is 1.
uint32_t MacG(uint32_t X, uint32_t Y, uint32_t Z) { return (X & Z) | (Y & ~Z); }
uint32_t MacH(uint32_t X, uint32_t Y, uint32_t Z) { return X ^ Y ^ Z; }
uint32_t MacI(uint32_t X, uint32_t Y, uint32_t Z) { return Y ^ (X | ~Z); }
// N is masked to 0..31, and 0 is handled separately because shifting a 32-bit value by 32 is
// undefined.
uint32_t Macrot(uint32_t X, uint32_t N) {
  N &= 31;
  return N == 0 ? X : (X << N) | (X >> (32 - N));
}

// One MD5 step: A becomes B plus the rotated sum of A, the round function, a message word and the
// constant. The callers rotate which variable plays A.
void MacFF(uint32_t& A, uint32_t B, uint32_t C, uint32_t D, uint32_t X, uint32_t S, uint32_t AC) {
  A = B + Macrot(A + MacF(B, C, D) + X + AC, S);
}
void MacGG(uint32_t& A, uint32_t B, uint32_t C, uint32_t D, uint32_t X, uint32_t S, uint32_t AC) {
  A = B + Macrot(A + MacG(B, C, D) + X + AC, S);
}
void MacHH(uint32_t& A, uint32_t B, uint32_t C, uint32_t D, uint32_t X, uint32_t S, uint32_t AC) {
  A = B + Macrot(A + MacH(B, C, D) + X + AC, S);
}
void MacII(uint32_t& A, uint32_t B, uint32_t C, uint32_t D, uint32_t X, uint32_t S, uint32_t AC) {
  A = B + Macrot(A + MacI(B, C, D) + X + AC, S);
}

// Reads 64 bytes as sixteen little-endian words: bytes 01 02 03 04 give 0x04030201.
void MacEncode(uint32_t (&Output)[16], const uint8_t* Input) {
  for (int i = 0; i < 16; ++i)
    Output[i] = static_cast<uint32_t>(Input[4 * i]) | (static_cast<uint32_t>(Input[4 * i + 1]) << 8) |
                (static_cast<uint32_t>(Input[4 * i + 2]) << 16) | (static_cast<uint32_t>(Input[4 * i + 3]) << 24);
}

// The reverse, lowest byte first, for WordCount words; it writes the digest and the 8-byte bit
// count.
void MacDecode(uint8_t* Output, const uint32_t* Input, uint32_t WordCount) {
  for (uint32_t i = 0; i < WordCount; ++i)
    for (int k = 0; k < 4; ++k) Output[4 * i + k] = static_cast<uint8_t>(Input[i] >> (8 * k));
}

void MacTransform(uint32_t (&State)[4], const uint8_t* Block) {
  // The rounds work on copies, and the results are added back into State at the end, chaining this
  // block to all earlier ones.
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  uint32_t x[16];
  MacEncode(x, Block);
  // Round 1
  MacFF(a, b, c, d, x[0], 7, 0xd76aa478);
  MacFF(d, a, b, c, x[1], 12, 0xe8c7b756);
  MacFF(c, d, a, b, x[2], 17, 0x242070db);
  MacFF(b, c, d, a, x[3], 22, 0xc1bdceee);
  MacFF(a, b, c, d, x[4], 7, 0xf57c0faf);
  MacFF(d, a, b, c, x[5], 12, 0x4787c62a);
  MacFF(c, d, a, b, x[6], 17, 0xa8304613);
  MacFF(b, c, d, a, x[7], 22, 0xfd469501);
  MacFF(a, b, c, d, x[8], 7, 0x698098d8);
  MacFF(d, a, b, c, x[9], 12, 0x8b44f7af);
  MacFF(c, d, a, b, x[10], 17, 0xffff5bb1);
  MacFF(b, c, d, a, x[11], 22, 0x895cd7be);
  MacFF(a, b, c, d, x[12], 7, 0x6b901122);
  MacFF(d, a, b, c, x[13], 12, 0xfd987193);
  MacFF(c, d, a, b, x[14], 17, 0xa679438e);
  MacFF(b, c, d, a, x[15], 22, 0x49b40821);
  // Round 2
  MacGG(a, b, c, d, x[1], 5, 0xf61e2562);
  MacGG(d, a, b, c, x[6], 9, 0xc040b340);
  MacGG(c, d, a, b, x[11], 14, 0x265e5a51);
  MacGG(b, c, d, a, x[0], 20, 0xe9b6c7aa);
  MacGG(a, b, c, d, x[5], 5, 0xd62f105d);
  MacGG(d, a, b, c, x[10], 9, 0x02441453);
  MacGG(c, d, a, b, x[15], 14, 0xd8a1e681);
  MacGG(b, c, d, a, x[4], 20, 0xe7d3fbc8);
  MacGG(a, b, c, d, x[9], 5, 0x21e1cde6);
  MacGG(d, a, b, c, x[14], 9, 0xc33707d6);
  MacGG(c, d, a, b, x[3], 14, 0xf4d50d87);
  MacGG(b, c, d, a, x[8], 20, 0x455a14ed);
  MacGG(a, b, c, d, x[13], 5, 0xa9e3e905);
  MacGG(d, a, b, c, x[2], 9, 0xfcefa3f8);
  MacGG(c, d, a, b, x[7], 14, 0x676f02d9);
  MacGG(b, c, d, a, x[12], 20, 0x8d2a4c8a);
  // Round 3
  MacHH(a, b, c, d, x[5], 4, 0xfffa3942);
  MacHH(d, a, b, c, x[8], 11, 0x8771f681);
  MacHH(c, d, a, b, x[11], 16, 0x6d9d6122);
  MacHH(b, c, d, a, x[14], 23, 0xfde5380c);
  MacHH(a, b, c, d, x[1], 4, 0xa4beea44);
  MacHH(d, a, b, c, x[4], 11, 0x4bdecfa9);
  MacHH(c, d, a, b, x[7], 16, 0xf6bb4b60);
  MacHH(b, c, d, a, x[10], 23, 0xbebfbc70);
  MacHH(a, b, c, d, x[13], 4, 0x289b7ec6);
  MacHH(d, a, b, c, x[0], 11, 0xeaa127fa);
  MacHH(c, d, a, b, x[3], 16, 0xd4ef3085);
  MacHH(b, c, d, a, x[6], 23, 0x04881d05);
  MacHH(a, b, c, d, x[9], 4, 0xd9d4d039);
  MacHH(d, a, b, c, x[12], 11, 0xe6db99e5);
  MacHH(c, d, a, b, x[15], 16, 0x1fa27cf8);
  MacHH(b, c, d, a, x[2], 23, 0xc4ac5665);
  // Round 4
  MacII(a, b, c, d, x[0], 6, 0xf4292244);
  MacII(d, a, b, c, x[7], 10, 0x432aff97);
  MacII(c, d, a, b, x[14], 15, 0xab9423a7);
  MacII(b, c, d, a, x[5], 21, 0xfc93a039);
  MacII(a, b, c, d, x[12], 6, 0x655b59c3);
  MacII(d, a, b, c, x[3], 10, 0x8f0ccc92);
  MacII(c, d, a, b, x[10], 15, 0xffeff47d);
  MacII(b, c, d, a, x[1], 21, 0x85845dd1);
  MacII(a, b, c, d, x[8], 6, 0x6fa87e4f);
  MacII(d, a, b, c, x[15], 10, 0xfe2ce6e0);
  MacII(c, d, a, b, x[6], 15, 0xa3014314);
  MacII(b, c, d, a, x[13], 21, 0x4e0811a1);
  MacII(a, b, c, d, x[4], 6, 0xf7537e82);
  MacII(d, a, b, c, x[11], 10, 0xbd3af235);
  MacII(c, d, a, b, x[2], 15, 0x2ad7d2bb);
  MacII(b, c, d, a, x[9], 21, 0xeb86d391);
  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  // x holds words taken from the input, so it is cleared before returning.
  Wipe(x, sizeof x);
}

void MacMD5Init(TMacMD5Context& Context) {
  // Count is the message length in bits, low word in Count[0], high word in Count[1].
  Context.Count[0] = Context.Count[1] = 0;
  Context.State[0] = 0x67452301;
  Context.State[1] = 0xefcdab89;
  Context.State[2] = 0x98badcfe;
  Context.State[3] = 0x10325476;
  std::memset(Context.Buffer, 0, sizeof Context.Buffer);
}

void MacMD5Update(TMacMD5Context& Context, const uint8_t* Input, uint32_t InputLen) {
  // Bytes already waiting in Buffer: the bit count over 8, mod 64. After 70 bytes, Count[0] is 560
  // and index is 6.
  uint32_t index = (Context.Count[0] >> 3) & 0x3F;
  // bits wraps when InputLen is 2^29 or more; the carry test and InputLen >> 29 keep the 64-bit
  // count exact.
  const uint32_t bits = InputLen << 3;
  Context.Count[0] += bits;
  if (Context.Count[0] < bits) ++Context.Count[1];
  Context.Count[1] += InputLen >> 29;
  const uint32_t partLen = 64 - index;
  uint32_t i = 0;
  // When the input fills the buffer, the buffer is completed and compressed, whole 64-byte blocks
  // are compressed straight from Input, and i stops at the first byte of an incomplete block.
  if (InputLen >= partLen) {
    std::memcpy(Context.Buffer + index, Input, partLen);
    MacTransform(Context.State, Context.Buffer);
    for (i = partLen; i + 63 < InputLen; i += 64) MacTransform(Context.State, Input + i);
    index = 0;
  }
  // A tail shorter than a block waits in Buffer for the next Update or for Final.
  if (InputLen > i) std::memcpy(Context.Buffer + index, Input + i, InputLen - i);
}

void MacMD5Final(TMD5Digest& Digest, TMacMD5Context& Context) {
  // A 0x80 byte followed by zeros.
  static const uint8_t kPadding[64] = {0x80};
  uint8_t bits[8];
  // The length is captured first because the two Update calls below raise Count.
  MacDecode(bits, Context.Count, 2);
  const uint32_t index = (Context.Count[0] >> 3) & 0x3F;
  // Padding brings the buffered bytes to 56 mod 64, leaving 8 for the length: index 10 takes 46
  // bytes, and index 60 takes 60, spilling into a second block.
  const uint32_t padLen = index < 56 ? 56 - index : 120 - index;
  MacMD5Update(Context, kPadding, padLen);
  MacMD5Update(Context, bits, 8);
  MacDecode(Digest.data(), Context.State, 4);
  // The whole context is cleared, so it must be initialised again before reuse.
  Wipe(&Context, sizeof Context);
}

void MacMD5String(const std::string& S, TMD5Digest& Digest) {
  TMacMD5Context context;
  MacMD5Init(context);
  const auto* data = reinterpret_cast<const uint8_t*>(S.data());
  size_t left = S.size();
  while (left > 0) {
    // Chunks of at most 2^28 bytes fit the uint32_t length of MacMD5Update.
    const auto n = static_cast<uint32_t>(std::min<size_t>(left, 0x10000000));
    MacMD5Update(context, data, n);
    data += n;
    left -= n;
  }
  MacMD5Final(Digest, context);
}

void MD5Stream(const std::string& Stream, std::string& Result) {
  // Empty input leaves Result as it was.
  if (Stream.empty()) return;
  TMD5Digest digest;
  MacMD5String(Stream, digest);
  Result = MD5DigestToString(digest);
}

TMD5Digest MD5String(const std::string& S) {
  // RFC 1321's value for the empty message, given without hashing.
  TMD5Digest result = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                       0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
  // Returning here keeps the copy below from reading 16 bytes out of an empty string, since
  // MD5Stream writes nothing for empty input.
  if (S.empty()) return result;
  std::string bytes;
  MD5Stream(S, bytes);
  std::memcpy(result.data(), bytes.data(), result.size());
  return result;
}

std::string MD5DigestToString(const TMD5Digest& Digest) {
  // The 16 raw digest bytes, not hex.
  return std::string(reinterpret_cast<const char*>(Digest.data()), Digest.size());
}

std::string MD5Print(const TMD5Digest& Digest) {
  // Two lowercase hex characters per byte, high nibble first: 0xd4 becomes "d4".
  static const char kHex[] = "0123456789abcdef";
  std::string result;
  result.reserve(32);
  for (uint8_t b : Digest) {
    result += kHex[b >> 4];
    result += kHex[b & 15];
  }
  return result;
}

// ---- SHA-2 ----

uint32_t SwapDWord(uint32_t A) { return __builtin_bswap32(A); }
// The big-endian loaders and stores below swap unconditionally, so they give big-endian order only
// on a little-endian host.
uint64_t SwapDWord64(uint64_t A) { return __builtin_bswap64(A); }

void TDCP_hash::CheckInitialized() const {
  // Thrown for Update or Final before Init and after Final, because Final ends with Burn.
  if (!fInitialized) throw EDCP_hash("Hash not initialized");
}

namespace {

// Every caller passes n between 1 and 63, so no shift reaches the word width.
uint32_t Ror32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
uint64_t Ror64(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

uint32_t LoadBE32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return SwapDWord(v);
}
uint64_t LoadBE64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return SwapDWord64(v);
}
void StoreBE32(uint8_t* p, uint32_t v) {
  v = SwapDWord(v);
  std::memcpy(p, &v, 4);
}
void StoreBE64(uint8_t* p, uint64_t v) {
  v = SwapDWord64(v);
  std::memcpy(p, &v, 8);
}

// Fills the block buffer, compressing each full block.
template <size_t BlockSize, typename Compress>
void Absorb(uint8_t (&buffer)[BlockSize], uint32_t& index, const uint8_t* p, uint32_t size, Compress compress) {
  while (size > 0) {
    // Each pass copies as much as fits in the free part of the buffer. index is reset before
    // compress runs, and compress always reads from the buffer's start. On return, index is below
    // BlockSize.
    const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(BlockSize) - index);
    std::memcpy(buffer + index, p, n);
    index += n;
    p += n;
    size -= n;
    if (index == BlockSize) {
      index = 0;
      compress();
    }
  }
}

// SHA-256's constant per round; kK512 holds the 80 that SHA-384 and SHA-512 share.
constexpr uint32_t kK256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint64_t kK512[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

}  // namespace

void TDCP_sha256::Init() {
  // Burn comes first, so a reused object starts with zero lengths, Index 0 and a cleared buffer.
  Burn();
  static constexpr uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(CurrentHash, kInit, sizeof CurrentHash);
  fInitialized = true;
}

void TDCP_sha256::Burn() {
  LenHi = LenLo = 0;
  Index = 0;
  Wipe(HashBuffer, sizeof HashBuffer);
  Wipe(CurrentHash, sizeof CurrentHash);
  fInitialized = false;
}

void TDCP_sha256::Compress() {
  uint32_t w[64];
  // The 16 block words are read big-endian; the other 48 are expanded from them.
  for (int i = 0; i < 16; ++i) w[i] = LoadBE32(HashBuffer + 4 * i);
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Ror32(w[i - 15], 7) ^ Ror32(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Ror32(w[i - 2], 17) ^ Ror32(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = CurrentHash[0], b = CurrentHash[1], c = CurrentHash[2], d = CurrentHash[3];
  uint32_t e = CurrentHash[4], f = CurrentHash[5], g = CurrentHash[6], h = CurrentHash[7];
  // In each of the 64 rounds the eight working words move down one place, with new values entering
  // at a and e.
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (Ror32(e, 6) ^ Ror32(e, 11) ^ Ror32(e, 25)) + ((e & f) ^ (~e & g)) + kK256[i] + w[i];
    const uint32_t t2 = (Ror32(a, 2) ^ Ror32(a, 13) ^ Ror32(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  CurrentHash[0] += a;
  CurrentHash[1] += b;
  CurrentHash[2] += c;
  CurrentHash[3] += d;
  CurrentHash[4] += e;
  CurrentHash[5] += f;
  CurrentHash[6] += g;
  CurrentHash[7] += h;
  Wipe(w, sizeof w);
  // Clearing the buffer keeps every byte past Index zero, which Final relies on for its zero
  // padding.
  Wipe(HashBuffer, sizeof HashBuffer);
}

void TDCP_sha256::Update(const void* Buffer, uint32_t Size) {
  CheckInitialized();
  // The bit length lives in LenHi:LenLo, with the same carry scheme as MD5's count.
  const uint32_t bits = Size << 3;
  LenLo += bits;
  if (LenLo < bits) ++LenHi;
  LenHi += Size >> 29;
  Absorb(HashBuffer, Index, static_cast<const uint8_t*>(Buffer), Size, [this] { Compress(); });
}

void TDCP_sha256::Final(void* Digest) {
  CheckInitialized();
  // Index is below 64 here, and the bytes after it are already zero, because Compress and Burn
  // clear the buffer and Absorb writes only up to Index.
  HashBuffer[Index] = 0x80;
  // From Index 56 on, the 8-byte length no longer fits, so this block is compressed and the length
  // goes into the freshly zeroed one. At Index 55, 0x80 sits at 55 and the length at 56 in the
  // same block.
  if (Index >= 56) Compress();
  StoreBE32(HashBuffer + 56, LenHi);
  StoreBE32(HashBuffer + 60, LenLo);
  Compress();
  auto* out = static_cast<uint8_t*>(Digest);
  for (int i = 0; i < 8; ++i) StoreBE32(out + 4 * i, CurrentHash[i]);
  // The object must be initialised again before it can hash anything else.
  Burn();
}

void TDCP_sha512base::Burn() {
  LenHi = LenLo = 0;
  Index = 0;
  Wipe(HashBuffer, sizeof HashBuffer);
  Wipe(CurrentHash, sizeof CurrentHash);
  fInitialized = false;
}

void TDCP_sha512base::Compress() {
  uint64_t w[80];
  // Same scheme as SHA-256, but on 128-byte blocks with 64-bit words and 80 rounds.
  for (int i = 0; i < 16; ++i) w[i] = LoadBE64(HashBuffer + 8 * i);
  for (int i = 16; i < 80; ++i) {
    const uint64_t s0 = Ror64(w[i - 15], 1) ^ Ror64(w[i - 15], 8) ^ (w[i - 15] >> 7);
    const uint64_t s1 = Ror64(w[i - 2], 19) ^ Ror64(w[i - 2], 61) ^ (w[i - 2] >> 6);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint64_t a = CurrentHash[0], b = CurrentHash[1], c = CurrentHash[2], d = CurrentHash[3];
  uint64_t e = CurrentHash[4], f = CurrentHash[5], g = CurrentHash[6], h = CurrentHash[7];
  for (int i = 0; i < 80; ++i) {
    const uint64_t t1 = h + (Ror64(e, 14) ^ Ror64(e, 18) ^ Ror64(e, 41)) + ((e & f) ^ (~e & g)) + kK512[i] + w[i];
    const uint64_t t2 = (Ror64(a, 28) ^ Ror64(a, 34) ^ Ror64(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  CurrentHash[0] += a;
  CurrentHash[1] += b;
  CurrentHash[2] += c;
  CurrentHash[3] += d;
  CurrentHash[4] += e;
  CurrentHash[5] += f;
  CurrentHash[6] += g;
  CurrentHash[7] += h;
  Wipe(w, sizeof w);
  Wipe(HashBuffer, sizeof HashBuffer);
}

void TDCP_sha512base::Update(const void* Buffer, uint32_t Size) {
  CheckInitialized();
  // Size is widened before the shift so no bits are lost; LenHi only takes the carry out of LenLo.
  const uint64_t bits = static_cast<uint64_t>(Size) << 3;
  LenLo += bits;
  if (LenLo < bits) ++LenHi;
  Absorb(HashBuffer, Index, static_cast<const uint8_t*>(Buffer), Size, [this] { Compress(); });
}

void TDCP_sha512base::FinalBytes(void* Digest, uint32_t DigestSize) {
  CheckInitialized();
  HashBuffer[Index] = 0x80;
  // The length takes 16 bytes from 112, so 0x80 at 112 or later forces an extra block.
  if (Index >= 112) Compress();
  StoreBE64(HashBuffer + 112, LenHi);
  StoreBE64(HashBuffer + 120, LenLo);
  Compress();
  uint8_t full[64];
  for (int i = 0; i < 8; ++i) StoreBE64(full + 8 * i, CurrentHash[i]);
  // All eight words are written, then DigestSize bytes are copied: 48 for SHA-384, dropping the
  // last two words, and 64 for SHA-512.
  std::memcpy(Digest, full, DigestSize);
  Wipe(full, sizeof full);
  Burn();
}

void TDCP_sha384::Init() {
  Burn();
  static constexpr uint64_t kInit[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                        0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                        0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
  std::memcpy(CurrentHash, kInit, sizeof CurrentHash);
  fInitialized = true;
}

// SHA-384 is the SHA-512 compression with other start words, cut to 48 bytes.
void TDCP_sha384::Final(void* Digest) { FinalBytes(Digest, 48); }

void TDCP_sha512::Init() {
  Burn();
  static constexpr uint64_t kInit[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                        0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                        0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
  std::memcpy(CurrentHash, kInit, sizeof CurrentHash);
  fInitialized = true;
}

void TDCP_sha512::Final(void* Digest) { FinalBytes(Digest, 64); }

namespace {
// Create, Init, Update over all bytes (none for an empty array), Final.
template <typename Hash, size_t N>
void HashByteArray(const std::vector<uint8_t>& Data, std::array<uint8_t, N>& Digest) {
  Hash hash;
  hash.Init();
  size_t done = 0;
  while (done < Data.size()) {
    // Chunks of at most 2^28 bytes fit Update's uint32_t size.
    const auto n = static_cast<uint32_t>(std::min<size_t>(Data.size() - done, 0x10000000));
    hash.Update(Data.data() + done, n);
    done += n;
  }
  hash.Final(Digest.data());
}
}  // namespace

void SHA256ByteArray(const std::vector<uint8_t>& Data, std::array<uint8_t, 32>& Digest) {
  // The array lengths, 32, 48 and 64, match each hash's output size, so Final fills the whole
  // array.
  HashByteArray<TDCP_sha256>(Data, Digest);
}
void SHA384ByteArray(const std::vector<uint8_t>& Data, std::array<uint8_t, 48>& Digest) {
  HashByteArray<TDCP_sha384>(Data, Digest);
}
void SHA512ByteArray(const std::vector<uint8_t>& Data, std::array<uint8_t, 64>& Digest) {
  HashByteArray<TDCP_sha512>(Data, Digest);
}

}  // namespace pdfengine
