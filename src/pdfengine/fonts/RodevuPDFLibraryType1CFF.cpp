// The CFF side of the decoder: a Compact Font Format font set, bare or in an OpenType
// font's "CFF " table. Every DICT becomes dictionary text for the decoder's object store;
// INDEX items, charsets, encodings and FDSelect ranges are read within the data and
// within the load's work budget.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeParser.h"
#include "pdfengine/fonts/RodevuPDFLibraryType1.h"

namespace pdfengine {

namespace {

using TIndex = std::vector<std::string_view>;

// A number entry of a parsed DICT. Values beyond what an offset into a program can be
// are held at a large magnitude of the same sign, so they still point outside the data.
bool DictNumber(TPDFDictionary* Dict, const char* Key, int64_t& Value) {
  TPDFNumeric* v = ToNumeric(Dict->FindValueByKeyName(Key, false));
  if (!v) return false;
  const double d = v->AsDouble();
  if (std::isnan(d)) return false;
  Value = static_cast<int64_t>(std::clamp(std::nearbyint(d), -4e15, 4e15));
  return true;
}

// Bytes that would end or escape a string in dictionary text get a backslash.
std::string EscapeString(const std::string& S) {
  std::string out;
  out.reserve(S.size());
  for (char c : S) {
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// A real operand in text the object parser reads: kept as written unless it has an
// exponent, which the parser does not know; such a value is written out in full.
std::string RealText(const std::string& Nibbles) {
  if (Nibbles.find('E') == std::string::npos) return Nibbles;
  double value = 0;
  const auto [end, ec] = std::from_chars(Nibbles.data(), Nibbles.data() + Nibbles.size(), value);
  (void)end;
  if (ec != std::errc() || !std::isfinite(value) || std::fabs(value) > 1e15) return "0";
  return ZEVDoubleToStrConst(value, 10);
}

enum class TOperandKind { okSingle, okString, okArray, okPrivate };

struct TOperator {
  int Code;  // 0..21, or 1200 + the second byte of an escape
  TOperandKind Kind;
  const char* Key;
};

// Keys as they go into the text: single values and strings after "/Key ", arrays
// between the given brackets.
constexpr TOperator kTopOperators[] = {
    {0, TOperandKind::okString, "/version"},
    {1, TOperandKind::okString, "/Notice"},
    {2, TOperandKind::okString, "/FullName"},
    {3, TOperandKind::okString, "/FamilyName"},
    {4, TOperandKind::okString, "/Weight"},
    {5, TOperandKind::okArray, "/FontBBox [ | ]"},
    {1200, TOperandKind::okString, "/Copyright"},
    {1201, TOperandKind::okSingle, "/isFixedPitch"},
    {1202, TOperandKind::okSingle, "/italicAngle"},
    {1203, TOperandKind::okSingle, "/UnderlinePosition"},
    {1204, TOperandKind::okSingle, "/UnderlineThickness"},
    {1205, TOperandKind::okSingle, "/PaintType"},
    {1206, TOperandKind::okSingle, "/CharstringType"},
    {1207, TOperandKind::okArray, "/FontMatrix [ | ]"},
    {1208, TOperandKind::okSingle, "/StrokeWidth"},
    {1220, TOperandKind::okSingle, "/SyntheticBase"},
    {1221, TOperandKind::okString, "/PostScript"},
    {1222, TOperandKind::okString, "/BaseFontName"},
    {1223, TOperandKind::okArray, "/BaseFontBlend [|]"},
    {1230, TOperandKind::okArray, "/ROS [|]"},
    {1231, TOperandKind::okSingle, "/CIDFontVersion"},
    {1232, TOperandKind::okSingle, "/CIDFontRevision"},
    {1233, TOperandKind::okSingle, "/CIDFontType"},
    {1234, TOperandKind::okSingle, "/CIDCount"},
    {1235, TOperandKind::okSingle, "/UIDBase"},
    {1236, TOperandKind::okSingle, "/FDArray"},
    {1237, TOperandKind::okSingle, "/FDSelect"},
    {1238, TOperandKind::okString, "/FontName"},
    {13, TOperandKind::okSingle, "/UniqueID"},
    {14, TOperandKind::okArray, "/XUID [ | ]"},
    {15, TOperandKind::okSingle, "/charset"},
    {16, TOperandKind::okSingle, "/Encoding"},
    {17, TOperandKind::okSingle, "/CharStrings"},
    {18, TOperandKind::okPrivate, "/Private"},
};

constexpr TOperator kPrivateOperators[] = {
    {6, TOperandKind::okArray, "/BlueValues [ | ]"},
    {7, TOperandKind::okArray, "/OtherBlues [ | ]"},
    {8, TOperandKind::okArray, "/FamilyBlues [ | ]"},
    {9, TOperandKind::okArray, "/FamilyOtherBlues [ | ]"},
    {10, TOperandKind::okSingle, "/StdHW"},
    {11, TOperandKind::okSingle, "/StdVW"},
    {1209, TOperandKind::okSingle, "/BlueScale"},
    {1210, TOperandKind::okSingle, "/BlueShift"},
    {1211, TOperandKind::okSingle, "/BlueFuzz"},
    {1212, TOperandKind::okArray, "/StemSnapH [ | ]"},
    {1213, TOperandKind::okArray, "/StemSnapV [ | ]"},
    {1214, TOperandKind::okSingle, "/ForceBold"},
    {1217, TOperandKind::okSingle, "/LanguageGroup"},
    {1218, TOperandKind::okSingle, "/ExpansionFactor"},
    {1219, TOperandKind::okSingle, "/initialRandomSeed"},
    {19, TOperandKind::okSingle, "/Subrs"},
    {20, TOperandKind::okSingle, "/defaultWidthX"},
    {21, TOperandKind::okSingle, "/nominalWidthX"},
};

template <size_t N>
const TOperator* FindOperator(const TOperator (&Table)[N], int Code) {
  for (const auto& op : Table)
    if (op.Code == Code) return &op;
  return nullptr;
}

}  // namespace

// What one CFF load reads: the program's bytes, the base of its offsets, the String
// INDEX, the CharStrings INDEXes already read (by offset: the fonts of a set that share
// one do not read it again) and the work budget.
struct TPDFType1Decoder::TCFFLoad {
  std::string Data;
  TZEVFontBytes In;
  int64_t Base = 0;
  TIndex Strings;
  std::map<int64_t, TIndex> CharStringsByOffset;
  const TIndex* CharStrings = nullptr;
  // What the glyph names and the encoding were last made from.
  struct TGlyphKey {
    const TIndex* CharStrings = nullptr;
    int64_t Charset = -1;
    bool CID = false;
    int64_t Encoding = -1;
    bool operator==(const TGlyphKey&) const = default;
  } LastGlyphs;
  TZEVFontWorkBudget Budget;
  // The string bytes written into DICT texts, apart so that they cannot starve the
  // reading of the glyphs.
  TZEVFontWorkBudget StringBudget;
  TPDFDictionary* Empty = nullptr;

  TPDFDictionary* EmptyDict(TPDFStructure& Structure) {
    if (!Empty) Empty = Structure.NewDictionary();
    return Empty;
  }

  // An INDEX at the reader's position: counts, offsets and item lengths are held to the
  // data, and offsets that go backwards give empty items.
  TIndex ReadIndex() {
    TIndex items;
    int64_t count = In.U16();
    if (count == 0) return items;
    // Without offsets of 1 to 4 bytes the data holds no items, whatever the count says.
    const int offSize = In.U8();
    if (offSize < 1 || offSize > 4) return items;
    count = std::min<int64_t>(count, In.Remaining() / offSize - 1);
    if (count <= 0 || !Budget.Take(count)) return items;
    std::vector<int64_t> offsets(static_cast<size_t>(count) + 1);
    for (auto& o : offsets) o = In.Card(offSize);
    items.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
      const int64_t length = offsets[static_cast<size_t>(k) + 1] - offsets[static_cast<size_t>(k)];
      items.push_back(length > 0 ? In.Bytes(length) : std::string_view());
    }
    return items;
  }
  TIndex ReadIndexAt(int64_t Offset) {
    In.Seek(Base + Offset);
    return ReadIndex();
  }
  // Copies Items into List (replacing what it held) while the budget allows.
  void CopyInto(const TIndex& Items, TVerorEDAStringList& List) {
    List.Clear();
    for (const auto& item : Items) {
      if (!Budget.Take(static_cast<int64_t>(item.size()) + 1)) return;
      List.Add(std::string(item));
    }
  }
};

std::string TPDFType1Decoder::GetSID(int32_t SID) const {
  if (SID < 0) return {};
  const auto standard = GetCFFStandardStrings();
  if (static_cast<size_t>(SID) < standard.size()) return standard[static_cast<size_t>(SID)];
  const size_t at = static_cast<size_t>(SID) - standard.size();
  if (FStrings && at < FStrings->size()) return std::string((*FStrings)[at]);
  return {};
}

std::string TPDFType1Decoder::DecodeDict(std::string_view Data, bool Private, TZEVFontWorkBudget* Budget) const {
  TZEVFontWorkBudget own;
  own.Reset(static_cast<int64_t>(Data.size()));
  if (!Budget) Budget = &own;
  std::vector<std::string> stack;
  std::string text = "<< ";
  auto pop = [&]() {
    if (stack.empty()) return std::string();
    std::string v = std::move(stack.back());
    stack.pop_back();
    return v;
  };
  TZEVFontBytes in(Data);
  while (!in.AtEnd()) {
    const int b0 = in.U8();
    if (b0 >= 32 && b0 <= 246) {
      stack.push_back(std::to_string(b0 - 139));
    } else if (b0 >= 247 && b0 <= 250) {
      stack.push_back(std::to_string((b0 - 247) * 256 + in.U8() + 108));
    } else if (b0 >= 251 && b0 <= 254) {
      stack.push_back(std::to_string(-(b0 - 251) * 256 - in.U8() - 108));
    } else if (b0 == 28) {
      stack.push_back(std::to_string(in.S16()));
    } else if (b0 == 29) {
      stack.push_back(std::to_string(in.S32()));
    } else if (b0 == 30) {
      std::string real;
      for (bool done = false; !done && !in.AtEnd();) {
        const int byte = in.U8();
        for (int nibble : {byte >> 4, byte & 15}) {
          if (nibble <= 9) real.push_back(static_cast<char>('0' + nibble));
          else if (nibble == 0xA) real.push_back('.');
          else if (nibble == 0xB) real.push_back('E');
          else if (nibble == 0xC) real.append("E-");
          else if (nibble == 0xE) real.push_back('-');
          else if (nibble == 0xF) {
            done = true;
            break;
          }
        }
      }
      stack.push_back(RealText(real));
    } else if (b0 <= 21) {
      const int code = b0 == 12 ? 1200 + in.U8() : b0;
      const TOperator* op = Private ? FindOperator(kPrivateOperators, code) : FindOperator(kTopOperators, code);
      if (!op) continue;
      const std::string key = op->Key;
      switch (op->Kind) {
        case TOperandKind::okSingle:
          text += key + " " + pop() + " ";
          break;
        case TOperandKind::okString: {
          // The same long string named over and over must not make the text grow
          // beyond the budget.
          std::string string = GetSID(ZEVStrToIntDef(pop(), -1));
          if (!Budget->Take(static_cast<int64_t>(string.size()))) string.clear();
          text += key + " (" + EscapeString(string) + ") ";
          break;
        }
        case TOperandKind::okArray: {
          std::string joined;
          for (size_t i = 0; i < stack.size(); ++i) joined += (i ? " " : "") + stack[i];
          stack.clear();
          const size_t bar = key.find('|');
          text += key.substr(0, bar) + joined + key.substr(bar + 1) + " ";
          break;
        }
        case TOperandKind::okPrivate: {
          const std::string offset = pop();
          const std::string size = pop();
          text += key + " [ " + offset + " " + size + " ] ";
          break;
        }
      }
    }
  }
  return text + ">>";
}

bool TPDFType1Decoder::LoadCFFFromPDFStream(TPDFStream* Stream, TPDFIndRef* Ref) {
  if (!Stream) return false;
  return LoadCFFFromString(DecodedStream(Stream, Ref));
}

bool TPDFType1Decoder::LoadCFFFromString(const std::string& Source) { return LoadCFFData(Source, 0); }

bool TPDFType1Decoder::LoadCFFFromStream(TZEVStream& Stream) {
  return LoadCFFData(ZEVReadWholeStream(Stream), Stream.GetPosition());
}

bool TPDFType1Decoder::LoadOpenTypeFromStream(TZEVStream& Stream) {
  // Only the table directory is needed to find the CFF table: the other tables' damage
  // (a unitsPerEm of 0, for one) has no bearing on the CFF data.
  TPDFTrueTypeParser parser;
  parser.OnlyTables = true;
  parser.LoadFromStream(Stream, 0);
  const int32_t position = parser.GetCFFDataPosition();
  if (position > 0) Stream.SetPosition(position);
  return false;
}

bool TPDFType1Decoder::LoadCFFData(std::string Data, int64_t Start) {
  FStructure->PDFPrecision = "0.00000000";
  FStructure->PDFPrecNum = 8;
  TCFFLoad L;
  L.Data = std::move(Data);
  L.In.SetData(L.Data);
  L.Budget.Reset(L.In.Size());
  L.StringBudget.Reset(L.In.Size());
  L.Base = Start;
  L.In.Seek(Start);
  if (L.In.Slice(Start, 4) == "OTTO") {
    TZEVMemoryStream stream(L.Data);
    stream.SetPosition(Start);
    LoadOpenTypeFromStream(stream);
    if (stream.GetPosition() == Start) return false;
    L.Base = stream.GetPosition();
    L.In.Seek(L.Base);
  }
  L.In.Skip(2);  // major, minor
  const int hdrSize = L.In.U8();
  L.In.Skip(1);  // offSize
  if (hdrSize > 4) L.In.Skip(hdrSize - 4);
  const TIndex names = L.ReadIndex();
  const TIndex topDicts = L.ReadIndex();
  L.Strings = L.ReadIndex();
  const TIndex globalSubrs = L.ReadIndex();
  (void)names;
  FStrings = &L.Strings;
  L.CopyInto(globalSubrs, *FGlobalSubrs);
  bool matrixSet = false;
  for (const auto& topDict : topDicts) LoadTopDict(L, topDict, matrixSet);
  FStrings = nullptr;
  FCFFWork = L.Budget.Taken();
  return true;
}

void TPDFType1Decoder::LoadTopDict(TCFFLoad& L, std::string_view TopDict, bool& MatrixSet) {
  // Empty DICTs (an INDEX with a bad offset size has nothing else) share one empty
  // dictionary instead of one parse each.
  TPDFObject* parsed = TopDict.empty() ? L.EmptyDict(*FStructure) : FStructure->Decode(DecodeDict(TopDict, false, &L.StringBudget));
  TPDFDictionary* dict = ToDictionary(parsed);
  if (!dict) return;
  FIsCIDFont = dict->FindValueByKeyName("ROS", false) != nullptr || FForceCIDFont;
  if (TakeFontMatrix(dict)) MatrixSet = true;
  int64_t value = 0;
  if (DictNumber(dict, "CharStrings", value)) {
    auto found = L.CharStringsByOffset.find(value);
    if (found == L.CharStringsByOffset.end()) found = L.CharStringsByOffset.emplace(value, L.ReadIndexAt(value)).first;
    L.CharStrings = &found->second;
  }
  if (L.CharStrings && !L.CharStrings->empty()) {
    // Fonts of a set that share their CharStrings, charset and encoding make the same
    // names again: they are made once.
    int64_t charset = 0, encoding = 0;
    if (!DictNumber(dict, "charset", charset)) charset = 0;
    if (!DictNumber(dict, "Encoding", encoding)) encoding = 0;
    const TCFFLoad::TGlyphKey key{L.CharStrings, charset, FIsCIDFont, encoding};
    if (!(key == L.LastGlyphs)) {
      L.LastGlyphs = key;
      if (charset <= 2)
        DefaultCharset(L, charset);
      else
        ReadCharset(L, charset);
      if (encoding <= 1) {
        DefaultEncoding(encoding);
      } else {
        L.In.Seek(L.Base + encoding);
        ReadEncoding(L);
      }
    }
  }
  FCharStringType = 2;
  if (FIsCIDFont) {
    if (DictNumber(dict, "FDSelect", value)) {
      L.In.Seek(L.Base + value);
      ReadFDSelect(L);
    }
    if (DictNumber(dict, "FDArray", value)) {
      L.In.Seek(L.Base + value);
      ReadFDArray(L, MatrixSet);
    }
  }
  ReadPrivateSubrs(L, dict, *FSubrs);
}

void TPDFType1Decoder::ReadCharset(TCFFLoad& L, int64_t Charset) {
  FCharStringNames->Clear();
  FCharStringValues->Clear();
  const TIndex& items = *L.CharStrings;
  const size_t n = items.size();
  if (!L.Budget.Take(static_cast<int64_t>(n))) return;
  std::vector<int32_t> sids(n, 0);
  L.In.Seek(L.Base + Charset);
  const int format = L.In.U8();
  if (format == 0) {
    for (size_t k = 1; k < n; ++k) sids[k] = L.In.U16();
  } else if (format == 1 || format == 2) {
    for (size_t k = 1; k < n && !L.In.AtEnd();) {
      const int32_t first = L.In.U16();
      const int32_t left = format == 1 ? L.In.U8() : L.In.U16();
      for (int32_t j = 0; j <= left && k < n; ++j) sids[k++] = first + j;
    }
  }
  for (size_t k = 0; k < n; ++k) {
    FCharStringNames->Add(FIsCIDFont ? "CID:" + std::to_string(sids[k]) : GetSID(sids[k]));
    if (!L.Budget.Take(static_cast<int64_t>(items[k].size()))) return;
    FCharStringValues->Add(std::string(items[k]));
  }
}

void TPDFType1Decoder::DefaultCharset(TCFFLoad& L, int64_t Charset) {
  FCharStringNames->Clear();
  FCharStringValues->Clear();
  const TIndex& items = *L.CharStrings;
  if (!L.Budget.Take(static_cast<int64_t>(items.size()))) return;
  // Only ISOAdobe is held; for the Expert sets the list starts with glyph 1 and keeps
  // names and charstrings paired.
  if (Charset == 0) {
    FCharStringNames->Add(".notdef");
    FCharStringValues->Add(std::string());
  }
  for (size_t k = 1; k < items.size(); ++k) {
    FCharStringNames->Add(GetSID(static_cast<int32_t>(k)));
    if (!L.Budget.Take(static_cast<int64_t>(items[k].size()))) return;
    FCharStringValues->Add(std::string(items[k]));
  }
}

void TPDFType1Decoder::ReadEncoding(TCFFLoad& L) {
  FEncoding.fill(".notdef");
  const int format = L.In.U8();
  const int32_t glyphs = FCharStringNames->Count();
  if (format == 0 || format == 128) {
    const int nCodes = L.In.U8();
    for (int32_t glyph = 1; glyph <= nCodes; ++glyph) {
      const int code = L.In.U8();
      if (glyph < glyphs) FEncoding[static_cast<size_t>(code)] = FCharStringNames->QGet(glyph);
    }
  } else if (format == 1 || format == 129) {
    const int nRanges = L.In.U8();
    int32_t glyph = 1;
    for (int r = 0; r < nRanges; ++r) {
      const int first = L.In.U8();
      const int left = L.In.U8();
      for (int j = 0; j <= left; ++j, ++glyph) {
        const int code = first + j;
        if (code <= 255 && glyph < glyphs) FEncoding[static_cast<size_t>(code)] = FCharStringNames->QGet(glyph);
      }
    }
  }
}

void TPDFType1Decoder::DefaultEncoding(int64_t Encoding) {
  // The Standard Encoding's SIDs name exactly its glyphs; the Expert encoding is not held.
  if (Encoding == 0) GetCharsetNames(peStandard, FEncoding);
}

void TPDFType1Decoder::ReadFDSelect(TCFFLoad& L) {
  const size_t n = static_cast<size_t>(FCharStringNames->Count());
  FCIDSelect.assign(n, 0);
  if (!L.Budget.Take(static_cast<int64_t>(n))) return;
  const int format = L.In.U8();
  if (format == 0) {
    for (auto& fd : FCIDSelect) fd = L.In.U8();
  } else if (format == 3) {
    const int64_t ranges = L.In.Held(L.In.U16(), 3);
    int64_t first = L.In.U16();
    for (int64_t r = 0; r < ranges; ++r) {
      const int32_t fd = L.In.U8();
      const int64_t next = L.In.U16();
      const int64_t last = std::min<int64_t>(next, static_cast<int64_t>(n));
      if (last > first && !L.Budget.Take(last - first)) return;
      for (int64_t g = first; g < last; ++g) FCIDSelect[static_cast<size_t>(g)] = fd;
      first = next;
    }
  }
}

void TPDFType1Decoder::ReadFDArray(TCFFLoad& L, bool MatrixSet) {
  const TIndex fontDicts = L.ReadIndex();
  FCIDSubrs.clear();
  for (size_t i = 0; i < fontDicts.size(); ++i) FCIDSubrs.push_back(std::make_unique<TVerorEDAStringList>());
  for (size_t i = 0; i < fontDicts.size(); ++i) {
    if (fontDicts[i].empty()) continue;  // no Private DICT, no matrix
    TPDFObject* parsed = FStructure->Decode(DecodeDict(fontDicts[i], false, &L.StringBudget));
    TPDFDictionary* dict = ToDictionary(parsed);
    if (!dict) continue;
    ReadPrivateSubrs(L, dict, *FCIDSubrs[i]);
    if (!MatrixSet) TakeFontMatrix(dict);
  }
}

TPDFDictionary* TPDFType1Decoder::GetPrivateDict(TCFFLoad& L, TPDFDictionary* Dict, int64_t& PrivateOffset) {
  TPDFArray* array = ToArray(Dict->FindValueByKeyName("Private", false));
  if (!array || array->GetCount() != 2 || !array->AllItemsNumeric()) return nullptr;
  PrivateOffset = ZEVNumberAsInt64(array->GetItem(0), -1);
  const int64_t size = ZEVNumberAsInt64(array->GetItem(1), 0);
  if (size <= 0) return nullptr;
  // Slice holds offset and size to the data.
  const std::string_view bytes = L.In.Slice(L.Base + PrivateOffset, size);
  if (bytes.empty() || !L.Budget.Take(static_cast<int64_t>(bytes.size()))) return nullptr;
  TPDFObject* parsed = FStructure->Decode(DecodeDict(bytes, true, &L.StringBudget));
  return ToDictionary(parsed);
}

void TPDFType1Decoder::ReadPrivateSubrs(TCFFLoad& L, TPDFDictionary* Dict, TVerorEDAStringList& List) {
  int64_t privateOffset = 0, subrs = 0;
  TPDFDictionary* privateDict = GetPrivateDict(L, Dict, privateOffset);
  if (!privateDict || !DictNumber(privateDict, "Subrs", subrs)) return;
  L.CopyInto(L.ReadIndexAt(privateOffset + subrs), List);
}

}  // namespace pdfengine
