// The ToUnicode and encoding CMaps embedded in the shared corpus's PDF files, read by
// both CMap readers: the parser (GetValue) and the lenient ToUnicode reading
// (ProcessCMap). Every program is read without harm, and a code that one ToUnicode entry
// alone covers gets an answer from the parser, the same text as the lenient reading's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../Oracles.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"

namespace pdfengine {
namespace {


struct TCounts {
  int programs = 0;
  int compared = 0;
};

// Codes covered by exactly one entry, with destinations of at most four non-zero units.
void CompareReaders(const std::string& Program, TCounts& Counts) {
  bool singleByte;
  TPDFCMap ranges;
  TPDFFontCollection::ProcessCMap(Program, singleByte, ranges);
  std::unique_ptr<TRodevuPDFLibraryCMap> cmap;
  try {
    cmap = ResourcesAddToUnicodeCMapFromString("", Program);
  } catch (const EConvertError&) {
    return;  // a program the parser rejects by design
  }
  std::vector<int> cover(0x10000, 0);
  for (const auto& e : ranges)
    for (int c = e.StartCode; c <= e.EndCode; ++c) ++cover[c];
  for (const auto& e : ranges) {
    if (e.ResultCodes.size() > 4) continue;
    for (int c = e.StartCode; c <= e.EndCode && c < e.StartCode + 256; ++c) {
      std::vector<uint16_t> expected;
      for (int32_t v : e.ResultCodes) expected.push_back(static_cast<uint16_t>((int64_t{v} + c - e.StartCode) & 0xFFFF));
      const bool plain = std::none_of(e.ResultCodes.begin(), e.ResultCodes.end(), [](int32_t v) { return v <= 0; }) &&
                         std::find(expected.begin(), expected.end(), 0) == expected.end();
      if (cover[c] != 1 || !plain) continue;
      std::array<uint16_t, 4> units;
      const int32_t n = cmap->GetValue(static_cast<uint32_t>(c), units);
      ASSERT_GE(n, 1) << "code " << c << " has no answer";
      EXPECT_EQ(std::vector<uint16_t>(units.begin(), units.begin() + n), expected) << "code " << c;
      ++Counts.compared;
    }
  }
}

TEST(CMapCorpus, EmbeddedProgramsReadAlikeByBothReaders) {
  const std::filesystem::path corpus = test_oracles::Corpus() / "pdf-engine";
  if (!std::filesystem::is_directory(corpus)) MISSING_ORACLE("no corpus at " << corpus);
  TCounts counts;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".pdf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    TZEVMemoryStream file;
    {
      TVerorEDAWideFileStream in(ZEVUTF8Decode(entry.path().string()), 32);
      file.WriteString(in.ReadString(in.GetSize()));
      file.SetPosition(0);
    }
    TRevuzIZOReader reader(file);
    TPDFFontCollection lookup;
    lookup.FOnFindObject = [&reader](TPDFIndRef* Ref) { return reader.GetObject(Ref->ObjNum, nullptr); };
    const int32_t objects = std::min(reader.GetObjectCount(), 20000);
    for (int32_t n = 1; n <= objects; ++n) {
      TPDFDictionary* font = ToDictionary(reader.GetObject(n, nullptr));
      if (!font || font->DictType() != "Font") continue;
      const std::string toUnicode = lookup.CMapStreamBytes(font, "ToUnicode");
      if (!toUnicode.empty()) {
        ++counts.programs;
        CompareReaders(toUnicode, counts);
      }
      // An embedded encoding CMap goes through the collection's list.
      const std::string encoding = lookup.CMapStreamBytes(font, "Encoding");
      if (!encoding.empty()) {
        ++counts.programs;
        TPDFFontCollection fonts;
        try {
          const int32_t id = fonts.ResourcesAddCMapFromString("", encoding);
          TVerorEDACodeList codes;
          fonts.ResourceCMapCodeSplit(id, "\x00\x41\x81\x40", codes);
        } catch (const EConvertError&) {
        }
      }
    }
  }
  std::printf("read %d embedded CMaps, compared %d codes\n", counts.programs, counts.compared);
  EXPECT_GT(counts.programs, 0);
  EXPECT_GT(counts.compared, 0);
}

}  // namespace
}  // namespace pdfengine
