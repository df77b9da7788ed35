/*
 * Implements AES in CBC mode over 32-bit round tables that MakeTables builds at compile time, with
 * whole-block and padded string routines on top. A key of 16, 24 or 32 bytes is expanded into 10,
 * 12 or 14 rounds. The decryption schedule is rearranged for the equivalent inverse cipher, so
 * CipherBlock runs both directions with one loop and only swaps tables and S-box. qplaes256enc and
 * qplaes256dec chain the blocks. RunBlockLayer adapts them to std::string and turns any refusal
 * into an empty result. AESEncryptString and AESDecryptString add and remove the random IV and the
 * pad.
 */
#include "pdfengine/crypt/RodevuPDFLibraryAES.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

namespace pdfengine {

namespace {

// AES blocks are 16 bytes for every key length; the same value bounds the IV length and the pad.
constexpr size_t kBlock = 16;
// The largest schedule: 14 rounds, four words each, and the initial key.
constexpr size_t kMaxScheduleWords = 4 * (14 + 1);

// ---- Tables, computed once at compile time from the field arithmetic ----

constexpr uint8_t XTime(uint8_t X) { return static_cast<uint8_t>((X << 1) ^ ((X & 0x80) ? 0x1B : 0)); }

// Shift-and-add in the AES field: for each set bit of B, the current multiple of A is XORed in
// while A is doubled by XTime. For example, Mul(s, 3) is s XOR XTime(s).
constexpr uint8_t Mul(uint8_t A, uint8_t B) {
  uint8_t product = 0;
  for (; B; B >>= 1, A = XTime(A))
    if (B & 1) product ^= A;
  return product;
}

constexpr uint8_t Rotl8(uint8_t X, int N) { return static_cast<uint8_t>((X << N) | (X >> (8 - N))); }

// The N == 0 case avoids a shift by 32, which is undefined; MakeTables passes 0, 8, 16 and 24.
constexpr uint32_t Ror32(uint32_t X, int N) { return N == 0 ? X : (X >> N) | (X << (32 - N)); }

// S and Si are inverse permutations of the 256 byte values: Si[S[x]] == x for every x.
struct TAESTables {
  uint8_t S[256] = {};
  uint8_t Si[256] = {};
  // Round tables: SubBytes and MixColumns (encryption), InvSubBytes and InvMixColumns
  // (decryption) for each byte position of a column.
  uint32_t Te[4][256] = {};
  uint32_t Td[4][256] = {};
};

constexpr TAESTables MakeTables() {
  TAESTables t;
  // The S-box: the multiplicative inverse (walked as powers of 3 against powers of its
  // inverse) followed by the affine map.
  uint8_t p = 1;
  uint8_t q = 1;
  do {
    // p is multiplied by 3 (p XOR XTime(p)). Because 3 generates every nonzero byte, p returns to
    // 1 only after all 255 of them, and q, divided by 3 in step, stays p's inverse.
    p = static_cast<uint8_t>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
    q = static_cast<uint8_t>(q ^ (q << 1));
    q = static_cast<uint8_t>(q ^ (q << 2));
    q = static_cast<uint8_t>(q ^ (q << 4));
    if (q & 0x80) q = static_cast<uint8_t>(q ^ 0x09);
    const uint8_t affine = static_cast<uint8_t>(q ^ Rotl8(q, 1) ^ Rotl8(q, 2) ^ Rotl8(q, 3) ^ Rotl8(q, 4));
    t.S[p] = static_cast<uint8_t>(affine ^ 0x63);
  } while (p != 1);
  // 0 has no inverse, so the loop never reaches it; its entry is the affine map of 0 alone.
  t.S[0] = 0x63;
  // Si is filled by inverting S, which is possible because S is a permutation.
  for (int x = 0; x < 256; ++x) t.Si[t.S[x]] = static_cast<uint8_t>(x);
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = t.S[x];
    const uint8_t si = t.Si[x];
    // e is the MixColumns column for a byte s entering row 0, (2s, s, s, 3s) from the top byte
    // down; d is Si[x] times (14, 9, 13, 11) for decryption.
    const uint32_t e = static_cast<uint32_t>(Mul(s, 2)) << 24 | static_cast<uint32_t>(s) << 16 |
                       static_cast<uint32_t>(s) << 8 | Mul(s, 3);
    const uint32_t d = static_cast<uint32_t>(Mul(si, 14)) << 24 | static_cast<uint32_t>(Mul(si, 9)) << 16 |
                       static_cast<uint32_t>(Mul(si, 13)) << 8 | Mul(si, 11);
    for (int k = 0; k < 4; ++k) {
      // Rotating right by 8k moves the column to row k: Te[1][x] is (3s, 2s, s, s). The four
      // lookups of one output column can therefore simply be XORed.
      t.Te[k][x] = Ror32(e, 8 * k);
      t.Td[k][x] = Ror32(d, 8 * k);
    }
  }
  return t;
}

// Evaluated at compile time, so no table setup runs when the program starts; S, Si, Te and Td are
// aliases into it.
constexpr TAESTables kTables = MakeTables();
constexpr auto& S = kTables.S;
constexpr auto& Si = kTables.Si;
constexpr auto& Te = kTables.Te;
constexpr auto& Td = kTables.Td;

// Big-endian: byte 0 lands in the top 8 bits, matching Byte(W, 0) and Store.
uint32_t Load(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) << 24 | static_cast<uint32_t>(P[1]) << 16 | static_cast<uint32_t>(P[2]) << 8 |
         P[3];
}

void Store(uint8_t* P, uint32_t W) {
  P[0] = static_cast<uint8_t>(W >> 24);
  P[1] = static_cast<uint8_t>(W >> 16);
  P[2] = static_cast<uint8_t>(W >> 8);
  P[3] = static_cast<uint8_t>(W);
}

// N counts from the top byte: Byte(0x11223344, 1) is 0x22.
uint8_t Byte(uint32_t W, int N) { return static_cast<uint8_t>(W >> (24 - 8 * N)); }

// ---- Key schedules ----

struct TAESKey {
  // Round r uses Words[4r] to Words[4r + 3]; the 14-round case fills all 60.
  uint32_t Words[kMaxScheduleWords] = {};
  int Rounds = 0;
};

uint32_t SubWord(uint32_t W) {
  return static_cast<uint32_t>(S[Byte(W, 0)]) << 24 | static_cast<uint32_t>(S[Byte(W, 1)]) << 16 |
         static_cast<uint32_t>(S[Byte(W, 2)]) << 8 | S[Byte(W, 3)];
}

// The encryption schedule of a 16-, 24- or 32-byte key; false for other lengths.
bool ExpandEncryptKey(const uint8_t* Key, size_t KeyLength, TAESKey& K) {
  if (KeyLength != 16 && KeyLength != 24 && KeyLength != 32) return false;
  // A 16-byte key gives nk 4, 10 rounds and 44 words; a 32-byte key gives nk 8, 14 rounds and 60
  // words.
  const size_t nk = KeyLength / 4;
  K.Rounds = static_cast<int>(nk) + 6;
  const size_t total = 4 * (static_cast<size_t>(K.Rounds) + 1);
  for (size_t i = 0; i < nk; ++i) K.Words[i] = Load(Key + 4 * i);
  uint8_t rcon = 1;
  for (size_t i = nk; i < total; ++i) {
    uint32_t temp = K.Words[i - 1];
    // The first word of every nk-word group is rotated left by one byte, substituted, and XORed
    // with rcon in its top byte; rcon doubles in the field each time.
    if (i % nk == 0) {
      temp = SubWord((temp << 8) | (temp >> 24)) ^ (static_cast<uint32_t>(rcon) << 24);
      rcon = XTime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      // Only 32-byte keys (nk 8) take this extra substitution, at i % 8 == 4.
      temp = SubWord(temp);
    }
    K.Words[i] = K.Words[i - nk] ^ temp;
  }
  return true;
}

// The schedule of the equivalent inverse cipher: round keys in reverse order, the inner
// ones through InvMixColumns.
bool ExpandDecryptKey(const uint8_t* Key, size_t KeyLength, TAESKey& K) {
  TAESKey e;
  // Decryption round r uses encryption round key Rounds - r.
  if (!ExpandEncryptKey(Key, KeyLength, e)) return false;
  K.Rounds = e.Rounds;
  for (int r = 0; r <= K.Rounds; ++r)
    for (int c = 0; c < 4; ++c) {
      // For inner rounds, passing the bytes through S before Td applies InvMixColumns alone: Td
      // was built from Si, and Si[S[b]] is b, so the substitution cancels.
      uint32_t w = e.Words[4 * (K.Rounds - r) + c];
      if (r > 0 && r < K.Rounds)
        w = Td[0][S[Byte(w, 0)]] ^ Td[1][S[Byte(w, 1)]] ^ Td[2][S[Byte(w, 2)]] ^ Td[3][S[Byte(w, 3)]];
      K.Words[4 * r + c] = w;
    }
  return true;
}

bool ValidRounds(const TAESKey& K) { return K.Rounds == 10 || K.Rounds == 12 || K.Rounds == 14; }

// ---- One block ----

// The rounds of either direction: Tables and Box are the round tables and the S-box of
// the direction, and the k-th byte of each column comes from the column k places on
// (encryption: ShiftRows) or back (decryption: InvShiftRows).
void CipherBlock(const TAESKey& K, const uint8_t* In, uint8_t* Out, const uint32_t (&Tables)[4][256],
                 const uint8_t (&Box)[256], bool Forward) {
  // With c = 0, forward k = 1 reads column 1 and backward k = 1 reads column 3; & 3 keeps the
  // index in 0..3.
  const auto from = [Forward](int c, int k) { return (Forward ? c + k : c + 4 - k) & 3; };
  const uint32_t* rk = K.Words;
  uint32_t s[4];
  for (int c = 0; c < 4; ++c) s[c] = Load(In + 4 * c) ^ rk[c];
  // Rounds 1 to Rounds - 1 are full table rounds; the last round follows the loop without
  // MixColumns.
  for (int r = 1; r < K.Rounds; ++r) {
    rk += 4;
    uint32_t t[4];
    for (int c = 0; c < 4; ++c)
      t[c] = Tables[0][Byte(s[c], 0)] ^ Tables[1][Byte(s[from(c, 1)], 1)] ^ Tables[2][Byte(s[from(c, 2)], 2)] ^
             Tables[3][Byte(s[from(c, 3)], 3)] ^ rk[c];
    // t is needed because each new column reads three other columns of the old state.
    std::memcpy(s, t, sizeof s);
  }
  rk += 4;
  // Last round: S-box bytes only, rows shifted, and the final round key at Words[4 * Rounds].
  for (int c = 0; c < 4; ++c) {
    const uint32_t w = static_cast<uint32_t>(Box[Byte(s[c], 0)]) << 24 |
                       static_cast<uint32_t>(Box[Byte(s[from(c, 1)], 1)]) << 16 |
                       static_cast<uint32_t>(Box[Byte(s[from(c, 2)], 2)]) << 8 | Box[Byte(s[from(c, 3)], 3)];
    Store(Out + 4 * c, w ^ rk[c]);
  }
}

void EncryptBlock(const TAESKey& K, const uint8_t* In, uint8_t* Out) { CipherBlock(K, In, Out, Te, S, true); }

void DecryptBlock(const TAESKey& K, const uint8_t* In, uint8_t* Out) { CipherBlock(K, In, Out, Td, Si, false); }

// ---- The string routines' common road ----

using TBlockLayer = int (*)(const uint8_t*, size_t, const uint8_t*, uint8_t*, const uint8_t*, size_t);

std::string RunBlockLayer(TBlockLayer Layer, const std::string& Key, const std::string& IV, const std::string& Data) {
  // Empty data returns empty at once, before the key is checked.
  if (Data.empty()) return {};
  uint8_t iv[kBlock] = {};
  // Only the first 16 IV bytes are used; a shorter IV leaves zeros after it.
  std::memcpy(iv, IV.data(), std::min(IV.size(), kBlock));
  // result is sized before the call because the layer writes Data.size() bytes straight into it.
  std::string result(Data.size(), '\0');
  const int refused = Layer(reinterpret_cast<const uint8_t*>(Data.data()), Data.size(),
                            reinterpret_cast<const uint8_t*>(Key.data()), reinterpret_cast<uint8_t*>(result.data()),
                            iv, Key.size());
  // A refusal returns empty instead of the zero-filled buffer.
  if (refused) return {};
  return result;
}

}  // namespace

int qplaes256enc(const uint8_t* In, size_t Count, const uint8_t* Key, uint8_t* Out, const uint8_t* IV,
                 size_t KeyLength) {
  TAESKey k;
  // Every check runs before anything is written to Out.
  if (Count % kBlock != 0 || !ExpandEncryptKey(Key, KeyLength, k) || !ValidRounds(k)) return 1;
  uint8_t chain[kBlock];
  // chain is a copy, so the caller's IV is untouched; afterwards it holds the previous ciphertext
  // block.
  std::memcpy(chain, IV, kBlock);
  for (size_t at = 0; at < Count; at += kBlock) {
    uint8_t block[kBlock];
    for (size_t i = 0; i < kBlock; ++i) block[i] = static_cast<uint8_t>(In[at + i] ^ chain[i]);
    // Encrypting into chain makes the block both the output and the next block's chain value.
    EncryptBlock(k, block, chain);
    std::memcpy(Out + at, chain, kBlock);
  }
  return 0;
}

int qplaes256dec(const uint8_t* In, size_t Count, const uint8_t* Key, uint8_t* Out, const uint8_t* IV,
                 size_t KeyLength) {
  TAESKey k;
  if (Count % kBlock != 0 || !ExpandDecryptKey(Key, KeyLength, k) || !ValidRounds(k)) return 1;
  uint8_t chain[kBlock];
  std::memcpy(chain, IV, kBlock);
  for (size_t at = 0; at < Count; at += kBlock) {
    // In and Out may be the same buffer: the ciphertext block is kept before it is
    // overwritten.
    uint8_t cipher[kBlock];
    uint8_t plain[kBlock];
    std::memcpy(cipher, In + at, kBlock);
    DecryptBlock(k, cipher, plain);
    // Plaintext is the block decryption XOR the previous ciphertext, or the IV for the first
    // block.
    for (size_t i = 0; i < kBlock; ++i) Out[at + i] = static_cast<uint8_t>(plain[i] ^ chain[i]);
    std::memcpy(chain, cipher, kBlock);
  }
  return 0;
}

std::string AES256EncryptString(const std::string& Key, const std::string& IV, const std::string& Data) {
  return RunBlockLayer(qplaes256enc, Key, IV, Data);
}

std::string AES256DecryptString(const std::string& Key, const std::string& IV, const std::string& Data) {
  return RunBlockLayer(qplaes256dec, Key, IV, Data);
}

std::string AESEncryptStringNoPadding(const std::string& Key, const std::string& IV, const std::string& Data) {
  return AES256EncryptString(Key, IV, Data);
}

std::string AESEncryptString(const std::string& Key, const std::string& Data) {
  std::string iv;
  for (int i = 0; i < 4; ++i) {
    // Four numbers from 0 to 2^31 - 2, each lowest byte first.
    const uint32_t n = ZEVRandom(0x7FFFFFFF);
    for (int b = 0; b < 4; ++b) iv += static_cast<char>(n >> (8 * b));
  }
  // pad is 1 to 16: 5 bytes get eleven bytes of value 11 (16 in all), and 16 bytes get a full
  // block of sixteen 16s (32 in all).
  const size_t pad = kBlock - Data.size() % kBlock;
  std::string padded = Data;
  padded.append(pad, static_cast<char>(pad));
  const std::string cipher = AES256EncryptString(Key, iv, padded);
  // A rejected key yields empty, not an IV alone.
  if (cipher.empty()) return {};
  return iv + cipher;
}

std::string AESDecryptString(const std::string& Key, const std::string& Data) {
  // 16 bytes or fewer leave no ciphertext after the IV.
  if (Data.size() <= kBlock) return {};
  const std::string p = AES256DecryptString(Key, Data.substr(0, kBlock), Data.substr(kBlock));
  if (p.empty()) return {};
  const auto b = static_cast<uint8_t>(p.back());
  // p is at least 16 bytes here, so p.size() - b cannot wrap; every one of the last b bytes must
  // equal b.
  if (b < 1 || b > kBlock) return {};
  for (size_t i = p.size() - b; i < p.size(); ++i)
    if (static_cast<uint8_t>(p[i]) != b) return {};
  return p.substr(0, p.size() - b);
}

}  // namespace pdfengine
