// The font collection's CMap list, the splitting of composite fonts' strings into codes,
// and the reading of ToUnicode programs into code ranges.
#include <algorithm>
#include <string_view>

#include "pdfengine/fonts/RodevuPDFLibraryFontData.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"

namespace pdfengine {

namespace {

// ---- ToUnicode programs read as text ----

// What is left of a ToUnicode program while its sections are read. The text only loses
// bytes at its front, so the first occurrence of a keyword stays the first until the
// front passes it: each keyword is searched for once per occurrence, and a program of
// many small sections costs no more than its length.
class TProgramRest {
 public:
  explicit TProgramRest(std::string_view Text) : FText(Text) {}

  // 1-based position of Keyword in the rest, 0 when absent.
  int64_t Pos(std::string_view Keyword) {
    auto cached = std::find_if(FFound.begin(), FFound.end(), [&](const auto& f) { return f.first == Keyword; });
    if (cached == FFound.end()) {
      FFound.emplace_back(Keyword, FText.find(Keyword, FStart));
      cached = FFound.end() - 1;
    } else if (cached->second != std::string_view::npos && cached->second < FStart) {
      cached->second = FText.find(Keyword, FStart);
    }
    return cached->second == std::string_view::npos ? 0 : static_cast<int64_t>(cached->second - FStart) + 1;
  }

  // The bytes at 1-based positions From..To of the rest (clamped; empty when To < From).
  std::string_view Part(int64_t From, int64_t To) const {
    const int64_t size = static_cast<int64_t>(FText.size() - FStart);
    From = std::max<int64_t>(From, 1);
    To = std::min(To, size);
    if (To < From) return {};
    return FText.substr(FStart + static_cast<size_t>(From - 1), static_cast<size_t>(To - From + 1));
  }

  void Drop(int64_t Count) {
    FStart = std::min(FText.size(), FStart + static_cast<size_t>(std::max<int64_t>(Count, 0)));
  }

 private:
  std::string_view FText;
  size_t FStart = 0;
  // Absolute position of the first occurrence at or after some earlier start.
  std::vector<std::pair<std::string_view, size_t>> FFound;
};

constexpr int32_t kArrayStarts = -2;
constexpr int32_t kNoValue = -1;

struct THexToken {
  int32_t Special = 0;  // kArrayStarts, kNoValue, or 0 for digits
  std::string_view Digits;
};

// The next "<digits>" of the working text (or the "[" before it), consumed. Only the
// text before the "<" is searched for "[", and the text up to the first ">" for the
// rest, so reading a section costs its length.
THexToken PopToken(std::string_view& Text) {
  const size_t open = Text.find('<');
  if (open != std::string_view::npos) {
    const size_t bracket = Text.substr(0, open).find('[');
    if (bracket != std::string_view::npos) {
      Text.remove_prefix(bracket + 1);
      return {kArrayStarts, {}};
    }
  }
  const size_t close = Text.find('>');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    Text = {};
    return {kNoValue, {}};
  }
  std::string_view digits = Text.substr(open + 1, close - open - 1);
  if (digits.size() == 5 && digits[4] == '\r') digits.remove_suffix(1);
  Text.remove_prefix(close + 1);
  return {0, digits};
}

int32_t HexValue(std::string_view Digits) { return ZEVStrToIntDef("$" + std::string(Digits), -1); }

int32_t PopHex(std::string_view& Text, size_t* DigitCount = nullptr) {
  const THexToken token = PopToken(Text);
  if (token.Special) return token.Special;
  if (DigitCount) *DigitCount = token.Digits.size();
  return HexValue(token.Digits);
}

TResultCodes PopHexCodes(std::string_view& Text) {
  const THexToken token = PopToken(Text);
  if (token.Special) return {token.Special};
  if (token.Digits.size() <= 4) return {HexValue(token.Digits)};
  TResultCodes values;
  values.reserve(token.Digits.size() / 4);
  for (size_t k = 0; k + 4 <= token.Digits.size(); k += 4) values.push_back(HexValue(token.Digits.substr(k, 4)));
  return values;
}

// The entries of a bfrange (or cidrange) section. An array destination gives one entry
// per code; its walk ends with the text and never passes 0x10000 codes.
void ReadRangeEntries(std::string_view Text, TPDFCMap& Ranges) {
  for (;;) {
    const int32_t lo = PopHex(Text);
    const int32_t hi = PopHex(Text);
    if (lo < 0 || hi < 0) return;
    TResultCodes values = PopHexCodes(Text);
    if (values[0] == kArrayStarts) {
      const int64_t last = std::min<int64_t>(hi, int64_t{lo} + 0xFFFF);
      for (int64_t k = lo; k <= last; ++k) {
        values = PopHexCodes(Text);
        // Codes past a short array's end keep their own text, as PDFium, mupdf and pdftotext read it.
        if (values[0] == kNoValue && Text.empty()) break;
        if (k <= 0xFFFF && values[0] < 0xFFFF)
          Ranges.push_back({static_cast<uint16_t>(k), static_cast<uint16_t>(k), std::move(values)});
      }
    } else if (lo <= 0xFFFF && hi <= 0xFFFF) {
      Ranges.push_back({static_cast<uint16_t>(lo), static_cast<uint16_t>(hi), std::move(values)});
    }
  }
}

void ReadCharEntries(std::string_view Text, TPDFCMap& Ranges) {
  for (;;) {
    const int32_t code = PopHex(Text);
    TResultCodes values = PopHexCodes(Text);
    if (code < 0 || values[0] < 0) return;
    if (code <= 0xFFFF) Ranges.push_back({static_cast<uint16_t>(code), static_cast<uint16_t>(code), std::move(values)});
  }
}

}  // namespace

// ---- The CMap list ----

int32_t TPDFFontCollection::ResourceCMapGetValue(int32_t CMapId, int32_t Code) const {
  if (CMapId < 0 || CMapId >= CMapCount()) return -1;
  const auto firstUnit = [Code](const TRodevuPDFLibraryCMap& CMap) {
    std::array<uint16_t, 4> codes;
    return CMap.GetValue(static_cast<uint32_t>(Code), codes) > 0 ? int32_t{codes[0]} : -1;
  };
  const TRodevuPDFLibraryCMap& cmap = *CMapList[CMapId];
  const int32_t value = firstUnit(cmap);
  if (value != -1 || cmap.FUseCMap < 0 || cmap.FUseCMap >= CMapCount()) return value;
  return firstUnit(*CMapList[cmap.FUseCMap]);
}

int32_t TPDFFontCollection::AddParsedCMap(const std::string& Encoding, TZEVBuffer& Buffer) {
  TRodevuPDFLibraryCMapParser parser;
  std::unique_ptr<TRodevuPDFLibraryCMap> cmap = parser.ParseCMap(&Buffer);
  cmap->FCMapName = Encoding;
  CMapList.push_back(std::move(cmap));
  return CMapCount() - 1;
}

int32_t TPDFFontCollection::ResourcesAddCMapFromString(const std::string& Encoding, const std::string& CMapAsString) {
  if (!Encoding.empty()) {
    for (int32_t id = 0; id < CMapCount(); ++id) {
      if (CMapList[id]->FCMapName == Encoding) return id;
    }
  }
  TZEVBuffer buffer;
  buffer.SetAnsiStringSource(CMapAsString);
  return AddParsedCMap(Encoding, buffer);
}

int32_t TPDFFontCollection::ResourcesAddCMapFromStream(const std::string& Encoding, TZEVStream* FS) {
  for (int32_t id = 0; id < CMapCount(); ++id) {
    if (CMapList[id]->FCMapName == Encoding) return id;
  }
  TZEVBuffer buffer;
  buffer.SetStreamSource(FS);
  return AddParsedCMap(Encoding, buffer);
}

int32_t TPDFFontCollection::GetCMAP(const std::string& Encoding) {
  for (int32_t id = CMapCount() - 1; id >= 0; --id) {
    if (CMapList[id]->FCMapName == Encoding) return id;
  }
  const int32_t position = PredefinedCMapIndex(Encoding);
  if (position == 0) return -1;
  const int32_t id = ResourcesAddCMapFromString(Encoding, InflateResource(11000 + position));
  // The parent is looked up by name after the child is in the list, so a name that
  // leads back to a loaded CMap ends there.
  const std::string parent = CMapList[id]->FUseCMapName;
  if (!parent.empty()) {
    const int32_t parentId = GetCMAP(parent);
    CMapList[id]->FUseCMap = parentId;
  }
  return id;
}

std::string TPDFFontCollection::CMapStreamBytes(TPDFDictionary* Font, std::string_view Key) const {
  if (!Font) return {};
  TPDFObject* value = Font->FindValueByKeyName(Key, false);
  TPDFIndRef* ref = ToIndRef(value);
  if (ref) value = FOnFindObject ? FOnFindObject(ref) : ref->Obj();
  TPDFStream* stream = ToStream(value);
  if (!stream) return {};
  return FOnStreamBytes ? FOnStreamBytes(stream, ref) : stream->GetDecodedStreamWithLookup(FOnFindObject);
}

bool TPDFFontCollection::ResourceCMapCodeSplit(int32_t GIDToCIDMap, const std::string& Text,
                                               TVerorEDACodeList& CodeList) const {
  if (GIDToCIDMap == -1 || Text.empty()) return false;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(Text[i]); };
  const bool singleByte = GIDToCIDMap >= 0 && GIDToCIDMap < CMapCount() && CMapList[GIDToCIDMap]->FSingleByteCMap;
  if (singleByte) {
    TVerorEDACodeList codes;
    size_t position = 0;
    size_t width = 1;
    while (position < Text.size()) {
      const bool one = width == 1 || position + 1 == Text.size();
      const uint16_t candidate = one ? byte(position) : static_cast<uint16_t>(byte(position) << 8 | byte(position + 1));
      if (ResourceCMapGetValue(GIDToCIDMap, candidate) != -1 || width == 2) {
        codes.push_back(candidate);
        position += width;
        width = 1;
      } else {
        width = 2;
      }
    }
    if (!codes.empty()) {
      CodeList = std::move(codes);
      return true;
    }
  }
  CodeList.resize(Text.size() / 2);
  for (size_t i = 0; i < CodeList.size(); ++i) CodeList[i] = static_cast<uint16_t>(byte(2 * i) << 8 | byte(2 * i + 1));
  return true;
}

// ---- ToUnicode ranges ----

void TPDFFontCollection::ProcessCMap(const std::string& CMap, bool& SingleByte, TPDFCMap& Ranges) {
  Ranges.clear();
  SingleByte = false;
  TProgramRest program(CMap);
  const int64_t a = program.Pos("begincodespacerange");
  const int64_t b = program.Pos("endcodespacerange");
  if (a == 0 || b == 0 || b <= a) return;
  // Only the first codespace range is read.
  std::string_view codespace = program.Part(a + 20, b - 1);
  size_t digits = 0;
  const int32_t lo = PopHex(codespace, &digits);
  if (digits == 2) SingleByte = true;
  const int32_t hi = PopHex(codespace);
  if (lo < 0 || hi < 0) return;

  TProgramRest rest(std::string_view(CMap).substr(static_cast<size_t>(b + 16)));
  for (;;) {
    int64_t r = rest.Pos("beginbfrange");
    int64_t c = rest.Pos("beginbfchar");
    if (r == 0 && c == 0) {
      r = rest.Pos("begincidrange");
      c = rest.Pos("endcidchar");
    }
    if (r > 0 && (c == 0 || r < c)) {
      int64_t s = rest.Pos("beginbfrange");
      int64_t e = rest.Pos("endbfrange");
      if (s == 0 && e == 0) {
        s = rest.Pos("begincidrange");
        e = rest.Pos("endcidrange");
      }
      if (e <= s) return;
      ReadRangeEntries(rest.Part(s + 12, e - 1), Ranges);
      rest.Drop(e + 10);
    } else if (c > 0 && (r == 0 || c < r)) {
      int64_t s = rest.Pos("beginbfchar");
      int64_t e = rest.Pos("endbfchar");
      if (s == 0 && e == 0) {
        s = rest.Pos("begincidchar");
        e = rest.Pos("endcidchar");
      }
      if (s > 0 && e == 0) e = rest.Pos("endcmap");
      if (e == 0) return;
      if (s < e) ReadCharEntries(rest.Part(s + 11, e - 1), Ranges);
      // Dropped also when the end keyword comes first, so that every round moves on.
      rest.Drop(e + 9);
    } else {
      return;
    }
  }
}

void TPDFFontCollection::ConvertCMapWideBase(const TPDFCMap& Ranges, const TPDFCharsetWide& Base,
                                             TPDFCharsetWide& Result) {
  Result = Base;
  // The last covering entry decides a code: entries are visited from the last, each
  // code is written once, and next[] skips the codes already written.
  std::array<int, 257> next;
  for (int i = 0; i <= 256; ++i) next[i] = i;
  const auto find = [&](int i) {
    while (next[i] != i) i = next[i] = next[next[i]];
    return i;
  };
  int left = 256;
  for (auto entry = Ranges.rbegin(); entry != Ranges.rend() && left > 0; ++entry) {
    const int last = std::min<int>(entry->EndCode, 255);
    for (int i = find(entry->StartCode > 255 ? 256 : entry->StartCode); i <= last; i = find(i)) {
      std::u16string text;
      text.reserve(entry->ResultCodes.size());
      for (int32_t v : entry->ResultCodes)
        text.push_back(static_cast<char16_t>((int64_t{v} + i - entry->StartCode) & 0xFFFF));
      Result[i] = std::move(text);
      next[i] = i + 1;
      --left;
    }
  }
}

}  // namespace pdfengine
