/*
 * Checks the MD5 and SHA-2 functions against pairs of known messages and their expected digests,
 * always comparing lowercase hex text. Small helpers turn a string into a byte vector and a
 * fixed-size digest into hex, so each SHA-2 variant can be called with one string. MD5 is checked
 * through its returning and filling forms, through piecewise context updates, and through its raw
 * 16-byte forms. Messages of repeated 'a' sized around the 64- and 128-byte block ends exercise
 * the padding. The SHA-256 object tests fix the call order Init, Update, Final, and show that use
 * before Init or after Final raises.
 */
#include "pdfengine/crypt/RodevuPDFLibraryDigest.h"

#include <gtest/gtest.h>

namespace pdfengine {
namespace {

// Builds lowercase hex, two characters per byte with the high nibble first: byte 0xAB becomes
// "ab", so a 32-byte digest gives 64 characters.
template <size_t N>
std::string Hex(const std::array<uint8_t, N>& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    // b >> 4 is the high nibble (0 to 15) and indexes kHex directly; b & 15 below picks the low
    // nibble the same way.
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

// Copies every char of s as one byte, embedded '\0' included, so the digest functions see the
// string's exact bytes.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string Sha256(const std::string& s) {
  // Each array is as long as its digest in bytes: 32 for SHA-256, 48 for SHA-384 and 64 for
  // SHA-512, which Hex prints as 64, 96 and 128 characters.
  std::array<uint8_t, 32> d;
  SHA256ByteArray(Bytes(s), d);
  return Hex(d);
}
std::string Sha384(const std::string& s) {
  std::array<uint8_t, 48> d;
  SHA384ByteArray(Bytes(s), d);
  return Hex(d);
}
std::string Sha512(const std::string& s) {
  std::array<uint8_t, 64> d;
  SHA512ByteArray(Bytes(s), d);
  return Hex(d);
}

// One million 'a' bytes run through many blocks: 15625 full 64-byte blocks for MD5 and SHA-256,
// and 7812 full 128-byte blocks plus a partial one for SHA-384 and SHA-512.
const std::string kMillionA(1000000, 'a');
// 56 characters, or 448 bits. With the 0x80 byte and the 8-byte length the padding needs 9 more
// bytes, and 56 + 9 = 65 is over 64, so SHA-256 processes two blocks.
const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// 112 characters, or 896 bits. SHA-384 and SHA-512 add 1 + 16 padding bytes, and 112 + 17 = 129 is
// over 128, so this message also takes two blocks.
const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// Each message is hashed two ways: MD5String returns a digest, while MacMD5String fills one given
// to it. Both results must print as the same expected hex.
TEST(MD5, RFC1321TestSuite) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {kMillionA, "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const auto& [message, expected] : cases) {
    // Only the first 20 characters go into the trace, so the million-'a' case does not flood the
    // failure output.
    SCOPED_TRACE(message.substr(0, 20));
    // The empty message must still give its own digest, unlike MD5Stream below, which writes
    // nothing for empty input.
    EXPECT_EQ(MD5Print(MD5String(message)), expected);
    TMD5Digest direct;
    MacMD5String(message, direct);
    EXPECT_EQ(MD5Print(direct), expected);
  }
}

TEST(MD5, StreamFormsAndPrinting) {
  const TMD5Digest digest = MD5String("abc");
  // MD5DigestToString gives the 16 raw digest bytes. Its first and last bytes must therefore equal
  // the first and last hex pairs of the printed digest of "abc", 90 and 72.
  const std::string bytes = MD5DigestToString(digest);
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x90);
  EXPECT_EQ(static_cast<uint8_t>(bytes[15]), 0x72);
  // MD5Stream leaves result as it was for empty input, so "kept" survives. For "abc" it writes the
  // same raw bytes as MD5DigestToString.
  std::string result = "kept";
  MD5Stream("", result);
  EXPECT_EQ(result, "kept");
  MD5Stream("abc", result);
  EXPECT_EQ(result, bytes);
  // A digest given only two bytes has its other fourteen zero-initialised, so it prints "abcd"
  // followed by 28 zeros.
  EXPECT_EQ(MD5Print(TMD5Digest{0xAB, 0xCD}), "abcd0000000000000000000000000000");
}

TEST(MD5, UpdatesInPiecesEqualOneUpdate) {
  std::string message;
  // i * 7 wraps when cast to char. Because 7 is odd, every 256 steps cycle through all byte
  // values, so the message is binary rather than letters.
  for (int i = 0; i < 1000; ++i) message += static_cast<char>(i * 7);
  TMacMD5Context context;
  MacMD5Init(context);
  size_t done = 0;
  // Piece sizes follow piece*3 % 97 + 1, giving 1, 4, 13, 40, 24, 73, 26 and so on. Updates
  // therefore start and end at many offsets inside a 64-byte block, and the last piece is cut to
  // what remains.
  for (uint32_t piece = 1; done < message.size(); piece = piece * 3 % 97 + 1) {
    const uint32_t n = std::min<uint32_t>(piece, static_cast<uint32_t>(message.size() - done));
    MacMD5Update(context, reinterpret_cast<const uint8_t*>(message.data()) + done, n);
    done += n;
  }
  TMD5Digest pieces;
  MacMD5Final(pieces, context);
  // Equality with a one-shot hash shows that the context buffers partial blocks correctly between
  // updates.
  EXPECT_EQ(pieces, MD5String(message));
  EXPECT_EQ(context.State[0], 0u);  // wiped
}

// Each variant is checked on the empty string, "abc", the two-block message of its block size, and
// one million 'a'.
TEST(SHA2, PublishedVectors) {
  EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256(k448), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256(kMillionA), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(Sha384(""),
            "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b");
  EXPECT_EQ(Sha384("abc"),
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
  EXPECT_EQ(Sha384(k896),
            "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039");
  EXPECT_EQ(Sha384(kMillionA),
            "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985");
  EXPECT_EQ(Sha512(""),
            "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931"
            "bd47417a81a538327af927da3e");
  EXPECT_EQ(Sha512("abc"),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d44"
            "23643ce80e2a9ac94fa54ca49f");
  EXPECT_EQ(Sha512(k896),
            "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329"
            "eeb6dd26545e96e55b874be909");
  EXPECT_EQ(Sha512(kMillionA),
            "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c"
            "5c2c49aa2e4eadb217ad8cc09b");
}

// Messages of 'a' around the block ends, where the padding needs an extra block.
struct BoundaryCase {
  // Number of 'a' bytes in the message. The four strings after it are the expected lowercase hex
  // digests of that message.
  size_t length;
  const char* md5;
  const char* sha256;
  const char* sha384;
  const char* sha512;
};

// 55 is the longest length whose 9 padding bytes still fit one 64-byte block (55 + 9 = 64), so 56
// needs an extra block; 63, 64, 128 and 129 sit at or just past full blocks. For the 128-byte
// block of SHA-384 and SHA-512, 111 + 17 = 128 marks the same edge.
TEST(Digests, PaddingBoundaries) {
  const BoundaryCase cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65", "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318",
       "5d91ac7e74e62b5c728904b40f10784d66b7af9cb6302123e48c92f0432ceb8d2a92c02de77dcb29ed75c4b42bde46f4",
       "b0220c772cbf6c1822e2cb38a437d0e1d58772417a4bbb21c961364f8b6143e05aa6316dca8d1d7b19e16448419076395f6086cb5510"
       "1fbd6d5497b148e1745f"},
      {56, "3b0c8ac703f828b04c6c197006d17218", "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a",
       "8a8d9649ea04e993a6ca7135af7e3392cc5fca84f8531cac7aa3feed4eb98f55dcbe0f3284b61c6f35f98b02cc644b4c",
       "962b64aae357d2a4fee3ded8b539bdc9d325081822b0bfc55583133aab44f18bafe11d72a7ae16c79ce2ba620ae2242d5144809161"
       "945f1367f41b3972e26e04"},
      {63, "b06521f39153d618550606be297466d5", "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34",
       "7e7f097e95b52bb8f53383450ecaf9868187c130981730c03b6d573adfc0b991e365244e5b4bfa082bfb43c517d37120",
       "c1b0f5c6d3b03dfe4a2602e67242f54e344090b66e01100a469b129f583f016c7e27dddeaa438393dcc7ec54b0b57c9ba7af007f9b"
       "56db5f6fb677d972a31362"},
      {64, "014842d480b571495a4a0363793f7367", "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb",
       "2e404b9339da795776e510d96930b3be2904c500395b8cb7413334b82d4dec413b4b8113045a05bbbcff846f027423f6",
       "01d35c10c6c38c2dcf48f7eebb3235fb5ad74a65ec4cd016e2354c637a8fb49b695ef3c1d6f7ae4cd74d78cc9c9bcac9d4f23a7301"
       "9998a7f73038a5c9b2dbde"},
      {111, "089f243d1e831c5879aa375ee364a06e", "6374f73208854473827f6f6a3f43b1f53eaa3b82c21c1a6d69a2110b2a79baad",
       "3c37955051cb5c3026f94d551d5b5e2ac38d572ae4e07172085fed81f8466b8f90dc23a8ffcdea0b8d8e58e8fdacc80a",
       "fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef86818196921760b4beff48404df811b953828274461673c68d04e29"
       "7b0eb7b2b4d60fc6b566a2"},
      {112, "9146ef3527c7cfcc66dc615c3986e391", "f54353008a2553262ecdc4a34749563ba0950e8b0fc8652780b0a614b99683c1",
       "187d4e07cb306103c69967bf544d0dfbe9042577599c73c330abc0cb64c61236d5ed565ee19119d8c31779a38f791fcd",
       "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32bd05f0f1ba33e568b88fd2d970929b719ecbb152f5"
       "8f130a407c8830604b70ca"},
      {127, "020406e1d05cdc2aa287641f7ae2cc39", "c57e9278af78fa3cab38667bef4ce29d783787a2f731d4e12200270f0c32320a",
       "9bd06b1763c2cf7aef40e795dc65bc96d59c41b537f3ad72ebdefd485476b5717c1aeb37c327fe9c1831b12b9efd08ae",
       "828613968b501dc00a97e08c73b118aa8876c26b8aac93df128502ab360f91bab50a51e088769a5c1eff4782ace147dce364255419"
       "9876374291f5d921629502"},
      {128, "e510683b3f5ffe4093d021808bc6ff70", "6836cf13bac400e9105071cd6af47084dfacad4e5e302c94bfed24e013afb73e",
       "edb12730a366098b3b2beac75a3bef1b0969b15c48e2163c23d96994f8d1bef760c7e27f3c464d3829f56c0d53808b0b",
       "b73d1929aa615934e61a871596b3f3b33359f42b8175602e89f7e06e5f658a243667807ed300314b95cacdd579f3e33abdfbe35190"
       "9519a846d465c59582f321"},
      {129, "b325dc1c6f5e7a2b7cf465b9feab7948", "c12cb024a2e5551cca0e08fce8f1c5e314555cc3fef6329ee994a3db752166ae",
       "39b6f5a7b0e781dbc419f72e49b30eaac10f2c98c4403bc610da31067fd1b48f324138c8615d2b496d08d73d5e865326",
       "4f681e0bd53cda4b5a2041cc8a06f2eabde44fb16c951fbd5b87702f07aeab611565b19c47fde30587177ebb852e3971bbd8d3fd30"
       "da18d71037dfbd98420429"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string message(c.length, 'a');
    EXPECT_EQ(MD5Print(MD5String(message)), c.md5);
    EXPECT_EQ(Sha256(message), c.sha256);
    EXPECT_EQ(Sha384(message), c.sha384);
    EXPECT_EQ(Sha512(message), c.sha512);
  }
}

// Update and Final both raise EDCP_hash before Init. After Init, the updates "ab" and "c" must
// equal one "abc". Final ends the initialised state, so a later Update raises again with the text
// checked below.
TEST(SHA2, ObjectsMustBeInitialisedBeforeUse) {
  TDCP_sha256 sha;
  // 64 bytes hold even SHA-512's output, so one buffer serves both objects; only the first 32
  // bytes are compared for SHA-256.
  uint8_t digest[64];
  EXPECT_THROW(sha.Update("x", 1), EDCP_hash);
  EXPECT_THROW(sha.Final(digest), EDCP_hash);
  sha.Init();
  sha.Update("ab", 2);
  sha.Update("c", 1);
  sha.Final(digest);
  std::array<uint8_t, 32> first;
  std::copy(digest, digest + 32, first.begin());
  EXPECT_EQ(Hex(first), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  try {
    sha.Update("x", 1);
    FAIL() << "Update after Final must raise";
  } catch (const EDCP_hash& e) {
    EXPECT_STREQ(e.what(), "Hash not initialized");
  }
  TDCP_sha512 sha512;
  // A separate SHA-512 object that was never initialised must refuse Final in the same way.
  EXPECT_THROW(sha512.Final(digest), EDCP_hash);
}

TEST(SHA2, ByteSwaps) {
  // Reverses byte order: 0x01020304 becomes 0x04030201, and the 64-bit form reverses all eight
  // bytes.
  EXPECT_EQ(SwapDWord(0x01020304u), 0x04030201u);
  EXPECT_EQ(SwapDWord64(0x0102030405060708ull), 0x0807060504030201ull);
}

}  // namespace
}  // namespace pdfengine
