// The object parser of TPDFStructure: one PDF value (boolean, number, string, name,
// array, dictionary, null or indirect reference) from object text. Streams and the
// keywords obj, endobj and stream are the file reader's business.
#include <algorithm>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"
#include "pdfengine/reader/RodevuPDFLibraryStructureFilters.h"

namespace pdfengine {

namespace {

// An array that starts with a reference reserves room for one item per "R" up to its
// closing bracket; beyond this many the hint only costs memory.
constexpr int64_t kMaxReservedItems = 1 << 16;

// From this many entries on, a dictionary's keys are found through an index while it is
// parsed: below, a look at every key before is quicker; beyond, it would make a
// dictionary of thousands of keys (a page's fonts) cost the square of their number.
constexpr size_t kIndexedKeys = 16;

// The position of each key of a large dictionary being parsed.
using TKeyPositions = std::unordered_map<std::string_view, size_t>;

// One parse. Positions are 1-based as in the rest of the engine: P runs from 1 to
// N + 1, and At(P) is the character at P.
class TObjectParser {
 public:
  // Pos is the 1-based start; Source must outlive the parser, since string bodies and names are
  // cut from it as views, and every object is made through Owner.
  TObjectParser(TPDFStructure& Owner, std::string_view Source, int64_t Pos)
      : FOwner(Owner), FSource(Source), N(static_cast<int64_t>(Source.size())), P(Pos) {}

  // A % comment runs to the next CR or LF, which the following pass skips as white space; passes
  // repeat until P stands on neither, so mixed blank lines and comments are all passed.
  void SkipWhitespace() {
    do {
      while (P < N && ZEVIsPDFWhite(At(P))) ++P;
      while (P < N && At(P) == '%') {
        do ++P;
        while (P < N && At(P) != '\n' && At(P) != '\r');
      }
    } while (P < N && (ZEVIsPDFWhite(At(P)) || At(P) == '%'));
  }

  // One value at P; nullptr for nothing (P unchanged then).
  TPDFObject* ReadValue() {
    // FValues counts every attempt, failed ones too, so one parse makes at most
    // kZEVMaxObjectValues values however large its arrays or dictionaries are; a P outside 1..N
    // reads nothing.
    if (P < 1 || P > N || FValues >= kZEVMaxObjectValues) return nullptr;
    ++FValues;
    // remain counts the characters from P to the end inclusive; a dictionary needs at least four
    // for "<<>>", and "<<" is tested before the lone "<" of a hex string.
    const int64_t remain = N - P + 1;
    const char c = At(P);
    if (remain >= 4 && c == '<' && At(P + 1) == '<') return ReadDictionary();
    if (remain >= 2 && c == '[') return ReadArray();
    // A keyword must be followed by white space, a delimiter or the end, so "trueX" falls through
    // every case and reads as nothing.
    if (c == 't' && IsKeyword("true")) return Clean(FOwner.NewBoolean(true), 4);
    if (c == 'f' && IsKeyword("false")) return Clean(FOwner.NewBoolean(false), 5);
    if (c == 'n' && IsKeyword("null")) return Clean(FOwner.NewNull(), 4);
    if (c == '-' || c == '.' || ZEVIsDigit(c)) return ReadNumberOrReference();
    if (remain >= 2 && c == '(') return ReadLiteralString();
    if (remain >= 2 && c == '<') return ReadHexString();
    if (remain >= 2 && c == '/') return ReadName();
    return nullptr;
  }

  int64_t Pos() const { return P; }

 private:
  char At(int64_t Pos) const { return FSource[static_cast<size_t>(Pos - 1)]; }

  TPDFObject* Clean(TPDFObject* Obj, int64_t Advance) {
    Obj->FChanged = false;
    P += Advance;
    return Obj;
  }

  bool IsKeyword(std::string_view Word) const {
    const auto length = static_cast<int64_t>(Word.size());
    const int64_t remain = N - P + 1;
    if (remain < length || FSource.compare(static_cast<size_t>(P - 1), Word.size(), Word) != 0) return false;
    if (remain == length) return true;
    const char next = At(P + length);
    return ZEVIsPDFWhite(next) || ZEVIsPDFDelimiter(next);
  }

  // Past the nesting limit, shared with arrays, nothing is read and P stays; otherwise pairs are
  // read until a value is missing or the key is not a name, and that last pair, already consumed,
  // is dropped.
  TPDFObject* ReadDictionary() {
    if (FDepth >= kZEVMaxObjectNesting) return nullptr;
    ++FDepth;
    P += 2;
    TPDFDictionary* dict = FOwner.NewDictionary();
    TKeyPositions keys;
    for (;;) {
      SkipWhitespace();
      TPDFObject* key = ReadValue();
      SkipWhitespace();
      TPDFObject* value = ReadValue();
      TPDFName* name = ToName(key);
      if (!value || !name) break;
      StoreEntry(*dict, keys, name, value);
    }
    dict->FChanged = false;
    // A missing ">>" is tolerated: the dictionary ends wherever reading stopped.
    if (N - P + 1 >= 2 && At(P) == '>' && At(P + 1) == '>') P += 2;
    --FDepth;
    return dict;
  }

  // What TPDFDictionary::StoreEntry does: a key given again takes the place of the
  // first, with its new key object and value.
  void StoreEntry(TPDFDictionary& Dict, TKeyPositions& Keys, TPDFName* Name, TPDFObject* Value) {
    std::vector<TPDFEntry>& entries = Dict.Entries;
    if (entries.size() < kIndexedKeys) {
      FOwner.FKeysCompared += static_cast<int64_t>(entries.size());
      Dict.StoreEntry(Name, Value);
      return;
    }
    // The index is built once, the first time a dictionary holds kIndexedKeys entries, from the
    // entries stored so far.
    if (Keys.empty()) {
      for (size_t i = 0; i < entries.size(); ++i) Keys.emplace(entries[i].Key->FValue, i);
      FOwner.FKeysCompared += static_cast<int64_t>(entries.size());
    }
    ++FOwner.FKeysCompared;
    // emplace keeps the first position of a key, so with /A at index 3 of 20 entries a second /A
    // replaces entries[3] and the count stays 20.
    const auto [at, added] = Keys.emplace(Name->FValue, entries.size());
    if (added)
      entries.push_back(TPDFEntry{Name, Value});
    else
      entries[at->second] = TPDFEntry{Name, Value};
  }

  TPDFObject* ReadArray() {
    if (FDepth >= kZEVMaxObjectNesting) return nullptr;
    ++FDepth;
    ++P;
    TPDFArray* array = FOwner.NewArray();
    for (;;) {
      SkipWhitespace();
      TPDFObject* item = ReadValue();
      if (!item) break;
      array->Add(item);
      // Room is reserved only after a first item that is a reference with more to come, as in an
      // array of many "n 0 R".
      if (array->GetCount() == 1 && ToIndRef(item) && P < N && At(P) != ']') ReserveForReferences(array);
    }
    array->FChanged = false;
    if (P <= N && At(P) == ']') ++P;
    --FDepth;
    return array;
  }

  void ReserveForReferences(TPDFArray* Array) {
    const size_t from = static_cast<size_t>(P);  // P + 1, 0-based
    // Every R up to the next "]" counts, even letters in names or strings and the bracket of a
    // nested array, so the figure is only a hint, capped at kMaxReservedItems.
    size_t end = FSource.find(']', from);
    if (end == std::string_view::npos) end = FSource.size();
    const auto count = std::count(FSource.begin() + static_cast<std::ptrdiff_t>(from),
                                  FSource.begin() + static_cast<std::ptrdiff_t>(end), 'R');
    Array->ReserveItems(static_cast<int32_t>(std::min<int64_t>(count, kMaxReservedItems)));
  }

  // Digits and at most one "." (or, for the first number, an upper-case "E" exponent)
  // from P; returns the value and moves P past the token.
  double ReadNumberToken(bool First, bool& HasDot) {
    const int64_t start = P;
    // The first character of the first token, possibly "-" or ".", was already accepted by
    // ReadValue, so scanning starts after it; a second token starts on a digit, and only a first
    // token starting with "." has used its one dot.
    int64_t c = First ? P + 1 : P;
    int dots = At(start) == '.' ? 1 : 0;
    if (!First) dots = 0;
    bool exponent = false;
    while (c <= N) {
      const char ch = At(c);
      if (ch == '.' && dots == 0) {
        ++dots;
      } else if (ZEVIsDigit(ch)) {
      } else if (First && ch == 'E') {
        exponent = true;
      } else {
        break;
      }
      ++c;
    }
    if (exponent) {
      // With an exponent the scan is redone from the second character, now also taking "-" and
      // further "E" or ".", so "1.5E-3" stays one token instead of stopping at "-".
      c = start + 1;
      while (c <= N && (At(c) == '.' || ZEVIsDigit(At(c)) || At(c) == '-' || At(c) == 'E')) ++c;
    }
    std::string token(FSource.substr(static_cast<size_t>(start - 1), static_cast<size_t>(c - start)));
    P = c;
    HasDot = token.find('.') != std::string::npos;
    // Bare dots are padded so the converters see ".5" as "0.5" and "3." as "3.0".
    if (!token.empty() && token.front() == '.') token.insert(0, 1, '0');
    if (!token.empty() && token.back() == '.') token += '0';
    if (exponent) return ExpToFloatVar(token);
    // Dotless tokens of up to eight characters, such as "-1234567", take the integer path; longer
    // first tokens go through PelmToFloat, while a dotless second token is always read as an
    // integer.
    if (!HasDot && token.size() < 9) return ZEVStrToIntDef(token, 0);
    if (!HasDot && !First) return ZEVStrToIntDef(token, 0);
    return PelmToFloat(token);
  }

  TPDFObject* ReadNumberOrReference() {
    bool hasDot = false;
    const double first = ReadNumberToken(true, hasDot);
    const int64_t afterFirst = P;
    // Only a dotless number can start "n g R"; unless a digit-led second number and "R" follow, P
    // returns to just after the first, so "1 2" gives 1 and leaves 2 for the next read.
    if (!hasDot) {
      SkipWhitespace();
      if (P <= N && ZEVIsDigit(At(P))) {
        bool secondDot = false;
        const double second = ReadNumberToken(false, secondDot);
        SkipWhitespace();
        if (P <= N && At(P) == 'R') {
          // Parts that do not fit an object number make a reference to no object.
          int32_t objNum = 0, genNum = 0;
          if (!ZEVTryTruncInt(first, objNum) || !ZEVTryTruncInt(second, genNum)) objNum = genNum = 0;
          TPDFIndRef* ref = FOwner.NewIndirectRef(objNum, genNum);
          ref->FChanged = false;
          ++P;
          return ref;
        }
      }
    }
    P = afterFirst;
    TPDFNumeric* number = FOwner.NewNumeric(first);
    number->FChanged = false;
    return number;
  }

  TPDFObject* ReadLiteralString() {
    int depth = 1;
    int64_t c = P + 1;
    // Parentheses nest; a backslash skips a following "(", ")" or backslash only when another
    // character comes after that one, and the scan stops at the ")" that brings depth to 0.
    for (; c <= N; ++c) {
      const char ch = At(c);
      if (ch == '\\') {
        if (c + 2 <= N && (At(c + 1) == '(' || At(c + 1) == ')' || At(c + 1) == '\\')) ++c;
      } else if (ch == '(') {
        ++depth;
      } else if (ch == ')') {
        if (--depth == 0) break;
      }
    }
    // An unbalanced string reads as nothing with P unmoved, which also ends any enclosing array or
    // dictionary.
    if (depth > 0) return nullptr;
    // The body lies between the parentheses: for "(ab)" at P = 1, c is 4, the body is "ab" and P
    // becomes 5.
    const std::string_view body = FSource.substr(static_cast<size_t>(P), static_cast<size_t>(c - P - 1));
    P = c + 1;
    TPDFString* result = FOwner.NewString(UnescapeLiteral(body), TPDFStringMode::smLiteral);
    result->FChanged = false;
    return result;
  }

  static std::string UnescapeLiteral(std::string_view Body) {
    std::string out;
    out.reserve(Body.size());
    const size_t n = Body.size();
    size_t k = 0;
    while (k < n) {
      const char ch = Body[k];
      if (ch == '\\' && k + 1 < n) {
        const char e = Body[k + 1];
        // Up to three octal digits form one byte, kept to its low eight bits: "\101" is 65 and
        // "\400" wraps to 0.
        if (ZEVIsOctalDigit(e)) {
          int value = e - '0';
          size_t used = 2;
          if (k + 2 < n && ZEVIsOctalDigit(Body[k + 2])) {
            value = value * 8 + (Body[k + 2] - '0');
            ++used;
            if (k + 3 < n && ZEVIsOctalDigit(Body[k + 3])) {
              value = value * 8 + (Body[k + 3] - '0');
              ++used;
            }
          }
          out += static_cast<char>(value & 0xFF);
          k += used;
          continue;
        }
        switch (e) {
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case '(': case ')': case '\\': out += e; break;
          // A backslash before LF, CR or CR LF continues the line and yields nothing; an unescaped
          // CR or CR LF further on becomes one LF.
          case '\n':
            k += 2;
            continue;
          case '\r':
            k += 2;
            if (k < n && Body[k] == '\n') ++k;
            continue;
          // An unknown escape keeps the character and drops the backslash; a backslash that ends
          // the body is copied as it is.
          default: out += e;
        }
        k += 2;
        continue;
      }
      if (ch == '\r') {
        out += '\n';
        ++k;
        if (k < n && Body[k] == '\n') ++k;
        continue;
      }
      out += ch;
      ++k;
    }
    return out;
  }

  TPDFObject* ReadHexString() {
    // The string runs to the first ">"; without one, the scan stops on the last character, which
    // is left out, and P lands past the end.
    int64_t c = P;
    while (c < N && At(c) != '>') ++c;
    const std::string_view token = FSource.substr(static_cast<size_t>(P), static_cast<size_t>(std::max<int64_t>(c - P - 1, 0)));
    P = c + 1;
    std::string digits;
    digits.reserve(token.size());
    // Only 0-9 and A-F in either case are kept, so every pair converts; an odd count gets a
    // trailing 0, as "<4>" gives the byte 0x40.
    for (char ch : token) {
      if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 32);
      if (ZEVIsDigit(ch) || (ch >= 'A' && ch <= 'F')) digits += ch;
    }
    if (digits.size() % 2) digits += '0';
    std::string bytes(digits.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(ZEVHexDigitValue(digits[2 * i]) * 16 + ZEVHexDigitValue(digits[2 * i + 1]));
    TPDFString* result = FOwner.NewString(bytes, TPDFStringMode::smHex);
    result->FChanged = false;
    return result;
  }

  TPDFObject* ReadName() {
    int64_t c = P + 1;
    while (c <= N && !ZEVIsPDFWhite(At(c)) && !ZEVIsPDFDelimiter(At(c))) ++c;
    const std::string_view raw = FSource.substr(static_cast<size_t>(P), static_cast<size_t>(c - P - 1));
    P = c;
    std::string name;
    name.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      // "#" with two hex digits inside the name gives one byte, so "/A#20B" is "A B"; any other
      // "#" is kept as it is.
      if (raw[i] == '#' && i + 2 < raw.size()) {
        const int high = ZEVHexDigitValue(raw[i + 1]);
        const int low = ZEVHexDigitValue(raw[i + 2]);
        if (high >= 0 && low >= 0) {
          name += static_cast<char>(high * 16 + low);
          i += 2;
          continue;
        }
      }
      name += raw[i];
    }
    TPDFName* result = FOwner.NewName(name);
    result->FChanged = false;
    return result;
  }

  TPDFStructure& FOwner;
  std::string_view FSource;
  int64_t N;
  int64_t P;
  int FDepth = 0;
  int64_t FValues = 0;  // values read (or tried) so far
};

}  // namespace

// ObjectLength is the number of characters consumed from StartPos, leading white space and
// comments included, even when nothing is read and a null is returned; an empty Source or an
// exception gives a null and 0.
TPDFObject* TPDFStructure::DecodeWithLength(std::string_view Source, int64_t& ObjectLength, int64_t StartPos) {
  ObjectLength = 0;
  if (Source.empty()) return NewNull();
  try {
    TObjectParser parser(*this, Source, StartPos);
    parser.SkipWhitespace();
    TPDFObject* result = parser.ReadValue();
    ObjectLength = parser.Pos() - StartPos;
    return result ? result : NewNull();
  } catch (const std::exception&) {
    ObjectLength = 0;
    return NewNull();
  }
}

TPDFObject* TPDFStructure::Decode(std::string_view Source) {
  int64_t length;
  return DecodeWithLength(Source, length, 1);
}

std::string TPDFStructure::DecodeString(std::string_view Source) const {
  std::string out;
  DecodeString(Source, out);
  return out;
}

// Source is a literal string with its parentheses, which are dropped without being checked; for
// "(a\)b)" Out is "a)b".
void TPDFStructure::DecodeString(std::string_view Source, std::string& Out) const {
  Out.clear();
  if (Source.size() < 2) return;
  const std::string_view s = Source.substr(1, Source.size() - 2);
  const size_t n = s.size();
  Out.reserve(n);
  size_t k = 0;
  while (k < n) {
    if (s[k] != '\\') {
      // The bytes up to the next escape go as they are.
      const size_t escape = std::min(s.find('\\', k), n);
      Out.append(s.data() + k, escape - k);
      k = escape;
      continue;
    }
    if (k + 1 >= n) break;  // a backslash at the end is dropped
    const char e = s[k + 1];
    switch (e) {
      case 'b': Out += '\b'; k += 2; continue;
      case 't': Out += '\t'; k += 2; continue;
      case 'n': Out += '\n'; k += 2; continue;
      case 'f': Out += '\f'; k += 2; continue;
      case 'r': Out += '\r'; k += 2; continue;
      case '(': case ')': case '\\': Out += e; k += 2; continue;
      case '\r':
        k += 2;
        if (k < n && s[k] == '\n') ++k;
        continue;
      case '\n':
        k += 2;
        continue;
      default: break;
    }
    // An octal escape takes three digits only when all three lie inside the body, else two, else
    // one: "\0053" gives the byte 5 and then "3".
    if (ZEVIsOctalDigit(e)) {
      size_t digits = 1;
      if (k + 3 < n && ZEVIsOctalDigit(s[k + 2]) && ZEVIsOctalDigit(s[k + 3]))
        digits = 3;
      else if (k + 2 < n && ZEVIsOctalDigit(s[k + 2]))
        digits = 2;
      int value = 0;
      for (size_t d = 0; d < digits; ++d) value = value * 8 + (s[k + 1 + d] - '0');
      Out += static_cast<char>(value & 0xFF);
      k += 1 + digits;
      continue;
    }
    ++k;  // the backslash alone goes; the character is copied as it is
  }
}

std::string TPDFStructure::DecodeHex(std::string_view Source) const { return SODecodeHex(std::string(Source)); }

// Puts each token on its own line: runs of white space become one LF, and "<<", ">>", "[", "]",
// names, literal strings and hex strings are each set apart by LFs.
std::string TPDFStructure::KillWhitespace(std::string_view OrigS) const {
  // The added LF makes the text end in white space, so the last token is followed by a line break.
  const std::string s = std::string(OrigS) + "\n";
  const size_t n = s.size();
  std::string out;
  out.reserve(n + n / 4);
  int dictDepth = 0;
  const auto newLine = [&] {
    if (!out.empty() && out.back() != '\n') out += '\n';
  };
  const auto atLineStart = [&] { return out.empty() || out.back() == '\n'; };
  size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (ZEVIsPDFWhite(c)) {
      while (i < n && ZEVIsPDFWhite(s[i])) ++i;
      newLine();
      continue;
    }
    // A comment is dropped only inside a dictionary and only where it starts an output line;
    // elsewhere "%" is copied as an ordinary character.
    if (c == '%' && dictDepth > 0 && atLineStart()) {
      while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
      continue;
    }
    if (c == '<' && i + 1 < n && s[i + 1] == '<') {
      newLine();
      out += "<<\n";
      ++dictDepth;
      i += 2;
      continue;
    }
    if (c == '>' && i + 1 < n && s[i + 1] == '>') {
      newLine();
      out += ">>\n";
      if (dictDepth > 0) --dictDepth;
      i += 2;
      continue;
    }
    if (c == '[' || c == ']') {
      newLine();
      out += c;
      out += '\n';
      ++i;
      continue;
    }
    if (c == '/') {
      newLine();
      size_t j = i + 1;
      while (j < n && !ZEVIsPDFWhite(s[j]) && std::string_view("(<>[]{/%").find(s[j]) == std::string_view::npos) ++j;
      out.append(s, i, j - i);
      out += '\n';
      i = j;
      continue;
    }
    if (c == '(') {
      newLine();
      size_t j = i + 1;
      int depth = 1;
      // Nested parentheses are matched and an escape skips two characters; an unclosed string
      // takes the rest of the text.
      while (j < n && depth > 0) {
        if (s[j] == '\\' && j + 1 < n) {
          j += 2;
          continue;
        }
        if (s[j] == '(') ++depth;
        if (s[j] == ')') --depth;
        ++j;
      }
      out.append(s, i, j - i);
      out += '\n';
      i = j;
      continue;
    }
    if (c == '<') {
      newLine();
      size_t j = i;
      while (j < n && s[j] != '>') {
        if (s[j] != ' ' && s[j] != '\r' && s[j] != '\n') out += s[j];
        ++j;
      }
      if (j < n) out += '>';
      out += '\n';
      i = j + 1;
      continue;
    }
    // Outside dictionaries the first "stream", wherever it begins, ends the rewrite and the rest,
    // stream data included, is copied unchanged.
    if (dictDepth == 0 && s.compare(i, 6, "stream") == 0) {
      newLine();
      out.append(s, i, std::string::npos);
      break;
    }
    out += c;
    ++i;
  }
  size_t first = 0;
  while (first < out.size() && ZEVIsPDFWhite(out[first])) ++first;
  return out.substr(first);
}

}  // namespace pdfengine
