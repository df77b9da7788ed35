// ASCII85, run-length and hexadecimal decoding, with qpdf as the oracle for streams
// of generated files.
#include "pdfengine/reader/RodevuPDFLibraryAscii85.h"

#include <gtest/gtest.h>

#include "../../Oracles.h"
#include "FilterEncoders.h"
#include "FilterOracles.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryStructureFilters.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;
using testing_support::EncodeAscii85;
using testing_support::EncodeRunLength;
using testing_support::RandomBytes;

// Random bytes with 12 zero bytes at every 40th offset from 0, so that the encoders meet all-zero
// groups and runs. For n = 100 the zeros fill 0–11, 40–51 and 80–91; for n of 12 or less, nothing
// is replaced.
std::string WithZeroRuns(size_t n, unsigned seed) {
  std::string data = RandomBytes(n, seed);
  for (size_t i = 0; i + 12 < n; i += 40) data.replace(i, 12, 12, '\0');
  return data;
}

TEST(Ascii85Decode, EdgeCases) {
  EXPECT_EQ(Ascii85Decode("z"), "\0\0\0\0"s);
  EXPECT_EQ(Ascii85Decode("9jqo^"), "Man ");
  EXPECT_EQ(Ascii85Decode("9jqo^~>"), "Man ");
  EXPECT_EQ(Ascii85Decode("9jqo^BlbD-~>"), "Man is d");
  EXPECT_EQ(Ascii85Decode("9jqo^Bl"), "Man i");  // three digits give two bytes
  EXPECT_EQ(Ascii85Decode("9j q\r\no\t^"), "Man ");
  // A '~' at the very start ends the data before any group.
  EXPECT_EQ(Ascii85Decode("~9jqo^"), "");
  EXPECT_EQ(Ascii85Decode(""), "");
  EXPECT_EQ(Ascii85Decode("9jqo^B"), "Man ");          // one leftover digit writes nothing
  EXPECT_EQ(Ascii85Decode("9jz"), "\0\0\0\0"s);  // the group begun before "z" is dropped
  EXPECT_EQ(Ascii85Decode("9jqo^\x01" "BlbD-"), "Man ");  // any other byte ends the data
  EXPECT_EQ(Ascii85Decode("uuuuu"), "\x08\x78\x0e\xc4"s);  // overflowing group kept modulo 2^32
}

TEST(RLEDecode, EdgeCases) {
  // 0x02 copies the next 3 bytes, 0xFE repeats the next byte 257 - 254 = 3 times, and 0x80 ends
  // the data.
  EXPECT_EQ(RLEDecode("\x02\x41\x42\x43\xFE\x44\x80"s), "\x41\x42\x43\x44\x44\x44"s);
  EXPECT_EQ(RLEDecode("\x05\x41\x42"s), "\x41\x42");
  EXPECT_EQ(RLEDecode(""), "");
  EXPECT_EQ(RLEDecode("\xFE"s), "");
  // Nothing after the 0x80 end byte is read.
  EXPECT_EQ(RLEDecode("\x80\x00\x41"s), "");
  // 0x81 repeats the next byte 257 - 129 = 128 times. On the next line, 0x7F copies 128 literal
  // bytes.
  EXPECT_EQ(RLEDecode("\x81\x41"s), std::string(128, 'A'));
  EXPECT_EQ(RLEDecode("\x7F"s + std::string(128, 'b')), std::string(128, 'b'));
}

TEST(SODecodeHex, LettersBeyondFBecomeZeroPairs) {
  EXPECT_EQ(SODecodeHex("<4142 43>"), "ABC");
  // An odd final digit is padded with 0, so "414" gives 0x41 0x40.
  EXPECT_EQ(SODecodeHex("<414>"), "\x41\x40");
  EXPECT_EQ(SODecodeHex("<4G>"), "\0"s);
  EXPECT_EQ(SODecodeHex("<6a6B\n>"), "jk");
  // Without the opening '<', or without the closing '>' on the next line, the result is empty.
  EXPECT_EQ(SODecodeHex("4142"), "");
  EXPECT_EQ(SODecodeHex("<4142"), "");
  EXPECT_EQ(SODecodeHex("<>"), "");
}

// Each 0x81 pair decodes to 128 bytes, so the 40-byte input would give 2560 bytes and must stop at
// 1000. The 'z' case may stop up to one four-byte group short of the cap. The previous limit is
// restored at the end because EXPECT failures do not abort the test.
TEST(Decoders, OutputStopsAtTheCap) {
  const int64_t previous = ZEVSetDecodedStreamLimit(1000);
  EXPECT_EQ(RLEDecode(std::string(40, '\x81') + "x"), std::string(1000, '\x81'));
  EXPECT_EQ(RLEDecode(EncodeRunLength(RandomBytes(5000, 9))).size(), 1000u);
  EXPECT_LE(Ascii85Decode(std::string(2000, 'z')).size(), 1000u);
  EXPECT_GE(Ascii85Decode(std::string(2000, 'z')).size(), 996u);
  ZEVSetDecodedStreamLimit(previous);
}

TEST(Decoders, EncodedDataRoundTrips) {
  // The sizes include ones that are not multiples of 4, so ASCII85's short last group is covered.
  for (size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 1000, 4099}) {
    SCOPED_TRACE(n);
    const std::string data = WithZeroRuns(n, static_cast<unsigned>(n));
    EXPECT_EQ(Ascii85Decode(EncodeAscii85(data)), data);
    EXPECT_EQ(RLEDecode(EncodeRunLength(data)), data);
  }
}

// qpdf decodes the same streams of a generated file to the same bytes.
TEST(Decoders, AgreeWithQpdfOnStreamsOfGeneratedFiles) {
  if (!testing_support::HaveTool("qpdf")) MISSING_ORACLE("qpdf is not installed");
  std::vector<std::pair<std::string, std::string>> streams;
  std::vector<std::string> ours;
  // Each size adds three streams. MakePdfWithStreams numbers objects from 3, so stream i is object
  // i + 3.
  for (size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 4097, 30001}) {
    const std::string data = WithZeroRuns(n, static_cast<unsigned>(n) + 100);
    streams.push_back({"/ASCII85Decode", EncodeAscii85(data)});
    ours.push_back(Ascii85Decode(streams.back().second));
    streams.push_back({"/RunLengthDecode", EncodeRunLength(data)});
    ours.push_back(RLEDecode(streams.back().second));
    std::string hex;
    for (size_t i = 0; i < data.size(); ++i) {
      static const char kHex[] = "0123456789abcdefABCDEF";
      const auto b = static_cast<uint8_t>(data[i]);
      // High nibbles of 10 or more on odd positions use the uppercase half of kHex. For example,
      // 0xAB at i = 1 gives "Ab". At i % 7 == 3 a newline is added on odd i and a space on even i,
      // to test whitespace between digits.
      hex += kHex[(b >> 4) + ((b >> 4) >= 10 && i % 2 ? 6 : 0)];
      hex += kHex[b & 15];
      if (i % 7 == 3) hex += i % 2 ? "\n" : " ";
    }
    streams.push_back({"/ASCIIHexDecode", hex + ">"});
    ours.push_back(SODecodeHex("<" + hex + ">"));
  }
  // A run-length literal cut short by the end of the data.
  streams.push_back({"/RunLengthDecode", "\x05\x41\x42"s});
  ours.push_back(RLEDecode(streams.back().second));
  // ASCII85 whose last group is short and has no end marker, and an odd hex count.
  streams.push_back({"/ASCII85Decode", "9jqo^Bl~>"});
  ours.push_back(Ascii85Decode(streams.back().second));
  streams.push_back({"/ASCIIHexDecode", "414>"});
  ours.push_back(SODecodeHex("<414>"));

  const auto file = testing_support::TempFile("decoders.pdf");
  testing_support::WriteFile(file, testing_support::MakePdfWithStreams(streams));
  for (size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(testing::Message() << streams[i].first << " #" << i);
    EXPECT_EQ(ours[i], testing_support::QpdfFilteredStream(file, static_cast<int>(i) + 3));
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace pdfengine
