#include "pdfengine/text/RodevuPDFLibraryImageDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "FunctionObjects.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"
#include "pdfengine/text/RodevuPDFLibraryRendererTokenizer.h"

namespace pdfengine {
namespace {

using testing_support::PDFObjects;

std::string Deflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), level);
  out.resize(size);
  return out;
}

// The tokens the interpreter reads after the image, up to the first string.
std::vector<std::string> TokensAfter(std::string_view content, int32_t position) {
  std::vector<std::string> tokens;
  for (;;) {
    const std::string_view token = NextToken(content, position);
    if (token.empty()) break;
    tokens.emplace_back(token);
    if (token[0] == '(') break;
  }
  return tokens;
}

struct ImageCase {
  const char* name;
  std::string content;  // from BI on
  bool found;
  std::vector<std::string> after;  // tokens from the returned position to the first string
  std::string data;                // the image bytes
};

TEST(InlineImages, StepsOverTheDataToTheTextAfterIt) {
  const std::string stored = Deflate(std::string("EI \x01\x02\x03\x04\x05\x06\x07\x08\x09", 12) + "EI abcdefghijkl", 0);
  const std::string runLength = Deflate(std::string("\x03" "EI \x01", 5));
  const std::string dct =
      std::string("\xFF\xD8\xFF\xE0\x00\x04" "ab" "\xFF\xDA\x00\x02" "\x12\xFF\x00\x34" "EI abcdefghijk" "\xFF\xD0\x56"
                  "\xFF\xD9", 35);
  const ImageCase cases[] = {
      {"unfiltered data holding EI", "BI /W 4 /H 2 /BPC 8 /CS /G ID EI \x01\x02" "EI \nEI BT (a) Tj",
       true, {"EI", "BT", "(a)"}, std::string("EI \x01\x02" "EI \n", 9)},
      // Rows of a 2-bit image 5 samples wide are 2 bytes.
      {"2-bit rows", "BI /W 5 /H 2 /BPC 2 /CS /G ID EIEI\nEI BT (a) Tj", true, {"EI", "BT", "(a)"}, "EIEI\n"},
      {"image mask", "BI /IM true /W 16 /H 1 ID EI\nEI BT (a) Tj", true, {"EI", "BT", "(a)"}, "EI\n"},
      {"no data size", "BI /F /AHx ID 4549>\nEI BT (a) Tj", true, {"EI", "BT", "(a)"}, "4549>\n"},
      {"Flate with EI inside", "BI /W 27 /H 1 /BPC 8 /CS /G /F /Fl ID " + stored + "\nEI BT (a) Tj", true,
       {"EI", "BT", "(a)"}, stored + "\n"},
      {"Flate and run-length", "BI /W 4 /H 1 /F [/Fl /RL] ID " + runLength + "\nEI BT (a) Tj", true,
       {"EI", "BT", "(a)"}, runLength + "\n"},
      {"ASCII85 end marker then EI", "BI /W 1 /H 1 /F /A85 ID 87cURD]~>\nEI BT (a) Tj", true, {"BT", "(a)"},
       "87cURD]~>"},
      {"ASCII85 end marker right before EI", "BI /F [/A85 /Fl] ID 87cURD]~>EI BT (a) Tj", true, {"~>EI", "BT", "(a)"},
       "87cURD]~>"},
      {"DCT with stuffed bytes and a restart marker", "BI /W 1 /H 1 /F /DCT ID " + dct + "\nEI BT (a) Tj", true,
       {"BT", "(a)"}, dct},
      {"DCT without a start of image", "BI /F /DCT ID \x01\x02\nEI BT (a) Tj", true, {"EI", "BT", "(a)"},
       "\x01\x02\n"},
      {"other filter", "BI /W 1 /H 1 /F /CCF /DP <</K -1 /Columns 1>> ID \x01" "EI \x02\x03\nEI BT (a) Tj", true,
       {"EI", "BT", "(a)"}, "\x01" "EI \x02\x03\n"},
      // Declared sizes beyond the 32-bit range are bounded by the bytes left.
      {"huge declared size", "BI /W 2147483647 /H 2147483647 /BPC 32 /CS /CMYK ID xx\nEI BT (a) Tj", true,
       {"EI", "BT", "(a)"}, "xx\n"},
      {"no ID", "BI /W 1 /H 1 BT (a) Tj", false, {}, ""},
      {"no end", "BI /W 1 /H 1 /F /AHx ID 41>", false, {}, ""},
      {"list never closed", "BI /W 1 /H 1 /F [/Fl /RL", false, {}, ""},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFInlineImage image;
    int32_t position = 3;
    EXPECT_EQ(DecodeInlineImage(c.content, position, image, nullptr, {}), c.found);
    if (!c.found) {
      EXPECT_EQ(position, static_cast<int32_t>(c.content.size()) + 1);
      continue;
    }
    EXPECT_EQ(TokensAfter(c.content, position), c.after);
    EXPECT_EQ(image.ImageData, c.data);
    // The data begins after ID and its one white-space byte (1-based positions).
    const int32_t start = static_cast<int32_t>(c.content.find(" ID ")) + 5;
    EXPECT_EQ(image.ImageStart, start);
    EXPECT_EQ(image.ImageEnd, start + static_cast<int32_t>(c.data.size()) - 1);
  }
}

TEST(InlineImages, ReadsTheDictionary) {
  PDFObjects objects;
  auto* resources = static_cast<TPDFDictionary*>(objects.Parse(
      "<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <FF000000FF00>] /CS1 [/Indexed /DeviceRGB 100000 <FF>] "
      "/CS2 [/CalRGB << >>] /CS3 [/ICCBased 4 0 R] >> >>"));
  struct Case {
    const char* content;
    const char* colorSpace;
    const char* filter;
  };
  const Case cases[] = {
      {"BI /CS /CS0 ID x\nEI", "", ""},
      {"BI /CS /CS2 ID x\nEI", "DeviceRGB", ""},
      {"BI /CS /CS3 ID x\nEI", "ICCBased", ""},
      {"BI /CS /CMYK /F [/Fl /RL] ID x\nEI", "DeviceCMYK", "[ /FlateDecode /RunLengthDecode ]"},
      {"BI /ColorSpace /DeviceGray /Filter /LZW ID x\nEI", "DeviceGray", "/LZWDecode"},
      {"BI /CS [/I /RGB 1 <FF00000000FF>] ID x\nEI", "[ /Indexed /DeviceRGB 1 <FF00000000FF> ]", ""},
  };
  const std::string indexed("[ /Indexed /DeviceRGB 1 (\xFF\0\0\0\xFF\0) ]", 34);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    TPDFInlineImage image;
    int32_t position = 3;
    DecodeInlineImage(c.content, position, image, resources, {});
    EXPECT_EQ(image.ColorSpace, *c.colorSpace ? std::string(c.colorSpace) : indexed);
    EXPECT_EQ(image.Filter, c.filter);
  }
  // A lookup is extended to (high value + 1) entries, the high value at most 255.
  TPDFInlineImage image;
  int32_t position = 3;
  DecodeInlineImage("BI /CS /CS1 ID x\nEI", position, image, resources, {});
  EXPECT_TRUE(ZEVStartsWith(image.ColorSpace, "[ /Indexed /DeviceRGB 255 ("));
  EXPECT_LT(image.ColorSpace.size(), 2000u);
  // Keys full and abbreviated, values skipped when their keys are unknown.
  position = 3;
  DecodeInlineImage("BI /Width 7 /H 3 /BitsPerComponent 4 /Interpolate true /D [1 0] /DP <</Predictor 15>> ID x\nEI",
                    position, image, nullptr, {});
  EXPECT_EQ(image.Width, 7);
  EXPECT_EQ(image.Height, 3);
  EXPECT_EQ(image.BitsPerComponent, 4);
  EXPECT_EQ(image.Decode, "[ 1 0 ]");
  EXPECT_EQ(image.DecodeParms, "[ <</Predictor 15>> ]");
  EXPECT_FALSE(image.ImageMask);
}

// The search for the end of Flate data inflates each byte once, however many "EI"
// candidates it meets, and no further than the declared size.
TEST(InlineImages, FlateSearchIsLinearAndBounded) {
  std::string data;
  for (int i = 0; i < 2000; ++i) data += "EI abcdefghijklmnopqrstuvwxyz0123456789\n";
  const std::string stored = Deflate(data, 0);
  const std::string content = "BI /W 1000 /H 1000 /BPC 8 /CS /RGB /F /Fl ID " + stored + "\nEI BT (a) Tj";
  TPDFInlineImage image;
  TPDFInlineImageWork work;
  int32_t position = 3;
  ASSERT_TRUE(DecodeInlineImage(content, position, image, nullptr, {}, &work));
  // The data ends short of its declared size: the first candidate after its end is taken.
  EXPECT_EQ(TokensAfter(content, position), (std::vector<std::string>{"EI", "BT", "(a)"}));
  EXPECT_LE(work.BytesInflated, static_cast<int64_t>(stored.size()) + 16);

  // A bomb: megabytes of zeros declared as 16 bytes. Inflating stops near the size.
  const std::string bomb = Deflate(std::string(8 << 20, '\0'));
  const std::string small = "BI /W 4 /H 4 /BPC 8 /CS /G /F /Fl ID " + bomb + "\nEI BT (a) Tj";
  TPDFInlineImageWork bombWork;
  position = 3;
  ASSERT_TRUE(DecodeInlineImage(small, position, image, nullptr, {}, &bombWork));
  EXPECT_EQ(TokensAfter(small, position), (std::vector<std::string>{"EI", "BT", "(a)"}));
  EXPECT_LE(bombWork.BytesOut, 64 << 10);
}

// A page of text lines around inline images of every filter kind, as PDFium and
// pdftotext read it: each image is stepped over and every line of text is read.
TEST(InlineImages, FixturePageKeepsTheTextAroundEachImage) {
  const std::string path = std::string(STAVRENE_TEST_DATA) + "/pdfengine/text/fixtures/inline_images.pdf";
  TRevuzIZOLink link(ZEVUTF8Decode(path), u"", true);
  ASSERT_TRUE(link.FOkay);
  const std::string content = link.FDoc->GetPageContents(link.FDoc->FindPage(1), nullptr);
  std::vector<std::string> strings;
  int images = 0;
  int32_t position = 1;
  for (;;) {
    const std::string_view token = NextToken(content, position);
    if (token.empty()) break;
    if (token == "BI") {
      TPDFInlineImage image;
      ASSERT_TRUE(DecodeInlineImage(content, position, image, nullptr, {}));
      ++images;
    } else if (token[0] == '(') {
      strings.emplace_back(token.substr(1, token.size() - 2));
    }
  }
  EXPECT_EQ(images, 6);
  const std::vector<std::string> expected = {"Before none",     "After none",     "Before Flate",      "After Flate",
                                             "Before ASCIIHex", "After ASCIIHex", "Before ASCII85",    "After ASCII85",
                                             "Before DCT",      "After DCT",      "Before Flate list", "After Flate list"};
  EXPECT_EQ(strings, expected);
}

}  // namespace
}  // namespace pdfengine
