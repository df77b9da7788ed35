// qpdf as the oracle of the file reader's tests: its cross-reference entries
// (--show-xref), its objects (--json=2) and its decoded stream data, and the comparison
// of our parsed objects with its JSON form.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FilterOracles.h"
#include "pdfengine/reader/RodevuPDFLibraryEncoding.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine::testing_support {

// ---- A small JSON reader (qpdf's output is well formed) ----

struct Json {
  // Only the field that matches kind is filled: boolean for kBool, number for kNumber, text for
  // kString, items for kArray and members for kObject. A default-built Json is null, which is also
  // what the reader returns at the end of its input.
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Json> items;
  // Object members keep their document order in a vector, so a repeated key stays in the list
  // twice.
  std::vector<std::pair<std::string, Json>> members;

  // Searches the members one by one and returns the first whose key matches. Returns nullptr when
  // the key is absent or when the value is not an object, because then members is empty.
  const Json* Find(const std::string& key) const {
    for (const auto& [k, v] : members)
      if (k == key) return &v;
    return nullptr;
  }
};

// A recursive-descent parser over a borrowed string, with i_ as the only cursor. It reports no
// errors, so it relies on qpdf's output being well formed.
class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}
  // Parses one value after any whitespace and leaves i_ just past it, so nested calls pick up
  // where the last one stopped.
  Json Read() {
    Skip();
    Json j;
    if (i_ >= s_.size()) return j;
    const char c = s_[i_];
    if (c == '{') {
      j.kind = Json::kObject;
      ++i_;
      Skip();
      while (i_ < s_.size() && s_[i_] != '}') {
        Skip();
        std::string key = ReadString();
        Skip();
        // The colon is stepped over without being checked.
        ++i_;  // ':'
        j.members.emplace_back(std::move(key), Read());
        Skip();
        // A comma is optional here, so a trailing comma before the closing brace is also accepted.
        if (s_[i_] == ',') ++i_;
        Skip();
      }
      ++i_;
    } else if (c == '[') {
      j.kind = Json::kArray;
      ++i_;
      Skip();
      while (i_ < s_.size() && s_[i_] != ']') {
        j.items.push_back(Read());
        Skip();
        if (s_[i_] == ',') ++i_;
        Skip();
      }
      ++i_;
    } else if (c == '"') {
      j.kind = Json::kString;
      j.text = ReadString();
    } else if (s_.compare(i_, 4, "true") == 0 || s_.compare(i_, 5, "false") == 0) {
      j.kind = Json::kBool;
      j.boolean = s_[i_] == 't';
      i_ += j.boolean ? 4 : 5;
    } else if (s_.compare(i_, 4, "null") == 0) {
      i_ += 4;
    } else {
      j.kind = Json::kNumber;
      size_t used = 0;
      j.number = std::stod(s_.substr(i_, 40), &used);
      i_ += used;
    }
    return j;
  }

 private:
  void Skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Reads exactly four hex digits in base 16 and moves past them. For example, "00e9" gives 0xE9.
  unsigned Hex4() {
    const unsigned v = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
    i_ += 4;
    return v;
  }
  // Writes one code point as 1 to 4 UTF-8 bytes. For example, 0xE9 becomes 0xC0|3 = 0xC3, then
  // 0x80|0x29 = 0xA9.
  static void PutUtf8(std::string& out, unsigned c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // Starts on the opening quote and ends just past the closing one, so the text comes back with
  // its escapes resolved.
  std::string ReadString() {
    std::string out;
    ++i_;  // opening quote
    while (i_ < s_.size() && s_[i_] != '"') {
      if (s_[i_] != '\\') {
        out += s_[i_++];
        continue;
      }
      const char e = s_[i_ + 1];
      i_ += 2;
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned c = Hex4();
          if (c >= 0xD800 && c < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            c = 0x10000 + ((c - 0xD800) << 10) + (Hex4() - 0xDC00);
          }
          PutUtf8(out, c);
          break;
        }
        default: out += e;
      }
    }
    ++i_;
    return out;
  }
  // This is a reference, so the text passed to the constructor must outlive the reader.
  const std::string& s_;
  size_t i_ = 0;
};

// ---- qpdf's view of a file ----

struct QpdfEntry {
  int gen = 0;
  bool compressed = false;
  // For an uncompressed entry, where holds the byte offset. For a compressed one, it holds the
  // number of the object stream.
  int64_t where = 0;  // offset, or the object stream
  // The position inside the object stream. It stays 0 for uncompressed entries.
  int index = 0;
};

// The in-use entries qpdf reads ("N/G: uncompressed; offset = X" or
// "N/G: compressed; stream = S, index = I").
inline std::map<int, QpdfEntry> QpdfXref(const std::string& file) {
  // Keyed by object number. If the same number appears on a later line, that entry replaces the
  // earlier one.
  std::map<int, QpdfEntry> entries;
  std::istringstream lines(RunTool("qpdf --show-xref " + file, ""));
  std::string line;
  while (std::getline(lines, line)) {
    int n = 0, g = 0;
    long long a = 0;
    int b = 0;
    // sscanf returns how many fields it filled, so a line counts only when every field of its
    // pattern matched. Free entries and any other lines are skipped.
    if (std::sscanf(line.c_str(), "%d/%d: uncompressed; offset = %lld", &n, &g, &a) == 3)
      entries[n] = {g, false, a, 0};
    else if (std::sscanf(line.c_str(), "%d/%d: compressed; stream = %lld, index = %d", &n, &g, &a, &b) == 4)
      entries[n] = {g, true, a, b};
  }
  return entries;
}

// The "qpdf" part of qpdf's JSON: "obj:N G R" members and "trailer".
inline Json QpdfObjects(const std::string& file) {
  const std::string text = RunTool("qpdf --json=2 --json-key=qpdf " + file, "");
  const Json root = JsonReader(text).Read();
  const Json* qpdf = root.Find("qpdf");
  // Returns a null Json when the key is missing or the array has fewer than two items. Per the
  // comment above, the objects sit in the second item.
  if (!qpdf || qpdf->items.size() < 2) return {};
  return qpdf->items[1];
}

// Whether qpdf reads the file without a warning.
inline bool QpdfReadsCleanly(const std::string& file) {
  const auto out = TempFile("qpdf_check");
  const int status = std::system(("qpdf --check " + file + " >" + out.string() + " 2>&1").c_str());
  const std::string report = ReadFile(out);
  std::filesystem::remove(out);
  // The file is clean only when qpdf exits with status 0 and no line of its combined output
  // contains "WARNING".
  return status == 0 && report.find("WARNING") == std::string::npos;
}

// ---- Comparing our objects with qpdf's JSON ----

inline std::string Utf8(const std::u16string& text) { return ZEVUTF8Encode(text); }

// Two lowercase digits per byte, high nibble first. For example, "\x0A\xFF" gives "0aff".
inline std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// An empty result means equal; otherwise a description of the first difference.
inline std::string CompareWithJson(const TPDFObject* ours, const Json& theirs, const std::string& path) {
  const auto differ = [&](const std::string& why) { return path + ": " + why; };
  // A missing object on our side matches only a JSON null.
  if (!ours) return theirs.kind == Json::kNull ? "" : differ("missing on our side");
  // SpyType chooses the cast. A type that has no case here is reported as unknown rather than
  // passed over.
  switch (ours->SpyType) {
    case '0':
      return theirs.kind == Json::kNull ? "" : differ("null against something");
    case 'B':
      return theirs.kind == Json::kBool && theirs.boolean == static_cast<const TPDFBoolean*>(ours)->FValue
                 ? ""
                 : differ("boolean " + ours->Output());
    case 'n': {
      const double v = static_cast<const TPDFNumeric*>(ours)->FValue;
      if (theirs.kind != Json::kNumber) return differ("number " + ours->Output() + " against non-number");
      // The tolerance is relative for large values and absolute near zero. For v = 0.5 it allows
      // 1e-9, and for v = 1e6 it allows 1e-3.
      return std::fabs(v - theirs.number) <= 1e-9 * std::max(1.0, std::fabs(v)) ? ""
                                                                                  : differ("number " + ours->Output());
    }
    case 'N': {
      const std::string& name = static_cast<const TPDFName*>(ours)->FValue;
      if (theirs.kind != Json::kString) return differ("name against non-string");
      // Accepted if qpdf's text equals the raw name after a slash, or equals whatever Output gives
      // for our name.
      return theirs.text == "/" + name || theirs.text == ours->Output() ? "" : differ("name /" + name + " vs " + theirs.text);
    }
    case 's': {
      const std::string& bytes = static_cast<const TPDFString*>(ours)->FValue;
      if (theirs.kind != Json::kString) return differ("string against non-string");
      // Compared as lowercase hex, so the "b:" form matches only when qpdf's digits are lowercase
      // too.
      if (theirs.text.rfind("b:", 0) == 0)
        return theirs.text.substr(2) == HexOf(bytes) ? "" : differ("string bytes " + HexOf(bytes) + " vs " + theirs.text);
      if (theirs.text.rfind("u:", 0) == 0) {
        // A text string: ours must be its PDFDocEncoding or UTF-16BE form.
        const std::string text = theirs.text.substr(2);
        const std::u16string wide = ZEVUTF8Decode(text);
        // Builds both byte-order-marked UTF-16 forms. For u"A" these are "\xFE\xFF\x00\x41" and
        // "\xFF\xFE\x41\x00".
        std::string big = "\xFE\xFF", little = "\xFF\xFE";
        for (char16_t u : wide) {
          big += static_cast<char>(u >> 8);
          big += static_cast<char>(u & 0xFF);
          little += static_cast<char>(u & 0xFF);
          little += static_cast<char>(u >> 8);
        }
        // The last alternative accepts bytes equal to the UTF-8 text itself.
        if (bytes == ZEVEncodeTextString(wide, false) || bytes == big || bytes == little || bytes == text) return "";
        return differ("string " + HexOf(bytes) + " vs " + theirs.text);
      }
      return differ("unknown string form " + theirs.text);
    }
    case 'I': {
      const auto* ref = static_cast<const TPDFIndRef*>(ours);
      return theirs.kind == Json::kString && theirs.text == ref->Output() ? "" : differ("reference " + ref->Output());
    }
    case 'A': {
      const auto* array = static_cast<const TPDFArray*>(ours);
      // The sizes must agree before any element is compared. The first element that differs is
      // reported with its index added to the path.
      if (theirs.kind != Json::kArray || theirs.items.size() != static_cast<size_t>(array->GetCount()))
        return differ("array of " + std::to_string(array->GetCount()));
      for (int32_t i = 0; i < array->GetCount(); ++i) {
        std::string d = CompareWithJson(array->GetItem(i), theirs.items[static_cast<size_t>(i)], path + "[" + std::to_string(i) + "]");
        if (!d.empty()) return d;
      }
      return "";
    }
    case 'D': {
      const auto* dict = static_cast<const TPDFDictionary*>(ours);
      if (theirs.kind != Json::kObject) return differ("dictionary against non-object");
      for (const auto& [key, value] : theirs.members) {
        // qpdf's keys keep their leading slash, so it is stripped for our lookup. A key we lack
        // gives nullptr, which matches only a JSON null.
        const TPDFObject* mine = dict->FindValueByKeyName(key.substr(1), false);
        std::string d = CompareWithJson(mine, value, path + key);
        if (!d.empty()) return d;
      }
      // qpdf leaves out entries whose value is null, or a reference to a null object.
      for (const TPDFEntry& entry : dict->Entries)
        if (!theirs.Find("/" + entry.Key->FValue) && entry.Value->SpyType != '0' && entry.Value->SpyType != 'I')
          return differ("extra key /" + entry.Key->FValue);
      return "";
    }
    case 'S': {
      const Json* stream = theirs.Find("stream");
      const Json* dict = stream ? stream->Find("dict") : nullptr;
      if (!dict) return differ("stream against non-stream");
      // Only the stream dictionary is compared; the stream data is not. Its path gets "<<>>"
      // added.
      return CompareWithJson(static_cast<const TPDFStream*>(ours)->FDictionary, *dict, path + "<<>>");
    }
    default:
      return differ("unknown kind");
  }
}

// Compares an object of ours with qpdf's "obj:N G R" member ({"value": ...} or
// {"stream": ...}).
inline std::string CompareObject(const TPDFObject* ours, const Json& member, const std::string& path) {
  // A member with "value" is unwrapped. Otherwise the member itself is passed, so that the stream
  // case can find its "stream" key.
  if (const Json* value = member.Find("value")) return CompareWithJson(ours, *value, path);
  return CompareWithJson(ours, member, path);
}

}  // namespace pdfengine::testing_support
