#include "pdfengine/text/RodevuPDFLibraryTextList.h"

#include <limits>
#include <utility>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

namespace pdfengine {

namespace {

std::u16string Number(double Value, int32_t Decimals) {
  return ZEVAnsiToNative(ZEVDoubleToStrConst(Value, Decimals));
}

std::u16string Integer(int64_t Value) { return ZEVAnsiToNative(ZEVInt64ToStr(Value)); }

// Items kept emptied for later lists, and the text units, widths or font name bytes one
// of them may keep room for: a statement page has a few hundred blocks of a line or
// less, and a page beyond that frees the rest when its list is released.
constexpr size_t kKeptItems = 4096;
constexpr size_t kKeptItemUnits = 1024;

}  // namespace

void TPDFTextList::AddText(const TPDFTextListItem& Item) { NewItem() = Item; }

void TPDFTextList::AddText(TPDFTextListItem&& Item) { NewItem() = std::move(Item); }

TPDFTextListItem& TPDFTextList::NewItem() {
  if (FCount == FTexts.size()) {
    TPDFTextListItem& item = FTexts.emplace_back();
    ++FCount;
    return item;
  }
  // A kept item: every field back to its initial value, the containers' room kept.
  TPDFTextListItem& item = FTexts[FCount++];
  item.Bounds = {};
  item.Text.clear();
  item.Color.HexColor.clear();
  item.Color.Color.clear();
  item.FontName.clear();
  item.FontSize = 0;
  item.Widths.clear();
  return item;
}

void TPDFTextList::KeepItems() {
  for (size_t i = 0; i < FCount; ++i) {
    ShrinkBeyond(FTexts[i].Text, kKeptItemUnits);
    ShrinkBeyond(FTexts[i].Widths, kKeptItemUnits);
    ShrinkBeyond(FTexts[i].FontName, kKeptItemUnits);
  }
  if (FTexts.size() > kKeptItems) FTexts.resize(kKeptItems);
  FCount = 0;
}

void TPDFTextList::MoveStorageTo(TPDFTextList& Into) {
  KeepItems();
  if (&Into == this) return;
  Into.KeepItems();
  std::swap(FTexts, Into.FTexts);
}

int32_t TPDFTextList::TextCount() const {
  // A page cannot realistically hold more blocks, but the count must not wrap.
  constexpr size_t kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(FCount < kMax ? FCount : kMax);
}

std::u16string TPDFTextList::TextString(int32_t TextIndex) const {
  const TPDFTextListItem* item = Item(TextIndex);
  return item ? item->Text : std::u16string();
}

std::string TPDFTextList::TextFontName(int32_t TextIndex) const {
  const TPDFTextListItem* item = Item(TextIndex);
  return item ? item->FontName : std::string();
}

double TPDFTextList::TextFontSize(int32_t TextIndex) const {
  const TPDFTextListItem* item = Item(TextIndex);
  return item ? item->FontSize : -1;
}

int32_t TPDFTextList::TextColorType(int32_t TextIndex) const {
  const TPDFTextListItem* item = Item(TextIndex);
  return item ? static_cast<int32_t>(item->Color.Color.size()) : -1;
}

double TPDFTextList::TextColor(int32_t TextIndex, int32_t ColorComponent) const {
  const TPDFTextListItem* item = Item(TextIndex);
  if (!item || !InRange(ColorComponent, item->Color.Color.size())) return -1;
  return item->Color.Color[static_cast<size_t>(ColorComponent) - 1];
}

std::u16string TPDFTextList::TextBlockAsString(int32_t Index, int32_t Origin, double PageWidth,
                                               double PageHeight, double Scale) const {
  const TPDFTextListItem* item = Item(Index);
  if (!item) return std::u16string();
  const std::u16string crlf = u"\r\n";
  std::u16string result = u"CNT:" + Integer(static_cast<int64_t>(item->Text.size())) + crlf;
  result += u"FNT:" + ZEVAnsiToNative(item->FontName) + crlf;
  result += u"SIZ:" + Number(item->FontSize, 2) + crlf;
  result += u"CLR:" + ZEVAnsiToNative(item->Color.HexColor) + crlf;
  for (int corner = 1; corner <= 4; ++corner) {
    double x = item->Bounds[static_cast<size_t>(corner - 1) * 2];
    double y = item->Bounds[static_cast<size_t>(corner - 1) * 2 + 1];
    if (Origin == 1 || Origin == 2) y = PageHeight - y;
    if (Origin == 2 || Origin == 3) x = PageWidth - x;
    x *= Scale;
    y *= Scale;
    result += u"TX" + Integer(corner) + u":" + Number(x, 4) + crlf;
    result += u"TY" + Integer(corner) + u":" + Number(y, 4) + crlf;
  }
  result += u"WID:";
  for (size_t i = 0; i < item->Widths.size(); ++i) {
    if (i > 0) result += u",";
    result += Number(item->Widths[i], 4);
  }
  result += crlf + u"TXT:" + item->Text;
  return result;
}

}  // namespace pdfengine
