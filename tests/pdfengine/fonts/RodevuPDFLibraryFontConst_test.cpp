#include "pdfengine/fonts/RodevuPDFLibraryFontConst.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {
namespace {

struct NameCase {
  TPDFEncodingVector vector;
  int code;
  std::string name;
};

TEST(GetCharsetNames, NamesAndDefaultsOfEachVector) {
  const std::vector<NameCase> cases = {
      {peStandard, 0x41, "A"},           {peStandard, 0x27, "quoteright"},
      {peStandard, 0x60, "quoteleft"},   {peStandard, 0xE1, "AE"},
      {peStandard, 0x80, ".notdef"},     {peStandard, 0x20, "space"},
      {peWinAnsi, 0x80, "Euro"},         {peWinAnsi, 0x81, "bullet"},
      {peWinAnsi, 0x95, "bullet"},       {peWinAnsi, 0x7F, "bullet"},
      {peWinAnsi, 0x20, "space"},        {peWinAnsi, 0xA0, "space"},
      {peWinAnsi, 0x2D, "hyphen"},       {peWinAnsi, 0xAD, "hyphen"},
      {peWinAnsi, 0x1F, ".notdef"},      {peWinAnsi, 0x27, "quotesingle"},
      {peMacRoman, 0xCA, "space"},       {peMacRoman, 0xDB, "currency"},
      {peMacRoman, 0x80, "Adieresis"},   {peMacRoman, 0xF0, ".notdef"},
      {pePDFDoc, 0xA0, "Euro"},          {pePDFDoc, 0x18, "breve"},
      {pePDFDoc, 0x7F, ".notdef"},       {peSymbol, 0x61, "alpha"},
      {peSymbol, 0x7F, ""},              {peSymbol, 0x20, "space"},
      {peIdentityH, 0x41, ".notdef"},    {peMacExpertEncoding, 0x41, ".notdef"},
      {static_cast<TPDFEncodingVector>(42), 0x41, ".notdef"},
  };
  TPDFCharsetNames names;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.vector) << " code " << c.code);
    names.fill("stale");
    GetCharsetNames(c.vector, names);
    EXPECT_EQ(names[c.code], c.name);
  }
}

TEST(FontReaderTables, CFFStandardStringsAndMacGlyphOrder) {
  const auto strings = GetCFFStandardStrings();
  ASSERT_EQ(strings.size(), 391u);
  EXPECT_STREQ(strings[0], ".notdef");
  EXPECT_STREQ(strings[1], "space");
  EXPECT_STREQ(strings[96], "exclamdown");
  EXPECT_STREQ(strings[390], "Semibold");
  const auto mac = GetMacGlyphNames();
  ASSERT_EQ(mac.size(), 258u);
  EXPECT_STREQ(mac[0], ".notdef");
  EXPECT_STREQ(mac[2], "nonmarkingreturn");
  EXPECT_STREQ(mac[3], "space");
  EXPECT_STREQ(mac[257], "dcroat");
}

}  // namespace
}  // namespace pdfengine
