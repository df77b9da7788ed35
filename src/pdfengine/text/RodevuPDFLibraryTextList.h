// The text blocks of one page as the engine's facade hands them out: a plain list that
// owns copies of its items and answers by 1-based index, with -1 or an empty value for
// any index outside the list, so a caller can probe without checking the count first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryTextColor.h"

namespace pdfengine {

struct TPDFTextListItem {
  // The block's corners in points, y upward: x1 y1 x2 y2 x3 y3 x4 y4 (lower left, lower
  // right, upper right, upper left for an unrotated block).
  std::array<double, 8> Bounds{};
  std::u16string Text;
  TPDFTextColor Color;
  std::string FontName;
  double FontSize = 0;
  // One width per unit of Text: the distance to the next character's start, the last
  // one reaching the block's right edge.
  std::vector<double> Widths;
};

class TPDFTextList {
 public:
  void AddText(const TPDFTextListItem& Item);
  void AddText(TPDFTextListItem&& Item);
  // A new empty item at the end of the list, for the caller to fill: one kept from the
  // items of an earlier list when there is one, its text and arrays keeping their room.
  TPDFTextListItem& NewItem();
  void Reserve(size_t Count) { FTexts.reserve(Count); }
  // Hands the list's storage to Into and leaves both without blocks. A reader going page
  // by page keeps the storage of the list it released for the next one: freed, it would
  // let the allocator give the whole page's memory back to the system and fault it in
  // again at the next page. The items themselves are kept emptied (within a bound) and
  // filled again by NewItem.
  void MoveStorageTo(TPDFTextList& Into);

  int32_t TextCount() const;
  std::u16string TextString(int32_t TextIndex) const;
  // BoundsIndex 1..8 = x1 y1 x2 y2 x3 y3 x4 y4.
  double TextBounds(int32_t TextIndex, int32_t BoundsIndex) const {
    const TPDFTextListItem* item = Item(TextIndex);
    if (!item || !InRange(BoundsIndex, item->Bounds.size())) return -1;
    return item->Bounds[static_cast<size_t>(BoundsIndex) - 1];
  }
  std::string TextFontName(int32_t TextIndex) const;
  double TextFontSize(int32_t TextIndex) const;
  // The number of colour components: 3 for RGB, 4 for CMYK.
  int32_t TextColorType(int32_t TextIndex) const;
  double TextColor(int32_t TextIndex, int32_t ColorComponent) const;
  // Inline with TextBounds: a reader asks for every character's width and every corner.
  double TextCharWidth(int32_t TextIndex, int32_t Position) const {
    const TPDFTextListItem* item = Item(TextIndex);
    // Items made by the funnel have one width per unit of text; one added from elsewhere
    // may have fewer, and a missing width is out of range like any other.
    if (!item || !InRange(Position, item->Text.size()) || !InRange(Position, item->Widths.size()))
      return -1;
    return item->Widths[static_cast<size_t>(Position) - 1];
  }
  // The block as labelled lines (count, font, size, colour, the corners, widths, text),
  // joined by CR LF. Origin picks the corner the coordinates are measured from: 0 lower
  // left, 1 upper left, 2 upper right, 3 lower right; Scale multiplies the corners only.
  std::u16string TextBlockAsString(int32_t Index, int32_t Origin, double PageWidth,
                                   double PageHeight, double Scale) const;

 private:
  // 1-based Position within a container of Size entries.
  static bool InRange(int32_t Position, size_t Size) {
    return Position >= 1 && static_cast<size_t>(Position) <= Size;
  }
  const TPDFTextListItem* Item(int32_t TextIndex) const {
    return InRange(TextIndex, FCount) ? &FTexts[static_cast<size_t>(TextIndex) - 1] : nullptr;
  }

  // Empties the list, keeping its items (within a bound) for NewItem.
  void KeepItems();

  // The list's items are the first FCount; those after them are kept from lists
  // released before, for NewItem to fill again.
  std::vector<TPDFTextListItem> FTexts;
  size_t FCount = 0;
};

// Frees a container's room when that is beyond Limit: the list and the funnel keep
// their storage from page to page, but not what one huge page needed.
template <typename T>
void ShrinkBeyond(T& Container, size_t Limit) {
  if (Container.capacity() > Limit) T().swap(Container);
}

}  // namespace pdfengine
