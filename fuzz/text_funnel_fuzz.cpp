// Hands the text funnel runs made from the bytes (matrices, positions, sizes and
// offsets of any value, NaN and infinities among them), with options, page size and
// layout scales from the bytes, and asks for every output: the text list, the plain
// text, the records, the laid-out lines and the area queries. The laid-out text must
// stay within its row and line limits whatever the page size, positions and scales.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

namespace {

constexpr size_t kMaxRuns = 2000;

class TBytes {
 public:
  TBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Mostly small whole and half values, which group and lay out; sometimes eight raw bytes.
  double Number() {
    const uint8_t kind = Byte();
    if (kind < 0xF0) return (static_cast<double>(kind) - 60) * (Byte() % 4 == 0 ? 0.5 : 10);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void AddRun(pdfengine::TPDFTextFunnel& funnel, TBytes& in) {
  const uint8_t flags = in.Byte();
  pdfengine::TPDFXForm mat;
  if (flags & 1) mat = {in.Number(), in.Number(), in.Number(), in.Number(), in.Number(), in.Number()};
  std::u16string text;
  for (uint8_t n = in.Byte() % 8; n > 0; --n) text += static_cast<char16_t>(flags & 2 ? in.Byte() : 'a' + in.Byte() % 4);
  const pdfengine::TPDFTextColor color{flags & 4 ? "#FF0000" : "#000000", {flags & 4 ? 1.0 : 0.0, 0, 0}};
  const double size = in.Number(), x = in.Number(), y = in.Number(), width = in.Number(), height = in.Number();
  std::vector<double> offsets;
  for (size_t i = 0; i < text.size(); ++i) offsets.push_back(x + static_cast<double>(i) * (flags & 8 ? in.Number() : 5));
  if (flags & 16) funnel.SetNextMatch(false);
  funnel.AddText(mat, text, color, flags & 32 ? "F2" : "F1", size, x, y, width, height, offsets);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes in(data, size);
  pdfengine::TPDFTextFunnel funnel;
  const uint8_t options = in.Byte();
  funnel.SetSplitWords(options & 1);
  funnel.SetSortBlocks(options & 2);
  funnel.SetIgnoreFont(options & 4);
  funnel.SetIgnoreOverlaps(options & 8);
  funnel.SetOutputWidths(options & 16);
  funnel.SetSpecialMatch(options & 32);
  funnel.SetOrigin(options >> 6);
  funnel.SetPageWidth(in.Number());
  funnel.SetPageHeight(in.Number());
  funnel.SetHorzScaleFactor(in.Number());
  funnel.SetVertScaleFactor(in.Number());
  funnel.SetScale(in.Number());
  for (size_t runs = 0; runs < kMaxRuns && !in.Empty(); ++runs) AddRun(funnel, in);

  funnel.GetTextList();
  funnel.GetRawText();
  funnel.GetCSV();
  funnel.SetTokenAdjacency();
  const std::u16string lines = funnel.CreateTextLines();
  const auto blocks = static_cast<size_t>(funnel.BlockCount());
  if (lines.size() > 2 * static_cast<size_t>(pdfengine::kZEVMaxTextLineRows) +
                         blocks * (static_cast<size_t>(pdfengine::kZEVMaxTextLineWidth) + 2))
    std::abort();
  pdfengine::TVerorEDAStringList found;
  funnel.GetTextInArea(0, 800, 600, 800, found, options & 1);
  for (int32_t i = 0; i < funnel.BlockCount(); ++i) funnel.GetBlock(i);
  return 0;
}
