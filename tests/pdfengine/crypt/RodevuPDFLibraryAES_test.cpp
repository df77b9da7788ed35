/*
 * Checks the engine's AES routines against fixed known answers and against inputs they must
 * refuse. Hex keys and texts go in through FromHex and results are compared through ToHex. The
 * no-pad routines take the vector as an argument. AESEncryptString and AESDecryptString instead
 * carry a 16-byte vector in front of the ciphertext and add or strip the pad. The block layer
 * qplaes256enc and qplaes256dec is also called directly, to check its result codes, that it leaves
 * the caller's buffers alone, and that it can decrypt in place.
 */
#include "pdfengine/crypt/RodevuPDFLibraryAES.h"

#include <gtest/gtest.h>

#include "CryptTestBytes.h"

namespace pdfengine {
namespace {

using testing_support::FromHex;
using testing_support::ToHex;

// Sixteen zero bytes, one AES block: CBC XORs the first block with this vector, which leaves it
// unchanged, so one block gives the bare cipher.
const std::string kZeroIV(16, '\0');

// One block with a zero initialization vector is the bare cipher of FIPS-197's examples;
// the key length alone picks the variant.
TEST(AES, BlockCipherOfFIPS197) {
  const std::string plain = FromHex("00112233445566778899aabbccddeeff");
  const std::pair<const char*, const char*> cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  // The keys are 16, 24 and 32 bytes long, so the AES256-named routines are expected to serve all
  // three key sizes.
  for (const auto& [key, cipher] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(ToHex(AES256EncryptString(FromHex(key), kZeroIV, plain)), cipher);
    // With exactly one block in, the padded and no-pad encrypt routines must give the same 16
    // bytes.
    EXPECT_EQ(ToHex(AESEncryptStringNoPadding(FromHex(key), kZeroIV, plain)), cipher);
    EXPECT_EQ(AES256DecryptString(FromHex(key), kZeroIV, FromHex(cipher)), plain);
  }
}

// The CBC examples of SP 800-38A: four chained blocks each way.
TEST(AES, CBCOfSP800_38A) {
  const std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
  // Four 16-byte blocks; CBC feeds each cipher block into the next, so a wrong chain shows up from
  // the second block on.
  const std::string plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::pair<const char*, const char*> cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
      {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
       "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
       "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
  };
  for (const auto& [key, cipher] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(ToHex(AES256EncryptString(FromHex(key), iv, plain)), cipher);
    EXPECT_EQ(ToHex(AES256DecryptString(FromHex(key), iv, FromHex(cipher))), ToHex(plain));
  }
}

// Where the block layer cannot work, every no-pad routine gives nothing, and the layer
// itself reports the refusal without writing.
TEST(AES, RefusedKeysAndLengthsGiveNothing) {
  const std::string key16(16, 'k');
  const std::string block(16, 'd');
  struct Case {
    const char* what;
    std::string key, data;
  };
  // Data that is not a whole number of blocks, keys that are not 16, 24 or 32 bytes, and empty
  // data are all expected to give nothing.
  const Case cases[] = {
      {"data of 15 bytes", key16, std::string(15, 'd')},
      {"data of 17 bytes", key16, std::string(17, 'd')},
      {"empty key", "", block},
      {"key of 15 bytes", std::string(15, 'k'), block},
      {"key of 20 bytes", std::string(20, 'k'), block},
      {"key of 33 bytes", std::string(33, 'k'), block},
      {"no data", key16, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AES256EncryptString(c.key, kZeroIV, c.data), "");
    EXPECT_EQ(AES256DecryptString(c.key, kZeroIV, c.data), "");
    EXPECT_EQ(AESEncryptStringNoPadding(c.key, kZeroIV, c.data), "");
    // AESDecryptString takes the vector in front of the data, so the vector is prepended here.
    EXPECT_EQ(AESDecryptString(c.key, kZeroIV + c.data), "");
    // With no data there is no byte in out that could show a stray write.
    if (c.data.empty()) continue;
    // Filled with 'x' so that any write by the refused call shows up at the check below.
    std::string out(c.data.size(), 'x');
    const auto* in = reinterpret_cast<const uint8_t*>(c.data.data());
    const auto* k = reinterpret_cast<const uint8_t*>(c.key.data());
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    const auto* iv = reinterpret_cast<const uint8_t*>(kZeroIV.data());
    // The block layer is expected to return 1 when it refuses.
    EXPECT_EQ(qplaes256enc(in, c.data.size(), k, o, iv, c.key.size()), 1);
    EXPECT_EQ(qplaes256dec(in, c.data.size(), k, o, iv, c.key.size()), 1);
    EXPECT_EQ(out, std::string(c.data.size(), 'x'));
  }
}

TEST(AES, BlockLayerKeepsTheCallersVectorAndDecryptsInPlace) {
  const std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
  const std::string plain(48, 'p');
  // 48 bytes make three whole blocks, so the no-pad routine adds nothing.
  std::string data = AES256EncryptString(key, iv, plain);
  auto* bytes = reinterpret_cast<uint8_t*>(data.data());
  // The same buffer is both input and output, and 0 means success.
  ASSERT_EQ(qplaes256dec(bytes, data.size(), reinterpret_cast<const uint8_t*>(key.data()), bytes,
                         reinterpret_cast<const uint8_t*>(iv.data()), key.size()),
            0);
  EXPECT_EQ(data, plain);
  // The layer must keep its running chain vector to itself and not write it back into the caller's
  // iv.
  EXPECT_EQ(ToHex(iv), "000102030405060708090a0b0c0d0e0f");
}

TEST(AES, PaddedStringsCarryTheirVectorAndPad) {
  const std::string key(32, '\x5a');
  struct Case {
    size_t length, encrypted;
  };
  // The output is the 16-byte vector plus the data padded up to the next multiple of 16, always
  // with at least one pad byte. For example, 16 bytes give 16 + 32 = 48, and 100 bytes give 16 +
  // 112 = 128.
  for (const Case c : {Case{0, 32}, Case{1, 32}, Case{15, 32}, Case{16, 48}, Case{31, 48}, Case{100, 128}}) {
    SCOPED_TRACE(c.length);
    std::string data;
    for (size_t i = 0; i < c.length; ++i) data += static_cast<char>(i);
    const std::string first = AESEncryptString(key, data);
    const std::string second = AESEncryptString(key, data);
    ASSERT_EQ(first.size(), c.encrypted);
    EXPECT_NE(first, second);  // a fresh vector each time
    EXPECT_EQ(AESDecryptString(key, first), data);
    EXPECT_EQ(AESDecryptString(key, second), data);
    // The pad, seen through the no-pad road: n bytes of value n.
    const std::string padded = AES256DecryptString(key, first.substr(0, 16), first.substr(16));
    // For example, length 15 with 32 bytes out gives n = 1, a single 0x01; length 16 with 48 bytes
    // out gives sixteen bytes of 0x10.
    const size_t n = c.encrypted - 16 - c.length;
    EXPECT_EQ(padded.substr(c.length), std::string(n, static_cast<char>(n)));
  }
}

TEST(AES, InvalidPadsAndShortDataGiveNothing) {
  const std::string key(16, '\x33');
  const std::string iv = "0123456789abcdef";
  // One block is encrypted without padding, so its own last byte is what gets read as the pad
  // length.
  const auto sealed = [&](const std::string& lastBlock) { return iv + AES256EncryptString(key, iv, lastBlock); };
  struct Case {
    const char* what;
    std::string data;
    std::string expected;
  };
  // A valid pad is a last byte from 1 to 16 with that many equal bytes; anything else, or data
  // with no block after the vector, gives nothing.
  const Case cases[] = {
      {"valid pad of 3", sealed("abcdefghijklm\x03\x03\x03"), "abcdefghijklm"},
      {"a whole block of pad", sealed(std::string(16, '\x10')), ""},
      {"last byte 0", sealed(std::string("abcdefghijklmno") + '\0'), ""},
      {"last byte above 16", sealed("abcdefghijklmno\x11"), ""},
      {"pad bytes that differ", sealed("abcdefghijklm\x02\x03\x03"), ""},
      {"the vector alone", iv, ""},
      {"shorter than a vector", iv.substr(0, 10), ""},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AESDecryptString(key, c.data), c.expected);
  }
}

}  // namespace
}  // namespace pdfengine
