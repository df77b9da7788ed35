/*
 * Checks that a stream decodes through the filters named by /Filter, either one name or an array
 * applied in order, with each filter's parameters taken from /DecodeParms or its short form /DP,
 * and that decoding leaves FStream as stored. Zlib, Ascii85 and PngUp build encoded input from
 * known text. StreamOf parses a dictionary text and wraps the data into a stream of the same
 * structure. A second test gives filter names as indirect references that only a caller's lookup
 * resolves.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "LZWTestEncoder.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {
namespace {

using namespace std::string_literals;

std::string Zlib(const std::string& data) {
  // compressBound gives the worst-case output size; compress writes the real length back into
  // size, and the resize keeps only that much.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  out.resize(size);
  return out;
}

// Encodes each group of up to four bytes as a big-endian number in five base-85 digits counted
// from '!'. A final group of n bytes is zero-padded and keeps only n+1 digits, so 5 input bytes
// give 5 + 2 digits before the "~>" end mark. The 'z' shortcut for a zero group is not used.
std::string Ascii85(const std::string& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); i += 4) {
    const size_t n = std::min<size_t>(4, data.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v * 256 + (k < n ? static_cast<uint8_t>(data[i + k]) : 0);
    char digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    out.append(digits, n + 1);
  }
  return out + "~>";
}

// PNG "Up" rows of the given width over the bytes.
std::string PngUp(const std::string& data, size_t columns) {
  std::string out;
  // Each row gets tag byte 2 and then each byte minus the byte above it, modulo 256, with the
  // first row taken against zeros. For example, rows ABCDE and FGHIJ become \x02ABCDE, then \x02
  // and five bytes of 5. The data's length must be a multiple of columns.
  std::string previous(columns, '\0');
  for (size_t i = 0; i < data.size(); i += columns) {
    out += '\x02';
    for (size_t k = 0; k < columns; ++k) out += static_cast<char>(data[i + k] - previous[k]);
    previous = data.substr(i, columns);
  }
  return out;
}

TPDFStream* StreamOf(TPDFStructure& s, const std::string& dict, const std::string& data) {
  // The cast assumes the dictionary text parses to a dictionary.
  auto* d = static_cast<TPDFDictionary*>(s.Decode(dict));
  return s.NewStreamWithDict(data, d);
}

TEST(GetDecodedStream, FilterChainsAndTheirParameters) {
  const std::string text = "BT /F1 12 Tf 72 712 Td (a statement line) Tj ET";
  // Twenty bytes at five columns fill whole rows, as PngUp requires.
  const std::string rows = "ABCDEFGHIJKLMNOPQRST";  // four rows of five
  struct Case {
    const char* name;
    std::string dict;
    std::string data;
    std::string decoded;
  };
  // A number as /Filter, an unknown name and AHx all pass data on unchanged, while A85, Fl and RL
  // are read as abbreviations. In run length, 0x02 copies the next three bytes, 0xFE repeats the
  // next one 257 - 254 = 3 times, and 0x80 ends. An odd final hex digit gets a zero, so 4 gives
  // 0x40, '@'. An indirect /DecodeParms is ignored, so the rows stay predicted. /DP's four columns
  // lose to /DecodeParms. A failed inflate hands empty data to the next filter.
  const std::vector<Case> cases = {
      {"no filter", "<< >>", text, text},
      {"filter is a number", "<< /Filter 5 >>", text, text},
      {"flate", "<< /Filter /FlateDecode >>", Zlib(text), text},
      {"ascii85 then flate", "<< /Filter [/ASCII85Decode /FlateDecode] >>", Ascii85(Zlib(text)), text},
      {"abbreviations", "<< /Filter [/A85 /Fl] >>", Ascii85(Zlib(text)), text},
      {"predictor through /DP", "<< /Filter /Fl /DP << /Predictor 12 /Columns 5 >> >>", Zlib(PngUp(rows, 5)), rows},
      {"predictor for the second filter only",
       "<< /Filter [/A85 /Fl] /DecodeParms [null << /Predictor 12 /Columns 5 >>] >>",
       Ascii85(Zlib(PngUp(rows, 5))), rows},
      {"DecodeParms wins over DP",
       "<< /Filter /Fl /DecodeParms << /Predictor 12 /Columns 5 >> /DP << /Predictor 12 /Columns 4 >> >>",
       Zlib(PngUp(rows, 5)), rows},
      {"indirect parameters count as absent", "<< /Filter /Fl /DecodeParms 7 0 R >>", Zlib(PngUp(rows, 5)),
       PngUp(rows, 5)},
      {"predictor 1 is plain inflate", "<< /Filter /Fl /DP << /Predictor 1 /Columns 5 >> >>", Zlib(rows), rows},
      {"run length", "<< /Filter /RunLengthDecode >>", "\x02" "abc" "\xFE" "z" "\x80"s, "abczzz"},
      {"RL", "<< /Filter /RL >>", "\x00" "q"s, "q"},
      {"hexadecimal", "<< /Filter /ASCIIHexDecode >>", "41 42 4>", "AB@"},
      {"AHx passes", "<< /Filter /AHx >>", "4142>", "4142>"},
      {"image filter after flate", "<< /Filter [/FlateDecode /DCTDecode] >>", Zlib("\xFF\xD8jpeg"s), "\xFF\xD8jpeg"s},
      {"unknown name passes", "<< /Filter [/Crypt /Fl] >>", Zlib(text), text},
      {"failed decoder gives nothing to the next", "<< /Filter [/Fl /A85] >>", "not zlib", ""},
      {"lzw early change", "<< /Filter /LZWDecode >>", testing_support::LZWEncode(text), text},
      {"lzw without early change", "<< /Filter /LZWDecode /DecodeParms << /EarlyChange 0 >> >>",
       testing_support::LZWEncode(text, {false}), text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh structure per case keeps each case's objects apart.
    TPDFStructure s;
    TPDFStream* stream = StreamOf(s, c.dict, c.data);
    EXPECT_EQ(stream->GetDecodedStream(), c.decoded);
    EXPECT_EQ(stream->FStream, c.data);  // decoding leaves the stream as stored
  }
}

TEST(GetDecodedStreamWithLookup, IndirectFilterNamesGoThroughTheLookup) {
  TPDFStructure s;
  TPDFStructure other;
  TPDFObject* flate = other.Decode("/FlateDecode");
  // Object 8 is an array whose second name is itself a reference, so items of a resolved array are
  // resolved too.
  TPDFObject* chain = other.Decode("[/A85 9 0 R]");
  const TPDFFindObjectEvent lookup = [&](TPDFIndRef* ref) -> TPDFObject* {
    if (ref->ObjNum == 8) return chain;
    if (ref->ObjNum == 9) return flate;
    return nullptr;
  };
  const std::string text = "q 1 0 0 1 0 0 cm Q";
  TPDFStream* direct = StreamOf(s, "<< /Filter 9 0 R >>", Zlib(text));
  EXPECT_EQ(direct->GetDecodedStreamWithLookup(lookup), text);
  EXPECT_EQ(direct->GetDecodedStream(), Zlib(text));  // no lookup: the name stays unknown
  TPDFStream* array = StreamOf(s, "<< /Filter 8 0 R >>", Ascii85(Zlib(text)));
  EXPECT_EQ(array->GetDecodedStreamWithLookup(lookup), text);
}

}  // namespace
}  // namespace pdfengine
