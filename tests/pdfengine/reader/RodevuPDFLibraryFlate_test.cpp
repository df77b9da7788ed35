/*
 * Tests the Flate decoder and its predictor stage, using zlib to build the input data. InflateStr
 * is fed whole, cut, bit-flipped and trailed streams, and its output is compared with zlib-flate
 * when that tool is installed. A decoded-size limit, changed only through LimitGuard so it is
 * restored afterwards, caps the output. The predictor tests build PNG and TIFF rows with local
 * encoders and sample helpers, then check round trips through InflateStrParms for a table of
 * colour, bit-depth and column shapes, and check that bad parameter sets give empty output.
 */
#include "pdfengine/reader/RodevuPDFLibraryFlate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "../../Oracles.h"
#include "FilterOracles.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;
using testing_support::Parms;
using testing_support::RandomBytes;

// windowBits 15 writes a zlib header and checksum, while a negative value writes raw deflate.
// deflateBound sizes the buffer so that one Z_FINISH call completes, and the result is trimmed to
// total_out.
std::string Deflate(const std::string& data, int windowBits = 15) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Text that compresses like a page's content stream.
std::string ContentLike(size_t n, unsigned seed) { return RandomBytes(n, seed, 12) + "BT /F1 12 Tf (x) Tj ET"; }

// ZEVSetDecodedStreamLimit returns the previous limit. The destructor restores it, so one test's
// cap cannot leak into others.
class LimitGuard {
 public:
  explicit LimitGuard(int64_t limit) : previous_(ZEVSetDecodedStreamLimit(limit)) {}
  ~LimitGuard() { ZEVSetDecodedStreamLimit(previous_); }

 private:
  int64_t previous_;
};

// Empty input, raw deflate and text without a zlib header all give empty output. Bytes after the
// end of the stream are ignored. A stream cut in half yields a non-empty prefix of the data. A
// stream missing only its 4-byte Adler-32 checksum decodes in full.
TEST(InflateStr, WholeDamagedAndHeaderlessStreams) {
  const std::string data = ContentLike(300000, 1);
  const std::string z = Deflate(data);
  EXPECT_EQ(InflateStr(""), "");
  EXPECT_EQ(InflateStr(z), data);
  EXPECT_EQ(InflateStr(z + "garbage after the end"), data);
  EXPECT_EQ(InflateStr(Deflate(data, -15)), "");  // raw deflate: no zlib header
  EXPECT_EQ(InflateStr("xyz"), "");
  const std::string cut = InflateStr(z.substr(0, z.size() / 2));
  EXPECT_GT(cut.size(), 0u);
  EXPECT_LT(cut.size(), data.size());
  EXPECT_EQ(cut, data.substr(0, cut.size()));
  EXPECT_EQ(InflateStr(z.substr(0, z.size() - 4)), data);  // only the checksum missing
}

// A stream that needs a preset dictionary is not decoded, so the output is empty.
TEST(InflateStr, PresetDictionaryStreamsDecodeToNothing) {
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  const std::string dictionary = "dictionary words";
  deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  std::string in = "dictionary words again", out(200, '\0');
  z.next_in = reinterpret_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  EXPECT_EQ(InflateStr(out), "");
}

// Our output equals zlib-flate's up to the point of damage.
TEST(InflateStr, AgreesWithZlibFlateOnDamagedStreams) {
  if (!testing_support::HaveTool("zlib-flate")) MISSING_ORACLE("zlib-flate (qpdf) is not installed");
  const std::string data = ContentLike(200000, 2);
  const std::string z = Deflate(data);
  std::vector<std::string> variants;
  // The cuts include a single byte, the header alone and one byte short of the end.
  for (size_t cut : {size_t{1}, size_t{2}, size_t{3}, size_t{10}, size_t{100}, z.size() / 3, z.size() / 2,
                     z.size() - 5, z.size() - 1})
    variants.push_back(z.substr(0, cut));
  variants.push_back(z + "trailing garbage");
  // XOR with 0x5A corrupts bytes at fixed offsets, including both header bytes.
  for (size_t at : {size_t{0}, size_t{1}, size_t{7}, z.size() / 4, z.size() / 2, z.size() - 2}) {
    std::string flipped = z;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    variants.push_back(flipped);
  }
  // Takes the first 60 bytes of a highly compressible stream, so a short prefix already expands a
  // lot.
  variants.push_back(Deflate(std::string(100000, 'a')).substr(0, 60));
  for (size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(InflateStr(variants[i]), testing_support::RunTool("zlib-flate -uncompress", variants[i]));
  }
}

// With the limit at 100000, both InflateStr and ZEVZDecompressStream stop at exactly that many
// bytes and keep them, and the stream form still returns a non-negative code. Once the guard
// restores the limit, all million bytes come out.
TEST(InflateStr, DecodedStreamsStopAtTheCapKeepingWhatWasDecoded) {
  const std::string zeros = Deflate(std::string(1000000, '\0'));
  {
    const LimitGuard limit(100000);
    EXPECT_EQ(InflateStr(zeros), std::string(100000, '\0'));
    TZEVMemoryStream in(zeros), out;
    EXPECT_GE(ZEVZDecompressStream(in, out), 0);
    EXPECT_EQ(out.DataString(), std::string(100000, '\0'));
  }
  EXPECT_EQ(InflateStr(zeros).size(), 1000000u);
}

TEST(InflateStr, RealCapOnAZlibBomb) {
  // 300 MiB of zeros in about 300 KB: decoding stops at 256 MiB.
  const std::string bomb = Deflate(std::string(300u << 20, '\0'));
  const std::string out = InflateStr(bomb);
  // Only zeros come out, so the cap cuts the data short without adding anything.
  EXPECT_EQ(static_cast<int64_t>(out.size()), kZEVMaxDecodedStreamSize);
  EXPECT_EQ(out.find_first_not_of('\0'), std::string::npos);
}

TEST(ZEVZDecompressStream, InflatesTheRestOfTheStream) {
  const std::string data = ContentLike(100000, 3);
  TZEVMemoryStream in("skip" + Deflate(data)), out;
  // Decoding starts at the stream's current position, so setting it to 4 passes over the "skip"
  // prefix.
  in.SetPosition(4);
  EXPECT_EQ(ZEVZDecompressStream(in, out), Z_OK);
  EXPECT_EQ(out.DataString(), data);
}

// Non-negative zlib codes are returned unchanged, and negative codes raise EZCompressionError. The
// second form also lets Z_DATA_ERROR and Z_BUF_ERROR through.
TEST(ZEVZCompressCheck, RaisesForNegativeCodes) {
  EXPECT_EQ(ZEVZCompressCheck(Z_STREAM_END), Z_STREAM_END);
  EXPECT_THROW(ZEVZCompressCheck(Z_DATA_ERROR), EZCompressionError);
  EXPECT_THROW(ZEVZCompressCheck(Z_MEM_ERROR), EZCompressionError);
  EXPECT_EQ(ZEVZCompressCheckIgnoreDataErrorOrBufferError(Z_DATA_ERROR), Z_DATA_ERROR);
  EXPECT_EQ(ZEVZCompressCheckIgnoreDataErrorOrBufferError(Z_BUF_ERROR), Z_BUF_ERROR);
  EXPECT_THROW(ZEVZCompressCheckIgnoreDataErrorOrBufferError(Z_STREAM_ERROR), EZCompressionError);
}

// ---- Predictors ----

std::string Undo(const std::string& data, int predictor, int colors, int bits, int columns) {
  // out starts as "junk" so the result shows what the call left in it. A failed call is marked
  // with a "FAILED:" prefix.
  std::string out = "junk";
  const bool ok = ZEVUndoPredictor(data, predictor, colors, bits, columns, out);
  return ok ? out : "FAILED:" + out;
}

TEST(Predictors, EdgeCasesOfTheRowLayout) {
  // PNG Up, 4 columns of one 8-bit colour.
  EXPECT_EQ(InflateStrParms(Deflate("\x02\x01\x02\x03\x04\x02\x01\x01\x01\x01"s), Parms(12, 1, 8, 4)),
            "\x01\x02\x03\x04\x02\x03\x04\x05"s);
  // PNG Sub, three 8-bit colours: 3 bytes per pixel.
  EXPECT_EQ(Undo("\x01\x0A\x0B\x0C\x01\x02\x03"s, 11, 3, 8, 2), "\x0A\x0B\x0C\x0B\x0D\x0F"s);
  // Unknown filter type: the row passes unchanged; a short last row is padded.
  EXPECT_EQ(Undo("\x07\x05\x06\x00\x09"s, 10, 1, 8, 2), "\x05\x06\x09\x00"s);
  // Two data bytes for three columns: the missing byte is padded with zero.
  EXPECT_EQ(Undo("\x02\x01"s, 10, 1, 8, 3), "\x01\x00\x00"s);
  // TIFF: 8 bits, and 1 bit (FF is 1,0,1,0,... as differences).
  EXPECT_EQ(Undo("\x01\x01\x01\x01"s, 2, 1, 8, 4), "\x01\x02\x03\x04"s);
  // Each bit is the previous bit XOR its difference. The first bit is 1, and each 1 after it
  // flips, giving 1,0,1,0... which is 0xAA.
  EXPECT_EQ(Undo("\xFF"s, 2, 1, 1, 8), "\xAA"s);
  // Other predictors below 10 only cut rows.
  EXPECT_EQ(Undo("\x01\x02\x03"s, 5, 1, 8, 2), "\x01\x02\x03\x00"s);
  EXPECT_EQ(Undo("", 12, 1, 8, 4), "");
}

TEST(Predictors, BytesPerPixelRoundUp) {
  // Sub with 3 colours of 4 bits (2 bytes per pixel) and 5 colours of 4 bits (3).
  EXPECT_EQ(Undo("\x01\x10\x20\x01\x02\x03"s, 10, 3, 4, 3), "\x10\x20\x11\x22\x14"s);
  EXPECT_EQ(Undo("\x01\x10\x20\x30\x01\x02\x03\x04\x05"s, 10, 5, 4, 3), "\x10\x20\x30\x11\x22\x33\x15\x27"s);
}

// Paeth computes p=a+b-c and picks whichever of a, b or c is nearest to p, preferring a, then b,
// on ties. For (255,0,128), p is 127, so the distances are 128, 127 and 1, and c=128 wins.
TEST(PaethPredictor, PicksTheNearestNeighbour) {
  struct Case {
    uint8_t a, b, c, expected;
  };
  const Case cases[] = {{10, 20, 10, 20}, {20, 10, 10, 20}, {10, 10, 20, 10}, {0, 0, 0, 0},
                        {255, 0, 128, 128}, {100, 200, 150, 150}, {200, 100, 150, 150}};
  for (const auto& c : cases) EXPECT_EQ(PaethPredictor(c.a, c.b, c.c), c.expected);
}

// A test-side encoder for the PNG row filters, working from the raw rows.
std::string EncodePNG(const std::string& raw, size_t rowBytes, size_t bpp, unsigned seed) {
  std::string out;
  for (size_t r = 0; r * rowBytes < raw.size(); ++r) {
    const uint8_t type = static_cast<uint8_t>((r + seed) % 5);
    out += static_cast<char>(type);
    for (size_t j = 0; j < rowBytes; ++j) {
      const auto at = [&](size_t row, size_t col) { return static_cast<uint8_t>(raw[row * rowBytes + col]); };
      const int left = j >= bpp ? at(r, j - bpp) : 0;
      const int up = r > 0 ? at(r - 1, j) : 0;
      const int upperLeft = r > 0 && j >= bpp ? at(r - 1, j - bpp) : 0;
      const int predicted = type == 1   ? left
                            : type == 2 ? up
                            : type == 3 ? (left + up) / 2
                            : type == 4 ? PaethPredictor(static_cast<uint8_t>(left), static_cast<uint8_t>(up),
                                                         static_cast<uint8_t>(upperLeft))
                                        : 0;
      out += static_cast<char>(at(r, j) - predicted);
    }
  }
  return out;
}

// Samples are packed from the most significant bit. For depths below 8, sample k starts at bit
// k*bits and is shifted down from the top of its byte. For 4 bits and k=1 the shift is 8-4-4=0,
// which is the low nibble.
uint32_t GetSample(const std::string& row, size_t k, int bits) {
  if (bits == 16) return (static_cast<uint8_t>(row[2 * k]) << 8) | static_cast<uint8_t>(row[2 * k + 1]);
  if (bits == 8) return static_cast<uint8_t>(row[k]);
  const size_t bit = k * bits;
  return (static_cast<uint8_t>(row[bit / 8]) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

void SetSample(std::string& row, size_t k, int bits, uint32_t v) {
  if (bits == 16) {
    row[2 * k] = static_cast<char>(v >> 8);
    row[2 * k + 1] = static_cast<char>(v);
  } else if (bits == 8) {
    row[k] = static_cast<char>(v);
  } else {
    const size_t bit = k * bits;
    const int shift = static_cast<int>(8 - bits - bit % 8);
    const uint32_t mask = ((1u << bits) - 1) << shift;
    // Masking clears only this sample's bits before the new value is ORed in, so other samples in
    // the same byte stay as they were.
    row[bit / 8] = static_cast<char>((static_cast<uint8_t>(row[bit / 8]) & ~mask) | ((v << shift) & mask));
  }
}

// Raw rows of random samples (padding bits clear) and their TIFF differences.
std::pair<std::string, std::string> TIFFImage(int colors, int bits, int columns, int rows, unsigned seed) {
  // Rows are padded to whole bytes. Each sample is stored as its difference mod 2^bits from the
  // same colour one pixel to the left, and the first pixel of a row is stored unchanged.
  const size_t rowBytes = (static_cast<size_t>(colors) * bits * columns + 7) / 8;
  std::mt19937 random(seed);
  std::string raw, encoded;
  for (int r = 0; r < rows; ++r) {
    std::string rawRow(rowBytes, '\0'), codedRow(rowBytes, '\0');
    // The 32-bit case is separate because 1u << 32 is undefined.
    const uint32_t mask = bits == 32 ? ~0u : (1u << bits) - 1;
    for (size_t k = 0; k < static_cast<size_t>(colors) * columns; ++k) {
      const uint32_t v = random() & mask;
      SetSample(rawRow, k, bits, v);
      const uint32_t before = k >= static_cast<size_t>(colors) ? GetSample(rawRow, k - colors, bits) : 0;
      SetSample(codedRow, k, bits, (v - before) & mask);
    }
    raw += rawRow;
    encoded += codedRow;
  }
  return {raw, encoded};
}

struct ImageShape {
  int colors, bits, columns;
};

// The shapes cover 1, 2, 4, 8 and 16 bits and up to 32 colours. Some rows do not end on a byte
// boundary: 1x1x13 is 13 bits in 2 bytes.
const ImageShape kShapes[] = {{1, 8, 4},  {3, 8, 5},  {4, 16, 3}, {1, 1, 13}, {3, 4, 5},
                              {5, 4, 3},  {2, 2, 7},  {1, 16, 9}, {32, 8, 2}, {1, 4, 1}};

TEST(Predictors, AllPngRowTypesRoundTripThroughFlate) {
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(testing::Message() << shape.colors << "x" << shape.bits << "x" << shape.columns);
    const size_t rowBytes = (static_cast<size_t>(shape.colors) * shape.bits * shape.columns + 7) / 8;
    // bpp is at least 1, so pixels smaller than a byte use the previous byte as their left
    // neighbour.
    const size_t bpp = std::max<size_t>((shape.colors * shape.bits + 7) / 8, 1);
    const std::string raw = RandomBytes(rowBytes * 11, shape.columns);
    // Each of 10..15 decodes any mix of row types. The value is also passed as the encoder's seed,
    // which shifts the type of each row.
    for (int predictor = 10; predictor <= 15; ++predictor)
      EXPECT_EQ(InflateStrParms(Deflate(EncodePNG(raw, rowBytes, bpp, predictor)),
                                Parms(predictor, shape.colors, shape.bits, shape.columns)),
                raw);
  }
}

TEST(Predictors, TiffRoundTripsForEveryBitDepth) {
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(testing::Message() << shape.colors << "x" << shape.bits << "x" << shape.columns);
    const auto [raw, encoded] = TIFFImage(shape.colors, shape.bits, shape.columns, 6, shape.colors * 31);
    EXPECT_EQ(InflateStrParms(Deflate(encoded), Parms(2, shape.colors, shape.bits, shape.columns)), raw);
  }
}

TEST(Predictors, UnusableParametersFailTheDecodeWithoutAllocating) {
  const std::string data = Deflate("\x00\x01\x02\x03"s);
  struct Case {
    int predictor, colors, bits, columns;
  };
  // The rows cover bit depths 3, 0, 32 and -8, colour counts outside 1..32, columns below 1, a
  // width that overflows the row size, and a row 4 bytes over 16 MiB.
  const Case cases[] = {{12, 1, 3, 4},  {12, 1, 0, 4},  {12, 1, 32, 4},      {2, 1, -8, 4},
                        {12, 0, 8, 4},  {12, 33, 8, 4}, {12, -1, 8, 4},      {12, 1, 8, 0},
                        {12, 1, 8, -5}, {2, 32, 16, 2147483647},             {12, 4, 8, (16 << 20) / 4 + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.predictor << " " << c.colors << " " << c.bits << " " << c.columns);
    EXPECT_EQ(InflateStrParms(data, Parms(c.predictor, c.colors, c.bits, c.columns)), "");
  }
  // The largest row allowed still decodes (padded in full).
  EXPECT_EQ(InflateStrParms(data, Parms(12, 4, 8, (16 << 20) / 4)).size(), size_t{16} << 20);
}

TEST(Predictors, OutputStaysWithinTheCap) {
  const LimitGuard limit(1000);
  const std::string rows(3000, '\0');  // 100 PNG rows of 29 bytes + type
  // 3000 bytes form 100 rows of 30. With the cap at 1000, only whole 29-byte rows are kept:
  // 1000/29 is 34 rows, which is 986 bytes.
  const std::string out = Undo(rows, 12, 1, 8, 29);
  EXPECT_EQ(out.size(), 1000u / 29 * 29);
}
}  // namespace
}  // namespace pdfengine
