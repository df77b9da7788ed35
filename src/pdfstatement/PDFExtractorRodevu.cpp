#include "pdfstatement/PDFExtractorRodevu.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfstatement/PasswordPrompt.h"
#include "pdfstatement/pdfium/FPdf.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/applog.h"
#include "transactions/utils_cmd.h"

using pdfengine::TRodevuPDFLibrary;
using pdfengine::TVerorEDA;

namespace {

// A page whose size reads as 0 gets this size (in units) instead.
constexpr int kSizeOfNoSize = 10000;
// When the list does not say how many blocks it holds, blocks are read until the first
// empty one, at most this many.
constexpr std::int32_t kMaxBlocksWithoutCount = 10000;
// Longer texts are no statement text.
constexpr std::size_t kMaxBlockText = 1000;
// Where a block's right edge lies beyond the page, the piece ends here instead.
constexpr double kRightEdgeBeyondPage = 100.0;
// Piece heights: at least kMinHeight; above kFlattenAbove a block may be flattened to
// about 1.6 average character widths; never above kMaxHeight.
constexpr int kMinHeight = 8;
constexpr int kFlattenAbove = 10;
constexpr int kMaxHeight = 100;

// The facade's switches for statements. Colour does not part text: recognised text of a
// scanned page fills the characters of one amount in grays of their own, and pieces
// keyed by colour would read "24.50" as "2", "4", "." and "50".
constexpr std::pair<pdfengine::TDAExtractionOption, std::int32_t> kExtractionSwitches[] = {
    {pdfengine::eoIgnoreFont, 0},         {pdfengine::eoIgnoreColor, 1},
    {pdfengine::eoIgnoreBlocks, 0},       {pdfengine::eoIgnoreDescenders, 0},
    {pdfengine::eoIgnoreOverlaps, 0},     {pdfengine::eoIgnoreDuplicates, 1},
    {pdfengine::eoSplitOnDoubleSpace, 1}, {pdfengine::eoTrimCharsOutsideArea, 0},
    {pdfengine::eoSpecialMatch, 0},       {pdfengine::eoIgnoreRotated, 1},
    {pdfengine::eoTrimWhitespace, 0},
};
constexpr double kWordGap = 0.2;

bool FileExists(const std::u16string& fileName) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(rtl::ToUtf8(fileName)), error);
}

// Truncated toward zero when the result fits 32 bits; nothing otherwise (NaN included).
std::optional<int> Trunc32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::nullopt;
  return static_cast<int>(value);
}

int PageSize(double points) {
  const int units = RoundCoordinate(points * kUnitsPerPoint);
  return units == 0 ? kSizeOfNoSize : units;
}

void Log(const TPage& page, const TTextElement& e) {
  applog::log(u"extract: p. " + rtl::IntToStr(page.Number) + u":" + e.Value() + u";(t:" +
              rtl::IntToStr(e.Top) + u";b:" + rtl::IntToStr(e.Bottom()) + u";l:" + rtl::IntToStr(e.Left) +
              u";r:" + rtl::IntToStr(e.Right()) + u";h:" + rtl::IntToStr(e.Height) + u";t:" +
              e.ElementTypeAsString() + u")");
}

// The height a piece of `width` units and `characters` characters gets for a block
// `height` units tall.
int PieceHeight(int height, int width, std::size_t characters) {
  if (height < kMinHeight) height = kMinHeight;
  if (height > kFlattenAbove) {
    const double b = static_cast<double>(width) / static_cast<double>(characters) * 8 / 5;
    if (b == 0) {
      // A block of no width: flattened as far as flattening goes.
      height = 1;
    } else if (height / b > 2) {
      height = RoundCoordinate(b);
      if (height == 0) height = 1;
    }
  }
  return std::min(height, kMaxHeight);
}

void ReadBlocks(TVerorEDA& facade, std::int32_t list, TPage& page) {
  const std::int32_t count = facade.DAGetTextBlockCount(list);
  const std::int32_t last = count > 0 ? count : kMaxBlocksWithoutCount;
  for (std::int32_t index = 1; index <= last; ++index) {
    const std::u16string text = rtl::Trim(FixSpace(facade.DAGetTextBlockText(list, index)));
    if (text.empty() && count == 0) break;
    if (text.empty() || text.size() > kMaxBlockText) continue;
    std::array<double, 8> bounds{};
    for (std::size_t k = 0; k < bounds.size(); ++k)
      bounds[k] = std::abs(facade.DAGetTextBlockBound(list, index, static_cast<std::int32_t>(k) + 1) * kUnitsPerPoint);
    TPDFExtractorRodevu::BlockToPiece(page, text, bounds);
  }
}

std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') {
      line += c;
      continue;
    }
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

void TPDFExtractorRodevu::RaiseIfTooLarge(std::int32_t code) {
  if (code == pdfengine::kDAErrorTooLarge)
    throw pdfium::EPdfError(0, "The file holds more than the built-in PDF engine can read");
}

TPDFExtractorRodevu::TPDFExtractorRodevu() : factory_([] { return QPFactory(); }) {}

TPDFExtractorRodevu::TPDFExtractorRodevu(TFacadeFactory factory) : factory_(std::move(factory)) {}

std::unique_ptr<TRodevuPDFLibrary> TPDFExtractorRodevu::QPFactory() {
  auto facade = std::make_unique<TRodevuPDFLibrary>();
  for (const auto& [option, value] : kExtractionSwitches) facade->DASetTextExtractionOptions(option, value);
  facade->SetMeasurementUnits(0);
  facade->DASetTextExtractionWordGap(kWordGap);
  return facade;
}

std::u16string TPDFExtractorRodevu::alphaonly(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s)
    if (c != u' ' && c != u'(' && c != u')' && c != u'-') out += c;
  return out;
}

std::int32_t TPDFExtractorRodevu::OpenFile(TVerorEDA& facade, const std::u16string& fileName) {
  std::int32_t h = facade.DAOpenFileReadOnly(fileName, u"");
  std::int32_t code = h == 0 ? facade.LastErrorCode() : pdfengine::kDAErrorNone;
  RaiseIfTooLarge(code);
  if (code != pdfengine::kDAErrorBadPassword) return h;
  if (const std::optional<std::u16string> answer = AskPDFPassword()) {
    h = facade.DAOpenFileReadOnly(fileName, *answer);
    if (h == 0) code = facade.LastErrorCode();
    RaiseIfTooLarge(code);
  }
  // A protected file left closed (a wrong password, or none) ends as through PDFium: a
  // user told that the file has no text would look for a scan, not at the password.
  if (h == 0 && code == pdfengine::kDAErrorBadPassword)
    throw pdfium::EPdfError(pdfium::FPDF_ERR_PASSWORD, pdfium::ErrorMessage(pdfium::FPDF_ERR_PASSWORD, ""));
  return h;
}

TPage& TPDFExtractorRodevu::AppendPage(TVerorEDA& facade, std::int32_t h, std::int32_t p, int number,
                                       const std::u16string& fileName, TPageList& pages, TTextArena& arena) {
  auto page = std::make_unique<TPage>(arena);
  page->Number = number;
  page->Height = PageSize(facade.DAGetPageHeight(h, p));
  page->Width = PageSize(facade.DAGetPageWidth(h, p));
  page->Filename = fileName;
  return *pages.emplace_back(std::move(page));
}

TTextElement* TPDFExtractorRodevu::BlockToPiece(TPage& page, const std::u16string& text,
                                                const std::array<double, 8>& bounds) {
  if (bounds[0] != bounds[6]) {
    applog::log(text + u" - skipped, text orientation is not default");
    return nullptr;
  }
  const double left = bounds[0];
  double right = std::max(bounds[2], bounds[4]);
  if (page.Width < right) right = kRightEdgeBeyondPage;
  const double top = std::min(bounds[1], bounds[3]);
  const double bottom = std::max(bounds[5], bounds[7]);

  // A height or width that does not fit 32 bits is taken as the negative value such a
  // truncation gave: the block is passed over, or its width becomes 1. Positions and
  // widths are then held within the recogniser's coordinate range.
  const std::optional<int> height = Trunc32(std::abs(top - bottom));
  if (!height || *height < 0) {
    applog::log(u"--------------" + text);
    return nullptr;
  }
  const std::optional<int> width = Trunc32(std::abs(left - right));
  const int pieceWidth = !width || *width < 0 ? 1 : TruncCoordinate(*width);
  TTextElement* e =
      page.PieceArena().NewElement(text, page.Height - TruncCoordinate(top), TruncCoordinate(left),
                                   PieceHeight(*height, pieceWidth, text.size()), pieceWidth);
  Log(page, *e);
  page.Chars.push_back(e);
  return e;
}

void TPDFExtractorRodevu::WalkPages(const std::u16string& fileName, TPageList& pages,
                                    TTextArena& arena, const TPageReader& readPage) {
  if (!FileExists(fileName)) return;
  const std::unique_ptr<TVerorEDA> facade = factory_();
  const std::int32_t h = OpenFile(*facade, fileName);
  if (h == 0) return;
  const std::int32_t count = facade->DAGetPageCount(h);
  RaiseIfTooLarge(facade->LastErrorCode());
  bool named = false;  // the first page found carries the file's name
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t p = facade->DAFindPage(h, i);
    RaiseIfTooLarge(facade->LastErrorCode());
    if (p == 0) continue;
    TPage& page = AppendPage(*facade, h, p, i, named ? u"" : fileName, pages, arena);
    named = true;
    readPage(*facade, h, p, page);
    RaiseIfTooLarge(facade->LastErrorCode());
    PageRead(pages);
  }
}

void TPDFExtractorRodevu::Parse(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
                                const TPDFVisualParseCallback&) {
  WalkPages(fileName, pages, arena, [](TVerorEDA& facade, std::int32_t h, std::int32_t p, TPage& page) {
    const std::int32_t list = facade.DAExtractPageTextBlocks(h, p, pdfengine::ptTextBlocks);
    if (list > 0) ReadBlocks(facade, list, page);
    facade.DAReleaseTextBlocks(list);
  });
}

void TPDFExtractorRodevuText::Parse(const std::u16string& fileName, TPageList& pages, TTextArena& arena,
                                    const TPDFVisualParseCallback&) {
  WalkPages(fileName, pages, arena, [](TVerorEDA& facade, std::int32_t h, std::int32_t p, TPage& page) {
    const std::vector<std::u16string> lines = Lines(facade.DAExtractPageText(h, p, pdfengine::ptRawText));
    for (std::size_t k = 0; k < lines.size(); ++k) {
      applog::log(lines[k]);
      const int top = 12 * static_cast<int>(std::min<std::size_t>(k + 1, kCoordinateLimit / 12));
      const int width = TruncCoordinate(10.0 * static_cast<double>(lines[k].size()));
      page.Chars.push_back(page.PieceArena().NewElement(lines[k], top, 0, 10, width));
    }
  });
}
