// The decoder chain of TPDFStream: the stored data through every filter named by
// /Filter, with the parameters of /DecodeParms (or /DP). Decryption is the caller's
// business; image filters and names the engine does not know pass the data on.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryAscii85.h"
#include "pdfengine/reader/RodevuPDFLibraryEncoding.h"
#include "pdfengine/reader/RodevuPDFLibraryFlate.h"
#include "pdfengine/reader/RodevuPDFLibraryLZW.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"
#include "pdfengine/reader/RodevuPDFLibraryStructureFilters.h"

namespace pdfengine {

namespace {

struct TFilter {
  std::string Name;
  const TPDFDictionary* Parms = nullptr;
};

// References among the filter names are resolved through Lookup when there is one.
std::vector<TFilter> FilterList(const TPDFDictionary& Dict, const TPDFFindObjectEvent& Lookup) {
  std::vector<TFilter> filters;
  TPDFObject* value = Dict.GetResolvedFor("Filter", Lookup);
  if (const TPDFName* name = ToName(value)) {
    filters.push_back({name->FValue});
  } else if (const TPDFArray* names = ToArray(value)) {
    for (TPDFObject* item : names->Items)
      if (const TPDFName* itemName = ToName(ResolveObject(item, Lookup))) filters.push_back({itemName->FValue});
  }
  if (filters.empty()) return filters;

  // Indirect parameters go through the structure's own lookup, not Lookup: on the
  // reading road they count as absent.
  TPDFObject* parms = Dict.FindIndexByKeyName("DecodeParms") >= 0 ? Dict.FindValueByKeyName("DecodeParms", true)
                                                                   : Dict.FindValueByKeyName("DP", true);
  if (const TPDFDictionary* dict = ToDictionary(parms)) {
    filters[0].Parms = dict;
  } else if (const TPDFArray* array = ToArray(parms)) {
    const size_t count = std::min(filters.size(), array->Items.size());
    for (size_t i = 0; i < count; ++i) filters[i].Parms = ToDictionary(array->Items[i]);
  }
  return filters;
}

int32_t Parm(const TPDFDictionary* Parms, std::string_view Key, int32_t Default) {
  if (!Parms) return Default;
  const TPDFNumeric* value = ToNumeric(Parms->FindValueByKeyName(Key, true));
  return value ? value->AsInteger() : Default;
}

TPDFFlateParms PredictorParms(const TPDFDictionary* Parms) {
  TPDFFlateParms result;
  result.Predictor = Parm(Parms, "Predictor", 1);
  result.Colors = Parm(Parms, "Colors", 1);
  result.BitsPerComponent = Parm(Parms, "BitsPerComponent", 8);
  result.Columns = Parm(Parms, "Columns", 1);
  return result;
}

std::string ApplyFilter(const TFilter& Filter, const std::string& Text) {
  const std::string& name = Filter.Name;
  if (name == "FlateDecode" || name == "Fl") {
    const TPDFFlateParms parms = PredictorParms(Filter.Parms);
    return Filter.Parms && parms.Predictor >= 2 ? InflateStrParms(Text, parms) : InflateStr(Text);
  }
  if (name == "RunLengthDecode" || name == "RL") return RLEDecode(Text);
  if (name == "ASCII85Decode" || name == "A85") return Ascii85Decode(Text);
  if (name == "ASCIIHexDecode") return SODecodeHex("<" + Text + ">");
  if (name == "LZWDecode") {
    TPDFLZWDecompressor lzw;
    lzw.FFillOrder = TPDFLZWFillOrder::foTop;
    lzw.FInitialCodeSize = 9;
    lzw.FEarlyChange = Parm(Filter.Parms, "EarlyChange", 1) == 1;
    return lzw.Decompress(Text, PredictorParms(Filter.Parms));
  }
  return Text;
}

// The first filter reads Raw where it is; only the filters' results are new strings.
template <typename TRaw>
std::string Decode(const TPDFDictionary* Dict, TRaw&& Raw, const TPDFFindObjectEvent& Lookup) {
  if (!Dict) return std::forward<TRaw>(Raw);
  const std::vector<TFilter> filters = FilterList(*Dict, Lookup);
  if (filters.empty()) return std::forward<TRaw>(Raw);
  std::string text = ApplyFilter(filters[0], Raw);
  for (size_t i = 1; i < filters.size(); ++i) text = ApplyFilter(filters[i], text);
  return text;
}

}  // namespace

std::string TPDFStream::GetDecodedStreamWithLookup(const TPDFFindObjectEvent& Lookup) const {
  return Decode(FDictionary, FStream, Lookup);
}

std::string TPDFStream::DecodeBytesWithLookup(const std::string& Raw, const TPDFFindObjectEvent& Lookup) const {
  return Decode(FDictionary, Raw, Lookup);
}

std::string TPDFStream::DecodeBytesWithLookup(std::string&& Raw, const TPDFFindObjectEvent& Lookup) const {
  return Decode(FDictionary, std::move(Raw), Lookup);
}

std::string TPDFStream::GetDecodedStream() const { return GetDecodedStreamWithLookup(nullptr); }

std::u16string TPDFStream::GetDecodedTextStream() const { return ZEVDecodeTextString(GetDecodedStream()); }

}  // namespace pdfengine
