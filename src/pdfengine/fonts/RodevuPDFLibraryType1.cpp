// The Type 1 side of the decoder: PFB segments, FontFile portions, the PostScript
// tokenizer, the clear-text font dictionary and the eexec portion.
#include "pdfengine/fonts/RodevuPDFLibraryType1.h"

#include <algorithm>
#include <exception>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

namespace pdfengine {

namespace {

bool IsWhite(char C) { return ZEVIsPDFWhite(C); }
bool IsDelimiter(char C) { return ZEVIsPDFDelimiter(C); }
// A word ends at the text's end, at whitespace or at a PDF delimiter, so names and bare words stop
// before brackets, slashes and parentheses.
bool EndsWord(const std::string& Text, size_t Pos) {
  return Pos >= Text.size() || IsWhite(Text[Pos]) || IsDelimiter(Text[Pos]);
}

// Integer text as a number; Default when it is none.
int32_t TokenInt(const std::string& Token, int32_t Default) { return ZEVStrToIntDef(Token, Default); }

// Index of the first token equal to Name ignoring letter case, from From on; -1 when none.
int32_t FindTokenNoCase(const std::vector<std::string>& List, const std::string& Name, size_t From = 0) {
  // Only tokens of the same length are upper-cased and compared, so most tokens are passed over
  // without a conversion.
  const std::string upper = ZEVUpperCase(Name);
  for (size_t i = From; i < List.size(); ++i)
    if (List[i].size() == Name.size() && ZEVUpperCase(List[i]) == upper) return static_cast<int32_t>(i);
  return -1;
}

// The PostScript token reader over one text.
class TTokenReader {
 public:
  explicit TTokenReader(const std::string& Text) : FText(Text) {}

  size_t Position() const { return FPos; }
  // Steps over Count bytes, never past the end.
  void Skip(int64_t Count) { FPos += static_cast<size_t>(std::clamp<int64_t>(Count, 0, Remaining())); }
  // Skip and Take clamp to this value and every path of Next stops at the text's size, so the
  // position never passes the end and this unsigned difference cannot wrap.
  int64_t Remaining() const { return static_cast<int64_t>(FText.size() - FPos); }
  // The next Count bytes (fewer at the end); the position moves past them.
  std::string Take(int64_t Count) {
    const size_t n = static_cast<size_t>(std::clamp<int64_t>(Count, 0, Remaining()));
    std::string out = FText.substr(FPos, n);
    FPos += n;
    return out;
  }

  // Gives one token: a bracket, the current RD, ND or NP name, a number, a string with its
  // parentheses, a hexadecimal string's contents without its angle brackets, a name with its
  // slash, or a bare word prefixed "/ps:". It gives the empty token at the end or at any other
  // character, which stops the callers' loops.
  std::string Next(const std::string& RD, const std::string& ND, const std::string& NP) {
    SkipBlanksAndComments();
    if (FPos >= FText.size()) return {};
    const char c = FText[FPos];
    if (c == '[' || c == ']' || c == '{' || c == '}') return std::string(1, FText[FPos++]);
    // These names are tried before numbers and words, so "-|" is not read as the number "-"
    // followed by junk, and a name the font bound returns exactly as given; an empty name never
    // matches.
    for (const std::string* name : {&RD, &ND, &NP}) {
      if (!name->empty() && FText.compare(FPos, name->size(), *name) == 0 && EndsWord(FText, FPos + name->size())) {
        FPos += name->size();
        return *name;
      }
    }
    if (c == '-' || c == '.' || ZEVIsDigit(c)) return Number();
    if (c == '(') return String();
    // A dictionary's brackets are tokens of their own: read as a hexadecimal string,
    // "<<" would swallow the text up to the first ">" and leave a lone ">" that ends
    // the tokens, so that the Encoding after such a dictionary was never read.
    if ((c == '<' || c == '>') && FPos + 1 < FText.size() && FText[FPos + 1] == c) {
      FPos += 2;
      return std::string(2, c);
    }
    // A lone '<' needs at least two more bytes to start a hexadecimal string, else the empty token
    // results; without a closing '>' the rest of the text is taken.
    if (c == '<' && FText.size() - FPos > 2) {
      const size_t close = FText.find('>', FPos + 1);
      const size_t end = close == std::string::npos ? FText.size() : close;
      std::string out = FText.substr(FPos + 1, end - FPos - 1);
      FPos = close == std::string::npos ? FText.size() : close + 1;
      return out;
    }
    if (c == '/') {
      const size_t start = FPos++;
      while (!EndsWord(FText, FPos)) ++FPos;
      return FText.substr(start, FPos - start);
    }
    // The "/ps:" prefix keeps an operator such as def apart from the name /def, which keeps its
    // plain slash.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      const size_t start = FPos;
      while (!EndsWord(FText, FPos)) ++FPos;
      return "/ps:" + FText.substr(start, FPos - start);
    }
    return {};
  }

 private:
  void SkipBlanksAndComments() {
    while (FPos < FText.size()) {
      if (IsWhite(FText[FPos])) {
        ++FPos;
      } else if (FText[FPos] == '%') {
        while (FPos < FText.size() && FText[FPos] != '\r' && FText[FPos] != '\n') ++FPos;
      } else {
        break;
      }
    }
  }
  // A sign or point, then digits with at most one point: "-12.5.3" gives "-12.5" and leaves ".3"
  // as the next token; "1e5" gives "1" and then the word "/ps:e5".
  std::string Number() {
    const size_t start = FPos;
    bool point = FText[FPos] == '.';
    ++FPos;
    while (FPos < FText.size() && (ZEVIsDigit(FText[FPos]) || (FText[FPos] == '.' && !point))) {
      if (FText[FPos] == '.') point = true;
      ++FPos;
    }
    return FText.substr(start, FPos - start);
  }
  // A string with its parentheses; the empty token when it does not end.
  std::string String() {
    const size_t start = FPos;
    int depth = 0;
    // Depth counts unescaped parentheses, and a backslash hides a following parenthesis or
    // backslash, so "(a\)b(c))" comes back whole at the final closing one.
    for (size_t p = FPos; p < FText.size(); ++p) {
      const char c = FText[p];
      if (c == '\\') {
        if (p + 1 < FText.size() && (FText[p + 1] == '(' || FText[p + 1] == ')' || FText[p + 1] == '\\')) ++p;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        FPos = p + 1;
        return FText.substr(start, FPos - start);
      }
    }
    FPos = FText.size();
    return {};
  }

  const std::string& FText;
  size_t FPos = 0;
};

}  // namespace

// FFontDict starts as an empty dictionary of FStructure, so lookups work before DecodeFontDict
// replaces it.
TPDFType1Decoder::TPDFType1Decoder()
    : FSubrs(std::make_unique<TVerorEDAStringList>()),
      FGlobalSubrs(std::make_unique<TVerorEDAStringList>()),
      FStructure(std::make_unique<TPDFStructure>()),
      FCharStringNames(std::make_unique<TVerorEDACaseSensitiveStringList>()),
      FCharStringValues(std::make_unique<TVerorEDAStringList>()) {
  FFontDict = FStructure->NewDictionary();
}

TPDFType1Decoder::~TPDFType1Decoder() = default;

std::string TPDFType1Decoder::GetCharStringName(int32_t Index) const {
  return Index >= 0 && Index < FCharStringNames->Count() ? FCharStringNames->QGet(Index) : std::string();
}

// Each segment is a 0x80 marker, a type byte and, for types 1 and 2, a 32-bit length and that many
// bytes; the first three segments read fill the clear-text, encrypted and fixed-content portions
// in turn, later ones are skipped. Type 3 ends with success; a stream that ends before it, or a
// wrong marker, gives false.
bool TPDFType1Decoder::LoadPFBFromStream(TZEVStream& Stream) {
  bool result = true;
  int32_t segment = 0;
  for (;;) {
    uint8_t marker = 0;
    if (Stream.Read(&marker, 1) < 1 || marker != 0x80) return false;
    ++segment;
    uint8_t type = 0;
    if (Stream.Read(&type, 1) < 1) return false;
    if (type == 1 || type == 2) {
      uint8_t size[4];
      if (Stream.Read(size, 4) < 4) return false;
      // Little-endian: bytes 0x10 0x27 0 0 give 10000. The top byte is widened to 64 bits before
      // its shift, so a length of 2^31 or more stays positive.
      const int64_t length = size[0] | (size[1] << 8) | (size[2] << 16) | (int64_t{size[3]} << 24);
      // The length is only believed as far as the bytes present: nothing is allocated
      // for bytes the stream does not hold.
      const int64_t present = std::max<int64_t>(Stream.GetSize() - Stream.GetPosition(), 0);
      const int64_t count = std::min(length, present);
      if (segment <= 3) {
        std::string& portion =
            segment == 1 ? FClearTextPortion : segment == 2 ? FEncryptedPortion : FFixedContentPortion;
        portion = Stream.ReadString(count);
      } else {
        Stream.Seek(count, TZEVSeekOrigin::soCurrent);
      }
      // A segment cut short keeps the bytes that were read but makes the result false, which ends
      // the loop below.
      if (count < length) result = false;
    }
    if (!result || type == 3) return result;
  }
}

bool TPDFType1Decoder::LoadPFBFromString(const std::string& Source) {
  if (Source.empty()) return false;
  TZEVMemoryStream stream(Source);
  return LoadPFBFromStream(stream);
}

bool TPDFType1Decoder::LoadPFBFromFile(const std::u16string& FileName) {
  if (!ZEVFileExists(FileName)) return false;
  try {
    auto stream = ZEVCreateFileStream(FileName, fmOpenRead | fmShareDenyNone);
    return LoadPFBFromStream(*stream);
  } catch (const std::exception&) {
    return false;
  }
}

// Length1 and Length2 must be at least 1; a missing Length3 counts as 0. The portions lie one
// after another in the decoded data, counted from 1: with Length1 100 and Length2 500, bytes
// 1..100 are clear text and 101..600 encrypted. The result is false when the data holds fewer
// bytes than the three lengths ask for.
bool TPDFType1Decoder::LoadPFBFromPDFStream(TPDFStream* Stream, TPDFIndRef* Ref) {
  if (!Stream || !Stream->FDictionary) return false;
  auto length = [&](const char* Key) -> int64_t {
    TPDFObject* value = FindObject(Stream->FDictionary->FindValueByKeyName(Key, false));
    return ZEVNumberAsInt64(value, 0);
  };
  const int64_t length1 = length("Length1"), length2 = length("Length2"), length3 = length("Length3");
  if (length1 < 1 || length2 < 1) return false;
  const std::string data = DecodedStream(Stream, Ref);
  FClearTextPortion = ZEVCopy(data, 1, length1);
  FEncryptedPortion = ZEVCopy(data, 1 + length1, length2);
  FFixedContentPortion = ZEVCopy(data, 1 + length1 + length2, length3);
  return static_cast<int64_t>(FClearTextPortion.size()) == length1 &&
         static_cast<int64_t>(FEncryptedPortion.size()) == length2 &&
         static_cast<int64_t>(FFixedContentPortion.size()) == length3;
}

// Accepts the usual spellings bare, as a name or as a "/ps:" word, and also the name the font
// itself bound to readstring; an empty RDName matches nothing.
bool TPDFType1Decoder::IsRDToken(const std::string& T, const std::string& RDName) const {
  return T == "-|" || T == "/-|" || T == "RD" || T == "/RD" || T == "/ps:RD" || (!RDName.empty() && T == RDName);
}

bool TPDFType1Decoder::IsNDToken(const std::string& T, const std::string& NDName) const {
  return T == "|-" || T == "/|-" || T == "ND" || T == "/ND" || T == "/ps:ND" || (!NDName.empty() && T == NDName);
}

// Besides splitting the text, it follows the Private dictionary to learn which names the font
// binds to readstring, def and put, stores each Subrs entry's bytes in FSubrs, and puts each
// CharStrings entry's bytes into List right after its RD token, so binary data is never tokenized.
// The names found are kept in FRD, FND and FNP; empty text clears them.
void TPDFType1Decoder::Tokenize(const std::string& Text, std::vector<std::string>& List) {
  List.clear();
  if (Text.empty()) {
    FRD.clear();
    FND.clear();
    FNP.clear();
    return;
  }
  // A Private procedure rebinds these: "/-| {string currentfile exch readstring pop} executeonly
  // def" gives lastName "-|", then readstring inside the braces sets rd to "-|".
  std::string rd = "RD", nd = "ND", np = "NP";
  bool privateMode = false, subrsMode = false, charStringsMode = false, procedure = false;
  int32_t expectedSubrs = 0;
  std::string previous, lastName, subrNumber;
  TTokenReader reader(Text);
  // The size given before an RD token, never negative; the bytes that follow are cut
  // at the end of the text, so a size never moves the reading backwards or past the end.
  auto binary = [&]() {
    const int32_t size = std::max(TokenInt(previous, 0), 0);
    // The one skipped byte is the blank that separates the RD token from its data.
    reader.Skip(1);
    return reader.Take(size);
  };
  for (;;) {
    const std::string t = reader.Next(rd, nd, np);
    if (t.empty()) break;
    if (t == "/Private") {
      privateMode = true;
    } else if (t == "/Subrs") {
      subrsMode = true;
      charStringsMode = false;
      expectedSubrs = TokenInt(reader.Next(rd, nd, np), 0);
    } else if (t == "/CharStrings") {
      charStringsMode = true;
      subrsMode = false;
    }
    // Once put has been bound private mode ends, so later procedures rebind nothing.
    if (privateMode) {
      if (t[0] == '/' && t.compare(0, 4, "/ps:") != 0) {
        lastName = t.substr(1);
      } else if (t == "{") {
        procedure = true;
      } else if (t == "}") {
        procedure = false;
      } else if (procedure) {
        if (t == "/ps:readstring") {
          rd = lastName;
        } else if (t == "/ps:def") {
          nd = lastName;
        } else if (t == "/ps:put") {
          np = lastName;
          privateMode = false;
        }
      }
    }
    if (subrsMode && t != "/Subrs") {
      if (t == "/ps:dup") {
        // The token after dup is the subroutine's number; a token that is no integer makes the
        // entry's key the count of entries stored so far.
        subrNumber = reader.Next(rd, nd, np);
      } else if (IsRDToken(t, rd)) {
        const std::string bytes = binary();
        // The number is kept as the entry's object pointer, and neither the RD token nor the bytes
        // reach List.
        FSubrs->AddObject(bytes, reinterpret_cast<void*>(static_cast<intptr_t>(TokenInt(subrNumber, FSubrs->Count()))));
        // Subrs ends once the count given after /Subrs is reached, or at an ND token, whichever
        // comes first.
        if (expectedSubrs > 0 && FSubrs->Count() >= expectedSubrs) subrsMode = false;
        previous = t;
        continue;
      } else if (IsNDToken(t, nd)) {
        subrsMode = false;
      }
      previous = t;
    } else if (charStringsMode) {
      if (IsRDToken(t, rd)) {
        List.push_back(t);
        List.push_back(binary());
        previous = t;
        continue;
      }
      previous = t;
    }
    List.push_back(t);
  }
  FRD = rd;
  FND = nd;
  FNP = np;
}

// Rewrites the clear-text tokens into PDF object syntax and parses the result with FStructure:
// procedures become arrays, end becomes >>, and def, readonly, dup, put, currentdict and
// currentfile vanish, leaving key and value pairs. FEncoding starts with the standard names and
// takes the codes an Encoding array sets.
bool TPDFType1Decoder::DecodeFontDict() {
  GetCharsetNames(peStandard, FEncoding);
  std::vector<std::string> t;
  Tokenize(FClearTextPortion, t);
  const size_t n = t.size();
  // Forward searches resume where the last one of their kind stopped: the tokens they
  // passed cannot turn into what they look for, so the whole pass stays linear.
  size_t beginCursor = 0, closeCursor = 0;
  auto find = [&](size_t From, const char* Name) {
    size_t k = From;
    while (k < n && t[k] != Name) ++k;
    return k;
  };
  for (size_t i = 0; i < n; ++i) {
    // Every token from FontDirectory up to the next dict is dropped.
    if (t[i] == "/ps:FontDirectory") {
      const size_t end = find(i, "/ps:dict");
      for (size_t k = i; k < end; ++k) t[k].clear();
    }
    if (t[i] == "/ps:readonly" || t[i] == "/ps:def") t[i].clear();
    if (t[i] == "/ps:end") t[i] = ">>";
    if (t[i] == "{") t[i] = "[";
    if (t[i] == "}") t[i] = "]";
    if (t[i] == "/ps:currentdict" || t[i] == "/ps:currentfile") t[i].clear();
    // "11 dict begin" opens a dictionary: the size and dict are dropped and the next begin becomes
    // "<<".
    if (t[i] == "/ps:dict") {
      t[i].clear();
      if (i > 0) t[i - 1].clear();
      beginCursor = std::max(beginCursor, i + 1);
      while (beginCursor < n && t[beginCursor] != "/ps:begin") ++beginCursor;
      if (beginCursor < n) t[beginCursor] = "<<";
    }
    // "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for dup 32 /space put readonly def"
    // becomes "/Encoding [ 32 /space ]": everything from array up to the first dup is dropped, and
    // the first def or readonly after it closes the array.
    if (t[i] == "/Encoding" && i + 2 < n) {
      if (t[i + 1] == "/ps:StandardEncoding") {
        t[i + 1] = "/StandardEncoding";
      } else if (t[i + 2] == "/ps:array") {
        t[i + 1] = "[";
        const size_t dup = find(i + 2, "/ps:dup");
        for (size_t k = i + 2; k < dup; ++k) t[k].clear();
        closeCursor = std::max(closeCursor, dup + 1);
        while (closeCursor < n && t[closeCursor] != "/ps:def" && t[closeCursor] != "/ps:readonly") ++closeCursor;
        // Without such a token ahead of the last one the array stays unclosed.
        if (closeCursor + 1 < n) t[closeCursor] = "]";
      }
    }
    if (t[i] == "/ps:dup" || t[i] == "/ps:put") t[i].clear();
  }
  std::string text;
  for (const auto& token : t)
    if (!token.empty()) text.append(token).push_back(' ');
  // The previous FFontDict is removed from FStructure only after the decoded dictionary has taken
  // its place, and a failed decode leaves it in place.
  TPDFObject* parsed = FStructure->Decode(text);
  TPDFDictionary* dict = ToDictionary(parsed);
  if (!dict) return false;
  TPDFDictionary* old = FFontDict;
  FFontDict = dict;
  FStructure->RemoveObject(old);
  FFontBBox = ToArray(FFontDict->FindValueByKeyName("FontBBox", false));
  if (TPDFArray* encoding = ToArray(FFontDict->FindValueByKeyName("Encoding", false))) {
    int64_t code = 0;
    for (TPDFObject* item : encoding->Items) {
      // Each name takes the code of the last number before it, so [32 /space 65 /A] puts space at
      // 32 and A at 65; names whose code lies outside 0..255 are ignored.
      if (ToNumeric(item)) {
        code = ZEVNumberAsInt64(item, -1);
      } else if (TPDFName* name = ToName(item); name && code >= 0 && code <= 255) {
        FEncoding[static_cast<size_t>(code)] = name->FValue;
      }
    }
  }
  TakeFontMatrix(FFontDict);
  return true;
}

// The array is kept even when an item is not numeric, and FFontMatrix is then left as it was;
// false only when there is no FontMatrix array.
bool TPDFType1Decoder::TakeFontMatrix(TPDFDictionary* Dict) {
  TPDFArray* matrix = ToArray(Dict->FindValueByKeyName("FontMatrix", false));
  if (!matrix) return false;
  FFontMatrixArray = matrix;
  if (FFontMatrixArray->AllItemsNumeric()) {
    double* members[6] = {&FFontMatrix.eM11, &FFontMatrix.eM12, &FFontMatrix.eM21,
                          &FFontMatrix.eM22, &FFontMatrix.eDx,  &FFontMatrix.eDy};
    for (int32_t i = 0; i < std::min(FFontMatrixArray->GetCount(), 6); ++i)
      *members[i] = static_cast<TPDFNumeric*>(FFontMatrixArray->GetItem(i))->AsDouble() * 1000;
  }
  return true;
}

// Each byte is XORed with the key's high byte, then the key advances from the cipher byte, so
// decryption must run from the portion's first byte even though the first Skip plain bytes are
// dropped. It starts 6 bytes past "eexec" when that word occurs, that is past the word and one
// separator, else at byte 0.
std::string TPDFType1Decoder::Decrypt(uint16_t Key, int32_t Skip, const std::string& Source) {
  const size_t at = Source.find("eexec");
  const size_t start = at == std::string::npos ? 0 : at + 6;
  std::string result;
  if (start >= Source.size()) return result;
  result.reserve(Source.size() - start);
  uint16_t r = Key;
  int64_t index = 0;
  for (size_t i = start; i < Source.size(); ++i, ++index) {
    const uint8_t c = static_cast<uint8_t>(Source[i]);
    const uint8_t plain = c ^ (r >> 8);
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    if (index >= Skip) result.push_back(static_cast<char>(plain));
  }
  return result;
}

// 55665 and four leading bytes are the eexec key and prefix of Type 1 fonts.
std::string TPDFType1Decoder::DecryptedEncryptionPortion() const { return Decrypt(55665, 4, FEncryptedPortion); }

bool TPDFType1Decoder::DecodeEncryptedPortion() {
  std::vector<std::string> t;
  // Tokenize sets FRD from this portion's Private dictionary, so an RD name the font binds there
  // is recognised below.
  Tokenize(DecryptedEncryptionPortion(), t);
  const int32_t lenIV = FindTokenNoCase(t, "/lenIV");
  // lenIV defaults to 4 when it is absent, last in the list or not an integer.
  FLenIV = lenIV >= 0 && static_cast<size_t>(lenIV) + 1 < t.size() ? TokenInt(t[static_cast<size_t>(lenIV) + 1], 4) : 4;
  const int32_t i = FindTokenNoCase(t, "/CharStrings");
  // Requiring i above 0 keeps k - 2 below at index 0 or more.
  if (i <= 0) return false;
  FCharStringNames->Clear();
  FCharStringValues->Clear();
  const size_t count = t.size();
  // The count after /CharStrings bounds the entries taken; a count of 0 or a non-number never
  // reaches 0 in the decrement below, leaving only the list's end as the limit.
  int32_t n = static_cast<size_t>(i) + 1 < count ? TokenInt(t[static_cast<size_t>(i) + 1], 0) : 0;
  // The walk ends at the last token that can be an RD token followed by its bytes; a
  // test for equality alone would run past it when the list is short.
  for (size_t k = static_cast<size_t>(i) + 1; k < count; ++k) {
    if (IsRDToken(t[k], FRD)) {
      // The name is two tokens before its RD token, as in "/A 23 RD" followed by the bytes, and
      // loses its slash.
      FCharStringNames->Add(t[k - 2].empty() ? std::string() : t[k - 2].substr(1));
      FCharStringValues->Add(k + 1 < count ? t[k + 1] : std::string());
      if (--n == 0) break;
    }
    if (k + 2 >= count) break;
  }
  return true;
}

}  // namespace pdfengine
