/*
 * Tests the LZW decompressor. Decode runs a fresh decompressor with a chosen early-change setting
 * and bit fill order, and Codes packs hand-picked nine-bit codes so a test can feed an exact code
 * sequence. Round trips go through the test encoder for several data shapes and both early-change
 * settings. Other tests cover undefined codes, padding bits, a table that fills without a clear,
 * the decoded-size cap and predictors applied after decoding.
 */
#include "pdfengine/reader/RodevuPDFLibraryLZW.h"

#include <gtest/gtest.h>

#include "FilterOracles.h"
#include "FilterEncoders.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;
using testing_support::CodeWriter;
using testing_support::LZWEncode;
using testing_support::LZWOptions;
using testing_support::Parms;
using testing_support::RandomBytes;

// The defaults, early change on and the top fill order, are the settings the standard example
// needs.
std::string Decode(const std::string& input, bool earlyChange = true,
                   TPDFLZWFillOrder order = TPDFLZWFillOrder::foTop) {
  TPDFLZWDecompressor lzw;
  lzw.FEarlyChange = earlyChange;
  lzw.FFillOrder = order;
  return lzw.Decompress(input);
}

// Nine-bit codes, most significant bit first.
std::string Codes(std::initializer_list<int> codes) {
  // Each code is written nine bits wide, and the sequences below stay short enough that nine bits
  // still hold every code.
  CodeWriter writer;
  for (int c : codes) writer.Put(static_cast<uint32_t>(c), 9);
  return writer.Bytes();
}

TEST(LZW, TheStandardExample) {
  EXPECT_EQ(Decode("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01"s), "\x2D\x2D\x2D\x2D\x2D\x41\x2D\x2D\x2D\x42"s);
}

TEST(LZW, RoundTripsWithAndWithoutEarlyChange) {
  struct Case {
    std::string data;
    const char* what;
  };
  const Case cases[] = {
      {"", "empty"},
      {"A", "one byte"},
      {std::string(100000, 'x'), "one long run"},
      {RandomBytes(50000, 1, 4), "four letters: long entries, several clears"},
      {RandomBytes(30000, 2), "random bytes: the table fills fast"},
      {RandomBytes(200000, 3, 40), "text-like"},
  };
  for (const auto& c : cases) {
    for (bool early : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (early ? " early" : " late"));
      LZWOptions options;
      options.earlyChange = early;
      EXPECT_EQ(Decode(LZWEncode(c.data, options), early), c.data);
    }
  }
}

TEST(LZW, LeastSignificantBitFirst) {
  LZWOptions options;
  options.msbFirst = false;
  const std::string data = RandomBytes(20000, 4, 16);
  EXPECT_EQ(Decode(LZWEncode(data, options), true, TPDFLZWFillOrder::foBottom), data);
}

TEST(LZW, UndefinedCodesEndDecoding) {
  EXPECT_EQ(Decode(Codes({256, 65, 300, 66, 257})), "A");  // beyond the next free entry
  EXPECT_EQ(Decode(Codes({300, 65, 257})), "");             // a first code must be a byte
  EXPECT_EQ(Decode(Codes({256, 258, 65, 257})), "");        // so must the code after a clear
  EXPECT_EQ(Decode(Codes({65, 256, 257, 66})), "A");
  EXPECT_EQ(Decode(Codes({65, 256, 256, 66, 257})), "AB");  // repeated clears
  // After 65 the next free entry is 258, so 258 is the previous string plus its own first byte,
  // "AA", and the output is "A" + "AA".
  EXPECT_EQ(Decode(Codes({65, 258, 257})), "AAA");          // the one code not yet in the table
  // 65 then 66 adds 258 as "AB", so 259 is the next free entry and decodes as "B" + "B", giving
  // "ABBB".
  EXPECT_EQ(Decode(Codes({65, 66, 259, 257})), "ABBB");
  // 260 lies past the next free entry 259, so decoding stops after "AB".
  EXPECT_EQ(Decode(Codes({65, 66, 260, 257})), "AB");
}

TEST(LZW, PaddingBitsAreNeverReadAsCodes) {
  // Three codes take 27 bits, so the fourth byte carries 5 padding bits, too few to form a code.
  EXPECT_EQ(Decode(Codes({65, 66, 67})), "ABC");                          // 27 bits in 4 bytes
  // Eight codes fill exactly 72 bits, nine whole bytes, with no padding at all.
  EXPECT_EQ(Decode(Codes({65, 66, 67, 68, 69, 70, 71, 72})), "ABCDEFGH");  // 72 bits exactly
  LZWOptions options;
  options.endCode = false;
  const std::string data = RandomBytes(5000, 5, 8);
  EXPECT_EQ(Decode(LZWEncode(data, options)), data);
}

// A table that fills without a clear code would need entries past its end; decoding
// stops there instead of rewriting the last entry over and over.
TEST(LZW, AFullTableWithoutClearEndsDecoding) {
  LZWOptions options;
  options.clearWhenFull = false;
  const std::string data = RandomBytes(60000, 6);
  const std::string out = Decode(LZWEncode(data, options));
  // The output stops short of the input but is a true prefix of it.
  EXPECT_GT(out.size(), 3000u);
  EXPECT_LT(out.size(), data.size());
  EXPECT_EQ(out, data.substr(0, out.size()));

  // The worst case of the old growth: code 4095 repeated, each time one byte longer.
  CodeWriter writer;
  writer.Put(256, 9);
  writer.Put(65, 9);
  int width = 9;
  // Each code names the entry being defined, up to 4095, and from there on repeats 4095.
  for (int entry = 258; entry < 4200; ++entry) {
    const int code = std::min(entry, 4095);
    writer.Put(static_cast<uint32_t>(code), width);
    // Entry 510 is (1 << 9) - 2, so codes are ten bits from there; 1022 and 2046 widen them to
    // eleven and twelve.
    if (entry == (1 << width) - 2 && width < 12) ++width;
  }
  const std::string bomb = Decode(writer.Bytes());
  // Repeating 4095 more than four thousand times must stay under this bound, and the output holds
  // only the letter A.
  EXPECT_LT(bomb.size(), 5000u * 4096u);
  EXPECT_EQ(bomb.find_first_not_of('A'), std::string::npos);
}

TEST(LZW, OutputStopsAtTheCap) {
  // The call returns the old limit, which is set back after the check.
  const int64_t previous = ZEVSetDecodedStreamLimit(12345);
  const std::string data = RandomBytes(100000, 7, 3);
  EXPECT_EQ(Decode(LZWEncode(data)), data.substr(0, 12345));
  ZEVSetDecodedStreamLimit(previous);
}

TEST(LZW, PredictorAfterDecoding) {
  TPDFLZWDecompressor lzw;
  lzw.FEarlyChange = true;
  const std::string rows = "\x02\x01\x02\x03\x04\x02\x01\x01\x01\x01"s;
  // Each five-byte row starts with PNG filter type 2 (Up); the second row adds 1 to each byte
  // above it: 1+1=2 up to 4+1=5.
  EXPECT_EQ(lzw.Decompress(LZWEncode(rows), Parms(12, 1, 8, 4)), "\x01\x02\x03\x04\x02\x03\x04\x05"s);
  EXPECT_EQ(lzw.Decompress(LZWEncode(rows), Parms(1, 1, 8, 4)), rows);
  EXPECT_EQ(lzw.Decompress(LZWEncode(rows), Parms(12, 1, 7, 4)), "");
}

}  // namespace
}  // namespace pdfengine
