#include "pdfengine/text/RodevuPDFLibraryImageDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/text/RodevuPDFLibraryColorManagement.h"

namespace pdfengine {

namespace {

// The abbreviations of inline image dictionaries and their full names.
std::string Expand(std::string_view Token) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"/G", "/DeviceGray"},       {"/RGB", "/DeviceRGB"},     {"/CMYK", "/DeviceCMYK"},
      {"/I", "/Indexed"},          {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"},
      {"/LZW", "/LZWDecode"},      {"/Fl", "/FlateDecode"},     {"/RL", "/RunLengthDecode"},
      {"/CCF", "/CCITTFaxDecode"}, {"/DCT", "/DCTDecode"}};
  for (const auto& [abbreviation, name] : kNames)
    if (Token == abbreviation) return std::string(name);
  return std::string(Token);
}

bool EndsToken(char C) { return ZEVIsPDFWhite(C) || C == '(' || C == '/' || C == '<' || C == '[' || C == ']'; }

// Rows of Width * BitsPerComponent bits rounded up to bytes, times Height and the
// components; 0 for sizes that are not positive, Cap for anything larger.
int64_t DataSize(int32_t Width, int32_t Height, int32_t BitsPerComponent, int32_t Components, int64_t Cap) {
  if (Width <= 0 || Height <= 0 || BitsPerComponent <= 0) return 0;
  const int64_t row = (int64_t{Width} * BitsPerComponent + 7) / 8;
  int64_t size = 0;
  if (__builtin_mul_overflow(row, int64_t{Height}, &size) || __builtin_mul_overflow(size, int64_t{Components}, &size))
    return Cap;
  return std::min(size, Cap);
}

// Counts the bytes that run-length decoding of a stream of bytes gives, byte by byte.
class TRunLengthCounter {
 public:
  void Add(const uint8_t* Data, size_t Count) {
    for (size_t i = 0; i < Count && !FEnded; ++i) {
      const uint8_t byte = Data[i];
      if (FLiteral > 0) {
        --FLiteral;
        ++FOut;
      } else if (FRepeat > 0) {
        FOut += FRepeat;
        FRepeat = 0;
      } else if (byte < 128) {
        FLiteral = byte + 1;
      } else if (byte == 128) {
        FEnded = true;
      } else {
        FRepeat = 257 - byte;
      }
    }
  }
  int64_t Out() const { return FOut; }

 private:
  int32_t FLiteral = 0;
  int32_t FRepeat = 0;
  bool FEnded = false;
  int64_t FOut = 0;
};

// Inflates Flate image data a piece at a time as the search for its end moves on, and
// tells how much it decodes to: each byte of the content is inflated once, however many
// "EI" candidates the search meets, and inflating stops at the size wanted.
class TFlateProbe {
 public:
  TFlateProbe(std::string_view Content, int64_t First, int64_t Wanted, bool RunLength, TPDFInlineImageWork* Work)
      : FContent(Content), FNext(First), FWanted(Wanted), FRunLength(RunLength), FWork(Work) {
    FOk = inflateInit(&FStream) == Z_OK;
  }
  ~TFlateProbe() {
    if (FOk) inflateEnd(&FStream);
  }
  TFlateProbe(const TFlateProbe&) = delete;
  TFlateProbe& operator=(const TFlateProbe&) = delete;

  // Inflates the content up to the 1-based position Last.
  void FeedTo(int64_t Last) {
    Last = std::min<int64_t>(Last, static_cast<int64_t>(FContent.size()));
    while (FOk && !Finished() && FNext <= Last) {
      const int64_t count = std::min<int64_t>(Last - FNext + 1, 1 << 16);
      FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(FContent.data() + FNext - 1));
      FStream.avail_in = static_cast<uInt>(count);
      // Until the input is used up and no output is left waiting in the inflater.
      do {
        uint8_t out[1 << 14];
        FStream.next_out = out;
        FStream.avail_out = sizeof out;
        const int code = inflate(&FStream, Z_NO_FLUSH);
        const size_t produced = sizeof out - FStream.avail_out;
        if (FRunLength) {
          FRunLengthCounter.Add(out, produced);
        } else {
          FOut += static_cast<int64_t>(produced);
        }
        if (FWork) FWork->BytesOut += static_cast<int64_t>(produced);
        if (code == Z_STREAM_END || (code != Z_OK && code != Z_BUF_ERROR)) FDone = true;
        // No progress: the inflater wants input beyond Last (when the output buffer filled
        // just as the input ran out), which a later candidate brings; it has not ended.
        // Input it will not take at all is the end.
        if (code == Z_BUF_ERROR && produced == 0) {
          if (FStream.avail_in > 0) FDone = true;
          break;
        }
      } while (!Finished() && (FStream.avail_in > 0 || FStream.avail_out == 0));
      const int64_t used = count - FStream.avail_in;
      if (FWork) FWork->BytesInflated += used;
      FNext += count;  // what the inflater did not take is not needed any more
    }
  }
  int64_t Size() const { return FRunLength ? FRunLengthCounter.Out() : FOut; }
  bool ReachedWanted() const { return Size() >= FWanted; }
  // The compressed data ended (or is damaged): more input cannot change the size.
  bool Done() const { return FDone || !FOk; }

 private:
  bool Finished() const { return FDone || ReachedWanted(); }

  std::string_view FContent;
  int64_t FNext;
  int64_t FWanted;
  bool FRunLength;
  TPDFInlineImageWork* FWork;
  z_stream FStream{};
  bool FOk = false;
  bool FDone = false;
  int64_t FOut = 0;
  TRunLengthCounter FRunLengthCounter;
};

class TInlineImageReader {
 public:
  TInlineImageReader(std::string_view Content, TPDFInlineImage& Image, TPDFDictionary* Resources,
                     const TPDFFindObjectEvent& OnFindObject, TPDFInlineImageWork* Work)
      : C(Content),
        Len(std::min<int64_t>(static_cast<int64_t>(Content.size()), std::numeric_limits<int32_t>::max() - 2)),
        Img(Image),
        FResources(Resources),
        FOnFindObject(OnFindObject),
        FWork(Work) {}

  bool Read(int32_t& Position);

 private:
  // The byte at the 1-based position; 0 outside the content.
  uint8_t At(int64_t Pos) const { return Pos >= 1 && Pos <= Len ? static_cast<uint8_t>(C[Pos - 1]) : 0; }
  bool IsEI(int64_t Pos) const { return At(Pos) == 'E' && At(Pos + 1) == 'I'; }
  std::string_view NextToken();
  std::string ReadList(bool ExpandNames);
  bool ReadDictionary();
  TPDFObject* FindColorSpaceResource(const std::string& Name) const;
  std::string FindColorSpace(const std::string& Name);
  int32_t ComponentCount() const;
  bool IsValidEI(int64_t Pos) const;
  int64_t FindValidEI(int64_t From) const;
  bool SkipDCT(int64_t DataStart);
  bool SkipASCII85();
  bool SkipUnfiltered();
  bool SkipFlate(bool RunLength);
  bool SearchEI(int64_t From);
  bool SkipTokensToEI();

  std::string_view C;
  int64_t Len;
  int64_t P = 1;
  TPDFInlineImage& Img;
  TPDFDictionary* FResources;
  const TPDFFindObjectEvent& FOnFindObject;
  TPDFInlineImageWork* FWork;
  int64_t FDataStart = 0;  // the byte before the data (ImageStart before it is moved on)
  int64_t FDataEnd = 0;    // the data's last byte
  bool FIndexedFound = false;
  std::string FIndexedBase;
  int32_t FIndexedHiVal = 0;
  std::string FIndexedLookup;
};

std::string_view TInlineImageReader::NextToken() {
  while (P <= Len && ZEVIsPDFWhite(static_cast<char>(At(P)))) ++P;
  if (P > Len) return {};
  const int64_t start = P;
  const char first = static_cast<char>(At(P));
  if (P == Len) {
    ++P;
  } else if (first == '(') {
    int depth = 0;
    do {
      const char c = static_cast<char>(At(P));
      if (c == '\\') {
        ++P;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      }
      ++P;
    } while (depth > 0 && P <= Len);
  } else if (first == '<') {
    // A hexadecimal string, or a dictionary up to its first closing brackets.
    ++P;
    while (P <= Len && At(P) != '>') ++P;
    while (P <= Len && At(P) == '>') ++P;
  } else if (first == '[' || first == ']' || first == '\'') {
    ++P;
  } else {
    ++P;
    while (P <= Len && !EndsToken(static_cast<char>(At(P)))) ++P;
  }
  P = std::min(P, Len + 1);
  return C.substr(static_cast<size_t>(start - 1), static_cast<size_t>(P - start));
}

// "[ " and each further token with a space, up to and including "]" (or the end).
std::string TInlineImageReader::ReadList(bool ExpandNames) {
  std::string text = "[ ";
  for (;;) {
    const std::string_view token = NextToken();
    if (token.empty()) break;
    text += ExpandNames ? Expand(token) : std::string(token);
    text += ' ';
    if (token == "]") break;
  }
  return ZEVTrim(text);
}

TPDFObject* TInlineImageReader::FindColorSpaceResource(const std::string& Name) const {
  if (!FResources) return nullptr;
  TPDFDictionary* spaces = FResources->GetDictFor("ColorSpace", FOnFindObject);
  return spaces ? spaces->GetResolvedFor(std::string_view(Name).substr(1), FOnFindObject) : nullptr;
}

std::string TInlineImageReader::FindColorSpace(const std::string& Name) {
  if (ZEVPos(Name, "/DeviceGray/DeviceRGB/DeviceCMYK/Indexed") > 0) return Name.substr(1);
  if (!FResources) return {};
  TPDFArray* array = ToArray(FindColorSpaceResource(Name));
  if (!array || array->GetCount() < 2) return "/DeviceRGB";
  TPDFName* family = ToName(ResolveObject(array->GetItem(0), FOnFindObject));
  if (!family) return "/DeviceRGB";
  std::string result = family->FValue == "CalRGB" ? "DeviceRGB" : family->FValue;
  if (result == "Indexed") {
    FIndexedFound = true;
    TPDFObject* base = ResolveObject(array->GetItem(1), FOnFindObject);
    if (TPDFName* name = ToName(base)) {
      FIndexedBase = name->FValue;
    } else if (TPDFArray* list = ToArray(base)) {
      if (TPDFName* first = ToName(ResolveObject(list->GetItem(0), FOnFindObject))) FIndexedBase = first->FValue;
    }
    FIndexedHiVal = kPDFMaxIndexedHiVal;
    if (TPDFNumeric* hival = ToNumeric(ResolveObject(array->GetItem(2), FOnFindObject)))
      FIndexedHiVal = std::min(hival->AsInteger(), kPDFMaxIndexedHiVal);
    TPDFObject* lookup = ResolveObject(array->GetItem(3), FOnFindObject);
    if (TPDFStream* stream = ToStream(lookup)) {
      FIndexedLookup = stream->FStream;
    } else if (TPDFString* text = ToPDFString(lookup)) {
      FIndexedLookup = text->AsString();
    }
    int64_t entry = 0;
    if (FIndexedBase == "DeviceRGB" || FIndexedBase == "CalRGB") entry = 3;
    if (FIndexedBase == "DeviceCMYK") entry = 4;
    const int64_t wanted = (int64_t{FIndexedHiVal} + 1) * entry;
    if (wanted > static_cast<int64_t>(FIndexedLookup.size())) FIndexedLookup.resize(static_cast<size_t>(wanted), '\0');
  }
  return result;
}

bool TInlineImageReader::ReadDictionary() {
  for (;;) {
    const std::string_view token = NextToken();
    if (token.empty()) return false;
    if (token == "ID") return true;
    auto number = [&] { return ZEVStrToIntDef(std::string(NextToken()), 0); };
    if (token == "/W" || token == "/Width") {
      Img.Width = number();
    } else if (token == "/H" || token == "/Height") {
      Img.Height = number();
    } else if (token == "/BPC" || token == "/BitsPerComponent") {
      Img.BitsPerComponent = number();
    } else if (token == "/IM" || token == "/ImageMask") {
      Img.ImageMask = NextToken() == "true";
      if (Img.ImageMask) Img.ColorSpace = "/DeviceGray";
    } else if (token == "/CS" || token == "/ColorSpace") {
      const std::string_view value = NextToken();
      const std::string text = value == "[" ? ReadList(true) : Expand(value);
      if (!text.empty() && text[0] == '/') {
        Img.ColorSpaceObj = FindColorSpaceResource(text);
        Img.ColorSpace = FindColorSpace(text);
      } else {
        Img.ColorSpace = text;
      }
    } else if (token == "/D" || token == "/Decode") {
      const std::string_view value = NextToken();
      Img.Decode = value == "[" ? ReadList(false) : std::string(value);
    } else if (token == "/DP" || token == "/DecodeParms") {
      const std::string_view value = NextToken();
      Img.DecodeParms = value == "[" ? ReadList(false) : "[ " + ZEVTrim(std::string(value)) + " ]";
    } else if (token == "/F" || token == "/Filter") {
      const std::string_view value = NextToken();
      Img.Filter = value == "[" ? ReadList(true) : Expand(value);
    }
  }
}

// An "EI" that ends just before Pos ends the image when white space follows it and the
// next ten bytes look like content-stream text rather than image bytes.
bool TInlineImageReader::IsValidEI(int64_t Pos) const {
  if (!ZEVIsPDFWhite(static_cast<char>(At(Pos)))) return false;
  if (Pos > Len - 10) return true;
  for (int64_t i = Pos + 1; i <= Pos + 10; ++i) {
    const uint8_t c = At(i);
    if (!ZEVIsPDFWhite(static_cast<char>(c)) && (c < 0x20 || c > 0x7A)) return false;
  }
  return true;
}

// The position of the first "EI" at or after From that IsValidEI accepts; 0 when none.
int64_t TInlineImageReader::FindValidEI(int64_t From) const {
  for (int64_t pos = std::max<int64_t>(From, 1); pos < Len; ++pos) {
    const void* found = std::memchr(C.data() + pos - 1, 'E', static_cast<size_t>(Len - pos));
    if (!found) return 0;
    pos = static_cast<const char*>(found) - C.data() + 1;
    if (At(pos + 1) == 'I' && IsValidEI(pos + 2)) return pos;
  }
  return 0;
}

// Tokens up to and including "EI"; Position ends after it (or at the end).
bool TInlineImageReader::SkipTokensToEI() {
  for (;;) {
    const std::string_view token = NextToken();
    if (token.empty() || token == "EI") return true;
  }
}

// The JPEG markers are walked to the end of image: segments by their lengths, entropy-coded
// data (after the start of scan and restart markers) up to the next marker.
bool TInlineImageReader::SkipDCT(int64_t DataStart) {
  P = DataStart;
  if (!(At(P) == 0xFF && At(P + 1) == 0xD8)) return false;
  P += 2;
  auto skipEntropyData = [&] {
    while (P <= Len - 2 && !(At(P) == 0xFF && At(P + 1) != 0x00)) ++P;
  };
  uint8_t m0 = 0, m1 = 0;
  do {
    m0 = At(P);
    m1 = At(P + 1);
    P += 2;
    if (m0 == 0xFF && m1 >= 0xD0 && m1 <= 0xD7) {
      skipEntropyData();
    } else if (m0 == 0xFF && m1 != 0xD9) {
      P += (int64_t{At(P)} << 8) | At(P + 1);
    }
    if (m0 == 0xFF && m1 == 0xDA) skipEntropyData();
    if (P > Len - 2) break;
  } while (m0 == 0xFF && m1 != 0xD9);
  if (!(m0 == 0xFF && m1 == 0xD9)) return false;
  FDataEnd = P - 1;
  return SkipTokensToEI();
}

bool TInlineImageReader::SkipASCII85() {
  FDataEnd = P;
  while (!(At(P) == '~' && At(P + 1) == '>') &&
         !(P < Len - 5 && At(P) == '~' && At(P + 1) == ' ' && At(P + 2) == 'E' && At(P + 3) == 'I') && P < Len - 2)
    ++P;
  if (P < Len - 2) FDataEnd = P + 1;
  // "~>EI" or "~ EI": the interpreter reads the marker and EI as tokens.
  if (P < Len - 4 && At(P + 2) == 'E' && At(P + 3) == 'I') return true;
  return SkipTokensToEI();
}

// Components per sample. A named space counts those of the space its resource holds: a
// colour space text of "/DeviceRGB" or "ICCBased" says nothing of them, and a count short
// of the data ends an unfiltered image at an "EI" inside it. A resource that names no
// usable space counts as the DeviceRGB the colour operators take it for.
int32_t TInlineImageReader::ComponentCount() const {
  const std::string& space = Img.ColorSpace;
  if (space == "RGB" || space == "DeviceRGB") return 3;
  if (space == "CMYK" || space == "DeviceCMYK") return 4;
  if (space == "DeviceGray" || space == "/DeviceGray") return 1;
  constexpr int32_t kUnusable = 3;
  TPDFObject* resource = Img.ColorSpaceObj;
  if (!resource) return space == "/DeviceRGB" ? kUnusable : 1;
  // A bare name, or an array's first item.
  TPDFArray* array = ToArray(resource);
  TPDFName* first = ToName(array ? ResolveObject(array->GetItem(0), FOnFindObject) : resource);
  if (!first) return kUnusable;
  const std::string& family = first->FValue;
  if (family == "DeviceGray") return 1;
  if (family == "DeviceCMYK") return 4;
  if (family == "DeviceRGB") return 3;
  // The other families take their parameters from the second item, as the colour space
  // text does; a bare name lacks them.
  if (!array || array->GetCount() < 2) return kUnusable;
  TPDFObject* parameters = ResolveObject(array->GetItem(1), FOnFindObject);
  if (family == "CalRGB" || family == "Lab") return 3;
  if (family == "ICCBased") {
    TPDFStream* profile = ToStream(parameters);
    TPDFNumeric* n = profile && profile->FDictionary ? profile->FDictionary->GetNumericFor("N", FOnFindObject) : nullptr;
    const int32_t count = n ? n->AsInteger() : 0;
    return count == 1 || count == 3 || count == 4 ? count : kUnusable;
  }
  if (family == "DeviceN") {
    TPDFArray* names = ToArray(parameters);
    return names && names->GetCount() > 0 ? names->GetCount() : kUnusable;
  }
  if (family == "CalGray" || family == "Indexed" || family == "Separation") return 1;
  return kUnusable;
}

bool TInlineImageReader::SkipUnfiltered() {
  P += DataSize(Img.Width, Img.Height, Img.BitsPerComponent, ComponentCount(), std::max<int64_t>(Len - P, 0));
  // The "EI" right after the declared data ends it, whatever follows.
  do {
    FDataEnd = P;
    ++P;
  } while (P < Len && !IsEI(P));
  return P < Len;
}

bool TInlineImageReader::SkipFlate(bool RunLength) {
  const int64_t wanted = DataSize(Img.Width, Img.Height, Img.BitsPerComponent, ComponentCount(), ZEVDecodedStreamLimit());
  TFlateProbe probe(C, FDataStart + 1, wanted - 3, RunLength, FWork);
  bool candidates = false;
  for (int64_t from = FDataStart;;) {
    const int64_t ei = FindValidEI(from);
    if (ei == 0) break;
    candidates = true;
    probe.FeedTo(ei + 2);
    // A candidate closes data that inflates to the declared size; once the compressed
    // data has ended (or broken off) before it, the first candidate after that point.
    if (probe.ReachedWanted() || probe.Done()) {
      FDataEnd = ei - 1;
      P = ei;
      return true;
    }
    from = ei + 1;
  }
  if (!candidates) return false;
  // Candidates, but none with data of the declared size: the data runs to the end.
  FDataEnd = Len;
  P = Len + 1;
  return true;
}

bool TInlineImageReader::SearchEI(int64_t From) {
  const int64_t ei = FindValidEI(From);
  if (ei == 0) {
    P = Len + 1;
    return false;
  }
  FDataEnd = ei - 1;
  P = ei;
  return true;
}

bool TInlineImageReader::Read(int32_t& Position) {
  P = std::max<int64_t>(Position, 1);
  Img = TPDFInlineImage();
  const bool hasID = ReadDictionary();
  if (Img.BitsPerComponent == 0 && Img.ColorSpace == "/DeviceGray") Img.BitsPerComponent = 1;
  bool found = false;
  if (hasID) {
    FDataStart = P;
    const std::string& filter = Img.Filter;
    if (filter == "/DCTDecode") {
      found = SkipDCT(FDataStart + 1);
    } else if (filter == "/ASCII85Decode" || ZEVStartsWith(filter, "[ /ASCII85Decode ") || filter == "[ /ASCII85Decode") {
      found = SkipASCII85();
    } else if (filter.empty()) {
      found = SkipUnfiltered();
    } else if (filter == "/FlateDecode") {
      found = SkipFlate(false);
    } else if (filter == "[ /FlateDecode /RunLengthDecode ]") {
      found = SkipFlate(true);
    }
    // Searches that fail, and other filters, look for the first "EI" followed by text.
    if (!found) found = SearchEI(FDataStart);
  } else {
    P = Len + 1;
  }
  if (found) {
    const int64_t first = FDataStart + 1;
    Img.ImageStart = static_cast<int32_t>(first);
    Img.ImageEnd = static_cast<int32_t>(std::max(FDataEnd, FDataStart));
    if (FDataEnd >= first) Img.ImageData.assign(C.substr(static_cast<size_t>(first - 1), static_cast<size_t>(FDataEnd - first + 1)));
  }
  if (Img.ColorSpace == "Indexed" && FIndexedFound) {
    TPDFString lookup(nullptr);
    lookup.FValue = FIndexedLookup;
    Img.ColorSpace = "[ /Indexed /" + FIndexedBase + " " + ZEVIntToStr(FIndexedHiVal) + " " + lookup.Output() + " ]";
  }
  Position = static_cast<int32_t>(std::min(P, Len + 1));
  return found;
}

}  // namespace

bool DecodeInlineImage(std::string_view Content, int32_t& Position, TPDFInlineImage& Image, TPDFDictionary* Resources,
                       const TPDFFindObjectEvent& OnFindObject, TPDFInlineImageWork* Work) {
  TInlineImageReader reader(Content, Image, Resources, OnFindObject, Work);
  return reader.Read(Position);
}

}  // namespace pdfengine
