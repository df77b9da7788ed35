#include "pdfengine/crypt/RodevuPDFLibraryEncrypt.h"

#include <gtest/gtest.h>

#include "CryptTestBytes.h"

namespace pdfengine {
namespace {

using testing_support::FromHex;
using testing_support::ToHex;

// The key stream at a few offsets of RFC 6229 (the stream is the cipher of zero bytes).
TEST(ARC4, KeyStreamOfRFC6229) {
  struct Case {
    const char* key;
    size_t offset;
    const char* stream;
  };
  const Case cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
      {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
      {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
      {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.offset));
    const std::string stream = ARC4Encrypt(FromHex(c.key), std::string(c.offset + 16, '\0'));
    ASSERT_EQ(stream.size(), c.offset + 16);
    EXPECT_EQ(ToHex(stream.substr(c.offset)), c.stream);
  }
}

TEST(ARC4, RoundTripLongKeysAndRefusals) {
  const std::string key = "Key";
  const std::string text = "Plaintext";
  const std::string cipher = ARC4Encrypt(key, text);
  EXPECT_EQ(ToHex(cipher), "bbf316e8d940af0ad3");
  EXPECT_EQ(ARC4Encrypt(key, cipher), text);
  EXPECT_EQ(ARC4Encrypt(key, ""), "");

  // Only the first 256 key bytes feed the schedule.
  std::string longKey;
  for (int i = 0; i < 300; ++i) longKey += static_cast<char>(i * 7 + 1);
  EXPECT_EQ(ARC4Encrypt(longKey, text), ARC4Encrypt(longKey.substr(0, 256), text));

  // Without a key there is no key stream: nothing comes out rather than the data.
  EXPECT_EQ(ARC4Encrypt("", text), "");
}

}  // namespace
}  // namespace pdfengine
