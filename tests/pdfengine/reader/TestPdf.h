// Small PDF files made in memory by the tests of hostile input: numbered objects with
// computed offsets, object streams, several numbers at one offset, and a classic table
// or a cross-reference stream over all of them. The files are made at run time, so no
// large input is kept in the repository.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pdfengine::testing_support {

// zlib's format, at the strongest level unless another is given (0 stores the bytes as
// they are).
inline std::string Deflate(const std::string& data, int level = 9) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), level);
  out.resize(size);
  return out;
}

// A stream object's text: the dictionary entries given, /Length, and the data.
inline std::string StreamBody(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The body of an object stream holding the given objects (number, text), compressed.
inline std::string ObjectStreamBody(const std::vector<std::pair<int, std::string>>& objects,
                                    const std::string& extra = "") {
  std::string header, data;
  for (const auto& [number, text] : objects) {
    header += std::to_string(number) + " " + std::to_string(data.size()) + " ";
    data += text + "\n";
  }
  return StreamBody("/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                        std::to_string(header.size()) + " /Filter /FlateDecode " + extra,
                    Deflate(header + data));
}

class TestPdf {
 public:
  explicit TestPdf(std::string header = "%PDF-1.5\n") : bytes_(std::move(header)) {}

  // "num 0 obj", the body and "endobj", recorded as in use at its offset.
  void Obj(int num, const std::string& body) {
    Entry(num, static_cast<int64_t>(bytes_.size()));
    bytes_ += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  }
  // Bytes that are no object.
  void Raw(const std::string& bytes) { bytes_ += bytes; }
  int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }
  // An in-use entry at any offset (several numbers may share one).
  void Entry(int num, int64_t offset) { entries_[num] = {1, offset, 0}; }
  // A free entry for num.
  void Free(int num) { entries_[num] = {0, 0, 1}; }
  // Object num as the index-th object of object stream streamNum.
  void Compressed(int num, int streamNum, int index) { entries_[num] = {2, streamNum, index}; }

  // The file closed by a classic table (one subsection per run of numbers) and a
  // trailer naming object 1 as the catalogue.
  std::string Classic(const std::string& trailerExtra = "") const {
    std::string out = bytes_;
    const size_t xref = out.size();
    out += "xref\n0 1\n0000000000 65535 f \n";
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto end = it;
      int next = it->first;
      while (end != entries_.end() && end->first == next) ++end, ++next;
      out += std::to_string(it->first) + " " + std::to_string(next - it->first) + "\n";
      for (; it != end; ++it) {
        char line[32];
        if (it->second.type == 0)
          std::snprintf(line, sizeof line, "0000000000 %05lld f \n", static_cast<long long>(it->second.field3));
        else
          std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(it->second.field2));
        out += line;
      }
    }
    return out + "trailer\n<< /Size " + std::to_string(Highest() + 1) + " /Root 1 0 R " + trailerExtra +
           ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  }

  // The file closed by a cross-reference stream numbered xrefNum (/W [1 4 2], one /Index
  // pair per entry) that names object 1 as the catalogue.
  std::string WithXRefStream(int xrefNum, const std::string& dictExtra = "") const {
    std::map<int, TEntry> entries = entries_;
    const size_t at = bytes_.size();
    entries[xrefNum] = {1, static_cast<int64_t>(at), 0};
    std::string rows, index;
    for (const auto& [num, e] : entries) {
      rows += static_cast<char>(e.type);
      for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((e.field2 >> shift) & 0xFF);
      rows += static_cast<char>((e.field3 >> 8) & 0xFF);
      rows += static_cast<char>(e.field3 & 0xFF);
      index += std::to_string(num) + " 1 ";
    }
    const int size = std::max(Highest(), xrefNum) + 1;
    return bytes_ + std::to_string(xrefNum) + " 0 obj\n" +
           StreamBody("/Type /XRef /Size " + std::to_string(size) + " /Root 1 0 R /W [1 4 2] /Index [" + index +
                          "] " + dictExtra,
                      rows) +
           "\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  }

 private:
  struct TEntry {
    int type;
    int64_t field2;
    int64_t field3;
  };
  int Highest() const { return entries_.empty() ? 0 : entries_.rbegin()->first; }

  std::string bytes_;
  std::map<int, TEntry> entries_;
};

}  // namespace pdfengine::testing_support
